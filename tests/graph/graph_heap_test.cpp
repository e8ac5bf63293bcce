// Heap objects of the graph engine: placement in a pool under an owner,
// strings, 1-based pointer lists, string ordering and syntax quoting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/graph_heap.h"

namespace {

class HeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool = shPoolCreateSized("graph heap test");
        owner = shPoolOwnerCreate(pool);
    }
    void TearDown() override { shPoolDestroy(pool); }
    HeapPlace place() const { return {pool, owner}; }

    shPool* pool = nullptr;
    shPoolOwner* owner = nullptr;
};

// A list's positions as text: "a,-,b" (null slots as "-").
std::string Positions(const HeapPtrList& list) {
    std::string out;
    for (int32_t i = 1; i <= list.count(); ++i) {
        if (i > 1) out += ",";
        const char* item = list.At<const char>(i);
        out += item != nullptr ? item : "-";
    }
    return out;
}

TEST_F(HeapTest, ObjectsLiveUnderTheirOwnerAndGoWithIt) {
    size_t before = shPoolGetStats(pool).blocks;
    auto* s = HeapNew<HeapString>(place(), u"first");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pool(), pool);
    EXPECT_EQ(s->owner(), owner);
    // What an object makes for itself comes from its own place.
    auto* child = HeapNewLike<HeapPtrList>(s, 25);
    child->Insert(s, 0);
    EXPECT_EQ(child->owner(), owner);
    EXPECT_GT(shPoolGetStats(pool).blocks, before + 2);
    // Releasing the owner frees every block at once, destructors or not.
    shPoolOwnerDestroy(pool, owner);
    owner = nullptr;
    EXPECT_EQ(shPoolGetStats(pool).blocks, before);
}

TEST_F(HeapTest, StringsKeepTheirTextTerminated) {
    auto* empty = HeapNew<HeapString>(place());
    EXPECT_EQ(empty->text(), nullptr);
    // An empty string hands out a valid empty text and keeps it.
    const char16_t* buffer = empty->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(empty->text(), buffer);

    auto* s = HeapNew<HeapString>(place());
    s->Append(u"");
    EXPECT_EQ(s->length(), 0);
    ASSERT_NE(s->text(), nullptr);  // a one-character block now

    s->Append(u"abc");
    s->Append(static_cast<const char16_t*>(nullptr));
    s->AppendString(*s);
    EXPECT_EQ(s->view(), u"abcabc");
    EXPECT_EQ(s->length(), 6);

    // Assigning the string its own text leaves it as it is.
    s->Assign(s->text());
    EXPECT_EQ(s->view(), u"abcabc");
    s->Assign(u"xy");
    HeapString* joined = s->Concat(*s);
    EXPECT_EQ(joined->view(), u"xyxy");
    EXPECT_EQ(joined->text()[joined->length()], 0);
    HeapDelete(joined);

    s->LoadResource(1008);
    EXPECT_EQ(s->view(), u"(None)");
    s->AppendResource(5192);
    EXPECT_EQ(s->view(), u"(None)Tahoma");
    HeapDelete(s);
    HeapDelete(empty);
}

TEST_F(HeapTest, TextOrderingWithNullBelowEverything) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int order;  // -1 a < b, 0 equal, 1 a > b
    } cases[] = {
        {u"abc", u"abd", -1}, {u"abc", u"ab", 1},   {nullptr, u"", -1}, {nullptr, nullptr, 0},
        {u"", u"", 0},        {u"B", u"a", -1},     {u"a", u"B", 1},    {u"x", nullptr, 1},
    };
    for (const Case& c : cases) {
        auto* a = HeapNew<HeapString>(place(), c.a);
        auto* b = HeapNew<HeapString>(place(), c.b);
        // A string made from null holds no text at all.
        const char16_t* ta = c.a != nullptr ? a->text() : nullptr;
        const char16_t* tb = c.b != nullptr ? b->text() : nullptr;
        const std::string label = std::to_string(&c - cases);
        EXPECT_EQ(HeapTextLess(ta, tb), c.order < 0) << label;
        EXPECT_EQ(HeapTextEqual(ta, tb), c.order == 0) << label;
        EXPECT_EQ(HeapTextGreater(ta, tb), c.order > 0) << label;
        HeapDelete(a);
        HeapDelete(b);
    }
}

TEST_F(HeapTest, QuotingForSyntax) {
    struct Case {
        const char16_t* source;
        int capacity;
        const char16_t* expected;
        int result;
    } cases[] = {
        {u"a\"b", 10, u"a~\"b", 0},
        {u"abc", 3, u"ab", 0},
        {u"abc", 1, u"", 0},
        // A quote that would not fit with its tilde is left out.
        {u"ab\"", 4, u"ab", 0},
        {u"\"\"", 10, u"~\"~\"", 0},
    };
    for (const Case& c : cases) {
        char16_t out[16];
        for (char16_t& ch : out) ch = u'#';
        EXPECT_EQ(QuoteForSyntax(c.source, out, c.capacity), c.result);
        EXPECT_EQ(std::u16string(out), std::u16string(c.expected));
        // Nothing is written beyond the capacity.
        EXPECT_EQ(out[c.capacity], u'#');
    }
    char16_t out[4];
    EXPECT_EQ(QuoteForSyntax(nullptr, out, 4), -1);
    EXPECT_EQ(QuoteForSyntax(u"a", nullptr, 4), -1);
    EXPECT_EQ(QuoteForSyntax(u"a", out, 0), -2);
}

TEST_F(HeapTest, PointerListPositions) {
    char a[] = "a", b[] = "b", c[] = "c";
    auto* list = HeapNew<HeapPtrList>(place(), 25);
    // Storing at 26 of an empty list grows to two steps; at 25 to one.
    EXPECT_EQ(list->SetAt(26, a), 26);
    EXPECT_EQ(list->capacity(), 50);
    list->Clear();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->capacity(), 0);
    EXPECT_EQ(list->SetAt(25, a), 25);
    EXPECT_EQ(list->capacity(), 25);
    list->Clear();

    EXPECT_EQ(list->Insert(a, 0), 1);
    EXPECT_EQ(list->Insert(b, 0), 2);
    // Beyond the count: stored there, the gap left null.
    EXPECT_EQ(list->Insert(c, 5), 5);
    EXPECT_EQ(Positions(*list), "a,b,-,-,c");
    // Inside: the items from the position move up.
    EXPECT_EQ(list->Insert(c, 1), 1);
    EXPECT_EQ(Positions(*list), "c,a,b,-,-,c");
    EXPECT_EQ(list->RemoveAt(0), -1);
    EXPECT_EQ(list->RemoveAt(7), -1);
    EXPECT_EQ(list->RemoveAt(1), 0);
    EXPECT_EQ(Positions(*list), "a,b,-,-,c");
    EXPECT_EQ(list->GetAt(0), nullptr);
    EXPECT_EQ(list->GetAt(6), nullptr);
    EXPECT_EQ(list->SetAt(0, a), 0);
    HeapDelete(list);

    // A swap past the end grows the list.
    auto* one = HeapNew<HeapPtrList>(place(), 25);
    one->Insert(a, 0);
    EXPECT_EQ(one->Swap(3, 1), 0);
    EXPECT_EQ(Positions(*one), "-,-,a");
    EXPECT_EQ(one->Swap(0, 1), -1);
    one->RemoveAt(3);
    one->RemoveAt(2);
    EXPECT_EQ(one->RemoveAt(1), 0);
    EXPECT_EQ(one->count(), 0);
    HeapDelete(one);
}

TEST_F(HeapTest, PointerListSortsByTheComparator) {
    char x[] = "x", m[] = "m", b[] = "b";
    auto* list = HeapNew<HeapPtrList>(place(), 2);
    list->Insert(x, 0);
    list->Insert(m, 0);
    list->Insert(b, 0);
    EXPECT_EQ(list->capacity(), 4);
    list->Sort([](const void* l, const void* r) { return *static_cast<const char*>(l) - *static_cast<const char*>(r); });
    EXPECT_EQ(Positions(*list), "b,m,x");
    HeapPtrList* copy = HeapNewLike<HeapPtrList>(list, *list);
    EXPECT_EQ(Positions(*copy), "b,m,x");
    HeapDelete(copy);
    HeapDelete(list);
}

}  // namespace
