// A date-time record from calendar fields (month from 1) for the run-time
// library tests; the date must be valid.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/shr/datetime.h"

inline shDateTime MakeDateTime(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    shDateTime r;
    EXPECT_EQ(shDateTimeFromYMD(&r, y, m, d), 0);
    r.hour = uint8_t(h);
    r.minute = uint8_t(mi);
    r.second = uint8_t(s);
    r.fraction = us;
    return r;
}
