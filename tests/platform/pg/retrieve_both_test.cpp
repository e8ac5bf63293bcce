// Retrieve, sort, filter and edit end to end over SQLite and PostgreSQL from
// one table of cases: the report connects by itself through the host entry,
// binds its retrieval arguments, shows every column type, hostile text,
// unicode and nulls in every type, sorts and filters, and stores edits
// (including a row another connection changed underneath) the same way on
// both databases.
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
    // Fractions of a second show after the seconds on both databases.
    {6, u"x' OR 1=1 --", u"7", &kHalf, u"2001-02-03", u"2001-02-03 04:05:06.05", u"04:05:06.5", &kOne},
};

const char kReport[] = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=24)
table(column=(type=long name=id dbname="items.id" key=yes update=yes)
 column=(type=char(200) name=name dbname="items.name" update=yes)
 column=(type=decimal(10) name=price dbname="items.price" update=yes)
 column=(type=number name=weight dbname="items.weight" update=yes)
 column=(type=date name=born dbname="items.born" update=yes)
 column=(type=datetime name=seen dbname="items.seen" update=yes)
 column=(type=time name=at dbname="items.at" update=yes)
 column=(type=long name=flag dbname="items.flag" update=yes)
 retrieve="SELECT id, name, price, weight, born, seen, at, flag FROM items WHERE (id >= :low AND name <> :skip) OR name IS NULL ORDER BY id"
 update="items" updatewhere=2
 arguments=(("low", number), ("skip", string)))
)";

struct Case {
    const char* low;
    const char* skip;
    const char* rows;            // the rows retrieved at the end; {big} stands for the price of row 3
    const char* sort = nullptr;  // sort keys and filter given to the run (null: the report's own)
    const char* filter = nullptr;
    const char* script = nullptr;  // an edit script run first (on a fresh table)
    const char* edited = nullptr;  // its expected output
    const char* meddleAfter = nullptr;  // after this output line another connection runs meddle
    const char* meddle = nullptr;
    int editResult = 0;
};

const char kRow4[] = "4\t日本語 ünï 😀\t0\t0.5\t1/1/1970\t1/1/1970 12:00:00 PM\t12:00:00 PM\t0\n";
const char kRow5[] = "5\t\t\t\t\t\t\t\n";

// A backslash in a value is written doubled (the run escapes its output).
const std::string kAll = std::string("1\tapple\t1.25\t0.5\t2/29/2024\t3/1/2024 1:05:09 PM\t8:30:00 AM\t1\n") +
                         "2\tpear's \"best\"\t-3.5\t-2.25\t12/31/1999\t1/1/2000\t11:59:59 PM\t0\n" +
                         "3\tback\\\\slash; DROP TABLE items; --\t{big}\t1e+15\t1/1/2000\t1/1/2000 12:00:01 AM\t"
                         "12:00:00 AM\t1\n" +
                         kRow4 + kRow5 + "6\tx' OR 1=1 --\t7\t0.5\t2/3/2001\t2/3/2001 4:05:06.05 AM\t4:05:06.5 AM\t1\n";
const std::string kFromFour = std::string(kRow4) + kRow5;

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

// Rows after the edit case's update.
const std::string kEditedRows =
    "1\tit's a \\\\back\\\\slash; DROP TABLE items; --\t1.25\t0.5\t2/29/2024\t3/1/2024 1:05:09 PM\t8:30:00 AM\t1\n"
    "2\t日本語 \"😀\"\t-3.5\t-2.25\t12/31/1999\t1/1/2000\t11:59:59 PM\t0\n"
    "4\t\t0\t0.5\t1/1/1970\t1/1/1970 12:00:00 PM\t12:00:00 PM\t0\n"
    "5\tfilled\t\t2.5\t\t\t\t\n"
    "6\tx' OR 1=1 --\t7\t0.5\t2/3/2001\t2/3/2001 4:05:06.05 AM\t4:05:06.5 AM\t0\n"
    "7\tnew 'one'; --\t12345.6789\t\t1/31/2025\t1/31/2025 10:11:12 AM\t10:11:12 AM\t1\n";
const std::string kEdited = std::string(
    "set 1 name it's a \\back\\slash; DROP TABLE items; --: accepted\n"
    "set 2 name 日本語 \"😀\": accepted\n"
    "set 5 name filled: accepted\n"
    "set 5 weight 2.5: accepted\n"
    "set 4 name null!: accepted\n"
    "set 6 flag 0: accepted\n"
    "insert: row 7\n"
    "set 7 id 7: accepted\n"
    "set 7 name new 'one'; --: accepted\n"
    "set 7 price 12345.6789: accepted\n"
    "set 7 born 2025-01-31: accepted\n"
    "set 7 seen 2025-01-31 10:11:12: accepted\n"
    "set 7 at 10:11:12: accepted\n"
    "set 7 flag 1: accepted\n"
    "delete 3: deleted\n"
    "update: DELETE FROM \"items\" WHERE \"id\" = ? \n"
    "update: UPDATE \"items\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? \n"
    "update: UPDATE \"items\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? \n"
    "update: UPDATE \"items\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? \n"
    "update: UPDATE \"items\" SET \"name\" = ?, \"weight\" = ? WHERE \"id\" = ? AND \"name\" IS NULL AND \"weight\" IS "
    "NULL \n"
    "update: UPDATE \"items\" SET \"flag\" = ? WHERE \"id\" = ? AND \"flag\" = ? \n"
    "update: INSERT INTO \"items\" ( \"id\", \"name\", \"price\", \"weight\", \"born\", \"seen\", \"at\", \"flag\" ) VALUES "
    "( ?, ?, ?, ?, ?, ?, ?, ? )\n"
    "update: done: 1 inserted, 5 updated, 1 deleted\n") + kEditedRows;
const std::string kConflictFail =
    "update: DELETE FROM \"items\" WHERE \"id\" = ? \n"
    "update: UPDATE \"items\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? \n"
    "update: failed: Row changed between retrieve and update. No changes made to database. UPDATE \"items\" SET "
    "\"name\" = ? WHERE \"id\" = ? AND \"name\" = ?\n";
const std::string kConflict = "delete 2: deleted\nset 1 name mine: accepted\n(meddled)\n" + kConflictFail +
                              kConflictFail + Replaced(Replaced(kAll, "1\tapple", "1\tmine"), kAll.substr(
                                  kAll.find("2\t"), kAll.find("3\t") - kAll.find("2\t")), "");
const std::string kTheirs1 = Replaced(kAll, "1\tapple", "1\ttheirs");
const std::string kTheirs5 = Replaced(kAll, "5\t\t", "5\ttheirs\t");

const Case kCases[] = {
    {"1", "nothing", kAll.c_str()},
    // The arguments are values, never SQL: the quote in "skip" matches the
    // stored text of row 6 and nothing else.
    {"4", "x' OR 1=1 --", kFromFour.c_str()},
    {"7", "'; DELETE FROM items; --", kRow5},
    // Sorted and filtered by the engine: nulls, unicode and hostile text in
    // the keys order the same on both.
    // (rows: the ids of kAll's lines in their order.)
    {"1", "nothing", "5 4 6 2 3 1", "name D, id A"},  // nulls first both ways
    {"1", "nothing", "6 1 3", "flag D, weight A, id D", "flag = 1"},
    {"2", "nothing", "5 6 4 2", "weight D, id D", "isnull(flag) or weight < 1"},
    {"1", "nothing", "5", "id A", "isnull(name)"},
    // Edits stored by an update, then retrieved again: hostile text and
    // unicode, nulls set and replaced, a boolean written back as the 1/0 it
    // was read as, an insert with every type, a delete.
    {"1", "nothing", kEditedRows.c_str(), nullptr, nullptr,
     "set 1 name it's a \\back\\slash; DROP TABLE items; --\n"
     "set 2 name 日本語 \"😀\"\n"
     "set 5 name filled\n"
     "set 5 weight 2.5\n"
     "set 4 name null!\n"
     "set 6 flag 0\n"
     "insert\n"
     "set 7 id 7\n"
     "set 7 name new 'one'; --\n"
     "set 7 price 12345.6789\n"
     "set 7 born 2025-01-31\n"
     "set 7 seen 2025-01-31 10:11:12\n"
     "set 7 at 10:11:12\n"
     "set 7 flag 1\n"
     "delete 3\n"
     "update\n"
     "rows\n",
     kEdited.c_str()},
    // Another connection changed the row after the retrieve: the update
    // fails with the specified messages, the delete before it is rolled
    // back, and the report keeps its edits and row states (a retry fails
    // the same way; the rows still show the edit and the deleted row gone).
    {"1", "nothing", kTheirs1.c_str(), nullptr, nullptr, "delete 2\nset 1 name mine\nupdate\nupdate\nrows\n",
     kConflict.c_str(), "set 1 name mine: accepted", "UPDATE items SET name = 'theirs' WHERE id = 1", 1},
    // The same when the value was null and another connection filled it.
    {"1", "nothing", kTheirs5.c_str(), nullptr, nullptr, "set 5 name x\nupdate\n",
     "set 5 name x: accepted\n"
     "(meddled)\n"
     "update: UPDATE \"items\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" IS NULL \n"
     "update: failed: Row changed between retrieve and update. No changes made to database. UPDATE \"items\" SET "
     "\"name\" = ? WHERE \"id\" = ? AND \"name\" IS NULL\n",
     "set 5 name x: accepted", "UPDATE items SET name = 'theirs' WHERE id = 5", 1},
};

// Row 3's price has 28 digits: PostgreSQL's numeric keeps it exactly;
// SQLite's DECIMAL column affinity stores it as a double.
const char kBigExact[] = "123456789012345678.0123456789";
const char kBigSQLite[] = "123456789012345680";

// The text with {big} filled in; a text of ids only stands for those lines
// of kAll in that order.
std::string Expected(const char* text, bool pg) {
    std::string s = text;
    if (!s.empty() && s.find_first_not_of("0123456789 ") == std::string::npos) {
        std::string lines;
        for (size_t i = 0; i < s.size(); i += 2) {
            size_t at = 0;
            for (char n = '1'; n < s[i]; ++n) at = kAll.find('\n', at) + 1;
            lines += kAll.substr(at, kAll.find('\n', at) + 1 - at);
        }
        s = lines;
    }
    for (size_t at; (at = s.find("{big}")) != std::string::npos;) s.replace(at, 5, pg ? kBigExact : kBigSQLite);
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
        int rc = lvRunReportSorted(kReport, sizeof kReport - 1, db.c_str(), names, values, 2, nullptr, 0, c.sort,
                                   c.filter, collect, &rows, msg, sizeof msg, nullptr, nullptr);
        *message = msg;
        return rc == 0 ? rows : "error " + std::to_string(rc) + ": " + msg;
    }

    // Runs the case's edit script; after the output line meddleAfter the
    // other connection runs the case's meddle statement.
    std::string Edit(const std::string& db, const Case& c, shTransaction* other, int* rc) {
        const char* names[] = {"low", "skip"};
        const char* values[] = {c.low, c.skip};
        struct Sink {
            const Case& c;
            shTransaction* other;
            std::string out;
        } sink{c, other, {}};
        auto collect = [](void* context, const char* line, size_t bytes) {
            Sink* s = static_cast<Sink*>(context);
            s->out.append(line, bytes);
            if (s->c.meddleAfter && std::string_view(line, bytes) == std::string(s->c.meddleAfter) + "\n") {
                Exec(s->other, text16::FromUtf8(s->c.meddle).c_str());
                s->out += "(meddled)\n";
            }
            return 0;
        };
        char msg[1024] = {};
        *rc = lvEditReport(kReport, sizeof kReport - 1, db.c_str(), names, values, 2, c.script, std::strlen(c.script),
                           collect, &sink, msg, sizeof msg);
        return sink.out;
    }

    void Refill(shTransaction* t, bool pg) {
        Exec(t, u"DROP TABLE items");
        Fill(t, pg);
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
        shTransaction* direct = pgBackend ? pg : lite;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(pgBackend ? "PostgreSQL" : "SQLite") + " low=" + c.low + " skip=" + c.skip +
                         (c.script ? std::string(" script:\n") + c.script : std::string()));
            if (c.script) {
                Refill(direct, pgBackend);
                int rc = 0;
                EXPECT_EQ(Edit(db, c, direct, &rc), Expected(c.edited, pgBackend));
                EXPECT_EQ(rc, c.editResult);
            }
            std::string message;
            EXPECT_EQ(Retrieve(db, c, &message), Expected(c.rows, pgBackend));
            if (c.script) Refill(direct, pgBackend);
        }
    }
    // Nothing was changed by the hostile arguments.
    EXPECT_EQ(shListCount(pg->resultColumns), 0u);
    shDbPrepare(pg, u"SELECT count(*) FROM items", 1);
    shDbDescribeResult(pg, 1, nullptr);
    shDbExecute(pg, 0, nullptr);
    shDbFetch(pg);
    EXPECT_EQ(shDecimalToDouble(ValueOf<shDecimal>(Col(pg, 0))), 6);  // count(*) is a bigint: a whole decimal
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
