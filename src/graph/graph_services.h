// Services of the business graph engine that the host boundary calls on.
#pragma once

#include "platform/win/types.h"

// Registers the graph window class "QVGraph"; 1 registered, 0 not.
int RegisterGraphWindowClass(HINSTANCE module);
// True once the graph window class is registered.
bool IsGraphClassRegistered();
