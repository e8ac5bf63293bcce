/*
 * Runs a modal dialog that edits an expression and hands back only text the report can compile.
 * ShowModifyExpressionDialog and its boolean twin meet in RunDialog, which puts the arguments in
 * an ExprDialogInit and passes it through lParam to ModifyExpressionDlgProc. From WM_INITDIALOG
 * until EndExpressionDialog that record hangs on the window as a property, where InitOf finds it.
 * The operator buttons and both lists write through InsertText; Verify and OK both go through
 * CheckExpressionText, and OK alone stores a result in the caller's slot.
 */
#include "expression/modify_expression_dialog.h"

#include <string>

#include "core/wait_cursor.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "expression/function_templates.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kInitProperty[] = u"CMPDILOG";

// What the dialog works on; kept in the report's pool while it runs.
struct ExprDialogInit {
    LXInstance* instance;
    TableData* table;
    const char16_t* caption;
    // The caller's slot: read for the starting text and overwritten on OK without freeing what it
    // held, so a caller that must release the old text keeps its own pointer to it.
    char16_t** text;
    int32_t emptyAllowed;
    int32_t mode;  // 0 any type, 1 boolean
};

lvDialogItem Item(const char16_t* className, const char16_t* text, int id, DWORD style, RECT rect) {
    lvDialogItem item;
    item.className = className;
    item.text = text;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.rect = rect;
    return item;
}

// Rectangles as x, y, width, height in dialog units.
const lvDialogTemplate& ExpressionTemplate() {
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Modify Expression";
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.rect = RECT{0, 0, 300, 190};
        const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
        const DWORD list = WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
        t.items = {
            Item(u"STATIC", u"&Expression:", -1, SS_LEFT, RECT{7, 7, 93, 8}),
            Item(u"EDIT", u"", kExprEditId, WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
                 RECT{7, 17, 229, 50}),
            Item(u"BUTTON", u"&Verify", kExprVerifyId, button, RECT{249, 17, 44, 14}),
            Item(u"BUTTON", u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{249, 35, 44, 14}),
            Item(u"BUTTON", u"Cancel", IDCANCEL, button, RECT{249, 53, 44, 14}),
            Item(u"STATIC", u"Functions:", -1, SS_LEFT, RECT{7, 75, 93, 8}),
            Item(u"LISTBOX", u"", kExprFunctionListId, list, RECT{7, 85, 133, 98}),
            Item(u"LISTBOX", u"", kExprColumnListId, list, RECT{147, 85, 96, 98}),
            Item(u"BUTTON", u"+", kExprPlusId, button, RECT{249, 85, 20, 14}),
            Item(u"BUTTON", u"-", kExprMinusId, button, RECT{273, 85, 20, 14}),
            Item(u"BUTTON", u"*", kExprTimesId, button, RECT{249, 103, 20, 14}),
            Item(u"BUTTON", u"/", kExprDivideId, button, RECT{273, 103, 20, 14}),
            Item(u"BUTTON", u"(", kExprOpenId, button, RECT{249, 121, 20, 14}),
            Item(u"BUTTON", u")", kExprCloseId, button, RECT{273, 121, 20, 14}),
            Item(u"BUTTON", u"&Help", kExprHelpId, button, RECT{249, 169, 44, 14}),
            Item(u"STATIC", u"Columns:", -1, SS_LEFT, RECT{147, 75, 96, 8}),
        };
        return t;
    }();
    return tpl;
}

ExprDialogInit* InitOf(HWND dialog) {
    return static_cast<ExprDialogInit*>(GetPropW(dialog, kInitProperty));
}

std::u16string ItemText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = control != nullptr ? GetWindowTextLengthW(control) : 0;
    // The extra unit makes room for the terminating null that GetWindowTextW writes; the resize
    // below drops it again. A missing control gives length 0 and so an empty text.
    std::u16string text(size_t(length) + 1, u'\0');
    if (control != nullptr) GetWindowTextW(control, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

std::u16string ListText(HWND list, int index) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0);
    // LB_ERR is -1; taken as a length it would give a buffer of 0 units and then a resize to a
    // huge size.
    if (length == LB_ERR) return {};
    std::u16string text(size_t(length) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

void Warn(const ExprDialogInit* init, HWND dialog, unsigned id) {
    const char16_t* title = init->instance->messageTitle;
    std::u16string caption = title != nullptr ? std::u16string(title) : shFormatMessage(160);
    MessageBoxW(dialog, shFormatMessage(id).c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

// Replaces the edit box's selection and selects the placeholder in it.
void InsertText(HWND dialog, std::u16string_view text) {
    HWND edit = GetDlgItem(dialog, kExprEditId);
    DWORD start = 0;
    // The start is read before the replacement, because afterwards the caret stands behind the new
    // text. InsertedPlaceholder counts from the start of the inserted text, so the two are added:
    // " #2 " put in at 10 gives 1 and 3, and 11 to 13 is selected.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    std::u16string inserted(text);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(inserted.c_str()));
    auto [from, to] = InsertedPlaceholder(inserted);
    if (from != std::u16string::npos)
        SendMessageW(edit, EM_SETSEL, WPARAM(start + from), LPARAM(start + to));
    // Clicking a button or list took the focus; giving it back lets the user type over the
    // selected placeholder at once.
    SetFocus(edit);
}

void InsertColumn(HWND dialog, HWND list) {
    int index = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    std::u16string name = ListText(list, index);
    if (!name.empty() && text16::IsAlpha(name[0]))
        InsertText(dialog, u" " + name + u" ");
    else
        InsertText(dialog, u" #" + text16::FromUtf8(std::to_string(index + 1)) + u" ");
    // With no item selected, a second click on the same column is again a change and sends
    // LBN_SELCHANGE. LB_SETCURSEL itself sends none, so this does not come back here.
    SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0);
}

void InsertFunction(HWND dialog, HWND list) {
    int index = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    InsertText(dialog, ListText(list, index));
    SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0);
}

// The check shared by Verify and OK. On success *accepted is the text to
// keep, or empty with *blank set for an accepted empty text.
bool CheckExpressionText(const ExprDialogInit* init, HWND dialog, std::u16string* accepted, bool* blank) {
    std::u16string text = ItemText(dialog, kExprEditId);
    *blank = text16::IsAllSpace(text.c_str());
    if (*blank) {
        if (init->emptyAllowed != 0) return true;
        Warn(init, dialog, 166);
        return false;
    }
    // Compiling is the whole test: the holder is only checked for null and freed at once, and the
    // text is what the dialog keeps. Mode 1 asks for a boolean holder, which is how the true/false
    // dialog differs from the other.
    AttrExpr* holder =
        CompileReportExpression(init->instance, text.c_str(), init->mode == 1 ? opHolderBoolean : opHolderAny);
    if (holder == nullptr) {
        Warn(init, dialog, 8);
        return false;
    }
    FreeExprTree(init->instance, holder);
    *accepted = std::move(text);
    return true;
}

void FillColumns(HWND dialog, const ExprDialogInit* init) {
    LXInstance* instance = init->instance;
    // A crosstab lists the columns of its source instance rather than those of its own table.
    if (instance->presentationStyle == lxStyleCrosstab && instance->crosstabSource != nullptr)
        instance = instance->crosstabSource;
    const TableData* table = instance->tableData;
    if (table == nullptr || table->columns == nullptr) return;
    HWND list = GetDlgItem(dialog, kExprColumnListId);
    for (int i = 1; i < table->slotCount; ++i) {
        const ColumnDesc& c = table->columns[i];
        // Computed columns, blobs and columns with flag 0x20 are left out of the list; a listed
        // column without a name still gets an empty line.
        if (c.computeText != nullptr || c.compute != nullptr || (c.flags & 0x20) != 0 || c.type == colTypeBlob)
            continue;
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name != nullptr ? c.name : u""));
    }
}

void EndExpressionDialog(HWND dialog, INT_PTR result) {
    // The property comes off while the window still exists. A command that arrives later finds no
    // record and is answered FALSE, so it cannot reach the record that RunDialog is about to free.
    RemovePropW(dialog, kInitProperty);
    EndDialog(dialog, result);
}

int16_t RunDialog(LXInstance* instance, HWND parent, const char16_t* caption, char16_t** text, int emptyAllowed,
                  int mode) {
    if (instance == nullptr || instance->NoUserPrompts()) return 0;
    auto* init = static_cast<ExprDialogInit*>(shPoolAllocZero(instance->pool, sizeof(ExprDialogInit)));
    if (init == nullptr) return 0;
    *init = ExprDialogInit{instance, instance->tableData, caption, text, emptyAllowed, mode};
    INT_PTR answer = 0;
    {
        LXCursor wait;
        answer = lvDialogBoxTemplate(ExpressionTemplate(), parent, ModifyExpressionDlgProc,
                                     reinterpret_cast<LPARAM>(init), kExprDialogId);
    }
    shPoolFree(instance->pool, init);
    return answer == IDOK ? int16_t(IDOK) : int16_t(0);
}

}  // namespace

std::pair<size_t, size_t> InsertedPlaceholder(std::u16string_view text) {
    constexpr size_t none = std::u16string::npos;
    size_t hash = text.find(u'#');
    if (hash != none) {
        // In "if(#b, x)" the "#" is at 3 and the comma at 5, so the result is 3 to 5. A "#" with
        // no blank or comma after it runs to the end of the text.
        size_t end = text.find_first_of(u" ,", hash);
        return {hash, end == none ? text.size() : end};
    }
    size_t open = text.find(u'(');
    if (open != none) {
        size_t close = text.find(u')', open);
        // "mid(s, n)" has "(" at 3 and ")" at 8 and gives 4 to 8. "today()" gives 6 to 6, an empty
        // selection that puts the caret between the brackets. The button text " ( " has no ")" and
        // gives npos, so the caret stays behind it.
        if (close != none) return {open + 1, close};
    }
    return {none, none};
}

INT_PTR ModifyExpressionDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        auto* init = reinterpret_cast<ExprDialogInit*>(lParam);
        // Set before anything is written to the controls, so a command they send back already
        // finds the record.
        SetPropW(dialog, kInitProperty, init);
        if (init->text != nullptr && *init->text != nullptr) SetDlgItemTextW(dialog, kExprEditId, *init->text);
        if (init->caption != nullptr) SetWindowTextW(dialog, init->caption);
        FillColumns(dialog, init);
        int16_t count = 0;
        ListFunctionTemplates(init->instance->pool, GetDlgItem(dialog, kExprFunctionListId), 0, &count, nullptr);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // For these messages the return value is the brush itself. A system colour brush belongs
        // to the system and must not be deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_COMMAND: {
        ExprDialogInit* init = InitOf(dialog);
        if (init == nullptr) return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        switch (id) {
        case kExprColumnListId:
            if (code == LBN_SELCHANGE) InsertColumn(dialog, reinterpret_cast<HWND>(lParam));
            return TRUE;
        case kExprFunctionListId:
            if (code == LBN_SELCHANGE) InsertFunction(dialog, reinterpret_cast<HWND>(lParam));
            return TRUE;
        case kExprPlusId: InsertText(dialog, u" + "); return TRUE;
        case kExprMinusId: InsertText(dialog, u" - "); return TRUE;
        case kExprTimesId: InsertText(dialog, u" * "); return TRUE;
        case kExprDivideId: InsertText(dialog, u" / "); return TRUE;
        case kExprOpenId: InsertText(dialog, u" ( "); return TRUE;
        case kExprCloseId: InsertText(dialog, u" ) "); return TRUE;
        case kExprVerifyId: {
            std::u16string text;
            bool blank = false;
            // The check has already shown its own warning when it fails, so only success is
            // reported here, with message 165.
            if (CheckExpressionText(init, dialog, &text, &blank)) Warn(init, dialog, 165);
            return TRUE;
        }
        case IDOK: {
            std::u16string text;
            bool blank = false;
            // A rejected text leaves the dialog open with the user's typing intact. The check runs
            // first, so even with no slot for a result a bad text gets its warning before the
            // beep.
            if (!CheckExpressionText(init, dialog, &text, &blank) || init->text == nullptr) {
                MessageBeep(0);
                return TRUE;
            }
            *init->text = blank ? nullptr : shPoolStrDup(init->instance->pool, text);
            EndExpressionDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndExpressionDialog(dialog, 0); return TRUE;
        case kExprHelpId:
            // Compiled help (a .chm file) has no viewer on this system: every
            // help file is shown as the report's help, at the report's topic.
            ShowReportHelp(init->instance, init->instance->helpTypeIds[helpTopicReport]);
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

int16_t ShowModifyExpressionDialog(LXInstance* instance, HWND parent, const char16_t* caption, char16_t** text,
                                   int emptyAllowed) {
    return RunDialog(instance, parent, caption, text, emptyAllowed, 0);
}

int16_t ShowModifyBoolExpressionDialog(LXInstance* instance, HWND parent, const char16_t* caption, char16_t** text,
                                       int emptyAllowed) {
    return RunDialog(instance, parent, caption, text, emptyAllowed, 1);
}
