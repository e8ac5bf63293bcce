// The report window's keyboard handlers: the keys that navigate, step a
// radio-button item or restore the editor's text, the characters that go
// on to the in-place editor, toggle a check box or count as a click on the
// current row, and the accelerators that move the focus to a column or
// press a button.
#include "control/report_input.h"

#include <string>

#include "control/input_state.h"
#include "control/report_window.h"
#include "control/root_forwarders.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "platform/shr/code_table_text.h"
#include "data/eval_row_scope.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "objects/button.h"
#include "objects/column.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "styles/tree_entries.h"

namespace {

constexpr int kMoveShowRow = 11;                 // scrolls a row into view
constexpr UINT kEditorTypedKey = 1280;           // the editor's message for a key typed on the report
constexpr uint32_t kListAllowsTyping = 0x40000000;
constexpr uint32_t kReportAllowsTyping = 0x80000000;

bool KeyDown(int key) {
    return GetKeyState(key) < 0;
}

uint32_t StyleOf(const ColumnDefinition* column) {
    return column != nullptr ? column->editStyle & colStyleMask : 0;
}

bool AllowsTyping(const ColumnDefinition* column) {
    switch (StyleOf(column)) {
    case colStyleEdit:
    case colStyleEditMask:
    case colStyleInkEdit: return true;
    case colStyleDdlb: return (column->editStyle & kListAllowsTyping) != 0;
    case colStyleDdlx: return (column->editStyle & kReportAllowsTyping) != 0;
    default: return false;
    }
}

void ShowCurrentRow(LXInstance* in) {
    TableData* table = in->tableData;
    if (table != nullptr && table->currentRow >= 0) {
        CurrentReportWorkers().MoveAction(in, kMoveShowRow, table->currentRow + 1);
    }
}

// The character goes on to the editor as if typed there, its selection
// kept across the scroll that shows the row.
void HandToEditor(LXInstance* in, char16_t character, LPARAM data) {
    HWND editor = CurrentReportWorkers().GetEditWindow(in);
    if (editor == nullptr) {
        ShowCurrentRow(in);
        return;
    }
    DWORD start = 0, end = 0;
    SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    ShowCurrentRow(in);
    // Typing brings back the editor that Escape left.
    if (IsWindowVisible(editor) && GetFocus() != editor) SetFocus(editor);
    SendMessageW(editor, EM_SETSEL, start, LPARAM(end));
    SendMessageW(editor, EM_SCROLLCARET, 0, 0);
    WPARAM folded = text16::ToUpper(character);
    SendMessageW(editor, kEditorTypedKey, folded, data);
    SendMessageW(editor, WM_CHAR, character, data);
    SendMessageW(editor, WM_KEYUP, folded, LPARAM(uint32_t(data) ^ 0x80000000u));
}

// A radio-button item steps to the previous or next value.
bool StepRadio(LXInstance* in, bool next) {
    if (StyleOf(CurrentColumnObject(in)) != colStyleRadioButtons) return false;
    RootRadioButtonsInput(in, next ? -2 : -1, next ? -2 : -1);
    return true;
}

bool Marks(const char16_t* text, char16_t folded) {
    char16_t marked = MarkedAccelerator(text);
    return marked != 0 && text16::ToLower(marked) == folded;
}

// A tab column that the character marks, with the radio value it marks
// (-1 for none).
ColumnDefinition* MarkedColumn(LXInstance* in, char16_t folded, int* value) {
    TableData* table = in->tableData;
    *value = -1;
    for (int16_t i = 0; table->tabObjects != nullptr && i < table->tabObjectCount; ++i) {
        GobDefinition* object = table->tabObjects[i];
        if (object == nullptr || object->kind != gobColumn) continue;
        auto* column = static_cast<ColumnDefinition*>(object);
        if (column->accelerator != 0 && text16::ToLower(char16_t(column->accelerator)) == folded) return column;
        if (StyleOf(column) == colStyleRadioButtons && column->column > 0 && column->column < table->slotCount) {
            const char16_t* values = table->columns[column->column].values;
            if (values == nullptr) continue;
            int k = 0;
            for (const CodeTablePair& pair : ParseCodeTableText(values)) {
                if (Marks(pair.display.c_str(), folded)) {
                    *value = k;
                    return column;
                }
                ++k;
            }
        }
        if (StyleOf(column) == colStyleCheckbox && column->styleSettings != nullptr &&
            Marks(static_cast<CheckboxSettings*>(column->styleSettings)->text, folded)) {
            return column;
        }
    }
    return nullptr;
}

// A button of any band whose text marks the character.
ButtonDefinition* MarkedButton(LXInstance* in, char16_t folded) {
    BandDefinition* bands[] = {in->headerBands, in->detailBand, in->summaryBand, in->footerBand,
                               in->foregroundBand, in->backgroundBand};
    EvalRowScope scope(in, in->tableData->currentRow);
    for (BandDefinition* first : bands) {
        // Header bands follow one another; the others stand alone.
        for (BandDefinition* band = first; band != nullptr; band = first == in->headerBands ? band->next : nullptr) {
            for (GobDefinition* object = band->firstGob; object != nullptr; object = object->next) {
                if (object->kind != gobButton) continue;
                auto* button = static_cast<ButtonDefinition*>(object);
                if (button->text != nullptr && Marks(EvalAttrString(in, button->text), folded)) return button;
            }
        }
    }
    return nullptr;
}

}  // namespace

char16_t MarkedAccelerator(const char16_t* text) {
    char16_t marked = 0;
    for (const char16_t* p = text; p != nullptr && *p != 0; ++p) {
        if (*p != u'&') continue;
        if (p[1] == u'&') {
            ++p;  // a literal "&"
        } else if (p[1] != 0) {
            marked = p[1];
        }
    }
    return marked;
}

int FocusColumnByAccelerator(LXInstance* in, char16_t character) {
    if (character == 0 || in->tableData == nullptr || PrimaryRowCount(in) == 0) return 0;
    TableData* table = in->tableData;
    char16_t folded = text16::ToLower(character);
    int value = -1;
    if (ColumnDefinition* column = MarkedColumn(in, folded, &value)) {
        CurrentReportWorkers().MoveAction(in, lxMoveToColumn, column->column);
        in->SetFlag2(lxState2SwallowSysCommand, true);
        if (table->currentColumn == column->column) {
            if (StyleOf(column) == colStyleCheckbox) RootCheckBoxInput(in, -1, -1);
            if (StyleOf(column) == colStyleRadioButtons && value >= 0) RootRadioButtonsInput(in, -3, value);
        }
        return 1;
    }
    if (ButtonDefinition* button = MarkedButton(in, folded)) {
        in->pressedButton = button;
        in->pressedButtonRow = table->currentRow;
        CurrentReportWorkers().RunButtonAction(in, button, table->currentRow);
        return 1;
    }
    return 0;
}

// A plain arrow key moves through the nodes of a tree with a current node.
static bool TreeKey(LXInstance* in, WPARAM key) {
    if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return false;
    TreeArrow arrow = key == VK_UP ? TreeArrow::up : key == VK_DOWN ? TreeArrow::down
                      : key == VK_LEFT ? TreeArrow::left : TreeArrow::right;
    return TreeArrowKey(in, arrow);
}

LRESULT ReportKeyDown(LXInstance* in, WPARAM key) {
    ReportWorkers& workers = CurrentReportWorkers();
    auto navigate = [&]() {
        return workers.NavigationKey(in, key, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL), KeyDown(VK_MENU));
    };
    switch (key) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME: return navigate();
    case VK_RETURN:
        if (IsEventEnabled(in, evEnterKey) && NotifyOwner(in, evEnterKey) != 0) return 1;
        return navigate();
    case VK_LEFT:
    case VK_RIGHT:
        if (TreeKey(in, key)) return 0;
        if (StepRadio(in, key == VK_RIGHT)) return 0;
        return navigate();
    case VK_UP:
    case VK_DOWN:
        if (TreeKey(in, key)) return 0;
        if (PrimaryRowCount(in) == 1 && StepRadio(in, key == VK_DOWN)) return 0;
        return navigate();
    case VK_ESCAPE:
        if (in->window != nullptr) SendReportMessage(in->window, LXM_REFRESHEDITTEXT, 0, 0);
        return 0;
    default: return 0;
    }
}

LRESULT ReportChar(LXInstance* in, WPARAM wParam, LPARAM data) {
    const auto character = char16_t(wParam);
    TableData* table = in->tableData;
    ColumnDefinition* column = CurrentColumnObject(in);
    const bool hasItem = column != nullptr && table->currentRow >= 0;
    auto accelerators = [&]() {
        int taken = FocusColumnByAccelerator(in, character);
        in->SetFlag2(lxState2SwallowSysCommand, false);
        return LRESULT(taken);
    };
    if (hasItem && InputStateOf(in).keepFocusOnReport && character != u'\t') {
        uint32_t style = StyleOf(column);
        bool wantsEnter = (column->columnFlags & colFlagMultiline) != 0;
        if (AllowsTyping(column) && (character != u'\r' || wantsEnter)) {
            HandToEditor(in, character, data);
            return 1;
        }
        if (style == colStyleDdlb || style == colStyleDdlx) {
            HandToEditor(in, character, data);
            return 1;
        }
        // A space on an item of a report of several rows across leaves the
        // focus where it is; it acts on the current item below.
        if (character != u' ' || RowsAcrossOf(in) <= 1) ShowCurrentRow(in);
        if (character != u' ') return accelerators();
    } else if (character != u' ') {
        return accelerators();
    }
    if (character != u' ') return 0;
    if (hasItem) {
        if (StyleOf(column) == colStyleCheckbox) RootCheckBoxInput(in, -1, -1);
        return 0;
    }
    // Without a current item the space is a click on the current row.
    if (table == nullptr || table->currentRow < 0) return 0;
    in->clickedRow = table->currentRow + 1;
    if (IsEventEnabled(in, evClicked)) {
        intptr_t row = in->clickedRow <= PrimaryRowCount(in) ? in->clickedRow : 0;
        SetEventArgs(in, {0, 0, row, EventObjectName(in, nullptr)});
        NotifyOwner(in, evClicked);
    }
    ResetClickState(in);
    return 0;
}
