// The engine embedded in a host that runs reports on several threads at
// once: each thread compiles, retrieves and renders reports of its own
// over a SQLite file of its own, through the public entries only. A run
// must see only its own rows and database errors, and nothing may crash or
// race (the ThreadSanitizer build runs this same program).
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lorvantine.h"

namespace {

// The rounds each thread runs: LV_THREAD_ROUNDS when set (the
// ThreadSanitizer test asks for 1,000), else enough to show a race that
// loses a run's error or its report.
int Rounds() {
    const char* text = std::getenv("LV_THREAD_ROUNDS");
    int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 100;
}

std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Utf8(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += char(*text < 0x80 ? *text : '?');
    return out;
}

const char kReport[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "header(height=20)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"items.id\")\n"
    " column=(type=char(20) name=name dbname=\"items.name\")\n"
    " column=(type=number name=price dbname=\"items.price\")\n"
    " retrieve=\"SELECT id, name, price FROM items ORDER BY id\")\n"
    "text(band=header text=\"Name\" x=\"0\" y=\"0\" height=\"16\" width=\"60\" name=t_name)\n"
    "column(name=name band=detail id=2 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n"
    "column(name=price band=detail id=3 x=\"70\" y=\"0\" height=\"16\" width=\"60\")\n";

// A report whose retrieve the database refuses: its error names the table.
std::string MissingTableReport(int thread) {
    return "release 10;\n"
           "table(column=(type=long name=id dbname=\"items.id\")\n"
           " retrieve=\"SELECT id FROM missing_" +
           std::to_string(thread) +
           "\")\n"
           "column(name=id band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n";
}

int CountLine(void* context, const char*, size_t) {
    ++*static_cast<int*>(context);
    return 0;
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lvthreadsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Thread t's database: three items whose names carry t.
    std::string Database(int t) {
        std::string file = dir + "/items" + std::to_string(t) + ".db";
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        std::string sql = "CREATE TABLE items (id INTEGER, name TEXT, price REAL);"
                          "INSERT INTO items VALUES (1, 'bolt" + std::to_string(t) + "', 0.25), (2, 'nut" +
                          std::to_string(t) + "', 0.1), (3, 'gear" + std::to_string(t) + "', 12.5);";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return file;
    }

    std::string dir;
};

// One thread's work: what went wrong, one line a failure (empty: nothing).
std::string Work(int t, const std::string& file, const std::string& pages, int rounds) {
    std::string failures;
    auto fail = [&](int round, const std::string& what) {
        if (failures.size() < 2000) failures += "round " + std::to_string(round) + ": " + what + "\n";
    };
    lvSemanticFunctions* sem = CreateSemanticFunctions();
    lvExternalFunctions* ext = CreateExternalFunctions();
    lvTransactionFunctions* tx = nullptr;
    if (sem == nullptr || ext == nullptr || LX_CreateTransactionFunctions(&tx) != 1) return "no interface objects";
    const std::u16string source = Utf16(kReport);
    const std::u16string path = Utf16(file);
    const std::string database = "sqlite:" + file;
    const std::string missing = MissingTableReport(t);
    const std::string own = "nut" + std::to_string(t);
    const std::string table = "missing_" + std::to_string(t);
    for (int round = 0; round < rounds; ++round) {
        // Compile, connect and retrieve through the interface objects.
        char16_t error[256] = {};
        LXInstance* report = nullptr;
        if (sem->slots->Compile(sem, source.c_str(), error, &report) != 1 || report == nullptr) {
            fail(round, "compile: " + Utf8(error));
            continue;
        }
        ext->slots->InitRuntime(ext, report);
        lvHostTransaction host{};
        host.texts[0] = u"SQLite";
        host.texts[1] = path.c_str();
        lvConnection* connection = nullptr;
        int32_t out = 0;
        if (tx->slots->Connect(tx, &host, &connection) != 1 || connection == nullptr) {
            fail(round, "connect: " + Utf8(host.errorText));
        } else {
            sem->slots->SetTransObject(sem, report, connection, &out);
            if (sem->slots->Retrieve(sem, report, 0, nullptr, &out) != 1 || out != 3) {
                fail(round, "retrieve: " + std::to_string(out));
            }
            char16_t name[32] = {};
            sem->slots->GetItemString(sem, report, 2, 2, name, 32, 0, 0, &out);
            if (Utf8(name) != own) fail(round, "row 2 holds '" + Utf8(name) + "'");
            sem->slots->SetTransObject(sem, report, nullptr, &out);
            tx->slots->Disconnect(tx, connection, &host);
        }
        ext->slots->DestroyInstance(ext, report);

        // Compile, retrieve and render in one entry.
        char message[256] = {};
        int files = 0;
        int rc = lvRenderReport(kReport, sizeof kReport - 1, database.c_str(), nullptr, nullptr, 0, pages.c_str(), 0,
                                CountLine, &files, message, sizeof message, nullptr, nullptr);
        if (rc != 0 || files != 1) fail(round, "render: " + std::to_string(rc) + " " + message);

        // A run the database refuses hears its own error.
        int rows = 0;
        rc = lvRunReport(missing.data(), missing.size(), database.c_str(), nullptr, nullptr, 0, CountLine, &rows,
                         message, sizeof message);
        if (rc != 1 || std::strstr(message, table.c_str()) == nullptr) {
            fail(round, "run: " + std::to_string(rc) + " '" + message + "'");
        }
    }
    tx->slots->Release(tx);
    ext->slots->Release(ext);
    sem->slots->Release(sem);
    return failures;
}

// Compiles back to back: each measures the screen through its device
// context and sets its report up for running without a window.
std::string Compiles(int count) {
    lvSemanticFunctions* sem = CreateSemanticFunctions();
    lvExternalFunctions* ext = CreateExternalFunctions();
    if (sem == nullptr || ext == nullptr) return "no interface objects";
    const std::u16string source = Utf16(kReport);
    std::string failures;
    for (int i = 0; i < count && failures.empty(); ++i) {
        char16_t error[256] = {};
        LXInstance* report = nullptr;
        if (sem->slots->Compile(sem, source.c_str(), error, &report) != 1 || report == nullptr) {
            failures = "compile " + std::to_string(i) + ": " + Utf8(error);
            break;
        }
        ext->slots->InitRuntime(ext, report);
        ext->slots->DestroyInstance(ext, report);
    }
    ext->slots->Release(ext);
    sem->slots->Release(sem);
    return failures;
}

TEST_F(Threads, TwoThreadsCompileAtOnce) {
    const int count = Rounds() * 30;
    std::string failures[2];
    std::thread a([&] { failures[0] = Compiles(count); });
    std::thread b([&] { failures[1] = Compiles(count); });
    a.join();
    b.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
}

TEST_F(Threads, TwoThreadsCompileRetrieveAndRenderTheirOwnReports) {
    const int rounds = Rounds();
    std::string files[2] = {Database(0), Database(1)};
    std::string failures[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            failures[t] = Work(t, files[t], dir + "/pages" + std::to_string(t), rounds);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
}

// A web report over thread t's database (its rows carry t), two rows a page.
const char kWebReport[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"items.id\" key=yes)\n"
    " column=(type=char(20) name=name dbname=\"items.name\" update=yes)\n"
    " retrieve=\"SELECT id, name FROM items ORDER BY id\" update=\"items\")\n"
    "column(name=name band=detail id=2 x=\"0\" y=\"0\" height=\"16\" width=\"60\" tabsequence=10)\n"
    "htmlgen(pageSize=\"2\")\n";

// What a page posts to move on: its action, the context its script was
// given (escapes undone), its signature and originals.
std::vector<std::pair<std::string, std::string>> PageNextFields(const std::string& page) {
    auto attribute = [&](const std::string& name) {
        const size_t at = page.find(name + "=\"");
        if (at == std::string::npos) return std::string();
        const size_t start = at + name.size() + 2;
        return page.substr(start, page.find('"', start) - start);
    };
    std::string context;
    const std::string start = "\nhtmllx.context = \"";
    for (size_t at = page.find(start) + start.size(); at < page.size() && page[at] != '"'; ++at) {
        if (page[at] != '\\') {
            context += page[at];
            continue;
        }
        const char c = page[++at];
        if (c == 'x') {
            context += char(std::stoi(page.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            context += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
    }
    return {{"htmllx_action", "PageNext"},
            {"htmllx_context", context},
            {"htmllx_signature", attribute("data-signature")},
            {"htmllx_originals", attribute("data-originals")}};
}

// One call on the web report: its status and body.
std::pair<int, std::string> WebCall(lvWebReport* report, const std::string& client,
                                    const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<const char*> names, values;
    for (const auto& [n, v] : fields) names.push_back(n.c_str()), values.push_back(v.c_str());
    const lvWebRequest r{nullptr, nullptr, 0, names.data(), values.data(), names.size(), client.c_str()};
    lvWebAnswer a{};
    if (fields.empty())
        lvWebGet(report, &r, &a);
    else
        lvWebPost(report, &r, &a);
    std::pair<int, std::string> out{a.status, std::string(a.body != nullptr ? a.body : "", a.length)};
    lvWebAnswerFree(&a);
    return out;
}

// Pages of one web report made and posted on several threads at once, as
// the web host's workers do: every page answers with its report's rows,
// and one page posted from two threads at once takes one post after the
// other (the later one finds the page posted before).
TEST_F(Threads, ThreadsShareOneWebReport) {
    const std::string database = "sqlite:" + Database(7);
    lvWebReport* report = nullptr;
    char message[256] = {};
    ASSERT_EQ(lvWebOpen(kWebReport, sizeof kWebReport - 1, database.c_str(), "items", nullptr, nullptr, 0, &report,
                        message, sizeof message, nullptr, nullptr),
              0)
        << message;
    lvWebSetDeadline(report, 60000);
    const int rounds = std::min(Rounds(), 10);
    std::string failures[3];
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            const std::string client = "10.0.0." + std::to_string(t + 1);
            for (int round = 0; round < rounds && failures[t].size() < 2000; ++round) {
                const auto page = WebCall(report, client, {});
                if (page.first != 200 || page.second.find("VALUE=\"bolt7\"") == std::string::npos) {
                    failures[t] += "GET answered " + std::to_string(page.first) + "\n";
                    continue;
                }
                const auto fields = PageNextFields(page.second);
                std::pair<int, std::string> twice[2];
                std::thread other([&] { twice[1] = WebCall(report, client, fields); });
                twice[0] = WebCall(report, client, fields);
                other.join();
                const int a = std::min(twice[0].first, twice[1].first), b = std::max(twice[0].first, twice[1].first);
                if (a != 200 || b != 409) failures[t] += "two posts answered " + std::to_string(a) + " and " +
                                                         std::to_string(b) + "\n";
                const std::string& moved = twice[0].first == 200 ? twice[0].second : twice[1].second;
                if (moved.find("VALUE=\"gear7\"") == std::string::npos) failures[t] += "the next page lost its row\n";
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& f : failures) EXPECT_EQ(f, "");
    EXPECT_EQ(lvWebPageCount(report), size_t(3 * rounds));
    lvWebClose(report);
}

// A report whose picture no folder of PictureFolders holds: compiling it
// warns, naming the picture; "" gives a report without a picture.
std::string PictureReport(const std::string& picture) {
    std::string report = "release 10;\n"
                         "table(column=(type=long name=id dbname=\"items.id\"))\n"
                         "column(name=id band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"60\")\n";
    if (!picture.empty())
        report += "bitmap(band=detail name=p filename=\"" + picture + "\" x=\"70\" y=\"0\" height=\"16\" width=\"16\")\n";
    return report;
}

// Checks the report over and over: every call must hear its own warning
// (the picture's name) and no other thread's; without a picture, none.
std::string Checks(const std::string& picture, const std::string& other, int count) {
    const std::string source = PictureReport(picture);
    std::string failures;
    for (int i = 0; i < count && failures.size() < 2000; ++i) {
        char message[512] = {};
        int rc = lvCheckSource(source.data(), source.size(), message, sizeof message);
        const std::string heard = message;
        if (rc != 0) {
            failures += "check " + std::to_string(i) + ": " + std::to_string(rc) + " " + heard + "\n";
        } else if (picture.empty() ? !heard.empty()
                                   : heard.find(picture) == std::string::npos || heard.find(other) != std::string::npos) {
            failures += "check " + std::to_string(i) + " heard '" + heard + "'\n";
        }
    }
    return failures;
}

// Prints the report to PDF files of its own over and over; what went wrong.
std::string Prints(const std::string& database, const std::string& pdf, int count) {
    std::string failures;
    for (int i = 0; i < count && failures.size() < 2000; ++i) {
        char message[512] = {};
        int32_t pages = 0;
        int rc = lvPrintReport(kReport, sizeof kReport - 1, database.c_str(), nullptr, nullptr, 0, LV_PRINT_TO_PDF,
                               pdf.c_str(), nullptr, 0, &pages, nullptr, message, sizeof message, nullptr, nullptr);
        struct stat st {};
        if (rc != 0 || pages != 1 || ::stat(pdf.c_str(), &st) != 0 || st.st_size < 100) {
            failures += "print " + std::to_string(i) + ": " + std::to_string(rc) + " " + std::to_string(pages) +
                        " page(s) '" + message + "'\n";
        }
    }
    return failures;
}

TEST_F(Threads, FourThreadsPrintAtOnce) {
    const int count = std::max(Rounds() / 50, 3);
    std::string failures[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        std::string database = "sqlite:" + Database(t);
        threads.emplace_back([&, t, database] {
            failures[t] = Prints(database, dir + "/print" + std::to_string(t) + ".pdf", count);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

// The library's tear-down at the process's exit follows a call on the
// main thread: under ThreadSanitizer nothing of the window system is used
// after it was destroyed (the test program would exit with its report).
TEST_F(Threads, TheMainThreadChecksAReportBeforeTheProcessEnds) {
    const std::string source = PictureReport("");
    char message[256] = {};
    EXPECT_EQ(lvCheckSource(source.data(), source.size(), message, sizeof message), 0) << message;
}

TEST_F(Threads, EachCallHearsItsOwnWarnings) {
    // Four threads at once, two of them warning, each about a picture of
    // its own.
    const int count = Rounds() * 2;
    const std::string pictures[4] = {"/nowhere/first.png", "", "/nowhere/second.png", ""};
    std::string failures[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { failures[t] = Checks(pictures[t], pictures[(t + 2) % 4], count); });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
