// The command-line host over 1,000,000 rows of five columns (integer key,
// short text, integer, real, date-time text) from SQLite, beside the sqlite3
// shell doing the same work on the same file: printing every row, printing
// them sorted by the text column, printing the rows a WHERE keeps, summing
// over a two-level grouping, exporting every row as CSV, and as XML (the
// shell's markup of the same rows: its HTML table mode). Both run as
// programs with their output going to /dev/null, timed by the wall clock,
// with the peak memory of each process. Each round runs the shell and then
// the host, so that a ratio compares runs under the same load. Also a column
// graph of the amounts summed per qty (1,000 categories) drawn to a PNG page
// by `render`, and the same sums per region name (1,000 texts) in a graph of
// the summary band, as reports chart them, each beside the shell's GROUP BY
// over the same rows; and the start of both over a table of ten rows. The
// counters are bench_programs.h's.
//
// Also the outputs that once grew faster than the rows, each beside its own
// baseline: the XHTML page of 20,000 rows and of 80,000 (page, side files
// and style sheets in a folder) beside the XML export of the same rows by
// the same host (counters *_vs_xml) and the sqlite3 shell's HTML table of them
// (counters *_vs_sqlite3), and the rows read back from a CSV file and from
// an XML file by `run --import` beside the sqlite3 shell's `.import` of the
// same CSV into a new table (counters *_vs_sqlite3), also from files of
// about 200 MB; peak_MiB is the host's peak memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_programs.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kRounds = 5;
const char* const kQuery = "SELECT id, name, qty, amount, stamp FROM p";

constexpr int kPageRows = 20000;
// The larger page, to show that the page grows as the rows do.
constexpr int kLargePageRows = 80000;

// The table element of the bench table's five columns, retrieved by query
// (extra goes after the retrieve attribute).
std::string TableOf(const std::string& query, const std::string& extra, int nameWidth = 20) {
    return "table(column=(type=long name=id dbname=\"p.id\")\n"
           " column=(type=char(" + std::to_string(nameWidth) + ") name=name dbname=\"p.name\")\n"
           " column=(type=long name=qty dbname=\"p.qty\")\n"
           " column=(type=number name=amount dbname=\"p.amount\")\n"
           " column=(type=datetime name=stamp dbname=\"p.stamp\")\n"
           " retrieve=\"" + query + "\"" + extra + ")\n";
}

// The page report over the first rows of the table.
std::string PageReport(int rows) {
    return "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=24)\n"
           "summary(height=20)\n" +
           TableOf(std::string(kQuery) + " WHERE id <= " + std::to_string(rows), "") +
           "text(band=header name=t_id text=\"Id\" x=\"8\" y=\"2\" height=\"16\" width=\"40\")\n"
           "column(band=detail id=1 x=\"8\" y=\"3\" height=\"16\" width=\"40\" alignment=\"1\")\n"
           "column(band=detail id=2 x=\"56\" y=\"3\" height=\"16\" width=\"120\")\n"
           "column(band=detail id=3 x=\"180\" y=\"3\" height=\"16\" width=\"50\" alignment=\"1\")\n"
           "column(band=detail id=4 x=\"240\" y=\"3\" height=\"16\" width=\"80\" format=\"#,##0.00\")\n"
           "column(band=detail id=5 x=\"330\" y=\"3\" height=\"16\" width=\"140\")\n"
           "compute(band=summary name=c_sum expression=\"sum(amount for all)\" x=\"240\" y=\"2\""
           " height=\"16\" width=\"80\")\n";
}

// A fixture file that cannot be written stops the run: every figure after it
// would measure a missing file.
[[noreturn]] void Stop(const std::string& what) {
    std::fprintf(stderr, "cannot write the bench fixture %s\n", what.c_str());
    std::exit(1);
}

// A fixture file written a line at a time: opened, and closed with every
// write checked.
std::FILE* OpenFixture(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) Stop(path);
    return f;
}

void CloseFixture(std::FILE* f, const std::string& path) {
    const bool written = !std::ferror(f);
    if (std::fclose(f) != 0 || !written) Stop(path);
}

// Writes a file of the fixture whole.
void WriteSource(const std::string& path, const std::string& text) {
    shFile* file = shFileOpenWrite(text16::FromUtf8(path));
    if (file != nullptr && shFileWrite(file, text.data(), text.size()) == text.size() && shFileClose(file)) return;
    shFileDiscard(file);
    Stop(path);
}

struct PrintDb {
    std::u16string dir;
    std::string path, report, laid, grouped, graph, summaryGraph, page, largePage, importReport, csv, xml, small,
        smallReport;
    PrintDb() {
        dir = shTempDirCreate(u"lvrunbench");
        path = text16::ToUtf8(dir) + "/print.db";
        report = text16::ToUtf8(dir) + "/print.lxs";
        laid = text16::ToUtf8(dir) + "/laid.lxs";
        grouped = text16::ToUtf8(dir) + "/grouped.lxs";
        graph = text16::ToUtf8(dir) + "/graph.lxs";
        summaryGraph = text16::ToUtf8(dir) + "/summary_graph.lxs";
        page = text16::ToUtf8(dir) + "/page.lxs";
        largePage = text16::ToUtf8(dir) + "/large_page.lxs";
        importReport = text16::ToUtf8(dir) + "/import.lxs";
        csv = text16::ToUtf8(dir) + "/rows.csv";
        xml = text16::ToUtf8(dir) + "/rows.xml";
        small = text16::ToUtf8(dir) + "/small.db";
        smallReport = text16::ToUtf8(dir) + "/small.lxs";
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "pragma journal_mode=off; pragma synchronous=off;"
                     "create table p(id integer primary key, name text, qty integer, amount real, stamp datetime,"
                     " region text);"
                     "begin",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "insert into p values (?,?,?,?,?,?)", -1, &ins, nullptr);
        char name[32], stamp[32], region[32];
        for (int i = 1; i <= kRows; ++i) {
            // Names in an order of their own, so that sorting by them moves
            // the rows about.
            std::snprintf(name, sizeof name, "name%07d", int((int64_t(i) * 7919) % 1000003));
            std::snprintf(stamp, sizeof stamp, "20%02d-%02d-%02d %02d:%02d:%02d", 10 + i % 15, 1 + i % 12,
                          1 + i % 28, i % 24, i % 60, (i / 60) % 60);
            sqlite3_bind_int64(ins, 1, i);
            sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 3, i % 1000);
            sqlite3_bind_double(ins, 4, i * 0.25);
            sqlite3_bind_text(ins, 5, stamp, -1, SQLITE_TRANSIENT);
            // 1,000 regions by name, in an order other than qty's.
            std::snprintf(region, sizeof region, "Region %03d", int((int64_t(i) * 7) % 1000));
            sqlite3_bind_text(ins, 6, region, -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const std::string plain = "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n";
        WriteSource(report, plain + TableOf(kQuery, ""));
        // Groups by qty, then by the stamp's year, each with the sum of its
        // amounts.
        WriteSource(grouped, plain + TableOf(kQuery, "\n sort=\"qty A, year(stamp) A\"") +
                                 "group(level=1 header.height=10 trailer.height=10 by=(\"qty\"))\n"
                                 "group(level=2 header.height=10 trailer.height=10 by=(\"year(stamp)\"))\n"
                                 "compute(name=qtysum band=trailer.1 x=\"0\" y=\"0\" height=\"16\" width=\"40\""
                                 " expression=\"sum(amount for group 1)\")\n"
                                 "compute(name=yearsum band=trailer.2 x=\"0\" y=\"0\" height=\"16\" width=\"40\""
                                 " expression=\"sum(amount for group 2)\")\n");
        // A graph report: one column graph filling the page, the amounts
        // summed per qty.
        WriteSource(graph, "release 10;\nlorvantine(units=1 processing=3)\ndetail(height=0)\n"
                           "table(column=(type=long name=qty dbname=\"p.qty\")\n"
                           " column=(type=number name=amount dbname=\"p.amount\")\n"
                           " retrieve=\"SELECT qty, amount FROM p\")\n"
                           "graph(band=background x=\"1\" y=\"1\" height=\"1\" width=\"1\" graphtype=\"7\""
                           " sizetodisplay=1 name=g category=\"qty\" values=\"sum(amount for graph)\" legend=\"0\")\n");
        // The same chart as a report's author writes it: in the summary band,
        // its categories the region names.
        WriteSource(summaryGraph, "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=0)\n"
                                  "summary(height=400)\n"
                                  "table(column=(type=char(20) name=region dbname=\"p.region\")\n"
                                  " column=(type=number name=amount dbname=\"p.amount\")\n"
                                  " retrieve=\"SELECT region, amount FROM p\")\n"
                                  "graph(band=summary x=\"10\" y=\"10\" height=\"380\" width=\"600\""
                                  " graphtype=\"7\" name=g category=\"region\""
                                  " values=\"sum(amount for graph)\" legend=\"0\")\n");
        // A page of the first 20,000 rows (and one of the first 80,000): a
        // header, the five columns in the detail band and a sum in the
        // summary.
        WriteSource(page, PageReport(kPageRows));
        WriteSource(largePage, PageReport(kLargePageRows));
        // Every row laid out: a header and the five columns in the detail
        // band (what the plain-text export writes).
        WriteSource(laid, "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=24)\n" +
                              TableOf(kQuery, "") +
                              "text(band=header name=t_id text=\"Id\" x=\"8\" y=\"2\" height=\"16\" width=\"40\")\n"
                              "column(band=detail id=1 x=\"8\" y=\"3\" height=\"16\" width=\"40\" alignment=\"1\")\n"
                              "column(band=detail id=2 x=\"56\" y=\"3\" height=\"16\" width=\"120\")\n"
                              "column(band=detail id=3 x=\"180\" y=\"3\" height=\"16\" width=\"50\" alignment=\"1\")\n"
                              "column(band=detail id=4 x=\"240\" y=\"3\" height=\"16\" width=\"80\" format=\"#,##0.00\")\n"
                              "column(band=detail id=5 x=\"330\" y=\"3\" height=\"16\" width=\"140\")\n");
        // The import report: the table's columns, rows from the file.
        WriteSource(importReport, plain + TableOf(kQuery, ""));
        // Ten rows of the same columns, for the start of both programs.
        sqlite3_open(small.c_str(), &db);
        sqlite3_exec(db,
                     "create table p(id integer primary key, name text, qty integer, amount real, stamp datetime)",
                     nullptr, nullptr, nullptr);
        for (int i = 1; i <= 10; ++i) {
            std::string insert = "insert into p values (" + std::to_string(i) + ", 'n" + std::to_string(i) + "', " +
                                 std::to_string(i) + ", " + std::to_string(i) + ".25, '2020-01-02 11:00:00')";
            sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        WriteSource(smallReport, plain + TableOf(kQuery, ""));
        WriteImportFiles();
    }

    // The table's rows as CSV (a header line naming the columns, as the
    // shell's .import takes them) and as XML (one element per row, one per
    // column).
    void WriteImportFiles() const {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &rows, nullptr);
        std::FILE* c = OpenFixture(csv);
        std::FILE* x = OpenFixture(xml);
        std::fprintf(c, "id,name,qty,amount,stamp\n");
        std::fprintf(x, "<?xml version=\"1.0\"?>\n<rows>\n");
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
            const auto* stamp = reinterpret_cast<const char*>(sqlite3_column_text(rows, 4));
            const long long id = sqlite3_column_int64(rows, 0), qty = sqlite3_column_int64(rows, 2);
            const double amount = sqlite3_column_double(rows, 3);
            std::fprintf(c, "%lld,\"%s\",%lld,%.2f,\"%s\"\n", id, name, qty, amount, stamp);
            std::fprintf(x, "<r><id>%lld</id><name>%s</name><qty>%lld</qty><amount>%.2f</amount><stamp>%s</stamp></r>\n",
                         id, name, qty, amount, stamp);
        }
        std::fprintf(x, "</rows>\n");
        CloseFixture(c, csv);
        CloseFixture(x, xml);
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }
    // The folder holds the exports' own folders too.
    ~PrintDb() {
        std::error_code ignored;
        std::filesystem::remove_all(text16::ToUtf8(dir), ignored);
    }
};

const PrintDb& Db() {
    static PrintDb db;
    return db;
}

std::vector<std::string> Shell(const std::string& sql) {
    return {LV_SQLITE3_PATH, "-separator", "\t", Db().path, sql};
}

std::vector<std::string> Host(std::vector<std::string> args) {
    args.insert(args.begin(), LV_CLI_PATH);
    args.push_back("--db");
    args.push_back("sqlite:" + Db().path);
    return args;
}

// Runs the baseline (the shell, unless named otherwise) and the host once a
// round (bench_programs.h).
void Compare(benchmark::State& state, const std::vector<std::string>& shell, const std::vector<std::string>& host,
             int rows = kRows, const std::string& baseline = "sqlite3") {
    Db();
    CompareWithShell(state, baseline, shell, host, rows);
}

// Every row printed.
void BM_PrintRows_LorvantineRun(benchmark::State& state) {
    Compare(state, Shell(kQuery), Host({"run", Db().report}));
}

// Every row printed in the order of the text column (ORDER BY name).
void BM_SortByText_LorvantineRun(benchmark::State& state) {
    Compare(state, Shell(std::string(kQuery) + " ORDER BY name"), Host({"run", Db().report, "--sort", "name A"}));
}

// The rows a filter keeps (WHERE qty > 10), printed.
void BM_Filter_LorvantineRun(benchmark::State& state) {
    Compare(state, Shell(std::string(kQuery) + " WHERE qty > 10"), Host({"run", Db().report, "--filter", "qty > 10"}));
}

// Sums over two group levels: the shell prints every group's sum (GROUP BY);
// the host retrieves, sorts, groups and sums every group, then answers two
// of the sums.
void BM_TwoLevelGroupSums_LorvantineDescribe(benchmark::State& state) {
    Compare(state, Shell("SELECT qty, strftime('%Y', stamp), sum(amount) FROM p GROUP BY 1, 2"),
            Host({"describe", Db().grouped, "evaluate(\"sum(amount for group 2)\",1)",
                  "evaluate(\"sum(amount for group 1)\",1000000)"}));
}

// Every row exported as CSV: the shell's -csv mode printing the select
// beside the host's export writing CSV (both to /dev/null).
void BM_ExportCsv_LorvantineExport(benchmark::State& state) {
    Compare(state, {LV_SQLITE3_PATH, "-csv", Db().path, kQuery},
            Host({"export", Db().report, "--as", "csv", "--out", "/dev/null"}));
}

// Every row exported as tab-separated text beside the shell's tab-separated
// list mode.
void BM_ExportTsv_LorvantineExport(benchmark::State& state) {
    Compare(state, Shell(kQuery), Host({"export", Db().report, "--as", "tsv", "--out", "/dev/null"}));
}

// Every row of a laid-out report exported as plain text (its header and the
// detail band's fields) beside the shell's tab-separated list mode. The
// host's peak memory shows that the rows are let go as they are written.
void BM_ExportText_LorvantineExport(benchmark::State& state) {
    Compare(state, Shell(kQuery), Host({"export", Db().laid, "--as", "text", "--out", "/dev/null"}));
}

// Every row exported as XML by band export (one element per row, one per
// column) beside the shell's -html mode printing the select as table rows
// (both to /dev/null). The host's peak memory per row, set beside the CSV
// export's, shows that neither the document nor the retrieved rows grow with the rows.
void BM_ExportXml_LorvantineExport(benchmark::State& state) {
    Compare(state, {LV_SQLITE3_PATH, "-html", Db().path, kQuery},
            Host({"export", Db().report, "--as", "xml", "--out", "/dev/null"}));
}

// A column graph over the rows grouped into 1,000 categories, drawn to a
// PNG page, beside the shell's GROUP BY of the same sums.
void BM_ColumnGraphPng_LorvantineRender(benchmark::State& state) {
    const std::string pages = text16::ToUtf8(Db().dir) + "/graph_pages";
    Compare(state, Shell("SELECT qty, sum(amount) FROM p GROUP BY qty"),
            Host({"render", Db().graph, "--png", pages}));
}

// The same sums as a report's author charts them: a graph in the summary
// band whose categories are the 1,000 region names, drawn to a PNG page,
// beside the shell's GROUP BY of the same sums.
void BM_ColumnGraphPng_SummaryText_LorvantineRender(benchmark::State& state) {
    const std::string pages = text16::ToUtf8(Db().dir) + "/summary_graph_pages";
    Compare(state, Shell("SELECT region, sum(amount) FROM p GROUP BY region"),
            Host({"render", Db().summaryGraph, "--png", pages}));
}

// The XHTML page of the first rows beside the XML export of the same rows
// and the shell's markup of them (its HTML table mode), in one round each.
void XhtmlPageBeside(benchmark::State& state, const std::string& report, int rows) {
    Db();
    const std::string folder = text16::ToUtf8(Db().dir) + "/xhtml_page";
    CompareWithBaselines(
        state,
        {{"sqlite3", {LV_SQLITE3_PATH, "-html", Db().path, std::string(kQuery) + " WHERE id <= " + std::to_string(rows)}},
         {"xml", Host({"export", report, "--as", "xml", "--out", "/dev/null"})}},
        Host({"export", report, "--as", "xhtml", "--out", folder}), rows);
}

void BM_XhtmlPage20k_LorvantineExport(benchmark::State& state) { XhtmlPageBeside(state, Db().page, kPageRows); }

// Four times the rows: time and memory a row stay as they were.
void BM_XhtmlPage80k_LorvantineExport(benchmark::State& state) {
    XhtmlPageBeside(state, Db().largePage, kLargePageRows);
}

// The sqlite3 shell reading the CSV file into a new table of a database in
// memory.
std::vector<std::string> ShellImport() {
    return {LV_SQLITE3_PATH, ":memory:", ".import --csv " + Db().csv + " p"};
}

// Every row read from the CSV file into the report (and printed).
void BM_ImportCsv_LorvantineRun(benchmark::State& state) {
    Compare(state, ShellImport(), {LV_CLI_PATH, "run", Db().importReport, "--import", Db().csv});
}

// Every row read from the XML file into the report (and printed), beside
// the shell's import of the same rows as CSV.
void BM_ImportXml_LorvantineRun(benchmark::State& state) {
    Compare(state, ShellImport(), {LV_CLI_PATH, "run", Db().importReport, "--import", Db().xml});
}

// The start of both programs: a report of ten rows run beside the shell
// printing them (the time is mostly loading and setting up).
void BM_SmallReport_LorvantineRun(benchmark::State& state) {
    Db();
    CompareWithShell(state, "sqlite3", {LV_SQLITE3_PATH, "-separator", "\t", Db().small, kQuery},
                     {LV_CLI_PATH, "run", Db().smallReport, "--db", "sqlite:" + Db().small}, 10);
}

// Files of about 200 MB to import, made once when a benchmark asks: 2,650,000
// rows of CSV (a 33-character name: ~79 bytes a line) and 1,500,000 rows of
// XML, each with the CSV of its own rows for the shell's import beside it.
struct BigImport {
    std::u16string dir;
    std::string report, csv, xml, xmlAsCsv;
    static constexpr int kCsvRows = 2650000;
    static constexpr int kXmlRows = 1500000;
    BigImport() {
        dir = shTempDirCreate(u"lvimportbench");
        const std::string d = text16::ToUtf8(dir);
        report = d + "/import.lxs";
        csv = d + "/rows.csv";
        xml = d + "/rows.xml";
        xmlAsCsv = d + "/xmlrows.csv";
        WriteSource(report, "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n" +
                                TableOf(kQuery, "", 40));
        WriteCsv(csv, kCsvRows);
        WriteCsv(xmlAsCsv, kXmlRows);
        std::FILE* f = OpenFixture(xml);
        std::fprintf(f, "<?xml version=\"1.0\"?>\n<rows>\n");
        for (int i = 1; i <= kXmlRows; ++i) {
            Row r(i);
            std::fprintf(f, "<r><id>%d</id><name>%s</name><qty>%d</qty><amount>%.2f</amount><stamp>%s</stamp></r>\n",
                         i, r.name, i % 1000, i * 0.25, r.stamp);
        }
        std::fprintf(f, "</rows>\n");
        CloseFixture(f, xml);
    }
    ~BigImport() { shTempDirRemove(dir); }

    struct Row {
        char name[48], stamp[32];
        explicit Row(int i) {
            std::snprintf(name, sizeof name, "customer name %019d", int((int64_t(i) * 7919) % 1000003));
            std::snprintf(stamp, sizeof stamp, "20%02d-%02d-%02d %02d:%02d:%02d", 10 + i % 15, 1 + i % 12,
                          1 + i % 28, i % 24, i % 60, (i / 60) % 60);
        }
    };
    static void WriteCsv(const std::string& path, int rows) {
        std::FILE* f = OpenFixture(path);
        std::fprintf(f, "id,name,qty,amount,stamp\n");
        for (int i = 1; i <= rows; ++i) {
            Row r(i);
            std::fprintf(f, "%d,\"%s\",%d,%.2f,\"%s\"\n", i, r.name, i % 1000, i * 0.25, r.stamp);
        }
        CloseFixture(f, path);
    }
};

const BigImport& Big() {
    static BigImport big;
    return big;
}

// A 200 MB CSV file read into the report (and printed) beside the shell's
// import of it into a new table.
void BM_Import200MbCsv_LorvantineRun(benchmark::State& state) {
    Compare(state, {LV_SQLITE3_PATH, ":memory:", ".import --csv " + Big().csv + " p"},
            {LV_CLI_PATH, "run", Big().report, "--import", Big().csv}, BigImport::kCsvRows);
}

// A 200 MB XML file read into the report (and printed) beside the shell's
// import of the same rows as CSV.
void BM_Import200MbXml_LorvantineRun(benchmark::State& state) {
    Compare(state, {LV_SQLITE3_PATH, ":memory:", ".import --csv " + Big().xmlAsCsv + " p"},
            {LV_CLI_PATH, "run", Big().report, "--import", Big().xml}, BigImport::kXmlRows);
}

#define LV_PROGRAM_BENCH(f) BENCHMARK(f)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds)
LV_PROGRAM_BENCH(BM_PrintRows_LorvantineRun);
LV_PROGRAM_BENCH(BM_SortByText_LorvantineRun);
LV_PROGRAM_BENCH(BM_Filter_LorvantineRun);
LV_PROGRAM_BENCH(BM_TwoLevelGroupSums_LorvantineDescribe);
LV_PROGRAM_BENCH(BM_ExportCsv_LorvantineExport);
LV_PROGRAM_BENCH(BM_ExportTsv_LorvantineExport);
LV_PROGRAM_BENCH(BM_ExportText_LorvantineExport);
LV_PROGRAM_BENCH(BM_ExportXml_LorvantineExport);
LV_PROGRAM_BENCH(BM_ColumnGraphPng_LorvantineRender);
LV_PROGRAM_BENCH(BM_ColumnGraphPng_SummaryText_LorvantineRender);
LV_PROGRAM_BENCH(BM_XhtmlPage20k_LorvantineExport);
LV_PROGRAM_BENCH(BM_XhtmlPage80k_LorvantineExport);
LV_PROGRAM_BENCH(BM_ImportCsv_LorvantineRun);
LV_PROGRAM_BENCH(BM_ImportXml_LorvantineRun);
LV_PROGRAM_BENCH(BM_Import200MbCsv_LorvantineRun);
LV_PROGRAM_BENCH(BM_Import200MbXml_LorvantineRun);
BENCHMARK(BM_SmallReport_LorvantineRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
