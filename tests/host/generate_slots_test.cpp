// The external interface's slots of the source generator: report source for
// a select that a connection describes, or for a result set the host
// describes, handed back in the connection's pool.
#include <gtest/gtest.h>

#include <string>

#include "data/table_data.h"
#include "definition/syntax_fixture.h"
#include "lorvantine.h"
#include "lorvantine_interfaces.h"
#include "platform/com/live.h"
#include "platform/db/db_fixture.h"
#include "platform/shr/pool.h"

namespace {

std::string U8(const char16_t* s) {
    return s != nullptr ? text16::ToUtf8(s) : "(null)";
}

class GenerateSlots : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"generate.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), day DATE)");
        ComRegisterLive(ComLiveKind::connection, db);  // as the transaction interface hands it out
        ext = CreateExternalFunctions();
        ASSERT_NE(ext, nullptr);
    }
    void TearDown() override {
        ext->slots->Release(ext);
        ComUnregisterLive(ComLiveKind::connection, db);
        DbTest::TearDown();
    }
    intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }

    shTransaction* db = nullptr;
    lvExternalFunctions* ext = nullptr;
};

TEST_F(GenerateSlots, FromASelect) {
    const lvExternalFunctionsSlots& s = *ext->slots;
    const lvSelectArgument items[] = {{u"since", 7}};
    const lvSelectArgumentList arguments{1, items};
    char16_t* error = nullptr;
    char16_t* text = nullptr;
    EXPECT_EQ(s.SyntaxFromSQLWithErrorBuffer(ext, db, P(u"SELECT id, name FROM t WHERE day > :since"), P(&arguments),
                                             0, &error, &text),
              1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(U8(error), "");
    std::u16string source = text;
    EXPECT_NE(source.find(u"\tupdate=\"t\" updatewhere=1\r\narguments=((\"since\", date)))"), std::u16string::npos);
    EXPECT_TRUE(Compiled(source).ok());
    // Both blocks go back.
    size_t blocks = shPoolGetStats(db->pool).blocks;
    EXPECT_EQ(s.HeapFree(ext, db, text), 1);
    EXPECT_EQ(s.HeapFree(ext, db, error), 1);
    EXPECT_EQ(shPoolGetStats(db->pool).blocks, blocks - 2);

    // A statement the database refuses: no text, the message in the buffer.
    EXPECT_EQ(s.SyntaxFromSQLWithErrorBuffer(ext, db, P(u"SELECT nope FROM t"), 0, 0, &error, &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(U8(error), "no such column: nope\n\nSELECT nope FROM t");
    s.HeapFree(ext, db, error);

    // The caller's buffer: a style string that does not parse still gives a
    // text.
    char16_t buffer[256] = {u'x'};
    EXPECT_EQ(s.SyntaxFromSQL(ext, P(db), 0, P(db), P(u"SELECT name FROM t"), 0, P(u"style(type=pivot)"), P(buffer),
                              &text),
              1);
    EXPECT_EQ(U8(buffer), "Style string 'style(type=pivot)' is not valid.");
    s.HeapFree(ext, db, text);
    // A connection the interface never handed out is not used.
    EXPECT_EQ(s.SyntaxFromSQL(ext, P(db), 0, 12345, P(u"SELECT name FROM t"), 0, 0, 0, &text), 0);
    EXPECT_EQ(text, nullptr);
}

TEST_F(GenerateSlots, FromADescription) {
    const lvExternalFunctionsSlots& s = *ext->slots;
    const lvDescriptionEntry entries[] = {
        {u"Order \"No\"", nullptr, 12, 4, 0, 0, nullptr, nullptr, 1},
        {u"amount", u"a", 10, 12, 2, 0, u"Amount ~EUR", nullptr, 0},
        {u"twice", nullptr, 2, 8, 0, 0, nullptr, u"amount * 2", 0},
    };
    const lvResultSetDescription description{3, entries};
    char16_t buffer[256] = {};
    char16_t* text = nullptr;
    EXPECT_EQ(s.SyntaxFromDescription(ext, P(db), 0, P(&description), P(u"SELECT no, amount FROM orders"), 0, 0,
                                      P(buffer), &text),
              1);
    ASSERT_NE(text, nullptr);
    Compiled report(text);
    ASSERT_TRUE(report.ok()) << report.Error() << "\n" << U8(text);
    EXPECT_EQ(U8(report.instance->tableData->columns[1].dbName), "Order \"No\"");
    EXPECT_EQ(U8(report.instance->tableData->columns[1].name), "order__no_");
    s.HeapFree(ext, db, text);
}

}  // namespace
