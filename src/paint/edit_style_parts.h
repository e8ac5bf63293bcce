// What the edit-style presenters share: the glyph size of an item, whether
// an item is drawn hot, the colours of an item as the paint resolves them,
// the drawing of a label, and the checks an input on the current item
// passes first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

struct ColumnDefinition;
struct LXInstance;
struct PaintRecord;
class LXCtrlDrawService;

// Style bits of the presenters' edit styles.
enum : uint32_t {
    checkBoxLeftText = 0x80000000u,
    checkBoxOther = 0x40000000u,
    checkBoxThreeD = 0x20000000u,
    checkBoxScale = 0x10000000u,
    radioLeftText = 0x80000000u,
    radioThreeD = 0x40000000u,
    radioScale = 0x20000000u,
    dropDownAllowEdit = 0x40000000u,
    dropDownShowList = 0x08000000u,
    dropDownUseAsBorder = 0x04000000u,
};

// The screen renderer's draw service while themed drawing is on (a window,
// themes available, not printing); null otherwise.
LXCtrlDrawService* ThemeOf(const LXInstance* instance);
// True while the report draws into a metafile.
bool RendersMetafile(const LXInstance* instance);
// The edge of a glyph square: the line height of the item's font when
// printing, rendering a metafile or when the style asks to scale; else the
// shared library's glyph size.
int GlyphSizeFor(const LXInstance* instance, int lineHeight, bool scale);
// The item of the object in the row is drawn hot: the draw service tracks
// it (object, row, pane), the report neither prints nor previews, and the
// object is a tab stop that is not protected.
bool ItemIsHot(LXInstance* instance, const PaintRecord* paint, const ColumnDefinition* object, int32_t row);
// The rectangle meets the paint's clip region (always while rendering a
// metafile, and without a region).
bool MeetsClip(const LXInstance* instance, const PaintRecord* paint, const RECT& rect);

// The colours of an item: the text (pen) colour and whether the row is
// drawn highlighted, with the paint's text colour and background set.
struct ItemColors {
    COLORREF text;
    bool highlighted;
    bool marked;  // an item of the object selection: white on black
};
ItemColors ResolveItemColors(LXInstance* instance, PaintRecord* paint, const ColumnDefinition* object, int32_t row,
                             bool highlighted);
// Forgets the paint's colour state so that the next object sets its own.
void ResetPaintColors(PaintRecord* paint);
// One line of label text in the rectangle (transparent), right aligned in
// right-to-left reading for a right-to-left object.
void DrawLabel(PaintRecord* paint, const std::u16string& text, RECT rect, bool rightToLeft);
// The line height of the item's font, selected into the paint.
int SelectItemFont(LXInstance* instance, PaintRecord* paint, const ColumnDefinition* object);

// The current item of the report is the object's and may take input: rows,
// a current item of this presenter's style, no print preview, not read
// only. Sets the current row and item rectangle.
const ColumnDefinition* CurrentInputItem(LXInstance* instance, uint32_t style, int32_t* row, RECT* item);
// Stores a new value text for the current item (the item-changed and
// validation path of a typed text).
void AcceptItemValue(LXInstance* instance, const char16_t* value);
// Paints what is invalid in the report window now.
void UpdateReportWindow(LXInstance* instance);
// The focus frame round the current item where the report itself draws the
// item (a check box, radio buttons), while the report has the keyboard:
// just outside the label, or the box of a check box without one.
void DrawCurrentItemFocus(LXInstance* instance, PaintRecord* paint);

// A device context of the screen with the item's font selected, for the
// geometry answered outside a paint.
class ItemMeasure {
public:
    ItemMeasure(LXInstance* instance, const ColumnDefinition* object);
    ~ItemMeasure();
    ItemMeasure(const ItemMeasure&) = delete;
    ItemMeasure& operator=(const ItemMeasure&) = delete;
    int LineHeight() const { return lineHeight_; }
    // The text's width in one line.
    int Width(const std::u16string& text) const;

private:
    HDC dc_;
    HGDIOBJ oldFont_ = nullptr;
    int lineHeight_ = 0;
};

// The text a code-table item shows: the display text of its value's entry,
// else the value formatted for display ("" for null).
std::u16string CodeTableShownText(LXInstance* instance, int32_t row, int column);
