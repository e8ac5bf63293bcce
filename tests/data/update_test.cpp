// Update end to end over SQLite: edits, inserts and deletes written in
// their passes, committed, and found again by a new retrieve; a row changed
// underneath fails the run, rolls it back and leaves the report as it was.
#include "update_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "data/data_entries.h"
#include "data/data_services.h"
#include "data/db_context.h"
#include "data/filter_text.h"
#include "files/full_state_form.h"
#include "data/retrieve.h"
#include "data/row_delete.h"
#include "data/update.h"
#include "core/msgtext.h"
#include "platform/db/transaction.h"
#include "platform/shr/settings.h"

namespace {

// Every row of a buffer as text (items in their plain form) with its status.
std::vector<std::string> ReportRows(LXInstance* report, int buffer) {
    std::vector<std::string> rows;
    TableData* table = report->tableData;
    for (int32_t r = 1; r <= GetRowCount(table, buffer); ++r) {
        std::string line;
        for (int c = 1; c < table->slotCount; ++c) {
            char16_t* text = nullptr;
            int32_t length = 0;
            if (c > 1) line += "|";
            int isNull = 0;
            IsItemNull(report, buffer, r, c, 0, &isNull);
            if (isNull) {
                line += "null";
                continue;
            }
            GetItemString(report, buffer, r, c, &text, 0, 0, &length, report->pool, nullptr);
            line += text != nullptr ? text16::ToUtf8(text) : "?";
            if (text != nullptr) shPoolFree(report->pool, text);
        }
        line += " #" + std::to_string(GetRowStatus(report, buffer, r));
        rows.push_back(line);
    }
    return rows;
}

TEST_F(UpdateTest, EditInsertDeleteThenRetrieveAgain) {
    Open();
    Listen({evSqlPreview, evUpdateStart, evUpdateEnd, evDbError});
    Set(1, 2, u"O'Brien");
    Set(2, 3, u"7.25");
    AppendNew({u"4", u"Dee", nullptr, u"2020-01-02", nullptr, u"3.5", nullptr});
    ASSERT_EQ(DeleteRowAt(report, 3, 0), 1);
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0) << text16::ToUtf8(db->errorText);
    EXPECT_EQ(DatabaseRows(), (std::vector<std::string>{
                                  "1|O'Brien|12.5|2024-02-29|2024-02-29 10:30:00|1234.5|A",
                                  "2|null|7.25|null|null|null|null",
                                  "4|Dee|null|2020-01-02|null|3.5|null",
                              }));
    // Passes in order: the deleted row, then the changed and new rows in buffer order.
    std::vector<std::string> previews;
    for (const UpdateEvent& e : hostEvents.Of(evSqlPreview)) previews.push_back(e.text3);
    EXPECT_EQ(previews, (std::vector<std::string>{
                            "DELETE FROM \"t\" WHERE \"id\" = ? ",
                            "UPDATE \"t\" SET \"name\" = ? WHERE \"id\" = ? ",
                            "UPDATE \"t\" SET \"amount\" = ? WHERE \"id\" = ? ",
                            "INSERT INTO \"t\" ( \"id\", \"name\", \"amount\", \"day\", \"at\", \"price\" ) "
                            "VALUES ( ?, ?, ?, ?, ?, ? )",
                        }));
    auto end = hostEvents.Of(evUpdateEnd);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].words[0], 1);  // inserted
    EXPECT_EQ(end[0].words[1], 2);  // updated
    EXPECT_EQ(end[0].words[2], 1);  // deleted
    // The states are reset: nothing is pending any more.
    EXPECT_EQ(GetRowCount(table, bufferDelete), 0);
    for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(GetRowStatus(report, bufferPrimary, r), 0) << r;
    // A second update has nothing to write.
    hostEvents.events.clear();
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0);
    EXPECT_TRUE(hostEvents.Of(evSqlPreview).empty());
    // A new retrieve finds exactly the written rows.
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    EXPECT_EQ(ReportRows(report, bufferPrimary), (std::vector<std::string>{
                                                     "1|O'Brien|12.5|2/29/2024|2/29/2024 10:30:00 AM|1234.5|A #0",
                                                     "2|null|7.25|null|null|null|null #0",
                                                     "4|Dee|null|1/2/2020|null|3.5|null #0",
                                                 }));
}

// The row changed underneath between retrieve and update: the UPDATE finds
// no row, the run reports message 55 with message 88, rolls back what it
// had written (the delete of row 3) and leaves buffers and states as they
// were, so that the user can retry.
TEST_F(UpdateTest, RowChangedUnderneathRollsBackAndKeepsTheReport) {
    Open(u" update=\"t\" updatewhere=2)\n");
    UseOwnConnection();
    host.noUserPrompts = 1;
    Listen({evDbError, evUpdateEnd});
    ASSERT_EQ(DeleteRowAt(report, 3, 0), 1);
    Set(1, 2, u"Ann");
    Exec(db, u"UPDATE t SET name = 'Someone else' WHERE id = 1");
    std::vector<std::string> before = ReportRows(report, bufferPrimary);
    std::vector<std::string> deletedBefore = ReportRows(report, bufferDelete);
    ASSERT_EQ(UpdateEntry(report, 0, 0), -1);
    auto errors = hostEvents.Of(evDbError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text2,
              "Row changed between retrieve and update.\r\n\r\nNo changes made to database.\r\n\r\n"
              "UPDATE \"t\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? ");
    EXPECT_EQ(errors[0].text3, "UPDATE \"t\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? ");
    EXPECT_EQ(errors[0].words[3], 0);  // primary buffer
    EXPECT_EQ(errors[0].words[4], 1);  // row 1
    auto end = hostEvents.Of(evUpdateEnd);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].words[0] + end[0].words[1] + end[0].words[2], 0);
    // Nothing reached the database: the delete of row 3 was rolled back.
    EXPECT_EQ(DatabaseRows(), (std::vector<std::string>{
                                  "1|Someone else|12.5|2024-02-29|2024-02-29 10:30:00|1234.5|A",
                                  "2|null|null|null|null|null|null",
                                  "3|Cy|-4.0|1999-12-31|1999-12-31 23:59:59|0.05|C",
                              }));
    EXPECT_EQ(ReportRows(report, bufferPrimary), before);
    EXPECT_EQ(ReportRows(report, bufferDelete), deletedBefore);
    for (int code : {bufferPrimary, bufferDelete}) {
        LXDataBuffer* b = GetBuffer(table, code);
        for (int32_t i = 0; i < b->rowCount; ++i) {
            EXPECT_EQ(RowHeaderOf(b->rows[i])->status & rowStatusProcessed, 0);
        }
    }
    EXPECT_EQ(GetItemStatus(report, bufferPrimary, 1, 2), 1);
    // The retry fails the same way; with the key alone in the WHERE clause it goes through.
    ASSERT_EQ(UpdateEntry(report, 0, 0), -1);
    table->updateWhere = 0;
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0);
    EXPECT_EQ(DatabaseRows(), (std::vector<std::string>{
                                  "1|Ann|12.5|2024-02-29|2024-02-29 10:30:00|1234.5|A",
                                  "2|null|null|null|null|null|null",
                              }));
}

// A report loaded from another's full state carries every pending change
// (edited, new, deleted and filtered rows with their originals): its
// Update writes exactly what the first report's would have written.
TEST_F(UpdateTest, AReportLoadedFromTheFullStateWritesWhatTheFirstWouldHave) {
    Open(u" update=\"t\" updatewhere=2)\n");
    Set(1, 2, u"O'Brien");
    Set(1, 3, u"123456789.12345679");
    Set(3, 5, u"2024-02-29 13:45:59.123456");
    AppendNew({u"4", u"Dee", nullptr, u"2020-01-02", nullptr, u"3.5", nullptr});
    ASSERT_EQ(DeleteRowAt(report, 2, 0), 1);
    ASSERT_GE(SetFilterText(report, u"id <> 3"), 0);
    ASSERT_GE(ApplyFilter(report, 0, 0), 0);
    ASSERT_EQ(GetRowCount(table, bufferFilter), 1);
    std::vector<uint8_t> state = GetFullState(report);
    ASSERT_FALSE(state.empty());
    LXInstance* loaded = nullptr;
    ASSERT_EQ(LoadFullState(nullptr, state.data(), state.size(), &host, &loaded), fullStateOther);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(SetTransObjectEntry(loaded, db), 1);
    // The update of each report against the same starting rows.
    auto update = [&](LXInstance* which) {
        Exec(db, u"DELETE FROM t");
        Exec(db, u"INSERT INTO t VALUES (1, 'Anna', 12.5, '2024-02-29', '2024-02-29 10:30:00', 1234.5, 'A')");
        Exec(db, u"INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL)");
        Exec(db, u"INSERT INTO t VALUES (3, 'Cy', -4, '1999-12-31', '1999-12-31 23:59:59', 0.05, 'C')");
        hostEvents = UpdateHost{};
        hostEvents.report = which;
        gUpdateHost = &hostEvents;
        which->notifyCallback = UpdateHostCallback;
        EnableEvents(which, {evSqlPreview});
        EXPECT_EQ(UpdateEntry(which, 0, 0), 0) << text16::ToUtf8(db->errorText);
        std::vector<std::string> written;
        for (const UpdateEvent& e : hostEvents.Of(evSqlPreview)) written.push_back(e.text3);
        for (const std::string& row : DatabaseRows(u"SELECT id, name, printf('%.17g', amount), day, at, price, code"
                                                   u" FROM t ORDER BY id")) {
            written.push_back(row);
        }
        return written;
    };
    std::vector<std::string> fromLoaded = update(loaded);
    std::vector<std::string> fromFirst = update(report);
    EXPECT_EQ(fromLoaded, fromFirst);
    EXPECT_NE(std::find(fromFirst.begin(), fromFirst.end(), "DELETE FROM \"t\" WHERE \"id\" = ? "), fromFirst.end());
    EXPECT_NE(std::find(fromFirst.begin(), fromFirst.end(),
                        "3|Cy|-4|1999-12-31|2024-02-29 13:45:59.123456|0.05|C"),
              fromFirst.end());
    lxDestroyInstance(loaded);
}

// The SQL preview: answer 2 skips each statement (the run succeeds and
// the states are reset), answer 1 stops the run (rolled back, message 55).
TEST_F(UpdateTest, PreviewAnswers) {
    Open();
    UseOwnConnection();
    host.noUserPrompts = 1;
    Listen({evSqlPreview, evDbError});
    Set(1, 2, u"Ann");
    ASSERT_EQ(DeleteRowAt(report, 3, 0), 1);
    hostEvents.answer = [](uint16_t code) { return code == evSqlPreview ? 1 : 0; };
    ASSERT_EQ(UpdateEntry(report, 0, 0), -1);
    EXPECT_EQ(hostEvents.Of(evSqlPreview).size(), 1u);
    ASSERT_EQ(hostEvents.Of(evDbError).size(), 1u);
    EXPECT_EQ(hostEvents.Of(evDbError)[0].text2.find("The host stopped the update.\r\n\r\nNo changes made to database."),
              0u);
    EXPECT_EQ(DatabaseRows().size(), 3u);
    hostEvents.answer = [](uint16_t code) { return code == evSqlPreview ? 2 : 0; };
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0);
    EXPECT_EQ(DatabaseRows()[0], "1|Anna|12.5|2024-02-29|2024-02-29 10:30:00|1234.5|A");
    EXPECT_EQ(DatabaseRows().size(), 3u);
    EXPECT_EQ(GetRowStatus(report, bufferPrimary, 1), 0);
    EXPECT_EQ(GetRowCount(table, bufferDelete), 0);
}

// Update-start answered non-zero cancels before anything happens.
TEST_F(UpdateTest, UpdateStartVeto) {
    Open();
    Listen({evUpdateStart, evSqlPreview});
    Set(1, 2, u"Ann");
    hostEvents.answer = [](uint16_t) { return 1; };
    EXPECT_EQ(UpdateEntry(report, 0, 0), -9);
    EXPECT_TRUE(hostEvents.Of(evSqlPreview).empty());
    EXPECT_EQ(GetRowStatus(report, bufferPrimary, 1), 1);
}

// Deletes in where mode 2 have texts that depend on the row (which columns
// were changed before the delete): each row runs its own text with its own
// values, never the previous row's prepared statement.
TEST_F(UpdateTest, DeletesWithDifferentTextsHitTheirOwnRows) {
    Open(u" update=\"t\" updatewhere=2)\n");
    Listen({evSqlPreview});
    Set(1, 2, u"x");
    Set(3, 3, u"1");
    ASSERT_EQ(DeleteRowAt(report, 3, 0), 1);
    ASSERT_EQ(DeleteRowAt(report, 1, 0), 1);
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0) << text16::ToUtf8(db->errorText);
    EXPECT_EQ(DatabaseRows(), (std::vector<std::string>{"2|null|null|null|null|null|null"}));
    std::vector<std::string> previews;
    for (const UpdateEvent& e : hostEvents.Of(evSqlPreview)) previews.push_back(e.text3);
    EXPECT_EQ(previews, (std::vector<std::string>{
                            "DELETE FROM \"t\" WHERE \"id\" = ? AND \"amount\" = ? ",
                            "DELETE FROM \"t\" WHERE \"id\" = ? AND \"name\" = ? ",
                        }));
}

// Consecutive inserts reuse one prepared statement with each row's values.
TEST_F(UpdateTest, ConsecutiveInsertsEachWriteTheirRow) {
    Open();
    AppendNew({u"10", u"a", nullptr, nullptr, nullptr, nullptr, nullptr});
    AppendNew({u"11", nullptr, u"2", nullptr, nullptr, nullptr, nullptr});
    AppendNew({u"12", u"c", u"3", nullptr, nullptr, u"0.5", nullptr});
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0) << text16::ToUtf8(db->errorText);
    EXPECT_EQ(DatabaseRows(u"SELECT id, name, amount, price FROM t WHERE id >= 10 ORDER BY id"),
              (std::vector<std::string>{"10|a|null|null", "11|null|2.0|null", "12|c|3.0|0.5"}));
}

// A new row without its key gets the value the database gave it.
TEST_F(UpdateTest, IdentityReadBack) {
    Open();
    table->columns[1].flags |= colFlagIdentity;
    AppendNew({nullptr, u"New", nullptr, nullptr, nullptr, nullptr, nullptr});
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0) << text16::ToUtf8(db->errorText);
    double value = 0;
    ASSERT_EQ(GetItemTyped(report, bufferPrimary, 2, 4, 1, &value, 0), 0);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(DatabaseRows(u"SELECT id, name FROM t WHERE name = 'New'"), (std::vector<std::string>{"4|New"}));
}

// A read-back of a run that fails afterwards is taken back with the run.
TEST_F(UpdateTest, ReadBackOfAFailedRunIsTakenBack) {
    Open(u" update=\"t\" updatewhere=2)\n");
    UseOwnConnection();
    host.noUserPrompts = 1;
    table->columns[1].flags |= colFlagIdentity;
    AppendNew({nullptr, u"New", nullptr, nullptr, nullptr, nullptr, nullptr});
    // The new row first, then a row that changed underneath.
    LXDataBuffer* b = table->primaryBuffer;
    std::rotate(b->rows, b->rows + 3, b->rows + 4);
    Set(2, 2, u"Ann");
    Exec(db, u"UPDATE t SET name = 'Someone else' WHERE id = 1");
    ASSERT_EQ(UpdateEntry(report, 0, 0), -1);
    int isNull = 0;
    ASSERT_EQ(IsItemNull(report, bufferPrimary, 1, 1, 0, &isNull), 0);
    EXPECT_EQ(isNull, 1);
    EXPECT_EQ(GetRowStatus(report, bufferPrimary, 1), 3);  // still new and modified
    EXPECT_EQ(DatabaseRows().size(), 3u);
}

// A table without key columns never sends a DELETE or UPDATE: it would
// change every row.
TEST_F(UpdateTest, NoKeyColumnsRefusesToWrite) {
    Open();
    host.noUserPrompts = 1;
    Listen({evDbError});
    table->keyCount = 0;
    Set(1, 2, u"Everyone");
    ASSERT_EQ(UpdateEntry(report, 0, 0), -1);
    ASSERT_EQ(hostEvents.Of(evDbError).size(), 1u);
    EXPECT_EQ(hostEvents.Of(evDbError)[0].text2.find("The update table has no key columns"), 0u);
    EXPECT_EQ(DatabaseRows()[1], "2|null|null|null|null|null|null");
}

// The stored-procedure form: an update table "Stored Procedure" without
// an insert method fails the first insert with message 112; a method that
// names a procedure goes to the database layer, which has none (SQLite),
// after the SQL preview showed the call.
TEST_F(UpdateTest, StoredProcedureForm) {
    Open(u" update=\"Stored Procedure\" updatewhere=0)\n");
    host.noUserPrompts = 1;
    Listen({evDbError, evSqlPreview});
    AppendNew({u"5", u"P", nullptr, nullptr, nullptr, nullptr, nullptr});
    ASSERT_EQ(UpdateEntry(report, 0, 0), -1);
    auto errors = hostEvents.Of(evDbError);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].words[0], -5);
    EXPECT_EQ(errors[0].text2, "Message 112 not in resource file.");
    EXPECT_EQ(errors[1].text2.find("Message 112 not in resource file.\r\n\r\nNo changes made to database."), 0u);
}

// While the SQL preview of a statement runs, the host reads the row and
// buffer it is about (the deleted row in the delete buffer, then the changed
// row) and may replace the text; outside the notification there is neither.
TEST_F(UpdateTest, PreviewTellsTheRowAndBufferOfItsStatement) {
    Open();
    Listen({evSqlPreview});
    Set(1, 2, u"Ada");
    ASSERT_EQ(DeleteRowAt(report, 3, 0), 1);
    std::vector<std::pair<int32_t, int32_t>> seen;
    hostEvents.answer = [&](uint16_t code) {
        if (code == evSqlPreview) {
            seen.push_back({GetSqlPreviewRow(report), GetSqlPreviewBuffer(report)});
            EXPECT_EQ(SetSqlPreviewEntry(report, GetSqlPreview(report)), 0);
        }
        return 0;
    };
    ASSERT_EQ(UpdateEntry(report, 0, 0), 0) << text16::ToUtf8(db->errorText);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{1, bufferDelete}, {1, bufferPrimary}}));
    EXPECT_EQ(GetSqlPreviewRow(report), -5);
    EXPECT_EQ(GetSqlPreviewBuffer(report), -5);
    EXPECT_EQ(SetSqlPreviewEntry(report, u"SELECT 1"), -5);
    EXPECT_EQ(GetSqlPreview(report), nullptr);
}

}  // namespace

namespace {

// Points the settings at an ini text for the time of a test.
class SettingsFile {
public:
    SettingsFile(const std::string& path, const std::string& text) {
        const char* old = std::getenv("LORVANTINE_INI");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        std::ofstream(path, std::ios::binary) << text;
        setenv("LORVANTINE_INI", path.c_str(), 1);
        shSettingsReload();
    }
    ~SettingsFile() {
        if (hadOld_) setenv("LORVANTINE_INI", old_.c_str(), 1);
        else unsetenv("LORVANTINE_INI");
        shSettingsReload();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

// Another connection holds a lock on the file for a while: a write lock
// (its own unit of work that wrote), or a read lock that keeps the update
// from committing.
class LockHolder {
public:
    LockHolder(shTransaction* t, bool write, int milliseconds) : t_(t) {
        shDbBeginWork(t);
        const char16_t* sql = write ? u"UPDATE t SET code = 'held' WHERE id = 3" : u"SELECT count(*) FROM t";
        shDbPrepare(t, sql, 1);
        shDbExecute(t, 0, sql);
        shDbCloseCursor(t);
        thread_ = std::thread([t, milliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            shDbRollback(t);
        });
    }
    ~LockHolder() { thread_.join(); }

private:
    shTransaction* t_;
    std::thread thread_;
};

// A lock held a little longer than the old fixed wait: the update waits for
// it (a few seconds by default) and goes through.
TEST_F(UpdateTest, UpdateWaitsForAShortLockOfAnotherConnection) {
    Open(u" update=\"t\" updatewhere=1)\n");
    UseOwnConnection();
    host.noUserPrompts = 1;
    Set(1, 2, u"Ann");
    shTransaction* other = Connect(u"update.db", u"");
    ASSERT_EQ(other->status, 0) << Error(other);
    {
        LockHolder lock(other, true, 2500);
        EXPECT_EQ(UpdateEntry(report, 0, 0), 0);
    }
    EXPECT_EQ(DatabaseRows()[0], "1|Ann|12.5|2024-02-29|2024-02-29 10:30:00|1234.5|A");
}

// When the wait the settings allow runs out, the update fails with the
// database's "locked" message and nothing of it stays in the database; the
// report keeps its changes for another try.
TEST_F(UpdateTest, ALockLongerThanTheSettingsWaitRollsTheUpdateBack) {
    SettingsFile settings(text16::ToUtf8(Path(u"lv.ini")), "[Database]\nSQLiteBusyTimeout=100\n");
    Open(u" update=\"t\" updatewhere=1)\n");
    UseOwnConnection();
    host.noUserPrompts = 1;
    Listen({evDbError});
    Set(1, 2, u"Ann");
    Set(3, 2, u"Cyd");
    std::vector<std::string> before = DatabaseRows();
    shTransaction* other = Connect(u"update.db", u"");
    ASSERT_EQ(other->status, 0) << Error(other);
    for (bool write : {true, false}) {
        SCOPED_TRACE(write ? "write lock" : "read lock");
        hostEvents.events.clear();
        {
            LockHolder lock(other, write, 600);
            EXPECT_EQ(UpdateEntry(report, 0, 0), -1);
        }
        ASSERT_EQ(hostEvents.Of(evDbError).size(), 1u);
        EXPECT_NE(hostEvents.Of(evDbError)[0].text2.find("locked"), std::string::npos)
            << hostEvents.Of(evDbError)[0].text2;
        EXPECT_EQ(DatabaseRows(), before);
        EXPECT_EQ(GetRowStatus(report, bufferPrimary, 1), 1);
        EXPECT_EQ(GetRowStatus(report, bufferPrimary, 3), 1);
    }
    // Once the lock is gone the same changes go through.
    EXPECT_EQ(UpdateEntry(report, 0, 0), 0);
    EXPECT_EQ(DatabaseRows()[2], "3|Cyd|-4.0|1999-12-31|1999-12-31 23:59:59|0.05|C");
}

}  // namespace
