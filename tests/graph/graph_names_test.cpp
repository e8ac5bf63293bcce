// The names of the graph enumerations and the validators: exact,
// case-sensitive lookups, 99 for what no name or range matches.
#include <gtest/gtest.h>

#include <string>

#include "graph/graph_names.h"

namespace {

// Turns a missing name into visible text, since a string cannot be built from null and both sides
// of a check must compare by content.
std::u16string Or(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : u"<null>";
}

TEST(GraphNames, NamesOfCodes) {
    // Each row calls its own lookup, so one code can have several names: 3 is Days, Straddle or
    // Bold Italic. Symbols run from 1 to 13, with null on either side. The last row shows that
    // 0x8001 is not cut down to its low bits and read as 1.
    struct Case {
        const char16_t* (*name)(int);
        int code;
        const char16_t* expected;
    } cases[] = {
        {GraphTimeUnitName, 3, u"Days"},          {GraphTimeUnitName, 10, nullptr},
        {GraphTimeUnitName, 9, u"Default"},       {GraphPartName, 52, u"None"},
        {GraphPartName, 4, u"Title"},             {GraphPartName, 11, u"Value Axis"},
        {GraphSymbolName, 13, u"BGRSOLPL"},       {GraphSymbolName, 0, nullptr},
        {GraphSymbolName, 14, nullptr},           {GraphLegendLocationName, 4, u"Bottom"},
        {GraphScaleTypeName, 1, u"Log 10"},       {GraphScaleTypeName, 50, nullptr},
        {GraphTickName, 3, u"Straddle"},          {GraphDisplayModeName, 3, u"Cum Percent"},
        {GraphValueTypeName, 0, nullptr},         {GraphValueTypeName, 3, u"DateTime"},
        {GraphTextIdName, 9, u"Pie Graph Labels"}, {GraphSortOrderName, 2, u"Descending"},
        {GraphFontStyleName, 3, u"Bold Italic"},  {GraphLegendLocationName, 0x8001, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Or(c.name(c.code)), Or(c.expected)) << c.code;
    }
}

TEST(GraphNames, CodesOfNamesAreExact) {
    EXPECT_EQ(GraphSymbolByName(u"BGRSOLPL"), 13);
    EXPECT_EQ(GraphLegendLocationByName(u"Bottom"), 4);
    EXPECT_EQ(GraphLegendLocationByName(u"bottom"), 99);
    EXPECT_EQ(GraphLegendLocationByName(u"Bottom "), 99);
    EXPECT_EQ(GraphLegendLocationByName(nullptr), 99);
    // Code 9 is also named Default, so going from code to name and back does not always return the
    // same code.
    EXPECT_EQ(GraphTimeUnitByName(u"Default"), 0) << "the first of two equal names";
    EXPECT_EQ(GraphScaleTypeByName(u"Log e"), 2);
    EXPECT_EQ(GraphValueTypeByName(u"Time"), 5);
    EXPECT_EQ(GraphTextIdByName(u"Legend"), 8);
}

TEST(GraphNames, Validators) {
    // A valid value comes back unchanged and an invalid one as 99. Symbols past 13 wrap round in
    // steps of 13 instead: 14 and 27 give 1, 26 gives 13. 77 and 88 are exempt and pass as they
    // are; wrapped, 77 would give 12.
    struct Case {
        int (*valid)(int32_t);
        int32_t value;
        int expected;
    } cases[] = {
        {GraphValidSymbol, 14, 1},   {GraphValidSymbol, 27, 1},   {GraphValidSymbol, 26, 13},
        {GraphValidSymbol, 0, 0},    {GraphValidSymbol, 77, 77},  {GraphValidSymbol, 88, 88},
        {GraphValidSymbol, -1, 99},  {GraphValidTextId, 0, 99},   {GraphValidTextIdOrZero, 0, 0},
        {GraphValidValueType, 6, 99}, {GraphValidLegendLocation, 4, 4}, {GraphValidTimeUnit, 9, 9},
        {GraphValidScaleType, 3, 99}, {GraphValidTick, 3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid(c.value), c.expected) << c.value;
    int16_t type = 0;
    EXPECT_EQ(GraphValueTypeCheck(5, &type), 0);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(GraphValueTypeCheck(6, &type), -1);
    // A refused type leaves the output alone, so the 5 from the call before is still there.
    EXPECT_EQ(type, 5);
    char16_t buffer[16];
    EXPECT_EQ(GraphColumnTypeName(3, buffer, 16), 0);
    // Column types are spelt in lower case, unlike the DateTime that the value type lookup gives
    // for the same 3.
    EXPECT_EQ(std::u16string(buffer), u"datetime");
    EXPECT_EQ(GraphColumnTypeName(0, buffer, 16), -1);
}

}  // namespace
