/*
 * Converts lengths between report units and pixels, orders values that may be null, resolves
 * colour codes and builds object names. The conversions share one pair of routines that first
 * change the unit and then apply the zoom, with the resolution chosen by whether the instance is
 * printing. The comparisons first settle nulls through a common helper and look at the values only
 * when it leaves the matter open. The name builders put together a raw name and hand it to one
 * cleaning step, while the unique-name search tries numbered candidates against a hash it does not
 * change.
 */
#include "core/units.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Resolutions of 0 (no device information yet) count as 96.
int32_t Dpi(int16_t value) {
    return value > 0 ? value : 96;
}

bool Printing(const LXInstance* in) {
    return in->Flag2(lxFlag2Printing);
}

bool Previewing(const LXInstance* in) {
    return in->Flag2(lxFlag2PrintPreview);
}

// The value truncated toward zero, held to the 32-bit range.
int32_t Saturated(double value) {
    // Tested before the cast, because converting an out-of-range double to an integer is
    // undefined.
    if (value > 2147483647.0 || value < -2147483648.0) {
        return value > 0 ? INT32_MAX : INT32_MIN;
    }
    return int32_t(value);
}

// The value held to the 32-bit range.
int32_t HeldTo32(long long value) {
    return int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

// Multiplies by the zoom and the single-precision 0.01, rounding up.
int32_t ZoomUp(int32_t value, int16_t zoom) {
    if (zoom == 0 || zoom == 100) {
        return value;
    }
    // 0.01f lies just below 0.01, so 200 at zoom 150 comes to slightly under 300 and the ceiling
    // restores 300. Up means toward positive infinity: 3 at 150 gives 5, but -3 gives -4.
    long double product = (long double)value * zoom * (long double)0.01f;
    return Saturated(std::ceil(double(product)));
}

int32_t ZoomDown(int32_t value, int16_t zoom) {
    if (zoom == 0 || zoom == 100) {
        return value;
    }
    // The cast in Saturated drops the fraction: 300 at zoom 150 gives 200, and 5 gives 3.
    return Saturated(double(value) * 100.0 / zoom);
}

// The screen's and the device's resolution along one axis, and the one that
// applies (the device's while printing).
struct Resolution {
    long long screen;
    long long device;
    long long current;
    bool printing;
};

Resolution ResolutionOf(const LXInstance* in, bool horizontal) {
    long long screen = Dpi(horizontal ? in->screenPixelsPerInchX : in->screenPixelsPerInchY);
    long long device = Dpi(horizontal ? in->pixelsPerInchX : in->pixelsPerInchY);
    bool printing = Printing(in);
    return Resolution{screen, device, printing ? device : screen, printing};
}

int32_t ToPixels(const LXInstance* in, int32_t value, bool horizontal) {
    // A report measured in screen pixels, shown at 100% and not printed:
    // the value itself (asked for every object of every row).
    if (in->units == 1 && (in->zoom == 0 || in->zoom == 100) && !Printing(in) && !Previewing(in)) return value;
    // 64-bit intermediates (at most about 2^55 for any 32-bit value and
    // 16-bit resolutions), held to the 32-bit range at the end: huge values
    // saturate, never wrap.
    auto [screen, device, r, printing] = ResolutionOf(in, horizontal);
    // The sign turns the rounding term of the report-unit case away from zero, so that negative
    // values mirror positive ones.
    long long s = value >= 0 ? 1 : -1;
    long long v = value;
    long long result = 0;
    switch (in->units) {
    case 1:
        // 100 screen pixels at 96 become 625 on a 600 dpi printer.
        result = printing ? v * device / screen : v;
        break;
    case 2:
        // For positive values this rounds to the nearest pixel with an exact half going down,
        // because 499 is added and not 500: 510 at 96 dpi is 48.96 and gives 49. The next case
        // does the same with 1269 for 2540.
        result = (v * r + 499) / 1000;
        break;
    case 3:
        result = (v * r + 1269) / 2540;
        break;
    default:
        // At 96 dpi, 32 units across make 7 pixels and 4 units down make 1. Half the divisor is
        // added for rounding: 100 units across give (67200 + 1536) / 3072 = 22.
        result = horizontal ? (v * screen * 7 + s * 1536) / 3072 : (v * screen + s * 192) / 384;
        // Unlike cases 2 and 3, report units are rounded to screen pixels first and scaled to the
        // device afterwards, so the printout follows the screen's rounding: 22 pixels at 96 become
        // 137 at 600 dpi.
        if (printing) {
            result = result * device / screen;
        }
        break;
    }
    // Saturated, as the window coordinates are: an extreme value never
    // wraps to the other sign.
    int32_t pixels = ZoomUp(HeldTo32(result), in->zoom);
    // The preview zoom multiplies a value that already carries the report's zoom and was already
    // rounded up.
    if (Previewing(in)) {
        pixels = ZoomUp(pixels, in->previewZoom);
    }
    return pixels;
}

int32_t ToUnits(const LXInstance* in, int32_t value, bool horizontal) {
    // 64-bit intermediates (at most about 2^55 for any 32-bit value and
    // 16-bit resolutions), held to the 32-bit range at the end: huge values
    // saturate, never wrap.
    auto [screen, device, r, printing] = ResolutionOf(in, horizontal);
    long long s = value >= 0 ? 1 : -1;
    long long v = value;
    long long result = 0;
    switch (in->units) {
    case 1:
        // Here the ratio is the other way round from ToPixels, and the division truncates: 625
        // device pixels at 600 dpi give back 100.
        result = printing ? v * screen / device : v;
        break;
    case 2:
        result = v * 1000 / r;
        break;
    case 3:
        result = v * 2540 / r;
        break;
    default:
        // The inverse of the report-unit formula, again rounded to nearest. A round trip need not
        // be exact: 100 units across at 96 dpi are 22 pixels, and 22 pixels give 135840 / 1344 =
        // 101 units.
        result = horizontal ? (v * 6144 + s * 7 * screen) / (14 * screen) : (v * 768 + s * screen) / (2 * screen);
        if (printing) {
            result = result * screen / device;
        }
        break;
    }
    // The pixels are converted as if unzoomed and the zooms divided out afterwards, each division
    // truncating.
    int32_t units = ZoomDown(HeldTo32(result), in->zoom);
    if (Previewing(in)) {
        units = ZoomDown(units, in->previewZoom);
    }
    return units;
}

// A nested child is drawn inside its parent's window.
bool DrawnInParent(const LXInstance* in) {
    return in->HasNestedParent();
}

int16_t Clamp(long long c) {
    // Reduces a difference to its sign. The wide parameter lets callers subtract 32-bit values in
    // 64 bits without overflow.
    return int16_t(c < 0 ? -1 : c > 0 ? 1 : 0);
}

void SetNull(int* null, int value) {
    if (null != nullptr) {
        *null = value;
    }
}

// Nulls first: the result when at least one side is null, else 2.
int16_t NullOrder(bool aNull, bool bNull, int* null) {
    // The 2 cannot be a comparison result, so callers take it as the order to go on and compare
    // the values. The flag is written on both paths and needs no setting beforehand.
    if (aNull || bNull) {
        SetNull(null, 1);
        return int16_t(aNull && bNull ? 0 : aNull ? -1 : 1);
    }
    SetNull(null, 0);
    return 2;
}

}  // namespace

int32_t WindowValue(long long value, bool clamp) {
    if (clamp) {
        return int32_t(value > 32767 ? 32767 : value < -32767 ? -32767 : value);
    }
    return HeldTo32(value);
}

int32_t UnitsToPixelsX(const LXInstance* instance, int32_t value) {
    return ToPixels(instance, value, true);
}

int32_t UnitsToPixelsY(const LXInstance* instance, int32_t value) {
    return ToPixels(instance, value, false);
}

int32_t PixelsToUnitsX(const LXInstance* instance, int32_t value) {
    return ToUnits(instance, value, true);
}

int32_t PixelsToUnitsY(const LXInstance* instance, int32_t value) {
    return ToUnits(instance, value, false);
}

int32_t ObjectXToWindow(const LXInstance* instance, bool secondPane, int32_t x, bool clamp) {
    // Summed in 64 bits, so that extreme positions and offsets reach WindowValue unwrapped and are
    // limited there.
    long long value = x;
    if (DrawnInParent(instance)) {
        value += instance->nestedOriginX;
    }
    if (secondPane) {
        value -= instance->hScrollPosition2;
        // The second pane starts past the split position by one and a quarter sizing-frame widths,
        // in whole pixels: a frame of 4 adds 5. It scrolls by its own position, not the first
        // pane's.
        value += instance->hSplitPosition + GetSystemMetrics(SM_CXFRAME) * 5 / 4;
    } else {
        value -= instance->hScrollPosition;
    }
    value += instance->pageLeftOffset;
    value -= instance->hColumnOffset;
    return WindowValue(value, clamp);
}

int16_t CompareDateParts(const shDateTime& a, const shDateTime& b, int* null) {
    int16_t n = NullOrder(shDateIsNull(a), shDateIsNull(b), null);
    if (n != 2) return n;
    if (a.year != b.year) return Clamp(a.year - b.year);
    if (a.month != b.month) return Clamp(int(a.month) - int(b.month));
    return Clamp(int(a.day) - int(b.day));
}

int16_t CompareTimeParts(const shDateTime& a, const shDateTime& b, int* null) {
    int16_t n = NullOrder(shTimeIsNull(a), shTimeIsNull(b), null);
    if (n != 2) return n;
    if (a.hour != b.hour) return Clamp(int(a.hour) - int(b.hour));
    if (a.minute != b.minute) return Clamp(int(a.minute) - int(b.minute));
    if (a.second != b.second) return Clamp(int(a.second) - int(b.second));
    return Clamp((long long)a.fraction - (long long)b.fraction);
}

int16_t CompareDateTimes(const shDateTime& a, const shDateTime& b, int* null) {
    // The times count only when the dates compare equal. Two null dates also give 0, so the times
    // still decide then, and the second call overwrites the null flag.
    int16_t c = CompareDateParts(a, b, null);
    if (c != 0) return c;
    return CompareTimeParts(a, b, null);
}

int16_t CompareDateValues(const shDateTime* a, const shDateTime* b, int* null) {
    // Settles absent values before the pointers are dereferenced; CompareDateParts then looks for
    // null dates inside the values and sets the flag anew.
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : CompareDateParts(*a, *b, null);
}

int16_t CompareTimeValues(const shDateTime* a, const shDateTime* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : CompareTimeParts(*a, *b, null);
}

int16_t CompareDateTimeValues(const shDateTime* a, const shDateTime* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : CompareDateTimes(*a, *b, null);
}

int16_t CompareNullableInts(int32_t a, int32_t b, int* null) {
    // -1 stands for null here, so it sorts before every other number, even -5, and sets the flag.
    int16_t n = NullOrder(a == -1, b == -1, null);
    return n != 2 ? n : Clamp((long long)a - b);
}

int16_t CompareDoubles(double a, double b, int* null) {
    // DBL_MAX marks a null and therefore sorts first, not last. A NaN makes both tests below false
    // and so counts as equal.
    int16_t n = NullOrder(a == DBL_MAX, b == DBL_MAX, null);
    if (n != 2) return n;
    return int16_t(a < b ? -1 : a > b ? 1 : 0);
}

int16_t CompareDoubleValues(const double* a, const double* b, int* null) {
    // Only a null pointer is null here; DBL_MAX is compared as an ordinary number, unlike in
    // CompareDoubles.
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : int16_t(*a < *b ? -1 : *a > *b ? 1 : 0);
}

int16_t CompareRealValues(const float* a, const float* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : int16_t(*a < *b ? -1 : *a > *b ? 1 : 0);
}

int16_t CompareLongValues(const int32_t* a, const int32_t* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : Clamp((long long)*a - *b);
}

int16_t CompareULongValues(const uint32_t* a, const uint32_t* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : int16_t(*a < *b ? -1 : *a > *b ? 1 : 0);
}

int16_t CompareDecimals(const shDecimal& a, const shDecimal& b, int* null) {
    int16_t n = NullOrder(shDecimalIsNull(a), shDecimalIsNull(b), null);
    return n != 2 ? n : Clamp(shDecimalCompare(a, b));
}

int16_t CompareDecimalValues(const shDecimal* a, const shDecimal* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    if (n != 2) return n;
    // Only an absent value counts as null for the flag here.
    bool aNull = shDecimalIsNull(*a);
    bool bNull = shDecimalIsNull(*b);
    if (aNull || bNull) return int16_t(aNull && bNull ? 0 : aNull ? -1 : 1);
    return Clamp(shDecimalCompare(*a, *b));
}

int16_t CompareStringsNullAware(const char16_t* a, const char16_t* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    return n != 2 ? n : Clamp(text16::Collate(a, b));
}

int16_t CompareStringsByCode(const char16_t* a, const char16_t* b, int* null) {
    int16_t n = NullOrder(a == nullptr, b == nullptr, null);
    // Orders by UTF-16 code unit, so "Z" comes before "a", with no regard to the collation
    // CompareStringsNullAware uses.
    return n != 2 ? n : Clamp(std::u16string_view(a).compare(b));
}

uint32_t ResolveColor(uint32_t color) {
    // The flag bits are tested in a fixed order and the first one set decides, so rearranging
    // these lines changes the result for a value that carries several.
    if (color & 0x40000000u) return GetSysColor(COLOR_WINDOW);
    if (color & 0x10000000u) return GetSysColor(COLOR_APPWORKSPACE);
    if (color & 0x20000000u) return GetSysColor(COLOR_WINDOW);
    if (color & 0x04000000u) return GetSysColor(COLOR_BTNFACE);
    if (color & 0x02000000u) return GetSysColor(COLOR_WINDOWTEXT);
    if (color & 0x08000000u) {
        // With this flag the low 16 bits are an index: below 128 a system colour, above that a
        // fixed one. A COLORREF holds blue in its high byte, so 0x08000080 has index 128 and gives
        // pure blue.
        uint32_t index = color & 0xFFFFu;
        if (index < 128) return GetSysColor(int(index));
        if (index == 128) return 0xFF0000u;
        if (index == 129) return 0x0000FFu;
        if (index == 130 || index == 131) return 0x800080u;
        return 0xFFFFFFu;
    }
    // A plain colour keeps its three colour bytes; whatever is in the top byte is dropped.
    return color & 0xFFFFFFu;
}

namespace {

constexpr size_t kNameMax = 261;

bool IsNameChar(char16_t c) {
    return text16::IsAlpha(c) || text16::IsDigit(c) || c == u'_' || c == u'$';
}

// The format must take exactly one int. "%4.4d" pads to at least four digits, so 7 becomes 0007
// while 12345 keeps its five.
std::u16string Digits(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return text16::FromUtf8(buffer);
}

}  // namespace

char16_t* CleanObjectName(shPool* pool, shPoolOwner* owner, const char16_t* proposed) {
    std::u16string name(proposed != nullptr ? proposed : u"");
    if (name.size() > kNameMax) {
        name.resize(kNameMax);
    }
    if (name.empty()) {
        return nullptr;
    }
    // Done before the test for the reserved name, because the replacement can produce it: "_olumn"
    // becomes "column" and then "column_c".
    if (!text16::IsAlpha(name[0])) {
        name[0] = u'c';
    }
    if (text16::EqualNoCase(name, u"column")) {
        name += u"_c";
    }
    for (char16_t& c : name) {
        // Replaces and never removes, so the length stays the same: "1st name" ends as "cst_name".
        if (!IsNameChar(c)) {
            c = u'_';
        }
    }
    name = text16::ToLower(name);
    if (name.size() > kNameMax + 1 || name == u"column") {
        return nullptr;
    }
    return shPoolStrDup(pool, name, owner);
}

char16_t* MakeColumnName(shPool* pool, shPoolOwner* owner, bool textObject, int index, int count,
                         const char16_t* proposed, int column) {
    std::u16string name = proposed != nullptr ? std::u16string(proposed) : Digits("column_%4.4d", column);
    if (textObject) {
        name += u"_t";
    }
    // A single object gets no number, nor does a negative index. With no proposed name, column 7,
    // a text object and index 0 of 2, the result is "column_0007_t_1".
    if (count != 1 && index >= 0) {
        name += Digits("_%d", index + 1);
    }
    return CleanObjectName(pool, owner, name.c_str());
}

char16_t* MakeComputeName(shPool* pool, shPoolOwner* owner, bool textObject, int index, int count,
                          const SelectColumnDescription* column, int tableCount, int columnNumber) {
    std::u16string name;
    // Comes first, so a computed column gets its numbered name even when the select names it.
    if (column != nullptr && column->computed != 0 && column->notComputed == 0) {
        name = Digits("compute_%4.4d", columnNumber);
    } else if (column == nullptr || column->name == nullptr || column->name[0] == 0) {
        name = Digits("column_%4.4d", columnNumber);
    } else {
        std::u16string_view qualified = column->name;
        // Only the part after the last dot is kept: "dbo.emp.id" gives "id", and with several
        // tables and the table "emp" it gives "emp_id". Dots in the table's own name become
        // underscores in the cleaning.
        size_t dot = qualified.rfind(u'.');
        std::u16string_view last = dot == std::u16string_view::npos ? qualified : qualified.substr(dot + 1);
        if (tableCount > 1 && column->table != nullptr && column->table[0] != 0) {
            name = std::u16string(column->table) + u"_";
        }
        name += last;
    }
    if (textObject) {
        name += u"_t";
    }
    if (count != 1 && index >= 0) {
        name += Digits("_%d", index + 1);
    }
    return CleanObjectName(pool, owner, name.c_str());
}

char16_t* MakeUniqueName(shPool* pool, const shHash* names, shPoolOwner* owner, const char16_t* base,
                         bool textObject) {
    std::u16string stem(base != nullptr ? base : u"");
    if (stem.size() > kNameMax) {
        stem.resize(kNameMax);
    }
    for (;;) {
        // Each round of the outer loop shortens the stem by one character, so the search ends here
        // at the latest.
        if (stem.size() <= 1) {
            return nullptr;
        }
        for (int n = 1; n < 1000000; ++n) {
            std::u16string candidate = stem + Digits("_%d", n) + (textObject ? u"_t" : u"");
            // A stem of 260 characters plus "_1" makes 262, so it is cut to 259. That length has
            // room for "_1" to "_9", and "_10" forces the next cut.
            if (candidate.size() > kNameMax) {
                break;  // shorten the base and count again
            }
            candidate = text16::ToLower(candidate);
            // The candidate is already in lower case for the lookup. The name found is not entered
            // in the hash, so the caller must enter it before asking again, or the same name comes
            // back.
            if (names == nullptr || shHashFind(names, candidate) == nullptr) {
                return shPoolStrDup(pool, candidate, owner);
            }
        }
        stem.pop_back();
    }
}

namespace {

// A device resolution, 96 when unknown.
int ResolutionOrScreen(int value) { return value > 0 ? value : 96; }

}  // namespace

double PrinterScaleX(const LXInstance* instance) {
    if (instance == nullptr || !instance->Flag2(lxFlag2Printing)) {
        return 1.0;
    }
    // Dividing as double keeps the fraction: 600 over 96 is 6.25.
    return double(ResolutionOrScreen(instance->pixelsPerInchX)) / ResolutionOrScreen(instance->screenPixelsPerInchX);
}

double PrinterScaleY(const LXInstance* instance) {
    if (instance == nullptr || !instance->Flag2(lxFlag2Printing)) {
        return 1.0;
    }
    return double(ResolutionOrScreen(instance->pixelsPerInchY)) / ResolutionOrScreen(instance->screenPixelsPerInchY);
}

double PrinterScale(const LXInstance* instance) {
    // The smaller factor keeps a uniformly scaled drawing within both directions: 6.25 across and
    // 3.125 down give 3.125.
    return std::min(PrinterScaleX(instance), PrinterScaleY(instance));
}
