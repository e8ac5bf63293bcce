// The transaction layer over a PostgreSQL server: connecting (and refusing
// passwords from the report), descriptions from type OIDs, values of every
// type with nulls, markers and hostile text, batched fetch, units of work,
// identity read-back, the update run's reuse requests, error mapping and
// cancelling a running statement.
#include "pg_fixture.h"

#include "platform/db/sqltext.h"
#include "platform/db/statement_cancel.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::string S(const std::u16string& s) { return text16::ToUtf8(s); }

// Prepares, binds and executes; expects success.
void RunWith(shTransaction* t, const char16_t* sql, std::initializer_list<BoundParam*> params = {}) {
    shList* list = shListCreate(t->pool, t->owner);
    for (BoundParam* p : params) shListAppend(list, p);
    shDbPrepareWithParams(t, sql, list);
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
}

// Every row of the open statement as text (columns bound as text; null as
// "<null>"), one line per row with "|" between columns.
std::vector<std::string> Rows(shTransaction* t) {
    std::vector<std::string> out;
    for (;;) {
        shDbFetch(t);
        if (t->status == shDbNoRow) break;
        EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
        if (t->status != 0) break;
        std::string line;
        for (size_t i = 0; i < shListCount(t->resultColumns); ++i) {
            shResultColumn* c = Col(t, i);
            if (i) line += "|";
            line += shDbIndicator(*c) < 0 ? "<null>" : text16::ToUtf8(TextOf(c));
        }
        out.push_back(line);
    }
    return out;
}

// Runs a select with every column bound as text and answers its rows.
std::vector<std::string> Select(shTransaction* t, const char16_t* sql, std::initializer_list<BoundParam*> params = {}) {
    shList* list = shListCreate(t->pool, t->owner);
    for (BoundParam* p : params) shListAppend(list, p);
    shDbPrepareWithParams(t, sql, list);
    EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    if (t->status != 0) return {};
    shDbDescribeResult(t, 1, nullptr);
    for (size_t i = 0; i < shListCount(t->resultColumns); ++i) {
        Col(t, i)->bindType = shDbTypeText;
        Col(t, i)->secondType = 0;
    }
    shDbExecute(t, 0, nullptr);
    EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    if (t->status != 0) return {};
    return Rows(t);
}

using PgLayer = PgTest;

TEST_F(PgLayer, ConnectsAndRefusesPasswordsFromTheReport) {
    shTransaction* t = Connect();
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_NE(t->connection, nullptr);
    EXPECT_EQ(Select(t, u"SELECT current_schema()"), std::vector<std::string>{schema});

    // A password in the connection text, in a URI, or as a login argument.
    shTransaction* a = PgConnect(base + " password=secret");
    EXPECT_EQ(a->status, shDbErrOption);
    EXPECT_EQ(a->connection, nullptr);
    EXPECT_NE(Error(a).find("PGPASSWORD"), std::string::npos) << Error(a);
    EXPECT_EQ(Error(a).find("secret"), std::string::npos);
    shTransaction* b = PgConnect("postgresql://lvtest:secret@localhost/lvtest");
    EXPECT_EQ(b->status, shDbErrOption);
    EXPECT_EQ(Error(b).find("secret"), std::string::npos);
    shTransaction* c = nullptr;
    shDbCreate(nullptr, u"postgres", u"", u"lvtest", u"secret", u"", 0, &c);
    open.push_back(c);
    EXPECT_EQ(c->status, shDbErrOption);
    shTransaction* d = nullptr;
    shDbCreate(nullptr, u"PostgreSQL", u"", u"", u"", u"", 0, &d);
    open.push_back(d);
    std::u16string w = text16::FromUtf8(conninfo);
    shDbConnect(d, w.c_str(), u"", u"secret", nullptr);
    EXPECT_EQ(d->status, shDbErrOption);
    EXPECT_EQ(d->connection, nullptr);

    // Unknown options, a server that is not there.
    shTransaction* e = Connect(u"Create=yes");
    EXPECT_EQ(e->status, shDbErrOption);
    shTransaction* f = PgConnect("host=/nonexistent-lv-dir port=5999 dbname=x connect_timeout=2");
    EXPECT_EQ(f->status, -14);
    EXPECT_EQ(f->connection, nullptr);
    EXPECT_FALSE(Error(f).empty());
}

TEST_F(PgLayer, DescribesColumnsFromTypeOids) {
    shTransaction* t = Connect();
    Exec(t, u"CREATE TABLE kinds (a smallint, b integer, c bigint, d numeric(12,3), e numeric, f real, "
            u"g double precision, h text, i varchar(20), j char(5), k date, l time, m timestamp, "
            u"n timestamptz, o bytea, p boolean)");
    shDbPrepare(t, u"SELECT a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, b + 1 AS computed FROM kinds", 0);
    ASSERT_EQ(t->status, 0) << Error(t);
    shDbDescribeResult(t, 1, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);
    struct Want {
        const char* name;
        int32_t kind, length, decimals, columnType, bindType;
        bool longBinary;
    };
    const Want want[] = {
        {"a", shDbKindSmallInt, 4, 0, shColLong, shDbTypeLong, false},
        {"b", shDbKindInteger, 4, 0, shColLong, shDbTypeLong, false},
        // A bigint is kept whole as a decimal: a double rounds past 2^53.
        {"c", shDbKindBigInt, 8, 0, shColDecimal, shDbTypeDecimal, false},
        {"d", shDbKindDecimal, 14, 3, shColDecimal, shDbTypeDecimal, false},
        {"e", shDbKindDecimal, 31, -1, shColDecimal, shDbTypeDecimal, false},
        {"f", shDbKindDouble, 8, 0, shColNumber, shDbTypeDouble, false},
        {"g", shDbKindDouble, 8, 0, shColNumber, shDbTypeDouble, false},
        {"h", shDbKindVarChar, 32767, 0, shColString, shDbTypeText, false},
        {"i", shDbKindVarChar, 21, 0, shColString, shDbTypeText, false},
        {"j", shDbKindChar, 6, 0, shColString, shDbTypeText, false},
        {"k", shDbKindDate, 12, 0, shColDate, shDbTypeDate, false},
        {"l", shDbKindTime, 12, 0, shColTime, shDbTypeTime, false},
        {"m", shDbKindDateTime, 12, 0, shColDateTime, shDbTypeDateTime, false},
        {"n", shDbKindDateTime, 12, 0, shColDateTime, shDbTypeDateTime, false},
        {"o", shDbKindBlob, 0, 0, shColBlob, shDbTypeBinary, true},
        {"p", shDbKindSmallInt, 4, 0, shColBoolean, shDbTypeLong, false},
        {"computed", shDbKindInteger, 4, 0, shColLong, shDbTypeLong, false},
    };
    ASSERT_EQ(shListCount(t->resultColumns), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].name);
        shResultColumn* c = Col(t, i);
        EXPECT_EQ(S(c->name), want[i].name);
        EXPECT_EQ(c->number, int32_t(i + 1));
        EXPECT_EQ(c->dataKind, want[i].kind);
        EXPECT_EQ(c->dbLength, want[i].length);
        EXPECT_EQ(c->decimals, want[i].decimals);
        EXPECT_EQ(c->columnType, want[i].columnType);
        EXPECT_EQ(c->bindType, want[i].bindType);
        EXPECT_EQ(c->longBinary != 0, want[i].longBinary);
        bool computed = i + 1 == std::size(want);
        EXPECT_EQ(c->computed != 0, computed);
        EXPECT_EQ(S(c->tableName), computed ? "" : "kinds");
    }
    EXPECT_EQ(S(Col(t, 3)->declaredType), "numeric(12,3)");
    EXPECT_EQ(shDbResultTableCount(t), 1);
}

// One value of each type, read back through its default binding: the text
// a column gives, or "<null>".
std::string DefaultText(shTransaction* t, const shResultColumn* c) {
    if (shDbIndicator(*c) < 0) return "<null>";
    switch (c->bindType) {
    case shDbTypeLong: return std::to_string(ValueOf<int32_t>(c));
    case shDbTypeDouble: {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", ValueOf<double>(c));
        return b;
    }
    case shDbTypeDecimal: {
        char16_t w[64];
        int n = shDecimalToText(ValueOf<shDecimal>(c), w, 64);
        return text16::ToUtf8(std::u16string_view(w, size_t(n)));
    }
    case shDbTypeDate:
    case shDbTypeTime:
    case shDbTypeDateTime: {
        shDateTime d = ValueOf<shDateTime>(c);
        char b[64];
        std::snprintf(b, sizeof b, "%d-%d-%d %d:%d:%d.%d", shDateIsNull(d) ? 0 : d.year + 1900,
                      shDateIsNull(d) ? 0 : d.month + 1, shDateIsNull(d) ? 0 : d.day, shTimeIsNull(d) ? -1 : d.hour,
                      d.minute, d.second, d.fraction);
        return b;
    }
    case shDbTypeBinary: {
        std::string hex;
        const auto* b = static_cast<const unsigned char*>(c->value);
        for (int k = 0; k < shDbIndicator(*c); ++k) {
            char x[3];
            std::snprintf(x, sizeof x, "%02x", b[k]);
            hex += x;
        }
        return "x" + hex;
    }
    default: return text16::ToUtf8(TextOf(c));
    }
    (void)t;
}

TEST_F(PgLayer, ValuesOfEveryTypeAndNullsThroughDefaultBindings) {
    shTransaction* t = Connect();
    Exec(t, u"SET TimeZone = 'UTC'");
    Exec(t, u"CREATE TABLE v (k int, a smallint, b integer, c bigint, d numeric(30,10), f real, g float8, h text, "
            u"i varchar(20), j char(5), dd date, tt time, ts timestamp, tz timestamptz, o bytea, p boolean)");
    Exec(t, u"INSERT INTO v VALUES (1, -32768, 2147483647, 9007199254740993, 1234567890123456789.012345678, "
            u"1.5, 0.1, 'a''b\\c;', 'ünïcödé 😀', 'ab', '2024-02-29', '23:59:59.123456', "
            u"'1999-12-31 08:30:00', '2000-01-01 12:00:00+05:30', '\\x00ff10', true)");
    Exec(t, u"INSERT INTO v (k) VALUES (2)");
    shDbPrepare(t, u"SELECT * FROM v ORDER BY k", 0);
    shDbDescribeResult(t, 1, nullptr);
    // The big integer and numeric kept exactly: decimal bindings.
    Col(t, 3)->bindType = shDbTypeDecimal;
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    const char* want[] = {"1", "-32768", "2147483647", "9007199254740993", "1234567890123456789.012345678",
                          "1.5", "0.10000000000000001", "a'b\\c;", "ünïcödé 😀", "ab   ", "2024-2-29 -1:0:0.0",
                          "0-0-0 23:59:59.123456", "1999-12-31 8:30:0.0", "2000-1-1 6:30:0.0", "x00ff10", "1"};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(DefaultText(t, Col(t, i)), want[i]) << "column " << i + 1;
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    for (size_t i = 1; i < std::size(want); ++i) EXPECT_EQ(DefaultText(t, Col(t, i)), "<null>") << "column " << i + 1;
    shDbFetch(t);
    EXPECT_EQ(t->status, shDbNoRow);

    // A value that does not fit its binding is an error, not a wrong value.
    shDbPrepare(t, u"SELECT c FROM v WHERE k = 1", 0);
    shDbDescribeResult(t, 1, nullptr);
    Col(t, 0)->bindType = shDbTypeLong;
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    EXPECT_EQ(t->status, shDbErrConvert);
}

TEST_F(PgLayer, BoundValuesOfEveryTypeRoundTrip) {
    shTransaction* t = Connect();
    Exec(t, u"CREATE TABLE v (a int, b float8, c numeric(30,10), d date, e time, f timestamp, g bytea, h text, "
            u"i real, j bigint)");
    shDecimal big;
    ASSERT_EQ(shDecimalFromText(&big, u"-1234567890123456789.012345678"), shDecimalOk);
    shDateTime day{}, at{}, when{};
    shDateTimeFromYMD(&day, 2024, 2, 29);
    shDateTimeSetTimeNull(&day);
    shDateTimeSetNull(&at);
    shDateTimeSetDateNull(&at);
    at.hour = 7, at.minute = 5, at.second = 3, at.fraction = 250000;
    shDateTimeFromYMD(&when, 1999, 12, 31);
    when.hour = 23, when.minute = 59, when.second = 58, when.fraction = 0;
    const unsigned char bytes[] = {0, 1, 0xFE, 0xFF};
    RunWith(t, u"INSERT INTO v VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ValueParam(t, u":1", shDbTypeLong, int32_t(-7)), ValueParam(t, u":2", shDbTypeDouble, 0.1),
         ValueParam(t, u":3", shDbTypeDecimal, big), ValueParam(t, u":4", shDbTypeDate, day),
         ValueParam(t, u":5", shDbTypeTime, at), ValueParam(t, u":6", shDbTypeDateTime, when),
         MakeParam(t, u":7", shDbTypeBinary, bytes, 4, 4), TextParam(t, u":8", u"x'); DROP TABLE v; --"),
         ValueParam(t, u":9", shDbTypeReal, 2.5f), ValueParam(t, u":10", shDbTypeULong, uint32_t(4000000000u))});
    EXPECT_EQ(shDbRowsAffected(t), 1);
    // Nulls of every type.
    RunWith(t, u"INSERT INTO v VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {NullParam(t, u":1", shDbTypeLong), NullParam(t, u":2", shDbTypeDouble), NullParam(t, u":3", shDbTypeDecimal),
         NullParam(t, u":4", shDbTypeDate), NullParam(t, u":5", shDbTypeTime), NullParam(t, u":6", shDbTypeDateTime),
         NullParam(t, u":7", shDbTypeBinary), NullParam(t, u":8", shDbTypeText), NullParam(t, u":9", shDbTypeReal),
         NullParam(t, u":10", shDbTypeULong)});
    EXPECT_EQ(Select(t, u"SELECT a, b, c, d, e, f, encode(g, 'hex'), h, i, j FROM v ORDER BY a NULLS LAST"),
              (std::vector<std::string>{
                  "-7|0.1|-1234567890123456789.0123456780|2024-02-29|07:05:03.25|1999-12-31 23:59:58|0001feff|"
                  "x'); DROP TABLE v; --|2.5|4000000000",
                  "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"}));
}

TEST_F(PgLayer, MarkerStylesAreRewrittenOutsideLiteralsAndComments) {
    shTransaction* t = Connect();
    struct Case {
        const char16_t* sql;
        const char* want;
    };
    // Records: ":a" = 'A', ":b" = 'B'.
    const Case cases[] = {
        {u"SELECT :a || :b || :a", "ABA"},
        {u"SELECT ? || ?", "AB"},
        {u"SELECT ?2 || ?1", "BA"},
        {u"SELECT @Parm2 || @parm1", "BA"},
        {u"SELECT $2 || $1", "BA"},
        {u"SELECT @b || $a", "BA"},
        {u"SELECT :a::text || '::b :b ? $1' || \"?\" FROM (SELECT 1 AS \"?\") x", "A::b :b ? $11"},
        {u"SELECT :b /* :a ? */ -- :a\n || E'\\' :a' || $q$ :a ? $q$", "B' :a :a ? "},
        {u"SELECT 5::int, :a", "5|A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.sql));
        EXPECT_EQ(Select(t, c.sql, {TextParam(t, u":a", u"A"), TextParam(t, u":b", u"B")}),
                  std::vector<std::string>{c.want});
    }
    // A marker without a record, a NUL in a bound text: clean errors, and
    // the connection stays usable.
    shList* list = shListCreate(t->pool, t->owner);
    shListAppend(list, TextParam(t, u":a", u"A"));
    shDbPrepareWithParams(t, u"SELECT :a, :missing", list);
    EXPECT_EQ(t->status, shDbErrUsage);
    EXPECT_NE(Error(t).find(":missing"), std::string::npos);
    const char16_t nul[] = {u'a', 0, u'b'};
    list = shListCreate(t->pool, t->owner);
    shListAppend(list, TextParam(t, u":a", std::u16string_view(nul, 3)));
    shDbPrepareWithParams(t, u"SELECT :a", list);
    EXPECT_EQ(t->status, shDbErrConvert);
    EXPECT_NE(Error(t).find("NUL"), std::string::npos);
    EXPECT_EQ(Select(t, u"SELECT 1"), std::vector<std::string>{"1"});
}

// Booleans are read as 1/0, so the update writes them back as whole
// numbers: where a marker alone meets a column (compared, assigned, a
// VALUES item) the column's type decides; elsewhere the number keeps its
// own type, so arithmetic and overloaded functions still resolve (also a
// value used twice, which could meet two column types).
TEST_F(PgLayer, WholeNumbersTakeTheColumnTypeWhereTheyMeetOne) {
    shTransaction* t = Connect();
    Exec(t, u"CREATE TABLE flags (id integer, on_ boolean, n bigint)");
    RunWith(t, u"INSERT INTO flags (id, on_, n) VALUES (:id, :one, :n), (2, :zero, (:two + 0))",
            {ValueParam(t, u":id", shDbTypeLong, int32_t(1)), ValueParam(t, u":one", shDbTypeLong, int32_t(1)),
             ValueParam(t, u":n", shDbTypeLong, int32_t(1)),
             ValueParam(t, u":zero", shDbTypeLong, int32_t(0)), ValueParam(t, u":two", shDbTypeLong, int32_t(2))});
    RunWith(t, u"UPDATE \"flags\" SET \"on_\" = ?, n = ? WHERE \"id\" = ? AND \"on_\" = ?",
            {ValueParam(t, u":a", shDbTypeLong, int32_t(1)), ValueParam(t, u":b", shDbTypeLong, int32_t(7)),
             ValueParam(t, u":c", shDbTypeLong, int32_t(2)), ValueParam(t, u":d", shDbTypeLong, int32_t(0))});
    EXPECT_EQ(shDbRowsAffected(t), 1);
    EXPECT_EQ(Select(t, u"SELECT id, on_, n FROM flags WHERE on_ <> :f ORDER BY id",
                     {ValueParam(t, u":f", shDbTypeLong, int32_t(0))}),
              (std::vector<std::string>{"1|1|1", "2|1|7"}));
    // Typed: an operand of arithmetic, a function argument, a cast, a
    // marker used both alone and in arithmetic.
    EXPECT_EQ(Select(t, u"SELECT :a + :b, abs(:b), :a::text, n FROM flags WHERE n = :a + 6 OR n = :a ORDER BY n",
                     {ValueParam(t, u":a", shDbTypeLong, int32_t(1)), ValueParam(t, u":b", shDbTypeLong, int32_t(-3))}),
              (std::vector<std::string>{"-2|3|1|1", "-2|3|1|7"}));
}

TEST_F(PgLayer, HostileTextIsBoundAndQuotedNeverRun) {
    shTransaction* t = Connect();
    Exec(t, u"CREATE TABLE h (s text)");
    const char16_t* texts[] = {u"O'Brien", u"back\\slash\\", u"'; DROP TABLE h; --", u"\"quoted\"", u"$$dollar$$",
                               u"日本語 ünï 😀", u"", u"E'\\''"};
    for (const char16_t* s : texts) RunWith(t, u"INSERT INTO h VALUES (:s)", {TextParam(t, u":s", s)});
    std::vector<std::string> want;
    for (const char16_t* s : texts) want.push_back(S(s));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Select(t, u"SELECT s FROM h ORDER BY s COLLATE \"C\""), want);
    // Literals and names quoted by the layer run as the same values.
    for (const char16_t* s : texts) {
        std::u16string lit;
        ASSERT_TRUE(shSqlQuoteString(t, s, &lit));
        std::u16string sql = u"SELECT count(*) FROM h WHERE s = '" + lit + u"'";
        EXPECT_EQ(Select(t, sql.c_str()), std::vector<std::string>{"1"}) << S(s);
    }
    std::u16string name;
    ASSERT_TRUE(shDbQuoteName(t, u"we\"ird ; name", &name));
    Exec(t, (u"CREATE TABLE " + name + u" (x int)").c_str());
    Exec(t, (u"INSERT INTO " + name + u" VALUES (1)").c_str());
    EXPECT_EQ(Select(t, (u"SELECT x FROM " + name).c_str()), std::vector<std::string>{"1"});
    EXPECT_FALSE(shDbQuoteName(t, std::u16string_view(u"a\0b", 3), &name));
}

TEST_F(PgLayer, FetchesInBatchesWhileOtherStatementsRun) {
    shTransaction* t = Connect(u"FetchRows=7");
    Exec(t, u"CREATE TABLE n (i int)");
    Exec(t, u"INSERT INTO n SELECT g FROM generate_series(1, 100) g");
    shDbPrepare(t, u"SELECT i FROM n ORDER BY i", 0);
    shDbDescribeResult(t, 1, nullptr);
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);
    // A second context on the same connection changes rows between fetches.
    shTransaction* other = shDbOpenCursorContext(t);
    ASSERT_NE(other, nullptr);
    int64_t sum = 0, count = 0;
    for (;;) {
        shDbFetch(t);
        if (t->status == shDbNoRow) break;
        ASSERT_EQ(t->status, 0) << Error(t);
        sum += ValueOf<int32_t>(Col(t, 0));
        ++count;
        if (count == 10) Exec(other, u"INSERT INTO n VALUES (1000)");
    }
    shDbRelease(other);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(sum, 5050);
    // The layer's own transaction ended with the cursor: the insert stays.
    EXPECT_FALSE(shDbInWork(t));
    shTransaction* fresh = Connect();
    EXPECT_EQ(Select(fresh, u"SELECT count(*) FROM n"), std::vector<std::string>{"101"});
}

TEST_F(PgLayer, UnitsOfWorkCommitAndRollBack) {
    shTransaction* t = Connect();
    shTransaction* seer = Connect();
    Exec(t, u"CREATE TABLE w (i int)");
    shDbCommit(t);  // nothing open: succeeds
    EXPECT_EQ(t->status, 0);
    shDbBeginWork(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_TRUE(shDbInWork(t));
    Exec(t, u"INSERT INTO w VALUES (1)");
    EXPECT_EQ(Select(seer, u"SELECT count(*) FROM w"), std::vector<std::string>{"0"});
    shDbRollback(t);
    EXPECT_EQ(t->status, 0);
    EXPECT_FALSE(shDbInWork(t));
    shDbBeginWork(t);
    Exec(t, u"INSERT INTO w VALUES (2), (3)");
    EXPECT_EQ(shDbRowsAffected(t), 2);
    Exec(t, u"UPDATE w SET i = i + 10");
    EXPECT_EQ(shDbRowsAffected(t), 2);
    shDbCommit(t);
    EXPECT_EQ(t->status, 0);
    EXPECT_EQ(Select(seer, u"SELECT string_agg(i::text, ',' ORDER BY i) FROM w"), std::vector<std::string>{"12,13"});
    Exec(t, u"DELETE FROM w WHERE i = 99");
    EXPECT_EQ(shDbRowsAffected(t), 0);
    int64_t cell = -1;
    shDbQuery(t, 2, &cell);
    EXPECT_EQ(cell, 0);
    shDbQuery(t, 3, &cell);
    EXPECT_EQ(cell, 0);

    // A failed statement inside a unit of work: the work is rolled back
    // whole, and the next unit of work starts clean.
    shDbBeginWork(t);
    Exec(t, u"INSERT INTO w VALUES (4)");
    shDbPrepare(t, u"INSERT INTO w VALUES ('x')", 1);
    EXPECT_NE(t->status, 0);
    shDbRollback(t);
    EXPECT_EQ(t->status, 0);
    EXPECT_EQ(Select(t, u"SELECT count(*) FROM w"), std::vector<std::string>{"2"});
}

TEST_F(PgLayer, IdentityKeysAreReadBack) {
    shTransaction* t = Connect();
    Exec(t, u"CREATE TABLE s (id serial PRIMARY KEY, name text)");
    Exec(t, u"CREATE TABLE \"Idn\" (\"Key\" bigint GENERATED ALWAYS AS IDENTITY, name text)");
    int32_t found = -1;
    int32_t id = 0;
    // Nothing inserted yet: not found, and no error even inside a unit of work.
    shDbBeginWork(t);
    shDbFetchIdentity(t, &id, 4, shDbTypeLong, u"s", u"id", 0, &found);
    EXPECT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(found, 0);
    RunWith(t, u"INSERT INTO s (name) VALUES (:n)", {TextParam(t, u":n", u"a")});
    RunWith(t, u"INSERT INTO s (name) VALUES (:n)", {TextParam(t, u":n", u"b")});
    shDbFetchIdentity(t, &id, 4, shDbTypeLong, u"\"s\"", u"s.id", 0, &found);
    EXPECT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(id, 2);
    shDbCommit(t);
    EXPECT_EQ(t->status, 0) << Error(t);
    RunWith(t, u"INSERT INTO \"Idn\" (name) VALUES ('x')");
    double key = 0;
    shDbFetchIdentity(t, &key, 8, shDbTypeDouble, u"\"Idn\"", u"\"Key\"", 0, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(key, 1);
    int64_t last = 0;
    shDbQuery(t, 1, &last);
    EXPECT_EQ(last, 1);
    // RETURNING through execute and fetch.
    EXPECT_EQ(Select(t, u"INSERT INTO s (name) VALUES (:n) RETURNING id, name", {TextParam(t, u":n", u"c")}),
              std::vector<std::string>{"3|c"});
    EXPECT_EQ(shDbRowsAffected(t), 1);
}

TEST_F(PgLayer, ReusedUpdateStatementAndAConcurrentChange) {
    shTransaction* t = Connect();
    shTransaction* rival = Connect();
    Exec(t, u"CREATE TABLE r (id int PRIMARY KEY, name text)");
    t->argText = u"INSERT INTO r VALUES (?, ?)";
    ASSERT_EQ(shDbAsk(t, shReqReusePrepare), 0);
    ASSERT_EQ(t->status, 0) << Error(t);
    for (int32_t i = 1; i <= 3; ++i) {
        shList* list = shListCreate(t->pool, t->owner);
        shListAppend(list, ValueParam(t, u":1", shDbTypeLong, i));
        shListAppend(list, TextParam(t, u":2", i == 2 ? u"two's" : u"n"));
        t->argThird = list;
        shDbAsk(t, shReqReuseBind);
        ASSERT_EQ(t->status, 0) << Error(t);
        shDbAsk(t, shReqReuseExecute);
        ASSERT_EQ(t->status, 0) << Error(t);
        EXPECT_EQ(shDbRowsAffected(t), 1);
    }
    shDbAsk(t, shReqReuseEnd);
    EXPECT_EQ(Select(t, u"SELECT name FROM r WHERE id = 2"), std::vector<std::string>{"two's"});

    // Optimistic concurrency: the row changes under us, the update that
    // names the old value changes nothing and the work is rolled back.
    shDbBeginWork(t);
    Exec(rival, u"UPDATE r SET name = 'changed' WHERE id = 2");
    RunWith(t, u"UPDATE r SET name = ? WHERE id = ? AND name = ?",
        {TextParam(t, u":1", u"mine"), ValueParam(t, u":2", shDbTypeLong, int32_t(2)), TextParam(t, u":3", u"two's")});
    EXPECT_EQ(shDbRowsAffected(t), 0);
    shDbRollback(t);
    EXPECT_EQ(Select(rival, u"SELECT name FROM r WHERE id = 2"), std::vector<std::string>{"changed"});
}

TEST_F(PgLayer, ServerErrorsMapOntoTheLayerCodes) {
    shTransaction* t = Connect();
    Exec(t, u"CREATE TABLE e (id int PRIMARY KEY, v int NOT NULL CHECK (v > 0))");
    Exec(t, u"INSERT INTO e VALUES (1, 1)");
    struct Case {
        const char16_t* sql;
        int32_t status;
        const char* state;
        const char* text;
    };
    const Case cases[] = {
        {u"INSERT INTO e VALUES (1, 2)", -2067, "23505", "duplicate key"},
        {u"INSERT INTO e VALUES (2, NULL)", -1299, "23502", "null value"},
        {u"INSERT INTO e VALUES (3, -1)", -275, "23514", "check constraint"},
        {u"SELECT 1/0", -20, "22012", "division by zero"},
        {u"SELEC 1", -1, "42601", "syntax error"},
        {u"SELECT * FROM no_such_table", -1, "42P01", "no_such_table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.sql));
        shDbPrepare(t, c.sql, 1);
        if (t->status == 0) {
            shDbDescribeResult(t, 1, nullptr);
            shDbExecute(t, 0, nullptr);
            if (t->status == 0) shDbFetch(t);
        }
        EXPECT_EQ(t->status, c.status);
        int32_t packed = 0;
        for (int k = 0; k < 5; ++k) packed |= int32_t((c.state[k] - '0') & 0x3F) << (6 * k);
        EXPECT_EQ(t->status2, packed);
        EXPECT_NE(Error(t).find(c.text), std::string::npos) << Error(t);
        EXPECT_FALSE(shDbInWork(t));
    }
    // Two statements in one text are refused.
    shDbPrepare(t, u"SELECT 1; SELECT 2", 1);
    EXPECT_NE(t->status, 0);
    EXPECT_EQ(Select(t, u"SELECT count(*) FROM e"), std::vector<std::string>{"1"});
}

int CancelAfterThreeCalls(shTransaction* t) {
    return ++t->argValue >= 3 ? 1 : 0;
}

TEST_F(PgLayer, CancelsARunningStatement) {
    shTransaction* t = Connect();
    // From the while-running callback.
    t->mayDispatch = 1;
    t->whileRunning = CancelAfterThreeCalls;
    shDbPrepare(t, u"SELECT pg_sleep(30)", 1);
    shDbExecute(t, 0, nullptr);
    // Cancelled, not finished: a sleep that ran out would answer its row.
    EXPECT_EQ(t->status, -9) << Error(t);
    t->mayDispatch = 0;
    t->whileRunning = nullptr;
    EXPECT_EQ(Select(t, u"SELECT 2"), std::vector<std::string>{"2"});

    // From another thread, while a cursor runs. Like a user pressing cancel
    // again, the thread repeats it until the statement ends: one that reaches
    // the server before the statement starts is dropped there.
    std::atomic<bool> ended{false};
    std::thread canceller([&] {
        while (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!ended) shDbInterrupt(t);
        }
    });
    shDbPrepare(t, u"SELECT pg_sleep(30), 1", 1);
    shDbDescribeResult(t, 1, nullptr);
    shDbExecute(t, 0, nullptr);
    ended = true;
    canceller.join();
    EXPECT_EQ(t->status, -9) << Error(t);
    EXPECT_FALSE(shDbInWork(t));
    EXPECT_EQ(Select(t, u"SELECT 3"), std::vector<std::string>{"3"});

    // By the thread's cancel, with no callback on the connection.
    int calls = 0;
    const shDbThreadCancel previous =
        shDbSetThreadCancel({[](void* c) { return ++*static_cast<int*>(c) >= 3; }, &calls});
    shDbPrepare(t, u"SELECT pg_sleep(30)", 1);
    shDbExecute(t, 0, nullptr);
    shDbSetThreadCancel(previous);
    EXPECT_EQ(t->status, -9) << Error(t);
    EXPECT_GE(calls, 3);
    EXPECT_EQ(Select(t, u"SELECT 4"), std::vector<std::string>{"4"});
}

}  // namespace

namespace {

// Starts a select whose columns are bound as longs.
void OpenSelect(shTransaction* t, const char16_t* sql) {
    shDbPrepare(t, sql, 0);
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    shDbDescribeResult(t, 1, nullptr);
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
}

int32_t NextLong(shTransaction* t) {
    shDbFetch(t);
    EXPECT_EQ(t->status, 0) << text16::ToUtf8(t->errorText);
    return t->status == 0 ? ValueOf<int32_t>(Col(t, 0)) : -1;
}

TEST_F(PgLayer, CursorsInterleaveAndEndWithTheUnitOfWork) {
    shTransaction* t = Connect(u"FetchRows=3");
    Exec(t, u"CREATE TABLE c (i int)");
    Exec(t, u"INSERT INTO c SELECT g FROM generate_series(1, 10) g");
    // Two cursors on one connection, read in turns.
    shTransaction* second = shDbOpenCursorContext(t);
    ASSERT_NE(second, nullptr);
    OpenSelect(t, u"SELECT i FROM c ORDER BY i");
    OpenSelect(second, u"SELECT i FROM c ORDER BY i DESC");
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(NextLong(t), k);
        EXPECT_EQ(NextLong(second), 11 - k);
    }
    // The engine begins work while the cursors run: they go on in it.
    shDbBeginWork(t);
    EXPECT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(NextLong(t), 6);
    shTransaction* third = shDbOpenCursorContext(t);
    Exec(third, u"DELETE FROM c WHERE i = 10");
    shDbRelease(third);
    // Commit ends both cursors: the rows of the batch in hand still come,
    // then a fetch says the rows ended instead of reporting the end of data.
    shDbCommit(t);
    EXPECT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(NextLong(second), 5);
    shDbFetch(second);
    EXPECT_NE(second->status, 0);
    EXPECT_NE(second->status, shDbNoRow);
    EXPECT_NE(Error(second).find("unit of work"), std::string::npos) << Error(second);
    shDbFetch(t);
    EXPECT_NE(t->status, 0);
    EXPECT_NE(t->status, shDbNoRow);
    shDbCloseCursor(t);
    EXPECT_EQ(t->status, 0);
    shDbRelease(second);
    EXPECT_FALSE(shDbInWork(t));
    EXPECT_EQ(Select(t, u"SELECT count(*) FROM c"), std::vector<std::string>{"9"});

    // A read-only connection refuses changes with the read-only code.
    shTransaction* reader = Connect(u"ReadOnly=yes");
    ASSERT_EQ(reader->status, 0) << Error(reader);
    shDbPrepare(reader, u"DELETE FROM c", 1);
    shDbExecute(reader, 0, nullptr);
    EXPECT_EQ(reader->status, -8) << Error(reader);
    EXPECT_EQ(Select(reader, u"SELECT count(*) FROM c"), std::vector<std::string>{"9"});
}

}  // namespace
