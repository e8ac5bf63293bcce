/*
 * Shows a modal dialog in which the user puts together a sort order, and answers it as text such
 * as "name a salary d ". ShowSortDialog collects the present keys and the possible sources into a
 * state on its own stack, and the dialog procedure reaches that state through a window property. A
 * press on a list row starts a drag with the mouse captured by the dialog, moves place a marker in
 * the keys list, and the release adds, moves or deletes a key. OK goes through Collect, which
 * parses every key that is not empty before the dialog may close. The report is not sorted here;
 * the caller gets the text, or nothing when the dialog did not end with OK.
 */
#include "control/sort_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "control/dialog_lists.h"
#include "core/center_dialog.h"
#include "core/instance.h"
#include "core/library.h"
#include "core/msgtext.h"
#include "core/wait_cursor.h"
#include "core/window_codes.h"
#include "data/notify.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/modify_expression_dialog.h"
#include "objects/gob.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

constexpr const char16_t* kStateProperty = u"QSORTDLG";
constexpr uint16_t kColumnNotFetched = 0x0020;
constexpr uint8_t kBlobType = 7;
constexpr uint16_t kInvalidSortMessage = 66;

// One sort key as the keys list shows it: the expression in column 1, the direction in column 2.
struct SortKeyText {
    std::u16string expression;
    char16_t direction;  // 'a' or 'd'
};

// Lives on the stack of ShowSortDialog for as long as the dialog runs. List rows count from 1, and
// 0 or less means no row. dragList is a control id that, like dragRow, has meaning only while
// dragging is true; result is filled by Collect alone.
struct SortDialogState {
    LXInstance* instance = nullptr;
    std::vector<SortKeyText> keys;  // at the start
    std::vector<std::u16string> sources;
    DialogList sourceList;
    DialogList keysList;
    int pixelsPerInch = 96;
    HCURSOR dragCursor = nullptr;
    bool dragging = false;
    int dragList = 0;
    int32_t dragRow = 0;
    std::u16string result;
};

std::u16string Number(long v) { return text16::FromUtf8(std::to_string(v)); }

// The keys of the table's sort list: each expression's text and direction.
std::vector<SortKeyText> KeysOf(LXInstance* in) {
    std::vector<SortKeyText> out;
    TableData* table = in->tableData;
    ExprSortList* sort = table != nullptr ? table->sort : nullptr;
    if (sort == nullptr) return out;
    ExprSortEntry* entries = ExprSortEntries(sort);
    for (uint16_t i = 0; i < sort->count; ++i) {
        const AttrExpr* key = entries[i].key;
        // A key without text cannot be shown or edited, so it is left out.
        if (key == nullptr || key->text == nullptr) continue;
        // Two of the direction codes, 1 and 3, sort downwards; every other value is shown as
        // ascending.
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
    // Columns count from 1, and that same number goes into the "#n" text of a column without a
    // name. A null table simply gives no columns.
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
            // A computed field without a name cannot be referred to in a sort key.
            if (g->kind == gobCompute && g->name != nullptr && g->name[0] != 0) out.push_back(g->name);
        }
    }
    return out;
}

// Every id other than the keys list's gives the source list, so only the two list ids should be
// passed.
DialogList& ListOf(SortDialogState* s, int id) { return id == kSortKeysList ? s->keysList : s->sourceList; }

// The one way the dialog is closed by this code. The property goes before EndDialog, so messages
// that still arrive find no state and are ignored. Answers TRUE so that the dialog procedure can
// return the call directly.
INT_PTR EndSort(HWND dialog, SortDialogState* s, INT_PTR answer) {
    if (GetCapture() == dialog) ReleaseCapture();
    s->dragging = false;
    RemovePropW(dialog, kStateProperty);
    EndDialog(dialog, answer);
    return TRUE;
}

void StartDrag(HWND dialog, SortDialogState* s, int id) {
    DialogList& list = ListOf(s, id);
    int32_t row = list.PressedRow();
    // The press was not on a row, so there is nothing to drag.
    if (row <= 0) return;
    // The direction's check box is clicked, not dragged.
    if (id == kSortKeysList && list.PressedColumn() == 2) {
        list.MakeCurrent(row);
        return;
    }
    list.MakeCurrent(row);
    SetActionCode(list.report, 1);
    // From here the moves and the release come to the dialog even though the press was in a list;
    // SortDialogProc counts on that.
    SetCapture(dialog);
    s->dragging = true;
    s->dragList = id;
    s->dragRow = row;
}

// Ends the drag in one of four ways: a key dropped on the keys list moves, a source dropped there
// becomes a new ascending key, a key dropped elsewhere is deleted, and a source dropped elsewhere
// changes nothing.
void Drop(SortDialogState* s, POINT screen) {
    ReleaseCapture();
    s->dragging = false;
    DialogList& from = ListOf(s, s->dragList);
    int32_t row = 0, offset = 0;
    // When the point is on the keys list, row is the place the item goes in front of.
    bool onKeys = s->keysList.DropAt(screen, s->pixelsPerInch, &row, &offset);
    s->keysList.HideMarker();
    if (onKeys && s->dragList == kSortKeysList) {
        s->keysList.Move(s->dragRow, row);
        // Taking the key out shifts the rows after it up by one. Key 2 dropped in front of row 5
        // ends as row 4, while key 4 dropped in front of row 2 ends as row 2.
        s->keysList.MakeCurrent(row > s->dragRow ? row - 1 : row);
    } else if (onKeys) {
        s->keysList.MakeCurrent(s->keysList.Add(row, from.Item(s->dragRow), u"a"));
    } else if (s->dragList == kSortKeysList) {
        s->keysList.Delete(s->dragRow);
        // The key after the deleted one now has its row number. If the last key went, the new last
        // one is taken; with no keys left this is 0.
        s->keysList.MakeCurrent(std::min(s->dragRow, s->keysList.Rows()));
    }
    s->sourceList.ShowCurrent();
    s->keysList.ShowCurrent();
}

// The source list's current column added as the last key, which becomes
// the keys list's current row.
void AddCurrentSource(SortDialogState* s) {
    // Nothing checks whether the source is already a key, so the same one can be added twice.
    const int32_t row = s->sourceList.Current();
    if (row <= 0) return;
    s->keysList.MakeCurrent(s->keysList.Add(0, s->sourceList.Item(row), u"a"));
}

// The keys list's current key removed; the key after it (else the one
// before) becomes current.
void RemoveCurrentKey(SortDialogState* s) {
    const int32_t row = s->keysList.Current();
    if (row <= 0) return;
    s->keysList.Delete(row);
    // Example with three keys: after key 2 is removed, the former key 3 is row 2 and becomes
    // current; after key 3 is removed, min(3, 2) picks row 2.
    s->keysList.MakeCurrent(std::min(row, s->keysList.Rows()));
}

void EditKey(HWND dialog, SortDialogState* s) {
    int32_t row = s->keysList.PressedRow();
    if (row <= 0) return;
    // The expression dialog gets the address of the pointer and may put another text in its place.
    // The copy therefore comes from the instance's pool, and whatever the pointer holds afterwards
    // is freed to that pool.
    char16_t* text = shPoolStrDup(s->instance->pool, s->keysList.Item(row));
    if (ShowModifyExpressionDialog(s->instance, dialog, nullptr, &text, 1) > 0)
        s->keysList.SetItem(row, 1, text != nullptr ? text : u"");
    if (text != nullptr) shPoolFree(s->instance->pool, text);
    // Ended either way, the keyboard goes back to the keys.
    if (IsWindow(s->keysList.window)) SetFocus(s->keysList.window);
}

// Cuts white space at both ends. A text of nothing but white space gives an empty one, because the
// second loop stops where the first ended.
std::u16string Trimmed(const std::u16string& text) {
    size_t a = 0, b = text.size();
    while (a < b && text16::IsSpace(text[a])) ++a;
    while (b > a && text16::IsSpace(text[b - 1])) --b;
    return text.substr(a, b - a);
}

// OK: every key must compile against the report; the result text, or false
// (the dialog stays) with the cursor on the key that does not.
bool Collect(HWND dialog, SortDialogState* s) {
    DialogList& keys = s->keysList;
    // Takes over a value still being edited in the list, so that the loop reads what the user
    // sees. A negative answer means it was refused, and the dialog stays open.
    if (SendMessageW(keys.window, LXM_ACCEPTTEXT, 0, 0) < 0) return false;
    std::u16string result;
    for (int32_t row = 1; row <= keys.Rows(); ++row) {
        std::u16string key = Trimmed(keys.Item(row));
        // A blank row is no error: it is emptied and leaves no trace in the result.
        if (key.empty()) {
            keys.SetItem(row, 1, u"");
            continue;
        }
        // Only an exact "d" means descending; anything else, an empty cell included, counts as
        // ascending.
        std::u16string direction = keys.Item(row, 2) == u"d" ? u"d" : u"a";
        ExprSortList* check = nullptr;
        // Each key is parsed on its own, so the row at fault is known. The count must be exactly
        // 1: a text that parses into several keys is refused as well.
        if (ParseSortSpec(s->instance, (key + u" " + direction).c_str(), &check) != 1 || check == nullptr ||
            check->count != 1) {
            FreeSortSpec(s->instance, check);
            WarnWithReportCaption(dialog, s->instance, kInvalidSortMessage);
            SendMessageW(keys.window, LXM_SCROLLTOROW, 0, row);
            SetFocus(keys.window);
            return false;
        }
        // The parsed list served only as a test. The text is what the dialog answers.
        FreeSortSpec(s->instance, check);
        // Every key ends with a blank, so the pieces can be joined without a test for the first or
        // the last one.
        result += key + u" " + direction + u" ";
    }
    // With no keys the answer is a single blank and not an empty text, so the result of an
    // accepted dialog is never empty.
    s->result = result.empty() ? u" " : result;
    return true;
}

bool InitDialog(HWND dialog, SortDialogState* s) {
    // Without a help file the Help button would have nothing to open.
    if (s->instance->helpFile == nullptr) {
        if (HWND help = GetDlgItem(dialog, kSortHelp)) ShowWindow(help, SW_HIDE);
    }
    // "Source Data" is a list of the crosstab dialog's kind.
    if (!s->sourceList.Create(dialog, kSortSourceList, s->instance, kCrosstabListObject, kDialogListReport,
                              RECT{6, 20, 100, 120}) ||
        !s->keysList.Create(dialog, kSortKeysList, s->instance, kSortKeysListObject, kDialogKeysListReport,
                            RECT{112, 20, 120, 120}, 1))
        return false;
    for (const std::u16string& name : s->sources) s->sourceList.Add(0, name);
    // The keys list on the button face.
    s->keysList.Modify(u"lorvantine.color=67108864");
    // Row 0 appends, so the keys keep the order of the table's sort list.
    for (const SortKeyText& key : s->keys) {
        char16_t direction[2] = {key.direction, 0};
        s->keysList.Add(0, key.expression, direction);
    }
    // Called once the keys are in the list, so the columns can be fitted to them.
    s->keysList.FitKeyColumns(s->pixelsPerInch);
    s->keysList.SizeMarker(s->pixelsPerInch);
    // The lists come first in the tab order (the source list has the
    // keyboard as the dialog opens), then the buttons.
    SetWindowPos(s->keysList.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Put on top after the keys list, and so ahead of it: the order of these two calls decides
    // which list comes first.
    SetWindowPos(s->sourceList.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    s->sourceList.TakeKeys(kSortAdd);
    s->keysList.TakeKeys(kSortRemove);
    shCenterDialog(dialog);
    return true;
}

// The state is null until WM_INITDIALOG has stored it and again after EndSort. Each message that
// uses it therefore tests the pointer first.
INT_PTR SortDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<SortDialogState*>(GetPropW(dialog, kStateProperty));
    switch (msg) {
    case WM_INITDIALOG:
        // The pointer ShowSortDialog passed to lvDialogBoxTemplate; the property makes it
        // available to all later messages.
        s = reinterpret_cast<SortDialogState*>(lParam);
        SetPropW(dialog, kStateProperty, s);
        // If a list could not be created the dialog ends with -1, which ShowSortDialog treats like
        // a cancel.
        if (!InitDialog(dialog, s)) EndSort(dialog, s, -1);
        return TRUE;
    case WM_COMMAND: {
        if (s == nullptr) return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        // The lists send their events as the notification code of WM_COMMAND. They have to be
        // handled before the BN_CLICKED test below, which turns away every other code.
        if ((id == kSortKeysList || id == kSortSourceList) && code == evClicked) {
            StartDrag(dialog, s, id);
            return TRUE;
        }
        if (id == kSortKeysList && code == evDoubleClicked) {
            EditKey(dialog, s);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        // When Collect refuses a key the message still counts as handled, and the dialog stays
        // open with the user's entries.
        if (id == IDOK) return Collect(dialog, s) ? EndSort(dialog, s, IDOK) : TRUE;
        if (id == IDCANCEL) return EndSort(dialog, s, IDCANCEL);
        if (id == kSortAdd) {
            AddCurrentSource(s);
            return TRUE;
        }
        if (id == kSortRemove) {
            RemoveCurrentKey(s);
            return TRUE;
        }
        if (id == kSortHelp) {
            ShowReportHelp(s->instance, s->instance->helpTypeIds[helpTopicSetSort]);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEMOVE:
        if (s != nullptr && s->dragging) {
            if (s->dragCursor != nullptr) SetCursor(s->dragCursor);
            int32_t row = 0, offset = 0;
            // The marker shows only where a drop would insert something; away from the keys list
            // it is hidden again.
            if (s->keysList.DropAt(DialogScreenPoint(dialog, lParam), s->pixelsPerInch, &row, &offset))
                s->keysList.ShowMarker(offset);
            else
                s->keysList.HideMarker();
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (s != nullptr && s->dragging) {
            Drop(s, DialogScreenPoint(dialog, lParam));
            return TRUE;
        }
        return FALSE;
    // Windows calls off the drag, for instance because another dialog opens. No key is changed,
    // and FALSE leaves the release of the capture to the default handling.
    case WM_CANCELMODE:
        if (s != nullptr && s->dragging) {
            s->dragging = false;
            s->keysList.HideMarker();
        }
        return FALSE;
    case WM_DESTROY:
        // After EndSort the state is already null here. This removes the property when the window
        // is destroyed in some other way.
        if (s != nullptr) RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

// Rectangles as x, y, width, height in dialog units.
const lvDialogTemplate& SortDialogTemplate() {
    // Built at the first call and shared by the later ones. The two lists are not items of the
    // template: InitDialog creates them in the space kept free under the labels.
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Specify Sort Columns";
        // The hints run on past the keys list, to the buttons.
        t.rect = RECT{0, 0, 330, 150};
        t.AddItem(u"STATIC", u"Source Data", -1, 0, RECT{6, 8, 100, 8});
        // Each hint as high as a line of its font, descenders included.
        t.AddItem(u"STATIC", u"1) Drag and Drop items.", kSortHint1, 0, RECT{112, 2, 164, 9});
        t.AddItem(u"STATIC", u"2) Double-click column to edit expression.", kSortHint2, 0, RECT{112, 11, 164, 9});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{280, 6, 44, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{280, 24, 44, 14});
        t.AddItem(u"BUTTON", u"&Help", kSortHelp, BS_PUSHBUTTON | WS_TABSTOP, RECT{280, 42, 44, 14});
        t.AddItem(u"BUTTON", u"&Add", kSortAdd, BS_PUSHBUTTON | WS_TABSTOP, RECT{280, 66, 44, 14});
        t.AddItem(u"BUTTON", u"&Remove", kSortRemove, BS_PUSHBUTTON | WS_TABSTOP, RECT{280, 84, 44, 14});
        return t;
    }();
    return tpl;
}

}  // namespace

std::optional<std::u16string> ShowSortDialog(LXInstance* instance) {
    // Where the instance or its host does not allow prompts, the answer is the same as for a
    // cancelled dialog.
    if (instance == nullptr || instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0))
        return std::nullopt;
    LXCursor wait;
    SortDialogState state;
    state.instance = instance;
    state.keys = KeysOf(instance);
    state.sources = SourcesOf(instance);
    state.pixelsPerInch = ScreenPixelsPerInch();
    // May be null when the cursor cannot be loaded; the drag then goes on with the cursor as it
    // is.
    state.dragCursor = LoadCursorW(lxModuleHandle(), reinterpret_cast<LPCWSTR>(uintptr_t(17)));
    // The owner is the top-level window around the report, so that the whole window is blocked and
    // not just the report's own part. A report without a window gives a dialog without an owner.
    HWND owner = instance->window != nullptr && IsWindow(instance->window) ? GetAncestor(instance->window, GA_ROOT)
                                                                            : nullptr;
    // Only an owner that was enabled is disabled and enabled again afterwards. One that something
    // else had disabled stays that way.
    bool enabled = owner != nullptr && IsWindowEnabled(owner);
    if (enabled) EnableWindow(owner, FALSE);
    INT_PTR answer = lvDialogBoxTemplate(SortDialogTemplate(), owner, SortDialogProc,
                                         reinterpret_cast<LPARAM>(&state), kSortDialogId);
    if (enabled) EnableWindow(owner, TRUE);
    // The lists are destroyed on every outcome, including a dialog that failed to open fully.
    state.sourceList.Destroy();
    state.keysList.Destroy();
    // Cancel, the -1 of a failed start and any other answer all end here; the result is used only
    // after Collect has filled it.
    if (answer != IDOK) return std::nullopt;
    return state.result;
}
