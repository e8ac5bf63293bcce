/*
 * Turns small integer codes into display names and back, and checks numbers against the ranges of
 * those codes. A name is the string whose id is the enumeration's base plus the code, so both
 * directions work from the same table of bases and ranges. Code to name loads the string into a
 * buffer kept per function and per thread, while name to code walks the range and compares each
 * string. The validators and the column type names use no strings from the table.
 */
#include "graph/graph_names.h"

#include "resources/graph_strings.h"

namespace {

// One enumeration: its string ids from base + first to base + last.
struct Enumeration {
    // Code 0 stands at the base itself, so an enumeration that starts at 1 leaves that id out:
    // value types use 2701 to 2705.
    unsigned base;
    int first;
    int last;
};

constexpr Enumeration kValueTypes{2700, 1, 5};
constexpr Enumeration kTextIds{4500, 1, 9};
constexpr Enumeration kLegendLocations{2100, 0, 4};
constexpr Enumeration kTimeUnits{2800, 0, 9};
constexpr Enumeration kScaleTypes{1900, 0, 2};
constexpr Enumeration kSortOrders{2600, 0, 2};
constexpr Enumeration kSymbols{2500, 0, 13};
constexpr Enumeration kFontStyles{2900, 0, 3};
constexpr Enumeration kTicks{1800, 0, 3};
constexpr Enumeration kDisplayModes{2000, 0, 3};

bool OutOfRange(int code, int first, int last) {
    return (code & 0x8000) != 0 || code < first || code > last;
}

// The name into the caller's buffer (capacity characters and the NUL), or
// null when the code is refused or the string is missing.
const char16_t* NameInto(char16_t* buffer, size_t capacity, unsigned base, int code, int first, int last) {
    // The range test has to come before the id is formed, since a code outside it would reach a
    // neighbouring enumeration's strings: 100 on base 1800 is 1900, the first scale type.
    if (OutOfRange(code, first, last)) return nullptr;
    return GraphLoadString(base + unsigned(code), buffer, capacity + 1) > 0 ? buffer : nullptr;
}

// The loop stops at the first difference or at the end of a, so the final test holds only when
// both texts end together; a mere prefix does not match.
bool Same(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// Codes are tried in ascending order, so if two strings are equal the lowest code wins.
int ByName(const Enumeration& e, const char16_t* name) {
    if (name == nullptr) return graphInvalidCode;
    for (int code = e.first; code <= e.last; ++code) {
        const char16_t* text = GraphString(e.base + unsigned(code));
        if (text != nullptr && Same(text, name)) return code;
    }
    return graphInvalidCode;
}

int Valid(int32_t value, int first, int last) {
    return value >= first && value <= last ? int(value) : graphInvalidCode;
}

}  // namespace

const char16_t* GraphPartName(int code) {
    static thread_local char16_t buffer[40];
    // The ids do not run on at 50: code 49 gives 1649, but code 50 gives 1612.
    const unsigned id = code < 50 ? 1600u + unsigned(code) : 1562u + unsigned(code);
    // Emptying the buffer on failure keeps the name of an earlier call from being returned.
    if (GraphLoadString(id, buffer, sizeof buffer / sizeof buffer[0]) == 0) buffer[0] = 0;
    return buffer;
}

// The upper bound is passed apart from the enumeration, so a function can name codes that the
// lookup by name never returns. A bound of 88 still stays below the next base, as 1800 + 88 =
// 1888.
#define GRAPH_NAME_FUNCTION(Name, e, size, last)                                \
    const char16_t* Name(int code) {                                           \
        static thread_local char16_t buffer[(size) + 1];                       \
        return NameInto(buffer, (size), (e).base, code, (e).first, (last));    \
    }

GRAPH_NAME_FUNCTION(GraphValueTypeName, kValueTypes, 63, kValueTypes.last)
GRAPH_NAME_FUNCTION(GraphTextIdName, kTextIds, 63, kTextIds.last)
GRAPH_NAME_FUNCTION(GraphLegendLocationName, kLegendLocations, 15, kLegendLocations.last)
GRAPH_NAME_FUNCTION(GraphTimeUnitName, kTimeUnits, 63, kTimeUnits.last)
// These three accept codes up to 88; the string table answers for them.
GRAPH_NAME_FUNCTION(GraphScaleTypeName, kScaleTypes, 29, 88)
GRAPH_NAME_FUNCTION(GraphSortOrderName, kSortOrders, 63, kSortOrders.last)
GRAPH_NAME_FUNCTION(GraphSymbolName, kSymbols, 31, kSymbols.last)
GRAPH_NAME_FUNCTION(GraphFontStyleName, kFontStyles, 63, kFontStyles.last)
GRAPH_NAME_FUNCTION(GraphTickName, kTicks, 29, 88)
GRAPH_NAME_FUNCTION(GraphDisplayModeName, kDisplayModes, 29, 88)

#undef GRAPH_NAME_FUNCTION

int GraphColumnTypeName(int type, char16_t* buffer, size_t capacity) {
    static constexpr const char16_t* kNames[] = {u"char(255)", u"number", u"datetime", u"date", u"time"};
    if (type < 1 || type > 5 || buffer == nullptr || capacity == 0) return -1;
    const char16_t* name = kNames[type - 1];
    // One place is held back for the NUL, and a name cut short still counts as success: capacity 5
    // turns "char(255)" into "char".
    size_t n = 0;
    while (name[n] != 0 && n + 1 < capacity) buffer[n] = name[n], ++n;
    buffer[n] = 0;
    return 0;
}

int GraphValueTypeByName(const char16_t* name) { return ByName(kValueTypes, name); }
int GraphTextIdByName(const char16_t* name) { return ByName(kTextIds, name); }
int GraphLegendLocationByName(const char16_t* name) { return ByName(kLegendLocations, name); }
int GraphTimeUnitByName(const char16_t* name) { return ByName(kTimeUnits, name); }
int GraphScaleTypeByName(const char16_t* name) { return ByName(kScaleTypes, name); }
int GraphSortOrderByName(const char16_t* name) { return ByName(kSortOrders, name); }
int GraphSymbolByName(const char16_t* name) { return ByName(kSymbols, name); }
int GraphFontStyleByName(const char16_t* name) { return ByName(kFontStyles, name); }
int GraphTickByName(const char16_t* name) { return ByName(kTicks, name); }
int GraphDisplayModeByName(const char16_t* name) { return ByName(kDisplayModes, name); }

// The bounds here repeat those of the constants at the top, so a changed range must be changed in
// both places.
int GraphValidValueType(int32_t value) { return Valid(value, 1, 5); }
int GraphValidTextId(int32_t value) { return Valid(value, 1, 9); }
int GraphValidTextIdOrZero(int32_t value) { return Valid(value, 0, 9); }
int GraphValidLegendLocation(int32_t value) { return Valid(value, 0, 4); }
int GraphValidTimeUnit(int32_t value) { return Valid(value, 0, 9); }
int GraphValidScaleType(int32_t value) { return Valid(value, 0, 2); }
int GraphValidSortOrder(int32_t value) { return Valid(value, 0, 2); }
int GraphValidTick(int32_t value) { return Valid(value, 0, 3); }
int GraphValidFontStyle(int32_t value) { return Valid(value, 0, 3); }
int GraphValidDisplayMode(int32_t value) { return Valid(value, 0, 3); }

int GraphValidSymbol(int32_t value) {
    // 77 and 88 must be picked out before the wrap below, which would turn them into 12 and 10.
    if ((value >= 0 && value <= 13) || value == 77 || value == 88) return int(value);
    // The wrap skips 0: 14 gives 1, 26 gives 13 and 27 gives 1 again.
    if (value >= 14) return int((value - 1) % 13 + 1);
    return graphInvalidCode;
}

int GraphValueTypeCheck(int32_t type, int16_t* out) {
    // Checking the range first makes the narrowing to 16 bits lossless.
    if (type < 1 || type > 5 || out == nullptr) return -1;
    *out = int16_t(type);
    return 0;
}

int GraphValueTypeCheck(int32_t type, int32_t* out) {
    if (type < 1 || type > 5 || out == nullptr) return -1;
    *out = type;
    return 0;
}
