// The label style: where each label of a block lies, the copies of the
// detail objects (positions, data rows, visibility, cutting at the label's
// edge), the source text written back and a rebuild after a Modify.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/units.h"
#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "definition/lorvantine.h"
#include "definition/report_syntax.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/blob_objects.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/graph.h"
#include "objects/line.h"
#include "objects/ole_gob.h"
#include "objects/text.h"
#include "platform/com/storage.h"
#include "platform/shr/pool.h"
#include "paint/band_regions.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_layout.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/paint.h"
#include "styles/label_layout.h"

namespace {

// Seven rows on blocks of columns x rows labels of 100 x 50 (gaps 10 and
// 5): a column, a computed field, a text, a line, a text wider than the
// label and one lying right of it.
std::u16string LabelReport(int columns, int rows, bool topDown) {
    std::string s = "release 10;\nlorvantine(units=1 processing=2 label.width=100 label.height=50 label.rows=" +
                    std::to_string(rows) + " label.rows.spacing=5 label.columns=" + std::to_string(columns) +
                    " label.columns.spacing=10 label.topdown=" + (topDown ? "yes" : "no") +
                    " label.shape=rectangle)\n"
                    "header(height=30)\ndetail(height=50)\nsummary(height=20)\nfooter(height=20)\n"
                    "table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=n dbname=\"t.n\"))\n"
                    "column(band=detail id=1 x=\"2\" y=\"2\" width=\"80\" height=\"16\" name=a)\n"
                    "compute(band=detail name=c expression=\"n * 10\" x=\"2\" y=\"20\" width=\"40\" height=\"16\")\n"
                    "text(band=detail name=t text=\"To:\" x=\"50\" y=\"20\" width=\"30\" height=\"16\" "
                    "visible=\"1\tif(n > 3, 1, 0)\")\n"
                    "line(band=detail name=l x1=\"0\" y1=\"40\" x2=\"150\" y2=\"40\")\n"
                    "text(band=detail name=wide text=\"wide\" x=\"60\" y=\"2\" width=\"90\" height=\"16\")\n"
                    "text(band=detail name=away text=\"away\" x=\"120\" y=\"2\" width=\"20\" height=\"16\")\n"
                    "data(\"r1\", 1, \"r2\", 2, \"r3\", 3, \"r4\", 4, \"r5\", 5, \"r6\", 6, \"r7\", 7)\n";
    return text16::FromUtf8(s);
}

class LabelLayoutTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (in_ != nullptr) DestroyRuntime(in_);
    }
    void Open(int columns, int rows, bool topDown = false) {
        char16_t error[256] = {};
        in_ = lxCompile(LabelReport(columns, rows, topDown).c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        ASSERT_NE(RunWindowlessSetup(in_), 0);
    }
    // The copies of the named source, in slot order.
    std::vector<GobDefinition*> Copies(const char* name) {
        std::vector<GobDefinition*> out;
        for (GobDefinition* r = in_->detailBand->firstGob; r != nullptr; r = r->next)
            if ((r->flags & gobFlagLabelCopy) != 0 && r->name != nullptr && text16::ToUtf8(r->name) == name)
                out.push_back(r);
        return out;
    }
    GobDefinition* Source(const char* name) {
        for (GobDefinition* r = in_->detailBand->firstGob; r != nullptr; r = r->next)
            if ((r->flags & gobFlagLabelCopy) == 0 && r->name != nullptr && text16::ToUtf8(r->name) == name)
                return r;
        return nullptr;
    }
    // Whether an object shows in the block that starts at row.
    bool Shown(GobDefinition* object, int32_t row) {
        if (object->visible == nullptr) return true;
        int32_t offset = object->kind == gobColumn ? static_cast<ColumnDefinition*>(object)->rowInDetail : 0;
        in_->tableData->currentRow = row + offset;
        return EvalAttrLong(in_, object->visible) != 0;
    }
    LXInstance* in_ = nullptr;
};

}  // namespace

// The label slot table: column and row of a slot, across first or down
// first, and its origin.
TEST(LabelSlotTest, SlotTable) {
    LXInstance in{};
    in.labelWidth = 100;
    in.labelHeight = 50;
    in.labelColumnSpacing = 10;
    in.labelRowSpacing = 5;
    struct Case {
        int columns, rows, topDown, slot;
        int column, row, x, y;
    } cases[] = {
        {3, 2, 0, 0, 0, 0, 0, 0},     {3, 2, 0, 2, 2, 0, 220, 0},  {3, 2, 0, 3, 0, 1, 0, 55},
        {3, 2, 0, 4, 1, 1, 110, 55},  {3, 2, 1, 4, 2, 0, 220, 0},  {3, 2, 1, 1, 0, 1, 0, 55},
        {3, 2, 1, 5, 2, 1, 220, 55},  {1, 4, 0, 3, 0, 3, 0, 165},  {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + (c.topDown ? " down" : " across") +
                     " slot " + std::to_string(c.slot));
        in.labelColumns = int16_t(c.columns);
        in.labelRows = int16_t(c.rows);
        in.labelTopDown = int16_t(c.topDown);
        LabelSlot place = LabelSlotPlace(&in, c.slot);
        EXPECT_EQ(place.column, c.column);
        EXPECT_EQ(place.row, c.row);
        EXPECT_EQ(place.x, c.x);
        EXPECT_EQ(place.y, c.y);
    }
    in.labelColumns = 0;
    in.labelRows = 5;
    EXPECT_EQ(LabelsPerBlock(&in), 1);
    in.labelColumns = 3;
    in.labelRows = 2;
    EXPECT_EQ(LabelsPerBlock(&in), 6);
}

TEST_F(LabelLayoutTest, BlockOfCopiesPerDetail) {
    Open(3, 2);
    EXPECT_EQ(in_->rowsPerDetail, 6);
    EXPECT_EQ(in_->detailBand->height, 2 * (50 + 5));
    EXPECT_EQ(in_->headerBands->height, 0);
    EXPECT_EQ(in_->summaryBand->height, 0);
    EXPECT_TRUE(in_->Flag2(lxFlag2PrintPreview));
    for (const char* name : {"a", "c", "t", "l", "wide", "away"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Copies(name).size(), 6u);
        ASSERT_NE(Source(name), nullptr);
        EXPECT_FALSE(Shown(Source(name), 0));
    }
    // Slot 4 is the second label of the second line: 110 across, 55 down.
    auto* a4 = static_cast<ColumnDefinition*>(Copies("a")[4]);
    EXPECT_EQ(a4->rowInDetail, 4);
    EXPECT_EQ(a4->x->longConstant, 112);
    EXPECT_EQ(a4->y->longConstant, 57);
    EXPECT_EQ(text16::ToUtf8(a4->x->text), "112");
    // The line is cut at the label's right edge plus one unit.
    auto* l1 = static_cast<LineDefinition*>(Copies("l")[1]);
    EXPECT_EQ(l1->x1->longConstant, 110);
    EXPECT_EQ(l1->x2->longConstant, 211);
    EXPECT_EQ(l1->y1->longConstant, 40);
    // A text wider than the label ends one unit past its edge; one lying
    // right of the label is never shown.
    auto* wide = static_cast<TextDefinition*>(Copies("wide")[0]);
    EXPECT_EQ(wide->width->longConstant, 41);
    for (GobDefinition* away : Copies("away")) EXPECT_FALSE(Shown(away, 0));
}

// Seven rows on blocks of six: the second block shows one label.
TEST_F(LabelLayoutTest, SlotsPastTheLastRowAreHidden) {
    Open(3, 2);
    std::vector<GobDefinition*> texts = Copies("wide");
    std::vector<GobDefinition*> columns = Copies("a");
    ASSERT_EQ(texts.size(), 6u);
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(Shown(texts[s], 0));
        EXPECT_EQ(Shown(texts[s], 6), s == 0);
    }
    // A source's own visible value goes with its copies, for each copy's row.
    std::vector<GobDefinition*> to = Copies("t");
    EXPECT_FALSE(Shown(to[0], 0));  // n = 1
    EXPECT_TRUE(Shown(to[3], 0));   // n = 4
    // The computed field of slot 4 shows row 5's value (n = 5).
    in_->tableData->currentRow = 0;
    auto* c4 = static_cast<ComputeDefinition*>(Copies("c")[4]);
    EXPECT_EQ(EvalAttrLong(in_, c4->expression), 50);
    (void)columns;
}

// A column's own visible value is evaluated at the row the column shows
// (by the painter, the hit test and the renderers), so its copies keep it
// as given: each label's column shows by its own row.
TEST(LabelLayoutColumnTest, AColumnsVisibilityFollowsItsOwnRow) {
    std::string text = text16::ToUtf8(LabelReport(3, 2, false));
    const std::string column = "name=a)";
    text.replace(text.find(column), column.size(), "name=a visible=\"1\tif(n > 3, 1, 0)\")");
    char16_t error[256] = {};
    LXInstance* in = lxCompile(text16::FromUtf8(text).c_str(), error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(in), 0);
    int slot = 0;
    for (GobDefinition* r = in->detailBand->firstGob; r != nullptr; r = r->next) {
        if (r->kind != gobColumn || (r->flags & gobFlagLabelCopy) == 0) continue;
        auto* copy = static_cast<ColumnDefinition*>(r);
        ASSERT_NE(copy->visible, nullptr);
        EXPECT_EQ(copy->rowInDetail, slot);
        in->tableData->currentRow = copy->rowInDetail;  // the block of the first row
        EXPECT_EQ(EvalAttrLong(in, copy->visible), slot + 1 > 3 ? 1 : 0) << slot;
        ++slot;
    }
    EXPECT_EQ(slot, 6);
    DestroyRuntime(in);
}

TEST_F(LabelLayoutTest, TopDownFillsColumnsFirst) {
    Open(3, 2, true);
    auto* a4 = static_cast<ColumnDefinition*>(Copies("a")[4]);
    EXPECT_EQ(a4->x->longConstant, 222);
    EXPECT_EQ(a4->y->longConstant, 2);
}

TEST_F(LabelLayoutTest, NoColumnsOrRowsIsOneLabel) {
    Open(0, 0);
    EXPECT_EQ(in_->rowsPerDetail, 1);
    EXPECT_EQ(Copies("a").size(), 1u);
}

// The source written back holds the objects as given, without copies.
TEST_F(LabelLayoutTest, WrittenSourceHoldsOnlyTheSources) {
    Open(3, 2);
    std::string written = text16::ToUtf8(WriteReportSyntax(in_));
    size_t first = written.find("name=wide");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(written.find("name=wide", first + 1), std::string::npos) << written;
    EXPECT_NE(written.find("if(n > 3, 1, 0)"), std::string::npos) << written;
    char16_t* visible = DescribeInstance(in_, u"t.visible");
    ASSERT_NE(visible, nullptr);
    EXPECT_NE(text16::ToUtf8(visible).find("if(n > 3"), std::string::npos) << text16::ToUtf8(visible);
    shPoolFree(in_->pool, visible);
    // Still hidden for the painter.
    EXPECT_FALSE(Shown(Source("wide"), 0));
}

// A Modify of the label layout builds the copies again: exactly n of each.
TEST_F(LabelLayoutTest, ModifyRebuildsTheCopies) {
    Open(3, 2);
    char16_t* error = ModifyInstance(in_, u"lorvantine.label.columns=2 wide.x=70");
    EXPECT_EQ(error, nullptr) << (error != nullptr ? text16::ToUtf8(error) : "");
    EXPECT_EQ(in_->rowsPerDetail, 4);
    for (const char* name : {"a", "c", "t", "l", "wide", "away"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Copies(name).size(), 4u);
    }
    EXPECT_EQ(static_cast<TextDefinition*>(Copies("wide")[0])->x->longConstant, 70);
    EXPECT_FALSE(Shown(Source("wide"), 0));
    EXPECT_TRUE(Shown(Copies("wide")[0], 0));
}

// The outlines of a block: one shape per label, in slot order, the last
// row of labels one pixel shorter; the shape by label.shape.
TEST_F(LabelLayoutTest, SheetOutlines) {
    Open(3, 2);
    struct Case {
        int16_t shape;
        const char* call;
    } cases[] = {{5, "Rectangle"}, {3, "Ellipse"}, {6, "RoundRect"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        in_->labelShape = c.shape;
        in_->labelEllipseWidth = 8;
        in_->labelEllipseHeight = 6;
        HDC dc = lvCreateRecordingDC(400, 200, false);
        LabelSheetTarget target;
        target.dc = dc;
        in_->root->DrawLabelSheet(0, reinterpret_cast<intptr_t>(&target));
        std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
        ASSERT_EQ(ops.size(), 6u);
        const int32_t top = ObjectYToWindow(in_, in_->detailBand, 0, true);
        for (size_t i = 0; i < ops.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ops[i].name, c.call);
            ASSERT_GE(ops[i].args.size(), 4u);
            int column = int(i) % 3, row = int(i) / 3;
            EXPECT_EQ(ops[i].args[0], ObjectXToWindow(in_, false, column * 110, true));
            EXPECT_EQ(ops[i].args[2] - ops[i].args[0], 101);
            EXPECT_EQ(ops[i].args[1], top + row * 55);
            EXPECT_EQ(ops[i].args[3] - ops[i].args[1], row == 1 ? 50 : 51);
            EXPECT_EQ(ops[i].brushStyle, UINT(BS_NULL));
            if (c.shape == 6) {
                ASSERT_GE(ops[i].args.size(), 6u);
                EXPECT_EQ(ops[i].args[4], 8);
                EXPECT_EQ(ops[i].args[5], 6);
            }
        }
        DeleteDC(dc);
    }
}

// A chart in the label: every label of the block gets a copy in its place
// with a chart of its own, built when it is drawn and freed with the copy.
TEST(LabelLayoutGraphTest, EveryLabelDrawsItsOwnChart) {
    const char16_t* source =
        u"release 10;\nlorvantine(units=1 processing=2 label.width=100 label.height=50 label.rows=2"
        u" label.rows.spacing=5 label.columns=3 label.columns.spacing=10 label.topdown=no label.shape=rectangle)\n"
        u"detail(height=50)\n"
        u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=n dbname=\"t.n\"))\n"
        u"graph(band=detail name=g x=\"2\" y=\"4\" width=\"80\" height=\"40\" category=\"a\""
        u" values=\"sum(n for graph)\")\n"
        u"data(\"r1\", 1, \"r2\", 2, \"r1\", 3)\n";
    char16_t error[256] = {};
    LXInstance* in = lxCompile(source, error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(in), 0);
    std::vector<GraphDefinition*> copies;
    GraphDefinition* graph = nullptr;
    for (GobDefinition* r = in->detailBand->firstGob; r != nullptr; r = r->next) {
        if (r->kind != gobGraph) continue;
        if ((r->flags & gobFlagLabelCopy) != 0)
            copies.push_back(static_cast<GraphDefinition*>(r));
        else
            graph = static_cast<GraphDefinition*>(r);
    }
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(copies.size(), 6u);
    // Slot 4: the second label of the second line.
    EXPECT_EQ(copies[4]->x->longConstant, 112);
    EXPECT_EQ(copies[4]->y->longConstant, 59);
    in->tableData->currentRow = 0;
    EXPECT_EQ(EvalAttrLong(in, graph->visible), 0);
    EXPECT_EQ(EvalAttrLong(in, copies[2]->visible), 1);
    EXPECT_EQ(EvalAttrLong(in, copies[3]->visible), 0);  // past the three rows
    for (GraphDefinition* copy : {copies[0], copies[1]}) {
        LXGraphGob gob(in, copy);
        EXPECT_NE(gob.BuildGraphData(40, 80, nullptr), nullptr);
        EXPECT_EQ(copy->chartCount, 1);
    }
    EXPECT_NE(copies[0]->charts, copies[1]->charts);
    EXPECT_EQ(graph->chartCount, 0);
    // A rebuild frees the copies' charts and makes new copies without.
    char16_t* failed = ModifyInstance(in, u"lorvantine.label.columns=2");
    EXPECT_EQ(failed, nullptr);
    int count = 0;
    for (GobDefinition* r = in->detailBand->firstGob; r != nullptr; r = r->next) {
        if (r->kind != gobGraph || (r->flags & gobFlagLabelCopy) == 0) continue;
        ++count;
        EXPECT_EQ(static_cast<GraphDefinition*>(r)->chartCount, 0);
    }
    EXPECT_EQ(count, 4);
    DestroyRuntime(in);
}

// Table blobs and ink pictures: every label of the block gets a copy in its
// place that draws its frame, and its border for its own label's row (the
// border grows from the fourth row on); seven rows on blocks of six.
TEST(LabelLayoutBlobTest, EveryLabelDrawsTheFrameAndBorderOfItsOwnRow) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=2 label.width=100 label.height=50 label.rows=2"
        u" label.rows.spacing=5 label.columns=3 label.columns.spacing=10 label.topdown=no label.shape=rectangle)\n"
        u"detail(height=50)\n"
        u"table(column=(type=long key=yes name=n dbname=\"t.n\") column=(type=blob name=pic dbname=\"t.pic\"))\n"
        u"tableblob(band=detail name=tb id=2 table=\"t\" keyclause=\"n = :n\" clientname=\"pic\" "
        u"oleclass=\"Paint.Picture\" x=\"2\" y=\"4\" height=\"30\" width=\"40\" border=\"0\tif(n > 3, 2, 0)\")\n"
        u"inkpic(band=detail name=ink id=2 table=\"t\" keyclause=\"n = :n\" backimage=\"''\" x=\"50\" y=\"4\" "
        u"height=\"30\" width=\"40\" border=\"0\tif(n > 3, 5, 0)\")\n";
    std::vector<InlineRowsReport::Row> rows;
    const char16_t* numbers[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
    for (const char16_t* n : numbers) rows.push_back({n});
    InlineRowsReport report(source, rows);
    LXInstance* in = report.instance;
    ASSERT_NE(in, nullptr);
    struct Kind {
        int kind;
        int32_t x;       // the source's x
        int32_t border;  // the border from the fourth row on
    } kinds[] = {{gobTableBlob, 2, 2}, {gobInkPicture, 50, 5}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        std::vector<GobDefinition*> copies;
        GobDefinition* source = nullptr;
        for (GobDefinition* r = in->detailBand->firstGob; r != nullptr; r = r->next) {
            if (r->kind != k.kind) continue;
            if ((r->flags & gobFlagLabelCopy) != 0)
                copies.push_back(r);
            else
                source = r;
        }
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(copies.size(), 6u);
        in->tableData->currentRow = 0;
        EXPECT_EQ(EvalAttrLong(in, source->visible), 0);
        for (int s = 0; s < 6; ++s) {
            SCOPED_TRACE(s);
            LXGob* gob = in->root->FindGob(copies[size_t(s)]);
            ASSERT_NE(gob, nullptr);
            GobAttrSlots at = gob->Slots();
            const LabelSlot place = LabelSlotPlace(in, s);
            EXPECT_EQ((*at.x)->longConstant, k.x + place.x);
            EXPECT_EQ((*at.y)->longConstant, 4 + place.y);
            AttrExpr* border = k.kind == gobTableBlob ? static_cast<TableBlobDefinition*>(copies[size_t(s)])->border
                                                      : static_cast<InkPicDefinition*>(copies[size_t(s)])->border;
            // Evaluated at the block's first row, as the painter does.
            in->tableData->currentRow = 0;
            EXPECT_EQ(EvalAttrLong(in, border), s + 1 > 3 ? k.border : 0);
            EXPECT_EQ(EvalAttrLong(in, copies[size_t(s)]->visible), 1);
            in->tableData->currentRow = 6;
            EXPECT_EQ(EvalAttrLong(in, copies[size_t(s)]->visible), s == 0 ? 1 : 0);
        }
    }
    // Painted: a frame in each label of the first block and in the one
    // label of the second, for each of the two objects.
    in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
    in->pixelsPerInchX = in->pixelsPerInchY = 96;
    LXRegion(in).Layout(400, 400);
    ComputeRowLayout(in, true);
    HDC dc = lvCreateRecordingDC(400, 400, false);
    PaintRecord paint;
    paint.dc = dc;
    LXPainter painter(in, &paint);
    in->root->Accept(&painter);
    int frames = 0;
    for (const LvDrawOp& op : lvDcRecordedOps(dc))
        if (op.name == "FrameRect" && op.args.size() >= 4 && op.args[2] - op.args[0] == 40) ++frames;
    DeleteDC(dc);
    EXPECT_EQ(frames, 2 * 7);
}

// An OLE object of the detail band is copied into every label like the
// other kinds: each copy shows its source's stored object through a site of
// its own, and a rebuild lets the old copies' sites go.
TEST(LabelLayoutOleTest, EveryLabelShowsTheStoredObjectThroughItsOwnSite) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=2 label.width=100 label.height=50 label.rows=2"
        u" label.rows.spacing=5 label.columns=3 label.columns.spacing=10 label.topdown=no label.shape=rectangle)\n"
        u"detail(height=50)\n"
        u"table(column=(type=long name=n dbname=\"t.n\"))\n"
        u"ole(band=detail name=pic x=\"2\" y=\"2\" height=\"40\" width=\"40\" binaryindex=1)\n"
        u"data(1, 2, 3, 4, 5, 6, 7)\n";
    char16_t error[256] = {};
    LXInstance* in = lxCompile(source.c_str(), error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(in), 0);
    auto objects = [&](bool copies) {
        std::vector<OleGobDefinition*> out;
        for (GobDefinition* r = in->detailBand->firstGob; r != nullptr; r = r->next)
            if (r->kind == gobOle && ((r->flags & gobFlagLabelCopy) != 0) == copies)
                out.push_back(static_cast<OleGobDefinition*>(r));
        return out;
    };
    ASSERT_EQ(objects(false).size(), 1u);
    EXPECT_EQ(objects(true).size(), 6u);
    // The source takes a stored object (an empty compound file) and the
    // copies are made again, now sharing it.
    IStorage* made = nullptr;
    ASSERT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &made)));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ComSucceeded(StgWriteBytes(made, &bytes)));
    made->Release();
    ASSERT_TRUE(SetOleObjectData(in, objects(false)[0], bytes.data(), bytes.size()));
    char16_t* failed = ModifyInstance(in, u"lorvantine.label.columns=2");
    EXPECT_EQ(failed, nullptr);
    std::vector<OleGobDefinition*> copies = objects(true);
    ASSERT_EQ(copies.size(), 4u);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<OleSite*> sites;
    for (OleGobDefinition* copy : copies) {
        EXPECT_EQ(copy->objectData, objects(false)[0]->objectData);
        EXPECT_TRUE(PaintOleGob(in, copy, 0, RECT{0, 0, 40, 40}, dc));
        ASSERT_EQ(copy->siteCount, 1);
        sites.push_back(copy->sites[0]->site);
    }
    std::sort(sites.begin(), sites.end());
    EXPECT_EQ(std::unique(sites.begin(), sites.end()), sites.end());
    failed = ModifyInstance(in, u"lorvantine.label.columns=3");
    EXPECT_EQ(failed, nullptr);
    for (OleGobDefinition* copy : objects(true)) EXPECT_EQ(copy->siteCount, 0);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyRuntime(in);
}
