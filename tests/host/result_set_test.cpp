// The result-set object: a report built from the columns and rows of a real
// SQLite query (a view whose column names try to break out of the generated
// source), the report's rows read back through the engine's result set, the
// column names made fit for report syntax, and the checks of a result set
// whose report is gone.
#include "host/result_set.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/library.h"
#include "host/startup.h"
#include "host_env.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/window.h"
#include "temp_folder.h"

namespace {

// A result set over the rows of one SQLite query, read once into memory.
// The host value type comes from the declared type: INTEGER long, REAL
// number, DECIMAL decimal(2), DATE date, anything else char(40).
class SqliteResultSet final : public IQV_ResultSet {
public:
    // If the query cannot be prepared, both vectors stay empty and no error is reported, so a test
    // should check their sizes before it relies on the content.
    SqliteResultSet(sqlite3* db, const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return;
        int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) {
            // SQLite knows a declared type only for a result column that comes straight from a
            // table column, also through a view. For an expression it returns null, which becomes
            // an empty string here and ends as hvtChar, as TEXT does.
            const char* decl = sqlite3_column_decltype(stmt, c);
            std::string d = decl != nullptr ? decl : "";
            int16_t type = d == "INTEGER" ? hvtLong : d == "REAL" ? hvtNumber : d == "DATE" ? hvtDate
                           : d == "BAD" ? int16_t(8) : hvtChar;
            columns.push_back({text16::FromUtf8(sqlite3_column_name(stmt, c)), type});
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::optional<std::string>> row;
            for (int c = 0; c < n; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                // SQL NULL is kept as nullopt, apart from an empty string. The text is copied
                // because SQLite's pointer does not outlast the next step of the statement.
                row.push_back(sqlite3_column_type(stmt, c) == SQLITE_NULL
                                  ? std::nullopt
                                  : std::optional<std::string>(reinterpret_cast<const char*>(text)));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
    }

    HRESULT QueryInterface(const ComIid&, void** out) override {
        *out = nullptr;
        return comNoInterface;
    }
    // The counts are constants because the object lives on the test's stack: a Release from the
    // code under test must not delete it.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT GetRowCount(int32_t* count) override {
        *count = int32_t(rows.size());
        return comOk;
    }
    HRESULT GetColumnCount(int32_t* count) override {
        *count = int32_t(columns.size());
        return comOk;
    }
    // Columns count from 1, and a number outside the range is refused before anything is written.
    // Each out pointer that is used may be null when the caller does not want that value; the two
    // unnamed ones are never written. Only char columns report a width.
    HRESULT GetColumnMetaData(int32_t column, shComString** name, int32_t*, int16_t* hostType, int32_t* width,
                              int32_t*) override {
        if (column < 1 || column > int32_t(columns.size())) return comInvalidArg;
        const Column& c = columns[size_t(column - 1)];
        if (name != nullptr) *name = shComString::Create(c.name);
        if (hostType != nullptr) *hostType = c.type;
        if (width != nullptr) *width = c.type == hvtChar ? 40 : 0;
        return comOk;
    }
    // A NULL item is a success with a null string, not an error. Otherwise a new string is created
    // for the caller, who has to release it.
    HRESULT GetItemString(int32_t row, int32_t column, shComString** out) override {
        const auto& v = Item(row, column);
        *out = v ? shComString::Create(text16::FromUtf8(*v)) : nullptr;
        return comOk;
    }
    HRESULT GetItemDateTime(int32_t, int32_t, shValueObject**) override { return comFail; }
    HRESULT GetItemDate(int32_t row, int32_t column, shValueObject** out) override {
        const auto& v = Item(row, column);
        *out = nullptr;
        // A NULL date succeeds with a null object, while text that does not parse as three numbers
        // fails.
        if (!v) return comOk;
        shDateTime d{};
        int y = 0, m = 0, day = 0;
        if (std::sscanf(v->c_str(), "%d-%d-%d", &y, &m, &day) != 3) return comFail;
        // The year is stored as an offset from 1900 and the month from 0, so '1990-02-03' becomes
        // year 90, month 1, day 3.
        d.year = int16_t(y - 1900);
        d.month = uint8_t(m - 1);
        d.day = uint8_t(day);
        d.hour = 255;
        *out = shValueObject::FromDateTime(shValueObject::Date, d);
        return comOk;
    }
    HRESULT GetItemTime(int32_t, int32_t, shValueObject**) override { return comFail; }
    // NULL needs its own flag because 0.0 is also an ordinary value. The number is parsed from the
    // text SQLite gave for the item, such as "-4.25".
    HRESULT GetItemNumber(int32_t row, int32_t column, double* out, int32_t* isNull) override {
        const auto& v = Item(row, column);
        *isNull = v ? 0 : 1;
        *out = v ? std::stod(*v) : 0.0;
        return comOk;
    }
    HRESULT GetItemDecimal(int32_t, int32_t, shValueObject**) override { return comFail; }
    HRESULT Reserved12(intptr_t) override { return comNotImplemented; }
    HRESULT Reserved13(int32_t* out) override {
        *out = 1;
        return comOk;
    }

    struct Column {
        std::u16string name;
        int16_t type;
    };
    // Public so that the tests can compare a report with the source data directly; these vectors
    // index from 0, while the interface methods count from 1.
    std::vector<Column> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;

private:
    // Both numbers count from 1 and are not checked here, so callers must stay within the row and
    // column counts.
    const std::optional<std::string>& Item(int32_t row, int32_t column) const {
        return rows[size_t(row - 1)][size_t(column - 1)];
    }
};

// A column name that tries to end the quoted database name and add a
// retrieve statement, a validation rule and an update to the report.
const char* const kHostile = "x' retrieve='DELETE FROM t' ~' \" validation=\"1=0\" ~~ )column=(type=long name=z";

// Gives each test its own temporary folder with a fresh database, so a table created in one test
// does not reach another.
class ResultSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = text16::ToUtf8(shTempDirCreate(u"lvrs"));
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(sqlite3_open((dir + "/rs.db").c_str(), &db), SQLITE_OK);
        std::string quoted;
        // Doubling each double quote is how SQL writes one inside a quoted identifier. SQLite then
        // takes the whole hostile text as a single column name and returns it unchanged, so it
        // reaches the report code intact.
        for (const char* p = kHostile; *p != 0; ++p) {
            quoted += *p;
            if (*p == '"') quoted += '"';
        }
        // Between them the rows hold a NULL in the text, number and date columns, and a name with
        // both kinds of quote and a tilde: the second row's name is B'o "b" ~. The other view
        // names need changing before they can serve as column names in report source.
        std::string sql =
            "CREATE TABLE t (id INTEGER, name TEXT, amount REAL, born DATE);"
            "INSERT INTO t VALUES (1, 'Ann', 10.5, '1990-02-03'), (2, 'B''o \"b\" ~', NULL, NULL),"
            " (3, NULL, -4.25, '2001-12-31');"
            "CREATE VIEW v AS SELECT id AS \"" + quoted + "\", name AS \"customer.name\", amount AS \"1st\","
            " born AS \"column\" FROM t;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    void TearDown() override {
        // The database file lies in the folder, so it is closed before the folder is removed.
        sqlite3_close(db);
        RemoveTempFolder(text16::FromUtf8(dir));
    }

    std::string dir;
    sqlite3* db = nullptr;
};

TEST_F(ResultSetTest, ReportFromAHostileViewKeepsNamesAsDataAndHoldsTheSameRows) {
    // Sorting by the first column, the id, fixes the row order, which the row-by-row comparison
    // further down depends on.
    SqliteResultSet rs(db, "SELECT * FROM v ORDER BY 1");
    ASSERT_EQ(rs.columns.size(), 4u);
    ASSERT_EQ(rs.rows.size(), 3u);
    // Generated separately so that the source can be shown if building the report fails.
    std::u16string source = SyntaxFromResultSet(&rs);
    ASSERT_FALSE(source.empty());

    LXInstance* report = nullptr;
    ASSERT_GE(CreateReportFromResultSet(nullptr, nullptr, &rs, &report), 0) << text16::ToUtf8(source);
    ASSERT_NE(report, nullptr);
    // The hostile name stays the database name of the first column and adds
    // nothing: four columns, no retrieve, no validation.
    const TableData* table = report->tableData;
    ASSERT_NE(table, nullptr);
    // Slot 0 of the table is not a column: the columns start at index 1, hence the count less one
    // and the indexes from 1 to 4 below.
    ASSERT_EQ(table->slotCount - 1, 4);
    EXPECT_EQ(text16::ToUtf8(table->columns[1].dbName), kHostile);
    EXPECT_EQ(text16::ToUtf8(table->columns[2].dbName), "customer.name");
    // A null select text means the retrieve statement in the hostile name did not take effect; the
    // null validation texts show the same for its rule.
    EXPECT_EQ(table->selectText, nullptr);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(table->columns[c].validationText, nullptr) << c;
    // The database names stay as they were, but the column names are adapted: "customer.name"
    // loses the part up to the dot, "1st" has its leading digit replaced by c, and the keyword
    // "column" gets the suffix _c.
    struct { int column; const char* name; } names[] = {{2, "name"}, {3, "cst"}, {4, "column_c"}};
    for (const auto& n : names) EXPECT_EQ(text16::ToUtf8(table->columns[n.column].name), n.name);

    // Read back through the engine's own result set: the same rows.
    IQV_ResultSet* back = nullptr;
    ASSERT_EQ(CreateResultSet(report, 0, &back), 0);
    ASSERT_NE(back, nullptr);
    int32_t rows = 0;
    ASSERT_EQ(back->GetRowCount(&rows), comOk);
    ASSERT_EQ(rows, 3);
    for (int32_t r = 1; r <= rows; ++r) {
        const auto& expected = rs.rows[size_t(r - 1)];
        double id = 0;
        int32_t isNull = 0;
        ASSERT_EQ(back->GetItemNumber(r, 1, &id, &isNull), comOk);
        EXPECT_EQ(isNull, 0);
        // Exact comparison of doubles works because both sides come from the same text, and the
        // numbers used, such as 10.5 and -4.25, have exact binary forms.
        EXPECT_EQ(id, std::stod(*expected[0])) << r;
        shComString* name = nullptr;
        ASSERT_EQ(back->GetItemString(r, 2, &name), comOk);
        // NULL must come back as a null pointer, as in the third row; an empty string in its place
        // would fail here.
        EXPECT_EQ(name != nullptr, expected[1].has_value()) << r;
        if (name != nullptr) {
            EXPECT_EQ(text16::ToUtf8(name->Text()), *expected[1]) << r;
            name->Release();
        }
        double amount = 0;
        ASSERT_EQ(back->GetItemNumber(r, 3, &amount, &isNull), comOk);
        EXPECT_EQ(isNull != 0, !expected[2].has_value()) << r;
        if (expected[2]) {
            EXPECT_EQ(amount, std::stod(*expected[2])) << r;
        }
        shValueObject* born = nullptr;
        ASSERT_EQ(back->GetItemDate(r, 4, &born), comOk);
        EXPECT_EQ(born != nullptr, expected[3].has_value()) << r;
        if (born != nullptr) {
            char text[16];
            const shDateTime& d = born->DateTimeValue();
            // Reverses the offsets of the stored date: year 90 and month 1 print as 1990 and 02,
            // which allows a plain text comparison with SQLite's value.
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year + 1900, d.month + 1, d.day);
            EXPECT_EQ(text, *expected[3]) << r;
            born->Release();
        }
    }
    // Its own columns describe a report of the same columns again.
    std::u16string again = SyntaxFromResultSet(back);
    // The database name is now 'name', not "customer.name": the engine's result set describes the
    // column by the report's own column name. The width of 40 survives the round trip.
    EXPECT_NE(text16::ToUtf8(again).find("column=(type=char(40) updatewhereclause=yes name=name dbname='name')"),
              std::string::npos)
        << text16::ToUtf8(again);
    char16_t error[lxErrorTextCapacity] = {};
    // Compiling the regenerated source shows that it is complete report syntax, beyond the one
    // column checked above.
    LXInstance* copy = lxCompile(again.c_str(), error, nullptr, 0);
    ASSERT_NE(copy, nullptr) << text16::ToUtf8(error);
    EXPECT_EQ(copy->tableData->slotCount - 1, 4);
    lxDestroyInstance(copy);
    int16_t type = 0;
    int32_t width = 0;
    ASSERT_EQ(back->GetColumnMetaData(2, nullptr, nullptr, &type, &width, nullptr), comOk);
    EXPECT_EQ(type, hvtChar);
    EXPECT_EQ(width, 40);
    // A date item asked as a datetime: success, nothing written.
    shValueObject* untouched = reinterpret_cast<shValueObject*>(uintptr_t(1));
    // The pointer starts as the impossible address 1, so finding it unchanged proves that the call
    // wrote nothing, not even null.
    EXPECT_EQ(back->GetItemDateTime(1, 4, &untouched), comOk);
    EXPECT_EQ(untouched, reinterpret_cast<shValueObject*>(uintptr_t(1)));
    EXPECT_EQ(back->GetColumnMetaData(5, nullptr, nullptr, &type, nullptr, nullptr), comInvalidArg);
    // Once the report is gone every call fails without reading it.
    lxDestroyInstance(report);
    // The result set does not keep its report alive. It outlives the report and still has to be
    // released; the final Release returning 0 shows that the test held the only reference.
    EXPECT_EQ(back->GetRowCount(&rows), comFail);
    double number = 0;
    int32_t flag = 0;
    EXPECT_EQ(back->GetItemNumber(1, 1, &number, &flag), comInvalidArg);
    EXPECT_EQ(back->Release(), 0u);
}

TEST_F(ResultSetTest, UnsupportedTypesAndNames) {
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE b (x BAD); INSERT INTO b VALUES (1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    SqliteResultSet bad(db, "SELECT x FROM b");
    // Starts as a non-null value so that the null found after the failed call proves that the call
    // itself cleared it.
    LXInstance* report = reinterpret_cast<LXInstance*>(uintptr_t(1));
    // "bad type" is no column type of report source: nothing is built.
    EXPECT_NE(text16::ToUtf8(SyntaxFromResultSet(&bad)).find("type=bad type"), std::string::npos);
    EXPECT_EQ(CreateReportFromResultSet(nullptr, nullptr, &bad, &report), -5);
    EXPECT_EQ(report, nullptr);

    // Only the part up to the first dot is cut, so "t.x.y" gives x_y, with the second dot
    // replaced. Quotes, tildes and hyphens become underscores, and an unsuitable first character
    // becomes c. A null or empty name is made from the column number. The keyword is matched in
    // either case but keeps its spelling.
    struct { const char16_t* name; int column; const char* expected; } names[] = {
        {u"1st", 1, "cst"},       {u"column", 2, "column_c"}, {u"COLUMN", 2, "COLUMN_c"},
        {u"a-b", 3, "a_b"},       {nullptr, 4, "col4"},       {u"", 5, "col5"},
        {u"t.x.y", 6, "x_y"},     {u"$v", 7, "cv"},           {u"a'b\"c~d", 8, "a_b_c_d"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(text16::ToUtf8(ColumnNameForSyntax(n.name, n.column)), n.expected);
    }
    // Indexed by type code. Several codes share the name long, and codes 0, 8 and 15 have no type;
    // 8 is the one SqliteResultSet assigns to a column declared BAD.
    const char16_t* typeNames[] = {u"bad type", u"long", u"long", u"real", u"number", u"decimal", u"char",
                                   u"boolean",  u"bad type", u"long", u"ulong", u"blob", u"date", u"time",
                                   u"datetime", u"bad type"};
    for (int16_t code = 0; code <= 15; ++code) {
        EXPECT_EQ(std::u16string(HostValueTypeName(code)), typeNames[code]) << code;
    }
}

TEST_F(ResultSetTest, AWindowAdoptsTheNewReportAndItsResultSetEndsWithTheWindow) {
    OnProcessDetach();
    OnProcessAttach(TestModule());  // the library's own report window class
    LXInstance* first = lxCompile(u"release 10.5; table(column=(type=long dbname=\"t.a\"))", nullptr, nullptr, 0);
    ASSERT_NE(first, nullptr);
    // The window takes over the compiled report, so the test does not destroy "first" and must not
    // use it once the window has been given the new report.
    HWND window = lxCreateControlWindow(u"ignored", u"report", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                        nullptr, first);
    ASSERT_NE(window, nullptr);
    SqliteResultSet rs(db, "SELECT * FROM v ORDER BY 1");
    LXInstance* report = nullptr;
    ASSERT_GE(CreateReportFromResultSet(window, nullptr, &rs, &report), 0);
    // The report the window showed is gone; the window shows the new one.
    EXPECT_EQ(GetWindowInstance(window), report);
    EXPECT_EQ(report->window, window);
    IQV_ResultSet* rows = nullptr;
    ASSERT_EQ(CreateResultSet(report, 0, &rows), 0);
    int32_t count = 0;
    ASSERT_EQ(rows->GetRowCount(&count), comOk);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(rows->GetRowCount(&count), comOk);
    DestroyWindow(window);
    // Destroying the window is enough to end the result set: the call fails although the test has
    // not yet destroyed the report itself.
    EXPECT_EQ(rows->GetRowCount(&count), comFail);
    rows->Release();
    lxDestroyInstance(report);
    // Detaching and attaching again leaves freshly registered window classes for the tests that
    // follow.
    OnProcessDetach();
    OnProcessAttach(TestModule());
}

}  // namespace
