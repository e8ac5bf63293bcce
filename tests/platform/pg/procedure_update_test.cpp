// Updates through stored routines on PostgreSQL: a report whose delete,
// insert and update methods name a procedure or a function writes its rows
// through them, reads their OUT and INOUT values back into its rows, keeps
// the case of a quoted routine name, and refuses a name that is not one.
#include "pg_fixture.h"

#include "data/buffer.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/update.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "host/run_database.h"
#include "platform/shr/pool.h"

namespace {

// Builds the report source around one delete routine name, the only part that differs between
// tests. The name lands unescaped inside a quoted string, so a caller that wants quotes in it has
// to write them as ~". Update and delete pass the id as ORIG, the value retrieved, so they find
// the stored row, while the other columns and the inserted id pass NEW values.
std::u16string Report(const char16_t* deleteMethod) {
    return std::u16string(
               u"release 10;\n"
               u"lorvantine(units=1 processing=0)\n"
               u"detail(height=24)\n"
               u"table(column=(type=long name=id dbname=\"items.id\" key=yes)\n"
               u" column=(type=char(20) name=name dbname=\"items.name\")\n"
               u" column=(type=char(10) name=stamp dbname=\"items.stamp\")\n"
               u" retrieve=\"SELECT id, name, stamp FROM items ORDER BY id\"\n"
               u" update=\"Stored Procedure\"\n"
               u" update.method.type=SP update.method=\"upd_item\" update.method.arguments=("
               u"(\"p_id\", COLUMN=(\"items.id\", ORIG, IN)), (\"p_name\", COLUMN=(\"items.name\", NEW, IN)),"
               u" (\"p_stamp\", COLUMN=(\"items.stamp\", NEW, INOUT)))\n"
               u" insert.method.type=SP insert.method=\"ins_item\" insert.method.arguments=("
               u"(\"p_id\", COLUMN=(\"items.id\", NEW, IN)), (\"p_name\", COLUMN=(\"items.name\", NEW, IN)),"
               u" (\"p_stamp\", COLUMN=(\"items.stamp\", NEW, OUT)))\n"
               u" delete.method.type=SP delete.method=\"") +
           deleteMethod +
           u"\" delete.method.arguments=((\"p_id\", COLUMN=(\"items.id\", ORIG, IN)))\n"
           u")\n";
}

// Each test gets fresh items rows and routines from SetUp, then calls Open to load a report over
// them. Item reads what the report holds and Rows reads what the table holds, so a test can
// compare the two sides after UpdateEntry.
class ProcedureUpdate : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        db = Connect();
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE items (id integer PRIMARY KEY, name text, stamp text)");
        // All three stamps start at v1, so a changed stamp shows that a routine touched the row.
        // Open relies on the count of three.
        Exec(db, u"INSERT INTO items VALUES (1, 'apple', 'v1'), (2, 'pear', 'v1'), (3, 'plum', 'v1')");
        // A procedure with an INOUT argument, a function with an OUT argument
        // and a procedure whose quoted name keeps its case.
        Exec(db, u"CREATE PROCEDURE upd_item(p_id integer, p_name text, INOUT p_stamp text) LANGUAGE plpgsql AS $$ "
                 u"BEGIN UPDATE items SET name = p_name, stamp = 'v' || (substr(stamp, 2)::int + 1) WHERE id = p_id "
                 u"RETURNING stamp INTO p_stamp; IF NOT FOUND THEN RAISE EXCEPTION 'no row %', p_id; END IF; END $$");
        // The stamp 'new' is a literal in the function, so a report row can only get it through
        // the OUT argument.
        Exec(db, u"CREATE FUNCTION ins_item(p_id integer, p_name text, OUT p_stamp text) LANGUAGE plpgsql AS $$ "
                 u"BEGIN INSERT INTO items VALUES (p_id, p_name, 'new') RETURNING stamp INTO p_stamp; END $$");
        // PostgreSQL folds unquoted names to lower case, so a call that lost the quotes would look
        // for del_item and not find this procedure.
        Exec(db, u"CREATE PROCEDURE \"Del_Item\"(p_id integer) LANGUAGE sql AS $$ DELETE FROM items WHERE id = p_id $$");
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp or Open, when there may be no report to destroy.
        if (report != nullptr) lxDestroyInstance(report);
        PgTest::TearDown();
    }
    // Compiles, connects and retrieves, in that order, and leaves the report holding ids 1 to 3 as
    // rows 1 to 3. SetUp must have created the table first.
    void Open(const char16_t* deleteMethod) {
        std::u16string source = Report(deleteMethod);
        char16_t error[256] = {};
        report = lxCompile(source.c_str(), error, &host, 0);
        ASSERT_NE(report, nullptr) << text16::ToUtf8(error);
        ASSERT_NE(RunWindowlessSetup(report), 0);
        std::string why;
        ASSERT_TRUE(SetRunDatabase(report, ("postgresql:" + conninfo).c_str(), false, &why)) << why;
        ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    }
    // Rows and columns count from 1, so column 3 is the stamp. A failed read or null text gives
    // "~", which keeps it distinct from an empty string.
    std::string Item(int32_t row, int column) {
        char16_t* text = nullptr;
        int32_t length = 0;
        int rc = GetItemString(report, 0, row, column, &text, 0, 0, &length, report->pool, nullptr);
        std::string out = rc == 0 && text != nullptr ? text16::ToUtf8(text) : "~";
        // The text was allocated from the report's pool and goes back there once it has been
        // copied into out.
        if (text != nullptr) shPoolFree(report->pool, text);
        return out;
    }
    // Joins each row into one text column, so a single binding is enough. Every row ends in a
    // space, as in "1:apple:v1 ", and expected strings need that trailing space too.
    std::string Rows() {
        std::string out;
        const char16_t* sql = u"SELECT id || ':' || name || ':' || stamp FROM items ORDER BY id";
        shDbPrepare(db, sql, 1);
        shDbDescribeResult(db, 0, nullptr);
        shResultColumn* c = Col(db, 0);
        c->bindType = shDbTypeFixedText;
        c->bufferLength = 200;
        shDbExecute(db, 0, sql);
        for (;;) {
            shDbFetch(db);
            // Any nonzero status ends the loop, the end of the rows included.
            if (db->status != 0) break;
            out += text16::ToUtf8(TextOf(c)) + " ";
        }
        shDbCloseCursor(db);
        return out;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
};

TEST_F(ProcedureUpdate, RowsGoThroughTheRoutinesAndTheirValuesComeBack) {
    // The ~" pairs put quotes inside the source string, so the method name reaches the report as
    // "Del_Item" with its quotes.
    Open(u"~\"Del_Item~\"");
    ASSERT_EQ(SetItemString(report, 0, 1, 2, u"apricot"), 0);
    int32_t added = InsertRowWorker(report, 0, bufferPrimary);
    ASSERT_EQ(added, 4);
    int32_t id = 9;
    ASSERT_EQ(SetItemLong(report, 0, added, 1, &id), 0);
    ASSERT_EQ(SetItemString(report, 0, added, 2, u"fig"), 0);
    // Removes plum, id 3, and the added row moves up from row 4 to row 3, which is where its stamp
    // is read below.
    ASSERT_EQ(DeleteRowFromBuffer(report->tableData, 3, 0), 0);
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0) << text16::ToUtf8(db->errorText);
    // One update ran all three routines: apple's stamp went from v1 to v2 (1 + 1), plum is gone
    // and fig was inserted. Pear was not modified and keeps v1.
    EXPECT_EQ(Rows(), "1:apricot:v2 2:pear:v1 9:fig:new ");
    // The INOUT and OUT values are the rows' new stamps.
    EXPECT_EQ(Item(1, 3), "v2");
    EXPECT_EQ(Item(3, 3), "new");
}

TEST_F(ProcedureUpdate, ARoutineFailureFailsTheUpdateAndChangesNothing) {
    Open(u"~\"Del_Item~\"");
    // This must follow Open, which expects three rows. The report still holds row 2 after the
    // table has lost it.
    Exec(db, u"DELETE FROM items WHERE id = 2");
    ASSERT_EQ(SetItemString(report, 0, 1, 2, u"apricot"), 0);
    ASSERT_EQ(SetItemString(report, 0, 2, 2, u"gone"), 0);  // the procedure raises: no row 2
    EXPECT_EQ(UpdateEntry(report, 0, 0), -1);
    // Row 1 was changed as well, yet it still reads apple:v1, so no part of the failed update
    // remains.
    EXPECT_EQ(Rows(), "1:apple:v1 3:plum:v1 ");
}

TEST_F(ProcedureUpdate, ANameThatIsNoRoutineNameIsRefused) {
    // Open succeeds with this name; the refusal comes only when UpdateEntry has a deleted row to
    // send.
    Open(u"del_item(1); DROP TABLE items; --");
    ASSERT_EQ(DeleteRowFromBuffer(report->tableData, 1, 0), 0);
    EXPECT_EQ(UpdateEntry(report, 0, 0), -1);
    // All three rows being listed shows both that the delete did not happen and that the table
    // still exists.
    EXPECT_EQ(Rows(), "1:apple:v1 2:pear:v1 3:plum:v1 ");
}

}  // namespace
