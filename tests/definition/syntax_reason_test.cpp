// A refused compile says what was wrong after "incorrect syntax" where the
// compiler knows it, at the place it was found.
#include <gtest/gtest.h>

#include <string>

#include "syntax_fixture.h"

namespace {

const std::u16string kHead = u"release 10;\nlorvantine(units=1)\ndetail(height=20)\n";
// Two columns, so id=3 in a column object is the first id outside the table.
const std::u16string kTable =
    u"table(column=(type=long name=a dbname=\"t.a\")\n column=(type=char(10) name=b dbname=\"t.b\"))\n";

// Columns count from 1. An unknown attribute or bad value is placed at its first character: in
// "detail(hieght=20)" that is 8. A missing attribute is noticed only at the closing parenthesis,
// and an unknown element at the opening one, so "detial(" gives 7.
struct ReasonCase {
    std::u16string source;  // after kHead
    int line;
    int column;
    const char* reason;  // after "incorrect syntax: "
};

TEST(SyntaxReason, RefusalsSayWhatWasWrong) {
    const std::u16string t = kTable;
    const ReasonCase cases[] = {
        {u"detial(height=20)\n", 4, 7, "\"detial\" is not an element"},
        {u"table(column=(type=long name=a dbname=\"t.a\") retreive=\"x\")\n", 4, 46,
         "table has no attribute \"retreive\""},
        {u"table(column=(type=long name=a dbase=\"t.a\"))\n", 4, 32, "a table column has no attribute \"dbase\""},
        {u"table(column=(type=long name=a))\n", 4, 31,
         "a table column needs the database column it reads (dbname=\"...\")"},
        {u"table(column=(name=a dbname=\"t.a\"))\n", 4, 34, "a table column needs its type (type=...)"},
        {u"table(column=(type=integer name=a dbname=\"t.a\"))\n", 4, 20,
         "\"integer\" is not a column type (char(n), decimal(n), long, ulong, number, real, date, datetime, time, "
         "timestamp or blob)"},
        {(t + u"column(band=detail id=3 x=\"1\" y=\"1\" width=\"9\" height=\"9\")\n"), 6, 57,
         "column id=3 is not a column of the table (its columns are 1 to 2, in the table's order)"},
        {(t + u"column(band=detail id=1 y=\"1\" width=\"9\" height=\"9\")\n"), 6, 51,
         "a column object needs x, y, width and height"},
        {(t + u"column(band=detail id=1 x=\"1\" y=\"1\" widht=\"9\" height=\"9\")\n"), 6, 37,
         "column has no attribute \"widht\""},
        {(t + u"text(band=trailer.1 text=\"x\" x=\"1\" y=\"1\" width=\"9\" height=\"9\")\n"), 6, 11,
         "the report has no band \"trailer.1\" (header, detail, summary, footer, background, foreground, or "
         "header.N and trailer.N of a group level N)"},
        {(t + u"text(band=detail txt=\"x\" x=\"1\" y=\"1\" width=\"9\" height=\"9\")\n"), 6, 18,
         "text has no attribute \"txt\""},
        {(t + u"group(level=1 by=(\"a\") heading.height=9)\n"), 6, 24, "group has no attribute \"heading.height\""},
        {u"detail(hieght=20)\n", 4, 8, "detail has no attribute \"hieght\""},
        // A second table would leave the objects before it naming columns
        // it may not have.
        {(t + u"column(band=detail id=2 x=\"1\" y=\"1\" width=\"9\" height=\"9\")\ntable(retrieve=\"select a from t\")\n"),
         7, 6, "a report has one table element"},
    };
    for (const ReasonCase& c : cases) {
        const std::u16string source = kHead + c.source;
        SCOPED_TRACE(text16::ToUtf8(c.source));
        Compiled r(source);
        ASSERT_FALSE(r.ok());
        // All these refusals share one message number; only the reason text tells them apart.
        EXPECT_EQ(r.messageId, 93);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.column, c.column);
        // The closing period is added here, so the reasons in the table go without it.
        EXPECT_EQ(r.Error(), "Line " + std::to_string(c.line) + "  Column " + std::to_string(c.column) +
                                 ": incorrect syntax: " + c.reason + ".");
    }
}

// Where nothing more is known the message stays as it always was.
TEST(SyntaxReason, OtherRefusalsKeepThePlainMessage) {
    // The value after font.height= is missing, a mistake for which the message carries no reason.
    Compiled r(kHead + kTable + u"text(band=detail x=\"1\" y=\"1\" width=\"9\" height=\"9\" font.height=)\n");
    ASSERT_FALSE(r.ok());
    // Line and column are taken from the result itself, so this checks the wording and not the
    // place.
    EXPECT_EQ(r.Error(), "Line " + std::to_string(r.line) + "  Column " + std::to_string(r.column) +
                             ": incorrect syntax.");
}

}  // namespace
