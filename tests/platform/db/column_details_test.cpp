// The details a describe-only run gives of result columns over SQLite: the
// table column each reads, and whether it can never hold null (a NOT NULL
// column read plainly; not through an outer join, a union, a view or an
// expression).
#include "db_fixture.h"

#include <string>
#include <vector>

namespace {

class ColumnDetailsTest : public DbTest {};

// "1" per column that can never be null, "0" otherwise.
std::string NotNullFlags(shTransaction* t, const char16_t* sql) {
    shDbPrepare(t, sql, 0);
    EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    shList* list = nullptr;
    shDbDescribeOnly(t, &list);
    EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    std::string flags;
    for (void* v = shListFirst(list); list != nullptr && !shListAtEnd(list); v = shListNext(list))
        flags += static_cast<shResultColumn*>(v)->notNull ? "1" : "0";
    return flags;
}

TEST_F(ColumnDetailsTest, NotNullOnlyForPlainReadsOfNotNullColumns) {
    shTransaction* t = Connect(u"d.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE emp (id INTEGER NOT NULL PRIMARY KEY, name TEXT NOT NULL, pay REAL, dept INTEGER)");
    Exec(t, u"CREATE TABLE dept (id INTEGER NOT NULL, title TEXT NOT NULL)");
    Exec(t, u"CREATE VIEW staff AS SELECT e.id, d.title FROM emp e LEFT JOIN dept d ON d.id = e.dept");
    const struct {
        const char16_t* sql;
        const char* flags;
    } cases[] = {
        {u"SELECT id, name, pay FROM emp", "110"},
        {u"SELECT e.name, d.title FROM emp e JOIN dept d ON d.id = e.dept", "11"},
        {u"SELECT e.name, d.title FROM emp e LEFT JOIN dept d ON d.id = e.dept", "00"},
        {u"SELECT e.name, d.title FROM emp e left outer join dept d ON d.id = e.dept", "00"},
        {u"SELECT name FROM emp UNION SELECT NULL FROM dept", "0"},
        {u"SELECT id, title FROM staff", "00"},
        {u"SELECT name || '', upper(name), 1 FROM emp", "000"},
        {u"SELECT s.name FROM (SELECT name FROM emp) s", "1"},
        // A keyword inside a literal or a quoted name is no join.
        {u"SELECT name AS \"left\", id FROM emp WHERE name <> 'LEFT JOIN'", "11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.sql));
        EXPECT_EQ(NotNullFlags(t, c.sql), c.flags);
    }
}

}  // namespace
