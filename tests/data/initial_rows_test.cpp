/*
 * Checks how rows queued as text become typed items in a report's primary buffer, and what else
 * the window-less setup prepares. Tests queue rows with AddInitialRow, where a null pointer or a
 * missing trailing text means a null item, and then load them through RunWindowlessSetup,
 * LoadInitialRows or the report root. Loading empties the queue, so the order is queue first, load
 * second, read last. Further tests cover the default formats, the nested context, the fixed-width
 * edit formats and the run-time data of objects. Buffer rows count from 0 and columns from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/default_formats.h"
#include "data/items.h"
#include "data/nested_context.h"
#include "data/runtime.h"
#include "data_fixture.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/compile_report.h"
#include "core/library.h"
#include "objects/column.h"
#include "objects/gob_runtime.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/numtext.h"

namespace {

// Columns: 1 string, 2 long, 3 number, 4 decimal(2), 5 date, 6 datetime,
// 7 time, 8 unsigned long, 9 real, 10 blob, 11 computed string.
enum { cString = 1, cLong, cNumber, cDecimal, cDate, cDateTime, cTime, cULong, cReal, cBlob, cComputed };

// The parameter is the report's item store mode: with 0 items stay in memory, with 1 items put
// after loading go to disk. The loaded rows must look the same in both modes.
class InitialRowsTest : public ::testing::TestWithParam<int16_t> {
protected:
    void SetUp() override {
        report_ = MakeReport({{itemString}, {itemLong}, {itemNumber}, {itemDecimal}, {itemDate}, {itemDateTime},
                              {itemTime}, {itemULong}, {itemReal}, {itemBlob}, {itemString}},
                             GetParam());
        Table(report_)->columns[cDecimal].decimals = 2;
        // A compute text is what makes column 11 computed, so the text queued for it is ignored on
        // loading.
        Table(report_)->columns[cComputed].computeText = shPoolStrDup(report_->pool, u"string(1)");
    }
    void TearDown() override { DestroyRuntime(report_); }

    // The number of texts may be smaller than the number of columns; the columns left over become
    // null.
    void Add(std::vector<const char16_t*> texts) {
        ASSERT_TRUE(AddInitialRow(report_, texts.data(), int(texts.size())));
    }
    LXDataBuffer* Primary() { return Table(report_)->primaryBuffer; }
    // Copies the value out before handing the item back, because the pointer must not be used
    // after the release. T has to match the column's stored type, as nothing checks the cast. A
    // null item returns false and leaves *out as it was.
    template <class T>
    bool Value(int32_t row, int column, T* out) {
        void* v = Primary()->GetItem(row, column);
        if (v != nullptr) *out = *static_cast<T*>(v);
        Primary()->ReleaseItemCopy(row, column, v);
        return v != nullptr;
    }
    // IsItemNull counts rows from 1 while these helpers count from 0, hence the added 1. Starting
    // from -1 keeps an unanswered call from passing as null.
    bool IsNull(int32_t row, int column) {
        int isNull = -1;
        EXPECT_EQ(0, IsItemNull(report_, bufferPrimary, row + 1, column, 0, &isNull));
        return isNull == 1;
    }
    std::u16string DecimalText(int32_t row, int column) {
        shDecimal d{};
        if (!Value(row, column, &d)) return u"<null>";
        char16_t buffer[64];
        shDecimalToText(d, buffer, 64);
        return buffer;
    }

    LXInstance* report_ = nullptr;
};

TEST_P(InitialRowsTest, SetUpLoadsTypedValuesAndFreesTheTexts) {
    // One text per column in enum order, each a valid value of its type except the last two, which
    // belong to columns that take no text.
    Add({u"abc", u"42", u"3.5", u"12.345", u"2024-02-29", u"2024-02-29 13:45:10", u"08:30:05", u"4000000000",
         u"1.25", u"blob bytes", u"ignored"});
    Add({u"", nullptr, u"  ", u"-0.5", nullptr, u"2024-03-01", nullptr, u"0", nullptr, nullptr, nullptr});
    Add({nullptr, u"-7"});  // the other columns are null
    ASSERT_EQ(3, Table(report_)->pendingRowCount);

    // The setup itself loads the queued rows: the pending count goes from 3 to 0 and the list is
    // released.
    ASSERT_EQ(1, RunWindowlessSetup(report_));
    EXPECT_EQ(0, Table(report_)->pendingRowCount);
    EXPECT_EQ(nullptr, Table(report_)->pendingRows);
    ASSERT_EQ(3, Primary()->rowCount);

    std::u16string text = ItemText(Primary(), 0, cString);
    EXPECT_EQ(u"abc", text);
    EXPECT_EQ(42, ItemLong(Primary(), 0, cLong));
    double number = 0;
    ASSERT_TRUE(Value(0, cNumber, &number));
    EXPECT_DOUBLE_EQ(3.5, number);
    EXPECT_EQ(u"12.35", DecimalText(0, cDecimal));  // rounded to the column's decimals
    shDateTime d{};
    ASSERT_TRUE(Value(0, cDate, &d));
    // Years are kept as an offset from 1900 and months count from 0, so 2024-02-29 is year 124,
    // month 1, day 29.
    EXPECT_EQ(124, d.year);
    EXPECT_EQ(1, d.month);
    EXPECT_EQ(29, d.day);
    // A date column marks its time part as null through the hour, which keeps it distinct from
    // midnight (hour 0).
    EXPECT_EQ(shTimeNullHour, d.hour);
    ASSERT_TRUE(Value(0, cDateTime, &d));
    EXPECT_EQ(29, d.day);
    EXPECT_EQ(13, d.hour);
    EXPECT_EQ(45, d.minute);
    EXPECT_EQ(10, d.second);
    ASSERT_TRUE(Value(0, cTime, &d));
    // The counterpart for a time column: the year carries the null mark and the clock fields hold
    // the value.
    EXPECT_EQ(shDateNullYear, d.year);
    EXPECT_EQ(8, d.hour);
    EXPECT_EQ(5, d.second);
    uint32_t u = 0;
    ASSERT_TRUE(Value(0, cULong, &u));
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so this fails if the text
    // is read as a signed long.
    EXPECT_EQ(4000000000u, u);
    float real = 0;
    ASSERT_TRUE(Value(0, cReal, &real));
    EXPECT_FLOAT_EQ(1.25f, real);
    EXPECT_TRUE(IsNull(0, cBlob));      // blobs are never set from text
    EXPECT_TRUE(IsNull(0, cComputed));  // nor computed columns

    // An empty string stays a string; blank or missing texts of other types
    // are null; a date alone is midnight for a date-time column.
    EXPECT_EQ(u"", ItemText(Primary(), 1, cString));
    EXPECT_FALSE(IsNull(1, cString));
    EXPECT_TRUE(IsNull(1, cLong));
    EXPECT_TRUE(IsNull(1, cNumber));
    // The column has two decimals, yet the text is not padded to -0.50.
    EXPECT_EQ(u"-0.5", DecimalText(1, cDecimal));
    ASSERT_TRUE(Value(1, cDateTime, &d));
    EXPECT_EQ(0, d.hour);
    ASSERT_TRUE(Value(1, cULong, &u));
    EXPECT_EQ(0u, u);
    EXPECT_TRUE(IsNull(2, cString));
    EXPECT_EQ(-7, ItemLong(Primary(), 2, cLong));
    EXPECT_TRUE(IsNull(2, cDate));

    // Loaded rows are neither new nor modified, carry no originals, and live
    // in memory even when the report keeps its items on disk.
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(0, RowHeaderOf(Primary()->rows[r])->status);
        EXPECT_FALSE(RowHasOriginals(Primary()->rows[r]));
        EXPECT_FALSE(SlotIsDisk(Primary()->rows[r][cString]));
    }
    EXPECT_EQ(GetParam(), Table(report_)->itemStoreMode);
    // Later items follow the report's mode again.
    ASSERT_EQ(1, Primary()->PutItem(3, cString, NewText(report_, u"later")));
    EXPECT_EQ(GetParam() == 1, SlotIsDisk(Primary()->rows[3][cString]));
    EXPECT_EQ(u"later", ItemText(Primary(), 3, cString));
}

TEST_P(InitialRowsTest, TextsThatAreNoValueOfTheTypeGiveNullItems) {
    // Each typed column gets a near miss: February 30, hour 25, a negative number for an unsigned
    // column, an exponent without digits. A bad text makes its own item null and leaves the row in
    // place.
    Add({u"x", u"forty", u"1.2.3", u"abc", u"2024-02-30", u"noon", u"25:00:00", u"-1", u"1e", u"", u""});
    // 1e3 is a valid number and gives 1000, while 1e400 is too large for a decimal and gives null.
    Add({u"y", u"99999999999", u"1e3", u"1e400"});
    ASSERT_EQ(1, RunWindowlessSetup(report_));
    ASSERT_EQ(2, Primary()->rowCount);
    EXPECT_EQ(u"x", ItemText(Primary(), 0, cString));
    // The string column is left out because any text is a value for it.
    for (int c : {cLong, cNumber, cDecimal, cDate, cDateTime, cTime, cULong, cReal}) {
        EXPECT_TRUE(IsNull(0, c)) << c;
    }
    EXPECT_TRUE(IsNull(1, cLong));  // beyond a 32-bit long
    double number = 0;
    ASSERT_TRUE(Value(1, cNumber, &number));
    EXPECT_DOUBLE_EQ(1000.0, number);
    EXPECT_TRUE(IsNull(1, cDecimal));
}

// Runs the tests above once for each store mode.
INSTANTIATE_TEST_SUITE_P(Modes, InitialRowsTest, ::testing::Values(int16_t(0), int16_t(1)));

// The separator is set after the row is queued, which shows that texts are interpreted on loading
// and not when they are added. With a comma as separator "2,5" gives 2.5 and "-1,125" gives
// -1.125.
TEST(InitialRows, LocaleDecimalSeparatorIsReadToo) {
    LXInstance* report = MakeReport({{itemNumber}, {itemDecimal}});
    Table(report)->columns[2].decimals = 3;
    const char16_t* texts[] = {u"2,5", u"-1,125"};
    ASSERT_TRUE(AddInitialRow(report, texts, 2));
    shSetDecimalSeparator(u',');
    EXPECT_EQ(1, LoadInitialRows(report));
    // The separator is shared by the whole process, so it is put back before the assertions, which
    // may leave the test early. It also makes the decimal below print with a point.
    shSetDecimalSeparator(u'.');
    double number = 0;
    void* v = Table(report)->primaryBuffer->GetItem(0, 1);
    ASSERT_NE(nullptr, v);
    number = *static_cast<double*>(v);
    EXPECT_DOUBLE_EQ(2.5, number);
    v = Table(report)->primaryBuffer->GetItem(0, 2);
    ASSERT_NE(nullptr, v);
    char16_t buffer[32];
    shDecimalToText(*static_cast<shDecimal*>(v), buffer, 32);
    EXPECT_EQ(std::u16string(u"-1.125"), buffer);
    DestroyRuntime(report);
}

TEST(InitialRows, ARowOfOnlyComputedColumnsIsStillARowAndAnEmptyListChangesNothing) {
    LXInstance* report = MakeReport({{itemString}});
    Table(report)->columns[1].computeText = shPoolStrDup(report->pool, u"'a'");
    EXPECT_EQ(0, LoadInitialRows(report));  // nothing pending
    const char16_t* texts[] = {u"x"};
    ASSERT_TRUE(AddInitialRow(report, texts, 1));
    // A row given no texts still counts, so two rows are queued here.
    ASSERT_TRUE(AddInitialRow(report, texts, 0));
    EXPECT_EQ(2, LoadInitialRows(report));
    EXPECT_EQ(0, Table(report)->pendingRowCount);
    // With nothing left in the queue the call adds no rows and answers with the number of rows
    // present, still 2.
    EXPECT_EQ(2, LoadInitialRows(report));  // loaded once only
    DestroyRuntime(report);
}

TEST(RuntimeSetup, SetsTheWindowlessStateFormatsAndSeparator) {
    LXInstance* report = MakeReport({{itemLong}});
    report->creationStyle |= 0x10;
    report->flags2 = 0x2000 | 0x100 | 0x8000 | 0x02000000 | lxFlag2QueryMode;
    ASSERT_EQ(1, RunWindowlessSetup(report));
    EXPECT_TRUE(report->Flag3(lxFlag3NoUserPrompts));
    EXPECT_TRUE(report->Flag3(0x20));
    EXPECT_NE(0u, report->creationStyle & 0x04);
    EXPECT_EQ(uint32_t(lxFlag2QueryMode), report->flags2);  // the start bits cleared, others kept
    EXPECT_EQ(u'.', report->decimalSeparator);
    EXPECT_FALSE(report->Flag2(lxFlag2PrintPreview));
    // Without the nested-report flag no context is made; the next test sets the flag and expects
    // one.
    EXPECT_EQ(nullptr, report->nestedContext);
    const char16_t* formats[] = {report->numberFormat, report->dateTimeFormat, report->dateFormat,
                                 report->timeFormat, report->dateTimeEditFormat, report->dateEditFormat,
                                 report->timeEditFormat};
    for (const char16_t* f : formats) {
        ASSERT_NE(nullptr, f);
    }
    // A compiled format begins with a code for its kind: 31 for numbers and 30 for dates. The \x1F
    // that starts the format in AnExistingFormatIsKept is the same 31.
    EXPECT_EQ(31, report->numberFormat[0]);
    EXPECT_EQ(30, report->dateFormat[0]);
    shDateTime d{};
    shDateTimeFromYMD(&d, 2024, 6, 5);
    d.hour = 9;
    d.minute = 7;
    d.second = 3;
    char16_t out[64];
    shFormatDateTime(out, 64, report->dateTimeFormat, &d, 0);
    EXPECT_EQ(std::u16string(u"6/5/2024 9:07:03 AM"), out);
    // The edit format pads to fixed widths, 6/5 becoming 06/05, and puts two blanks where the
    // display format has AM.
    shFormatDateTime(out, 64, report->dateTimeEditFormat, &d, 0);
    EXPECT_EQ(std::u16string(u"06/05/2024 09:07:03  "), out);
    DestroyRuntime(report);
}

TEST(RuntimeSetup, AReportWithNestedReportsGetsPreviewAndAContext) {
    LXInstance* report = MakeReport({{itemLong}});
    // Set before the setup, which reads the flag to decide on preview and the nested context.
    report->flags3 |= lxFlag3NestedReport;
    ASSERT_EQ(1, RunWindowlessSetup(report));
    EXPECT_TRUE(report->Flag2(lxFlag2PrintPreview));
    ASSERT_NE(nullptr, report->nestedContext);
    EXPECT_EQ(0, report->nestedContext->rowCount);
    DestroyRuntime(report);
}

TEST(RuntimeSetup, AnExistingFormatIsKept) {
    LXInstance* report = MakeReport({{itemLong}});
    char16_t* own = shPoolStrDup(report->pool, u"\x1F#0");
    report->numberFormat = own;
    ASSERT_EQ(1, RunWindowlessSetup(report));
    // Compares pointers and not text, so replacing the format with an equal copy would fail as
    // well.
    EXPECT_EQ(own, report->numberFormat);
    DestroyRuntime(report);
}

// One format with its output for the same moment before and after NormalizeStateList.
struct EditCase {
    const char16_t* format;
    const char16_t* shown;
    const char16_t* edited;
};

TEST(NormalizeStateList, EveryVariableWidthElementBecomesFixed) {
    // After the change, days, months and times are padded with zeros, years get four digits and
    // fractions six. Day and month names turn into two-digit numbers: "Wed" and "Wednesday" both
    // become 05. An AM/PM mark becomes two blanks and the hour goes to the 24-hour clock, so "1:07
    // PM" gives "13:07" and two blanks. Quoted text keeps its letters, even those that would
    // otherwise be format codes.
    const EditCase cases[] = {
        {u"d/m/yy", u"5/6/24", u"05/06/2024"},
        {u"ddd dddd mmm mmmm", u"Wed Wednesday Jun June", u"05 05 06 06"},
        {u"h:m:s", u"13:7:3", u"13:07:03"},
        {u"h:mm AM/PM", u"1:07 PM", u"13:07  "},
        {u"hh:mm a/p", u"01:07 p", u"13:07  "},
        {u"ss.ff", u"03.12", u"03.123456"},
        {u"\"d m\" d", u"d m 5", u"d m 05"},
        {u"[red]d", u"5", u"05"},
    };
    shDateTime d{};
    shDateTimeFromYMD(&d, 2024, 6, 5);
    d.hour = 13;
    d.minute = 7;
    d.second = 3;
    d.fraction = 123456;
    for (const EditCase& c : cases) {
        char16_t compiled[128];
        ASSERT_EQ(shFormatOk, shFormatCompileDateTime(compiled, 128, c.format));
        char16_t out[128];
        shFormatDateTime(out, 128, compiled, &d, 0);
        EXPECT_EQ(std::u16string(c.shown), out);
        // Rewrites the compiled format in place, which is why it is formatted once before and once
        // after.
        NormalizeStateList(compiled);
        shFormatDateTime(out, 128, compiled, &d, 0);
        EXPECT_EQ(std::u16string(c.edited), out);
    }
    // A null format is accepted and left alone.
    NormalizeStateList(nullptr);
}

TEST(ObjectRuntime, MadeOnceAndTabStopsMakeColumnObjects) {
    LXInstance* report = MakeReport({{itemLong}});
    BandDefinition* detail = CreateDetailBand(report);
    ASSERT_NE(nullptr, detail);
    EXPECT_FALSE(HasColumnObjects(report));
    auto* column = static_cast<ColumnDefinition*>(shPoolAllocZero(report->pool, sizeof(ColumnDefinition)));
    column->kind = gobColumn;
    // A column counts as a tab stop with sequence 10, but not with 0 or 32766.
    column->tabSequence = 32766;
    // A band with a single object has it as both first and last in its list.
    detail->firstGob = detail->lastGob = column;
    EXPECT_FALSE(HasColumnObjects(report));  // not a tab stop
    column->tabSequence = 0;
    EXPECT_FALSE(HasColumnObjects(report));
    column->tabSequence = 10;
    EXPECT_TRUE(HasColumnObjects(report));
    EXPECT_FALSE(HasColumnObjects(nullptr));

    GobRuntime* runtime = EnsureObjectRuntime(report, column);
    ASSERT_NE(nullptr, runtime);
    EXPECT_EQ(0, runtime->x);
    EXPECT_EQ(nullptr, runtime->data);
    // Marks the runtime, so a second call that made or cleared a new one would lose the 5.
    runtime->x = 5;
    EXPECT_EQ(runtime, EnsureObjectRuntime(report, column));
    EXPECT_EQ(5, runtime->x);
    EXPECT_EQ(nullptr, EnsureObjectRuntime(report, nullptr));
    // Once the tab-order list exists, it answers.
    GobDefinition* list[2] = {column, nullptr};
    // The tab list takes precedence over the band's objects: with the count at 0 the answer is
    // false although the column in the band still has sequence 10.
    Table(report)->tabObjects = list;
    Table(report)->tabObjectCount = 1;
    EXPECT_TRUE(HasColumnObjects(report));
    column->tabSequence = 32766;
    EXPECT_FALSE(HasColumnObjects(report));
    column->tabSequence = 10;
    Table(report)->tabObjectCount = 0;
    EXPECT_FALSE(HasColumnObjects(report));
    // The list is a local array, so it is detached before the report is destroyed.
    Table(report)->tabObjects = nullptr;
    TableData* table = report->tableData;
    // A report without table data has no column objects. The table is put back afterwards so that
    // DestroyRuntime can release it.
    report->tableData = nullptr;
    EXPECT_FALSE(HasColumnObjects(report));
    report->tableData = table;
    DestroyRuntime(report);
}

}  // namespace

namespace {

// Takes the path of a compiled report, where the root object starts the run time and the rows load
// as part of InitRuntime. The later LoadInitialRows call finds an empty queue and returns the
// count of 2.
TEST(InitialRows, TheReportRootLoadsThemThroughItsRunTime) {
    char16_t error[lxErrorTextCapacity] = {};
    LXHostContext context{1};
    LXInstance* report = lxCompile(
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
        u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(10) name=n dbname=\"t.n\")\n"
        u" retrieve=\"SELECT id, n FROM t\")\n",
        error, &context, 0);
    ASSERT_NE(nullptr, report);
    const char16_t* row1[] = {u"1", u"one"};
    const char16_t* row2[] = {u"2", nullptr};
    ASSERT_TRUE(AddInitialRow(report, row1, 2));
    ASSERT_TRUE(AddInitialRow(report, row2, 2));
    ASSERT_EQ(1, report->root->InitRuntime());
    EXPECT_EQ(2, report->root->LoadInitialRows());  // already loaded: the count
    LXDataBuffer* p = Table(report)->primaryBuffer;
    EXPECT_EQ(2, ItemLong(p, 1, 1));
    EXPECT_EQ(u"one", ItemText(p, 0, 2));
    EXPECT_EQ(u"<null>", ItemText(p, 1, 2));
    EXPECT_FALSE(report->root->HasColumnObjects());
    DestroyRuntime(report);
}

}  // namespace

namespace {

TEST(InitialRows, ManyRowsKeepTheirOrder) {
    LXInstance* report = MakeReport({{itemLong}, {itemString}});
    constexpr int kRows = 5000;
    for (int i = 0; i < kRows; ++i) {
        std::u16string n;
        for (char ch : std::to_string(i)) n += char16_t(ch);
        // The number text lives for one pass of the loop, long before the rows are loaded, so
        // AddInitialRow has to keep its own copy of the texts.
        const char16_t* texts[] = {n.c_str(), i % 7 == 0 ? nullptr : u"x"};
        ASSERT_TRUE(AddInitialRow(report, texts, 2));
    }
    ASSERT_EQ(kRows, LoadInitialRows(report));
    LXDataBuffer* p = Table(report)->primaryBuffer;
    // Steps of 499 sample eleven rows from 0 to 4990. Rows 0 and 3493 are multiples of 7 and so
    // have a null string; the others hold "x".
    for (int i = 0; i < kRows; i += 499) {
        EXPECT_EQ(i, ItemLong(p, i, 1));
        EXPECT_EQ(i % 7 == 0 ? u"<null>" : u"x", ItemText(p, i, 2));
    }
    // Row ids count from 1 in queue order, so the last row, at index 4999, has id 5000.
    EXPECT_EQ(kRows, RowHeaderOf(p->rows[kRows - 1])->rowId);
    DestroyRuntime(report);
}

}  // namespace
