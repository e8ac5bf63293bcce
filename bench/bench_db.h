// The SQLite database the fetch and retrieve benchmarks read: one table t of
// 1,000,000 rows (id integer, name and city short texts, amount double,
// stamp date-time text), built once per process and removed at exit, and
// the report the retrieve benchmarks fill from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kBenchRows = 1000000;

const std::u16string& BenchDatabasePath();

struct LXInstance;
// A windowless report over the five columns of t (long, two texts, number,
// datetime) that retrieves with the select text query.
LXInstance* MakeBenchReport(const char16_t* query);

struct shTransaction;
// A report compiled from source, set up without a window and retrieved from
// the bench database through a connection of its own (*t). Null when it does
// not compile or does not retrieve every row.
LXInstance* RetrieveCompiledBenchReport(const char16_t* source, shTransaction** t);

// The id, city and amount of every row of t as the baselines read them:
// plain values in a std::vector, in id order.
struct BenchPlainRow {
    int32_t id;
    std::string city;
    double amount;
};
std::vector<BenchPlainRow> BenchPlainRows();

// The benchmarks run over the static engine, which has no load hook: a
// benchmark attaches the library once before it makes a report.
void AttachBenchLibrary();
