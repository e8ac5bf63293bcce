// Modify of the table's filter, sort, crosstab data and method argument
// lists, and what Describe and the written syntax show afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "definition/lorvantine.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "syntax_fixture.h"

namespace {

// One Modify request "attribute=value" on the table: the attribute goes to
// the object, the rest (from the first "=" or "(") to the token stream.
class TableRequest {
public:
    // Splits the request at the first "=" or "(" and leaves that character in the rest, because
    // the table reads it from the lexer: "crosstabdata(2)='two'" becomes "crosstabdata" and
    // "(2)='two'". A request that starts with "=" has an empty attribute, which is what RunWhole
    // is used with. The instance must outlive the request, since the context uses its pool.
    TableRequest(LXInstance* instance, const std::u16string& request, LXInstance* outer = nullptr) {
        size_t cut = request.find_first_of(u"=(");
        attribute_ = request.substr(0, cut);
        // Held in a member, so the characters handed to the lexer live as long as the request
        // does.
        rest_ = cut == std::u16string::npos ? u"" : request.substr(cut);
        // The context has no initializer, so it is zeroed before the fields are filled in; those
        // not set below stay zero.
        std::memset(&ctx, 0, sizeof ctx);
        state.outer = outer;
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, "lxModify");
        ctx.instance = instance;
        // Needs the pool and owner set just above, so it cannot move before them.
        ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, rest_.c_str());
        ctx.modify = &state;
    }
    ~TableRequest() { shPoolOwnerDestroy(ctx.pool, ctx.owner); }
    TableRequest(const TableRequest&) = delete;
    TableRequest& operator=(const TableRequest&) = delete;

    // Goes straight to the table object and passes its result on: 1 for accepted, 0 for refused.
    // That is the reverse of the Describe result, where 0 is success.
    int Run(LXInstance* instance) { return instance->root->table->Modify(&ctx, attribute_.c_str()); }
    // The same request with the attribute text given whole ("crosstabdata(2)").
    int RunWhole(LXInstance* instance, const std::u16string& attribute) {
        return instance->root->table->Modify(&ctx, attribute.c_str());
    }

    // Points to the state member next to it, which is one reason the class cannot be copied.
    SyntaxContext ctx;
    ModifyState state{};

private:
    std::u16string attribute_;
    std::u16string rest_;
};

// Builds a new request for each call, so every request starts with its own lexer at the beginning
// of its text.
int Modify(LXInstance* instance, const std::u16string& request) {
    TableRequest r(instance, request);
    return r.Run(instance);
}

// The columns a, b and c have the numbers 1, 2 and 3, which later tests compare with the resolved
// arguments. Of the methods only delete is defined, so requests for insert and update arguments
// have nothing to change at first.
const std::u16string kTable =
    u"release 10;\n"
    u"table(column=(type=long name=a dbname=\"t.a\")\n"
    u" column=(type=char(10) name=b dbname=\"t.b\")\n"
    u" column=(type=number name=c dbname=\"t.c\")\n"
    u" retrieve=\"select a, b, c from t\"\n"
    u" sort=\"b A\" filter=\"a > 1\"\n"
    u" delete.method.type=SP delete.method=\"del_t\"\n"
    u" delete.method.arguments=((\"p\", COLUMN=(\"t.a\", ORIG, IN))))\n";

// Each test gets a newly compiled report, so changes do not carry over between tests. The helpers
// read through the instance, so a test has to assert report.ok() before it uses them.
class TableModifyMore : public ::testing::Test {
protected:
    Compiled report{kTable};
    TableData* data() { return report.instance->tableData; }
    std::string Syntax() { return text16::ToUtf8(report.Syntax()); }
};

TEST_F(TableModifyMore, SortIsSetAndDescribed) {
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(report.Describe(u"table.sort"), "b A");
    // Rows build on one another: after a refused request the answer is still that of the last
    // accepted one. The answer is rebuilt from the parsed list and not echoed, so 'c d' comes back
    // as "c D", a trailing comma disappears, and a column without a direction gets A, as "#1"
    // becomes "#1 A".
    struct Case {
        const char16_t* request;
        int result;
        const char* answer;
    } cases[] = {
        {u"sort='a A, c D'", 1, "a A, c D"},
        {u"SORT='c d'", 1, "c D"},
        {u"sort='nosuch A'", 0, "c D"},         // not a sort list: the old one stays
        {u"sort='a A,'", 1, "a A"},
        {u"sort=a", 0, "a A"},                  // a word is no text
        {u"sort='upper(b) D, #1'", 1, "upper(b) D, #1 A"},
        {u"sort=''", 1, "?"},                   // an empty text removes the sort
        {u"sort='b'", 1, "b A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        EXPECT_EQ(Modify(report.instance, c.request), c.result);
        EXPECT_EQ(report.Describe(u"table.sort"), c.answer);
    }
}

TEST_F(TableModifyMore, SortIsWrittenAndReadBack) {
    ASSERT_TRUE(report.ok()) << report.Error();
    ASSERT_EQ(Modify(report.instance, u"sort='c D, a A'"), 1);
    EXPECT_NE(Syntax().find(" sort=\"c D, a A\""), std::string::npos) << Syntax();
    Compiled again{report.Syntax()};
    ASSERT_TRUE(again.ok()) << again.Error();
    EXPECT_EQ(again.Describe(u"table.sort"), "c D, a A");
    // An empty sort has to vanish from the source altogether, not be written as an empty
    // attribute.
    ASSERT_EQ(Modify(report.instance, u"sort=''"), 1);
    EXPECT_EQ(Syntax().find(" sort="), std::string::npos) << Syntax();
}

TEST_F(TableModifyMore, FilterIsSetAndABadOneKeepsTheOld) {
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(report.Describe(u"table.filter"), "a > 1");
    // The answer is the source text escaped as the written syntax escapes it.
    struct Case {
        // Unlike sort, the filter keeps its text as given, spacing included, and only quotes gain
        // a tilde: b = "x" is answered as b = ~"x~". The unknown column and the unfinished 'a >'
        // are both refused, and the earlier filter stays.
        const char16_t* request;
        int result;
        const char* answer;
    } cases[] = {
        {u"filter='c < 10 and b = \"x\"'", 1, "c < 10 and b = ~\"x~\""},
        {u"filter='nosuch > 1'", 0, "c < 10 and b = ~\"x~\""},
        {u"filter='a >'", 0, "c < 10 and b = ~\"x~\""},
        {u"filter=a", 0, "c < 10 and b = ~\"x~\""},   // a word is no text
        {u"FILTER='a = 2'", 1, "a = 2"},
        {u"filter='  '", 1, "?"},                  // a blank text removes the filter
        {u"filter='b <> \"\"'", 1, "b <> ~\"~\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        EXPECT_EQ(Modify(report.instance, c.request), c.result);
        EXPECT_EQ(report.Describe(u"table.filter"), c.answer);
    }
}

TEST_F(TableModifyMore, FilterIsABooleanHolderAndIsWritten) {
    ASSERT_TRUE(report.ok()) << report.Error();
    ASSERT_EQ(Modify(report.instance, u"filter='c > 2.5'"), 1);
    const auto* filter = static_cast<const AttrExpr*>(data()->filterExpression);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->opcode, 34);
    EXPECT_NE(Syntax().find(" filter=\"c > 2.5\""), std::string::npos) << Syntax();
    ASSERT_EQ(Modify(report.instance, u"filter=''"), 1);
    // Removing the filter clears the pointer itself, so code that reads filterExpression has to
    // expect null.
    EXPECT_EQ(data()->filterExpression, nullptr);
    EXPECT_EQ(Syntax().find(" filter="), std::string::npos) << Syntax();
}

TEST_F(TableModifyMore, CrosstabDataGrowsByIndex) {
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(report.Describe(u"table.crosstabdata(0)"), "?");
    // Setting index 2 in an empty array makes it three long, index plus one, and slots 0 and 1
    // stay without a text. An unset slot and an index past the end both answer "?", so the answer
    // does not tell them apart.
    EXPECT_EQ(Modify(report.instance, u"crosstabdata(2)='two'"), 1);
    EXPECT_EQ(data()->crosstabDataCount, 3);
    EXPECT_EQ(report.Describe(u"table.crosstabdata(2)"), "two");
    EXPECT_EQ(report.Describe(u"table.crosstabdata(0)"), "?");
    EXPECT_EQ(report.Describe(u"table.crosstabdata(3)"), "?");
    // A lower index sets its slot; the array keeps its size.
    EXPECT_EQ(Modify(report.instance, u"crosstabdata(0)='zero'"), 1);
    EXPECT_EQ(data()->crosstabDataCount, 3);
    EXPECT_EQ(report.Describe(u"table.crosstabdata(0)"), "zero");
    // An old text is replaced; a higher index grows the array again.
    EXPECT_EQ(Modify(report.instance, u"crosstabdata(2)='TWO'"), 1);
    // The attribute name is matched in any case and blanks around the index are allowed. Index 6
    // makes the count 7, and the texts stored before have to survive the growth.
    EXPECT_EQ(Modify(report.instance, u"CROSSTABDATA( 6 )='six'"), 1);
    EXPECT_EQ(data()->crosstabDataCount, 7);
    EXPECT_EQ(report.Describe(u"table.crosstabdata(2)"), "TWO");
    EXPECT_EQ(report.Describe(u"table.crosstabdata(6)"), "six");
    EXPECT_EQ(report.Describe(u"table.crosstabdata(0)"), "zero");
}

// Through a request text the index follows the attribute as tokens: each
// request answers its own level, a missing index the innermost (0), and a
// malformed one fails the request.
TEST_F(TableModifyMore, CrosstabDataDescribedByIndexInRequests) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // Slots 0 and 2 are filled and 1 is left unset, so each index in the table has an answer of
    // its own.
    ASSERT_EQ(Modify(report.instance, u"crosstabdata(0)='zero'"), 1);
    ASSERT_EQ(Modify(report.instance, u"crosstabdata(2)='two'"), 1);
    // Two requests in one text give two answers joined by a line break, "two\nzero", so the second
    // must not pick up the index of the first. A word, a negative number or a missing parenthesis
    // as index answers "!".
    struct Case {
        const char16_t* request;
        const char* answer;
    } cases[] = {
        {u"lorvantine.table.crosstabdata(2)", "two"},
        {u"lorvantine.table.crosstabdata( 2 )", "two"},
        {u"lorvantine.table.crosstabdata", "zero"},
        {u"lorvantine.table.crosstabdata(1)", "?"},
        {u"lorvantine.table.crosstabdata(2) lorvantine.table.crosstabdata(0)", "two\nzero"},
        {u"lorvantine.table.crosstabdata(x)", "!"},
        {u"lorvantine.table.crosstabdata(-1)", "!"},
        {u"lorvantine.table.crosstabdata(2", "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        char16_t* answer = DescribeInstance(report.instance, c.request);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(text16::ToUtf8(answer), c.answer);
        shPoolFree(report.instance->pool, answer);
    }
}

TEST_F(TableModifyMore, CrosstabDataRefusals) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // Each entry breaks one thing: no index, an index below zero, one too high, one that is no
    // number, an open parenthesis, a value that is a bare word, no value, and a number too large
    // for 32 bits.
    const char16_t* refused[] = {
        u"crosstabdata='no index'", u"crosstabdata(-1)='x'", u"crosstabdata(1000)='x'",
        u"crosstabdata(x)='x'",     u"crosstabdata(1='x'",   u"crosstabdata(1)=x",
        u"crosstabdata(1)",         u"crosstabdata(99999999999)='x'",
    };
    for (const char16_t* request : refused) {
        SCOPED_TRACE(text16::ToUtf8(request));
        EXPECT_EQ(Modify(report.instance, request), 0);
    }
    // A refused request must not have grown the array on its way to the refusal.
    EXPECT_EQ(data()->crosstabDataCount, 0);
    // While a crosstab's definition is changed for its displayed instance.
    TableRequest outer(report.instance, u"crosstabdata(1)='x'", report.instance);
    EXPECT_EQ(outer.Run(report.instance), 0);
    EXPECT_EQ(data()->crosstabDataCount, 0);
    // The index may also be written in the attribute text.
    TableRequest direct(report.instance, u"='y'");
    EXPECT_EQ(direct.RunWhole(report.instance, u"crosstabdata(1)"), 1);
    EXPECT_EQ(report.Describe(u"table.crosstabdata(1)"), "y");
    TableRequest bad(report.instance, u"='y'");
    EXPECT_EQ(bad.RunWhole(report.instance, u"crosstabdata(1x)"), 0);
    // No other attribute takes an index.
    TableRequest sort(report.instance, u"='a'");
    EXPECT_EQ(sort.RunWhole(report.instance, u"sort(1)"), 0);
    EXPECT_EQ(report.Describe(u"table.sort"), "b A");
}

TEST_F(TableModifyMore, MethodArgumentsAreReplaced) {
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(report.Describe(u"table.delete.arguments"), "( ( \"p\", COLUMN=(\"t.a\", ORIG, IN)) )");
    // Column numbers start at 1, so "t.a" resolves to 1.
    EXPECT_EQ(data()->methods->method[0]->arguments->items[0].column, 1);
    // A new list, its columns resolved by name or dbname.
    EXPECT_EQ(Modify(report.instance,
                     u"delete.arguments=((\"k\", COLUMN=(\"c\", NEW, INOUT)), (\"e\", EXPRESSION=(\"a + 1\")), "
                     u"(\"x\", COMPUTE=(\"b\")), (\"u\", UNUSED))"),
              1);
    EXPECT_EQ(report.Describe(u"table.delete.arguments"),
              "( ( \"k\", COLUMN=(\"c\", NEW, INOUT)), ( \"e\", EXPRESSION=(\"a + 1\")), "
              "( \"x\", COMPUTE=(\"b\")), ( \"u\", UNUSED) )");
    const MethodArgumentList* list = data()->methods->method[0]->arguments;
    // The count is asserted before the items are indexed.
    ASSERT_EQ(list->count, 4);
    EXPECT_EQ(list->items[0].column, 3);
    EXPECT_EQ(list->items[0].direction, 3);
    EXPECT_EQ(list->items[0].valueSource, 5);
    ASSERT_NE(list->items[1].expression, nullptr);
    // The alias spelling and an empty list.
    EXPECT_EQ(Modify(report.instance, u"delete.method.arguments=()"), 1);
    EXPECT_EQ(report.Describe(u"table.delete.arguments"), " )");
    // A bad list keeps the old one; a method that does not exist refuses.
    EXPECT_EQ(Modify(report.instance, u"delete.arguments=((\"a\", IN))"), 0);
    EXPECT_EQ(Modify(report.instance, u"delete.arguments=(\"a\", UNUSED)"), 0);
    EXPECT_EQ(report.Describe(u"table.delete.arguments"), " )");
    EXPECT_EQ(Modify(report.instance, u"insert.arguments=((\"a\", UNUSED))"), 0);
    EXPECT_EQ(Modify(report.instance, u"update.method.arguments=((\"a\", UNUSED))"), 0);
    EXPECT_EQ(report.Describe(u"table.insert.arguments"), "!");
    // Once the type creates the method, its list can be set.
    ASSERT_EQ(Modify(report.instance, u"update.type=SP"), 1);
    EXPECT_EQ(Modify(report.instance, u"update.arguments=((\"a\", COLUMN=(\"T.B\", ORIG, IN)))"), 1);
    EXPECT_EQ(data()->methods->method[2]->arguments->items[0].column, 2);
}

TEST_F(TableModifyMore, ModifiedArgumentsReadBack) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // The expression with the unknown name "nosuch" does not make the list fail; it is kept as
    // text so that it can be written again.
    ASSERT_EQ(Modify(report.instance,
                     u"delete.arguments=((\"k\", COLUMN=(\"b\", NEW, OUT)), (\"e\", EXPRESSION=(\"b + ~\"x~\"\")), "
                     u"(\"n\", EXPRESSION=(\"nosuch + 1\")), (\"x\", COMPUTE=(\"b\")))"),
              1);
    // The written syntax escapes the inner quotes as ~"x~", whereas the Describe answer below has
    // them plain. Only the written form can be compiled again.
    EXPECT_NE(Syntax().find(" delete.method.arguments = ( ( \"k\", COLUMN=(\"b\", NEW, OUT)), "
                            "( \"e\", EXPRESSION=(\"b + ~\"x~\"\")), ( \"n\", EXPRESSION=(\"nosuch + 1\")), "
                            "( \"x\", COMPUTE=(\"b\")) )"),
              std::string::npos)
        << Syntax();
    // Describe writes an expression as it writes values, also one that did
    // not compile.
    EXPECT_EQ(report.Describe(u"table.delete.arguments"),
              "( ( \"k\", COLUMN=(\"b\", NEW, OUT)), ( \"e\", EXPRESSION=(\"b + \"x\"\")), "
              "( \"n\", EXPRESSION=(\"nosuch + 1\")), ( \"x\", COMPUTE=(\"b\")) )");
    // The kept "nosuch + 1" must not stop the written source from compiling.
    Compiled again{report.Syntax()};
    ASSERT_TRUE(again.ok()) << again.Error();
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), Syntax());
}

TEST_F(TableModifyMore, ModifiedTableKeepsTheFixedPoint) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // Four kinds of change are put on one report, so the writer has to get them right side by side
    // and not just one at a time.
    ASSERT_EQ(Modify(report.instance, u"sort='a D'"), 1);
    ASSERT_EQ(Modify(report.instance, u"filter='b = \"x\"'"), 1);
    ASSERT_EQ(Modify(report.instance, u"crosstabdata(1)='d'"), 1);
    ASSERT_EQ(Modify(report.instance, u"delete.arguments=((\"e\", EXPRESSION=(\"c * 2\")))"), 1);
    std::u16string once = report.Syntax();
    Compiled second{once};
    ASSERT_TRUE(second.ok()) << second.Error() << "\n" << text16::ToUtf8(once);
    EXPECT_EQ(text16::ToUtf8(second.Syntax()), text16::ToUtf8(once));
    // Asked separately because matching texts would also result if the writer had dropped the sort
    // or the filter from both.
    EXPECT_EQ(second.Describe(u"table.sort"), "a D");
    EXPECT_EQ(second.Describe(u"table.filter"), "b = ~\"x~\"");
}

}  // namespace
