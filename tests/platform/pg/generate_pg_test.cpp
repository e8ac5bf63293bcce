// Report source generated from selects over a PostgreSQL table of the test
// server: the header and table elements as the server describes the
// statement, its primary key and sequence column, a qualified table, and
// hostile names.
#include "pg_fixture.h"

#include "styles/gen_test_support.h"
#include "styles/gen_database.h"

namespace {

std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

class GenPg : public PgTest {};

TEST_F(GenPg, HeaderAndTableOfATable) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE items(id serial PRIMARY KEY, name varchar(20) NOT NULL, price numeric(8,2), "
            u"born date, seen timestamp, note text, pic bytea, flag boolean, score double precision, "
            u"code char(3), amount numeric)");
    TransactionGenDatabase db(t);
    GenOutcome g = GenerateSql(&db, u"SELECT id, name, price, born, seen, note, pic, flag, score, code, amount "
                                    u"FROM items WHERE born > :since",
                               nullptr, {{u"since", 7}});
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(GenElement(g.text, u"release", u"header("),
              kGenDefaultHead +
              "table(\r\n"
              "\tcolumn=(type=long update=yes key=yes identity=yes updatewhereclause = yes name=id  "
              "dbname=\"items.id\")\r\n"
              "\tcolumn=(type=char(20) update=yes updatewhereclause = yes name=name  dbname=\"items.name\")\r\n"
              "\tcolumn=(type=decimal(2) update=yes updatewhereclause = yes name=price  dbname=\"items.price\")\r\n"
              "\tcolumn=(type=date update=yes updatewhereclause = yes name=born  dbname=\"items.born\")\r\n"
              "\tcolumn=(type=datetime update=yes updatewhereclause = yes name=seen  dbname=\"items.seen\")\r\n"
              "\tcolumn=(type=char(32766) update=yes updatewhereclause = yes name=note  dbname=\"items.note\")\r\n"
              "\tcolumn=(type=char(32766)" + kGenBinaryValidation + " update=yes binaryhex = yes "
              "updatewhereclause = yes name=pic  dbname=\"items.pic\")\r\n"
              "\tcolumn=(type=long update=yes updatewhereclause = yes name=flag  dbname=\"items.flag\")\r\n"
              "\tcolumn=(type=number update=yes updatewhereclause = yes name=score  dbname=\"items.score\")\r\n"
              "\tcolumn=(type=char(3) update=yes updatewhereclause = yes name=code  dbname=\"items.code\")\r\n"
              "\tcolumn=(type=decimal(28) update=yes updatewhereclause = yes name=amount  dbname=\"items.amount\")\r\n"
              "\tretrieve=\"SELECT id, name, price, born, seen, note, pic, flag, score, code, amount FROM items "
              "WHERE born > :since\"\r\n"
              "\tupdate=\"items\" updatewhere=1\r\n"
              "arguments=((\"since\", date)))");
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error();
}

// A table named with its schema is updated under that name; the key is
// looked up there.
TEST_F(GenPg, QualifiedTable) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, u"CREATE TABLE parts(region text, code int, label text, PRIMARY KEY (code, region))");
    TransactionGenDatabase db(t);
    std::u16string select = u"SELECT label, region, code FROM " + text16::FromUtf8(schema) + u".parts";
    GenOutcome g = GenerateSql(&db, select.c_str());
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_NE(g.text.find(u"\tupdate=\"" + text16::FromUtf8(schema) + u".parts\" updatewhere=1"),
              std::u16string::npos)
        << U8(g.text);
    EXPECT_NE(g.text.find(u"name=region  dbname=\"parts.region\""), std::u16string::npos);
    size_t keys = 0;
    for (size_t at = g.text.find(u"key=yes"); at != std::u16string::npos; at = g.text.find(u"key=yes", at + 1)) ++keys;
    EXPECT_EQ(keys, 2u);
    // A join reads two tables: nothing is updated.
    Exec(t, u"CREATE TABLE regions(region text PRIMARY KEY, name text)");
    g = GenerateSql(&db, u"SELECT parts.code, regions.name FROM parts JOIN regions ON parts.region = regions.region");
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(g.text.find(u"update="), std::u16string::npos);
    EXPECT_NE(g.text.find(u"name=parts_code "), std::u16string::npos);
}

TEST_F(GenPg, HostileNamesReadBackUnchanged) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    Exec(t, kHostileTable);
    TransactionGenDatabase db(t);
    ExpectHostileNamesReadBack(&db);
}

TEST_F(GenPg, RefusedStatement) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    TransactionGenDatabase db(t);
    GenOutcome g = GenerateSql(&db, u"SELECT nope FROM nowhere");
    EXPECT_FALSE(g.ok);
    EXPECT_NE(U8(g.error).find("relation \"nowhere\" does not exist"), std::string::npos) << U8(g.error);
    EXPECT_NE(U8(g.error).find("\n\nSELECT nope FROM nowhere"), std::string::npos);
}

}  // namespace
