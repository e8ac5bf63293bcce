// The report control window: its creation styles and private messages, the
// control object bound to each report window, and the ways the engine
// reaches a report window (SendReportMessage, GetControlObject).
//
// The window keeps its LXInstance in window long 0; the instance keeps the
// window handle and the control object. The class procedure
// (ReportWindowClassProc, control_services.h) arms the instance's recovery
// for every message, so that a host that destroys the report inside a
// notification makes that message answer -1 with nothing touched afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "control/input_state.h"
#include "core/object_timers.h"
#include "core/window_codes.h"
#include "platform/win/types.h"

struct LXInstance;
struct CREATESTRUCTW;
struct GobDefinition;
class LXLorvantine;
class ScrollManager;

// The record of WM_GETMINMAXINFO (the system's layout).
struct lxMinMaxInfo {
    POINT reserved;
    POINT maxSize;
    POINT maxPosition;
    POINT minTrackSize;
    POINT maxTrackSize;
};

// The save-as request of message 1305.
struct SaveAsRequest {
    char16_t fileName[256];  // empty: the save-as dialog asks
    int32_t type;
    int32_t encoding;
};

// The base of the engine's child-window objects.
class LXCtrl {
public:
    LXCtrl() = default;
    virtual ~LXCtrl() = default;
    LXCtrl(const LXCtrl&) = delete;
    LXCtrl& operator=(const LXCtrl&) = delete;

    virtual LRESULT OnCreate(HWND window, CREATESTRUCTW* create) = 0;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HWND window = nullptr;
};

// The control object of a report window.
class LXLorvantineCtrl final : public LXCtrl {
public:
    // Binds or loads the instance and sets up its run time: 0, or the
    // default procedure's answer to WM_CREATE when no instance can be bound.
    LRESULT OnCreate(HWND window, CREATESTRUCTW* create) override;
    // The window procedure proper (report_messages.cpp).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Binds without the window-class path (the rich-text window): handle,
    // instance, root and scroll manager, table link and missing buffers.
    void BindInstance(HWND window, LXInstance* instance);
    // 1 when the window's top-level ancestor belongs to the dialog editor.
    int IsInDialogEditor() const;

    LXInstance* instance = nullptr;
    LXLorvantine* root = nullptr;
    ScrollManager* scrollManager = nullptr;
    bool loadedByName = false;
    ReportInputState input;  // press, click and drag state between input messages

private:
    void Bind(HWND window, LXInstance* instance);
    void EnsureBuffers();
    void SetUpRuntime(uint32_t style);
    LRESULT OnPrivateMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnStandardMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(UINT_PTR id);
    LRESULT OnSize(WPARAM type, int width, int height);
    LRESULT OnSetRedraw(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaint();
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
};

// Sends a private message the engine's way: a direct call of the report
// class procedure (no queue, no hooks), or SendMessage for a rich-text
// report.
LRESULT SendReportMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The control object of an instance: 1 and the object, or 0 and null.
int GetControlObject(LXInstance* instance, LXLorvantineCtrl** ctrl);
// Creates or destroys the split-pane children of a report window as its
// creation style asks.
void CreateSplitScrollBars(LXInstance* instance);
// The run-time tear-down of WM_DESTROY: the report's data run time, its
// timers and child windows, the screen renderer, window long 0 and the
// window properties. The instance itself stays: the host destroys it.
void TearDownWindowRuntime(LXInstance* instance);
// The system font's cell and the screen's resolution into the report (as
// the current and the screen values).
void ReadReportScreenMetrics(LXInstance* instance);
// Splits a window text "library(object)" into the library file to load and
// the object name: "lxo" and "typ" are aliases, the engine's own file name
// becomes its full path. False for an empty library.
bool ParseReportWindowText(const char16_t* text, std::u16string* library, std::u16string* object);
// The engine module's full path and file name (computed once per process).
const std::u16string& EngineModulePath();
const std::u16string& EngineModuleFileName();
