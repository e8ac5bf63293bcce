// The token readers, the band-name reader, quoting and Describe writing.
#include <gtest/gtest.h>

#include <cstring>

#include "definition/attr_values.h"
#include "definition/modify_state.h"
#include "definition/band_definition.h"
#include "definition/band_element.h"
#include "definition/group.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "syntax_fixture.h"

namespace {

// A reader's context over a text, on a compiled report.
class Reader {
public:
    // The context is cleared first, so each field not set here, such as modify and firstError,
    // starts as zero or null. The owner has to exist before the lexer, which is made under it.
    Reader(LXInstance* instance, const char16_t* text) {
        std::memset(&ctx, 0, sizeof ctx);
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, "reader test");
        ctx.instance = instance;
        ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, text);
    }
    // Destroys only the owner. The pool belongs to the instance, so the report a Reader was made
    // on must outlive it; the tests get this by making the Reader after the report.
    ~Reader() { shPoolOwnerDestroy(ctx.pool, ctx.owner); }
    int NextType() { return shLexerNextType(ctx.lexer); }
    SyntaxContext ctx;
};

class Readers : public ::testing::Test {
protected:
    // The source gives header[3] but no header[2], and two groups, so the band tests can ask for
    // names that exist and for names that fall in a gap. The fixture is built anew for each test.
    Compiled report{u"release 10;\n" + kOneColumnTable +
                    u"group(level=1 by=(1)) group(level=2 by=(1)) header[3](height=3)"};
};

// Success is result 0. The range is not symmetric: 2147483648 is refused while -2147483648 is
// taken, so the sign has to count before the range is checked. An opening parenthesis may go
// without its closing one, as "(5" gives 5.
TEST_F(Readers, SignedIntegers) {
    struct Case {
        const char16_t* text;
        int result;
        int32_t value;
    } cases[] = {
        {u"( - 5 )", 0, -5}, {u"-5", 0, -5},   {u"5", 0, 5},        {u"+5", 0, 5},
        {u"(5", 0, 5},       {u"x", 1, 0},     {u"-", 1, 0},        {u"2147483647", 0, 2147483647},
        {u"-2147483648", 0, INT32_MIN},        {u"2147483648", 1, 0}, {u"99999999999999999999999", 1, 0},
    };
    for (const Case& c : cases) {
        Reader r(report.instance, c.text);
        int32_t value = 0;
        EXPECT_EQ(ParseSignedInt(&r.ctx, &value), c.result) << text16::ToUtf8(c.text);
        // The value is compared only after a success, so the 0 in the refused rows says nothing
        // about what the reader leaves there.
        if (c.result == 0) {
            EXPECT_EQ(value, c.value) << text16::ToUtf8(c.text);
        }
    }
}

// The return value is 0 both for a "no" word and for a word that is refused; only err tells them
// apart. Letter case does not matter, but a quoted "yes" is a string and is refused.
TEST_F(Readers, YesNoWordsAndSeparators) {
    struct Case {
        const char16_t* text;
        int value;
        int16_t err;
    } cases[] = {{u"yes", 1, 0}, {u"NO", 0, 0}, {u"True", 1, 0}, {u"false", 0, 0},
                 {u"maybe", 0, 1}, {u"\"yes\"", 0, 1}, {u"", 0, 1}};
    for (const Case& c : cases) {
        Reader r(report.instance, c.text);
        int16_t err = 0;
        EXPECT_EQ(ParseBoolWord(&r.ctx, &err), c.value) << text16::ToUtf8(c.text);
        EXPECT_EQ(err, c.err) << text16::ToUtf8(c.text);
    }
    // One lexer serves all the calls below, and a reader that does not match must leave the token
    // for the next. With ", = |" that gives 0 for equals, 1 for the comma, 0 for the bar, then 1
    // for equals and 1 for the bar, after which the text is used up.
    Reader r(report.instance, u", = |");
    EXPECT_EQ(ParseEquals(&r.ctx), 0);  // a comma is left in place
    EXPECT_EQ(ParseComma(&r.ctx), 1);
    EXPECT_EQ(ParseBar(&r.ctx), 0);
    EXPECT_EQ(ParseEquals(&r.ctx), 1);
    EXPECT_EQ(ParseBar(&r.ctx), 1);
    EXPECT_EQ(r.NextType(), shTokEnd);
}

TEST_F(Readers, BandNames) {
    LXInstance* in = report.instance;
    // The list links only the bands that exist, so header[3] is the second entry, right after the
    // plain header. The number in the name is not the position in the list.
    BandDefinition* thirdHeader = in->headerBands->next;
    ASSERT_NE(thirdHeader, nullptr);
    struct Case {
        const char16_t* text;
        BandDefinition* band;
    } cases[] = {
        {u"detail", in->detailBand},      {u"DETAIL", in->detailBand},   {u"header", in->headerBands},
        {u"header[3]", thirdHeader},      {u"header[1]", in->headerBands}, {u"header[2]", nullptr},
        {u"detail[2]", nullptr},          {u"footer", in->footerBand},   {u"summary", in->summaryBand},
        {u"header.2", in->groups->next->header}, {u"trailer.1", in->groups->trailer},
        {u"header.3", nullptr},           {u"nowhere", nullptr},         {u"header[3", nullptr},
        {u"\"detail\"", nullptr},
    };
    for (const Case& c : cases) {
        Reader r(in, c.text);
        // A Modify request reads after the compile, where the level holds
        // the position: N counts from 1.
        ModifyState modify{};
        r.ctx.modify = &modify;
        int16_t err = 0;
        BandDefinition* band = ParseBandName(&r.ctx, &err);
        EXPECT_EQ(band, c.band) << text16::ToUtf8(c.text);
        // A null band and a set err must come together: a name that finds nothing is an error, and
        // a name that finds a band leaves err at 0.
        EXPECT_EQ(err != 0, c.band == nullptr) << text16::ToUtf8(c.text);
    }
    // The source declares no background band, and modify stays null here, unlike in the loop
    // above. The instance's field is read only after the call, so the check also holds when the
    // reader makes the band on demand.
    Reader r(in, u"background");
    int16_t err = 0;
    BandDefinition* background = ParseBandName(&r.ctx, &err);
    EXPECT_NE(background, nullptr);
    EXPECT_EQ(background, in->backgroundBand);
}

// Each of the three characters gets one tilde in front, so the 7 characters of the first text
// become 10. A tab is not escaped, and an empty text stays empty without quotes being added.
TEST(Quoting, TildeBeforeQuoteBackslashAndTilde) {
    EXPECT_EQ(QuoteSyntaxText(u"a\"b\\c~d"), u"a~\"b~\\c~~d");
    EXPECT_EQ(QuoteSyntaxText(u"tab\there"), u"tab\there");
    EXPECT_EQ(QuoteSyntaxText(u""), u"");
}

// A value is quoted when it holds an exclamation mark, a question mark or a tab, or when it starts
// with a quote, and then its inner quotes are escaped. A quote further in, as in x"y, leaves the
// value as it is. Without a holder, a text or a known opcode the answer is "?".
TEST(Quoting, DescribeValueQuotesOnlyWhatNeedsIt) {
    AttrExpr holder{};
    holder.opcode = 36;
    struct Case {
        const char16_t* text;
        const char16_t* answer;
    } cases[] = {{u"5", u"5"},         {u"a!b", u"\"a!b\""}, {u"\"q\" x", u"\"~\"q~\" x\""},
                 {u"a?", u"\"a?\""},   {u"1\t2", u"\"1\t2\""}, {u"x\"y", u"x\"y"}};
    for (const Case& c : cases) {
        // The holder takes a pointer to writable characters, which a literal cannot give, so the
        // text is copied. The holder only borrows it until the end of this turn.
        std::u16string text = c.text;
        holder.text = text.data();
        EXPECT_EQ(DescribeValueText(&holder), c.answer) << text16::ToUtf8(c.text);
    }
    EXPECT_EQ(DescribeValueText(nullptr), u"?");
    // The pointer left by the loop belongs to a string that is gone, so it is replaced before the
    // holder is used again.
    holder.text = nullptr;
    EXPECT_EQ(DescribeValueText(&holder), u"?");
    std::u16string text = u"5";
    holder.text = text.data();
    holder.opcode = 247;  // a holder kind without a Describe form
    EXPECT_EQ(DescribeValueText(&holder), u"?");
}

TEST(SyntaxErrors, OnlyTheFirstIsKept) {
    Compiled report{u"release 10;\n" + kOneColumnTable};
    ASSERT_TRUE(report.ok());
    Reader r(report.instance, u"a\n  b");
    ReportSyntaxError(&r.ctx);
    EXPECT_EQ(std::u16string(r.ctx.firstError), u"Line 1  Column 1: incorrect syntax.");
    shToken* a = shLexerTake(r.ctx.lexer, shTokWord);
    shToken* b = shLexerTake(r.ctx.lexer, shTokWord);
    shTokenRelease(r.ctx.pool, a);
    shTokenRelease(r.ctx.pool, b);
    ReportSyntaxError(&r.ctx);
    EXPECT_EQ(std::u16string(r.ctx.firstError), u"Line 1  Column 1: incorrect syntax.");
    EXPECT_EQ(r.ctx.errorLine, 1);
}

TEST_F(Readers, RecompileKeepsKindUnitsAndFormatsOrFallsToAny) {
    // The reader's own text is empty because the values below bring their own strings. It is here
    // for its pool, owner and instance.
    Reader r(report.instance, u"");
    // A long value: a constant, a TAB, then the expression.
    AttrExpr* y = CompileValueText(&r.ctx, u"4\ta + 1", opHolderLong, true);
    ASSERT_NE(y, nullptr);
    y->unitKind = exprUnitY;
    // The call gets the address of the slot and may replace the holder or set the slot to null. A
    // pointer saved before the call must not be used afterwards, which is why y is checked again.
    RecompileExpression(report.instance, &y, true);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->opcode, opHolderLong);
    EXPECT_EQ(y->unitKind, exprUnitY);
    EXPECT_EQ(y->longConstant, 4);
    EXPECT_NE(y->tree, nullptr);
    EXPECT_EQ(text16::ToUtf8(y->text), "4\ta + 1");

    // Without the kind kept the text is one expression of any type.
    AttrExpr* any = CompileValueText(&r.ctx, u"a + 1", opHolderLong, false);
    ASSERT_NE(any, nullptr);
    RecompileExpression(report.instance, &any, false);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->opcode, opHolderNumber);
    EXPECT_NE(any->tree, nullptr);
    // With the kind kept, the text splits at the TAB into the constant 4 and the expression a + 1.
    // Without it the whole text is read as one expression, so the same value that compiled here is
    // lost in the recompile.
    AttrExpr* tabbed = CompileValueText(&r.ctx, u"4\ta + 1", opHolderLong, true);
    RecompileExpression(report.instance, &tabbed, false);
    EXPECT_EQ(tabbed, nullptr);  // "4 a + 1" is no expression

    AttrExpr* format = CompileValueText(&r.ctx, u"[shortdate] [time]", opHolderFormat, true);
    ASSERT_NE(format, nullptr);
    // Set by hand after compiling, since the text does not carry it. Finding 3 again after the
    // recompile shows that the value survives it.
    format->dataType = 3;
    RecompileExpression(report.instance, &format, true);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->opcode, opHolderFormat);
    EXPECT_EQ(format->dataType, 3);

    // A value kept as a constant because it did not compile is dropped.
    AttrExpr* stale = MakeFallbackConstant(&r.ctx, u"nosuch + 1", opHolderLong);
    ASSERT_NE(stale, nullptr);
    RecompileExpression(report.instance, &stale, true);
    EXPECT_EQ(stale, nullptr);
    RecompileExpression(report.instance, &stale, true);  // an empty slot stays empty
    EXPECT_EQ(stale, nullptr);
}

// A null text counts as an empty one and gives 0. The comparison is exact, so u'a' is not found in
// "A", and neighbours are counted one by one, so "|||" gives 3.
TEST(Counting, CharactersOfAText) {
    struct Case {
        const char16_t* text;
        char16_t ch;
        int32_t n;
    } cases[] = {{u"a|b|c", u'|', 2}, {u"", u'|', 0}, {nullptr, u'|', 0}, {u"|||", u'|', 3}, {u"A", u'a', 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CountChar(c.text, c.ch), c.n);
    }
}

}  // namespace
