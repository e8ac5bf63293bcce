// The view command's desktop window (GTK 3): shows the pixels of a report's
// view and carries input, focus, size, timers, the cursor and the clipboard
// across; Ctrl+S saves, and closing with unsaved changes asks first. The
// report's modal dialogs show in windows of their own over it.
#pragma once

#include <string>

struct lvView;

namespace lvcli {

// Connects to the desktop's display; false when there is none.
bool OpenDesktop();
// Shows the report's message boxes and dialogs of the view opened next
// (the retrieval arguments it asks for) on the desktop.
void ShowOpeningDialogs();
// Shows the view in a window with that title until the window is closed.
void RunViewWindow(lvView* view, const std::string& title, int width, int height);

}  // namespace lvcli
