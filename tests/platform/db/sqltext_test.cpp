/*
 * Checks the text functions that quote names and strings, write numbers and dates as SQL, find
 * keywords, split names, and read or shorten select lists. Many of the tests walk a table of
 * inputs in which a null expected text means that the function must refuse. The functions work on
 * text and are mostly called without a transaction. One test uses the DbTest fixture to send
 * quoted names and literals through SQLite and expects them back unchanged.
 */
#include "platform/db/sqltext.h"

#include "db_fixture.h"

namespace {

// The input is a view with its own length, because a plain pointer could not carry the NUL inside
// a\0b.
struct QuoteCase {
    std::u16string_view in;
    const char16_t* name;     // shDbQuoteName, null: refused
    const char16_t* literal;  // shSqlStringLiteral, null: refused
};

// A name doubles its quote marks and a literal its apostrophes, while the other mark is left
// alone. A text of two apostrophes becomes four, and the enclosing pair makes six. An empty name
// is refused but an empty literal is valid; a NUL is refused in both.
TEST(SqlText, QuotingFollowsSQLiteRules) {
    const QuoteCase cases[] = {
        {u"plain", u"\"plain\"", u"'plain'"},
        {u"it's", u"\"it's\"", u"'it''s'"},
        {u"a\"b", u"\"a\"\"b\"", u"'a\"b'"},
        {u"''", u"\"''\"", u"''''''"},
        {u"x'; drop table t; --", u"\"x'; drop table t; --\"", u"'x''; drop table t; --'"},
        {u"Gr\u00fc\u00dfe", u"\"Gr\u00fc\u00dfe\"", u"'Gr\u00fc\u00dfe'"},
        {u"", nullptr, u"''"},
        {std::u16string_view(u"a\0b", 3), nullptr, nullptr},
    };
    for (const QuoteCase& c : cases) {
        std::u16string out;
        EXPECT_EQ(shDbQuoteName(nullptr, c.in, &out), c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(out, c.name);
        }
        EXPECT_EQ(shSqlStringLiteral(c.in, &out), c.literal != nullptr);
        if (c.literal) {
            EXPECT_EQ(out, c.literal);
        }
    }
    std::u16string inside;
    // Gives the inner text without the enclosing apostrophes, so the caller has to add them.
    EXPECT_TRUE(shSqlQuoteString(nullptr, u"o'k", &inside));
    EXPECT_EQ(inside, u"o''k");
}

// Quoted names and literals really round-trip through SQLite.
TEST_F(DbTest, QuotedTextsRoundTripThroughTheDatabase) {
    shTransaction* t = Connect(u"quote.db");
    // The names need quoting for different reasons: an apostrophe, a quote mark, a keyword and a
    // blank.
    const std::u16string names[] = {u"it's", u"a\"b", u"select", u"x y"};
    for (const std::u16string& n : names) {
        std::u16string q, lit;
        ASSERT_TRUE(shDbQuoteName(t, n, &q));
        ASSERT_TRUE(shSqlStringLiteral(n, &lit));
        // One text serves as table name, column name and stored value, so both kinds of quoting
        // are tried on it.
        std::u16string create = u"create table " + q + u"(" + q + u" text)";
        Exec(t, create.c_str());
        std::u16string insert = u"insert into " + q + u" values (" + lit + u")";
        Exec(t, insert.c_str());
        std::u16string select = u"select " + q + u" from " + q;
        shDbPrepare(t, select.c_str(), 0);
        // With a null text the statement prepared just before is run.
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        // No describe call was made; the column records are there by the time the row has been
        // fetched.
        EXPECT_EQ(TextOf(Col(t, 0)), n);
        EXPECT_EQ(std::u16string(Col(t, 0)->name), n);
    }
}

TEST(SqlText, NumberAndDecimalTexts) {
    struct Case {
        const char16_t* in;
        // This is the decimal mark; the other one of comma and point counts as grouping and is
        // dropped, so " -1.234,75 " with a comma becomes -1234.75. Outer blanks and a leading plus
        // go as well.
        char16_t sep;
        const char16_t* out;
    } cases[] = {
        {u"12,5", u',', u"12.5"},         {u" -1.234,75 ", u',', u"-1234.75"},
        {u"1,234.5", u'.', u"1234.5"},    {u"+3e-2", u'.', u"3e-2"},
        {u"1 or 1=1", u'.', nullptr},     {u"", u'.', nullptr},
        {u"1e", u'.', nullptr},           {u"--1", u'.', nullptr},
        {u"1.2.3", u'.', nullptr},        {u"0x10", u'.', nullptr},
    };
    for (const auto& c : cases) {
        std::u16string out;
        EXPECT_EQ(shSqlValueText(nullptr, c.in, c.sep, 0, &out), c.out != nullptr) << text16::ToUtf8(c.in);
        if (c.out) {
            EXPECT_EQ(out, c.out);
        }
    }
    std::u16string out;
    EXPECT_TRUE(shDecimalLiteral(nullptr, u"-0.50", &out));
    // The trailing zero stays, so the literal keeps the number of decimals it was given.
    EXPECT_EQ(out, u"-0.50");
}

TEST(SqlText, DateTimeLiterals) {
    shDateTime v;
    shDateTimeFromYMD(&v, 2024, 3, 9);
    v.hour = 7;
    v.minute = 5;
    v.second = 3;
    std::u16string out;
    ASSERT_TRUE(shDateTimeToText(nullptr, v, &out));
    EXPECT_EQ(out, u"'2024-03-09 07:05:03'");
    // The fraction counts microseconds, so 5 is written with six digits as .000005, while the zero
    // fraction before was left out.
    v.fraction = 5;
    shDateTimeToText(nullptr, v, &out);
    EXPECT_EQ(out, u"'2024-03-09 07:05:03.000005'");
    shDateTime d = v;
    // The null hour alone marks the time as absent; minute, second and fraction still hold values
    // and must be ignored.
    d.hour = shTimeNullHour;
    shDateTimeToText(nullptr, d, &out);
    EXPECT_EQ(out, u"'2024-03-09'");
    shDateTime tm = v;
    tm.year = shDateNullYear;
    // Cleared because the copy still carries the 5 microseconds, which would follow the seconds in
    // the text.
    tm.fraction = 0;
    shDateTimeToText(nullptr, tm, &out);
    EXPECT_EQ(out, u"'07:05:03'");
    shDateTimeSetNull(&d);
    // With date and time both null the result is the bare word, without apostrophes.
    shDateTimeToText(nullptr, d, &out);
    EXPECT_EQ(out, u"NULL");
    // Months are stored from 0, so 12 is one past December.
    v.month = 12;  // invalid
    EXPECT_FALSE(shDateTimeToText(nullptr, v, &out));
}

// Only whole words match, so fromage and afrom are passed over. The words of "order by" may be
// parted by a line end, and the position is that of the first word. An unterminated quote takes in
// the rest of the text, so nothing is found after it.
TEST(SqlText, FindKeywordSkipsQuotesAndComments) {
    struct Case {
        const char16_t* kw;
        const char16_t* text;
        long pos;
    } cases[] = {
        {u"FROM", u"select a from t", 9},
        {u"from", u"select 'from' as x, \"from\" FROM t", 27},
        {u"FROM", u"select fromage, afrom from t", 22},
        {u"from", u"select a -- from here\n /* from */ from t", 34},
        {u"order by", u"select a from t order\n  by a", 16},
        {u"group by", u"select a from t order by a", -1},
        {u"where", u"select [where] from t", -1},
        {u"select", u"select a from (select b from u)", 0},
        {u"", u"select", -1},
        {u"from", u"select 'unterminated from", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shSqlFindKeyword(c.kw, c.text), c.pos) << text16::ToUtf8(c.text);
}

}  // namespace

namespace {

// Parts are assigned from the right: the last is the column, the one before it the table, then the
// owner. A fourth part, an operator, a call or a star makes the text no name.
TEST(SqlText, SplitName) {
    struct Case {
        const char16_t* in;
        const char16_t* owner;
        const char16_t* table;
        const char16_t* column;
        bool notAName;
    } cases[] = {
        {u"price", u"", u"", u"price", false},
        {u"t.price", u"", u"t", u"price", false},
        {u"dbo . t.\"unit price\"", u"dbo", u"t", u"unit price", false},
        {u"[a]].b]", u"", u"", u"a]].b", true},  // "]" does not double inside []
        {u"\"a\"\"b\".c", u"", u"a\"b", u"c", false},
        {u"a.b.c.d", u"", u"", u"", true},
        {u"price * 2", u"", u"", u"", true},
        {u"max(price)", u"", u"", u"", true},
        {u"t.*", u"", u"", u"", true},
        {u"", u"", u"", u"", true},
        {u"\"open", u"", u"", u"", true},
    };
    for (const auto& c : cases) {
        shSqlName name;
        shSqlSplitName(c.in, &name);
        SCOPED_TRACE(text16::ToUtf8(c.in));
        EXPECT_EQ(name.notAName, c.notAName);
        // The parts are compared for real names only; the texts in the refused rows are not looked
        // at.
        if (!c.notAName) {
            EXPECT_EQ(name.owner, c.owner);
            EXPECT_EQ(name.table, c.table);
            EXPECT_EQ(name.column, c.column);
        }
    }
    shSqlName longName;
    // A plain word of 129 characters is refused for its length alone.
    shSqlSplitName(std::u16string(129, u'x'), &longName);
    EXPECT_TRUE(longName.notAName);
}

// Items count from 1. Commas inside parentheses or quotes do not part items, and the alias is left
// off, whether it follows AS or stands bare like total. The comma in the WHERE subquery lies
// beyond the list.
TEST(SqlText, SelectItem) {
    const char16_t* sql = u"SELECT DISTINCT a, f(b, c) AS \"x, y\", 'from, here' || d total, (select max(e) from u) "
                          u"FROM t WHERE g = (select h, i from v)";
    const char16_t* expect[] = {u"a", u"f(b, c)", u"'from, here' || d total", u"(select max(e) from u)"};
    for (int n = 1; n <= 4; ++n) {
        std::u16string out;
        EXPECT_TRUE(shSqlSelectItem(sql, n, &out)) << n;
        EXPECT_EQ(out, expect[n - 1]) << n;
    }
    std::u16string out;
    EXPECT_FALSE(shSqlSelectItem(sql, 5, &out));
    EXPECT_FALSE(shSqlSelectItem(sql, 0, &out));
    EXPECT_FALSE(shSqlSelectItem(u"update t set a = 1", 1, &out));
    // The select inside the leading comment is skipped, so the item is y and not x.
    EXPECT_TRUE(shSqlSelectItem(u"-- select x\nselect y", 1, &out));
    EXPECT_EQ(out, u"y");
}

// A select list item taken out with its comma, or the statement refused
// when its items do not stand one for one for result columns.
TEST(SqlText, WithoutSelectItem) {
    // Item 2 or later goes with the comma before it, the first with the comma after it, which
    // leaves two blanks behind SELECT. A star stands for an unknown number of columns, so the
    // whole list is refused even when n points at another item.
    struct Case {
        const char16_t* sql;
        int n;
        const char16_t* out;  // null: refused
    } cases[] = {
        {u"SELECT id, name, note FROM t", 2, u"SELECT id, note FROM t"},
        {u"SELECT id, name, note FROM t", 3, u"SELECT id, name FROM t"},
        {u"SELECT id, name, note FROM t", 1, u"SELECT  name, note FROM t"},
        {u"SELECT id,note\nFROM t WHERE a = (select b, c from u)", 2, u"SELECT id FROM t WHERE a = (select b, c from u)"},
        {u"SELECT id, f(a, b) AS \"x, y\", 'a, b' FROM t", 2, u"SELECT id, 'a, b' FROM t"},
        {u"SELECT DISTINCT id, name FROM t", 2, u"SELECT DISTINCT id FROM t"},
        {u"SELECT id, name", 2, u"SELECT id"},
        {u"SELECT id, name FROM t", 3, nullptr},
        {u"SELECT id FROM t", 1, nullptr},
        {u"SELECT * FROM t", 1, nullptr},
        {u"SELECT id, t.* FROM t", 1, nullptr},
        {u"SELECT id, name FROM t UNION SELECT id, name FROM u", 2, nullptr},
        {u"UPDATE t SET a = 1", 1, nullptr},
        {u"SELECT id, name FROM t", 0, nullptr},
    };
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_EQ(shSqlWithoutSelectItem(c.sql, c.n, &out), c.out != nullptr) << text16::ToUtf8(c.sql) << " " << c.n;
        // On refusal the output must be empty, not a partly edited statement.
        EXPECT_EQ(out, c.out != nullptr ? c.out : u"") << text16::ToUtf8(c.sql) << " " << c.n;
    }
}

}  // namespace
