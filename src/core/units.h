// Report units and pixels, null-aware value comparisons, colour values and
// generated names.
#pragma once

#include <cstdint>

struct LXInstance;
struct shPool;
struct shPoolOwner;
struct shHash;
struct shDateTime;
struct shDecimal;

// Units codes: 0 report units, 1 pixels, 2 thousandths of an inch,
// 3 thousandths of a centimetre. The conversions follow the printing and
// print-preview state and the zoom of the instance.
int32_t UnitsToPixelsX(const LXInstance* instance, int32_t value);
int32_t UnitsToPixelsY(const LXInstance* instance, int32_t value);
int32_t PixelsToUnitsX(const LXInstance* instance, int32_t value);
int32_t PixelsToUnitsY(const LXInstance* instance, int32_t value);

// Band positions (pixels) to report-window positions: the nested origin,
// the scroll positions (of the second pane when secondPane is set), the
// page offsets and the column offsets. With clamp the result is held to
// -32767 .. 32767.
int32_t ObjectXToWindow(const LXInstance* instance, bool secondPane, int32_t x, bool clamp);
// A window coordinate from a wide value: held to -32767 .. 32767 with
// clamp, else saturated to 32 bits.
int32_t WindowValue(long long value, bool clamp);

// Comparisons: -1, 0 or 1; nulls sort first and two nulls are equal; *null
// (may be null) is 1 when a null decided the result.
int16_t CompareDateParts(const shDateTime& a, const shDateTime& b, int* null);
int16_t CompareTimeParts(const shDateTime& a, const shDateTime& b, int* null);
int16_t CompareDateTimes(const shDateTime& a, const shDateTime& b, int* null);
int16_t CompareDateValues(const shDateTime* a, const shDateTime* b, int* null);
int16_t CompareTimeValues(const shDateTime* a, const shDateTime* b, int* null);
int16_t CompareDateTimeValues(const shDateTime* a, const shDateTime* b, int* null);
int16_t CompareNullableInts(int32_t a, int32_t b, int* null);
int16_t CompareDoubles(double a, double b, int* null);
int16_t CompareDoubleValues(const double* a, const double* b, int* null);
int16_t CompareRealValues(const float* a, const float* b, int* null);
int16_t CompareLongValues(const int32_t* a, const int32_t* b, int* null);
int16_t CompareULongValues(const uint32_t* a, const uint32_t* b, int* null);
int16_t CompareDecimals(const shDecimal& a, const shDecimal& b, int* null);
int16_t CompareDecimalValues(const shDecimal* a, const shDecimal* b, int* null);
int16_t CompareStringsNullAware(const char16_t* a, const char16_t* b, int* null);
int16_t CompareStringsByCode(const char16_t* a, const char16_t* b, int* null);

// The COLORREF to draw a colour value with.
uint32_t ResolveColor(uint32_t color);

// Names as new pool texts (null when no valid name can be made).
char16_t* CleanObjectName(shPool* pool, shPoolOwner* owner, const char16_t* proposed);
char16_t* MakeColumnName(shPool* pool, shPoolOwner* owner, bool textObject, int index, int count,
                         const char16_t* proposed, int column);
// How a select reads one of its result columns: the column's name as the
// select gives it (may be qualified, "t.c"; null when it has none), its
// table's name, and the computed flag with the second flag that cancels it.
struct SelectColumnDescription {
    const char16_t* name;
    const char16_t* table;
    uint8_t computed;
    uint8_t notComputed;
};
// "compute_%4.4d" for a computed column, else the column's name (unqualified
// for a select of one table, "table_column" for several), "column_%4.4d"
// when it has none; then "_t" and "_%d" as MakeColumnName, cleaned.
char16_t* MakeComputeName(shPool* pool, shPoolOwner* owner, bool textObject, int index, int count,
                          const SelectColumnDescription* column, int tableCount, int columnNumber);
// The base (cut to 261 characters) with the first suffix "_n" ("_n_t" for
// a text object) not in the name hash, lower-cased; a candidate longer than
// 261 characters shortens the base and counts again from 1; a base of one
// character or less gives null.
char16_t* MakeUniqueName(shPool* pool, const shHash* names, shPoolOwner* owner, const char16_t* base,
                         bool textObject);
// MakeObjectName, which also enters the name into the report's hashes, is
// in definition/object_names.h.

// Printer to screen resolution while printing, else 1; PrinterScale is the
// smaller of the two.
double PrinterScaleX(const LXInstance* instance);
double PrinterScaleY(const LXInstance* instance);
double PrinterScale(const LXInstance* instance);
