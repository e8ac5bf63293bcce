// The radio-button presenter: the code table's entries laid out in columns
// of buttons with their labels, the selected entry's label for the focus
// frame, and the choice of an entry by mouse or key.
#include <algorithm>

#include "core/instance.h"
#include "paint/item_geometry.h"
#include "core/units.h"
#include "data/row_geometry.h"
#include "definition/lorvantine.h"
#include "objects/column.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/paint_record.h"
#include "paint/rendering_engine.h"
#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Accepts a null object, so Paint, GetFocusRect and InvalidateButtons can turn away a missing
// column and one of another edit style in one test. LeftText, RightToLeft and GlyphOf read the
// object unchecked and must come after it.
bool IsRadio(const ColumnDefinition* object) {
    return object != nullptr && (object->editStyle & colStyleMask) == colStyleRadioButtons;
}

bool LeftText(const ColumnDefinition* object) {
    return (object->editStyle & radioLeftText) != 0;
}

bool RightToLeft(const ColumnDefinition* object) {
    return (object->flags & gobFlagRightToLeft) != 0;
}

int GlyphOf(const LXInstance* in, const ColumnDefinition* object, int lineHeight) {
    return GlyphSizeFor(in, lineHeight, (object->editStyle & radioScale) != 0);
}

// The focus frame's label rectangle of an entry: from the cell's left (past
// the button unless the text is on the left) as wide as the text, mirrored
// inside the item for a right-to-left column.
RECT FocusLabel(const ColumnDefinition* object, const RECT& item, const RadioCell& cell, int glyph, int textWidth) {
    // The left edge matches the label's in RadioButtonCell. With the text on the right and a glyph
    // of 13, it is 13 + 6 = 19 pixels into the cell.
    LONG left = cell.cell.left + (LeftText(object) ? 0 : glyph + glyph / 2);
    RECT r{left, cell.label.top, std::min<LONG>(left + textWidth, cell.cell.right), cell.label.bottom};
    if (RightToLeft(object)) {
        // The width is saved before the left edge is overwritten. In an item from 0 to 200, a
        // label at 19 to 60 keeps its width of 41 and moves to 140 to 181.
        LONG width = r.right - r.left;
        r.left = item.left + item.right - r.right;
        r.right = r.left + width;
    }
    return r;
}

}  // namespace

// Finds the entry under a point, the inverse of RadioButtonCell, and must keep the same
// column-by-column numbering. Five entries in two columns make three rows; in a 200 by 60 item the
// cells are 100 by 20, so the point (150, 25) is row 1 of column 1, entry 1 + 3 * 1 = 4. The empty
// place below it works out as 5, which is no entry and gives -1.
int RadioEntryAt(const RECT& item, int entries, int columns, int32_t x, int32_t y) {
    if (entries < 2 || columns <= 0) return -1;
    const int rows = (entries + columns - 1) / columns;
    const int cellWidth = (item.right - item.left) / columns, cellHeight = (item.bottom - item.top) / rows;
    if (cellWidth <= 0 || cellHeight <= 0 || x < item.left || y < item.top) return -1;
    const int entry = (y - item.top) / cellHeight + rows * ((x - item.left) / cellWidth);
    return entry < entries ? entry : -1;
}

// Lays out one entry's cell, button and label in the item's coordinates. On false nothing is
// written to out, so callers must not read it then.
bool RadioButtonCell(const RECT& item, int entries, int columns, int index, int lineHeight, int glyph, bool leftText,
                     RadioCell* out) {
    if (entries < 2 || columns <= 0 || index < 0 || index >= entries) return false;
    // Rounded up, so that a last, partly filled column still has room: 5 entries in 2 columns need
    // 3 rows.
    const int rows = (entries + columns - 1) / columns;
    const int cellWidth = (item.right - item.left) / columns;
    const int cellHeight = (item.bottom - item.top) / rows;
    if (cellWidth <= 0 || cellHeight <= 0) return false;
    // Entries run down a column before the next one starts. With three rows, index 4 is column 1,
    // row 1.
    const int column = index / rows, row = index % rows;
    RECT cell{item.left + column * cellWidth, item.top + row * cellHeight, 0, 0};
    cell.right = cell.left + cellWidth;
    cell.bottom = cell.top + cellHeight;
    // Centres the text line in its cell: a 16 pixel line in a 20 pixel cell starts 2 pixels down.
    // The limits are the item's edges, not the cell's, so a line taller than its cell reaches into
    // the neighbouring rows.
    LONG top = std::max<LONG>(cell.top + cellHeight / 2 - lineHeight / 2, item.top);
    LONG bottom = std::min<LONG>(top + lineHeight, item.bottom);
    out->cell = cell;
    if (!leftText) {
        out->glyph = RECT{cell.left + 3, top, cell.left + 3 + glyph, top + glyph};
        out->label = RECT{cell.left + glyph + glyph / 2, top, cell.right, bottom};
    } else {
        // Keeps two glyph widths at the cell's right for the button. In a cell from 0 to 100 with
        // a glyph of 13, the label ends at 74 and the button spans 77 to 90. In a cell narrower
        // than that the label shrinks to nothing and the button starts 3 pixels from the cell's
        // left.
        LONG at = std::max<LONG>(cell.right - 2 * glyph, cell.left);
        out->glyph = RECT{at + 3, top, at + 3 + glyph, top + glyph};
        out->label = RECT{cell.left, top, at, bottom};
    }
    return true;
}

// A null root leaves the instance null as well; Paint, GetFocusRect and InvalidateButtons then
// return without doing anything.
RadioButtonStyle::RadioButtonStyle(LXLorvantine* root)
    : root_(root), instance_(root != nullptr ? root->instance : nullptr) {}

// Compares the stored data, not the displayed text. With duplicate data the first entry wins, and
// -1 means that the value matches no entry.
int RadioButtonStyle::SelectedEntry(const std::vector<CodeTableEntry>& entries, const std::u16string& value) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].data == value) return int(i);
    return -1;
}

// Draws one button in one of three ways: plain ellipses, the theme's button, or a glyph bitmap. It
// relies on Paint having checked the instance and the object.
void RadioButtonStyle::DrawButton(PaintRecord* paint, const ColumnDefinition* object, bool checked, int glyph,
                                  const RECT& at, COLORREF pen, COLORREF fill, bool hot) {
    LXInstance* in = instance_;
    HDC dc = paint->dc;
    LXCtrlDrawService* theme = ThemeOf(in);
    const uint32_t style = object->editStyle;
    const bool threeD = (style & radioThreeD) != 0;
    // Plain shapes are used for printing, for a metafile without a theme, and for scaled buttons
    // without the 3D look. This test comes first, so it overrides the theme.
    const bool plain = in->Flag2(lxFlag2Printing) || (theme == nullptr && RendersMetafile(in)) ||
                       ((style & radioScale) != 0 && !threeD);
    int oldMode = SetBkMode(dc, OPAQUE);
    COLORREF oldBack = SetBkColor(dc, fill);
    if (plain) {
        HPEN line = CreatePen(PS_SOLID, 1, pen);
        HBRUSH brush = CreateSolidBrush(fill);
        HGDIOBJ oldPen = SelectObject(dc, line);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, at.left, at.top, at.left + glyph, at.top + glyph);
        if (checked) {
            HBRUSH dot = CreateSolidBrush(pen);
            SelectObject(dc, dot);
            // The dot is inset by 3 pixels on each side, so a glyph of 13 gets a dot in a 7 pixel
            // box.
            Ellipse(dc, at.left + 3, at.top + 3, at.left - 3 + glyph, at.top + glyph - 3);
            // The fill brush goes back into the device context first, because GDI can't delete a
            // brush that is still selected.
            SelectObject(dc, brush);
            DeleteObject(dot);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(line);
    } else if (theme != nullptr) {
        int state = checked ? (hot ? 6 : 5) : (hot ? 2 : 1);
        SIZE size{glyph, glyph};
        // The size starts as the glyph square and is passed by pointer, so the theme can replace
        // it; the button is drawn at the resulting size from the same top left corner.
        theme->GetRadioButtonSize(dc, state, &size);
        theme->DrawRadioButton(dc, state, RECT{at.left, at.top, at.left + size.cx, at.top + size.cy});
    } else {
        HBITMAP bitmap = shCreateButtonGlyph(glyphRadioButton, checked ? glyphStateChecked : glyphStateUnchecked, fill,
                                             threeD, glyph);
        shDrawTransparentBitmap(dc, bitmap, at.left, at.top, kGlyphTransparent);
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
}

// Draws the background, then each entry's label and button. A code table with fewer than two
// entries draws nothing, not even the background.
void RadioButtonStyle::Paint(PaintRecord* paint, int32_t row, const ColumnDefinition* object, const RECT& item,
                             bool highlighted) {
    LXInstance* in = instance_;
    if (in == nullptr || paint == nullptr || !IsRadio(object)) return;
    const std::vector<CodeTableEntry> entries = CodeTableEntries(in, object->column);
    if (entries.size() < 2 || !MeetsClip(in, paint, item)) return;
    HDC dc = paint->dc;
    const int lineHeight = SelectItemFont(in, paint, object);
    const int glyph = GlyphOf(in, object, lineHeight);
    const ItemColors colors = ResolveItemColors(in, paint, object, row, highlighted);
    COLORREF fill;
    if (paint->bkMode == TRANSPARENT) {
        // In transparent mode the item isn't filled, but the buttons still need a colour for their
        // inside, so they take the report's background.
        fill = ResolveColor(in->backgroundColor);
    } else {
        fill = paint->bkColor != kPaintNoColor ? paint->bkColor : ResolveColor(in->backgroundColor);
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &item, brush);
        DeleteObject(brush);
    }
    COLORREF pen = colors.text;
    // On a highlighted row the text colour can equal the fill, which would hide the button's
    // outline and dot; the system highlight colour replaces it for the buttons.
    if (highlighted && pen == fill) pen = GetSysColor(COLOR_HIGHLIGHT);
    const int selected = SelectedEntry(entries, ItemValueText(in, row, object->column));
    const bool hot = ItemIsHot(in, paint, object, row);
    const LXCtrlDrawService* theme = ThemeOf(in);
    for (int i = 0; i < int(entries.size()); ++i) {
        RadioCell cell;
        // Apart from the index, what makes the layout fail is the same for all entries, so the
        // loop can stop at the first failure.
        if (!RadioButtonCell(item, int(entries.size()), object->limit, i, lineHeight, glyph, LeftText(object), &cell))
            break;
        if (cell.cell.left > item.right) break;
        if (cell.label.bottom > cell.label.top) {
            DrawLabel(paint, entries[i].display, cell.label, RightToLeft(object));
            if (MeetsClip(in, paint, cell.glyph))
                DrawButton(paint, object, i == selected, glyph, cell.glyph, pen, fill,
                           hot && theme != nullptr && theme->hotIndex == i);
        }
    }
    ResetPaintColors(paint);
}

// Returns 1 and the label rectangle of the selected entry, or 0 when there is nothing to frame.
int RadioButtonStyle::GetFocusRect(int32_t row, const ColumnDefinition* object, RECT* out) {
    LXInstance* in = instance_;
    RECT item{};
    if (in == nullptr || !IsRadio(object) || out == nullptr || GetObjectRectInRow(in, &item, row, object, false) == 0)
        return 0;
    const std::vector<CodeTableEntry> entries = CodeTableEntries(in, object->column);
    if (entries.size() < 2) return 0;
    int32_t itemRow = row + std::max<int32_t>(object->rowInDetail, 0);
    // With no matching entry the -1 becomes 0, so the focus frame goes round the first label.
    int selected = std::max(SelectedEntry(entries, ItemValueText(in, itemRow, object->column)), 0);
    ItemMeasure measure(in, object);
    const int glyph = GlyphOf(in, object, measure.LineHeight());
    RadioCell cell;
    if (!RadioButtonCell(item, int(entries.size()), object->limit, selected, measure.LineHeight(), glyph,
                         LeftText(object), &cell))
        return 0;
    *out = FocusLabel(object, item, cell, glyph, measure.Width(entries[selected].display));
    return 1;
}

// Marks each button for repainting and, with frames, the outline of each label too, so that the
// frame is redrawn both where it was and where it moves to.
void RadioButtonStyle::InvalidateButtons(const RECT& item, const ColumnDefinition* object, bool withFrames) {
    LXInstance* in = instance_;
    if (in == nullptr || !IsRadio(object) || in->screenRenderer == nullptr) return;
    const std::vector<CodeTableEntry> entries = CodeTableEntries(in, object->column);
    ItemMeasure measure(in, object);
    const int glyph = GlyphOf(in, object, measure.LineHeight());
    HWND window = in->window;
    for (int i = 0; i < int(entries.size()); ++i) {
        RadioCell cell;
        if (!RadioButtonCell(item, int(entries.size()), object->limit, i, measure.LineHeight(), glyph,
                             LeftText(object), &cell))
            break;
        if (withFrames) {
            RECT label = FocusLabel(object, item, cell, glyph, measure.Width(entries[i].display));
            // Four strips one pixel thick just outside the label, leaving the text itself alone.
            // For a label at 19 to 60 across and 2 to 18 down, the top strip is 18 to 61 across
            // and 1 to 2 down.
            const RECT strips[4] = {{label.left - 1, label.top - 1, label.right + 1, label.top},
                                    {label.left - 1, label.bottom, label.right + 1, label.bottom + 1},
                                    {label.left - 1, label.top, label.left, label.bottom},
                                    {label.right, label.top, label.right + 1, label.bottom}};
            for (const RECT& r : strips) in->screenRenderer->InvalidateRect(window, &r, FALSE);
        }
        RECT square{cell.glyph.left, cell.glyph.top, cell.glyph.left + glyph, cell.glyph.top + measure.LineHeight()};
        in->screenRenderer->InvalidateRect(window, &square, FALSE);
    }
}

// Chooses an entry by key or mouse. The pair -1, -1 steps back, -2, -2 steps forward, an x of -3
// takes y as the entry's index, and other values are a point in the item. Each path returns 0, so
// the result doesn't tell whether the value changed.
int RadioButtonStyle::Input(int32_t x, int32_t y) {
    LXInstance* in = instance_;
    int32_t row = -1;
    RECT item{};
    const ColumnDefinition* object = CurrentInputItem(in, colStyleRadioButtons, &row, &item);
    if (object == nullptr) return 0;
    const std::vector<CodeTableEntry> entries = CodeTableEntries(in, object->column);
    const int count = int(entries.size());
    if (count < 2) return 0;
    const int selected = SelectedEntry(entries, ItemValueText(in, row, object->column));
    int target;
    if (x == -1 && y == -1) {
        if (selected == 0) return 0;
        // With nothing selected, a step in either direction lands on the first entry. Steps stop
        // at the ends and don't wrap round.
        target = selected < 0 ? 0 : selected - 1;
    } else if (x == -2 && y == -2) {
        if (selected == count - 1) return 0;
        target = selected < 0 ? 0 : selected + 1;
    } else if (x == -3) {
        target = y;
    } else {
        target = RadioEntryAt(item, count, object->limit, x, y);
    }
    // Drops a point that hit no entry, an index outside the table and a choice of the entry
    // already selected, so the value is accepted only on a real change.
    if (target == selected || target < 0 || target >= count) return 0;
    // The value is handed over before the buttons are invalidated and the window updated, so that
    // the repaint looks up the new selection.
    AcceptItemValue(in, entries[target].data.c_str());
    InvalidateButtons(item, object, true);
    UpdateReportWindow(in);
    return 0;
}
