// Measuring text with fixed metrics, the line height and the text formats
// of objects, and what the rendering engines do around the window system.
#include <gtest/gtest.h>

#include <string>

#include "core/instance.h"
#include "paint/paint_fixture.h"
#include "paint/rendering_engine.h"
#include "paint/text_services.h"
#include "platform/shr/datetime.h"
#include "platform/shr/text16.h"
#include "platform/win/gdiconst.h"

namespace {

// Fixed metrics make the expected sizes independent of installed fonts: 7 pixels a character, 13 a
// line and 2 of external leading.
class TextServicesTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 2});
    }
};

TEST_F(TextServicesTest, Measuring) {
    struct Case {
        const char16_t* text;
        bool strip;
        // cx is the width of the widest line and cy is 13 for each line. In the sixth case CR LF
        // is one break, so three lines give 39, and the widest, abcd, gives 28. An empty text
        // still has one line.
        LONG cx, cy;
    } cases[] = {
        {u"abc", false, 21, 13},
        {u"a&&b", true, 21, 13},   // one ampersand shows
        {u"&File", true, 28, 13},  // the accelerator mark takes no room
        {u"a&&b", false, 28, 13},
        {u"ab\rabcd", false, 28, 26},
        {u"ab\r\nabcd\rx", true, 28, 39},
        {u"", false, 0, 13},
    };
    for (const Case& c : cases) {
        SIZE s = MeasureText(dc_, c.text, -1, c.strip);
        EXPECT_EQ(c.cx, s.cx) << text16::ToUtf8(c.text);
        EXPECT_EQ(c.cy, s.cy) << text16::ToUtf8(c.text);
    }
    // No text at all measures 0 by 0, even with a length given, unlike the empty string with its
    // line of 13.
    SIZE none = MeasureText(dc_, nullptr, 5, true);
    EXPECT_EQ(0, none.cx);
    EXPECT_EQ(0, none.cy);
    // 256 characters or more are measured as they are.
    std::u16string longText(255, u'x');
    longText += u'&';
    // The ampersand is the 256th character and is counted, giving 1792. Stripping it would give
    // 255 * 7 = 1785.
    EXPECT_EQ(256 * 7, MeasureText(dc_, longText.c_str(), -1, true).cx);
}

TEST_F(TextServicesTest, LineHeightAddsTheExternalLeading) {
    // The text height of 13 plus the leading of 2.
    EXPECT_EQ(15, LineHeight(dc_));
}

TEST_F(TextServicesTest, ObjectTextWrapsAlignsAndEndsWithAnEllipsis) {
    struct Case {
        int32_t alignment;
        bool wrap, ellipsis;
        // Wrapping replaces the single vertically centred line with word breaks. Alignment 3 sets
        // no alignment bit, so it draws like 0, from the left.
        UINT format;
    } cases[] = {
        {0, false, false, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER},
        {1, false, false, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_RIGHT},
        {2, true, false, DT_NOPREFIX | DT_WORDBREAK | DT_CENTER},
        {3, true, true, DT_NOPREFIX | DT_WORDBREAK | DT_END_ELLIPSIS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.format, ObjectTextFormat(c.alignment, c.wrap, c.ellipsis)) << c.alignment;
    }
    lvDcSetRecording(dc_, true);
    LXScreenRenderer renderer(in_);
    RECT box{0, 0, 35, 60};  // five characters wide
    UINT wrapped = ObjectTextFormat(1, true, false);
    // DT_CALCRECT only changes the box. No two of the words fit together in five characters, so
    // each takes its own line: 3 * 13 = 39.
    renderer.DrawText(dc_, u"one two three", -1, &box, wrapped | DT_CALCRECT);
    EXPECT_EQ(39, box.bottom - box.top);  // three lines
    renderer.DrawText(dc_, u"one two three", -1, &box, wrapped);
    // A writable array, because DT_MODIFYSTRING lets the call write the shortened text back into
    // it.
    char16_t cut[] = u"abcdefghij";
    RECT line{0, 0, 35, 13};
    renderer.DrawText(dc_, cut, -1, &line, ObjectTextFormat(0, false, true) | DT_MODIFYSTRING);
    auto ops = lvDcRecordedOps(dc_);
    // Three calls but two records: the one that only measured is not recorded.
    ASSERT_EQ(2u, ops.size());
    EXPECT_EQ("DrawTextW", ops[0].name);
    EXPECT_EQ(u"one two three", ops[0].text);
    // The renderer adds DT_EXPANDTABS to the format it was given.
    EXPECT_EQ(int(wrapped | DT_EXPANDTABS), ops[0].args[4]);
    EXPECT_EQ(u"abcdefghij", ops[1].text);
    EXPECT_NE(0, ops[1].args[4] & int(DT_END_ELLIPSIS));
    EXPECT_EQ(0u, renderer.lastCall().lastError);
}

TEST_F(PaintTest, WindowlessRendererDoesNothingAndSucceeds) {
    // With this style the calls below report success even for a null window.
    in_->creationStyle |= lxCreateWindowless;
    LXScreenRenderer renderer(in_);
    EXPECT_EQ(1, renderer.InvalidateRect(nullptr, nullptr, TRUE));
    EXPECT_EQ(1, renderer.UpdateWindow(nullptr));
    EXPECT_EQ(nullptr, renderer.theme());
    EXPECT_EQ(0, renderer.Render());
}

TEST_F(PaintTest, InvalidatingNoWindowRecordsTheError) {
    LXScreenRenderer renderer(in_);
    // Without the windowless style a handle that names no window makes the call fail, and the
    // renderer keeps the error code and its message.
    EXPECT_EQ(0, renderer.InvalidateRect(reinterpret_cast<HWND>(0x1234), nullptr, TRUE));
    EXPECT_NE(0u, renderer.lastCall().lastError);
    EXPECT_FALSE(renderer.lastCall().message.empty());
}

// The fraction counts millionths of a second. It is padded to six digits and then loses its
// trailing zeros, so 123 gives 000123 and 120000 gives 12. Zero adds nothing, not even the
// separator.
TEST(RenderingEngine, FractionalTime) {
    struct Case {
        int32_t fraction;
        const char16_t* appended;
    } cases[] = {{0, u""}, {500000, u",5"}, {123, u",000123"}, {120000, u",12"}, {999999, u",999999"}};
    for (const Case& c : cases) {
        shDateTime t{};
        t.fraction = c.fraction;
        std::u16string text = u"12:00:00";
        LXRenderingEngine::FormatFractionalTime(&text, t, u',');
        EXPECT_EQ(std::u16string(u"12:00:00") + c.appended, text) << c.fraction;
    }
}

TEST(RenderingEngine, WritingWithoutAnOutputThrows) {
    LXRenderingEngine engine(nullptr, nullptr);
    EXPECT_THROW(engine.WriteBytes("ab", 2), LXSaveAsWriteException);
    EXPECT_THROW(engine.WriteString(u"ab"), LXSaveAsWriteException);
    // Writing no bytes succeeds without an output, as there is nothing to lose.
    EXPECT_NO_THROW(engine.WriteBytes("", 0));
}

}  // namespace
