// The entries of the desktop module (lorvantine-desktop.so, beside the host's
// executable) and the host's loader for it.
#pragma once

#include <string>

struct lvView;

extern "C" {
using LvcliDesktopOpenFn = int (*)();
using LvcliDesktopRunFn = void (*)(lvView* view, const char* title, int width, int height);
}

namespace lvcli {

struct DesktopModule {
    LvcliDesktopOpenFn open = nullptr;
    LvcliDesktopRunFn run = nullptr;
};

// Loads the module from the executable's own folder (never a searched path);
// false with the reason in *why when it cannot.
bool LoadDesktopModule(DesktopModule* module, std::string* why);

}  // namespace lvcli
