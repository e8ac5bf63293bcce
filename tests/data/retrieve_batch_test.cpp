// Rows per retrieve-as-needed step: one window of detail rows plus one,
// times the rows shown across; every row when anything needs them all.
#include <climits>

#include "data_fixture.h"

#include "data/buffer.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

// The detail height of 20 is the divisor behind the batch sizes expected below, except where a
// test sets another height.
const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" retrieve=\"SELECT id FROM t\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n";

class RetrieveBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char16_t error[256] = {};
        report = lxCompile(kSource, error, &host, 0);
        ASSERT_NE(report, nullptr) << text16::ToUtf8(error);
        ASSERT_NE(RunWindowlessSetup(report), 0);
        ASSERT_NE(report->detailBand, nullptr);
        // 200 / 20 gives ten whole rows, so 11 is the baseline the tests return to.
        report->layoutHeight = 200;
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the compile may have left no
        // report.
        if (report != nullptr) lxDestroyInstance(report);
    }
    LXHostContext host{1};
    LXInstance* report = nullptr;
};

TEST_F(RetrieveBatchTest, OneWindowOfRowsPlusOne) {
    EXPECT_EQ(GetRetrieveBatchSize(report), 11);  // 200 / 20 + 1
    // The division drops the remainder: 219 / 20 is still 10, and 220 would be the first height to
    // give 12.
    report->layoutHeight = 219;
    EXPECT_EQ(GetRetrieveBatchSize(report), 11);
    // 10 / 20 is 0, so the added row alone keeps the batch from being empty.
    report->layoutHeight = 10;  // lower than one row
    EXPECT_EQ(GetRetrieveBatchSize(report), 1);
    // Labels three across fetch three rows a line.
    report->layoutHeight = 200;
    report->presentationStyle = lxStyleLabel;
    report->labelColumns = 3;
    // The extra row is added once, after the multiplication: 10 * 3 + 1, not 11 * 3.
    EXPECT_EQ(GetRetrieveBatchSize(report), 31);
}

TEST_F(RetrieveBatchTest, EveryRowWhenTheWholeSetMatters) {
    // All cases share one report, so each undo must restore what its set changed, or the next case
    // would start from the wrong state.
    struct Case {
        const char* what;
        void (*set)(LXInstance*);
        void (*undo)(LXInstance*);
    } cases[] = {
        {"graph report", [](LXInstance* r) { r->presentationStyle = lxStyleGraph; },
         [](LXInstance* r) { r->presentationStyle = lxStyleTabular; }},
        {"nested report", [](LXInstance* r) { r->flags3 |= lxFlag3NestedInstance; },
         [](LXInstance* r) { r->flags3 &= ~lxFlag3NestedInstance; }},
        {"detail height 0", [](LXInstance* r) { r->detailBand->height = 0; },
         [](LXInstance* r) { r->detailBand->height = 20; }},
    };
    for (const Case& c : cases) {
        c.set(report);
        EXPECT_EQ(GetRetrieveBatchSize(report), INT32_MAX) << c.what;
        c.undo(report);
        EXPECT_EQ(GetRetrieveBatchSize(report), 11) << c.what;
    }
    // A rich-text report without detail height counts by its character height.
    report->presentationStyle = lxStyleRichText;
    report->detailBand->height = 0;
    // 200 / 25 + 1 is 9; with the band height at 0, another style would get INT32_MAX.
    report->charHeight = 25;
    EXPECT_EQ(GetRetrieveBatchSize(report), 9);
}

TEST_F(RetrieveBatchTest, AViewSharingTheDataCanNeedEveryRow) {
    LXInstance* view = MakeReport({{itemLong}});
    ASSERT_TRUE(AddSharer(report, view));
    EXPECT_EQ(GetRetrieveBatchSize(report), 11);
    view->presentationStyle = lxStyleGraph;
    EXPECT_EQ(GetRetrieveBatchSize(report), INT32_MAX);
    // The view is still a graph here, so the return to 11 comes from the removal alone. It is
    // detached before it is destroyed.
    RemoveSharer(report->tableData, view);
    EXPECT_EQ(GetRetrieveBatchSize(report), 11);
    DestroyRuntime(view);
}

}  // namespace
