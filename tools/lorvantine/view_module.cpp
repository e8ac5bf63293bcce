// The desktop window as a module of its own: the host loads it (and GTK with
// it) only when the view command opens a window, so every other command
// starts without the toolkit's libraries.
#include "view_module.h"
#include "view_shell.h"

extern "C" {

// Connects to the display and shows the dialogs of the view opened next
// (the retrieval arguments it asks for) on it.
__attribute__((visibility("default"))) int lvcliDesktopOpen() {
    if (!lvcli::OpenDesktop()) return 0;
    lvcli::ShowOpeningDialogs();
    return 1;
}

__attribute__((visibility("default"))) void lvcliDesktopRun(lvView* view, const char* title, int width,
                                                            int height) {
    lvcli::RunViewWindow(view, title, width, height);
}

}  // extern "C"
