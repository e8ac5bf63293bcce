#include "control/sort_dialog.h"

#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/center_dialog.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "core/msgtext.h"
#include "core/wait_cursor.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/notify.h"
#include "data/row_moves.h"
#include "data/runtime.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/modify_expression_dialog.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

constexpr const char16_t* kStateProperty = u"QSORTDLG";
constexpr uint16_t kColumnNotFetched = 0x0020;
constexpr uint8_t kBlobType = 7;
constexpr int kRowHeight = 166;  // thousandths of an inch
constexpr size_t kItemMax = 255;
constexpr uint16_t kInvalidSortMessage = 66;

// The two lists: rows of one text column (the keys list also has the
// direction), and the drop marker r1 (a bar) with r2 and r3 (its ends).
const char16_t kSourceListReport[] =
    u"release 10;\nlorvantine(units=2 processing=0 color=16777215 selected.mouse=no)\n"
    u"detail(height=166)\n"
    u"table(column=(type=char(255) name=item dbname=\"item\"))\n"
    u"column(band=detail id=1 x=\"31\" y=\"10\" width=\"3000\" height=\"146\" name=item)\n"
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"1000\" height=\"10\" brush.hatch=\"6\" brush.color=\"0\""
    u" pen.color=\"0\" visible=\"0\" name=r1)\n"
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"31\" height=\"114\" brush.hatch=\"6\" brush.color=\"0\""
    u" pen.color=\"0\" visible=\"0\" name=r2)\n"
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"31\" height=\"114\" brush.hatch=\"6\" brush.color=\"0\""
    u" pen.color=\"0\" visible=\"0\" name=r3)\n";
const char16_t kKeysListReport[] =
    u"release 10;\nlorvantine(units=2 processing=0 color=16777215 selected.mouse=no)\n"
    u"header(height=166)\ndetail(height=166)\n"
    u"table(column=(type=char(255) name=item dbname=\"item\") column=(type=char(1) name=direction dbname=\"direction\"))\n"
    u"text(band=header x=\"31\" y=\"10\" width=\"1400\" height=\"146\" text=\"Columns\" name=item_t)\n"
    u"text(band=header x=\"1480\" y=\"10\" width=\"800\" height=\"146\" text=\"Ascending\" name=direction_t)\n"
    u"column(band=detail id=1 x=\"31\" y=\"10\" width=\"1400\" height=\"146\" name=item tabsequence=10)\n"
    u"column(band=detail id=2 x=\"1480\" y=\"10\" width=\"800\" height=\"146\" name=direction tabsequence=20"
    u" checkbox.text=\"\" checkbox.on=\"a\" checkbox.off=\"d\")\n"
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"1000\" height=\"10\" brush.hatch=\"6\" brush.color=\"0\""
    u" pen.color=\"0\" visible=\"0\" name=r1)\n"
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"31\" height=\"114\" brush.hatch=\"6\" brush.color=\"0\""
    u" pen.color=\"0\" visible=\"0\" name=r2)\n"
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"31\" height=\"114\" brush.hatch=\"6\" brush.color=\"0\""
    u" pen.color=\"0\" visible=\"0\" name=r3)\n";

struct SortKeyText {
    std::u16string expression;
    char16_t direction;  // 'a' or 'd'
};

struct SortDialogState {
    LXInstance* instance = nullptr;
    std::vector<SortKeyText> keys;  // at the start
    std::vector<std::u16string> sources;
    LXInstance* sourceList = nullptr;
    LXInstance* keysList = nullptr;
    HWND sourceWindow = nullptr;
    HWND keysWindow = nullptr;
    int pixelsPerInch = 96;
    HCURSOR dragCursor = nullptr;
    bool dragging = false;
    int dragList = 0;
    int32_t dragRow = 0;
    std::u16string result;
};

std::u16string Number(long v) { return text16::FromUtf8(std::to_string(v)); }

long DescribedNumber(LXInstance* list, const char16_t* request) {
    char16_t* text = DescribeInstance(list, request);
    long v = text != nullptr ? std::u16string_view(text).empty() ? 0 : std::stol(text16::ToUtf8(text), nullptr, 10) : 0;
    if (text != nullptr) shPoolFree(list->pool, text);
    return v;
}

void Modify(LXInstance* list, const std::u16string& request) {
    char16_t* error = ModifyInstance(list, request.c_str());
    if (error != nullptr) shPoolFree(list->pool, error);
}

int32_t Rows(LXInstance* list) { return GetRowCount(list->tableData, bufferPrimary); }

std::u16string Item(LXInstance* list, int32_t row, int column) {
    return GetItemDisplayText(list, bufferPrimary, row - 1, column);
}

int32_t AddRow(LXInstance* list, int32_t before, const std::u16string& text, const char16_t* direction) {
    int32_t row = InsertRowEntry(list, before > Rows(list) ? 0 : before);
    if (row <= 0) return row;
    std::u16string item = text.substr(0, kItemMax);
    SetItemString(list, bufferPrimary, row, 1, item.c_str());
    if (direction != nullptr) SetItemString(list, bufferPrimary, row, 2, direction);
    return row;
}

// The keys of the table's sort list: each expression's text and direction.
std::vector<SortKeyText> KeysOf(LXInstance* in) {
    std::vector<SortKeyText> out;
    TableData* table = in->tableData;
    ExprSortList* sort = table != nullptr ? table->sort : nullptr;
    if (sort == nullptr) return out;
    ExprSortEntry* entries = ExprSortEntries(sort);
    for (uint16_t i = 0; i < sort->count; ++i) {
        const AttrExpr* key = entries[i].key;
        if (key == nullptr || key->text == nullptr) continue;
        bool descending = entries[i].direction == 1 || entries[i].direction == 3;
        out.push_back({key->text, descending ? u'd' : u'a'});
    }
    return out;
}

// The source list: the fetched columns that are not computed or blobs (by
// name, or "#n /* database name */"), then the named computed fields of the
// detail band (of the crosstab's source report for a crosstab).
std::vector<std::u16string> SourcesOf(LXInstance* in) {
    std::vector<std::u16string> out;
    LXInstance* listed = in->presentationStyle == lxStyleCrosstab && in->crosstabSource != nullptr
                             ? in->crosstabSource
                             : in;
    const TableData* table = listed->tableData;
    for (int column = 1; table != nullptr && column < table->slotCount; ++column) {
        const ColumnDesc& c = table->columns[column];
        if (c.type == 0 || c.compute != nullptr || c.type == kBlobType || (c.flags & kColumnNotFetched) != 0 ||
            (c.flags & colFlagDeleted) != 0)
            continue;
        if (c.name != nullptr && c.name[0] != 0)
            out.push_back(c.name);
        else
            out.push_back(u"#" + Number(column) + u" /* " + (c.dbName != nullptr ? c.dbName : u"") + u" */");
    }
    if (BandDefinition* band = listed->detailBand) {
        for (GobDefinition* g = band->firstGob; g != nullptr; g = g->next) {
            if (g->kind == gobCompute && g->name != nullptr && g->name[0] != 0) out.push_back(g->name);
        }
    }
    return out;
}

void HideMarker(LXInstance* list) { Modify(list, u"r1.visible=0 r2.visible=0 r3.visible=0"); }

void SizeMarker(SortDialogState* s, LXInstance* list, HWND window) {
    RECT rc{};
    GetClientRect(window, &rc);
    long w = long(rc.right) * 1000 / s->pixelsPerInch;
    Modify(list, u"r1.width=" + Number(w) + u" r3.x=" + Number(1000 / s->pixelsPerInch + w - 41));
    HideMarker(list);
}

// Where a drop at the dialog point would go in the keys list; false when
// the point is not over it.
bool DropTarget(SortDialogState* s, HWND dialog, POINT pt, int32_t* row, int32_t* offset) {
    RECT rc{};
    GetWindowRect(s->keysWindow, &rc);
    POINT screen = pt;
    ClientToScreen(dialog, &screen);
    if (!PtInRect(&rc, screen)) return false;
    ScreenToClient(s->keysWindow, &screen);
    LXInstance* list = s->keysList;
    int32_t first = int32_t(DescribedNumber(list, u"lorvantine.firstrowonpage"));
    int32_t last = int32_t(DescribedNumber(list, u"lorvantine.lastrowonpage"));
    // The header row takes the list's first row height.
    int y = screen.y - int(kRowHeight * s->pixelsPerInch / 1000);
    *row = DialogListDropRow(y < 0 ? 0 : y, s->pixelsPerInch, first, last, Rows(list), offset);
    return true;
}

void ShowMarker(SortDialogState* s, int32_t offset) {
    long y = long(offset + 1) * kRowHeight;  // below the header
    Modify(s->keysList, u"r1.visible=1 r2.visible=1 r3.visible=1 r1.y=" + Number(y) + u" r2.y=" + Number(y - 52) +
                            u" r3.y=" + Number(y - 52));
}

INT_PTR EndSort(HWND dialog, SortDialogState* s, INT_PTR answer) {
    if (GetCapture() == dialog) ReleaseCapture();
    s->dragging = false;
    RemovePropW(dialog, kStateProperty);
    EndDialog(dialog, answer);
    return TRUE;
}

void StartDrag(HWND dialog, SortDialogState* s, int id) {
    LXInstance* list = id == kSortKeysList ? s->keysList : s->sourceList;
    HWND window = id == kSortKeysList ? s->keysWindow : s->sourceWindow;
    int32_t row = int32_t(SendMessageW(window, LXM_GETCLICKEDROW, 0, 0));
    if (row <= 0 || row > Rows(list)) return;
    // The direction's check box is clicked, not dragged.
    if (id == kSortKeysList && SendMessageW(window, LXM_GETCLICKEDCOLUMN, 0, 0) == 2) return;
    SendMessageW(window, LXM_SELECTROW, 1, row);
    SetActionCode(list, 1);
    SetCapture(dialog);
    s->dragging = true;
    s->dragList = id;
    s->dragRow = row;
}

void Drop(HWND dialog, SortDialogState* s, POINT pt) {
    ReleaseCapture();
    s->dragging = false;
    LXInstance* from = s->dragList == kSortKeysList ? s->keysList : s->sourceList;
    HWND fromWindow = s->dragList == kSortKeysList ? s->keysWindow : s->sourceWindow;
    SendMessageW(fromWindow, LXM_SELECTROW, 0, s->dragRow);
    int32_t row = 0, offset = 0;
    bool onKeys = DropTarget(s, dialog, pt, &row, &offset);
    HideMarker(s->keysList);
    if (onKeys && s->dragList == kSortKeysList) {
        if (row != s->dragRow && row != s->dragRow + 1)
            RowsCopyMove(s->keysList, s->dragRow, s->dragRow, bufferPrimary, s->keysList, row, bufferPrimary,
                         rowsMove);
    } else if (onKeys) {
        AddRow(s->keysList, row, Item(from, s->dragRow, 1), u"a");
    } else if (s->dragList == kSortKeysList) {
        DeleteRowEntry(s->keysList, s->dragRow);
    }
    InvalidateRect(s->keysWindow, nullptr, TRUE);
}

void EditKey(HWND dialog, SortDialogState* s) {
    int32_t row = int32_t(SendMessageW(s->keysWindow, LXM_GETCLICKEDROW, 0, 0));
    if (row <= 0 || row > Rows(s->keysList)) return;
    std::u16string current = Item(s->keysList, row, 1);
    char16_t* text = shPoolStrDup(s->instance->pool, current);
    if (ShowModifyExpressionDialog(s->instance, dialog, nullptr, &text, 1) > 0)
        SetItemString(s->keysList, bufferPrimary, row, 1, text != nullptr ? text : u"");
    if (text != nullptr) shPoolFree(s->instance->pool, text);
    InvalidateRect(s->keysWindow, nullptr, TRUE);
}

std::u16string Trimmed(const std::u16string& text) {
    size_t a = 0, b = text.size();
    while (a < b && text16::IsSpace(text[a])) ++a;
    while (b > a && text16::IsSpace(text[b - 1])) --b;
    return text.substr(a, b - a);
}

void WarnInvalid(HWND dialog, LXInstance* in) {
    std::u16string text = MessageString(kInvalidSortMessage);
    std::u16string title = in->messageTitle != nullptr ? std::u16string(in->messageTitle) : MessageString(158);
    MessageBoxW(dialog, text.c_str(), title.c_str(), MB_OK | MB_TASKMODAL | MB_ICONWARNING);
}

// OK: every key must compile against the report; the result text, or false
// (the dialog stays) with the cursor on the key that does not.
bool Collect(HWND dialog, SortDialogState* s) {
    if (SendMessageW(s->keysWindow, LXM_ACCEPTTEXT, 0, 0) < 0) return false;
    std::u16string result;
    for (int32_t row = 1; row <= Rows(s->keysList); ++row) {
        std::u16string key = Trimmed(Item(s->keysList, row, 1));
        if (key.empty()) {
            SetItemString(s->keysList, bufferPrimary, row, 1, u"");
            continue;
        }
        std::u16string direction = Item(s->keysList, row, 2) == u"d" ? u"d" : u"a";
        ExprSortList* check = nullptr;
        if (ParseSortSpec(s->instance, (key + u" " + direction).c_str(), &check) != 1 || check == nullptr ||
            check->count != 1) {
            FreeSortSpec(s->instance, check);
            WarnInvalid(dialog, s->instance);
            SendMessageW(s->keysWindow, LXM_SCROLLTOROW, 0, row);
            SetFocus(s->keysWindow);
            return false;
        }
        FreeSortSpec(s->instance, check);
        result += key + u" " + direction + u" ";
    }
    s->result = result.empty() ? u" " : result;
    return true;
}

// The lists' events go to the dialog as its controls' notifications.
LRESULT ForwardToDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LXHostContext*) {
    HWND dialog = window != nullptr ? GetParent(window) : nullptr;
    return dialog != nullptr ? SendMessageW(dialog, message, wParam, lParam) : 0;
}

HWND MakeList(HWND dialog, int id, LXInstance* list, RECT units) {
    list->notifyCallback = ForwardToDialog;
    MapDialogRect(dialog, &units);
    return lxCreateControlWindow(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, units.left, units.top,
                                 units.right - units.left, units.bottom - units.top, dialog,
                                 reinterpret_cast<HMENU>(intptr_t(id)), nullptr, list);
}

bool InitDialog(HWND dialog, SortDialogState* s) {
    if (s->instance->helpFile == nullptr) {
        if (HWND help = GetDlgItem(dialog, kSortHelp)) ShowWindow(help, SW_HIDE);
    }
    s->sourceList = lxCompile(kSourceListReport, nullptr, nullptr, 0);
    s->keysList = lxCompile(kKeysListReport, nullptr, nullptr, 0);
    if (s->sourceList == nullptr || s->keysList == nullptr) return false;
    s->sourceWindow = MakeList(dialog, kSortSourceList, s->sourceList, RECT{6, 20, 106, 140});
    s->keysWindow = MakeList(dialog, kSortKeysList, s->keysList, RECT{112, 20, 232, 140});
    if (s->sourceWindow == nullptr || s->keysWindow == nullptr) return false;
    for (const std::u16string& name : s->sources) AddRow(s->sourceList, 0, name, nullptr);
    // The keys list on the button face.
    Modify(s->keysList, u"lorvantine.color=67108864");
    for (const SortKeyText& key : s->keys) {
        char16_t direction[2] = {key.direction, 0};
        AddRow(s->keysList, 0, key.expression, direction);
    }
    SizeMarker(s, s->keysList, s->keysWindow);
    shCenterDialog(dialog);
    return true;
}

INT_PTR SortDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<SortDialogState*>(GetPropW(dialog, kStateProperty));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<SortDialogState*>(lParam);
        SetPropW(dialog, kStateProperty, s);
        if (!InitDialog(dialog, s)) EndSort(dialog, s, -1);
        return TRUE;
    case WM_COMMAND: {
        if (s == nullptr) return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        if ((id == kSortKeysList || id == kSortSourceList) && code == evClicked) {
            StartDrag(dialog, s, id);
            return TRUE;
        }
        if (id == kSortKeysList && code == evDoubleClicked) {
            EditKey(dialog, s);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        if (id == IDOK) return Collect(dialog, s) ? EndSort(dialog, s, IDOK) : TRUE;
        if (id == IDCANCEL) return EndSort(dialog, s, IDCANCEL);
        if (id == kSortHelp) {
            ShowReportHelp(s->instance, s->instance->helpTypeIds[helpTopicSetSort]);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEMOVE:
        if (s != nullptr && s->dragging) {
            if (s->dragCursor != nullptr) SetCursor(s->dragCursor);
            POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
            int32_t row = 0, offset = 0;
            if (DropTarget(s, dialog, pt, &row, &offset))
                ShowMarker(s, offset);
            else
                HideMarker(s->keysList);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (s != nullptr && s->dragging) {
            Drop(dialog, s, POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))});
            return TRUE;
        }
        return FALSE;
    case WM_CANCELMODE:
        if (s != nullptr && s->dragging) {
            s->dragging = false;
            HideMarker(s->keysList);
        }
        return FALSE;
    case WM_DESTROY:
        if (s != nullptr) RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

const lvDialogTemplate& SortDialogTemplate() {
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Specify Sort Columns";
        t.rect = RECT{0, 0, 290, 150};
        t.AddItem(u"STATIC", u"Source Data", -1, 0, RECT{6, 8, 106, 16});
        t.AddItem(u"STATIC", u"1) Drag and Drop items.", kSortHint1, 0, RECT{112, 4, 232, 11});
        t.AddItem(u"STATIC", u"2) Double-click column to edit expression.", kSortHint2, 0, RECT{112, 11, 232, 18});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{240, 6, 284, 20});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{240, 24, 284, 38});
        t.AddItem(u"BUTTON", u"&Help", kSortHelp, BS_PUSHBUTTON | WS_TABSTOP, RECT{240, 42, 284, 56});
        return t;
    }();
    return tpl;
}

void DestroyList(HWND window, LXInstance* list) {
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    if (list != nullptr && IsLiveInstance(list)) DestroyRuntime(list);
}

}  // namespace

int32_t DialogListDropRow(int y, int pixelsPerInch, int32_t firstShown, int32_t lastShown, int32_t rowCount,
                          int32_t* offset) {
    if (rowCount <= 0) {
        *offset = 0;
        return 1;
    }
    if (firstShown < 1) firstShown = 1;
    if (lastShown < firstShown) lastShown = firstShown;
    int32_t rows = int32_t((long(y) * 1000 / (pixelsPerInch > 0 ? pixelsPerInch : 96) + kRowHeight / 2) / kRowHeight);
    if (firstShown + rows > lastShown + 1) rows = lastShown + 1 - firstShown;
    *offset = rows;
    return firstShown + rows;
}

std::optional<std::u16string> ShowSortDialog(LXInstance* instance) {
    if (instance == nullptr || instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0))
        return std::nullopt;
    LXCursor wait;
    SortDialogState state;
    state.instance = instance;
    state.keys = KeysOf(instance);
    state.sources = SourcesOf(instance);
    if (HDC dc = GetDC(nullptr)) {
        state.pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    state.dragCursor = LoadCursorW(lxModuleHandle(), reinterpret_cast<LPCWSTR>(uintptr_t(17)));
    HWND owner = instance->window != nullptr && IsWindow(instance->window) ? GetAncestor(instance->window, GA_ROOT)
                                                                            : nullptr;
    bool enabled = owner != nullptr && IsWindowEnabled(owner);
    if (enabled) EnableWindow(owner, FALSE);
    INT_PTR answer = lvDialogBoxTemplate(SortDialogTemplate(), owner, SortDialogProc,
                                         reinterpret_cast<LPARAM>(&state), kSortDialogId);
    if (enabled) EnableWindow(owner, TRUE);
    DestroyList(state.sourceWindow, state.sourceList);
    DestroyList(state.keysWindow, state.keysList);
    if (answer != IDOK) return std::nullopt;
    return state.result;
}
