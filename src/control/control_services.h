// Services of the control window and interaction that the host boundary
// calls on: the window procedures of the library's classes and the control
// window object. Until the control window is built the procedures behave as
// plain windows and the object cannot be made.
#pragma once

#include "platform/win/types.h"

struct LXInstance;
class LXLorvantineCtrl;

// "qvlxnet105": binds the LXInstance given as creation parameter.
LRESULT ReportWindowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "qvlxlbnet105": the drop-down list popup.
LRESULT ListPopupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "qvlxstnet105": the static child.
LRESULT StaticChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "QVRTC105LX": hands the creation to the rich-text control module.
LRESULT RichTextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the control window object over a window and an instance and keeps
// it as the instance's control object; null when it cannot be made.
LXLorvantineCtrl* CreateControlObject(HWND window, LXInstance* instance);
// Deletes a control window object (null: nothing).
void DestroyControlObject(LXLorvantineCtrl* ctrl);
