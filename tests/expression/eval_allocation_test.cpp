// Evaluation allocates nothing per row for number, boolean, date and decimal
// results, nor for strings that are only read (column items and literals are
// read in place). Counted on the heap (operator new) and in the report pool.
#include <cstdlib>
#include <new>

#include "eval_fixture.h"

namespace {
thread_local long heapAllocations = 0;
}  // namespace

// The sanitizer keeps its own allocator; the heap is counted without it.
#if defined(__SANITIZE_ADDRESS__)
#define EVAL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EVAL_TEST_SANITIZED 1
#endif
#endif

#if defined(EVAL_TEST_SANITIZED)
constexpr bool kCountsHeap = false;
#else
constexpr bool kCountsHeap = true;

void* operator new(size_t n) {
    ++heapAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    ++heapAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, size_t) noexcept { ::operator delete[](p); }
#endif

namespace {

TEST_F(EvalTest, RowsAreEvaluatedWithoutAllocating) {
    constexpr int kRows = 2000;
    for (int row = 0; row < kRows; ++row) {
        Set(1, Num(row % 2000), row);                                // price
        Set(3, Str(std::u16string(size_t(1 + row % 9), u'a')), row);  // name
        Set(4, Dec(row % 2 ? u"1.5" : u"2.25"), row);                // d
        Set(5, When(u"2024-02-29 13:45:10", shDateKindDateTime), row);
    }
    const char16_t* expressions[] = {
        u"if(price > 1000, price * 1.1, price) + len(name)",
        u"(name like 'a%') and price between 100 and 1500 or name in ('bbbb', 'aaa')",
        u"name = 'aaa' or 'x' > name or name in ('b') or isnull(name)",
        u"case(price when 1 to 10 then d when is > 1900 then 1d else d * 2d)",
        u"relativedate(hired, 3) > 2024-03-01 and year(hired) = 2024",
        u"pos(name, 'aa') + asc(name) + lastpos(name, 'a') + mod(price, 7) + round(price / 3, 2)",
    };
    for (const char16_t* text : expressions) {
        ExprNode* tree = Tree(text);
        ASSERT_NE(tree, nullptr);
        ExprType type = ExprResultType(tree);
        double sink = 0;
        auto evaluate = [&](int row) {
            EvalContext ctx = Context(row);
            if (type == exprBoolean) {
                sink += EvalExprBool(tree, ctx);
            } else if (type == exprDecimal) {
                shDecimal d;
                EvalExprDecimal(&d, tree, ctx);
                sink += d.lo;
            } else {
                sink += EvalExprDouble(tree, ctx);
            }
        };
        evaluate(0);  // scratch buffers that keep their capacity are made once
        size_t poolBefore = shPoolGetStats(pool).allocations;
        long heapBefore = heapAllocations;
        for (int row = 0; row < kRows; ++row) evaluate(row);
        long heapUsed = heapAllocations - heapBefore;
        if (kCountsHeap) {
            EXPECT_EQ(heapUsed, 0) << Utf8(text);
        }
        EXPECT_EQ(shPoolGetStats(pool).allocations - poolBefore, 0u) << Utf8(text);
        EXPECT_NE(sink, 0) << Utf8(text);
    }
    // The counters see what the engine allocates: a made string is counted.
    ExprNode* made = Tree(u"len(leftA(fill(name, 100), 100))");
    ASSERT_NE(made, nullptr);
    size_t poolBefore = shPoolGetStats(pool).allocations;
    long heapBefore = heapAllocations;
    double length = EvalExprDouble(made, Context());
    long heapAfter = heapAllocations;
    EXPECT_EQ(length, 100);
    if (kCountsHeap) {
        EXPECT_GT(heapAfter, heapBefore);
    }
    EXPECT_GT(shPoolGetStats(pool).allocations, poolBefore);
}

}  // namespace
