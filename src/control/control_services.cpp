#include "control/control_services.h"

#include <new>

#include "control/edit_windows.h"
#include "control/report_input.h"
#include "control/report_window.h"
#include "control/scroll_manager.h"
#include "core/instance.h"
#include "definition/lorvantine.h"
#include "paint/edit_styles.h"
#include "paint/print_manager.h"
#include "platform/win/message.h"

// ReportWindowClassProc is in report_window.cpp.

LRESULT ListPopupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT StaticChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT RichTextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LXLorvantineCtrl* CreateControlObject(HWND window, LXInstance* instance) {
    if (instance == nullptr) {
        return nullptr;
    }
    auto* ctrl = new (std::nothrow) LXLorvantineCtrl;
    if (ctrl != nullptr) {
        ctrl->BindInstance(window, instance);
    }
    return ctrl;
}

void DestroyControlObject(LXLorvantineCtrl* ctrl) {
    delete ctrl;
}

int CreateControlRuntimeObjects(LXLorvantine* root) {
    if (root == nullptr) {
        return 0;
    }
    if (root->scrollManager == nullptr) {
        root->scrollManager = new (std::nothrow) ScrollManager(root->instance);
    }
    if (root->editManager1 == nullptr) root->editManager1 = new (std::nothrow) EditManager(root->instance);
    if (root->printManager == nullptr) root->printManager = new (std::nothrow) PrintManager(root->instance);
    // The presenters of the edit styles the report draws itself.
    if (root->checkBoxStyle == nullptr) root->checkBoxStyle = new (std::nothrow) CheckBoxStyle(root);
    if (root->radioButtonStyle == nullptr) root->radioButtonStyle = new (std::nothrow) RadioButtonStyle(root);
    if (root->dropDownStyle == nullptr) root->dropDownStyle = new (std::nothrow) DropDownStyle(root);
    return root->scrollManager != nullptr && root->editManager1 != nullptr && root->printManager != nullptr && root->checkBoxStyle != nullptr && root->radioButtonStyle != nullptr &&
                   root->dropDownStyle != nullptr
               ? 1
               : 0;
}

void DestroyControlRuntimeObjects(LXLorvantine* root) {
    if (root == nullptr) {
        return;
    }
    delete root->scrollManager;
    root->scrollManager = nullptr;
    delete root->editManager1;
    root->editManager1 = nullptr;
    delete root->printManager;
    root->printManager = nullptr;
    delete root->checkBoxStyle;
    root->checkBoxStyle = nullptr;
    delete root->radioButtonStyle;
    root->radioButtonStyle = nullptr;
    delete root->dropDownStyle;
    root->dropDownStyle = nullptr;
}

bool ReportButtonHeldDown(LXInstance* instance) {
    return instance != nullptr && instance->ctrl != nullptr && InputStateOf(instance).pressedLook;
}
