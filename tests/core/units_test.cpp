// Units and pixels, the null-aware comparers, colour values and names.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "data/nested_context.h"
#include "definition/band_definition.h"
#include "core/instance.h"
#include "core/units.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

LXInstance Screen(int16_t units, int16_t dpi = 96) {
    LXInstance in;
    // Zeroing leaves both zooms at 0 and every flag clear, so a test starts unzoomed, neither
    // printing nor previewing, and sets only what it needs.
    std::memset(&in, 0, sizeof in);
    in.units = units;
    // Device and screen resolution start out equal; the printing tests then raise only the device
    // one, which makes the ratio between the two visible.
    in.pixelsPerInchX = in.screenPixelsPerInchX = dpi;
    in.pixelsPerInchY = in.screenPixelsPerInchY = dpi;
    return in;
}

struct Conversion {
    int16_t units;
    int32_t value;
    int32_t x;
    int32_t y;
};

TEST(Units, ToPixelsOnTheScreen) {
    const Conversion cases[] = {
        {0, 100, 22, 25},   {0, -100, -22, -25}, {0, 0, 0, 0},     {1, 37, 37, 37},
        {2, 1000, 96, 96},  {2, 5, 0, 0},        {2, 6, 1, 1},     {3, 2540, 96, 96},
    };
    // Results round to the nearest pixel, alike for both signs: in unit 0, 100 x 7 / 32 = 21.875
    // gives 22 across and 100 / 4 = 25 down. In unit 2, 5 x 96 / 1000 = 0.48 gives 0, while 6
    // gives 0.576 and so 1.
    for (const Conversion& c : cases) {
        LXInstance in = Screen(c.units);
        EXPECT_EQ(UnitsToPixelsX(&in, c.value), c.x) << c.units << " " << c.value;
        EXPECT_EQ(UnitsToPixelsY(&in, c.value), c.y) << c.units << " " << c.value;
    }
}

TEST(Units, PrintingFollowsTheScreenRounding) {
    LXInstance in = Screen(0);
    // Only the device resolution changes; the screen stays at 96, so printed pixels are screen
    // pixels scaled by 600 / 96 = 6.25.
    in.pixelsPerInchX = 600;
    in.SetFlag2(lxFlag2Printing, true);
    EXPECT_EQ(UnitsToPixelsX(&in, 100), 137);  // 22 x 600 / 96
    in.units = 1;
    EXPECT_EQ(UnitsToPixelsX(&in, 96), 600);
    EXPECT_EQ(PixelsToUnitsX(&in, 600), 96);
}

TEST(Units, ZoomRoundsUpAndBackTruncates) {
    LXInstance in = Screen(1);
    struct Case {
        int16_t zoom;
        int32_t pixels;
        int32_t zoomed;
    } cases[] = {{150, 100, 150}, {150, 101, 152}, {0, 101, 101}, {100, 101, 101}, {50, 3, 2}, {200, -3, -5}};
    // 101 at 150 percent is 151.5 and becomes 152, and a zoom of 0 acts like 100. The expected -5
    // for -3 at 200 percent matches (-600 + 99) / 100 with the division cut towards zero.
    for (const Case& c : cases) {
        in.zoom = c.zoom;
        EXPECT_EQ(UnitsToPixelsX(&in, c.pixels), c.zoomed) << c.zoom << " " << c.pixels;
    }
    // Going back, 151 x 100 / 150 = 100.67 is cut to 100, so 150 and 151 zoomed pixels share one
    // result.
    in.zoom = 150;
    EXPECT_EQ(PixelsToUnitsX(&in, 150), 100);
    EXPECT_EQ(PixelsToUnitsX(&in, 151), 100);
    // The preview zoom applies only while previewing.
    in.zoom = 0;
    in.previewZoom = 200;
    EXPECT_EQ(UnitsToPixelsY(&in, 10), 10);
    in.SetFlag2(lxFlag2PrintPreview, true);
    EXPECT_EQ(UnitsToPixelsY(&in, 10), 20);
    EXPECT_EQ(PixelsToUnitsY(&in, 20), 10);
}

TEST(Units, PixelsToReportUnitsRoundHalfAwayFromZero) {
    LXInstance in = Screen(0);
    // The trip is not exact across: 100 units give 22 pixels, and 22 pixels give 101 units. Down,
    // the factor is a whole 4, so 25 pixels return to 100.
    EXPECT_EQ(PixelsToUnitsX(&in, 22), 101);  // 22 x 6144 / 1344 = 100.57
    EXPECT_EQ(PixelsToUnitsY(&in, 25), 100);
    EXPECT_EQ(PixelsToUnitsY(&in, -25), -100);
    in.units = 2;
    EXPECT_EQ(PixelsToUnitsX(&in, 96), 1000);
    in.units = 3;
    EXPECT_EQ(PixelsToUnitsY(&in, 96), 2540);
}

TEST(Units, HugeValuesAndMissingResolutionsDoNotOverflow) {
    LXInstance in = Screen(0, 0);
    EXPECT_EQ(UnitsToPixelsX(&in, 100), 22);  // 96 assumed
    // A large zoom on top of the extreme inputs pushes the intermediate products far past 32 bits.
    // The results are discarded, so these calls only have to complete.
    in.zoom = 999;
    in.units = 2;
    (void)UnitsToPixelsX(&in, INT32_MAX);
    (void)PixelsToUnitsY(&in, INT32_MIN);
}

// Extreme values saturate at the 32-bit range, as window coordinates do;
// they never wrap to the other sign.
TEST(Units, ExtremeValuesSaturate) {
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    struct Case {
        int16_t units;
        bool printing;
        bool toPixels;
        int32_t value;
        int32_t x;
        int32_t y;
    } cases[] = {
        {0, false, false, kMax, kMax, kMax},  // used to give -4 for y
        {0, false, false, kMin, kMin, kMin},
        {0, false, true, kMax, 469762048, 536870912},  // 7/32 and 1/4 of it fit
        {0, true, false, kMax, 1570730896, 1374389534},  // to the 600 dpi device: fits
        {1, true, true, kMax, kMax, kMax},  // 600 dpi device, 96 dpi screen
        {1, true, true, kMin, kMin, kMin},
        {2, false, false, kMax, kMax, kMax},
        {2, false, false, kMin, kMin, kMin},
        {3, false, false, kMax, kMax, kMax},
        {3, true, true, kMax, 507279602, 507279602},
    };
    // With kMax in unit 0, pixels to units multiplies by 32 / 7 or 4 and saturates, while the way
    // to pixels shrinks the value and fits. Printing at 600 dpi adds a factor of 96 / 600, so down
    // the result is kMax x 4 x 0.16 = 1374389534, back inside the range.
    for (const Case& c : cases) {
        LXInstance in = Screen(c.units);
        if (c.printing) {
            in.pixelsPerInchX = in.pixelsPerInchY = 600;
            in.flags2 |= lxFlag2Printing;
        }
        int32_t x = c.toPixels ? UnitsToPixelsX(&in, c.value) : PixelsToUnitsX(&in, c.value);
        int32_t y = c.toPixels ? UnitsToPixelsY(&in, c.value) : PixelsToUnitsY(&in, c.value);
        EXPECT_EQ(x, c.x) << c.units << " " << c.printing << " " << c.toPixels << " " << c.value;
        EXPECT_EQ(y, c.y) << c.units << " " << c.printing << " " << c.toPixels << " " << c.value;
    }
}

TEST(Comparers, NullsSortFirstAndAreEqual) {
    // Starting at -1, a value the checks never expect, shows whether a comparer wrote the flag at
    // all.
    int null = -1;
    // DBL_MAX is the null marker for doubles, so it sorts before 0 although it is the largest
    // number.
    EXPECT_EQ(CompareDoubles(DBL_MAX, 0, &null), -1);
    EXPECT_EQ(null, 1);
    EXPECT_EQ(CompareDoubles(DBL_MAX, DBL_MAX, &null), 0);
    EXPECT_EQ(null, 1);
    EXPECT_EQ(CompareDoubles(1, 1, &null), 0);
    EXPECT_EQ(null, 0);
    EXPECT_EQ(CompareDoubles(2, 1, nullptr), 1);
    // -1 is the null marker here and sorts before -2; the next pair, -2 and -3, compares as
    // ordinary numbers.
    EXPECT_EQ(CompareNullableInts(-1, -2, &null), -1);
    EXPECT_EQ(CompareNullableInts(-2, -3, &null), 1);
    EXPECT_EQ(null, 0);
    int32_t a = 5;
    EXPECT_EQ(CompareLongValues(nullptr, &a, &null), -1);
    EXPECT_EQ(null, 1);
    // Read as signed, 0x80000000 would be negative and sort before 1, so this pair proves the
    // comparison is unsigned.
    uint32_t big = 0x80000000u, small = 1;
    EXPECT_EQ(CompareULongValues(&big, &small, &null), 1);
    EXPECT_EQ(CompareStringsNullAware(nullptr, nullptr, &null), 0);
    EXPECT_EQ(null, 1);
    // By code unit "B" (0x42) comes before "a" (0x61); an alphabetical comparison would put them
    // the other way round.
    EXPECT_EQ(CompareStringsByCode(u"B", u"a", &null), -1);
    EXPECT_EQ(null, 0);
}

TEST(Comparers, DateTimesByDateThenTime) {
    shDateTime a{}, b{};
    shDateTimeFromYMD(&a, 2024, 1, 5);
    shDateTimeFromYMD(&b, 2024, 1, 5);
    // The dates are equal, so the hours 10 and 9 decide the result.
    a.hour = 10;
    b.hour = 9;
    int null = -1;
    EXPECT_EQ(CompareDateTimes(a, b, &null), 1);
    EXPECT_EQ(null, 0);
    // Null dates on both sides: the times decide, and the flag is clear.
    shDateTimeSetDateNull(&a);
    shDateTimeSetDateNull(&b);
    EXPECT_EQ(CompareDateTimes(a, b, &null), 1);
    EXPECT_EQ(null, 0);
    shDateTimeSetTimeNull(&a);
    EXPECT_EQ(CompareTimeParts(a, b, &null), -1);
    EXPECT_EQ(null, 1);
    // The date in b is null by now, yet the result is -1 and not 0: a missing pointer sorts even
    // before a date marked null.
    EXPECT_EQ(CompareDateValues(nullptr, &b, &null), -1);
}

TEST(Comparers, DecimalNullBitDoesNotSetTheFlagForValues) {
    shDecimal a{}, b{};
    b.flags |= shDecimalNullFlag;
    int null = -1;
    // The pointer comparer still sorts the null decimal first but leaves the flag at 0; the
    // comparer taking the decimals themselves, called next, sets it to 1 for the same pair.
    EXPECT_EQ(CompareDecimalValues(&a, &b, &null), 1);
    EXPECT_EQ(null, 0);
    EXPECT_EQ(CompareDecimals(a, b, &null), 1);
    EXPECT_EQ(null, 1);
}

TEST(Colors, SystemBitsIndexesAndPlainValues) {
    // With the 0x08000000 bit set, the low part is an index and not a colour. Results are COLORREF
    // values with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(ResolveColor(0x08000000u | 0x81), 0x0000FFu);
    EXPECT_EQ(ResolveColor(0x08000000u | 0x80), 0xFF0000u);
    EXPECT_EQ(ResolveColor(0x08000000u | 130), 0x800080u);
    EXPECT_EQ(ResolveColor(0x08000000u | 200), 0xFFFFFFu);
    // Index 5 is COLOR_WINDOW itself. Comparing with GetSysColor instead of a constant keeps the
    // check independent of the colours set on the system.
    EXPECT_EQ(ResolveColor(0x08000000u | 5), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ResolveColor(0x123456u), 0x123456u);
    EXPECT_EQ(ResolveColor(0x60000000u), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ResolveColor(0x10000000u), GetSysColor(COLOR_APPWORKSPACE));
    EXPECT_EQ(ResolveColor(0x04000000u), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ResolveColor(0x02000000u), GetSysColor(COLOR_WINDOWTEXT));
}

class Names : public ::testing::Test {
protected:
    void SetUp() override { pool = shPoolCreateSized("names test"); }
    void TearDown() override { shPoolDestroy(pool); }
    // Makes a null name comparable and printable; the tests expect "(null)" where no name can be
    // made.
    std::string Text(char16_t* name) { return name != nullptr ? text16::ToUtf8(name) : "(null)"; }
    shPool* pool = nullptr;
};

TEST_F(Names, CleanObjectName) {
    struct Case {
        const char16_t* proposed;
        const char* clean;
    } cases[] = {{u"7Up Sales", "cup_sales"}, {u"Column", "column_c"}, {u"a$b_c", "a$b_c"},
                 {u"Dept.Name", "dept_name"}, {u"", "(null)"}};
    // A leading digit is replaced by "c", not prefixed with it, so "7Up Sales" becomes
    // "cup_sales". Spaces and dots turn into underscores, "$" stays, and an empty name gives null.
    for (const Case& c : cases) {
        EXPECT_EQ(Text(CleanObjectName(pool, nullptr, c.proposed)), c.clean);
    }
}

TEST_F(Names, ColumnAndUniqueNames) {
    // The index is 0-based but the suffix counts from 1, and it appears only when the count is
    // above 1. Without a base name the number 7 is used, padded to four digits.
    EXPECT_EQ(Text(MakeColumnName(pool, nullptr, true, 0, 2, nullptr, 7)), "column_0007_t_1");
    EXPECT_EQ(Text(MakeColumnName(pool, nullptr, true, 0, 1, nullptr, 7)), "column_0007_t");
    EXPECT_EQ(Text(MakeColumnName(pool, nullptr, false, 2, 3, u"Total", 1)), "total_3");
    shHash* hash = shHashCreate(pool, 17);
    static char dummy;
    // Only the key matters to the name search; the address of dummy merely serves as a non-null
    // value.
    shHashInsert(hash, u"obj_1", &dummy);
    // "Obj" is lowered first, so it collides with the stored "obj_1" and moves on to 2. The text
    // form "obj_1_t" is a different key and still free.
    EXPECT_EQ(Text(MakeUniqueName(pool, hash, nullptr, u"Obj", false)), "obj_2");
    EXPECT_EQ(Text(MakeUniqueName(pool, hash, nullptr, u"obj", true)), "obj_1_t");
    // A base of a single character gives null even though nothing in the hash collides with it.
    EXPECT_EQ(Text(MakeUniqueName(pool, hash, nullptr, u"o", false)), "(null)");
    std::u16string longBase(300, u'x');
    char16_t* name = MakeUniqueName(pool, hash, nullptr, longBase.c_str(), false);
    ASSERT_NE(name, nullptr);
    EXPECT_LE(text16::Length(name), 261u);
}

// Window positions: a report scrolled, paged and split, as the scroll
// manager and the print preview leave it.
class WindowPositions : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&in, 0, sizeof in);
        std::memset(&band, 0, sizeof band);
        std::memset(&detail, 0, sizeof detail);
        in.detailBand = &detail;
        // The offsets all differ, so a term that is dropped, doubled or given the wrong sign
        // changes the sums expected below.
        in.hScrollPosition = 30;
        in.hScrollPosition2 = 70;
        in.hSplitPosition = 200;
        in.pageLeftOffset = 5;
        in.hColumnOffset = 3;
        in.pageTopOffset = 7;
        in.headerOffset = 2;
        in.rowAreaOffset = 11;
        in.vColumnOffset = 13;
        in.vScrollPosition = 17;
        in.nestedOriginX = 1000;
        in.nestedOriginY = 2000;
        band.windowTop = 40;
        detail.windowTop = 60;
    }
    // The metrics set through lvSetSystemMetric outlive the fixture object, so they are reset here
    // to keep them out of other tests.
    void TearDown() override { lvResetSystemSettings(); }
    void NestInParent() {
        in.SetFlag3(lxFlag3NestedInstance, true);
        in.nestedContext = &nested;
    }
    LXInstance in;
    BandDefinition band;
    BandDefinition detail;
    NestedReportContext nested{};
};

TEST_F(WindowPositions, HorizontalScrollPagesAndSplitPane) {
    // x - scroll + page left - column offset.
    EXPECT_EQ(ObjectXToWindow(&in, false, 100, false), 100 - 30 + 5 - 3);
    // The second pane: its own scroll, shifted by the split and the split
    // bar (frame width x 5 / 4).
    lvSetSystemMetric(SM_CXFRAME, 8);
    EXPECT_EQ(ObjectXToWindow(&in, true, 100, false), 100 - 70 + 200 + 10 + 5 - 3);
    // 3 x 5 / 4 = 3.75 is cut to 3, so the bar width is computed in whole numbers.
    lvSetSystemMetric(SM_CXFRAME, 3);
    EXPECT_EQ(ObjectXToWindow(&in, true, 100, false), 100 - 70 + 200 + 3 + 5 - 3);
    // A nested child drawn in its parent starts at the nested object.
    NestInParent();
    EXPECT_EQ(ObjectXToWindow(&in, false, 100, false), 1000 + 100 - 30 + 5 - 3);
}

TEST_F(WindowPositions, VerticalBandTopScrollingAndNestedDetail) {
    EXPECT_EQ(ObjectYToWindow(&in, &band, 10, false), 40 + 10 + 7 - 2);
    // A band that scrolls with the rows also subtracts the row area offset, the column offset and
    // the scroll position: 55 - 11 - 13 - 17 = 14.
    band.scrollsWithRows = 1;
    EXPECT_EQ(ObjectYToWindow(&in, &band, 10, false), 40 + 10 - 11 - 13 - 17 + 7 - 2);
    NestInParent();
    // Only the detail band takes the nested origin in place of its top.
    EXPECT_EQ(ObjectYToWindow(&in, &detail, 10, false), 2000 + 10 + 7 - 2);
    EXPECT_EQ(ObjectYToWindow(&in, &band, 10, false), 40 + 10 - 11 - 13 - 17 + 7 - 2);
}

TEST_F(WindowPositions, ClampHoldsToTheSixteenBitRangeWithoutItsMinimum) {
    struct Case {
        int32_t value;
        bool clamp;
        int32_t x;
    } cases[] = {
        {40000, true, 32767},   {-40000, true, -32767},  {-32768 + 28, true, -32767},
        {40000, false, 40000 - 28}, {INT32_MIN, false, INT32_MIN}, {INT32_MAX, false, INT32_MAX - 28},
        {1000, true, 1000 - 28},
    };
    // -32768 + 28 lands on exactly -32768, one below the lowest clamped value, and becomes -32767.
    // Without the clamp, INT32_MIN - 28 stays at INT32_MIN instead of wrapping.
    for (const Case& c : cases) {
        // 28 = scroll 30 - page left 5 + column offset 3.
        EXPECT_EQ(ObjectXToWindow(&in, false, c.value, c.clamp), c.x) << c.value << " " << c.clamp;
    }
    // y + 45: band top 40, page top 7, header offset 2.
    const Case vertical[] = {
        {40000, true, 32767}, {-40000, true, -32767}, {-32812, true, -32767}, {-32813, true, -32767},
        {INT32_MAX, false, INT32_MAX}, {100, true, 145},
    };
    // The expected y is held in the field x. Here -32812 + 45 = -32767 just fits, while -32813
    // reaches -32768 and is clamped to the same result.
    for (const Case& c : vertical) {
        EXPECT_EQ(ObjectYToWindow(&in, &band, c.value, c.clamp), c.x) << c.value << " " << c.clamp;
    }
}

TEST_F(Names, ComputeNamesFromSelectColumns) {
    struct Case {
        SelectColumnDescription column;
        // With more than one table the table name goes in front, as in "emp_salary", unless the
        // column has no table name.
        int tables;
        bool text;
        int index;
        int count;
        const char* name;
    } cases[] = {
        {{u"emp.salary", u"emp", 1, 0}, 1, false, -1, 1, "compute_0003"},
        {{u"emp.salary", u"emp", 1, 1}, 1, false, -1, 1, "salary"},  // second flag: not computed
        {{u"emp.Salary", u"emp", 0, 0}, 1, false, -1, 1, "salary"},
        {{u"emp.salary", u"emp", 0, 0}, 2, false, -1, 1, "emp_salary"},
        {{u"salary", u"", 0, 0}, 2, false, -1, 1, "salary"},
        {{u"s.t.Total Pay", u"t", 0, 0}, 1, false, -1, 1, "total_pay"},
        {{nullptr, u"emp", 0, 0}, 1, false, -1, 1, "column_0003"},
        {{u"emp.salary", u"emp", 0, 0}, 1, true, 1, 3, "salary_t_2"},
        {{u"emp.salary", u"emp", 1, 0}, 1, true, 0, 1, "compute_0003_t"},
        {{u"emp.7days", u"emp", 0, 0}, 1, false, -1, 1, "cdays"},
    };
    // Only the last part of a dotted name is kept, so "s.t.Total Pay" gives "total_pay". A
    // computed column is named from the number 3 instead, as is one without a name. Text names get
    // "_t", then the 1-based index if the count is above 1: index 1 of 3 gives "salary_t_2".
    for (const Case& c : cases) {
        EXPECT_EQ(Text(MakeComputeName(pool, nullptr, c.text, c.index, c.count, &c.column, c.tables, 3)), c.name)
            << c.name;
    }
}

}  // namespace
