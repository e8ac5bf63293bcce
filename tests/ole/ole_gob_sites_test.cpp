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
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "ole/ole_gob_sites.h"
#include "ole/ole_site_api.h"
#include "ole/ole_thread.h"
#include "platform/com/storage.h"
#include "platform/shr/text16.h"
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

}  // namespace
