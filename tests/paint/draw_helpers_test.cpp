// The drawing helpers over a recording device context: grid lines, dotted
// separators, the focus frame and when it is left out, and the error
// record of the wrapped window-system calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/draw_helpers.h"
#include "core/instance.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"
#include "platform/win/winconst.h"

namespace {

// Reduces the record to the names of the calls in drawing order, for checks that do not depend on
// arguments.
std::vector<std::string> Calls(HDC dc) {
    std::vector<std::string> names;
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) names.push_back(op.name);
    return names;
}

class DrawHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { dc = lvCreateRecordingDC(200, 100, false); }
    void TearDown() override { DeleteDC(dc); }
    HDC dc = nullptr;
    // No report is compiled into this instance; the tests set just the flags that the helpers are
    // to react to.
    LXInstance report{};
};

TEST_F(DrawHelpersTest, GridLinesAreSolidOnePixelLinesOrThePrinterEscape) {
    // The last argument chooses the way of drawing: false draws an ordinary line, true goes
    // through the printer escape.
    DrawGridLine(&report, dc, 10, 20, 110, 20, 0x0000FF, false);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].name, "LineTo");
    EXPECT_EQ(ops[0].args, (std::vector<int>{10, 20, 110, 20}));
    EXPECT_EQ(ops[0].penColor, COLORREF(0x0000FF));
    EXPECT_EQ(ops[0].penWidth, 1);
    // The record keeps growing until it is cleared; without this the first line would still be
    // found after the second call.
    lvDcClearRecording(dc);
    DrawGridLine(&report, dc, 10, 20, 110, 20, 0x0000FF, true);
    EXPECT_TRUE(Calls(dc).empty());  // the escape draws no line here
}

TEST_F(DrawHelpersTest, DottedLinesFillAPatternOnScreenAndUseAStockPenWhilePrinting) {
    // Both end points belong to the line, so the filled rectangle reaches one pixel past them: 0
    // to 50 becomes 0 to 51, and the single row 5 becomes 5 to 6. The vertical line below follows
    // the same rule with the axes exchanged.
    DrawDottedLine(&report, dc, 0, 5, 50, 5);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].name, "FillRect");
    EXPECT_EQ(ops[0].args, (std::vector<int>{0, 5, 51, 6}));  // one pixel thick
    lvDcClearRecording(dc);
    DrawDottedLine(&report, dc, 7, 0, 7, 40);
    ops = lvDcRecordedOps(dc);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].args, (std::vector<int>{7, 0, 8, 41}));
    // The DC's colours are as they were.
    EXPECT_EQ(GetTextColor(dc), COLORREF(0));
    lvDcClearRecording(dc);
    report.SetFlag2(lxFlag2Printing, true);
    DrawDottedLine(&report, dc, 0, 5, 50, 5);
    ops = lvDcRecordedOps(dc);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].name, "LineTo");
    EXPECT_EQ(ops[0].penColor, COLORREF(0));  // black dots on a white window
}

TEST_F(DrawHelpersTest, TheFocusFrameIsLeftOutWhereItDoesNotBelong) {
    struct {
        uint32_t flags2, flags3;
        bool drawn;
    } cases[] = {
        {0, 0, true},
        {lxFlag2Printing, 0, false},
        {lxFlag2PrintPreview, 0, false},
        {lxFlag2ReadOnly, 0, false},
        {0, lxFlag3MetafileCopy, false},
    };
    // The first case shows that the frame appears with no flags set; each of the others raises one
    // flag, which has to suppress it alone.
    for (const auto& c : cases) {
        // The whole flag words are assigned, so no bit of the previous case survives.
        report.flags2 = c.flags2;
        report.flags3 = c.flags3;
        lvDcClearRecording(dc);
        int mode = GetBkMode(dc);
        DrawFocusFrame(&report, dc, RECT{5, 5, 60, 30});
        std::vector<std::string> calls = Calls(dc);
        // The check for an empty record comes first because a suppressed frame may leave no entry
        // to index.
        EXPECT_EQ(!calls.empty() && calls[0] == "DrawFocusRect", c.drawn) << c.flags2 << " " << c.flags3;
        // The background mode must be unchanged whether or not the frame was drawn.
        EXPECT_EQ(GetBkMode(dc), mode);
    }
}

TEST_F(DrawHelpersTest, WrappedCallsRecordTheLastError) {
    Win32ErrorHolder holder;
    RECT rc{0, 0, 100, 20};
    char16_t text[] = u"a\tb";
    // A length of -1 means the text ends at its null character; a positive result is the height of
    // the drawn text.
    EXPECT_GT(DrawTextChecked(&holder, dc, text, -1, &rc, DT_SINGLELINE), 0);
    EXPECT_EQ(holder.lastError, 0u);
    EXPECT_TRUE(holder.message.empty());
    EXPECT_EQ(std::u16string(text), u"a\tb");  // the caller's text is not touched
    EXPECT_EQ(LoadCursorChecked(&holder, nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(holder.lastError, DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_FALSE(holder.message.empty());
    // The same holder is used again after a failure. A successful call has to clear both the code
    // and the message, so the holder describes the latest call only.
    EXPECT_NE(LoadCursorChecked(&holder, nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(holder.lastError, 0u);
    EXPECT_TRUE(holder.message.empty());
}

}  // namespace
