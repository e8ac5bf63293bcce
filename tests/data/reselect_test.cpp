// Reselect over SQLite: a row changed by another connection after the
// retrieve is read again by its key (bound, never spliced into the text),
// its values land in the right columns and the row is no longer modified;
// a row deleted meanwhile is reported once and the row keeps its values.
#include "update_fixture.h"

#include "data/reselect.h"
#include "platform/db/transaction.h"

namespace {

// A primary row's items as text (the plain form), "null" for null items.
std::string RowText(LXInstance* report, int32_t row) {
    std::string line;
    TableData* table = report->tableData;
    for (int c = 1; c < table->slotCount; ++c) {
        if (c > 1) line += "|";
        int isNull = 0;
        IsItemNull(report, bufferPrimary, row, c, 0, &isNull);
        if (isNull) {
            line += "null";
            continue;
        }
        char16_t* text = nullptr;
        int32_t length = 0;
        GetItemString(report, bufferPrimary, row, c, &text, 0, 0, &length, report->pool, nullptr);
        line += text != nullptr ? text16::ToUtf8(text) : "?";
        if (text != nullptr) shPoolFree(report->pool, text);
    }
    return line;
}

class ReselectTest : public UpdateTest {
public:
    // A second connection to the report's database: another user.
    shTransaction* Other() {
        shTransaction* other = Connect(u"update.db");
        EXPECT_EQ(other->status, 0) << Error(other);
        return other;
    }
};

TEST_F(ReselectTest, ReadsTheRowChangedByAnotherConnection) {
    Open();
    Listen({evSqlPreview, evDbError});
    Set(3, 2, u"Local");  // a pending edit the reselect discards
    Set(3, 3, u"99");
    ASSERT_TRUE(RowHasOriginals(table->primaryBuffer->rows[2]));
    Exec(Other(), u"UPDATE t SET name = 'It''s new', amount = 7.5, day = '2001-02-03', price = 9.99, code = 'Z'"
                  u" WHERE id = 3");
    ASSERT_EQ(ReselectRowEntry(report, 3), 1) << text16::ToUtf8(db->errorText);
    // Every updatable column in its place; the read-only column stays.
    EXPECT_EQ(RowText(report, 3), "3|It's new|7.5|2/3/2001|12/31/1999 11:59:59 PM|9.99|C");
    EXPECT_EQ(GetRowStatus(report, bufferPrimary, 3), 0);
    EXPECT_FALSE(RowHasOriginals(table->primaryBuffer->rows[2]));
    // The other rows are untouched.
    EXPECT_EQ(RowText(report, 1), "1|Anna|12.5|2/29/2024|2/29/2024 10:30:00 AM|1234.5|A");
    auto previews = hostEvents.Of(evSqlPreview);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].text3,
              "SELECT \"id\", \"name\", \"amount\", \"day\", \"at\", \"price\" FROM \"t\" WHERE \"id\" = ?");
    EXPECT_EQ(previews[0].words[0], 2);  // reselect
    EXPECT_EQ(previews[0].words[1], 1);  // select
    EXPECT_EQ(previews[0].words[4], 3);  // the row
    EXPECT_TRUE(hostEvents.Of(evDbError).empty());
}

// The key of a changed key column is looked up by its original value.
TEST_F(ReselectTest, FindsTheRowByTheOriginalKey) {
    Open();
    Set(1, 1, u"10");
    Set(1, 2, u"Changed");
    ASSERT_EQ(ReselectRowEntry(report, 1), 1) << text16::ToUtf8(db->errorText);
    EXPECT_EQ(RowText(report, 1), "1|Anna|12.5|2/29/2024|2/29/2024 10:30:00 AM|1234.5|A");
    EXPECT_EQ(GetRowStatus(report, bufferPrimary, 1), 0);
}

TEST_F(ReselectTest, RowDeletedMeanwhileIsReportedAndKept) {
    Open();
    Listen({evSqlPreview, evDbError});
    host.noUserPrompts = 1;
    Set(1, 2, u"Mine");
    Exec(Other(), u"DELETE FROM t WHERE id = 1");
    EXPECT_EQ(ReselectRowEntry(report, 1), -1);
    auto errors = hostEvents.Of(evDbError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text2, "Select error: Row changed between retrieve and reselect.");
    EXPECT_EQ(RowText(report, 1), "1|Mine|12.5|2/29/2024|2/29/2024 10:30:00 AM|1234.5|A");
    EXPECT_EQ(GetRowStatus(report, bufferPrimary, 1), 1);
}

// A key whose value is null is matched with IS NULL and the next term
// follows after AND; the null key binds nothing.
TEST_F(ReselectTest, NullKeyGivesIsNull) {
    Open();
    Listen({evSqlPreview});
    uint16_t* saved = table->keyColumns;
    uint16_t savedCount = table->keyCount;
    uint16_t keys[] = {2, 1};  // name (null in row 2), then id
    table->keyColumns = keys;
    table->keyCount = 2;
    Exec(Other(), u"UPDATE t SET amount = 1.25 WHERE id = 2");
    int rc = ReselectRowEntry(report, 2);
    table->keyColumns = saved;
    table->keyCount = savedCount;
    ASSERT_EQ(rc, 1) << text16::ToUtf8(db->errorText);
    ASSERT_EQ(hostEvents.Of(evSqlPreview).size(), 1u);
    std::string text = hostEvents.Of(evSqlPreview)[0].text3;
    EXPECT_EQ(text.substr(text.find(" WHERE ")), " WHERE \"name\" IS NULL AND \"id\" = ?");
    EXPECT_EQ(RowText(report, 2), "2|null|1.25|null|null|null|null");
}

// Bad rows and reports that do not read a table change nothing and ask the
// database nothing.
TEST_F(ReselectTest, RefusesBadRowsAndReportsWithoutUpdateTable) {
    Open();
    Listen({evSqlPreview, evDbError});
    EXPECT_EQ(ReselectRowEntry(report, 0), -1);
    EXPECT_EQ(ReselectRowEntry(report, 4), -1);
    char16_t* updateTable = table->updateTable;
    table->updateTable = nullptr;
    EXPECT_EQ(ReselectRowEntry(report, 1), -1);
    table->updateTable = updateTable;
    EXPECT_TRUE(hostEvents.events.empty());
}

}  // namespace
