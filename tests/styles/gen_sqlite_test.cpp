// Report source generated from selects over a real SQLite database: the
// header and table elements of a table described by the database, its
// primary key and autoincrement column, hostile names, and a select that
// is described without being run.
#include <gtest/gtest.h>

#include "gen_test_support.h"
#include "platform/db/db_fixture.h"
#include "styles/gen_database.h"

namespace {

std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

class GenSqlite : public DbTest {};

TEST_F(GenSqlite, HeaderAndTableOfATable) {
    shTransaction* t = Connect(u"g.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE items(id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(20) NOT NULL, "
            u"price DECIMAL(8,2), born DATE, seen DATETIME, note TEXT, pic BLOB, score REAL)");
    TransactionGenDatabase db(t);
    GenOutcome g = GenerateSql(&db, u"SELECT id, name, price, born, seen, note, pic, score, price * 2 AS twice "
                                    u"FROM items WHERE born > :since",
                               nullptr, {{u"since", 7}});
    ASSERT_TRUE(g.ok) << U8(g.error);
    // A computed column keeps the table from being updated.
    EXPECT_EQ(GenElement(g.text, u"release", u"header("),
              kGenDefaultHead +
              "table(\r\n"
              "\tcolumn=(type=long identity=yes updatewhereclause = yes name=id  dbname=\"items.id\")\r\n"
              "\tcolumn=(type=char(20) updatewhereclause = yes name=name  dbname=\"items.name\")\r\n"
              "\tcolumn=(type=decimal(2) updatewhereclause = yes name=price  dbname=\"items.price\")\r\n"
              "\tcolumn=(type=date updatewhereclause = yes name=born  dbname=\"items.born\")\r\n"
              "\tcolumn=(type=datetime updatewhereclause = yes name=seen  dbname=\"items.seen\")\r\n"
              "\tcolumn=(type=char(32766) updatewhereclause = yes name=note  dbname=\"items.note\")\r\n"
              "\tcolumn=(type=char(32766)" + kGenBinaryValidation + " binaryhex = yes updatewhereclause = yes "
              "name=pic  dbname=\"items.pic\")\r\n"
              "\tcolumn=(type=number updatewhereclause = yes name=score  dbname=\"items.score\")\r\n"
              "\tcolumn=(type=char(32766) updatewhereclause = yes name=compute_0009  dbname=\"compute_0009\")\r\n"
              "\tretrieve=\"SELECT id, name, price, born, seen, note, pic, score, price * 2 AS twice FROM items "
              "WHERE born > :since\"\r\n"
              "arguments=((\"since\", date)))");
    EXPECT_TRUE(Compiled(g.text).ok());

    // Without the computed column the table is updated through its key.
    g = GenerateSql(&db, u"SELECT name, id AS item FROM items");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(GenElement(g.text, u"table(", u"header("),
              "table(\r\n"
              "\tcolumn=(type=char(20) update=yes updatewhereclause = yes name=name  dbname=\"items.name\")\r\n"
              "\tcolumn=(type=long update=yes key=yes identity=yes updatewhereclause = yes name=item  "
              "dbname=\"items.id\")\r\n"
              "\tretrieve=\"SELECT name, id AS item FROM items\"\r\n"
              "\tupdate=\"items\" updatewhere=1)");
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(U8(report.instance->tableData->updateTable), "items");
}

TEST_F(GenSqlite, HostileNamesReadBackUnchanged) {
    shTransaction* t = Connect(u"h.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, kHostileTable);
    TransactionGenDatabase db(t);
    ExpectHostileNamesReadBack(&db);
}

// The statement is described from the rows it gives within a moment: a
// select that would never end is generated all the same (the layer is
// never asked to let others in while it reads them), its column of no
// declared type, without a value read, as text.
TEST_F(GenSqlite, DescribedWithoutRunning) {
    shTransaction* t = Connect(u"r.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    static int stepped = 0;
    stepped = 0;
    t->mayDispatch = 1;
    t->whileRunning = [](shTransaction*) {
        ++stepped;
        return 1;
    };
    TransactionGenDatabase db(t);
    GenOutcome g = GenerateSql(&db, u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                    u"SELECT max(x) AS top FROM c");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(stepped, 0);
    // Without a declared type the column is text.
    EXPECT_NE(g.text.find(u"column=(type=char(32766) updatewhereclause = yes name=compute_0001  dbname=\"compute_0001\")"),
              std::u16string::npos)
        << U8(g.text);
}

// A result column without a declared type takes the type of the values
// the select gives: integers and reals mixed are numbers, a text among
// numbers makes text, integers wider than 32 bits are whole decimals (kept
// exactly), a column of
// nulls stays text.
TEST_F(GenSqlite, ColumnsWithoutATypeTakeTheirValuesType) {
    shTransaction* t = Connect(u"v.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    TransactionGenDatabase db(t);
    GenOutcome g = GenerateSql(&db, u"SELECT 1 AS a, 'x' AS b, 7 AS c, NULL AS d, 2 AS e "
                                    u"UNION ALL SELECT 2.5, 3, 5000000000, NULL, 3");
    ASSERT_TRUE(g.ok) << U8(g.error);
    const char* want[] = {"number", "char(32766)", "decimal(0)", "char(32766)", "long"};
    for (int i = 0; i < 5; ++i) {
        std::u16string name = u"compute_000" + std::u16string(1, char16_t(u'1' + i));
        std::u16string column = u"column=(type=" + text16::FromUtf8(want[i]) + u" updatewhereclause = yes name=" + name;
        EXPECT_NE(g.text.find(column), std::u16string::npos) << want[i] << "\n" << U8(g.text);
    }
}

TEST_F(GenSqlite, RefusedStatements) {
    shTransaction* t = Connect(u"e.db");
    ASSERT_EQ(t->status, 0) << Error(t);
    TransactionGenDatabase db(t);
    GenOutcome g = GenerateSql(&db, u"SELECT nope FROM nowhere");
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(U8(g.error), "no such table: nowhere\n\nSELECT nope FROM nowhere");
    g = GenerateSql(&db, u"EXEC list_items");
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(U8(g.error), "Stored procedures are not supported by SQLite.\n\nEXEC list_items");
}

}  // namespace
