/*
 * Exercises the list through its cursor: items are appended, inserted, looked up, removed and
 * cleared, with checks on where the cursor ends up. The fixture gives each test its own pool and
 * list, while the last test creates a list with no pool. Items are small integers cast to
 * pointers, so they are compared but not dereferenced. Walk drives the list's own cursor and
 * leaves it past the end, which some later checks depend on.
 */
#include "platform/shr/list.h"

#include "platform/shr/pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

void* V(intptr_t i) { return reinterpret_cast<void*>(i); }

// Tests shListAtEnd rather than a null current item, because V(0) is a null pointer and would cut
// {1, 0, 3} short after 1.
std::vector<intptr_t> Walk(shList* l) {
    std::vector<intptr_t> out;
    for (shListFirst(l); !shListAtEnd(l); shListNext(l)) out.push_back(reinterpret_cast<intptr_t>(shListCurrent(l)));
    return out;
}

struct ListTest : ::testing::Test {
    // Must stay declared before list, whose initialiser uses it.
    shPool* pool = shPoolCreateSized("list test");
    shList* list = shListCreate(pool, shPoolOwnerCreate(pool, "list"));
    ~ListTest() override { shPoolDestroy(pool); }
};

TEST_F(ListTest, AppendAndWalkIncludingNullValues) {
    EXPECT_EQ(shListFirst(list), nullptr);
    EXPECT_TRUE(shListAtEnd(list));
    for (intptr_t i : {1, 0, 3}) ASSERT_TRUE(shListAppend(list, V(i)));
    EXPECT_EQ(shListCount(list), 3u);
    EXPECT_EQ(Walk(list), (std::vector<intptr_t>{1, 0, 3}));
    EXPECT_EQ(shListGetPosition(list), 3u);
    EXPECT_EQ(shListNext(list), nullptr);  // stays at the end
    EXPECT_EQ(shListGetPosition(list), 3u);
}

TEST_F(ListTest, InsertKeepsCursorOnItsItem) {
    for (intptr_t i : {10, 20, 30}) shListAppend(list, V(i));
    ASSERT_TRUE(shListSetPosition(list, 1));  // on 20
    struct Step { size_t pos; intptr_t value; size_t cursorAfter; };
    // Starting from {10, 20, 30}: 5 at 0 pushes 20 to position 2, 25 at 3 lands behind it, 40 at 5
    // equals the count and so appends, and 15 at 2 takes the cursor's own place, moving 20 to 3.
    const Step steps[] = {{0, 5, 2}, {3, 25, 2}, {5, 40, 2}, {2, 15, 3}};
    for (const auto& s : steps) {
        ASSERT_TRUE(shListInsert(list, s.pos, V(s.value)));
        EXPECT_EQ(shListGetPosition(list), s.cursorAfter);
        EXPECT_EQ(shListCurrent(list), V(20));
    }
    EXPECT_FALSE(shListInsert(list, 99, V(1)));
    EXPECT_EQ(Walk(list), (std::vector<intptr_t>{5, 10, 15, 20, 25, 30, 40}));
    // A cursor past the end stays past the end when items are added.
    shListAppend(list, V(50));
    EXPECT_TRUE(shListAtEnd(list));
    EXPECT_EQ(shListGetPosition(list), 8u);
}

TEST_F(ListTest, PositionsAndRandomAccess) {
    for (intptr_t i = 0; i < 100; ++i) shListAppend(list, V(i));
    for (size_t p : {size_t(0), size_t(99), size_t(50), size_t(51), size_t(3), size_t(97)}) {
        EXPECT_EQ(shListGetAt(list, p), V(intptr_t(p)));
        EXPECT_EQ(shListGetPosition(list), p);
    }
    EXPECT_EQ(shListGetAt(list, 100), nullptr);
    // A position equal to the count is the end and is accepted; 101 is refused and leaves the
    // cursor at 100.
    EXPECT_TRUE(shListSetPosition(list, 100));
    EXPECT_TRUE(shListAtEnd(list));
    EXPECT_FALSE(shListSetPosition(list, 101));
    EXPECT_EQ(shListGetPosition(list), 100u);
}

TEST_F(ListTest, RemoveAtCursorWhileWalking) {
    for (intptr_t i = 1; i <= 6; ++i) shListAppend(list, V(i));
    shListFirst(list);
    // Only the else branch advances, since a second step after a removal would skip an item.
    while (!shListAtEnd(list)) {
        if (reinterpret_cast<intptr_t>(shListCurrent(list)) % 2 == 0) {
            shListRemoveCurrent(list);  // the cursor moves to the next item
        } else {
            shListNext(list);
        }
    }
    EXPECT_EQ(Walk(list), (std::vector<intptr_t>{1, 3, 5}));
    shListSetPosition(list, 2);
    EXPECT_EQ(shListRemoveCurrent(list), V(5));  // the tail
    EXPECT_TRUE(shListAtEnd(list));
    EXPECT_EQ(shListRemoveCurrent(list), nullptr);
    shListFirst(list);
    EXPECT_EQ(shListRemoveCurrent(list), V(1));  // the head
    EXPECT_EQ(Walk(list), (std::vector<intptr_t>{3}));
    shListAppend(list, V(7));
    EXPECT_EQ(Walk(list), (std::vector<intptr_t>{3, 7}));
    shListClear(list);
    EXPECT_EQ(shListCount(list), 0u);
    EXPECT_EQ(shListFirst(list), nullptr);
}

TEST(List, GlobalAllocatorDestroyAndExhaustion) {
    shList* l = shListCreate(nullptr);
    ASSERT_NE(l, nullptr);
    shListAppend(l, V(1));
    shAllocFailAfter(1);
    // A failed append must leave the list as it was, still holding just the 1.
    EXPECT_FALSE(shListAppend(l, V(2)));
    EXPECT_EQ(shListCount(l), 1u);
    EXPECT_EQ(Walk(l), (std::vector<intptr_t>{1}));
    shListDestroy(l);
    shListDestroy(nullptr);
}

}  // namespace
