#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/item_heap.h"
#include "platform/shr/pool.h"

namespace {

class ItemHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool_ = shPoolCreateSized("item heap test");
        heap_ = ItemHeapCreate(pool_);
        ASSERT_NE(heap_, nullptr);
    }
    void TearDown() override { shPoolDestroy(pool_); }
    shPool* pool_ = nullptr;
    ItemHeap* heap_ = nullptr;
};

// Zeroed blocks are zero whether they are fresh from a chunk or reused after
// a free that left their old contents behind.
TEST_F(ItemHeapTest, ZeroedBlocksAreZeroFreshAndReused) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 5000; ++i) {  // past the first chunk
        auto* b = static_cast<unsigned char*>(ItemAllocZero(heap_, 48));
        ASSERT_NE(b, nullptr);
        for (int k = 0; k < 48; ++k) ASSERT_EQ(b[k], 0) << "fresh block " << i;
        std::memset(b, 0xAB, 48);
        blocks.push_back(b);
    }
    for (unsigned char* b : blocks) ItemFree(heap_, b);
    for (int i = 0; i < 5000; ++i) {
        auto* b = static_cast<unsigned char*>(ItemAllocZero(heap_, 44));
        ASSERT_NE(b, nullptr);
        for (int k = 0; k < 44; ++k) ASSERT_EQ(b[k], 0) << "reused block " << i;
    }
}

// Enough blocks of each size to fill chunks of every size up to the largest:
// no two blocks overlap, and each keeps what was written into it.
TEST_F(ItemHeapTest, ManyBlocksAcrossGrowingChunksStayApart) {
    const size_t sizes[] = {20, 136, 700, 2048};
    std::vector<std::pair<uint32_t*, size_t>> blocks;
    uint32_t mark = 0;
    for (size_t bytes : sizes) {
        size_t count = (12u << 20) / ((bytes + 7) & ~size_t(7));  // 12 MB of each
        for (size_t i = 0; i < count; ++i) {
            auto* b = static_cast<uint32_t*>(ItemAlloc(heap_, bytes));
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
            for (size_t w = 0; w < bytes / 4; ++w) b[w] = mark;
            blocks.emplace_back(b, bytes);
            ++mark;
        }
    }
    mark = 0;
    for (auto& [b, bytes] : blocks) {
        for (size_t w = 0; w < bytes / 4; ++w) ASSERT_EQ(b[w], mark);
        ++mark;
    }
    // Freed blocks go back to their own class and are used again before any
    // new chunk is taken.
    size_t held = ItemHeapBytes(heap_);
    EXPECT_GE(held, 48u << 20);
    for (auto& [b, bytes] : blocks) ItemFree(heap_, b);
    for (auto& [b, bytes] : blocks) ASSERT_NE(ItemAlloc(heap_, bytes), nullptr);
    EXPECT_EQ(ItemHeapBytes(heap_), held);
}

// A block's bytes are those of its size class, looked up from any chunk in
// any order; a pointer inside a block, a pool block of the heap's own pool
// and a freed-then-reused block answer as they should, and frees that jump
// between chunks put each block back in its own class.
TEST_F(ItemHeapTest, BlockBytesAndFreesAcrossChunks) {
    std::vector<char*> small, middle;
    for (int i = 0; i < 20000; ++i) {  // several chunks of each class
        small.push_back(static_cast<char*>(ItemAlloc(heap_, 44)));
        middle.push_back(static_cast<char*>(ItemAlloc(heap_, 300)));
        ASSERT_NE(small.back(), nullptr);
        ASSERT_NE(middle.back(), nullptr);
    }
    for (size_t i = 0; i < small.size(); i += 997) {
        EXPECT_EQ(ItemBlockBytes(heap_, middle[middle.size() - 1 - i]), 320u);
        EXPECT_EQ(ItemBlockBytes(heap_, small[i]), 48u);
        EXPECT_EQ(ItemBlockBytes(heap_, small[i] + 8), 0u);
    }
    void* plain = shPoolAlloc(pool_, 64);
    EXPECT_EQ(ItemBlockBytes(heap_, plain), 0u);
    shPoolFree(pool_, plain);
    size_t held = ItemHeapBytes(heap_);
    for (size_t i = 0; i < small.size(); ++i) {
        ItemFree(heap_, small[i] + 16);  // inside a block: stays
        ItemFree(heap_, middle[middle.size() - 1 - i]);
        ItemFree(heap_, small[i]);
    }
    for (size_t i = 0; i < small.size(); ++i) {
        ASSERT_NE(ItemAlloc(heap_, 300), nullptr);
        ASSERT_NE(ItemAlloc(heap_, 48), nullptr);
    }
    EXPECT_EQ(ItemHeapBytes(heap_), held);
}

// A few blocks hold little memory: chunks start small.
TEST_F(ItemHeapTest, SmallHeapHoldsLittle) {
    for (int i = 0; i < 10; ++i) ASSERT_NE(ItemAllocZero(heap_, 40), nullptr);
    EXPECT_LE(ItemHeapBytes(heap_), 64u * 1024);
}

// Large blocks and plain pool blocks are freed through the heap as well, and
// destroying the heap gives every block back to the pool.
TEST_F(ItemHeapTest, DestroyGivesEverythingBack) {
    size_t before = shPoolGetStats(pool_).blocks;
    for (int i = 0; i < 300000; ++i) ASSERT_NE(ItemAlloc(heap_, 8 + (i % 30) * 8), nullptr);
    void* large = ItemAlloc(heap_, 1000);
    ASSERT_NE(large, nullptr);
    void* plain = shPoolAlloc(pool_, 16);
    ItemFree(heap_, plain);
    ItemFree(heap_, large);
    ItemHeapDestroy(heap_);
    heap_ = nullptr;
    EXPECT_EQ(shPoolGetStats(pool_).blocks, before - 1);  // the heap itself is gone too
    EXPECT_EQ(shPoolGetStats(pool_).bytes, 0u);
}

}  // namespace
