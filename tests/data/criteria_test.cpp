// Criteria cells: the grammar by column class, the SQL condition and sort
// list goldens, and typed-in attacks that must not change what a select
// returns from SQLite.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "criteria_attacks.h"
#include "data/criteria.h"
#include "data/criteria_value.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Follows a criteria cell from typed text to selected rows. ParseCriteriaCell cuts the text into
// tokens, a grid of such cells becomes a condition through BuildCriteriaWhereSql, and SQLite
// finally runs that condition. The fixtures build on one another in the same order: a pool for
// parsing, then a three-column grid, then an in-memory database. The golden tests compare exact
// text, while the SQLite tests compare the rows found. These type codes go through CriteriaClassOf
// to pick the grammar a cell is read with.
constexpr int kString = 1, kNumber = 2, kDateTime = 3;

class CriteriaTest : public ::testing::Test {
protected:
    void SetUp() override { pool_ = shPoolCreateSized("criteria"); }
    void TearDown() override { shPoolDestroy(pool_); }

    // "op|value" pieces joined by " ", e.g. "2:or 1:= 3:x" (kind:text, "=*"
    // for a supplied "="); "invalid" when the parse refuses the text.
    std::string Tokens(const char16_t* text, CriteriaClass cls, bool hasPrevious = false) {
        CriteriaCell cell;
        int rc = ParseCriteriaCell(pool_, text, cls, hasPrevious, &cell);
        std::string out = rc ? "invalid" : "";
        // Tokens are listed even after a refusal, because a refused parse can still leave some in
        // the cell. That is why "or x" with no previous criterion is expected as "invalid 1:=*
        // 3:x", while most refused texts give a bare "invalid".
        for (const CriteriaToken& t : cell) {
            if (!out.empty()) out += ' ';
            out += std::to_string(t.kind) + ":" + text16::ToUtf8(t.text) + (t.extra ? "*" : "");
        }
        return out;
    }
    CriteriaCell Cell(const char16_t* text, int dataType, bool hasPrevious = false) {
        CriteriaCell cell;
        // An EXPECT is used since gtest's ASSERT macros need a function that returns void. After a
        // failed parse the test therefore goes on with whatever the cell holds.
        EXPECT_EQ(ParseCriteriaCell(pool_, text, CriteriaClassOf(dataType), hasPrevious, &cell), 0)
            << text16::ToUtf8(text);
        return cell;
    }
    shPool* pool_ = nullptr;
};

// A leading "or" or "and" becomes a connector token only when hasPrevious is set. Numeric cells
// refuse what they can't read, as in "not 5", while a string cell takes "not x" as a plain value
// with a supplied "=". One quoted string loses its quotes, but 'a' 'b' stays as typed. A blank
// cell is accepted and yields no tokens.
TEST_F(CriteriaTest, GrammarByColumnClass) {
    struct Case {
        const char16_t* text;
        CriteriaClass cls;
        bool hasPrevious;
        const char* tokens;
    } cases[] = {
        {u"5", criteriaNumeric, false, "1:=* 3:5"},
        {u"> 5", criteriaNumeric, false, "1:> 3:5"},
        {u"-5", criteriaNumeric, false, "1:=* 3:-5"},
        {u"<= 2.5", criteriaNumeric, false, "1:<= 3:2.5"},
        {u"12.50d", criteriaNumeric, false, "1:=* 3:12.50"},
        {u"in (1, -2,3)", criteriaNumeric, false, "1:in 3:(1,-2,3)"},
        {u"abc", criteriaNumeric, false, "invalid"},
        {u"5 x", criteriaNumeric, false, "invalid"},
        {u"= x or 1=1", criteriaNumeric, false, "invalid"},
        {u"> (select 1)", criteriaNumeric, false, "invalid"},
        {u"in (1, x)", criteriaNumeric, false, "invalid"},
        {u"not 5", criteriaNumeric, false, "invalid"},
        {u"john smith", criteriaString, false, "1:=* 3:john smith"},
        {u"like 'a%'", criteriaString, false, "1:like 3:a%"},
        {u"not like 'a%'", criteriaString, false, "1:not like 3:a%"},
        {u"not x", criteriaString, false, "1:=* 3:not x"},
        {u"in (ann, 'b c')", criteriaString, false, "1:in 3:('ann','b c')"},
        {u"in (ann 'b')", criteriaString, false, "invalid"},
        {u"in (ann) x", criteriaString, false, "invalid"},
        {u"in ann", criteriaString, false, "invalid"},
        {u"<> 'x'", criteriaString, false, "1:<> 3:x"},
        {u"'a' 'b'", criteriaString, false, "1:=* 3:'a' 'b'"},
        {u"or x", criteriaString, true, "2:or 1:=* 3:x"},
        {u"AND > 3", criteriaNumeric, true, "2:AND 1:> 3:3"},
        {u"or x", criteriaString, false, "invalid 1:=* 3:x"},
        {u"(x)", criteriaString, false, "invalid"},
        {u"   ", criteriaString, false, ""},
        {u"2024-01-05", criteriaDateLike, false, "1:=* 3:2024-01-05"},
        {u"> 2024-01-05 10:00", criteriaDateLike, false, "1:> 3:2024-01-05 10:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.text, c.cls, c.hasPrevious), c.tokens) << text16::ToUtf8(c.text);
    }
}

class CriteriaSqlTest : public CriteriaTest {
protected:
    // Cells are matched to these columns by position, so the first cell of a row tests c, the
    // second d and the third e.
    CriteriaGrid Grid() {
        CriteriaGrid grid;
        grid.columns = {{u"c", kNumber, 1}, {u"d", kString, 2}, {u"e", kDateTime, 3}};
        return grid;
    }
    std::string Where(const CriteriaGrid& grid) {
        std::u16string sql;
        // The builder returns false when there is no condition to write, which "none" makes
        // visible to a comparison.
        if (!BuildCriteriaWhereSql(nullptr, grid, &sql)) return "none";
        return text16::ToUtf8(sql);
    }
};

// The nesting is fixed: one pair of parentheses around the whole condition, one around each row
// and one around each single criterion. Criteria within a row are joined by "and", rows by "or".
// The numeric comparisons are expected with two blanks before the value, and the goldens hold that
// spacing too.
TEST_F(CriteriaSqlTest, WhereGoldens) {
    CriteriaGrid one = Grid();
    one.rows = {{Cell(u"> 5", kNumber)}};
    EXPECT_EQ(Where(one), "(((c >  5)))");

    CriteriaGrid twoRows = Grid();
    twoRows.rows = {{Cell(u"> 5", kNumber)}, {Cell(u"< 10", kNumber)}};
    EXPECT_EQ(Where(twoRows), "(((c >  5)) or ((c <  10)))");

    CriteriaGrid twoColumns = Grid();
    twoColumns.rows = {{Cell(u"> 5", kNumber), Cell(u"x", kString)}};
    EXPECT_EQ(Where(twoColumns), "(((c >  5) and (d = 'x')))");

    CriteriaGrid oneCell = Grid();
    CriteriaCell both = Cell(u"> 5", kNumber);
    CriteriaCell less = Cell(u"< 10", kNumber);
    // The cell now holds four tokens: operator, value, operator, value. With no connector between
    // the pairs they are joined by "and", each in its own parentheses but inside the same row.
    both.insert(both.end(), less.begin(), less.end());
    oneCell.rows = {{both}};
    EXPECT_EQ(Where(oneCell), "(((c >  5) and (c <  10)))");

    // A connector in a lower row replaces the implicit "or".
    CriteriaGrid connected = Grid();
    // The last argument tells the parser that a criterion comes before this one; without it the
    // leading "and" would be refused.
    connected.rows = {{Cell(u"> 5", kNumber)}, {Cell(u"and < 10", kNumber, true)}};
    EXPECT_EQ(Where(connected), "(((c >  5)) and ((c <  10)))");

    CriteriaGrid mixed = Grid();
    // The empty first cell must leave neither a column name nor a stray "and" behind. The double
    // quotes around it's are only typing, so the SQL literal has single quotes with the inner one
    // doubled. "someday" is no date, yet the date column keeps it as a text literal.
    mixed.rows = {{{}, Cell(u"in (a, \"it's\")", kString), Cell(u"2024-01-05 10:30:00", kDateTime)},
                  {{}, Cell(u"not like 'b%'", kString), Cell(u"someday", kDateTime)}};
    EXPECT_EQ(Where(mixed),
              "(((d in ('a','it''s')) and (e = '2024-01-05 10:30:00')) or ((d not like 'b%') and (e = 'someday')))");

    EXPECT_EQ(Where(Grid()), "none");
}

// With a value list every typed value leaves the text: a mark stands in its
// place and the value, typed as its column reads it, is kept for binding.
TEST_F(CriteriaSqlTest, ValuesLeaveTheTextForBinding) {
    CriteriaGrid grid = Grid();
    // The cells cover each way a value can be typed: decimals in a list, a number as large as
    // 1e40, plain and quoted strings, a date with and without a time, and date-column text that is
    // no date. The last row has only its third cell filled.
    grid.rows = {{Cell(u"in (1, -2.5)", kNumber), Cell(u"in (a, \"it's\")", kString),
                  Cell(u"2024-01-05 10:30:00", kDateTime)},
                 {Cell(u"> 1e40", kNumber), Cell(u"not like 'b%'", kString), Cell(u"someday", kDateTime)},
                 {{}, {}, Cell(u"2024-02-29", kDateTime)}};
    std::u16string sql;
    std::vector<CriteriaValue> values;
    ASSERT_TRUE(BuildCriteriaWhereSql(nullptr, grid, &sql, &values));
    std::string text = text16::ToUtf8(sql);
    // The loop compares single bytes of UTF-8, so it relies on the mark being encoded as one byte.
    // Showing it as "?" keeps the expected text readable.
    for (char& ch : text) {
        if (ch == char(kCriteriaValueMark)) ch = '?';
    }
    EXPECT_EQ(text,
              "(((c in (?,?)) and (d in (?,?)) and (e = ?)) or ((c >  ?) and (d not like ?) and (e = ?)) or "
              "((e = ?)))");
    std::vector<std::string> shown;
    // The values must come in the order of their marks, row by row and left to right, since
    // binding goes by position alone.
    for (const CriteriaValue& v : values) {
        char buffer[64] = {};
        switch (v.type) {
        case argString: shown.push_back("text " + text16::ToUtf8(v.text)); break;
        case argNumber: std::snprintf(buffer, sizeof buffer, "double %g", v.number); shown.push_back(buffer); break;
        case argDecimal: {
            char16_t digits[64] = {};
            shDecimalToText(v.decimal, digits, 64);
            shown.push_back("decimal " + text16::ToUtf8(digits));
            break;
        }
        default:
            // The year is stored as an offset from 1900 and the month counts from 0, so 2024-02-29
            // is held as 124, 1, 29 and is shifted back for display.
            std::snprintf(buffer, sizeof buffer, "date %d %04d-%02d-%02d %d:%02d", v.type, v.date.year + 1900,
                          v.date.month + 1, v.date.day, v.date.hour, v.date.minute);
            shown.push_back(buffer);
        }
    }
    // 1 and -2.5 arrive as decimals but 1e40 as a double. A date typed without a time gets
    // midnight, and "someday" is kept as text although its column holds dates.
    EXPECT_EQ(shown, (std::vector<std::string>{"decimal 1", "decimal -2.5", "text a", "text it's",
                                               "date 3 2024-01-05 10:30", "double 1e+40", "text b%",
                                               "text someday", "date 3 2024-02-29 0:00"}));
    // The same cells without a value list: the literals a user reads.
    ASSERT_TRUE(BuildCriteriaWhereSql(nullptr, grid, &sql));
    // sql held the marked text before this call, so the golden also proves that the builder
    // replaces its output and doesn't append to it. The date without a time is written out with
    // 00:00:00.
    EXPECT_EQ(text16::ToUtf8(sql),
              "(((c in (1,-2.5)) and (d in ('a','it''s')) and (e = '2024-01-05 10:30:00')) or ((c >  1e40) and "
              "(d not like 'b%') and (e = 'someday')) or ((e = '2024-02-29 00:00:00')))");
}

TEST_F(CriteriaSqlTest, OrderGoldens) {
    CriteriaGrid grid = Grid();
    // A sort cell is a single value token holding the chosen entry, with no operator before it.
    auto value = [](const char16_t* text) { return CriteriaCell{{criteriaValue, text, 0, {}}}; };
    std::vector<CriteriaCell> sortRow = {value(u"Descending"), value(u"(not sorted)"), value(u"Ascending")};
    std::u16string sql;
    // Cell i sorts column i. The middle column is "(not sorted)" and drops out, yet the third
    // keeps its number 3. The blanks at both ends belong to the result.
    ASSERT_TRUE(BuildCriteriaOrderSql(grid.columns, sortRow, false, &sql));
    EXPECT_EQ(text16::ToUtf8(sql), " 1 desc , 3 asc ");
    ASSERT_TRUE(BuildCriteriaOrderSql(grid.columns, sortRow, true, &sql));
    EXPECT_EQ(text16::ToUtf8(sql), "cdesc ,easc ");
    // When no column is sorted the builder returns false, so a caller must check the result before
    // using the text.
    EXPECT_FALSE(BuildCriteriaOrderSql(grid.columns, {value(u"(not sorted)")}, false, &sql));
}

TEST(CriteriaEscape, SyntaxQuotes) {
    // The tilde is the escape character, so a tilde in the text must itself be doubled; otherwise
    // it would be taken for the start of an escape.
    EXPECT_EQ(text16::ToUtf8(EscapeSyntaxQuotes(u"a\"b~c")), "a~\"b~~c");
}

// End to end: the condition goes into a select against SQLite. An attack
// typed into a cell is either refused or selects exactly what its operator
// selects with the value bound as a parameter.
class CriteriaSqliteTest : public CriteriaSqlTest {
protected:
    void SetUp() override {
        // The base fixture comes first because it creates the pool that every parse needs.
        CriteriaSqlTest::SetUp();
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // Each row has a different c, so a set of c values names the selected rows without doubt.
        // The last row has a NULL date, which no comparison on e can match.
        Exec("CREATE TABLE t(c INTEGER, d TEXT, e TEXT);"
             "INSERT INTO t VALUES(1,'ann','2024-01-05 10:30:00'),(5,'bob','2024-02-01'),"
             "(9,'it''s','2024-03-01'),(12,'x',NULL);"
             "CREATE TABLE secret(v TEXT); INSERT INTO secret VALUES('s');");
    }
    void TearDown() override {
        // SQLite won't close a connection with unfinalized statements, so Select and Bound
        // finalize theirs before returning.
        sqlite3_close(db_);
        CriteriaSqlTest::TearDown();
    }
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK); }
    // The c values the select returns, or {-1} when SQLite refused it.
    std::set<int> Select(const std::u16string& where) {
        std::string sql = "SELECT c FROM t WHERE " + text16::ToUtf8(where);
        sqlite3_stmt* st = nullptr;
        // No row has c = -1, so this result can't be mistaken for a real selection.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return {-1};
        std::set<int> rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) rows.insert(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        // A select that fails halfway counts as refused, and the rows read so far are dropped.
        if (rc != SQLITE_DONE) return {-1};
        return rows;
    }
    static std::string Joined(const std::set<int>& rows) {
        std::string out;
        for (int v : rows) out += (out.empty() ? "" : ",") + std::to_string(v);
        return out;
    }
    // Rows selected by one cell in column col, or "refused"; *plain the rows
    // the cell's operator selects with its value bound as a parameter (an
    // "in" list: with each item bound).
    std::string Run(size_t col, const char16_t* text, std::string* plain = nullptr) {
        CriteriaGrid grid = Grid();
        CriteriaCell cell;
        if (ParseCriteriaCell(pool_, text, CriteriaClassOf(grid.columns[col].dataType), false, &cell) != 0) {
            return "refused";
        }
        grid.rows.resize(1);
        // The row is made just long enough to reach col. The cells before it stay empty and add
        // nothing to the condition.
        grid.rows[0].resize(col + 1);
        grid.rows[0][col] = cell;
        std::u16string where;
        if (!BuildCriteriaWhereSql(nullptr, grid, &where)) return "refused";
        // Only a cell of exactly one operator and one value has a bound counterpart. In any other
        // case *plain keeps what the caller put there.
        if (plain && cell.size() == 2) *plain = Bound(text16::ToUtf8(grid.columns[col].reference), cell[0], cell[1]);
        return Joined(Select(where));
    }
    std::string Bound(const std::string& column, const CriteriaToken& op, const CriteriaToken& value) {
        std::vector<std::string> values;
        std::string sql = "SELECT c FROM t WHERE " + column + " " + text16::ToUtf8(op.text) + " ";
        if (op.text == u"in") {
            sql += "(";
            // items holds the members of an "in" list one by one, so each gets its own parameter;
            // (1,9) becomes "(?,?)" with two bound values.
            for (size_t i = 0; i < value.items.size(); ++i) {
                sql += i ? ",?" : "?";
                values.push_back(text16::ToUtf8(value.items[i]));
            }
            sql += ")";
        } else {
            sql += "?";
            values.push_back(text16::ToUtf8(value.text));
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "error";
        for (size_t i = 0; i < values.size(); ++i) {
            // SQLite counts parameters from 1, hence i + 1. All values are bound as text, but the
            // INTEGER affinity of column c turns "5" into a number before comparing.
            sqlite3_bind_text(st, int(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        }
        std::set<int> rows;
        while (sqlite3_step(st) == SQLITE_ROW) rows.insert(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        return Joined(rows);
    }
    sqlite3* db_ = nullptr;
};

TEST_F(CriteriaSqliteTest, PlainCriteriaSelectTheirRows) {
    // Dates in e compare as text, which works because year, month and day come in that order with
    // fixed widths. "> 2024-02-01" thus leaves out the row of that same day and finds only 9.
    EXPECT_EQ(Run(0, u"> 4"), "5,9,12");
    EXPECT_EQ(Run(0, u"in (1,9)"), "1,9");
    EXPECT_EQ(Run(1, u"it's"), "9");
    EXPECT_EQ(Run(1, u"like 'a%'"), "1");
    EXPECT_EQ(Run(1, u"in (ann, \"it's\")"), "1,9");
    EXPECT_EQ(Run(2, u"2024-01-05 10:30:00"), "1");
    EXPECT_EQ(Run(2, u"> 2024-02-01"), "9");
}

TEST_F(CriteriaSqliteTest, TypedAttacksChangeNothing) {
    for (size_t col = 0; col < 3; ++col) {
        for (const char16_t* attack : kCriteriaAttacks) {
            // "unset" can't equal any list of rows, so an accepted attack that parses into more
            // than one operator and value fails the comparison.
            std::string plain = "unset";
            std::string rows = Run(col, attack, &plain);
            // A refusal is a pass in itself. The same text may be refused by one column class and
            // accepted by another, so each attack is tried in all three columns.
            if (rows == "refused") continue;
            EXPECT_EQ(rows, plain) << "column " << col << ": " << text16::ToUtf8(attack);
        }
    }
    // After all attacks the table must still hold its four rows.
    EXPECT_EQ(Select(u"1=1"), (std::set<int>{1, 5, 9, 12}));
    Exec("SELECT v FROM secret");  // still there
}

}  // namespace
