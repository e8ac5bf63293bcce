// The objects of a crosstab report that its rebuild does not make, read
// before the report's columns are made again and made again after them.
// Most are kept as they are (a title, a rule, a page number). A computed
// field over the first column group's values (one that names a value column
// of that group, or another such field) belongs to the value groups: the
// rebuilt report gets one copy of it per column group, each naming its own
// group's columns and the same group's copies of the other such fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    void Make(LXInstance* report, const CrosstabCalc& calc) const;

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
        int32_t x = 0, width = 0;
    };

    std::vector<std::u16string> plain_;  // create requests
    std::vector<Field> fields_;
    // The old columns of the first group's values by value, and the old
    // names of all fields (lower case).
    std::vector<std::u16string> valueNames_;
    std::vector<int> valueNumbers_;
};
