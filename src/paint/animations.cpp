/*
 * Steps animated pictures through their frames, using one record in the instance's objectTimers
 * table per object and row key. Painting calls AnimatedFrameOf, which finds or adds the record,
 * advances it if its timer has expired, and stores the delay. StartAnimationTimers then arms a
 * timer for records that still want one. A record's index is part of its timer id, so records must
 * keep their place.
 */
#include "paint/animations.h"

#include <cstring>

#include "core/instance.h"
#include "core/object_timers.h"
#include "core/window_codes.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"

namespace {

constexpr int32_t kTableGrowth = 256;
constexpr int32_t kShortestDelay = 20;
constexpr int32_t kDelayForShort = 100;

// The pointer holds only until a record is added, since growing may move the table.
ObjectTimerRecord* EntryOf(LXInstance* in, GobDefinition* object, int32_t key) {
    int32_t i = FindAnimation(in, object, key, false);
    return i >= 0 ? &in->objectTimers[i] : nullptr;
}

}  // namespace

int32_t FindAnimation(LXInstance* in, GobDefinition* object, int32_t key, bool add) {
    if (in == nullptr || object == nullptr) return -1;
    for (int32_t i = 0; i < in->objectTimerCount && in->objectTimers != nullptr; ++i) {
        const ObjectTimerRecord& e = in->objectTimers[i];
        if (e.object == object && e.row == key) return i;
    }
    if (!add) return -1;
    const int32_t count = in->objectTimerCount;
    // No capacity is stored: a count of 0 or 256 means the table is full. This works because the
    // count rises by one at a time.
    if (count % kTableGrowth == 0) {
        const size_t bytes = sizeof(ObjectTimerRecord) * size_t(count + kTableGrowth);
        void* grown = in->objectTimers == nullptr ? shPoolAllocZero(in->pool, bytes)
                                                  : shPoolRealloc(in->pool, in->objectTimers, bytes);
        if (grown == nullptr) return -1;
        in->objectTimers = static_cast<ObjectTimerRecord*>(grown);
    }
    ObjectTimerRecord& e = in->objectTimers[count];
    // Clears the slot because memory gained by reallocating is not known to be zero.
    std::memset(&e, 0, sizeof e);
    e.object = object;
    e.row = key;
    e.words[1] = 1;
    e.expired = 0;
    e.repaintWanted = 1;
    in->objectTimerCount = count + 1;
    return count;
}

bool PicturesAnimate(const LXInstance* in) {
    return in != nullptr && in->window != nullptr && !in->Flag2(lxFlag2Printing) &&
           !in->Flag2(lxFlag2PrintPreview) && !in->HasNestedParent();
}

int32_t AnimationFrame(LXInstance* in, GobDefinition* object, int32_t key, int32_t frames) {
    if (frames < 2 || !PicturesAnimate(in)) return 1;
    int32_t i = FindAnimation(in, object, key, true);
    if (i < 0) return 1;
    ObjectTimerRecord& e = in->objectTimers[i];
    // A picture with fewer frames may now use this record, so a frame past its end restarts at 1.
    if (e.words[1] < 1 || e.words[1] > frames) e.words[1] = 1;
    if (e.expired != 0) {
        e.expired = 0;
        // Of 3 frames, 1 leads to 2 and 3 wraps to 1.
        e.words[1] = e.words[1] % frames + 1;
    }
    return int32_t(e.words[1]);
}

void SetAnimationDelay(LXInstance* in, GobDefinition* object, int32_t key, int32_t delay) {
    // A delay of 10 becomes 100, while 20 stays.
    if (ObjectTimerRecord* e = EntryOf(in, object, key)) e->words[0] = delay < kShortestDelay ? kDelayForShort : delay;
}

shImageHandle AnimatedFrameOf(LXInstance* in, GobDefinition* object, int32_t key, std::u16string_view name,
                              shImageHandle image, shImageHandle* held) {
    *held = nullptr;
    if (image == nullptr || image->frames < 2 || !PicturesAnimate(in)) return image;
    const int32_t shown = AnimationFrame(in, object, key, image->frames);
    // Frame 1 is the image already passed in. If loading another frame fails, held stays null and
    // that image is shown instead.
    if (shown > 1) *held = shImageLoadFrame(name, shown);
    if (*held != nullptr) image = *held;
    SetAnimationDelay(in, object, key, image->delay);
    return image;
}

void StartAnimationTimers(LXInstance* in) {
    if (!PicturesAnimate(in)) return;
    for (int32_t i = 0; i < in->objectTimerCount && in->objectTimers != nullptr; ++i) {
        ObjectTimerRecord& e = in->objectTimers[i];
        if (e.repaintWanted == 0) continue;
        // Cleared so that a later call does not restart a timer already running.
        e.repaintWanted = 0;
        SetTimer(in->window, lxObjectTimerBase + UINT_PTR(i), UINT(e.words[0] > 0 ? e.words[0] : kDelayForShort),
                 nullptr);
    }
}
