// The windows of a report instance and its end: the report control window,
// the rich-text report window, the windowless set-up, and lxDestroyInstance.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;

// The system's window creation parameters with the instance in place of the
// creation parameter; className and module are ignored. The new window, or
// null (no instance, windowless set-up, or creation failed).
HWND lxCreateControlWindow(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE module, LXInstance* instance);
HWND lxCreateControlWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                             int y, int width, int height, HWND parent, HMENU menu, HINSTANCE module,
                             LXInstance* instance);
// The window of a rich-text report (presentation style 7); null when the
// report asks for no prompts or the rich-text control module is absent.
HWND CreateRichTextControlWindow(LPCWSTR windowName, DWORD exStyle, int useExStyle, LPCWSTR windowName2,
                                 DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                                 LXInstance* instance);
// Destroys an instance with its pool: 0 for null, else 1.
int lxDestroyInstance(LXInstance* instance);
