#include "definition/screen_metrics.h"

#include "core/instance.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/paint.h"

namespace {

thread_local bool tDeferred = false;

}  // namespace

ScreenFontDeferral::ScreenFontDeferral() : outer_(tDeferred) { tDeferred = true; }

ScreenFontDeferral::~ScreenFontDeferral() { tDeferred = outer_; }

void SetScreenMetrics(LXInstance* instance) {
    instance->charHeight = 0;
    instance->charWidth = 0;
    instance->pixelsPerInchX = instance->screenPixelsPerInchX = 96;
    instance->pixelsPerInchY = instance->screenPixelsPerInchY = 96;
    if (HDC dc = GetDC(nullptr)) {
        instance->pixelsPerInchX = instance->screenPixelsPerInchX = int16_t(GetDeviceCaps(dc, LOGPIXELSX));
        instance->pixelsPerInchY = instance->screenPixelsPerInchY = int16_t(GetDeviceCaps(dc, LOGPIXELSY));
        ReleaseDC(nullptr, dc);
    }
    if (!tDeferred) MeasurePendingScreenFont(instance);
}

void MeasurePendingScreenFont(LXInstance* instance) {
    if (instance->charHeight != 0 || instance->charWidth != 0) return;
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
