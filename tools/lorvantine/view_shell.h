// The view command's desktop window (GTK 3): shows the pixels of a report's
// view and carries input, focus, size, timers, the cursor and the clipboard
// across; Ctrl+S saves, and closing with unsaved changes asks first.
#pragma once

#include <string>

struct lvView;

namespace lvcli {

// Connects to the desktop's display; false when there is none.
bool OpenDesktop();
// Shows the view in a window with that title until the window is closed.
void RunViewWindow(lvView* view, const std::string& title, int width, int height);

}  // namespace lvcli
