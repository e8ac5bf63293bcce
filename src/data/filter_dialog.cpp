// The filter dialog: its layout, its procedure (lists of functions and
// columns that insert into the text, operator buttons, Verify, OK with the
// check) and the filter entry that asks the user when no text is given.
#include "data/filter_dialog.h"

#include <algorithm>

#include <string>
#include <vector>

#include "core/wait_cursor.h"
#include "data/filter_text.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "core/center_dialog.h"
#include "data/filter_verify.h"
#include "expression/function_templates.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// The dialog keeps its state pointer as a window property of this name, set at WM_INITDIALOG and
// removed when the dialog ends. Outside that span the procedure finds null.
constexpr const char16_t* kStateProperty = u"FLTDILOG";
// Column descriptor flag: the column is not fetched by the retrieve.
constexpr uint16_t kColumnNotFetched = 0x0020;
// Blob columns are left out of the list because BuildVerifyNameTable gives them no entry either.
constexpr uint8_t kBlobType = 7;

// Lives on the stack of RunFilterDialog for the length of the modal loop. The window only borrows
// the pointer, so nothing in the procedure may free it.
struct FilterDialogState {
    LXInstance* instance = nullptr;
    TableData* listed = nullptr;  // the table whose columns are listed
    std::u16string text;          // the starting text, then the accepted one
    // Set only by OK after the text has passed the check. RunFilterDialog asks for it as well as
    // for the IDOK answer.
    bool accepted = false;
};

// The table whose columns the dialog lists: a crosstab's source report's
// when it has one, else the report's own.
TableData* ListedTable(LXInstance* instance) {
    if (instance->presentationStyle == lxStyleCrosstab && instance->crosstabSource != nullptr &&
        instance->crosstabSource->tableData != nullptr) {
        return instance->crosstabSource->tableData;
    }
    return instance->tableData;
}

// The list entry of a column: its name, or "#n=" and the last part of its
// database name.
std::u16string ColumnEntry(const ColumnDesc& c, int column) {
    if (c.name != nullptr && c.name[0] != 0) return c.name;
    // Column 3 with the database name "dbo.emp.salary" reads "#3=salary". Without a dot the cut
    // falls behind the last closing parenthesis, so "count(*)" leaves nothing and the entry is
    // "#3=". A name with neither is kept whole.
    std::u16string db = c.dbName != nullptr ? c.dbName : u"";
    size_t cut = db.find_last_of(u'.');
    if (cut == std::u16string::npos) cut = db.find_last_of(u')');
    if (cut != std::u16string::npos) db = db.substr(cut + 1);
    return u"#" + text16::FromUtf8(std::to_string(column)) + u"=" + db;
}

void FillDialog(HWND dialog, FilterDialogState* s) {
    SetDlgItemTextW(dialog, kFilterEdit, s->text.c_str());
    // Equal start and end put the caret behind the text with nothing selected.
    SendDlgItemMessageW(dialog, kFilterEdit, EM_SETSEL, s->text.size(), LPARAM(s->text.size()));
    int16_t templates = 0;
    ListFunctionTemplates(s->instance->pool, GetDlgItem(dialog, kFilterFunctions), 0, &templates, nullptr);
    const TableData* table = s->listed;
    // Column numbers start at 1 and slotCount counts the unused slot 0 too: a slotCount of 4 lists
    // columns 1 to 3.
    for (int column = 1; table != nullptr && column < table->slotCount; ++column) {
        const ColumnDesc& c = table->columns[column];
        if (c.type == 0 || c.compute != nullptr || c.type == kBlobType || (c.flags & kColumnNotFetched) != 0 ||
            (c.flags & colFlagDeleted) != 0) {
            continue;
        }
        std::u16string entry = ColumnEntry(c, column);
        // Position -1 appends, and LB_INSERTSTRING does not sort, so the list keeps the order of
        // the columns.
        LRESULT at = SendDlgItemMessageW(dialog, kFilterColumns, LB_INSERTSTRING, WPARAM(-1),
                                         reinterpret_cast<LPARAM>(entry.c_str()));
        // Skipped columns make list position and column number differ: when column 2 is left out,
        // column 3 sits at position 1. The number is therefore kept as item data, where ListChosen
        // reads it. A negative position means the insertion failed.
        if (at >= 0) SendDlgItemMessageW(dialog, kFilterColumns, LB_SETITEMDATA, WPARAM(at), column);
    }
    if (s->instance->helpFile == nullptr) {
        if (HWND help = GetDlgItem(dialog, kFilterHelp)) ShowWindow(help, SW_HIDE);
    }
}

// Replaces the edit's selection by the text; a text with a placeholder in
// parentheses gets the placeholder selected so that typing replaces it.
void InsertIntoFilterText(HWND dialog, const std::u16string& text) {
    HWND edit = GetDlgItem(dialog, kFilterEdit);
    if (edit == nullptr) return;
    DWORD start = 0;
    // The start must be read before the replacement, because EM_REPLACESEL moves the selection
    // behind the inserted text.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    // For "abs(x)" inserted at 10, open is 3 and close is 5, so the selection runs from 14 to 15
    // and covers just the x. Texts such as "today()" or " ( " have nothing between a pair of
    // parentheses and leave the caret behind them.
    size_t open = text.find(u'(');
    size_t close = open == std::u16string::npos ? open : text.find(u')', open + 1);
    if (close != std::u16string::npos && close > open + 1) {
        SendMessageW(edit, EM_SETSEL, start + open + 1, LPARAM(start + close));
        SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    }
    // The click that led here moved the focus to a list or button; typing should go on in the
    // text.
    SetFocus(edit);
}

std::u16string ListText(HWND dialog, int list, int index) {
    LRESULT length = SendDlgItemMessageW(dialog, list, LB_GETTEXTLEN, WPARAM(index), 0);
    if (length < 0) return std::u16string();
    // LB_GETTEXTLEN leaves out the terminator but LB_GETTEXT writes one, hence one character more,
    // cut off again below.
    std::u16string text(size_t(length) + 1, u'\0');
    SendDlgItemMessageW(dialog, list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

// A choice in one of the lists goes into the text; the list forgets it.
void ListChosen(HWND dialog, int list) {
    LRESULT index = SendDlgItemMessageW(dialog, list, LB_GETCURSEL, 0, 0);
    if (index < 0) return;
    std::u16string entry = ListText(dialog, list, int(index));
    // The entry has been read by now, and index stays usable for the item data below. Clearing the
    // selection by message sends no LBN_SELCHANGE, so this does not lead back into ListChosen.
    SendDlgItemMessageW(dialog, list, LB_SETCURSEL, WPARAM(-1), 0);
    if (list == kFilterFunctions) {
        // A function template goes in as it stands, so that the argument inside its parentheses
        // ends up selected.
        InsertIntoFilterText(dialog, entry);
        return;
    }
    // A name that starts with a letter can be written as it is, with blanks to keep it apart from
    // its neighbours. Other entries, such as "#3=salary", are not valid text for a filter and go
    // in by number as " #3 ".
    if (!entry.empty() && text16::IsAlpha(entry[0])) {
        InsertIntoFilterText(dialog, u" " + entry + u" ");
        return;
    }
    LRESULT column = SendDlgItemMessageW(dialog, list, LB_GETITEMDATA, WPARAM(index), 0);
    InsertIntoFilterText(dialog, u" #" + text16::FromUtf8(std::to_string(column)) + u" ");
}


void ShowFilterMessage(HWND dialog, LXInstance* instance, const std::u16string& text, UINT icon) {
    std::u16string caption = instance->messageTitle != nullptr ? instance->messageTitle : MessageString(160);
    MessageBoxW(dialog, text.c_str(), caption.c_str(), MB_OK | icon);
}

// The edit's text without its leading blanks when it is a valid filter (an
// all-blank text counts as empty); otherwise the error box and false.
bool VerifyDialogText(HWND dialog, FilterDialogState* s, std::u16string* text) {
    HWND edit = GetDlgItem(dialog, kFilterEdit);
    int length = edit != nullptr ? GetWindowTextLengthW(edit) : 0;
    // GetWindowTextW counts the terminator in its limit, so the buffer holds one character more
    // than the text.
    std::u16string raw(size_t(length) + 1, u'\0');
    if (edit != nullptr) GetWindowTextW(edit, raw.data(), length + 1);
    raw.resize(size_t(length));
    size_t first = 0;
    while (first < raw.size() && text16::IsSpace(raw[first])) ++first;
    *text = raw.substr(first);
    // Empty text is accepted without compiling; SetFilterText later takes it as the request to
    // remove the filter.
    if (text->empty()) return true;
    char16_t message[kExprErrorChars] = {};
    // The table serves this one check and is freed below. Only the verdict is kept: SetFilterText
    // compiles the accepted text again for the report.
    ExprNameTable* names = BuildVerifyNameTable(s->instance, s->instance->pool, nullptr);
    int valid = 0;
    if (names != nullptr) {
        // The table only points at the caller's string, which must stay unchanged until the check
        // is over.
        names->text = text->c_str();
        valid = VerifyFilterExpression(names, message);
        FreeExprNameTable(names);
    } else {
        shLoadMessage(8, message, kExprErrorChars);
    }
    if (valid != 0) return true;
    ShowFilterMessage(dialog, s->instance, message, MB_ICONWARNING);
    return false;
}

// Every regular way out goes through here. EndDialog does not destroy the window at once, so the
// property goes first and a late WM_COMMAND finds no state and is ignored.
void EndFilterDialog(HWND dialog, INT_PTR answer) {
    RemovePropW(dialog, kStateProperty);
    EndDialog(dialog, answer);
}

INT_PTR FilterDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<FilterDialogState*>(GetPropW(dialog, kStateProperty));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<FilterDialogState*>(lParam);
        // Set before the controls are filled, so that a notification they send meanwhile already
        // finds the state.
        SetPropW(dialog, kStateProperty, s);
        FillDialog(dialog, s);
        shCenterDialog(dialog);
        // The mouse is not captured: the dialog is modal (its owner is
        // disabled), and a capture would take the clicks its controls get.
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        // The text background set above matches this brush. It is a system brush, which must not
        // be deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_COMMAND: {
        if (s == nullptr) return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        std::u16string text;
        switch (id) {
        case kFilterFunctions:
        case kFilterColumns:
            // The lists send other notifications too, such as focus changes; only a new selection
            // inserts text.
            if (code != LBN_SELCHANGE) return FALSE;
            ListChosen(dialog, id);
            return TRUE;
        case IDOK:
            // The error box has already been shown, and the dialog stays open with the text as
            // typed.
            if (!VerifyDialogText(dialog, s, &text)) {
                MessageBeep(0);
                return TRUE;
            }
            // The edit control is gone once the dialog has closed, so the text is handed over
            // through the state.
            s->text = text;
            s->accepted = true;
            EndFilterDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndFilterDialog(dialog, 0);
            return TRUE;
        case kFilterVerify:
            // A failed check has shown its own message, so only success needs one here.
            if (VerifyDialogText(dialog, s, &text)) {
                ShowFilterMessage(dialog, s->instance, MessageString(159), MB_ICONINFORMATION);
            }
            return TRUE;
        case kFilterHelp:
            ShowReportHelp(s->instance, s->instance->helpTypeIds[helpTopicSetFilter]);
            return TRUE;
        case kFilterLess: InsertIntoFilterText(dialog, u" < "); return TRUE;
        case kFilterGreater: InsertIntoFilterText(dialog, u" > "); return TRUE;
        case kFilterGreaterEqual: InsertIntoFilterText(dialog, u" >= "); return TRUE;
        case kFilterLessEqual: InsertIntoFilterText(dialog, u" <= "); return TRUE;
        case kFilterOpen: InsertIntoFilterText(dialog, u" ( "); return TRUE;
        case kFilterClose: InsertIntoFilterText(dialog, u" ) "); return TRUE;
        default: return FALSE;
        }
    }
    case WM_DESTROY:
        // Covers a window destroyed without EndFilterDialog; after a regular end the property is
        // already gone and this does nothing.
        RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

// The dialog's layout, in dialog units: x, y, width, height.
const lvDialogTemplate& FilterDialogTemplate() {
    // Built on first use and shared by later runs of the dialog.
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Specify Filter";
        t.rect = RECT{0, 0, 300, 170};
        t.AddItem(u"EDIT", u"", kFilterEdit,
            WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, RECT{6, 6, 234, 54});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{248, 6, 46, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{248, 24, 46, 14});
        t.AddItem(u"BUTTON", u"&Verify", kFilterVerify, BS_PUSHBUTTON | WS_TABSTOP, RECT{248, 42, 46, 14});
        t.AddItem(u"BUTTON", u"&Help", kFilterHelp, BS_PUSHBUTTON | WS_TABSTOP, RECT{248, 60, 46, 14});
        t.AddItem(u"STATIC", u"Functions:", -1, 0, RECT{6, 66, 114, 8});
        // Without LBS_NOTIFY the list would send no LBN_SELCHANGE and a choice would insert
        // nothing. The same holds for the column list.
        t.AddItem(u"LISTBOX", u"", kFilterFunctions, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, RECT{6, 76, 114, 88});
        t.AddItem(u"STATIC", u"Columns:", -1, 0, RECT{126, 66, 114, 8});
        t.AddItem(u"LISTBOX", u"", kFilterColumns, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY,
            RECT{126, 76, 114, 88});
        const struct {
            const char16_t* text;
            int id;
        } operators[] = {{u"<", kFilterLess},         {u">", kFilterGreater}, {u">=", kFilterGreaterEqual},
                         {u"<=", kFilterLessEqual}, {u"(", kFilterOpen},    {u")", kFilterClose}};
        int y = 80;
        // Six buttons at steps of 14 from 80: the last starts at 150 and ends at 162, inside the
        // height of 170.
        for (const auto& op : operators) {
            t.AddItem(u"BUTTON", op.text, op.id, BS_PUSHBUTTON, RECT{256, y, 30, 12});
            y += 14;
        }
        return t;
    }();
    return tpl;
}

}  // namespace

char16_t* RunFilterDialog(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr || instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0)) {
        return nullptr;
    }
    LXCursor wait;
    FilterDialogState state;
    state.instance = instance;
    state.listed = ListedTable(instance);
    auto* current = static_cast<const AttrExpr*>(instance->tableData->filterExpression);
    // The state gets its own copy, so editing leaves the current filter's text alone.
    if (current != nullptr && current->text != nullptr) state.text = current->text;
    // The report's window may be a child, but the whole top-level window has to be blocked.
    HWND owner = instance->window != nullptr && IsWindow(instance->window) ? GetAncestor(instance->window, GA_ROOT)
                                                                            : nullptr;
    // An owner that was already disabled is left so, both now and after the dialog.
    bool reenable = owner != nullptr && IsWindowEnabled(owner);
    if (reenable) EnableWindow(owner, FALSE);
    INT_PTR answer = lvDialogBoxTemplate(FilterDialogTemplate(), owner, FilterDialogProc,
                                         reinterpret_cast<LPARAM>(&state), kFilterDialogId);
    // The modal loop handles messages for other windows as well, so the owner may be gone by now.
    if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (answer != IDOK || !state.accepted) return nullptr;
    return shPoolStrDup(instance->pool, state.text);
}

int SetFilterOrAsk(LXInstance* instance, const char16_t* text) {
    // The clamp folds filterHasAggregate (-2) into -1, while 1 and 0 pass unchanged.
    if (text != nullptr) return std::max(SetFilterText(instance, text), -1);
    char16_t* chosen = RunFilterDialog(instance);
    if (chosen == nullptr) return -1;
    int result = SetFilterText(instance, chosen);
    shPoolFree(instance->pool, chosen);
    return std::max(result, -1);
}
