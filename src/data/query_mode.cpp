// Query mode switching: the exchange of the retrieved rows and the criteria
// rows between the primary buffer and the query area, the sort row, clearing
// the criteria, the query-mode child windows and the query area's life.
#include "data/query_mode.h"

#include "data/buffer.h"
#include "data/item_edit.h"
#include "data/item_store.h"
#include "data/retrieve.h"
#include "data/row_delete.h"
#include "data/row_select.h"
#include "data/select_criteria.h"
#include "data/table_data.h"
#include "definition/report_relayout.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "core/report_workers.h"
#include "platform/db/sqltext.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr int kSortAscending = 280;
constexpr int kSortDescending = 281;
constexpr int kSortNone = 282;

int CellCount(const LXInstance* instance) {
    return instance->querySort != 0 ? kCriteriaCellsMax : kCriteriaRows;
}

bool IsBlobColumnType(int type) {
    return type == itemBlob || type == itemOle;
}

// Appends a row with every item null to the primary buffer. The rows of the
// criteria are not new rows: an update has nothing to write for them.
bool AppendBlankRow(LXInstance* instance) {
    LXDataBuffer* b = instance->tableData->primaryBuffer;
    if (b->rows == nullptr) b->AllocRowArray();
    if (b->rows == nullptr) return false;
    if (b->rowCount + 1 >= b->capacity && !b->GrowDefault()) return false;
    if (AllocRowInBuffer(instance, b->rows, b->rowCount) == nullptr) return false;
    ++b->rowCount;
    return true;
}

void AppendBlankRows(LXInstance* instance, int n) {
    for (int i = 0; i < n; ++i) {
        if (!AppendBlankRow(instance)) return;
    }
}

// The columns that hold criteria text: not computed, not blobs.
bool TakesCriteria(const ColumnDesc& c) {
    return c.compute == nullptr && c.computeText == nullptr && !IsBlobColumnType(c.type) &&
           (c.flags & colFlagDeleted) == 0;
}

CriteriaColumn* EnsureCriteriaColumn(QueryArea* area, int slot) {
    if (slot < 1 || size_t(slot) >= area->columns.size()) return nullptr;
    if (!area->columns[size_t(slot)]) area->columns[size_t(slot)] = std::make_unique<CriteriaColumn>();
    return area->columns[size_t(slot)].get();
}

// The sort row on top: "(not sorted)" in every column, the cells moved one
// row down and a cell with that choice in row 0.
void AddSortRow(LXInstance* instance) {
    TableData* t = instance->tableData;
    LXDataBuffer* p = t->primaryBuffer;
    if (!AppendBlankRow(instance)) return;
    if (p->rowCount > 1) p->InsertRowAt(1, p->rows[p->rowCount - 1], RowDetailHeightPixels(instance));
    std::u16string none = SortChoiceText(kSortNone);
    for (int c = 1; c < t->slotCount; ++c) {
        if (TakesCriteria(t->columns[c])) p->PutItem(0, c, NewItemText(instance, none.c_str()));
        CriteriaColumn* column = EnsureCriteriaColumn(t->queryArea, c);
        if (column == nullptr) continue;
        for (int r = kCriteriaCellsMax - 1; r > 0; --r) column->cells[r] = std::move(column->cells[r - 1]);
        CriteriaToken token;
        token.kind = criteriaValue;
        token.text = none;
        column->cells[0] = {token};
    }
}

// Removes the sort row and moves the cells one row up.
void RemoveSortRow(LXInstance* instance) {
    TableData* t = instance->tableData;
    LXDataBuffer* p = t->primaryBuffer;
    if (p->rowCount > 0) {
        ItemSlot* row = p->rows[0];
        const RowGeometry* g = RowGeometryOf(row, t->geometrySlot);
        int32_t height = g != nullptr ? g->height : 0;
        p->RemoveRowAt(0);
        for (int32_t i = 0; i < p->rowCount; ++i) {
            if (RowGeometry* moved = RowGeometryOf(p->rows[i], t->geometrySlot)) moved->y -= height;
        }
        FreeRowCompletely(instance, row);
    }
    for (auto& column : t->queryArea->columns) {
        if (!column) continue;
        for (int r = 0; r + 1 < kCriteriaCellsMax; ++r) column->cells[r] = std::move(column->cells[r + 1]);
        column->cells[kCriteriaCellsMax - 1].clear();
    }
}

// The edit, the static and the list popup that serve the sort row's choice
// list, made once per report window.
void CreateQueryWindows(LXInstance* instance) {
    HWND parent = instance->window;
    const DWORD style = WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_MULTILINE;
    if (instance->queryEditWindow == nullptr || !IsWindow(instance->queryEditWindow)) {
        instance->queryEditWindow = CreateWindowExW(0, u"edit", u"", style, 0, 0, 0, 0, parent,
                                                    reinterpret_cast<HMENU>(uintptr_t(9)), nullptr, nullptr);
        if (instance->queryEditWindow != nullptr) SendMessageW(instance->queryEditWindow, 1025, 0, 0);
    }
    if (instance->queryStaticWindow == nullptr || !IsWindow(instance->queryStaticWindow)) {
        instance->queryStaticWindow = CreateWindowExW(0, lxStaticChildClass, u"", style, 0, 0, 0, 0, parent,
                                                      reinterpret_cast<HMENU>(uintptr_t(7)), nullptr, instance);
        if (instance->queryStaticWindow != nullptr) SendMessageW(instance->queryStaticWindow, 1025, 0, 0);
    }
    if (instance->queryListWindow != nullptr && IsWindow(instance->queryListWindow)) {
        DestroyWindow(instance->queryListWindow);
    }
    instance->queryListWindow = CreateWindowExW(0, lxListPopupClass, u"", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                                                parent, nullptr, nullptr, instance);
    HWND list = instance->queryListWindow;
    HWND text = instance->queryStaticWindow;
    if (list == nullptr) return;
    // The face opens this list (wParam; lParam 0: a list, not a report).
    if (text != nullptr) SendMessageW(text, 1025, reinterpret_cast<WPARAM>(list), 0);
    for (int id : {kSortAscending, kSortDescending, kSortNone}) {
        std::u16string choice = SortChoiceText(id);
        SendMessageW(list, 1025, 0, reinterpret_cast<LPARAM>(choice.c_str()));
    }
    if (text != nullptr) {
        std::u16string none = SortChoiceText(kSortNone);
        SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(none.c_str()));
    }
}

// The rows that came into the primary buffer laid out in the window: their
// places, the rows shown (which clicks are tested against) and the scroll
// bars, then the window repainted.
void LayOutRows(LXInstance* instance) {
    ReportWorkers& workers = CurrentReportWorkers();
    workers.ComputeRowLayout(instance, true);
    if (!IsLiveInstance(instance)) return;
    workers.UpdateVisibleRowRange(instance);
    workers.UpdateScrollBars(instance);
    if (IsLiveInstance(instance)) RelayoutReport(instance);
}

// After a switch with a window: back to the top-left, first row and column.
void ShowFromTop(LXInstance* instance) {
    TableData* t = instance->tableData;
    t->currentRow = t->primaryBuffer->rowCount > 0 ? 0 : -1;
    t->firstVisibleRow = 0;
    instance->vScrollPosition = 0;
    LayOutRows(instance);
    if (!IsLiveInstance(instance)) return;
    SendMessageW(instance->window, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(instance->window, WM_HSCROLL, SB_LEFT, 0);
    if (t->primaryBuffer->rowCount > 0) SetRowColumn(instance, 1, 1);
    // The editor shows the item of the other buffer now: the criteria text
    // or the retrieved value.
    CurrentReportWorkers().RefreshEditText(instance);
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view head) {
    return text.size() >= head.size() && text16::EqualNoCase(text.substr(0, head.size()), head);
}

bool ContainsNoCase(std::u16string_view text, std::u16string_view part) {
    if (part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (text16::EqualNoCase(text.substr(i, part.size()), part)) return true;
    }
    return false;
}

}  // namespace

std::u16string SortChoiceText(int id) {
    if (const char16_t* text = shFindMessage(unsigned(id))) return text;
    return id == kSortAscending ? u"Ascending" : id == kSortDescending ? u"Descending" : u"(not sorted)";
}

int IsQueryCapable(HWND window, LXInstance* instance) {
    if (instance == nullptr) {
        instance = window != nullptr && IsWindow(window) ? GetWindowInstance(window) : nullptr;
        if (instance == nullptr) return -5;
    }
    const TableData* t = instance->tableData;
    if (t == nullptr || instance->HasNestedParent() || HasSharers(t) || SharesOtherData(t)) return 0;
    int16_t style = instance->presentationStyle;
    if (style >= lxStyleCrosstab && style <= lxStyleRichText) return 0;
    if (t->selectText == nullptr) return 0;
    std::u16string_view select(t->selectText);
    if (StartsWithNoCase(select, u"QVSELECT(")) return ContainsNoCase(select, u" UNION ") ? 0 : 1;
    if (shSqlFindKeyword(u"union", select) >= 0) return 0;
    long first = shSqlFindKeyword(u"select", select);
    // A statement without SELECT takes no WHERE.
    if (first < 0) return 0;
    return shSqlFindKeyword(u"select", select.substr(size_t(first) + 6)) >= 0 ? 0 : 1;
}

int ToggleQueryMode(LXInstance* instance, int repaint) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr) return 0;
    bool wasOn = instance->Flag2(lxFlag2QueryMode);
    // Leaving query mode is always possible; entering it needs a report
    // whose select can take criteria.
    if (!wasOn) {
        if (IsQueryCapable(nullptr, instance) != 1) return 0;
        if (instance->presentationStyle == lxStyleLabel || instance->presentationStyle == lxStyleGraph) return 0;
    }
    if (!EnsureBuffers(instance)) return 0;
    if (TableFlag(t, tableFlagStatementOpen)) EndRetrieve(instance);
    // A pending edit goes into the rows it was typed for.
    AcceptTextCore(instance, nullptr);
    if (!wasOn) RetrieveDropDownChildren(instance);

    LXDataBuffer* p = t->primaryBuffer;
    ItemSlot** rows = p->rows;
    int32_t count = p->rowCount;
    int32_t capacity = p->capacity;
    int32_t first = t->firstVisibleRow;
    int32_t last = t->lastVisibleRow;
    int32_t current = t->currentRow;

    instance->SetFlag2(lxFlag2QueryModeSwitching, true);
    instance->SetFlag2(lxFlag2QueryMode, !wasOn);
    QueryArea* area = t->queryArea;
    if (area != nullptr) {
        p->rows = area->otherRows;
        p->rowCount = area->otherCount;
        p->capacity = area->otherCapacity;
        t->firstVisibleRow = area->otherFirstVisible;
        t->lastVisibleRow = area->otherLastVisible;
        t->currentRow = area->otherCurrentRow;
    } else {
        // First use: 24 empty criteria rows.
        p->Reset();
        t->firstVisibleRow = 0;
        t->lastVisibleRow = 0;
        area = new QueryArea;
        area->columns.resize(size_t(t->slotCount > 0 ? t->slotCount : 1));
        t->queryArea = area;
        AppendBlankRows(instance, kCriteriaRows);
        if (instance->window != nullptr) CreateQueryWindows(instance);
        if (instance->querySort != 0) AddSortRow(instance);
        t->currentRow = p->rowCount > 0 ? 0 : -1;
    }
    area->otherRows = rows;
    area->otherCount = count;
    area->otherCapacity = capacity;
    area->otherFirstVisible = first;
    area->otherLastVisible = last;
    area->otherCurrentRow = current;
    instance->SetFlag2(lxFlag2QueryModeSwitching, false);

    if (repaint != 0 && instance->window != nullptr) ShowFromTop(instance);
    return 1;
}

void ToggleQuerySort(LXInstance* instance) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr || HasSharers(t) || SharesOtherData(t)) return;
    AcceptTextCore(instance, nullptr);
    instance->querySort = instance->querySort != 0 ? 0 : 1;
    if (t->queryArea == nullptr || !instance->Flag2(lxFlag2QueryMode)) {
        bool hadArea = t->queryArea != nullptr;
        if (ToggleQueryMode(instance, 1) == 0) {
            // Nothing changes when query mode cannot be entered.
            instance->querySort = instance->querySort != 0 ? 0 : 1;
            return;
        }
        if (!hadArea) return;  // the new criteria rows came with the sort row
    }
    instance->SetFlag2(lxFlag2QueryModeSwitching, true);
    if (instance->querySort != 0) {
        AddSortRow(instance);
    } else {
        RemoveSortRow(instance);
    }
    instance->SetFlag2(lxFlag2QueryModeSwitching, false);
    t->currentRow = t->primaryBuffer->rowCount > 0 ? 0 : -1;
    t->firstVisibleRow = 0;
    instance->vScrollPosition = 0;
    if (instance->window != nullptr) {
        LayOutRows(instance);
        if (!IsLiveInstance(instance)) return;
        SendMessageW(instance->window, WM_VSCROLL, SB_TOP, 0);
        SendMessageW(instance->window, WM_HSCROLL, SB_LEFT, 0);
    }
}

void ClearCriteria(LXInstance* instance) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr) return;
    instance->querySort = 0;
    if (t->queryArea != nullptr) {
        for (auto& column : t->queryArea->columns) column.reset();
    }
    bool wasOn = instance->Flag2(lxFlag2QueryMode);
    if (!wasOn && ToggleQueryMode(instance, 0) == 0) return;
    // Only the criteria rows go: the rows kept aside stay as they are.
    LXDataBuffer* p = t->primaryBuffer;
    if (p->rowCount > 0) FreeRows(instance, p->rows, 0, p->rowCount - 1);
    p->rowCount = 0;
    AppendBlankRows(instance, kCriteriaRows);
    t->currentRow = p->rowCount > 0 ? 0 : -1;
    t->firstVisibleRow = 0;
    if (!wasOn) {
        ToggleQueryMode(instance, 0);
    } else if (instance->window != nullptr) {
        // The window shows the empty rows from the top, and an open editor
        // the emptied cell: what it held before is no criterion any more.
        instance->vScrollPosition = 0;
        LayOutRows(instance);
        if (!IsLiveInstance(instance)) return;
        CurrentReportWorkers().RefreshEditText(instance);
        if (!IsLiveInstance(instance)) return;
    }
    if (instance->queryListWindow != nullptr && IsWindow(instance->queryListWindow)) {
        ShowWindow(instance->queryListWindow, SW_HIDE);
    }
}

QueryModeLeave::QueryModeLeave(LXInstance* instance) : instance_(instance) {
    if (instance_ != nullptr && instance_->Flag2(lxFlag2QueryMode)) left_ = ToggleQueryMode(instance_, 0) != 0;
}

QueryModeLeave::~QueryModeLeave() {
    // Also while a failure unwinds: a report destroyed meanwhile is left alone,
    // and nothing is thrown out of here.
    if (!left_ || !IsLiveInstance(instance_) || instance_->Flag2(lxFlag2QueryMode)) return;
    try {
        ToggleQueryMode(instance_, 0);
    } catch (...) {
    }
}

std::unique_ptr<QueryArea> NewQueryArea(int slotCount) {
    auto area = std::make_unique<QueryArea>();
    area->columns.resize(size_t(slotCount > 0 ? slotCount : 1));
    return area;
}

void MoveCriteriaColumn(QueryArea* from, QueryArea* to, int fromSlot, int toSlot) {
    if (from == nullptr || to == nullptr || fromSlot < 1 || toSlot < 1 || size_t(fromSlot) >= from->columns.size() ||
        size_t(toSlot) >= to->columns.size()) {
        return;
    }
    to->columns[size_t(toSlot)] = std::move(from->columns[size_t(fromSlot)]);
}

namespace {

// A cell as text: its tokens' texts joined by blanks, without an "=" that
// the parser supplied.
std::u16string CellText(const CriteriaCell& cell) {
    std::u16string text;
    for (const CriteriaToken& token : cell) {
        if (token.kind == criteriaOperator && token.extra == 1) continue;
        if (!text.empty()) text += u' ';
        text += token.text;
    }
    return text;
}

}  // namespace

void RebuildCriteriaRows(LXInstance* instance, std::unique_ptr<QueryArea> area) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr || !area || !EnsureBuffers(instance)) return;
    if (t->queryArea != nullptr) {
        FreeQueryArea(instance, t->queryArea);
        t->queryArea = nullptr;
    }
    LXDataBuffer* p = t->primaryBuffer;
    ItemSlot** rows = p->rows;
    int32_t count = p->rowCount;
    int32_t capacity = p->capacity;
    // The criteria rows are made as query mode makes them: every item a text.
    instance->SetFlag2(lxFlag2QueryModeSwitching, true);
    instance->SetFlag2(lxFlag2QueryMode, true);
    p->Reset();
    AppendBlankRows(instance, CellCount(instance));
    for (int c = 1; c < t->slotCount && size_t(c) < area->columns.size(); ++c) {
        const CriteriaColumn* column = area->columns[size_t(c)].get();
        if (column == nullptr || !TakesCriteria(t->columns[c])) continue;
        for (int r = 0; r < CellCount(instance) && r < p->rowCount; ++r) {
            std::u16string text = CellText(column->cells[r]);
            if (!text.empty()) p->PutItem(r, c, NewItemText(instance, text.c_str()));
        }
    }
    area->otherRows = p->rows;
    area->otherCount = p->rowCount;
    area->otherCapacity = p->capacity;
    area->otherFirstVisible = 0;
    area->otherLastVisible = 0;
    area->otherCurrentRow = p->rowCount > 0 ? 0 : -1;
    p->rows = rows;
    p->rowCount = count;
    p->capacity = capacity;
    instance->SetFlag2(lxFlag2QueryMode, false);
    instance->SetFlag2(lxFlag2QueryModeSwitching, false);
    t->queryArea = area.release();
}

void FreeQueryArea(LXInstance* instance, QueryArea* area) {
    if (area == nullptr) return;
    if (area->otherRows != nullptr) {
        if (area->otherCount > 0 && instance != nullptr && instance->tableData != nullptr) {
            FreeRows(instance, area->otherRows, 0, area->otherCount - 1);
        }
        if (instance != nullptr) shPoolFree(instance->pool, area->otherRows);
    }
    delete area;
}

std::unique_ptr<QueryArea> TakeCriteriaForNewColumns(LXInstance* instance, int newSlotCount,
                                                     const std::vector<int>& map) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    if (t == nullptr || t->queryArea == nullptr) return nullptr;
    if (instance->Flag2(lxFlag2QueryMode)) ToggleQueryMode(instance, 0);
    QueryArea* old = t->queryArea;
    t->queryArea = nullptr;
    std::unique_ptr<QueryArea> area = NewQueryArea(newSlotCount);
    for (size_t c = 1; c < map.size(); ++c) {
        if (map[c] > 0) MoveCriteriaColumn(old, area.get(), int(c), map[c]);
    }
    FreeQueryArea(instance, old);
    return area;
}

void ForgetCriteriaColumn(LXInstance* instance, int slot) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    QueryArea* area = t != nullptr ? t->queryArea : nullptr;
    if (area == nullptr || slot < 1 || slot >= t->slotCount) return;
    if (size_t(slot) < area->columns.size()) area->columns[size_t(slot)].reset();
    for (int32_t r = 0; r < area->otherCount; ++r) {
        ItemSlot* row = area->otherRows[r];
        FreeStoredItem(instance, slot, t->itemStoreMode, row[slot]);
        row[slot] = 0;
    }
}

void ReleaseQueryMode(LXInstance* instance) {
    if (instance == nullptr) return;
    TableData* t = instance->tableData;
    if (t != nullptr && t->queryArea != nullptr) {
        FreeQueryArea(instance, t->queryArea);
        t->queryArea = nullptr;
    }
    instance->SetFlag2(lxFlag2QueryMode, false);
    for (HWND* window : {&instance->queryListWindow, &instance->queryStaticWindow, &instance->queryEditWindow}) {
        if (*window != nullptr && IsWindow(*window)) DestroyWindow(*window);
        *window = nullptr;
    }
}
