// The animation table of a report window: one entry per animated picture on
// the screen, each with its one-shot timer (id lxObjectTimerBase + index).
// The painter finds or makes the entries and starts their timers
// (paint/animations.h); the window's WM_TIMER marks an entry to move on.
#pragma once

#include <cstdint>

struct GobDefinition;

struct ObjectTimerRecord {
    GobDefinition* object;
    int32_t row;            // the row of a per-row picture, -1 for a picture object
    intptr_t words[2];      // the frame's delay (ms) and the frame shown (from 1)
    int16_t expired;        // set to 1 by the timer: the next paint shows the next frame
    int16_t repaintWanted;  // set when made and by the timer: the paint starts the timer
};
