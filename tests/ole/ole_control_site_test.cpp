// The report side's answers to an OLE site: the table of what the owners of
// an OLE object, an ink cell and a blob cell answer, their rectangles and
// border space, the events they raise, and the older owner callback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/window_codes.h"
#include "definition/compile_report.h"
#include "ole/ole_codes.h"
#include "ole/ole_control_site_owners.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Checks what a report answers when an OLE site asks its owner for windows, rectangles, border
// space and events. The fixture builds a frame, a compiled report and its window, then three
// owners: for an OLE object, an ink cell and a blob cell. The owners read the binding and the cell
// record through pointers, so tests change those records and call the owner again. Events travel
// through the report's notify callback into a list, which this pointer reaches because the
// callback is a plain function. It is set only while a fixture is up.
std::vector<uint16_t>* events = nullptr;

// The event code is the high word of wParam. The null test matters during teardown, when the
// window may still notify after the list has been unhooked.
LRESULT RecordEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if (events != nullptr) events->push_back(uint16_t(wParam >> 16));
    return 0;
}

const char16_t* kFrameClass = u"OleFrameTest";

LRESULT FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// A report window at (10, 0) 200 x 100 in a visible 400 x 300 frame.
class ControlSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = kFrameClass;
        RegisterClassW(&wc);
        frame = CreateWindowExW(0, kFrameClass, u"frame", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(frame, nullptr);
        instance = lxCompile(u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
                             u"table(column=(type=long name=a dbname=\"a\"))\n",
                             errorText, nullptr, 0);
        ASSERT_NE(instance, nullptr) << std::u16string(errorText).size();
        window = lxCreateControlWindow(nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 0, 200, 100, frame, nullptr,
                                       nullptr, instance);
        ASSERT_NE(window, nullptr);
        // Hooked up after the window exists, so events raised while it was being created do not
        // appear in the list.
        instance->notifyCallback = RecordEvent;
        events = &raised;
        // The definition pointer is a made-up address that the tests only compare and never
        // follow. The rectangle is left 5, top 6, right 105, bottom 56, and the later rectangle
        // checks build on it.
        gob = OleGobBinding{reinterpret_cast<void*>(0x1234), nullptr, {5, 6, 105, 56}, 0, 0, 0};
        // Row 3 and column 2, with the rectangle from (1, 2) to (31, 22). The ink owner and the
        // blob owner share this one record.
        cell = OleCellRecord{instance, 3, 2, {1, 2, 31, 22}, 0, nullptr, nullptr};
        // The owner keeps the address of the binding, so the binding must outlive it; both are
        // fixture members and TearDown releases the owner first.
        lxg = Hold(OleCreateGobControlSite(&gob, instance));
        lxi = Hold(OleCreateInkControlSite(&cell, instance));
        lxb = Hold(OleCreateBlobControlSite(&cell));
    }
    void TearDown() override {
        for (IROIControlSite* owner : {lxg, lxi, lxb}) {
            // TearDown also runs when an assertion stopped SetUp early, and then some owners were
            // never made.
            if (owner != nullptr) {
                // A count other than zero means that a test or an owner kept a reference.
                EXPECT_EQ(owner->Release(), 0u);
            }
        }
        // Cleared before the window is destroyed, so that late notifications are dropped and the
        // list stays as the test left it.
        events = nullptr;
        // The report window goes before its instance and its parent frame. The class comes last,
        // because it cannot be unregistered while a window of it exists.
        if (window != nullptr) DestroyWindow(window);
        lxDestroyInstance(instance);
        DestroyWindow(frame);
        UnregisterClassW(kFrameClass, nullptr);
    }
    // A new owner starts without a reference, so the first AddRef returns 1. That one belongs to
    // the fixture and is given back in TearDown.
    static IROIControlSite* Hold(IROIControlSite* owner) {
        if (owner != nullptr) {
            EXPECT_EQ(owner->AddRef(), 1u);
        }
        return owner;
    }
    // Reads the pending state and then clears it, so each call reports only what was invalidated
    // since the one before.
    bool RepaintPending() {
        RECT r;
        bool pending = GetUpdateRect(window, &r, FALSE) != FALSE;
        ValidateRect(window, nullptr);
        return pending;
    }

    HWND frame = nullptr;
    HWND window = nullptr;
    LXInstance* instance = nullptr;
    char16_t errorText[256] = {};
    // Collects the event codes in the order raised; a new fixture for each test means that it
    // starts empty.
    std::vector<uint16_t> raised;
    OleGobBinding gob{};
    OleCellRecord cell{};
    IROIControlSite* lxg = nullptr;
    IROIControlSite* lxi = nullptr;
    IROIControlSite* lxb = nullptr;
};

// One row of the answer table: the status and result of each owner (status
// -1 means "left unanswered": the site's 1 is still there).
struct Answer {
    int32_t status;
    HRESULT result;
};
// The owner took the question, setting the status to 0, but has nothing to offer.
constexpr Answer kDeclined{0, comNotImplemented};
constexpr Answer kAnswered{0, comOk};
// The call succeeds but the status stays 1, which leaves the site to use its own default.
constexpr Answer kDefault{1, comOk};
constexpr Answer kUnanswered{1, comNotImplemented};

// Compares only status and result for each method and owner; the values returned have tests of
// their own. All rows use the same owners in turn, so the UI activation row is followed by its
// deactivation before the rectangle and window rows run.
TEST_F(ControlSiteTest, AnswerTableOfTheThreeOwners) {
    // Places for the owners to write to, shared by the rows and never compared.
    RECT rect{0, 0, 0, 0};
    RECT widths{0, 0, 0, 0};
    HWND handle = nullptr;
    int32_t value = 1;
    COLORREF colour = 0;
    LOGFONTW font{};
    void* table = nullptr;
    // Matches the cell's row and column. No store function is set in this test, and the ink owner
    // still answers.
    OleInkChange ink{3, 2, nullptr};
    using Call = std::function<HRESULT(IROIControlSite*, int32_t*)>;
    struct Row {
        const char* name;
        Call call;
        Answer lxg, lxi, lxb;
    };
    const std::vector<Row> rows = {
        {"OnRepaintRequest", [](IROIControlSite* o, int32_t* s) { return o->OnRepaintRequest(s); }, kAnswered,
         kAnswered, kAnswered},
        {"OnInPlaceDeactivate", [](IROIControlSite* o, int32_t* s) { return o->OnInPlaceDeactivate(s); }, kDeclined,
         kDeclined, kDeclined},
        {"OnDragEnter", [](IROIControlSite* o, int32_t* s) { return o->OnDragEnter(2, s); }, kAnswered, kAnswered,
         kAnswered},
        {"OnViewChangeEvent", [](IROIControlSite* o, int32_t* s) { return o->OnViewChangeEvent(7, s); }, kAnswered,
         kAnswered, kAnswered},
        {"OnCodedEvent", [](IROIControlSite* o, int32_t* s) { return o->OnCodedEvent(5, s); }, kAnswered,
         kAnswered, kDeclined},
        {"OnInkChanged", [&](IROIControlSite* o, int32_t* s) { return o->OnInkChanged(&ink, s); }, kDeclined,
         kAnswered, kDeclined},
        {"GiveCopyFeedback", [](IROIControlSite* o, int32_t* s) { return o->GiveCopyFeedback(s); }, kDeclined,
         kDeclined, kDeclined},
        {"OnDrop", [](IROIControlSite* o, int32_t* s) { return o->OnDrop(s); }, kDeclined, kDeclined, kDeclined},
        {"OnUIActivate", [](IROIControlSite* o, int32_t* s) { return o->OnUIActivate(s); }, kAnswered, kAnswered,
         kDeclined},
        {"OnUIDeactivate", [](IROIControlSite* o, int32_t* s) { return o->OnUIDeactivate(s); }, kAnswered,
         kAnswered, kDeclined},
        {"OnTranslateAccelerator",
         [](IROIControlSite* o, int32_t* s) { return o->OnTranslateAccelerator(nullptr, 0, s); }, kDeclined,
         kDeclined, kDeclined},
        {"OnPosRectChange", [&](IROIControlSite* o, int32_t* s) { return o->OnPosRectChange(&rect, s); }, kDeclined,
         kDeclined, kDeclined},
        {"SetWindowBorderSpace", [&](IROIControlSite* o, int32_t* s) { return o->SetWindowBorderSpace(&widths, s); },
         kDeclined, kDeclined, kDeclined},
        {"OnPosition", [&](IROIControlSite* o, int32_t* s) { return o->OnPosition(&rect, s); }, kDeclined,
         kAnswered, kDeclined},
        {"GetFrameBorder", [&](IROIControlSite* o, int32_t* s) { return o->GetFrameBorder(&rect, s); }, kAnswered,
         kUnanswered, kDeclined},
        {"GetWindowBorder", [&](IROIControlSite* o, int32_t* s) { return o->GetWindowBorder(&rect, s); }, kAnswered,
         kAnswered, kDeclined},
        {"GetParentWindow", [&](IROIControlSite* o, int32_t* s) { return o->GetParentWindow(&handle, s); },
         kAnswered, kAnswered, kAnswered},
        {"GetSiteWindow", [&](IROIControlSite* o, int32_t* s) { return o->GetSiteWindow(&handle, s); }, kDeclined,
         kDeclined, kAnswered},
        {"GetFrameWindow", [&](IROIControlSite* o, int32_t* s) { return o->GetFrameWindow(&handle, s); }, kAnswered,
         kDeclined, kDeclined},
        {"GetIsMDIFrame", [&](IROIControlSite* o, int32_t* s) { return o->GetIsMDIFrame(&value, s); }, kAnswered,
         kDeclined, kDeclined},
        {"GetAccelerators", [&](IROIControlSite* o, int32_t* s) { return o->GetAccelerators(&table, &value, s); },
         kDeclined, kDeclined, kDeclined},
        {"GetClipRect", [&](IROIControlSite* o, int32_t* s) { return o->GetClipRect(&rect, s); }, kAnswered,
         kDeclined, kDeclined},
        {"RequestFrameBorderSpace",
         [&](IROIControlSite* o, int32_t* s) { return o->RequestFrameBorderSpace(&widths, s); }, kDeclined,
         kDeclined, kDeclined},
        {"GetMenuCount", [&](IROIControlSite* o, int32_t* s) { return o->GetMenuCount(&value, s); }, kAnswered,
         kAnswered, kDeclined},
        {"GetSizeLocked", [&](IROIControlSite* o, int32_t* s) { return o->GetSizeLocked(&value, s); }, kAnswered,
         kDeclined, kDeclined},
        {"GetCreateOption", [&](IROIControlSite* o, int32_t* s) { return o->GetCreateOption(&value, s); },
         kDeclined, kDeclined, kDeclined},
        {"GetDesignMode", [&](IROIControlSite* o, int32_t* s) { return o->GetDesignMode(&value, s); }, kAnswered,
         kAnswered, kAnswered},
        {"GetAmbientForeColor", [&](IROIControlSite* o, int32_t* s) { return o->GetAmbientForeColor(&colour, s); },
         kDefault, kDefault, kDeclined},
        {"GetAmbientFont", [&](IROIControlSite* o, int32_t* s) { return o->GetAmbientFont(&font, s); }, kDefault,
         kDefault, kDeclined},
        {"GetAmbientTextAlign", [&](IROIControlSite* o, int32_t* s) { return o->GetAmbientTextAlign(&value, s); },
         kDefault, kDefault, kDeclined},
        {"GetKeepPositions", [&](IROIControlSite* o, int32_t* s) { return o->GetKeepPositions(&value, s); },
         kAnswered, kAnswered, kAnswered},
    };
    for (const Row& row : rows) {
        const std::pair<IROIControlSite*, Answer> owners[] = {{lxg, row.lxg}, {lxi, row.lxi}, {lxb, row.lxb}};
        // In a failure message 0 is the OLE object's owner, 1 the ink cell's and 2 the blob
        // cell's.
        int which = 0;
        for (const auto& [owner, expected] : owners) {
            SCOPED_TRACE(std::string(row.name) + " of owner " + std::to_string(which++));
            // Starts at 1, as a site passes it, so a status left alone can be told from one set to
            // 0.
            int32_t status = 1;
            HRESULT result = row.call(owner, &status);
            EXPECT_EQ(status, expected.status);
            EXPECT_EQ(result, expected.result);
        }
    }
}

TEST_F(ControlSiteTest, WindowsAndValuesTheOwnersAnswer) {
    HWND handle = nullptr;
    int32_t status = 1;
    // The owners differ here: an OLE object's parent is the frame, an ink cell's is the report
    // window.
    lxg->GetParentWindow(&handle, &status);
    EXPECT_EQ(handle, frame);
    lxi->GetParentWindow(&handle, &status);
    EXPECT_EQ(handle, window);
    lxb->GetSiteWindow(&handle, &status);
    EXPECT_EQ(handle, window);
    lxg->GetSiteWindow(&handle, &status);
    EXPECT_EQ(handle, window);
    lxg->GetFrameWindow(&handle, &status);
    EXPECT_EQ(handle, frame);

    int32_t value = 1;
    lxg->GetDesignMode(&value, &status);
    EXPECT_EQ(value, 0);  // user mode
    // Set to 1 beforehand because a declined question must leave the caller's value alone.
    value = 1;
    lxg->GetCreateOption(&value, &status);
    EXPECT_EQ(value, 1);  // unchanged
    lxg->GetSizeLocked(&value, &status);
    EXPECT_EQ(value, 1);  // size-to-display off
    // Changes the record after the owner was made. The next answer drops from 1 to 0, as the owner
    // reads the binding anew for each question.
    gob.sizeToDisplay = 1;
    lxg->GetSizeLockedB(&value, &status);
    EXPECT_EQ(value, 0);

    // Rectangles: the object's first site record, the kept position, the cell.
    RECT r{};
    lxg->GetObjectRect(&r, &status);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 56);
    RECT position{7, 8, 9, 10};
    // The ink owner remembers the rectangle it is told here and returns it from GetPosRect, in
    // place of the cell's own.
    lxi->OnPosition(&position, &status);
    lxi->GetPosRect(&r, &status);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.bottom, 10);
    // The blob owner has no kept position and answers with the cell's rectangle.
    lxb->GetObjectRect(&r, &status);
    EXPECT_EQ(r.right, 31);
    // The ink cell's window border stays as the site passed it.
    RECT border{1, 1, 1, 1};
    // Reset so that the 0 checked below must come from this call and not from an earlier one.
    status = 1;
    lxi->GetWindowBorder(&border, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(border.left, 1);
}

// Size-to-display and UI activation together switch the object to frame coordinates, because its
// parent window is the frame.
TEST_F(ControlSiteTest, UiActiveFittedObjectUsesFrameCoordinates) {
    gob.sizeToDisplay = 1;
    int32_t status = 1;
    RECT r{};
    lxg->GetClipRect(&r, &status);
    EXPECT_EQ(r.left, 0);  // not UI-active yet
    // Activation marks the instance and creates or fills the container record, which names the
    // active object and the report window.
    ASSERT_EQ(lxg->OnUIActivate(&status), comOk);
    EXPECT_TRUE(instance->oleUiActive);
    ASSERT_NE(instance->oleContainer, nullptr);
    EXPECT_EQ(instance->oleContainer->activeDefinition, gob.definition);
    EXPECT_EQ(instance->oleContainer->window, window);
    lxg->GetObjectRect(&r, &status);
    // The report window starts at (10, 0) in the frame, so left becomes 5 + 10 = 15 while top
    // stays 6 + 0 = 6.
    EXPECT_EQ(r.left, 15);  // moved by the report window's place in the frame
    EXPECT_EQ(r.top, 6);
    lxg->GetClipRect(&r, &status);
    RECT client{};
    GetClientRect(frame, &client);
    // While active, the clip is the frame's client area drawn in by one pixel at the left and
    // right.
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, client.right - 1);
    lxg->OnUIDeactivate(&status);
    // One event for activation and one for deactivation, in that order, and none from the
    // rectangle questions between them.
    EXPECT_EQ(raised, (std::vector<uint16_t>{0x926, 0x927}));
}

TEST_F(ControlSiteTest, MenusAreAskedOfTheHost) {
    OleContainerRecord* container = OleReportContainer(instance);
    ASSERT_NE(container, nullptr);
    // Set beforehand because the callback here only records events and fills in nothing. The count
    // the owner returns is therefore the one in the container.
    container->menuCount = 3;
    int32_t count = 0;
    int32_t status = 1;
    lxi->GetMenuCount(&count, &status);
    EXPECT_EQ(count, 3);
    OleMenuRecord menus[3]{};
    lxg->GetMenus(menus, &status);
    // The container points at the caller's own array and not at a copy, so a host can write the
    // menus straight into it. The array has to live as long as that pointer is used.
    EXPECT_EQ(container->menus, menus);
    // Asking for the count and asking for the menus each raise an event of their own, though two
    // different owners were asked.
    EXPECT_EQ(raised, (std::vector<uint16_t>{0x928, 0x929}));
}

// Status 0 grants the space and 1 refuses it. Without MDI the report window stays put, so each
// width has to fit into the gap between it and the frame.
TEST_F(ControlSiteTest, FrameBorderSpaceWithoutMdiNeedsRoomOnEverySide) {
    struct Case {
        RECT widths;
        int32_t status;
    };
    // The report window touches the frame's top edge and is 10 from its left.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0}, {{10, 0, 0, 0}, 0}, {{11, 0, 0, 0}, 1}, {{0, 1, 0, 0}, 1}, {{0, 0, 100, 100}, 0},
    };
    // A left width of 10 just fills the gap and is granted, while 11 is one too many. At the top
    // the gap is zero, so even 1 is refused. To the right and below, 100 fits easily.
    for (const Case& c : cases) {
        int32_t status = 9;
        lxg->SetFrameBorderSpace(&c.widths, &status);
        EXPECT_EQ(status, c.status) << c.widths.left << "," << c.widths.top;
    }
    // The ink owner sets status 0 for the very widths that the object's owner refused, as it makes
    // no check of the room.
    int32_t status = 9;
    lxi->SetFrameBorderSpace(&cases[3].widths, &status);
    EXPECT_EQ(status, 0);
}

// On an MDI frame the space is always made by moving and resizing the report window, so the widths
// are not checked against a gap.
TEST_F(ControlSiteTest, FrameBorderSpaceOnMdiMovesTheReportWindow) {
    OleContainerRecord* container = OleReportContainer(instance);
    container->mdi = 1;
    // Four different widths, so that a mix-up of two sides would show in the results.
    RECT widths{4, 3, 2, 1};
    int32_t status = 9;
    lxg->SetFrameBorderSpace(&widths, &status);
    EXPECT_EQ(status, 0);
    RECT client{};
    GetClientRect(frame, &client);
    RECT placed{};
    GetWindowRect(window, &placed);
    // GetWindowRect gives screen coordinates, while the expected place is relative to the frame's
    // client area.
    POINT corner{placed.left, placed.top};
    ScreenToClient(frame, &corner);
    EXPECT_EQ(corner.x, 3);  // left + 4 - 1
    EXPECT_EQ(corner.y, 2);
    // The window reaches one pixel past the free area on each side, which adds 2, and gives up 4 +
    // 2 for the left and right widths. The height works the same way with 3 + 1.
    EXPECT_EQ(placed.right - placed.left, client.right + 2 - 6);
    EXPECT_EQ(placed.bottom - placed.top, client.bottom + 2 - 4);
}

TEST_F(ControlSiteTest, RepaintsUnlessTheObjectIsBeingPainted) {
    // Clears what is still pending from the window's creation, which would otherwise make the
    // first check pass without any request.
    ValidateRect(window, nullptr);
    int32_t status = 1;
    lxg->OnRepaintRequest(&status);
    EXPECT_TRUE(RepaintPending());
    // A view change reported while the object is being painted must not invalidate the window, or
    // each paint would ask for another.
    gob.painting = 1;
    lxg->OnViewChangeEvent(7, &status);
    EXPECT_FALSE(RepaintPending());
    lxb->OnRenameEvent(9, &status);
    EXPECT_TRUE(RepaintPending());
    // The ink and blob owners share the cell record, so this one flag holds back both.
    cell.painting = 1;
    lxb->OnRenameEvent(9, &status);
    lxi->OnDragOver(3, &status);
    // One check covers both calls above: a repaint from either would still be pending.
    EXPECT_FALSE(RepaintPending());
}

TEST_F(ControlSiteTest, InkReportsReachTheCell) {
    // Static because the store function is a plain function pointer, so the lambda cannot capture
    // a local. It outlives the test, hence the clear.
    static std::vector<int32_t> stored;
    stored.clear();
    cell.storeInk = [](OleCellRecord* c, const OleInkChange* change) {
        stored = {c->row, change->row, change->column};
    };
    OleInkChange change{3, 2, nullptr};
    int32_t status = 1;
    EXPECT_EQ(lxi->OnInkChanged(&change, &status), comOk);
    // The first number is the cell's own row, the other two come from the change, which shows that
    // both pointers reach the store function.
    EXPECT_EQ(stored, (std::vector<int32_t>{3, 3, 2}));
}

TEST_F(ControlSiteTest, OwnersAnswerOnlyTheirOwnInterface) {
    void* out = nullptr;
    EXPECT_EQ(lxg->QueryInterface(comIidROIControlSite, &out), comOk);
    EXPECT_EQ(out, lxg);
    // Drops the reference from the query and leaves the fixture's one.
    EXPECT_EQ(lxg->Release(), 1u);
    EXPECT_EQ(lxb->QueryInterface(comIidUnknown, &out), comOk);
    EXPECT_EQ(lxb->Release(), 1u);
    // Non-null beforehand to show that a refused query clears it.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(lxi->QueryInterface(comIidDataObject, &out), comNoInterface);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ControlSiteTest, OlderOwnerCallbackAnswersByRequestCode) {
    // The older callback receives its owner as an integer argument, so the pointer travels in a
    // type wide enough to hold it.
    auto gobData = reinterpret_cast<intptr_t>(lxg);
    auto blobData = reinterpret_cast<intptr_t>(lxb);
    struct Case {
        int32_t code;
        intptr_t gobAnswer;
        intptr_t blobAnswer;
    };
    // Each row gives a request code with the answer for the OLE object and for the blob cell.
    // Windows come back as their handles, other answers as plain numbers. The last row is a code
    // that both answer with 0.
    const Case cases[] = {
        {50, intptr_t(window), intptr_t(window)},
        {49, intptr_t(frame), intptr_t(window)},
        {51, intptr_t(frame), 0},
        {55, 0, 0},
        {60, 1, 0},
        {63, 1, 0},
        {82, 1, 0},
        {87, 1, 1},
        {99, 0, 0},
    };
    for (const Case& c : cases) {
        OleOwnerRequest request{c.code, {0, 0, 0, 0}};
        EXPECT_EQ(OleGobOwnerCallback(nullptr, &request, gobData), c.gobAnswer) << c.code;
        EXPECT_EQ(OleBlobOwnerCallback(nullptr, &request, blobData), c.blobAnswer) << c.code;
    }
    OleOwnerRequest request{52, {0, 0, 0, 0}};
    // This request answers through the rectangle in the record: the cell's right edge of 31
    // replaces the zero.
    OleBlobOwnerCallback(nullptr, &request, blobData);
    EXPECT_EQ(request.rect.right, 31);
    // Here the rectangle carries border widths into the call. A top width of 1 finds no gap above
    // the report window, and the answer is the same 1 that SetFrameBorderSpace gives as its
    // status.
    request = {71, {0, 1, 0, 0}};
    EXPECT_EQ(OleGobOwnerCallback(nullptr, &request, gobData), 1);  // no room above
}

}  // namespace
