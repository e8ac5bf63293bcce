// The select text read out as SQL and replaced from outside: a new select is
// kept only when the database prepares it, it only reads and its result
// columns fit the report's; the update table follows the new FROM clause;
// a retrieve afterwards runs the new select, an update writes where it
// reads.
#include "update_fixture.h"

#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/select_text.h"
#include "data/share_data.h"
#include "data/update.h"
#include "platform/shr/pool.h"

namespace {

// The result list that fits the report: `id, name` alone, or this list with `extra` added, is
// refused as a mismatch.
constexpr const char16_t* kColumns = u"id, name, amount, day, at, price, code";

class SelectTextTest : public UpdateTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Open();
        // archive lacks id 2, so it gives two rows where t gives three: the count and the ids of a
        // retrieve tell which table the select read.
        Exec(db, u"CREATE TABLE archive AS SELECT * FROM t WHERE id <> 2");
        Exec(db, u"CREATE TABLE tags (id INTEGER, tag TEXT)");
        Listen({evDbError});
        hostEvents.answer = [](uint16_t) { return 1; };  // no message box
    }
    // A null text comes out as `<null>`: a std::u16string may not be built from a null pointer,
    // and the marker keeps a missing text apart from an empty one.
    std::u16string Select() const { return table->selectText != nullptr ? table->selectText : u"<null>"; }
    std::u16string UpdateTable() const { return table->updateTable != nullptr ? table->updateTable : u"<null>"; }
    // The entry hands out text that the caller has to free in the pool of the report asked, so it
    // is copied first. The answer is expected to be 0 even when the text is null.
    std::u16string GotSql(LXInstance* r) {
        char16_t* text = nullptr;
        EXPECT_EQ(GetSqlSelectEntry(r, &text), 0);
        std::u16string out = text != nullptr ? text : u"<null>";
        if (text != nullptr) shPoolFree(r->pool, text);
        return out;
    }
    std::vector<int32_t> Ids() { return ColumnOneIds(report, 0); }
    // rest follows the column list directly, so it starts with a space, or with a comma to add a
    // result column as in `, id AS extra FROM t`.
    std::u16string Sql(const char16_t* rest) { return u"SELECT " + std::u16string(kColumns) + rest; }
};

TEST_F(SelectTextTest, NewSelectIsRetrievedAndReadBack) {
    std::u16string sql = Sql(u" FROM t WHERE id >= 2 ORDER BY id DESC");
    ASSERT_EQ(SetSqlSelectEntry(report, sql.c_str()), 1);
    EXPECT_EQ(Select(), sql);
    EXPECT_EQ(UpdateTable(), u"t");  // the same table, any case
    EXPECT_EQ(GotSql(report), sql);
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 2}));
    EXPECT_TRUE(hostEvents.events.empty());
}

TEST_F(SelectTextTest, OneOtherTableBecomesTheUpdateTable) {
    std::u16string sql = Sql(u" FROM archive ORDER BY id");
    ASSERT_EQ(SetSqlSelectEntry(report, sql.c_str()), 1);
    EXPECT_EQ(UpdateTable(), u"archive");
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3}));
    // The update goes where the rows came from.
    Set(2, 2, u"Archived");
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0) << text16::ToUtf8(db->errorText);
    // Retrieved in id order, row 2 of archive is id 3 and column 2 is the name, so that is the one
    // name changed.
    EXPECT_EQ(DatabaseRows(u"SELECT id, name FROM archive ORDER BY id"),
              (std::vector<std::string>{"1|Anna", "3|Archived"}));
    EXPECT_EQ(DatabaseRows(u"SELECT id, name FROM t WHERE id = 3"), (std::vector<std::string>{"3|Cy"}));
}

TEST_F(SelectTextTest, UpdateTableOfTheNewFromClause) {
    // Both joined tables have an id column, so bare names would be ambiguous and the database
    // would refuse the select before the update table could be tested.
    const std::u16string qualified = u"SELECT t.id, t.name, t.amount, t.day, t.at, t.price, t.code";
    struct Case {
        std::u16string sql;
        const char16_t* updateTable;
    };
    // One table in the FROM clause gives its bare name, without quotes or alias. A join, a comma
    // list or a subquery leaves no single table to write to, so the update table becomes null
    // although the select itself is accepted.
    const Case cases[] = {
        {Sql(u" FROM T ORDER BY id"), u"t"},  // the old one in another case: kept as it was
        {Sql(u" FROM \"archive\" a"), u"archive"},
        {qualified + u" FROM t JOIN tags g ON g.id = t.id", u"<null>"},
        {qualified + u" FROM t, archive WHERE t.id = archive.id", u"<null>"},
        {Sql(u" FROM (SELECT * FROM t) s"), u"<null>"},
    };
    for (const Case& c : cases) {
        // An accepted case may leave archive or null here, so the name is set back to t each time;
        // the first case needs t as the old name to compare with.
        table->updateTable = shPoolStrDup(report->pool, u"t");
        ASSERT_EQ(SetSqlSelectEntry(report, c.sql.c_str()), 1) << text16::ToUtf8(c.sql);
        EXPECT_EQ(UpdateTable(), c.updateTable) << text16::ToUtf8(c.sql);
        EXPECT_EQ(Select(), c.sql);
    }
}

TEST_F(SelectTextTest, RefusedSelectsChangeNothing) {
    struct Case {
        std::u16string text;
        int result;
        const char* message;  // start of the database-error text; null: no report
    };
    const std::u16string all = Sql(u" FROM t");
    // 0 means the text was checked and refused with one database error; -1 means it was turned
    // away with no event, as for blank text or the \x01 placeholder, even inside quotes. The two
    // RETURNING statements yield fitting columns, so matching the columns alone would let them
    // through; they are refused because they write.
    const Case cases[] = {
        {u"SELEC id FROM t", 0, "Select error: "},
        {u"SELECT id, name FROM t", 0, "Select error: Column lists do not match."},
        {Sql(u", id AS extra FROM t"), 0, "Select error: Column lists do not match."},
        {Sql(u" FROM missing"), 0, "Select error: "},
        {all + u"; DROP TABLE t", 0, "Select error: "},
        {u"DELETE FROM t RETURNING " + std::u16string(kColumns), 0, "Select error: "},
        {u"UPDATE t SET name = 'x' RETURNING " + std::u16string(kColumns), 0, "Select error: "},
        {u"", -1, nullptr},
        {u"   \n", -1, nullptr},
        {all + u" WHERE name = '\x01'", -1, nullptr},
    };
    const std::u16string before = Select();
    for (const Case& c : cases) {
        hostEvents.events.clear();
        EXPECT_EQ(SetSqlSelectEntry(report, c.text.c_str()), c.result) << text16::ToUtf8(c.text);
        EXPECT_EQ(Select(), before);
        EXPECT_EQ(UpdateTable(), u"t");
        std::vector<UpdateEvent> errors = hostEvents.Of(evDbError);
        if (c.message == nullptr) {
            EXPECT_TRUE(errors.empty()) << text16::ToUtf8(c.text);
        } else {
            ASSERT_EQ(errors.size(), 1u) << text16::ToUtf8(c.text);
            EXPECT_EQ(errors[0].text2.rfind(c.message, 0), 0u) << errors[0].text2;
            EXPECT_EQ(text16::ToUtf8(GetLastDbErrorText(report)), errors[0].text2);
        }
    }
    EXPECT_EQ(SetSqlSelectEntry(report, nullptr), -1);
    // Nothing ran: the rows are all there, and the old select still retrieves.
    EXPECT_EQ(DatabaseRows(u"SELECT id, name FROM t ORDER BY id"),
              (std::vector<std::string>{"1|Anna", "2|null", "3|Cy"}));
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
}

// The select is valid SQL with the right number of columns, so the column type alone causes the
// refusal.
TEST_F(SelectTextTest, AColumnTheRetrieveCannotFillIsAMismatch) {
    // A boolean column takes no database value: a retrieve cannot pair it.
    table->columns[7].type = 9;
    hostEvents.events.clear();
    EXPECT_EQ(SetSqlSelectEntry(report, Sql(u" FROM archive").c_str()), 0);
    ASSERT_EQ(hostEvents.Of(evDbError).size(), 1u);
    EXPECT_EQ(hostEvents.Of(evDbError)[0].text2, "Select error: Column lists do not match.");
    EXPECT_EQ(UpdateTable(), u"t");  // the refused select renamed nothing
}

TEST_F(SelectTextTest, OnlyAnSqlSelectWithoutArgumentsIsReplaced) {
    const std::u16string sql = Sql(u" FROM archive");
    // Retrieval arguments in the current text.
    char16_t* old = table->selectText;
    // Swapped in directly, since the entry under test refuses such a text. The old pointer is kept
    // and put back below, not freed.
    table->selectText = shPoolStrDup(report->pool, u"SELECT id FROM t WHERE id = \x01");
    table->sqlParameters.count = 1;
    EXPECT_EQ(SetSqlSelectEntry(report, sql.c_str()), -1);
    EXPECT_EQ(Select(), u"SELECT id FROM t WHERE id = \x01");
    table->sqlParameters.count = 0;
    EXPECT_EQ(SetSqlSelectEntry(report, sql.c_str()), -1);  // the placeholder alone is enough
    shPoolFree(report->pool, table->selectText);
    table->selectText = old;
    // Other data sources.
    for (int16_t source : {1, 3, 4}) {
        table->dataSource = source;
        EXPECT_EQ(SetSqlSelectEntry(report, sql.c_str()), -1);
        // A start value that is not null and is not dereferenced: the check after the call proves
        // that a refusing entry clears the caller's pointer.
        char16_t* text = reinterpret_cast<char16_t*>(1);
        EXPECT_EQ(GetSqlSelectEntry(report, &text), -1);
        EXPECT_EQ(text, nullptr);
    }
    table->dataSource = 2;
    EXPECT_EQ(UpdateTable(), u"t");
    EXPECT_EQ(SetSqlSelectEntry(nullptr, sql.c_str()), -5);
    EXPECT_EQ(GetSqlSelectEntry(nullptr, nullptr), -1);  // the entry's answer without a report
    EXPECT_TRUE(hostEvents.events.empty());
}

TEST_F(SelectTextTest, ReadOnlyReportIsCheckedWhenItHasAConnection) {
    // Without an update table the report just reads. The select is still checked while there is a
    // connection, but an accepted one must not fill in the name.
    shPoolFree(report->pool, table->updateTable);
    table->updateTable = nullptr;
    EXPECT_EQ(SetSqlSelectEntry(report, u"SELECT nothing FROM nowhere"), 0);
    ASSERT_EQ(hostEvents.Of(evDbError).size(), 1u);
    EXPECT_EQ(SetSqlSelectEntry(report, Sql(u" FROM archive").c_str()), 1);
    EXPECT_EQ(UpdateTable(), u"<null>");  // a report that reads only stays so
    // Before a connection the text is kept as given; the retrieve checks it.
    SetTransObject(report, nullptr);
    EXPECT_EQ(SetSqlSelectEntry(report, u"SELECT nothing FROM nowhere"), 1);
    EXPECT_EQ(Select(), u"SELECT nothing FROM nowhere");
}

TEST_F(SelectTextTest, OwnConnectionChecksAndIsReleased) {
    UseOwnConnection();
    // One column against the report's seven is refused first; the accepted select and the retrieve
    // after it show that a failed check does not block later work on the report's own connection.
    EXPECT_EQ(SetSqlSelectEntry(report, u"SELECT id FROM t"), 0);
    EXPECT_EQ(SetSqlSelectEntry(report, Sql(u" FROM archive ORDER BY id DESC").c_str()), 1);
    EXPECT_EQ(UpdateTable(), u"archive");
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 1}));
}

TEST_F(SelectTextTest, ReadBackGivesArgumentNamesAndSqlForAQueryForm) {
    // Each \x01 takes the next argument name in order: the first becomes :low, the second :code.
    // The names carry their colon already.
    table->selectText = shPoolStrDup(report->pool, u"SELECT id FROM t WHERE id > \x01 AND code = \x01");
    table->sqlParameters.count = 2;
    table->sqlParameters.items =
        static_cast<TableArgument*>(shPoolAllocZero(report->pool, 2 * sizeof(TableArgument)));
    table->sqlParameters.items[0].name = shPoolStrDup(report->pool, u":low");
    table->sqlParameters.items[1].name = shPoolStrDup(report->pool, u":code");
    EXPECT_EQ(GotSql(report), u"SELECT id FROM t WHERE id > :low AND code = :code");
    table->sqlParameters.count = 0;
    // A QVSELECT text describes the query, so the entry builds SQL from it with quoted names: the
    // column t.id comes out as "t"."id". The test looks for such parts, not for the whole text.
    table->selectText =
        shPoolStrDup(report->pool, u"QVSELECT(TABLE(NAME=\"t\") COLUMN(NAME=\"t.id\") COLUMN(NAME=\"t.name\"))");
    std::u16string sql = GotSql(report);
    EXPECT_EQ(sql.rfind(u"SELECT", 0), 0u) << text16::ToUtf8(sql);
    EXPECT_NE(sql.find(u"\"t\".\"id\""), std::u16string::npos) << text16::ToUtf8(sql);
    table->selectText = nullptr;
    EXPECT_EQ(GotSql(report), u"<null>");
    EXPECT_EQ(GetSqlSelectEntry(report, nullptr), 0);  // nothing to hand out, nothing kept
}

TEST_F(SelectTextTest, ASharingReportReachesTheOwnersSelect) {
    std::u16string source = u"release 10;\n" + std::u16string(kUpdateColumns) + u" update=\"t\" updatewhere=0)\n";
    char16_t error[256] = {};
    LXInstance* second = lxCompile(source.c_str(), error, &host, 0);
    ASSERT_NE(second, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(second), 0);
    ASSERT_EQ(ShareData(report, second), 0);
    std::u16string sql = Sql(u" FROM archive");
    ASSERT_EQ(SetSqlSelectEntry(second, sql.c_str()), 1);
    EXPECT_EQ(Select(), sql);  // the owner's
    // The text comes in the pool of the report that asked.
    char16_t* text = nullptr;
    ASSERT_EQ(GetSqlSelectEntry(second, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), sql);
    shPoolFree(second->pool, text);
    ShareDataOff(second);
    lxDestroyInstance(second);
}

}  // namespace
