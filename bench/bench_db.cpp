/*
 * Builds a temporary SQLite database on the first request for its path and makes the reports that
 * read it. A compiled report goes through a fixed sequence: attach the library, compile, set up
 * without a window, connect, then retrieve and check the row count. Another path assembles an
 * instance by hand from pool memory, with no source text to compile. The plain rows for the
 * baselines are computed without the database, from the same formulas as the inserts, so the two
 * must change together.
 */
#include "bench_db.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "data/item_store.h"
#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "core/instance.h"
#include "core/library.h"
#include "host/startup.h"
#include "core/instance_registry.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/db/transaction.h"

namespace {

struct BenchDb {
    std::u16string dir, path;
    BenchDb() {
        dir = shTempDirCreate(u"lvbenchdb");
        path = dir + u"/bench.db";
        sqlite3* db = nullptr;
        sqlite3_open(text16::ToUtf8(path).c_str(), &db);
        // Journal and disk syncing are off because the file is rebuilt by every process and needs
        // no recovery. The closing "begin" puts all inserts into one transaction; otherwise SQLite
        // would commit each row by itself.
        sqlite3_exec(db,
                     "pragma journal_mode=off; pragma synchronous=off;"
                     "create table t(id integer primary key, name varchar(20), city varchar(20),"
                     " amount double, stamp datetime); begin",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "insert into t values (?,?,?,?,?)", -1, &ins, nullptr);
        char name[32], city[32], stamp[32];
        for (int i = 1; i <= kBenchRows; ++i) {
            std::snprintf(name, sizeof name, "name%07d", i);
            // Gives 997 cities, padded to three digits so that text order equals number order.
            std::snprintf(city, sizeof city, "city%03d", i % 997);
            // Row 1 becomes "2011-02-02 01:01:00". Years run from 2010 to 2024, and days stop at
            // 28 so that the date exists in every month.
            std::snprintf(stamp, sizeof stamp, "20%02d-%02d-%02d %02d:%02d:%02d", 10 + i % 15, 1 + i % 12,
                          1 + i % 28, i % 24, i % 60, (i / 60) % 60);
            sqlite3_bind_int64(ins, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the text, as the same buffers are overwritten for
            // the next row.
            sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, city, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, i * 0.25);
            sqlite3_bind_text(ins, 5, stamp, -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            // A stepped statement has to be reset before it can take new bindings and run again.
            sqlite3_reset(ins);
        }
        // The statement must be finalized first, since sqlite3_close refuses to close a connection
        // that still has one.
        sqlite3_finalize(ins);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~BenchDb() { shTempDirRemove(dir); }
};

}  // namespace

const std::u16string& BenchDatabasePath() {
    static BenchDb db;
    return db.path;
}

LXInstance* MakeBenchReport(const char16_t* query) {
    shPool* pool = shPoolCreateSized("retrieve bench");
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    // Four bytes: the three letters and the terminating zero.
    std::memcpy(instance->signature, "qlx", 4);
    instance->pool = pool;
    instance->creationStyle = lxCreateWindowless;
    auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
    const uint8_t types[] = {itemLong, itemString, itemString, itemNumber, itemDateTime};
    // Slot 0 is not a column of the select. Columns count from 1, so five columns take six slots
    // and column i gets types[i - 1]: column 4, the amount, is itemNumber.
    table->slotCount = 6;
    table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * 6));
    table->columns[0].type = 16;
    for (int i = 1; i <= 5; ++i) {
        table->columns[i].type = types[i - 1];
        table->columns[i].id = i;
    }
    table->selectText = shPoolStrDup(pool, query);
    table->dataSource = 2;
    instance->tableData = table;
    RegisterLiveInstance(instance);
    RunWindowlessSetup(instance);
    return instance;
}

void AttachBenchLibrary() {
    // The address of this static stands in for a module handle. The initializer of the static
    // below runs once, so later calls do nothing.
    static char moduleAnchor;
    static const int attached = OnProcessAttach(reinterpret_cast<HINSTANCE>(&moduleAnchor));
    (void)attached;
}

LXInstance* RetrieveCompiledBenchReport(const char16_t* source, shTransaction** t) {
    // Expressions read rows through the source the library installs at
    // start-up.
    AttachBenchLibrary();
    LXHostContext* host = new LXHostContext{1};
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source, error, host, 0);
    if (report == nullptr) return nullptr;
    RunWindowlessSetup(report);
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"", 0, t);
    shDbConnect(*t, BenchDatabasePath().c_str(), u"", u"", nullptr);
    SetTransObject(report, *t);
    // A retrieve that returns any other number of rows counts as a failure, so callers need to
    // test just for null.
    return RetrieveDriver(report, 0, nullptr) == kBenchRows ? report : nullptr;
}

std::vector<BenchPlainRow> BenchPlainRows() {
    std::vector<BenchPlainRow> rows;
    char city[32];
    for (int i = 1; i <= kBenchRows; ++i) {
        std::snprintf(city, sizeof city, "city%03d", i % 997);
        rows.push_back({i, city, i * 0.25});
    }
    return rows;
}
