// The query form to SQL, the statement tidier, the place of a missing
// WHERE clause and the FROM tables of a select.
#include "platform/db/sqltext.h"

#include "db_fixture.h"

namespace {

struct FormCase {
    const char16_t* form;
    const char16_t* sql;  // null: refused
};

// Each form is converted and the result compared character for character, blanks included. In the
// forms ~" stands for a quote mark inside a quoted value, and \x01 holds the place of a bound
// argument. The refused forms include a missing table, a missing column, an unclosed parenthesis,
// an unknown clause and text after the end.
TEST(QuerySelect, FormsBecomeExactSql) {
    const FormCase cases[] = {
        {u"QVSELECT( TABLE(NAME=\"emp\") COLUMN(NAME=\"emp.id\") COLUMN(NAME=\"emp.name\"))",
         u"SELECT \"emp\".\"id\", \"emp\".\"name\" FROM \"emp\""},
        // Keywords without case, blanks around "=", bare values.
        {u"qvselect(version(400) table(name = emp ) column( name = \"id\" alias=\"k\" ) )",
         u"SELECT \"id\" AS \"k\" FROM \"emp\""},
        {u"QVSELECT(DISTINCT TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\"))", u"SELECT DISTINCT \"t\".\"a\" FROM \"t\""},
        // Compute texts are SQL as they stand.
        {u"QVSELECT( TABLE(NAME=\"t\") COMPUTE(NAME=\"count(*)\" ALIAS=\"n\"))",
         u"SELECT count(*) AS \"n\" FROM \"t\""},
        // Where items join their parts; the placeholder stays in place.
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\") WHERE(EXP1=\"t.a\" OP=\">\" EXP2=\"\x01\" LOGIC=\"and\")"
         u" WHERE(EXP1=\"t.b\" OP=\"like\" EXP2=\"'x~\"y%'\"))",
         u"SELECT \"t\".\"a\" FROM \"t\" WHERE t.a > \x01 and t.b like 'x\"y%'"},
        // Joins: inner ones in the WHERE clause, before the items.
        {u"QVSELECT( TABLE(NAME=\"e\") TABLE(NAME=\"d\") COLUMN(NAME=\"e.n\") COLUMN(NAME=\"d.n\")"
         u" JOIN(LEFT=\"e.dept\" OP=\"=\" RIGHT=\"d.id\") WHERE(EXP1=\"e.n\" OP=\"<>\" EXP2=\"'x'\"))",
         u"SELECT \"e\".\"n\", \"d\".\"n\" FROM \"e\", \"d\" WHERE \"e\".\"dept\" = \"d\".\"id\" AND (e.n <> 'x')"},
        {u"QVSELECT( TABLE(NAME=\"e\") TABLE(NAME=\"d\") COLUMN(NAME=\"e.n\")"
         u" JOIN(LEFT=\"e.dept\" OP=\"=\" RIGHT=\"d.id\" OUTER=yes))",
         u"SELECT \"e\".\"n\" FROM \"e\" LEFT OUTER JOIN \"d\" ON \"e\".\"dept\" = \"d\".\"id\""},
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"t.g\") COMPUTE(NAME=\"sum(t.v)\") GROUP(NAME=\"t.g\")"
         u" HAVING(EXP1=\"sum(t.v)\" OP=\">\" EXP2=\"10\")) ORDER(NAME=\"t.g\" ASC=no) ORDER(NAME=\"2\" ASC=yes)"
         u" ARG(NAME=\"a\" TYPE=number)",
         u"SELECT \"t\".\"g\", sum(t.v) FROM \"t\" GROUP BY \"t\".\"g\" HAVING sum(t.v) > 10 ORDER BY \"t\".\"g\" DESC, 2 ASC"},
        // A nested form inside a where item; its ORDER( does not end the outer form.
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\") WHERE(EXP1=\"t.a\" OP=\"in\""
         u" NEST = QVSELECT( TABLE(NAME=\"u\") COLUMN(NAME=\"u.a\")) ORDER(NAME=\"u.a\" ASC=yes)))",
         u"SELECT \"t\".\"a\" FROM \"t\" WHERE t.a in (SELECT \"u\".\"a\" FROM \"u\" ORDER BY \"u\".\"a\" ASC)"},
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\")) UNION ALL QVSELECT( TABLE(NAME=\"u\") COLUMN(NAME=\"u.a\"))",
         u"SELECT \"t\".\"a\" FROM \"t\" UNION ALL SELECT \"u\".\"a\" FROM \"u\""},
        // Texts lose their comments: the statement is one line, so a line
        // comment would swallow what follows it, arguments included.
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"s -- the sum\") COMPUTE(NAME=\"sum(t.v)\n /* all */ + 1\")"
         u" WHERE(EXP1=\"t.a\" OP=\"=\" EXP2=\"\x01 -- bound\"))",
         u"SELECT s, sum(t.v) + 1 FROM \"t\" WHERE t.a = \x01"},
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"s\") WHERE(EXP1=\"t.a -- \x01\" OP=\"=\" EXP2=\"1\"))", nullptr},
        // A name holding a quote stays one identifier.
        {u"QVSELECT( TABLE(NAME=\"[a~\"b]\") COLUMN(NAME=\"x\"))", u"SELECT \"x\" FROM \"a\"\"b\""},
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"x\") ORDER(NAME=\"x\"))", nullptr},  // ORDER inside the body
        {u"QVSELECT( TABLE(NAME=\"t;drop\") COLUMN(NAME=\"x\"))", nullptr},
        {u"QVSELECT( TABLE(NAME=\"t\") TABLE(NAME=\"d\") COLUMN(NAME=\"x\") JOIN(LEFT=\"t.a\" OP=\"=1 or\" RIGHT=\"d.a\"))",
         nullptr},
        {u"QVSELECT( TABLE(NAME=\"t\"))", nullptr},
        {u"QVSELECT( COLUMN(NAME=\"x\"))", nullptr},
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"x\")", nullptr},
        {u"QVSELECT( TABLE(NAME=\"t) COLUMN(NAME=\"x\"))", nullptr},
        {u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"x\")) extra", nullptr},
        {u"QVSELECT( TABLE(NAME=\"t\") BOGUS(NAME=\"x\"))", nullptr},
        {u"SELECT a FROM t", nullptr},
        {u"", nullptr},
    };
    for (const FormCase& c : cases) {
        std::u16string sql;
        // The transaction may be null; a refusal then shows in the return value alone.
        bool ok = shQVSelectToSql(nullptr, c.form, &sql);
        EXPECT_EQ(ok, c.sql != nullptr) << text16::ToUtf8(c.form) << " -> " << text16::ToUtf8(sql);
        // After an unexpected success there is no expected text to compare, and the line above has
        // already recorded the failure.
        if (ok && c.sql != nullptr) {
            // Compared as UTF-8 so that a failure prints both statements in readable form.
            EXPECT_EQ(text16::ToUtf8(sql), text16::ToUtf8(c.sql));
        }
    }
}

// The n-th result column's clause taken out of a query form, which then
// converts without it; forms whose columns cannot lose it are refused.
TEST(QuerySelect, WithoutColumn) {
    // The form has three result columns: t.a, count(*) and t.b. COLUMN and COMPUTE clauses are
    // counted together in the order they stand, so n = 2 takes out the count. The WHERE
    // placeholder and the ORDER clause must stay in place whichever column goes.
    const char16_t* form =
        u"QVSELECT( VERSION(400) TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\") COMPUTE(NAME=\"count(*)\")"
        u" COLUMN(NAME=\"t.b\" ALIAS=\"x\") WHERE(EXP1=\"t.a\" OP=\">\" EXP2=\"\x01\")) ORDER(NAME=\"t.a\" ASC=no)";
    struct Case {
        int n;
        const char16_t* sql;  // of the form without the column; null: refused
    } cases[] = {
        {1, u"SELECT count(*), \"t\".\"b\" AS \"x\" FROM \"t\" WHERE t.a > \x01 ORDER BY \"t\".\"a\" DESC"},
        {2, u"SELECT \"t\".\"a\", \"t\".\"b\" AS \"x\" FROM \"t\" WHERE t.a > \x01 ORDER BY \"t\".\"a\" DESC"},
        {3, u"SELECT \"t\".\"a\", count(*) FROM \"t\" WHERE t.a > \x01 ORDER BY \"t\".\"a\" DESC"},
        {4, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        std::u16string rest, sql;
        // Columns count from 1, so 0 and 4 lie outside the three and are refused.
        ASSERT_EQ(shQVSelectWithoutColumn(form, c.n, &rest), c.sql != nullptr) << c.n;
        if (c.sql == nullptr) continue;
        // The rest must still be a complete form. It is checked through its SQL, which leaves the
        // exact blanks of the shortened form open.
        ASSERT_TRUE(shQVSelectToSql(nullptr, rest, &sql)) << text16::ToUtf8(rest);
        EXPECT_EQ(sql, c.sql) << c.n;
    }
    std::u16string rest;
    // The single column cannot go, since a select needs at least one.
    EXPECT_FALSE(shQVSelectWithoutColumn(u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\"))", 1, &rest));
    // Both sides of a union need the same number of columns, so taking one out of the first select
    // would break the statement.
    EXPECT_FALSE(shQVSelectWithoutColumn(u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"t.a\") COLUMN(NAME=\"t.b\"))"
                                         u" UNION QVSELECT( TABLE(NAME=\"u\") COLUMN(NAME=\"u.a\") COLUMN(NAME=\"u.b\"))",
                                         1, &rest));
    // Plain SQL is no form, even though it has two columns to choose from.
    EXPECT_FALSE(shQVSelectWithoutColumn(u"SELECT a, b FROM t", 1, &rest));
}

TEST(QuerySelect, RefusalLeavesStatusAndText) {
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    ASSERT_NE(t, nullptr);
    std::u16string sql;
    EXPECT_FALSE(shQVSelectToSql(t, u"QVSELECT( TABLE(NAME=\"t\"))", &sql));
    // The record tells of the refusal as well as the return value does, and sql, empty before the
    // call, receives no half-built text.
    EXPECT_NE(t->status, 0);
    EXPECT_NE(t->errorText[0], 0);
    EXPECT_TRUE(sql.empty());
    EXPECT_TRUE(shQVSelectToSql(t, u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"a\"))", &sql));
    // A success on the same record clears the status left by the earlier refusal.
    EXPECT_EQ(t->status, 0);
    // This record was never connected and goes through shDbFree; the test that connects its own
    // record ends with shDbRelease.
    shDbFree(t);
}

// The 5000 levels are never closed, so the form is wrong in any case. What counts is that the call
// comes back with false instead of exhausting the stack on the way down.
TEST(QuerySelect, DeepNestingIsRefusedNotOverflowed) {
    std::u16string form;
    for (int i = 0; i < 5000; ++i) form += u"QVSELECT( TABLE(NAME=\"t\") COLUMN(NAME=\"a\") WHERE(EXP1=\"a\" OP=\"in\" NEST = ";
    std::u16string sql;
    EXPECT_FALSE(shQVSelectToSql(nullptr, form, &sql));
}

// Runs a converted outer join on real tables, which shows that SQLite accepts the SQL and that the
// join keeps rows without a partner, something the text comparisons above cannot show.
TEST(QuerySelect, ConvertedFormRunsOnSQLite) {
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    ASSERT_NE(t, nullptr);
    // A :memory: database lives as long as its connection, so the test needs no temporary
    // directory and does not use the DbTest fixture.
    shDbConnect(t, u":memory:", u"", u"", nullptr);
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    for (const char16_t* s : {u"CREATE TABLE e(n TEXT, dept INT)", u"CREATE TABLE d(id INT, n TEXT)",
                              u"INSERT INTO e VALUES('ann', 1), ('bob', 2), ('cy', 9)",
                              u"INSERT INTO d VALUES(1, 'sales'), (2, 'it')"}) {
        // The last argument is 1 for these statements without a result and 0 for the query further
        // down.
        shDbPrepare(t, s, 1);
        shDbExecute(t, 0, s);
        ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    }
    std::u16string sql;
    ASSERT_TRUE(shQVSelectToSql(t,
                                u"QVSELECT( TABLE(NAME=\"e\") TABLE(NAME=\"d\") COLUMN(NAME=\"e.n\") COLUMN(NAME=\"d.n\")"
                                u" JOIN(LEFT=\"e.dept\" OP=\"=\" RIGHT=\"d.id\" OUTER=yes)) ORDER(NAME=\"1\" ASC=no)",
                                &sql));
    shDbPrepare(t, sql.c_str(), 0);
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    shDbDescribeResult(t, 1, nullptr);
    shDbExecute(t, 0, sql.c_str());
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    // Departments 1 and 2 exist but 9 does not, so an inner join would count 2 rows where the
    // outer join counts 3.
    int rows = 0;
    // A fetched row leaves status 0 and the loop stops at the first other value. The check for 1
    // after it tells the normal end of the rows from a failure, which would also stop the loop.
    for (shDbFetch(t); t->status == 0; shDbFetch(t)) ++rows;
    EXPECT_EQ(t->status, 1);
    EXPECT_EQ(rows, 3);  // cy has no department and still comes
    shDbRelease(t);
}

struct TidyCase {
    const char16_t* in;
    const char16_t* out;  // null: nothing left
};

// Runs of blanks, tabs and line ends become one blank, comments vanish and a closing semicolon
// goes. Quoted text keeps its inner blanks and dashes, and the \x01 placeholders stay in order.
TEST(SqlPrepareText, TidiesOutsideLiterals) {
    const TidyCase cases[] = {
        {u"SELECT a\r\n  FROM t\tWHERE b = 1;", u"SELECT a FROM t WHERE b = 1"},
        {u"SELECT a -- first column\nFROM t", u"SELECT a FROM t"},
        {u"SELECT /* all */ a FROM t ; ", u"SELECT a FROM t"},
        {u"SELECT 'a  --  b', \"x  y\" FROM t", u"SELECT 'a  --  b', \"x  y\" FROM t"},
        {u"SELECT 'it''s   ok' FROM t", u"SELECT 'it''s   ok' FROM t"},
        {u"SELECT a FROM t WHERE b = \x01  AND c = \x01", u"SELECT a FROM t WHERE b = \x01 AND c = \x01"},
        {u"  -- only a comment", nullptr},
        {u"", nullptr},
    };
    for (const TidyCase& c : cases) {
        std::u16string out;
        // False means that the input held nothing but blanks and comments.
        EXPECT_EQ(shSqlPrepareText(c.in, &out), c.out != nullptr) << text16::ToUtf8(c.in);
        if (c.out != nullptr) {
            EXPECT_EQ(text16::ToUtf8(out), text16::ToUtf8(c.out));
            // Tidying may only shorten a text, so a buffer as long as the input has room for the
            // result.
            EXPECT_LE(out.size(), std::u16string_view(c.in).size());
        }
    }
}

// The offset counts characters from 0 up to the word before which a WHERE clause belongs; -1 means
// that no such word stands at the outer level.
struct WhereCase {
    const char16_t* sql;
    long offset;
};

// None of the statements has a WHERE clause yet. In "SELECT a FROM t ORDER BY a" 15 characters and
// a blank come before ORDER, which gives 16. In the nested case the ORDER inside the parentheses
// is passed over and the outer one at 45 is found. A quoted 'order' does not count, and UNION ends
// the first select, so the clause would go before it.
TEST(SqlFindWhere, PlacesTheClauseAtTheOuterLevel) {
    const WhereCase cases[] = {
        {u"SELECT a FROM t", -1},
        {u"SELECT a FROM t ORDER BY a", 16},
        {u"SELECT a, count(*) FROM t GROUP BY a HAVING count(*) > 1", 26},
        {u"SELECT a FROM t LIMIT 5", 16},
        {u"SELECT a FROM (SELECT a FROM u ORDER BY a) x ORDER BY a", 45},
        {u"SELECT 'order' FROM t", -1},
        {u"SELECT a FROM t UNION SELECT a FROM u", 16},
        {u"SELECT 1", -1},
    };
    for (const WhereCase& c : cases) {
        EXPECT_EQ(shSqlFindWhere(c.sql), c.offset) << text16::ToUtf8(c.sql);
    }
}

// The expected names are bare, without schema, alias or quote marks, and follow the order of the
// FROM clause.
struct DescribeCase {
    const char16_t* sql;
    std::vector<std::string> tables;
};

// The record is never connected and no table is created, so the names have to come from the
// statement text. Tables inside a subquery do not count, whether it stands in FROM or in WHERE.
TEST(DbDescribe, ListsTheOuterFromTables) {
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, &t);
    ASSERT_NE(t, nullptr);
    const DescribeCase cases[] = {
        {u"SELECT a FROM emp", {"emp"}},
        {u"SELECT a FROM main.emp e WHERE a = 1", {"emp"}},
        {u"SELECT a FROM emp, \"Dept Table\" d ORDER BY a", {"emp", "Dept Table"}},
        {u"SELECT a FROM emp e LEFT OUTER JOIN dept d ON e.x = d.y JOIN loc ON 1 = 1", {"emp", "dept", "loc"}},
        {u"SELECT a FROM (SELECT a FROM emp) x", {}},
        {u"SELECT a FROM emp WHERE a IN (SELECT b FROM other)", {"emp"}},
    };
    for (const DescribeCase& c : cases) {
        shDbDescription* d = shDbDescribe(t, c.sql);
        // A select from a subquery still has a description, only with an empty table list, so null
        // and "no tables" are different answers.
        ASSERT_NE(d, nullptr) << text16::ToUtf8(c.sql);
        EXPECT_EQ(d->resultSet, 1);
        std::vector<std::string> got;
        for (int i = 0; i < d->tableCount; ++i) got.push_back(text16::ToUtf8(d->tables[i]));
        EXPECT_EQ(got, c.tables) << text16::ToUtf8(c.sql);
        // The caller owns the description and hands it back through the record it came from.
        shDbDescribeFree(t, d);
    }
    // VALUES (1) returns a row in SQLite but is no select, so it gives null and sets the status.
    EXPECT_EQ(shDbDescribe(t, u"VALUES (1)"), nullptr);
    EXPECT_NE(t->status, 0);
    shDbFree(t);
}

}  // namespace
