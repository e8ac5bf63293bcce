/*
 * Runs statements through the transaction layer against SQLite files in a temporary directory. A
 * typical path is connect, prepare with or without parameter records, describe the result, adjust
 * the column bindings, execute and fetch; each call leaves its outcome in the record's status and
 * errorText, and values are read from the column records after a fetch. The tests cover binding
 * and conversion of types, marker styles, units of work, locks, cancelling and byte handling.
 * Bindings have to be changed between describe and execute, and a cursor left open can hold a lock
 * that later steps run into.
 */
#include "db_fixture.h"

#include "platform/db/sqltext.h"
#include "platform/db/statement_cancel.h"

#include <chrono>

namespace {

// The month is given from 1 here, though the stored field counts from 0, and the last argument is
// in microseconds.
shDateTime DT(int y, int mo, int d, int h, int mi, int s, int us) {
    shDateTime v;
    shDateTimeFromYMD(&v, y, mo, d);
    v.hour = uint8_t(h);
    v.minute = uint8_t(mi);
    v.second = uint8_t(s);
    v.fraction = us;
    return v;
}

// Building decimals from text keeps binary rounding out of the values that are bound and expected.
shDecimal Dec(const char16_t* text) {
    shDecimal v;
    shDecimalFromText(&v, text);
    return v;
}

// Each test starts with an empty table v that has a column for each declared type under test and
// one, nodecl, without a type.
class TypedTable : public DbTest {
protected:
    void SetUp() override {
        // The base class makes the directory that Connect needs, so it has to run first.
        DbTest::SetUp();
        t = Connect(u"typed.db");
        ASSERT_EQ(t->status, 0) << Error(t);
        Exec(t, u"create table v(id integer primary key, s varchar(20), n double, d decimal(12,2), "
                u"dt datetime, da date, ti time, l int, r real, b blob, ok boolean, c char(4), "
                u"txt text, big bigint, nodecl)");
    }
    // Connect has put this record into open, so the base class releases it and no TearDown is
    // needed here.
    shTransaction* t = nullptr;
};

// Every engine type goes in as a bound value and comes back out, nulls too.
TEST_F(TypedTable, BindEveryTypeAndFetchItBack) {
    shList* params = shListCreate(t->pool, t->owner);
    shDateTime dt = DT(2024, 2, 29, 13, 45, 7, 120000);
    shDateTime da = DT(1999, 12, 31, 0, 0, 0, 0);
    // A pure date carries a null marker in its time part, and the time value below one in its date
    // part. The byte comparisons at the end check these markers too.
    shDateTimeSetTimeNull(&da);
    shDateTime ti = DT(2000, 1, 1, 23, 59, 58, 0);
    shDateTimeSetDateNull(&ti);
    shDecimal dec = Dec(u"-12345678.25");
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest value
    // cannot be written directly as a negated literal.
    int32_t l = -2147483647 - 1;
    // 1.5, like 3.25 below, is exact in binary, so the results can be compared with plain
    // equality.
    float r = 1.5f;
    // Larger than the signed 32-bit maximum of 2147483647, so reading it as signed would show.
    uint32_t ul = 4000000000u;
    // The text holds an apostrophe, an accented letter and a character that takes two UTF-16
    // units.
    shListAppend(params, TextParam(t, u":1", u"it's \u00e9\U0001F600"));
    shListAppend(params, ValueParam(t, u":2", shDbTypeDouble, 3.25));
    shListAppend(params, ValueParam(t, u":3", shDbTypeDecimal, dec));
    shListAppend(params, ValueParam(t, u":4", shDbTypeDateTime, dt));
    shListAppend(params, ValueParam(t, u":5", shDbTypeDate, da));
    shListAppend(params, ValueParam(t, u":6", shDbTypeTime, ti));
    shListAppend(params, ValueParam(t, u":7", shDbTypeLong, l));
    shListAppend(params, ValueParam(t, u":8", shDbTypeReal, r));
    // Made directly because ValueParam passes length 0, and the 3 bytes need their real length.
    // The leading zero byte would end the value early if it were handled as text.
    BoundParam* blob = MakeParam(t, u":9", shDbTypeBinary, "\x00\x01\xff", 3, 3);
    shListAppend(params, blob);
    shListAppend(params, ValueParam(t, u":10", shDbTypeULong, ul));
    BoundParam* hex = TextParam(t, u":11", u"DEADbeef");
    // The eight hex digits are stored as the four bytes they spell, which hex(c) reads back in
    // capitals further down.
    hex->secondType = shDbSecondBinaryHex;
    shListAppend(params, hex);
    const char16_t* insert = u"insert into v(s,n,d,dt,da,ti,l,r,b,big,c) values (?,?,?,?,?,?,?,?,?,?,?)";
    shDbPrepareWithParams(t, insert, params);
    ASSERT_EQ(t->status, 0) << Error(t);
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(shDbRowsAffected(t), 1);

    // A second row of nulls of every type.
    shList* nulls = shListCreate(t->pool, t->owner);
    const int32_t types[] = {shDbTypeText, shDbTypeDouble, shDbTypeDecimal, shDbTypeDateTime, shDbTypeDate,
                             shDbTypeTime, shDbTypeLong, shDbTypeReal, shDbTypeBinary, shDbTypeULong, shDbTypeText};
    // These records all have the same name, so the bare ? markers can only take them by their
    // order.
    for (int32_t ty : types) shListAppend(nulls, NullParam(t, u":x", ty));
    shDbPrepareWithParams(t, insert, nulls);
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);

    // What SQLite stored: ISO date-time texts, exact numbers.
    shDbPrepare(t, u"select dt, da, ti, typeof(d), d, hex(b), big, hex(c) from v where id = 1", 0);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    shDbDescribeResult(t, 1, nullptr);  // describe again: text bindings for the check
    // Reading each column as text shows what was stored instead of a converted value. The change
    // has to come after describe, which sets the defaults, and before execute.
    for (size_t i = 0; i < 8; ++i) Col(t, i)->bindType = shDbTypeText;
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    // Stored in SQLite's own form: milliseconds, as its date functions write them.
    EXPECT_EQ(TextOf(Col(t, 0)), u"2024-02-29 13:45:07.120");
    EXPECT_EQ(TextOf(Col(t, 1)), u"1999-12-31");
    EXPECT_EQ(TextOf(Col(t, 2)), u"23:59:58");
    // A decimal column has numeric affinity in SQLite, so a value with a fraction is kept as a
    // floating-point number. This one ends in .25 and is exact in that form.
    EXPECT_EQ(TextOf(Col(t, 3)), u"real");
    EXPECT_EQ(TextOf(Col(t, 4)), u"-12345678.25");
    EXPECT_EQ(TextOf(Col(t, 5)), u"0001FF");
    EXPECT_EQ(TextOf(Col(t, 6)), u"4000000000");
    EXPECT_EQ(TextOf(Col(t, 7)), u"DEADBEEF");

    // Back into engine values by the layer's default bindings.
    shDbPrepare(t, u"select s, n, d, dt, da, ti, l, r, b, big from v order by id", 0);
    shDbDescribeResult(t, 1, nullptr);
    ASSERT_EQ(t->status, 0);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(TextOf(Col(t, 0)), u"it's \u00e9\U0001F600");
    // The indicator counts bytes: the text has 8 UTF-16 units, the last character taking two,
    // which makes 16.
    EXPECT_EQ(shDbIndicator(*Col(t, 0)), int32_t(2 * std::u16string(u"it's \u00e9\U0001F600").size()));
    EXPECT_EQ(ValueOf<double>(Col(t, 1)), 3.25);
    EXPECT_EQ(shDecimalCompare(ValueOf<shDecimal>(Col(t, 2)), dec), 0);
    shDateTime got = ValueOf<shDateTime>(Col(t, 3));
    // All 12 bytes of the value are compared, so the fraction and the null markers count as well
    // as date and time.
    EXPECT_EQ(std::memcmp(&got, &dt, 12), 0);
    got = ValueOf<shDateTime>(Col(t, 4));
    EXPECT_EQ(std::memcmp(&got, &da, 12), 0);
    got = ValueOf<shDateTime>(Col(t, 5));
    EXPECT_EQ(std::memcmp(&got, &ti, 12), 0);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 6)), l);
    // The value went in as a float but comes back as a double, the default binding of a real
    // column.
    EXPECT_EQ(ValueOf<double>(Col(t, 7)), 1.5);
    EXPECT_EQ(shDbIndicator(*Col(t, 8)), 3);
    EXPECT_EQ(std::memcmp(Col(t, 8)->value, "\x00\x01\xff", 3), 0);
    EXPECT_EQ(shDecimalToDouble(ValueOf<shDecimal>(Col(t, 9))), 4000000000.0);  // a bigint: a whole decimal

    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    // An indicator of -1 marks a null, whatever type the column is bound as.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(shDbIndicator(*Col(t, i)), -1) << i;
    shDbFetch(t);
    EXPECT_EQ(t->status, shDbNoRow);
    // Fetching past the end keeps giving the same status and does not start the statement over.
    shDbFetch(t);  // again after the end
    EXPECT_EQ(t->status, shDbNoRow);
}

struct KindCase {
    const char* column;
    int32_t kind;
    int32_t columnType;
    int32_t bindType;
    int32_t length;
    int32_t decimals;
};

// The table is empty, so kinds and lengths have to come from the declarations. Text lengths
// include the closing NUL: varchar(20) gives 21 and char(4) gives 5. The text type declares no
// length and gets 32767.
TEST_F(TypedTable, DescribeMapsDeclaredTypes) {
    const KindCase cases[] = {
        {"id", shDbKindInteger, shColLong, shDbTypeLong, 4, 0},
        {"s", shDbKindVarChar, shColString, shDbTypeText, 21, 0},
        {"n", shDbKindDouble, shColNumber, shDbTypeDouble, 8, 0},
        {"d", shDbKindDecimal, shColDecimal, shDbTypeDecimal, 14, 2},
        {"dt", shDbKindDateTime, shColDateTime, shDbTypeDateTime, 12, 0},
        {"da", shDbKindDate, shColDate, shDbTypeDate, 12, 0},
        {"ti", shDbKindTime, shColTime, shDbTypeTime, 12, 0},
        {"l", shDbKindInteger, shColLong, shDbTypeLong, 4, 0},
        {"r", shDbKindDouble, shColNumber, shDbTypeDouble, 8, 0},
        {"b", shDbKindBlob, shColBlob, shDbTypeBinary, 0, 0},
        {"ok", shDbKindSmallInt, shColBoolean, shDbTypeLong, 4, 0},
        {"c", shDbKindChar, shColString, shDbTypeText, 5, 0},
        {"txt", shDbKindVarChar, shColString, shDbTypeText, 32767, 0},
        {"big", shDbKindBigInt, shColDecimal, shDbTypeDecimal, 8, 0},  // whole past 2^53
    };
    shDbPrepare(t, u"select id, s, n, d, dt, da, ti, l, r, b, ok, c, txt, big, 1+1 as two from v", 0);
    shDbDescribeResult(t, 1, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);
    // One more than the cases, for the computed column two at the end.
    ASSERT_EQ(shListCount(t->resultColumns), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const shResultColumn* c = Col(t, i);
        SCOPED_TRACE(cases[i].column);
        EXPECT_EQ(text16::ToUtf8(c->name), cases[i].column);
        EXPECT_EQ(text16::ToUtf8(c->tableName), "v");
        EXPECT_EQ(c->computed, 0);
        EXPECT_EQ(c->dataKind, cases[i].kind);
        EXPECT_EQ(c->columnType, cases[i].columnType);
        EXPECT_EQ(c->bindType, cases[i].bindType);
        EXPECT_EQ(c->dbLength, cases[i].length);
        EXPECT_EQ(c->decimals, cases[i].decimals);
        // Column numbers start at 1 while the list is read from 0.
        EXPECT_EQ(c->number, int32_t(i + 1));
    }
    const shResultColumn* two = Col(t, std::size(cases));
    EXPECT_EQ(two->computed, 1);
    EXPECT_EQ(text16::ToUtf8(two->name), "two");
    // The computed column adds no table, so v is counted once.
    EXPECT_EQ(shDbResultTableCount(t), 1);
}

TEST_F(TypedTable, UndeclaredColumnsTakeTheTypeOfTheFirstRow) {
    Exec(t, u"insert into v(id, s, n) values (1, 'x', 2.5)");
    // None of these expressions has a declared type, so describe has to look at a row. 3000000000
    // does not fit 32 bits and becomes a big integer, while the count of 1 stays a plain one. A
    // null says nothing about its type and is treated as text.
    shDbPrepare(t, u"select count(*), max(n), s || 'y', 3000000000, zeroblob(2), null from v", 0);
    shDbDescribeResult(t, 1, nullptr);
    ASSERT_EQ(t->status, 0);
    EXPECT_EQ(Col(t, 0)->dataKind, shDbKindInteger);
    EXPECT_EQ(Col(t, 1)->dataKind, shDbKindDouble);
    EXPECT_EQ(Col(t, 2)->dataKind, shDbKindVarChar);
    EXPECT_EQ(Col(t, 3)->dataKind, shDbKindBigInt);
    EXPECT_EQ(Col(t, 4)->dataKind, shDbKindBlob);
    EXPECT_EQ(Col(t, 5)->dataKind, shDbKindVarChar);
    // The peek did not use up the row.
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    // The row that describe looked at still arrives as the first one fetched.
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 1);
    EXPECT_EQ(TextOf(Col(t, 2)), u"xy");
    shDecimal wide = ValueOf<shDecimal>(Col(t, 3)), want{};
    shDecimalFromInt64(&want, 3000000000);
    EXPECT_EQ(shDecimalCompare(wide, want), 0);
}

// The engine changes bindings after describe: values convert between types.
TEST_F(TypedTable, EngineChosenBindingsConvert) {
    // The literals are chosen so that each conversion changes something visible: a fraction to
    // cut, a tie to round, and a time to drop or add.
    Exec(t, u"insert into v(id, s, n, d, l, dt, txt) values "
            u"(1, '42', 7.9, '0.125', 12, '2024-01-05T08:09:10Z', '2023-07-04')");
    shDbPrepare(t, u"select s, n, d, l, dt, txt, txt, l, n from v", 0);
    shDbDescribeResult(t, 1, nullptr);
    Col(t, 0)->bindType = shDbTypeLong;      // text '42' -> 42
    Col(t, 1)->bindType = shDbTypeLong;      // 7.9 -> 7 (toward zero)
    Col(t, 2)->bindType = shDbTypeDecimal;   // decimal rounded to 2 places
    // 0.125 is exact in binary and lies halfway, so the expected 0.13 shows that the tie goes up;
    // rounding to even would give 0.12.
    Col(t, 2)->decimals = 2;
    Col(t, 3)->bindType = shDbTypeText;      // 12 -> "12"
    Col(t, 4)->bindType = shDbTypeDate;      // the date part only
    Col(t, 5)->bindType = shDbTypeDateTime;  // date only text -> midnight
    Col(t, 6)->bindType = shDbTypeDate;
    Col(t, 7)->bindType = shDbTypeDecimal;
    Col(t, 7)->decimals = -1;
    Col(t, 8)->bindType = shDbTypeReal;
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 42);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 1)), 7);
    EXPECT_EQ(shDecimalCompare(ValueOf<shDecimal>(Col(t, 2)), Dec(u"0.13")), 0);
    EXPECT_EQ(TextOf(Col(t, 3)), u"12");
    shDateTime d = ValueOf<shDateTime>(Col(t, 4));
    // Years are stored from 1900 and months from 0, so January 2024 reads as 124 and 0, while days
    // count from 1.
    EXPECT_EQ(d.year, 124);
    EXPECT_EQ(d.month, 0);
    EXPECT_EQ(d.day, 5);
    // A date binding marks the time as null, unlike the date-time binding below, which fills in a
    // real midnight.
    EXPECT_TRUE(shTimeIsNull(d));
    d = ValueOf<shDateTime>(Col(t, 5));
    EXPECT_EQ(d.hour, 0);
    EXPECT_EQ(d.day, 4);
    EXPECT_FALSE(shTimeIsNull(d));
    EXPECT_EQ(shDecimalCompare(ValueOf<shDecimal>(Col(t, 7)), Dec(u"12")), 0);
    EXPECT_FLOAT_EQ(ValueOf<float>(Col(t, 8)), 7.9f);
}

struct DateText {
    const char16_t* text;
    int32_t bindType;
    int year, month, day, hour, minute, second, fraction;  // year 0: no date part; hour -1: no time part
};

// The forms range from ISO texts to month-first dates and a 12-hour clock, where 3:04 PM becomes
// 15:04. A seventh fraction digit is cut, not rounded: .1234567 gives 123456. A date or time
// binding takes its own part from a full text and marks the other part null.
TEST_F(TypedTable, DateTimeTextsInTheFormsSQLiteWrites) {
    const DateText cases[] = {
        {u"2024-01-05", shDbTypeDateTime, 2024, 1, 5, 0, 0, 0, 0},
        {u"2024-01-05 10:11", shDbTypeDateTime, 2024, 1, 5, 10, 11, 0, 0},
        {u"2024-01-05T10:11:12.5", shDbTypeDateTime, 2024, 1, 5, 10, 11, 12, 500000},
        {u"2024-01-05 10:11:12.1234567", shDbTypeDateTime, 2024, 1, 5, 10, 11, 12, 123456},
        {u"10:11:12", shDbTypeTime, 0, 0, 0, 10, 11, 12, 0},
        {u"2024-01-05 10:11:12", shDbTypeTime, 0, 0, 0, 10, 11, 12, 0},
        {u"2024-01-05 10:11:12", shDbTypeDate, 2024, 1, 5, -1, 0, 0, 0},
        {u"1/5/2024", shDbTypeDate, 2024, 1, 5, -1, 0, 0, 0},
        {u"Jan 5, 2024 3:04 PM", shDbTypeDateTime, 2024, 1, 5, 15, 4, 0, 0},
    };
    for (const DateText& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.text));
        std::u16string lit;
        ASSERT_TRUE(shSqlStringLiteral(c.text, &lit));
        std::u16string sql = u"select " + lit;
        // A literal has no declared type, so the binding chosen below decides how the text is
        // read.
        shDbPrepare(t, sql.c_str(), 0);
        shDbDescribeResult(t, 1, nullptr);
        Col(t, 0)->bindType = c.bindType;
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        shDateTime d = ValueOf<shDateTime>(Col(t, 0));
        if (c.year) {
            // The stored fields are brought back to calendar numbers, since the year counts from
            // 1900 and the month from 0.
            EXPECT_EQ(d.year + 1900, c.year);
            EXPECT_EQ(d.month + 1, c.month);
            EXPECT_EQ(d.day, c.day);
        } else {
            EXPECT_TRUE(shDateIsNull(d));
        }
        if (c.hour >= 0) {
            EXPECT_EQ(d.hour, c.hour);
            EXPECT_EQ(d.minute, c.minute);
            EXPECT_EQ(d.second, c.second);
            EXPECT_EQ(d.fraction, c.fraction);
        } else {
            EXPECT_TRUE(shTimeIsNull(d));
        }
    }
}

TEST_F(TypedTable, DecimalsKeepEveryDigitInTextColumns) {
    shList* params = shListCreate(t->pool, t->owner);
    // The 28 digits are far more than a double can hold, so the value survives only if it never
    // passes through one on its way in or out.
    shDecimal big = Dec(u"1234567890123456789.123456789");
    shListAppend(params, ValueParam(t, u":1", shDbTypeDecimal, big));
    shListAppend(params, ValueParam(t, u":2", shDbTypeDecimal, Dec(u"42")));
    shDbPrepareWithParams(t, u"insert into v(id, txt, l) values (1, ?, ?)", params);
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);
    shDbPrepare(t, u"select txt, typeof(l) from v", 0);
    shDbDescribeResult(t, 1, nullptr);
    Col(t, 0)->bindType = shDbTypeDecimal;
    // With -1 the value is not rounded to a number of places; the nine decimals must all come
    // back.
    Col(t, 0)->decimals = -1;
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(shDecimalCompare(ValueOf<shDecimal>(Col(t, 0)), big), 0);
    // The decimal 42 has no fraction, so the integer column stores it as a real integer and not as
    // text.
    EXPECT_EQ(TextOf(Col(t, 1)), u"integer");
}

struct BadValue {
    const char16_t* value;  // an SQL literal
    int32_t bindType;
};

// Covers text that is no number or has a tail, values outside the target's range such as
// 3000000000 for a signed 32-bit integer, dates and times that do not exist, and text that lacks
// the part the binding needs.
TEST_F(TypedTable, ValuesThatDoNotConvertAreErrors) {
    const BadValue cases[] = {
        {u"'abc'", shDbTypeDouble},       {u"'12abc'", shDbTypeLong},
        {u"3000000000", shDbTypeLong},     {u"-1", shDbTypeULong},
        {u"'2024-02-30'", shDbTypeDate},   {u"'25:00'", shDbTypeTime},
        {u"12345", shDbTypeDateTime},      {u"'1e999'", shDbTypeDouble},
        {u"'x'", shDbTypeDecimal},         {u"1e300", shDbTypeReal},
        {u"'10:00'", shDbTypeDate},
        // Text with a fraction is no whole number (a real number's fraction
        // is cut toward zero instead).
        {u"'4.7'", shDbTypeLong},         {u"' -0.5 '", shDbTypeULong},
    };
    for (const BadValue& c : cases) {
        std::u16string sql = u"select " + std::u16string(c.value);
        shDbPrepare(t, sql.c_str(), 0);
        shDbDescribeResult(t, 1, nullptr);
        Col(t, 0)->bindType = c.bindType;
        shDbExecute(t, 0, nullptr);
        // The statement itself is valid and executes; the conversion, and with it the error, comes
        // at the fetch.
        ASSERT_EQ(t->status, 0) << Error(t);
        shDbFetch(t);
        EXPECT_EQ(t->status, shDbErrConvert) << text16::ToUtf8(c.value);
        // The message counts columns from 1, so the first one is named.
        EXPECT_NE(Error(t).find("Column 1"), std::string::npos) << Error(t);
    }
}

TEST_F(TypedTable, EngineBlocksKeepTheirSizeAndReportLongValues) {
    Exec(t, u"insert into v(id, s) values (1, 'abcdefgh')");
    // Old bindings are dropped first, because this test supplies its own instead of calling
    // describe.
    shDbResetBindings(t);
    shDbPrepare(t, u"select s, s from v", 0);
    // The value starts 4 bytes into each block, so the sizes after the plus sign are the room for
    // text. 8 bytes hold 4 UTF-16 units, while abcdefgh with its NUL needs 9, or 18 bytes.
    alignas(8) uint8_t small[4 + 8], big[4 + 64];
    shResultColumn* a = shDbAddResultColumn(t, shDbTypeText, 8);  // 3 characters and NUL
    a->block = small;
    a->value = small + 4;
    // Marks the memory as the caller's, which the layer may neither replace nor enlarge.
    a->engineBlock = 1;
    shResultColumn* b = shDbAddResultColumn(t, shDbTypeText, 64);
    b->block = big;
    b->value = big + 4;
    b->engineBlock = 1;
    shDbExecute(t, 0, nullptr);
    ASSERT_EQ(t->status, 0) << Error(t);
    shDbFetch(t);
    // A text that does not fit is reported as an error, not cut off silently.
    EXPECT_EQ(t->status, shDbErrConvert);
    EXPECT_NE(Error(t).find("longer than its buffer"), std::string::npos);
    // With room enough the same binding fetches the whole text.
    a->block = big;
    // Both columns now point at the same memory, which does no harm here because they select the
    // same text.
    a->value = big + 4;
    // The length has to follow the pointers, since it is what the layer measures the text against.
    a->bufferLength = 64;
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(big + 4)), u"abcdefgh");
}

// Here the layer owns the column memory, so a text of 100000 characters, well past the 32767
// described for the column, makes it grow instead of raising the error of the test before.
TEST_F(TypedTable, LongTextsGrowTheLayersArea) {
    std::u16string longText(100000, u'q');
    shList* params = shListCreate(t->pool, t->owner);
    shListAppend(params, TextParam(t, u":1", longText));
    shDbPrepareWithParams(t, u"insert into v(id, txt) values (1, ?)", params);
    shDbExecute(t, 0, nullptr);
    Exec(t, u"insert into v(id, txt) values (2, 'short')");
    shDbPrepare(t, u"select txt from v order by id", 0);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(TextOf(Col(t, 0)), longText);
    shDbFetch(t);
    // The short text after the long one must end at its own NUL, with none of the earlier letters
    // behind it.
    EXPECT_EQ(TextOf(Col(t, 0)), u"short");
}

TEST_F(DbTest, MarkerStylesTakeTheirRecords) {
    shTransaction* t = Connect(u"markers.db");
    // Retrieval arguments: named after the argument, ":" style and others.
    shList* args = shListCreate(t->pool, t->owner);
    // The quotes inside the value would change the statement if it were pasted into the SQL; as a
    // bound value it comes back letter for letter.
    shListAppend(args, TextParam(t, u":who", u"x' or '1'='1"));
    shListAppend(args, ValueParam(t, u":n", shDbTypeLong, int32_t(7)));
    // Named markers take the record of that name whichever sign they start with, and :who may
    // appear twice. @Parm2 and ?2 pick a record by its number from 1, and bare question marks go
    // by order.
    struct Case {
        const char16_t* sql;
        const char16_t* expect;
    } cases[] = {
        {u"select :who || '/' || :n || '/' || :who", u"x' or '1'='1/7/x' or '1'='1"},
        {u"select ? || '/' || ?", u"x' or '1'='1/7"},
        {u"select @Parm2 || '/' || @Parm1", u"7/x' or '1'='1"},
        {u"select $n || '/' || @who", u"7/x' or '1'='1"},
        {u"select ?2 || '/' || ?1", u"7/x' or '1'='1"},
    };
    for (const Case& c : cases) {
        shDbPrepareWithParams(t, c.sql, args);
        ASSERT_EQ(t->status, 0) << Error(t);
        shDbDescribeResult(t, 1, nullptr);
        // Asks for text explicitly, so the comparison does not depend on the type that describe
        // finds for the expression.
        Col(t, 0)->bindType = shDbTypeText;
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        EXPECT_EQ(TextOf(Col(t, 0)), c.expect) << text16::ToUtf8(c.sql);
    }
    // Update records are named ":1", ":2" ...; numbered colon markers take them.
    shList* upd = shListCreate(t->pool, t->owner);
    shListAppend(upd, TextParam(t, u":1", u"a"));
    shListAppend(upd, TextParam(t, u":2", u"b"));
    // The markers stand in reverse order, so ba shows that they go by number and not by position.
    shDbPrepareWithParams(t, u"select :2 || :1", upd);
    ASSERT_EQ(t->status, 0) << Error(t);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    EXPECT_EQ(TextOf(Col(t, 0)), u"ba");
    // A marker without a record is an error, not a silent null.
    shDbPrepareWithParams(t, u"select :who, :missing", args);
    // The missing record is noticed at prepare, before anything runs, and the message names the
    // marker.
    EXPECT_EQ(t->status, shDbErrUsage);
    EXPECT_NE(Error(t).find(":missing"), std::string::npos);
    // Three markers meet two records. More records than markers is allowed, as the statement with
    // a single style above shows by reusing names.
    shDbPrepareWithParams(t, u"select ?, ?, ?", args);
    EXPECT_EQ(t->status, shDbErrUsage);
    // A prepare without a parameter list leaves even one marker without a value.
    shDbPrepare(t, u"select ?", 0);
    EXPECT_EQ(t->status, shDbErrUsage);
}

TEST_F(DbTest, TransactionsCommitAndRollBack) {
    shTransaction* t = Connect(u"tx.db");
    Exec(t, u"create table t(a int)");
    shDbCommit(t);  // nothing open: success
    EXPECT_EQ(t->status, 0);
    shDbBeginWork(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_TRUE(shDbInWork(t));
    Exec(t, u"insert into t values (1)");
    Exec(t, u"insert into t values (2)");
    shDbRollback(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    // Rollback ends the unit of work, so the next statement stands on its own until another begin.
    EXPECT_FALSE(shDbInWork(t));
    auto count = [&](shTransaction* x) {
        shDbPrepare(x, u"select count(*) from t", 0);
        shDbExecute(x, 0, nullptr);
        shDbFetch(x);
        int32_t n = ValueOf<int32_t>(Col(x, 0));
        // Closing the cursor gives up its read lock, which could otherwise block a later write or
        // commit on the other connection.
        shDbCloseCursor(x);
        return n;
    };
    EXPECT_EQ(count(t), 0);
    shDbBeginWork(t);
    Exec(t, u"insert into t values (3)");
    shDbCommit(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    // The options leave out Create=yes because the file exists by now. A second connection sees
    // committed rows only, which makes it the right witness.
    shTransaction* other = Connect(u"tx.db", u"");
    EXPECT_EQ(count(other), 1);
    // Begin inside an open unit of work is the database's error.
    shDbBeginWork(t);
    shDbBeginWork(t);
    // The second begin fails, but the first unit of work stays open, so the insert that follows
    // still belongs to it.
    EXPECT_LT(t->status, 0);
    EXPECT_NE(Error(t).find("within a transaction"), std::string::npos) << Error(t);
    // An open unit of work is rolled back when the connection closes.
    Exec(t, u"insert into t values (4)");
    // The record itself remains and is released later by TearDown; only the connection ends here.
    shDbDisconnect(t);
    EXPECT_EQ(count(other), 1);
}

TEST_F(DbTest, RowsAffectedAndIdentity) {
    shTransaction* t = Connect(u"rows.db");
    Exec(t, u"create table t(id integer primary key autoincrement, a int, code text default 'c')");
    Exec(t, u"insert into t(a) values (1),(1),(2)");
    EXPECT_EQ(shDbRowsAffected(t), 3);
    // found starts at a value that is neither yes nor no, so an answer that was never written
    // would show.
    int32_t id = 0, found = -1;
    // Reads a column of the row this connection inserted last. The names may come quoted, as here,
    // or bare, as in the next call.
    shDbFetchIdentity(t, &id, 4, shDbTypeLong, u"\"t\"", u"\"id\"", 0, &found);
    ASSERT_EQ(t->status, 0) << Error(t);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(id, 3);
    char16_t code[8] = {};
    shDbFetchIdentity(t, code, sizeof code, shDbTypeFixedText, u"t", u"code", 0, &found);
    EXPECT_EQ(found, 1);
    // The column need not be the key: this is the default the database filled in for the row with
    // id 3.
    EXPECT_EQ(std::u16string(code), u"c");
    Exec(t, u"update t set a = 5 where a = 1");
    // Two of the three rows had a = 1.
    EXPECT_EQ(shDbRowsAffected(t), 2);
    Exec(t, u"delete from t where a = 99");
    EXPECT_EQ(shDbRowsAffected(t), 0);
    shDbPrepare(t, u"select * from t", 0);
    shDbExecute(t, 0, nullptr);
    EXPECT_EQ(shDbRowsAffected(t), 0);  // a select changes nothing
    shDbCloseCursor(t);                  // an open cursor holds a read lock
    shDbNextTimestamp(t);
    EXPECT_EQ(t->answer, 0);
    // Preset to -1 so that the answers 3 and 0 must really have been written.
    int64_t cell = -1;
    shDbQuery(t, 1, &cell);
    EXPECT_EQ(cell, 3);
    shDbQuery(t, 2, &cell);
    EXPECT_EQ(cell, 0);
    shDbQuery(t, 77, &cell);
    EXPECT_EQ(t->status, shDbErrUnsupported);
    // An unknown code is refused and also clears the cell, so no earlier answer is left in it.
    EXPECT_EQ(cell, 0);
    // A fresh connection has inserted nothing: not found.
    shTransaction* u = Connect(u"rows.db", u"");
    shDbFetchIdentity(u, &id, 4, shDbTypeLong, u"t", u"id", 0, &found);
    EXPECT_EQ(u->status, 0);
    // SQLite keeps the last inserted row per connection, so rows from the first connection do not
    // count. Having none is no error: status stays 0 and found says no.
    EXPECT_EQ(found, 0);
    // A hostile table name stays a name.
    Exec(u, u"insert into t(a) values (1)");
    // The quote mark in the name has to be doubled; then SQLite looks for one oddly named table
    // and reports that it is missing.
    shDbFetchIdentity(u, &id, 4, shDbTypeLong, u"t\" where 1=1; --", u"id", 0, &found);
    EXPECT_NE(u->status, 0);
    EXPECT_NE(Error(u).find("no such table"), std::string::npos) << Error(u);
}

TEST_F(DbTest, BadStatementsGiveTheDatabaseMessage) {
    shTransaction* t = Connect(u"bad.db");
    shDbPrepare(t, u"selec 1", 0);
    // Database errors arrive as the negated SQLite result code in status, with the positive code
    // in status2.
    EXPECT_EQ(t->status, -1);  // SQLITE_ERROR
    EXPECT_EQ(t->status2, 1);
    EXPECT_EQ(Error(t), "near \"selec\": syntax error");
    shDbPrepare(t, u"select * from nowhere", 0);
    EXPECT_EQ(Error(t), "no such table: nowhere");
    // Nothing is prepared after a failure.
    shDbExecuteWithoutText(t);
    // The failed prepare must not leave an older statement behind that would run in its place.
    EXPECT_EQ(t->status, shDbErrUsage);
    // One statement at a time; a trailing comment or semicolon is fine.
    shDbPrepare(t, u"select 1; drop table x", 0);
    // Text after the first statement is refused unless it is only a comment or blanks, so the drop
    // is not run.
    EXPECT_EQ(t->status, shDbErrUsage);
    shDbPrepare(t, u"select 1; -- done\n", 0);
    EXPECT_EQ(t->status, 0) << Error(t);
    shDbPrepare(t, u"   ", 0);
    // Blanks alone hold no statement, which is a usage error and not one from the database.
    EXPECT_EQ(t->status, shDbErrUsage);
    std::u16string withNul(u"select 1\0 x", 11);
    shDbPrepare(t, withNul.c_str(), 0);  // the text ends at the NUL
    EXPECT_EQ(t->status, 0);
    // A constraint failure at execute.
    Exec(t, u"create table u(a int not null unique)");
    Exec(t, u"insert into u values (1)");
    shDbPrepare(t, u"insert into u values (1)", 1);
    shDbExecute(t, 0, nullptr);
    // The extended SQLite code is given, which tells a unique violation from other constraint
    // failures.
    EXPECT_EQ(t->status, -2067);  // SQLITE_CONSTRAINT_UNIQUE
    EXPECT_EQ(Error(t), "UNIQUE constraint failed: u.a");
    // The next call clears the error.
    shDbExecute(t, 0, nullptr);
    shDbPrepare(t, u"select 1", 0);
    EXPECT_EQ(t->status, 0);
    // Clearing covers the message as well as the status, so old text cannot be taken for a new
    // error.
    EXPECT_EQ(t->errorText[0], 0);
}

TEST_F(DbTest, LockedDatabaseIsAnErrorWithItsMessage) {
    // The lock argument makes begin take the write lock at once; by default SQLite waits for the
    // first write.
    shTransaction* a = Connect(u"lock.db", u"Create=yes;BusyTimeout=0", u"immediate");
    Exec(a, u"create table t(a int)");
    // The short timeout lets the lock error come quickly instead of stalling the test.
    shTransaction* b = Connect(u"lock.db", u"BusyTimeout=50");
    ASSERT_EQ(b->status, 0);
    shDbBeginWork(a);  // immediate: a holds the write lock
    ASSERT_EQ(a->status, 0) << Error(a);
    Exec(a, u"insert into t values (1)");
    shDbPrepare(b, u"insert into t values (2)", 1);
    shDbExecute(b, 0, nullptr);
    EXPECT_EQ(b->status, -5);  // SQLITE_BUSY
    EXPECT_EQ(Error(b), "database is locked");
    // This begin asks for no write lock, so the conflict shows up only at the insert.
    shDbBeginWork(b);
    shDbExecute(b, 0, nullptr);
    EXPECT_EQ(b->status, -5);
    // Ends the unit of work begun above. Otherwise the insert below would run inside it and stay
    // uncommitted.
    shDbRollback(b);
    // Once a commits, b writes.
    shDbCommit(a);
    ASSERT_EQ(a->status, 0);
    // The statement prepared before the lock errors is still usable and needs no new prepare.
    shDbExecute(b, 0, nullptr);
    EXPECT_EQ(b->status, 0) << Error(b);
}

TEST_F(DbTest, ReuseRequestsPrepareOnceAndBindEachRow) {
    shTransaction* t = Connect(u"reuse.db");
    Exec(t, u"create table t(k int, v text)");
    // These requests are driven through the record itself: the caller sets request and its
    // arguments, then calls dispatch. The order is prepare once, then bind and execute for each
    // row, then end.
    t->request = shReqReusePrepare;
    t->argText = u"insert into t values (?, ?)";
    t->dispatch(t);
    ASSERT_EQ(t->status, 0) << Error(t);
    for (int32_t k = 1; k <= 3; ++k) {
        shList* binds = shListCreate(t->pool, t->owner);
        shListAppend(binds, ValueParam(t, u":1", shDbTypeLong, k));
        // The second row binds a null between two texts, so a value left over from the row before
        // would show in the counts.
        shListAppend(binds, k == 2 ? NullParam(t, u":2", shDbTypeText) : TextParam(t, u":2", u"v"));
        t->request = shReqReuseBind;
        // The list holds one record for each marker of the prepared insert.
        t->argThird = binds;
        t->dispatch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        t->request = shReqReuseExecute;
        t->dispatch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        EXPECT_EQ(shDbRowsAffected(t), 1);
    }
    t->request = shReqReuseEnd;
    t->dispatch(t);
    t->request = shReqReuseExecute;
    t->dispatch(t);
    // After the end request the kept statement is gone, so executing it again is a usage error.
    EXPECT_EQ(t->status, shDbErrUsage);
    shDbPrepare(t, u"select count(*), count(v) from t", 0);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    // count(*) counts all three rows, but count(v) leaves out the null of the second.
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 3);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 1)), 2);
}

struct Trait {
    int32_t code;
    int32_t answer;
};

TEST_F(DbTest, TraitRequestsAnswerForSQLite) {
    shTransaction* t = Connect(u"traits.db");
    const Trait traits[] = {{171, 0}, {194, 0}, {221, 0}, {223, 1}, {232, 0}, {242, 2}, {250, 0},
                            {275, 0}, {277, 0}, {289, 1}, {290, 1}, {292, 0}, {345, 0}};
    for (const Trait& tr : traits) {
        // Preset to a value that no case expects, so a request that leaves the answer untouched is
        // noticed.
        t->answer = -7;
        EXPECT_EQ(shDbAsk(t, tr.code), tr.answer) << tr.code;
        EXPECT_EQ(t->status, 0) << tr.code;
    }
    shDbRequestAlt(t);
    EXPECT_NE(t->answer, 0);
    int32_t work = 5;
    // The request writes through this pointer, so the 5 must have become 0 afterwards.
    t->argThird = &work;
    EXPECT_EQ(shDbAsk(t, shReqProcedureAllowed), 0);
    EXPECT_EQ(work, 0);
    // An unknown code gives 0, which is also a valid answer, so a caller has to look at status to
    // tell them apart.
    EXPECT_EQ(shDbAsk(t, 9999), 0);
    EXPECT_EQ(t->status, shDbErrUnsupported);
    EXPECT_EQ(shDbOption(t, 250), 0);
    EXPECT_EQ(shDbOption(t, 292), 0);
    EXPECT_EQ(shDbOption(t, 295), 1);
    shDbProcedureCall(t, u"p", nullptr, 0, &work, 0);
    // SQLite has no stored procedures, so the call is refused before it reaches the database.
    EXPECT_EQ(t->status, shDbErrUnsupported);
    // Binaryhex literal of a text (output room: length + 10 characters).
    char16_t out[18] = {};
    t->argText = u"00ff10AB";
    t->argThird = out;
    shDbAsk(t, shReqBinaryHex);
    EXPECT_EQ(t->status, 0);
    EXPECT_EQ(std::u16string(out), u"X'00ff10AB'");
    t->argText = u"0'; drop table t; --";
    shDbAsk(t, shReqBinaryHex);
    // A text with characters other than hex digits is refused and does not become part of a
    // literal.
    EXPECT_EQ(t->status, shDbErrConvert);
}

TEST_F(DbTest, WhileRunningCallbackCanCancel) {
    shTransaction* t = Connect(u"cancel.db");
    // The callback is a lambda without captures and takes no context, so the count has to be
    // static. It is reset because a static value outlives one run of the test.
    static int calls;
    calls = 0;
    // Any value but 0 asks the layer to stop, here on the third call.
    t->whileRunning = [](shTransaction*) { return ++calls >= 3 ? 1 : 0; };
    // Counts through 50 million rows, long enough for the callback to be reached three times
    // before the query could finish.
    const char16_t* slow = u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 50000000) "
                           u"select count(*) from c";
    t->mayDispatch = 0;  // not asked for: the callback is not called
    shDbPrepare(t, u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000) "
                   u"select count(*) from c", 0);
    shDbExecute(t, 0, nullptr);
    EXPECT_EQ(t->status, 0);
    EXPECT_EQ(calls, 0);
    t->mayDispatch = 1;
    shDbPrepare(t, slow, 0);
    shDbExecute(t, 0, nullptr);
    EXPECT_EQ(t->status, -9);  // SQLITE_INTERRUPT
    EXPECT_EQ(Error(t), "interrupted");
    // The callback is not asked again once it has said stop.
    EXPECT_EQ(calls, 3);
    // The connection goes on working.
    t->mayDispatch = 0;
    shDbPrepare(t, u"select 5", 0);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 5);
}

// A thread's cancel reaches every statement the thread runs, with no
// callback set on the connection; other threads' statements run on.
TEST_F(DbTest, ThreadCancelStopsTheThreadsStatements) {
    shTransaction* t = Connect(u"thread_cancel.db");
    const char16_t* slow = u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 500000000) "
                           u"select count(*) from c";
    // The cancel function gets this object through its context pointer, so unlike the callback
    // test it needs no static counter.
    struct Count {
        int calls = 0;
    } count;
    // The earlier setting is kept so that it can be put back, since the setting belongs to the
    // thread and not to the connection.
    const shDbThreadCancel previous = shDbSetThreadCancel(
        {[](void* c) { return ++static_cast<Count*>(c)->calls >= 3; }, &count});
    const auto started = std::chrono::steady_clock::now();
    shDbPrepare(t, slow, 0);
    shDbExecute(t, 0, nullptr);
    EXPECT_EQ(t->status, -9);
    EXPECT_EQ(Error(t), "interrupted");
    EXPECT_EQ(count.calls, 3);
    // Uncancelled, the query would step through 500 million rows, so the time limit shows that it
    // really stopped early.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Has to run before count goes out of scope, because the thread setting holds its address. The
    // checks above are EXPECTs, so a failure there still reaches this line.
    shDbSetThreadCancel(previous);
    EXPECT_FALSE(shDbThreadCancelSet());
    // Without it the connection goes on working.
    shDbPrepare(t, u"with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000) "
                   u"select count(*) from c", 0);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 100000);
    // Still 3, so the removed function was not called during the second query.
    EXPECT_EQ(count.calls, 3);
}

TEST_F(DbTest, FetchWithoutExecuteAndCloseCursor) {
    shTransaction* t = Connect(u"cursor.db");
    Exec(t, u"create table t(a int)");
    Exec(t, u"insert into t values (1),(2)");
    shDbFetch(t);
    // The insert was executed but has no rows to give, which counts as the end of the rows and not
    // as an error.
    EXPECT_EQ(t->status, shDbNoRow);
    shDbPrepare(t, u"select a from t order by a", 0);
    shDbFetch(t);  // not executed yet
    EXPECT_EQ(t->status, shDbNoRow);
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 1);
    shDbCloseCursor(t);
    shDbFetch(t);
    // Closing drops the position but keeps the prepared statement, which is why it can be executed
    // again without a prepare.
    EXPECT_EQ(t->status, shDbNoRow);
    // Executed again, the statement starts over.
    shDbExecute(t, 0, nullptr);
    shDbFetch(t);
    EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 1);
    // More bindings than result columns is refused at execute.
    shDbAddResultColumn(t, shDbTypeLong, 4);
    shDbExecute(t, 0, nullptr);
    // The select has one column and already one binding, so the added second binding has no column
    // to read from.
    EXPECT_EQ(t->status, shDbErrUsage);
}

}  // namespace

namespace {

// A NUL byte in a text, and the bytes of binary data read as text, stay in
// the text as byte marks (U+DC00 + the byte; binary bytes that are UTF-8
// read as their characters); bound again, the marks give the same bytes
// back, so the value finds itself in the database.
TEST_F(DbTest, BytesThatAreNoTextStayAsMarks) {
    shTransaction* t = Connect(u"marks.db");
    // The column v has no declared type, so SQLite stores text and binary values as they are
    // given.
    Exec(t, u"create table m(k integer, v)");
    Exec(t, u"insert into m values (1, 'ab' || char(0) || 'cd'), (2, x'00FF41C3'), (3, x'E282AC0A'),"
            u" (4, cast(x'61FF' as text))");
    // In the second row 41 is the letter A, while 00, FF and the lone lead byte C3 become marks.
    // E2 82 AC in the third is the euro sign, so binary data that is valid UTF-8 needs no marks.
    const std::u16string want[] = {
        std::u16string(u"ab") + char16_t(0xDC00) + u"cd",
        std::u16string{char16_t(0xDC00), char16_t(0xDCFF), u'A', char16_t(0xDCC3)},
        u"\u20AC\n",
        u"a\uFFFD",  // text that is no UTF-8 stays replaced, as before
    };
    for (int k = 1; k <= 4; ++k) {
        std::u16string select = u"select v from m where k = " + text16::FromUtf8(std::to_string(k));
        shDbPrepare(t, select.c_str(), 0);
        shDbDescribeResult(t, 1, nullptr);
        Col(t, 0)->bindType = shDbTypeText;
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        // TextOf stops at a NUL, but the zero byte arrives as U+DC00, so the whole five-unit text
        // of the first row is read.
        const std::u16string text = TextOf(Col(t, 0));
        EXPECT_EQ(text, want[k - 1]) << k;
        // Only the first two rows hold marks. In the fourth the byte FF has already become a
        // replacement character and cannot be recovered.
        if (k > 2) continue;
        // The text bound as a parameter is the same bytes.
        shList* params = shListCreate(t->pool, t->owner);
        shListAppend(params, TextParam(t, u":1", text));
        shListAppend(params, ValueParam(t, u":2", shDbTypeLong, int32_t(k)));
        // Both sides are cast to binary before the comparison, so it is about the bytes and not
        // about whether a value is stored as text or as a blob.
        shDbPrepareWithParams(t, u"select hex(cast(v as blob)) = hex(cast(? as blob)) from m where k = ?", params);
        shDbDescribeResult(t, 1, nullptr);
        Col(t, 0)->bindType = shDbTypeLong;
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        EXPECT_EQ(ValueOf<int32_t>(Col(t, 0)), 1) << k;
    }
}

// Bytes that are not UTF-8 arrive as replacement characters, never read past.
TEST_F(DbTest, InvalidUtf8BecomesReplacementCharacters) {
    shTransaction* t = Connect(u"utf8.db");
    // C3 must be followed by a continuation byte, and 28 is none, so C3 alone is replaced and the
    // parenthesis is kept. In the broken sequences each byte gives one replacement: two for the
    // cut-off E2 82 and three for ED A0 80. The complete four-byte sequence shows that valid text
    // is left alone.
    struct Case {
        const char16_t* sql;
        std::u16string expect;
    } cases[] = {
        {u"select cast(x'C328FF41' as text)", u"\uFFFD(\uFFFDA"},
        {u"select cast(x'E282' as text)", u"\uFFFD\uFFFD"},
        {u"select cast(x'F09F9880' as text)", u"\U0001F600"},
        {u"select cast(x'EDA080' as text)", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {u"select cast(x'C0AF' as text)", u"\uFFFD\uFFFD"},          // overlong
    };
    for (const Case& c : cases) {
        shDbPrepare(t, c.sql, 0);
        shDbDescribeResult(t, 1, nullptr);
        Col(t, 0)->bindType = shDbTypeText;
        shDbExecute(t, 0, nullptr);
        shDbFetch(t);
        ASSERT_EQ(t->status, 0) << Error(t);
        EXPECT_EQ(TextOf(Col(t, 0)), c.expect) << text16::ToUtf8(c.sql);
    }
}

}  // namespace
