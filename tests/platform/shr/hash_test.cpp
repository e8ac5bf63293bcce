/*
 * Exercises the hash table and the key set built in the same library, both keyed by UTF-16 text
 * and matched without case unless exact keys are asked for. Values are plain pointers that the
 * table hands back, and equal keys may be inserted again, forming a run in insertion order. Memory
 * comes from a pool, charged to an owner, or from the global allocator; the tests look at the
 * pool's block count to see that it all returns. Failed allocations are provoked with
 * shAllocFailAfter, a process-wide switch that takes effect on later allocations.
 */
#include "platform/shr/hash.h"

#include "platform/shr/pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pool is declared before the owner because members are initialised in that order and the
// owner is created in the pool. The destructor destroys just the pool, so a test may destroy the
// owner itself.
struct HashTest : ::testing::Test {
    shPool* pool = shPoolCreateSized("hash test");
    shPoolOwner* owner = shPoolOwnerCreate(pool, "hash");
    ~HashTest() override { shPoolDestroy(pool); }
};

// Only the addresses of these serve, as distinct values to store and compare; their contents are
// not read.
int values[8];

TEST_F(HashTest, KeysMatchWithoutCase) {
    shHash* h = shHashCreate(pool, 7, owner);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(shHashInsert(h, u"ÄBC", &values[0]));
    ASSERT_TRUE(shHashInsert(h, u"Straße", &values[1]));
    ASSERT_TRUE(shHashInsert(h, u"Emp_Name", &values[2]));
    ASSERT_TRUE(shHashInsert(h, u"\U00010400x", &values[3]));  // Deseret capital
    struct Case { std::u16string_view key; void* expected; };
    const Case cases[] = {
        {u"äbc", &values[0]},     {u"ÄBC", &values[0]},        {u"äBc", &values[0]},
        {u"STRASSE", nullptr},    // ß has no one-to-one fold to "ss"
        {u"STRAßE", &values[1]},  {u"straße", &values[1]},     {u"emp_name", &values[2]},
        {u"EMP_NAME", &values[2]}, {u"emp_nam", nullptr},      {u"", nullptr},
        {u"\U00010428X", &values[3]},  // Deseret small, and 'X'
    };
    for (const auto& c : cases) EXPECT_EQ(shHashFind(h, c.key), c.expected) << std::string(c.key.begin(), c.key.end());
    shHashDestroy(h);
}

TEST_F(HashTest, ExactKeysRespectCase) {
    shHash* h = shHashCreate(pool, 13, owner, shHashExactKeys);
    shHashInsert(h, u"Name", &values[0]);
    EXPECT_EQ(shHashFind(h, u"Name"), &values[0]);
    EXPECT_EQ(shHashFind(h, u"name"), nullptr);
    shHashDestroy(h);
}

TEST_F(HashTest, DuplicateKeysFindFirstInsertedAndRemoveInOrder) {
    shHash* h = shHashCreate(pool, 7, owner);
    shHashInsert(h, u"dup", &values[0]);
    shHashInsert(h, u"other", &values[5]);
    shHashInsert(h, u"DUP", &values[1]);
    shHashInsert(h, u"Dup", &values[2]);
    EXPECT_EQ(shHashFind(h, u"dup"), &values[0]);
    std::vector<void*> same;
    // Walks all entries whose key matches, starting from the oldest, although another key was
    // inserted between them.
    for (shHashEntry* e = shHashFindEntry(h, u"dUp"); e; e = shHashNextSameKey(h, e)) same.push_back(shHashEntryValue(e));
    EXPECT_EQ(same, (std::vector<void*>{&values[0], &values[1], &values[2]}));

    EXPECT_TRUE(shHashRemoveValue(h, u"dup", &values[1]));  // a particular one
    // This value is in the table, but under "other"; key and value must both match for a removal.
    EXPECT_FALSE(shHashRemoveValue(h, u"dup", &values[5]));
    void* removed = nullptr;
    // With the middle entry gone, removal by key takes the oldest one left, values[0], and hands
    // its value back. The next find therefore gives values[2].
    EXPECT_TRUE(shHashRemove(h, u"DUP", &removed));
    EXPECT_EQ(removed, &values[0]);
    EXPECT_EQ(shHashFind(h, u"dup"), &values[2]);
    EXPECT_TRUE(shHashRemove(h, u"dup"));
    EXPECT_FALSE(shHashRemove(h, u"dup"));
    EXPECT_EQ(shHashCount(h), 1u);
    EXPECT_EQ(shHashFind(h, u"other"), &values[5]);
    shHashDestroy(h);
}

TEST_F(HashTest, GrowsPastBucketCountAndWalksInInsertionOrder) {
    shHash* h = shHashCreate(pool, 7, owner);
    const int n = 20000;
    std::vector<std::u16string> keys;
    for (int i = 0; i < n; ++i) {
        std::string k = "Key" + std::to_string(i);
        keys.emplace_back(k.begin(), k.end());
        // Values start at 1 because a null pointer is also what a failed find returns; entry 0
        // could not be told from a missing one.
        ASSERT_TRUE(shHashInsert(h, keys.back(), reinterpret_cast<void*>(intptr_t(i + 1))));
    }
    EXPECT_EQ(shHashCount(h), size_t(n));
    for (int i = 0; i < n; i += 97) {
        std::u16string upper = keys[i];
        for (auto& c : upper) c = (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
        EXPECT_EQ(shHashFind(h, upper), reinterpret_cast<void*>(intptr_t(i + 1)));
    }
    // Remove every other entry while walking; the walk sees insertion order.
    int i = 0;
    for (shHashEntry* e = shHashFirst(h); e; ++i) {
        // The successor is fetched first, since the entry may be removed below and cannot be
        // stepped from afterwards.
        shHashEntry* next = shHashNext(h, e);
        ASSERT_EQ(shHashEntryKey(e), keys[i]);
        if (i % 2 == 0) shHashRemoveEntry(h, e);
        e = next;
    }
    EXPECT_EQ(i, n);
    // The even positions were removed, which leaves 10000: Key0 is gone and Key1 still has its
    // value 2.
    EXPECT_EQ(shHashCount(h), size_t(n / 2));
    EXPECT_EQ(shHashFind(h, u"key0"), nullptr);
    EXPECT_EQ(shHashFind(h, u"key1"), reinterpret_cast<void*>(intptr_t(2)));
    shHashDestroy(h);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 0u);  // everything went back
}

TEST_F(HashTest, OwnerDestroyReleasesATableWithoutDestroy) {
    shHash* h = shHashCreate(pool, 31, owner);
    // Keys of 1 to 100 units differ only in length, so there are 100 separate entries.
    for (int i = 0; i < 100; ++i) shHashInsert(h, std::u16string(size_t(i + 1), u'x'), nullptr);
    EXPECT_GT(shPoolGetStats(pool).blocks, 100u);
    // Destroying the owner gives back the table and its entries as well, so h must not be used
    // after this.
    shPoolOwnerDestroy(pool, owner);
    owner = nullptr;
    EXPECT_EQ(shPoolGetStats(pool).blocks, 0u);
}

TEST(Hash, GlobalAllocatorAndExhaustion) {
    // No pool means the global allocator, and a bucket count of 0 asks for the default, which
    // turns out to be 15 below.
    shHash* h = shHashCreate(nullptr, 0);
    ASSERT_NE(h, nullptr);
    shHashInsert(h, u"a", &values[0]);
    // The very next allocation fails, so the insert reports false and leaves count and contents as
    // they were.
    shAllocFailAfter(1);
    EXPECT_FALSE(shHashInsert(h, u"b", &values[1]));
    EXPECT_EQ(shHashCount(h), 1u);
    EXPECT_EQ(shHashFind(h, u"b"), nullptr);
    EXPECT_EQ(shHashFind(h, u"A"), &values[0]);
    // Growth that cannot get memory keeps the table working.
    for (int i = 0; i < 29; ++i) shHashInsert(h, std::u16string(1, char16_t(u'c' + i)), &values[2]);  // 30 entries in 15 buckets
    shAllocFailAfter(2);  // the 31st entry allocates, then its growth fails
    EXPECT_EQ(shHashBucketCount(h), 15u);
    EXPECT_TRUE(shHashInsert(h, u"last", &values[3]));
    shAllocFailAfter(0);
    EXPECT_EQ(shHashBucketCount(h), 15u);
    // Growth is tried again on this insert, once memory is available: 15 buckets become 2 * 15 + 1
    // = 31, and the entry added during the failed growth is still found.
    EXPECT_TRUE(shHashInsert(h, u"next", &values[4]));
    EXPECT_EQ(shHashBucketCount(h), 31u);
    EXPECT_EQ(shHashFind(h, u"LAST"), &values[3]);
    EXPECT_EQ(shHashFind(h, u"c"), &values[2]);
    shHashDestroy(h);
    shHashDestroy(nullptr);
    EXPECT_EQ(shHashFind(nullptr, u"a"), nullptr);
}

TEST_F(HashTest, SetHoldsEachKeyOnce) {
    shHashSet* s = shHashSetCreate(pool, 7, owner, shHashExactKeys);
    // An add answers 1 for a new key, 0 for one already there and -1 when memory runs out, so the
    // result must not be tested as a plain truth value.
    EXPECT_EQ(shHashSetAdd(s, u"12abc"), 1);
    EXPECT_EQ(shHashSetAdd(s, u"12abc"), 0);
    EXPECT_EQ(shHashSetAdd(s, u"12ABC"), 1);  // exact keys
    // The empty string is a key like any other, which makes the count 3 together with the two
    // spellings of 12abc.
    EXPECT_EQ(shHashSetAdd(s, u""), 1);
    EXPECT_EQ(shHashSetCount(s), 3u);
    EXPECT_TRUE(shHashSetContains(s, u""));
    EXPECT_TRUE(shHashSetRemove(s, u"12abc"));
    EXPECT_FALSE(shHashSetContains(s, u"12abc"));
    EXPECT_TRUE(shHashSetContains(s, u"12ABC"));
    shAllocFailAfter(1);
    EXPECT_EQ(shHashSetAdd(s, u"new"), -1);
    shHashSetDestroy(s);

    shHashSet* nocase = shHashSetCreate(pool, 7, owner);
    EXPECT_EQ(shHashSetAdd(nocase, u"Äpfel"), 1);
    EXPECT_EQ(shHashSetAdd(nocase, u"äPFEL"), 0);
    shHashSetDestroy(nocase);
}

}  // namespace
