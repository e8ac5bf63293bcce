// The key clause of an OLE blob column: references become parameter
// markers bound to the row's columns, quoted texts stay as written, and
// references to nothing are dropped.
#include <gtest/gtest.h>

#include "ole/ole_key_clause.h"

namespace {

int32_t ColumnOf(std::u16string_view name) {
    if (name == u"id") return 1;
    if (name == u"name") return 2;
    if (name == u"n\u00e4me$2") return 3;
    return 0;
}

TEST(OleKeyClause, ReferencesBecomeBoundMarkers) {
    struct Case {
        std::u16string clause;
        std::u16string sql;
        std::vector<int32_t> columns;
    };
    const std::vector<Case> cases = {
        {u"id = :id and name = 'a''b'", u"id = ? and name = 'a''b'", {1}},
        {u"name = :#2", u"name = ?", {2}},
        {u"a = ':id' and b = :name", u"a = ':id' and b = ?", {2}},  // a colon inside quotes is text
        {u"x = :#0 or y = :#4 or z = :nobody", u"x =  or y =  or z = ", {}},  // dropped
        {u"t = : 5 and u = :5", u"t = : 5 and u = :5", {}},                // copied unchanged
        {u"v = :n\u00e4me$2", u"v = ?", {3}},
        {u"w = :#", u"w = :#", {}},
        {u"open = 'no end", u"open = 'no end", {}},
        {u"", u"", {}},
    };
    for (const Case& c : cases) {
        OleKeyClause k = ExpandOleKeyClause(c.clause, ColumnOf, 4);
        EXPECT_EQ(k.sql, c.sql);
        EXPECT_EQ(k.columns, c.columns);
    }
}

}  // namespace
