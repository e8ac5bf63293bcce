/*
 * Creates and deletes the control window object and the service objects hanging off the report
 * root, and gives access to the pressed-button look and the in-place editor's text. The root owns
 * its service objects: the create function fills empty slots and the destroy function empties them
 * all. The two text functions reach the editor window through the report's edit manager and refuse
 * when either is absent.
 */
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
#include "platform/win/window.h"

// ReportWindowClassProc is in report_window.cpp, ListPopupWindowProc in
// list_popup.cpp, StaticChildWindowProc in static_child.cpp and
// RichTextWindowProc in richtext_window.cpp.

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
    // Only deletes: the holder must clear its own pointer, as lxDestroyInstance does with the
    // instance's.
    delete ctrl;
}

int CreateControlRuntimeObjects(LXLorvantine* root) {
    if (root == nullptr) {
        return 0;
    }
    // Each object is made only if its slot is empty, so a call after a partial failure makes just
    // what is lacking. A failure gives 0 but keeps the objects that were made.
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
    // Each slot is cleared after its delete, so a second call does nothing and the objects can be
    // made again.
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
    // The input state is read only once a control object is known to exist.
    return instance != nullptr && instance->ctrl != nullptr && InputStateOf(instance).pressedLook;
}

bool ReportEditorText(LXInstance* instance, bool asValue, std::u16string* text, bool* isNull) {
    EditManager* editors = EditManagerOf(instance);
    HWND editor = editors != nullptr ? editors->CurrentEditor() : nullptr;
    // The handle may outlive its window, hence the IsWindow test. On false neither output has been
    // written.
    if (editor == nullptr || !IsWindow(editor)) return false;
    *isNull = false;
    if (!asValue) {
        const int n = GetWindowTextLengthW(editor);
        // One unit more than the length, for the terminator: "abc" gives n = 3, a buffer of 4 and
        // a final size of 3. The resize below holds the count between 0 and n in case the text
        // changed between the calls.
        text->assign(size_t(n) + 1, u'\0');
        const int got = GetWindowTextW(editor, text->data(), n + 1);
        text->resize(size_t(got < 0 ? 0 : got > n ? n : got));
        return true;
    }
    // A missing value is reported as null with empty text; the shown-text path above never reports
    // null.
    std::optional<std::u16string> value = editors->GetText();
    *isNull = !value.has_value();
    *text = value.value_or(u"");
    return true;
}

bool PutReportEditorText(LXInstance* instance, const char16_t* text) {
    EditManager* editors = EditManagerOf(instance);
    HWND editor = editors != nullptr ? editors->CurrentEditor() : nullptr;
    // A null text is refused, while an empty one is accepted and clears the editor.
    if (editor == nullptr || !IsWindow(editor) || text == nullptr) return false;
    SetWindowTextW(editor, text);
    instance->SetFlag2(lxState2EditChanged, true);
    return true;
}
