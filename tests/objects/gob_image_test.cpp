// The definition-image walkers over a band's record list, against an image
// kept in memory: blocks by index, an address table, and bands, names and
// values entered in tables of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objects/gob.h"
#include "objects/gob_image.h"
#include "platform/shr/byteorder.h"

namespace {

// Records of the test: the header and one 32-bit kind field.
struct TestRecord : GobDefinition {
    // Stands in for the fields of every kind: it fills the first four bytes after the header, and
    // the rest of a block stays zero.
    uint32_t value;
};

// Serves both directions on the same tables, so a test can write a list, damage or swap the
// blocks, and read them back. Blocks and table entries are numbered from 1, which leaves 0 free to
// mean none.
class MemoryImage final : public GobImageWriter, public GobImageReader {
public:
    // Writing.
    uint32_t KnownBlock(const void* address) override {
        // 0 tells the writer that this record has no block yet; any other answer keeps it from
        // being written twice.
        auto it = addresses.find(address);
        return it != addresses.end() ? it->second : 0;
    }
    // The new block is zeroed, and its address is entered at once, so KnownBlock finds it even
    // before its fields are filled in. 0 reports that no block could be made.
    uint32_t NewBlock(const void* address, uint32_t bytes) override {
        if (full) return 0;
        blocks.emplace_back(bytes, uint8_t(0));
        addresses[address] = uint32_t(blocks.size());
        return uint32_t(blocks.size());
    }
    // The pointer stays usable when later blocks are added: growing the outer vector moves the
    // inner ones but not their bytes. Index must be at least 1.
    uint8_t* BlockBytes(uint32_t index) override { return blocks[index - 1].data(); }
    uint32_t WriteBand(const BandDefinition* band) override { return Enter(bands, band); }
    uint32_t WriteString(const char16_t* text) override {
        // Strings are copied and not looked up first, so equal texts get separate entries. The
        // text must not be null, since a string is built from it.
        strings.push_back(text);
        return uint32_t(strings.size());
    }
    uint32_t WriteExpression(const AttrExpr* value) override { return Enter(values, value); }
    void WriteKindFields(const GobDefinition* record, uint8_t* fields, uint32_t bytes) override {
        // The writer must offer exactly the part of the block that follows the header for this
        // kind.
        ASSERT_EQ(GobRecordSize(record->kind) - gobImageHeaderBytes, bytes);
        uint32_t v = static_cast<const TestRecord*>(record)->value;
        std::memcpy(fields, &v, 4);
    }

    // Reading.
    bool OtherByteOrder() override { return swapped; }
    bool IsVisited(uint32_t index) override { return visited.count(index) != 0; }
    void MarkVisited(uint32_t index) override { visited.insert({index, true}); }
    const uint8_t* BlockBytes(uint32_t index, uint32_t* bytes) override {
        // An index outside the table gives null and leaves *bytes unset, so the size may be used
        // only after a non-null answer.
        if (index == 0 || index > blocks.size()) return nullptr;
        *bytes = uint32_t(blocks[index - 1].size());
        return blocks[index - 1].data();
    }
    // Makes one record per block index and returns the same one on later calls, so links to a
    // block that was read before lead to the same object. The map owns the records, which live as
    // long as the image. A kind above gobInkPicture is refused.
    GobDefinition* RecordOf(uint32_t index, uint16_t kind) override {
        if (kind > gobInkPicture) return nullptr;
        auto& slot = loaded[index];
        if (!slot) slot = std::make_unique<TestRecord>();
        return slot.get();
    }
    // Checks only the upper bound: index 0, which means no band, has to be handled by the caller.
    // The string and expression readers below rely on the same rule.
    bool ReadBand(uint32_t index, BandDefinition** band) override {
        if (index > bands.size()) return false;
        *band = const_cast<BandDefinition*>(static_cast<const BandDefinition*>(bands[index - 1]));
        return true;
    }
    // Returns a pointer into the image's own table, so a name that was read is valid only as long
    // as the image.
    bool ReadString(uint32_t index, char16_t** text) override {
        if (index > strings.size()) return false;
        *text = strings[index - 1].data();
        return true;
    }
    bool ReadExpression(uint32_t index, AttrExpr** value) override {
        if (index > values.size()) return false;
        *value = const_cast<AttrExpr*>(static_cast<const AttrExpr*>(values[index - 1]));
        return true;
    }
    bool ReadKindFields(GobDefinition* record, const uint8_t* fields, uint32_t, bool swap) override {
        uint32_t v = 0;
        // Copying the bytes avoids reading a 32-bit value from an address that may not be aligned
        // for it.
        std::memcpy(&v, fields, 4);
        static_cast<TestRecord*>(record)->value = swap ? shByteSwap32(v) : v;
        return true;
    }

    // Turns the image into one written in the other byte order.
    void SwapAll() {
        // A block starts with eight 32-bit fields at offsets 0 to 28, followed by two 16-bit
        // fields at 32 and 34 and the 32-bit value at 36. Each must be swapped at its own width,
        // so a change of the layout has to be repeated here.
        for (auto& b : blocks) {
            for (uint32_t off = 0; off < 32; off += 4) shSwap32(b.data() + off);
            shSwap16(b.data() + 32);
            shSwap16(b.data() + 34);
            shSwap32(b.data() + 36);
        }
        // Must change together with the bytes, because the reader decides from this flag whether
        // to swap.
        swapped = true;
    }

    std::vector<std::vector<uint8_t>> blocks;
    std::map<const void*, uint32_t> addresses;
    std::vector<const void*> bands;
    std::vector<std::u16string> strings;
    std::vector<const void*> values;
    std::map<uint32_t, bool> visited;
    std::map<uint32_t, std::unique_ptr<TestRecord>> loaded;
    bool swapped = false;
    bool full = false;

private:
    // Gives each pointer a number from 1, with 0 for null. A pointer seen before gets its old
    // number: entering p, q, p gives 1, 2, 1. That makes shared values show up as a single entry.
    static uint32_t Enter(std::vector<const void*>& table, const void* p) {
        if (p == nullptr) return 0;
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i] == p) return uint32_t(i + 1);
        table.push_back(p);
        return uint32_t(table.size());
    }
};

class GobImageTest : public ::testing::Test {
protected:
    // Builds a list of three records of different kinds. band_, visible_ and tag_ lend only their
    // addresses as distinct pointers; the image stores these and never looks behind them.
    void SetUp() override {
        const uint16_t kinds[] = {gobText, gobLine, gobGraph};
        for (int i = 0; i < 3; ++i) {
            TestRecord& r = records_[i];
            r = TestRecord{};
            r.kind = kinds[i];
            // The high and low bytes of the first record's flags differ, so a missed swap shows:
            // 0x0100 would come back as 0x0001.
            r.flags = uint16_t(0x0100 | i);
            r.value = 0xA0B0C000u + uint32_t(i);
            r.band = reinterpret_cast<BandDefinition*>(&band_);
            r.runtime = &band_;  // never carried
            r.next = i < 2 ? &records_[i + 1] : nullptr;
            r.previous = i > 0 ? &records_[i - 1] : nullptr;
        }
        records_[0].name = name_;
        records_[1].visible = reinterpret_cast<AttrExpr*>(&visible_);
        records_[2].tag = reinterpret_cast<AttrExpr*>(&tag_);
        records_[2].pointer = reinterpret_cast<AttrExpr*>(&visible_);  // shared value
    }
    // Compares a list that was read with records_, field by field. previous trails r by one step,
    // so each back link is checked against the record just passed, starting with null for the
    // first.
    void ExpectReadBack(GobDefinition* first) {
        ASSERT_NE(nullptr, first);
        const GobDefinition* r = first;
        const GobDefinition* previous = nullptr;
        for (int i = 0; i < 3; ++i, previous = r, r = r->next) {
            ASSERT_NE(nullptr, r) << i;
            EXPECT_EQ(previous, r->previous) << i;
            EXPECT_EQ(records_[i].kind, r->kind) << i;
            EXPECT_EQ(records_[i].flags, r->flags) << i;
            EXPECT_EQ(records_[i].value, static_cast<const TestRecord*>(r)->value) << i;
            EXPECT_EQ(reinterpret_cast<BandDefinition*>(&band_), r->band) << i;
            EXPECT_EQ(nullptr, r->runtime) << i;
        }
        // After three steps the list must end; a longer one fails here.
        EXPECT_EQ(nullptr, r);
        EXPECT_EQ(std::u16string(u"title"), first->name);
        EXPECT_EQ(reinterpret_cast<AttrExpr*>(&visible_), first->next->visible);
        EXPECT_EQ(reinterpret_cast<AttrExpr*>(&tag_), first->next->next->tag);
        // Two records that shared a value before writing must share it again, by pointer.
        EXPECT_EQ(first->next->visible, first->next->next->pointer);
    }

    TestRecord records_[3];
    int band_ = 0, visible_ = 0, tag_ = 0;
    char16_t name_[6] = u"title";
};

TEST_F(GobImageTest, WrittenListReadsBackWithItsLinksAndValues) {
    MemoryImage image;
    uint32_t first = WriteImageGobList(&image, &records_[0]);
    // The first block made is number 1, and block 1 names block 2 as its next, so the blocks
    // follow the list order.
    ASSERT_EQ(1u, first);
    ASSERT_EQ(3u, image.blocks.size());
    const uint32_t sizes[] = {GobRecordSize(gobText), GobRecordSize(gobLine), GobRecordSize(gobGraph)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sizes[i], image.blocks[size_t(i)].size());
        // Offset 28 stays zero although SetUp gave each record a run-time pointer, which would
        // mean nothing after loading.
        EXPECT_EQ(0u, shReadLE32(image.blocks[size_t(i)].data() + 28));  // run-time link
    }
    EXPECT_EQ(2u, shReadLE32(image.blocks[0].data()));      // next
    EXPECT_EQ(0u, shReadLE32(image.blocks[0].data() + 4));  // previous
    EXPECT_EQ(1u, image.bands.size());
    // Three fields are set, but two of them hold the same pointer, so the table has 2 entries. In
    // the same way the one band serves all three records.
    EXPECT_EQ(2u, image.values.size());  // the shared value is written once
    // Writing again gives the known block and adds nothing.
    EXPECT_EQ(first, WriteImageGobList(&image, &records_[0]));
    EXPECT_EQ(3u, image.blocks.size());
    EXPECT_EQ(0u, WriteImageGobList(&image, nullptr));

    bool ok = false;
    GobDefinition* read = ReadImageGobList(&image, first, &ok);
    EXPECT_TRUE(ok);
    ExpectReadBack(read);
    // A block read before gives its record without a second reading.
    static_cast<TestRecord*>(read)->value = 1;
    EXPECT_EQ(read, ReadImageGobList(&image, first, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(1u, static_cast<TestRecord*>(read)->value);
    // Index 0 is an empty list and not an error: the result is null but ok is true. Callers must
    // look at ok to tell this from a refused image.
    EXPECT_EQ(nullptr, ReadImageGobList(&image, 0, &ok));
    EXPECT_TRUE(ok);
}

TEST_F(GobImageTest, AnImageOfTheOtherByteOrderIsSwappedWhileRead) {
    MemoryImage image;
    uint32_t first = WriteImageGobList(&image, &records_[0]);
    image.SwapAll();
    bool ok = false;
    // The index is also given in the image's byte order, so 1 is passed as 0x01000000 and the
    // reader swaps it like the links inside the blocks.
    ExpectReadBack(ReadImageGobList(&image, shByteSwap32(first), &ok));
    EXPECT_TRUE(ok);
}

TEST_F(GobImageTest, ACycleInTheImageEndsTheWalk) {
    MemoryImage image;
    uint32_t first = WriteImageGobList(&image, &records_[0]);
    // The last record points back at the second.
    uint8_t* last = image.blocks[2].data();
    // Sets the low byte of the next field at offset 0, which was zero, so the link becomes 2.
    last[0] = 2;
    bool ok = false;
    GobDefinition* read = ReadImageGobList(&image, first, &ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(nullptr, read);
    // From the second record, two steps lead through the third and back to the second. The walk
    // ends because block 2 was already marked as visited, and its record is linked instead of read
    // again.
    EXPECT_EQ(read->next, read->next->next->next);
}

TEST_F(GobImageTest, BadImagesAreRefusedWithoutReadingPastABlock) {
    struct Case {
        const char* what;
        // Each entry damages one thing in an image that was written correctly. Most edits set the
        // low byte of a field: offset 0 is next, 4 previous, 8 the name, 16 the band, 20 a value
        // and 32 the kind. A previous of 3 in block 1 is refused because block 3 has not been read
        // at that point.
        void (*spoil)(MemoryImage&);
        // Where the read starts; 9 lies beyond the three blocks, while the other cases start at
        // the head and meet the damage on the way.
        uint32_t index;
    } cases[] = {
        {"index beyond the image", [](MemoryImage&) {}, 9},
        {"block shorter than its kind", [](MemoryImage& m) { m.blocks[1].resize(40); }, 1},
        {"block shorter than a header", [](MemoryImage& m) { m.blocks[0].resize(20); }, 1},
        {"next beyond the image", [](MemoryImage& m) { m.blocks[0][0] = 77; }, 1},
        {"previous not read yet", [](MemoryImage& m) { m.blocks[0][4] = 3; }, 1},
        {"unknown kind", [](MemoryImage& m) { m.blocks[2][32] = 40; m.blocks[2].resize(1192); }, 1},
        {"bad band index", [](MemoryImage& m) { m.blocks[1][16] = 9; }, 1},
        {"bad name index", [](MemoryImage& m) { m.blocks[0][8] = 9; }, 1},
        {"bad value index", [](MemoryImage& m) { m.blocks[2][20] = 9; }, 1},
    };
    for (const Case& c : cases) {
        // A new image for each case keeps the damage from adding up.
        MemoryImage image;
        ASSERT_EQ(1u, WriteImageGobList(&image, &records_[0]));
        c.spoil(image);
        // Starts as true so that the reader has to clear it; an ok left untouched would fail the
        // check.
        bool ok = true;
        EXPECT_EQ(nullptr, ReadImageGobList(&image, c.index, &ok)) << c.what;
        EXPECT_FALSE(ok) << c.what;
    }
}

TEST_F(GobImageTest, AnImageThatCannotGrowWritesNothing) {
    MemoryImage image;
    // NewBlock now answers 0 from the first request on, and the writer must pass that on as its
    // own result.
    image.full = true;
    EXPECT_EQ(0u, WriteImageGobList(&image, &records_[0]));
}

}  // namespace
