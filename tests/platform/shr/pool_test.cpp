#include "platform/shr/pool.h"
#include "platform/shr/pool_grow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>

namespace {

struct PoolTest : ::testing::Test {
    shPool* pool = shPoolCreateSized("test pool");
    ~PoolTest() override { shPoolDestroy(pool); }
};

TEST_F(PoolTest, AllocatesAlignedWritableBlocks) {
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(shPoolName(pool), "test pool");
    for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(16), size_t(1000), size_t(1) << 20}) {
        auto* p = static_cast<unsigned char*>(shPoolAlloc(pool, size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(shPoolBlockSize(p), size);
        std::memset(p, 0xAB, size);
    }
    shPoolStats s = shPoolGetStats(pool);
    EXPECT_EQ(s.blocks, 6u);
    EXPECT_EQ(s.bytes, 0u + 1 + 7 + 16 + 1000 + (1u << 20));
}

TEST_F(PoolTest, AllocZeroClearsBytes) {
    // Dirty the heap first so a recycled block would show old bytes.
    void* dirty = shPoolAlloc(pool, 256);
    std::memset(dirty, 0xFF, 256);
    shPoolFree(pool, dirty);
    auto* p = static_cast<unsigned char*>(shPoolAllocZero(pool, 256));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], 0) << i;
}

TEST_F(PoolTest, OwnerDestroyFreesOnlyItsBlocks) {
    shPoolOwner* a = shPoolOwnerCreate(pool, "a");
    shPoolOwner* b = shPoolOwnerCreate(pool, "b");
    std::vector<char*> bBlocks;
    for (int i = 0; i < 100; ++i) {
        shPoolAlloc(pool, 10, a);
        char* p = static_cast<char*>(shPoolAlloc(pool, 20, b));
        std::memset(p, 'b', 20);
        bBlocks.push_back(p);
    }
    void* loose = shPoolAlloc(pool, 5);
    EXPECT_EQ(shPoolGetStats(pool).owners, 2u);
    shPoolOwnerDestroy(pool, a);
    shPoolStats s = shPoolGetStats(pool);
    EXPECT_EQ(s.owners, 1u);
    EXPECT_EQ(s.blocks, 101u);
    EXPECT_EQ(s.bytes, 100u * 20 + 5);
    EXPECT_EQ(s.peakBytes, 100u * 30 + 5);
    // b's blocks are intact and still individually freeable (ASan checks).
    for (char* p : bBlocks) EXPECT_EQ(p[19], 'b');
    shPoolFree(pool, bBlocks[50]);
    shPoolFree(pool, bBlocks[0]);
    shPoolFree(pool, bBlocks[99]);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 98u);
    shPoolOwnerDestroy(pool, b);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 1u);
    shPoolFree(pool, loose);
    s = shPoolGetStats(pool);
    EXPECT_EQ(s.blocks, 0u);
    EXPECT_EQ(s.bytes, 0u);
    EXPECT_EQ(s.owners, 0u);
    EXPECT_EQ(s.allocations, 201u);
    EXPECT_EQ(s.frees, 201u);
}

TEST_F(PoolTest, TotalCountsHeadersAndPageSizeIsKept) {
    size_t empty = shPoolGetStats(pool).totalBytes;
    EXPECT_GT(empty, 0u);
    void* a = shPoolAlloc(pool, 100);
    void* b = shPoolAlloc(pool, 50);
    shPoolStats s = shPoolGetStats(pool);
    EXPECT_GT(s.totalBytes, empty + 150);
    EXPECT_EQ(s.bytes, 150u);
    shPoolFree(pool, a);
    shPoolFree(pool, b);
    EXPECT_EQ(shPoolGetStats(pool).totalBytes, empty);
    EXPECT_EQ(shPoolGetPageSize(pool), shPoolDefaultPageSize);
    shPoolSetPageSize(pool, 0x7FFF);
    EXPECT_EQ(shPoolGetPageSize(pool), 0x7FFFu);
}

TEST(Pool, DestroyReleasesOwnersAndBlocks) {
    // Leaks would be reported by LeakSanitizer in the sanitizer build.
    shPool* pool = shPoolCreateSized("p");
    for (int o = 0; o < 10; ++o) {
        shPoolOwner* owner = shPoolOwnerCreate(pool);
        shPoolOwnerSetName(owner, "renamed");
        for (int i = 0; i < 10; ++i) shPoolAlloc(pool, size_t(i) * 3, owner);
    }
    for (int i = 0; i < 10; ++i) shPoolStrDup(pool, u"loose");
    EXPECT_EQ(shPoolGetStats(pool).blocks, 110u);
    shPoolDestroy(pool);
}

TEST_F(PoolTest, ReallocKeepsOwnerAndContents) {
    shPoolOwner* owner = shPoolOwnerCreate(pool, "o");
    auto* p = static_cast<char*>(shPoolAlloc(pool, 8, owner));
    shPoolAlloc(pool, 8, owner);  // a neighbour in the owner's list
    std::memcpy(p, "abcdefg", 8);
    p = static_cast<char*>(shPoolRealloc(pool, p, 100000));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abcdefg");
    EXPECT_EQ(shPoolBlockSize(p), 100000u);
    p = static_cast<char*>(shPoolRealloc(pool, p, 4));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(shPoolGetStats(pool).bytes, 12u);
    // Dropping the owner frees the moved block as well.
    shPoolOwnerDestroy(pool, owner);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 0u);
    EXPECT_EQ(shPoolGetStats(pool).bytes, 0u);
}

// A block grown with zeroing keeps its bytes and reads zero past them, on the
// heap and after it moved into a mapping of its own (a megabyte and more),
// also when a shrink left old bytes in the mapping's last page.
TEST_F(PoolTest, ReallocZeroKeepsContentsAndClearsWhatItGains) {
    shPoolOwner* owner = shPoolOwnerCreate(pool, "o");
    shPoolAlloc(pool, 8, owner);  // a neighbour in the owner's list
    auto* p = static_cast<unsigned char*>(shPoolAllocZero(pool, 1000, owner));
    ASSERT_NE(p, nullptr);
    const size_t steps[] = {3000, 3u << 20, 9u << 20, (2u << 20) + 100, (2u << 20) + 5000, 12u << 20, 500, 4u << 20};
    size_t size = 1000;
    for (size_t next : steps) {
        SCOPED_TRACE(next);
        std::memset(p, 0xA5, size);  // every byte written before it changes size
        // A user of the block asks for large pages on a part of it, as the
        // row arrays do: the block still grows.
        if (size >= (2u << 20)) {
            madvise(reinterpret_cast<void*>((uintptr_t(p) + (1u << 20)) & ~uintptr_t(4095)), 4096, MADV_HUGEPAGE);
        }
        p = static_cast<unsigned char*>(shPoolReallocZero(pool, p, next));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(shPoolBlockSize(p), next);
        const size_t kept = next < size ? next : size;
        size_t wrong = 0;
        for (size_t i = 0; i < next; ++i) wrong += p[i] != (i < kept ? 0xA5 : 0);
        EXPECT_EQ(wrong, 0u);
        size = next;
    }
    EXPECT_EQ(shPoolGetStats(pool).bytes, 8u + size);
    // A mapped block that cannot grow stays as it was.
    p = static_cast<unsigned char*>(shPoolReallocZero(pool, p, 2u << 20));
    ASSERT_NE(p, nullptr);
    p[0] = 7;
    shAllocFailAfter(1);
    EXPECT_EQ(shPoolReallocZero(pool, p, 8u << 20), nullptr);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(shPoolBlockSize(p), 2u << 20);
    // The plain realloc moves between the heap and a mapping the same way.
    p = static_cast<unsigned char*>(shPoolRealloc(pool, p, 5u << 20));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 7);
    shPoolOwnerDestroy(pool, owner);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 0u);
    EXPECT_EQ(shPoolGetStats(pool).bytes, 0u);
    // A mapped block freed alone, and one left to the pool's destruction.
    void* alone = shPoolReallocZero(pool, nullptr, 100);
    alone = shPoolReallocZero(pool, alone, 2u << 20);
    ASSERT_NE(alone, nullptr);
    shPoolFree(pool, alone);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 0u);
    ASSERT_NE(shPoolReallocZero(pool, shPoolAlloc(pool, 10), 3u << 20), nullptr);
}

TEST_F(PoolTest, ReallocOfNullAllocates) {
    void* p = shPoolRealloc(pool, nullptr, 12);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shPoolBlockSize(p), 12u);
}

TEST_F(PoolTest, FailureLeavesPoolUnchanged) {
    shPoolOwner* owner = shPoolOwnerCreate(pool);
    auto* p = static_cast<char*>(shPoolAlloc(pool, 16, owner));
    std::memcpy(p, "keep me intact!", 16);
    shPoolStats before = shPoolGetStats(pool);

    shAllocFailAfter(1);
    EXPECT_EQ(shPoolAlloc(pool, 32, owner), nullptr);
    shAllocFailAfter(1);
    EXPECT_EQ(shPoolRealloc(pool, p, 1 << 16), nullptr);
    EXPECT_EQ(shPoolAlloc(pool, SIZE_MAX - 8), nullptr);  // size overflow
    shAllocFailAfter(1);
    EXPECT_EQ(shPoolStrDup(pool, u"x", owner), nullptr);
    shAllocFailAfter(1);
    EXPECT_EQ(shPoolOwnerCreate(pool, "no room"), nullptr);

    shPoolStats after = shPoolGetStats(pool);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.owners, before.owners);
    EXPECT_STREQ(p, "keep me intact!");
    EXPECT_EQ(shPoolBlockSize(p), 16u);
    shPoolOwnerDestroy(pool, owner);
}

TEST_F(PoolTest, ForeignAndNullPointersAreIgnored) {
    shPool* other = shPoolCreateSized("other");
    shPoolOwner* otherOwner = shPoolOwnerCreate(other);
    void* foreign = shPoolAlloc(other, 10, otherOwner);
    shPoolFree(pool, nullptr);
    shPoolFree(pool, foreign);
    EXPECT_EQ(shPoolRealloc(pool, foreign, 20), nullptr);
    shPoolOwnerDestroy(pool, otherOwner);
    EXPECT_EQ(shPoolAlloc(pool, 10, otherOwner), nullptr);
    EXPECT_EQ(shPoolGetStats(other).blocks, 1u);
    EXPECT_EQ(shPoolBlockSize(foreign), 10u);
    shPoolDestroy(other);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 0u);
}

// A host gives back whatever pointer it likes: only a block handed out and
// not freed since is taken back; nothing else is read (the sanitizer build
// catches a read in front of a heap pointer or of a freed block).
TEST_F(PoolTest, TakeBackFreesOnlyBlocksHandedOut) {
    void* text = shPoolHandOut(pool, shPoolAlloc(pool, 16));
    void* kept = shPoolAlloc(pool, 16);  // the engine's own block
    auto* hostHeap = static_cast<char*>(std::malloc(64));
    EXPECT_FALSE(shPoolTakeBack(pool, hostHeap + 8));
    EXPECT_FALSE(shPoolTakeBack(pool, reinterpret_cast<void*>(uintptr_t(0x1000))));
    EXPECT_FALSE(shPoolTakeBack(pool, kept));
    EXPECT_FALSE(shPoolTakeBack(pool, nullptr));
    EXPECT_TRUE(shPoolTakeBack(pool, text));
    EXPECT_FALSE(shPoolTakeBack(pool, text));  // a second free reads nothing
    EXPECT_EQ(shPoolGetStats(pool).blocks, 1u);
    // A block the engine freed itself, or that went with its owner, is no
    // longer handed out, even when its address comes back in a new block.
    shPoolOwner* owner = shPoolOwnerCreate(pool);
    void* owned = shPoolHandOut(pool, shPoolAlloc(pool, 16, owner));
    shPoolOwnerDestroy(pool, owner);
    EXPECT_FALSE(shPoolTakeBack(pool, owned));
    void* freed = shPoolHandOut(pool, shPoolAlloc(pool, 16));
    shPoolFree(pool, freed);
    EXPECT_FALSE(shPoolTakeBack(pool, freed));
    // A moved block stays handed out at its new address.
    void* grown = shPoolRealloc(pool, shPoolHandOut(pool, shPoolAlloc(pool, 8)), 4096);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(shPoolTakeBack(pool, grown));
    std::free(hostHeap);
    shPoolFree(pool, kept);
}

TEST_F(PoolTest, StrDupTerminates) {
    char16_t* s = shPoolStrDup(pool, u"Größe");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::u16string_view(s), u"Größe");
    EXPECT_EQ(shPoolBlockSize(s), 12u);
    char16_t* e = shPoolStrDup(pool, u"");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e[0], 0);
}

TEST(GlobalAllocator, NewReallocDelete) {
    auto* p = static_cast<char*>(shNew(0));
    ASSERT_NE(p, nullptr);
    p = static_cast<char*>(shRealloc(p, 64));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 64);
    shAllocFailAfter(2);
    void* q = shNew(8);
    EXPECT_NE(q, nullptr);
    EXPECT_EQ(shRealloc(p, 128), nullptr);  // second allocation fails, p stays
    EXPECT_EQ(p[63], 1);
    shDelete(q);
    shDelete(p);
    shDelete(nullptr);
}

}  // namespace
