// Graph texts: escapes, display formats, the host's record, measuring of
// rotated and multi-line text, and fitting.
#include <gtest/gtest.h>

#include <string>

#include "graph_fixture.h"

#include "graph/graph_attributes.h"
#include "graph/graph_display_list.h"
#include "graph/graph_text.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

// The result ends at the first NUL of the zeroed buffer, so an input must expand to fewer than 64
// units.
std::u16string Expand(const char16_t* in) {
    char16_t out[64] = {};
    ExpandEscapes(out, in);
    return out;
}

// Pins the escape syntax. A code takes a fixed number of digits: "~065", "~h41" and "~o101" are
// all 65, and in "~0659" the 9 stays text. Only capital hex digits count, so "~h4a" is 4 followed
// by the letter a. A decimal code above 255 wraps: 321 - 256 = 65. A tilde before another
// character yields that character, and one at the end disappears.
TEST(GraphTextEscapes, Table) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"a~tb", u"a\tb"},     {u"a~nb", u"a\nb"},    {u"~065", u"A"},      {u"~h41", u"A"},
        {u"~o101", u"A"},       {u"~x", u"x"},         {u"~~", u"~"},        {u"~R~B~V", u"\r\b\v"},
        {u"~0659", u"A9"},      {u"~H4142", u"A42"},   {u"~h4a", u"\x04" u"a"}, {u"plain", u"plain"},
        {u"end~", u"end"},      {u"~321", u"A"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.in), std::u16string(c.out)) << Expand(c.in).size();
}

// Adds a recording device context to the text object of the base fixture, so that tests can
// measure. It is deleted before the base is torn down.
class TextTest : public graphtest::TextObjectTest {
protected:
    void SetUp() override {
        TextObjectTest::SetUp();
        // Measured texts use a pinned face and size.
        LOGFONTW& lf = text->font();
        // The shrinking test computes its expected height from this 20.
        lf.lfHeight = 20;
        const char16_t face[] = u"DejaVu Sans";
        // The count includes the terminating NUL, so the face name ends correctly whatever the
        // array held before.
        for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) lf.lfFaceName[i] = face[i];
        dc = lvCreateRecordingDC(200, 200, true);
    }
    void TearDown() override {
        DeleteDC(dc);
        TextObjectTest::TearDown();
    }
    HDC dc = nullptr;
};

// Heights and widths are compared with each other, not with fixed pixel counts, so the
// expectations do not depend on the metrics of the font.
TEST_F(TextTest, LinesAndRotationInTheExtent) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_EQ(text->MeasureTextExtent(dc, u"Wide", &w1, &h1), 0);
    // The measuring expands "~n" itself: the width is that of the widest line, the height the line
    // height times the number of lines.
    ASSERT_EQ(text->MeasureTextExtent(dc, u"Wide~nWide", &w2, &h2), 0);
    EXPECT_EQ(text->LineCount(u"Wide~nWide"), 2);
    EXPECT_EQ(w2, w1);
    EXPECT_EQ(h2, 2 * h1);
    EXPECT_EQ(h1, text->LineHeight(dc));
    // An empty text is reported by the return value 1, with a width of 0.
    EXPECT_EQ(text->MeasureTextExtent(dc, u"", &w1, &h1), 1);
    EXPECT_EQ(w1, 0);

    int w = 0, h = 0, rw = 0, rh = 0;
    text->MeasureTextExtent(dc, u"Turned", &w, &h);
    // Escapement counts tenths of a degree, so 900 is a quarter turn and swaps width and height.
    text->font().lfEscapement = 900;
    ASSERT_EQ(text->RotatedExtent(dc, u"Turned", &rw, &rh), 0);
    EXPECT_EQ(rw, h);
    EXPECT_EQ(rh, w);
    text->font().lfEscapement = 450;
    text->RotatedExtent(dc, u"Turned", &rw, &rh);
    // At 45 degrees each side of the enclosing box is w * cos 45 + h * sin 45, which is (w + h) *
    // 0.7071. The tolerance of 2 takes up rounding to whole pixels.
    EXPECT_NEAR(rw, (w + h) * 0.7071, 2.0);
    EXPECT_NEAR(rh, (w + h) * 0.7071, 2.0);
    text->font().lfEscapement = -900;
    text->NormalizeEscapement();
    // A negative angle is brought into the positive range by a full turn: -900 + 3600 = 2700.
    EXPECT_EQ(text->font().lfEscapement, 2700);
    EXPECT_EQ(text->font().lfOutPrecision, 7);
}

TEST_F(TextTest, DisplayFormats) {
    // The default: "[General]" as a text format.
    EXPECT_EQ(text->format().view(), u"[General]");
    EXPECT_NE(text->GetCompiledFormat(), nullptr);
    // Its own buffer with kind 0 changes nothing.
    EXPECT_EQ(text->SetDisplayFormat(text->format().text(), 0, true), 1);
    // The result is 0 for a format that was taken, 1 for one that changes nothing, and negative
    // for a refusal.
    EXPECT_EQ(text->SetDisplayFormat(u"#,##0.00", 2, true), 0);
    EXPECT_EQ(text->formatKind(), 2);
    EXPECT_EQ(text->format().view(), u"#,##0.00");
    EXPECT_EQ(text->SetDisplayFormat(nullptr, 2, true), -1);
    // The refusal is not without effect: afterwards there is no compiled format, although
    // "#,##0.00" was in force before. The value tests use kind 9 for just this purpose.
    EXPECT_EQ(text->SetDisplayFormat(u"#,##0", 9, true), -2);
    EXPECT_EQ(text->GetCompiledFormat(), nullptr) << "an unknown kind compiles nothing";
    // "[TIME]" belongs to times only.
    text->SetDisplayFormat(u"[time]", 3, true);
    // The name is replaced by the one that suits the kind, whatever its case. The format is read
    // only after compiling has been asked for.
    text->GetCompiledFormat();
    EXPECT_EQ(text->format().view(), u"[General]");
    text->SetDisplayFormat(u"[general]", 5, true);
    text->GetCompiledFormat();
    EXPECT_EQ(text->format().view(), u"[TIME]");
    EXPECT_EQ(text->ValidateFormat(u"0.00%", 2), 1);
}

// Sends a record into the text and reads it back. Fields come back as they were given, except the
// height of an automatically sized text.
TEST_F(TextTest, HostRecordRoundTrip) {
    GraphTextRecord record{};
    record.textColor = 0x0000FF;
    record.backColor = 0x20000000u;
    record.pattern = 3;
    record.autosize = 1;
    record.alignment = 7;
    record.font = text->font();
    record.font.lfHeight = 33;
    record.format = u"0.0";
    record.expression = u"series";
    ASSERT_EQ(text->SetTextAttributes(record, 2), 0);
    EXPECT_EQ(text->horizontalAlignment(), 0) << "values other than 1 and 2 mean left";
    // The text has taken a set of its own for these attributes, which is why the colour of the
    // shared set is still 0 at the end.
    EXPECT_TRUE(text->ownsSet());
    GraphTextRecord back{};
    ASSERT_EQ(text->GetTextAttributes(&back), 0);
    EXPECT_EQ(back.font.lfHeight, 0) << "an automatically sized text reports no height";
    EXPECT_EQ(back.textColor, 0x0000FFu);
    EXPECT_EQ(back.backColor, 0x20000000u);
    EXPECT_EQ(back.pattern, 3);
    EXPECT_EQ(std::u16string(back.format), u"0.0");
    EXPECT_EQ(std::u16string(back.expression), u"series");
    EXPECT_EQ(set->color()->GetColor(), 0u) << "the shared set is left alone";
}

// FitText shortens the caller's buffer in place, so each case needs a fresh array.
TEST_F(TextTest, FittingCutsToTheBox) {
    char16_t cut[32] = u"Department";
    ASSERT_EQ(text->FitText(dc, 0, 0, 0, 0, 0, 20, cut), 0);
    EXPECT_EQ(cut[0], 0) << "an empty box empties the text";
    int w = 0, h = 0;
    text->MeasureTextExtent(dc, u"Depa", &w, &h);
    char16_t fitted[32] = u"Department~nsecond";
    // The box is exactly as wide as "Depa" and one line high, so the rest of the word and the
    // second line both go.
    text->FitText(dc, 0, 0, 0, 0, w, h, fitted);
    EXPECT_EQ(std::u16string(fitted), u"Depa");
    char16_t whole[32] = u"Dep~nsecond";
    text->FitText(dc, 0, 0, 0, 0, 1000, h, whole);
    EXPECT_EQ(std::u16string(whole), u"Dep") << "the first line only";

    text->SetAutosize(true);
    // Measured again because w and h still belong to "Depa".
    text->MeasureTextExtent(dc, u"Department", &w, &h);
    // The box is half as wide as the text but four times as high, so the width decides. For w =
    // 101 the ratio is 50 / 101, and 20 times that, cut to a whole number, gives 9.
    ASSERT_EQ(text->AutoFitFont(dc, u"Department", w / 2, h * 4), 0);
    EXPECT_EQ(text->font().lfHeight, int(double(w / 2) / w * 20)) << "shrunk by the width's ratio";
    text->SetAutosize(false);
    // Without automatic sizing the font is not fitted and the call returns -1.
    EXPECT_EQ(text->AutoFitFont(dc, u"Department", 10, 10), -1);
}

// PlaceText takes the corner of the box in x and y and overwrites them with the position for the
// text.
TEST_F(TextTest, PlacingCentresInTheBox) {
    int w = 0, h = 0;
    text->MeasureTextExtent(dc, u"Title", &w, &h);
    int x = 10, y = 20;
    text->SetAlignment(1, 0);
    ASSERT_EQ(text->PlaceText(dc, u"Title", 100, 40, &x, &y), 0);
    // Centred text gets the middle of the box, 10 + 100 / 2, not its own left edge.
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 20 + 20 + 1 - h / 2);
    // Set again because the first call replaced both.
    x = 10;
    y = 20;
    text->SetAlignment(2, 1);
    text->PlaceText(dc, u"Title", 100, 40, &x, &y);
    // Right alignment gives the last column inside the box, 10 + 100 - 1. With the second
    // alignment value 1, y lies half a text height below the middle instead of above it.
    EXPECT_EQ(x, 109);
    EXPECT_EQ(y, 41 + h / 2);
    EXPECT_EQ(text->PlaceText(dc, u"", 100, 40, &x, &y), 1);
}

}  // namespace
