/*
 * Picks the mouse cursor for a point of a report window and sets it. SetReportCursor asks
 * ChooseCursor, which follows the state of a running drag or else tries the cursor source, the
 * hit-tested object, its band or the report; a null answer ends as the window's class cursor.
 * Pointer expressions go through EvalPointerExpr, which keeps loaded cursors by name in a list on
 * the instance's LXPointerState. ChooseCursor also leaves the object under the mouse and the
 * sizing state there, and a later call during a drag depends on them.
 */
#include "expression/report_pointer.h"

#include <string_view>

#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "core/instance.h"
#include "core/library.h"
#include "objects/gob.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

struct StockPointer {
    const char16_t* name;
    uintptr_t id;  // system cursor id; 320: the module's hyperlink cursor
};

const StockPointer kStock[] = {
    {u"APPSTARTING!", 32650}, {u"ARROW!", 32512}, {u"BEAM!", 32513},     {u"CROSS!", 32515},
    {u"HELP!", 32651},        {u"HOURGLASS!", 32514}, {u"HYPERLINK!", 320}, {u"IBEAM!", 32513},
    {u"ICON!", 32512},        {u"NO!", 32648},    {u"SIZE!", 32646},     {u"SIZENESW!", 32643},
    {u"SIZENS!", 32645},      {u"SIZENWSE!", 32642}, {u"SIZEWE!", 32644}, {u"UPARROW!", 32516},
};
static_assert(std::size(kStock) == 16, "sixteen stock pointer names");

const StockPointer* FindStock(std::u16string_view name) {
    for (const StockPointer& s : kStock)
        if (text16::EqualNoCase(name, s.name)) return &s;
    return nullptr;
}

HCURSOR SystemCursor(uintptr_t id) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(id)); }

HCURSOR ClassCursor(const LXInstance* instance) {
    if (instance != nullptr && instance->window != nullptr)
        if (auto c = reinterpret_cast<HCURSOR>(GetClassLongPtrW(instance->window, GCLP_HCURSOR))) return c;
    return SystemCursor(32512);
}

// Loads the entry's cursor when it has none yet; a failed file is not tried
// again.
HCURSOR LoadEntry(PointerCacheEntry* entry) {
    if (entry->cursor != nullptr || entry->failed) return entry->cursor;
    const StockPointer* stock = FindStock(entry->name);
    if (stock != nullptr) {
        entry->stock = 1;
        entry->cursor = stock->id == 320 ? LoadCursorW(lxModuleHandle(), MAKEINTRESOURCEW(320)) : SystemCursor(stock->id);
    } else {
        // A name outside the stock list is taken as a file, and shAllowedFilePath decides whether
        // it may be read. An empty path loads nothing, so the entry is marked failed like one
        // whose file could not be loaded.
        std::string path = shAllowedFilePath(shPathUse::CursorFile, entry->name);
        entry->cursor = path.empty() ? nullptr : lvLoadCursorFile(path);
    }
    if (entry->cursor == nullptr) entry->failed = 1;
    return entry->cursor;
}

ReportCursorSource defaultCursorSource;
// Never null: SetReportCursorSource puts the default back in place of null, so ChooseCursor uses
// it without a test.
ReportCursorSource* cursorSource = &defaultCursorSource;

}  // namespace

LXPointerState* EnsurePointerState(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    // The pool gives zeroed memory, so a new state has an empty cache and no drag in progress.
    if (instance->pointerState == nullptr)
        instance->pointerState = static_cast<LXPointerState*>(shPoolAllocZero(instance->pool, sizeof(LXPointerState)));
    return instance->pointerState;
}

HCURSOR EvalPointerExpr(LXInstance* instance, AttrExpr* holder) {
    if (holder == nullptr || instance == nullptr) return ClassCursor(instance);
    LXPointerState* state = EnsurePointerState(instance);
    if (state == nullptr) return ClassCursor(instance);
    auto* cached = static_cast<PointerCacheEntry*>(holder->cursorEntry);
    // A holder that need not be evaluated again goes straight to its entry and skips both the
    // evaluation and the search by name.
    if (holder->reevaluate == 0 && cached != nullptr) {
        HCURSOR c = LoadEntry(cached);
        return c != nullptr ? c : ClassCursor(instance);
    }
    const char16_t* name = EvalAttrString(instance, holder);
    if (name == nullptr || name[0] == 0) return ClassCursor(instance);
    PointerCacheEntry* entry = nullptr;
    // tail ends at the link that a new entry must fill: the list head for an empty cache, else the
    // next field of the last entry.
    PointerCacheEntry** tail = &state->cache;
    for (PointerCacheEntry* e = state->cache; e != nullptr; e = e->next) {
        // This comparison heeds case while FindStock does not, so "Arrow!" and "ARROW!" get two
        // entries with the same stock cursor.
        if (std::u16string_view(e->name) == name) {
            entry = e;
            break;
        }
        tail = &e->next;
    }
    if (entry != nullptr) {
        ++entry->useCount;
    } else {
        entry = static_cast<PointerCacheEntry*>(shPoolAllocZero(instance->pool, sizeof(PointerCacheEntry)));
        if (entry == nullptr) return ClassCursor(instance);
        entry->name = shPoolStrDup(instance->pool, name);
        if (entry->name == nullptr) {
            // The entry is not yet linked, so it can be freed here without leaving a nameless
            // entry in the list.
            shPoolFree(instance->pool, entry);
            return ClassCursor(instance);
        }
        entry->useCount = 1;
        *tail = entry;
    }
    holder->cursorEntry = entry;
    HCURSOR c = LoadEntry(entry);
    return c != nullptr ? c : ClassCursor(instance);
}

// The previous source is returned so that a caller can put it back. Only the pointer is kept, so
// the source must outlive its use here.
ReportCursorSource* SetReportCursorSource(ReportCursorSource* source) {
    ReportCursorSource* previous = cursorSource;
    cursorSource = source != nullptr ? source : &defaultCursorSource;
    return previous;
}

namespace {

HCURSOR SizingCursor(int16_t state) {
    switch (state) {
    case sizingTop: case sizingBottom: return SystemCursor(32645);             // north-south
    case sizingTopLeft: case sizingBottomRight: return SystemCursor(32642);    // north-west to south-east
    case sizingTopRight: case sizingBottomLeft: return SystemCursor(32643);    // north-east to south-west
    case sizingLeft: case sizingRight: return SystemCursor(32644);             // west-east
    default: return nullptr;
    }
}

HCURSOR BandSizingCursor(LXInstance* instance, LXPointerState* state) {
    if (state->bandSizingCursor == nullptr) state->bandSizingCursor = LoadCursorW(lxModuleHandle(), MAKEINTRESOURCEW(5));
    return state->bandSizingCursor != nullptr ? state->bandSizingCursor : ClassCursor(instance);
}

// Null here means the object has no pointer expression, and the search goes on to the band. An
// expression that gives an empty name yields the class cursor instead and ends the search.
HCURSOR PointerOf(LXInstance* instance, const GobDefinition* object) {
    return object != nullptr && object->pointer != nullptr ? EvalPointerExpr(instance, object->pointer) : nullptr;
}

// The sizing state of a point around an object's window rectangle.
int16_t EdgeState(const RECT& r, int32_t x, int32_t y) {
    // The corner zones reach gx and gy along the sides. With top 100, bottom 150 and gy 20, a
    // point left of the object is top left at y 105, left at 125 and bottom left at 140. A point
    // inside or on the rectangle gives sizingNone.
    int32_t gx = GetSystemMetrics(SM_CXSIZE), gy = GetSystemMetrics(SM_CYSIZE);
    if (x < r.left) return y < r.top + gy ? sizingTopLeft : y > r.bottom - gy ? sizingBottomLeft : sizingLeft;
    if (x > r.right) return y < r.top + gy ? sizingTopRight : y > r.bottom - gy ? sizingBottomRight : sizingRight;
    if (y < r.top) return x < r.left + gx ? sizingTopLeft : x > r.right - gx ? sizingTopRight : sizingTop;
    if (y > r.bottom) return x < r.left + gx ? sizingBottomLeft : x > r.right - gx ? sizingBottomRight : sizingBottom;
    return sizingNone;
}

HCURSOR ChooseCursor(LXInstance* instance, LXPointerState* state, int32_t x, int32_t y) {
    // A drag keeps the object and sizing state found before it began; no hit test runs, so other
    // objects the mouse crosses have no say.
    if (state->dragInProgress) {
        switch (state->sizingState) {
        case sizingBand: case 13: case 14: return BandSizingCursor(instance, state);
        case sizingMove: {
            HCURSOR c = PointerOf(instance, state->objectUnderMouse);
            return c != nullptr ? c : ClassCursor(instance);
        }
        case 11: case 12: return state->dragCursor != nullptr ? state->dragCursor : ClassCursor(instance);
        default: {
            HCURSOR c = SizingCursor(state->sizingState);
            return c != nullptr ? c : ClassCursor(instance);
        }
        }
    }
    // Cleared first because several returns below come before the hit test and would otherwise
    // leave the last object and state in place.
    state->objectUnderMouse = nullptr;
    state->sizingState = sizingNone;
    ReportCursorSource& source = *cursorSource;
    if (instance->IsGridLikeStyle())
        if (HCURSOR c = source.ColumnBoundaryCursor(instance, x, y)) return c;
    if (instance->Flag2(lxFlag2PrintPreview))
        if (HCURSOR c = source.PreviewCursor(instance, x, y)) return c;
    RECT client{};
    bool outside = instance->window != nullptr && GetClientRect(instance->window, &client) &&
                   (x < client.left || y < client.top || x >= client.right || y >= client.bottom);
    if (outside)
        if (HCURSOR c = source.OutsideAreaCursor(instance, x, y)) return c;
    if (state->designMode) {
        bool boundary = false;
        int32_t row = -1;
        RECT rect{};
        GobDefinition* object = source.HitTest(instance, x, y, &boundary, &row, &rect);
        // A band boundary wins over an object at the same point.
        if (boundary) {
            state->sizingState = sizingBand;
            return BandSizingCursor(instance, state);
        }
        if (object == nullptr) {
            BandDefinition* band = source.BandAt(instance, x, y);
            if (band != nullptr && band->pointer != nullptr) return EvalPointerExpr(instance, band->pointer);
            return nullptr;
        }
        // Set before the object's pointer is evaluated, so that the expression gives its value for
        // the row under the mouse. The table stays on that row afterwards.
        if (row >= 0 && instance->tableData != nullptr) instance->tableData->currentRow = row;
        state->objectUnderMouse = object;
        if ((object->flags & gobFlagResizeable) != 0) {
            int16_t edge = EdgeState(rect, x, y);
            if (edge != sizingNone) {
                state->sizingState = edge;
                return SizingCursor(edge);
            }
        }
        if (HCURSOR c = PointerOf(instance, object)) {
            if ((object->flags & gobFlagMoveable) != 0) state->sizingState = sizingMove;
            return c;
        }
        if ((object->flags & gobFlagMoveable) != 0) state->sizingState = sizingMove;
        if (object->band != nullptr && object->band->pointer != nullptr)
            return EvalPointerExpr(instance, object->band->pointer);
        return nullptr;
    }
    return instance->pointer != nullptr ? EvalPointerExpr(instance, instance->pointer) : nullptr;
}

}  // namespace

HCURSOR SetReportCursor(LXInstance* instance, int32_t x, int32_t y) {
    LXPointerState* state = EnsurePointerState(instance);
    if (state == nullptr) return SetCursor(ClassCursor(instance));
    HCURSOR c = ChooseCursor(instance, state, x, y);
    // The return value is the cursor that was shown before, as SetCursor gives it.
    return SetCursor(c != nullptr ? c : ClassCursor(instance));
}
