// The sites of a report's OLE objects: made on the first painting that has
// object data, never without it; the rows a painting sends to the target by
// range; closing a report window's objects at once or later; the in-place
// questions of a report whose objects never run in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "ole/ole_gob_sites.h"
#include "ole/ole_site_api.h"
#include "ole/ole_thread.h"
#include "platform/com/storage.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

std::vector<uint8_t> EmptyObject() {
    IStorage* made = nullptr;
    EXPECT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &made)));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ComSucceeded(StgWriteBytes(made, &bytes)));
    made->Release();
    return bytes;
}

LXInstance* Compile(const std::u16string& source) {
    char16_t error[256] = {};
    LXInstance* in = lxCompile(source.c_str(), error, nullptr, 0);
    EXPECT_NE(in, nullptr) << text16::ToUtf8(error);
    return in;
}

// The activations asked of the host (event 0x930) while a test runs.
int gActivations = 0;
LRESULT CountActivations(HWND, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    if (message == WM_COMMAND && HIWORD(wParam) == evOleObjectEvent) ++gActivations;
    return 0;
}

// The sites attach the thread's OLE state; the next tests start without it.
class OleGobSites : public ::testing::Test {
protected:
    void TearDown() override {
        while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
    }
};

TEST_F(OleGobSites, AnObjectGetsASiteOnlyWithDataAndItsWindowClosesItAtOnceOrLater) {
    LXInstance* in = Compile(
        u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=60)\ndetail(height=20)\n"
        u"table(column=(type=long name=a dbname=\"a\"))\n"
        u"ole(band=header name=stored x=\"0\" y=\"0\" width=\"40\" height=\"40\" binaryindex=1)\n"
        u"ole(band=header name=empty x=\"50\" y=\"0\" width=\"40\" height=\"40\")\n");
    ASSERT_NE(in, nullptr);
    HWND window = lxCreateControlWindow(nullptr, u"", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, in);
    ASSERT_NE(window, nullptr);
    std::vector<OleGobDefinition*> objects = ReportOleObjects(in);
    ASSERT_EQ(objects.size(), 2u);
    OleGobDefinition* stored = objects[0];
    OleGobDefinition* empty = objects[1];
    std::vector<uint8_t> bytes = EmptyObject();
    ASSERT_TRUE(SetOleObjectData(in, stored, bytes.data(), bytes.size()));

    const RECT rc{0, 0, 40, 40};
    OleSite* site = DrawOleGobObject(in, stored, -1, rc);
    ASSERT_NE(site, nullptr);
    int32_t has = 0;
    OleSiteHasObject(site, &has);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(DrawOleGobObject(in, stored, -1, rc), site);  // placed again, not made again
    EXPECT_EQ(stored->sites[0]->rect.right, 40);
    // Without data and without a target: no site, nothing painted.
    EXPECT_EQ(DrawOleGobObject(in, empty, -1, rc), nullptr);
    EXPECT_EQ(OleGobFirstSite(empty), nullptr);
    EXPECT_NE(in->stateFlags & lxStateHasOleObjects, 0u);

    // Flag 0 only marks the objects; the next placing makes the site anew.
    CloseOleObjects(window, 0);
    EXPECT_NE(stored->oleFlags & oleGobRefreshPending, 0);
    EXPECT_EQ(OleGobFirstSite(stored), site);
    EXPECT_NE(in->stateFlags & lxStateHasOleObjects, 0u);
    OleSite* again = DrawOleGobObject(in, stored, -1, rc);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(stored->oleFlags & oleGobRefreshPending, 0);
    // Flag 1 lets every site go and clears the open flag.
    CloseOleObjects(window, 1);
    EXPECT_EQ(stored->siteCount, 0);
    EXPECT_EQ(stored->sites, nullptr);
    EXPECT_EQ(in->stateFlags & lxStateHasOleObjects, 0u);
    CloseOleObjects(nullptr, 1);  // not a report window: nothing

    // Nothing is ever in place: no point is outside an active object, and
    // activating a kept object runs nothing.
    EXPECT_EQ(IsPointOutsideActiveOle(in, 500, 500), 0);
    DrawOleGobObject(in, stored, -1, rc);
    EXPECT_FALSE(ActivateOleObject(in, stored, rc));
    DestroyWindow(window);
    lxDestroyInstance(in);
}

TEST_F(OleGobSites, TheRowsSentToTheTargetFollowTheRange) {
    LXInstance* in = Compile(
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        u"table(column=(type=long name=a dbname=\"a\"))\n"
        u"ole(band=detail name=o x=\"0\" y=\"0\" width=\"40\" height=\"18\" target=\"a\")\n"
        u"data(1, 2, 3, 4, 5, 6)\n");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(RunWindowlessSetup(in), 0);
    OleGobDefinition* o = ReportOleObjects(in)[0];
    in->tableData->firstVisibleRow = 1;
    in->tableData->lastVisibleRow = 3;
    struct Case {
        int16_t range;
        int32_t row;
        int32_t first;
        int32_t end;
    };
    const Case cases[] = {
        {0, 2, 0, 6},    // every row
        {-1, 2, 1, 4},   // the visible rows
        {-2, 4, 4, 5},   // the row being drawn
        {-2, -1, 0, 0},  // no row being drawn: none
    };
    for (const Case& c : cases) {
        o->range = c.range;
        int32_t first = -9, end = -9;
        OleGobRowRange(in, o, c.row, &first, &end);
        EXPECT_EQ(first, c.first) << c.range << " " << c.row;
        EXPECT_EQ(end, c.end) << c.range << " " << c.row;
    }
    in->tableData->firstVisibleRow = -1;
    o->range = -1;
    int32_t first = -9, end = -9;
    OleGobRowRange(in, o, 0, &first, &end);
    EXPECT_EQ(end - first, 0);
    DestroyRuntime(in);
}

// A double click in a report window activates the OLE object of the
// foreground or background band under the point when no object of the rows
// is there: the host is told (0x930) before the object's verb runs (and
// fails: nothing runs here). Objects without anything to activate, hidden
// ones and points outside take nothing; an object of the rows wins.
TEST_F(OleGobSites, ADoubleClickActivatesTheBandObjectUnderThePoint) {
    LXInstance* in = Compile(
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        u"table(column=(type=long name=a dbname=\"a\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"30\" height=\"18\" name=a)\n"
        u"ole(band=background name=back x=\"0\" y=\"0\" width=\"100\" height=\"80\" binaryindex=1)\n"
        u"ole(band=foreground name=hidden x=\"110\" y=\"0\" width=\"30\" height=\"80\" visible=\"0\" "
        u"binaryindex=2)\n"
        u"ole(band=foreground name=empty x=\"150\" y=\"0\" width=\"40\" height=\"80\")\n"
        u"data(1, 2)\n");
    ASSERT_NE(in, nullptr);
    HWND window = lxCreateControlWindow(nullptr, u"", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, in);
    ASSERT_NE(window, nullptr);
    in->notifyCallback = CountActivations;
    std::vector<uint8_t> bytes = EmptyObject();
    for (OleGobDefinition* o : ReportOleObjects(in)) {
        if (o->binaryIndex == 0) continue;
        ASSERT_TRUE(SetOleObjectData(in, o, bytes.data(), bytes.size()));
    }
    // The painting gives the shown object its site.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    lvPumpMessages();
    ASSERT_NE(OleGobFirstSite(ReportOleObjects(in)[0]), nullptr);

    struct Case {
        int x, y;
        int activations;
        const char* what;
    };
    const Case cases[] = {
        {60, 10, 1, "row 1 without an object there: the background object"},
        {60, 60, 1, "below the rows: the background object"},
        {10, 10, 0, "the column of row 1 lies over it"},
        {120, 10, 0, "a hidden object"},
        {160, 10, 0, "an object without anything to activate"},
        {195, 90, 0, "no object"},
    };
    for (const Case& c : cases) {
        gActivations = 0;
        // Two presses at one point: the second comes as a double click.
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            lvInjectMouseClient(window, message, c.x, c.y);
            lvPumpMessages();
        }
        EXPECT_EQ(gActivations, c.activations) << c.what;
        EXPECT_EQ(in->clickedObject, nullptr);
    }
    // The kept object stays as it came: nothing ran.
    int32_t has = 0;
    OleSiteHasObject(OleGobFirstSite(ReportOleObjects(in)[0]), &has);
    EXPECT_EQ(has, 1);
    DestroyWindow(window);
    lxDestroyInstance(in);
}

}  // namespace
