// Link arguments: name='expression' pairs joined by "|", parsed while the
// source compiles and again when Modify replaces them; and the record's
// release.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/attr_values.h"
#include "definition/html_link.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_node.h"
#include "platform/shr/lexer.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "syntax_fixture.h"

namespace {

// The tests call the parser directly: the context is filled by hand around a compiled report, and
// its pool owner is destroyed after each test, while the report is still alive.
class LinkArguments : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(report.ok()) << report.Error();
        // Zeroing leaves lexer and deferred null until a test sets them.
        std::memset(&ctx, 0, sizeof ctx);
        ctx.pool = report.instance->pool;
        ctx.owner = shPoolOwnerCreate(ctx.pool, "link test");
        ctx.instance = report.instance;
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp stopped at its assertion; ctx is then unset
        // and must not be used.
        if (report.ok()) {
            shPoolOwnerDestroy(ctx.pool, ctx.owner);
        }
    }
    static std::string Name(const HtmlLink* link, int i) { return text16::ToUtf8(link->args[i].name); }
    static std::string Value(const HtmlLink* link, int i) { return text16::ToUtf8(link->args[i].value->text); }

    Compiled report{u"release 10;\n" + kOneColumnTable};
    SyntaxContext ctx;
};

TEST_F(LinkArguments, JoinedByBarsUpToTheFirstFault) {
    // count is the number of arguments kept: those before a fault stay. A bar at the end is
    // accepted, but an empty place between two bars is a fault.
    struct Case {
        const char16_t* text;
        int16_t err;
        int count;
    } cases[] = {
        {u"a='1' | b='2'", 0, 2},
        {u"a='1' b='2'", 1, 1},  // a blank is no separator: fails after the first
        {u"a='1' , b='2'", 1, 1},
        {u"a='1' | | b='2'", 1, 1},
        {u"a='1' |", 0, 1},
        {u"", 0, 0},
        {u"a=1", 1, 0},
        {u"='1'", 1, 0},
        {u"a '1'", 1, 0},
        {u"a='1", 1, 0},
        {u"a='1' | 'b'='2'", 1, 1},
    };
    for (const Case& c : cases) {
        int16_t err = 0;
        HtmlLink* link = ParseLinkArguments(&ctx, &err, c.text, nullptr);
        // Even a fault at the first argument returns a record, which the caller must free.
        ASSERT_NE(link, nullptr) << text16::ToUtf8(c.text);
        EXPECT_EQ(err, c.err) << text16::ToUtf8(c.text);
        EXPECT_EQ(link->argCount, c.count) << text16::ToUtf8(c.text);
        EXPECT_EQ(link->argText, nullptr);  // the text is the caller's to keep
        FreeHtmlLink(&ctx, &link);
        EXPECT_EQ(link, nullptr);
    }
}

TEST_F(LinkArguments, NamesAndValuesOfAnyType) {
    int16_t err = 0;
    // The second value is in double quotes, and its ~' is read as a plain quote.
    HtmlLink* link = ParseLinkArguments(&ctx, &err, u"Key='a + 1' | label=\"'x~'y'\" | flag='1'", nullptr);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(link->argCount, 3);
    EXPECT_EQ(Name(link, 0), "Key");  // as written
    EXPECT_EQ(Value(link, 0), "a + 1");
    EXPECT_NE(link->args[0].value->tree, nullptr);  // an expression over column a
    EXPECT_EQ(Name(link, 1), "label");
    EXPECT_EQ(Value(link, 1), "'x'y'");
    EXPECT_EQ(Name(link, 2), "flag");
    // Any type: each value holds what its text gives.
    EXPECT_EQ(link->args[0].value->opcode, opHolderNumber);
    EXPECT_EQ(link->args[2].value->opcode, opHolderNumber);
}

TEST_F(LinkArguments, CompileKeepsAValueForLaterButAReparseRefusesIt) {
    // With a list in ctx.deferred the parser keeps a value that does not compile and notes it for
    // a retry.
    ctx.deferred = shListCreate(ctx.pool, ctx.owner);
    int16_t err = 0;
    HtmlLink* link = ParseLinkArguments(&ctx, &err, u"a='nosuch + 1' | b='2'", nullptr);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(link->argCount, 2);
    EXPECT_NE(link->args[0].value->flags & exprFlagPlainValue, 0);
    EXPECT_EQ(Value(link, 0), "nosuch + 1");
    EXPECT_EQ(shListCount(ctx.deferred), 1u);  // retried when the compile ends

    err = 0;
    // ctx.deferred is still set, so the refusal comes from the reparse itself. The fault in d
    // leaves c in place, but the earlier a and b are gone.
    ReparseLinkArguments(&ctx, &err, u"c='3' | d='nosuch + 1'", link);
    EXPECT_EQ(err, 1);
    ASSERT_EQ(link->argCount, 1);  // the old arguments went first
    EXPECT_EQ(Name(link, 0), "c");

    err = 0;
    EXPECT_EQ(ReparseLinkArguments(&ctx, &err, u"x='a'", link), link);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(link->argCount, 1);
    EXPECT_EQ(Name(link, 0), "x");
}

TEST_F(LinkArguments, ModifyReplacesTextAndArgumentsOrNothing) {
    HtmlLink* link = nullptr;
    // ModifyLinkArguments reads its value from ctx.lexer and returns 0 for success and 1 for
    // refusal. Each call gets a lexer of its own.
    ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, u"\"k='a' | j='2'\"");
    EXPECT_EQ(ModifyLinkArguments(&ctx, &link), 0);  // the record is made
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(text16::ToUtf8(link->argText), "k='a' | j='2'");
    EXPECT_EQ(link->argCount, 2);

    // Refused in turn: a number, a bare word, a missing bar, a name that is no column, and no
    // value at all. An empty quoted text is different: it is accepted further down and clears both
    // text and arguments.
    struct Case {
        const char16_t* value;
    } refused[] = {{u"7"}, {u"k"}, {u"\"k='a' j='2'\""}, {u"\"k='nosuch'\""}, {u""}};
    for (const Case& c : refused) {
        ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, c.value);
        EXPECT_EQ(ModifyLinkArguments(&ctx, &link), 1) << text16::ToUtf8(c.value);
        EXPECT_EQ(text16::ToUtf8(link->argText), "k='a' | j='2'") << text16::ToUtf8(c.value);
        ASSERT_EQ(link->argCount, 2) << text16::ToUtf8(c.value);
        EXPECT_EQ(Name(link, 1), "j");
    }
    ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, u"\"\"");
    EXPECT_EQ(ModifyLinkArguments(&ctx, &link), 0);
    EXPECT_EQ(text16::ToUtf8(link->argText), "");
    EXPECT_EQ(link->argCount, 0);
    FreeHtmlLink(&ctx, &link);
}

TEST_F(LinkArguments, FreeingLeavesSharedValuesToTheirOtherOwners) {
    int16_t err = 0;
    HtmlLink* link = ParseLinkArguments(&ctx, &err, u"k='a'", nullptr);
    AttrExpr* shared = CompileValueText(&ctx, u"page.html", opHolderString, true);
    ASSERT_NE(shared, nullptr);
    // The mark tells FreeHtmlLink that the value has another owner; without it, reading
    // shared->text afterwards could touch a freed value.
    shared->sharedMark = 1;
    link->link = shared;
    link->argText = shPoolStrDup(ctx.pool, u"k='a'");
    FreeHtmlLink(&ctx, &link);
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(text16::ToUtf8(shared->text), "page.html");
    FreeHtmlLink(&ctx, &link);  // an empty slot is fine
}

}  // namespace
