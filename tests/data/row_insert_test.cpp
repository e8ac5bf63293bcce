// New rows: initial values by keyword and literal for each column type, and
// where an insert puts the row and the current row.
#include <gtest/gtest.h>

#include <string>

#include "compiled_report.h"

#include "data/buffer.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Gives the text of one item in buffer 0, with row and column counted from 1. The null test comes
// first so that a null shows as "<null>" and can't be mistaken for a text without characters; a
// failed read shows as "<error>".
std::string ItemOf(LXInstance* report, int32_t row, int column) {
    int isNull = 0;
    if (IsItemNull(report, 0, row, column, 0, &isNull) == 0 && isNull != 0) return "<null>";
    char16_t* text = nullptr;
    int32_t length = 0;
    if (GetItemString(report, 0, row, column, &text, 0, 0, &length, report->pool, nullptr) != 0) return "<error>";
    std::string out = text16::ToUtf8(text);
    // The text was obtained with the report's pool, so it goes back to that same pool, and only
    // after its content has been copied into out.
    shPoolFree(report->pool, text);
    return out;
}

TEST(RowInsert, InitialValuesByKeywordAndLiteral) {
    // The outcome depends on the column type as well as the keyword: "spaces" fills a char(5) with
    // five blanks but leaves a number null. Unreadable literals differ too: "abc" gives 0 in a
    // number column, while a bad date gives null. The long keeps 12 of "12.7", cut off and not
    // rounded.
    struct Case {
        const char16_t* column;
        std::string expected;  // "" : checked apart
    } cases[] = {
        {u"type=char(5) initial=\"spaces\"", "     "},
        {u"type=char(5) initial=\"Fill With Spaces\"", "     "},
        {u"type=number initial=\"spaces\"", "<null>"},
        {u"type=char(5) initial=\"EMPTY\"", ""},
        {u"type=char(5) initial=\"set to null\"", "<null>"},
        {u"type=char(5) initial=\"today\"", "<null>"},
        {u"type=char(5) initial=\"abc\"", "abc"},
        {u"type=long initial=\"12.7\"", "12"},
        {u"type=number initial=\"abc\"", "0"},
        {u"type=number initial=\"2.5\"", "2.5"},
        {u"type=date initial=\"2024-02-29\"", "2/29/2024"},
        {u"type=date initial=\"not a date\"", "<null>"},
        {u"type=time initial=\"10:30:00\"", "10:30:00 AM"},
        {u"type=number", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.column));
        // The initial value belongs to the column definition, so each case compiles a report of
        // its own.
        LXInstance* report = CompiledReport(u"column=(" + std::u16string(c.column) + u" name=a dbname=\"t.a\")");
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(InsertRowWorker(report, 0, 0), 1);
        EXPECT_EQ(ItemOf(report, 1, 1), c.expected);
        EXPECT_EQ(GetRowStatus(report, 0, 1), 2);  // new, not modified
        lxDestroyInstance(report);
    }
    // Today in a date column: the date of now, no time part.
    LXInstance* report = CompiledReport(u"column=(type=date initial=\"TODAY\" name=a dbname=\"t.a\")");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(InsertRowWorker(report, 0, 0), 1);
    shDateTime value{}, now{};
    ASSERT_EQ(GetItemTyped(report, 0, 3, 1, 1, &value, 0), 0);
    shDateTimeInit(&now);
    EXPECT_EQ(value.year, now.year);
    EXPECT_EQ(value.day, now.day);
    EXPECT_EQ(value.hour, shTimeNullHour);
    lxDestroyInstance(report);
}

TEST(RowInsert, PositionsAndTheCurrentRow) {
    LXInstance* report = CompiledReport(u"column=(type=long name=id dbname=\"t.id\")");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(InsertRowWorker(report, 1, 0), 1);  // into an empty report: appended
    // Row 0 appends. One row is already there, so the returned row numbers are 2 and 3, matching
    // id.
    for (int32_t id = 2; id <= 3; ++id) ASSERT_EQ(InsertRowWorker(report, 0, 0), id);
    EXPECT_EQ(InsertRowWorker(report, 10, 0), 4);  // past the end: appended
    // Distinct values 10 to 40 let the later checks tell which row moved where.
    for (int32_t row = 1; row <= 4; ++row) {
        int32_t id = row * 10;
        ASSERT_EQ(SetItemLong(report, 0, row, 1, &id), 0);
    }
    TableData* table = report->tableData;
    table->currentRow = 3;  // the row with id 40
    // The insert counts rows from 1 and currentRow from 0. Old rows 2 to 4 become 3 to 5, so
    // currentRow must go from 3 to 4 to stay on id 40.
    EXPECT_EQ(InsertRowWorker(report, 2, 0), 2);
    EXPECT_EQ(table->currentRow, 4);
    EXPECT_EQ(ItemOf(report, 5, 1), "40");
    EXPECT_EQ(ItemOf(report, 2, 1), "<null>");
    EXPECT_EQ(ItemOf(report, 3, 1), "20");
    // The delete and filter buffers take new rows too.
    EXPECT_EQ(InsertRowWorker(report, 0, 2), 1);
    EXPECT_EQ(GetRowCount(table, 2), 1);
    // The insert into buffer 2 must leave the current row alone.
    EXPECT_EQ(table->currentRow, 4);
    lxDestroyInstance(report);
}

}  // namespace
