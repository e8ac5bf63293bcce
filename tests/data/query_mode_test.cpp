// Query mode on a compiled report over SQLite: which selects can take
// criteria, the round trip of retrieved rows and typed criteria through
// toggling, the sort row, clearing, storing a cell from its text, the
// criteria.required checks, and the child windows of a report window.
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "../definition/request_text.h"
#include "retrieved_report.h"

#include "data/buffer.h"
#include "data/item_edit.h"
#include "data/items.h"
#include "data/query_mode.h"
#include "data/retrieve.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/library.h"
#include "objects/column.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=24)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(10) name=note dbname=\"t.note\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
    u" retrieve=\"SELECT id, note, price FROM t ORDER BY id\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" tabsequence=10)\n"
    u"column(band=detail id=2 x=\"50\" y=\"0\" height=\"16\" width=\"60\" tabsequence=20)\n"
    u"column(band=detail id=3 x=\"120\" y=\"0\" height=\"16\" width=\"60\" tabsequence=30)\n";

class QueryModeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"query.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, note TEXT, price DECIMAL(10,2))");
        Exec(db, u"INSERT INTO t VALUES (1, 'apple', 1.5), (2, 'banana', 2.25), (3, 'cherry', 7), (4, 'date', 10)");
        report = RetrievedReport(kSource, &host, db, 4);
        ASSERT_NE(report, nullptr);
        report->flags3 |= lxFlag3NoUserPrompts;
        table = report->tableData;
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }
    std::vector<int32_t> Ids() { return ColumnOneIds(report, bufferPrimary); }
    // The text of a primary row's item (1-based row), "<null>" for a null.
    std::string Item(int32_t row, int column) {
        char16_t* text = nullptr;
        int32_t length = 0;
        int rc = GetItemString(report, bufferPrimary, row, column, &text, 0, 0, &length, report->pool, nullptr);
        if (rc == -6) return "<null>";
        if (rc < 0 || text == nullptr) return "<error " + std::to_string(rc) + ">";
        std::string out = text16::ToUtf8(text);
        shPoolFree(report->pool, text);
        return out;
    }
    // The tokens of a cell as "kind:text" joined by blanks.
    std::string Cell(int column, int32_t row) {
        CriteriaCell* cell = CriteriaCellAt(report, column, row);
        if (cell == nullptr) return "<none>";
        std::string out;
        for (const CriteriaToken& t : *cell) {
            if (!out.empty()) out += ' ';
            out += std::to_string(t.kind) + ":" + text16::ToUtf8(t.text);
        }
        return out;
    }
    int32_t Rows() { return GetRowCount(table, bufferPrimary); }
    void SetSelect(const char16_t* text) { table->selectText = shPoolStrDup(report->pool, text); }
    void Require(int column) {
        auto* object = static_cast<ColumnDefinition*>(table->columns[column].object);
        ASSERT_NE(object, nullptr);
        object->columnFlags |= colFlagCriteriaRequired;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
};

TEST_F(QueryModeTest, WhichSelectsCanTakeCriteria) {
    struct Case {
        const char16_t* select;
        int capable;
    };
    const Case cases[] = {
        {u"SELECT id, note, price FROM t ORDER BY id", 1},
        {u"select id from t where note = 'union' -- union", 1},  // the word only in a literal and a comment
        {u"SELECT id FROM t UNION SELECT id FROM u", 0},
        {u"SELECT id FROM t WHERE id IN (SELECT id FROM u)", 0},
        {u"QVSELECT( VERSION(400) TABLE(NAME=~\"t~\") COLUMN(NAME=~\"t.id~\"))", 1},
        {u"QVSELECT( VERSION(400) TABLE(NAME=~\"t~\") UNION TABLE(NAME=~\"u~\"))", 0},
        {u"EXECUTE proc", 0},
    };
    for (const Case& c : cases) {
        SetSelect(c.select);
        EXPECT_EQ(IsQueryCapable(nullptr, report), c.capable) << text16::ToUtf8(c.select);
        EXPECT_EQ(ToggleQueryMode(report, 0), c.capable) << text16::ToUtf8(c.select);
        if (c.capable == 1) {
            EXPECT_EQ(ToggleQueryMode(report, 0), 1);
        } else {
            EXPECT_FALSE(report->Flag2(lxFlag2QueryMode));
            EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));  // nothing changed
        }
    }
    table->selectText = nullptr;
    EXPECT_EQ(IsQueryCapable(nullptr, report), 0);
    EXPECT_EQ(IsQueryCapable(nullptr, nullptr), -5);
    report->presentationStyle = lxStyleCrosstab;
    SetSelect(u"SELECT id FROM t");
    EXPECT_EQ(IsQueryCapable(nullptr, report), 0);
    report->presentationStyle = lxStyleGraph;
    EXPECT_EQ(IsQueryCapable(nullptr, report), 1);
    EXPECT_EQ(ToggleQueryMode(report, 0), 0);  // the graph style shows no criteria rows
}

TEST_F(QueryModeTest, ToggleRoundTripKeepsRowsAndCriteria) {
    std::vector<ItemSlot*> retrieved(table->primaryBuffer->rows, table->primaryBuffer->rows + 4);
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_TRUE(report->Flag2(lxFlag2QueryMode));
    ASSERT_EQ(Rows(), kCriteriaRows);
    EXPECT_EQ(Item(1, 1), "<null>");
    EXPECT_EQ(report->queryEditWindow, nullptr);  // no window, no child windows
    // Typed criteria: id above 1 and a note; in the next row, id 1 alone.
    EXPECT_EQ(AcceptCriteriaText(report, 0, 1, u"> 1"), 1);
    EXPECT_EQ(AcceptCriteriaText(report, 0, 2, u"like '%an%'"), 1);
    EXPECT_EQ(AcceptCriteriaText(report, 1, 1, u"1"), 1);
    EXPECT_EQ(Item(1, 1), "> 1");
    EXPECT_EQ(Item(2, 1), "1");

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ToggleQueryMode(report, 0), 1);
        EXPECT_FALSE(report->Flag2(lxFlag2QueryMode));
        EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));
        EXPECT_EQ(std::vector<ItemSlot*>(table->primaryBuffer->rows, table->primaryBuffer->rows + Rows()), retrieved);
        EXPECT_EQ(Item(2, 2), "banana");
        ASSERT_EQ(ToggleQueryMode(report, 0), 1);
        EXPECT_EQ(Rows(), kCriteriaRows);
        EXPECT_EQ(Item(1, 1), "> 1");
        EXPECT_EQ(Item(1, 2), "like '%an%'");
        EXPECT_EQ(Cell(1, 0), "1:> 3:1");
        EXPECT_EQ(Cell(1, 1), "1:= 3:1");
    }
    // Retrieve leaves query mode, selects with the criteria and comes back.
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    EXPECT_TRUE(report->Flag2(lxFlag2QueryMode));
    EXPECT_EQ(Item(1, 1), "> 1");
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    // ((id > 1) and (note like '%an%')) or (id = 1)
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
    // Out of query mode the criteria still select.
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    EXPECT_FALSE(report->Flag2(lxFlag2QueryMode));
}

TEST_F(QueryModeTest, SortRowOrdersAndKeepsTheCriteria) {
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    ASSERT_EQ(AcceptCriteriaText(report, 0, 1, u"> 1"), 1);
    ToggleQuerySort(report);
    ASSERT_EQ(Rows(), kCriteriaRows + 1);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Item(1, c), "(not sorted)") << c;
    EXPECT_EQ(Item(2, 1), "> 1");
    EXPECT_EQ(Cell(1, 1), "1:> 3:1");
    EXPECT_EQ(CountCriteriaRows(report), 2);
    // Descending by price; the sort row itself is no criterion.
    ASSERT_EQ(AcceptCriteriaText(report, 0, 3, u"Descending"), 1);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{4, 3, 2}));
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Rows(), kCriteriaRows + 1);
    // Off again: the criteria move back up, the order goes.
    ToggleQuerySort(report);
    EXPECT_EQ(Rows(), kCriteriaRows);
    EXPECT_EQ(Item(1, 1), "> 1");
    EXPECT_EQ(Cell(1, 0), "1:> 3:1");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(QueryModeTest, QuerySortOutsideQueryModeEntersIt) {
    ToggleQuerySort(report);
    EXPECT_TRUE(report->Flag2(lxFlag2QueryMode));
    EXPECT_EQ(Rows(), kCriteriaRows + 1);
    EXPECT_EQ(Item(1, 2), "(not sorted)");
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(QueryModeTest, ClearCriteriaKeepsTheRetrievedRows) {
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    ASSERT_EQ(AcceptCriteriaText(report, 0, 1, u"> 1"), 1);
    ToggleQuerySort(report);
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    ClearCriteria(report);  // out of query mode: entered and left again
    EXPECT_FALSE(report->Flag2(lxFlag2QueryMode));
    EXPECT_EQ(report->querySort, 0);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Rows(), kCriteriaRows);
    EXPECT_EQ(Item(1, 1), "<null>");
    EXPECT_EQ(Cell(1, 0), "");
    EXPECT_EQ(CountCriteriaRows(report), 0);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 4);
}

TEST_F(QueryModeTest, StoringACellFromItsText) {
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    struct Case {
        int column;
        const char16_t* text;
        int accepted;
        const char* item;   // the row's item afterwards
        const char* cell;   // the cell's tokens afterwards
    };
    const Case cases[] = {
        {1, u"> 5", 1, "> 5", "1:> 3:5"},
        {1, u"x or 1=1", 0, "> 5", "1:> 3:5"},  // refused: the cell and the item stay
        {1, u"-3", 1, "-3", "1:= 3:-3"},
        {2, u"like", 1, "'like'", "1:= 3:like"},  // the grammar's word alone is a value
        {2, u"in (a, 'b c')", 1, "in (a, 'b c')", "1:in 3:('a','b c')"},
        {2, u"null!", 1, "<null>", ""},
        {3, u"> 1,5", 0, "<null>", ""},  // the locale's separator is "." here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptCriteriaText(report, 0, c.column, c.text), c.accepted) << text16::ToUtf8(c.text);
        EXPECT_EQ(Item(1, c.column), c.item) << text16::ToUtf8(c.text);
        EXPECT_EQ(Cell(c.column, 0), c.cell) << text16::ToUtf8(c.text);
    }
    // With a comma separator a number typed the locale's way is taken.
    report->decimalSeparator = u',';
    EXPECT_EQ(AcceptCriteriaText(report, 0, 3, u"> 1,5"), 1);
    EXPECT_EQ(Item(1, 3), "> 1,5");
    EXPECT_EQ(Cell(3, 0), "1:> 3:1.5");
    // A connector needs a criterion before it.
    EXPECT_EQ(AcceptCriteriaText(report, 0, 1, u"or 2"), 0);
    EXPECT_EQ(AcceptCriteriaText(report, 1, 1, u"or 2"), 1);
    EXPECT_EQ(Cell(1, 1), "2:or 1:= 3:2");
}

TEST_F(QueryModeTest, RequiredCriteriaNeedAnEquality) {
    Require(1);
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(CheckRequiredCriteria(1, report), 1);  // nothing typed yet
    int32_t row = -1;
    int column = -1;
    std::u16string name;
    FindMissingRequiredCriteria(report, &row, &column, &name, 1, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    struct Case {
        int32_t row;
        const char16_t* text;
        int result;
    };
    const Case cases[] = {
        {0, u"> 3", 1},      // no equality
        {0, u"= 5", 0},
        {1, u"or > 7", 1},   // the equality or another comparison
        {1, u"> 7", 1},      // a row of its own is an "or" as well
        {1, u"and > 3", 0},  // joined by and
        {0, u"", 1},         // emptying the only cell with an equality
        {1, u"", 0},
        {1, u"= 6", 0},      // equalities in two rows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetCriteriaCell(report, 1, c.row, c.text), c.result) << c.row << " " << text16::ToUtf8(c.text);
    }
    EXPECT_EQ(Cell(1, 0), "1:= 3:5");
    EXPECT_EQ(Cell(1, 1), "1:= 3:6");
    EXPECT_EQ(CheckRequiredCriteria(1, report), 0);
    FindMissingRequiredCriteria(report, &row, &column, &name, 1, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(AcceptCriteriaText(report, 2, 1, u"> 1"), 0);  // refused through the item path too
    EXPECT_EQ(Item(3, 1), "<null>");
}

TEST_F(QueryModeTest, CriteriaFollowTheirColumnsWhenTheTableChanges) {
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    ASSERT_EQ(AcceptCriteriaText(report, 0, 1, u"> 1"), 1);
    ASSERT_EQ(AcceptCriteriaText(report, 0, 2, u"like '%an%'"), 1);
    ASSERT_EQ(AcceptCriteriaText(report, 0, 3, u"> 2"), 1);
    // note and id change places; price changes its type and loses its criteria.
    EXPECT_EQ(Modify(report, u"table(column=(type=char(10) name=note dbname='t.note')"
                             u" column=(type=long name=id dbname='t.id')"
                             u" column=(type=number name=price dbname='t.price')"
                             u" retrieve=\"SELECT note, id, price FROM t ORDER BY id\")"),
              "");
    table = report->tableData;
    EXPECT_FALSE(report->Flag2(lxFlag2QueryMode));
    EXPECT_EQ(Rows(), 4);  // the retrieved rows, not the criteria rows
    EXPECT_EQ(Item(2, 1), "banana");
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Rows(), kCriteriaRows);
    EXPECT_EQ(Item(1, 1), "like %an%");  // the cell's tokens written out
    EXPECT_EQ(Item(1, 2), "> 1");
    EXPECT_EQ(Item(1, 3), "<null>");
    EXPECT_EQ(Cell(2, 0), "1:> 3:1");
    EXPECT_EQ(Cell(3, 0), "");
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 1);  // banana, id 2
    // A column added grows the rows kept aside; the criteria stay.
    EXPECT_EQ(Modify(report, u"create tablecolumn(type=number name=z dbname='t.z')"), "");
    EXPECT_FALSE(report->Flag2(lxFlag2QueryMode));
    EXPECT_EQ(Rows(), 1);
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Item(1, 2), "> 1");
    EXPECT_EQ(Item(1, 4), "<null>");
    EXPECT_EQ(AcceptCriteriaText(report, 0, 4, u"= 3"), 1);
    // A column that goes takes its criteria along.
    EXPECT_EQ(Modify(report, u"destroy column #2"), "");
    EXPECT_EQ(Cell(2, 0), "<none>");
    EXPECT_EQ(Cell(4, 0), "1:= 3:3");
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    EXPECT_EQ(Item(1, 1), "banana");
}

TEST_F(QueryModeTest, ReportAttributesSwitchQueryMode) {
    struct Case {
        const char16_t* request;
        bool accepted;
        const char* mode;  // querymode afterwards
        const char* sort;  // querysort afterwards
        int32_t rows;      // primary rows afterwards
    };
    const Case cases[] = {
        {u"querymode=yes", true, "yes", "no", kCriteriaRows},
        {u"querymode=yes", true, "yes", "no", kCriteriaRows},  // the current value: no change
        {u"querymode=maybe", false, "yes", "no", kCriteriaRows},
        {u"querysort=name", true, "yes", "name", kCriteriaRows + 1},
        {u"querysort=yes", true, "yes", "yes", kCriteriaRows + 1},
        {u"querysort=up", false, "yes", "yes", kCriteriaRows + 1},
        {u"queryclear=no", false, "yes", "yes", kCriteriaRows + 1},
        {u"queryclear=yes", true, "yes", "no", kCriteriaRows},
        {u"querymode=no", true, "no", "no", 4},
        {u"querysort=yes", true, "yes", "yes", kCriteriaRows + 1},  // enters query mode first
        {u"querymode=no", true, "no", "yes", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Modify(report, std::u16string(u"lorvantine.") + c.request).empty(), c.accepted)
            << text16::ToUtf8(c.request);
        EXPECT_EQ(Describe(report, u"lorvantine.querymode"), c.mode) << text16::ToUtf8(c.request);
        EXPECT_EQ(Describe(report, u"lorvantine.querysort"), c.sort) << text16::ToUtf8(c.request);
        EXPECT_EQ(Rows(), c.rows) << text16::ToUtf8(c.request);
    }
    EXPECT_EQ(Describe(report, u"lorvantine.queryclear"), "!");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));
    // A select that cannot take criteria refuses query mode.
    SetSelect(u"SELECT id, note, price FROM t UNION SELECT 9, 'x', 1");
    EXPECT_FALSE(Modify(report, u"lorvantine.querymode=yes").empty());
    EXPECT_EQ(Describe(report, u"lorvantine.querymode"), "no");
    report->rowsPerDetail = 2;
    SetSelect(u"SELECT id, note, price FROM t");
    EXPECT_FALSE(Modify(report, u"lorvantine.queryclear=yes").empty());
}

TEST_F(QueryModeTest, ReportWindowGetsTheChildWindowsOnce) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QueryModeTestParent";
    RegisterClassW(&wc);
    for (const char16_t* name : {lxListPopupClass, lxStaticChildClass}) {
        wc.lpszClassName = name;
        RegisterClassW(&wc);  // already there when the library registered them
    }
    HWND parent = CreateWindowExW(0, u"QueryModeTestParent", u"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    report->window = parent;
    ASSERT_EQ(ToggleQueryMode(report, 0), 1);
    HWND edit = report->queryEditWindow;
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(report->queryStaticWindow, nullptr);
    ASSERT_NE(report->queryListWindow, nullptr);
    EXPECT_EQ(GetParent(edit), parent);
    EXPECT_EQ(GetDlgCtrlID(edit), 9);
    EXPECT_EQ(GetDlgCtrlID(report->queryStaticWindow), 7);
    EXPECT_EQ(GetWindow(report->queryListWindow, GW_OWNER), parent);
    char16_t text[32] = {};
    GetWindowTextW(report->queryStaticWindow, text, 32);
    EXPECT_EQ(std::u16string(text), u"(not sorted)");
    ASSERT_EQ(ToggleQueryMode(report, 1), 1);
    ASSERT_EQ(ToggleQueryMode(report, 1), 1);
    EXPECT_EQ(report->queryEditWindow, edit);  // made once
    report->window = nullptr;
    lxDestroyInstance(report);
    report = nullptr;
    DestroyWindow(parent);
}

}  // namespace
