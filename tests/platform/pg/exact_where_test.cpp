// Updates of values that do not come back unchanged from the engine's
// conversion (date-times in every ISO form SQLite takes, REAL, numbers past
// double precision, PostgreSQL numeric, real and timestamptz): in every
// where mode the update finds its row and leaves the columns it does not
// write as the database had them; a row that really changed underneath
// still fails the update and rolls the whole run back.
#include "pg_fixture.h"

#include "data/buffer.h"
#include "data/db_forms.h"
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

// One awkward value: the column's declared type in the database, the
// report's type for it, its SQL literal, and a new value as typed.
struct AwkwardValue {
    const char* name;
    const char* keyDecl;     // the key column's declared type
    const char* keyType;     // its report type
    const char* keys[2];     // the two rows' keys (SQL literals)
    const char* valueDecl;
    const char* valueType;
    const char* value;       // both rows' value (SQL literal)
    const char* newValue;    // typed into row 1
};

const AwkwardValue kSqliteValues[] = {
    {"iso T", "INTEGER", "long", {"1", "2"}, "DATETIME", "datetime", "'2024-02-29T23:59:59'", "2025-01-02 03:04:05"},
    {"minutes", "INTEGER", "long", {"1", "2"}, "DATETIME", "datetime", "'2024-02-29 23:59'", "2025-01-02 03:04:05"},
    {"T minutes", "INTEGER", "long", {"1", "2"}, "DATETIME", "datetime", "'2024-02-29T23:59'", "2025-01-02 03:04:05"},
    {"offset", "INTEGER", "long", {"1", "2"}, "DATETIME", "datetime", "'2024-02-29 23:59:59+02:00'",
     "2025-01-02 03:04:05"},
    {"zulu fraction", "INTEGER", "long", {"1", "2"}, "DATETIME", "datetime", "'2024-02-29T23:59:59.250Z'",
     "2025-01-02 03:04:05"},
    {"date with time", "INTEGER", "long", {"1", "2"}, "DATE", "date", "'2024-02-29 00:00:00'", "2025-01-02"},
    {"time minutes", "INTEGER", "long", {"1", "2"}, "TIME", "time", "'23:59'", "10:11:12"},
    {"real", "INTEGER", "long", {"1", "2"}, "REAL", "real", "0.1", "0.25"},
    {"number text", "INTEGER", "long", {"1", "2"}, "TEXT", "number", "'12345678901234.1234'", "5"},
    {"decimal", "INTEGER", "long", {"1", "2"}, "DECIMAL(20,4)", "decimal(4)", "12345678901234.1234", "5.5"},
    {"big integer", "INTEGER", "long", {"1", "2"}, "INTEGER", "number", "9007199254740993", "7"},
    {"date-time key", "TEXT", "datetime", {"'2024-02-29T23:59:59'", "'2024-03-01T00:00'"}, "TEXT", "char(10)",
     "'x'", "y"},
};

const AwkwardValue kPgValues[] = {
    {"timestamptz", "integer", "long", {"1", "2"}, "timestamptz", "datetime", "'2024-02-29 23:59:59+02'",
     "2025-01-02 03:04:05"},
    {"microseconds", "integer", "long", {"1", "2"}, "timestamp", "datetime", "'2024-02-29 23:59:59.123456'",
     "2025-01-02 03:04:05"},
    {"real in number", "integer", "long", {"1", "2"}, "real", "number", "0.1", "0.25"},
    {"double in real", "integer", "long", {"1", "2"}, "double precision", "real", "0.1", "0.25"},
    {"numeric past double", "integer", "long", {"1", "2"}, "numeric(30,10)", "number",
     "12345678901234567890.1234567890", "5"},
    {"numeric in decimal", "integer", "long", {"1", "2"}, "numeric(30,10)", "decimal(10)",
     "1234567890.1234567891", "5.5"},
    {"bigint", "integer", "long", {"1", "2"}, "bigint", "number", "9007199254740993", "7"},
    {"real key", "real", "number", {"0.1", "0.3"}, "text", "char(10)", "'x'", "y"},
};

std::string Report(const AwkwardValue& v, int whereMode) {
    return std::string("release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n") +
           "table(column=(type=" + v.keyType + " name=k dbname=\"c.k\" key=yes update=yes)\n" +
           " column=(type=" + v.valueType + " name=v dbname=\"c.v\" update=yes)\n" +
           " column=(type=char(40) name=note dbname=\"c.note\" update=yes)\n" +
           " retrieve=\"SELECT k, v, note FROM c ORDER BY note\"\n" +
           " update=\"c\" updatewhere=" + std::to_string(whereMode) + ")\n";
}

class ExactWhere : public PgTest {
protected:
    static int Collect(void* context, const char* line, size_t bytes) {
        static_cast<std::string*>(context)->append(line, bytes);
        return 0;
    }
    std::string Edit(const std::string& report, const std::string& db, const std::string& script) {
        std::string out;
        char message[1024] = {};
        int rc = lvEditReport(report.data(), report.size(), db.c_str(), nullptr, nullptr, 0, script.data(),
                              script.size(), Collect, &out, message, sizeof message);
        if (rc != 0) out += std::string("rc ") + std::to_string(rc) + ": " + message + "\n";
        return out;
    }
    // The rows' values as the database holds them, one line a row.
    std::string Stored(shTransaction* t, bool pg) {
        const char16_t* sql = pg ? u"SELECT k::text || '|' || coalesce(v::text, '-') || '|' || note FROM c ORDER BY k"
                                 : u"SELECT typeof(k) || ':' || k || '|' || typeof(v) || ':' || coalesce(v, '-') || '|' "
                                   u"|| note FROM c ORDER BY k";
        shDbPrepare(t, sql, 1);
        shDbDescribeResult(t, 0, nullptr);
        if (t->status != 0) return "error: " + Error(t);
        Col(t, 0)->bindType = shDbTypeText;
        shDbExecute(t, 0, nullptr);
        std::string out;
        for (shDbFetch(t); t->status == shDbOk; shDbFetch(t)) out += text16::ToUtf8(TextOf(Col(t, 0))) + "\n";
        if (t->status != shDbNoRow) out += "error: " + Error(t);
        shDbCloseCursor(t);
        return out;
    }
    void Fill(shTransaction* t, const AwkwardValue& v) {
        std::string drop = "DROP TABLE IF EXISTS c";
        Exec(t, text16::FromUtf8(drop).c_str());
        std::string create = std::string("CREATE TABLE c (k ") + v.keyDecl + " PRIMARY KEY, v " + v.valueDecl +
                             ", note text)";
        Exec(t, text16::FromUtf8(create).c_str());
        for (int i = 0; i < 2; ++i) {
            std::string insert = std::string("INSERT INTO c VALUES (") + v.keys[i] + ", " + v.value + ", '" +
                                 char('a' + i) + "')";
            Exec(t, text16::FromUtf8(insert).c_str());
        }
    }
    shTransaction* Sqlite(std::string* db) {
        shTransaction* t = nullptr;
        shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"Create=yes", 0, &t);
        open.push_back(t);
        std::u16string file = Path(u"exact.db");
        shDbConnect(t, file.c_str(), u"", u"", nullptr);
        *db = "sqlite:" + text16::ToUtf8(file);
        return t;
    }
    shTransaction* Postgres(std::string* db) {
        *db = "postgresql:" + conninfo;
        return Connect();
    }

    // Every value in every where mode: a change of another column, then of
    // the value itself, each updated without a conflict; the columns not
    // written keep what the database held.
    void UpdateEveryMode(bool pg, const AwkwardValue* values, size_t count) {
        std::string db;
        shTransaction* t = pg ? Postgres(&db) : Sqlite(&db);
        ASSERT_EQ(t->status, 0) << Error(t);
        for (size_t i = 0; i < count; ++i) {
            const AwkwardValue& v = values[i];
            for (int mode = 0; mode <= 2; ++mode) {
                SCOPED_TRACE(std::string(v.name) + ", where mode " + std::to_string(mode));
                Fill(t, v);
                std::string before = Stored(t, pg);
                std::string report = Report(v, mode);
                EXPECT_EQ(Edit(report, db, "set 1 note changed\nupdate\n"),
                          "set 1 note changed: accepted\n"
                          "update: UPDATE \"c\" SET \"note\" = ? WHERE " +
                              std::string(mode == 0   ? "\"k\" = ? "
                                          : mode == 1 ? "\"k\" = ? AND \"v\" = ? AND \"note\" = ? "
                                                      : "\"k\" = ? AND \"note\" = ? ") +
                              "\nupdate: done: 0 inserted, 1 updated, 0 deleted\n");
                // Only the note changed; the value is as the database had it.
                std::string expected = before;
                expected.replace(expected.find("|a\n"), 3, "|changed\n");
                EXPECT_EQ(Stored(t, pg), expected);
                std::string second = Edit(report, db, std::string("set 2 v ") + v.newValue + "\nupdate\n");
                EXPECT_NE(second.find("update: done: 0 inserted, 1 updated, 0 deleted\n"), std::string::npos)
                    << second;
            }
        }
    }

    // A row that changed underneath fails the update in every mode; the
    // row updated before it in the same run is rolled back.
    void RealConflictFails(bool pg, const AwkwardValue& v) {
        std::string db;
        shTransaction* t = pg ? Postgres(&db) : Sqlite(&db);
        ASSERT_EQ(t->status, 0) << Error(t);
        for (int mode = 0; mode <= 2; ++mode) {
            SCOPED_TRACE("where mode " + std::to_string(mode));
            Fill(t, v);
            std::string before = Stored(t, pg);
            LXHostContext host{};
            host.noUserPrompts = 1;
            int stores = LiveDbFormStores();
            LXInstance* report = ReportOnDatabase(Report(v, mode), db, &host);
            ASSERT_NE(report, nullptr);
            ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 2);
            // Row 'a' is updated first and succeeds; row 'b' changed underneath.
            ASSERT_EQ(SetItemString(report, 0, 1, 3, u"a2"), 0);
            ASSERT_EQ(SetItemString(report, 0, 2, 3, u"b2"), 0);
            ASSERT_EQ(SetItemNull(report, 0, GetColumnType(report, 2), 2, 2), 0);
            // Where mode 0 finds the row by its key alone: there it was deleted.
            std::string underneath = mode == 0 ? std::string("DELETE FROM c WHERE k = ") + v.keys[1]
                                               : std::string("UPDATE c SET v = NULL WHERE k = ") + v.keys[1];
            Exec(t, text16::FromUtf8(underneath).c_str());
            std::string changed = Stored(t, pg);
            EXPECT_EQ(UpdateEntry(report, 0, 0), -1);
            EXPECT_EQ(GetItemStatus(report, 0, 1, 3), 1);  // the report keeps its changes
            EXPECT_EQ(LiveDbFormStores(), stores + 1);  // the fetched value's own form is kept
            // Destroyed without the run-time teardown, the report still lets
            // its data go.
            lxDestroyInstance(report);
            EXPECT_EQ(LiveDbFormStores(), stores);
            EXPECT_EQ(Stored(t, pg), changed);
            EXPECT_NE(changed, before);
        }
    }
};

TEST_F(ExactWhere, SqliteEveryMode) {
    UpdateEveryMode(false, kSqliteValues, std::size(kSqliteValues));
}

TEST_F(ExactWhere, PostgresEveryMode) {
    UpdateEveryMode(true, kPgValues, std::size(kPgValues));
}

TEST_F(ExactWhere, SqliteRealConflict) {
    RealConflictFails(false, kSqliteValues[0]);
}

TEST_F(ExactWhere, PostgresRealConflict) {
    RealConflictFails(true, kPgValues[0]);
}

}  // namespace
