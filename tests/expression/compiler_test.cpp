/*
 * Checks the expression compiler from text to typed tree: the root opcode or message id a text
 * gives, how operators group, which holder wraps the tree, and how many blocks stay behind. The
 * tests work through the name table `names`, where a compile finds columns, arguments and computed
 * fields and where it leaves its result type, width and last error. A later compile can overwrite
 * those, so they are read straight after the compile they belong to. A null holder with a nonzero
 * error is a failure, while blank text gives a null holder with error 0. The last tests build such
 * a table from a report instance.
 */
#include <string>

#include "expr_fixture.h"
#include "expression/expr_walk.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/hash.h"

// Each text compiles to the root opcode given, or fails with the message id.
TEST_F(ExprTest, RootOpcodeOrMessageTable) {
    // Text shaped like a date becomes a date literal only when the day exists: 2024-02-29 does,
    // while 2024-02-30 is read as 2024 minus 2 minus 30, so its root is a subtraction. Invalid
    // times get no such second reading and fail with 8.
    struct Case {
        const char16_t* text;
        int opcode;  // root of the tree, -1 when an error is expected
        int error;
    } cases[] = {
        // Literals and references.
        {u"'abc'", opStringLiteral, 0},
        {u"12", opNumberLiteral, 0},
        {u"1.5e3", opNumberLiteral, 0},
        {u"12.50d", opDecimalLiteral, 0},
        {u"2024-01-31", opDateLiteral, 0},
        {u"10:30", opTimeLiteral, 0},
        {u"2024-01-31 10:30:00", opDateTimeLiteral, 0},
        {u"price", opColumnNumber, 0},
        {u"QTY", opColumnNumber, 0},
        {u"name", opColumnString, 0},
        {u"d", opColumnDecimal, 0},
        {u"hired", opColumnDateTime, 0},
        {u"born", opColumnDate, 0},
        {u"start", opColumnTime, 0},
        {u"emp.name", opColumnString, 0},
        {u"emp.name.original", opColumnString, 0},
        {u"year", opColumnNumber, 0},  // a column, as no "(" follows
        {u"photo", -1, 31},
        {u"#0", -1, 31},
        {u"#11", -1, 31},
        {u"#3.other", -1, 31},
        {u"#3[", -1, 31},
        {u"#3[-x]", -1, 31},
        {u"2024-02-30", opSubtract, 0},  // no such day: arithmetic
        {u"2024-1-1 + 1", opAdd, 0},
        {u"1000-20-30", opSubtract, 0},
        {u"2024-02-29", opDateLiteral, 0},
        {u"25:61", -1, 8},               // an invalid time stays an error
        // Operators and their typed forms.
        {u"price * qty + 1", opAdd, 0},
        {u"'abc' + 1", opConcat, 0},
        {u"1 + 'abc'", opConcat, 0},
        {u"1 + (1 = 1)", -1, 25},
        {u"d + d", opAddDecimal, 0},
        {u"d + 1", opAdd, 0},
        {u"d - amount", opSubtractDecimal, 0},
        {u"d * 2", opMultiply, 0},
        {u"d / amount", opDivideDecimal, 0},
        {u"name - 1", -1, 25},
        {u"d ^ 2", opPower, 0},
        {u"2 ^ d", -1, 25},
        {u"-price", opNegate, 0},
        {u"-d", opNegateDecimal, 0},
        {u"-'a'", -1, 25},
        {u"d = 1", opEqual, 0},
        {u"1 = d", opEqual, 0},
        {u"d = amount", opEqual + opDecimalCompareBase, 0},
        {u"name < 'b'", opLess + opStringCompareBase, 0},
        {u"start >= 10:00", opGreaterEqual + opTimeCompareBase, 0},
        {u"hired <> born", opNotEqual + opDateCompareBase, 0},
        {u"name = 'x'", opStringColumnEqualsLiteral, 0},
        {u"price = 'x'", -1, 109},
        {u"d = 'x'", -1, 109},
        {u"(1=1) = (2=2)", -1, 25},
        {u"price > 1 and 1", -1, 23},
        {u"not price", -1, 23},
        {u"price not = 1", opNotEqual, 0},
        {u"price not >= 1", opLess, 0},
        {u"price not + 1", -1, 8},
        {u"name like 'A%'", opLike, 0},
        {u"name like 'A%' escape '!'", opLike, 0},
        {u"price like 'A%'", -1, 26},
        {u"(name like 'A%') and price = 1", opAnd, 0},
        {u"price in (1, 2)", opIn, 0},
        {u"name in ('a', 'b')", opInString, 0},
        {u"d in (1, 2)", opIn, 0},
        {u"d in (1.5d, 2)", opInDecimal, 0},
        {u"price in (1, 'a')", -1, 8},
        {u"price in 1", -1, 8},
        {u"price in (1, 2", -1, 8},
        {u"name in (1)", -1, 8},
        {u"price between 1 and 5", opBetween, 0},
        {u"name between 'a' and 'm'", opBetweenString, 0},
        {u"price between 1 or 5", -1, 8},
        {u"price not between 1 and 5", opNot, 0},
        // Malformed texts.
        {u")", -1, 8},
        {u"()", -1, 8},
        {u"price price", -1, 8},
        {u"price +", -1, 17},
        {u"(price", -1, 18},
        {u"nosuch", -1, 8},
        {u"nosuch(1)", -1, 8},
        {u"'open", -1, 8},
        {u"12abc", -1, 8},
        {u"price + , 1", -1, 17},
    };
    for (const Case& c : cases) {
        Result r = Compile(c.text);
        // The trace adds the text to each failure reported until the end of this pass, since the
        // checks below do not print it themselves.
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(r.error, c.error);
        // The expected error picks the branch, so the -1 in the opcode column of failing rows is
        // never compared.
        if (c.error) {
            EXPECT_EQ(r.holder, nullptr);
            EXPECT_FALSE(r.message.empty());
        } else {
            // Unlike the EXPECT checks, this one leaves the whole test when a text gives no
            // holder, so the rows after it go unchecked in that run.
            ASSERT_NE(r.holder, nullptr);
            // Typed comparisons are expected as the plain opcode plus a base. With a decimal on
            // both sides, d = amount gives opEqual + opDecimalCompareBase, while d = 1 mixes
            // decimal and number and stays opEqual.
            EXPECT_EQ(Op(r.tree()), c.opcode);
        }
    }
}

// The operator applied last is the root, so grouping is read from the top down. Each root opcode
// is asserted before its operands are looked at, because their meaning depends on it.
TEST_F(ExprTest, PrecedenceGroupsIncludingItsSurprises) {
    // price * qty + 1 is (price * qty) + 1.
    ExprNode* t = Compile(u"price * qty + 1").tree();
    ASSERT_EQ(Op(t), opAdd);
    EXPECT_EQ(Op(Operand(t, 0)), opMultiply);
    // Subtraction and power group to the left: (a - b) - c, (2 ^ 3) ^ 2.
    t = Compile(u"price - qty - 1").tree();
    ASSERT_EQ(Op(t), opSubtract);
    EXPECT_EQ(Op(Operand(t, 0)), opSubtract);
    // Grouping to the right would put the price column in operand 0 and the second subtraction
    // here, so finding the literal 1 settles the direction.
    EXPECT_EQ(Op(Operand(t, 1)), opNumberLiteral);
    t = Compile(u"2 ^ 3 ^ 2").tree();
    // The direction changes the value: (2 ^ 3) ^ 2 is 64, while 2 ^ (3 ^ 2) would be 512.
    ASSERT_EQ(Op(t), opPower);
    EXPECT_EQ(Op(Operand(t, 0)), opPower);
    // AND and OR share one precedence: a or b and c is (a or b) and c.
    t = Compile(u"price = 1 or qty = 2 and price = 3").tree();
    // With price 1 and qty 2 this text is false, because (true or true) and false is false. If AND
    // bound tighter than OR, the same row would give true.
    ASSERT_EQ(Op(t), opAnd);
    EXPECT_EQ(Op(Operand(t, 0)), opOr);
    // A leading not negates everything after it.
    t = Compile(u"not price = 1 and qty = 2").tree();
    // With price 1 and qty 3 the result is true, as not (true and false). Negating only the first
    // comparison would give false and false, which is false.
    ASSERT_EQ(Op(t), opNot);
    EXPECT_EQ(Op(Operand(t, 0)), opAnd);
    // not in is a NOT over the IN.
    t = Compile(u"price not in (1, 2)").tree();
    // IN and BETWEEN keep a separate NOT node, whereas the table above expects "not =" and "not
    // >=" to turn directly into opNotEqual and opLess.
    ASSERT_EQ(Op(t), opNot);
    EXPECT_EQ(Op(Operand(t, 0)), opIn);
    // The pattern of LIKE takes the rest of the expression, so the AND joins
    // a string pattern and fails; the first error is the AND's.
    Result r = Compile(u"name like 'A%' and price = 1");
    EXPECT_EQ(r.holder, nullptr);
    // This is the same id as for "price > 1 and 1" in the table above: an AND with an operand that
    // is not boolean.
    EXPECT_EQ(r.error, 23);
    // The string column is moved to the left of 271.
    t = Compile(u"'x' = name").tree();
    ASSERT_EQ(Op(t), opStringColumnEqualsLiteral);
    EXPECT_EQ(Op(Operand(t, 0)), opColumnString);
    // BETWEEN bounds are unary operands; the high one sits in the third slot.
    t = Compile(u"price between 1 and 5 and qty = 2").tree();
    // The first "and" belongs to BETWEEN and the second becomes the root. Since the high bound is
    // a unary operand, it stops at 5 and does not swallow "and qty = 2".
    ASSERT_EQ(Op(t), opAnd);
    ExprNode* between = Operand(t, 0);
    ASSERT_EQ(Op(between), opBetween);
    EXPECT_EQ(Op(Operand(between, 0)), opColumnNumber);
    EXPECT_EQ(static_cast<ExprNumberLiteral*>(Operand(between, 2))->value, 5.0);
    // The escape of LIKE is its third operand.
    t = Compile(u"name like 'a!%' escape '!'").tree();
    ASSERT_EQ(Op(t), opLike);
    EXPECT_EQ(Op(Operand(t, 2)), opStringLiteral);
}

// A column can be given by number, as in #3, or by name. Both forms end in the same node type and
// accept .original and a row offset in brackets.
TEST_F(ExprTest, ColumnReferencesCarryOriginalFlagAndRowOffset) {
    auto* c = static_cast<ExprColumnRef*>(Compile(u"#3.original[-1]").tree());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->opcode, opColumnString);
    EXPECT_EQ(c->column, 3);
    EXPECT_EQ(c->original, 1);
    // The offset is stored with its sign, so [-1] stays -1. The first table shows that an offset
    // which is not a plain number, such as [-x], fails with 31.
    EXPECT_EQ(c->rowOffset, -1);
    c = static_cast<ExprColumnRef*>(Compile(u"price.original[2]").tree());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->column, 1);
    EXPECT_EQ(c->original, 1);
    EXPECT_EQ(c->rowOffset, 2);
    // The referenced marks outlast a single compile: column 3 was used only by the first text and
    // is still marked after the second. Column 2 appears in neither.
    EXPECT_TRUE(names->columns[3].referenced);
    EXPECT_FALSE(names->columns[2].referenced);
}

TEST_F(ExprTest, StringLiteralKeepsItsTextWithEscapesResolved) {
    auto* s = static_cast<ExprStringLiteral*>(Compile(u"'a~tb'").tree());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value->count, 1);
    // The pair ~t becomes one TAB, so the four characters between the quotes are stored as three.
    EXPECT_EQ(std::u16string(ExprStringText(s->value)), u"a\tb");
}

// A null holder alone therefore does not prove a failure; the error has to be looked at as well.
TEST_F(ExprTest, BlankTextGivesNullWithoutMessage) {
    for (const char16_t* text : {u"", u"   ", u"\t "}) {
        Result r = Compile(text);
        EXPECT_EQ(r.holder, nullptr);
        EXPECT_EQ(r.error, 0);
        EXPECT_TRUE(r.message.empty());
    }
}

// The result type has a say in the holder made. A decimal result turns a number or long request
// into a decimal holder, but a number result does not satisfy a decimal request. With opHolderAny
// the holder follows the result, as price shows.
TEST_F(ExprTest, HolderKindFollowsResultTypeAndRequest) {
    struct Case {
        const char16_t* text;
        int kind;
        int made;  // -1: error expected
        // In these rows the message id follows the type the expression has, not the type
        // requested: boolean 23, datetime 24, number 25, string 26, time 27 and bitmap 29.
        int error;
    } cases[] = {
        {u"price > 1", opHolderBoolean, opHolderBoolean, 0},
        {u"price", opHolderBoolean, -1, 25},
        {u"name", opHolderBoolean, -1, 26},
        {u"price > 1", opHolderNumber, -1, 23},
        {u"price", opHolderLong, opHolderLong, 0},
        {u"price", opHolderNumber, opHolderNumber, 0},
        {u"price", opHolderString, -1, 25},
        {u"d", opHolderNumber, opHolderDecimal, 0},
        {u"d", opHolderLong, opHolderDecimal, 0},
        {u"price", opHolderDecimal, -1, 25},
        {u"name", opHolderFormat, opHolderFormat, 0},
        {u"name", opHolderPointer, opHolderPointer, 0},
        {u"name", opHolderNumber, -1, 26},
        {u"hired", opHolderDateTime, opHolderDateTime, 0},
        {u"hired", opHolderTime, -1, 24},
        {u"start", opHolderTime, opHolderTime, 0},
        {u"start", opHolderDateTime, -1, 27},
        {u"bitmap('a.bmp')", opHolderBitmap, opHolderBitmap, 0},
        {u"bitmap('a.bmp')", opHolderString, -1, 29},
        {u"price", opHolderAny, opHolderNumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text) + " kind " + std::to_string(c.kind));
        Result r = Compile(c.text, c.kind);
        EXPECT_EQ(r.error, c.error);
        if (c.made < 0) {
            EXPECT_EQ(r.holder, nullptr);
        } else {
            ASSERT_NE(r.holder, nullptr);
            EXPECT_EQ(r.holder->opcode, c.made);
            // The holder keeps the source text exactly as it was passed in.
            EXPECT_EQ(std::u16string(r.holder->text), c.text);
        }
    }
    // The re-evaluate flag goes to kinds 35 to 41, 43 and 299, not 34.
    EXPECT_EQ(Compile(u"price", opHolderNumber).holder->reevaluate, 1);
    EXPECT_EQ(Compile(u"price > 1", opHolderBoolean).holder->reevaluate, 0);
    EXPECT_EQ(Compile(u"d", opHolderAny).holder->reevaluate, 1);
}

// The returned holders are dropped here, because the type code and width are read from the name
// table.
TEST_F(ExprTest, CompileRecordsResultTypeCodeAndWidth) {
    Compile(u"'abc' + name");
    EXPECT_EQ(names->resultType, exprCodeString);
    // The width of a concatenation is the sum of its sides: 3 for 'abc' and 20 for the name
    // column.
    EXPECT_EQ(names->width, 23);
    Compile(u"price");
    EXPECT_EQ(names->resultType, exprCodeNumber);
    EXPECT_EQ(names->width, 8);
    Compile(u"d");
    EXPECT_EQ(names->resultType, exprCodeDecimal);
    Compile(u"hired");
    EXPECT_EQ(names->resultType, exprCodeDate);
    EXPECT_EQ(names->width, 12);
    Compile(u"left(name, 4)");
    EXPECT_EQ(names->width, 4);
    // The count comes from a column, so it is not known while compiling and the width becomes 255.
    // With the literal 4 above it is exactly 4.
    Compile(u"left(name, qty)");
    EXPECT_EQ(names->width, 255);
}

// The third argument of Compile asks for the split. The part before the TAB is converted to the
// type of the requested holder and stored as its constant, and the part after it is compiled into
// the tree.
TEST_F(ExprTest, SplitTextGivesConstantAndExpression) {
    // A constant, a TAB and an expression: the tree and the constant.
    Result r = Compile(u"1\tprice > 0", opHolderBoolean, true);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(r.holder->boolConstant, 1);
    EXPECT_NE(r.tree(), nullptr);
    // The text of the holder keeps both parts and the TAB between them.
    EXPECT_EQ(std::u16string(r.holder->text), u"1\tprice > 0");
    // No TAB: a plain constant without a tree.
    r = Compile(u"YES", opHolderBoolean, true);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(r.tree(), nullptr);
    EXPECT_EQ(r.holder->boolConstant, 1);
    r = Compile(u"no", opHolderBoolean, true);
    EXPECT_EQ(r.holder->boolConstant, 0);
    r = Compile(u"120", opHolderLong, true);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(r.holder->longConstant, 120);
    EXPECT_EQ(r.tree(), nullptr);
    // The number does not fit in 32 bits, so the constant stops at the largest signed value
    // instead of wrapping or failing.
    r = Compile(u"99999999999", opHolderLong, true);
    EXPECT_EQ(r.holder->longConstant, 2147483647);
    r = Compile(u"2.5", opHolderNumber, true);
    EXPECT_EQ(r.holder->numberConstant, 2.5);
    // A constant that cannot be read as the requested type fails the whole compile, even though no
    // expression is involved.
    r = Compile(u"abc", opHolderLong, true);
    EXPECT_EQ(r.holder, nullptr);
    EXPECT_EQ(r.error, 25);
    // A format holder keeps its constant as text, so [GENERAL] is stored unparsed beside the tree
    // for name.
    r = Compile(u"[GENERAL]\tname", opHolderFormat, true);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(std::u16string(r.holder->textConstant), u"[GENERAL]");
    EXPECT_EQ(Op(r.tree()), opColumnString);
    r = Compile(u"10:30:00", opHolderTime, true);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(r.holder->dateConstant.hour, 10);
    EXPECT_EQ(r.holder->dateConstant.minute, 30);
}

TEST_F(ExprTest, ReferencesToComputedFieldsAndArguments) {
    // The name table sees computed fields as untyped pointers and gets their expression through
    // the computedField callback. Any struct will do, provided the callback casts back to the type
    // that was put in the hash.
    struct Object {
        AttrExpr* expr;
    };
    // A computed field "total" whose expression is a string.
    Result computed = Compile(u"name + 'x'", opHolderString);
    ASSERT_NE(computed.holder, nullptr);
    Object total{computed.holder};
    Object plain{NewConstantAttrExpr(names, opHolderNumber)};
    plain.expr->flags |= exprFlagPlainValue;
    shHash* objects = shHashCreate(pool, 13);
    shHashInsert(objects, u"total", &total);
    shHashInsert(objects, u"fixed", &plain);
    names->computedNames = objects;
    names->computedField = [](const void* object) -> const AttrExpr* {
        return static_cast<const Object*>(object)->expr;
    };
    auto* ref = static_cast<ExprNamedRef*>(Compile(u"Total").tree());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->opcode, opComputedString);
    // The lookup ignores case, and the node holds the spelling of the hash key, not "Total" as
    // written in the text.
    EXPECT_EQ(std::u16string(ref->name), u"total");
    EXPECT_EQ(Compile(u"fixed").error, 8);  // a plain value is not a reference

    // The entries ids and n share type 2, but the 1 in the last place of ids makes its reference a
    // string argument. The array is static because the name table is only given a pointer to it.
    static const ExprArgument args[] = {{u"who", 1, 0}, {u"since", 4, 0}, {u"ids", 2, 1}, {u"n", 2, 0}};
    names->arguments = args;
    names->argumentCount = 4;
    auto* arg = static_cast<ExprRowArgument*>(Compile(u"SINCE").tree());
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->opcode, opArgumentDate);
    // The node stores the position of the argument counted from 0: since is the second entry, so
    // the value is 1.
    EXPECT_EQ(arg->value, 1);
    EXPECT_EQ(Op(Compile(u"who").tree()), opArgumentString);
    EXPECT_EQ(Op(Compile(u"ids").tree()), opArgumentString);
    EXPECT_EQ(Op(Compile(u"n").tree()), opArgumentNumber);
}

// These holders are made from a column number, without any source text to parse. The type of the
// column selects the kind of holder.
TEST_F(ExprTest, ColumnReferenceHolders) {
    AttrExpr* h = CompileColumnReference(names, 3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->opcode, opHolderString);
    EXPECT_EQ(Op(h->tree), opColumnString);
    // The text of the holder is the column name, not the #3 form.
    EXPECT_EQ(std::u16string(h->text), u"name");
    h = CompileColumnReference(names, 6);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->opcode, opHolderDateTime);  // time columns too
    EXPECT_EQ(Op(h->tree), opColumnTime);
    h = CompileColumnReference(names, 4);
    EXPECT_EQ(h->opcode, opHolderDecimal);
    EXPECT_EQ(CompileColumnReference(names, 8), nullptr);
    // The same id is given for #0, #11 and photo in the first table.
    EXPECT_EQ(names->lastError, 31);
}

TEST_F(ExprTest, ExpressionListWrapsEachItemInATypedHolder) {
    // Items may be separated by a comma or just by blanks, and the comma at the end adds no empty
    // item, so this text makes three.
    Result r = Compile(u"price, name  d,", opHolderList);
    ASSERT_NE(r.holder, nullptr);
    // For a list request the returned pointer refers to an AttrExprList, so it must be cast before
    // anything beyond the opcode is read.
    auto* list = reinterpret_cast<AttrExprList*>(r.holder);
    EXPECT_EQ(list->opcode, opHolderList);
    ASSERT_EQ(list->count, 3);
    AttrExpr** items = AttrExprListItems(list);
    EXPECT_EQ(items[0]->opcode, opHolderNumber);
    EXPECT_EQ(items[1]->opcode, opHolderString);
    EXPECT_EQ(items[2]->opcode, opHolderDecimal);
    EXPECT_EQ(std::u16string(items[0]->text), u"price");
    EXPECT_EQ(std::u16string(items[1]->text), u"name");
    EXPECT_EQ(std::u16string(items[2]->text), u"d");
    EXPECT_EQ(ExprResultType(list), exprNumber);
    EXPECT_EQ(ExprNodeSize(list), 24u);
    // One item of an unsupported type fails the whole list, although price before it is valid.
    EXPECT_EQ(Compile(u"price, bitmap('x')", opHolderList).error, 29);
}

// The direction word follows its key and its case does not matter. The text covers a for 0,
// Descending for 1, ds for 3, and no word at all, which counts as 0.
TEST_F(ExprTest, SortListReadsDirectionWords) {
    std::u16string text = u"price a, name Descending, d ds, qty";
    // The name table holds only a pointer to the text, so the string must stay alive and unchanged
    // until the list is compiled.
    names->text = text.c_str();
    ExprSortList* list = CompileSortList(names, true);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 4);
    ExprSortEntry* e = ExprSortEntries(list);
    EXPECT_EQ(e[0].direction, 0);
    EXPECT_EQ(e[1].direction, 1);
    EXPECT_EQ(e[2].direction, 3);
    EXPECT_EQ(e[3].direction, 0);
    EXPECT_EQ(std::u16string(e[0].key->text), u"price");
    EXPECT_EQ(std::u16string(e[1].key->text), u"name");  // the direction word is not the key's
    EXPECT_EQ(std::u16string(e[2].key->text), u"d");
    size_t before = Blocks();
    FreeSortList(names, list);
    // Only a drop is checked, because the blocks were not counted before the list was built.
    EXPECT_LT(Blocks(), before);
    // Without keep the list is checked and dropped.
    size_t baseline = Blocks();
    EXPECT_EQ(CompileSortList(names, false), nullptr);
    // With keep false, success also returns null, so lastError is the only way to tell it from a
    // failure.
    EXPECT_EQ(names->lastError, 0);
    EXPECT_EQ(Blocks(), baseline);
    text = u"price, bitmap('x')";
    // The pointer is set again because assigning a new value to the string may move its buffer.
    names->text = text.c_str();
    EXPECT_EQ(CompileSortList(names, true), nullptr);
    EXPECT_EQ(names->lastError, 29);
    EXPECT_EQ(Blocks(), baseline);
}

TEST_F(ExprTest, FailedCompileLeavesNoBlocksBehind) {
    // The count is taken once for the whole loop, so a block left by one text also fails the texts
    // after it. The first text reported is the one to look at.
    size_t baseline = Blocks();
    // The texts fail at different points, such as a missing operand, a nested aggregate, results
    // of mixed type or a second literal, so that partly built nodes of many kinds have to be
    // released.
    for (const char16_t* text :
         {u"price +", u"sum(sum(price))", u"percent(price for crosstab)", u"if(price > 0, 1, 'x')",
          u"case(price when 1 then 'a' when 2 then 3)", u"name like 'A%' and price = 1",
          u"upper('a'", u"price in (1, 'a')", u"cumulativepercent(price) + 'x' - 1",
          u"sum(price for page distinct qty, name) + (", u"'abc' 'def'", u"lookupdisplay(1 + 2)"}) {
        Result r = Compile(text);
        EXPECT_NE(r.error, 0) << Utf8(text);
        EXPECT_EQ(Blocks(), baseline) << Utf8(text);
    }
}

TEST_F(ExprTest, FreedTreeReturnsEveryBlock) {
    size_t baseline = Blocks();
    for (const char16_t* text :
         {u"price * qty + 1", u"'a' + name + 'b'", u"percent(price)", u"cumulativepercent(price for page)",
          u"sum(price for group 1)", u"large(name, price, 3)",
          u"case(price when 1, 2 then 'a' when is > 5 then 'b' when 6 to 9 then 'c' else 'd')",
          u"crosstabsum(1, 2, 'x') + crosstabavg(3)", u"today()", u"getrow()", u"12.5d + d"}) {
        Result r = Compile(text);
        ASSERT_NE(r.holder, nullptr) << Utf8(text) << " " << r.error;
        // The holder is passed, not its tree, so its own block is returned together with the nodes
        // below it.
        FreeExprTree(pool, r.holder);
        EXPECT_EQ(Blocks(), baseline) << Utf8(text);
    }
}

// Distinct key lists may be shared by copies of a tree, so freeing a tree
// leaves them (and their keys) to the pool.
TEST_F(ExprTest, FreeLeavesDistinctListsToThePool) {
    size_t baseline = Blocks();
    Result r = Compile(u"sum(price for group 1 distinct name, born)");
    ASSERT_NE(r.holder, nullptr);
    FreeExprTree(pool, r.holder);
    EXPECT_EQ(Blocks(), baseline + 3);  // the list and its two keys
}

// Parentheses, minus signs, leading nots and function calls are each nested on their own, so a
// depth check missing from one of these paths would show up here.
TEST_F(ExprTest, DeepNestingFailsWithMessageInsteadOfExhaustingTheStack) {
    std::u16string deep(5000, u'(');
    deep += u"1";
    deep += std::u16string(5000, u')');
    EXPECT_EQ(Compile(deep).error, 8);
    std::u16string minus(5000, u'-');
    EXPECT_EQ(Compile(minus + u"1").error, 8);
    std::u16string nots;
    for (int i = 0; i < 3000; ++i) nots += u"not ";
    EXPECT_EQ(Compile(nots + u"price = 1").error, 8);
    std::u16string calls;
    for (int i = 0; i < 3000; ++i) calls += u"abs(";
    EXPECT_EQ(Compile(calls + u"1" + std::u16string(3000, u')')).error, 8);
    // A long chain builds a deep tree without recursion: refused past the limit.
    std::u16string chain = u"1";
    for (int i = 0; i < 20000; ++i) chain += u"+1";
    size_t baseline = Blocks();
    EXPECT_EQ(Compile(chain).error, 8);
    // Whatever part of the chain was built before the refusal must be back in the pool.
    EXPECT_EQ(Blocks(), baseline);
    // Within the limits, nesting compiles.
    std::u16string fine(40, u'(');
    fine += u"1";
    fine += std::u16string(40, u')');
    EXPECT_EQ(Compile(fine).error, 0);
    std::u16string longChain = u"1";
    // Each +1 adds a level on the left, so this tree is about 300 levels deep. Together with the
    // cases above, this places the chain limit between 300 and 20000.
    for (int i = 0; i < 300; ++i) longChain += u"+1";
    EXPECT_EQ(Compile(longChain).error, 0);
}

// The zeroed instance gets nothing but a pool, and that is enough for expressions without columns.
TEST_F(ExprTest, ReportCompileBuildsTheNameTableOnFirstUse) {
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    instance->pool = pool;
    AttrExpr* h = CompileReportExpression(instance, u"1 + 2", opHolderNumber);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(instance->exprNames, nullptr);
    EXPECT_EQ(h->tree->opcode, opAdd);
    // Long holders split off a constant part.
    h = CompileReportExpression(instance, u"5\t1 + 2", opHolderLong);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->longConstant, 5);
    EXPECT_EQ(CompileReportExpression(instance, u"1 +", opHolderNumber), nullptr);
    // The error is found in the name table of the instance, since the call itself returns only
    // null.
    EXPECT_EQ(instance->exprNames->lastError, 17);
    // Rebuilding replaces the table.
    EXPECT_NE(BuildExprNameTable(instance), nullptr);
}

TEST_F(ExprTest, ListsPastSixteenBitCountsFail) {
    std::u16string in = u"price in (1";
    // This makes 70001 items, while 16 bits hold at most 65535. A 16-bit count would wrap to 4465
    // and the list would lose most of its values.
    for (int i = 0; i < 70000; ++i) in += u",1";
    in += u")";
    size_t baseline = Blocks();
    EXPECT_EQ(Compile(in).error, 8);
    EXPECT_EQ(Blocks(), baseline);
    std::u16string fine = u"price in (1";
    for (int i = 0; i < 1000; ++i) fine += u",1";
    fine += u")";
    Result r = Compile(fine);
    ASSERT_NE(r.holder, nullptr);
    EXPECT_EQ(static_cast<ExprValueList*>(static_cast<ExprOperator*>(r.tree())->operand[1])->count, 1001);
}

TEST_F(ExprTest, NameTableIsBuiltFromTheReportsTableData) {
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    instance->pool = pool;
    instance->groupCount = 1;
    auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
    // Columns are numbered from 1, so three columns need four slots and slot 0 stays zeroed.
    table->slotCount = 4;
    table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * 4));
    char16_t emp[] = u"Emp_Name", salary[] = u"salary", bonus[] = u"bonus", since[] = u"since";
    char16_t computeText[] = u"salary * 2";
    table->columns[1].name = emp;
    table->columns[1].type = colTypeString;
    table->columns[1].width = 30;
    table->columns[2].name = salary;
    table->columns[2].type = colTypeDecimal;
    table->columns[3].name = bonus;
    table->columns[3].type = colTypeNumber;
    table->columns[3].computeText = computeText;
    TableArgument args[] = {{since, colTypeDate, 0}};
    table->arguments = TableArgumentList{1, args};
    instance->tableData = table;

    ExprNameTable* built = BuildExprNameTable(instance);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(instance->exprNames, built);
    EXPECT_EQ(built->columnCount, 4);
    EXPECT_EQ(built->groupCount, 1);
    EXPECT_EQ(Op(CompileReportExpression(instance, u"emp_name + 'x'", opHolderAny)->tree), opConcat);
    // Emp_Name brings its declared width of 30 and the literal 'x' adds 1.
    EXPECT_EQ(built->width, 31);
    EXPECT_EQ(Op(CompileReportExpression(instance, u"salary", opHolderAny)->tree), opColumnDecimal);
    EXPECT_EQ(Op(CompileReportExpression(instance, u"since", opHolderAny)->tree), opArgumentDate);
    EXPECT_EQ(CompileReportExpression(instance, u"bonus", opHolderAny), nullptr);  // computed: not by name
    EXPECT_NE(CompileReportExpression(instance, u"sum(salary for group 1)", opHolderAny), nullptr);
    EXPECT_EQ(CompileReportExpression(instance, u"sum(salary for group 2)", opHolderAny), nullptr);
    // The instance has one group, so group 2 is out of range.
    EXPECT_EQ(built->lastError, 3);
    // A lowered column count hides the columns past it.
    built->columnCount = 2;
    // Only slots 0 and 1 are left, and salary sits in slot 2. Error 31 instead of the 8 for an
    // unknown name shows that the name is still found and the column is then refused.
    EXPECT_EQ(CompileReportExpression(instance, u"salary", opHolderAny), nullptr);
    EXPECT_EQ(built->lastError, 31);
    FreeExprNameTable(built);
    // The table was freed through its own pointer, so the instance must not go on pointing to it.
    instance->exprNames = nullptr;
}
