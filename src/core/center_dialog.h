// Placing dialogs of the engine on the screen.
#pragma once

#include "platform/win/types.h"

// Centres the dialog over its owner window when the owner is visible and not
// minimised, else over the screen's work area; the dialog is then moved
// inside the work area where it would stick out. FALSE for a handle that is
// no window.
BOOL shCenterDialog(HWND dialog);
