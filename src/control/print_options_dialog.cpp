/*
 * Lets the user set a report's print options and passes them to the report as Modify request
 * strings. ShowPrintDialog keeps a PrintDialogState on its stack and hands it to PrintDialogProc,
 * which attaches it to the window as a property so that later messages can find it. Copies,
 * collation and range are applied on OK, while the controls can still be read; printing to a file
 * is only noted in the state and dealt with after the dialog has closed. The report may go away
 * while a modal dialog runs, so IsLiveInstance is asked before going on with it afterwards.
 */
#include "control/print_options_dialog.h"

#include <string>
#include <vector>

#include "core/center_dialog.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/msgtext.h"
#include "core/syntax_escape.h"
#include "definition/describe_entry.h"
#include "definition/lorvantine.h"
#include "paint/print_manager.h"
#include "platform/shr/pool.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

constexpr const char16_t* kStateProperty = u"QPRINTDLG";

struct PrintDialogState {
    LXInstance* instance = nullptr;
    HWND reportWindow = nullptr;
    bool toFile = false;
    bool preview = false;
    bool filling = false;  // the dialog sets its own controls
};

// The answer comes as a string from the report's pool, so it is copied and then freed into the
// same pool. A null answer becomes empty text, which callers can't tell from an empty value.
std::u16string Described(LXInstance* in, const char16_t* request) {
    char16_t* text = DescribeInstance(in, request);
    std::u16string out = text != nullptr ? text : u"";
    if (text != nullptr) shPoolFree(in->pool, text);
    return out;
}

// Liveness is tested first, so a report that has gone gives false without being touched. The
// callers here go on whatever the result, so a refused setting doesn't stop the ones after it.
bool Apply(LXInstance* in, const std::u16string& request) {
    return IsLiveInstance(in) && ModifyKeepingSyntaxState(in, request.c_str());
}

std::u16string Number(long v) {
    std::string digits = std::to_string(v);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string ItemText(HWND dialog, int id, size_t capacity) {
    std::vector<char16_t> buffer(capacity + 1, 0);
    GetDlgItemTextW(dialog, id, buffer.data(), int(buffer.size()));
    return buffer.data();
}

// A whole decimal number (blanks around it allowed); -1 when the text is none.
long WholeNumber(const std::u16string& text) {
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    while (n > i && (text[n - 1] == u' ' || text[n - 1] == u'\t')) --n;
    if (i == n) return -1;
    long v = 0;
    for (; i < n; ++i) {
        // The limit is tested before the multiplication, which keeps v far from overflowing:
        // 1000009 still passes, as v is 100000 before its last digit, while 1000010 gives -1, as v
        // is already 100001. A sign or a decimal point also gives -1.
        if (text[i] < u'0' || text[i] > u'9' || v > 100000) return -1;
        v = v * 10 + (text[i] - u'0');
    }
    return v;
}

void ShowPrinterName(HWND dialog, PrintDialogState* s) {
    SetDlgItemTextW(dialog, kPrintPrinterName, Described(s->instance, u"lorvantine.printer").c_str());
}

void CheckRange(HWND dialog, int chosen) {
    for (int id : {kPrintRangeAll, kPrintRangeCurrent, kPrintRangePages})
        CheckDlgButton(dialog, id, id == chosen ? BST_CHECKED : BST_UNCHECKED);
}

void InitDialog(HWND dialog, PrintDialogState* s) {
    LXInstance* in = s->instance;
    s->filling = true;
    // The name is cleared as the dialog opens, not on OK, so cancelling doesn't bring back a file
    // chosen for an earlier print.
    Apply(in, u"lorvantine.print.filename=''");
    ShowPrinterName(dialog, s);
    SetDlgItemTextW(dialog, kPrintCopies, u"1");
    CheckRange(dialog, kPrintRangeAll);
    CheckDlgButton(dialog, kPrintCollate, BST_CHECKED);
    // The insertion order matters: the list isn't sorted, and ApplyChoices sends the selected
    // index itself, 0 to 2, as the rangeinclude value.
    for (uint16_t id : {5430, 5432, 5431}) {
        std::u16string text = MessageString(id);
        SendDlgItemMessageW(dialog, kPrintWhichPages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendDlgItemMessageW(dialog, kPrintWhichPages, CB_SETCURSEL, 0, 0);
    // Anything but the exact answer "no" counts as preview, an empty answer included. Outside
    // preview Current Page is disabled, and PrintDialogProc checks that before it moves the mark.
    s->preview = Described(in, u"lorvantine.print.preview") != u"no";
    if (!s->preview) EnableWindow(GetDlgItem(dialog, kPrintRangeCurrent), FALSE);
    shCenterDialog(dialog);
    s->filling = false;
}

// The printer set-up: the window system's print dialog for the printer.
void ChoosePrinter(HWND dialog, PrintDialogState* s) {
    LXInstance* in = s->instance;
    lvPrintChoice choice;
    if (in->printerName != nullptr) choice.printerName = in->printerName;
    HDC dc = lvShowPrintDialog(dialog, &choice);
    if (dc == nullptr) return;
    DeleteDC(dc);
    if (!IsLiveInstance(in)) return;
    Apply(in, u"lorvantine.printer=" + QuoteModifyValue(choice.printerName));
    // The name is read back from the report, not taken from choice, so the dialog shows what the
    // report holds even when the request was refused.
    if (IsLiveInstance(in)) ShowPrinterName(dialog, s);
}

// The choices as Modify requests, in the dialog's order.
void ApplyChoices(HWND dialog, PrintDialogState* s) {
    LXInstance* in = s->instance;
    long copies = WholeNumber(ItemText(dialog, kPrintCopies, 32));
    // Empty text, letters and zero all end up as one copy: empty text gives -1, which becomes 1
    // here.
    if (copies < 1) copies = 1;
    Apply(in, u"lorvantine.print.copies=" + Number(copies));
    bool collate = IsDlgButtonChecked(dialog, kPrintCollate) == BST_CHECKED;
    Apply(in, collate ? u"lorvantine.print.collate=yes" : u"lorvantine.print.collate=no");
    // Stays empty for All, and the empty value is still sent below, so that it replaces a range
    // set earlier.
    std::u16string range;
    if (IsDlgButtonChecked(dialog, kPrintRangeCurrent) == BST_CHECKED) {
        long row = WholeNumber(Described(in, u"lorvantine.firstrowonpage"));
        if (row < 1) row = 1;
        // The page is worked out at the first row of the page on show; with an answer of 41 the
        // request is evaluate('page()', 41). An answer that isn't a positive number falls back to
        // row 1.
        range = Described(in, (u"evaluate('page()', " + Number(row) + u")").c_str());
    } else if (IsDlgButtonChecked(dialog, kPrintRangePages) == BST_CHECKED) {
        range = ItemText(dialog, kPrintPagesText, kPrintPagesMax);
    }
    Apply(in, u"lorvantine.print.page.range=" + QuoteModifyValue(range));
    s->toFile = IsDlgButtonChecked(dialog, kPrintToFile) == BST_CHECKED;
    LRESULT which = SendDlgItemMessageW(dialog, kPrintWhichPages, CB_GETCURSEL, 0, 0);
    if (which < 0 || which > 2) which = 0;
    Apply(in, u"lorvantine.print.page.rangeinclude=" + Number(long(which)));
}

INT_PTR PrintDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<PrintDialogState*>(GetPropW(dialog, kStateProperty));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<PrintDialogState*>(lParam);
        SetPropW(dialog, kStateProperty, s);
        InitDialog(dialog, s);
        return TRUE;
    case WM_COMMAND: {
        if (s == nullptr) return FALSE;
        int id = LOWORD(wParam);
        if (id == kPrintPagesText && HIWORD(wParam) == EN_CHANGE) {
            // Typing a page range chooses Pages by itself; changes made while InitDialog runs are
            // left out so that they don't move the mark.
            if (!s->filling) CheckRange(dialog, kPrintRangePages);
            return TRUE;
        }
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        switch (id) {
        case kPrintRangeAll:
        case kPrintRangeCurrent:
        case kPrintRangePages:
            if (IsWindowEnabled(GetDlgItem(dialog, id))) CheckRange(dialog, id);
            return TRUE;
        case kPrintSetup:
            ChoosePrinter(dialog, s);
            return TRUE;
        case IDOK:
            ApplyChoices(dialog, s);
            // With the property gone, commands that still arrive before the window is destroyed
            // find a null state and are ignored.
            RemovePropW(dialog, kStateProperty);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            RemovePropW(dialog, kStateProperty);
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

const lvDialogTemplate& PrintDialogTemplate() {
    // Built on the first call and reused. The rectangles hold left, top, width and height, not
    // right and bottom: OK at {174, 6, 44, 14} spans 174 to 218 in a dialog 224 wide.
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Print";
        t.rect = RECT{0, 0, 224, 150};
        t.AddItem(u"STATIC", u"Printer:", -1, 0, RECT{6, 8, 34, 8});
        t.AddItem(u"STATIC", u"", kPrintPrinterName, 0, RECT{42, 8, 124, 8});
        t.AddItem(u"STATIC", u"&Copies:", -1, 0, RECT{6, 24, 34, 8});
        t.AddItem(u"EDIT", u"", kPrintCopies, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{42, 22, 30, 12});
        t.AddItem(u"BUTTON", u"Collate Cop&ies", kPrintCollate, BS_AUTOCHECKBOX | WS_TABSTOP,
                  RECT{80, 22, 86, 12});
        t.AddItem(u"BUTTON", u"Page Range", -1, BS_GROUPBOX, RECT{6, 40, 160, 60});
        t.AddItem(u"BUTTON", u"&All", kPrintRangeAll, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                  RECT{12, 50, 68, 10});
        t.AddItem(u"BUTTON", u"Curr&ent Page", kPrintRangeCurrent, BS_AUTORADIOBUTTON, RECT{12, 64, 68, 10});
        t.AddItem(u"BUTTON", u"Pa&ges:", kPrintRangePages, BS_AUTORADIOBUTTON, RECT{12, 78, 38, 10});
        t.AddItem(u"EDIT", u"", kPrintPagesText, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{52, 76, 108, 12});
        t.AddItem(u"STATIC", u"P&rint:", -1, 0, RECT{6, 108, 34, 8});
        t.AddItem(u"COMBOBOX", u"", kPrintWhichPages, CBS_DROPDOWNLIST | WS_TABSTOP, RECT{42, 106, 124, 44});
        t.AddItem(u"BUTTON", u"Print to Fi&le", kPrintToFile, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{6, 126, 94, 10});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{174, 6, 44, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{174, 24, 44, 14});
        t.AddItem(u"BUTTON", u"Prin&ter...", kPrintSetup, BS_PUSHBUTTON | WS_TABSTOP, RECT{174, 42, 44, 14});
        return t;
    }();
    return tpl;
}

INT_PTR PrintFileHook(HWND extension, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        HWND fileDialog = GetParent(extension);
        shCenterDialog(fileDialog != nullptr ? fileDialog : extension);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int ChoosePrintFile(HWND parent, std::u16string* path) {
    std::u16string filter = MessageString(5438);
    // The message separates its parts with tabs, where the file dialog expects zero characters and
    // a double zero at the end. "Files", tab, "*.x" becomes "Files", 0, "*.x", 0, and the string's
    // own terminator is the second zero.
    for (char16_t& c : filter) {
        if (c == u'\t') c = 0;
    }
    filter.push_back(0);
    std::u16string title = MessageString(5433);
    std::vector<char16_t> file(256, 0);
    const std::u16string initial = u"*.prn";
    std::copy(initial.begin(), initial.end(), file.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    // A path too long for the buffer makes the call fail, which is answered with 0 like a cancel
    // and leaves the caller's path unchanged.
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrTitle = title.c_str();
    // Overwrite prompt, hide read-only, no directory change, help, hook,
    // path must exist, no read-only return.
    ofn.Flags = 0x883E;
    ofn.lpfnHook = PrintFileHook;
    if (!GetSaveFileNameW(&ofn)) return 0;
    *path = file.data();
    return 1;
}

int ShowPrintDialog(LXInstance* instance, HWND parent) {
    // Prompts can be turned off by the report or by its host context; either is enough to answer 0
    // before any setting is touched.
    if (instance == nullptr || instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0))
        return 0;
    PrintDialogState state;
    state.instance = instance;
    state.reportWindow = instance->window;
    INT_PTR answer = lvDialogBoxTemplate(PrintDialogTemplate(), parent, PrintDialogProc,
                                         reinterpret_cast<LPARAM>(&state), kPrintOptionsDialogId);
    // By now the OK handler has applied the settings, so a 0 from here on, as when the file choice
    // is cancelled, doesn't take them back.
    if (answer != 1 || !IsLiveInstance(instance)) return 0;
    if (!state.toFile) return 1;
    std::u16string path;
    if (ChoosePrintFile(parent, &path) == 0) return 0;
    if (!IsLiveInstance(instance)) return 0;
    Apply(instance, u"lorvantine.print.filename=" + QuoteModifyValue(path));
    // The user chose this file: the print goes there whatever folders the
    // settings allow for a file that a report names.
    if (instance->root != nullptr && instance->root->printManager != nullptr)
        instance->root->printManager->SetOutputFile(path, PrintOutput::Pdf);
    return 1;
}
