// The shared Describe texts: code tables, update-method arguments, the
// select text with its parameter names, and attribute-name listings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/table_data.h"
#include "definition/describe_helpers.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "platform/shr/pool.h"
#include "syntax_fixture.h"

namespace {

// A Describe context over a compiled report, with its output as UTF-8.
class Output {
public:
    // The instance must outlive this object, since the destructor still uses its pool. In the
    // fixture tests this holds because the report is a member and the Output a local of the test
    // body.
    explicit Output(LXInstance* instance) {
        // Zeroing leaves outText null, which Empty() and Text() take as no answer yet.
        std::memset(&ctx, 0, sizeof ctx);
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, "Get_Describe");
        ctx.instance = instance;
    }
    ~Output() { shPoolOwnerDestroy(ctx.pool, ctx.owner); }
    // A copy would destroy the same pool owner a second time.
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool Empty() const { return ctx.outText == nullptr; }
    // Returns a copy, so the string stays valid after the owner is destroyed. No answer and an
    // empty answer both give ""; Empty() tells them apart.
    std::string Text() const {
        return ctx.outText != nullptr ? text16::ToUtf8(std::u16string(ctx.outText, size_t(ctx.outLength))) : "";
    }

    SyntaxContext ctx;
};

// Column a has a code table, b has none and c an empty one. The select text uses y before x
// although x is declared first, and spells one parameter as :Y, so order and case both show in the
// result.
const std::u16string kReport =
    u"release 10;\n"
    u"table(column=(type=long name=a dbname=\"t.a\" values=\"A\t1/B//C/\")\n"
    u" column=(type=char(4) name=b dbname=\"t.b\")\n"
    u" column=(type=char(4) name=c dbname=\"t.c\" values=\"\")\n"
    u" retrieve=\"select a from t where a = :y or b = ':x' or c = :x and a <> :Y\"\n"
    u" arguments=((\"x\", string), (\"y\", number))\n"
    u" update.method.type=SP update.method=\"up\" update.method.arguments=())\n";

class DescribeHelpers : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test compiles its own report. Check ok()
    // before using the instance.
    Compiled report{kReport};
    // Columns count from 1: Column(1) is a.
    ColumnDesc& Column(int n) { return report.instance->tableData->columns[n]; }
};

// In "A\t1/B//C/" a tab parts the shown text from its data value, a single slash ends an entry and
// a doubled slash stands for one in the text. The second entry has no data value, so its text is
// repeated as one: "B//C\tB//C/".
TEST_F(DescribeHelpers, CodeTableDoublesSlashesAndRepeatsAMissingDataValue) {
    ASSERT_TRUE(report.ok()) << report.Error();
    Output out(report.instance);
    ASSERT_TRUE(DescribeCodeTable(&out.ctx, Column(1)));
    EXPECT_EQ(out.Text(), "A\t1/B//C\tB//C/");
    // A second answer of the same request goes on its own line.
    ASSERT_TRUE(DescribeCodeTable(&out.ctx, Column(1)));
    EXPECT_EQ(out.Text(), "A\t1/B//C\tB//C/\nA\t1/B//C\tB//C/");
}

TEST_F(DescribeHelpers, ColumnsWithoutACodeTableGiveNoAnswer) {
    ASSERT_TRUE(report.ok()) << report.Error();
    for (int column : {2, 3}) {
        // A new Output for each column, so that Empty() reflects this call alone.
        Output out(report.instance);
        EXPECT_FALSE(DescribeCodeTable(&out.ctx, Column(column)));
        EXPECT_TRUE(out.Empty());
    }
}

TEST_F(DescribeHelpers, UpdateArgumentsOfNoArgumentsAreABlankAndAParenthesis) {
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(MethodArgumentsText(nullptr, true), u" )");
    // Here the list exists but holds nothing, unlike the null pointer above; both must give the
    // same text.
    const MethodArgumentList* none = report.instance->tableData->methods->method[2]->arguments;
    ASSERT_NE(none, nullptr);
    Output out(report.instance);
    DescribeUpdateArgs(&out.ctx, none);
    EXPECT_EQ(out.Text(), " )");
    EXPECT_EQ(report.Describe(u"table.update.arguments"), " )");
}

TEST_F(DescribeHelpers, UpdateArgumentsQuoteNamesAndTexts) {
    ASSERT_TRUE(report.ok()) << report.Error();
    char16_t name[] = u"a\"b";
    char16_t column[] = u"t~a";
    char16_t compute[] = u"x\\y";
    MethodArgument items[4] = {};
    // The leading number picks the form: 1 gives COLUMN, 2 COMPUTE and 0 UNUSED.
    items[0] = MethodArgument{1, 2, 1, 4, column, name, nullptr};
    // With 7 and 9 in place of 2 and 4 both words come out blank, but their commas stay.
    items[1] = MethodArgument{1, 7, 1, 9, column, name, nullptr};  // unknown direction and source
    items[2] = MethodArgument{2, 0, 0, 0, compute, name, nullptr};
    items[3] = MethodArgument{0, 0, 0, 0, nullptr, name, nullptr};
    MethodArgumentList list{4, items};
    // A tilde goes before each quote, tilde and backslash inside a name or text: a"b becomes a~"b
    // and x\y becomes x~\y.
    EXPECT_EQ(text16::ToUtf8(MethodArgumentsText(&list, true)),
              "( ( \"a~\"b\", COLUMN=(\"t~~a\", ORIG, OUT)), ( \"a~\"b\", COLUMN=(\"t~~a\", , )), "
              "( \"a~\"b\", COMPUTE=(\"x~\\y\")), ( \"a~\"b\", UNUSED) )");
}

TEST_F(DescribeHelpers, SelectTextPutsEachParameterBackInItsPlace) {
    ASSERT_TRUE(report.ok()) << report.Error();
    const char* expected = "select a from t where a = :y or b = ':x' or c = :x and a <> :Y";
    EXPECT_EQ(text16::ToUtf8(SelectTextWithNames(report.instance, false)), expected);
    // No criteria are kept yet, so adding them changes nothing.
    EXPECT_EQ(text16::ToUtf8(SelectTextWithNames(report.instance, true)), expected);
    Output out(report.instance);
    char16_t* text = BuildSelectText(&out.ctx, true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text16::ToUtf8(text), expected);
    // The caller owns the returned text and gives it back to the instance's pool.
    shPoolFree(report.instance->pool, text);
    EXPECT_EQ(report.Describe(u"table.select.attribute"), expected);
}

TEST(DescribeHelpersSelect, NoSelectTextGivesNull) {
    Compiled r(u"release 10; table(column=(type=long dbname=\"a\") procedure=\"ADO Dataset\")");
    ASSERT_TRUE(r.ok()) << r.Error();
    Output out(r.instance);
    EXPECT_EQ(BuildSelectText(&out.ctx, false), nullptr);
    // Starts as true so that the check below proves the call cleared it.
    bool present = true;
    EXPECT_EQ(SelectTextWithNames(r.instance, false, &present), u"");
    EXPECT_FALSE(present);
}

TEST_F(DescribeHelpers, AttributeNamesAreListedWithPrefixes) {
    ASSERT_TRUE(report.ok()) << report.Error();
    // Entries whose last number is 0 (HIDDEN, ZZ) are left out of the listing; the others are
    // written in lower case.
    const KeywordEntry first[] = {{u"HIDDEN", 0, 0}, {u"ONE", 1, 1}, {u"TWO.X", 2, 1}};
    const KeywordEntry second[] = {{u"AA", 0, 1}, {u"TREENODEICONNAME", 1, 1}, {u"ZZ", 2, 0}};
    Output out(report.instance);
    DescribeAttributeNames(&out.ctx, first, 3, true, nullptr);
    // Passing false continues the current answer after a tab, while true starts a new one. With a
    // prefix, TREENODEICONNAME also gets "leaf." put before it.
    DescribeAttributeNames(&out.ctx, second, 3, false, u"Tree.");
    EXPECT_EQ(out.Text(), "one\ttwo.x\ttree.aa\ttree.leaf.treenodeiconname");
    // A listing that starts a second answer goes on a line of its own; the
    // leaf name stays as it is without a prefix.
    DescribeAttributeNames(&out.ctx, second, 3, true, nullptr);
    EXPECT_EQ(out.Text(), "one\ttwo.x\ttree.aa\ttree.leaf.treenodeiconname\naa\ttreenodeiconname");
}

TEST_F(DescribeHelpers, ReportAttributesListEveryElementsNames) {
    ASSERT_TRUE(report.ok()) << report.Error();
    std::string answer = report.Describe(u"attributes");
    ASSERT_NE(answer, "!");
    // Tabs at both ends let the first and last names match like the others, and keep "color" from
    // matching inside "grid.color".
    std::string tabbed = "\t" + answer + "\t";
    for (const char* name : {"attributes", "color", "print.copies", "zoom", "detail.height", "footer.height",
                             "header.height", "summary.height", "table.arguments", "table.sort",
                             "table.crosstabdata", "table.updatetable", "table.delete.arguments"}) {
        EXPECT_NE(tabbed.find(std::string("\t") + name + "\t"), std::string::npos) << name;
    }
    // Entries that are not listed stay out; nothing is listed twice.
    for (const char* name : {"grid.color", "queryclear", "crosstab.dynamic", "table.column", "table.retrieve",
                             "table.update.method.arguments", "table.language"}) {
        EXPECT_EQ(tabbed.find(std::string("\t") + name + "\t"), std::string::npos) << name;
    }
    EXPECT_EQ(answer.find('\n'), std::string::npos);
    EXPECT_EQ(answer.rfind("attributes\t", 0), 0u);
    // The first and last match being the same place means one occurrence; the loop above already
    // showed that the name is there.
    EXPECT_EQ(tabbed.find("\tcolor\t"), tabbed.rfind("\tcolor\t"));
}

TEST(DescribeColumns, UnnamedColumnsAreNamedOnceAndKnownToExpressions) {
    Compiled r(u"release 10; table(column=(type=long name=a dbname=\"t.a\") column=(type=long dbname=\"t.b\"))");
    ASSERT_TRUE(r.ok()) << r.Error();
    std::string answer = r.Describe(u"table.columns");
    // rfind with position 0 tests only the start of the string.
    ASSERT_EQ(answer.rfind("a\tobj_", 0), 0u) << answer;
    // Skips "a" and its tab, leaving the second column's name; the 4 used below is the length of
    // "obj_".
    std::string name = answer.substr(2);
    EXPECT_GT(name.size(), 4u);
    EXPECT_EQ(name.find_first_not_of("0123456789", 4), std::string::npos) << name;
    // Asking again must give the same number, so the name is kept and not made anew for each
    // request.
    EXPECT_EQ(r.Describe(u"table.columns"), answer);
    // Compiles only if the expression compiler can resolve the generated name to a column.
    EXPECT_NE(CompileReportExpression(r.instance, text16::FromUtf8(name + " > 0").c_str(), opHolderBoolean), nullptr);
}

}  // namespace
