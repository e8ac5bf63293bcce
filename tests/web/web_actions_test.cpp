// The posted context and the web actions: the parse table (accepted and
// refused texts), the paging arithmetic, the host's veto, rows found by key
// values that hold quotes and expression text, a forged server section
// refused by the host's check, and the row actions of a client section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/items.h"
#include "data/nested_items.h"
#include "data/notify.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/web_settings.h"
#include "platform/shr/text16.h"
#include "web/web_actions.h"
#include "web/web_context.h"
#include "xml/xml_test_support.h"

namespace {

// ---- Parse table ------------------------------------------------------------

struct ParseCase {
    const char16_t* text;
    int code;
    size_t server;  // server actions
    size_t client;  // client actions
    int32_t firstRow;
};

TEST(WebContextParse, AcceptedAndRefusedTexts) {
    const ParseCase cases[] = {
        {u"(d 0)", 0, 0, 0, 0},
        {u"(d 7) trailing words", 0, 0, 0, 7},
        {u"(d 0)(12 )", 0, 0, 0, 0},
        {u"(d 0)(xsl 3 4 12 )", 0, 0, 0, 0},
        {u"(d 0)(other 12 )", 0, 0, 0, 0},
        {u"(d 0)(12 (DeleteRow ((1 0 '5'))))", 0, 1, 0, 0},
        {u"(d 0)(12 )((insertrow 2 ((1 0 'abc')(2 1))))", 0, 0, 1, 0},
        {u"(d 0)(12 )((InsertRow 2))", 0, 0, 0, 0},          // no value list: accepted, nothing
        {u"(d 0)(12 )((Row))", 0, 0, 0, 0},                  // no number: accepted
        {u"(d 0)(12 )((Unknown))", 0, 0, 0, 0},              // unknown keyword closed at once: skipped
        {u"(d 0)(12 )((ModifyRow 1 ((1 1)) ((2 0 'x'))))", 0, 0, 1, 0},
        {u"(d 0)(12 )((SelectRow ((1 0 '1')) 0 5 1))", 0, 0, 1, 0},
        {u"(d 0)(12 )((UnModifyRow 3))", 0, 0, 1, 0},
        {u"(d 0)(12 )((InsertRow 0 ((1 0 ))))", 0, 0, 0, 0},  // item without its string drops the action
        {u"", -5, 0, 0, 0},
        {u"d 0", -5, 0, 0, 0},
        {u"(d)", -5, 0, 0, 0},
        {u"(d 0)((InsertRow 0 ()))", -5, 0, 0, 0},            // a section that begins with an element
        {u"(d 0)(12 (Unknown 5))", -5, 0, 0, 0},              // unknown keyword with an argument
        {u"(d 0)(12 (Row 1 2))", -5, 0, 0, 0},                // anything but ")" after the arguments
        {u"(d 0)(12 (5))", -5, 0, 0, 0},                      // an element without a keyword
        {u"(d 0)(12 (Row 1)", -5, 0, 0, 0},                   // an unclosed section
        {u"(d 0)(xsl 3 12 )", -5, 0, 0, 0},                   // xsl without both numbers
        {u"(d 0)(99999999999 )", -5, 0, 0, 0},                // a stamp out of range
    };
    for (const ParseCase& c : cases) {
        WebContext context;
        const std::string shown = text16::ToUtf8(c.text);
        EXPECT_EQ(ParseWebContext(c.text, &context), c.code) << shown;
        if (c.code != 0) continue;
        EXPECT_EQ(context.serverActions.size(), c.server) << shown;
        EXPECT_EQ(context.clientActions.size(), c.client) << shown;
        EXPECT_EQ(context.firstRow, c.firstRow) << shown;
    }
}

TEST(WebContextParse, FieldsOfTheElements) {
    WebContext c;
    ASSERT_EQ(ParseWebContext(u"(d_x 10)(xsl 3 4 99 (CurrentRow 5)(currentcol 2)(Row -1)(SortString 'name D'))"
                              u"((InsertRow 2 ((1 0 'O~'Neil')(2 1)))(SelectRow ((1 0 '7')) 4 9 2))",
                              &c),
              0);
    EXPECT_TRUE(c.hasServer);
    EXPECT_EQ(c.generationStamp, 99u);
    EXPECT_EQ(c.styleStamp, 3);
    EXPECT_EQ(c.pageCounter, 4);
    EXPECT_EQ(c.xsltFlag, 1);
    EXPECT_EQ(c.currentRow, 5);
    EXPECT_EQ(c.currentColumn, 2);
    EXPECT_EQ(c.postedRow, -1);
    ASSERT_TRUE(c.sortString.has_value());
    EXPECT_EQ(*c.sortString, u"name D");
    ASSERT_EQ(c.clientActions.size(), 2u);
    const WebRowAction& insert = c.clientActions[0];
    EXPECT_EQ(insert.kind, webInsertAndFill);
    EXPECT_EQ(insert.row, 2);
    ASSERT_EQ(insert.values.size(), 2u);
    EXPECT_EQ(*insert.values[0].text, u"O'Neil");
    EXPECT_FALSE(insert.values[1].text.has_value());
    const WebRowAction& select = c.clientActions[1];
    EXPECT_EQ(select.kind, webSelectLocated);
    EXPECT_EQ(select.row, 4);
    EXPECT_EQ(select.rowId, 9);
    EXPECT_EQ(select.select, 1);
    // The server's part ends with its section's ")".
    const std::u16string text = u"(d 0)(5 (Row 1)) ((Row 2))";
    ASSERT_EQ(ParseWebContext(text, &c), 0);
    EXPECT_EQ(text.substr(0, c.serverTextLength), u"(d 0)(5 (Row 1))");
    EXPECT_EQ(c.postedRow, 2);
}

TEST(WebContextParse, KeywordTable) {
    EXPECT_EQ(FindWebKeyword(u"appendrow"), webAppendRow);
    EXPECT_EQ(FindWebKeyword(u"UPDATE"), webUpdate);
    EXPECT_EQ(FindWebKeyword(u"SortString"), webSortString);
    EXPECT_EQ(FindWebKeyword(u"SORTS"), -1);
    for (int id = 0; id < webKeywordCount; ++id) EXPECT_EQ(FindWebKeyword(WebKeywordText(id)), id);
}

TEST(WebContextParse, BoundsOnItems) {
    std::u16string many = u"(d 0)(1 )((InsertRow 0 (";
    for (size_t i = 0; i <= kWebContextMaxItems; ++i) many += u"(1 1)";
    many += u")))";
    // The list stops at the item past the bound, and the element is not
    // closed there: the context is refused.
    WebContext c;
    EXPECT_EQ(ParseWebContext(many, &c), -5);
}

// ---- Paging -----------------------------------------------------------------

TEST(WebPaging, Arithmetic) {
    EXPECT_EQ(WebPageLast(10, 10, 30), 20);
    EXPECT_EQ(WebPageLast(10, 10, 31), 30);
    EXPECT_EQ(WebPageLast(10, 10, 0), 0);
    EXPECT_EQ(WebPageLast(0, 0, 31), 0);
    EXPECT_EQ(WebPageLast(10, 10, 5), 0);
    EXPECT_EQ(WebPageOfAppended(5, 10), 10);
    EXPECT_EQ(WebPageOfAppended(5, 9), 5);
    EXPECT_EQ(WebPageOfAppended(5, 4), 0);
    EXPECT_EQ(WebPageOfAppended(0, 4), 0);
    EXPECT_EQ(WebPageNext(10, 10, 20, 30), 20);  // the last page stays
    EXPECT_EQ(WebPageNext(10, 10, 10, 30), 20);
    EXPECT_EQ(WebPageNext(0, 0, 0, 30), 0);
    EXPECT_EQ(WebPagePrior(10, 10, 10), 0);
    EXPECT_EQ(WebPagePrior(10, 10, 25), 15);
    EXPECT_EQ(WebPagePrior(10, 10, 5), 0);
}

// ---- Reports ----------------------------------------------------------------

const char kHead[] =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(60) name=name dbname=\"t.name\" key=yes update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id tabsequence=10)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name tabsequence=20)\n";

std::string Rows(int count, const char* pageSize = "10") {
    std::string s = std::string(kHead) + "htmlgen(pageSize=\"" + pageSize + "\")\ndata(";
    for (int i = 1; i <= count; ++i) s += (i > 1 ? ", " : "") + std::to_string(i) + ", \"n" + std::to_string(i) + "\"";
    return s + ")\n";
}

std::string Name(LXInstance* in, int32_t row) {
    std::u16string text;
    NestedGetItemString(in, row, 2, 0, 0, &text);
    return text16::ToUtf8(text);
}

int32_t RowCount(LXInstance* in) { return GetRowCount(in->tableData, bufferPrimary); }
HTMLGenRuntime* State(LXInstance* in) { return in->htmlGen->runtime; }

int Act(LXInstance* in, const char16_t* action, const std::u16string& context = u"") {
    return ApplyWebActionChecked(in, action, context.c_str(), nullptr);
}

TEST(WebActions, PagingThroughTheActions) {
    xml_test::Report r(Rows(31));
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    EXPECT_EQ(Act(in, u"PageLast"), 0);
    EXPECT_EQ(State(in)->firstRow, 30);
    EXPECT_EQ(Act(in, u"PageNext"), 0);
    EXPECT_EQ(State(in)->firstRow, 30);
    EXPECT_EQ(Act(in, u"PagePrior"), 0);
    EXPECT_EQ(State(in)->firstRow, 20);
    EXPECT_EQ(Act(in, u"PageFirst"), 0);
    EXPECT_EQ(State(in)->firstRow, 0);
    // The header's first row is applied before the action.
    EXPECT_EQ(Act(in, u"PageNext", u"(d 10)"), 0);
    EXPECT_EQ(State(in)->firstRow, 20);
    EXPECT_EQ(Act(in, u"Nonsense"), -5);
    EXPECT_EQ(Act(in, u"CurrentRow"), -5);
    EXPECT_EQ(Act(in, u"PageNext", u"(d"), -5);
}

TEST(WebActions, AppendRowMovesToItsPage) {
    xml_test::Report r(Rows(10, "5"));
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(Act(r.instance, u"AppendRow"), 11);
    EXPECT_EQ(RowCount(r.instance), 11);
    EXPECT_EQ(State(r.instance)->firstRow, 10);
}

TEST(WebActions, DeleteAndInsertAtThePostedRow) {
    xml_test::Report r(Rows(3));
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    EXPECT_EQ(Act(in, u"DeleteRow", u"(d 0)(1 )((Row 1))"), 1);
    EXPECT_EQ(RowCount(in), 2);
    EXPECT_EQ(Name(in, 2), "n3");
    EXPECT_EQ(Act(in, u"InsertRow", u"(d 0)(1 )((Row 0))"), 1);
    EXPECT_EQ(RowCount(in), 3);
    EXPECT_EQ(Name(in, 2), "n1");
}

TEST(WebActions, DeletingTheOnlyRowLeavesNoFirstRow) {
    xml_test::Report r(Rows(1));
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(Act(r.instance, u"DeleteRow", u"(d 0)(1 )((Row 0))"), 1);
    EXPECT_EQ(State(r.instance)->firstRow, -1);
}

TEST(WebActions, TheHostVetoesAnAction) {
    xml_test::Report r(Rows(3));
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    static LXInstance* report = nullptr;
    static std::vector<std::string> seen;
    static int answer = 1;
    report = in;
    seen.clear();
    in->notifyCallback = [](HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) -> LRESULT {
        if ((wParam >> 16) == evWebAction) {
            seen.push_back(text16::ToUtf8(reinterpret_cast<const char16_t*>(report->eventArgs.words[0])));
            SetActionCode(report, answer);
        }
        return 0;
    };
    const EventEnable e = EventEnableOf(evWebAction);
    SetEventMasks(in, 0, e.bit);
    // The context is applied, the action is not.
    EXPECT_EQ(Act(in, u"AppendRow", u"(d 0)(1 )((ModifyRow 0 ((1 1)) ((2 0 'changed'))))"), -4);
    EXPECT_EQ(RowCount(in), 3);
    EXPECT_EQ(Name(in, 1), "changed");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "AppendRow");
    answer = 0;
    EXPECT_EQ(Act(in, u"AppendRow"), 4);
    EXPECT_EQ(RowCount(in), 4);
    in->notifyCallback = nullptr;
}

TEST(WebActions, KeysWithQuotesAndExpressionTextFindOnlyTheirRow) {
    const std::string source = std::string(kHead) +
                               "htmlgen(pageSize=\"10\")\ndata(1, \"O'Neil\", 2, \"x' or '1'='1\", 3, \"plain\","
                               " 4, \"a~~b\")\n";
    xml_test::Report r(source);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    struct Case {
        const char16_t* keys;
        int32_t row;
    } cases[] = {
        {u"((1 0 '1')(2 0 'O~'Neil'))", 1},
        {u"((1 0 '2')(2 0 'x~' or ~'1~'=~'1'))", 2},
        {u"((1 0 '3')(2 0 'x~' or ~'1~'=~'1'))", 0},
        {u"((1 0 '1 or 1=1')(2 0 'plain'))", 0},  // a number key must be a number
        {u"((1 0 '3')(2 0 'plain'))", 3},
        {u"((1 0 '4')(2 0 'a~~b'))", 4},  // the data's "a~~b" is a~b
        {u"((1 0 '4')(2 1))", 0},
        {u"((9 0 '4'))", 0},
    };
    for (const Case& c : cases) {
        WebContext context;
        ASSERT_EQ(ParseWebContext(u"(d 0)(1 (DeleteRow " + std::u16string(c.keys) + u"))", &context), 0);
        ASSERT_EQ(context.serverActions.size(), 1u);
        EXPECT_EQ(FindRowByKeyValues(in, context.serverActions[0]), c.row) << text16::ToUtf8(c.keys);
    }
    // Deleting by a hostile key takes its own row and nothing else.
    State(in)->generationStamp = 7;
    EXPECT_EQ(Act(in, u"", u"(d 0)(1 (DeleteRow ((1 0 '2')(2 0 'x~' or ~'1~'=~'1'))))"), 0);
    EXPECT_EQ(RowCount(in), 3);
    EXPECT_EQ(Name(in, 2), "plain");
}

TEST(WebActions, AForgedServerSectionIsRefused) {
    xml_test::Report r(Rows(3));
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    State(in)->generationStamp = 5;
    const std::u16string genuine = u"(d 0)(5 )";
    WebServerTextCheck check = [&](std::u16string_view server) { return server == genuine; };
    // A server section the server did not write, with a stamp that differs.
    const std::u16string forged = u"(d 0)(6 (DeleteRow ((1 0 '1')(2 0 'n1'))))((Row 0))";
    EXPECT_EQ(ApplyWebActionChecked(in, u"Update", forged.c_str(), &check), -5);
    EXPECT_EQ(RowCount(in), 3);
    EXPECT_EQ(GetBuffer(in->tableData, bufferDelete)->rowCount, 0);
    // The page's own server text with the client's changes after it passes.
    EXPECT_EQ(ApplyWebActionChecked(in, u"", (genuine + u"((ModifyRow 2 ((1 0 '3')(2 0 'n3')) ((2 0 'new'))))").c_str(),
                                    &check),
              0);
    EXPECT_EQ(Name(in, 3), "new");
    // Without a check, the section of another generation is applied.
    EXPECT_EQ(Act(in, u"", forged), 0);
    EXPECT_EQ(RowCount(in), 2);
}

TEST(WebActions, ServerActionsOfTheCurrentStampAreNotApplied) {
    xml_test::Report r(Rows(3));
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    State(in)->generationStamp = 5;
    EXPECT_EQ(Act(in, u"", u"(d 0)(5 (DeleteRow ((1 0 '1')(2 0 'n1'))))"), 0);
    EXPECT_EQ(RowCount(in), 3);
}

TEST(WebActions, ClientRowActions) {
    xml_test::Report r(Rows(3));
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    // InsertRow at 0-based 2: column 2 set, a null value keeps the initial value.
    EXPECT_EQ(Act(in, u"", u"(d 0)(1 )((InsertRow 2 ((2 0 'abc')(1 1))))"), 0);
    EXPECT_EQ(RowCount(in), 4);
    EXPECT_EQ(Name(in, 3), "abc");
    EXPECT_EQ(Name(in, 4), "n3");
    // ModifyRow whose first key is null: the row by position, whatever the keys say.
    EXPECT_EQ(Act(in, u"", u"(d 0)(1 )((ModifyRow 0 ((1 1)(2 0 'n3')) ((2 0 'first'))))"), 0);
    EXPECT_EQ(Name(in, 1), "first");
    // ModifyRow by keys: found though the posted row is another.
    EXPECT_EQ(Act(in, u"", u"(d 0)(1 )((ModifyRow 0 ((1 0 '3')(2 0 'n3')) ((2 0 'third'))))"), 0);
    EXPECT_EQ(Name(in, 4), "third");
    // A value of the wrong type stops the actions with the item's code.
    EXPECT_LT(Act(in, u"", u"(d 0)(1 )((ModifyRow 0 ((1 1)) ((9 0 'x'))))"), 0);
    // Select by key; a key that matches nothing selects nothing.
    EXPECT_EQ(Act(in, u"", u"(d 0)(1 )((SelectRow ((1 0 '2')(2 0 'n2')) 0 0 1)(SelectRow ((1 0 '99')(2 0 'z')) -1 -1 1))"), 0);
    EXPECT_EQ(IsRowSelected(in, 2), 1);
    EXPECT_EQ(IsRowSelected(in, 1), 0);
    EXPECT_EQ(IsRowSelected(in, 4), 0);
    // Query criteria are not taken from a page that was not rendered for query mode.
    EXPECT_EQ(Act(in, u"", u"(d 0)(1 )((Query 0 () ((2 0 'x'))))"), 0);
    EXPECT_FALSE(in->Flag2(lxFlag2QueryMode));
}

TEST(WebActions, SortTakesOnlyAPlainListOfColumns) {
    xml_test::Report r(Rows(3));
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    EXPECT_TRUE(IsPlainSortList(in, u"name D, #1 A"));
    EXPECT_TRUE(IsPlainSortList(in, u""));
    EXPECT_FALSE(IsPlainSortList(in, u"name D, #3"));
    EXPECT_FALSE(IsPlainSortList(in, u"len(name) D"));
    EXPECT_FALSE(IsPlainSortList(in, u"profilestring('a','b','c','d') A"));
    EXPECT_FALSE(IsPlainSortList(in, u"name X"));
    EXPECT_EQ(Act(in, u"Sort", u"(d 0)(1 (SortString 'len(name) D'))"), 0);
    EXPECT_EQ(Name(in, 1), "n1");
    EXPECT_EQ(Act(in, u"Sort", u"(d 0)(1 (SortString 'id D'))"), 1);
    EXPECT_EQ(Name(in, 1), "n3");
}

}  // namespace
