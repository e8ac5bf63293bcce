/*
 * Runs the platform's save-file dialog and carries the user's choice back into the save-as
 * options. SaveAsDialog prepares the filter, the preselected index and the extension template,
 * then blocks in GetSaveFileNameW while SaveAsDialogHook serves the extension. The hook keeps the
 * encoding list in step with the file type and stores the encoding itself when the user confirms;
 * name, type and flags are copied only after the dialog returns. The hook's state hangs on the
 * window as a property from WM_INITDIALOG until Release. Short-list indexes are mapped to full
 * ones before the type tables are consulted.
 */
#include "files/save_as_dialog.h"
#include "core/save_as_types.h"

#include <iterator>
#include <vector>

#include "core/instance.h"
#include "core/msgtext.h"
#include "core/wait_cursor.h"
#include "files/save_as.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// The order is a contract: the filter texts, kShortToFull, TakesEncoding and
// SaveAsPreselectedIndex all refer to entries by position. A header variant directly follows its
// plain entry. Types 11 and 16 have no entry.
constexpr SaveAsListEntry kFullList[27] = {
    {3, false, false},  {3, true, false},   {8, false, false},  {9, false, false},  {7, false, false},
    {21, false, false}, {1, false, false},  {1, true, false},   {15, false, true},  {15, true, true},
    {20, false, true},  {20, true, true},   {14, false, false}, {19, false, false}, {12, false, false},
    {10, false, false}, {4, false, false},  {4, true, false},   {2, false, false},  {2, true, false},
    {5, false, false},  {5, true, false},   {6, false, false},  {6, true, false},   {13, false, false},
    {17, false, false}, {18, false, false},
};

// Short-list index (1-based) to full index.
constexpr int kShortToFull[12] = {1, 2, 6, 11, 12, 13, 14, 15, 16, 19, 20, 26};

// The full indexes (0-based) whose types take an output encoding: CSV, CSV
// with headers, DIF, HTML Table, SQL, Text and Text with headers.
bool TakesEncoding(int fullIndex0) {
    // These are positions in kFullList, not type codes, so moving an entry there means changing
    // them here.
    switch (fullIndex0) {
    case 0: case 1: case 4: case 12: case 15: case 18: case 19: return true;
    default: return false;
    }
}

struct EncodingItem {
    const char16_t* label;
    int32_t code;
};
constexpr EncodingItem kEncodings[] = {{u"ANSI/DBCS", 2}, {u"Unicode LE", 8}, {u"Unicode BE", 9}, {u"UTF8", 4}};

constexpr const char16_t* kProperty = u"QEXPORTDLG";

// The hook's state, kept in the dialog's property.
struct HookState {
    // Borrowed from the caller of SaveAsDialog, while the brush below is owned and deleted by
    // Release.
    SaveAsOptions* options;
    HBRUSH brush;
};

HookState* StateOf(HWND window) {
    // Null before WM_INITDIALOG and again after Release, which is how the hook knows whether it
    // may act.
    return static_cast<HookState*>(GetPropW(window, kProperty));
}

void FillEncodings(HWND window) {
    for (const EncodingItem& e : kEncodings) {
        LRESULT at = SendDlgItemMessageW(window, saveAsEncodingList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.label));
        // The code travels with the item as its data, so the final choice is read back without
        // knowing the list's order.
        SendDlgItemMessageW(window, saveAsEncodingList, CB_SETITEMDATA, WPARAM(at), LPARAM(e.code));
    }
}

void SelectEncoding(HWND window, int32_t code) {
    for (size_t i = 0; i < std::size(kEncodings); ++i) {
        // Selecting by table position works because the combo box has no sort style and keeps the
        // order of insertion. A code not in the table leaves the selection as it was.
        if (kEncodings[i].code == code) SendDlgItemMessageW(window, saveAsEncodingList, CB_SETCURSEL, i, 0);
    }
}

// Puts a control of the extension under one of the file dialog's, moved
// down by the distance between the file-name and file-type labels.
void PlaceUnder(HWND window, int id, HWND above, int distance, int height) {
    HWND control = GetDlgItem(window, id);
    if (control == nullptr || above == nullptr) return;
    RECT r{};
    GetWindowRect(above, &r);
    POINT at{r.left, r.bottom};
    // GetWindowRect answers in screen coordinates, while MoveWindow wants those of the parent's
    // client area.
    MapWindowPoints(nullptr, window, &at, 1);
    // Bottom plus distance minus height equals the upper control's top plus distance: a control
    // from 100 to 121 with distance 30 puts this one at 121 + 30 - 21 = 130.
    MoveWindow(control, at.x, at.y + distance - (r.bottom - r.top), r.right - r.left, height, TRUE);
}

void Initialise(HWND window, const OPENFILENAMEW* ofn) {
    // Owned by the window property from here on; Release deletes it. lCustData holds the options
    // pointer that SaveAsDialog stored.
    auto* state = new HookState{reinterpret_cast<SaveAsOptions*>(ofn->lCustData),
                                CreateSolidBrush(GetSysColor(COLOR_BTNFACE))};
    SetPropW(window, kProperty, state);
    // The extension is a child of the file dialog, so the standard controls are looked up in its
    // parent.
    HWND parent = GetParent(window);
    HWND typeLabel = GetDlgItem(parent, lvFileTypeLabel), nameLabel = GetDlgItem(parent, lvFileNameLabel);
    HWND typeList = GetDlgItem(parent, lvFileTypeList);
    int distance = 30;
    if (typeLabel != nullptr && nameLabel != nullptr) {
        RECT a{}, b{};
        GetWindowRect(nameLabel, &a);
        GetWindowRect(typeLabel, &b);
        distance = b.top - a.top;
    }
    RECT list{};
    if (typeList != nullptr) GetWindowRect(typeList, &list);
    PlaceUnder(window, saveAsEncodingLabel, typeLabel, distance, list.bottom - list.top);
    PlaceUnder(window, saveAsEncodingList, typeList, distance, list.bottom - list.top);
    FillEncodings(window);
    int32_t encoding = state->options != nullptr ? state->options->encoding : 8;
    // Any encoding other than 2, 4 or 9, including the unset -1, preselects 8.
    SelectEncoding(window, encoding == 2 || encoding == 4 || encoding == 9 ? encoding : 8);
}

void TypeChanged(HWND window, HookState* state) {
    // Emptied for every type and refilled only for those that take an encoding. An empty list has
    // no selection, so confirming then stores encoding -1. A change of type also drops an earlier
    // choice in favour of 8.
    SendDlgItemMessageW(window, saveAsEncodingList, CB_RESETCONTENT, 0, 0);
    LRESULT selected = SendDlgItemMessageW(GetParent(window), lvFileTypeList, CB_GETCURSEL, 0, 0);
    int index = int(selected);
    // The list position counts from 0 and the mapping from 1, hence the shift both ways: short
    // position 5 becomes 6, maps to 13 and gives 12, the HTML table, which takes an encoding.
    if (state->options != nullptr && state->options->restrictedList) index = SaveAsFullIndexOf(index + 1) - 1;
    HWND list = GetDlgItem(window, saveAsEncodingList);
    if (TakesEncoding(index)) {
        FillEncodings(window);
        SelectEncoding(window, 8);
        EnableWindow(list, TRUE);
    } else {
        EnableWindow(list, FALSE);
    }
}

void Release(HWND window) {
    HookState* state = StateOf(window);
    // Both the closing buttons and WM_DESTROY lead here; the second call finds no property and
    // returns.
    if (state == nullptr) return;
    if (state->brush != nullptr) DeleteObject(state->brush);
    RemovePropW(window, kProperty);
    delete state;
}

}  // namespace

SaveAsListEntry SaveAsEntryOfIndex(int index) {
    if (index < 1 || index > 27) return {2, true, false};
    return kFullList[index - 1];
}

int SaveAsPreselectedIndex(int32_t type, bool headers, bool* spreadsheet) {
    const int h = headers ? 1 : 0;
    *spreadsheet = type == saveAsExcel5 || type == saveAsWorkbook;
    // Adding h picks the header variant: type 20 with headers gives 11 + 1 = 12. Types with a
    // single entry ignore it, and types without an entry fall to 20, text with headers.
    switch (type) {
    case 1: return 7 + h;
    case 2: return 19 + h;
    case 3: return 1 + h;
    case 4: return 17 + h;
    case 5: return 21 + h;
    case 6: return 23 + h;
    case 7: return 5;
    case 8: return 3;
    case 9: return 4;
    case 10: return 16;
    case 12: return 15;
    case 13: return 25;
    case 14: return 13;
    case 15: return 9 + h;
    case 17: return 26;
    case 18: return 27;
    case 19: return 14;
    case 20: return 11 + h;
    case 21: return 6;
    default: return 20;
    }
}

int SaveAsShortIndexOf(int fullIndex) {
    for (int i = 0; i < 12; ++i) {
        // The inverse of SaveAsFullIndexOf for listed entries: full 11 gives short 4, and short 4
        // gives full 11.
        if (kShortToFull[i] == fullIndex) return i + 1;
    }
    return fullIndex;
}

int SaveAsFullIndexOf(int shortIndex) {
    return shortIndex >= 1 && shortIndex <= 12 ? kShortToFull[shortIndex - 1] : shortIndex;
}

std::u16string SaveAsFilterText(bool shortList) {
    std::u16string text;
    if (shortList) {
        text = MessageString(290);
    } else {
        for (uint16_t id : {284, 285, 286, 287}) text += MessageString(id);
    }
    if (text.size() > 1024) text.resize(1024);
    // The message texts separate labels and patterns with bars, but the dialog expects NULs. They
    // are replaced in place, so the string holds embedded NULs and its size must not be taken from
    // a C-string length.
    for (char16_t& c : text) {
        if (c == u'|') c = 0;
    }
    text.push_back(0);
    return text;
}

int SaveAsDialog(SaveAsOptions& options) {
    LXInstance* instance = options.instance;
    if (instance == nullptr) return 0;
    std::u16string filter = SaveAsFilterText(options.restrictedList);
    std::vector<char16_t> file(260, 0);
    // Cut to 259 so that the buffer of 260 keeps a closing NUL. The dialog reads the proposed name
    // from this buffer and writes the chosen one into it.
    std::u16string initial = options.fileName.substr(0, 259);
    std::copy(initial.begin(), initial.end(), file.begin());
    size_t cut = initial.rfind(u'\\');
    // A slash counts only when the name has no backslash. The folder excludes the separator, and a
    // bare name yields none, which leaves the starting folder to the dialog.
    if (cut == std::u16string::npos) cut = initial.rfind(u'/');
    std::u16string folder = cut == std::u16string::npos ? std::u16string() : initial.substr(0, cut);
    bool spreadsheet = false;
    int index = SaveAsPreselectedIndex(options.type, (options.flags & saveWithHeaders) != 0, &spreadsheet);
    if (options.restrictedList) index = SaveAsShortIndexOf(index);

    lvDialogTemplate extension;
    extension.AddItem(u"STATIC", u"Encoding:", saveAsEncodingLabel, 0, {6, 0, 60, 10});
    extension.AddItem(u"ComboBox", u"", saveAsEncodingList, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, {70, 0, 140, 60});
    extension.rect = {0, 0, 280, 20};

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = instance->window != nullptr ? GetTopLevelParent(instance->window, false) : nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = DWORD(index);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = u"*.*";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    if (instance->helpFile != nullptr && instance->helpFile[0] != 0) ofn.Flags |= OFN_SHOWHELP;
    // The hook's only way to the options: Initialise takes the pointer from here, so options must
    // outlive the dialog call.
    ofn.lCustData = reinterpret_cast<LPARAM>(&options);
    ofn.lpfnHook = SaveAsDialogHook;
    ofn.lpTemplate = &extension;

    HWND top = ofn.hwndOwner;
    HWND focus = GetFocus();
    BOOL chosen = FALSE;
    {
        LXCursor wait;
        if (top != nullptr) EnableWindow(top, FALSE);
        chosen = GetSaveFileNameW(&ofn);
        // Enabled again before the focus is restored, since a disabled window cannot take the
        // focus.
        if (top != nullptr) EnableWindow(top, TRUE);
    }
    // The window may have been destroyed while the dialog ran its message loop.
    if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
    if (!chosen) return 0;
    options.fileName = file.data();
    // Earlier flags are dropped and rebuilt from the chosen entry alone. Short index 5 maps to
    // full 12, which is type 20 with headers and spreadsheet, so flags become 1 + 4 = 5.
    options.flags = 0;
    int full = int(ofn.nFilterIndex);
    if (options.restrictedList) full = SaveAsFullIndexOf(full);
    SaveAsListEntry entry = SaveAsEntryOfIndex(full);
    options.type = entry.type;
    if (entry.headers) options.flags |= saveWithHeaders;
    if (entry.spreadsheet) options.flags |= saveSpreadsheet;
    return 1;
}

INT_PTR SaveAsDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Initialise(window, reinterpret_cast<const OPENFILENAMEW*>(lParam));
        return 0;
    }
    HookState* state = StateOf(window);
    if (state == nullptr) return 0;  // before initialisation: nothing touched
    switch (message) {
    case WM_NOTIFY: {
        const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (note == nullptr) return 0;
        if (note->hdr.code == CDN_TYPECHANGE) {
            TypeChanged(window, state);
        } else if (note->hdr.code == CDN_FILEOK) {
            // The encoding must be read at this notification, while the list still exists;
            // SaveAsDialog cannot reach it after the dialog has closed.
            LRESULT selected = SendDlgItemMessageW(window, saveAsEncodingList, CB_GETCURSEL, 0, 0);
            if (state->options != nullptr) {
                state->options->encoding =
                    selected < 0 ? -1
                                 : int32_t(SendDlgItemMessageW(window, saveAsEncodingList, CB_GETITEMDATA, WPARAM(selected), 0));
            }
        } else if (note->hdr.code == CDN_HELP && state->options != nullptr) {
            LXInstance* in = state->options->instance;
            ShowReportHelp(in, in->helpTypeIds[helpTopicSaveAs]);
        }
        // Zero lets the dialog go on, which for CDN_FILEOK means accepting the file name.
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == lvFileHelpButton && state->options != nullptr) {
            LXInstance* in = state->options->instance;
            ShowReportHelp(in, in->helpTypeIds[helpTopicSaveAs]);
        } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            Release(window);
        }
        return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        // The system paints the background with the returned brush, so it belongs to the state and
        // lives as long as the state does.
        return reinterpret_cast<INT_PTR>(state->brush);
    case WM_DESTROY:
        Release(window);
        return 0;
    default:
        return 0;
    }
}
