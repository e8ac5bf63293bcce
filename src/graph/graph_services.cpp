/*
 * Registers the window class for chart windows once per process and paints such a window from the
 * Graph pointer kept in its extra bytes, leaving other messages to the system.
 */
#include "graph/graph_services.h"

#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

bool gRegistered = false;

// A chart window paints the chart its first window bytes hold; one without
// a chart shows its background.
LRESULT GraphWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    auto* chart = reinterpret_cast<Graph*>(GetWindowLongPtrW(window, 0));
    if (chart != nullptr && dc != nullptr) {
        chart->Paint(dc, dc, 0, 0, client.right - client.left, client.bottom - client.top);
    }
    // Runs without a chart too: BeginPaint and EndPaint validate the window, or WM_PAINT would
    // keep coming.
    EndPaint(window, &ps);
    return 0;
}

}  // namespace

int RegisterGraphWindowClass(HINSTANCE module) {
    if (gRegistered) return 1;
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = GraphWindowProc;
    // Room for the one 64-bit pointer read at offset 0; the system zeroes it, so a new window has
    // no chart.
    wc.cbWndExtra = 8;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = u"QVGraph";
    gRegistered = RegisterClassW(&wc) != 0;
    return gRegistered ? 1 : 0;
}

bool IsGraphClassRegistered() {
    return gRegistered;
}
