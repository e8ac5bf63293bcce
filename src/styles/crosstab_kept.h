// The objects of a crosstab report that its rebuild does not make, read
// before the report's columns are made again and made again after them.
// Most are kept as they are (a title, a rule, a page number). A computed
// field over the first column group's values (one that names a value column
// of that group, or another such field) belongs to the value groups: the
// rebuilt report gets one copy of it per column group, each naming its own
// group's columns and the same group's copies of the other such fields.
// The texts that stand over or under the first group's value columns and
// such fields are copied per group too (a text in a key's header band
// takes the group's key, spanning the groups that share it), and the
// expressions the value columns' objects were given (a colour by value)
// are given to every group's column, naming that group's columns and
// fields. Other objects of the group (lines, pictures) are kept once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "styles/crosstab_refs.h"

struct CrosstabCalc;
struct LXInstance;

class CrosstabKeptObjects {
public:
    // Reads the report's objects (before its table and objects go). The
    // calculation gives the counts of row keys and values when the report's
    // columns do not know their values yet. False when they cannot be
    // written.
    bool Read(LXInstance* report, const CrosstabCalc& calc);
    // Makes them in the rebuilt report, whose new table and made objects
    // are in place. An object that no longer finds its band, name or columns
    // is left out.
    void Make(LXInstance* report, const CrosstabCalc& calc);
    // Then, with the header data of the new groups applied and the columns
    // laid out: the texts of the groups and the expressions of the column
    // objects. True when it made texts.
    bool MakeGroupTexts(LXInstance* report, const CrosstabCalc& calc) const;

private:
    // Where a field's copies go.
    enum class Place : uint8_t {
        afterGroup,  // a detail field: after the group's value columns
        underValue,  // over or under a value column: at that value's column
        shifted,     // elsewhere: moved by the group's offset
    };
    struct Field {
        std::u16string request;     // create request with place holders
        std::u16string name;        // lower case; empty for none
        std::u16string expression;  // over the first group's columns
        Place place = Place::shifted;
        int16_t value = 0;  // underValue: the value (from 0)
        // Over one upper column group's cells: its level (1 the innermost
        // key); copied once per such group, its "@" references naming the
        // group's key.
        int16_t level = 0;
        int32_t x = 0, width = 0;
    };
    // A text over a first-group value column or field.
    struct Text {
        std::u16string request;  // create request with place holders
        std::u16string name;     // lower case; empty for none
        int16_t field = -1;      // over this field (index), or
        int16_t value = -1;      // over this value's column
        int16_t header = -1;     // a key's header band: the key (from 0)
        int32_t offset = 0;      // its x less the column's or field's
        int32_t width = 0;
    };
    // The first group's copy of a reference in group g.
    std::optional<std::u16string> GroupRef(const std::u16string& ref, int g, const LXInstance* report,
                                           const CrosstabCalc& calc, bool* lost) const;

    std::vector<std::u16string> plain_;  // create requests
    std::vector<Field> fields_;
    std::vector<Text> texts_;
    // The expressions of the first group's value column objects, by value.
    std::vector<std::vector<CrosstabExprAttribute>> valueExprs_;
    // And of the row keys' column objects, by column name (lower case).
    std::vector<std::pair<std::u16string, std::vector<CrosstabExprAttribute>>> rowKeyExprs_;
    // The old columns of the first group's values by value, and the old
    // names of all fields (lower case).
    std::vector<std::u16string> valueNames_;
    std::vector<int> valueNumbers_;
    // Made: the copies' names and places, field by field and group by group.
    std::vector<std::vector<std::u16string>> names_;
    std::vector<std::vector<int32_t>> fieldX_;  // INT32_MIN: not made
};
