// The pointer over a report window that draws with a theme: the check box,
// the radio button or the push button under it is drawn hot, and only that
// one; moving on paints the old one plain again. A test theme fills each
// part it is asked for in red when hot and in blue otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "paint/ctrl_draw_service.h"
#include "paint/item_geometry.h"
#include "paint/rendering_engine.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/theme.h"
#include "platform/win/winconst.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvHotItemTestOwner";
constexpr COLORREF kHot = RGB(255, 0, 0);
constexpr COLORREF kPlain = RGB(0, 0, 255);

class FillingTheme final : public ThemeProvider {
public:
    HTHEME Open(HWND, std::u16string_view) override { return reinterpret_cast<HTHEME>(&handle_); }
    void Close(HTHEME) override {}
    bool DrawBackground(HTHEME, HDC dc, int, int state, const RECT& rect, const RECT*) override {
        // Hot states of push buttons, radio buttons and check boxes.
        const bool hot = state == 2 || state == 6 || state == 10;
        HBRUSH brush = CreateSolidBrush(hot ? kHot : kPlain);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        return true;
    }
    bool DrawParentBackground(HWND, HDC, const RECT*) override { return false; }
    bool PartiallyTransparent(HTHEME, int, int) override { return false; }
    bool PartSize(HTHEME, HDC, int, int, SIZE*) override { return false; }
    bool ContentRect(HTHEME, HDC, int, int, const RECT&, RECT*) override { return false; }
    bool Color(HTHEME, int, int, int, COLORREF*) override { return false; }
    bool DrawText(HTHEME, HDC, int, int, const char16_t*, int, DWORD, const RECT&) override { return false; }

private:
    int handle_ = 0;
};

// A header button, and rows with a check box and three radio buttons side
// by side.
const std::u16string kReport =
    u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\nheader(height=30)\ndetail(height=24)\n"
    u"table(column=(type=char(1) update=yes name=flag dbname=\"t.flag\")\n"
    u" column=(type=char(1) update=yes name=size dbname=\"t.size\" values=\"Small\tS/Medium\tM/Large\tL\"))\n"
    u"button(band=header name=hb action=\"0\" x=\"2\" y=\"2\" width=\"60\" height=\"24\" text=\"Go\")\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" height=\"16\" width=\"30\" checkbox.text=\"\" checkbox.on=\"Y\" checkbox.off=\"N\" "
    u"checkbox.threed=yes tabsequence=10)\n"
    u"column(band=detail id=2 x=\"40\" y=\"2\" height=\"16\" width=\"240\" radiobuttons.columns=3 "
    u"radiobuttons.threed=yes tabsequence=20)\n"
    u"data(\"Y\", \"S\", \"N\", \"M\", \"Y\", \"L\")\n";

class HotItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvThemeSetProvider(&theme_);
        window_ = OpenReportWindow(owner_.window, kReport, 300, 120, &in_);
        ASSERT_NE(window_, nullptr);
        ASSERT_NE(in_->screenRenderer, nullptr);
        ASSERT_NE(in_->screenRenderer->theme(), nullptr);
    }
    void TearDown() override {
        CloseReportWindow(window_, in_);
        lvThemeSetProvider(nullptr);
    }
    GobDefinition* Object(const char* name) {
        for (BandDefinition* band : {in_->headerBands, in_->detailBand})
            for (GobDefinition* g = band->firstGob; g != nullptr; g = g->next)
                if (g->name != nullptr && text16::ToUtf8(g->name) == name) return g;
        return nullptr;
    }
    RECT Item(const char* name, int32_t row) {
        RECT r{};
        EXPECT_NE(GetObjectRectInRow(in_, &r, row, Object(name), false), 0) << name << row;
        return r;
    }
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> out;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x) out.push_back(lvWindowPixel(window_, x, y));
        return out;
    }
    // The pointer moves to (x, y); the window paints what it invalidated.
    void Move(int x, int y) {
        lvInjectMouseClient(window_, WM_MOUSEMOVE, x, y);
        lvPumpMessages();
        UpdateWindow(window_);
    }
    // The box around every hot pixel; empty when none is hot.
    RECT HotBox() {
        RECT box{};
        bool any = false;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x) {
                if (lvWindowPixel(window_, x, y) != kHot) continue;
                if (!any) box = RECT{x, y, x + 1, y + 1};
                box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                           std::max<LONG>(box.bottom, y + 1)};
                any = true;
            }
        return box;
    }
    // Whether the window shows what a whole repaint shows: each move
    // painted again every place whose look it changed.
    void ExpectSameAsRepaint() {
        std::vector<COLORREF> shown = Pixels();
        InvalidateRect(window_, nullptr, TRUE);
        UpdateWindow(window_);
        EXPECT_EQ(Pixels(), shown);
    }
    static bool Empty(const RECT& r) { return IsRectEmpty(&r) != FALSE; }
    static bool Inside(const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
               inner.bottom <= outer.bottom;
    }

    FillingTheme theme_;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(HotItemTest, TheItemUnderThePointerIsDrawnHotAndOnlyThatOne) {
    EXPECT_TRUE(Empty(HotBox()));
    LXCtrlDrawService* hot = in_->screenRenderer->theme();
    const RECT radio = Item("size", 1);
    const int cell = (radio.right - radio.left) / 3;
    struct Case {
        const char* where;
        POINT at;
        RECT within;  // every hot pixel lies inside; empty: none is hot
        const char* object;
        int32_t row;
        int16_t index;
    } cases[] = {
        {"check box of row 2", {Item("flag", 1).left + 5, Item("flag", 1).top + 5}, Item("flag", 1), "flag", 1, -1},
        {"check box of row 1", {Item("flag", 0).left + 5, Item("flag", 0).top + 5}, Item("flag", 0), "flag", 0, -1},
        {"second radio button of row 2",
         {radio.left + cell + 4, radio.top + 5},
         RECT{radio.left + cell, radio.top, radio.left + 2 * cell, radio.bottom},
         "size",
         1,
         1},
        {"third radio button of the same item",
         {radio.left + 2 * cell + 4, radio.top + 5},
         RECT{radio.left + 2 * cell, radio.top, radio.right, radio.bottom},
         "size",
         1,
         2},
        {"header button", {10, 10}, RECT{2, 2, 62, 26}, "hb", in_->tableData->firstVisibleRow, -1},
        {"empty place", {290, 110}, RECT{}, nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Move(c.at.x, c.at.y);
        EXPECT_EQ(hot->hotObject, c.object != nullptr ? Object(c.object) : nullptr);
        EXPECT_EQ(hot->hotRow, c.row);
        EXPECT_EQ(hot->hotIndex, c.index);
        RECT box = HotBox();
        if (IsRectEmpty(&c.within)) {
            EXPECT_TRUE(IsRectEmpty(&box));
        } else {
            EXPECT_FALSE(IsRectEmpty(&box));
            EXPECT_TRUE(Inside(box, c.within)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        }
        ExpectSameAsRepaint();
    }
    // Back over a check box, then out of the window: nothing stays hot.
    Move(Item("flag", 2).left + 5, Item("flag", 2).top + 5);
    EXPECT_FALSE(Empty(HotBox()));
    SendMessageW(window_, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(Empty(HotBox()));
    ExpectSameAsRepaint();
}

}  // namespace
