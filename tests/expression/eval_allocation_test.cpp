// Evaluation allocates nothing per row for number, boolean, date and decimal
// results, nor for strings that are only read (column items and literals are
// read in place). Counted on the heap (operator new) and in the report pool.
#include <cstdlib>
#include <new>

#include "eval_fixture.h"

namespace {
thread_local long heapAllocations = 0;
}  // namespace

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
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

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
        EXPECT_EQ(heapAllocations - heapBefore, 0) << Utf8(text);
        EXPECT_EQ(shPoolGetStats(pool).allocations - poolBefore, 0u) << Utf8(text);
        EXPECT_NE(sink, 0) << Utf8(text);
    }
}

}  // namespace
