// The grid column list: building (order by x, hidden columns last),
// attaching the other bands' objects to columns, arranging side by side,
// moving a column, hidden tails and the tab order.
#include <gtest/gtest.h>

#include <string>

#include "definition/band_definition.h"
#include "definition/syntax_fixture.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/text.h"
#include "platform/shr/text16.h"
#include "styles/grid_columns.h"

namespace {

std::string Column(const char* name, int id, int x, int width, const char* extra = "") {
    return "column(band=detail id=" + std::to_string(id) + " x=\"" + std::to_string(x) + "\" y=\"1\" height=\"16\" width=\"" +
           std::to_string(width) + "\" name=" + name + " " + extra + ")\n";
}

std::string Text(const char* band, const char* name, int x, int width) {
    return std::string("text(band=") + band + " text=\"" + name + "\" x=\"" + std::to_string(x) +
           "\" y=\"1\" height=\"16\" width=\"" + std::to_string(width) + "\" name=" + name + ")\n";
}

std::u16string GridReport(const std::string& objects, const char* headers = "header(height=20)\n",
                          int processing = 1) {
    std::string s = "release 10;\nlorvantine(units=1 processing=" + std::to_string(processing) + ")\n";
    s += headers;
    s += "detail(height=20) footer(height=0)\n"
         "table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\")"
         " column=(type=long name=c dbname=\"t.c\"))\n";
    s += objects;
    return text16::FromUtf8(s);
}

GobDefinition* Named(LXInstance* in, const char* name) {
    std::u16string n = text16::FromUtf8(name);
    std::vector<BandDefinition*> bands;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) bands.push_back(b);
    bands.push_back(in->detailBand);
    bands.push_back(in->footerBand);
    bands.push_back(in->summaryBand);
    for (BandDefinition* b : bands) {
        for (GobDefinition* o = b != nullptr ? b->firstGob : nullptr; o != nullptr; o = o->next) {
            if (o->name != nullptr && n == o->name) return o;
        }
    }
    return nullptr;
}

int32_t X(GobDefinition* o) {
    GridMemberSlots s = GridSlotsOf(o);
    return (*s.x)->longCurrent;
}
int32_t Width(GobDefinition* o) {
    GridMemberSlots s = GridSlotsOf(o);
    return (*s.width)->longCurrent;
}

std::string Order(const GridColumnList* list) {
    std::string s;
    for (const GridColumnEntry& e : list->entries) {
        s += text16::ToUtf8(e.column->name);
        s += "(";
        for (GobDefinition* m : e.members) {
            if (m != e.column) s += text16::ToUtf8(m->name) + " ";
        }
        s += ")";
    }
    return s;
}

// Columns a at 200, b at 10, c at 100; a header text over each.
const std::string kThreeColumns = Column("a", 1, 200, 60) + Column("b", 2, 10, 80) + Column("c", 3, 100, 50);

TEST(GridColumns, BuildSortsAttachesAndArranges) {
    Compiled report(GridReport(kThreeColumns + Text("header", "t_b", 5, 100) + Text("header", "t_c", 90, 40) +
                               Text("header", "t_far", 300, 20)));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
    GridColumnList* list = in->gridColumns;
    ASSERT_NE(nullptr, list);
    // t_b's centre is in b; t_c starts left of c with its centre in it;
    // t_far meets no column and goes to the first.
    EXPECT_EQ("b(t_b t_far )c(t_c )a()", Order(list));
    EXPECT_EQ(3, list->count);
    EXPECT_EQ(2, X(Named(in, "b")));
    EXPECT_EQ(80, Width(Named(in, "b")));
    EXPECT_EQ(84, X(Named(in, "c")));
    EXPECT_EQ(136, X(Named(in, "a")));
    EXPECT_EQ(2, X(Named(in, "t_b")));
    EXPECT_EQ(80, Width(Named(in, "t_b")));
    EXPECT_EQ(84, X(Named(in, "t_c")));
    EXPECT_EQ(50, Width(Named(in, "t_c")));
    EXPECT_EQ(196, in->reportWidth);
    // The attribute texts carry the new numbers.
    GridMemberSlots s = GridSlotsOf(Named(in, "t_c"));
    EXPECT_EQ(u"84", std::u16string((*s.x)->text));
    EXPECT_EQ(u"50", std::u16string((*s.width)->text));
    // Another build keeps the list.
    EXPECT_EQ(1, RebuildGridColumns(in, nullptr));
    EXPECT_EQ(list, in->gridColumns);
}

TEST(GridColumns, OtherStylesHaveNoList) {
    Compiled report(GridReport(kThreeColumns, "header(height=20)\n", 0));
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(0, RebuildGridColumns(report.instance, nullptr));
    EXPECT_EQ(nullptr, report.instance->gridColumns);
}

TEST(GridColumns, NoColumnsOnlyResetsTheWidth) {
    Compiled report(GridReport(Text("header", "t", 5, 100)));
    ASSERT_TRUE(report.ok()) << report.Error();
    report.instance->reportWidth = 500;
    ASSERT_EQ(1, RebuildGridColumns(report.instance, nullptr));
    EXPECT_EQ(0, report.instance->gridColumns->total());
    EXPECT_EQ(0, report.instance->reportWidth);
}

TEST(GridColumns, HiddenColumnsSortLastAndLeaveTheCount) {
    Compiled report(GridReport(Column("a", 1, 5, 60, "visible=\"0\"") + Column("b", 2, 10, 80) +
                               Column("c", 3, 100, 50) + Text("header", "t_a", 5, 30)));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
    GridColumnList* list = in->gridColumns;
    // Hidden a sorts last but still takes the title above it.
    EXPECT_EQ("b()c()a(t_a )", Order(list));
    EXPECT_EQ(3, list->total());
    EXPECT_EQ(2, list->count);
    EXPECT_EQ(1, list->LastIndex());
    EXPECT_EQ(nullptr, list->At(2));
    EXPECT_EQ(0, list->entries[2].visible);
    // Its member takes its width; the shown columns are arranged.
    EXPECT_EQ(60, Width(Named(in, "t_a")));
    EXPECT_EQ(2, X(Named(in, "b")));
    EXPECT_EQ(84, X(Named(in, "c")));
}

TEST(GridColumns, MembersOfAHiddenColumnStayHidden) {
    Compiled report(GridReport(Column("a", 1, 10, 60) + Column("b", 2, 100, 80, "visible=\"0\"") +
                               Text("header", "t_b", 150, 30)));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
    GridColumnList* list = in->gridColumns;
    ASSERT_EQ("a()b(t_b )", Order(list));
    GobDefinition* title = Named(in, "t_b");
    ASSERT_NE(nullptr, title->visible);
    EXPECT_EQ(0, title->visible->longCurrent);
    EXPECT_EQ(1, title->visible->longConstant);  // the definition still says visible
    EXPECT_EQ(0, list->VisibilityChanged(title));
    EXPECT_EQ(0, list->VisibilityChanged(Named(in, "b")));
    Named(in, "b")->visible->longConstant = 1;
    EXPECT_EQ(1, list->VisibilityChanged(Named(in, "b")));
    // The hidden tail's members take the column's width.
    EXPECT_EQ(80, Width(title));
}

TEST(GridColumns, MovingColumns) {
    Compiled report(GridReport(kThreeColumns + Text("header", "t_b", 5, 100)));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
    GridColumnList* list = in->gridColumns;
    struct Case {
        int16_t source, target;
        int moved;
        const char* order;
    } cases[] = {
        {1, 1, 0, "b(t_b )c()a()"},  // onto its own slot
        {1, 2, 0, "b(t_b )c()a()"},  // the slot just right of it
        {2, 3, 0, "b(t_b )c()a()"},  // the last column past the end
        {2, 0, 1, "a()b(t_b )c()"},
        {0, 3, 1, "b(t_b )c()a()"},
        {0, 2, 1, "c()b(t_b )a()"},
    };
    for (const Case& c : cases) {
        list->dragIndex = c.source;
        list->dropSlot = c.target;
        EXPECT_EQ(c.moved, list->MoveColumn()) << c.source << "->" << c.target;
        EXPECT_EQ(c.order, Order(list)) << c.source << "->" << c.target;
    }
    // c, b, a side by side; b's header text moved with it.
    EXPECT_EQ(2, X(Named(in, "c")));
    EXPECT_EQ(54, X(Named(in, "b")));
    EXPECT_EQ(54, X(Named(in, "t_b")));
    EXPECT_EQ(136, X(Named(in, "a")));
}

// Every kind the list arranges follows its column: shapes, lines, buttons
// and group boxes keep their place at the build and their distance from the
// column when it moves; table blobs and ink pictures take its place and
// width, as texts do.
TEST(GridColumns, EveryArrangedKindMovesWithItsColumn) {
    const std::string blobs =
        "tableblob(band=detail name=tb id=4 table=\"t\" keyclause=\"a = :a\" clientname=\"pic\" "
        "oleclass=\"Paint.Picture\" x=\"200\" y=\"1\" height=\"16\" width=\"60\")\n"
        "inkpic(band=footer name=ink id=4 table=\"t\" keyclause=\"a = :a\" backimage=\"\" x=\"205\" y=\"1\" "
        "height=\"16\" width=\"50\")\n";
    const std::string shapes =
        "line(band=header name=rule x1=\"205\" y1=\"18\" x2=\"245\" y2=\"18\")\n"
        "groupbox(band=header name=box text=\"A\" x=\"198\" y=\"0\" height=\"20\" width=\"64\")\n"
        "rectangle(band=header name=frame x=\"210\" y=\"2\" height=\"10\" width=\"20\")\n"
        "ellipse(band=header name=dot x=\"215\" y=\"2\" height=\"10\" width=\"10\")\n"
        "button(band=header name=go text=\"Go\" action=\"0\" x=\"220\" y=\"2\" height=\"16\" width=\"30\")\n";
    std::string source =
        "release 10;\nlorvantine(units=1 processing=1)\nheader(height=20)\ndetail(height=20) footer(height=20)\n"
        "table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\")"
        " column=(type=long name=c dbname=\"t.c\") column=(type=blob name=pic dbname=\"t.pic\"))\n" +
        kThreeColumns + shapes + blobs;
    Compiled report(text16::FromUtf8(source));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
    GridColumnList* list = in->gridColumns;
    // Every one of them stands over a, the last column (x 136 once built).
    EXPECT_EQ("b()c()a(rule box frame dot go tb ink )", Order(list));
    struct Place {
        const char* name;
        int built, moved;  // x after the build, after a moved first
    };
    const Place places[] = {
        // The shapes stay where the definition put them, then keep their
        // distance from a (at 136, then at 2).
        {"rule", 205, 71}, {"box", 198, 64}, {"frame", 210, 76}, {"dot", 215, 81}, {"go", 220, 86},
        // The blobs take a's place and width.
        {"tb", 136, 2}, {"ink", 136, 2}, {"a", 136, 2},
    };
    for (const Place& p : places) EXPECT_EQ(p.built, X(Named(in, p.name))) << p.name;
    EXPECT_EQ(60, Width(Named(in, "tb")));
    EXPECT_EQ(60, Width(Named(in, "ink")));
    EXPECT_EQ(64, Width(Named(in, "box")));
    list->dragIndex = 2;
    list->dropSlot = 0;
    ASSERT_EQ(1, list->MoveColumn());
    for (const Place& p : places) EXPECT_EQ(p.moved, X(Named(in, p.name))) << p.name;
    // The line's end moved with its start; the shapes keep their widths.
    EXPECT_EQ(111, Width(Named(in, "rule")));
    EXPECT_EQ(64, Width(Named(in, "box")));
    EXPECT_EQ(20, Width(Named(in, "frame")));
    EXPECT_EQ(60, Width(Named(in, "tb")));
}

TEST(GridColumns, MultiRowHeadersGiveOnlyTheBottomRowTheWidth) {
    Compiled report(GridReport(kThreeColumns + Text("header", "top", 100, 20) + Text("header[2]", "bottom", 100, 20),
                               "header(height=20)\nheader[2](height=20)\n"));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
    EXPECT_EQ("b()c(top bottom )a()", Order(in->gridColumns));
    EXPECT_EQ(84, X(Named(in, "top")));
    EXPECT_EQ(20, Width(Named(in, "top")));
    EXPECT_EQ(84, X(Named(in, "bottom")));
    EXPECT_EQ(50, Width(Named(in, "bottom")));
}

TEST(GridColumns, TabOrderFollowsTheColumnsUnlessOneIsRightToLeft) {
    for (bool rightToLeft : {false, true}) {
        Compiled report(GridReport(kThreeColumns));
        ASSERT_TRUE(report.ok()) << report.Error();
        LXInstance* in = report.instance;
        for (const char* n : {"a", "b", "c"}) {
            static_cast<ColumnDefinition*>(Named(in, n))->tabSequence = 5;
        }
        static_cast<ColumnDefinition*>(Named(in, "c"))->tabSequence = 32766;
        if (rightToLeft) Named(in, "a")->flags |= gobFlagRightToLeft;
        ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
        auto tab = [&](const char* n) { return static_cast<ColumnDefinition*>(Named(in, n))->tabSequence; };
        EXPECT_EQ(rightToLeft ? 5 : 10, tab("b"));
        EXPECT_EQ(32766, tab("c"));
        EXPECT_EQ(rightToLeft ? 5 : 20, tab("a"));
    }
}

TEST(GridColumns, ResetAndResort) {
    Compiled report(GridReport(kThreeColumns + Text("header", "t_b", 5, 100)));
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    ASSERT_EQ(1, RebuildGridColumns(in, nullptr));
    // Move a left of everything by its attribute, then re-sort.
    GridMemberSlots a = GridSlotsOf(Named(in, "a"));
    (*a.x)->longConstant = 0;
    ResortGridColumns(in);
    EXPECT_EQ("a()b(t_b )c()", Order(in->gridColumns));
    EXPECT_EQ(2, X(Named(in, "a")));
    ResetGridColumns(in);
    EXPECT_EQ("a()b(t_b )c()", Order(in->gridColumns));
    FreeGridColumns(in);
    EXPECT_EQ(nullptr, in->gridColumns);
}

}  // namespace
