// The window-handle functions that ask where things are: the row and object
// under a point, the item under a point, an object's rectangle, and the
// width a column needs for its texts.
#include <algorithm>
#include <string>

#include "core/instance.h"
#include "paint/item_geometry.h"
#include "core/instance_registry.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/entry.h"
#include "data/column_props.h"
#include "data/item_text.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/describe_entry.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "host/info_services.h"
#include "host/window_api.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/text.h"
#include "data/eval_row_scope.h"
#include "paint/gdi_cache.h"
#include "paint/hit_test.h"
#include "paint/print_manager.h"
#include "paint/report_geometry.h"
#include "paint/text_services.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "styles/grid_columns.h"

namespace {

// Yields null both for a handle without an instance and for an instance without a root, so a
// caller that gets past the null test may read instance->root directly, as NamedObject does.
LXInstance* ReportOf(HWND window) {
    LXInstance* instance = GetWindowInstance(window);
    return instance != nullptr && instance->root != nullptr ? instance : nullptr;
}

// The number a hit names an object by: a column's column number, a computed
// field's number, else 0.
int16_t ObjectNumber(const GobDefinition* object) {
    if (object == nullptr) return 0;
    // The kind tag decides which cast is valid, so it has to be tested before any field of the
    // derived definition is read.
    if (object->kind == gobColumn) return static_cast<const ColumnDefinition*>(object)->column;
    if (object->kind == gobCompute) return static_cast<const ComputeDefinition*>(object)->fieldNumber;
    return 0;
}

// The recorded hit of HitTestRowAndObject, taken and reset.
struct Hit {
    int32_t row;
    GobDefinition* object;
};
// HitTestRowAndObject leaves its answer in clickedRow and clickedObject on the instance rather
// than returning it. The pair is copied out and then put back to -1 and null, so a later reader of
// those fields does not take this query for a click. The inner block ends the sheet scope before
// the fields are read.
Hit TakeHit(LXInstance* instance, int32_t x, int32_t y) {
    {
        // Print preview with sheets side by side: the sheet under the point.
        PreviewSheetScope sheet(instance, x);
        HitTestRowAndObject(instance, x, y);
    }
    Hit hit{instance->clickedRow, instance->clickedObject};
    instance->clickedRow = -1;
    instance->clickedObject = nullptr;
    return hit;
}

// Looks the name up in the root's name table and returns the definition behind the object found
// there. The result is null for a null name, a root without a name table, or a name with no entry.
GobDefinition* NamedObject(LXInstance* instance, const char16_t* name) {
    if (name == nullptr || instance->root->objectNames == nullptr) return nullptr;
    std::u16string_view text(name);
    // Keys are matched in lower case and on at most 49 UTF-16 units: a 60-unit name is looked up
    // by its first 49, so names that differ only after that point find the same object.
    std::u16string key = text16::ToLower(text.substr(0, std::min<size_t>(text.size(), 49)));
    auto* gob = static_cast<LXGob*>(shHashFind(instance->root->objectNames, key));
    return gob != nullptr ? gob->definition : nullptr;
}

// Measures texts in an object's font on a device context.
class TextMeasure {
public:
    // The device context is borrowed: this class changes its selected font but never releases it.
    // An object of this class must therefore be destroyed before the caller releases the context.
    TextMeasure(LXInstance* instance, HDC dc) : instance_(instance), dc_(dc) {}
    ~TextMeasure() { Reset(); }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Each call first undoes the previous font, so old_ is always what the context held before
    // this class touched it. With a null font, or when the font cannot be created, the context
    // keeps that earlier font and Width measures in it.
    void UseFont(const FontRecord* font) {
        Reset();
        LOGFONTW log{};
        if (font == nullptr) return;
        BuildFontRecord(instance_, font, &log, dc_);
        font_ = CreateFontIndirectW(&log);
        if (font_ != nullptr) old_ = SelectObject(dc_, font_);
    }
    int32_t Width(const std::u16string& text) const {
        return text.empty() ? 0 : MeasureText(dc_, text.c_str(), int32_t(text.size()), false).cx;
    }

private:
    // The old font is selected back before the delete, because GDI does not delete a font properly
    // while it is still selected in a context. Clearing font_ makes a second call do nothing,
    // which lets both UseFont and the destructor call it freely.
    void Reset() {
        if (font_ == nullptr) return;
        SelectObject(dc_, old_);
        DeleteObject(font_);
        font_ = nullptr;
    }
    LXInstance* instance_;
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

const FontRecord* FontOf(const GobDefinition* object) {
    switch (object->kind) {
    case gobColumn: return static_cast<const ColumnDefinition*>(object)->font;
    case gobCompute: return static_cast<const ComputeDefinition*>(object)->font;
    case gobText: return static_cast<const TextDefinition*>(object)->font;
    // Other kinds have no font here; UseFont takes the null as "leave the context's own font in
    // place".
    default: return nullptr;
    }
}

// The widest text an object shows over the first rows: a column's or
// computed field's display texts, a text object's text.
int32_t WidestText(LXInstance* instance, TextMeasure& measure, GobDefinition* object, int32_t rows) {
    // This replaces the font in the shared measure, so a caller that goes on measuring must select
    // its own font again afterwards.
    measure.UseFont(FontOf(object));
    int32_t widest = 0;
    if (object->kind == gobText) {
        // A text object is evaluated once, against the first row, whatever the row count; it has a
        // width even when rows is 0.
        EvalRowScope scope(instance, 0);
        const char16_t* text = EvalAttrString(instance, static_cast<TextDefinition*>(object)->text);
        return measure.Width(text != nullptr ? text : u"");
    }
    // Rows count from 0 here. With rows at 0 the loop does not run and the width is 0; a kind that
    // is neither column nor computed field leaves the text empty and also adds 0.
    for (int32_t row = 0; row < rows; ++row) {
        std::u16string text;
        if (object->kind == gobColumn) {
            text = GetItemDisplayText(instance, row, static_cast<const ColumnDefinition*>(object));
        } else if (object->kind == gobCompute) {
            // The scope makes this row the one the expression is evaluated for; it is opened for
            // each row and closed at the end of the branch.
            EvalRowScope scope(instance, row);
            uint32_t colour = 0;
            char16_t* value = FormatComputeValue(instance, object, &colour);
            if (value != nullptr) {
                text = value;
                // The formatted value belongs to the instance's pool, so it is copied into the
                // string first and then given back on each pass.
                shPoolFree(instance->pool, value);
            }
        }
        widest = std::max(widest, measure.Width(text));
    }
    return widest;
}

// The hit under the mouse pointer: the point in the report's window (its
// parent report's for a nested child).
int16_t PointerHit(LXInstance* instance, HWND window, ObjectHit* hit) {
    // The pointer position is in screen coordinates and must be mapped to the window that shows
    // the report. For a nested child with a parent window, that choice overrides the child's own
    // window.
    HWND shown = instance->window != nullptr ? instance->window : window;
    if (instance->HasNestedParent() && instance->parentInstance != nullptr &&
        instance->parentInstance->window != nullptr) {
        shown = instance->parentInstance->window;
    }
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(shown, &pt);
    PreviewSheetScope sheet(instance, pt.x);
    return HitTestObjectAtPoint(instance, pt.x, pt.y, hit);
}

}  // namespace

// The answer is a band name, a tab and a number: a detail band hit at row index 4 gives "detail",
// tab, "5". In the rich text style the number is the page instead of the row.
int lxGetBandAtPointer(HWND window, char16_t* text, int32_t capacity) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr || text == nullptr || capacity < 1) return lxBadHandle;
    // Emptied first, so the early returns below that report 1 leave an empty string and not the
    // caller's old contents.
    CopyToBuffer(u"", text, capacity);
    if (instance->presentationStyle == lxStyleRichText) {
        if (instance->window == nullptr) return 1;
        long page = long(SendMessageW(instance->window, lxRichTextPageMessage, 0, 0));
        long part = long(SendMessageW(instance->window, lxRichTextPartMessage, 0, 0));
        static const char* const parts[] = {nullptr, "detail", "header", "footer"};
        // Slot 0 of the table is null and only 1 to 3 name a part, so this test must come before
        // the table is indexed.
        if (part < 1 || part > 3) return 1;
        std::string line = std::string(parts[part]) + "\t" + std::to_string(page);
        CopyToBuffer(text16::FromUtf8(line).c_str(), text, capacity);
        return 1;
    }
    NestedContextGuard guard(instance, false);
    // From here on the guard's instance replaces the one found by the handle, and the guard has to
    // stay alive until the hit has been described.
    instance = guard.Instance();
    ObjectHit hit;
    PointerHit(instance, window, &hit);
    // A point outside any band, or a band described as "?", is reported as detail.
    std::u16string band = hit.band != nullptr ? DescribeBandName(instance, hit.band) : u"detail";
    if (band == u"?") band = u"detail";
    std::u16string line = band + u"\t" + text16::FromUtf8(std::to_string(long(hit.row) + 1));
    CopyToBuffer(line.c_str(), text, capacity);
    return 1;
}

int lxGetObjectAtPointer(HWND window, char16_t* text, int32_t capacity) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr || text == nullptr || capacity < 1) return lxBadHandle;
    CopyToBuffer(u"", text, capacity);
    if (instance->presentationStyle == lxStyleRichText) {
        if (instance->window == nullptr) return 1;
        auto* field = reinterpret_cast<const char16_t*>(SendMessageW(instance->window, lxRichTextFieldMessage, 0, 0));
        long page = long(SendMessageW(instance->window, lxRichTextPageMessage, 0, 0));
        // With no field under the pointer the part before the tab is empty: page 2 gives just a
        // tab and "2".
        std::u16string line = (field != nullptr ? field : u"") + std::u16string(u"\t") +
                              text16::FromUtf8(std::to_string(page));
        CopyToBuffer(line.c_str(), text, capacity);
        return 1;
    }
    NestedContextGuard guard(instance, false);
    instance = guard.Instance();
    ObjectHit hit;
    PointerHit(instance, window, &hit);
    // A hit on nothing or on an unnamed object still returns 1, with the text left empty.
    if (hit.object == nullptr || hit.object->name == nullptr) return 1;
    // Four parts separated by tabs: kind, name, object number, row. The hit's row counts from 0,
    // so index 4 is written as 5.
    std::string line = std::to_string(hit.object->kind) + "\t" + text16::ToUtf8(hit.object->name) + "\t" +
                       std::to_string(ObjectNumber(hit.object)) + "\t" + std::to_string(long(hit.row) + 1);
    CopyToBuffer(text16::FromUtf8(line).c_str(), text, capacity);
    return 1;
}

int lxHitTest(HWND window, int32_t x, int32_t y, int32_t* row, int16_t* object) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr) return lxBadHandle;
    Hit hit = TakeHit(instance, x, y);
    if (row != nullptr) *row = hit.row;
    if (object != nullptr) *object = ObjectNumber(hit.object);
    // The outputs are filled whatever the result; 1 is returned only for a row above 0, so an
    // object hit without such a row still returns 0.
    return hit.row > 0 ? 1 : 0;
}

int lxHitTestObjectName(HWND window, int32_t x, int32_t y, char16_t* name, int32_t capacity, int32_t* row) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr) return lxBadHandle;
    Hit hit = TakeHit(instance, x, y);
    CopyToBuffer(u"", name, capacity);
    if (hit.object != nullptr) {
        // The name is a pool string owned by this function, freed once it has been copied to the
        // caller's buffer.
        char16_t* text = GetObjectName(instance, hit.object, uint32_t(ObjectNumber(hit.object)));
        CopyToBuffer(text, name, capacity);
        if (text != nullptr) shPoolFree(instance->pool, text);
    }
    if (row != nullptr) *row = hit.row;
    // A miss is no error: the result is 0 either way, and the empty name tells the caller that no
    // object was hit.
    return 0;
}

int lxHitTestItem(HWND window, int32_t x, int32_t y) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr) return 0;
    int32_t row = 0;
    int tab = 0;
    // The row and tab are needed by the call but not passed on, and results other than 1 all
    // become 0. A handle without a report also gives 0 here, not lxBadHandle.
    return HitTestItem(instance, x, y, &row, &tab) == 1 ? 1 : 0;
}

int lxGetObjectRect(HWND window, const char16_t* name, RECT* rect, int32_t row) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr || rect == nullptr) return lxBadHandle;
    GobDefinition* object = NamedObject(instance, name);
    if (object == nullptr) return -6;
    int32_t count = instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
    // The upper bound is applied before the lower one, so an empty table ends at row 1 and not 0.
    // With 8 rows, a request for row 12 becomes 8 and is evaluated at index 7.
    if (row > count) row = count;
    if (row < 1) row = 1;
    EvalRowScope scope(instance, row - 1);
    RECT area = ObjectRect(instance, object, 0);
    int32_t left = ObjectXToWindow(instance, false, area.left, true);
    int32_t top = ObjectYToWindow(instance, object->band, area.top, true);
    rect->left -= left;
    rect->top -= top;
    rect->right = area.right - area.left;
    rect->bottom = area.bottom - area.top;
    return 0;
}

int lxAutoSizeColumn(HWND window, int32_t column, int32_t rows, int32_t printer, const char16_t* extra) {
    LXInstance* instance = ReportOf(window);
    if (instance == nullptr) return lxBadHandle;
    TableData* table = instance->tableData;
    GobDefinition* object = nullptr;
    // Table columns are tried first, from 1 up to but not including slotCount; only numbers
    // outside that range and above 1000 are looked up as computed fields.
    if (table != nullptr && column >= 1 && column < table->slotCount) object = table->columns[column].object;
    else if (column > 1000) object = GetComputedFieldObject(instance, column);
    if (object == nullptr || (object->kind != gobColumn && object->kind != gobCompute)) return -2;
    int32_t count = table != nullptr ? GetRowCount(table, bufferPrimary) : 0;
    // A negative count becomes 0 and a large one stops at the rows present. With 0 rows only the
    // minimum width, text objects of the grid column and the extra text count.
    rows = std::clamp(rows, 0, count);
    // No printer is set up here: the printer flag measures on the window too.
    (void)printer;
    HDC dc = GetDC(instance->window);
    if (dc == nullptr) return lxBadHandle;
    // The least width in pixels, kept when every text is narrower.
    int32_t widest = 4;
    {
        // The block makes the measure's destructor put the old font back before ReleaseDC below.
        TextMeasure measure(instance, dc);
        widest = std::max(widest, WidestText(instance, measure, object, rows));
        bool grid = instance->presentationStyle == lxStyleGrid || instance->presentationStyle == lxStyleCrosstab ||
                    instance->presentationStyle == lxStyleGridTree;
        GridColumnList* list = instance->gridColumns;
        // Outside the grid styles, or without a column list, the condition fails at once and the
        // object is measured alone.
        for (int i = 0; grid && list != nullptr && i < list->total(); ++i) {
            if (!list->IsColumnAt(i, object)) continue;
            for (GobDefinition* member = list->FirstMember(i); member != nullptr; member = list->NextMember(i)) {
                // The object itself was measured above. Text objects and columns sharing its grid
                // column widen it; computed fields there do not.
                if (member != object && (member->kind == gobText || member->kind == gobColumn))
                    widest = std::max(widest, WidestText(instance, measure, member, rows));
            }
        }
        // Measuring the members changed the font, so the object's own is selected again. The extra
        // text is added, not compared: a widest of 80 and an extra of 12 give 92.
        measure.UseFont(FontOf(object));
        if (extra != nullptr) widest += measure.Width(extra);
    }
    ReleaseDC(instance->window, dc);
    // A computed field is no table column: its object is named instead.
    std::u16string target = object->kind == gobCompute && object->name != nullptr
                                ? std::u16string(object->name)
                                : u"#" + text16::FromUtf8(std::to_string(column));
    // The new width goes through the same modify text a host could send: column 3 becomes
    // "#3.width=" followed by the pixels converted to the report's units.
    std::u16string request = target + u".width=" + text16::FromUtf8(std::to_string(PixelsToUnitsX(instance, widest)));
    char16_t* answer = ModifyInstance(instance, request.c_str());
    // The answer is freed without being looked at, so 0 means the request was made, not that it
    // was accepted.
    if (answer != nullptr) shPoolFree(instance->pool, answer);
    return 0;
}
