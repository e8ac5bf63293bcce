// Criteria spliced into select texts: the existing WHERE condition keeps its
// own meaning, only the ORDER BY list is replaced.
#include <gtest/gtest.h>

#include <string>

#include "data/select_criteria.h"
#include "platform/shr/text16.h"

namespace {

// Runs whole select texts through SpliceWhereCondition and SpliceOrderList and compares the
// complete result, so one lost space, keyword or trailing clause fails a case. Two thin wrappers
// turn the UTF-16 result into UTF-8, and each test walks a table of inputs with their expected
// texts. Only text is checked here; no database runs it.
std::string Where(const char16_t* sql, const char16_t* condition) {
    return text16::ToUtf8(SpliceWhereCondition(sql, condition));
}
std::string Order(const char16_t* sql, const char16_t* order) {
    return text16::ToUtf8(SpliceOrderList(sql, order));
}

// The old condition gets its own parentheses because "and" binds tighter than "or": without them
// the second case would read as a = 2 OR (b = 3 and a = 1). Keywords inside a subselect or a
// quoted string must not count as the select's own, and in a UNION the condition joins the first
// select.
TEST(CriteriaSplice, WhereJoinsTheTextsOwnCondition) {
    struct Case {
        const char16_t* sql;
        const char* expected;
    } cases[] = {
        {u"SELECT a FROM t", "SELECT a FROM t where (((a = 1)))"},
        {u"SELECT a FROM t WHERE a = 2 OR b = 3", "SELECT a FROM t WHERE (a = 2 OR b = 3) and (((a = 1)))"},
        {u"SELECT a FROM t WHERE x OR y ORDER BY a LIMIT 5",
         "SELECT a FROM t WHERE (x OR y) and (((a = 1))) ORDER BY a LIMIT 5"},
        {u"SELECT a FROM t GROUP BY a", "SELECT a FROM t where (((a = 1))) GROUP BY a"},
        {u"SELECT a FROM (SELECT a FROM u WHERE z) s ORDER BY a",
         "SELECT a FROM (SELECT a FROM u WHERE z) s where (((a = 1))) ORDER BY a"},
        {u"SELECT a FROM t UNION SELECT a FROM u WHERE q",
         "SELECT a FROM t where (((a = 1))) UNION SELECT a FROM u WHERE q"},
        {u"SELECT 'where' FROM t WHERE a = 'order by'",
         "SELECT 'where' FROM t WHERE (a = 'order by') and (((a = 1)))"},
    };
    for (const Case& c : cases) EXPECT_EQ(Where(c.sql, u"(((a = 1)))"), c.expected) << text16::ToUtf8(c.sql);
}

// A sort list after a UNION sorts the whole union, so here the last ORDER BY is replaced.
TEST(CriteriaSplice, OrderReplacesOnlyTheSortList) {
    struct Case {
        const char16_t* sql;
        const char* expected;
    } cases[] = {
        {u"SELECT a FROM t", "SELECT a FROM t order by 2 asc"},
        {u"SELECT a FROM t ORDER BY a, b", "SELECT a FROM t ORDER BY 2 asc"},
        {u"SELECT a FROM t ORDER BY a LIMIT 5 OFFSET 2", "SELECT a FROM t ORDER BY 2 asc LIMIT 5 OFFSET 2"},
        {u"SELECT a FROM t LIMIT 5", "SELECT a FROM t order by 2 asc LIMIT 5"},
        {u"SELECT a FROM (SELECT a FROM u ORDER BY a LIMIT 1) s", "SELECT a FROM (SELECT a FROM u ORDER BY a LIMIT 1) s order by 2 asc"},
        {u"SELECT a FROM t UNION SELECT a FROM u ORDER BY 1", "SELECT a FROM t UNION SELECT a FROM u ORDER BY 2 asc"},
    };
    // The list comes in with blanks around it, yet the result must hold single blanks and none at
    // the end.
    for (const Case& c : cases) EXPECT_EQ(Order(c.sql, u" 2 asc "), c.expected) << text16::ToUtf8(c.sql);
}

}  // namespace
