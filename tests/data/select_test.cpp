// The statement a retrieve sends: placeholders become markers in the
// database layer's binding style or literals quoted by SQLite's rules.
#include <functional>

#include "select_fixture.h"

#include "data/db_context.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/text16.h"
#include "data/runtime.h"
#include "platform/win/dialog.h"

namespace {

// A copy of one bound parameter that outlives the list it came from. A length of -1 means null,
// and text and number then keep their empty defaults.
struct ParamView {
    std::u16string name;
    int32_t dbType;
    int32_t length;
    std::u16string text;  // text values
    double number;        // double values
};

// Gives each test a fresh report and SQLite transaction. A test sets the select text, calls Build,
// and then reads statement, params and listWasNull.
class SelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the recorded messages, so a test can count its own from zero.
        lvResetUi();
        instance = MakeReport({{itemString}, {itemNumber}});
        shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
        ASSERT_NE(t, nullptr);
    }
    void TearDown() override {
        shDbFree(t);
        DestroyRuntime(instance);
    }
    // Builds the statement in the given style and copies the bound parameters into params. Styles
    // as the cases show them: 0 writes literals, 1 named markers such as :s, 2 question marks, 3
    // numbered markers such as @Parm1.
    int Build(RetrievalArgList* args, int style) {
        params.clear();
        shList* list = nullptr;
        int rc = BuildSelectStatement(instance, instance->tableData->selectText, args, t, style, &statement, &list);
        // Noted separately, because a null list and an empty one would both leave params empty.
        listWasNull = list == nullptr;
        if (list != nullptr) {
            for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list)) {
                auto* p = static_cast<BoundParam*>(v);
                ParamView view{p->name, p->dbType, p->length, u"", 0};
                // The test is for 0 or more, not above 0: a double is bound with length 0, and
                // only a negative length means null.
                if (p->dbType == shDbTypeText && p->length >= 0) view.text = static_cast<const char16_t*>(p->data);
                if (p->dbType == shDbTypeDouble && p->length >= 0) std::memcpy(&view.number, p->data, 8);
                params.push_back(view);
            }
        }
        // Must come after the loop, which still reads the names and data of the parameters. The
        // list may be null here.
        FreeBoundParams(t, list);
        return rc;
    }

    LXInstance* instance = nullptr;
    shTransaction* t = nullptr;
    std::u16string statement;
    std::vector<ParamView> params;
    bool listWasNull = true;
};

// One row of the statement table. The arguments come from a callback so that each run fills its
// own Args, whose storage lives as long as the build.
struct Case {
    const char* label;
    std::u16string select;  // "\1" + argument index marks a placeholder
    std::function<void(Args&)> args;
    int style;
    std::u16string expected;
    std::vector<std::u16string> paramNames;  // empty: no list at all
};

// The rows differ mainly in where a placeholder stands and in the style. In the select list only
// style 1 leaves a marker: with "x" for both places, style 2 gives SELECT 'x' ... b = ? and binds
// one parameter, while style 1 gives :s twice and binds two. A null after = or <> in the WHERE
// clause turns the comparison into IS NULL or IS NOT NULL and binds nothing; in the select list it
// stays the word NULL.
TEST_F(SelectTest, StatementTextAndBoundParametersByStyle) {
    const Case cases[] = {
        {"named marker", u"SELECT a FROM t WHERE b = \x01" u"0", [](Args& a) { a.Str(u"O'Brien").Num(1); }, 1,
         u"SELECT a FROM t WHERE b = :s", {u":s"}},
        {"literal string doubles quotes", u"SELECT a FROM t WHERE b = \x01" u"0",
         [](Args& a) { a.Str(u"O'Brien").Num(1); }, 0, u"SELECT a FROM t WHERE b = 'O''Brien'", {}},
        {"injection stays a literal", u"SELECT a FROM t WHERE b = \x01" u"0",
         [](Args& a) { a.Str(u"x' OR '1'='1").Num(1); }, 0, u"SELECT a FROM t WHERE b = 'x'' OR ''1''=''1'", {}},
        {"anonymous markers", u"SELECT a FROM t WHERE b = \x01" u"0 AND c > \x01" u"1",
         [](Args& a) { a.Str(u"x").Num(2.5); }, 2, u"SELECT a FROM t WHERE b = ? AND c > ?", {u":s", u":n"}},
        {"numbered markers", u"SELECT a FROM t WHERE b = \x01" u"0 AND c > \x01" u"1",
         [](Args& a) { a.Str(u"x").Num(2.5); }, 3, u"SELECT a FROM t WHERE b = @Parm1 AND c > @Parm2",
         {u":s", u":n"}},
        {"select list literal unless style 1", u"SELECT \x01" u"0, a FROM t WHERE b = \x01" u"0",
         [](Args& a) { a.Str(u"x").Num(1); }, 2, u"SELECT 'x', a FROM t WHERE b = ?", {u":s"}},
        {"select list marker with style 1", u"SELECT \x01" u"0, a FROM t WHERE b = \x01" u"0",
         [](Args& a) { a.Str(u"x").Num(1); }, 1, u"SELECT :s, a FROM t WHERE b = :s", {u":s", u":s"}},
        {"null literal becomes IS NULL", u"SELECT a FROM t WHERE b = \x01" u"0",
         [](Args& a) { a.Null(argString).Num(1); }, 0, u"SELECT a FROM t WHERE b IS NULL", {}},
        {"null marker not bound", u"SELECT a FROM t WHERE b = \x01" u"0",
         [](Args& a) { a.Null(argString).Num(1); }, 2, u"SELECT a FROM t WHERE b IS NULL", {}},
        {"not equal null", u"SELECT a FROM t WHERE b <> \x01" u"0",
         [](Args& a) { a.Null(argString).Num(1); }, 0, u"SELECT a FROM t WHERE b IS NOT NULL", {}},
        {"null in the select list", u"SELECT \x01" u"0 = \x01" u"0 FROM t",
         [](Args& a) { a.Null(argString).Num(1); }, 0, u"SELECT NULL = NULL FROM t", {}},
        {"number literal", u"SELECT a FROM t WHERE c = \x01" u"1", [](Args& a) { a.Str(u"x").Num(2.5); }, 0,
         u"SELECT a FROM t WHERE c = 2.5", {}},
        {"negative number literal", u"SELECT a FROM t WHERE c = \x01" u"1",
         [](Args& a) { a.Str(u"x").Num(-40); }, 0, u"SELECT a FROM t WHERE c = -40", {}},
        {"procedure null", u"1 execute proc \x01" u"0", [](Args& a) { a.Null(argString).Num(1); }, 0,
         u"1 execute proc NULL", {}},
        {"procedure markers", u"execute proc \x01" u"0", [](Args& a) { a.Str(u"x").Num(1); }, 2,
         u"execute proc ?", {u":s"}},
        {"line breaks inside literals kept", u"SELECT a\r\nFROM t WHERE b = 'x\ny' AND c = \x01" u"1",
         [](Args& a) { a.Str(u"x").Num(3); }, 0, u"SELECT a\r\nFROM t WHERE b = 'x\ny' AND c = 3", {}},
    };
    SetSelect(instance, {{u"s", argString}, {u"n", argNumber}}, u"");
    for (const Case& c : cases) {
        SetSelect(instance, {{u"s", argString}, {u"n", argNumber}}, c.select);
        Args args;
        c.args(args);
        ASSERT_EQ(Build(args.List(), c.style), selectBuilt) << c.label;
        EXPECT_EQ(text16::ToUtf8(statement), text16::ToUtf8(c.expected)) << c.label;
        std::vector<std::u16string> names;
        // Names are compared in list order, which follows the markers in the statement. An
        // argument used twice appears twice.
        for (auto& p : params) names.push_back(p.name);
        EXPECT_EQ(names, c.paramNames) << c.label;
        EXPECT_EQ(listWasNull, c.paramNames.empty()) << c.label;
    }
}

// A bound text is passed as it is: "it's" has length 4 and its quote is not doubled, unlike in a
// literal. The double arrives as its 8 raw bytes, with length 0.
TEST_F(SelectTest, BoundValuesCarryTypeAndValue) {
    SetSelect(instance, {{u"s", argString}, {u"n", argNumber}},
              u"SELECT a FROM t WHERE b = \x01" u"0 AND c > \x01" u"1");
    Args args;
    args.Str(u"it's").Num(2.5);
    ASSERT_EQ(Build(args.List(), 2), selectBuilt);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].dbType, shDbTypeText);
    EXPECT_EQ(params[0].length, 4);
    EXPECT_EQ(text16::ToUtf8(params[0].text), "it's");
    EXPECT_EQ(params[1].dbType, shDbTypeDouble);
    EXPECT_EQ(params[1].length, 0);
    EXPECT_EQ(params[1].number, 2.5);
}

// With bindNulls set, the comparison keeps its marker and the null travels as a parameter of
// length -1. The same select and style without it give b IS NULL and no parameter.
TEST_F(SelectTest, NullBoundAsMarkerWhenBindNullsIsSet) {
    SetSelect(instance, {{u"s", argString}, {u"n", argNumber}}, u"SELECT a FROM t WHERE b = \x01" u"0");
    t->bindNulls = 1;
    Args args;
    args.Null(argString).Num(1);
    ASSERT_EQ(Build(args.List(), 2), selectBuilt);
    EXPECT_EQ(text16::ToUtf8(statement), "SELECT a FROM t WHERE b = ?");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].length, -1);
}

// One argument declared as a list turns the whole statement to literals, even the scalar b,
// although style 1 would otherwise write :s. The elements are joined by commas, and a null element
// is written as NULL.
TEST_F(SelectTest, ListArgumentForcesLiteralsEverywhere) {
    SetSelect(instance, {{u"s", argString}, {u"n", argNumber, true}},
              u"SELECT a FROM t WHERE c IN (\x01" u"1) AND b = \x01" u"0");
    Args args;
    args.Str(u"x").NumList({1, 2.5}, true);
    ASSERT_EQ(Build(args.List(), 1), selectBuilt);
    EXPECT_EQ(text16::ToUtf8(statement), "SELECT a FROM t WHERE c IN (1,2.5,NULL) AND b = 'x'");
    EXPECT_TRUE(listWasNull);
}

// Dates are quoted, with a time part only for the datetime argument. The decimal stays unquoted
// and keeps its trailing zero, 1234.50.
TEST_F(SelectTest, DateTimeAndDecimalLiterals) {
    SetSelect(instance, {{u"d", argDate}, {u"t", argDateTime}, {u"m", argDecimal}},
              u"SELECT a FROM t WHERE d = \x01" u"0 AND t < \x01" u"1 AND m = \x01" u"2");
    Args args;
    args.Date(argDate, 2024, 2, 29).Date(argDateTime, 2024, 3, 1, 13, 5, 9).Dec(u"1234.50");
    ASSERT_EQ(Build(args.List(), 0), selectBuilt);
    EXPECT_EQ(text16::ToUtf8(statement),
              "SELECT a FROM t WHERE d = '2024-02-29' AND t < '2024-03-01 13:05:09' AND m = 1234.50");
}

// Without placeholders, line breaks outside quotes become blanks one by one, so \r\n leaves two
// blanks and \n one. The break inside 'x\ny' is data and stays. A text with placeholders keeps its
// breaks, as the last row of the statement table shows.
TEST_F(SelectTest, TextWithoutPlaceholdersIsCopiedWithBlanksForLineBreaks) {
    instance->tableData->selectText = shPoolStrDup(instance->pool, u"SELECT a\r\nFROM t\nWHERE b = 'x\ny'");
    ASSERT_EQ(Build(nullptr, 2), selectBuilt);
    EXPECT_EQ(text16::ToUtf8(statement), "SELECT a  FROM t WHERE b = 'x\ny'");
    EXPECT_TRUE(listWasNull);
}

// Depends on no prompt being installed, so a test that sets one has to remove it again.
TEST_F(SelectTest, NoArgumentsAndNoPromptCancels) {
    SetSelect(instance, {{u"s", argString}}, u"SELECT a FROM t WHERE b = \x01" u"0");
    EXPECT_EQ(Build(nullptr, 2), selectCancelled);
}

TEST_F(SelectTest, PromptSuppliesMissingArguments) {
    SetSelect(instance, {{u"s", argString}}, u"SELECT a FROM t WHERE b = \x01" u"0");
    SetRetrievalArgPrompt([](LXInstance* report, int* failed) -> RetrievalArgList* {
        *failed = 0;
        Args a;
        a.Str(u"typed");
        // The prompt must return a copy, because the local Args and the text it owns are gone once
        // the function returns.
        return CopyRetrievalArgs(report, a.List());
    });
    EXPECT_EQ(Build(nullptr, 0), selectBuilt);
    // The prompt is not tied to this report, so it would stay in place for later tests. It is
    // removed before the text is compared.
    SetRetrievalArgPrompt(nullptr);
    EXPECT_EQ(text16::ToUtf8(statement), "SELECT a FROM t WHERE b = 'typed'");
}

// Covers too few arguments, a wrong type, a surplus argument and a report that may not show
// messages. A refusal returns 0, a successful bind 1.
TEST_F(SelectTest, BindArgumentsChecksCountAndTypes) {
    SetSelect(instance, {{u"s", argString}, {u"n", argNumber}}, u"SELECT a FROM t WHERE b = \x01" u"0");
    Args few;
    few.Str(u"x");
    EXPECT_EQ(BindRetrievalArgs(instance, few.List()), 0);
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(text16::ToUtf8(lvUiEvents()[0].text), "Expecting 2 retrieval arguments but got 1.");
    EXPECT_EQ(text16::ToUtf8(lvUiEvents()[0].caption), "Lorvantine Error");

    Args wrong;
    // Both values are numbers, but argument 0 is declared as a string. The message counts from 1,
    // so it names argument 1.
    wrong.Num(1).Num(2);
    EXPECT_EQ(BindRetrievalArgs(instance, wrong.List()), 0);
    EXPECT_EQ(text16::ToUtf8(lvUiEvents().back().text), "Retrieve argument 1 does not match expected type.");

    Args more;
    // A decimal is accepted where a number is declared, and the third value is dropped: the bound
    // list below holds 2 items.
    more.Str(u"x").Dec(u"2").Str(u"surplus");
    EXPECT_EQ(BindRetrievalArgs(instance, more.List()), 1);
    EXPECT_EQ(more.List()->count, 3);  // the caller's list is unchanged
    DbRunState* state = DbRunStateOf(instance);
    ASSERT_NE(state->boundArgs, nullptr);
    EXPECT_EQ(state->boundArgs->count, 2);
    EXPECT_EQ(text16::ToUtf8(static_cast<const char16_t*>(state->boundArgs->items[0].value)), "x");

    instance->flags3 |= lxFlag3NoUserPrompts;
    // Taken after the earlier messages, so the comparison shows only whether this call added one.
    // The bind still fails, but silently.
    size_t shown = lvUiEvents().size();
    EXPECT_EQ(BindRetrievalArgs(instance, few.List()), 0);
    EXPECT_EQ(lvUiEvents().size(), shown);
}

}  // namespace

namespace {

// Needs no callback for arguments, since each case runs with s = "it's" and n = 7.
struct FormCase {
    const char* label;
    std::u16string select;  // a query form; "\1" + argument index marks a placeholder
    int style;
    std::u16string expected;
    std::vector<std::u16string> paramNames;
};

// The form is turned into SQL and its markers must still find their arguments. In the last case
// the COMPUTE uses argument 1 and the WHERE argument 0, so the names come out as :n, then :s, in
// order of appearance and not of declaration.
TEST_F(SelectTest, QueryFormBecomesSqlWithItsPlaceholders) {
    const FormCase cases[] = {
        {"markers after FROM",
         u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\")\r\n WHERE(EXP1=\"t.b\" OP=\"=\" EXP2=\"\x01" u"0\""
         u" LOGIC=\"and\") WHERE(EXP1=\"t.c\" OP=\">\" EXP2=\"\x01" u"1\"))",
         2, u"SELECT \"t\".\"a\" FROM \"t\" WHERE t.b = ? and t.c > ?", {u":s", u":n"}},
        {"literals", u"qvselect( TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\") WHERE(EXP1=\"t.b\" OP=\"=\" EXP2=\"\x01" u"0\"))",
         0, u"SELECT \"t\".\"a\" FROM \"t\" WHERE t.b = 'it''s'", {}},
        {"named marker in the select list",
         u"QVSELECT( TABLE(NAME=\"t\") COMPUTE(NAME=\"\x01" u"1 + 1\") WHERE(EXP1=\"t.b\" OP=\"=\" EXP2=\"\x01" u"0\"))",
         1, u"SELECT :n + 1 FROM \"t\" WHERE t.b = :s", {u":n", u":s"}},
    };
    for (const FormCase& c : cases) {
        SetSelect(instance, {{u"s", argString}, {u"n", argNumber}}, c.select);
        Args args;
        args.Str(u"it's").Num(7);
        ASSERT_EQ(Build(args.List(), c.style), selectBuilt) << c.label;
        EXPECT_EQ(text16::ToUtf8(statement), text16::ToUtf8(c.expected)) << c.label;
        std::vector<std::u16string> names;
        for (auto& p : params) names.push_back(p.name);
        EXPECT_EQ(names, c.paramNames) << c.label;
    }
    // Without placeholders, and a query form that does not convert.
    instance->tableData->selectText = shPoolStrDup(instance->pool, u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"x\"))");
    // The last case left two parameter references behind. The new text has no markers, so the
    // count must drop to 0 to match it.
    instance->tableData->sqlParameters.count = 0;
    ASSERT_EQ(Build(nullptr, 2), selectBuilt);
    EXPECT_EQ(text16::ToUtf8(statement), "SELECT \"x\" FROM \"t\"");
    instance->tableData->selectText = shPoolStrDup(instance->pool, u"QVSELECT( TABLE(NAME=\"t\"))");
    // This form names a table but has no COLUMN or COMPUTE to select. The result is selectFailed,
    // distinct from the selectCancelled of missing arguments.
    EXPECT_EQ(Build(nullptr, 2), selectFailed);
}

}  // namespace
