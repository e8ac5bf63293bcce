// System metrics, colours and parameters of the headless screen.
#include <algorithm>

#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/win_internal.h"

namespace {

// Answers queries about the screen's metrics, colours and parameters from one Settings object that
// lives as long as the process. It is reached through G(), which builds it with its defaults on
// first use. System brushes are made on demand from the colour table and cached beside it, so a
// colour change must also drop the cached brushes. SetSysColors does both and then tells the
// windows; lvResetSystemSettings does both without telling them.
constexpr int kMetricCount = SM_CMETRICS;
constexpr int kColorCount = COLOR_MENUBAR + 1;

struct Settings {
    int metrics[kMetricCount];
    COLORREF colors[kColorCount];
    // Reset leaves these handles alone, so they need their own null start; DropBrushes releases
    // them.
    HBRUSH brushes[kColorCount] = {};
    UINT wheelLines = 3;
    // Not cleared by Reset, so the count runs on across lvResetSystemSettings.
    int beeps = 0;
    Settings() { Reset(); }
    void Reset();
};

void Settings::Reset() {
    // Metrics missing from the table below read as 0. Clearing first also removes a value that
    // lvSetSystemMetric gave to such an index.
    std::fill(std::begin(metrics), std::end(metrics), 0);
    struct M {
        int index, value;
    };
    // The entries are independent numbers, though some agree with each other: SM_CYFULLSCREEN is
    // 768 - 19 = 749, the screen less the caption, and SM_CXMAXIMIZED is 1024 + 2 * 4 = 1032, the
    // screen plus a frame on each side. Changing one metric later does not recompute the others.
    static const M m[] = {
        {SM_CXSCREEN, 1024},      {SM_CYSCREEN, 768},        {SM_CXVSCROLL, 16},
        {SM_CYHSCROLL, 16},       {SM_CYCAPTION, 19},        {SM_CXBORDER, 1},
        {SM_CYBORDER, 1},         {SM_CXDLGFRAME, 3},        {SM_CYDLGFRAME, 3},
        {SM_CYVTHUMB, 16},        {SM_CXHTHUMB, 16},         {SM_CXICON, 32},
        {SM_CYICON, 32},          {SM_CXCURSOR, 32},         {SM_CYCURSOR, 32},
        {SM_CYMENU, 19},          {SM_CXFULLSCREEN, 1024},   {SM_CYFULLSCREEN, 749},
        {SM_MOUSEPRESENT, 1},     {SM_CYVSCROLL, 16},        {SM_CXHSCROLL, 16},
        {SM_CXMIN, 112},          {SM_CYMIN, 27},            {SM_CXSIZE, 18},
        {SM_CYSIZE, 18},          {SM_CXFRAME, 4},           {SM_CYFRAME, 4},
        {SM_CXMINTRACK, 112},     {SM_CYMINTRACK, 27},       {SM_CXDOUBLECLK, 4},
        {SM_CYDOUBLECLK, 4},      {SM_CXICONSPACING, 75},    {SM_CYICONSPACING, 75},
        {SM_CMOUSEBUTTONS, 3},    {SM_CXEDGE, 2},            {SM_CYEDGE, 2},
        {SM_CXMINSPACING, 160},   {SM_CYMINSPACING, 24},     {SM_CXSMICON, 16},
        {SM_CYSMICON, 16},        {SM_CYSMCAPTION, 16},      {SM_CXSMSIZE, 15},
        {SM_CYSMSIZE, 15},        {SM_CXMENUSIZE, 18},       {SM_CYMENUSIZE, 18},
        {SM_ARRANGE, 8},          {SM_CXMINIMIZED, 160},     {SM_CYMINIMIZED, 24},
        {SM_CXMAXTRACK, 1036},    {SM_CYMAXTRACK, 780},      {SM_CXMAXIMIZED, 1032},
        {SM_CYMAXIMIZED, 776},    {SM_NETWORK, 1},           {SM_CXDRAG, 4},
        {SM_CYDRAG, 4},           {SM_CXMENUCHECK, 13},      {SM_CYMENUCHECK, 13},
        {SM_MOUSEWHEELPRESENT, 1}, {SM_CXVIRTUALSCREEN, 1024}, {SM_CYVIRTUALSCREEN, 768},
        {SM_CMONITORS, 1},        {SM_SAMEDISPLAYFORMAT, 1}, {SM_CXFOCUSBORDER, 1},
        {SM_CYFOCUSBORDER, 1},
    };
    for (auto& e : m) metrics[e.index] = e.value;
    // The "Windows Classic" scheme.
    static const COLORREF c[kColorCount] = {
        RGB(212, 208, 200),  // SCROLLBAR
        RGB(58, 110, 165),   // BACKGROUND
        RGB(10, 36, 106),    // ACTIVECAPTION
        RGB(128, 128, 128),  // INACTIVECAPTION
        RGB(212, 208, 200),  // MENU
        RGB(255, 255, 255),  // WINDOW
        RGB(0, 0, 0),        // WINDOWFRAME
        RGB(0, 0, 0),        // MENUTEXT
        RGB(0, 0, 0),        // WINDOWTEXT
        RGB(255, 255, 255),  // CAPTIONTEXT
        RGB(212, 208, 200),  // ACTIVEBORDER
        RGB(212, 208, 200),  // INACTIVEBORDER
        RGB(128, 128, 128),  // APPWORKSPACE
        RGB(10, 36, 106),    // HIGHLIGHT
        RGB(255, 255, 255),  // HIGHLIGHTTEXT
        RGB(212, 208, 200),  // BTNFACE
        RGB(128, 128, 128),  // BTNSHADOW
        RGB(128, 128, 128),  // GRAYTEXT
        RGB(0, 0, 0),        // BTNTEXT
        RGB(212, 208, 200),  // INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // BTNHIGHLIGHT
        RGB(64, 64, 64),     // 3DDKSHADOW
        RGB(212, 208, 200),  // 3DLIGHT
        RGB(0, 0, 0),        // INFOTEXT
        RGB(255, 255, 225),  // INFOBK
        RGB(181, 181, 181),  // (unused index 25)
        RGB(0, 0, 128),      // HOTLIGHT
        RGB(166, 202, 240),  // GRADIENTACTIVECAPTION
        RGB(192, 192, 192),  // GRADIENTINACTIVECAPTION
        RGB(10, 36, 106),    // MENUHILIGHT
        RGB(212, 208, 200),  // MENUBAR
    };
    std::copy(std::begin(c), std::end(c), colors);
    wheelLines = 3;
}

// Built on the first call, so it is ready even when another file's static initialiser asks first.
Settings& G() {
    static Settings s;
    return s;
}

void DropBrushes() {
    for (auto& b : G().brushes) {
        // A caller may have deleted the brush already; the type check skips a handle that no
        // longer names one.
        if (b && GetObjectType(b) == OBJ_BRUSH) DeleteObject(b);
        b = nullptr;
    }
}

}  // namespace

namespace lv::win {
void ResetSysBrushes() { DropBrushes(); }
}  // namespace lv::win

int GetSystemMetrics(int index) {
    if (index < 0 || index >= kMetricCount) return 0;
    return G().metrics[index];
}

DWORD GetSysColor(int index) {
    if (index < 0 || index >= kColorCount) return 0;
    return G().colors[index];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kColorCount) return nullptr;
    HBRUSH& b = G().brushes[index];
    // Created on first request, and again if the cached handle no longer names a brush. b is a
    // reference, so the new handle lands in the cache.
    if (!b || GetObjectType(b) != OBJ_BRUSH) b = CreateSolidBrush(G().colors[index]);
    return b;
}

BOOL SetSysColors(int count, const int* indices, const COLORREF* colors) {
    // A count of 0 passes with null arrays; the brushes are still dropped and the message still
    // sent.
    if (count < 0 || (count && (!indices || !colors))) return FALSE;
    // Unknown indices are skipped and the rest applied; the call still returns TRUE.
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < kColorCount) G().colors[indices[i]] = colors[i];
    // Must come before the broadcast, so that a window asking for a brush while it handles the
    // message gets the new colour.
    DropBrushes();
    SendMessageW(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

// Getters write through out in the type their action calls for, so out must point to enough room:
// a RECT for the work area, a BOOL, int, UINT or DWORD otherwise. The last argument is ignored.
BOOL SystemParametersInfoW(UINT action, UINT param, void* out, UINT) {
    Settings& g = G();
    switch (action) {
    case SPI_GETWHEELSCROLLLINES:
        if (!out) return FALSE;
        *static_cast<UINT*>(out) = g.wheelLines;
        return TRUE;
    case 0x0069:  // SPI_SETWHEELSCROLLLINES
        g.wheelLines = param;
        return TRUE;
    case SPI_GETWHEELSCROLLCHARS:
        if (!out) return FALSE;
        *static_cast<UINT*>(out) = 3;
        return TRUE;
    // Follows the current metrics: after lvSetSystemMetric(SM_CXSCREEN, 800) the right edge is
    // 800.
    case SPI_GETWORKAREA:
        if (!out) return FALSE;
        *static_cast<RECT*>(out) = RECT{0, 0, g.metrics[SM_CXSCREEN], g.metrics[SM_CYSCREEN]};
        return TRUE;
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETBEEP:
    case SPI_GETMENUDROPALIGNMENT:
        if (!out) return FALSE;
        *static_cast<BOOL*>(out) = FALSE;
        return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETICONTITLEWRAP:
        if (!out) return FALSE;
        *static_cast<BOOL*>(out) = TRUE;
        return TRUE;
    case SPI_GETBORDER:
        if (!out) return FALSE;
        *static_cast<int*>(out) = 1;
        return TRUE;
    case SPI_GETKEYBOARDDELAY:
        if (!out) return FALSE;
        *static_cast<int*>(out) = 1;
        return TRUE;
    case SPI_GETKEYBOARDSPEED:
        if (!out) return FALSE;
        *static_cast<DWORD*>(out) = 31;
        return TRUE;
    }
    // Only an unknown action sets the last error here; a null out returns FALSE before reaching
    // this.
    SetLastError(ERROR_INVALID_SPI_VALUE);
    return FALSE;
}

BOOL MessageBeep(UINT) {
    ++G().beeps;
    return TRUE;
}

int lvBeepCount() { return G().beeps; }

// The low word 8 is the horizontal unit and the high word 16 the vertical one: 0x00100008.
DWORD GetDialogBaseUnits() { return DWORD(MAKELONG(8, 16)); }

BOOL lvSetSystemMetric(int index, int value) {
    if (index < 0 || index >= kMetricCount) return FALSE;
    G().metrics[index] = value;
    return TRUE;
}

void lvResetSystemSettings() {
    // Without this the cached brushes would outlive the reset in their old colours.
    DropBrushes();
    G().Reset();
}
