// The column object (kind 1, element "column"): one column of the report's
// table shown in a band, formatted or presented by an edit style (edit,
// drop-down list, drop-down report, check box, radio buttons, masked edit,
// ink edit), where the user edits the item in place.
#pragma once

#include <cstdint>

#include "objects/gob.h"
#include "objects/gob_groups.h"

// Edit style codes (low seven bits of the edit style word).
enum : uint32_t {
    colStyleEdit = 1,
    colStyleDdlb = 2,
    colStyleCheckbox = 4,
    colStyleRadioButtons = 8,
    colStyleDdlx = 16,
    colStyleEditMask = 32,
    colStyleInkEdit = 64,
    colStyleMask = 0x7F,
};

// Column flags.
enum : uint16_t {
    colFlagMultiline = 0x0002,
    colFlagLineRemove = 0x0004,
    colFlagCrosstabRepeat = 0x0010,
    colFlagBitmapName = 0x0020,
    colFlagCriteriaOverrideEdit = 0x0040,
    colFlagCriteriaRequired = 0x0080,
    colFlagUseInternalLeading = 0x0100,
};

struct EditSettings {
    AttrExpr* format;
    int16_t focusRectangle;
};

struct CheckboxSettings {
    char16_t* text;
    char16_t* on;
    char16_t* off;
    char16_t* other;  // null when not given
};

struct DropDownReportSettings {
    char16_t* name;
    char16_t* displayColumn;
    char16_t* dataColumn;
    int16_t percentWidth;
    int16_t lines;
    int16_t runtime1;
    int16_t runtime2;
};

struct EditMaskSettings {
    AttrExpr* mask;  // string
    char16_t* spinRange;
    int16_t focusRectangle;
    int16_t spinIncrement;
    int32_t textColor;
    int32_t titleTextColor;
    int32_t trailingTextColor;
    int32_t backColor;
    int32_t titleBackColor;
    int16_t flags;  // 0x1 ddcal_alignright
};

struct InkEditSettings {
    char16_t* factoid;
    int32_t recognitionTimer;
    int16_t inkMode;
    int16_t zoomFactor;
    uint8_t flags;  // 0x01 editbar, 0x02 insertastext, 0x04 usemouseforinput, 0x08 focusrectangle
};

struct InkSettings {
    int32_t color;
    int32_t height;
    int32_t width;
    int16_t penTip;
    int16_t transparency;
    int16_t rasterOperation;
    int16_t flags;  // 0x1 antialiased, 0x2 fittocurve, 0x4 ignorepressure
};

// The tab sequence of a column that is no tab stop: one without a tab
// order, a computed one, or one that only shows (a move to a column never
// reaches it, and it takes no input).
constexpr int16_t colNoTabStop = 32766;

struct ColumnDefinition : GobDefinition {
    FontRecord* font;
    BackgroundPair background;
    AttrExpr* color;
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    AttrExpr* alignment;
    AttrExpr* border;
    AttrExpr* format;   // dataType: the column's data type
    AttrExpr* protect;
    int32_t rowInDetail;  // 0-based
    int16_t column;
    int16_t tabSequence;  // colNoTabStop: not a tab stop
    uint32_t editStyle;   // style code and style flags
    HtmlLink* htmlLink;
    AttrExpr* htmlValueIsHtml;
    AttrExpr* htmlAppendedHtml;
    char16_t* editName;
    void* styleSettings;  // the style's settings record, or null
    int16_t limit;
    int16_t editState;
    int16_t imeMode;
    uint16_t accelerator;
    uint16_t columnFlags;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
    InkSettings* ink;
};

// The element parser: the lexer stands after "column(".
int ParseColumnElement(SyntaxContext* ctx, GobDefinition** out);
// The code table text of a check box: text TAB on "/" text TAB off, and
// "/" text TAB other when given; every "/" of the parts doubled.
char16_t* BuildCheckboxCodeTable(SyntaxContext* ctx, const char16_t* text, const char16_t* on,
                                 const char16_t* off, const char16_t* other);
// True when the text is one word token of report syntax, so that a name
// written bare reads back as the same text.
bool ReadsBackAsWord(const char16_t* text);
// The style name of an edit style word ("edit", "ddlb", ...; "?" for none).
const char16_t* ColumnStyleName(uint32_t editStyle);
// True when the editor of an edit style word takes typed text and holds it
// to the column object's limit: an edit, an ink edit that is not display
// only, a drop-down list or report that allows editing.
bool EditorLimitsTypedText(uint32_t editStyle);

// Frees the column's settings record with its texts and values and clears
// the field.
void FreeColumnStyleSettings(SyntaxContext* ctx, ColumnDefinition* r);
// The table's key-column list built again from the declared columns marked
// key that have no computed expression; false when memory is short.
bool RebuildKeyColumnList(SyntaxContext* ctx);

class LXColumnGob final : public LXGob {
public:
    LXColumnGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    // Describe and Modify of one attribute of the object, or of the table
    // column it shows. The column number is the record's, or the argument's
    // for an object without a record (a table column that no column object
    // shows). Describe: 0 answered, 1 unknown or not for this presentation
    // style. Modify: 0 done, 1 refused.
    int DescribeAttribute(SyntaxContext* ctx, const char16_t* attribute, int column);
    int ModifyAttribute(SyntaxContext* ctx, const char16_t* attribute, int column);
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance* instance, PaintRecord* paint, int32_t row) override;
    int32_t GetAutoWidth(LXInstance* instance, PaintRecord* paint, int32_t row) override;
    void InvalidateGeometry() override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void FreeStyleAttributes(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;

    // Gives the column the edit style alone (every style flag cleared) with
    // a zeroed settings record of the style (none for ddlb and radio
    // buttons, which get at least one column); the old settings are freed.
    // 0, or 1 when memory is short.
    static int ChangeEditStyle(SyntaxContext* ctx, ColumnDefinition* r, uint32_t style);
    // Reads yes or no and sets the bit of the style word, converting the
    // column to the style first when it lacks the style. 0, or 1 refused.
    static int ModifyStyleFlag(SyntaxContext* ctx, ColumnDefinition* r, uint32_t style, uint32_t bit);
    // Reads an integer into the limit field (no cap, no style change).
    static int ModifyLimit(SyntaxContext* ctx, ColumnDefinition* r);

    ColumnDefinition* record() const { return static_cast<ColumnDefinition*>(definition); }
};
