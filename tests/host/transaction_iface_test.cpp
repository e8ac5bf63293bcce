// The transaction interface against a real SQLite file: connect and
// disconnect with the host's record, units of work, requests, status reads,
// and refusal of connections the library did not hand out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../platform/db/db_fixture.h"
#include "host/iface_objects.h"
#include "platform/com/live.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

class TransactionIfaceTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_EQ(LX_CreateTransactionFunctions(&tx), 1);
        ASSERT_NE(tx, nullptr);
        file = Path(u"tx.db");
        options = u"Create=yes";
        host.texts[0] = u"SQLite";
        host.texts[1] = file.c_str();
        host.texts[8] = options.c_str();
        host.returnText = returnText;
        host.returnTextCapacity = 8;
    }
    void TearDown() override {
        tx->slots->Release(tx);
        DbTest::TearDown();
    }
    lvConnection* Open() {
        lvConnection* c = nullptr;
        EXPECT_EQ(tx->slots->Connect(tx, &host, &c), 1);
        EXPECT_EQ(host.status1, 0) << text16::ToUtf8(host.errorText);
        return c;
    }
    // Runs a statement on the connection through the layer.
    static void Run(lvConnection* c, const char16_t* sql) { DbTest::Exec(c, sql); }
    // Rows of table t seen by a second connection.
    int64_t CountRows() {
        shTransaction* other = Connect(u"tx.db");
        shDbPrepare(other, u"SELECT CAST(count(*) AS TEXT) FROM t", 1);
        shDbDescribeResult(other, 0, nullptr);
        shDbExecute(other, 0, nullptr);
        shDbFetch(other);
        std::string n = text16::ToUtf8(TextOf(Col(other, 0)));
        shDbCloseCursor(other);
        return std::stoll(n);
    }

    lvTransactionFunctions* tx = nullptr;
    lvHostTransaction host{};
    char16_t returnText[8] = u"junk";
    std::u16string file, options;
};

TEST_F(TransactionIfaceTest, ConnectWorkAndDisconnectCommitOrRollBack) {
    lvConnection* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(returnText[0], u'\0');
    Run(c, u"CREATE TABLE t (a INTEGER)");
    EXPECT_EQ(tx->slots->BeginWork(tx, c), 1);
    Run(c, u"INSERT INTO t VALUES (1)");
    int32_t rows = -1;
    EXPECT_EQ(tx->slots->GetRowsAffected(tx, c, &rows), 1);
    EXPECT_EQ(rows, 1);
    int64_t cell = -1;
    EXPECT_EQ(tx->slots->QueryValue(tx, c, 3, &cell), 1);
    EXPECT_EQ(cell, 1);  // a unit of work is open
    EXPECT_EQ(tx->slots->Commit(tx, c), 1);
    EXPECT_EQ(tx->slots->BeginWork(tx, c), 1);
    Run(c, u"INSERT INTO t VALUES (2)");
    // Disconnect rolls back unless the connection commits on disconnect.
    EXPECT_EQ(tx->slots->Disconnect(tx, c, &host), 1);
    EXPECT_FALSE(ComIsLive(ComLiveKind::connection, c));
    EXPECT_EQ(CountRows(), 1);

    c = Open();
    ASSERT_NE(c, nullptr);
    c->commitOnDisconnect = 1;
    EXPECT_EQ(tx->slots->BeginWork(tx, c), 1);
    Run(c, u"INSERT INTO t VALUES (3)");
    EXPECT_EQ(tx->slots->Disconnect(tx, c, nullptr), 1);
    EXPECT_EQ(CountRows(), 2);

    // With no end of work set, neither happens: the open unit is lost at close.
    c = Open();
    ASSERT_NE(c, nullptr);
    c->commitOnDisconnect = 1;
    c->noEndOfWork = 1;
    EXPECT_EQ(tx->slots->BeginWork(tx, c), 1);
    Run(c, u"INSERT INTO t VALUES (4)");
    EXPECT_EQ(tx->slots->Disconnect(tx, c, nullptr), 1);
    EXPECT_EQ(CountRows(), 2);
}

TEST_F(TransactionIfaceTest, AFailedConnectFillsTheHostRecord) {
    std::u16string missing = Path(u"no_dir/none.db");
    host.texts[1] = missing.c_str();
    host.texts[8] = nullptr;
    host.status3 = 9;
    lvConnection* c = reinterpret_cast<lvConnection*>(&host);
    EXPECT_EQ(tx->slots->Connect(tx, &host, &c), 1);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(host.status1, 0);
    EXPECT_EQ(host.status3, 0);
    EXPECT_NE(host.errorText[0], u'\0');
    // A bad option text fails at create.
    options = u"NoSuchKey=1";
    host.texts[1] = file.c_str();
    host.texts[8] = options.c_str();
    EXPECT_EQ(tx->slots->Connect(tx, &host, &c), 1);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(host.status1, shDbErrOption);
    // Every text null: empty texts are passed; nothing crashes.
    lvHostTransaction empty{};
    EXPECT_EQ(tx->slots->Connect(tx, &empty, &c), 1);
    if (c != nullptr) {
        EXPECT_EQ(tx->slots->Disconnect(tx, c, nullptr), 1);
    }
    EXPECT_EQ(tx->slots->Connect(tx, nullptr, &c), 0);
    EXPECT_EQ(c, nullptr);
}

TEST_F(TransactionIfaceTest, TheReturnTextIsCutToTheHostsCapacity) {
    lvConnection* c = Open();
    ASSERT_NE(c, nullptr);
    const char16_t* text = nullptr;
    EXPECT_EQ(tx->slots->GetReturnText(tx, c, &text), 1);
    c->returnText = u"a return text longer than eight";
    EXPECT_EQ(tx->slots->Disconnect(tx, c, &host), 1);
    EXPECT_EQ(text16::ToUtf8(returnText), "a retur");
}

TEST_F(TransactionIfaceTest, StatusReadsHandOutNothingWhileAnErrorStands) {
    lvConnection* c = Open();
    ASSERT_NE(c, nullptr);
    int32_t value = -1;
    lvConnection* same = nullptr;
    EXPECT_EQ(tx->slots->GetConnection(tx, c, &same), 1);
    EXPECT_EQ(same, c);
    shDbPrepare(c, u"SELECT * FROM nosuch", 1);
    ASSERT_NE(c->status, 0);
    c->pending = 1;
    EXPECT_EQ(tx->slots->GetStatusValue(tx, c, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tx->slots->GetConnection(tx, c, &same), 1);
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(tx->slots->GetRowsAffected(tx, c, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tx->slots->GetErrorCode(tx, c, &value), 1);
    EXPECT_EQ(value, c->status);
    EXPECT_EQ(c->pending, 0);
    // A general request keeps the request code and argument of the record.
    c->request = 17;
    c->argValue = 5;
    EXPECT_EQ(tx->slots->RunRequest(tx, c, 9), 1);
    EXPECT_EQ(c->request, 17);
    EXPECT_EQ(c->argValue, 5);
    EXPECT_EQ(tx->slots->Disconnect(tx, c, nullptr), 1);
}

TEST_F(TransactionIfaceTest, NullStaleAndForeignConnections) {
    alignas(16) unsigned char foreign[8192] = {};
    auto* fake = reinterpret_cast<lvConnection*>(foreign);
    lvConnection* c = Open();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(tx->slots->Disconnect(tx, c, nullptr), 1);
    int32_t value = 5;
    int64_t cell = 5;
    for (lvConnection* bad : {static_cast<lvConnection*>(nullptr), fake, c}) {
        EXPECT_EQ(tx->slots->Commit(tx, bad), 0);
        EXPECT_EQ(tx->slots->Rollback(tx, bad), 0);
        EXPECT_EQ(tx->slots->BeginWork(tx, bad), 0);
        EXPECT_EQ(tx->slots->RunRequest(tx, bad, 1), 0);
        EXPECT_EQ(tx->slots->QueryValue(tx, bad, 2, &cell), 0);
        EXPECT_EQ(cell, 0);
        EXPECT_EQ(tx->slots->GetErrorCode(tx, bad, &value), 0);
        EXPECT_EQ(tx->slots->FreeBlock(tx, bad, foreign), 0);
        // A disconnect of nothing still clears the host record.
        host.status1 = 3;
        EXPECT_EQ(tx->slots->Disconnect(tx, bad, &host), 0);
        EXPECT_EQ(host.status1, 0);
    }
    // A null block is fine even without a connection.
    EXPECT_EQ(tx->slots->FreeBlock(tx, nullptr, nullptr), 1);
    // Only blocks handed out from the connection's pool are freed; other
    // pointers (the host's heap, an address nothing maps, a block the
    // engine keeps) are looked up, never read.
    c = Open();
    void* block = shPoolHandOut(c->pool, shPoolAlloc(c->pool, 32, nullptr));
    void* kept = shPoolAlloc(c->pool, 32, nullptr);
    size_t before = shPoolGetStats(c->pool).blocks;
    EXPECT_EQ(tx->slots->FreeBlock(tx, c, foreign + 64), 1);
    auto* heap = static_cast<char*>(std::malloc(32));
    EXPECT_EQ(tx->slots->FreeBlock(tx, c, heap + 16), 1);
    std::free(heap);
    EXPECT_EQ(tx->slots->FreeBlock(tx, c, reinterpret_cast<void*>(uintptr_t(0x1000))), 1);
    EXPECT_EQ(tx->slots->FreeBlock(tx, c, kept), 1);
    EXPECT_EQ(shPoolGetStats(c->pool).blocks, before);
    EXPECT_EQ(tx->slots->FreeBlock(tx, c, block), 1);
    EXPECT_EQ(shPoolGetStats(c->pool).blocks, before - 1);
    EXPECT_EQ(tx->slots->Disconnect(tx, c, nullptr), 1);
}

TEST_F(TransactionIfaceTest, FactoryAndRelease) {
    EXPECT_EQ(LX_CreateTransactionFunctions(nullptr), 0);
    lvTransactionFunctions* other = nullptr;
    shAllocFailAfter(1);
    EXPECT_EQ(LX_CreateTransactionFunctions(&other), 0);
    shAllocFailAfter(0);
    EXPECT_EQ(other, nullptr);
    ASSERT_EQ(LX_CreateTransactionFunctions(&other), 1);
    const lvTransactionFunctionsSlots* slots = other->slots;
    EXPECT_EQ(slots->Release(other), 1);
    EXPECT_EQ(slots->Release(other), 1);  // stale: nothing happens
    EXPECT_EQ(slots->Release(nullptr), 1);
    lvConnection* c = nullptr;
    EXPECT_EQ(slots->Connect(other, &host, &c), 0);
    EXPECT_EQ(c, nullptr);
}

}  // namespace
