// The run entry end to end over one SQLite file written the way other tools
// write them: values paired with the report's columns by the column's type
// whatever the database declares (ISO-8601 date texts, untyped expressions,
// text digits, 64-bit integers), a value that cannot be converted, comments
// holding ":name", date-time arguments compared with stored texts, writing
// statements refused, and the escaped one-line-a-row output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "host/host_api.h"

namespace {

class RunReport : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        shTransaction* db = Connect(u"data.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        for (const char16_t* sql : {
                 // Dates as ISO-8601 text in a column declared TEXT, in
                 // every form SQLite's date functions read.
                 u"CREATE TABLE d (id INTEGER, iso TEXT)",
                 u"INSERT INTO d VALUES (1, '2024-01-05'), (2, '2024-01-05 10:30'), (3, '2024-01-05 10:30:15'),"
                 u" (4, '2024-01-05 10:30:15.250'), (5, '2024-01-05T10:30:15'), (6, '2024-01-05T10:30:15.250Z'),"
                 u" (7, '2024-01-05 23:30:00-02:00'), (8, '2024-01-05 00:00:00')",
                 // Numbers of every storage class, 64-bit integers, digits
                 // kept as text, a date-time declared DATETIME.
                 u"CREATE TABLE n (id INTEGER, digits TEXT, big INTEGER, r REAL, stamp DATETIME)",
                 u"INSERT INTO n VALUES (1, '42', 9007199254740993, 2.5, '2024-01-05 10:30:15'),"
                 u" (2, ' -7.25 ', -4294967296, -0.125, '1999-12-31')",
                 // Nulls first, values that need escaping, an empty table.
                 u"CREATE TABLE m (id INTEGER, x INTEGER, w TEXT)",
                 u"INSERT INTO m VALUES (1, NULL, 'tab' || char(9) || 'here'), (2, 5, 'line' || char(10) || 'break'),"
                 u" (3, 7, 'back\\slash' || char(13))",
                 u"CREATE TABLE e (id INTEGER, x INTEGER)",
                 u"CREATE VIEW v AS SELECT id, coalesce(x, 0) AS cx, date('2024-01-0' || id) AS dd FROM m",
             }) {
            Exec(db, sql);
        }
        file = "sqlite:" + text16::ToUtf8(Path(u"data.db"));
    }

    // The report source: columns "TYPE name" separated by ",", the retrieve
    // text and the argument declarations.
    static std::string Source(const std::string& columns, const std::string& select,
                              const std::string& arguments = "") {
        std::string s = "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\ntable(";
        size_t start = 0;
        int n = 0;
        while (start <= columns.size()) {
            size_t comma = columns.find(',', start);
            std::string one = columns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            size_t blank = one.find(' ');
            s += "column=(type=" + one.substr(0, blank) + " name=" + one.substr(blank + 1) + " dbname=\"c" +
                 std::to_string(++n) + "\")\n";
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        s += " retrieve=\"" + select + "\"";
        if (!arguments.empty()) s += " arguments=(" + arguments + ")";
        return s + ")\n";
    }

    // The rows, or "error N: message".
    std::string Run(const std::string& source, std::vector<std::pair<const char*, const char*>> args = {}) {
        std::vector<const char*> names, values;
        for (auto& [n, v] : args) {
            names.push_back(n);
            values.push_back(v);
        }
        std::string rows;
        auto collect = [](void* context, const char* line, size_t bytes) {
            static_cast<std::string*>(context)->append(line, bytes);
            return 0;
        };
        char message[1024] = {};
        int rc = lvRunReport(source.data(), source.size(), file.c_str(), names.data(), values.data(), names.size(),
                             collect, &rows, message, sizeof message);
        return rc == 0 ? rows : rows + "error " + std::to_string(rc) + ": " + message;
    }

    // Rows of a table of the file, counted through the layer.
    int Count(const char16_t* table) {
        shTransaction* t = open.front();
        std::u16string sql = std::u16string(u"SELECT count(*) FROM ") + table;
        shDbPrepare(t, sql.c_str(), 1);
        shDbDescribeResult(t, 1, nullptr);
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        if (t->status != 0 || !t->resultColumns) return -1;
        const auto* c = static_cast<const shResultColumn*>(shListFirst(t->resultColumns));
        int32_t n = 0;
        std::memcpy(&n, c->value, 4);
        shDbCloseCursor(t);
        return n;
    }

    std::string file;
};

struct Pairing {
    const char* columns;  // "TYPE name" of the report's columns
    const char* select;
    const char* rows;     // expected output
};

// Each kind of source against the report column types it feeds.
const Pairing kPairings[] = {
    // ISO-8601 text declared TEXT into datetime, date and time columns.
    {"datetime a", "SELECT iso FROM d WHERE id <= 8 ORDER BY id",
     "1/5/2024\n1/5/2024 10:30:00 AM\n1/5/2024 10:30:15 AM\n1/5/2024 10:30:15.25 AM\n1/5/2024 10:30:15 AM\n"
     "1/5/2024 10:30:15.25 AM\n1/6/2024 1:30:00 AM\n1/5/2024\n"},
    {"date a", "SELECT iso FROM d ORDER BY id",
     "1/5/2024\n1/5/2024\n1/5/2024\n1/5/2024\n1/5/2024\n1/5/2024\n1/6/2024\n1/5/2024\n"},
    {"time a", "SELECT iso FROM d WHERE id > 1 ORDER BY id",
     "10:30:00 AM\n10:30:15 AM\n10:30:15.25 AM\n10:30:15 AM\n10:30:15.25 AM\n1:30:00 AM\n12:00:00 AM\n"},
    // A DATE-only text and a midnight DATETIME in a datetime column look alike.
    {"datetime a,datetime b", "SELECT stamp, date(stamp) FROM n ORDER BY id",
     "1/5/2024 10:30:15 AM\t1/5/2024\n12/31/1999\t12/31/1999\n"},
    // Text digits into numbers.
    {"number a,long b,decimal(2) c", "SELECT digits, digits, digits FROM n WHERE id = 1", "42\t42\t42\n"},
    {"number a,decimal(2) b", "SELECT digits, digits FROM n WHERE id = 2", "-7.25\t-7.25\n"},
    // 64-bit integers: exact as text and as a decimal; a number column holds
    // a double, shown with the digits that read back as it (2^53 + 1 has
    // no double: the nearest, 2^53).
    {"char(30) a,decimal(0) b,number c", "SELECT big, big, big FROM n ORDER BY id",
     "9007199254740993\t9007199254740993\t9.007199254740992e+15\n-4294967296\t-4294967296\t-4294967296\n"},
    // Numbers and date-times into char columns, as text.
    {"char(20) a,char(20) b,char(30) c", "SELECT id, r, stamp FROM n ORDER BY id",
     "1\t2.5\t2024-01-05 10:30:15\n2\t-0.125\t1999-12-31\n"},
    // Untyped expressions, typed by the report's column: the first row's null
    // decides nothing, in either order.
    {"number a", "SELECT sum(x) FROM m GROUP BY id ORDER BY id", "\n5\n7\n"},
    {"number a", "SELECT sum(x) FROM m GROUP BY id ORDER BY id DESC", "7\n5\n\n"},
    {"long a,date b", "SELECT cx, dd FROM v ORDER BY id", "0\t1/1/2024\n5\t1/2/2024\n7\t1/3/2024\n"},
    {"long a", "SELECT coalesce(x, 0) FROM m ORDER BY id", "0\n5\n7\n"},
    {"char(10) a", "SELECT date(iso) FROM d WHERE id = 6", "2024-01-05\n"},
    // An empty table: no rows, no error, whatever the column types.
    {"number a,datetime b", "SELECT coalesce(x, 0), date(x) FROM e", ""},
    // Values that truly do not convert: the column and the row are named.
    {"long a,number b", "SELECT id, w FROM m ORDER BY id",
     "error 1: Select error: Column b, row 1: the value is not a number."},
    {"long a", "SELECT big FROM n ORDER BY id",
     "error 1: Select error: Column a, row 1: the value is not a long in range."},
    {"char(5) a,date b", "SELECT id, digits FROM n ORDER BY id",
     "error 1: Select error: Column b, row 1: the value is not a date."},
    // Rows printed and let go before the bad one still count.
    {"long a,number b", "SELECT id, CASE WHEN id = 3 THEN w ELSE x END FROM m ORDER BY id",
     "1\t\n2\t5\nerror 1: Select error: Column b, row 3: the value is not a number."},
};

TEST_F(RunReport, ValuesPairWithTheReportColumnsType) {
    for (const Pairing& p : kPairings) {
        SCOPED_TRACE(std::string(p.columns) + " <- " + p.select);
        EXPECT_EQ(Run(Source(p.columns, p.select)), p.rows);
    }
}

TEST_F(RunReport, PlaceholdersInCommentsAndLiteralsAreNoParameters) {
    // Were the names in the comments taken as parameters, the comments
    // would go with their placeholders and low and high would each be bound
    // one place off: other rows, no error.
    std::string source = Source("long a,char(20) b",
                                "SELECT id, ':high' FROM m -- from :high down~n"
                                " WHERE id >= :low /* and :high, :low */ AND id <= :high ORDER BY id",
                                "(\"low\", number), (\"high\", number)");
    EXPECT_EQ(Run(source, {{"low", "2"}, {"high", "3"}}), "2\t:high\n3\t:high\n");
}

TEST_F(RunReport, DateTimeArgumentsEqualSqlitesOwnText) {
    std::string source = Source("long a", "SELECT id FROM d WHERE iso = :at ORDER BY id", "(\"at\", datetime)");
    EXPECT_EQ(Run(source, {{"at", "2024-01-05 10:30:15"}}), "3\n");
    EXPECT_EQ(Run(source, {{"at", "2024-01-05 10:30:15.25"}}), "4\n");
    EXPECT_EQ(Run(source, {{"at", "2024-01-05 00:00:00"}}), "8\n");
    std::string dates = Source("long a", "SELECT id FROM d WHERE iso = :on ORDER BY id", "(\"on\", date)");
    EXPECT_EQ(Run(dates, {{"on", "2024-01-05"}}), "1\n");
}

TEST_F(RunReport, WritingStatementsAreRefusedAndChangeNothing) {
    const char* writes[] = {
        "DELETE FROM m",
        "DROP TABLE m",
        "UPDATE m SET x = 1 RETURNING id",
        "INSERT INTO m (id) VALUES (9) RETURNING id",
        "CREATE TABLE t2 AS SELECT * FROM m",
    };
    for (const char* sql : writes) {
        SCOPED_TRACE(sql);
        std::string out = Run(Source("long a", sql));
        EXPECT_EQ(out.rfind("error 1: Select error: ", 0), 0u) << out;
        EXPECT_EQ(Count(u"m"), 3);
    }
    // A statement that returns no rows is no retrieve either.
    EXPECT_EQ(Run(Source("long a", "BEGIN")), "error 1: Select error: A retrieve only reads. "
                                              "The statement returns no rows.");
}

TEST_F(RunReport, ValuesAreEscapedSoEachRowIsOneLine) {
    EXPECT_EQ(Run(Source("long a,char(20) b", "SELECT id, w FROM m ORDER BY id")),
              "1\ttab\\there\n2\tline\\nbreak\n3\tback\\\\slash\\r\n");
    // Sorted in the report: written after the retrieve, in the sorted
    // order, escaped the same.
    std::string sorted = Source("long a,char(20) b", "SELECT id, w FROM m ORDER BY id");
    sorted.insert(sorted.rfind(')'), " sort=\"a D\"");
    EXPECT_EQ(Run(sorted), "3\tback\\\\slash\\r\n2\tline\\nbreak\n1\ttab\\there\n");
    // Rows the report's filter keeps out are not written.
    std::string filtered = Source("long a,char(20) b", "SELECT id, w FROM m ORDER BY id");
    filtered.insert(filtered.rfind(')'), " filter=\"a <> 2\"");
    EXPECT_EQ(Run(filtered), "1\ttab\\there\n3\tback\\\\slash\\r\n");
}

TEST_F(RunReport, SortAndFilterGivenWithTheRun) {
    std::string source = Source("long a,char(20) b", "SELECT id, w FROM m ORDER BY id");
    source.insert(source.rfind(')'), " sort=\"a A\" filter=\"a > 0\"");
    auto run = [&](const char* sort, const char* filter) {
        std::string rows;
        auto collect = [](void* context, const char* line, size_t bytes) {
            static_cast<std::string*>(context)->append(line, bytes);
            return 0;
        };
        char message[1024] = {};
        int rc = lvRunReportSorted(source.data(), source.size(), file.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                   sort, filter, collect, &rows, message, sizeof message, nullptr, nullptr);
        return rc == 0 ? rows : rows + "error " + std::to_string(rc) + ": " + message;
    };
    struct Case {
        const char* sort;
        const char* filter;
        std::string out;
    } cases[] = {
        {nullptr, nullptr, "1\ttab\\there\n2\tline\\nbreak\n3\tback\\\\slash\\r\n"},
        {"a D", nullptr, "3\tback\\\\slash\\r\n2\tline\\nbreak\n1\ttab\\there\n"},
        {"a D", "a <> 2", "3\tback\\\\slash\\r\n1\ttab\\there\n"},
        {"", "a = 2", "2\tline\\nbreak\n"},
        {"a D", "", "3\tback\\\\slash\\r\n2\tline\\nbreak\n1\ttab\\there\n"},
        {"nosuch D", nullptr,
         "error 1: the sort is not a list of sort keys: Expression is not valid. \"nosuch\" names no column."},
        {"bb D", nullptr,
         "error 1: the sort is not a list of sort keys: Expression is not valid. \"bb\" names no column; the "
         "nearest: b."},
        {nullptr, "a +",
         "error 1: the filter is not a true/false expression: Expression is not valid. The text ends at column 4 "
         "before the expression does."},
        {nullptr, "a + 1", "error 1: the filter is not a true/false expression: Expecting NUMBER expression."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sort ? c.sort : "-") + " / " + (c.filter ? c.filter : "-"));
        EXPECT_EQ(run(c.sort, c.filter), c.out);
    }
}

// A group's sort reorders whole groups once all rows are in: the run
// writes the rows in that order, as Describe sees them.
TEST_F(RunReport, AGroupSortOrdersTheWrittenRows) {
    std::string source = Source("long a,long b", "SELECT id, coalesce(x, 0) FROM m ORDER BY id");
    source += "group(level=1 header.height=0 trailer.height=0 by=(1) sort=\"sum(b for group 1) D\")\n";
    EXPECT_EQ(Run(source), "3\t7\n2\t5\n1\t0\n");
}

// A destroyed column's result column leaves the select with it: every
// other column keeps its own values, and the written report retrieves the
// same. A select that cannot lose it refuses the destroy.
TEST_F(RunReport, ADestroyedColumnTakesItsResultColumnAlong) {
    auto run = [&](const std::string& source, const char* modify) {
        std::string rows;
        auto collect = [](void* context, const char* line, size_t bytes) {
            static_cast<std::string*>(context)->append(line, bytes);
            return 0;
        };
        char message[1024] = {};
        const char* modifies[] = {modify};
        int rc = lvRunReportModified(source.data(), source.size(), file.c_str(), nullptr, nullptr, 0, modifies, 1,
                                     collect, &rows, message, sizeof message, nullptr, nullptr);
        return rc == 0 ? rows : rows + "error " + std::to_string(rc) + ": " + message;
    };
    const std::string kept = "1\ttab\\there\n2\tline\\nbreak\n3\tback\\\\slash\\r\n";
    for (const char* select : {"SELECT id, x, w FROM m ORDER BY id",
                               "QVSELECT( TABLE(NAME=~\"m~\") COLUMN(NAME=~\"m.id~\") COLUMN(NAME=~\"m.x~\")"
                               " COLUMN(NAME=~\"m.w~\")) ORDER(NAME=~\"m.id~\" ASC=yes)"}) {
        SCOPED_TRACE(select);
        std::string source = Source("long a,long b,char(20) c", select);
        EXPECT_EQ(run(source, "destroy column b"), kept);
        // The written report, compiled again, retrieves the same rows.
        const char* modifies[] = {"destroy column b"};
        char* text = nullptr;
        char message[256] = {};
        ASSERT_EQ(lvSyntaxSourceModified(source.data(), source.size(), modifies, 1, &text, message, sizeof message,
                                         nullptr, nullptr),
                  0)
            << message;
        std::string written = text;
        lvFreeText(text);
        EXPECT_EQ(Run(written), kept) << written;
    }
    std::string star = Source("long a,long b,char(20) c", "SELECT * FROM m ORDER BY id");
    std::string refused = run(star, "destroy column b");
    EXPECT_NE(refused.find("error"), std::string::npos) << refused;
    EXPECT_NE(refused.find("change the select first"), std::string::npos) << refused;
}

TEST_F(RunReport, RowsReachTheWriterWhileTheRetrieveRuns) {
    // A writer that refuses the second row stops the run there: the rows are
    // handed over one by one, not after the whole retrieve.
    std::string source = Source("long a", "SELECT id FROM m ORDER BY id");
    struct Seen {
        int lines = 0;
    } seen;
    auto stopAtTwo = [](void* context, const char*, size_t) {
        return ++static_cast<Seen*>(context)->lines == 2 ? 1 : 0;
    };
    char message[256] = {};
    int rc = lvRunReport(source.data(), source.size(), file.c_str(), nullptr, nullptr, 0, stopAtTwo, &seen, message,
                         sizeof message);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(seen.lines, 2);
    EXPECT_STREQ(message, "the output could not be written");
}

}  // namespace
