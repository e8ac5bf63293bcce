/*
 * Turns texts into typed retrieval arguments, either typed by the user in a modal dialog or handed
 * in by the caller. The declared arguments of the table become entries, each with a name, a type
 * and a text; the dialog shows a window of these entries and writes edits back to them at once, so
 * scrolling loses nothing. Only after OK are the entries converted into a pool-allocated list. The
 * dialog procedure and the subclassed value edits share one state, reached through a window
 * property that must be set before the edits are used and removed when the dialog ends.
 */
#include "data/arg_prompt.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/wait_cursor.h"
#include "data/select.h"
#include "data/table_data.h"
#include "core/center_dialog.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/scroll.h"
#include "platform/win/window.h"

namespace {

// Window property of the dialog that holds the PromptState pointer, for both the dialog procedure
// and the edit procedure.
constexpr const char16_t* kStateProperty = u"QARGDLG";

// One declared argument with the text entered for it. The text stays unconverted until BuildList,
// so a half-typed number is no problem while the dialog is open.
struct PromptEntry {
    std::u16string name;
    std::u16string value;
    // Tells an argument left alone from one given an empty text: OK refuses the first and accepts
    // the second.
    bool typed = false;  // a value text exists (typed, possibly empty)
    uint8_t type = 0;
    bool list = false;
};

struct PromptState {
    LXInstance* instance = nullptr;
    std::vector<PromptEntry> args;
    int first = 0;         // index of the argument in the first row
    // Setting an edit's text raises EN_CHANGE just as typing does; without this mark, filling the
    // rows would flag untouched arguments as typed.
    bool filling = false;  // the dialog is setting its own controls
};

int Count(const PromptState& s) { return int(s.args.size()); }

// ---- Conversion of argument texts ------------------------------------------

void* NewBlock(shPool* pool, const void* data, size_t bytes) {
    // The copy belongs to the pool, so a converted value outlives the local variable it was parsed
    // into.
    void* p = shPoolAlloc(pool, bytes);
    if (p != nullptr) std::memcpy(p, data, bytes);
    return p;
}

// One value of the type from its text; null when it does not convert.
void* ConvertScalar(shPool* pool, uint8_t type, const std::u16string& text) {
    // A string always converts, even when empty, so null for it means that memory ran out. For the
    // other types null can also mean that the text is not a valid value.
    switch (type) {
    case argString:
        return shPoolStrDup(pool, text);
    case argNumber: {
        std::u16string s = text;
        // Normalizing works in place, hence the copy; the caller's text keeps the form the user
        // typed.
        shNumberTextNormalize(s.data());
        size_t end = 0;
        double v = text16::ToDouble(s, &end);
        while (end < s.size() && text16::IsSpace(s[end])) ++end;
        // The whole text must be used up apart from trailing blanks: "12 " converts, while "12abc"
        // stops at 2 of 5 characters and gives null. An empty text stops at 0 and gives null too.
        if (end == 0 || end != s.size()) return nullptr;
        return NewBlock(pool, &v, sizeof v);
    }
    case argDateTime:
    case argDate:
    case argTime: {
        // Date, time and date-time share one parser and one result block; the kind decides which
        // form is accepted, and the parsed value must also pass the check.
        int kind = type == argDateTime ? shDateKindDateTime : type == argDate ? shDateKindDate : shDateKindTime;
        shDateTime d{};
        if (shParseDateTime(&d, text.c_str(), kind) != 0 || shCheckDateTime(&d, text.c_str(), kind, 1) != 0) {
            return nullptr;
        }
        return NewBlock(pool, &d, sizeof d);
    }
    case argDecimal: {
        // Read with the locale decimal separator, as a number is.
        std::u16string s = text;
        shNumberTextNormalize(s.data());
        shDecimal d{};
        if (shDecimalFromText(&d, s.c_str()) != shDecimalOk) return nullptr;
        return NewBlock(pool, &d, sizeof d);
    }
    default:
        return nullptr;
    }
}

// The elements of a list text: separated by white space and commas (a comma
// belongs to a number when it is the locale decimal separator); an element
// in single quotes keeps its blanks and commas.
std::vector<std::u16string> SplitList(const std::u16string& text) {
    // With a decimal comma, "1,5 2,5" yields the two elements 1,5 and 2,5; with a decimal point
    // the same text yields four: 1, 5, 2 and 5.
    bool commaIsDecimal = shGetDecimalSeparator() == u',';
    std::vector<std::u16string> out;
    size_t i = 0;
    while (i < text.size()) {
        char16_t c = text[i];
        // Separators are skipped one by one before an element starts, so "1,,2" gives two elements
        // and no empty one between them.
        if (text16::IsSpace(c) || (c == u',' && !commaIsDecimal)) {
            ++i;
            continue;
        }
        std::u16string element;
        // A quote counts only at the start of an element; inside one it is an ordinary character.
        // The pair '' gives an empty element, the one way to enter an empty string in a list.
        if (c == u'\'') {
            size_t close = text.find(u'\'', i + 1);
            // Without a closing quote the element runs to the end of the text, and the scan ends
            // there.
            element = text.substr(i + 1, close == std::u16string::npos ? std::u16string::npos : close - i - 1);
            i = close == std::u16string::npos ? text.size() : close + 1;
        } else {
            while (i < text.size() && !text16::IsSpace(text[i]) && !(text[i] == u',' && !commaIsDecimal)) {
                element.push_back(text[i++]);
            }
        }
        out.push_back(std::move(element));
    }
    return out;
}

// Fills entry index of the list from its text; false when memory ran out.
bool ConvertEntry(LXInstance* instance, RetrievalArg* arg, uint8_t type, bool list, const std::u16string& text) {
    shPool* pool = instance->pool;
    arg->type = type;
    // A count of -1 marks a single value; lists hold 0 or more. ArgumentHasValue relies on this to
    // know whether the value points to data or to an array of element pointers.
    arg->count = -1;
    arg->value = nullptr;
    if (!list) {
        arg->value = ConvertScalar(pool, type, text);
        // Only strings report failure here, since a string has no other reason to be null. A
        // number or date that does not convert leaves a null value and still answers true, so one
        // bad text does not discard the whole list.
        return arg->value != nullptr || type != argString;
    }
    std::vector<std::u16string> parts = SplitList(text);
    // The count is stored in 16 signed bits, so elements beyond 32767 are dropped before the array
    // is allocated.
    if (parts.size() > 32767) parts.resize(32767);
    // The extra element keeps the allocation above zero bytes for an empty list, so null here
    // means only that memory ran out.
    auto** elements = static_cast<void**>(shPoolAllocZero(pool, sizeof(void*) * (parts.size() + 1)));
    if (elements == nullptr) return false;
    arg->value = elements;
    arg->count = int16_t(parts.size());
    // An element that does not convert stays in its place as null: "1 x 3" as a number list gives
    // count 3 with the middle element null.
    for (size_t k = 0; k < parts.size(); ++k) elements[k] = ConvertScalar(pool, type, parts[k]);
    return true;
}

// Converts all entries into one list in declaration order. It answers null only when memory runs
// out; texts that do not convert show up as null values in the list.
RetrievalArgList* BuildList(LXInstance* instance, const std::vector<PromptEntry>& entries) {
    shPool* pool = instance->pool;
    auto* list = static_cast<RetrievalArgList*>(shPoolAllocZero(pool, sizeof(RetrievalArgList)));
    if (list == nullptr) return nullptr;
    // One item more than needed keeps the block non-empty when no arguments are declared.
    list->items = static_cast<RetrievalArg*>(shPoolAllocZero(pool, sizeof(RetrievalArg) * (entries.size() + 1)));
    if (list->items == nullptr) {
        shPoolFree(pool, list);
        return nullptr;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // The count is raised before the conversion, so on failure the list given to
        // FreeRetrievalArgs already includes the entry being filled.
        list->count = int16_t(i + 1);
        if (!ConvertEntry(instance, &list->items[i], entries[i].type, entries[i].list, entries[i].value)) {
            FreeRetrievalArgs(instance, list);
            return nullptr;
        }
    }
    return list;
}

// Copies names and types out of the table, in declaration order; an entry's index is therefore
// also the argument's index. The texts start empty and untyped.
std::vector<PromptEntry> DeclaredEntries(const TableData* table) {
    std::vector<PromptEntry> out;
    for (uint16_t i = 0; i < table->arguments.count; ++i) {
        const TableArgument& a = table->arguments.items[i];
        PromptEntry e;
        e.name = a.name != nullptr ? a.name : u"";
        e.type = uint8_t(a.type);
        e.list = a.isList != 0;
        out.push_back(std::move(e));
    }
    return out;
}

// ---- The dialog ----------------------------------------------------------------

int RowId(int row, int part) { return kArgRowMarker + kArgRowStride * row + part; }

std::u16string TypeText(const PromptEntry& e) { return ArgumentTypeText(e.type, e.list); }

// Brings the controls in line with the state: clamps the first argument, sets up the scroll bar
// and fills or hides each row. The rows are fixed controls, so scrolling only changes which entry
// each one displays.
void ShowRows(HWND dialog, PromptState* s) {
    s->filling = true;
    int count = Count(*s);
    HWND bar = GetDlgItem(dialog, kArgScrollBar);
    // The highest first argument that still fills every row, or 0 when all arguments fit, so no
    // blank rows appear below the last one.
    int last = count > kArgRows ? count - kArgRows : 0;
    if (s->first > last) s->first = last;
    if (s->first < 0) s->first = 0;
    if (bar != nullptr) {
        if (count < 5) {
            ShowWindow(bar, SW_HIDE);
        } else {
            ShowWindow(bar, SW_SHOW);
            SetScrollRange(bar, SB_CTL, 0, last, FALSE);
            SetScrollPos(bar, SB_CTL, s->first, TRUE);
        }
    }
    for (int k = 0; k < kArgRows; ++k) {
        int index = s->first + k;
        bool shown = index < count;
        for (int part = 0; part < kArgRowStride; ++part) {
            if (HWND c = GetDlgItem(dialog, RowId(k, part))) ShowWindow(c, shown ? SW_SHOW : SW_HIDE);
        }
        if (!shown) continue;
        const PromptEntry& e = s->args[size_t(index)];
        // Positions are shown counting from 1, while indexes start at 0.
        SetDlgItemTextW(dialog, RowId(k, 1), text16::FromUtf8(std::to_string(index + 1)).c_str());
        SetDlgItemTextW(dialog, RowId(k, 2), e.name.c_str());
        SetDlgItemTextW(dialog, RowId(k, 3), TypeText(e).c_str());
        SetDlgItemTextW(dialog, RowId(k, 4), e.typed ? e.value.c_str() : u"");
    }
    s->filling = false;
}

// The wanted position may lie out of range; ShowRows clamps it, so callers must read s->first
// again afterwards.
void Scroll(HWND dialog, PromptState* s, int first) {
    s->first = first;
    ShowRows(dialog, s);
}

void WarnMissing(LXInstance* instance, const std::u16string& name) {
    char16_t* text = FormatMessageById(instance->pool, nullptr, 83, {name});
    // The default title is fetched only when the instance has none of its own. The instance's
    // title thus never lands in this variable and is not freed below.
    char16_t* title = instance->messageTitle != nullptr ? nullptr : FormatMessageById(instance->pool, nullptr, 158);
    MessageBoxW(nullptr, text != nullptr ? text : u"", instance->messageTitle != nullptr ? instance->messageTitle : title,
                MB_OK | MB_TASKMODAL | MB_ICONWARNING);
    if (text != nullptr) shPoolFree(instance->pool, text);
    if (title != nullptr) shPoolFree(instance->pool, title);
}

// Window property of each value edit that keeps the window procedure it had before subclassing.
constexpr const char16_t* kEditProcProperty = u"QARGEDIT";

void FocusRow(HWND dialog, int row) {
    if (HWND edit = GetDlgItem(dialog, ArgValueEditId(row))) SetFocus(edit);
}

// Keys in a value edit: Tab and Down go to the next argument (scrolling at
// the last row; Tab on the last argument goes to OK), Shift+Tab and Up to
// the previous one (Shift+Tab on the first goes to Cancel), Enter is OK,
// Esc is Cancel, Page Up and Page Down scroll by a page, Ctrl+Home and
// Ctrl+End to the first and last arguments. True when the key was used.
bool ValueEditKey(HWND dialog, PromptState* s, int row, WPARAM key) {
    int count = Count(*s);
    // Keys arrive per row, but the limits concern arguments: with first at 2, row 1 is index 3,
    // the fourth argument.
    int index = s->first + row;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_TAB:
    case VK_DOWN:
        if (key == VK_TAB && shift) {
            // Shift is still down in the nested call, so on the first argument the Up case sends
            // the focus to Cancel.
            ValueEditKey(dialog, s, row, VK_UP);
            return true;
        }
        if (index >= count - 1) {
            if (key == VK_TAB) SetFocus(GetDlgItem(dialog, IDOK));
            return true;
        }
        if (row == kArgRows - 1) {
            // In the last row the focus stays where it is and the contents move up by one, which
            // brings the next argument under the caret.
            Scroll(dialog, s, s->first + 1);
            FocusRow(dialog, row);
        } else {
            FocusRow(dialog, row + 1);
        }
        return true;
    case VK_UP:
        if (index == 0) {
            if (shift) SetFocus(GetDlgItem(dialog, IDCANCEL));
            return true;
        }
        if (row == 0) {
            Scroll(dialog, s, s->first - 1);
            FocusRow(dialog, 0);
        } else {
            FocusRow(dialog, row - 1);
        }
        return true;
    case VK_RETURN:
        // Sent as the button's own click would be, with a zero notification code, so the dialog
        // procedure makes the same checks for Enter as for OK.
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
    case VK_ESCAPE:
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        SendMessageW(dialog, WM_VSCROLL, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return true;
    case VK_HOME:
    case VK_END:
        // Without Ctrl, Home and End go on to the edit, which moves its caret.
        if (!control) return false;
        SendMessageW(dialog, WM_VSCROLL, key == VK_HOME ? SB_TOP : SB_BOTTOM, 0);
        return true;
    default:
        return false;
    }
}

LRESULT ValueEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditProcProperty));
    HWND dialog = GetParent(edit);
    auto* s = static_cast<PromptState*>(GetPropW(dialog, kStateProperty));
    // Claims every key for the edit; otherwise the dialog manager would take Tab, Enter and Esc
    // itself and ValueEditKey would not see them.
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (s != nullptr && msg == WM_KEYDOWN) {
        // Consecutive value edits are one stride apart in their ids, so the distance from the
        // first edit divided by the stride is the row.
        int row = (GetDlgCtrlID(edit) - ArgValueEditId(0)) / kArgRowStride;
        if (ValueEditKey(dialog, s, row, wParam)) return 0;
    }
    // The WM_CHAR that follows a handled Tab, Enter or Esc is a message of its own; a single-line
    // edit would answer it with a beep.
    if (msg == WM_CHAR && (wParam == u'\t' || wParam == u'\r' || wParam == 0x1B)) return 0;
    return previous != nullptr ? CallWindowProcW(previous, edit, msg, wParam, lParam) : 0;
}

// Puts the edit procedure in place or restores the saved one. Removing the property also tells
// whether an edit is still subclassed, so switching off twice, from EndPrompt and again from
// WM_DESTROY, does nothing the second time.
void SubclassEdits(HWND dialog, bool on) {
    for (int k = 0; k < kArgRows; ++k) {
        HWND edit = GetDlgItem(dialog, ArgValueEditId(k));
        if (edit == nullptr) continue;
        if (on) {
            auto previous = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ValueEditProc));
            SetPropW(edit, kEditProcProperty, reinterpret_cast<HANDLE>(previous));
        } else if (HANDLE previous = RemovePropW(edit, kEditProcProperty)) {
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        }
    }
}

// The edits are restored and the state property removed before the dialog ends, so messages
// arriving during the shutdown find no state and are left alone.
void EndPrompt(HWND dialog, INT_PTR answer) {
    SubclassEdits(dialog, false);
    RemovePropW(dialog, kStateProperty);
    EndDialog(dialog, answer);
}

INT_PTR ArgumentDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it and again after EndPrompt, which is why the command
    // and scroll cases test it first.
    auto* s = static_cast<PromptState*>(GetPropW(dialog, kStateProperty));
    switch (msg) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<PromptState*>(lParam);
        // The property must be set before the edits are subclassed and filled, because both
        // procedures look the state up there while handling the resulting messages.
        SetPropW(dialog, kStateProperty, s);
        if (s->instance->helpFile == nullptr) {
            if (HWND help = GetDlgItem(dialog, kArgHelpButton)) ShowWindow(help, SW_HIDE);
        }
        s->first = 0;
        SubclassEdits(dialog, true);
        ShowRows(dialog, s);
        shCenterDialog(dialog);
        if (HWND edit = GetDlgItem(dialog, ArgValueEditId(0))) SetFocus(edit);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
        if (s == nullptr) return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        // Each change is stored at once in the entry the row currently shows, so scrolling and OK
        // need not read the edits. Deleting the whole text still counts as typed. At most 1023
        // characters are taken.
        if (code == EN_CHANGE && !s->filling) {
            for (int k = 0; k < kArgRows; ++k) {
                int index = s->first + k;
                if (id != ArgValueEditId(k) || index >= Count(*s)) continue;
                char16_t buffer[1024];
                GetDlgItemTextW(dialog, id, buffer, 1024);
                s->args[size_t(index)].value = buffer;
                s->args[size_t(index)].typed = true;
            }
            return TRUE;
        }
        if (id == IDOK) {
            // Stops at the first argument without a text, warns, and keeps the dialog open with
            // the focus on it. Whether a text converts is not tested here.
            for (int i = 0; i < Count(*s); ++i) {
                if (s->args[size_t(i)].typed) continue;
                WarnMissing(s->instance, s->args[size_t(i)].name);
                if (i < s->first || i >= s->first + kArgRows) Scroll(dialog, s, i);
                // The row is worked out after scrolling because ShowRows may have clamped: if
                // argument 5 was asked for but first went no higher than 3, the argument sits in
                // row 2.
                if (HWND edit = GetDlgItem(dialog, ArgValueEditId(i - s->first))) SetFocus(edit);
                return TRUE;
            }
            EndPrompt(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndPrompt(dialog, IDCANCEL);
            return TRUE;
        }
        if (id == kArgHelpButton) {
            ShowReportHelp(s->instance, s->instance->helpTypeIds[helpTopicRetrieveArgument]);
            return TRUE;
        }
        return FALSE;
    }
    case WM_VSCROLL: {
        if (s == nullptr) return FALSE;
        int last = Count(*s) > kArgRows ? Count(*s) - kArgRows : 0;
        int first = s->first;
        bool focusFirst = false;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --first; break;
        case SB_LINEDOWN: ++first; break;
        case SB_PAGEUP: first -= kArgRows; focusFirst = true; break;
        case SB_PAGEDOWN: first += kArgRows; focusFirst = true; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: first = int(HIWORD(wParam)); focusFirst = true; break;
        case SB_TOP: first = 0; focusFirst = true; break;
        case SB_BOTTOM: first = last; break;
        default: return FALSE;
        }
        // Clamped before the focus row is computed, since SB_BOTTOM derives that row from the
        // final position.
        first = first < 0 ? 0 : first > last ? last : first;
        Scroll(dialog, s, first);
        // Going to the bottom focuses the last argument: 8 arguments with first at 3 give row 4.
        // Line steps give -1 and leave the focus where it was.
        int focusRow = focusFirst ? 0 : (LOWORD(wParam) == SB_BOTTOM ? (Count(*s) - 1 - s->first) : -1);
        if (focusRow >= 0) {
            if (HWND edit = GetDlgItem(dialog, ArgValueEditId(focusRow))) SetFocus(edit);
        }
        return TRUE;
    }
    case WM_DESTROY:
        // Covers a dialog destroyed without EndPrompt; after EndPrompt both calls find nothing
        // left to remove.
        SubclassEdits(dialog, false);
        RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

// The dialog's layout, in dialog units.
const lvDialogTemplate& ArgumentDialogTemplate() {
    // Built once, on first use, and shared by later prompts.
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Specify Retrieval Arguments";
        t.rect = RECT{0, 0, 262, 118};
        t.AddItem(u"BUTTON", u"Argument", -1, BS_GROUPBOX, RECT{6, 4, 200, 108});
        t.AddItem(u"STATIC", u"Position", -1, 0, RECT{20, 14, 30, 8});
        t.AddItem(u"STATIC", u"Name", -1, 0, RECT{52, 14, 58, 8});
        t.AddItem(u"STATIC", u"Type", -1, 0, RECT{112, 14, 38, 8});
        t.AddItem(u"STATIC", u"Value", -1, 0, RECT{152, 14, 38, 8});
        for (int k = 0; k < kArgRows; ++k) {
            // Rows are 20 units apart: row 0 starts at 26 and row 2 at 66.
            int y = 26 + 20 * k;
            t.AddItem(u"STATIC", u"", RowId(k, 0), 0, RECT{10, y, 8, 12});
            t.AddItem(u"STATIC", u"", RowId(k, 1), 0, RECT{20, y + 2, 30, 10});
            t.AddItem(u"STATIC", u"", RowId(k, 2), 0, RECT{52, y + 2, 58, 10});
            t.AddItem(u"STATIC", u"", RowId(k, 3), 0, RECT{112, y + 2, 38, 10});
            t.AddItem(u"EDIT", u"", RowId(k, 4), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{152, y, 38, 12});
        }
        t.AddItem(u"SCROLLBAR", u"", kArgScrollBar, SBS_VERT, RECT{192, 24, 10, 82});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{212, 8, 44, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{212, 26, 44, 14});
        t.AddItem(u"BUTTON", u"&Help", kArgHelpButton, BS_PUSHBUTTON | WS_TABSTOP, RECT{212, 44, 44, 14});
        return t;
    }();
    return tpl;
}

}  // namespace

// A null result has more than one meaning: failed is 1 when prompting is not allowed or the dialog
// could not be run, and stays 0 when the user cancels.
RetrievalArgList* PromptRetrievalArguments(LXInstance* instance, int* failed, const char16_t* const* initial) {
    *failed = 0;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0)) {
        *failed = 1;
        return nullptr;
    }
    LXCursor wait;
    PromptState state;
    state.instance = instance;
    state.args = DeclaredEntries(table);
    // The initial texts must hold one pointer per declared argument. A null pointer leaves its
    // argument untyped, so the user still has to supply it; an empty text counts as an answer.
    for (size_t i = 0; initial != nullptr && i < state.args.size(); ++i) {
        if (initial[i] == nullptr) continue;
        state.args[i].value = initial[i];
        state.args[i].typed = true;
    }
    // The top-level window owns the dialog, so the whole frame is blocked while it is open and not
    // just the report's child window.
    HWND owner = instance->window != nullptr && IsWindow(instance->window) ? GetAncestor(instance->window, GA_ROOT)
                                                                            : nullptr;
    INT_PTR answer = lvDialogBoxTemplate(ArgumentDialogTemplate(), owner, ArgumentDialogProc,
                                         reinterpret_cast<LPARAM>(&state), kArgDialogId);
    if (answer == -1) {
        *failed = 1;
        return nullptr;
    }
    if (answer != IDOK) return nullptr;
    return BuildList(instance, state.args);
}

// The same conversion without a dialog. The number of texts must match the declaration exactly; a
// null text is treated as empty, which gives an empty string, a null number or a list without
// elements.
RetrievalArgList* RetrievalArgumentsFromTexts(LXInstance* instance, const char16_t* const* texts, int count) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || texts == nullptr || table->arguments.count == 0 || count != table->arguments.count) {
        return nullptr;
    }
    std::vector<PromptEntry> entries = DeclaredEntries(table);
    for (int i = 0; i < count; ++i) {
        entries[size_t(i)].value = texts[i] != nullptr ? texts[i] : u"";
    }
    return BuildList(instance, entries);
}

bool ConvertArgumentText(LXInstance* instance, RetrievalArgList* values, int index, const char16_t* text) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // The index must fit both the declaration, which supplies the type, and the list being filled,
    // whose length may differ.
    if (table == nullptr || values == nullptr || index < 0 || index >= table->arguments.count ||
        index >= values->count)
        return false;
    const TableArgument& declared = table->arguments.items[index];
    return ConvertEntry(instance, &values->items[index], uint8_t(declared.type), declared.isList != 0,
                        text != nullptr ? text : u"");
}

// False when a single value, or even one list element, is null, as after a text that did not
// convert. A list with no elements has a value, because its array exists.
bool ArgumentHasValue(const RetrievalArg& arg) {
    if (arg.value == nullptr) return false;
    if (arg.count < 0) return true;
    auto* const* elements = static_cast<void* const*>(arg.value);
    for (int16_t k = 0; k < arg.count; ++k) {
        if (elements[k] == nullptr) return false;
    }
    return true;
}

std::u16string ArgumentTypeText(uint16_t type, bool list) {
    uint16_t id = 0;
    switch (type) {
    case argString: id = 148; break;
    case argNumber: id = 149; break;
    case argDateTime: id = 150; break;
    case argDate: id = 151; break;
    case argTime: id = 152; break;
    case argDecimal: return MessageString(list ? 292 : 291);
    default: return std::u16string();
    }
    // Each list form lies 5 ids after its single form, such as 148 and 153. The decimal pair does
    // not follow this spacing and is therefore answered separately in the switch.
    return MessageString(uint16_t(list ? id + 5 : id));
}
