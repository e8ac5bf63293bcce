/*
 * Gives an instance the screen's pixels per inch and the size of the screen font's cell.
 * SetScreenMetrics zeroes the cell, which marks it as pending, and measures it at once unless a
 * deferral is alive on the thread. MeasurePendingScreenFont can then fill it in later, and returns
 * at once when either size is set.
 */
#include "definition/screen_metrics.h"

#include "core/instance.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"
#include "platform/win/paint.h"

namespace {

thread_local bool tDeferred = false;

}  // namespace

// Keeps the earlier flag, so when a nested deferral ends the outer one still holds.
ScreenFontDeferral::ScreenFontDeferral() : outer_(tDeferred) { tDeferred = true; }

ScreenFontDeferral::~ScreenFontDeferral() { tDeferred = outer_; }

void SetScreenMetrics(LXInstance* instance) {
    instance->charHeight = 0;
    instance->charWidth = 0;
    // The screen's resolution, as its device context reports it, read
    // without making one: that would start the drawing libraries.
    const int16_t dpi = int16_t(lvGdiScreen().dpi);
    instance->pixelsPerInchX = instance->screenPixelsPerInchX = dpi;
    instance->pixelsPerInchY = instance->screenPixelsPerInchY = dpi;
    if (!tDeferred) MeasurePendingScreenFont(instance);
}

void MeasurePendingScreenFont(LXInstance* instance) {
    if (instance->charHeight != 0 || instance->charWidth != 0) return;
    // These values stand when no device context or metrics can be had. Being non-zero, they also
    // end the pending state, so a failure is not tried again.
    instance->charHeight = 10;
    instance->charWidth = 16;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return;
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) {
        instance->charHeight = int16_t(tm.tmHeight);
        instance->charWidth = int16_t(tm.tmAveCharWidth);
    }
    ReleaseDC(nullptr, dc);
}
