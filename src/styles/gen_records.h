// The records the report source generator reads: a result column as the
// database describes it, the edit style and validation rule the database
// keeps for a column, the caller's description of a result set with the
// attributes of an existing report, and the retrieval arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CrosstabListChange;
struct LXInstance;

// A retrieval argument: name and type code (1 number, 2 numberlist,
// 3 string, 4 stringlist, 5 datetime, 6 datetimelist, 7 date, 8 datelist,
// 9 time, 10 timelist, 11 decimal, 12 decimallist).
struct GenArgument {
    std::u16string name;
    uint8_t type = 0;
};

// One result column of a select, in select order.
struct DbResultColumn {
    std::u16string name;    // as the result names it; may be "table.column"
    std::u16string origin;  // the table column it reads (empty: the name after its last '.')
    std::u16string tag;
    int32_t length = 0;     // characters, the terminator counted
    int32_t subtype = 0;    // -2, -3 or -4: binary data
    // 1, 2, 14 text; 3 number; 4, 16, 17, 23, 25 decimal; 5, 6, 11, 22 long;
    // 19, 20 unsigned long; 21 real; 7 date; 8 time; 9 datetime;
    // 18 timestamp; anything else has no report column type.
    int32_t type = 0;
    int32_t decimals = 0;
    std::u16string label;
    int32_t labelPosition = 0;
    std::u16string heading;
    int32_t headingJustify = 0;  // 23 left, 24 right, 25 centre
    int32_t justify = 0;         // 23 left, 24 right, 25 centre
    std::u16string format;
    int32_t caseCode = 0;        // 27 upper, 28 lower
    int32_t height = 0;          // report units of the database's attributes
    int32_t displayWidth = 0;    // characters
    // Characters of the longest value among the rows read when the select
    // was described (0: none read).
    int32_t sampledLength = 0;
    std::u16string validationKey;
    std::optional<std::u16string> initial;
    bool computed = false;
    bool hasDbColumn = false;    // cancels computed
    bool bitmap = false;
    bool identity = false;
    bool readOnly = false;       // the database computes it and refuses values written to it
    bool noEquality = false;     // its type cannot be compared in a where clause
    bool nilIsNull = false;
    std::u16string table;
    std::u16string qualifyTable;
    std::u16string editStyle;
    bool key = false;            // set by the table writer

    bool Binary() const { return type == 14 && (subtype == -2 || subtype == -3 || subtype == -4); }
    bool Computed() const { return computed && !hasDbColumn; }
};

// Kind bits of an edit style's flag word, tested in this order.
enum : uint32_t {
    genEditKind = 0x1, genInkEditKind = 0x40, genDropDownListKind = 0x2, genCheckBoxKind = 0x4,
    genDropDownReportKind = 0x10, genRadioButtonsKind = 0x8, genEditMaskKind = 0x20,
};

// An edit style of the database's extended attributes.
struct GenEditStyle {
    uint32_t flags = 0;
    std::u16string values;         // code table, or the check box's text and values
    std::u16string reportName;     // drop-down report
    std::u16string displayColumn;  // drop-down report; the spin range of an edit mask
    std::u16string dataColumn;
    std::u16string format;         // edit format or edit mask
    int32_t focusRectangle = 1;
    int16_t percentWidth = 0;
    int16_t limit = 0;             // also radio-button columns, spin increment
    char16_t accelerator = 0;
    int16_t lines = 0;
    uint32_t inkColor = 0, inkHeight = 0, inkWidth = 0;
    int16_t penTip = 0, transparency = 0, rasterOperation = 0;
    uint8_t inkFlags = 0;          // 1 antialiased, 2 fit to curve, 4 ignore pressure
    std::u16string factoid;
    uint32_t recognitionTimer = 0;
    int16_t inkMode = 0;
    uint8_t inkEditFlags = 0;      // 2 insert as text, 4 use mouse for input
};

// A validation rule of the database's extended attributes.
struct GenValidationRule {
    std::optional<std::u16string> rule;
    std::optional<std::u16string> message;
};

// A font as the caller's description gives it: ten texts, each may be null.
struct DescFontRecord {
    const char16_t* height = nullptr;
    const char16_t* width = nullptr;
    const char16_t* weight = nullptr;
    const char16_t* italic = nullptr;
    const char16_t* underline = nullptr;
    const char16_t* strikethrough = nullptr;
    const char16_t* charset = nullptr;
    const char16_t* pitch = nullptr;
    const char16_t* family = nullptr;
    const char16_t* face = nullptr;
};

// Attribute texts copied from an existing column or computed field.
struct DescObjectAttributes {
    const char16_t* y = nullptr;
    const char16_t* height = nullptr;
    const char16_t* width = nullptr;
    const char16_t* format = nullptr;
    DescFontRecord font;
    const char16_t* border = nullptr;
    const char16_t* alignment = nullptr;
    const char16_t* color = nullptr;
    const char16_t* backgroundMode = nullptr;
    const char16_t* backgroundColor = nullptr;
    bool bold = false;  // computed fields: written bold
    // Columns: the edit style, with the kind bits of GenEditStyle's flags.
    uint32_t editFlags = 0;
    int16_t limit = 0;
    int16_t percentWidth = 0;
    const char16_t* editFormat = nullptr;     // edit format or mask
    const char16_t* reportName = nullptr;     // drop-down report
    const char16_t* displayColumn = nullptr;  // or the spin range
    const char16_t* dataColumn = nullptr;
};

// A background as mode and colour texts.
struct DescBackground {
    const char16_t* mode = nullptr;
    const char16_t* color = nullptr;
};

// The attributes of an existing report that a description carries.
struct DescAttributeSet {
    LXInstance* source = nullptr;                    // colour, units and band heights
    const CrosstabListChange* listChange = nullptr;  // crosstab regeneration
    const DescFontRecord* headingFont = nullptr;
    const DescBackground* headingBackground = nullptr;
    const char16_t* headingColor = nullptr;
    const char16_t* headingBorder = nullptr;
    int32_t headingHeight = 0;  // report units; 0 computed
    const DescFontRecord* columnFont = nullptr;
    const DescBackground* columnBackground = nullptr;
    const char16_t* columnColor = nullptr;
    int32_t columnHeight = 0;   // report units; 0 computed
    const char16_t* columnBorder = nullptr;
};

// One entry of a result-set description.
struct ResultSetDescEntry {
    std::u16string dbName;
    std::u16string dbAlias;
    std::u16string identifier;  // filled by the generator
    uint8_t type = 1;           // column data type code
    int32_t length = 0;
    const char16_t* heading = nullptr;  // null: made from the database name
    int16_t decimals = 0;
    int32_t width = 0;                  // report units; 0: from the length
    const char16_t* compute = nullptr;  // set: a computed field
    const DescObjectAttributes* attributes = nullptr;
    int32_t key = 0;                    // 1: a key column
};

struct ResultSetDescription {
    const DescAttributeSet* attributes = nullptr;
    std::vector<ResultSetDescEntry> entries;
};
