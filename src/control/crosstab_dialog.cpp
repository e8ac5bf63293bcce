/*
 * Lets the user rearrange a crosstab's keys and values in four report lists and builds the
 * crosstab again from the result. ShowCrosstabDialog keeps a CrosstabDialogState on its stack, and
 * the dialog procedure finds it through a window property. Mouse events run through StartDrag and
 * Drop, buttons and keys through MoveCurrent, RemoveCurrent and EditItem. At OK, Collect joins the
 * lists into three strings in the state, because the lists are destroyed before the strings are
 * applied to the report. Row numbers start at 1; 0 means no row, or the end of a list when
 * inserting.
 */
#include "control/crosstab_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "control/dialog_lists.h"
#include "core/center_dialog.h"
#include "core/instance.h"
#include "core/library.h"
#include "core/msgtext.h"
#include "core/report_workers.h"
#include "core/wait_cursor.h"
#include "core/window_codes.h"
#include "data/notify.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "expression/modify_expression_dialog.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "styles/crosstab_lists.h"

namespace {

constexpr const char16_t* kStateProperty = u"CRFDILOG";
constexpr uint16_t kCannotRecreateMessage = 38;
// ValueItem appends this and CrosstabValueArgument cuts it off again, so the two must share it;
// the leading blank and the closing parenthesis count towards its 14 characters.
constexpr std::u16string_view kForCrosstab = u" for crosstab)";

// The order carries meaning: kListIds and the places in InitDialog follow it, and kSource has to
// stay first because loops from kColumns to kValues and tests for greater than kSource pick out
// the three lists that take drops.
enum ListIndex { kSource, kColumns, kRows, kValues, kListCount };
constexpr int kListIds[kListCount] = {kCrosstabSourceList, kCrosstabColumnsList, kCrosstabRowsList,
                                      kCrosstabValuesList};

struct CrosstabDialogState {
    LXInstance* instance = nullptr;
    HWND reportWindow = nullptr;
    CrosstabDefinitionTexts texts;  // at the start
    DialogList lists[kListCount];
    int pixelsPerInch = 96;
    HCURSOR dragCursor = nullptr;
    // True from StartDrag until the button comes up, the drag is cancelled or the dialog ends;
    // dragList and dragRow mean something during that time alone.
    bool dragging = false;
    int dragList = -1;
    int32_t dragRow = 0;
    int keyList = kSource;  // the list last in the keyboard (or clicked)
    std::u16string columns, rows, values;  // the result
};

// Enter in a list edits its item; no control has this id.
constexpr int kEditItemCommand = 123;

int IndexOfId(int id) {
    for (int i = 0; i < kListCount; ++i)
        if (kListIds[i] == id) return i;
    return -1;
}

bool AllListsHaveRows(const CrosstabDialogState* s) {
    return s->lists[kColumns].Rows() > 0 && s->lists[kRows].Rows() > 0 && s->lists[kValues].Rows() > 0;
}

// Has to run after a change in the number of rows, as nothing else updates the button. Editing an
// item leaves the number alone, so EditItem does without it.
void EnableOk(HWND dialog, const CrosstabDialogState* s) {
    if (HWND ok = GetDlgItem(dialog, IDOK)) EnableWindow(ok, AllListsHaveRows(s) ? TRUE : FALSE);
}

void HideMarkers(CrosstabDialogState* s) {
    for (DialogList& list : s->lists) list.HideMarker();
}

// The list a drop at the screen point goes to ("Source Data" takes none)
// and the row there; -1 outside the three.
int DropTarget(CrosstabDialogState* s, POINT screen, int32_t* row, int32_t* offset) {
    for (int i = kColumns; i <= kValues; ++i)
        if (s->lists[i].DropAt(screen, s->pixelsPerInch, row, offset)) return i;
    return -1;
}

// The crosstab's report window does not paint while its table is the
// source's (a modal dialog runs meanwhile).
class SourceForDialog {
public:
    // Redrawing goes off before the table changes hands, so that no paint can fall between the two
    // steps.
    explicit SourceForDialog(CrosstabDialogState* s) : window_(s->reportWindow) {
        if (window_ != nullptr) SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
        scope_ = new CrosstabSourceScope(s->instance);
    }
    // The reverse order: the source scope ends first, then painting comes back with a full
    // repaint. The window is tested again because it may have been destroyed while the dialog ran.
    ~SourceForDialog() {
        delete scope_;
        if (window_ != nullptr && IsWindow(window_)) {
            SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(window_, nullptr, TRUE);
        }
    }
    SourceForDialog(const SourceForDialog&) = delete;
    SourceForDialog& operator=(const SourceForDialog&) = delete;
    LXInstance* Instance() const { return scope_->Instance(); }

private:
    HWND window_;
    CrosstabSourceScope* scope_;
};

// A value of the source dropped on "Values": summed when it is a number,
// else counted.
std::u16string ValueItem(CrosstabDialogState* s, const std::u16string& text) {
    // Stays false when the text does not compile, so such an item is counted rather than summed.
    bool number = false;
    {
        // The inner block ends the scope once the kind is known; the tree was built with the
        // scope's instance and has to be freed with it before that.
        CrosstabSourceScope source(s->instance);
        AttrExpr* holder = CompileReportExpression(source.Instance(), text.c_str(), opHolderAny);
        if (holder != nullptr) {
            int kind = holder->opcode;
            number = kind == opHolderNumber || kind == opHolderLong || kind == opHolderDecimal;
            FreeExprTree(source.Instance(), holder);
        }
    }
    return (number ? u"sum(" : u"count(") + text + std::u16string(kForCrosstab);
}

void StartDrag(HWND dialog, CrosstabDialogState* s, int index) {
    DialogList& list = s->lists[index];
    s->keyList = index;
    int32_t row = list.PressedRow();
    if (row <= 0) return;
    SendMessageW(list.window, LXM_SELECTROW, 1, row);
    SetActionCode(list.report, 1);
    // With the mouse captured by the dialog, the moves and the button's release reach
    // CrosstabDialogProc even over the lists or outside the dialog.
    SetCapture(dialog);
    s->dragging = true;
    s->dragList = index;
    s->dragRow = row;
}

// An item taken from one list to another, before a row of it (0: after
// the last): copied from "Source Data", moved from the others. An item
// going to "Values" becomes its sum or count, one leaving "Values" its
// expression alone (a value of another form goes nowhere). The row it
// takes, or 0.
int32_t Transfer(CrosstabDialogState* s, int from, int32_t row, int target, int32_t before) {
    // The two lists must differ, which both callers see to: within one list, the row added could
    // shift the row to be deleted.
    DialogList& list = s->lists[from];
    std::u16string text = list.Item(row);
    if (target == kValues) {
        text = ValueItem(s, text);
    } else if (from == kValues) {
        // "sum(price for crosstab)" leaves as "price"; "max(price)" lacks the ending, gives an
        // empty text and stays where it is.
        text = CrosstabValueArgument(text);
        if (text.empty()) return 0;
    }
    // Adding comes before deleting, so an insert that fails leaves the item in its old list.
    int32_t added = s->lists[target].Add(before, text);
    if (added > 0 && from != kSource) list.Delete(row);
    return added > 0 ? added : 0;
}

void Drop(HWND dialog, CrosstabDialogState* s, POINT screen) {
    ReleaseCapture();
    s->dragging = false;
    DialogList& from = s->lists[s->dragList];
    // Takes back the highlight that StartDrag put on the row while the row still has its number;
    // the move or deletion below may change it.
    SendMessageW(from.window, LXM_SELECTROW, 0, s->dragRow);
    int32_t row = 0, offset = 0;
    int target = DropTarget(s, screen, &row, &offset);
    // A click without movement in one of the three lists ends here too: DropTarget gives the
    // pressed row or the next one, and Move leaves the order as it is in both cases.
    if (target == s->dragList) {
        from.Move(s->dragRow, row);
    } else if (target >= 0) {
        Transfer(s, s->dragList, s->dragRow, target, row);
    } else if (s->dragList != kSource) {
        from.Delete(s->dragRow);  // dropped outside the lists
    }
    HideMarkers(s);
    EnableOk(dialog, s);
}

// The keyboard's list's current item to a list (To Columns, To Rows, To
// Values), which then shows it current; a beep when it cannot go.
void MoveCurrent(HWND dialog, CrosstabDialogState* s, int target) {
    DialogList& from = s->lists[s->keyList];
    const int32_t row = from.Current();
    const int32_t added = row > 0 && s->keyList != target ? Transfer(s, s->keyList, row, target, 0) : 0;
    if (added <= 0) {
        MessageBeep(0);
        return;
    }
    s->lists[target].MakeCurrent(added);
    // The moved item's row number now belongs to the item after it, which becomes current. Taking
    // row 3 of 3 leaves 2 rows, so min(3, 2) picks the new last one. The source lost nothing and
    // keeps its current row.
    if (s->keyList != kSource) from.MakeCurrent(std::min(row, from.Rows()));
    EnableOk(dialog, s);
}

// Remove (or Delete in a list): the keyboard's list's current item goes;
// "Source Data" keeps its items.
void RemoveCurrent(HWND dialog, CrosstabDialogState* s) {
    DialogList& list = s->lists[s->keyList];
    const int32_t row = list.Current();
    if (s->keyList == kSource || row <= 0) {
        MessageBeep(0);
        return;
    }
    list.Delete(row);
    list.MakeCurrent(std::min(row, list.Rows()));
    EnableOk(dialog, s);
}

void EditItem(HWND dialog, CrosstabDialogState* s, int index, int32_t row) {
    DialogList& list = s->lists[index];
    if (row <= 0) return;
    // The text's address goes to the dialog, so the pointer may be another one, or null, on
    // return; what it then holds is freed into the instance's pool.
    char16_t* text = shPoolStrDup(s->instance->pool, list.Item(row));
    int16_t answer = 0;
    {
        SourceForDialog source(s);
        answer = ShowModifyExpressionDialog(source.Instance(), dialog, nullptr, &text, 0);
    }
    if (answer > 0 && text != nullptr) list.SetItem(row, 1, text);
    if (text != nullptr) shPoolFree(s->instance->pool, text);
    // The keyboard goes back to the list.
    if (IsWindow(list.window)) SetFocus(list.window);
}

// The items of a list joined with ", "; false when it has none.
bool Joined(const DialogList& list, std::u16string* out) {
    // Blank items are skipped without leaving a stray comma: "region", " " and "year" give
    // "region, year". A list of nothing but blank items therefore counts as empty.
    out->clear();
    for (int32_t row = 1; row <= list.Rows(); ++row) {
        std::u16string item = list.Item(row);
        if (text16::IsAllSpace(item.c_str())) continue;
        if (!out->empty()) *out += u", ";
        *out += item;
    }
    return !out->empty();
}

bool Collect(CrosstabDialogState* s) {
    return Joined(s->lists[kColumns], &s->columns) && Joined(s->lists[kRows], &s->rows) &&
           Joined(s->lists[kValues], &s->values);
}

// The way out for OK, Cancel and a failed set-up. The property goes before EndDialog, so messages
// that arrive while the dialog closes find no state; the TRUE lets the procedure return this call
// directly.
INT_PTR EndCrosstab(HWND dialog, CrosstabDialogState* s, INT_PTR answer) {
    if (GetCapture() == dialog) ReleaseCapture();
    s->dragging = false;
    RemovePropW(dialog, kStateProperty);
    EndDialog(dialog, answer);
    return TRUE;
}

bool InitDialog(HWND dialog, CrosstabDialogState* s) {
    if (s->instance->helpFile == nullptr) {
        if (HWND help = GetDlgItem(dialog, kCrosstabHelp)) ShowWindow(help, SW_HIDE);
    }
    // The three lists of the crosstab scroll sideways: a value is read whole.
    const RECT places[kListCount] = {{6, 14, 92, 166}, {160, 14, 130, 44}, {160, 75, 130, 44}, {160, 136, 130, 44}};
    for (int i = 0; i < kListCount; ++i)
        if (!s->lists[i].Create(dialog, kListIds[i], s->instance, kCrosstabListObject, kDialogListReport, places[i], 0,
                                i != kSource))
            return false;
    for (const std::u16string& name : s->texts.sourceNames) s->lists[kSource].Add(0, name);
    for (const std::u16string& item : s->texts.columns) s->lists[kColumns].Add(0, item);
    for (const std::u16string& item : s->texts.rows) s->lists[kRows].Add(0, item);
    for (const std::u16string& item : s->texts.values) s->lists[kValues].Add(0, item);
    for (DialogList& list : s->lists) list.SizeMarker(s->pixelsPerInch);
    // The lists come first in the tab order ("Source Data" has the keyboard
    // as the dialog opens), then the buttons.
    for (int i = kListCount - 1; i >= 0; --i)
        SetWindowPos(s->lists[i].window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Command 0 leaves Enter in "Source Data" to the dialog and its default button, as source
    // items are not edited; the other lists turn Enter into an edit and Delete into Remove.
    s->lists[kSource].TakeKeys(0);
    for (int i = kColumns; i <= kValues; ++i) s->lists[i].TakeKeys(kEditItemCommand, kCrosstabRemove);
    // The crosstab is built again from its data whenever it retrieves.
    CheckDlgButton(dialog, kCrosstabRebuild, BST_CHECKED);
    if (HWND rebuild = GetDlgItem(dialog, kCrosstabRebuild)) EnableWindow(rebuild, FALSE);
    EnableOk(dialog, s);
    shCenterDialog(dialog);
    return true;
}

INT_PTR CrosstabDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<CrosstabDialogState*>(GetPropW(dialog, kStateProperty));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<CrosstabDialogState*>(lParam);
        SetPropW(dialog, kStateProperty, s);
        if (!InitDialog(dialog, s)) EndCrosstab(dialog, s, -1);
        return TRUE;
    case WM_COMMAND: {
        if (s == nullptr) return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        int list = IndexOfId(id);
        // keyList changes when a list gains the focus and not when it loses it: with the focus on
        // "To Rows", the button still knows which list to take from.
        if (list >= 0 && code == kDialogListFocused) {
            s->keyList = list;
            return TRUE;
        }
        if (list >= 0 && code == evClicked) {
            StartDrag(dialog, s, list);
            return TRUE;
        }
        if (list > kSource && code == evDoubleClicked) {
            EditItem(dialog, s, list, s->lists[list].PressedRow());
            return TRUE;
        }
        if (list >= 0 || code != BN_CLICKED) return FALSE;
        switch (id) {
        case kCrosstabToColumns: MoveCurrent(dialog, s, kColumns); return TRUE;
        case kCrosstabToRows: MoveCurrent(dialog, s, kRows); return TRUE;
        case kCrosstabToValues: MoveCurrent(dialog, s, kValues); return TRUE;
        case kCrosstabRemove: RemoveCurrent(dialog, s); return TRUE;
        case kEditItemCommand:
            if (s->keyList > kSource) EditItem(dialog, s, s->keyList, s->lists[s->keyList].Current());
            return TRUE;
        default: break;
        }
        if (id == IDOK) {
            // The button's state depends on row counts alone, so lists whose items are all blank
            // get this far; Collect turns them down and the dialog stays open.
            if (!AllListsHaveRows(s) || !Collect(s)) {
                MessageBeep(0);
                return TRUE;
            }
            return EndCrosstab(dialog, s, IDOK);
        }
        if (id == IDCANCEL) return EndCrosstab(dialog, s, IDCANCEL);
        if (id == kCrosstabHelp) {
            ShowReportHelp(s->instance, s->instance->helpTypeIds[helpTopicSetCrosstab]);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEMOVE:
        if (s != nullptr && s->dragging) {
            // Windows sends no WM_SETCURSOR while the mouse is captured, so the drag cursor is set
            // at each move.
            if (s->dragCursor != nullptr) SetCursor(s->dragCursor);
            int32_t row = 0, offset = 0;
            int target = DropTarget(s, DialogScreenPoint(dialog, lParam), &row, &offset);
            for (int i = kColumns; i <= kValues; ++i) {
                if (i == target)
                    s->lists[i].ShowMarker(offset);
                else
                    s->lists[i].HideMarker();
            }
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (s != nullptr && s->dragging) {
            Drop(dialog, s, DialogScreenPoint(dialog, lParam));
            return TRUE;
        }
        return FALSE;
    // The drag is given up with the lists unchanged. FALSE passes the message on to the default
    // handling, which releases the capture.
    case WM_CANCELMODE:
        if (s != nullptr && s->dragging) {
            s->dragging = false;
            HideMarkers(s);
        }
        return FALSE;
    case WM_DESTROY:
        if (s != nullptr) RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

// Rectangles as x, y, width, height in dialog units.
const lvDialogTemplate& CrosstabDialogTemplate() {
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Crosstab Definition";
        // "Source Data" at the left, the buttons that take its items (or
        // another list's) beside the lists they go to, the buttons of the
        // dialog at the right.
        t.rect = RECT{0, 0, 416, 186};
        t.AddItem(u"STATIC", u"Source Data", -1, 0, RECT{6, 4, 92, 8});
        t.AddItem(u"STATIC", u"Columns", -1, 0, RECT{160, 4, 130, 8});
        t.AddItem(u"STATIC", u"Rows", -1, 0, RECT{160, 65, 130, 8});
        t.AddItem(u"STATIC", u"Values", -1, 0, RECT{160, 126, 130, 8});
        // The buttons are centred on their lists: "Columns" runs from 14 to 58 with its middle at
        // 36, so a button 14 high starts at 29. Beside "Values" the pair is centred, from 142 to
        // 174 round 158.
        t.AddItem(u"BUTTON", u"To &Columns", kCrosstabToColumns, BS_PUSHBUTTON | WS_TABSTOP, RECT{104, 29, 50, 14});
        t.AddItem(u"BUTTON", u"To Ro&ws", kCrosstabToRows, BS_PUSHBUTTON | WS_TABSTOP, RECT{104, 90, 50, 14});
        t.AddItem(u"BUTTON", u"To &Values", kCrosstabToValues, BS_PUSHBUTTON | WS_TABSTOP, RECT{104, 142, 50, 14});
        t.AddItem(u"BUTTON", u"Re&move", kCrosstabRemove, BS_PUSHBUTTON | WS_TABSTOP, RECT{104, 160, 50, 14});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{298, 14, 50, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{298, 32, 50, 14});
        t.AddItem(u"BUTTON", u"&Help", kCrosstabHelp, BS_PUSHBUTTON | WS_TABSTOP, RECT{298, 50, 50, 14});
        t.AddItem(u"STATIC", u"1) Click and Drag items", kCrosstabHint1, 0, RECT{298, 80, 112, 8});
        t.AddItem(u"STATIC", u"2) Drop over COLUMNS, ROWS or VALUES", kCrosstabHint2, 0, RECT{298, 92, 112, 16});
        t.AddItem(u"STATIC", u"3) Double-click to edit item", kCrosstabHint3, 0, RECT{298, 112, 112, 8});
        t.AddItem(u"BUTTON", u"&Rebuild columns at runtime", kCrosstabRebuild, BS_AUTOCHECKBOX | WS_TABSTOP,
                  RECT{298, 136, 112, 10});
        return t;
    }();
    return tpl;
}

bool NoPrompts(const LXInstance* in) {
    return in->NoUserPrompts() || (in->hostContext != nullptr && in->hostContext->noUserPrompts != 0);
}

}  // namespace

// In "sum(price for crosstab)" the text starts at 4 and the ending at 23 - 14 = 9, which leaves
// the 5 characters of "price". The first parenthesis counts, so "sum(abs(price) for crosstab)"
// gives "abs(price)".
std::u16string CrosstabValueArgument(std::u16string_view item) {
    size_t open = item.find(u'(');
    if (open == std::u16string_view::npos) return {};
    size_t start = open + 1;
    while (start < item.size() && item[start] == u' ') ++start;
    // Without this test the unsigned subtraction would wrap round for a short text.
    if (item.size() < kForCrosstab.size()) return {};
    size_t end = item.size() - kForCrosstab.size();
    // "sum( for crosstab)" has its ending at 4, but skipping the blank put start at 5; the length
    // would be negative, so the item counts as having no expression.
    if (end < start || !text16::EqualNoCase(item.substr(end), kForCrosstab)) return {};
    return std::u16string(item.substr(start, end - start));
}

int ShowCrosstabDialog(HWND reportWindow) {
    LXInstance* in = ReportOfWindow(reportWindow);
    if (in == nullptr || in->presentationStyle != lxStyleCrosstab || NoPrompts(in) || FindCrosstabObject(in) == nullptr)
        return 0;
    CrosstabDialogState state;
    state.instance = in;
    state.reportWindow = reportWindow;
    INT_PTR answer = 0;
    {
        LXCursor wait;
        int lists = GetCrosstabDefinitionLists(in, &state.texts);
        if (lists == -1) return 0;
        if (lists == -2) {
            WarnWithReportCaption(reportWindow, in, kCannotRecreateMessage);
            return -2;
        }
        state.pixelsPerInch = ScreenPixelsPerInch();
        state.dragCursor = LoadCursorW(lxModuleHandle(), reinterpret_cast<LPCWSTR>(uintptr_t(17)));
        HWND owner = GetAncestor(reportWindow, GA_ROOT);
        // An owner that was disabled already must stay so afterwards, so it is enabled again only
        // if it was disabled here.
        bool enabled = owner != nullptr && IsWindowEnabled(owner);
        if (enabled) EnableWindow(owner, FALSE);
        answer = lvDialogBoxTemplate(CrosstabDialogTemplate(), owner, CrosstabDialogProc,
                                     reinterpret_cast<LPARAM>(&state), kCrosstabDialogId);
        if (enabled) EnableWindow(owner, TRUE);
        // Destroy copes with lists that were never created and with windows that went with the
        // dialog.
        for (DialogList& list : state.lists) list.Destroy();
    }
    if (answer != IDOK) return 0;
    if (ApplyCrosstabDefinition(in, state.columns.c_str(), state.rows.c_str(), state.values.c_str()) != 0) {
        WarnWithReportCaption(reportWindow, in, kCannotRecreateMessage);
        return -2;
    }
    // The window shows the new crosstab from its top.
    ReportWorkers& workers = CurrentReportWorkers();
    workers.ScrollToRow(in, 1);
    if (IsWindow(reportWindow)) {
        InvalidateRect(reportWindow, nullptr, TRUE);
        workers.UpdateWindow(in);
    }
    return 1;
}
