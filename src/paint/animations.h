// Animated pictures on the screen: the report's animation table (one entry
// per animated picture, found by object and row) and the timers that move
// each picture on by one frame. Printing and print preview show the first
// frame and make no entries.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/shr/image_cache.h"

struct GobDefinition;
struct LXInstance;
struct ObjectTimerRecord;

// The entry of (object, key) in creation order, made when asked to add (the
// table grows by 256 entries at a time): it shows frame 1 and wants its
// timer started. -1 when there is none (or no memory for it).
int32_t FindAnimation(LXInstance* instance, GobDefinition* object, int32_t key, bool add);
// Whether the report's pictures animate now: on the screen of a report
// window, not while printing or previewing, nor in a nested child.
bool PicturesAnimate(const LXInstance* instance);
// The frame (from 1) the object's picture of frames frames shows in this
// paint: a timer that ran out moves it to the next one (after the last the
// first). 1 when the picture does not animate now.
int32_t AnimationFrame(LXInstance* instance, GobDefinition* object, int32_t key, int32_t frames);
// Notes how long the frame shown for (object, key) stays (milliseconds;
// a delay under 20 ms counts as 100, as pictures made for browsers expect).
void SetAnimationDelay(LXInstance* instance, GobDefinition* object, int32_t key, int32_t delay);
// The picture to draw for (object, key): the loaded picture itself, or the
// frame of it that its animation shows now, loaded from the same file; a
// frame loaded here comes back through held as well, to be released after
// drawing (null otherwise).
shImageHandle AnimatedFrameOf(LXInstance* instance, GobDefinition* object, int32_t key, std::u16string_view name,
                              shImageHandle image, shImageHandle* held);
// Starts the one-shot timer (id lxObjectTimerBase + index, the entry's
// delay) of every entry that wants it; the end of a paint calls it.
void StartAnimationTimers(LXInstance* instance);
