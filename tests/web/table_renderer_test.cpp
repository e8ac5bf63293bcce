// The table grid over real reports: the example employee list and the
// grouped salary report retrieved from the sample database (pixel units)
// collected at 8 units per inch, their columns and band grids; a report in thousandths of an inch read at the
// grid's resolution; the column range; bands that get no rows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/instance.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "host/render_pages.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "paint/sample_database.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi_config.h"
#include "xml/xml_test_support.h"
#include "web/table_renderer.h"

namespace {

TableCell* CellOf(const GobDefinition* o) {
    auto* rt = static_cast<GobRuntime*>(o->runtime);
    return rt != nullptr ? static_cast<TableCell*>(rt->tableCell) : nullptr;
}

GobDefinition* Named(BandDefinition* band, const char16_t* name) {
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next)
        if (o->name != nullptr && std::u16string_view(o->name) == name) return o;
    return nullptr;
}

// Every cell of the band appears once as a top-left slot (or was erased by
// a later one), spans match its rows and columns, and no slot is covered twice.
void CheckGrid(const LXSGMLTableRegion& region, const std::vector<TableCell*>& cells) {
    std::set<uintptr_t> seen;
    for (int32_t r = 0; r < region.GridRows(); ++r) {
        for (int32_t k = 0; k < region.GridColumns(); ++k) {
            uintptr_t s = region.Slot(r, k);
            if (s == 0 || s == kGridColSpan || s == kGridRowSpan || s == kGridEmptyRow) continue;
            auto* c = reinterpret_cast<TableCell*>(s);
            EXPECT_TRUE(seen.insert(s).second);
            EXPECT_EQ(c->firstRow, r);
            EXPECT_EQ(c->firstColumn, k);
            for (int32_t rr = c->firstRow; rr < c->endRow; ++rr)
                for (int32_t kk = c->firstColumn; kk < c->endColumn; ++kk)
                    if (rr != r || kk != k) {
                        EXPECT_EQ(region.Slot(rr, kk), rr == r ? kGridColSpan : kGridRowSpan) << rr << "," << kk;
                    }
        }
        EXPECT_NE(region.Slot(r, 0), 0u) << "row " << r;
    }
    EXPECT_EQ(seen.size(), cells.size());
}

// A band region that writes nothing: the grid is what is looked at.
class GridRegion final : public LXSGMLTableRegion {
public:
    using LXSGMLTableRegion::LXSGMLTableRegion;
    void Render(int32_t, int, int32_t) override {}
};

class SampleTableGrid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = BuildSampleDatabase("lv-web-grid"); }
    static void TearDownTestSuite() { RemoveSampleDatabase(dir_); }
    static std::string dir_;
};
std::string SampleTableGrid::dir_;

int CheckEmployeeList(LXInstance* in, void*, char* message, size_t capacity) {
    const int16_t ppi[4] = {in->pixelsPerInchX, in->screenPixelsPerInchX, in->pixelsPerInchY,
                            in->screenPixelsPerInchY};
    {
        LXSGMLTableRenderer renderer(-1, -1, 8, 8, 1);
        renderer.SetReport(in);
        EXPECT_DOUBLE_EQ(renderer.PixelFactorX(), 8 / 96.0);  // no window: 96 per inch
        renderer.CollectObjectsAtScale();
        const int16_t after[4] = {in->pixelsPerInchX, in->screenPixelsPerInchX, in->pixelsPerInchY,
                                  in->screenPixelsPerInchY};
        EXPECT_TRUE(std::equal(ppi, ppi + 4, after));

        // Pixels scaled by 8/96, truncated: t_name x=56 y=32 width=180 height=16.
        TableCell* name = CellOf(Named(in->headerBands, u"t_name"));
        EXPECT_NE(name, nullptr);
        if (name == nullptr) return 1;
        EXPECT_EQ(name->left, 4);
        EXPECT_EQ(name->top, 2);
        EXPECT_EQ(name->right, 19);
        EXPECT_EQ(name->bottom, 4);
        EXPECT_EQ(name->active, 1);
        // Every text, column and compute object is a cell linked to it.
        size_t objects = 0;
        for (size_t i = 0; i < renderer.Cells().Count(); ++i) {
            TableCell& c = renderer.Cells().At(i);
            EXPECT_EQ(CellOf(c.object), &c);
            EXPECT_LT(c.left, c.right);
            EXPECT_LT(c.top, c.bottom);
        }
        for (BandDefinition* b : {in->headerBands, in->detailBand, in->summaryBand, in->footerBand})
            for (GobDefinition* o = b->firstGob; o != nullptr; o = o->next, ++objects)
                EXPECT_NE(CellOf(o), nullptr) << o->kind;
        EXPECT_EQ(renderer.Cells().Count(), objects);

        renderer.BuildColumns();
        EXPECT_GT(renderer.ColumnCount(), 3);
        int32_t previous = 0, width = 0;
        for (int16_t k = 0; k < renderer.ColumnCount(); ++k) {
            TableColumn& col = renderer.Columns().At(size_t(k));
            EXPECT_EQ(col.left, previous);
            EXPECT_GT(col.right, col.left);
            // A column is as wide as its objects' edges were apart before
            // they were snapped to the grid: within a grid unit of its
            // snapped width; the table as wide as its columns.
            EXPECT_NEAR(col.width, (col.right - col.left) * 11, 11);
            width += col.width;
            previous = col.right;
        }
        EXPECT_EQ(renderer.TableWidth(), width);
        for (size_t i = 0; i < renderer.Cells().Count(); ++i) {
            TableCell& c = renderer.Cells().At(i);
            EXPECT_LT(c.firstColumn, c.endColumn);
            EXPECT_LE(c.endColumn, renderer.ColumnCount());
        }

        // The detail band: its objects at y=3 height 16 are one grid row.
        GridRegion detail(in, in->detailBand, renderer.ColumnCount(), -1, -1, 1);
        detail.Prepare();
        EXPECT_EQ(detail.RowCount(), 1);
        std::vector<TableCell*> detailCells;
        for (GobDefinition* o = in->detailBand->firstGob; o != nullptr; o = o->next) detailCells.push_back(CellOf(o));
        CheckGrid(detail, detailCells);
        GridRegion header(in, in->headerBands, renderer.ColumnCount(), -1, -1, 1);
        header.Prepare();
        std::vector<TableCell*> headerCells;
        for (GobDefinition* o = in->headerBands->firstGob; o != nullptr; o = o->next) headerCells.push_back(CellOf(o));
        CheckGrid(header, headerCells);
        EXPECT_EQ(header.RowCount(), 2);  // the title on rows 0-2, the column names on 2-4
    }
    // The renderer gone, no object points at its cells.
    for (GobDefinition* o = in->detailBand->firstGob; o != nullptr; o = o->next) EXPECT_EQ(CellOf(o), nullptr);

    // A column range: only column objects 4 to 6 of the detail band.
    LXSGMLTableRenderer range(4, 6, 8, 8, 0);
    range.SetReport(in);
    range.CollectObjectsAtScale();
    for (GobDefinition* o = in->detailBand->firstGob; o != nullptr; o = o->next) {
        if (o->kind != gobColumn) continue;
        int16_t id = static_cast<ColumnDefinition*>(o)->column;
        EXPECT_EQ(CellOf(o) != nullptr, id >= 4 && id <= 6) << id;
    }
    if (::testing::Test::HasFailure()) std::snprintf(message, capacity, "grid checks failed");
    return 0;
}

TEST_F(SampleTableGrid, EmployeeListBecomesColumnsAndBandGrids) {
    std::string source = ReadProjectFile("examples/employee_list.lxs");
    ASSERT_FALSE(source.empty());
    std::string database = "sqlite:" + dir_ + "/sample.db";
    char message[512] = {};
    int rc = RunRetrievedReport(source.data(), source.size(), database.c_str(), nullptr, nullptr, 0,
                                CheckEmployeeList, nullptr, message, sizeof message);
    EXPECT_EQ(rc, 0) << message;
}

// Every band of a grouped report with a graph: texts, columns and computes
// are cells, the graph is not; each band's grid holds its cells.
int CheckGroupedReport(LXInstance* in, void*, char* message, size_t capacity) {
    LXSGMLTableRenderer renderer(-1, -1, 8, 8, 1);
    renderer.SetReport(in);
    renderer.CollectObjectsAtScale();
    renderer.BuildColumns();
    std::vector<BandDefinition*> bands{in->headerBands, in->detailBand, in->summaryBand, in->footerBand};
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        bands.push_back(g->header);
        bands.push_back(g->trailer);
    }
    EXPECT_GT(bands.size(), 4u);
    int graphs = 0;
    for (BandDefinition* band : bands) {
        if (band == nullptr) continue;
        std::vector<TableCell*> cells;
        for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
            bool cell = o->kind == gobText || o->kind == gobColumn || o->kind == gobCompute;
            EXPECT_EQ(CellOf(o) != nullptr, cell) << o->kind;
            if (cell) cells.push_back(CellOf(o));
            graphs += o->kind == gobGraph;
        }
        GridRegion region(in, band, renderer.ColumnCount(), -1, -1, 1);
        region.Prepare();
        if (band->height > 1 && !cells.empty()) {
            EXPECT_GT(region.RowCount(), 0);
            CheckGrid(region, cells);
        }
    }
    EXPECT_EQ(graphs, 1);
    if (::testing::Test::HasFailure()) std::snprintf(message, capacity, "grid checks failed");
    return 0;
}

TEST_F(SampleTableGrid, GroupedReportBandsBecomeGrids) {
    std::string source = ReadProjectFile("examples/salary_by_department.lxs");
    ASSERT_FALSE(source.empty());
    std::string database = "sqlite:" + dir_ + "/sample.db";
    char message[512] = {};
    int rc = RunRetrievedReport(source.data(), source.size(), database.c_str(), nullptr, nullptr, 0,
                                CheckGroupedReport, nullptr, message, sizeof message);
    EXPECT_EQ(rc, 0) << message;
}

struct Compiled : xml_test::Report {
    explicit Compiled(const std::string& body)
        : xml_test::Report("release 10;\nlorvantine(units=2 processing=0)\n" + body) {}
};

TEST(TableGridReport, PositionsReadInGridUnitsAndLowBandsGetNoRows) {
    // Thousandths of an inch at 8 by 6 units per inch; a line is no cell; a
    // zero-width text gets one unit; the summary of height 1 gets no rows.
    Compiled r("header(height=1000)\ndetail(height=500)\nsummary(height=1)\nfooter(height=0)\n"
               "table(column=(type=long name=id dbname=\"t.id\"))\n"
               "text(band=header text=\"A\" x=\"1000\" y=\"500\" height=\"500\" width=\"2000\" name=a)\n"
               "text(band=header text=\"Z\" x=\"4000\" y=\"0\" height=\"500\" width=\"0\" name=z)\n"
               "line(band=header x1=\"0\" y1=\"0\" x2=\"1000\" y2=\"0\" name=l)\n"
               "column(band=detail id=1 x=\"0\" y=\"0\" height=\"500\" width=\"1000\" name=id)\n"
               "text(band=summary text=\"S\" x=\"0\" y=\"0\" height=\"1\" width=\"1000\" name=s)\n");
    LXInstance* in = r.instance;
    ASSERT_NE(in, nullptr);
    LXSGMLTableRenderer renderer(-1, -1, 8, 6, 1);
    renderer.SetReport(in);
    renderer.CollectObjectsAtScale();
    TableCell* a = CellOf(Named(in->headerBands, u"a"));
    TableCell* z = CellOf(Named(in->headerBands, u"z"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(CellOf(Named(in->headerBands, u"l")), nullptr);
    EXPECT_EQ(a->left, 8);
    EXPECT_EQ(a->top, 3);
    EXPECT_EQ(a->right, 24);
    EXPECT_EQ(a->bottom, 6);
    EXPECT_EQ(z->left, 32);
    EXPECT_EQ(z->right, 33);
    renderer.BuildColumns();
    // Edges 0 | 8 | 24 | 32 | 33: the detail column 0-8, then a, a gap, z.
    ASSERT_EQ(renderer.ColumnCount(), 4);
    EXPECT_EQ(a->firstColumn, 1);
    EXPECT_EQ(a->endColumn, 2);
    EXPECT_EQ(z->firstColumn, 3);
    EXPECT_EQ(renderer.TableWidth(), 33 * 11);

    GridRegion header(in, in->headerBands, renderer.ColumnCount(), -1, -1, 1);
    header.Prepare();
    EXPECT_EQ(header.RowCount(), 2);  // 0-3 (z), 3-6 (a)
    EXPECT_EQ(header.Slot(0, 0), kGridEmptyRow);
    EXPECT_EQ(header.Slot(1, 1), reinterpret_cast<uintptr_t>(a));
    EXPECT_EQ(header.Slot(0, 3), reinterpret_cast<uintptr_t>(z));
    for (BandDefinition* low : {in->summaryBand, in->footerBand}) {
        GridRegion region(in, low, renderer.ColumnCount(), -1, -1, 1);
        region.Prepare();
        EXPECT_EQ(region.RowCount(), 0);
        EXPECT_EQ(region.GridRows(), 0);
    }
}

TEST(TableGridReport, PixelReportWithAWindowScalesByTheScreensResolution) {
    Compiled r("detail(height=500)\ntable(column=(type=long name=id dbname=\"t.id\"))\n");
    LXInstance* in = r.instance;
    ASSERT_NE(in, nullptr);
    const ScreenConfig screen = lvGdiScreen();
    ScreenConfig wide = screen;
    wide.dpi = 120;
    lvGdiSetScreen(wide);
    struct Case {
        int16_t units;
        bool window;
        double factor;
    };
    for (const Case& c : {Case{1, true, 8 / 120.0}, Case{1, false, 8 / 96.0}, Case{2, true, 8 / 96.0}}) {
        in->units = c.units;
        in->window = c.window ? reinterpret_cast<HWND>(in) : nullptr;  // only its presence is read
        LXSGMLTableRenderer renderer(-1, -1, 8, 8, 0);
        renderer.SetReport(in);
        EXPECT_DOUBLE_EQ(renderer.PixelFactorX(), c.factor) << c.units << c.window;
        EXPECT_DOUBLE_EQ(renderer.PixelFactorY(), c.factor) << c.units << c.window;
    }
    in->window = nullptr;
    in->units = 2;
    lvGdiSetScreen(screen);
}

}  // namespace
