// Nested reports in layout: an auto-sizing report object is as tall as its
// child for the row (headers, rows, footer), so the child's footer trails
// the last row; a fixed object keeps the footer at its bottom; the parent's
// rows grow with their children.
#include "styles/nested_fixture.h"

#include "paint/band_regions.h"
#include "paint/nested_paint.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"

namespace {

class NestedPaintTest : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        Fill(7);
    }
};

// The child's band heights (kStaffChild): header 20 (and one pixel), rows
// of 18, footer 14.
int32_t ChildHeightFor(int rows) {
    return 21 + rows * 18 + 14;
}

TEST_F(NestedPaintTest, AnAutoSizedObjectIsAsTallAsItsChildAndTheFooterTrailsTheRows) {
    LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    ReportGobDefinition* object = FirstReportObject(parent);
    LXRegion(parent).Layout(800, 2000);
    for (int32_t row = 0; row < 7; ++row) {
        int employees = (row + 1) % 4;
        EXPECT_EQ(ObjectHeight(parent, object, nullptr, row, true), ChildHeightFor(employees)) << row;
    }
    // The parent's rows make room: the row holds the object below its text.
    ComputeRowLayout(parent, true);
    RowGeometry* g = RowGeometryOf(parent->tableData->primaryBuffer->Row(2), 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->height, 20 + ChildHeightFor(3));

    struct Case {
        int32_t row;
        int32_t objectHeight;  // 0: the auto size
        int32_t footerTop;     // relative to the object's top
    };
    const Case cases[] = {
        {2, 0, 21 + 3 * 18},     // three rows: the footer right below them
        {3, 0, 21},              // no rows: right below the header
        {2, 300, 300 - 14},      // a fixed object: at its bottom
    };
    for (const Case& c : cases) {
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, 0, c.row, object->band, object);
        ASSERT_NE(child, nullptr);
        int32_t height = c.objectHeight > 0 ? c.objectHeight : ChildHeightFor((c.row + 1) % 4);
        RECT rc{10, 100, 310, 100 + height};
        PlaceNestedChild(parent, child, rc);
        EXPECT_EQ(child->footerBand->windowTop, 100 + c.footerTop) << c.row << " " << c.objectHeight;
        EXPECT_EQ(child->footerBand->windowBottom, rc.bottom);
        EXPECT_EQ(child->headerBands->windowTop, 100);
        EXPECT_EQ(child->detailBand->windowTop, 121);
        EXPECT_EQ(child->headerBands->windowLeft, 10);
    }
}

}  // namespace
