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
struct ExprString;

// Units codes: 0 report units, 1 pixels, 2 thousandths of an inch,
// 3 thousandths of a centimetre. The conversions follow the printing and
// print-preview state and the zoom of the instance.
int32_t UnitsToPixelsX(const LXInstance* instance, int32_t value);
int32_t UnitsToPixelsY(const LXInstance* instance, int32_t value);
int32_t PixelsToUnitsX(const LXInstance* instance, int32_t value);
int32_t PixelsToUnitsY(const LXInstance* instance, int32_t value);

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
int16_t CompareStringValues(const ExprString* a, const ExprString* b, int* null);
int16_t CompareStringValuesByCode(const ExprString* a, const ExprString* b, int* null);
int16_t CompareStringsNullAware(const char16_t* a, const char16_t* b, int* null);
int16_t CompareStringsByCode(const char16_t* a, const char16_t* b, int* null);

// The COLORREF to draw a colour value with.
uint32_t ResolveColor(uint32_t color);

// Names as new pool texts (null when no valid name can be made).
char16_t* CleanObjectName(shPool* pool, shPoolOwner* owner, const char16_t* proposed);
char16_t* MakeColumnName(shPool* pool, shPoolOwner* owner, bool textObject, int index, int count,
                         const char16_t* proposed, int column);
char16_t* MakeUniqueName(shPool* pool, const shHash* names, shPoolOwner* owner, const char16_t* base,
                         bool textObject);
