// `lorvantine run` printing 1,000,000 rows of five columns (integer, text,
// integer, real, date-time text) from SQLite, beside the sqlite3 shell
// printing the same query tab-separated: both run as programs with their
// output going to /dev/null, timed by the wall clock, with the peak memory
// of each process. Counters: rows per second, peak bytes per row, and in the
// run's line the ratio of its time to the shell's time of the same round.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"

extern char** environ;

namespace {

constexpr int kRows = 1000000;
const char* const kQuery = "SELECT id, name, qty, amount, stamp FROM p";

struct PrintDb {
    std::u16string dir;
    std::string path, report;
    PrintDb() {
        dir = shTempDirCreate(u"lvrunbench");
        path = text16::ToUtf8(dir) + "/print.db";
        report = text16::ToUtf8(dir) + "/print.lxs";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "pragma journal_mode=off; pragma synchronous=off;"
                     "create table p(id integer primary key, name text, qty integer, amount real, stamp datetime);"
                     "begin",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "insert into p values (?,?,?,?,?)", -1, &ins, nullptr);
        char name[32], stamp[32];
        for (int i = 1; i <= kRows; ++i) {
            std::snprintf(name, sizeof name, "name%07d", i);
            std::snprintf(stamp, sizeof stamp, "20%02d-%02d-%02d %02d:%02d:%02d", 10 + i % 15, 1 + i % 12,
                          1 + i % 28, i % 24, i % 60, (i / 60) % 60);
            sqlite3_bind_int64(ins, 1, i);
            sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 3, i % 1000);
            sqlite3_bind_double(ins, 4, i * 0.25);
            sqlite3_bind_text(ins, 5, stamp, -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::FILE* f = std::fopen(report.c_str(), "w");
        std::fprintf(f,
                     "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
                     "table(column=(type=long name=id dbname=\"p.id\")\n"
                     " column=(type=char(20) name=name dbname=\"p.name\")\n"
                     " column=(type=long name=qty dbname=\"p.qty\")\n"
                     " column=(type=number name=amount dbname=\"p.amount\")\n"
                     " column=(type=datetime name=stamp dbname=\"p.stamp\")\n"
                     " retrieve=\"%s\")\n",
                     kQuery);
        std::fclose(f);
    }
    ~PrintDb() { shTempDirRemove(dir); }
};

const PrintDb& Db() {
    static PrintDb db;
    return db;
}

struct Outcome {
    double seconds = -1;
    long peakKb = 0;
};

// Runs a program with its output to /dev/null; its wall time and peak memory.
Outcome RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Outcome out;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            out.peakKb = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return out;
}

std::vector<std::string> ShellCommand() {
    return {LV_SQLITE3_PATH, "-separator", "\t", Db().path, kQuery};
}

std::vector<std::string> RunCommand() {
    return {LV_CLI_PATH, "run", Db().report, "--db", "sqlite:" + Db().path};
}

void Report(benchmark::State& state, long peakKb) {
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["peak_bytes_per_row"] = double(peakKb) * 1024.0 / kRows;
}

void BM_PrintRows_Sqlite3Shell(benchmark::State& state) {
    Db();
    long peak = 0;
    for (auto _ : state) {
        Outcome o = RunProgram(ShellCommand());
        if (o.seconds < 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
        state.SetIterationTime(o.seconds);
        peak = o.peakKb;
    }
    Report(state, peak);
}
BENCHMARK(BM_PrintRows_Sqlite3Shell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintRows_LorvantineRun(benchmark::State& state) {
    Db();
    long peak = 0;
    double ratio = 0;
    for (auto _ : state) {
        // The shell's time of the same round, so that the ratio compares
        // runs under the same load.
        Outcome shell = RunProgram(ShellCommand());
        Outcome run = RunProgram(RunCommand());
        if (run.seconds < 0 || shell.seconds <= 0) {
            state.SkipWithError("a program failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = run.peakKb > peak ? run.peakKb : peak;
        ratio += run.seconds / shell.seconds;
    }
    Report(state, peak);
    state.counters["time_vs_sqlite3"] = ratio / double(state.iterations());
}
BENCHMARK(BM_PrintRows_LorvantineRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
