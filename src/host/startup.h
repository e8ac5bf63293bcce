// The library's load and unload steps: the window classes, the settings,
// and the services of every subsystem set up at process attach and torn
// down at detach.
#pragma once

#include "platform/win/types.h"

// Process attach: registers the window classes and the "lxprop" atom, reads
// the settings and the decimal separator, sets up the neighbouring services.
// Always returns 1.
int OnProcessAttach(HINSTANCE module);
// Process detach: unregisters the window classes and deletes the cached
// scroll-bar brush. The atom stays.
void OnProcessDetach();

// Registers "qvlxnet105", "qvlxlbnet105", "qvlxstnet105" and "QVRTC105LX"
// and adds the "lxprop" atom; registration failures are ignored. Returns 1.
int RegisterControlClasses(HINSTANCE module);
// The switches of the settings (see OnProcessAttach).
void ReadWebSettings();
void ReadLayoutSettings();
