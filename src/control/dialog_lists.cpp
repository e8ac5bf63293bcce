/*
 * Wraps a report instance in a child window so that dialogs can use it as a list. Create takes the
 * report from a library or compiles a built-in source, and the other methods work on that report
 * and window until Destroy ends both. TakeKeys puts ListKeysProc in front of the window's own
 * procedure, which turns Enter and Delete into dialog commands and keeps the selection on the
 * current row. During a drag, DropAt finds the row and the offset at which ShowMarker then draws.
 * Row numbers are counted from 1, with 0 for none.
 */
#include "control/dialog_lists.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/instance_services.h"
#include "core/msgtext.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/row_moves.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "paint/report_geometry.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

#define LV_MARKERS                                                                                              \
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"1000\" height=\"10\" brush.hatch=\"6\" brush.color=\"0\"" \
    u" pen.color=\"0\" visible=\"0\" name=r1)\n"                                                                 \
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"31\" height=\"114\" brush.hatch=\"6\" brush.color=\"0\""  \
    u" pen.color=\"0\" visible=\"0\" name=r2)\n"                                                                 \
    u"rectangle(band=foreground x=\"0\" y=\"0\" width=\"31\" height=\"114\" brush.hatch=\"6\" brush.color=\"0\""  \
    u" pen.color=\"0\" visible=\"0\" name=r3)\n"

// The drop marker r1 is a bar over the list's width, r2 and r3 its ends.
const char16_t kDialogListReport[] =
    u"release 10;\nlorvantine(units=2 processing=0 color=16777215 selected.mouse=no)\n"
    u"detail(height=166)\n"
    u"table(column=(type=char(255) name=item dbname=\"item\"))\n"
    u"column(band=detail id=1 x=\"31\" y=\"10\" width=\"3000\" height=\"146\" name=item)\n" LV_MARKERS;
// Create recognises this source by its address and then asks a library report for two text columns
// instead of one. FitKeyColumns relies on the four object names.
const char16_t kDialogKeysListReport[] =
    u"release 10;\nlorvantine(units=2 processing=0 color=16777215 selected.mouse=no)\n"
    u"header(height=166)\ndetail(height=166)\n"
    u"table(column=(type=char(255) name=item dbname=\"item\") column=(type=char(1) name=direction dbname=\"direction\"))\n"
    u"text(band=header x=\"31\" y=\"10\" width=\"1400\" height=\"146\" text=\"Columns\" name=item_t)\n"
    u"text(band=header x=\"1480\" y=\"10\" width=\"800\" height=\"146\" text=\"Ascending\" name=direction_t)\n"
    u"column(band=detail id=1 x=\"31\" y=\"10\" width=\"1400\" height=\"146\" name=item)\n"
    u"column(band=detail id=2 x=\"1480\" y=\"10\" width=\"800\" height=\"146\" name=direction tabsequence=20"
    u" checkbox.text=\"\" checkbox.on=\"a\" checkbox.off=\"d\")\n" LV_MARKERS;

#undef LV_MARKERS

namespace {

// Matches the char(255) of the item column.
constexpr size_t kItemMax = 255;

std::u16string Number(long v) { return text16::FromUtf8(std::to_string(v)); }

long DescribedNumber(LXInstance* list, const char16_t* request) {
    char16_t* text = DescribeInstance(list, request);
    long v = text != nullptr ? text16::ToLong(std::u16string_view(text)) : 0;
    if (text != nullptr) shPoolFree(list->pool, text);
    return v;
}

constexpr const char16_t* kListKeysProperty = u"QDLGLISTKEYS";

// What a list in the dialog's keyboard keeps: the report window's own
// procedure and the command Enter presses.
struct ListKeys {
    // The struct is made by TakeKeys and freed at WM_NCDESTROY. A command of 0 leaves its key to
    // the report's own handling.
    WNDPROC previous = nullptr;
    LXInstance* report = nullptr;
    int enterCommand = 0;
    int deleteCommand = 0;
};

void PressCommand(HWND list, int command) {
    if (HWND dialog = GetParent(list)) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(command), BN_CLICKED), 0);
}

void SelectOnly(LXInstance* report, int32_t row) {
    SelectRow(report, 0, false, false);
    if (IsLiveInstance(report) && row > 0) SelectRow(report, row, true, true);
}

// The table counts rows from 0 and callers from 1: with 3 rows, currentRow 2 gives 3, while -1 or
// 3 gives 0.
int32_t CurrentRowOf(const LXInstance* report) {
    const TableData* table = report != nullptr ? report->tableData : nullptr;
    if (table == nullptr) return 0;
    const int32_t rows = GetRowCount(table, bufferPrimary);
    return table->currentRow >= 0 && table->currentRow < rows ? table->currentRow + 1 : 0;
}

LRESULT ListKeysProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* keys = static_cast<ListKeys*>(GetPropW(window, kListKeysProperty));
    if (keys == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Copied out because the message passed on below may destroy the window and free keys with it;
    // after that call the code uses these copies and never keys.
    const WNDPROC previous = keys->previous;
    LXInstance* report = keys->report;
    switch (message) {
    case WM_GETDLGCODE: {
        // The arrows are the list's; Enter only when it presses a command.
        const auto* typed = reinterpret_cast<const MSG*>(lParam);
        // The dialog manager passes the key message it is asking about, or null. Claiming Enter
        // keeps it from pressing the default button; Tab and Escape stay with the dialog.
        const bool enter = keys->enterCommand != 0 && typed != nullptr && typed->message == WM_KEYDOWN &&
                           typed->wParam == VK_RETURN;
        return DLGC_WANTARROWS | (enter ? DLGC_WANTALLKEYS : 0);
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && keys->enterCommand != 0) {
            PressCommand(window, keys->enterCommand);
            return 0;
        }
        if (wParam == VK_DELETE && keys->deleteCommand != 0) {
            PressCommand(window, keys->deleteCommand);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == u'\r' && keys->enterCommand != 0) return 0;
        break;
    // The last message a window gets, so the place to put the old procedure back and free keys;
    // the message still goes on to that procedure.
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(window, kListKeysProperty);
        delete keys;
        return CallWindowProcW(previous, window, message, wParam, lParam);
    default: break;
    }
    // The report handles the message first, so the current row read below is the one the key or
    // click has just set.
    LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
    if (!IsLiveInstance(report) || !IsWindow(window)) return result;
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus frame round the current row while the list has the keyboard.
        SetRowFocusIndicator(report, message == WM_SETFOCUS ? 1 : 0, 0, 0, nullptr);
        SelectOnly(report, CurrentRowOf(report));
        if (message == WM_SETFOCUS) {
            if (HWND dialog = GetParent(window))
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(window)), kDialogListFocused),
                             reinterpret_cast<LPARAM>(window));
        }
        break;
    case WM_KEYDOWN:
    case WM_CHAR:  // Space flips a check box, which the row's repaint shows
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: SelectOnly(report, CurrentRowOf(report)); break;
    default: break;
    }
    return result;
}

// The lists' events go to the dialog as its controls' notifications.
LRESULT ForwardToDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LXHostContext*) {
    HWND dialog = window != nullptr ? GetParent(window) : nullptr;
    return dialog != nullptr ? SendMessageW(dialog, message, wParam, lParam) : 0;
}

}  // namespace

POINT DialogScreenPoint(HWND dialog, LPARAM lParam) {
    // Mouse coordinates are signed: with the mouse captured, 10 pixels left of the dialog arrives
    // as 0xFFF6, which the cast reads as -10 and not as 65526.
    POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    ClientToScreen(dialog, &pt);
    return pt;
}

// The owner's libraries come first, then those of the setting, which is a list parted by
// semicolons. "/a; b;/c " adds "/a" and "/c": blanks are trimmed, and a name that does not begin
// with a slash is passed over.
std::vector<std::u16string> DialogLibraries(const LXInstance* owner) {
    std::vector<std::u16string> libraries;
    if (owner != nullptr && owner->libraryNames != nullptr) {
        for (int i = 0; i < owner->libraryNameCount && owner->libraryNames[i] != nullptr; ++i)
            libraries.emplace_back(owner->libraryNames[i]);
    }
    const std::u16string listed = shProfileString(u"Lorvantine", u"DialogLibraries", u"");
    size_t start = 0;
    while (start <= listed.size()) {
        size_t end = listed.find(u';', start);
        if (end == std::u16string::npos) end = listed.size();
        std::u16string_view name = std::u16string_view(listed).substr(start, end - start);
        while (!name.empty() && text16::IsSpace(name.front())) name.remove_prefix(1);
        while (!name.empty() && text16::IsSpace(name.back())) name.remove_suffix(1);
        if (!name.empty() && name.front() == u'/') libraries.emplace_back(name);
        start = end + 1;
    }
    return libraries;
}

LXInstance* DialogListFromLibraries(const LXInstance* owner, const char16_t* object, int columns) {
    const std::vector<std::u16string> libraries = DialogLibraries(owner);
    if (libraries.empty() || object == nullptr || Services().loadLibraryReport == nullptr) return nullptr;
    std::vector<const char16_t*> names;
    for (const std::u16string& name : libraries) names.push_back(name.c_str());
    LXInstance* list = Services().loadLibraryReport(names.data(), int32_t(names.size()), object, nullptr);
    if (list == nullptr) return nullptr;
    const TableData* table = list->tableData;
    // Columns are numbered from 1 and slot 0 is not one of them, so a list of 1 column needs at
    // least 2 slots.
    bool fits = table != nullptr && table->slotCount > columns;
    for (int c = 1; fits && c <= columns; ++c) fits = table->columns[c].type == itemString;
    if (!fits) {
        // A report that does not fit is ended here; null makes Create fall back on the built-in
        // source.
        DestroyRuntime(list);
        return nullptr;
    }
    return list;
}

bool DialogList::Create(HWND dialog, int controlId, LXInstance* owner, const char16_t* object,
                        const char16_t* source, RECT units, int header, bool sideways) {
    id = controlId;
    headerRows = header;
    report = DialogListFromLibraries(owner, object, source == kDialogKeysListReport ? 2 : 1);
    builtIn = report == nullptr;
    if (report == nullptr) report = lxCompile(source, nullptr, nullptr, 0);
    if (report == nullptr) return false;
    report->notifyCallback = ForwardToDialog;
    // units holds x, y, width and height; the mapping scales right like left and bottom like top,
    // so the sizes come out in pixels too.
    MapDialogRect(dialog, &units);
    window = lxCreateControlWindow(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | (sideways ? WS_HSCROLL : 0),
                                   units.left,
                                   units.top, units.right, units.bottom, dialog,
                                   reinterpret_cast<HMENU>(intptr_t(controlId)), nullptr, report);
    // On failure the report stays with the object for Destroy to end.
    return window != nullptr;
}

// Both parts are tested because the window may have gone with its dialog and the report with its
// window; clearing the pointers lets a second call do nothing.
void DialogList::Destroy() {
    if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    if (report != nullptr && IsLiveInstance(report)) DestroyRuntime(report);
    window = nullptr;
    report = nullptr;
}

int32_t DialogList::Rows() const { return GetRowCount(report->tableData, bufferPrimary); }

std::u16string DialogList::Item(int32_t row, int column) const {
    // The display text is asked for by a row counted from 0, whereas SetItemString takes rows from
    // 1.
    return GetItemDisplayText(report, bufferPrimary, row - 1, column);
}

int32_t DialogList::Add(int32_t before, const std::u16string& text, const char16_t* second) {
    // A drop below the last row gives Rows() + 1, which becomes 0 and so an insert at the end.
    int32_t row = InsertRowEntry(report, before > Rows() ? 0 : before);
    if (row <= 0) return row;
    std::u16string item = text.substr(0, kItemMax);
    SetItemString(report, bufferPrimary, row, 1, item.c_str());
    if (second != nullptr) SetItemString(report, bufferPrimary, row, 2, second);
    Repaint();
    return row;
}

void DialogList::SetItem(int32_t row, int column, const std::u16string& text) {
    SetItemString(report, bufferPrimary, row, column, text.c_str());
    Repaint();
}

void DialogList::Delete(int32_t row) {
    DeleteRowEntry(report, row);
    Repaint();
}

void DialogList::Move(int32_t row, int32_t before) {
    // In front of itself or of its successor, a row would end up where it is: row 3 before row 3
    // or 4.
    if (before == row || before == row + 1) return;
    RowsCopyMove(report, row, row, bufferPrimary, report, before, bufferPrimary, rowsMove);
    Repaint();
}

void DialogList::Modify(const std::u16string& request) const {
    // A refused change goes unreported: the error text is freed into the report's pool and
    // dropped.
    char16_t* error = ModifyInstance(report, request.c_str());
    if (error != nullptr) shPoolFree(report->pool, error);
}

void DialogList::Repaint() const {
    if (window != nullptr) InvalidateRect(window, nullptr, TRUE);
}

int32_t DialogList::PressedRow() const {
    int32_t row = int32_t(SendMessageW(window, LXM_GETCLICKEDROW, 0, 0));
    return row > 0 && row <= Rows() ? row : 0;
}

int DialogList::PressedColumn() const { return int(SendMessageW(window, LXM_GETCLICKEDCOLUMN, 0, 0)); }

void DialogList::TakeKeys(int enterCommand, int deleteCommand) {
    // A second call changes nothing: chaining ListKeysProc twice would make it its own previous
    // procedure, and it would call itself without end.
    if (window == nullptr || GetPropW(window, kListKeysProperty) != nullptr) return;
    auto* keys = new ListKeys;
    keys->report = report;
    keys->enterCommand = enterCommand;
    keys->deleteCommand = deleteCommand;
    // In place before the procedure is swapped, as ListKeysProc looks keys up at its first
    // message.
    SetPropW(window, kListKeysProperty, keys);
    keys->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListKeysProc)));
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_TABSTOP);
    MakeCurrent(Current() > 0 ? Current() : 1);
}

int32_t DialogList::Current() const { return CurrentRowOf(report); }

void DialogList::MakeCurrent(int32_t row) const {
    if (row > 0 && row <= Rows()) SendMessageW(window, LXM_SCROLLTOROW, 0, row);
    // A list with an item that takes input (the keys' direction) has it
    // current too, so that Space reaches it.
    const TableData* table = IsLiveInstance(report) ? report->tableData : nullptr;
    if (table != nullptr && table->currentColumn <= 0 && table->tabObjects != nullptr && table->tabObjectCount > 0 &&
        table->tabObjects[0] != nullptr && table->tabObjects[0]->kind == gobColumn) {
        SendMessageW(window, LXM_SETCOLUMN, static_cast<const ColumnDefinition*>(table->tabObjects[0])->column, 0);
    }
    ShowCurrent();
}

void DialogList::ShowCurrent() const {
    if (report != nullptr && IsLiveInstance(report)) SelectOnly(report, CurrentRowOf(report));
}

void DialogList::FitKeyColumns(int pixelsPerInch) const {
    if (!builtIn || report->headerBands == nullptr || pixelsPerInch <= 0) return;
    const GobDefinition* header = nullptr;
    for (GobDefinition* g = report->headerBands->firstGob; g != nullptr; g = g->next)
        if (g->name != nullptr && std::u16string_view(g->name) == u"direction_t") header = g;
    if (header == nullptr) return;
    RECT rc{};
    GetClientRect(window, &rc);
    constexpr long kMargin = 31, kGap = 49, kPadding = 62, kNarrowest = 300;
    const long client = long(rc.right) * 1000 / pixelsPerInch;
    const long text = long(ObjectAutoWidth(report, header, nullptr, 0)) * 1000 / pixelsPerInch + kPadding;
    const long direction = std::max(text, kNarrowest);
    // With a client width of 480 pixels at 96 per inch, client is 5000; a direction of 800 puts x
    // at 5000 - 31 - 800 = 4169, and item gets 4169 - 49 - 31 = 4089. In a narrow window x is at
    // least 380, which leaves item its 300.
    const long x = std::max(client - kMargin - direction, kMargin + kNarrowest + kGap);
    const std::u16string item = Number(x - kGap - kMargin);
    Modify(u"item_t.width=" + item + u" item.width=" + item + u" direction_t.x=" + Number(x) +
           u" direction.x=" + Number(x) + u" direction_t.width=" + Number(direction) +
           u" direction.width=" + Number(direction));
}

void DialogList::SizeMarker(int pixelsPerInch) const {
    RECT rc{};
    GetClientRect(window, &rc);
    long w = long(rc.right) * 1000 / pixelsPerInch;
    // r3 is 31 wide and ends about at the right edge: 480 pixels at 96 per inch give w = 5000 and
    // x = 10 + 5000 - 41 = 4969, so it ends at 5000.
    Modify(u"r1.width=" + Number(w) + u" r3.x=" + Number(1000 / pixelsPerInch + w - 41));
    HideMarker();
}

void DialogList::ShowMarker(int32_t offset) const {
    // offset counts rows down from the first one shown. The end pieces are 114 high and start 52
    // above the bar's top, which puts their middle at y + 5, the middle of the bar of height 10.
    long y = long(offset + headerRows) * kDialogListRowHeight;
    Modify(u"r1.visible=1 r2.visible=1 r3.visible=1 r1.y=" + Number(y) + u" r2.y=" + Number(y - 52) + u" r3.y=" +
           Number(y - 52));
}

void DialogList::HideMarker() const { Modify(u"r1.visible=0 r2.visible=0 r3.visible=0"); }

bool DialogList::DropAt(POINT screen, int pixelsPerInch, int32_t* row, int32_t* offset) const {
    RECT rc{};
    GetWindowRect(window, &rc);
    if (!PtInRect(&rc, screen)) return false;
    ScreenToClient(window, &screen);
    int32_t first = int32_t(DescribedNumber(report, u"lorvantine.firstrowonpage"));
    int32_t last = int32_t(DescribedNumber(report, u"lorvantine.lastrowonpage"));
    // Measured from the first row below the header; a point over the header counts as the top of
    // that row.
    int y = screen.y - headerRows * kDialogListRowHeight * pixelsPerInch / 1000;
    *row = DialogListDropRow(y < 0 ? 0 : y, pixelsPerInch, first, last, Rows(), offset);
    return true;
}

int32_t DialogListDropRow(int y, int pixelsPerInch, int32_t firstShown, int32_t lastShown, int32_t rowCount,
                          int32_t* offset) {
    if (rowCount <= 0) {
        *offset = 0;
        // An empty list takes the item as row 1, which Add turns into an insert at the end.
        return 1;
    }
    if (firstShown < 1) firstShown = 1;
    if (lastShown < firstShown) lastShown = firstShown;
    // Adding half a row rounds to the nearest gap between rows. With rows 166 high, y = 30 at 96
    // per inch is 312, and (312 + 83) / 166 = 2; if row 5 is the first shown, the drop goes before
    // row 7.
    int32_t rows = int32_t((long(y) * 1000 / (pixelsPerInch > 0 ? pixelsPerInch : 96) + kDialogListRowHeight / 2) /
                           kDialogListRowHeight);
    // Below the page the drop goes after the last row shown: with rows 5 to 8 shown, a larger
    // count is cut to 4, and the result is row 9.
    if (firstShown + rows > lastShown + 1) rows = lastShown + 1 - firstShown;
    *offset = rows;
    return firstShown + rows;
}

// Without a device context or with an answer of 0, 96 is used; SizeMarker divides by the result,
// so it must not be 0.
int ScreenPixelsPerInch() {
    int pixels = 96;
    if (HDC dc = GetDC(nullptr)) {
        pixels = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    return pixels > 0 ? pixels : 96;
}

void WarnWithReportCaption(HWND owner, LXInstance* instance, uint16_t message) {
    std::u16string text = MessageString(message);
    // A report without a title of its own gets the text of message 158.
    std::u16string title = instance->messageTitle != nullptr ? std::u16string(instance->messageTitle) : MessageString(158);
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_TASKMODAL | MB_ICONWARNING);
}
