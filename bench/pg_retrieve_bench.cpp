// Retrieve of 1,000,000 rows from PostgreSQL: into a report's primary buffer
// and through the transaction layer alone, beside `psql -A -t -c` printing
// the same query (the baseline); and `lorvantine run` printing them beside
// psql, both as programs (bench_programs.h). The server is the one LV_PG_CONNINFO names,
// else a throw-away one started with scripts/pg-test-server; without either
// the benchmarks are skipped with the reason.
#include "bench_db.h"
#include "bench_programs.h"
#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/text16.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Times reading one table from PostgreSQL by several routes, all with this query. The first
// benchmark to need the server prepares it: it connects, creates and fills the table in a schema
// of its own, and keeps a connection string whose search path makes the bare name t resolve there.
// That state lasts until the process ends, and a failure is kept as text with which each benchmark
// skips itself. The routes are a report's buffers, the transaction layer alone, psql through a
// pipe, and two whole programs side by side.
const char kSelect[] = "SELECT id, name, city, amount, stamp FROM t";

struct PgBenchServer {
    // Set as the last step of the constructor and only if nothing failed, so an empty value means
    // that why holds the reason.
    std::string conninfo;  // with the benchmark's schema as search path; empty: none
    std::string why;       // why there is none
    std::string file;      // the connection file of a server started here

    PgBenchServer() {
        std::string base;
        if (const char* given = std::getenv("LV_PG_CONNINFO")) {
            base = given;
        } else {
            char name[] = "/tmp/lvbench-pg.XXXXXX";
            // mkstemp creates the file, which reserves the name; the descriptor is closed because
            // the script is given the path, not the descriptor.
            int fd = mkstemp(name);
            if (fd < 0) {
                why = "cannot make a temporary file";
                return;
            }
            close(fd);
            // Stored before the script runs, so the destructor calls stop and deletes the file
            // even when the start fails. With LV_PG_CONNINFO set it stays empty and the destructor
            // leaves that server running.
            file = name;
            std::string cmd = std::string(LV_SOURCE_DIR) + "/scripts/pg-test-server start " + file + " >/dev/null";
            if (std::system(cmd.c_str()) != 0) {
                why = "no PostgreSQL server: set LV_PG_CONNINFO or install postgresql (scripts/pg-test-server failed)";
                return;
            }
            std::ifstream in(file);
            std::getline(in, base);
        }
        PGconn* c = PQconnectdb(base.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish frees it.
            why = std::string("cannot connect: ") + PQerrorMessage(c);
            PQfinish(c);
            return;
        }
        // The leading drop lets the fill run again on a server that kept the schema. PQexec sends
        // the statements as one implicit transaction and returns the last result, so one status
        // check covers them all. Days stay within 1 to 28, valid in every month. Row 1000 is
        // name0001000, city003, 250.0, 2020-05-21 16:40:16.
        std::string fill =
            "SET client_min_messages = warning; DROP SCHEMA IF EXISTS lvbench CASCADE; CREATE SCHEMA lvbench; "
            "CREATE TABLE lvbench.t (id integer PRIMARY KEY, name varchar(20), city varchar(20), "
            "amount double precision, stamp timestamp); "
            "INSERT INTO lvbench.t SELECT i, 'name' || lpad(i::text, 7, '0'), 'city' || lpad((i % 997)::text, 3, '0'), "
            "i * 0.25, make_timestamp(2010 + i % 15, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i / 60) % 60) "
            "FROM generate_series(1, " + std::to_string(kBenchRows) + ") i; ANALYZE lvbench.t";
        PGresult* r = PQexec(c, fill.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) why = std::string("cannot fill the table: ") + PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        // Appended as another keyword and value, so the base string must be in that form and not a
        // URI.
        if (why.empty()) conninfo = base + " options='-csearch_path=lvbench'";
    }
    ~PgBenchServer() {
        if (file.empty()) return;
        std::string cmd = std::string(LV_SOURCE_DIR) + "/scripts/pg-test-server stop " + file + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "pg bench: stopping the server failed\n");
        std::remove(file.c_str());
    }
};

const PgBenchServer& Server() {
    static PgBenchServer server;
    return server;
}

// Returns null after marking the benchmark as skipped, so the caller just returns. Otherwise the
// caller owns the transaction and must release it.
shTransaction* Connect(benchmark::State& state) {
    const PgBenchServer& s = Server();
    if (s.conninfo.empty()) {
        state.SkipWithError(s.why.c_str());
        return nullptr;
    }
    shTransaction* t = nullptr;
    shDbCreate(nullptr, u"PostgreSQL", u"", u"", u"", u"FetchRows=10000", 0, &t);
    std::u16string info = text16::FromUtf8(s.conninfo);
    shDbConnect(t, info.c_str(), u"", u"", nullptr);
    if (t->status != 0) {
        // The error text is read from the transaction before the release.
        state.SkipWithError(text16::ToUtf8(t->errorText).c_str());
        shDbRelease(t);
        return nullptr;
    }
    return t;
}

void BM_PgRetrieveIntoBuffers(benchmark::State& state) {
    shTransaction* t = Connect(state);
    if (!t) return;
    std::u16string query = text16::FromUtf8(kSelect);
    for (auto _ : state) {
        // Making and destroying the report stay outside the measured time. Each iteration gets a
        // new report, so its buffers start empty, while the one connection serves them all.
        state.PauseTiming();
        LXInstance* report = MakeBenchReport(query.c_str());
        SetTransObject(report, t);
        state.ResumeTiming();
        int n = RetrieveDriver(report, 0, nullptr);
        if (n != kBenchRows) state.SkipWithError("wrong row count");
        state.PauseTiming();
        DestroyRuntime(report);
        state.ResumeTiming();
    }
    shDbRelease(t);
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_PgRetrieveIntoBuffers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The layer alone: describe, execute and fetch every row into the default
// bindings.
void BM_PgLayerFetch(benchmark::State& state) {
    shTransaction* t = Connect(state);
    if (!t) return;
    std::u16string query = text16::FromUtf8(kSelect);
    for (auto _ : state) {
        shDbPrepare(t, query.c_str(), 0);
        shDbDescribeResult(t, 1, nullptr);
        shDbExecute(t, 0, nullptr);
        int64_t rows = 0;
        // Any nonzero status ends the loop, be it the end of the rows or an error; the row count
        // below tells the two apart.
        for (shDbFetch(t); t->status == 0; shDbFetch(t)) ++rows;
        if (rows != kBenchRows) state.SkipWithError("wrong row count");
    }
    shDbRelease(t);
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_PgLayerFetch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: psql printing the same rows unaligned, read to the end.
void BM_PgPsqlPrint(benchmark::State& state) {
    const PgBenchServer& s = Server();
    if (s.conninfo.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    // Each iteration starts a new psql, so process start and connecting are part of the time.
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        pid_t pid = fork();
        if (pid == 0) {
            // psql inherits the pipe's write end as standard output; the two original descriptors
            // are then surplus.
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execlp("psql", "psql", s.conninfo.c_str(), "-A", "-t", "-c", kSelect, static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent must give up its write end, or read would never report the end of the data.
        close(fds[1]);
        std::vector<char> buf(1 << 16);
        size_t bytes = 0, lines = 0;
        // Reads to the end before waitpid: psql would block on a full pipe while the parent waited
        // for it. Counting newlines instead of reads keeps a row split over two buffers from
        // counting twice.
        for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;) {
            bytes += size_t(n);
            for (ssize_t k = 0; k < n; ++k) lines += buf[size_t(k)] == '\n';
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // The -t option leaves out header and footer, so the output has one line a row. A failed
        // exec shows up here as exit status 127.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lines != size_t(kBenchRows))
            state.SkipWithError("psql failed");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kBenchRows);
}
BENCHMARK(BM_PgPsqlPrint)->Unit(benchmark::kMillisecond)->Iterations(3);

// The command-line host printing every row (run) beside psql printing them
// unaligned, both to /dev/null.
void BM_PgRun_LorvantineRun(benchmark::State& state) {
    const PgBenchServer& s = Server();
    if (s.conninfo.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    char dir[] = "/tmp/lvbench-pgrun.XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string report = std::string(dir) + "/rows.lxs";
    {
        // The inner block closes the stream, so the file is complete on disk before the program
        // opens it.
        std::ofstream out(report);
        out << "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
               "table(column=(type=long name=id dbname=\"t.id\")\n"
               " column=(type=char(20) name=name dbname=\"t.name\")\n"
               " column=(type=char(20) name=city dbname=\"t.city\")\n"
               " column=(type=number name=amount dbname=\"t.amount\")\n"
               " column=(type=datetime name=stamp dbname=\"t.stamp\")\n"
               " retrieve=\""
            << kSelect << "\")\n";
    }
    CompareWithShell(state, "psql", {LV_PSQL_PATH, s.conninfo, "-A", "-t", "-c", kSelect},
                     {LV_CLI_PATH, "run", report, "--db", "postgresql:" + s.conninfo}, kBenchRows);
    // rmdir removes only an empty folder, so the report file goes first.
    std::remove(report.c_str());
    rmdir(dir);
}
// With manual time the result is what is reported for each iteration, not the clock around the
// loop.
BENCHMARK(BM_PgRun_LorvantineRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
