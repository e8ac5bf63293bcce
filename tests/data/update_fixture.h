// A retrieved report over an updatable table for the update tests: table
// t (id key, name, amount, day, at, price updatable; code read only) with
// three rows, the second one all null but its key.
#pragma once

#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include <functional>

#include "data/buffer.h"
#include "data/notify.h"
#include "data/items.h"
#include "data/table_data.h"
#include "host/run_database.h"
#include "core/instance.h"

inline constexpr const char16_t* kUpdateColumns =
    u"table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)\n"
    u" column=(type=char(20) name=name dbname=\"t.name\" update=yes)\n"
    u" column=(type=number name=amount dbname=\"t.amount\" update=yes)\n"
    u" column=(type=date name=day dbname=\"t.day\" update=yes)\n"
    u" column=(type=datetime name=at dbname=\"t.at\" update=yes)\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\" update=yes)\n"
    u" column=(type=char(10) name=code dbname=\"t.code\")\n"
    u" retrieve=\"SELECT id, name, amount, day, at, price, code FROM t ORDER BY id\"\n";

// The host side of the tests: every event with its words and texts, and the
// answer the test chooses per event code.
struct UpdateEvent {
    uint16_t code;
    intptr_t words[6];
    std::string text2;  // argument 2 as text (event 0x600, 0x100, 0x200)
    std::string text3;  // argument 3 as text (0x90f, 0x600, 0x100, 0x200)
};

struct UpdateHost {
    LXInstance* report = nullptr;
    std::vector<UpdateEvent> events;
    std::function<int(uint16_t code)> answer = [](uint16_t) { return 0; };

    std::vector<UpdateEvent> Of(uint16_t code) const {
        std::vector<UpdateEvent> out;
        for (const UpdateEvent& e : events) {
            if (e.code == code) out.push_back(e);
        }
        return out;
    }
};

inline UpdateHost* gUpdateHost = nullptr;

inline LRESULT UpdateHostCallback(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    UpdateHost* host = gUpdateHost;
    UpdateEvent e{uint16_t(wParam >> 16), {}, {}, {}};
    for (int i = 0; i < 6; ++i) e.words[i] = host->report->eventArgs.words[i];
    auto text = [](intptr_t word) {
        return word != 0 && word > 0x10000 ? text16::ToUtf8(reinterpret_cast<const char16_t*>(word)) : std::string();
    };
    bool textEvent = e.code == evDbError || e.code == evItemChanged || e.code == evItemError;
    if (textEvent) e.text2 = text(e.words[1]);
    if (textEvent || e.code == evSqlPreview) e.text3 = text(e.words[2]);
    host->events.push_back(e);
    SetActionCode(host->report, host->answer(e.code));
    return 0;
}

// Enables the events of the codes for the report.
inline void EnableEvents(LXInstance* report, std::initializer_list<uint16_t> codes) {
    uint32_t masks[3] = {};
    for (uint16_t code : codes) {
        EventEnable e = EventEnableOf(code);
        if (e.mask == 1 || e.mask == 2) masks[e.mask] |= e.bit;
    }
    SetEventMasks(report, masks[1], masks[2]);
}

class UpdateTest : public DbTest {
public:
    // Creates t, compiles the report (the table element's closing part and
    // anything after it given by the test) and retrieves.
    void Open(const std::u16string& tableTail = u" update=\"t\" updatewhere=0)\n", const std::u16string& head = u"",
              const std::u16string& objects = u"") {
        db = Connect(u"update.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, day DATE, at DATETIME,"
                 u" price DECIMAL(10,2), code TEXT)");
        Exec(db, u"INSERT INTO t VALUES (1, 'Anna', 12.5, '2024-02-29', '2024-02-29 10:30:00', 1234.5, 'A')");
        Exec(db, u"INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL)");
        Exec(db, u"INSERT INTO t VALUES (3, 'Cy', -4, '1999-12-31', '1999-12-31 23:59:59', 0.05, 'C')");
        std::u16string source = u"release 10;\n" + head + kUpdateColumns + tableTail + objects;
        report = RetrievedReport(source.c_str(), &host, db, 3);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        gUpdateHost = nullptr;
        DbTest::TearDown();
    }

    // The report connects to the test's database file itself (its own
    // connection and unit of work) instead of using the test's record.
    void UseOwnConnection() {
        SetTransObject(report, nullptr);
        std::string why;
        std::string target = "sqlite:" + text16::ToUtf8(Path(u"update.db"));
        ASSERT_TRUE(SetRunDatabase(report, target.c_str(), false, &why)) << why;
    }

    // Routes the report's events to hostEvents with the codes enabled.
    void Listen(std::initializer_list<uint16_t> codes) {
        hostEvents.report = report;
        gUpdateHost = &hostEvents;
        report->notifyCallback = UpdateHostCallback;
        EnableEvents(report, codes);
    }

    // The table's rows as text, one line a row, read straight from the database.
    std::vector<std::string> DatabaseRows(const char16_t* sql =
                                              u"SELECT id, name, amount, day, at, price, code FROM t ORDER BY id") {
        std::vector<std::string> rows;
        shDbPrepare(db, sql, 1);
        shDbDescribeResult(db, 0, nullptr);
        for (size_t i = 0; i < shListCount(db->resultColumns); ++i) {
            shResultColumn* c = Col(db, i);
            c->bindType = shDbTypeFixedText;
            c->bufferLength = 200;
        }
        shDbExecute(db, 0, sql);
        for (;;) {
            shDbFetch(db);
            if (db->status != 0) break;
            std::string line;
            for (size_t i = 0; i < shListCount(db->resultColumns); ++i) {
                shResultColumn* c = Col(db, i);
                if (i > 0) line += "|";
                line += shDbIndicator(*c) < 0 ? "null" : text16::ToUtf8(TextOf(c));
            }
            rows.push_back(line);
        }
        shDbCloseCursor(db);
        return rows;
    }

    // Sets an item of a primary row (1-based) from text, with change tracking.
    void Set(int32_t row, int column, const char16_t* text) {
        void* value = nullptr;
        ASSERT_EQ(NewItemFromText(report, column, text, &value), 0);
        ASSERT_EQ(table->primaryBuffer->SetItem(row - 1, column, value), 1);
    }
    // Appends a new row and sets its items (null texts stay null).
    void AppendNew(std::initializer_list<const char16_t*> texts) {
        LXDataBuffer* b = table->primaryBuffer;
        int32_t row = b->rowCount;
        ASSERT_EQ(b->PutItem(row, 1, nullptr), 1);
        SetRowStatusBit(table, b->rows[row], rowStatusNew, true);
        int column = 1;
        for (const char16_t* text : texts) {
            if (text != nullptr) Set(row + 1, column, text);
            ++column;
        }
    }

    LXHostContext host{};
    UpdateHost hostEvents;
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
};
