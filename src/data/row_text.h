// A report's rows as lines of text, for hosts that print them: one line a
// row, each item's display text (as the report shows it) separated by tabs.
// Values are escaped as PostgreSQL's COPY text format does, so that a value
// holding a tab or a line break cannot split its line: a backslash becomes
// "\\", a tab "\t", a line feed "\n" and a carriage return "\r". A null item
// is an empty text. Bytes of a value that are no text (a NUL byte, the
// bytes of binary data that are no UTF-8) are written "\000" and "\xhh".
// Lines are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/item_text.h"

struct LXInstance;
struct AttrExpr;

class RowTextWriter {
public:
    // Prepares the columns of the report's table (formats compiled once).
    explicit RowTextWriter(LXInstance* instance);

    // True when the rows cannot be written while the retrieve still runs:
    // a sort, a group's sort or a filter changes their order or set, or an
    // item's text may depend on other rows (a computed column, a display
    // format that is an expression).
    bool NeedsAllRows() const { return needsAllRows_; }

    // Appends the line of a primary-buffer row (0-based), "\n" included.
    void AppendRow(int32_t row, std::string* out);

    // How one column is written (prepared by the constructor).
    struct ColumnFormat {
        int slot;                 // table column number
        int type;                 // column type
        bool hasFormat;           // a constant display format, compiled
        std::u16string format;
        const AttrExpr* perRow;   // a display format evaluated for each row
        bool plainWhole;          // a 32-bit whole number shows as its digits
        bool hasPlain = false;    // plain holds a prepared display
        PlainItemForm plain;
    };

private:

    LXInstance* instance_;
    std::vector<ColumnFormat> columns_;
    bool needsAllRows_ = false;
};

// Appends UTF-16 text to out as UTF-8, escaped as above (a lone surrogate
// becomes U+FFFD).
void AppendEscapedUtf8(std::string* out, const char16_t* text, size_t length);
