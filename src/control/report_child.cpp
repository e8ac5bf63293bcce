// What the report window does for its child controls: the notifications
// that the in-place editor and the nested and drop-down child reports send
// it (WM_COMMAND), and the colours it gives the editor, its list and the
// size box (WM_CTLCOLOR*).
#include "control/report_input.h"

#include <string>

#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "control/input_state.h"
#include "control/popup_windows.h"
#include "core/instance.h"
#include "core/library.h"
#include "core/report_workers.h"
#include "core/units.h"
#include "core/window_codes.h"
#include "data/eval_row_scope.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr int kFirstColumnControlId = 10;  // a column's controls: its index + 10
constexpr int kQueryEditId = 7;
constexpr int kQueryListId = 9;
constexpr uint16_t kEditChanged = 0x300;  // EN_CHANGE
constexpr int kMovePastTop = 3;
constexpr int kMovePastBottom = 4;
constexpr uint32_t kTransparentBit = 0x20000000;
constexpr int kEditorTextCapacity = 512;

bool IsEditorClass(HWND control) {
    char16_t name[32] = {};
    if (control == nullptr || GetClassNameW(control, name, 32) <= 0) return false;
    std::u16string_view n(name);
    return n == u"edit" || n == u"Edit" || n == u"EDIT" || n == u"QVEDIT105" || n == u"INKTEXTBOX";
}

// The editor's text changed: the change is kept, and the host hears of it
// with the row, the column's name, the text and the column number.
LRESULT EditorChanged(LXInstance* in, HWND editor) {
    if (InputStateOf(in).suppressEditChanges) return 0;
    in->SetFlag2(lxState2EditChanged, true);
    ColumnDefinition* column = CurrentColumnObject(in);
    if (column == nullptr || !IsEventEnabled(in, evEditChanged)) return 0;
    char16_t text[kEditorTextCapacity] = {};
    GetWindowTextW(editor, text, kEditorTextCapacity);
    intptr_t name = EventObjectName(in, column);
    // The event carries one text of its own: the name; the editor's text
    // stays in this frame while the event runs.
    SetEventArgs(in, {in->tableData->currentRow + 1, name, reinterpret_cast<intptr_t>(text), column->column});
    return NotifyOwner(in, evEditChanged);
}

// The value picked in a drop-down popup becomes the editor's text, which
// is then accepted (posted, so that the popup's own message ends first).
LRESULT PickedFromPopup(LXInstance* in, HWND popup, bool childReport) {
    EditManager* editors = EditManagerOf(in);
    HWND editor = editors != nullptr ? editors->CurrentEditor() : nullptr;
    if (editor == nullptr || popup == nullptr) return 0;
    std::u16string text;
    if (childReport) {
        const ColumnDefinition* column = CurrentColumnObject(in);
        LXInstance* child = DropDownChildOf(in, column);
        if (child == nullptr || child->window != popup || child->tableData == nullptr || child->tableData->currentRow < 0)
            return 0;
        std::optional<std::u16string> shown = DropDownDisplayOfRow(in, column, child->tableData->currentRow + 1);
        if (!shown.has_value()) return 0;
        text = *shown;
    } else {
        char16_t buffer[kEditorTextCapacity] = {};
        if (SendMessageW(popup, lbmGetSelectedText, kEditorTextCapacity, reinterpret_cast<LPARAM>(buffer)) < 0) return 0;
        text = buffer;
    }
    in->SetFlag2(lxState2EditChanged, true);
    SetEditorTextAsEngine(in, editor, text);
    PostMessageW(in->window, LXM_ACCEPTTEXT, 0, 0);
    return 0;
}

}  // namespace

COLORREF EditorColorToRGB(uint32_t color) {
    if ((color & 0x40000000) != 0) return GetSysColor(COLOR_WINDOW);
    if ((color & 0x2000000) != 0) return GetSysColor(COLOR_WINDOWTEXT);
    if ((color & 0x10000000) != 0) return GetSysColor(COLOR_APPWORKSPACE);
    if ((color & 0x4000000) != 0) return GetSysColor(COLOR_BTNFACE);
    if ((color & 0x8000000) != 0) {
        uint32_t index = color & 0xFFFFFF;
        if (index < 128) return GetSysColor(int(index));
        switch (index) {
        case 128: return 0xFF0000;  // blue
        case 129: return 0x0000FF;  // red
        case 130:
        case 131: return 0x800080;  // purple
        default: return 0xFFFFFF;
        }
    }
    return color & 0xFFFFFF;
}

LRESULT ReportChildCommand(LXInstance* in, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(uintptr_t(wParam));
    const uint16_t code = HIWORD(uintptr_t(wParam));
    const bool queryControl = in->Flag2(lxFlag2QueryMode) && (id == kQueryEditId || id == kQueryListId);
    if (id < kFirstColumnControlId && !queryControl) return 0;
    auto* child = reinterpret_cast<HWND>(lParam);
    switch (code) {
    case kEditChanged: return IsEditorClass(child) ? EditorChanged(in, child) : 0;
    case listPicked:
    case childReportPicked: return PickedFromPopup(in, child, code == childReportPicked);
    case evNavigatePastTop:
    case evNavigatePastBottom: {
        int moved = CurrentReportWorkers().MoveAction(in, code == evNavigatePastTop ? kMovePastTop : kMovePastBottom, 0);
        bool rows = in->tableData != nullptr && PrimaryRowCount(in) > 0;
        if ((moved <= 0 || !rows) && IsEventEnabled(in, evNavigatePastEnd)) {
            NotifyOwner(in, evNavigatePastEnd);
            return 1;
        }
        return 0;
    }
    default: return 0;
    }
}

HBRUSH ReportControlColour(LXInstance* in, int kind, HDC dc) {
    if (kind == 6) {
        // The size box: the scroll bars' colour, one brush for the process.
        COLORREF colour = GetSysColor(COLOR_SCROLLBAR);
        SetTextColor(dc, colour);
        SetBkColor(dc, colour);
        HBRUSH brush = lxScrollBarBrush();
        if (brush == nullptr) {
            brush = CreateSolidBrush(colour);
            lxSetScrollBarBrush(brush);
        }
        return brush;
    }
    ColumnDefinition* column = CurrentColumnObject(in);
    if (column == nullptr) return nullptr;
    // The editor and its list take the brush of the column's slot, kept in
    // the row's colour by the edit manager.
    EditManager* editors = EditManagerOf(in);
    EditSlot* slot = editors != nullptr ? editors->SlotOf(column) : nullptr;
    HBRUSH slotBrush = slot != nullptr ? slot->brush : nullptr;
    if (kind == 2 && slotBrush != nullptr) return slotBrush;
    ReportInputState& state = InputStateOf(in);
    if (kind == 1) {
        EvalRowScope scope(in, in->tableData->currentRow);
        uint32_t text = column->color != nullptr ? uint32_t(EvalAttrLong(in, column->color)) : 0;
        uint32_t back = in->backgroundColor;
        bool opaque = column->background.mode == nullptr || EvalAttrLong(in, column->background.mode) != 1;
        if (opaque && column->background.color != nullptr) {
            uint32_t own = uint32_t(EvalAttrLong(in, column->background.color));
            if ((own & kTransparentBit) == 0) back = own;
        }
        COLORREF fill = EditorColorToRGB(back);
        SetTextColor(dc, EditorColorToRGB(text));
        SetBkColor(dc, fill);
        if (slotBrush != nullptr) return slotBrush;
        if (state.editorBrush == nullptr || state.editorBrushColour != fill) {
            if (state.editorBrush != nullptr) DeleteObject(state.editorBrush);
            state.editorBrush = CreateSolidBrush(fill);
            state.editorBrushColour = fill;
        }
    }
    return state.editorBrush;
}
