// The MIBLOB container and its iterator: header and growth, the exact bytes
// of each push, and reads that stop at the end without moving.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/mi_blob.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A blob with one reference, released at the end of the scope.
struct Blob {
    // Each Blob holds one pointer and its destructor drops one reference, so keep it a local: a
    // copy would call Release a second time without its own AddRef.
    LX_MI_DATA_BLOB* b = LX_MI_DATA_BLOB::Create();
    Blob() { b->AddRef(); }
    ~Blob() { b->Release(); }
    // Copies the bytes from offset from up to the used length. After(10) gives just what was
    // pushed behind the 10-byte header; from must not exceed GetLength().
    Bytes After(uint32_t from) const { return Bytes(b->Data() + from, b->Data() + b->GetLength()); }
};

TEST(MiBlob, NewBlobHasItsHeaderAndGrowsBy8192) {
    Blob blob;
    EXPECT_EQ(blob.b->GetLength(), 10u);
    EXPECT_EQ(blob.After(0), (Bytes{0x00, 0x0A, 'M', 'I', 'B', 'L', 'O', 'B', 0x00, 0x01}));
    EXPECT_TRUE(blob.b->HasFormatFlag());
    // 4086 bytes plus the 10 of the header fill the first 4096 exactly, so the block must not grow
    // yet. The single byte pushed next does not fit and adds 8192, giving 12288.
    std::vector<uint8_t> fill(4086, 0xAB);
    ASSERT_TRUE(blob.b->PushBytes(fill.data(), uint32_t(fill.size())));
    EXPECT_EQ(blob.b->GetLength(), 4096u);
    EXPECT_EQ(blob.b->Capacity(), 4096u);
    ASSERT_TRUE(blob.b->PushByte(1));
    EXPECT_EQ(blob.b->Capacity(), 12288u);
    EXPECT_EQ(blob.b->GetLength(), 4097u);
    // Reserving raises the used length before anything is written.
    ASSERT_TRUE(blob.b->Reserve(3));
    // 4097 used bytes plus the 3 reserved.
    EXPECT_EQ(blob.b->GetLength(), 4100u);
}

// Each case pushes into a fresh blob and compares what follows the header. The count of a string
// is in 16-bit units and includes the terminator, so "abc" is written as 4, while a null string is
// only the count -1. Pushing no bytes, through a null pointer or a zero length, succeeds and adds
// nothing.
TEST(MiBlob, PushesWriteBigEndianBytes) {
    struct Case {
        const char* what;
        bool (*push)(LX_MI_DATA_BLOB*);
        Bytes bytes;
    } cases[] = {
        {"string", [](LX_MI_DATA_BLOB* b) { return b->PushString(u"abc"); },
         {0, 0, 0, 4, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0}},
        {"null string", [](LX_MI_DATA_BLOB* b) { return b->PushString(nullptr); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"int16", [](LX_MI_DATA_BLOB* b) { return b->PushInt16(-2); }, {0xFF, 0xFE}},
        {"int32", [](LX_MI_DATA_BLOB* b) { return b->PushInt32(0x01020304); }, {1, 2, 3, 4}},
        {"double", [](LX_MI_DATA_BLOB* b) { return b->PushDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"bool", [](LX_MI_DATA_BLOB* b) { return b->PushBool(7) && b->PushBool(0); }, {1, 0}},
        {"counted", [](LX_MI_DATA_BLOB* b) { return b->PushCountedBytes("xy", 2); }, {0, 0, 0, 2, 'x', 'y'}},
        {"no bytes", [](LX_MI_DATA_BLOB* b) { return b->PushBytes(nullptr, 4) && b->PushBytes("z", 0); }, {}},
        {"date-time",
         [](LX_MI_DATA_BLOB* b) {
             // The record takes 11 bytes: four for fraction, two for year (124 becomes 0, 124) and
             // one for each of the other five fields. A pad byte that slipped through would show
             // up as 0xEE.
             shDateTime d{};
             d.fraction = 0x00010203;
             d.year = 124;
             d.month = 2;
             d.day = 29;
             d.hour = 13;
             d.minute = 14;
             d.second = 15;
             d.pad = 0xEE;  // not carried
             return b->PushDateTime(d);
         },
         {0, 1, 2, 3, 0, 124, 2, 29, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blob blob;
        ASSERT_TRUE(c.push(blob.b));
        EXPECT_EQ(blob.After(10), c.bytes);
    }
}

TEST(MiBlob, DecimalIsEightBigEndianWords) {
    shDecimal d{};
    uint8_t record[16];
    // Sixteen different byte values, so a swapped or misplaced word cannot compare equal by
    // chance.
    for (int i = 0; i < 16; ++i) record[i] = uint8_t(i + 1);
    std::memcpy(&d, record, 16);
    Blob blob;
    ASSERT_TRUE(blob.b->PushDecimal(d));
    Bytes expected;
    for (int w = 0; w < 8; ++w) {
        uint16_t word;
        // The word is loaded in host order and then split high byte first. On a little-endian host
        // the bytes 1, 2 load as 0x0201 and are expected in the blob as 2, 1.
        std::memcpy(&word, record + 2 * w, 2);
        expected.push_back(uint8_t(word >> 8));
        expected.push_back(uint8_t(word & 0xFF));
    }
    EXPECT_EQ(blob.After(10), expected);
    LX_IMI_BLOB_ITER* it = blob.b->OpenReader();
    shDecimal back{};
    EXPECT_EQ(it->ReadDecimal(&back), kMiBlobOk);
    EXPECT_EQ(std::memcmp(&back, &d, 16), 0);
    it->Release();
}

// The pushes store no type tags, so the reads below must come in the same order as the pushes.
TEST(MiBlob, ReadsRoundTripAndStopAtTheEnd) {
    Blob blob;
    shDateTime when{};
    when.fraction = 5;
    when.year = 99;
    when.month = 11;
    when.day = 31;
    when.hour = 23;
    when.minute = 59;
    when.second = 58;
    ASSERT_TRUE(blob.b->PushString(u"h\u00e9") && blob.b->PushString(nullptr) && blob.b->PushInt16(-300) &&
                blob.b->PushInt32(-5) && blob.b->PushDouble(-2.5) && blob.b->PushDateTime(when) &&
                blob.b->PushCountedBytes("abc", 3) && blob.b->PushByte(2) && blob.b->PushBytes("\x01\x02\x03", 3));
    LX_IMI_BLOB_ITER* it = blob.b->OpenReader();
    EXPECT_EQ(it->GetPosition(), 10u);
    char16_t* text = nullptr;
    ASSERT_EQ(it->ReadString(nullptr, &text, nullptr), kMiBlobOk);
    EXPECT_EQ(std::u16string(text), u"h\u00e9");
    // The string read is a separate allocation that the caller has to release with free.
    std::free(text);
    ASSERT_EQ(it->ReadString(nullptr, &text, nullptr), kMiBlobOk);
    // The count -1 is a valid null string: the read succeeds and overwrites the old pointer with
    // null.
    EXPECT_EQ(text, nullptr);
    int16_t s = 0;
    int32_t i = 0;
    double d = 0;
    shDateTime back{};
    EXPECT_EQ(it->ReadInt16(&s), kMiBlobOk);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(it->ReadInt32(&i), kMiBlobOk);
    EXPECT_EQ(i, -5);
    EXPECT_EQ(it->ReadDouble(&d), kMiBlobOk);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(it->ReadDateTime(&back), kMiBlobOk);
    // Compares 11 bytes, which leaves out pad because the blob does not carry it.
    EXPECT_EQ(std::memcmp(&back, &when, 11), 0);
    uint8_t* counted = nullptr;
    ASSERT_EQ(it->ReadCountedBytes(nullptr, &counted, nullptr), kMiBlobOk);
    // The returned buffer starts with the count as a host-order int32, and the data follows at
    // offset 4.
    int32_t n;
    std::memcpy(&n, counted, 4);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::memcmp(counted + 4, "abc", 3), 0);
    std::free(counted);
    int32_t flag = 0;
    EXPECT_EQ(it->ReadBool(&flag), kMiBlobOk);
    EXPECT_EQ(flag, 0);  // only 1 reads as true
    // Three bytes left: an int32 does not fit, the position stays.
    uint32_t at = it->GetPosition();
    EXPECT_EQ(it->ReadInt32(&i), kMiBlobShort);
    EXPECT_EQ(it->GetPosition(), at);
    // The count of a string alone needs four bytes, so this fails before any text is looked at.
    EXPECT_EQ(it->ReadString(nullptr, &text, nullptr), kMiBlobShort);
    EXPECT_EQ(it->GetPosition(), at);
    // Seeking to the end fails, to the last byte works.
    EXPECT_EQ(it->Seek(it->GetLength()), kMiBlobShort);
    EXPECT_EQ(it->Seek(it->GetLength() - 1), kMiBlobOk);
    uint8_t last = 0;
    EXPECT_EQ(it->ReadByte(&last), kMiBlobOk);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(it->ReadByte(&last), kMiBlobShort);
    it->Release();
}

// Every case must fail for both kinds of read and leave the position at 10, so the second read
// meets the same count again. In the first case 3 units need 6 bytes and 3 counted bytes need 3,
// but only 2 follow. Doubling 0x7FFFFFFF gives 0xFFFFFFFE, which a signed 32-bit size cannot hold,
// so the bounds check has to cope with such counts.
TEST(MiBlob, CountsThatPassTheEndAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"string count past the end", {0, 0, 0, 3, 0, 'a'}},
        {"negative string count", {0x80, 0, 0, 0}},
        {"huge string count", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blob blob;
        ASSERT_TRUE(blob.b->PushBytes(c.bytes.data(), uint32_t(c.bytes.size())));
        LX_IMI_BLOB_ITER* it = blob.b->OpenReader();
        char16_t* text = nullptr;
        EXPECT_EQ(it->ReadString(nullptr, &text, nullptr), kMiBlobShort);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(it->GetPosition(), 10u);
        uint8_t* bytes = nullptr;
        EXPECT_EQ(it->ReadCountedBytes(nullptr, &bytes, nullptr), kMiBlobShort);
        EXPECT_EQ(bytes, nullptr);
        it->Release();
    }
}

TEST(MiBlob, TextReadsNeedTheFormatFlag) {
    Blob blob;
    // A raw header with the flag byte clear.
    blob.b->StartRaw();
    EXPECT_EQ(blob.b->IsRaw(), 1);
    // Differs from the header of a new blob only in the last byte, the one HasFormatFlag depends
    // on.
    const uint8_t header[10] = {0x00, 0x0A, 'M', 'I', 'B', 'L', 'O', 'B', 0x00, 0x00};
    ASSERT_TRUE(blob.b->PushBytes(header, 10));
    ASSERT_TRUE(blob.b->PushString(u"x"));
    LX_IMI_BLOB_ITER* it = blob.b->OpenReader();
    EXPECT_FALSE(blob.b->HasFormatFlag());
    char16_t* text = nullptr;
    char16_t c = 0;
    EXPECT_EQ(it->ReadString(nullptr, &text, nullptr), kMiBlobNoText);
    EXPECT_EQ(it->ReadChar(&c), kMiBlobNoText);
    int32_t count = 0;
    // The refused text reads did not move the position, so the count of the string is still next:
    // "x" and its terminator make 2. Reads of numbers do not need the flag.
    EXPECT_EQ(it->ReadInt32(&count), kMiBlobOk);
    EXPECT_EQ(count, 2);
    // Starts out non-null so that the check below proves the failed query cleared it.
    void* none = &count;
    EXPECT_EQ(it->QueryInterface(nullptr, &none), kMiNoInterface);
    EXPECT_EQ(none, nullptr);
    it->Release();
}

}  // namespace
