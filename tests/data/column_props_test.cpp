// Column, code-table and connection properties: code-table lookups both
// ways (the hashes made again when the code-table text changes), entries
// read, replaced, appended and cleared; column numbers of names; reported
// types; border style and validation rule; connection texts that hold a
// password stay unreadable.
#include "inline_report.h"

#include "data/buffer.h"

#include "data/code_table.h"
#include "data/column_props.h"
#include "data/db_context.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "platform/shr/pool.h"

namespace {

constexpr const char16_t* kPropsSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(5) name=Code dbname=\"t.code\" values=\"Alpha\tA/Beta\tB/Plain/\")\n"
    u" column=(type=char(10) name=note dbname=\"t.note\" validation=\"len(note) < 5\")\n"
    u" column=(type=timestamp name=ts dbname=\"t.ts\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
    u" retrieve=\"SELECT id, code, note, ts, price FROM t\")\n"
    u"column(band=detail id=2 name=code_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\" border=\"2\")\n"
    u"column(band=detail id=3 name=note_obj x=\"50\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"compute(band=detail name=twice expression=\"id * 2\" x=\"100\" y=\"0\" height=\"16\" width=\"40\")\n";

class ColumnPropsTest : public InlineReportTest {
protected:
    ColumnPropsTest() : InlineReportTest(kPropsSource) {}
    std::string Entry(int column, int32_t index) {
        char16_t buffer[64] = {};
        int rc = GetCodeTableValue(report, column, buffer, 64, index);
        return rc != 0 ? "#" + std::to_string(rc) : text16::ToUtf8(buffer);
    }
    std::string Display(const char16_t* data) {
        const char16_t* found = CodeTableDisplayOf(report, 2, data);
        return found != nullptr ? text16::ToUtf8(found) : "<none>";
    }
    std::string Data(const char16_t* display) {
        const char16_t* found = CodeTableDataOf(report, 2, display);
        return found != nullptr ? text16::ToUtf8(found) : "<none>";
    }
};

TEST_F(ColumnPropsTest, CodeTableLookupsBothWaysFollowTheText) {
    EXPECT_EQ(Display(u"B"), "Beta");
    EXPECT_EQ(Data(u"Alpha"), "A");
    EXPECT_EQ(Data(u"Plain"), "Plain");  // no data value: the display text stands for it
    EXPECT_EQ(Display(u"Plain"), "Plain");
    EXPECT_EQ(Display(u"b"), "<none>");  // exact keys
    EXPECT_EQ(Data(u"Gamma"), "<none>");
    EXPECT_EQ(CodeTableDisplayOf(report, 3, u"A"), nullptr);  // no code table
    // Modify gives the column a new code table: the hashes are made again.
    char16_t* answer = ModifyInstance(report, u"code_obj.values='Gamma~tG/Alpha~tZ/'");
    EXPECT_TRUE(answer == nullptr || answer[0] == 0) << text16::ToUtf8(answer);
    ASSERT_EQ(std::u16string(table->columns[2].values), u"Gamma\tG/Alpha\tZ/");
    EXPECT_EQ(Display(u"B"), "<none>");
    EXPECT_EQ(Display(u"G"), "Gamma");
    EXPECT_EQ(Data(u"Alpha"), "Z");
    EXPECT_EQ(CodeTableCount(report, 2), 2);
}

TEST_F(ColumnPropsTest, CodeTableEntriesReadReplacedAndAppended) {
    EXPECT_EQ(Entry(2, 1), "Alpha\tA");
    EXPECT_EQ(Entry(2, 3), "Plain");
    EXPECT_EQ(GetCodeTableValueLength(report, 2, 1), 7);
    EXPECT_EQ(GetCodeTableValueLength(report, 2, 3), 5);
    EXPECT_EQ(Entry(2, 4), "#-15");
    EXPECT_EQ(Entry(2, 0), "#-15");
    EXPECT_EQ(Entry(3, 1), "#-4");
    EXPECT_EQ(Entry(9, 1), "#-2");
    // Replace: the old keys leave both hashes.
    ASSERT_EQ(SetCodeTableValue(report, 2, u"Bravo\tX", 2), 0);
    EXPECT_EQ(Display(u"B"), "<none>");
    EXPECT_EQ(Display(u"X"), "Bravo");
    EXPECT_EQ(Data(u"Beta"), "<none>");
    // An index past the end appends; a text without TAB is both parts.
    ASSERT_EQ(SetCodeTableValue(report, 2, u"Solo", 999), 0);
    EXPECT_EQ(CodeTableCount(report, 2), 4);
    EXPECT_EQ(Entry(2, 4), "Solo\tSolo");
    EXPECT_EQ(Data(u"Solo"), "Solo");
    // The column's text says the same, so Describe and the source agree.
    EXPECT_EQ(std::u16string(table->columns[2].values), u"Alpha\tA/Bravo\tX/Plain\tPlain/Solo\tSolo/");
    EXPECT_EQ(SetCodeTableValue(report, 2, u"x", 0), -15);
    EXPECT_EQ(SetCodeTableValue(report, 3, u"x", 1), -4);
    EXPECT_EQ(SetCodeTableValue(report, 9, u"x", 1), -2);
    // Many entries: the hashes keep up.
    for (int i = 0; i < 600; ++i) {
        std::u16string text = u"D" + text16::FromUtf8(std::to_string(i)) + u"\tV" + text16::FromUtf8(std::to_string(i));
        ASSERT_EQ(SetCodeTableValue(report, 2, text.c_str(), 10000), 0);
    }
    EXPECT_EQ(Display(u"V599"), "D599");
    EXPECT_EQ(Data(u"D0"), "V0");
    EXPECT_EQ(Display(u"X"), "Bravo");
}

TEST_F(ColumnPropsTest, CodeTableCutsToTheCapacityAndClears) {
    char16_t buffer[8];
    for (char16_t& c : buffer) c = u'#';
    ASSERT_EQ(GetCodeTableValue(report, 2, buffer, 3, 1), 0);
    EXPECT_EQ(std::u16string(buffer, 4), u"Alp#");  // no terminator, nothing past the capacity
    ASSERT_EQ(ClearCodeTable(report, 2), 0);
    EXPECT_EQ(table->columns[2].values, nullptr);
    EXPECT_EQ(Display(u"A"), "<none>");
    EXPECT_EQ(ClearCodeTable(report, 2), -4);
    buffer[0] = u'#';
    EXPECT_EQ(GetCodeTableValue(report, 2, buffer, 8, 1), -4);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(ColumnPropsTest, ColumnNumbersAndTypes) {
    EXPECT_EQ(GetColumnNumberOfName(report, u"CODE"), 2);
    EXPECT_EQ(GetColumnNumberOfName(report, u"NoTe\tanything after the tab"), 3);
    EXPECT_EQ(GetColumnNumberOfName(report, u"note_obj"), 3);  // a column object
    EXPECT_EQ(GetColumnNumberOfName(report, u"nothing"), 0);
    EXPECT_EQ(GetColumnNumberOfName(report, nullptr), -5);
    int field = GetColumnNumberOfName(report, u"Twice");
    ASSERT_GT(field, 1000);
    EXPECT_NE(GetComputedFieldObject(report, field), nullptr);
    EXPECT_EQ(GetReportedColumnType(report, field), 2);
    EXPECT_EQ(GetReportedColumnType(report, 1), 12);
    EXPECT_EQ(GetReportedColumnType(report, 2), 1);
    EXPECT_EQ(GetReportedColumnType(report, 4), 1);  // timestamp reads as char
    EXPECT_EQ(GetReportedColumnType(report, 5), 10);
    EXPECT_EQ(GetReportedColumnType(report, 9), -2);
    EXPECT_EQ(GetReportedColumnType(report, field + 1), -2);
}

TEST_F(ColumnPropsTest, BorderStyleAndValidationRule) {
    EXPECT_EQ(GetColumnBorderStyle(report, 2), 2);
    EXPECT_EQ(GetColumnBorderStyle(report, 3), 0);
    EXPECT_EQ(GetColumnBorderStyle(report, 1), -4);
    EXPECT_EQ(SetColumnBorderStyle(report, 3, 5), 0);
    EXPECT_EQ(GetColumnBorderStyle(report, 3), 5);
    EXPECT_EQ(SetColumnBorderStyle(report, 3, 7), -5);
    EXPECT_EQ(SetColumnBorderStyle(report, 1, 1), -4);
    EXPECT_EQ(SetColumnBorderStyle(report, 0, 1), -2);

    char16_t rule[64] = {};
    ASSERT_EQ(GetValidationRule(report, 3, rule, 64), 0);
    EXPECT_EQ(std::u16string(rule), u"len(note) < 5");
    EXPECT_EQ(GetValidationRuleLength(report, 3), 13);
    EXPECT_EQ(SetValidationRule(report, 3, u"len(note) >"), -7);
    ASSERT_EQ(GetValidationRule(report, 3, rule, 64), 0);
    EXPECT_EQ(std::u16string(rule), u"len(note) < 5");  // the old rule stays
    ASSERT_EQ(SetValidationRule(report, 3, u"note <> 'x'"), 0);
    EXPECT_NE(table->columns[3].validation, nullptr);
    EXPECT_EQ(GetValidationRuleLength(report, 3), 11);
    ASSERT_EQ(SetValidationRule(report, 3, u""), 0);
    EXPECT_EQ(table->columns[3].validation, nullptr);
    EXPECT_EQ(GetValidationRuleLength(report, 3), 0);
    EXPECT_EQ(GetValidationRule(report, 3, rule, 0), -5);
    EXPECT_EQ(SetValidationRule(report, 9, u"1 = 1"), -2);
}

TEST_F(ColumnPropsTest, PasswordTextsAreWriteOnly) {
    const char16_t* texts[8] = {u"SQLite", u"me", u"secret", u"server", u"/tmp/x.db", u"user", u"secret2",
                                u"BusyTimeout=10,Password=pw"};
    for (int i = 1; i <= 8; ++i) ASSERT_EQ(SetTransParam(report, i, texts[i - 1]), 1);
    std::vector<std::string> shown;
    for (int i = 1; i <= 8; ++i) {
        int rc = 0;
        const char16_t* text = ReadableTransParam(report, i, &rc);
        ASSERT_EQ(rc, 0);
        shown.push_back(text16::ToUtf8(text));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"SQLite", "me", "", "server", "/tmp/x.db", "user", "", ""}));
    // The texts themselves are still there for the connection.
    EXPECT_EQ(std::u16string(DbRunStateOf(report)->connectParams[2]), u"secret");
    // A report whose rows are not selected has no connection texts to show.
    int16_t source = table->dataSource;
    table->dataSource = 4;
    int rc = 0;
    EXPECT_EQ(ReadableTransParam(report, 1, &rc), nullptr);
    EXPECT_EQ(rc, -5);
    table->dataSource = source;
}

constexpr const char16_t* kMidnightSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=datetime name=due dbname=\"t.due\""
    u" values=\"Launch\t2024-03-05 00:00:00/Noon\t2024-03-06 12:00:00/Day\t2024-03-07/Plain\t3//8//2024/\")\n"
    u" retrieve=\"SELECT id, due FROM t\")\n"
    u"column(band=detail id=2 name=due_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n";

class MidnightCodeTableTest : public InlineReportTest {
protected:
    MidnightCodeTableTest() : InlineReportTest(kMidnightSource) {}
    std::string Display(const char16_t* data) {
        const char16_t* found = CodeTableDisplayOf(report, 2, data);
        return found != nullptr ? text16::ToUtf8(found) : "<none>";
    }
};

// A datetime entry at midnight also matches its value in the report's
// default date form, or in its date-time form when the entry is written in
// the date form; the entries themselves stay as written.
TEST_F(MidnightCodeTableTest, MidnightEntriesMatchInEitherForm) {
    struct Case {
        const char16_t* data;
        const char* display;
    };
    const Case cases[] = {
        {u"2024-03-05 00:00:00", "Launch"}, {u"3/5/2024", "Launch"},
        {u"2024-03-06 12:00:00", "Noon"},   {u"3/6/2024", "<none>"},  // not midnight
        {u"2024-03-07", "Day"},             {u"3/7/2024", "Day"},
        {u"3/8/2024", "Plain"},             {u"3/8/2024 12:00:00 AM", "Plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(Display(c.data), c.display) << text16::ToUtf8(c.data);
    EXPECT_EQ(CodeTableCount(report, 2), 4);
    // An entry replaced: its second form goes with it.
    ASSERT_EQ(SetCodeTableValue(report, 2, u"Launch\t2024-04-01 00:00:00", 1), 0);
    EXPECT_EQ(Display(u"3/5/2024"), "<none>");
    EXPECT_EQ(Display(u"4/1/2024"), "Launch");
    EXPECT_EQ(std::u16string(report->tableData->columns[2].values),
              u"Launch\t2024-04-01 00:00:00/Noon\t2024-03-06 12:00:00/Day\t2024-03-07/Plain\t3//8//2024/");
}

}  // namespace
