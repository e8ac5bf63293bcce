// Retrieve end to end over SQLite and PostgreSQL from one table of cases:
// the report connects by itself through the host entry, binds its retrieval
// arguments and shows every column type, hostile text, unicode and nulls in
// every type the same way on both databases.
#include "pg_fixture.h"

#include "host/host_api.h"

#include <cstdlib>

namespace {

// A row to store: null fields are std::nullopt-like empty pointers.
struct Row {
    int32_t id;
    const char16_t* name;   // null: NULL
    const char16_t* price;  // decimal text; null: NULL
    const double* weight;
    const char16_t* born;   // yyyy-mm-dd
    const char16_t* seen;   // yyyy-mm-dd hh:mm:ss
    const char16_t* at;     // hh:mm:ss
    const int32_t* flag;
};

const double kHalf = 0.5, kNegative = -2.25, kBig = 1e15;
const int32_t kOne = 1, kZero = 0;

const Row kRows[] = {
    {1, u"apple", u"1.25", &kHalf, u"2024-02-29", u"2024-03-01 13:05:09", u"08:30:00", &kOne},
    {2, u"pear's \"best\"", u"-3.5", &kNegative, u"1999-12-31", u"2000-01-01 00:00:00", u"23:59:59", &kZero},
    {3, u"back\\slash; DROP TABLE items; --", u"123456789012345678.0123456789", &kBig, u"2000-01-01",
     u"2000-01-01 00:00:01", u"00:00:00", &kOne},
    {4, u"日本語 ünï 😀", u"0", &kHalf, u"1970-01-01", u"1970-01-01 12:00:00", u"12:00:00", &kZero},
    {5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6, u"x' OR 1=1 --", u"7", &kHalf, u"2001-02-03", u"2001-02-03 04:05:06", u"04:05:06", &kOne},
};

const char kReport[] = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=24)
table(column=(type=long name=id dbname="items.id")
 column=(type=char(200) name=name dbname="items.name")
 column=(type=decimal(10) name=price dbname="items.price")
 column=(type=number name=weight dbname="items.weight")
 column=(type=date name=born dbname="items.born")
 column=(type=datetime name=seen dbname="items.seen")
 column=(type=time name=at dbname="items.at")
 column=(type=long name=flag dbname="items.flag")
 retrieve="SELECT id, name, price, weight, born, seen, at, flag FROM items WHERE (id >= :low AND name <> :skip) OR name IS NULL ORDER BY id"
 arguments=(("low", number), ("skip", string)))
)";

struct Case {
    const char* low;
    const char* skip;
    const char* rows;  // the expected output; {big} stands for the price of row 3
};

const char kRow4[] = "4\t日本語 ünï 😀\t0\t0.5\t1/1/1970\t1/1/1970 12:00:00 PM\t12:00:00 PM\t0\n";
const char kRow5[] = "5\t\t\t\t\t\t\t\n";

// A backslash in a value is written doubled (the run escapes its output).
const std::string kAll = std::string("1\tapple\t1.25\t0.5\t2/29/2024\t3/1/2024 1:05:09 PM\t8:30:00 AM\t1\n") +
                         "2\tpear's \"best\"\t-3.5\t-2.25\t12/31/1999\t1/1/2000\t11:59:59 PM\t0\n" +
                         "3\tback\\\\slash; DROP TABLE items; --\t{big}\t1e+15\t1/1/2000\t1/1/2000 12:00:01 AM\t"
                         "12:00:00 AM\t1\n" +
                         kRow4 + kRow5 + "6\tx' OR 1=1 --\t7\t0.5\t2/3/2001\t2/3/2001 4:05:06 AM\t4:05:06 AM\t1\n";
const std::string kFromFour = std::string(kRow4) + kRow5;

const Case kCases[] = {
    {"1", "nothing", kAll.c_str()},
    // The arguments are values, never SQL: the quote in "skip" matches the
    // stored text of row 6 and nothing else.
    {"4", "x' OR 1=1 --", kFromFour.c_str()},
    {"7", "'; DELETE FROM items; --", kRow5},
};

// Row 3's price has 28 digits: PostgreSQL's numeric keeps it exactly;
// SQLite's DECIMAL column affinity stores it as a double.
const char kBigExact[] = "123456789012345678.0123456789";
const char kBigSQLite[] = "123456789012345680";

std::string Expected(const Case& c, bool pg) {
    std::string s = c.rows;
    size_t at = s.find("{big}");
    if (at != std::string::npos) s.replace(at, 5, pg ? kBigExact : kBigSQLite);
    return s;
}

class RetrieveBoth : public PgTest {
protected:
    // Creates and fills the table through the layer with bound values.
    void Fill(shTransaction* t, bool pg) {
        Exec(t, pg ? u"CREATE TABLE items (id integer, name text, price numeric(30,10), weight double precision, "
                     u"born date, seen timestamp, at time, flag boolean)"
                   : u"CREATE TABLE items (id INTEGER, name TEXT, price DECIMAL(30,10), weight DOUBLE, born DATE, "
                     u"seen DATETIME, at TIME, flag BOOLEAN)");
        for (const Row& r : kRows) {
            shList* list = shListCreate(t->pool, t->owner);
            auto text = [&](const char16_t* n, const char16_t* v) {
                shListAppend(list, v ? TextParam(t, n, v) : NullParam(t, n, shDbTypeText));
            };
            shListAppend(list, ValueParam(t, u":id", shDbTypeLong, r.id));
            text(u":name", r.name);
            if (r.price) {
                shDecimal d;
                ASSERT_EQ(shDecimalFromText(&d, r.price), shDecimalOk);
                shListAppend(list, ValueParam(t, u":price", shDbTypeDecimal, d));
            } else {
                shListAppend(list, NullParam(t, u":price", shDbTypeDecimal));
            }
            shListAppend(list, r.weight ? ValueParam(t, u":weight", shDbTypeDouble, *r.weight)
                                        : NullParam(t, u":weight", shDbTypeDouble));
            // Dates travel as their ISO text; the flag as a long.
            text(u":born", r.born);
            text(u":seen", r.seen);
            text(u":at", r.at);
            shListAppend(list, r.flag ? ValueParam(t, u":flag", shDbTypeLong, *r.flag)
                                      : NullParam(t, u":flag", shDbTypeLong));
            shDbPrepareWithParams(t,
                                  pg ? u"INSERT INTO items VALUES (:id, :name, :price, :weight, :born::date, "
                                       u":seen::timestamp, :at::time, :flag::int::boolean)"
                                     : u"INSERT INTO items VALUES (:id, :name, :price, :weight, :born, :seen, :at, :flag)",
                                  list);
            ASSERT_EQ(t->status, 0) << Error(t);
            shDbExecute(t, 0, nullptr);
            ASSERT_EQ(t->status, 0) << Error(t);
        }
    }

    std::string Retrieve(const std::string& db, const Case& c, std::string* message) {
        const char* names[] = {"low", "skip"};
        const char* values[] = {c.low, c.skip};
        char msg[1024] = {};
        std::string rows;
        auto collect = [](void* context, const char* line, size_t bytes) {
            static_cast<std::string*>(context)->append(line, bytes);
            return 0;
        };
        int rc = lvRunReport(kReport, sizeof kReport - 1, db.c_str(), names, values, 2, collect, &rows, msg,
                             sizeof msg);
        *message = msg;
        return rc == 0 ? rows : "error " + std::to_string(rc) + ": " + msg;
    }
};

TEST_F(RetrieveBoth, SameRowsFromSQLiteAndPostgreSQL) {
    shTransaction* pg = Connect();
    ASSERT_EQ(pg->status, 0) << Error(pg);
    Fill(pg, true);
    shTransaction* lite = nullptr;
    shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"Create=yes", 0, &lite);
    open.push_back(lite);
    std::u16string file = Path(u"both.db");
    shDbConnect(lite, file.c_str(), u"", u"", nullptr);
    ASSERT_EQ(lite->status, 0) << Error(lite);
    Fill(lite, false);

    const std::pair<bool, std::string> backends[] = {{false, "sqlite:" + text16::ToUtf8(file)},
                                                     {true, "postgresql:" + conninfo}};
    for (const auto& [pgBackend, db] : backends) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(pgBackend ? "PostgreSQL" : "SQLite") + " low=" + c.low + " skip=" + c.skip);
            std::string message;
            EXPECT_EQ(Retrieve(db, c, &message), Expected(c, pgBackend));
        }
    }
    // Nothing was changed by the hostile arguments.
    EXPECT_EQ(shListCount(pg->resultColumns), 0u);
    shDbPrepare(pg, u"SELECT count(*) FROM items", 1);
    shDbDescribeResult(pg, 1, nullptr);
    shDbExecute(pg, 0, nullptr);
    shDbFetch(pg);
    EXPECT_EQ(ValueOf<double>(Col(pg, 0)), 6);
}

TEST_F(RetrieveBoth, ConnectionErrorsComeBackAsMessages) {
    std::string message;
    const Case c = kCases[0];
    std::string out = Retrieve("postgresql:host=/nonexistent-lv-dir port=5999 dbname=x connect_timeout=2", c, &message);
    EXPECT_EQ(out.rfind("error 1: Cannot connect!", 0), 0u) << out;
    out = Retrieve("postgresql:" + conninfo + " password=secret", c, &message);
    EXPECT_NE(out.find("PGPASSWORD"), std::string::npos) << out;
    EXPECT_EQ(out.find("secret"), std::string::npos) << out;
    // The table is missing: the server's own message.
    out = Retrieve("postgresql:" + conninfo, c, &message);
    EXPECT_NE(out.find("items"), std::string::npos) << out;
}

}  // namespace
