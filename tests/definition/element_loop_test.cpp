// The element loop: keywords, "[n]", the table element at the end of the
// text, and the first error with its position.
#include <gtest/gtest.h>

#include "definition/compiler.h"
#include "definition/keyword_table.h"
#include "syntax_fixture.h"

namespace {

struct LoopCase {
    const char* source;  // after "release 10;\n"
    int line;            // 0: compiles
    int column;
};

class ElementLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ElementLoop, CompilesOrGivesTheFirstErrorPosition) {
    const LoopCase& c = GetParam();
    Compiled r(u"release 10;\n" + Source(c.source));
    if (c.line == 0) {
        EXPECT_TRUE(r.ok()) << c.source << ": " << r.Error();
        return;
    }
    ASSERT_FALSE(r.ok()) << c.source;
    EXPECT_EQ(r.messageId, 93);
    EXPECT_EQ(r.line, c.line) << c.source;
    EXPECT_EQ(r.column, c.column) << c.source;
    EXPECT_TRUE(r.Error().starts_with("Line " + std::to_string(c.line) + "  Column " +
                                      std::to_string(c.column) + ": incorrect syntax"))
        << r.Error();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ElementLoop,
    ::testing::Values(
        // The table element is compulsory; the end of the text is the error.
        LoopCase{"", 2, 1}, LoopCase{"detail(height=4)", 2, 17},
        LoopCase{"table(column=(type=long dbname=\"a\"))", 0, 0},
        // Keywords without regard to case.
        LoopCase{"LORVANTINE(units=1) Table(column=(type=long dbname=\"a\"))", 0, 0},
        LoopCase{"LorVantine(UNITS=1) table(column=(type=long dbname=\"a\"))", 0, 0},
        // "[n]" only on header; the position is the opening parenthesis.
        LoopCase{"header[2](height=3) table(column=(type=long dbname=\"a\"))", 0, 0},
        LoopCase{"detail[2](height=3) table(column=(type=long dbname=\"a\"))", 2, 10},
        LoopCase{"header[x](height=3)", 2, 8}, LoopCase{"header[2(height=3)", 2, 9},
        // Stray punctuation after the keyword is dropped.
        LoopCase{"summary=(height=3) table(column=(type=long dbname=\"a\"))", 0, 0},
        // Unknown keywords and TABLECOLUMN are refused.
        LoopCase{"nothing(x=1)", 2, 8}, LoopCase{"tablecolumn(name=a)", 2, 12},
        // A graph, an OLE object or an ellipse without its position and
        // size, a line without its end points: the end of its element.
        LoopCase{"graph(band=detail)", 2, 18}, LoopCase{"ole(band=detail)", 2, 16},
        LoopCase{"line(band=detail)", 2, 17},
        LoopCase{"ellipse(band=detail)", 2, 20},
        // A settings value that is not a string is refused where it stands.
        LoopCase{"htmltable(border=1)", 2, 18},
        LoopCase{"combine() table(column=(type=long dbname=\"a\"))", 0, 0},
        // A missing parenthesis, a missing keyword, truncated text.
        LoopCase{"table(column=(type=long dbname=\"a\")", 2, 36}, LoopCase{"(x)", 2, 1},
        LoopCase{"detail height=3)", 2, 8}, LoopCase{"detail(height=3))", 2, 17},
        LoopCase{"detail(height=\"unterminated", 2, 15},
        // Only the first error counts.
        LoopCase{"detail(height=x) footer(y=1)", 2, 15}));

TEST(ElementKeywords, FortyEntriesSortedAndFoundWithoutCase) {
    uint16_t count = 0;
    const KeywordEntry* table = ElementKeywords(&count);
    ASSERT_EQ(count, 40);
    EXPECT_TRUE(IsKeywordTableSorted(table, count));
    EXPECT_EQ(FindKeyword(u"oval", table, count), FindKeyword(u"ELLIPSE", table, count));
    EXPECT_EQ(FindKeyword(u"Lorvantine", table, count), 8);
    EXPECT_EQ(FindKeyword(u"XsltGen", table, count), 38);
    EXPECT_EQ(FindKeyword(u"BITMAP", table, count), 0);
    EXPECT_EQ(FindKeyword(u"nothing", table, count) & 0xFFFF, 0xFFFF);
    EXPECT_EQ(int16_t(FindKeyword(u"", table, count)), -1);
    EXPECT_EQ(int16_t(FindKeyword(u"detail", table, 0)), -1);
    EXPECT_EQ(FindActionKeyword(u"zzz", table, count), -1);
    EXPECT_EQ(FindActionKeyword(u"detail", table, count), 9);
}

}  // namespace

#include "definition/band.h"
#include "definition/band_element.h"
#include "definition/report_attrs.h"
#include "definition/table_element.h"

namespace {

// Every entry of a table is found by its own name, in any case.
void ExpectEveryEntryFound(const KeywordEntry* table, uint16_t count) {
    ASSERT_TRUE(IsKeywordTableSorted(table, count));
    for (uint16_t i = 0; i < count; ++i) {
        EXPECT_EQ(FindKeyword(table[i].name, table, count), table[i].id) << text16::ToUtf8(table[i].name);
        std::u16string lower = text16::ToLower(table[i].name);
        EXPECT_EQ(FindKeyword(lower, table, count), table[i].id) << text16::ToUtf8(lower);
    }
}

TEST(KeywordTables, SortedAndEveryEntryFound) {
    uint16_t count = 0;
    const KeywordEntry* report = ReportAttributeTable(&count);
    EXPECT_EQ(count, 149);
    ExpectEveryEntryFound(report, count);
    EXPECT_EQ(FindKeyword(u"Rows_Per_Detail", report, count), 41);
    const KeywordEntry* table = TableAttributeTable(&count);
    EXPECT_EQ(count, 38);
    ExpectEveryEntryFound(table, count);
    for (int kind : {int(lxBandDetail), int(lxBandFooter), int(lxBandHeader), int(lxBandSummary)}) {
        const KeywordEntry* band = BandAttributeTable(kind, &count);
        ExpectEveryEntryFound(band, count);
    }
    EXPECT_EQ(BandAttributeTable(lxBandBackground, &count), nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
