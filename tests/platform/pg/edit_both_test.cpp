// Update end to end over SQLite and PostgreSQL: the same edit script gives
// the same output and the same rows on both; a row changed underneath fails
// the update on both with the same messages and leaves the table as it was.
#include "pg_fixture.h"

#include "data/buffer.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/update.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "host/host_api.h"
#include "core/instance.h"
#include "host/run_database.h"

namespace {

// An edit script run on this report must give one and the same text on both databases, and the
// second test calls the report's functions directly so that it can change a row between retrieve
// and update. SqliteDb and PgDb each create and fill the table, return the connection text for the
// report and keep their own transaction in a member. That second connection is what lets the test
// write to the table unseen by the report. The validation rule on name is there to refuse one line
// of the script, and updatewhere=2 shapes the WHERE clauses expected below.
const char kReport[] = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=24)
table(column=(type=long name=id dbname="items.id" key=yes update=yes)
 column=(type=char(40) name=name dbname="items.name" update=yes validation="len(gettext()) >= 2")
 column=(type=decimal(2) name=price dbname="items.price" update=yes)
 column=(type=date name=born dbname="items.born" update=yes)
 retrieve="SELECT id, name, price, born FROM items ORDER BY id"
 update="items" updatewhere=2)
)";

const char kScript[] =
    "set 1 name it's \"quoted\"; DROP TABLE items; --\n"
    "set 2 price 4.125\n"
    "set 2 name x\n"
    "insert\n"
    "set 4 id 4\n"
    "set 4 name new\n"
    "set 4 born 2025-01-31\n"
    "delete 3\n"
    "update\n"
    "rows\n";

class EditBoth : public PgTest {
protected:
    // The NULLs are there on purpose: row 2 has no date and row 3 has nothing but its key, so NULL
    // columns are retrieved as well.
    void Fill(shTransaction* t, bool pg) {
        Exec(t, pg ? u"CREATE TABLE items (id integer PRIMARY KEY, name text, price numeric(10,2), born date)"
                   : u"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE)");
        Exec(t, u"INSERT INTO items VALUES (1, 'apple', 1.25, '2024-02-29')");
        Exec(t, u"INSERT INTO items VALUES (2, 'pear', 3.5, NULL)");
        Exec(t, u"INSERT INTO items VALUES (3, NULL, NULL, NULL)");
    }
    static int Collect(void* context, const char* line, size_t bytes) {
        static_cast<std::string*>(context)->append(line, bytes);
        return 0;
    }
    // The collected text is returned even when the run reports a failure, because a script with a
    // refused line ends with a nonzero code and its output is still compared.
    std::string Edit(const std::string& db, const char* script, int* rc) {
        std::string out;
        char message[1024] = {};
        *rc = lvEditReport(kReport, sizeof kReport - 1, db.c_str(), nullptr, nullptr, 0, script, std::strlen(script),
                           Collect, &out, message, sizeof message);
        return out;
    }
    std::string Rows(const std::string& db) {
        std::string out;
        char message[1024] = {};
        int rc = lvRunReport(kReport, sizeof kReport - 1, db.c_str(), nullptr, nullptr, 0, Collect, &out, message,
                             sizeof message);
        return rc == 0 ? out : std::string("error: ") + message;
    }
    std::string SqliteDb() {
        shTransaction* lite = nullptr;
        shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"Create=yes", 0, &lite);
        // Listed before the connect, so the transaction is in the list even if connecting fails.
        open.push_back(lite);
        std::u16string file = Path(u"edit.db");
        shDbConnect(lite, file.c_str(), u"", u"", nullptr);
        EXPECT_EQ(lite->status, 0) << Error(lite);
        Fill(lite, false);
        // Kept so that RowChangedUnderneath can write through this connection while the report
        // uses its own.
        sqlite = lite;
        return "sqlite:" + text16::ToUtf8(file);
    }
    std::string PgDb() {
        shTransaction* pg = Connect();
        EXPECT_EQ(pg->status, 0) << Error(pg);
        Fill(pg, true);
        postgres = pg;
        return "postgresql:" + conninfo;
    }
    shTransaction* sqlite = nullptr;
    shTransaction* postgres = nullptr;
};

TEST_F(EditBoth, SameEditsSameRows) {
    // The delete is sent first, though the script asks for it last. An UPDATE sets only the
    // changed column and tests the key plus that column's old value: row 2 is found by id 2 and
    // price 3.5, then gets 4.13. Row 4 never had a price set, so the INSERT still lists the column
    // and it reads back empty.
    const std::string expected =
        "set 1 name it's \"quoted\"; DROP TABLE items; --: accepted\n"
        "set 2 price 4.125: accepted\n"
        "set 2 name x: refused: Item 'x' does not pass validation test.\n"
        "insert: row 4\n"
        "set 4 id 4: accepted\n"
        "set 4 name new: accepted\n"
        "set 4 born 2025-01-31: accepted\n"
        "delete 3: deleted\n"
        "update: DELETE FROM \"items\" WHERE \"id\" = ? \n"
        "update: UPDATE \"items\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? \n"
        "update: UPDATE \"items\" SET \"price\" = ? WHERE \"id\" = ? AND \"price\" = ? \n"
        "update: INSERT INTO \"items\" ( \"id\", \"name\", \"price\", \"born\" ) VALUES ( ?, ?, ?, ? )\n"
        "update: done: 1 inserted, 2 updated, 1 deleted\n"
        "1\tit's \"quoted\"; DROP TABLE items; --\t1.25\t2/29/2024\n"
        "2\tpear\t4.13\t\n"
        "4\tnew\t\t1/31/2025\n";
    // Both databases are created and filled while the list is built, before the first pass of the
    // loop.
    for (const std::string& db : {SqliteDb(), PgDb()}) {
        SCOPED_TRACE(db.substr(0, db.find(':')));
        int rc = 0;
        EXPECT_EQ(Edit(db, kScript, &rc), expected);
        EXPECT_EQ(rc, 1);  // the refused name
        // The script's own "rows" step has shown these rows already; reading them in a new run
        // shows that they were really saved.
        EXPECT_EQ(Rows(db), "1\tit's \"quoted\"; DROP TABLE items; --\t1.25\t2/29/2024\n"
                            "2\tpear\t4.13\t\n"
                            "4\tnew\t\t1/31/2025\n");
    }
}

// The row changed between retrieve and update: on both databases the
// update fails with the same messages, the delete of the same run is
// rolled back, and the report keeps its changes for a retry.
TEST_F(EditBoth, RowChangedUnderneath) {
    for (const std::string& db : {SqliteDb(), PgDb()}) {
        SCOPED_TRACE(db.substr(0, db.find(':')));
        shTransaction* direct = db.starts_with("sqlite") ? sqlite : postgres;
        LXHostContext host{};
        host.noUserPrompts = 1;
        LXInstance* report = ReportOnDatabase(kReport, db, &host);
        ASSERT_NE(report, nullptr);
        // Must come before the outside change, so that the report holds 'apple' as the old name.
        ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
        ASSERT_EQ(SetItemString(report, 0, 1, 2, u"mine"), 0);
        ASSERT_EQ(DeleteRowFromBuffer(report->tableData, 3, 0), 0);
        // The report's UPDATE now looks for id 1 with the name 'apple', finds no row because the
        // table says 'theirs', and so fails.
        Exec(direct, u"UPDATE items SET name = 'theirs' WHERE id = 1");
        EXPECT_EQ(UpdateEntry(report, 0, 0), -1);
        // Status 1 means the name in row 1 still counts as changed, so a later update would write
        // it again.
        EXPECT_EQ(GetItemStatus(report, 0, 1, 2), 1);
        // Buffer 1 holds the deleted rows: row 3 is still waiting there to be deleted.
        EXPECT_EQ(GetRowCount(report->tableData, 1), 1);
        lxDestroyInstance(report);
        // Row 3 is back although its delete was sent before the failing UPDATE, and row 1 has the
        // outside name and not 'mine'.
        EXPECT_EQ(Rows(db), "1\ttheirs\t1.25\t2/29/2024\n2\tpear\t3.5\t\n3\t\t\t\n");
    }
}

}  // namespace
