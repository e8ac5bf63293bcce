// The child report of a drop-down report column: loaded once per column
// slot by its object name, linked to the report as its child, shown in a
// popup report window owned by the report's window, and ended with the
// slot. Rows come later, through the report's own connection
// (RetrieveDropDownChildren).
#include "control/dropdown_helper.h"

#include "control/control_window.h"
#include "control/edit_windows.h"
#include "control/popup_windows.h"
#include "core/diagnostic_warning.h"
#include "core/instance.h"
#include "core/instance_children.h"
#include "core/instance_registry.h"
#include "core/report_folders.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/column.h"
#include "platform/shr/text16.h"
#include "platform/win/window.h"
#include "styles/nested_child.h"

namespace {

constexpr char16_t kOwnerProperty[] = u"lxprop";
// A drop-down child scrolls while its thumb is dragged.
constexpr DWORD kChildCreationStyle = LXS_DROPDOWNCHILD | LXS_THUMBTRACK;

// Says which drop-down report was not found, for which column: without it
// the column shows its own values and opens nothing.
void WarnNotFound(LXInstance* in, const ColumnDefinition* column, const char16_t* name) {
    const TableData* table = in->tableData;
    const char16_t* columnName = column->name;
    if (table != nullptr && column->column >= 1 && column->column < table->slotCount &&
        table->columns[column->column].name != nullptr)
        columnName = table->columns[column->column].name;
    const std::u16string report(name);
    SendDiagnosticWarning(u"the drop-down report '" + report + u"' of column '" +
                          std::u16string(columnName != nullptr ? columnName : u"") +
                          u"' cannot be found (no library of the report holds it and no report folder holds " +
                          report + u".lxs): the column shows its own values and opens no list");
}

}  // namespace

bool LoadDropDownChild(LXInstance* in, EditSlot* slot, const ColumnDefinition* column, DWORD popupStyle,
                       bool staticFace) {
    if (in == nullptr || slot == nullptr || column == nullptr) return false;
    if ((column->editStyle & colStyleMask) != colStyleDdlx || column->styleSettings == nullptr) return false;
    const auto* settings = static_cast<const DropDownReportSettings*>(column->styleSettings);
    const char16_t* name = settings->name;
    // Only an object name is looked up, and never one of the chain of
    // drop-down reports this report belongs to (it would open itself).
    if (name == nullptr || name[0] == 0 || IsAncestorReportName(in, name) != 0) return false;
    if (!IsPlainObjectName(name)) {
        WarnNotFound(in, column, name);
        return false;
    }
    // A report loaded from a saved-report file takes the child stored with
    // it (its rows come with the report's); otherwise the named report.
    LXInstance* child = ChildReportFromFile(in, name);
    if (child == nullptr) child = LoadNestedReport(in, name);
    if (child == nullptr) {
        WarnNotFound(in, column, name);
        return false;
    }
    const DWORD style = popupStyle | kChildCreationStyle;
    child->creationStyle = style;
    if (!SetReportName(child, text16::ToLower(name).c_str()) || !AddChildInstance(in, child)) {
        lxDestroyInstance(child);
        return false;
    }
    if (in->window == nullptr) {
        // A report without a window has a child without one.
        child->creationStyle |= LXS_WINDOWLESS;
        if (RunWindowlessSetup(child) == 0 || !IsLiveInstance(child)) {
            if (IsLiveInstance(child)) DestroyRuntime(child);
            return false;
        }
        slot->dropDownChild = child;
        slot->percentWidth = settings->percentWidth;
        return true;
    }
    HWND popup = lxCreateControlWindow(nullptr, u"", style, 0, 0, 0, 0, in->window, nullptr, nullptr, child);
    if (popup == nullptr || !IsLiveInstance(child)) {
        if (IsLiveInstance(child)) DestroyRuntime(child);
        return false;
    }
    // The child's events reach the report's window.
    SetPropW(popup, kOwnerProperty, in->window);
    slot->dropDownChild = child;
    slot->percentWidth = settings->percentWidth;
    if (staticFace && slot->editWindow != nullptr) {
        SendMessageW(slot->editWindow, stmSetList, reinterpret_cast<WPARAM>(popup), 1);
        if ((in->creationStyle & LXS_RIGHTTOLEFT) != 0) SendMessageW(slot->editWindow, stmSetRightToLeft, 0, 1);
    }
    return true;
}

void DestroyDropDownChild(EditSlot* slot) {
    LXInstance* child = slot != nullptr ? slot->dropDownChild : nullptr;
    if (slot != nullptr) slot->dropDownChild = nullptr;
    if (child == nullptr || !IsLiveInstance(child)) return;
    HWND popup = child->window;
    if (popup != nullptr && IsWindow(popup)) DestroyWindow(popup);
    if (IsLiveInstance(child)) DestroyRuntime(child);
}

std::vector<DropDownColumn> DropDownColumnsOf(LXInstance* in) {
    std::vector<DropDownColumn> columns;
    if (in == nullptr || in->detailBand == nullptr) return columns;
    for (GobDefinition* object = in->detailBand->firstGob; object != nullptr; object = object->next) {
        if (object->kind != gobColumn) continue;
        const auto* column = static_cast<const ColumnDefinition*>(object);
        LXInstance* child = DropDownChildOf(in, column);
        if (child == nullptr) continue;
        const auto* settings = static_cast<const DropDownReportSettings*>(column->styleSettings);
        columns.push_back({column, settings->name != nullptr ? settings->name : u"", child});
    }
    return columns;
}

LXInstance* DropDownChildNamed(LXInstance* in, std::u16string_view name) {
    if (name.empty()) return nullptr;
    // Object names are kept in lower case.
    const std::u16string wanted = text16::ToLower(name);
    for (const DropDownColumn& entry : DropDownColumnsOf(in)) {
        if (entry.column->name != nullptr && entry.column->name == wanted) return entry.child;
    }
    return nullptr;
}
