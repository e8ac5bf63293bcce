// The look of a crosstab report's columns, read before the report is built
// again for new lists or new column groups, so that the new columns keep
// what was set on the old ones: position in the band, width, format, font,
// alignment, colours and border, and the headings' font.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "styles/gen_records.h"

struct CrosstabCalc;
struct LXInstance;

// The answer to one Describe request when it is a plain value (not refused,
// not unknown, not an expression in quotes); empty otherwise.
std::u16string CrosstabPlainAnswer(LXInstance* report, const std::u16string& request);

class CrosstabAppearance {
public:
    // Reads the column objects of the report's columns and the heading of
    // the first of them.
    explicit CrosstabAppearance(LXInstance* report);

    // Gives the description's columns their old look: a row-key column the
    // look of the old column of the same name, every value column of value
    // n the look of the first old column of value n (a report not yet
    // calculated: its n-th column that is not a row key); the headings take
    // the old headings' font. Columns without an old match keep the
    // generator's defaults.
    void Apply(const CrosstabCalc& calc, DescAttributeSet* set, std::vector<ResultSetDescEntry>* entries) const;

    // The number of old columns whose look was read (for tests).
    size_t size() const { return columns_.size(); }

private:
    struct Column {
        std::u16string name;
        int16_t value;  // the value number (from 1); 0: a row key or not known
        DescObjectAttributes look;
    };
    const char16_t* Keep(std::u16string text);
    const DescObjectAttributes* FindRowKey(const std::u16string& name) const;
    const DescObjectAttributes* FindValue(size_t value, const std::vector<std::u16string>& rowKeys) const;

    std::deque<std::u16string> texts_;  // the texts the records point at
    std::vector<Column> columns_;
    DescFontRecord headingFont_;
    bool hasHeadingFont_ = false;
};
