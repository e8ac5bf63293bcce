// The screen's resolution and the screen font's cell as a compiled report
// records them. Measuring a font starts the font machinery, which a report
// run without a window never needs (its set-up puts a cell of its own in
// place): a host that runs reports so compiles them under a
// ScreenFontDeferral, and the cell stays 0 by 0 until it is read.
#pragma once

struct LXInstance;

// Sets the resolution and the font's cell (left to be measured under a
// deferral).
void SetScreenMetrics(LXInstance* instance);
// Measures the screen font's cell when it was left to be measured.
void MeasurePendingScreenFont(LXInstance* instance);

// While one lives on a thread, the reports compiled there leave the screen
// font's cell to be measured.
class ScreenFontDeferral {
public:
    ScreenFontDeferral();
    ~ScreenFontDeferral();
    ScreenFontDeferral(const ScreenFontDeferral&) = delete;
    ScreenFontDeferral& operator=(const ScreenFontDeferral&) = delete;

private:
    bool outer_;
};
