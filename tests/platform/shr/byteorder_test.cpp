/*
 * Checks in-place byte swaps and the reads and writes of integers and doubles in a fixed byte
 * order. Single bytes of the buffer are compared as well as the round trip, because a reader and a
 * writer with the same wrong order would still agree with each other.
 */
#include "platform/shr/byteorder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ByteOrder, SwapInPlace) {
    uint16_t a = 0x1234;
    uint32_t b = 0x12345678;
    uint64_t c = 0x0102030405060708ull;
    int16_t d = -2;  // 0xFFFE
    shSwap16(&a);
    shSwap32(&b);
    shSwap64(&c);
    shSwap16(&d);
    EXPECT_EQ(a, 0x3412);
    EXPECT_EQ(b, 0x78563412u);
    EXPECT_EQ(c, 0x0807060504030201ull);
    EXPECT_EQ(uint16_t(d), 0xFEFF);
    // Unaligned fields inside a byte image.
    uint8_t image[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    shSwap64(image + 1);
    EXPECT_EQ(image[1], 8);
    EXPECT_EQ(image[8], 1);
}

TEST(ByteOrder, ReadWriteBothOrders) {
    uint8_t buf[8];
    shWriteLE32(buf, 0xA1B2C3D4u);
    EXPECT_EQ(buf[0], 0xD4);
    EXPECT_EQ(buf[3], 0xA1);
    EXPECT_EQ(shReadLE32(buf), 0xA1B2C3D4u);
    EXPECT_EQ(shReadBE32(buf), 0xD4C3B2A1u);
    shWriteBE16(buf, 0x8001);
    EXPECT_EQ(buf[0], 0x80);
    EXPECT_EQ(shReadBE16(buf), 0x8001);
    // The buffer holds 80 01 from the big-endian write, so reading the low byte first gives
    // 0x0180.
    EXPECT_EQ(shReadLE16(buf), 0x0180);
    shWriteBE64(buf, 0x8877665544332211ull);
    EXPECT_EQ(buf[0], 0x88);
    EXPECT_EQ(shReadBE64(buf), 0x8877665544332211ull);
    shWriteLE64(buf, 0x8877665544332211ull);
    EXPECT_EQ(buf[0], 0x11);
    EXPECT_EQ(shReadLE64(buf), 0x8877665544332211ull);
    shWriteLEDouble(buf, -1.5);
    EXPECT_EQ(buf[7], 0xBF);  // sign and exponent in the last byte
    EXPECT_EQ(shReadLEDouble(buf), -1.5);
    shWriteBEDouble(buf, 2.25);
    // 2.25 is 0x4002000000000000 as an IEEE double, so its top byte comes first.
    EXPECT_EQ(buf[0], 0x40);
    EXPECT_EQ(shReadBEDouble(buf), 2.25);
}

}  // namespace
