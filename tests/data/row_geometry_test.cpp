// Row and item geometry: rows at a y, the visible range, row and item
// rectangles (clamped to 16-bit range) and the hit tests of the mouse.
#include "../platform/db/db_fixture.h"
#include "paint/item_geometry.h"
#include "retrieved_report.h"

#include "data/current_item.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "core/units.h"
#include "objects/column.h"

namespace {

constexpr const char16_t* kGeometrySource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"g.id\")\n"
    u" column=(type=char(10) name=name dbname=\"g.name\")\n"
    u" retrieve=\"SELECT id, name FROM g ORDER BY id\")\n"
    u"column(band=detail id=1 x=\"10\" y=\"2\" height=\"16\" width=\"40\" tabsequence=10 name=id_c)\n"
    u"column(band=detail id=2 x=\"60\" y=\"2\" height=\"0\" width=\"80\" tabsequence=20 protect=\"1\""
    u" name=name_c)\n"
    u"text(band=detail x=\"200\" y=\"2\" height=\"16\" width=\"30\" text=\"t\" name=label_t)\n";

class RowGeometryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"geometry.db");
        Exec(db, u"CREATE TABLE g (id INTEGER, name TEXT)");
        for (int i = 1; i <= 10; ++i) {
            std::u16string sql = u"INSERT INTO g VALUES (" + text16::FromUtf8(std::to_string(i)) + u", 'n')";
            Exec(db, sql.c_str());
        }
        report = RetrievedReport(source_, &host, db, 10);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
        report->clientWidth = 400;
        report->clientHeight = 100;
        RebuildTabObjectList(report);
        base = ObjectYToWindow(report, report->detailBand, 0, false);
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }
    RowGeometry* G(int32_t row) { return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot); }

    const char16_t* source_ = kGeometrySource;
    LXHostContext host{};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    TableData* table = nullptr;
    int32_t base = 0;
};

TEST_F(RowGeometryTest, VisibleRangeFollowsTheScrollPosition) {
    for (int32_t r = 0; r < 10; ++r) {
        ASSERT_EQ(G(r)->y, 20 * r);
        ASSERT_EQ(G(r)->height, 20);
    }
    UpdateVisibleRowRange(report);
    EXPECT_EQ(table->firstVisibleRow, 0);
    EXPECT_EQ(table->lastVisibleRow, 4);
    report->vScrollPosition = 30;
    UpdateVisibleRowRange(report);
    EXPECT_EQ(table->firstVisibleRow, 1);
    EXPECT_EQ(table->lastVisibleRow, 5);
    EXPECT_EQ(FindRowAtYBinary(report, 30), 2);
    EXPECT_EQ(FindRowAtYBinary(report, 1000), 10);
}

TEST_F(RowGeometryTest, ZeroHeightRowOfALineIsNotTheRowAtY) {
    // Rows 2 and 3 share a line; row 2 has no height.
    G(3)->y = G(2)->y;
    G(2)->height = 0;
    EXPECT_EQ(FindRowAtY(report, G(2)->y + 5), 3);
    int32_t bound = 0, positive = 0;
    FindRowLineBounds(report, G(2)->y, 2, 9, &bound, &positive);
    EXPECT_EQ(bound, 3);
    EXPECT_EQ(positive, 3);
    FindRowLineBounds(report, G(2)->y, 3, 0, &bound, &positive);
    EXPECT_EQ(bound, 2);
    EXPECT_EQ(positive, 3);
    RowPlacement p{};
    EXPECT_EQ(GetRowPlacement(report, 3, &p), G(3)->y);
    EXPECT_EQ(p.lineFirst, 2);
    EXPECT_EQ(p.lineLast, 3);
    EXPECT_EQ(p.firstPositive, 3);
    EXPECT_EQ(GetRowPlacement(report, 10, &p), -1);
}

TEST_F(RowGeometryTest, RowRectanglesAndClamping) {
    UpdateVisibleRowRange(report);
    RECT r{};
    ASSERT_EQ(GetRowRect(report, &r, 2), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.top, base + 40);
    EXPECT_EQ(r.bottom, base + 60);
    EXPECT_EQ(GetRowRect(report, &r, 5), 1);  // just after the visible range
    EXPECT_EQ(GetRowRect(report, &r, 6), 0);
    EXPECT_EQ(GetRowRect(report, &r, -1), 0);
    G(4)->y = 100000;
    ASSERT_EQ(GetRowRect(report, &r, 4), 1);
    EXPECT_EQ(r.top, 32767);
    EXPECT_EQ(r.bottom, 32767);
    G(3)->y = -100000;
    ASSERT_EQ(GetRowRect(report, &r, 3), 1);
    EXPECT_EQ(r.top, -32767);
}

TEST_F(RowGeometryTest, RowsAcrossAnswerForTheirLine) {
    report->presentationStyle = lxStyleLabel;
    report->labelColumns = 3;
    table->firstVisibleRow = 3;
    table->lastVisibleRow = 3;
    RECT r{};
    EXPECT_EQ(GetRowRect(report, &r, 4), 1);  // its line starts with row 3
    EXPECT_EQ(GetRowRect(report, &r, 6), 1);  // the line after the last visible one
    EXPECT_EQ(GetRowRect(report, &r, 9), 0);
    EXPECT_EQ(GetRowRect(report, &r, 2), 0);
}

TEST_F(RowGeometryTest, ItemRectangles) {
    UpdateVisibleRowRange(report);
    RECT r{};
    ASSERT_EQ(GetObjectRectInRow(report, &r, 1, table->columns[1].object, false), 1);
    int32_t left = ObjectXToWindow(report, false, 10, false);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.right, left + 40);
    EXPECT_EQ(r.top, base + 22);
    EXPECT_EQ(r.bottom, base + 38);
    // A zero-height item still gets a place for the editor.
    int nameTab = -1;
    for (int i = 0; i < table->tabObjectCount; ++i) {
        if (table->tabObjects[i] == table->columns[2].object) nameTab = i;
    }
    ASSERT_GE(nameTab, 0);
    ASSERT_EQ(GetItemScreenRect(report, &r, 1, nameTab, true), 1);
    EXPECT_EQ(r.bottom - r.top, 2);
    EXPECT_EQ(GetItemScreenRect(report, &r, 8, nameTab, true), 0);  // not visible
}

TEST_F(RowGeometryTest, HitTests) {
    UpdateVisibleRowRange(report);
    int32_t x = ObjectXToWindow(report, false, 20, false);
    int32_t row = -1;
    int tab = -1;
    ASSERT_EQ(HitTestItem(report, x, base + 45, &row, &tab), 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(table->tabObjects[tab], table->columns[1].object);
    // Any object of the row answers the click test, with its 1-based row.
    int32_t textX = ObjectXToWindow(report, false, 210, false);
    GobDefinition* hit = HitTestRowAndObject(report, textX, base + 65);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, gobText);
    EXPECT_EQ(report->clickedRow, 4);
    EXPECT_EQ(HitTestRowAndObject(report, textX, base + 1000), nullptr);
    EXPECT_EQ(report->clickedRow, 0);
    EXPECT_EQ(report->clickedObject, nullptr);
}

// Columns inside a card's rounded rectangle and a group box, the second
// listed first in tab order and overlapping the first, and a text.
constexpr const char16_t* kDrawnOverSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=40)\n"
    u"table(column=(type=long name=id dbname=\"g.id\")\n"
    u" column=(type=char(10) name=name dbname=\"g.name\")\n"
    u" retrieve=\"SELECT id, name FROM g ORDER BY id\")\n"
    u"roundrectangle(band=detail x=\"0\" y=\"0\" height=\"40\" width=\"400\" name=card)\n"
    u"groupbox(band=detail x=\"5\" y=\"1\" height=\"38\" width=\"300\" text=\"\" name=box)\n"
    u"column(band=detail id=1 x=\"10\" y=\"5\" height=\"16\" width=\"100\" tabsequence=20 name=id_c)\n"
    u"column(band=detail id=2 x=\"60\" y=\"5\" height=\"16\" width=\"100\" tabsequence=10 name=name_c)\n"
    u"text(band=detail x=\"170\" y=\"22\" height=\"16\" width=\"50\" text=\"t\" name=label_t)\n";

class DrawnOverTest : public RowGeometryTest {
protected:
    DrawnOverTest() { source_ = kDrawnOverSource; }
};

// A click finds the item that can take the focus, the first in tab order;
// elsewhere the objects in band order, drawings after all others.
TEST_F(DrawnOverTest, ItemsUnderDrawingsTakeTheClickInTabOrder) {
    UpdateVisibleRowRange(report);
    struct Case {
        int x, y;  // report pixels within row 1
        const char* object;
    } cases[] = {
        {20, 10, "id_c"},     // inside the card and the group box
        {80, 10, "name_c"},   // where the two columns overlap: the first in tab order
        {190, 30, "label_t"},
        {350, 10, "card"},    // nothing but the card
    };
    for (const Case& c : cases) {
        GobDefinition* hit = HitTestRowAndObject(report, ObjectXToWindow(report, false, c.x, false), base + 40 + c.y);
        ASSERT_NE(hit, nullptr) << c.object;
        EXPECT_EQ(text16::ToUtf8(hit->name), c.object);
        EXPECT_EQ(report->clickedRow, 2) << c.object;
    }
}

TEST_F(RowGeometryTest, ProtectedItemIsHitOnlyAsTheCurrentItem) {
    UpdateVisibleRowRange(report);
    // Give the protected column a height so that it can be clicked.
    auto* name = static_cast<ColumnDefinition*>(table->columns[2].object);
    name->height = static_cast<ColumnDefinition*>(table->columns[1].object)->height;
    int32_t x = ObjectXToWindow(report, false, 70, false);
    int32_t row = -1;
    int tab = -1;
    table->currentRow = 0;
    table->currentColumn = 1;
    EXPECT_EQ(HitTestItem(report, x, base + 25, &row, &tab), 0);
    table->currentRow = 1;
    table->currentColumn = 2;
    ASSERT_EQ(HitTestItem(report, x, base + 25, &row, &tab), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(table->currentRow, 1);  // the evaluation left the current row as it was
}

// Label cells: a row's place among the labels from the first visible row,
// across first or down first, and the click that finds a row by its cell.
TEST_F(RowGeometryTest, LabelCellsAcrossOrDownFirst) {
    UpdateVisibleRowRange(report);
    report->presentationStyle = lxStyleLabel;
    report->labelWidth = 100;
    report->labelHeight = 30;
    report->labelColumnSpacing = 10;
    report->labelRowSpacing = 5;
    report->labelColumns = 3;
    report->labelRows = 2;
    struct Case {
        int16_t downFirst;
        int32_t row, x, y;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 2, 220, 0}, {0, 4, 110, 35}, {1, 1, 0, 35}, {1, 2, 110, 0}, {1, 3, 110, 35},
    };
    for (const Case& c : cases) {
        report->labelTopDown = c.downFirst;
        RECT r{};
        ASSERT_EQ(GetLabelCellRect(report, &r, c.row), 1) << c.row;
        EXPECT_EQ(r.left, ObjectXToWindow(report, false, c.x, false)) << c.downFirst << " row " << c.row;
        EXPECT_EQ(r.top, base + c.y) << c.downFirst << " row " << c.row;
        EXPECT_EQ(r.right - r.left, 100);
        EXPECT_EQ(r.bottom - r.top, 30);
    }
    RECT r{};
    EXPECT_EQ(GetLabelCellRect(report, &r, 10), 0);
    EXPECT_EQ(GetLabelCellRect(report, &r, -1), 0);
    report->labelTopDown = 0;
    HitTestRowAndObject(report, ObjectXToWindow(report, false, 115, false), base + 40);
    EXPECT_EQ(report->clickedRow, 5);  // row 4: second label of the second line
    HitTestRowAndObject(report, ObjectXToWindow(report, false, 105, false), base + 40);
    EXPECT_EQ(report->clickedRow, 0);  // between two labels
}

TEST_F(RowGeometryTest, BandObjectRectangles) {
    GobDefinition* label = report->detailBand->firstGob;
    while (label != nullptr && label->kind != gobText) label = label->next;
    ASSERT_NE(label, nullptr);
    RECT r{};
    GetBandObjectRect(report, label, &r);
    EXPECT_EQ(r.left, ObjectXToWindow(report, false, 200, false));
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.top, base + 2);
    EXPECT_EQ(r.bottom - r.top, 16);
    label->flags |= gobFlagSizeToDisplay;
    GetBandObjectRect(report, label, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 100);
}

}  // namespace
