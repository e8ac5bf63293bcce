// The pointer list: its ends after every kind of insertion and removal, the
// walk order, and an iterator that stays at the end.
#include <gtest/gtest.h>

#include <vector>

#include "platform/shr/ptr_list.h"

namespace {

// The list stores bare pointers, so these variables serve as four distinct addresses; the tests
// compare the addresses and do not read the numbers.
int a = 1, b = 2, c = 3, d = 4;

// The values head to tail, checking every back link on the way.
std::vector<void*> Values(const PtrList& list) {
    std::vector<void*> out;
    const PtrListNode* previous = nullptr;
    for (const PtrListNode* n = list.Head(); n != nullptr; n = n->next) {
        // The head has to point back to nullptr, and each later node to the one visited just
        // before it.
        EXPECT_EQ(n->previous, previous);
        out.push_back(n->value);
        previous = n;
    }
    // The last node visited has to be the tail. For an empty list both are nullptr, so a tail left
    // behind by a removal shows up here.
    EXPECT_EQ(list.Tail(), previous);
    return out;
}

TEST(PtrListTest, AnEmptyListGivesNothingBackAndStaysEmpty) {
    PtrList list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    // Removing a null node has to be harmless.
    list.RemoveNode(nullptr);
    PtrListIter it(list);
    EXPECT_EQ(it.First(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(PtrListTest, OneValueIsHeadAndTailWhicheverWayItCame) {
    for (int way = 0; way < 3; ++way) {
        PtrList list;
        // The third way passes null for both neighbours, which on an empty list makes the new node
        // head and tail at once.
        PtrListNode* node = way == 0 ? list.AddHead(&a) : way == 1 ? list.AddTail(&a)
                                                                   : list.InsertBetween(&a, nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(list.Head(), node);
        EXPECT_EQ(list.Tail(), node);
        EXPECT_EQ(node->next, nullptr);
        EXPECT_EQ(node->previous, nullptr);
        // RemoveHead hands back the stored value, not the node. It has to clear both ends here,
        // because the node was also the tail.
        EXPECT_EQ(list.RemoveHead(), &a);
        EXPECT_EQ(list.Head(), nullptr);
        EXPECT_EQ(list.Tail(), nullptr);
    }
}

TEST(PtrListTest, InsertionsAndRemovalsKeepTheLinksAndTheEnds) {
    PtrList list;
    list.AddTail(&b);
    list.AddHead(&a);
    list.InsertBetween(&d, list.Tail(), nullptr);  // as AddTail
    // At this point the list is a, b, d. Head()->next is b and the tail is d, so c lands between
    // two adjacent nodes and the order becomes a, b, c, d.
    PtrListNode* middle = list.InsertBetween(&c, list.Head()->next, list.Tail());
    EXPECT_EQ(Values(list), (std::vector<void*>{&a, &b, &c, &d}));
    EXPECT_EQ(list.GetCount(), 4);
    list.RemoveNode(middle);
    EXPECT_EQ(Values(list), (std::vector<void*>{&a, &b, &d}));
    list.RemoveNode(list.Tail());
    EXPECT_EQ(Values(list), (std::vector<void*>{&a, &b}));
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(Values(list), (std::vector<void*>{&b}));
    // A second value is added so that RemoveAll has more than one node to drop.
    list.AddTail(&c);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Tail(), nullptr);
}

TEST(PtrListTest, TheIteratorWalksHeadToTailAndStaysAtTheEnd) {
    PtrList list;
    for (int* v : {&a, &b, &c}) list.AddTail(v);
    PtrListIter it(list);
    std::vector<void*> seen;
    for (void* v = it.First(); v != nullptr; v = it.Next()) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<void*>{&a, &b, &c}));
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.First(), &a);  // a new walk starts at the head again
}

}  // namespace
