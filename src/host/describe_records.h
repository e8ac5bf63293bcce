// Description records of a report for the crosstab source builders: one
// record per band, group header and group trailer, the tree settings, and
// fixed records for single column and text objects. Records hold copies of
// numbers and pointers to the source texts of attribute values, which stay
// the report's: a description is valid only while the report is unchanged.
// Every record is zero-filled first, so an absent attribute is null or 0.
#pragma once

#include <cstdint>

struct ColumnDefinition;
struct FontRecord;
struct GobDefinition;
struct LXInstance;
struct TextDefinition;
struct shList;
struct shPool;
struct shPoolOwner;

enum DescribeBandKind : int16_t {
    describeHeader = 1, describeDetail = 2, describeSummary = 3, describeFooter = 4,
    describeGroupHeader = 5, describeGroupTrailer = 6, describeBackground = 7, describeForeground = 8,
};

struct DescribeSortKey {
    const char16_t* text;
    char direction;  // 'a' ascending, 'd' descending
};
struct DescribeSortKeys {
    uint16_t count;
    DescribeSortKey* keys;
};

struct DescribeBand {
    GobDefinition* firstObject;
    int32_t height;  // report units
    int16_t kind;    // DescribeBandKind
    // Header bands: the header number; group headers: the group's position
    // from 1 (outermost); group trailers: counting down from the group count.
    int16_t number;
    int16_t byCount;  // group bands
    const char16_t** byTexts;
    const char16_t* pointerText;
    const char16_t* colorText;
    DescribeSortKeys* sortKeys;  // group headers with a sort list
    int32_t newPage;
    int32_t resetPageCount;
    int32_t heightAutosize;
    int32_t headerSuppress;
};

struct DescribeTreeLevel {
    DescribeTreeLevel* next;
    DescribeTreeLevel* previous;
    const char16_t* expandedIconName;
    const char16_t* collapsedIconName;
    const char16_t* expandedIconTransColor;
    const char16_t* collapsedIconTransColor;
};

struct DescribeTree {
    int32_t firstValue;  // the tree definition's first value
    int32_t showConnectLines;
    int32_t showLeafNodeConnectLines;
    int32_t indent;
    int32_t showTreeNodeIcon;
    DescribeTreeLevel* firstLevel;
    DescribeTreeLevel* lastLevel;
    int32_t defaultExpandToLevel;  // as written in syntax
    int16_t stateIconAlignMode;
    int32_t furtherValues[2];  // of the definition's further record, 0 without one
};

struct DescribeContext {
    LXInstance* instance;
    shPool* pool;
    shPoolOwner* owner;
    shList* blocks;  // auxiliary arrays, freed by DescribeObjectsEnd
    shList* bands;   // DescribeBand*, in band order
    int16_t position;
    DescribeTree* tree;  // null unless the report has a tree of type 1
};

struct DescribeFontTexts {
    const char16_t* height;
    const char16_t* width;
    const char16_t* weight;
    const char16_t* italic;
    const char16_t* underline;
    const char16_t* strikethrough;
    const char16_t* charset;
    const char16_t* pitch;
    const char16_t* family;
    const char16_t* face;
    const char16_t* escapement;
    const char16_t* orientation;
};

// The common look of a column or text object: name, geometry, colours,
// border and html texts, in the order each record gives them.
struct DescribeHtmlTexts {
    const char16_t* link;
    const char16_t* linkTarget;
    const char16_t* linkArgs;  // the text itself
    const char16_t* valueIsHtml;
    const char16_t* appendedHtml;
};
struct DescribeObjectFlags {
    int32_t resizeable;
    int32_t moveable;
    int32_t heightAutosize;
    int32_t slideLeft;
    int32_t slideUpAllAbove;
    int32_t slideUpDirectlyAbove;
    int32_t hideSnaked;
};

struct DescribeColumn {
    const char16_t* visible;
    const char16_t* name;
    const char16_t* format;
    DescribeFontTexts font;
    const char16_t* backgroundMode;
    const char16_t* backgroundColor;
    const char16_t* color;
    const char16_t* width;
    const char16_t* height;
    const char16_t* x;
    const char16_t* y;
    const char16_t* alignment;
    const char16_t* border;
    const char16_t* tag;
    const char16_t* pointer;
    DescribeHtmlTexts html;
    uint32_t editStyle;  // style code with its option bits
    const char16_t* editName;
    const char16_t* ddlxName;
    const char16_t* ddlxDisplayColumn;  // edit mask: the spin range
    const char16_t* ddlxDataColumn;
    const char16_t* styleFirstValue;    // edit.format, or the mask
    const char16_t* protect;
    int32_t rowInDetail;  // from 1
    int16_t ddlxPercentWidth;
    int16_t limit;
    int16_t column;
    int16_t tabSequence;  // column x 10 when the column has none
    int16_t ddlxLines;
    int32_t bitmapName;
    int32_t focusRectangle;
    uint16_t accelerator;
    DescribeObjectFlags flags;
    uint8_t flagByte;  // 0x80 criteria.required, 0x40 criteria.override_edit, 0x20 crosstab.repeat, 0x10 righttoleft
    const char16_t* accessibleDescription;
    const char16_t* accessibleName;
    int32_t accessibleRole;
    int32_t ink[3];        // colour, height, width
    int16_t inkShort[4];   // pen tip, transparency, raster operation, flags (2 fittocurve, 1 antialiased)
    const char16_t* inkEditFactoid;
    int32_t inkEditRecognitionTimer;
    int16_t inkEditMode;
    int16_t inkEditShort[2];  // zoom factor, option bits
    int32_t editMask[6];      // drop-down calendar colours and flags
};

struct DescribeText {
    const char16_t* visible;
    const char16_t* name;
    DescribeFontTexts font;
    const char16_t* backgroundMode;
    const char16_t* backgroundColor;
    const char16_t* color;
    const char16_t* alignment;
    const char16_t* x;
    const char16_t* y;
    const char16_t* width;
    const char16_t* height;
    const char16_t* text;
    const char16_t* border;
    const char16_t* tag;
    const char16_t* pointer;
    DescribeHtmlTexts html;
    DescribeObjectFlags flags;
    const char16_t* accessibleDescription;
    const char16_t* accessibleName;
    int32_t accessibleRole;
};

// Fills the caller's context from the report: the band records in the
// order background, headers, group headers (outermost first), detail,
// group trailers (innermost first), summary, footer, foreground; then the
// tree record. Records live in the context's pool and owner (set by the
// caller; the instance's pool when null). False when memory is short.
bool DescribeObjectsBegin(LXInstance* instance, DescribeContext* context);
// Frees the auxiliary arrays, the lists, the level records and the tree
// record; band records stay until the caller's owner goes.
void DescribeObjectsEnd(DescribeContext* context);
void DescribeColumnObject(void* unused, const ColumnDefinition* object, DescribeColumn* out);
void DescribeTextObject(void* unused, const TextDefinition* object, DescribeText* out);
void DescribeFont(const FontRecord* font, DescribeFontTexts* out);
