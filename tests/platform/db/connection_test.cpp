#include "db_fixture.h"

namespace {

TEST_F(DbTest, MissingFileIsAnErrorWithTheDatabaseMessage) {
    shTransaction* t = Connect(u"missing.db", u"");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->status, 0);
    EXPECT_EQ(t->connection, nullptr);
    EXPECT_EQ(t->status2 & 0xFF, 14);  // SQLITE_CANTOPEN
    // The message names the file and why it could not be opened.
    EXPECT_EQ(Error(t), "unable to open the database file \"" + text16::ToUtf8(Path(u"missing.db")) +
                            "\": No such file or directory");
    EXPECT_EQ(t->pending, 1);
    // The same record may try again.
    std::u16string other = Path(u"missing2.db");
    shDbConnect(t, other.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(t->status2 & 0xFF, 14);
    // Nothing was created.
    shFile* f = shFileOpenRead(Path(u"missing.db"));
    EXPECT_EQ(f, nullptr);
    // Calls on an unconnected record fail cleanly.
    shDbPrepare(t, u"select 1", 0);
    EXPECT_EQ(t->status, shDbErrUsage);
    shDbBeginWork(t);
    EXPECT_EQ(t->status, shDbErrUsage);
}

TEST_F(DbTest, CreateOnlyWhenAskedThenReopen) {
    shTransaction* t = Connect(u"new.db", u"Create=yes; BusyTimeout=100");
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_NE(t->connection, nullptr);
    EXPECT_EQ(t->errorText[0], 0);
    Exec(t, u"create table t(a int)");
    shDbDisconnect(t);
    EXPECT_EQ(t->connection, nullptr);
    // The record connects again, now without Create: the file exists.
    shTransaction* u = Connect(u"new.db", u"");
    ASSERT_EQ(u->status, 0) << Error(u);
    Exec(u, u"insert into t values (1)");
}

TEST_F(DbTest, FileThatIsNotADatabaseFailsAtConnect) {
    shFile* f = shFileOpenWrite(Path(u"junk.db"));
    ASSERT_NE(f, nullptr);
    std::string junk(4096, 'x');
    shFileWrite(f, junk.data(), junk.size());
    shFileClose(f);
    shTransaction* t = Connect(u"junk.db", u"");
    EXPECT_EQ(t->status2 & 0xFF, 26);  // SQLITE_NOTADB
    EXPECT_EQ(t->connection, nullptr);
    EXPECT_NE(Error(t).find("not a database"), std::string::npos) << Error(t);
}

// A file that another connection holds locked is a database all the same:
// the connection is made, and the statement that needs the lock says the
// database is locked; once the lock is gone it runs.
TEST_F(DbTest, ALockedFileConnectsAndItsStatementsSayItIsLocked) {
    shTransaction* holder = Connect(u"locked.db", u"Create=yes;BusyTimeout=0", u"exclusive");
    ASSERT_EQ(holder->status, 0) << Error(holder);
    Exec(holder, u"create table t(a int)");
    shDbBeginWork(holder);
    Exec(holder, u"insert into t values (1)");  // the exclusive lock is taken
    shTransaction* t = Connect(u"locked.db", u"BusyTimeout=50");
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_NE(t->connection, nullptr);
    shDbPrepare(t, u"select count(*) from t", 0);
    if (t->status == 0) shDbExecute(t, 0, nullptr);
    EXPECT_EQ(t->status2 & 0xFF, 5);  // SQLITE_BUSY
    EXPECT_EQ(Error(t), "database is locked");
    shDbCommit(holder);
    ASSERT_EQ(holder->status, 0) << Error(holder);
    shDbPrepare(t, u"select count(*) from t", 0);
    EXPECT_EQ(t->status, 0) << Error(t);
}

struct BadCreate {
    const char16_t* dbms;
    const char16_t* parm;
    int32_t status;
};

TEST_F(DbTest, CreateRefusesUnknownInterfaceAndOptions) {
    const BadCreate cases[] = {
        {u"Oracle", u"", shDbErrUnsupported},
        {u"SQLite", u"Craete=yes", shDbErrOption},
        {u"sqlite", u"Create=maybe", shDbErrOption},
        {u"", u"BusyTimeout=-5", shDbErrOption},
        {u"", u"BusyTimeout=12x", shDbErrOption},
    };
    for (const BadCreate& c : cases) {
        shTransaction* t = nullptr;
        ASSERT_EQ(shDbCreate(nullptr, c.dbms, nullptr, nullptr, nullptr, c.parm, 0, &t), 1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->status, c.status) << text16::ToUtf8(c.parm);
        EXPECT_NE(t->errorText[0], 0);
        // A connect after a failed create keeps the create's error.
        std::u16string p = Path(u"x.db");
        shDbConnect(t, p.c_str(), nullptr, nullptr, nullptr);
        EXPECT_EQ(t->status, c.status);
        EXPECT_EQ(t->connection, nullptr);
        shDbFree(t);
    }
}

TEST_F(DbTest, NullTextsAndEmptyPathAreErrorsNotCrashes) {
    shTransaction* t = nullptr;
    shDbCreate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &t);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->status, 0);
    shDbConnect(t, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(t->status, shDbErrUsage);
    shDbConnect(t, u"", nullptr, nullptr, nullptr);
    EXPECT_EQ(t->status, shDbErrUsage);
    shDbFree(t);
    // Null records are ignored.
    shDbFetch(nullptr);
    shDbRelease(nullptr);
    EXPECT_EQ(shDbAsk(nullptr, 223), 0);
}

TEST_F(DbTest, ReadOnlyConnectionRefusesWrites) {
    shTransaction* w = Connect(u"ro.db");
    Exec(w, u"create table t(a int)");
    shTransaction* r = Connect(u"ro.db", u"ReadOnly=yes");
    ASSERT_EQ(r->status, 0) << Error(r);
    shDbPrepare(r, u"insert into t values (1)", 1);
    shDbExecute(r, 0, nullptr);
    EXPECT_EQ(r->status2 & 0xFF, 8);  // SQLITE_READONLY
    EXPECT_LT(r->status, 0);
}

TEST_F(DbTest, OwnPoolIsUsedWhenGiven) {
    shPool* pool = shPoolCreateSized("host");
    shTransaction* t = nullptr;
    shDbCreate(pool, u"SQLite", nullptr, nullptr, nullptr, u"Create=yes", 0, &t);
    EXPECT_EQ(t->pool, pool);
    std::u16string p = Path(u"pool.db");
    shDbConnect(t, p.c_str(), nullptr, nullptr, nullptr);
    ASSERT_EQ(t->status, 0);
    Exec(t, u"create table t(a text)");
    shDbPrepare(t, u"select a from t", 0);
    shDbDescribeResult(t, 1, nullptr);
    EXPECT_GT(shPoolGetStats(pool).blocks, 0u);
    shDbRelease(t);
    EXPECT_EQ(shPoolGetStats(pool).blocks, 0u);  // every block went with the record
    shPoolDestroy(pool);
}

TEST_F(DbTest, CursorContextOutlivesItsRecord) {
    shTransaction* t = Connect(u"cur.db");
    Exec(t, u"create table t(a int)");
    Exec(t, u"insert into t values (1),(2),(3)");
    shTransaction* c = shDbOpenCursorContext(t);
    ASSERT_NE(c, nullptr);
    shDbPrepare(c, u"select a from t order by a", 0);
    shDbExecute(c, 0, nullptr);
    ASSERT_EQ(c->status, 0) << Error(c);
    shDbFetch(c);
    EXPECT_EQ(ValueOf<int32_t>(Col(c, 0)), 1);
    // The first record runs its own statements meanwhile.
    shDbPrepare(t, u"select count(*) from t", 0);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 3);
    // Release the record first; the context keeps the connection and pool.
    open.clear();
    shDbRelease(t);
    shDbFetch(c);
    EXPECT_EQ(ValueOf<int32_t>(Col(c, 0)), 2);
    shDbRelease(c);
}

}  // namespace
