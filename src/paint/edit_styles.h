// The presenters of the column edit styles that the report draws itself:
// check boxes, radio buttons and the arrow button of drop-down lists and
// drop-down reports. Each paints an item of its style in a row (for the
// painter's column visit), gives the rectangles the edit manager needs,
// changes the current item's value on a click or a key, and places, shows
// and hides the popup of the current drop-down item. They hold the report
// and nothing else; themed drawing goes through the screen renderer's draw
// service, and without it (or while printing) they draw plain figures or
// the shared library's glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct ColumnDefinition;
struct LXInstance;
struct PaintRecord;
class LXLorvantine;

// One entry of a column's code table.
struct CodeTableEntry {
    std::u16string display;
    std::u16string data;
};
// The entries of the column's code table, in order.
std::vector<CodeTableEntry> CodeTableEntries(LXInstance* instance, int column);

// The item's stored value as text, "null!" for a null item.
std::u16string ItemValueText(LXInstance* instance, int32_t row, int column);

// Where one radio button of an item goes: its cell, the text box of a line
// height centred in the cell, the glyph square and the label.
struct RadioCell {
    RECT cell;
    RECT glyph;
    RECT label;
};
// The cell of entry index among entries laid out in columns (entries run
// down the first column, then down the next); false when the layout
// degenerates (fewer than two entries, no columns, a cell of no width or
// height).
bool RadioButtonCell(const RECT& item, int entries, int columns, int index, int lineHeight, int glyph,
                     bool leftText, RadioCell* out);

// The entry whose cell holds the point, by the same layout (the item split
// into columns across and the rows the entries need); -1 outside the cells
// or past the last entry.
int RadioEntryAt(const RECT& item, int entries, int columns, int32_t x, int32_t y);

// Check box states.
enum : int { checkBoxChecked = 0, checkBoxUnchecked = 1, checkBoxThird = 2 };

class CheckBoxStyle {
public:
    explicit CheckBoxStyle(LXLorvantine* root);

    // The state of a value: checked for the on value, unchecked for the off
    // value, third state for the other value (when the column has one); a
    // value that matches none is unchecked when an off value exists, else
    // checked. Comparisons are exact.
    static int StateOf(const ColumnDefinition* object, const std::u16string& value);
    // The value a toggle stores: on becomes off; off becomes other when
    // there is one, else on; anything else becomes on. Null: none (the item
    // keeps its value).
    static const char16_t* NextValue(const ColumnDefinition* object, const std::u16string& value);
    // The box square and the label rectangle of an item for a glyph size,
    // line height and label width.
    static void Geometry(const ColumnDefinition* object, const RECT& item, int glyph, int lineHeight, int labelWidth,
                         int alignment, RECT* box, RECT* label);

    // A click at (x, y) or a key ((-1, -1)) on the current item; 0.
    int Toggle(int32_t x, int32_t y);
    // The label rectangle of the object's item in the row; 0 without label.
    int HitTest(int32_t row, const ColumnDefinition* object, RECT* out);
    // What the focus frame goes round (just outside it): the label, or the
    // box itself for a check box without a label; 0 when the item has no
    // rectangle in the row.
    int FocusRect(int32_t row, const ColumnDefinition* object, RECT* out);
    void InvalidateBox(const RECT& item, const ColumnDefinition* object, bool withFrame);
    void Paint(PaintRecord* paint, int32_t row, const ColumnDefinition* object, const RECT& item, bool highlighted);
    // The box itself: state, glyph size, its square, the pen and fill
    // colours, hot.
    void DrawBox(PaintRecord* paint, const ColumnDefinition* object, int state, int glyph, const RECT& box,
                 COLORREF pen, COLORREF fill, bool hot);

private:
    LXLorvantine* root_;
    LXInstance* instance_;
};

class RadioButtonStyle {
public:
    explicit RadioButtonStyle(LXLorvantine* root);

    // The index of the entry whose data equals the value exactly; -1 none.
    static int SelectedEntry(const std::vector<CodeTableEntry>& entries, const std::u16string& value);

    // The current item: (-1, -1) previous entry, (-2, -2) next entry,
    // (-3, k) entry k, else the entry under the point; 0.
    int Input(int32_t x, int32_t y);
    // The label rectangle of the selected entry (entry 0 when none).
    int GetFocusRect(int32_t row, const ColumnDefinition* object, RECT* out);
    void InvalidateButtons(const RECT& item, const ColumnDefinition* object, bool withFrames);
    void Paint(PaintRecord* paint, int32_t row, const ColumnDefinition* object, const RECT& item, bool highlighted);
    void DrawButton(PaintRecord* paint, const ColumnDefinition* object, bool checked, int glyph, const RECT& glyphRect,
                    COLORREF pen, COLORREF fill, bool hot);

private:
    LXLorvantine* root_;
    LXInstance* instance_;
};

// The drop-down arrow's measures for an item.
struct DropDownMeasure {
    SIZE insets;  // between the button and its glyph
    SIZE glyph;
    SIZE button;
};

class DropDownStyle {
public:
    explicit DropDownStyle(LXLorvantine* root);

    // A drop-down report's style word brought to the bit positions of a
    // drop-down list (allow edit, show list, use as border); other styles
    // unchanged.
    static uint32_t ListFlags(const ColumnDefinition* object);
    DropDownMeasure MeasureArrow(const RECT& item) const;
    // The item's rectangle in the row less the arrow button: the editor's
    // area; 0 when the item has none.
    int GetEditArea(int32_t row, const ColumnDefinition* object, RECT* rect, int32_t minimumHeight);
    // Draws the arrow button at the item's right edge (left for right to
    // left) and moves that edge of the rectangle to the button.
    void DrawArrow(PaintRecord* paint, const ColumnDefinition* object, RECT* rect, bool highlighted, COLORREF fill,
                   bool hot);
    void Paint(PaintRecord* paint, int32_t row, const ColumnDefinition* object, const RECT& item, bool highlighted);
    // A click on the current item: toggles its popup (the editor takes a
    // click on the text of an editable one); 0.
    int MouseInput(int32_t x, int32_t y, HWND popup, HWND editor);
    // Sizes and places the popup below the item (above it when it does not
    // fit), widened by the percent width (0: the item's width).
    void PositionList(HWND popup, const RECT& item, int32_t listHeight, int32_t minimumHeight, int percentWidth,
                      bool allowEdit);
    // 64 shows the popup under the editor, 128 hides it.
    void ShowPopup(HWND popup, HWND editor, int code, bool rightToLeft);

private:
    LXLorvantine* root_;
    LXInstance* instance_;
};
