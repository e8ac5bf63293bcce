// The database context over a SQLite file: statements without a result, the
// own connection's unit of work, and the result-column bindings the engine
// supplies when the layer asks for them.
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "data_fixture.h"

#include "data/db_context.h"
#include "data/runtime.h"

namespace {

// The layer answers request 275 ("engine bindings wanted") with gWanted.
int32_t gWanted = 1;
// The layer's real dispatch, saved before the replacement is installed and put back in TearDown.
void (*gInner)(shTransaction*) = nullptr;

// Stands between the engine and the layer. It answers the bindings request itself, successfully
// and with gWanted, and passes each other request on, so the SQLite statements run as usual.
void AskingDispatch(shTransaction* t) {
    if (t->request == shReqEngineBindings) {
        t->status = 0;
        t->answer = gWanted;
        return;
    }
    gInner(t);
}

class DbContextTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"context.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (s TEXT, n REAL, dt DATETIME, d DATE, tm TIME, ts TEXT, dec DECIMAL(9,3), "
                 u"r REAL, l INTEGER, u INTEGER, b BLOB, h TEXT)");
        // The table already exists at this point. The old dispatch has to be saved before the
        // assignment below, or AskingDispatch would have nothing to pass requests to.
        gInner = db->dispatch;
        db->dispatch = AskingDispatch;
        gWanted = 1;
        // Columns: 1 string(12), 2 number, 3 datetime, 4 date, 5 time,
        // 6 timestamp, 7 decimal(3), 8 real, 9 long, 10 unsigned long,
        // 11 blob, 12 binaryhex string(20).
        report = MakeReport({{itemString}, {itemNumber}, {itemDateTime}, {itemDate}, {itemTime}, {itemTimestamp},
                             {itemDecimal}, {itemReal}, {itemLong}, {itemULong}, {itemBlob}, {itemString}});
        report->tableData->dataSource = 2;
        report->tableData->columns[1].width = 12;
        report->tableData->columns[7].decimals = 3;
        report->tableData->columns[12].width = 20;
        report->tableData->columns[12].flags |= colFlagBinaryHex;
    }
    void TearDown() override {
        // The real dispatch returns first, so the cleanup that follows no longer goes through the
        // test's function.
        db->dispatch = gInner;
        DestroyRuntime(report);
        DbTest::TearDown();
    }
    // Walks the list through its own cursor, which is why the end test asks the list and not the
    // pointer. The columns belong to the transaction, so the vector is fetched again after each
    // new binding.
    std::vector<shResultColumn*> Columns() const {
        std::vector<shResultColumn*> out;
        for (void* v = shListFirst(db->resultColumns); !shListAtEnd(db->resultColumns);
             v = shListNext(db->resultColumns)) {
            out.push_back(static_cast<shResultColumn*>(v));
        }
        return out;
    }

    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
};

TEST_F(DbContextTest, EngineBindingsByColumnTypeSkippingBlobs) {
    // Eleven columns are selected, all but the blob b, while the report has twelve.
    shDbPrepare(db, u"SELECT s, n, dt, d, tm, ts, dec, r, l, u, h FROM t", 0);
    ASSERT_EQ(db->status, 0) << Error(db);
    // The range starts at column 1 and stops before 13, which covers all twelve columns.
    EXPECT_EQ(BindResultColumns(report, db, 1, 13, 1), 1);
    EXPECT_EQ(db->status, 0);
    struct Expected {
        int32_t type;
        int32_t bytes;
    } expected[] = {{1, 12}, {3, 80}, {9, 60}, {7, 60}, {8, 60}, {18, 64}, {4, 160}, {21, 80}, {22, 80},
                    {20, 80}, {1, 20}};
    std::vector<shResultColumn*> got = Columns();
    ASSERT_EQ(got.size(), std::size(expected));  // the blob column has no binding
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]->bindType, expected[i].type) << i;
        EXPECT_EQ(got[i]->bufferLength, expected[i].bytes) << i;
    }
    // The vector counts from 0, so index 6 is column 7, the decimal. Index 10 is column 12,
    // because blob column 11 left no entry.
    EXPECT_EQ(got[6]->decimals, 3);
    EXPECT_EQ(got[10]->secondType, shDbSecondBinaryHex);
    // The column is 20 wide, and the expected 9 is one less than half of that.
    EXPECT_EQ(got[10]->halfWidth, 9);
    EXPECT_EQ(got[0]->secondType, 0);
    // The first column and the limit choose the range.
    EXPECT_EQ(BindResultColumns(report, db, 2, 4, 1), 1);
    got = Columns();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->bindType, shDbTypeDouble);
    EXPECT_EQ(got[1]->bindType, shDbTypeDateTime);
}

TEST_F(DbContextTest, LayerDescribesWhenTheEngineDoesNotBind) {
    shDbPrepare(db, u"SELECT l, s FROM t", 0);
    ASSERT_EQ(db->status, 0) << Error(db);
    struct Case {
        const char* what;
        int16_t style;
        int32_t wanted;
        int engineSwitch;
        bool boolean;  // a column type the engine cannot bind
    } cases[] = {
        {"crosstab", lxStyleCrosstab, 1, 1, false},
        {"layer binds itself", lxStyleTabular, 0, 1, false},
        {"switch off", lxStyleTabular, 1, 0, false},
        {"boolean column", lxStyleTabular, 1, 1, true},
    };
    // Each case spoils one condition and keeps the others favourable, so each is shown to be
    // enough by itself to turn the engine's binding off.
    for (const Case& c : cases) {
        report->presentationStyle = c.style;
        gWanted = c.wanted;
        // A boolean column after one the engine binds: the half-made list
        // gives way to the layer's description.
        report->tableData->columns[3].type = c.boolean ? 9 : itemDateTime;
        // Zero says that the engine supplied no bindings and the layer's description stands.
        EXPECT_EQ(BindResultColumns(report, db, 2, 4, c.engineSwitch), 0) << c.what;
        std::vector<shResultColumn*> got = Columns();
        ASSERT_EQ(got.size(), 2u) << c.what;  // the statement's own columns, described
        // The range also spans two columns, so the count alone proves little. The kinds do:
        // integer and varchar are the selected l and s, not the report's number and datetime.
        EXPECT_EQ(got[0]->dataKind, shDbKindInteger) << c.what;
        EXPECT_EQ(got[1]->dataKind, shDbKindVarChar) << c.what;
    }
}

TEST_F(DbContextTest, ImmediateStatementsAndTheOwnUnitOfWork) {
    SetTransObject(report, db);
    DbContext ctx;
    ASSERT_NE(OpenDbContext(report, &ctx), nullptr);
    // The connection was handed in through SetTransObject, so the context does not count it as its
    // own.
    EXPECT_FALSE(ctx.ownConnection);
    EXPECT_EQ(BeginOwnTransaction(&ctx), 1);
    EXPECT_EQ(ExecuteImmediate(&ctx, u"INSERT INTO t (s) VALUES ('kept?')"), 1);
    // Undoes the first insert. The two texts differ so that the final query shows which unit of
    // work survived.
    EXPECT_EQ(RollbackOwnConnection(&ctx), 1);
    EXPECT_EQ(BeginOwnTransaction(&ctx), 1);
    EXPECT_EQ(ExecuteImmediate(&ctx, u"INSERT INTO t (s) VALUES ('kept')"), 1);
    EXPECT_EQ(CommitOwnConnection(&ctx), 1);
    // Runs after the commit, so this failure cannot affect the row that was kept.
    EXPECT_EQ(ExecuteImmediate(&ctx, u"INSERT INTO nowhere VALUES (1)"), 0);
    EXPECT_NE(db->status, 0);  // left for the caller's error report
    EXPECT_NE(Error(db).find("no such table"), std::string::npos) << Error(db);
    shDbPrepare(db, u"SELECT s FROM t", 0);
    shDbExecute(db, 0, u"SELECT s FROM t");
    std::vector<std::string> rows;
    // Fetching sets the status, and any value other than 0 ends the loop, at the end of the rows
    // or on an error.
    for (shDbFetch(db); db->status == 0; shDbFetch(db)) {
        auto* c = static_cast<shResultColumn*>(shListFirst(db->resultColumns));
        rows.push_back(text16::ToUtf8(static_cast<const char16_t*>(c->value)));
    }
    EXPECT_EQ(rows, std::vector<std::string>{"kept"});
    EXPECT_EQ(CloseDbContext(&ctx), 1);
    // The host's record stays usable: the context released nothing.
    EXPECT_NE(db->connection, nullptr);
    Exec(db, u"DELETE FROM t");
}

}  // namespace

namespace {

TEST_F(DbContextTest, ConnectionTextsAreWipedAndFreed) {
    ASSERT_EQ(SetTransParam(report, 7, u"secret"), 1);
    ASSERT_EQ(SetTransParam(report, 2, u"db"), 1);
    DbRunState* state = DbRunStateOf(report);
    // Counted once both texts exist, as the baseline for the two checks below.
    size_t blocks = shPoolGetStats(report->pool).blocks;
    ASSERT_EQ(SetTransParam(report, 7, u"other"), 1);
    // Replacing a text must free the old one: an unchanged number of blocks means one was
    // allocated and one released.
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
    WipeTransParams(report);
    for (char16_t* text : state->connectParams) EXPECT_EQ(text, nullptr);
    // Exactly the two stored texts are given back. The run state itself stays, which is why its
    // pointers can still be read above.
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks - 2);
}

}  // namespace
