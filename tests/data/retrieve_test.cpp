// Retrieve end to end from a real SQLite file: values of every column type,
// the retrieve events and their answers, cancel, retrieve as needed and the
// database errors.
#include <algorithm>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"
#include "select_fixture.h"

#include "data/data_services.h"
#include "data/db_context.h"
#include "data/filter_text.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/row_text.h"
#include "data/sort_spec.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/winconst.h"

namespace {

struct Seen {
    uint16_t code;
    intptr_t word1;
    std::u16string text;  // text argument (0x600: word 2; 0x90f: word 3)
};

// The host: records each event and answers from a table.
struct Host {
    std::vector<Seen> events;
    int32_t answers[0x1000] = {};
    int cancelAfterRows = 0;  // CancelRetrieve from the row event at this row count
    const char16_t* replacement = nullptr;  // new statement for the SQL preview
    int quitAtRow = 0;  // posts WM_QUIT from the row event at this row count
    bool destroyOnRow = false;  // the host destroys the report in the row event
};
Host* gHost = nullptr;
LXInstance* gReport = nullptr;

LRESULT OnEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    uint16_t code = uint16_t(wParam >> 16);
    LXEventArgs& a = gReport->eventArgs;
    Seen s{code, a.words[0], u""};
    if (code == evDbError && a.words[1] != 0) s.text = reinterpret_cast<const char16_t*>(a.words[1]);
    if (code == evSqlPreview && a.words[2] != 0) s.text = reinterpret_cast<const char16_t*>(a.words[2]);
    gHost->events.push_back(s);
    if (code == evSqlPreview && gHost->replacement != nullptr) SetSqlPreview(gReport, gHost->replacement);
    if (code == evRetrieveRow && gHost->cancelAfterRows > 0 && a.words[0] >= gHost->cancelAfterRows) {
        CancelRetrieve(gReport);
    }
    if (code == evRetrieveRow && gHost->destroyOnRow) {
        DestroyRuntime(gReport);
        gReport = nullptr;
        return 0;
    }
    if (code == evRetrieveRow && gHost->quitAtRow > 0 && a.words[0] == gHost->quitAtRow) PostQuitMessage(3);
    SetActionCode(gReport, gHost->answers[code]);
    return 0;
}

class RetrieveTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        lvResetUi();
        db = Connect(u"sample.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE items (id INTEGER, name TEXT, price DECIMAL(10,2), weight REAL, born DATE, "
                 u"seen DATETIME, at TIME, data BLOB)");
        Exec(db, u"INSERT INTO items VALUES (1, 'apple', 1.25, 0.5, '2024-02-29', '2024-03-01 13:05:09', "
                 u"'08:30:00', x'00FF10')");
        Exec(db, u"INSERT INTO items VALUES (2, 'pear''s', 1234.5, -2, '1999-12-31', '2000-01-01 00:00:00', "
                 u"'23:59:59', x'')");
        Exec(db, u"INSERT INTO items VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        // Columns: id long, name string, price decimal(2), weight number,
        // born date, seen datetime, at time, data binaryhex string.
        report = MakeReport({{itemLong}, {itemString}, {itemDecimal}, {itemNumber}, {itemDate}, {itemDateTime},
                             {itemTime}, {itemString}});
        Table(report)->columns[3].decimals = 2;
        Table(report)->columns[8].flags |= colFlagBinaryHex;
        SetSelect(report, {}, u"SELECT id, name, price, weight, born, seen, at, data FROM items ORDER BY id");
        gHost = &host;
        gReport = report;
        report->notifyCallback = OnEvent;
        SetEventMasks(report, 0xFFFFFFFFu, 0xFFFFFFFFu);
        SetTransObject(report, db);
    }
    void TearDown() override {
        if (gReport != nullptr) DestroyRuntime(report);
        gReport = nullptr;
        DbTest::TearDown();
    }
    std::string Text(int row, int column, int buffer = 0) {
        return text16::ToUtf8(GetItemDisplayText(report, buffer, row - 1, column));
    }
    bool IsNull(int row, int column) {
        int out = -1;
        EXPECT_EQ(IsItemNull(report, 0, row, column, 0, &out), 0);
        return out == 1;
    }
    std::vector<uint16_t> Codes() const {
        std::vector<uint16_t> c;
        for (auto& e : host.events) c.push_back(e.code);
        return c;
    }

    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    Host host;
};

TEST_F(RetrieveTest, EveryColumnTypeIncludingNull) {
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    int32_t id = 0;
    double d = 0;
    ASSERT_EQ(GetItemTyped(report, 0, 2, 2, 1, &d, 0), 0);
    EXPECT_EQ(d, 2);
    void* v = Table(report)->primaryBuffer->GetItem(0, 1);
    std::memcpy(&id, v, 4);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Text(1, 2), "apple");
    EXPECT_EQ(Text(2, 2), "pear's");
    shDecimal price;
    ASSERT_EQ(GetItemTyped(report, 0, 10, 2, 3, &price, 0), 0);
    char16_t buf[40];
    shDecimalToText(price, buf, 40);
    EXPECT_EQ(text16::ToUtf8(buf), "1234.5");
    ASSERT_EQ(GetItemTyped(report, 0, 2, 1, 4, &d, 0), 0);
    EXPECT_EQ(d, 0.5);
    shDateTime dt;
    ASSERT_EQ(GetItemTyped(report, 0, 3, 1, 5, &dt, 0), 0);
    EXPECT_EQ(dt.year + 1900, 2024);
    EXPECT_EQ(dt.month, 1);
    EXPECT_EQ(dt.day, 29);
    EXPECT_EQ(text16::ToUtf8(GetItemRawText(report, 0, 5)), "2024-02-29");
    EXPECT_EQ(text16::ToUtf8(GetItemRawText(report, 0, 6)), "2024-03-01 13:05:09:000000");
    EXPECT_EQ(text16::ToUtf8(GetItemRawText(report, 0, 7)), "08:30:00:000000");
    EXPECT_EQ(Text(1, 8), "0x00FF10");
    EXPECT_EQ(Text(2, 8), "");
    EXPECT_FALSE(IsNull(2, 8));  // an empty blob is not null
    for (int c = 2; c <= 8; ++c) EXPECT_TRUE(IsNull(3, c)) << c;
    EXPECT_FALSE(IsNull(3, 1));
    // Retrieved rows are not modified.
    EXPECT_EQ(GetRowStatus(report, 0, 1), 0);
}

// Texts whose characters all fit in a byte are kept narrow in the row's
// block; every way of reading them gives back the text as it was fetched,
// beside texts that do not fit, through sort, filter, the row's line, a
// change with its original, the disk store and back, and a row copy.
TEST_F(RetrieveTest, TextsKeptNarrowReadAsTheyWere) {
    const std::u16string longText(300, u'\u00e9');  // longer than a line's own room
    struct Word {
        int id;
        std::u16string text;  // empty with null: a null value
        bool null;
        bool narrow;
    } words[] = {
        {1, u"pear", false, true},
        {2, u"caf\u00e9 \u00ff\u00a0x", false, true},
        {3, u"\u20acuro", false, false},
        {4, u"\u4e2d\u6587", false, false},
        {5, u"", false, true},
        {6, u"", true, false},
        {7, longText, false, true},
        {8, u"apple\ttab", false, true},
    };
    Exec(db, u"CREATE TABLE words (id INTEGER, word TEXT)");
    for (const Word& w : words) {
        std::u16string sql = u"INSERT INTO words VALUES (" + text16::FromUtf8(std::to_string(w.id)) + u", " +
                             (w.null ? u"NULL" : u"'" + w.text + u"'") + u")";
        Exec(db, sql.c_str());
    }
    const char16_t* source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        u"table(column=(type=long name=id dbname=\"words.id\")\n"
        u" column=(type=char(400) name=word dbname=\"words.word\")\n"
        u" retrieve=\"SELECT id, word FROM words ORDER BY id\")\n"
        u"column(band=detail id=2 x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n";
    LXHostContext context{1};
    LXInstance* r = RetrievedReport(source, &context, db, 8);
    ASSERT_NE(r, nullptr);
    LXDataBuffer* b = Table(r)->primaryBuffer;
    auto textOf = [&](int32_t row, int original = 0) {
        char16_t* text = nullptr;
        int32_t length = 0;
        int got = GetItemString(r, 0, row, 2, &text, original, 0, &length, r->pool, nullptr);
        return got == -6 ? std::u16string(u"(null)") : std::u16string(text != nullptr ? text : u"(none)");
    };
    auto expected = [&](const Word& w) { return w.null ? std::u16string(u"(null)") : w.text; };
    for (const Word& w : words) {
        SCOPED_TRACE(w.id);
        EXPECT_EQ(SlotIsNarrow(b->rows[w.id - 1][2]), w.narrow);
        EXPECT_EQ(textOf(w.id), expected(w));
    }
    // The row's line (as run writes it).
    RowTextWriter writer(r);
    std::string line;
    writer.AppendRow(1, &line);
    EXPECT_EQ(line, "2\tcaf\xc3\xa9 \xc3\xbf\xc2\xa0x\n");
    line.clear();
    writer.AppendRow(6, &line);
    EXPECT_EQ(line.size(), 2 + 600u + 1);
    auto ids = [&] {
        std::vector<int32_t> out;
        for (int32_t row = 1; row <= GetRowCount(Table(r), bufferPrimary); ++row) {
            double v = 0;
            EXPECT_EQ(GetItemTyped(r, 0, 2, row, 1, &v, 0), 0);
            out.push_back(int32_t(v));
        }
        return out;
    };
    // Sorted by the text in place, and by an expression over it: the order
    // the collation gives the texts as fetched (nulls first).
    for (bool upper : {false, true}) {
        std::vector<const Word*> order;
        for (const Word& w : words) order.push_back(&w);
        std::stable_sort(order.begin(), order.end(), [&](const Word* a, const Word* c) {
            if (a->null || c->null) return a->null && !c->null;
            return upper ? text16::Collate(text16::ToUpper(a->text), text16::ToUpper(c->text)) < 0
                         : text16::Collate(a->text, c->text) < 0;
        });
        std::vector<int32_t> want;
        for (const Word* w : order) want.push_back(w->id);
        const char16_t* spec = upper ? u"upper(word) A" : u"word A";
        SCOPED_TRACE(text16::ToUtf8(spec));
        ASSERT_EQ(SetSortSpec(r, spec), 1);
        ASSERT_EQ(SortPrimaryRows(r, nullptr), 1);
        EXPECT_EQ(ids(), want);
    }
    ASSERT_EQ(SetSortSpec(r, u"id A"), 1);
    ASSERT_EQ(SortPrimaryRows(r, nullptr), 1);
    // Filtered by the text in place and through a function of it.
    for (const char16_t* filter : {u"word > 'd'", u"len(word) = 4"}) {
        SCOPED_TRACE(text16::ToUtf8(filter));
        ASSERT_EQ(SetFilterText(r, filter), 1);
        ApplyFilter(r, 0, 0);
        std::vector<int32_t> want;
        for (const Word& w : words) {
            if (!w.null && (filter[0] == u'w' ? text16::Collate(w.text, u"d") > 0 : w.text.size() == 4))
                want.push_back(w.id);
        }
        EXPECT_EQ(ids(), want);
        ASSERT_EQ(SetFilterText(r, u""), 0);
        ApplyFilter(r, 0, 0);
        ASSERT_EQ(SetSortSpec(r, u"id A"), 1);
        ASSERT_EQ(SortPrimaryRows(r, nullptr), 1);
    }
    // A change keeps the narrow text as its original.
    ASSERT_EQ(SetItemString(r, 0, 2, 2, u"new \u20ac"), 0);
    EXPECT_EQ(textOf(2), u"new \u20ac");
    EXPECT_EQ(textOf(2, 1), words[1].text);
    // Into the disk store and back: the same texts.
    ASSERT_EQ(SetItemStoreMode(r, 1), 1);
    for (const Word& w : words) {
        if (w.id != 2) {
            EXPECT_EQ(textOf(w.id), expected(w)) << w.id;
        }
    }
    EXPECT_EQ(textOf(2, 1), words[1].text);
    ASSERT_EQ(SetItemStoreMode(r, 0), 1);
    for (const Word& w : words) {
        if (w.id != 2) {
            EXPECT_EQ(textOf(w.id), expected(w)) << w.id;
        }
    }
    // A row copied into another report's row reads the same.
    LXInstance* other = MakeReport({{itemLong}, {itemString}});
    ASSERT_TRUE(EnsureBuffers(other));
    ItemSlot* target = AllocRowInBuffer(other, nullptr, 0);
    ASSERT_NE(target, nullptr);
    LXInstance* fresh = MakeReport({{itemLong}, {itemString}});
    SetSelect(fresh, {}, u"SELECT id, word FROM words ORDER BY id");
    SetTransObject(fresh, db);
    ASSERT_EQ(RetrieveEntry(fresh, 0, nullptr), 8);
    ASSERT_TRUE(SlotIsNarrow(Table(fresh)->primaryBuffer->rows[1][2]));
    CopyRowFromInstance(other, target, fresh, Table(fresh)->primaryBuffer->rows[1]);
    void* copied = FetchStoredItem(other, 2, 0, target[2]);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(copied)), words[1].text);
    FreeRowCompletely(other, target);
    DestroyRuntime(fresh);
    DestroyRuntime(other);
    lxDestroyInstance(r);
}

TEST_F(RetrieveTest, EventsInOrderWithTheirWords) {
    ASSERT_EQ(RetrieveEntry(report, 1, nullptr), 3);
    std::vector<uint16_t> expected{evRetrieveStart, evSqlPreview, evRetrieveRow, evRetrieveRow, evRetrieveRow,
                                   evRetrieveEnd};
    EXPECT_EQ(Codes(), expected);
    EXPECT_EQ(text16::ToUtf8(host.events[1].text),
              "SELECT id, name, price, weight, born, seen, at, data FROM items ORDER BY id");
    EXPECT_EQ(host.events[2].word1, 1);
    EXPECT_EQ(host.events[4].word1, 3);
    EXPECT_EQ(host.events.back().word1, 3);
    // A non-interactive retrieve raises no row events.
    host.events.clear();
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evSqlPreview, evRetrieveEnd}));
}

TEST_F(RetrieveTest, RetrieveStartAnswers) {
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    host.answers[evRetrieveStart] = 1;
    host.events.clear();
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -9);
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart}));
    EXPECT_EQ(GetRowCount(Table(report), 0), 3);
    host.answers[evRetrieveStart] = 2;  // keep the rows and append
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 6);
    EXPECT_EQ(Text(4, 2), "apple");
    host.answers[evRetrieveStart] = 0;
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
}

TEST_F(RetrieveTest, CancelFromTheRowEvent) {
    host.cancelAfterRows = 2;
    EXPECT_EQ(RetrieveEntry(report, 1, nullptr), 2);
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evSqlPreview, evRetrieveRow, evRetrieveRow,
                                              evRetrieveEnd}));
    // A non-zero answer to the row event ends the rows as well.
    host.cancelAfterRows = 0;
    host.answers[evRetrieveRow] = 1;
    EXPECT_EQ(RetrieveEntry(report, 1, nullptr), 1);
    // The statement was closed: the next retrieve starts afresh.
    host.answers[evRetrieveRow] = 0;
    EXPECT_EQ(RetrieveEntry(report, 1, nullptr), 3);
}

TEST_F(RetrieveTest, QuitMessageEndsTheRowsAndIsPostedAgain) {
    host.quitAtRow = 1;
    EXPECT_EQ(RetrieveEntry(report, 1, nullptr), 2);
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evSqlPreview, evRetrieveRow, evRetrieveEnd}));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(3));
}

TEST_F(RetrieveTest, ReportDestroyedInTheRowEvent) {
    host.destroyOnRow = true;
    EXPECT_EQ(RetrieveEntry(report, 1, nullptr), -1);
    EXPECT_EQ(gReport, nullptr);
    // The host's transaction is still usable.
    shDbPrepare(db, u"SELECT 1", 0);
    EXPECT_EQ(db->status, 0);
}

TEST_F(RetrieveTest, SqlPreviewAnswerSkipsAndHostMayReplace) {
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    host.answers[evRetrieveStart] = 2;
    host.answers[evSqlPreview] = 1;
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    host.answers[evSqlPreview] = 0;
    host.answers[evRetrieveStart] = 0;
    host.replacement = u"SELECT id, name FROM items WHERE id = 2";
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 1);
    EXPECT_EQ(Text(1, 2), "pear's");
    EXPECT_TRUE(IsNull(1, 3));  // columns the statement does not return stay null
}

TEST_F(RetrieveTest, ArgumentsAreBoundNotSpliced) {
    SetSelect(report, {{u"name", argString}},
              u"SELECT id, name FROM items WHERE name = \x01" u"0 ORDER BY id");
    Args args;
    args.Str(u"x' OR '1'='1");
    EXPECT_EQ(RetrieveEntry(report, 0, args.List()), 0);
    Args pear;
    pear.Str(u"pear's");
    EXPECT_EQ(RetrieveEntry(report, 0, pear.List()), 1);
    EXPECT_EQ(Text(1, 1), "2");
    // The SQL-preview event shows the marker, not the value.
    EXPECT_EQ(text16::ToUtf8(host.events[host.events.size() - 2].text),
              "SELECT id, name FROM items WHERE name = :name ORDER BY id");
}

TEST_F(RetrieveTest, DeclaredArgumentsWithoutValuesAndNoPromptFail) {
    SetSelect(report, {{u"name", argString}}, u"SELECT id FROM items WHERE name = \x01" u"0");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evRetrieveEnd}));
}

TEST_F(RetrieveTest, MalformedSelectReportsTheDatabaseMessage) {
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    SetSelect(report, {}, u"SELEC id FROM items");
    host.events.clear();
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    ASSERT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evSqlPreview, evDbError, evRetrieveEnd}));
    std::string text = text16::ToUtf8(host.events[2].text);
    EXPECT_EQ(text.rfind("Select error: ", 0), 0u) << text;
    EXPECT_NE(text.find("syntax error"), std::string::npos) << text;
    EXPECT_EQ(text16::ToUtf8(GetLastDbErrorText(report)), text);
    EXPECT_NE(GetLastDbErrorCode(report), 0);
    // The rows were freed at retrieve-start (answer 0).
    EXPECT_EQ(GetRowCount(Table(report), 0), 0);
    EXPECT_EQ(host.events.back().word1, 0);
    // The host did not answer 0x600: the warning box showed the text.
    ASSERT_FALSE(lvUiEvents().empty());
    EXPECT_EQ(text16::ToUtf8(lvUiEvents().back().text), text);
    // An answer of 1 keeps the box away.
    host.answers[evDbError] = 1;
    size_t boxes = lvUiEvents().size();
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(lvUiEvents().size(), boxes);
}

TEST_F(RetrieveTest, ValuesThatDoNotConvertNameTheColumnAndTheRow) {
    // Values pair by the report column's type: text digits fit a long
    // column, a word does not, and the message says where it stands.
    Table(report)->columns[1].name = shPoolStrDup(report->pool, u"id");
    SetSelect(report, {}, u"SELECT '7' UNION ALL SELECT name FROM items WHERE id = 1");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(text16::ToUtf8(GetLastDbErrorText(report)),
              "Select error: Column id, row 2: the value is not a long in range.");
    // The row before it stays, as after any fetch error.
    EXPECT_EQ(GetRowCount(Table(report), 0), 1);
    EXPECT_EQ(Text(1, 1), "7");
}

TEST_F(RetrieveTest, AStatementThatWritesIsRefusedBeforeItRuns) {
    // The host's connection may write; a retrieve still does not.
    for (const char16_t* sql : {u"DELETE FROM items", u"UPDATE items SET id = 0 RETURNING id"}) {
        SetSelect(report, {}, sql);
        EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
        EXPECT_EQ(text16::ToUtf8(GetLastDbErrorText(report)),
                  "Select error: A retrieve only reads. The statement would change the database.");
    }
    SetSelect(report, {}, u"SELECT id, name, price, weight, born, seen, at, data FROM items ORDER BY id");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    EXPECT_EQ(Text(1, 1), "1");
}

TEST_F(RetrieveTest, ExtraResultColumnsAreDropped) {
    SetSelect(report, {}, u"SELECT id, name, price, weight, born, seen, at, data, 'x', 7 FROM items");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    EXPECT_EQ(Text(1, 2), "apple");
}

TEST_F(RetrieveTest, LockedDatabase) {
    shTransaction* waiting = Connect(u"sample.db", u"BusyTimeout=0");
    ASSERT_EQ(waiting->status, 0) << Error(waiting);
    shTransaction* locker = Connect(u"sample.db", u"BusyTimeout=0", u"exclusive");
    ASSERT_EQ(locker->status, 0) << Error(locker);
    shDbBeginWork(locker);  // exclusive: nobody else reads
    ASSERT_EQ(locker->status, 0) << Error(locker);
    Exec(locker, u"INSERT INTO items (id) VALUES (99)");
    SetTransObject(report, waiting);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    std::string text = text16::ToUtf8(GetLastDbErrorText(report));
    EXPECT_EQ(text, "Select error: database is locked");
    EXPECT_EQ(GetLastDbErrorCode(report), -5);
    shDbRollback(locker);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
}

TEST_F(RetrieveTest, OwnConnectionToAMissingFile) {
    SetTransObject(report, nullptr);
    std::u16string missing = Path(u"missing.db");
    const char16_t* params[8] = {u"SQLite", u"", u"", u"", missing.c_str(), u"", u"", nullptr};
    for (int i = 0; i < 8; ++i) SetTransParam(report, i + 1, params[i]);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(host.events[1].code, evDbError);
    std::string text = text16::ToUtf8(host.events[1].text);
    EXPECT_EQ(text.rfind("Cannot connect!\r\n\r\n", 0), 0u) << text;
    // With the file present the report connects by itself (string 8 empty).
    SetTransParam(report, 5, Path(u"sample.db").c_str());
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
}

TEST_F(RetrieveTest, NoTransactionAtAll) {
    SetTransObject(report, nullptr);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evTransactionNeeded, evDbError, evRetrieveEnd}));
    EXPECT_EQ(text16::ToUtf8(host.events[2].text),
              "Database transaction information not available.\r\n\r\nCall SetTrans or SetTransObject function.");
    EXPECT_EQ(host.events[2].word1, -1);
}

TEST_F(RetrieveTest, RetrieveAsNeededFetchesInBatches) {
    for (int i = 4; i <= 40; ++i) {
        std::u16string sql = u"INSERT INTO items (id, name) VALUES (" + text16::FromUtf8(std::to_string(i)) + u", 'n')";
        Exec(db, sql.c_str());
    }
    Table(report)->retrieveAsNeeded = 1;
    report->layoutHeight = 160;
    report->charHeight = 16;  // 10 rows a window, plus one
    int first = RetrieveEntry(report, 0, nullptr);
    EXPECT_EQ(first, 11);
    EXPECT_TRUE(TableFlag(Table(report), tableFlagStatementOpen));
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evSqlPreview}));
    EXPECT_EQ(FetchMoreRows(report, 0), 1);
    EXPECT_EQ(GetRowCount(Table(report), 0), 22);
    EXPECT_EQ(FetchMoreRows(report, 1), 1);
    EXPECT_EQ(GetRowCount(Table(report), 0), 40);
    EXPECT_FALSE(TableFlag(Table(report), tableFlagStatementOpen));
    EXPECT_EQ(Codes().back(), evRetrieveEnd);
    EXPECT_EQ(host.events.back().word1, 40);
    EXPECT_EQ(FetchMoreRows(report, 0), 0);
}

}  // namespace

#include "data/result_table.h"

namespace {

TEST_F(RetrieveTest, TableDataFromAResultSet) {
    Exec(db, u"CREATE TABLE other (id INTEGER, name TEXT)");
    struct Case {
        const char16_t* select;
        int tables;
        std::vector<std::string> names;
        std::vector<int> types;
    } cases[] = {
        {u"SELECT id, id, name, price, data, 1 + 1 FROM items", 1,
         {"id", "id_1", "name", "price", "data", "1 + 1"}, {12, 12, 1, 10, 7, 12}},
        {u"SELECT items.id, other.id FROM items, other", 2, {"items_id", "other_id"}, {12, 12}},
    };
    for (const Case& c : cases) {
        shDbPrepare(db, c.select, 0);
        ASSERT_EQ(db->status, 0) << Error(db);
        TableData* t = BuildResultSetTableData(report, db, c.tables);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->slotCount, int(c.names.size()) + 1);
        EXPECT_EQ(t->columns[0].type, 16);
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(text16::ToUtf8(t->columns[i + 1].name), c.names[i]);
            EXPECT_EQ(t->columns[i + 1].type, c.types[i]) << c.names[i];
        }
    }
    const char16_t* found = nullptr;
    const char16_t* text = u"SELECT 'from' FROM t";
    EXPECT_EQ(FindSelectKeyword(u"FROM", &found, text), 1);
    EXPECT_EQ(found, text + 14);
    EXPECT_EQ(FindSelectKeyword(u"WHERE", &found, text), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindSelectKeyword(u"", &found, text), 0);
    EXPECT_EQ(FindSelectKeyword(u"FROM", &found, nullptr), 1);
}

}  // namespace

#include "data/row_delete.h"

namespace {

TEST_F(RetrieveTest, DeleteRowsAndReset) {
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    TableData* t = Table(report);
    EXPECT_EQ(DeleteRowAt(report, 4, 0), -1);
    // Without an update table a deleted row is freed.
    EXPECT_EQ(DeleteRowAt(report, 3, 0), 1);
    EXPECT_EQ(GetRowCount(t, bufferDelete), 0);
    // With one, a retrieved row waits in the delete buffer; a new row does not.
    t->updateTable = shPoolStrDup(report->pool, u"items");
    EXPECT_EQ(DeleteRowAt(report, 1, 0), 1);
    EXPECT_EQ(GetRowCount(t, bufferDelete), 1);
    EXPECT_EQ(GetRowCount(t, bufferPrimary), 1);
    EXPECT_EQ(Text(1, 2), "pear's");
    EXPECT_EQ(Text(1, 2, bufferDelete), "apple");
    EXPECT_EQ(SetRowStatus(report, 0, 1, 2), 0);  // now new
    t->currentRow = 0;
    // Row 0 names the current item's row, which a report without column
    // objects does not have.
    EXPECT_EQ(DeleteRowAt(report, 0, 0), -1);
    EXPECT_EQ(DeleteRowAt(report, 1, 0), 1);  // the current row, the only one
    EXPECT_EQ(GetRowCount(t, bufferDelete), 1);
    EXPECT_EQ(t->currentRow, -1);
    EXPECT_EQ(DeleteRowAt(report, 0, 0), -1);
    uint32_t generation = t->dataGeneration;
    EXPECT_EQ(ResetRows(report), 1);
    EXPECT_NE(t->dataGeneration, generation);
    EXPECT_EQ(GetRowCount(t, bufferDelete), 0);
}

TEST_F(RetrieveTest, DeletingWithRowsPendingFetchesTheNextBatch) {
    for (int i = 4; i <= 30; ++i) {
        std::u16string sql = u"INSERT INTO items (id) VALUES (" + text16::FromUtf8(std::to_string(i)) + u")";
        Exec(db, sql.c_str());
    }
    Table(report)->retrieveAsNeeded = 1;
    report->layoutHeight = 160;
    report->charHeight = 16;
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 11);
    EXPECT_EQ(DeleteRowAt(report, 1, 0), 1);
    EXPECT_EQ(GetRowCount(Table(report), 0), 21);
    EndRetrieve(report);
    EXPECT_FALSE(TableFlag(Table(report), tableFlagStatementOpen));
    EXPECT_EQ(Codes().back(), evRetrieveEnd);
}

}  // namespace

namespace {

// A database layer that asks for another retrieve binding style and,
// optionally, for the engine's own result bindings.
int32_t gBindStyle = 0;
int32_t gEngineBindings = 0;
void (*gLayerDispatch)(shTransaction*) = nullptr;

void StyledDispatch(shTransaction* t) {
    if (t->request == shReqRetrieveBindStyle) {
        t->status = 0;
        t->answer = gBindStyle;
        return;
    }
    if (t->request == shReqEngineBindings) {
        t->status = 0;
        t->answer = gEngineBindings;
        return;
    }
    gLayerDispatch(t);
}

TEST_F(RetrieveTest, EveryBindingStyleRetrievesTheSameRows) {
    gLayerDispatch = db->dispatch;
    db->dispatch = StyledDispatch;
    SetSelect(report, {{u"name", argString}, {u"low", argNumber}},
              u"SELECT id, name, price, weight, born, seen, at, data FROM items WHERE name = \x01" u"0 OR id > \x01"
              u"1 ORDER BY id");
    for (int style : {0, 1, 2, 3}) {
        for (int engine : {0, 1}) {
            gBindStyle = style;
            gEngineBindings = engine;
            Args args;
            args.Str(u"pear's").Num(2);
            EXPECT_EQ(RetrieveEntry(report, 0, args.List()), 2) << style << " " << engine;
            EXPECT_EQ(Text(1, 2), "pear's") << style;
            EXPECT_TRUE(IsNull(2, 2)) << style;
            EXPECT_EQ(text16::ToUtf8(GetItemRawText(report, 0, 5)), "1999-12-31") << style;
            EXPECT_EQ(Text(1, 3), "1234.5") << style;
            Args attack;
            attack.Str(u"x' OR '1'='1").Num(99);
            EXPECT_EQ(RetrieveEntry(report, 0, attack.List()), 0) << style;
        }
    }
    EXPECT_EQ(text16::ToUtf8(host.events[host.events.size() - 2].text),
              "SELECT id, name, price, weight, born, seen, at, data FROM items WHERE name = @Parm1 OR id > @Parm2 "
              "ORDER BY id");
    db->dispatch = gLayerDispatch;
}

}  // namespace

#include "core/instance_children.h"

namespace {

TEST_F(RetrieveTest, UnboundNestedStyleReportGetsOneEmptyRow) {
    Table(report)->dataSource = 4;
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 0);  // other styles: no rows, no statement
    report->presentationStyle = lxStyleNested;
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 1);
    EXPECT_TRUE(IsNull(1, 1));
    EXPECT_TRUE(IsNull(1, 2));
    for (const Seen& e : host.events) EXPECT_NE(e.code, evSqlPreview);
    // Retrieve-start answer 2 appends: a second empty row.
    host.answers[evRetrieveStart] = 2;
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 2);
}

// The owning report of a drop-down child: records the database errors it
// is told of and answers 1.
std::vector<std::u16string> gOwnerErrors;
LXInstance* gOwner = nullptr;

LRESULT OnOwnerEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if (uint16_t(wParam >> 16) == evDbError) {
        gOwnerErrors.push_back(reinterpret_cast<const char16_t*>(gOwner->eventArgs.words[1]));
        SetActionCode(gOwner, 1);
    }
    return 0;
}

TEST_F(RetrieveTest, ChildReportsDatabaseErrorGoesToItsOwner) {
    gOwnerErrors.clear();
    gOwner = MakeReport({{itemLong}});
    gOwner->notifyCallback = OnOwnerEvent;
    SetEventMasks(gOwner, 0xFFFFFFFFu, 0xFFFFFFFFu);
    report->creationStyle |= 0x10;
    ASSERT_TRUE(AddChildInstance(gOwner, report));
    SetSelect(report, {}, u"SELEC id FROM items");
    size_t boxes = lvUiEvents().size();
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    ASSERT_EQ(gOwnerErrors.size(), 1u);
    EXPECT_EQ(text16::ToUtf8(gOwnerErrors[0]).rfind("Select error: ", 0), 0u);
    // The child's own host is not told; the owner's answer 1 keeps the box away.
    for (const Seen& e : host.events) EXPECT_NE(e.code, evDbError);
    EXPECT_EQ(lvUiEvents().size(), boxes);
    // Without an owner the child reports to its own host.
    RemoveChildInstance(report);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(Codes().back(), evRetrieveEnd);
    EXPECT_EQ(host.events[host.events.size() - 2].code, evDbError);
    EXPECT_EQ(gOwnerErrors.size(), 1u);
    DestroyRuntime(gOwner);
    gOwner = nullptr;
}

}  // namespace

namespace {

// A report that shows the test report's data: its buffers point at the
// owner's rows and must follow when rows go.
TEST_F(RetrieveTest, SharingViewFollowsDeletedAndFreedRows) {
    LXInstance* view = MakeReport({{itemLong}, {itemString}, {itemDecimal}, {itemNumber}, {itemDate},
                                   {itemDateTime}, {itemTime}, {itemString}});
    ASSERT_TRUE(EnsureBuffers(view));
    Table(view)->shareOwner = report;
    ASSERT_TRUE(AddSharer(report, view));
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    ASSERT_EQ(GetRowCount(Table(view), bufferPrimary), 3);
    Table(report)->updateTable = shPoolStrDup(report->pool, u"items");
    auto name = [&](LXInstance* r, int buffer, int row) {
        return text16::ToUtf8(GetItemDisplayText(r, buffer, row - 1, 2));
    };
    EXPECT_EQ(DeleteRowAt(report, 1, 0), 1);
    EXPECT_EQ(GetRowCount(Table(view), bufferPrimary), 2);
    EXPECT_EQ(name(view, bufferPrimary, 1), "pear's");
    EXPECT_EQ(GetRowCount(Table(view), bufferDelete), 1);
    EXPECT_EQ(name(view, bufferDelete, 1), "apple");
    EXPECT_EQ(DeleteRowAt(report, 1, bufferDelete), 1);
    EXPECT_EQ(GetRowCount(Table(view), bufferDelete), 0);
    // Reset frees every row: the view shows none, not freed ones.
    EXPECT_EQ(ResetRows(report), 1);
    EXPECT_EQ(GetRowCount(Table(view), bufferPrimary), 0);
    EXPECT_EQ(name(view, bufferPrimary, 1), "");
    RemoveSharer(Table(report), view);
    DestroyRuntime(view);
}

}  // namespace

namespace {

TEST_F(RetrieveTest, FetchErrorKeepsTheRowsFetchedSoFar) {
    // The third row fails while it is computed (rows come in rowid order:
    // a sort would compute every row before the first one is fetched).
    SetSelect(report, {},
              u"SELECT id, CASE WHEN id < 3 THEN name ELSE abs(-9223372036854775807 - 1) END, price, weight, born, "
              u"seen, at, data FROM items");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(text16::ToUtf8(GetLastDbErrorText(report)), "Select error: integer overflow");
    EXPECT_EQ(Codes(), (std::vector<uint16_t>{evRetrieveStart, evSqlPreview, evDbError, evRetrieveEnd}));
    EXPECT_EQ(host.events.back().word1, 2);
    ASSERT_EQ(GetRowCount(Table(report), bufferPrimary), 2);
    EXPECT_EQ(Text(2, 2), "pear's");
    // The statement ended: the next retrieve runs afresh.
    SetSelect(report, {}, u"SELECT id, name, price, weight, born, seen, at, data FROM items ORDER BY id");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
}

}  // namespace
