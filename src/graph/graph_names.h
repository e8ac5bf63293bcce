// The names of the graph engine's small enumerations (graph parts, value
// types, text ids, legend locations, sort orders, scale types, tick
// placements, time units, font styles, display modes and symbols) as the
// string table gives them, the code of a name (compared exactly; 99 when no
// name matches), and the validators that map a number onto a code.
#pragma once

#include <cstddef>
#include <cstdint>

// The code no name or validator matches.
constexpr int graphInvalidCode = 99;

// Names of codes: a buffer of the function's own that its next call
// overwrites, or null for a code out of range (bit 15 set counts as out of
// range) or without a string. GraphPartName always answers its buffer.
const char16_t* GraphPartName(int code);
const char16_t* GraphValueTypeName(int code);
const char16_t* GraphTextIdName(int code);
const char16_t* GraphLegendLocationName(int code);
const char16_t* GraphTimeUnitName(int code);
const char16_t* GraphScaleTypeName(int code);
const char16_t* GraphSortOrderName(int code);
const char16_t* GraphSymbolName(int code);
const char16_t* GraphFontStyleName(int code);
const char16_t* GraphTickName(int code);
const char16_t* GraphDisplayModeName(int code);
// The hidden report's column type of a value type (1..5) into the buffer:
// 0, or -1 for another type.
int GraphColumnTypeName(int type, char16_t* buffer, size_t capacity);

// Codes of names (null or unknown: 99).
int GraphValueTypeByName(const char16_t* name);
int GraphTextIdByName(const char16_t* name);
int GraphLegendLocationByName(const char16_t* name);
int GraphTimeUnitByName(const char16_t* name);
int GraphScaleTypeByName(const char16_t* name);
int GraphSortOrderByName(const char16_t* name);
int GraphSymbolByName(const char16_t* name);
int GraphFontStyleByName(const char16_t* name);
int GraphTickByName(const char16_t* name);
int GraphDisplayModeByName(const char16_t* name);

// Validators: the code itself when in range, else 99.
int GraphValidValueType(int32_t value);
int GraphValidTextId(int32_t value);
int GraphValidTextIdOrZero(int32_t value);
int GraphValidLegendLocation(int32_t value);
int GraphValidTimeUnit(int32_t value);
int GraphValidScaleType(int32_t value);
int GraphValidSortOrder(int32_t value);
int GraphValidTick(int32_t value);
int GraphValidFontStyle(int32_t value);
int GraphValidDisplayMode(int32_t value);
// 0..13, 77 (a picture of its own) and 88 (as the series) are themselves;
// 14 and above repeat 1..13; anything else is 99.
int GraphValidSymbol(int32_t value);
// Stores a value type of 1..5: 0, or -1 (nothing stored).
int GraphValueTypeCheck(int32_t type, int16_t* out);
int GraphValueTypeCheck(int32_t type, int32_t* out);
