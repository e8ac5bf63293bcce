/*
 * Checks the row sorts on arrays of pointers to rows: order, stability, number of comparisons, and
 * behaviour when an allocation fails or the comparator contradicts itself. Rows are generated once
 * with their original position, and the sorts rearrange pointers to them, so two results can be
 * compared pointer by pointer. Comparators receive the rows themselves, plus a context that
 * carries a call counter or a random generator. The Alt variants are held to a different order:
 * equal rows are gathered into groups, which follow one another by first appearance, not by key.
 */
#include "platform/shr/sort.h"

#include "platform/shr/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Row {
    int key;
    int seq;  // original position, to check stability
};

// The context must point to a long, which counts the calls. The two comparisons yield -1, 0 or 1
// without a subtraction that could overflow.
int CompareKeys(const void* a, const void* b, void* ctx) {
    ++*static_cast<long*>(ctx);
    int ka = static_cast<const Row*>(a)->key, kb = static_cast<const Row*>(b)->key;
    return (ka > kb) - (ka < kb);
}

using SortFn = void (*)(void**, size_t, shSortCompare, void*);

// The same arguments give the same rows, since the generator is seeded by the caller. Only
// "random" uses distinctKeys; "sorted" divides the index by 3, giving runs of equal keys such as
// 0, 0, 0, 1, 1, 1, so stability is tested there too.
std::vector<Row> MakeRows(size_t n, int distinctKeys, unsigned seed, const char* shape) {
    std::mt19937 rng(seed);
    std::vector<Row> rows(n);
    for (size_t i = 0; i < n; ++i) {
        int k;
        std::string s = shape;
        if (s == "random") {
            k = int(rng() % unsigned(distinctKeys));
        } else if (s == "sorted") {
            k = int(i) / 3;
        } else if (s == "reversed") {
            k = int(n - i) / 3;
        } else {
            k = 5;  // all equal
        }
        rows[i] = Row{k, int(i)};
    }
    return rows;
}

// The pointers refer into the caller's vector, which must outlive them and must not be resized.
std::vector<Row*> Pointers(std::vector<Row>& rows) {
    std::vector<Row*> p;
    for (auto& r : rows) p.push_back(&r);
    return p;
}

// Checking neighbours is enough, because equal keys are adjacent once the keys ascend. Among them
// the original positions must rise strictly, which also catches a row that appears twice in a row.
void ExpectStablySorted(const std::vector<Row*>& p, size_t n) {
    ASSERT_EQ(p.size(), n);
    for (size_t i = 1; i < p.size(); ++i) {
        ASSERT_LE(p[i - 1]->key, p[i]->key) << i;
        if (p[i - 1]->key == p[i]->key) {
            ASSERT_LT(p[i - 1]->seq, p[i]->seq) << i;
        }
    }
}

TEST(Sort, BothVariantsSortStablyAndAgree) {
    struct Case { size_t n; int keys; const char* shape; };
    const Case cases[] = {
        {0, 1, "random"},  {1, 1, "random"},      {2, 2, "reversed"}, {23, 5, "random"},  {24, 5, "random"},
        {25, 3, "random"}, {1000, 10, "random"}, {16000, 100, "random"}, {16001, 7, "random"},
        {50000, 1000, "random"}, {5000, 1, "sorted"}, {5000, 1, "reversed"}, {3000, 1, "equal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + c.shape);
        std::vector<Row> rows = MakeRows(c.n, c.keys, unsigned(c.n), c.shape);
        std::vector<Row*> a = Pointers(rows), b = Pointers(rows);
        long calls = 0;
        shSortRows(reinterpret_cast<void**>(a.data()), a.size(), CompareKeys, &calls);
        shSortRowsLarge(reinterpret_cast<void**>(b.data()), b.size(), CompareKeys, &calls);
        ExpectStablySorted(a, c.n);
        // A stable order is unique for given rows, so both variants must produce the same
        // pointers, not just the same keys.
        EXPECT_EQ(a, b);
    }
}

TEST(Sort, ComparisonCountIsNLogN) {
    const size_t n = 200000;
    std::vector<Row> rows = MakeRows(n, 1 << 30, 7, "random");
    std::vector<Row*> p = Pointers(rows);
    long calls = 0;
    shSortRowsLarge(reinterpret_cast<void**>(p.data()), n, CompareKeys, &calls);
    ExpectStablySorted(p, n);
    // The bound is 3.8 million calls, against about 3.52 million for n times log2(n).
    EXPECT_LT(calls, long(n * 19));  // log2(200000) is about 17.6
    // Already sorted input is cheap.
    calls = 0;
    shSortRowsLarge(reinterpret_cast<void**>(p.data()), n, CompareKeys, &calls);
    EXPECT_LT(calls, long(n * 2));
}

TEST(Sort, WithoutBufferStillStable) {
    // The merge buffer cannot be had: the in-place merge gives the same order.
    std::vector<Row> rows = MakeRows(20000, 50, 3, "random");
    std::vector<Row*> a = Pointers(rows), b = Pointers(rows);
    long calls = 0;
    shSortRows(reinterpret_cast<void**>(a.data()), a.size(), CompareKeys, &calls);
    // Set only after a has been sorted, so the failure hits the sort of b and a serves as the
    // reference.
    shAllocFailAfter(1);
    shSortRows(reinterpret_cast<void**>(b.data()), b.size(), CompareKeys, &calls);
    shAllocFailAfter(0);
    ExpectStablySorted(b, 20000);
    EXPECT_EQ(a, b);
}

// Ignores both rows and answers -1, 0 or 1 at random, so repeated questions about the same pair
// can contradict each other.
int Inconsistent(const void* a, const void* b, void* ctx) {
    auto* rng = static_cast<std::mt19937*>(ctx);
    (void)a;
    (void)b;
    return int((*rng)() % 3) - 1;
}

TEST(Sort, InconsistentComparatorLosesNothing) {
    std::vector<Row> rows = MakeRows(5000, 5000, 1, "random");
    for (bool buffered : {true, false}) {
        std::vector<Row*> p = Pointers(rows);
        std::mt19937 rng(42);
        if (!buffered) shAllocFailAfter(1);
        shSortRowsLarge(reinterpret_cast<void**>(p.data()), p.size(), Inconsistent, &rng);
        shAllocFailAfter(0);
        std::vector<Row*> original = Pointers(rows);
        // No order can be expected here, so both pointer arrays are sorted by address and
        // compared; a lost or duplicated row would make them differ.
        std::sort(p.begin(), p.end());
        std::sort(original.begin(), original.end());
        EXPECT_EQ(p, original);  // a permutation of the input
    }
}

}  // namespace

namespace {

int NeverEqual(const void*, const void*, void*) { return -1; }

// Adapts CompareKeys to the signature without a context; the local counter is there because
// CompareKeys always increments one.
int ComparePlain(const void* a, const void* b) {
    long calls = 0;
    return CompareKeys(a, b, &calls);
}

TEST(Sort, AltGroupsInOrderOfFirstAppearance) {
    std::vector<Row> rows = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}, {3, 5}};
    for (SortFn fn : {SortFn(shSortRowsAlt), SortFn(shSortRowsAltLarge)}) {
        std::vector<Row*> p = Pointers(rows);
        long calls = 0;
        fn(reinterpret_cast<void**>(p.data()), p.size(), CompareKeys, &calls);
        std::vector<int> seqs;
        for (Row* r : p) seqs.push_back(r->seq);
        // The keys are 3, 1, 3, 2, 1, 3. Key 3 appears first and takes positions 0, 2, 5, then key
        // 1 takes 1, 4, and key 2 takes 3.
        EXPECT_EQ(seqs, (std::vector<int>{0, 2, 5, 1, 4, 3}));
    }
    // Every row its own group (a scatter chart): the order stays.
    std::vector<Row*> p = Pointers(rows);
    shSortRowsAlt(reinterpret_cast<void**>(p.data()), p.size(), NeverEqual, nullptr);
    EXPECT_EQ(p, Pointers(rows));
    // Large input: groups are contiguous and ordered by first appearance.
    std::vector<Row> many = MakeRows(40000, 300, 9, "random");
    std::vector<Row*> q = Pointers(many);
    long calls = 0;
    shSortRowsAltLarge(reinterpret_cast<void**>(q.data()), q.size(), CompareKeys, &calls);
    // Indexed by key, which MakeRows keeps below 300 here; -1 marks a key not met yet.
    std::vector<int> firstSeen(300, -1);
    for (const Row& r : many) {
        if (firstSeen[r.key] < 0) firstSeen[r.key] = r.seq;
    }
    for (size_t i = 1; i < q.size(); ++i) {
        if (q[i - 1]->key == q[i]->key) {
            ASSERT_LT(q[i - 1]->seq, q[i]->seq);
        } else {
            // A strict rise at each change of key also proves the groups contiguous: a key that
            // came back later would have to follow one first seen after it.
            ASSERT_LT(firstSeen[q[i - 1]->key], firstSeen[q[i]->key]) << i;
        }
    }
}

TEST(Sort, PointersWithoutContext) {
    std::vector<Row> rows = MakeRows(1000, 10, 5, "random");
    std::vector<Row*> p = Pointers(rows);
    shSortPointers(reinterpret_cast<void**>(p.data()), p.size(), ComparePlain);
    ExpectStablySorted(p, 1000);
}

}  // namespace
