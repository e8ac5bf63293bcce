// Edit masks: the places a mask has, the characters each takes, the
// picture a value is shown as and the value a picture stands for.
#include <gtest/gtest.h>

#include <string>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/edit_mask.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"

namespace {

// Types the characters one after the other as a masked editor does: each
// into the next place that takes it, a refused character changing nothing.
std::u16string Typed(const shEditMask& m, std::u16string_view keys) {
    std::u16string picture = shEditMaskBlank(m);
    int at = shEditMaskNextPlace(m, 0);
    for (char16_t c : keys) {
        if (at < 0) break;
        if (!shEditMaskTakes(m, at, &c)) continue;
        picture[size_t(at)] = c;
        at = shEditMaskNextPlace(m, at + 1);
    }
    return picture;
}

struct StringCase {
    const char16_t* mask;
    const char16_t* keys;
    const char16_t* picture;
    const char16_t* value;
};

TEST(EditMask, StringMasksTakeOnlyWhatEachPlaceTakes) {
    const StringCase cases[] = {
        {u"###-####", u"5551234", u"555-1234", u"5551234"},
        {u"###-####", u"55x5", u"555-    ", u"555"},            // a letter refused in a digit place
        {u"(###) ###", u"12", u"(12 )    ", u"12"},
        {u"!!-^^", u"abCD", u"AB-cd", u"ABcd"},                 // case forced
        {u"aa-xx", u"a%b1*?", u"ab-1*", u"ab1*"},               // "a" refuses "%", "x" takes "*"
        {u"\\#\\a-##", u"42", u"#a-42", u"42"},                 // escaped literals
        {u"", u"abc", u"", u""},                                // no places
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.mask) + " / " + text16::ToUtf8(c.keys));
        const shEditMask m = shEditMaskCompile(shMaskString, c.mask);
        const std::u16string picture = Typed(m, c.keys);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(shEditMaskValueText(m, picture), c.value);
    }
}

TEST(EditMask, StringValuesFillThePicture) {
    const shEditMask m = shEditMaskCompile(shMaskString, u"###-####");
    EXPECT_EQ(shEditMaskFill(m, u"5551234"), u"555-1234");
    // A value that is already a picture of the mask keeps its places.
    EXPECT_EQ(shEditMaskFill(m, u"555-1234"), u"555-1234");
    // A character a place refuses leaves that place blank.
    EXPECT_EQ(shEditMaskFill(m, u"55a1234"), u"55 -1234");
    // Too long: the places are filled, the rest does not show.
    EXPECT_EQ(shEditMaskFill(m, u"123456789"), u"123-4567");
    EXPECT_EQ(shEditMaskFill(m, u""), u"   -    ");
}

struct DateCase {
    int kind;
    const char16_t* mask;
    const char16_t* keys;
    const char16_t* picture;
    int result;        // 0 value, 1 null, 2 no value
    const char16_t* text;  // the value in plain form when result is 0
};

std::u16string Plain(const shDateTime& d, int kind) {
    char16_t out[64] = {};
    shDateTimeToText(d, kind, out, 64);
    return out;
}

TEST(EditMask, DateMasksTypedAndRead) {
    const DateCase cases[] = {
        {shMaskDate, u"dd/mm/yyyy", u"31122024", u"31/12/2024", 0, u"2024-12-31"},
        {shMaskDate, u"mm/dd/yy", u"022924", u"02/29/24", 0, u"2024-02-29"},
        {shMaskDate, u"mm/dd/yy", u"010250", u"01/02/50", 0, u"1950-01-02"},
        {shMaskDate, u"d.m.yyyy", u"0503x2024", u"05.03.2024", 0, u"2024-03-05"},  // single letters widen
        {shMaskDate, u"dd/mm/yyyy", u"30022024", u"30/02/2024", 2, nullptr},  // no 30 February
        {shMaskDate, u"dd/mm/yyyy", u"1213", u"12/13/    ", 2, nullptr},      // month 13, year partly
        {shMaskDate, u"dd/mm/yyyy", u"", u"  /  /    ", 1, nullptr},
        {shMaskTime, u"hh:mm", u"0930", u"09:30", 0, u"09:30:00"},
        {shMaskTime, u"hh:mm:ss", u"2460", u"24:60:  ", 2, nullptr},
        {shMaskDateTime, u"yyyy-mm-dd hh:mm", u"202401020304", u"2024-01-02 03:04", 0, u"2024-01-02 03:04:00"},
        {shMaskDateTime, u"dd/mm/yyyy hh:mm:ss.fff", u"01022024030405123", u"01/02/2024 03:04:05.123", 0,
         u"2024-02-01 03:04:05.123"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.mask) + " / " + text16::ToUtf8(c.keys));
        const shEditMask m = shEditMaskCompile(c.kind, c.mask);
        const std::u16string picture = Typed(m, c.keys);
        EXPECT_EQ(picture, c.picture);
        shDateTime d{};
        ASSERT_EQ(shEditMaskParseDateTime(m, picture, &d), c.result);
        if (c.result != 0) continue;
        const int kind = c.kind == shMaskDate ? shDateKindDate : c.kind == shMaskTime ? shDateKindTime : shDateKindDateTime;
        std::u16string plain = Plain(d, kind);
        if (plain.size() > 20) plain.resize(plain.find(u'.') + 4);  // microseconds: the three typed digits
        EXPECT_EQ(plain, c.text);
        // Shown again through the mask, the value gives the same picture.
        EXPECT_EQ(shEditMaskFormatDateTime(m, &d), picture);
    }
}

// A picture that is no value goes to the validation with its fields in
// year-month-day order: "12/13/2024" typed for day 12 of month 13 must not
// read as 13 December.
TEST(EditMask, FieldTextKeepsWhatWasTypedWhere) {
    struct Case {
        int kind;
        const char16_t* mask;
        const char16_t* picture;
        const char16_t* text;
    };
    const Case cases[] = {
        {shMaskDate, u"dd/mm/yyyy", u"12/13/2024", u"2024-13-12"},
        {shMaskDate, u"dd/mm/yy", u"31/02/24", u"2024-02-31"},
        {shMaskDate, u"dd/mm/yyyy", u"1 /  /2024", u"2024-  -1 "},
        {shMaskTime, u"hh:mm", u"25:00", u"25:00:00"},
        {shMaskDateTime, u"mm/dd/yyyy hh:mm", u"02/30/2024 10:00", u"2024-02-30 10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.picture));
        EXPECT_EQ(shEditMaskFieldText(shEditMaskCompile(c.kind, c.mask), c.picture), c.text);
    }
}

TEST(EditMask, NumberMasksFormatAndRead) {
    shSetDecimalSeparator(u'.');
    const shEditMask m = shEditMaskCompile(shMaskNumber, u"#,##0.00");
    EXPECT_FALSE(shEditMaskPositional(m));
    EXPECT_EQ(shEditMaskFormatNumber(m, 1234.5, false), u"1,234.50");
    EXPECT_EQ(shEditMaskFormatNumber(m, 0, true), u"");
    shDecimal d{};
    ASSERT_EQ(shDecimalFromText(&d, u"-7.125"), shDecimalOk);
    EXPECT_EQ(shEditMaskFormatDecimal(m, d), u"-7.13");
    struct Case {
        const char16_t* text;
        bool ok;
        const char16_t* number;
    };
    const Case cases[] = {
        {u"1,234.50", true, u"1234.50"}, {u"-12", true, u"-12"}, {u"", true, u""},
        {u"12a", false, u""},           {u"1.2.3", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.text));
        std::u16string number;
        EXPECT_EQ(shEditMaskNumberText(m, c.text, &number), c.ok);
        if (c.ok) {
            EXPECT_EQ(number, c.number);
        }
    }
    // Typing: a sign only first, one separator, digits.
    EXPECT_TRUE(shEditMaskTakesNumberChar(u"", 0, u'-'));
    EXPECT_FALSE(shEditMaskTakesNumberChar(u"1", 1, u'-'));
    EXPECT_TRUE(shEditMaskTakesNumberChar(u"12", 2, u'.'));
    EXPECT_FALSE(shEditMaskTakesNumberChar(u"1.2", 3, u'.'));
    EXPECT_FALSE(shEditMaskTakesNumberChar(u"1", 1, u'x'));
}

// Format, read back, format again: every picture a number mask shows reads
// back to the value it shows.
TEST(EditMask, NumberPicturesReadBackToTheirValue) {
    shSetDecimalSeparator(u'.');
    const char16_t* masks[] = {
        u"",
        u"#,##0.00",
        u"[currency]",
        u"$#,##0.00",
        u"0.00%",
        u"#,##0.0%;(#,##0.0%);\"zero\"",
        u"\"Total: \"#,##0 \"kg\"",
        u"#,##0,",
        u"0.00E+00",
        u"000-00-0000",
        u"# ?/?",
        u"#,###.##",
        u"[RED]#,##0.00;[BLUE](#,##0.00)",
        u"0.00;-0.00;\"-\";\"n/a\"",
        u"#,##0.00_);(#,##0.00)",
        u"[GENERAL];(#)",
        u"\\$#,##0.00 \\C\\R;\\$#,##0.00 \\D\\R",
    };
    const double values[] = {0, 7, -7, 0.125, -0.75, 1234.5, -1234.5, 98765432.1, 999999999999999, -1.5e20, 1.5e-7};
    for (const char16_t* mask : masks) {
        const shEditMask m = shEditMaskCompile(shMaskNumber, mask);
        for (double value : values) {
            const std::u16string picture = shEditMaskFormatNumber(m, value, false);
            SCOPED_TRACE(text16::ToUtf8(std::u16string(mask) + u" | " + picture));
            std::u16string number;
            ASSERT_TRUE(shEditMaskNumberText(m, picture, &number));
            ASSERT_FALSE(number.empty());
            shNumberTextNormalize(number.data());
            const double shown = text16::ToDouble(number);
            // A value shown as zero ("0.0%" of 1.5e-7) reads back as zero,
            // which the mask may show in its zero section.
            if (shown == 0) {
                EXPECT_EQ(picture.find_first_of(u"123456789"), std::u16string::npos);
            } else {
                EXPECT_EQ(shEditMaskFormatNumber(m, shown, false), picture);
            }
        }
    }
    // Decimals keep every digit through the picture.
    const char16_t* decimalMasks[] = {u"", u"#,##0.0000", u"[currency]", u"0.00%", u"\"EUR \"#,##0.00;\"EUR -\"#,##0.00"};
    const char16_t* decimals[] = {u"0", u"-0.0001", u"79228162514264337593543950335", u"-7922816251426433759354.3950335"};
    for (const char16_t* mask : decimalMasks) {
        const shEditMask m = shEditMaskCompile(shMaskDecimal, mask);
        for (const char16_t* text : decimals) {
            shDecimal value{};
            ASSERT_EQ(shDecimalFromText(&value, text), shDecimalOk);
            const std::u16string picture = shEditMaskFormatDecimal(m, value);
            SCOPED_TRACE(text16::ToUtf8(std::u16string(mask) + u" | " + picture));
            std::u16string number;
            ASSERT_TRUE(shEditMaskNumberText(m, picture, &number));
            shDecimal back{};
            ASSERT_EQ(shDecimalFromText(&back, number.c_str()), shDecimalOk);
            if (shDecimalIsZero(back)) {
                EXPECT_EQ(picture.find_first_of(u"123456789"), std::u16string::npos);
            } else {
                EXPECT_EQ(shEditMaskFormatDecimal(m, back), picture);
            }
        }
    }
}

TEST(EditMask, NumberPicturesReadToTheDigit) {
    shSetDecimalSeparator(u'.');
    struct Case {
        const char16_t* mask;
        const char16_t* text;
        bool ok;
        const char16_t* number;
    };
    const Case cases[] = {
        {u"$#,##0.00;($#,##0.00)", u"($1,234.50)", true, u"-1234.50"},
        {u"$#,##0.00;($#,##0.00)", u"$1,234.50", true, u"1234.50"},
        {u"$#,##0.00", u"-$5.00", true, u"-5.00"},
        {u"$#,##0.00;($#,##0.00)", u"-12.5", true, u"-12.5"},  // typed in place of the picture
        {u"0.00%", u"12.50%", true, u"0.1250"},
        {u"0.00%", u"-0.5%", true, u"-0.005"},
        {u"#,##0,", u"1,235", true, u"1235000"},
        {u"0.00E+00", u"-1.23E-04", true, u"-0.000123"},
        {u"# ?/?", u"1 1/2", true, u"1.5"},
        {u"\"Total: \"#,##0 \"kg\"", u"Total: 1,234 kg", true, u"1234"},
        {u"0.00;-0.00;\"-\";\"n/a\"", u"n/a", true, u""},
        {u"0.00;-0.00;\"-\";\"n/a\"", u"-", true, u"0"},
        {u"#,##0.00_);(#,##0.00)", u"  1.00 ", true, u"1.00"},
        {u"$#,##0.00;($#,##0.00)", u"", true, u""},
        // No number, or not one the mask shows.
        {u"$#,##0.00;($#,##0.00)", u"abc", false, u""},
        {u"$#,##0.00;($#,##0.00)", u"$1,2x", false, u""},
        {u"$#,##0.00;($#,##0.00)", u"(5", false, u""},
        {u"$#,##0.00;($#,##0.00)", u"5)", false, u""},
        {u"$#,##0.00;($#,##0.00)", u"-($5.00)", false, u""},
        {u"$#,##0.00;($#,##0.00)", u"$$5", false, u""},
        {u"$#,##0.00;($#,##0.00)", u"$1.2.3", false, u""},
        {u"0.00%", u"%", false, u""},
        {u"0.00E+00", u"1.2E", false, u""},
        {u"# ?/?", u"1 1/0", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(std::u16string(c.mask) + u" | " + c.text));
        std::u16string number = u"stale";
        EXPECT_EQ(shEditMaskNumberText(shEditMaskCompile(shMaskNumber, c.mask), c.text, &number), c.ok);
        if (c.ok) {
            EXPECT_EQ(number, c.number);
        }
    }
    // A whole number past any double in a fraction mask keeps its digits
    // (it is not read as infinity, nor as zero).
    const std::u16string huge(400, u'9');
    std::u16string read;
    EXPECT_TRUE(shEditMaskNumberText(shEditMaskCompile(shMaskNumber, u"# ?/?"), huge, &read));
    EXPECT_EQ(read, huge);
    // The separators are the locale's, as the mask showed them.
    shSetDecimalSeparator(u',');
    std::u16string number;
    const shEditMask euro = shEditMaskCompile(shMaskNumber, u"#,##0.00 \"EUR\";-#,##0.00 \"EUR\"");
    EXPECT_EQ(shEditMaskFormatNumber(euro, -1234.5, false), u"-1.234,50 EUR");
    EXPECT_TRUE(shEditMaskNumberText(euro, u"-1.234,50 EUR", &number));
    EXPECT_EQ(number, u"-1234,50");
    shSetDecimalSeparator(u'.');
}

// A number typed into a mask must fit it: group separators that group the
// whole part by three, no more decimals than the mask has places for (it
// would round them), in the locale's separators.
TEST(EditMask, TypedNumbersFitTheMask) {
    struct Case {
        char16_t decimal;
        const char16_t* mask;
        const char16_t* text;
        const char16_t* number;  // null: refused
    };
    const Case cases[] = {
        {u'.', u"#,##0.00", u"2.500,00", nullptr},
        {u'.', u"#,##0.00", u"1.234,50", nullptr},
        {u'.', u"#,##0.00", u"1,23,4.5", nullptr},
        {u'.', u"#,##0.00", u"1,000.555", nullptr},
        {u'.', u"#,##0.00", u"12.345.678,9", nullptr},
        {u'.', u"#,##0.00", u"1234,5", nullptr},
        {u'.', u"#,##0.00", u",123", nullptr},
        {u'.', u"#,##0.00", u"1,234,567.50", u"1234567.50"},
        {u'.', u"#,##0.00", u"1234567.5", u"1234567.5"},
        {u'.', u"#,##0.00", u"-1,000.5", u"-1000.5"},
        {u'.', u"#,##0.00", u".5", u"0.5"},
        {u'.', u"#,##0.00", u"1000.", u"1000"},
        {u'.', u"#,##0", u"12.5", nullptr},
        {u'.', u"#,##0", u"12,345", u"12345"},
        {u'.', u"$#,##0.00", u"1,000.555", nullptr},
        {u'.', u"$#,##0.00", u"1000.5", u"1000.5"},
        {u'.', u"$#,##0.00", u"$1,00.50", nullptr},
        {u'.', u"0.00%", u"12.345%", u"0.12345"},
        {u'.', u"0.00E+00", u"1.2345E+03", u"1234.5"},
        {u'.', u"", u"1,234.5678", u"1234.5678"},
        {u'.', u"", u"12,34", nullptr},
        {u',', u"#,##0.00", u"2.500,00", u"2500,00"},
        {u',', u"#,##0.00", u"1.234,50", u"1234,50"},
        {u',', u"#,##0.00", u"12.345.678,9", u"12345678,9"},
        {u',', u"#,##0.00", u"1,23,4.5", nullptr},
        {u',', u"#,##0.00", u"1.000,555", nullptr},
        {u',', u"#,##0.00", u"1.23.4,5", nullptr},
        {u',', u"#,##0.00", u"1234.5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(std::u16string(1, c.decimal) + u" | " + c.mask + u" | " + c.text));
        shSetDecimalSeparator(c.decimal);
        std::u16string number;
        EXPECT_EQ(shEditMaskNumberText(shEditMaskCompile(shMaskNumber, c.mask), c.text, &number), c.number != nullptr);
        if (c.number != nullptr) {
            EXPECT_EQ(number, c.number);
        }
    }
    shSetDecimalSeparator(u'.');
}

// A mask longer than a first guess at its compiled size is compiled whole,
// not shown in the general form.
TEST(EditMask, LongNumberMaskKeepsItsSections) {
    shSetDecimalSeparator(u'.');
    const std::u16string mask = u"#,##0.00;(#,##0.00);\"zero\";\"" + std::u16string(600, u'n') + u"\"";
    const shEditMask m = shEditMaskCompile(shMaskNumber, mask);
    EXPECT_EQ(shEditMaskFormatNumber(m, 1234.5, false), u"1,234.50");
    EXPECT_EQ(shEditMaskFormatNumber(m, -5, false), u"(5.00)");
    EXPECT_EQ(shEditMaskFormatNumber(m, 0, false), u"zero");
    std::u16string number;
    EXPECT_TRUE(shEditMaskNumberText(m, u"(5.00)", &number));
    EXPECT_EQ(number, u"-5.00");
    EXPECT_TRUE(shEditMaskNumberText(m, std::u16string(600, u'n'), &number));
    EXPECT_EQ(number, u"");
}

}  // namespace
