// Sliding: where objects set to slide up or left land for a row, by the
// auto-sizing objects above them and the objects to their left, checked
// through the positions the layout and the painter use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/aggregate_report.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "paint/band_height.h"
#include "paint/report_geometry.h"
#include "paint/sliding.h"
#include "platform/shr/list.h"
#include "platform/win/gdi_config.h"

namespace {

GobDefinition* Named(LXInstance* in, const char16_t* name) {
    for (GobDefinition* o = in->detailBand->firstGob; o != nullptr; o = o->next)
        if (o->name != nullptr && std::u16string(o->name) == name) return o;
    ADD_FAILURE() << "no object " << text16::ToUtf8(name);
    return nullptr;
}

// Two columns: a (text in a 70-pixel box, 10 characters a line) and w.
const std::u16string kHead =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=200 height.autosize=yes)\n"
    u"table(column=(type=char(80) name=a dbname=\"t.a\") column=(type=char(80) name=w dbname=\"t.w\"))\n";

struct SlideCase {
    const char* what;
    std::u16string objects;  // the detail band's objects after the table
    const char16_t* a;       // the row's values
    const char16_t* w;
    const char16_t* probe;  // the object measured
    int32_t y;              // its y after slide-up
    int32_t x;              // its x after slide-left
};

const char16_t* kOneLine = u"one";
const char16_t* kThreeLines = u"aaaaaaaaa bbbbbbbbb ccccccccc";

// a: auto-sizing column at (0, 0), 70 x 40.
const std::u16string kA =
    u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"70\" height=\"40\" height.autosize=yes name=a)\n";
std::u16string Below(const char16_t* slide, int x = 0, const char16_t* name = u"b", int y = 50) {
    return u"text(band=detail x=\"" + text16::FromUtf8(std::to_string(x)) + u"\" y=\"" +
           text16::FromUtf8(std::to_string(y)) + u"\" width=\"70\" height=\"16\" text=\"b\" slideup=" + slide +
           u" name=" + name + u")\n";
}

class Sliding : public ::testing::TestWithParam<SlideCase> {
protected:
    void SetUp() override { lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0}); }
    void TearDown() override { lvGdiSetTestFont(TestFontConfig{}); }
};

TEST_P(Sliding, ObjectLandsWhereTheRulesPutIt) {
    const SlideCase& c = GetParam();
    InlineRowsReport r(kHead + c.objects, {{c.a, c.w}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    GobDefinition* probe = Named(in, c.probe);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(ObjectSlideUpY(in, probe, nullptr, 0), c.y) << c.what;
    EXPECT_EQ(ObjectSlideLeftX(in, probe, nullptr, 0), c.x) << c.what;
    // The same inside a band measurement (caching on), and nothing cached
    // or listed once it ends.
    BeginBandSliding(in, in->detailBand);
    EXPECT_EQ(ObjectSlideUpY(in, probe, nullptr, 0), c.y) << c.what;
    EXPECT_EQ(ObjectSlideUpY(in, probe, nullptr, 0), c.y) << c.what << " (cached)";
    EndBandSliding(in, in->detailBand);
    for (GobDefinition* o = in->detailBand->firstGob; o != nullptr; o = o->next) {
        if (auto* rt = static_cast<GobRuntime*>(o->runtime)) {
            EXPECT_EQ(rt->flags, 0u) << c.what;
            EXPECT_EQ(rt->aboveList, nullptr) << c.what;
            EXPECT_EQ(rt->leftList, nullptr) << c.what;
        }
    }
}

const std::u16string kLeftOf =
    u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"70\" height=\"16\" name=a)\n"
    u"text(band=detail x=\"80\" y=\"0\" width=\"50\" height=\"16\" text=\"b\" slideleft=yes name=b)\n";

INSTANTIATE_TEST_SUITE_P(
    Rules, Sliding,
    ::testing::Values(
        // Keeps its 10-pixel gap below the auto-sized bottom (13 for a line).
        SlideCase{"directly above, one line", kA + Below(u"directlyabove"), kOneLine, u"", u"b", 23, 0},
        SlideCase{"directly above, three lines", kA + Below(u"directlyabove"), kThreeLines, u"", u"b", 49, 0},
        // A blank value sizes to 0: the gap stays below the object's top.
        SlideCase{"above sized to nothing", kA + Below(u"allabove"), u"", u"", u"b", 10, 0},
        // Above objects that do not size themselves never move it, hidden
        // or not.
        SlideCase{"above does not auto-size",
                  u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"70\" height=\"40\" visible=\"0\" name=a)\n" +
                      Below(u"allabove"),
                  kOneLine, u"", u"b", 50, 0},
        // Directly above ignores an auto-sizing object beside it; all
        // above follows it.
        SlideCase{"directly above, not overlapping", kA + Below(u"directlyabove", 100), kOneLine, u"", u"b", 50,
                  100},
        SlideCase{"all above, not overlapping", kA + Below(u"allabove", 100), kOneLine, u"", u"b", 23, 100},
        // The lowest bottom above wins.
        SlideCase{"two above, the lower one wins",
                  kA + u"column(band=detail id=2 x=\"80\" y=\"0\" width=\"70\" height=\"40\" height.autosize=yes "
                       u"name=w)\n" +
                      Below(u"allabove"),
                  kOneLine, kThreeLines, u"b", 49, 0},
        // A hidden auto-sizing object above does not count.
        SlideCase{"hidden above skipped",
                  kA + u"column(band=detail id=2 x=\"80\" y=\"0\" width=\"70\" height=\"40\" height.autosize=yes "
                       u"visible=\"0\" name=w)\n" +
                      Below(u"allabove"),
                  kOneLine, kThreeLines, u"b", 23, 0},
        // A chain: c follows b, which follows a.
        SlideCase{"chain", kA + Below(u"directlyabove") + Below(u"directlyabove", 0, u"c", 70), kOneLine, u"", u"c",
                  43, 0},
        // Slide left: the column's text is 3 characters (21 pixels) wide.
        SlideCase{"left of it narrower", kLeftOf, kOneLine, u"", u"b", 0, 31},
        // A column wider than designed pushes it by its design width only.
        SlideCase{"left of it wider than designed", kLeftOf, u"twenty characters..", u"", u"b", 0, 80},
        // Without slide bits the design position holds.
        SlideCase{"not sliding",
                  kA + u"text(band=detail x=\"0\" y=\"50\" width=\"70\" height=\"16\" text=\"b\" name=b)\n",
                  kOneLine, u"", u"b", 50, 0}));

// Two objects that would each be above the other (no height, same y) do
// not both keep the other in their above lists.
TEST(SlidingLists, TwoObjectsDoNotListEachOther) {
    InlineRowsReport r(
        kHead + u"column(band=detail id=1 x=\"0\" y=\"10\" width=\"70\" height=\"0\" height.autosize=yes "
                u"slideup=allabove name=a)\n"
                u"column(band=detail id=2 x=\"0\" y=\"10\" width=\"70\" height=\"0\" height.autosize=yes "
                u"slideup=allabove name=w)\n",
        {{u"x", u"y"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    GobDefinition* a = Named(in, u"a");
    GobDefinition* w = Named(in, u"w");
    LXSlidingObject sliding(in);
    sliding.PrepareBand(in->detailBand, true);
    sliding.BuildAboveList(a, 10);
    sliding.BuildAboveList(w, 10);
    auto* ra = static_cast<GobRuntime*>(a->runtime);
    auto* rw = static_cast<GobRuntime*>(w->runtime);
    ASSERT_NE(rw->aboveList, nullptr);
    EXPECT_EQ(shListCount(rw->aboveList), 1u);
    EXPECT_TRUE(ra->aboveList == nullptr || shListCount(ra->aboveList) == 0);
    // Working out either position terminates.
    EXPECT_GE(ObjectSlideUpY(in, a, nullptr, 0), 0);
    EXPECT_GE(ObjectSlideUpY(in, w, nullptr, 0), 0);
    EndBandSliding(in, in->detailBand);
}

// The band grows with the slid object: its bottom is measured where it
// landed.
TEST(SlidingLists, AutoSizeBandMeasuresSlidObjects) {
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    InlineRowsReport r(kHead + kA + Below(u"directlyabove"), {{kOneLine, u""}, {kThreeLines, u""}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    // The design height 200 holds (auto-size never shrinks a band); with a
    // tall object below the slid one the band follows it.
    EXPECT_EQ(RowBandHeight(in, in->detailBand, 0, 0, nullptr), 200);
    in->detailBand->height = 20;
    EXPECT_EQ(RowBandHeight(in, in->detailBand, 0, 0, nullptr), 23 + 16);
    EXPECT_EQ(RowBandHeight(in, in->detailBand, 1, 0, nullptr), 49 + 16);
    lvGdiSetTestFont(TestFontConfig{});
}

}  // namespace
