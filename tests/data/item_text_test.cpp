// Item display text through the column objects' display formats, the
// editor's text, the current item (with the "null!" code-table rule), the
// text service and the tab order, over a compiled report and a SQLite file.
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "retrieved_report.h"

#include "data/buffer.h"
#include "data/current_item.h"
#include "data/db_context.h"
#include "data/item_text.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "objects/column.h"

namespace {

const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=24)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
    u" column=(type=date name=born dbname=\"t.born\")\n"
    u" column=(type=datetime name=seen dbname=\"t.seen\")\n"
    u" column=(type=char(10) name=code dbname=\"t.code\" values=\"Unknown~tnull!/Red~tR/A//B~tAB/\")\n"
    u" column=(type=number name=ratio dbname=\"t.ratio\")\n"
    u" retrieve=\"SELECT id, price, born, seen, code, ratio FROM t ORDER BY id\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" edit.format=\"000\" tabsequence=30)\n"
    u"column(band=detail id=2 x=\"50\" y=\"0\" height=\"16\" width=\"60\" format=\"#,##0.00\" tabsequence=10)\n"
    u"column(band=detail id=3 x=\"120\" y=\"0\" height=\"16\" width=\"60\" format=\"yyyy-mm-dd\""
    u" editmask.mask=\"mm/dd/yyyy\" tabsequence=20)\n"
    u"column(band=detail id=4 x=\"190\" y=\"0\" height=\"16\" width=\"90\" format=\"dd.mm.yyyy hh:mm\")\n"
    u"column(band=detail id=5 x=\"290\" y=\"0\" height=\"16\" width=\"40\" tabsequence=40)\n"
    u"column(band=detail id=6 x=\"340\" y=\"0\" height=\"16\" width=\"40\""
    u" format=\"0.0~tif(ratio > 1, '0.000', '0.00')\")\n";

class ItemTextTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"items.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, price DECIMAL(10,2), born DATE, seen DATETIME, code TEXT, ratio REAL)");
        Exec(db, u"INSERT INTO t VALUES (1, 1234.5, '2024-02-29', '2024-03-01 13:05:00', NULL, 0.5)");
        Exec(db, u"INSERT INTO t VALUES (2, NULL, NULL, NULL, 'R', 2.5)");
        report = RetrievedReport(kSource, &host, db, 2);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }
    std::string Display(int row, int column) {
        return text16::ToUtf8(GetItemDisplayText(report, 0, row, column));
    }
    std::string Editor(int row, int column) {
        return text16::ToUtf8(GetItemDisplayText(report, row, Object(column)));
    }
    ColumnDefinition* Object(int column) {
        return static_cast<ColumnDefinition*>(table->columns[column].object);
    }
    std::string Current() {
        char16_t* text = GetCurrentItemText(report);
        if (text == nullptr) return "<null>";
        std::string out = text16::ToUtf8(text);
        shPoolFree(report->pool, text);
        return out;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
};

struct DisplayCase {
    int row;
    int column;
    const char* text;
};

TEST_F(ItemTextTest, DisplayTextUsesTheColumnObjectsFormats) {
    const DisplayCase cases[] = {
        {0, 1, "1"},                 // default "[general]" of a column without format
        {0, 2, "1,234.50"},          // number format on a decimal
        {0, 3, "2024-02-29"},        // date format
        {0, 4, "01.03.2024 13:05"},  // date-time format
        {0, 6, "0.50"},              // a format expression reading the row (not the constant
        {1, 6, "2.500"},             // "0.0"): ratio 0.5 gives "0.00", ratio 2.5 "0.000"
        {1, 2, ""},                  // null items
        {1, 3, ""},
        {0, 5, ""},
        {1, 5, "R"},                 // the code table is not the display format's business
        {2, 1, ""},                  // rows and columns out of range
        {-1, 1, ""},
        {0, 7, ""},
        {0, 0, ""},
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(Display(c.row, c.column), c.text) << c.row << "," << c.column;
    }
}

TEST_F(ItemTextTest, AFormatExpressionNeverReadsAnotherBuffersRow) {
    // Row 0 (ratio 0.5) moves to the filter buffer; the primary buffer's
    // row 0 is now the row with ratio 2.5, whose format is "0.000".
    LXDataBuffer* primary = table->primaryBuffer;
    LXDataBuffer* filter = table->filterBuffer;
    ASSERT_NE(filter, nullptr);
    ItemSlot* row = primary->rows[0];
    primary->RemoveRowAt(0);
    ASSERT_EQ(filter->AppendRow(row), 0);
    EXPECT_EQ(Display(0, 6), "2.500");
    // The filtered row's format expression has no row to read (the
    // evaluators reach the primary buffer only): its null branch applies,
    // not the format of the primary row with the same index.
    EXPECT_EQ(text16::ToUtf8(GetItemDisplayText(report, bufferFilter, 0, 6)), "0.50");
    filter->RemoveRowAt(0);
    ASSERT_EQ(primary->AppendRow(row), 1);
}

TEST_F(ItemTextTest, EditorUsesTheEditFormatAndTheEditMaskForms) {
    EXPECT_EQ(Editor(0, 1), "001");     // edit.format of an edit column
    EXPECT_EQ(Editor(0, 2), "1234.5");  // no edit format: the report's default number format
    std::string plainDateTime = Editor(0, 4);
    EXPECT_NE(plainDateTime, "01.03.2024 13:05");  // the display format is not the editor's
    EXPECT_NE(plainDateTime.find("2024"), std::string::npos);
    // While an edit-mask column is under in-place edit, dates and times show
    // in their fixed forms, whatever their formats.
    table->editObject = Object(3);
    EXPECT_EQ(Editor(0, 3), "2024-02-29");
    EXPECT_EQ(Editor(0, 4), "2024-03-01 13:05:00:000000");
    EXPECT_EQ(Editor(0, 1), "001");
    table->editObject = Object(1);
    EXPECT_EQ(Editor(0, 4), plainDateTime);
    EXPECT_EQ(Editor(1, 2), "");  // null
    EXPECT_EQ(Editor(5, 2), "");  // out of range
    EXPECT_EQ(GetItemDisplayText(report, 0, static_cast<const ColumnDefinition*>(nullptr)), u"");
}

TEST_F(ItemTextTest, CurrentItemTextAndTheNullCodeTableEntry) {
    table->currentRow = 0;
    table->currentColumn = 5;
    EXPECT_EQ(Current(), "Unknown");  // null item: the entry whose data value is "null!"
    table->currentRow = 1;
    EXPECT_EQ(Current(), "R");
    table->currentRow = 0;
    table->currentColumn = 1;
    EXPECT_EQ(Current(), "001");
    // A drop-down report column gives its data value (the plain form).
    Object(4)->editStyle = colStyleDdlx;
    table->currentColumn = 4;
    EXPECT_EQ(Current(), "2024-03-01 13:05:00:000000");
    // A null item without a "null!" entry is empty.
    table->currentRow = 1;
    table->currentColumn = 2;
    EXPECT_EQ(Current(), "");
    // No current item.
    table->currentColumn = 0;
    EXPECT_EQ(Current(), "<null>");
    table->currentColumn = 2;
    table->currentRow = -1;
    EXPECT_EQ(Current(), "<null>");
    table->currentRow = 2;
    EXPECT_EQ(Current(), "<null>");
}

TEST_F(ItemTextTest, CurrentItemAccessors) {
    table->currentRow = 0;
    table->currentColumn = 5;
    EXPECT_EQ(GetCurrentColumnObject(report), Object(5));
    EXPECT_EQ(GetCurrentItemFont(report), Object(5)->font);
    EXPECT_EQ(GetCurrentItemLimit(report), Object(5)->limit);
    ASSERT_NE(GetCurrentCodeTable(report), nullptr);
    EXPECT_EQ(text16::ToUtf8(GetCurrentCodeTable(report)), "Unknown\tnull!/Red\tR/A//B\tAB/");
    table->currentColumn = 9;
    EXPECT_EQ(GetCurrentColumnObject(report), nullptr);
    EXPECT_EQ(GetCurrentCodeTable(report), nullptr);
    EXPECT_EQ(GetCurrentItemFont(report), nullptr);
    EXPECT_EQ(GetCurrentItemLimit(report), 0);
}

struct CodeCase {
    const char16_t* table;
    const char16_t* data;
    const char* display;  // null: no entry
};

TEST(CodeTable, FindsTheDisplayOfADataValue) {
    shPool* pool = shPoolCreateSized("code table");
    LXInstance instance{};
    instance.pool = pool;
    const CodeCase cases[] = {
        {u"Unknown\tnull!/Red\tR/", u"null!", "Unknown"},
        {u"Red\tR/Unknown\tnull!", u"null!", "Unknown"},  // last entry without "/"
        {u"A//B\tx//y/", u"x/y", "A/B"},  // "//" stands for "/" on both sides
        {u"A//B\tAB/", u"AB", "A/B"},
        {u"Red\tR/", u"null!", nullptr},
        {u"NoTab/", u"NoTab", nullptr},
        {u"", u"null!", nullptr},
        {nullptr, u"null!", nullptr},
    };
    for (const CodeCase& c : cases) {
        char16_t* shown = nullptr;
        bool found = FindCodeTableDisplay(c.table, c.data, &shown, &instance);
        EXPECT_EQ(found, c.display != nullptr) << (c.table ? text16::ToUtf8(c.table) : "null");
        if (found && c.display != nullptr) {
            EXPECT_EQ(text16::ToUtf8(shown), c.display);
        }
    }
    shPoolDestroy(pool);
}

TEST_F(ItemTextTest, TabOrderSortsByTabSequence) {
    ASSERT_EQ(RebuildTabObjectList(report), 1);
    ASSERT_EQ(table->tabObjectCount, 6);
    std::vector<int> columns;
    for (int i = 0; i < table->tabObjectCount; ++i) {
        columns.push_back(static_cast<ColumnDefinition*>(table->tabObjects[i])->column);
    }
    // 10, 20, 30, 40, then the two without tab stop in their column order.
    EXPECT_EQ(columns, (std::vector<int>{2, 3, 1, 5, 4, 6}));
    EXPECT_EQ(table->tabObjects[6], nullptr);
    // A changed sequence takes effect on the next sort.
    Object(5)->tabSequence = 5;
    SortTabOrder(report);
    EXPECT_EQ(static_cast<ColumnDefinition*>(table->tabObjects[0])->column, 5);
}

// A service that writes the text twice and asks for room first.
int Twice(char16_t* out, size_t capacity, const char16_t* text) {
    std::u16string s = std::u16string(text) + text;
    if (s.size() + 1 > capacity) return 1;
    std::copy(s.begin(), s.end(), out);
    out[s.size()] = 0;
    return 0;
}
int Refuse(char16_t*, size_t, const char16_t*) { return 7; }
int Greedy(char16_t*, size_t, const char16_t*) { return 1; }

TEST_F(ItemTextTest, TransformTextGrowsItsBufferAsAsked) {
    char16_t* same = TransformText(report, u"plain");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(text16::ToUtf8(same), "plain");
    shPoolFree(report->pool, same);
    char16_t* empty = TransformText(report, u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    shPoolFree(report->pool, empty);
    EXPECT_EQ(TransformText(report, nullptr), nullptr);

    SetTextService(Twice);
    std::u16string longText(100, u'x');
    char16_t* doubled = TransformText(report, longText.c_str());
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(std::u16string(doubled), longText + longText);
    shPoolFree(report->pool, doubled);
    SetTextService(Refuse);
    EXPECT_EQ(TransformText(report, u"x"), nullptr);
    SetTextService(Greedy);
    EXPECT_EQ(TransformText(report, u"x"), nullptr);  // gives up, never loops for ever
    SetTextService(nullptr);
}

}  // namespace
