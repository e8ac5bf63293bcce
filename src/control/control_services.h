// Services of the control window and interaction that the host boundary
// and the report root call on: the window procedures of the library's
// classes, the control window object, the root's run-time service
// objects, the pressed button's look and the in-place editor's text. The
// rich-text procedure behaves as a plain window until that window is built.
#pragma once

#include <string>

#include "platform/win/types.h"

struct LXInstance;
class LXLorvantineCtrl;
class LXLorvantine;

// "qvlxnet105": the report control window (control/report_window.h).
LRESULT ReportWindowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "qvlxlbnet105": the drop-down list popup.
LRESULT ListPopupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "qvlxstnet105": the static child.
LRESULT StaticChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "QVRTC105LX": the rich-text report window, served by the rich-text
// control module (control/richtext_window.cpp).
LRESULT RichTextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Tells the report's rich-text window (when it has one) about each computed
// field in the order of the definition (message 3095 with its name,
// expression and display format texts).
void AnnounceRichTextFields(LXInstance* instance);

// Creates the control window object over a window and an instance and keeps
// it as the instance's control object; null when it cannot be made.
LXLorvantineCtrl* CreateControlObject(HWND window, LXInstance* instance);
// Deletes a control window object (null: nothing).
void DestroyControlObject(LXLorvantineCtrl* ctrl);

// The report root's run-time service objects of the control window (the
// scroll manager): made when missing; 1 when they all exist afterwards.
int CreateControlRuntimeObjects(LXLorvantine* root);
// Deletes them (the root's destruction).
void DestroyControlRuntimeObjects(LXLorvantine* root);

// The report window's pressed button is held down with the pointer over it
// (its input state); false for a report without a window.
bool ReportButtonHeldDown(LXInstance* instance);

// The in-place editor's text, shown or as the value it stands for; false
// when the report has no editor (the instance services' editorText).
bool ReportEditorText(LXInstance* instance, bool asValue, std::u16string* text, bool* isNull);
// Replaces the editor's text and marks it changed; false without an editor.
bool PutReportEditorText(LXInstance* instance, const char16_t* text);
