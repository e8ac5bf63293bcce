/*
 * Exercises what is done with an expression tree once it exists: measuring its nodes, comparing,
 * copying, freeing, collecting references and moving its aggregates into shared lists. Trees come
 * from Compile or are put together by hand from the fixture's pool, and the pool's block count
 * shows whether a free gives back exactly what was taken. The registration tests at the end keep
 * one set of lists over several calls. There the order of the calls decides the indexes and counts
 * that are expected.
 */
#include <string>

#include "expr_fixture.h"
#include "expression/expr_aggregates.h"
#include "platform/shr/list.h"

// Sizes depend on the opcode and, for nodes with a variable tail, on the number of entries: a CASE
// takes 16 bytes plus 8 for each pair, so two pairs give 32.
TEST_F(ExprTest, NodeSizesAndTypesByFamily) {
    ExprNode* list = Compile(u"price in (1, 2, 3)").tree();
    EXPECT_EQ(ExprNodeSize(Operand(list, 1)), 20u);
    ExprNode* c = Compile(u"case(price when 1 then 1 when 2 then 2)").tree();
    EXPECT_EQ(ExprNodeSize(c), 32u);
    auto* call = static_cast<ExprHostCall*>(NewExprNode(pool, nullptr, ExprNodeBytes(opHostNumber), opHostNumber));
    EXPECT_EQ(ExprNodeSize(call), 12u);
    EXPECT_EQ(ExprNodeSize(Compile(u"price").tree()), 10u);
    EXPECT_EQ(ExprNodeSize(Compile(u"1").tree()), 12u);
    EXPECT_EQ(ExprNodeSize(Compile(u"sum(price)").tree()), 16u);
    EXPECT_EQ(ExprNodeSize(Compile(u"large(price, price, 2)").tree()), 24u);
    EXPECT_EQ(ExprNodeSize(Compile(u"today()").tree()), 4u);
    EXPECT_EQ(ExprNodeSize(Compile(u"getrow()").tree()), 6u);
    EXPECT_EQ(ExprNodeSize(Compile(u"mid(name, 1, 2)").tree()), 16u);
    EXPECT_EQ(ExprNodeSize(Compile(u"replace(name, 1, 2, 'x')").tree()), 20u);
    // Holders differ in size by their kind: the one made for a number is smaller than the one
    // Compile makes for d by default.
    EXPECT_EQ(ExprNodeSize(Compile(u"price", opHolderNumber).holder), 36u);
    EXPECT_EQ(ExprNodeSize(Compile(u"d").holder), 52u);
    // An opcode without a size of its own gets 52 bytes and no type instead of an error, and the
    // opPercent node below gets the same size. A plausible size therefore does not prove that a
    // node is valid.
    ExprNode invalid{339, 0, 0};
    EXPECT_EQ(ExprNodeSize(&invalid), 52u);
    EXPECT_EQ(ExprResultType(&invalid), exprUntyped);
    // Null is accepted, so a caller can ask for the type of an operand that is not there.
    EXPECT_EQ(ExprResultType(nullptr), exprUntyped);
    ExprNode reserved{opPercent, 0, 0};
    EXPECT_EQ(ExprNodeSize(&reserved), 52u);
    // A list holder without items is untyped.
    auto* empty = static_cast<AttrExprList*>(NewExprNode(pool, nullptr, ExprNodeBytes(opHolderList), opHolderList));
    EXPECT_EQ(ExprResultType(empty), exprUntyped);
    EXPECT_EQ(ExprNodeSize(empty), 12u);
}

TEST_F(ExprTest, ConstantHolders) {
    std::u16string text = u"7";
    // The text goes in through names, and the result type and width come back through it. Each
    // call overwrites them, so they have to be read before the next holder is made.
    names->text = text.c_str();
    AttrExpr* b = NewConstantAttrExpr(names, opHolderBoolean);
    ASSERT_NE(b, nullptr);
    // A boolean holder reduces the number to 0 or 1, so 7 is stored as 1, while the text keeps the
    // 7.
    EXPECT_EQ(b->boolCurrent, 1);
    EXPECT_EQ(b->boolConstant, 1);
    // A constant has no tree, so code that walks holders must expect null here.
    EXPECT_EQ(b->tree, nullptr);
    EXPECT_EQ(std::u16string(b->text), u"7");
    // The code reported for a boolean constant is the string code, with a width of 10, and not a
    // number code.
    EXPECT_EQ(names->resultType, exprCodeString);
    EXPECT_EQ(names->width, 10);
    AttrExpr* any = NewConstantAttrExpr(names, opHolderAny);
    // The opcode asked for is not the one stored: a holder for any type becomes a constant holder
    // and reports a number.
    EXPECT_EQ(any->opcode, opHolderConstant);
    EXPECT_EQ(names->resultType, exprCodeNumber);
    EXPECT_EQ(names->width, 8);
    EXPECT_EQ(NewConstantAttrExpr(names, opHolderString)->reevaluate, 1);
    NewConstantAttrExpr(names, opHolderDecimal);
    EXPECT_EQ(names->resultType, exprCodeDecimal);
    // The fixture's names would otherwise keep a pointer into the local string after the test
    // ends.
    names->text = nullptr;
}

// Equality is judged on the tree, not on the source text, so blanks and a range that is spelled
// out but is the default make no difference. Letter case in a string, row offsets, .original and
// the number of list items do. The answers are the integers 1 and 0.
TEST_F(ExprTest, CompareTreesStructurally) {
    auto equal = [&](const char16_t* a, const char16_t* b) {
        return CompareExprTrees(Compile(a).tree(), Compile(b).tree());
    };
    EXPECT_EQ(equal(u"price * qty + 1", u"price*qty+1"), 1);
    EXPECT_EQ(equal(u"'abc'", u"'ABC'"), 0);
    EXPECT_EQ(equal(u"#3", u"#3.original"), 0);
    EXPECT_EQ(equal(u"#3[1]", u"#3[-1]"), 0);
    EXPECT_EQ(equal(u"sum(price)", u"sum(price for all)"), 1);
    EXPECT_EQ(equal(u"sum(price)", u"sum(price for page)"), 0);
    EXPECT_EQ(equal(u"sum(price for all distinct name)", u"sum(price for all distinct name)"), 1);
    EXPECT_EQ(equal(u"sum(price for all distinct name)", u"sum(price for all distinct qty)"), 0);
    // A DISTINCT clause without expressions still makes the aggregate differ from one that has no
    // such clause.
    EXPECT_EQ(equal(u"sum(price for all distinct)", u"sum(price)"), 0);
    // Decimals are compared by value, so a trailing zero does not count.
    EXPECT_EQ(equal(u"12.50d", u"12.5d"), 1);
    EXPECT_EQ(equal(u"2024-01-31", u"2024-01-30"), 0);
    EXPECT_EQ(equal(u"case(price when 1 then 'a')", u"case(price when 1 then 'a')"), 1);
    EXPECT_EQ(equal(u"case(price when 1 then 'a')", u"case(price when 1 then 'b')"), 0);
    EXPECT_EQ(equal(u"price in (1, 2)", u"price in (1, 2, 3)"), 0);
    EXPECT_EQ(CompareExprTrees(nullptr, nullptr), 1);
    EXPECT_EQ(CompareExprTrees(Compile(u"1").tree(), nullptr), 0);
    ExprNode percentA{opPercent, 0, 0}, percentB{opPercent, 0, 0};
    // Two opPercent nodes with identical fields still compare as different, so a result of 0 does
    // not prove that the nodes differ in content.
    EXPECT_EQ(CompareExprTrees(&percentA, &percentB), 0);
}

TEST_F(ExprTest, CopyTreeIsEqualAndIndependent) {
    // One text brings together nested calls, string literals, an aggregate with distinct keys and
    // a crosstab cell with a name, so that the copy has to duplicate many kinds of nested data.
    Result r = Compile(u"if(name = 'x', upper(name) + 'y', 'z') + string(sum(price for all distinct qty) + crosstabsum(1, 2, 'c'))");
    ASSERT_NE(r.holder, nullptr);
    // Counted after compiling, so that it includes the source. Returning to this number shows that
    // freeing the copy releases all of the copy and nothing else.
    size_t before = Blocks();
    ExprNode* copy = CopyExprTree(pool, nullptr, r.holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CompareExprTrees(copy, r.holder), 1);
    // The copy has its own text. If both holders shared one, freeing the copy would take it from
    // the source.
    EXPECT_NE(static_cast<AttrExpr*>(copy)->text, r.holder->text);
    FreeExprTree(pool, copy);
    EXPECT_EQ(Blocks(), before);
    // The source is intact.
    EXPECT_EQ(CompareExprTrees(r.holder, Compile(u"if(name = 'x', upper(name) + 'y', 'z') + string(sum(price for all distinct qty) + crosstabsum(1, 2, 'c'))").holder), 1);
}

TEST_F(ExprTest, CopyThroughExpanderRewritesStringLiterals) {
    ExprNode* tree = Compile(u"'@col' + name").tree();
    // Called with the text of a literal: null keeps it, and any other result replaces it. The
    // replacement is made from the pool and owner passed in, because the local string is gone when
    // the function returns.
    ExprTextExpander expander{[](void*, shPool* p, shPoolOwner* o, const char16_t* text) -> char16_t* {
                                  std::u16string t(text);
                                  if (t != u"@col") return nullptr;
                                  return shPoolStrDup(p, u"Sales", o);
                              },
                              nullptr};
    ExprNode* copy = CopyExprTree(pool, nullptr, tree, &expander);
    ASSERT_NE(copy, nullptr);
    auto* literal = static_cast<ExprStringLiteral*>(Operand(copy, 0));
    EXPECT_EQ(std::u16string(ExprStringText(literal->value)), u"Sales");
}

TEST_F(ExprTest, RegisteredAggregatesCopyAsNull) {
    ExprNode* tree = Compile(u"sum(price) + 1").tree();
    AggregateList* all = nullptr;
    // Only the list for all rows is supplied. That is enough because sum(price) has no range
    // clause and so uses that range.
    ExprAggregateSite site{pool, nullptr, &all, nullptr, nullptr, nullptr, nullptr, false};
    // The returned pointer has to replace the old one, since registration may put a new node at
    // the root.
    tree = RegisterExprAggregates(&site, tree);
    ASSERT_EQ(Op(Operand(tree, 0)), opAggregateResult);
    ExprNode* copy = CopyExprTree(pool, nullptr, tree);
    ASSERT_NE(copy, nullptr);
    // A result node refers to an entry in the site's list, and the copy gets null in its place. A
    // tree whose aggregates are still needed has to be copied before it is registered.
    EXPECT_EQ(Operand(copy, 0), nullptr);
    EXPECT_EQ(Op(Operand(copy, 1)), opNumberLiteral);
    // Result nodes count as aggregates too, so the registered tree still answers 1. The copy lost
    // its only one.
    EXPECT_EQ(ExprHasAggregate(tree), 1);
    EXPECT_EQ(ExprHasAggregate(copy), 0);
}

// A shallow copy has nodes of its own but points to the texts of the source. Changing a field in a
// copied node leaves the source alone, as the row offsets of 4 and 0 show, but the source must
// outlive the copy.
TEST_F(ExprTest, ShallowCopySharesTexts) {
    Result r = Compile(u"'abc' + name", opHolderString);
    size_t before = Blocks();
    auto* copy = static_cast<AttrExpr*>(ShallowCopyExprTree(pool, nullptr, r.holder));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text, r.holder->text);
    auto* lit = static_cast<ExprStringLiteral*>(Operand(copy->tree, 0));
    EXPECT_EQ(lit->value, static_cast<ExprStringLiteral*>(Operand(r.holder->tree, 0))->value);
    ExprSetColumnRefArg(copy, 4);
    EXPECT_EQ(static_cast<ExprColumnRef*>(Operand(copy->tree, 1))->rowOffset, 4);
    EXPECT_EQ(static_cast<ExprColumnRef*>(Operand(r.holder->tree, 1))->rowOffset, 0);
    // The matching free releases the nodes and leaves the texts. FreeExprTree would also release
    // the texts that the source still uses.
    FreeShallowExprTree(pool, copy);
    EXPECT_EQ(Blocks(), before);
    EXPECT_EQ(std::u16string(ExprStringText(static_cast<ExprStringLiteral*>(Operand(r.holder->tree, 0))->value)), u"abc");
}

TEST_F(ExprTest, SharedHolderSurvivesFree) {
    Result r = Compile(u"name", opHolderString);
    // The mark makes FreeExprTree leave the holder and its contents alone, so the call below
    // changes neither the block count nor the text.
    r.holder->sharedMark = 1;
    size_t before = Blocks();
    FreeExprTree(pool, r.holder);
    EXPECT_EQ(Blocks(), before);
    EXPECT_EQ(std::u16string(r.holder->text), u"name");
}

TEST_F(ExprTest, SetColumnRefArgReachesEveryRowRelativeOperand) {
    ExprNode* tree = Compile(u"price + #3[-1] + getrow() + crosstabsum(2)").tree();
    // The value is set, not added: #3[-1] ends with an offset of 2, not with -1 + 2 = 1.
    ExprSetColumnRefArg(tree, 2);
    ExprCollector collector{pool, nullptr, shListCreate(pool)};
    CollectColumnRefs(&collector, tree);
    // Only price and #3 are column references. getrow() and crosstabsum(2) take the row value as
    // well but are nodes of other types, checked separately below.
    ASSERT_EQ(shListCount(collector.list), 2u);
    // The list keeps its own position: shListFirst sets it, shListNext moves it and shListAtEnd
    // tests it, so two loops over the same list cannot be nested.
    for (void* v = shListFirst(collector.list); !shListAtEnd(collector.list); v = shListNext(collector.list))
        EXPECT_EQ(static_cast<ExprColumnRef*>(v)->rowOffset, 2);
    // Collectors append to the list, so without this the column references would be counted with
    // the crosstab ones.
    shListClear(collector.list);
    CollectCrosstabFunctionRefs(&collector, tree);
    ASSERT_EQ(shListCount(collector.list), 1u);
    EXPECT_EQ(static_cast<ExprCrosstabValue*>(shListFirst(collector.list))->slot, 2);
    // getrow() is the right operand of the second addition.
    ExprNode* getrow = Operand(Operand(tree, 0), 1);
    ASSERT_EQ(Op(getrow), opGetRow);
    EXPECT_EQ(static_cast<ExprRowArgument*>(getrow)->value, 2);
}

TEST_F(ExprTest, CollectorsFindReferencesInTreeOrder) {
    ExprNode* tree = Compile(u"if(price > 1, upper(name), left(name, qty))").tree();
    ExprCollector collector{pool, nullptr, shListCreate(pool)};
    CollectColumnRefs(&collector, tree);
    std::vector<int> columns;
    for (void* v = shListFirst(collector.list); !shListAtEnd(collector.list); v = shListNext(collector.list))
        columns.push_back(static_cast<ExprColumnRef*>(v)->column);
    // Operands are visited from left to right and repeats are kept: price is 1, the name in each
    // call is 3, and qty is 2.
    EXPECT_EQ(columns, (std::vector<int>{1, 3, 3, 2}));

    // Host calls: name plus ".fun".
    auto* call = static_cast<ExprHostCall*>(NewExprNode(pool, nullptr, ExprNodeBytes(opHostNumber, 1), opHostNumber));
    // The name has to come from the pool because FreeExprTree releases it together with the node.
    call->name = shPoolStrDup(pool, u"myfn");
    call->count = 1;
    ExprHostCallArgs(call)[0] = Compile(u"price").tree();
    shListClear(collector.list);
    CollectExternalFunctionNames(&collector, call);
    ASSERT_EQ(shListCount(collector.list), 1u);
    EXPECT_EQ(std::u16string(static_cast<char16_t*>(shListFirst(collector.list))), u"myfn.fun");
    shListClear(collector.list);
    CollectColumnRefs(&collector, call);
    EXPECT_EQ(shListCount(collector.list), 1u);
    // Taken after the last collecting call, so that whatever the collector takes from the pool
    // does not disturb the difference.
    size_t before = Blocks();
    FreeExprTree(pool, call);
    EXPECT_EQ(Blocks(), before - 3);  // node, name, argument
}

TEST_F(ExprTest, PercentArgumentIsFreedOnce) {
    // Taken before compiling, so the holder, its text and both operands have to be gone for the
    // counts to match.
    size_t baseline = Blocks();
    Result r = Compile(u"percent(price * 2) + cumulativepercent(qty)");
    ASSERT_NE(r.holder, nullptr);
    FreeExprTree(pool, r.holder);
    EXPECT_EQ(Blocks(), baseline);
    // A division whose sum shares the left operand (as other code may build
    // it) frees the shared operand once.
    ExprNode* x = Compile(u"price").tree();
    auto* sum = static_cast<ExprAggregate*>(NewExprNode(pool, nullptr, sizeof(ExprAggregate), opSum));
    sum->argument = x;
    auto* div = static_cast<ExprOperator*>(NewExprNode(pool, nullptr, sizeof(ExprOperator), opDivide));
    // The same node is now reachable twice, directly and through the sum. Freeing the division has
    // to notice this and release three blocks: the division, the sum and the one column.
    div->operand[0] = x;
    div->operand[1] = sum;
    size_t before = Blocks();
    FreeExprTree(pool, div);
    EXPECT_EQ(Blocks(), before - 3);
}

// ---- Aggregate registration -------------------------------------------------------

namespace {
// Holds the list heads that a site points to. They start as null, and registering the first
// aggregate of a range creates its list.
struct Lists {
    AggregateList* all = nullptr;
    AggregateList* page = nullptr;
    AggregateList* objects = nullptr;
    AggregateList* groups[2] = {nullptr, nullptr};
};
// Gives registration the address of the head, so that it can create the list there. Levels count
// from zero, as in the aggregate's range: group 2 asks for level 1, and a level above 1 has no
// list and gets null.
AggregateList** GroupList(void* context, int level) {
    auto* lists = static_cast<Lists*>(context);
    return level < 2 ? &lists->groups[level] : nullptr;
}
}  // namespace

TEST_F(ExprTest, EqualAggregatesShareOneListEntry) {
    Lists lists;
    ExprAggregateSite site{pool, nullptr, &lists.all, &lists.page, &lists.objects, GroupList, &lists, false};
    size_t baseline = Blocks();
    // When a holder is passed, the holder comes back and the tree inside it is changed. When a
    // bare tree is passed, the returned node may be a new root, as with avg(d) further down.
    ExprNode* a = RegisterExprAggregates(&site, Compile(u"sum(price)").holder);
    ExprNode* b = RegisterExprAggregates(&site, Compile(u"sum(price) * 2").holder);
    ASSERT_NE(lists.all, nullptr);
    EXPECT_EQ(lists.all->count, 1);
    auto* ra = static_cast<ExprAggregateResult*>(static_cast<AttrExpr*>(a)->tree);
    auto* rb = static_cast<ExprAggregateResult*>(Operand(static_cast<AttrExpr*>(b)->tree, 0));
    EXPECT_EQ(ra->opcode, opAggregateResult);
    EXPECT_EQ(rb->opcode, opAggregateResult);
    EXPECT_EQ(ra->range, exprRangeAll);
    EXPECT_EQ(ra->index, 0);
    // Both results point to entry 0, so the sum is kept once for the two expressions.
    EXPECT_EQ(rb->index, 0);
    // Another aggregate is appended; group, page and object ranges have lists of their own.
    RegisterExprAggregates(&site, Compile(u"avg(d) + sum(price for group 2) + count(name for page)").holder);
    // Only avg(d) joins sum(price) here; the other two aggregates of the expression go to the
    // lists of the second group and of the page.
    EXPECT_EQ(lists.all->count, 2);
    EXPECT_EQ(AggregateListNodes(lists.all)[1]->opcode, opAvgDecimal);
    ASSERT_NE(lists.groups[1], nullptr);
    EXPECT_EQ(lists.groups[1]->count, 1);
    ASSERT_NE(lists.page, nullptr);
    EXPECT_EQ(lists.page->count, 1);
    // The root itself may be an aggregate: the new root is its result.
    ExprNode* root = RegisterExprAggregates(&site, Compile(u"avg(d)").tree());
    EXPECT_EQ(Op(root), opDecimalAggregateResult);
    // avg(d) was already the second entry, so the new root refers to index 1 and the list does not
    // grow.
    EXPECT_EQ(static_cast<ExprAggregateResult*>(root)->index, 1);
    // Object ranges and LARGE/SMALL always add.
    RegisterExprAggregates(&site, Compile(u"sum(price for graph) + sum(price for graph)").tree());
    EXPECT_EQ(lists.objects->count, 2);
    RegisterExprAggregates(&site, Compile(u"large(price, price, 2) + large(price, price, 2)").tree());
    // The two equal LARGE calls each add an entry to the two that were there: 2 + 2 = 4.
    EXPECT_EQ(lists.all->count, 4);
    (void)baseline;
}

TEST_F(ExprTest, CumulativeSumStopsSharingInItsList) {
    Lists lists;
    ExprAggregateSite site{pool, nullptr, &lists.all, &lists.page, &lists.objects, GroupList, &lists, false};
    RegisterExprAggregates(&site, Compile(u"sum(price)").tree());
    ExprNode* c = RegisterExprAggregates(&site, Compile(u"cumulativesum(price)").tree());
    EXPECT_EQ(Op(c), opCumulativeSumResult);
    // Marks the list as holding a running sum, after which equal aggregates are no longer merged
    // in it.
    EXPECT_EQ(lists.all->cumulative, 1);
    RegisterExprAggregates(&site, Compile(u"sum(price)").tree());
    // The entries are sum, cumulative sum and a second sum(price), which would have shared the
    // first entry before the running sum came in.
    EXPECT_EQ(lists.all->count, 3);
    ExprNode* dc = RegisterExprAggregates(&site, Compile(u"cumsum(d for page)").tree());
    EXPECT_EQ(Op(dc), opCumulativeSumDecimalResult);
}

TEST_F(ExprTest, PercentRegistersItsSumWithoutLosingTheDividend) {
    Lists lists;
    ExprAggregateSite site{pool, nullptr, &lists.all, &lists.page, &lists.objects, GroupList, &lists, false};
    // Puts the sum in the list first, so that the divisor of the percent below meets an equal
    // entry and is dropped in favour of it.
    RegisterExprAggregates(&site, Compile(u"sum(price)").tree());
    ExprNode* t = RegisterExprAggregates(&site, Compile(u"percent(price)").tree());
    ASSERT_EQ(Op(t), opDivide);
    EXPECT_EQ(lists.all->count, 1);  // the sum was shared and its duplicate freed
    EXPECT_EQ(Op(Operand(t, 0)), opColumnNumber);  // the dividend is intact
    // Reads the dividend after the duplicate sum has been freed. Releasing the sum's argument must
    // not take the left operand of the division with it.
    EXPECT_EQ(static_cast<ExprColumnRef*>(Operand(t, 0))->column, 1);
}

TEST_F(ExprTest, DescribeEvaluateMarksAggregatesComputeAgain) {
    Lists lists;
    ExprAggregateSite site{pool, nullptr, &lists.all, &lists.page, &lists.objects, GroupList, &lists, false};
    RegisterExprAggregates(&site, Compile(u"sum(price)").tree());
    // The pointer is used until the end of the test, also after avg(price) is appended, so a node
    // has to stay where it is when its list grows.
    ExprNode* entry = AggregateListNodes(lists.all)[0];
    EXPECT_EQ(entry->flags, 0);
    // Plays the part of an earlier calculation, so that the next registration finds an entry that
    // is already computed.
    entry->flags = exprFlagComputed;
    site.describeEvaluate = true;
    RegisterExprAggregates(&site, Compile(u"sum(price)").tree());
    // The flag replaces the computed mark instead of being added to it, as the comparison is with
    // the exact value.
    EXPECT_EQ(entry->flags, exprFlagComputeAgain);
    RegisterExprAggregates(&site, Compile(u"avg(price)").tree());
    EXPECT_EQ(AggregateListNodes(lists.all)[1]->flags, exprFlagComputeAgain);
    site.describeEvaluate = false;
    RegisterExprAggregates(&site, Compile(u"sum(price)").tree());
    // Sharing an entry resets its flags even without describeEvaluate, so the request to compute
    // again does not outlast an ordinary registration.
    EXPECT_EQ(entry->flags, 0);
}
