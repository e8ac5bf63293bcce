// The working records of a crosstab computation: CrosstabCalc (one per
// calculation or definition, in a pool owner of its own), the result columns
// it makes (CrosstabColumn: row-key columns first, then value columns with
// one header value per column key) and the list-change record that matching
// new crosstab lists against the old ones gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strbuf.h"

struct AttrExpr;
struct CrosstabDefinition;
struct LXInstance;
struct shHash;
struct shPool;
struct shPoolOwner;

constexpr uint16_t kCrosstabColumnLimit = 300;

enum : uint16_t {
    crosstabModeColumns = 1,  // the distinct column values only (definition)
    crosstabModeCells = 2,    // columns and cells (calculation)
};

// The value of one column key for one result column.
struct CrosstabHeaderValue {
    char16_t* text;    // the key's value as display text
    char16_t* joined;  // the keys' texts from the first down to this one
                       // (three or more column keys), else empty
    int16_t level;
};

struct CrosstabColumn {
    char16_t* name;
    uint8_t type;  // 1 string, 2 number, 3 datetime, 4 date, 5 time, 10 decimal
    int32_t cellCapacity;
    int32_t cellCount;
    // Value columns: value number + first value column + 1; row-key
    // columns: the key's index.
    int16_t position;
    int16_t sourceColumn;    // 0: none
    int16_t subtotalLevels;  // upper column groups ending at this column
    CrosstabHeaderValue* headers;  // one per column key
    int32_t nameIsIdentifier;
    void** cells;  // one per result row; null: a null cell
};

struct CrosstabCalc {
    uint16_t mode;
    CrosstabDefinition* crosstab;
    uint16_t columnLimit;
    uint16_t columnCount;
    uint16_t subtotalCount;
    shPoolOwner* owner;
    shPool* pool;
    LXInstance* instance;
    StrBuf source;  // generated source and Modify texts
    uint16_t firstValueColumn;  // the number of row keys
    uint16_t valueComputeCount;
    uint16_t aggregateValueCount;
    int32_t resultRowCount;
    int32_t currentSourceRow;
    shHash* rowKeys;
    shHash* columnKeys;
    shHash* sharedRecords;
    int32_t* columnGroupSizes;
    uint16_t columnGroupCount;
    uint16_t currentColumnGroup;
    void* templatePlan;
    int32_t overflow;
    int32_t dataValues;
    // The number of column keys, of row keys and of values of the lists in
    // use (kept here so that every step reads the same counts).
    uint16_t columnKeyCount;
    uint16_t rowKeyCount;
    uint16_t valueCount;
    AttrExpr* columnKeys_;  // compiled lists of the computation
    AttrExpr* rowKeys_;
    AttrExpr* values_;
    CrosstabColumn* columns[kCrosstabColumnLimit];
};

// The header value of a column at a key position (0 the outermost), or null.
inline const CrosstabHeaderValue* CrosstabHeaderAt(const CrosstabColumn* column, int position, int keys) {
    if (column == nullptr || column->headers == nullptr || position < 0 || position >= keys) return nullptr;
    return &column->headers[position];
}
// A text of the records (empty for null) and a number as text.
inline std::u16string_view CrosstabText(const char16_t* text) {
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}
inline std::u16string CrosstabNumber(long long n) {
    std::u16string out;
    for (char c : std::to_string(n)) out.push_back(char16_t(c));
    return out;
}

// Where a new column key was found among the old ones.
struct CrosstabColumnMatch {
    int32_t found;
    int16_t oldIndex;
    int16_t newIndex;
};

// What matching changed crosstab lists against the old ones gives.
struct CrosstabListChange {
    LXInstance* templateInstance;
    uint16_t oldRowCount;
    uint16_t oldColumnCount;
    uint16_t oldValueCount;
    int32_t columnsChanged;
    int32_t valuesChanged;
    int32_t rowsChanged;
    CrosstabColumnMatch* columnMapping;  // one entry per new column key; null: nothing matched
    uint16_t mappingCount;
    AttrExpr* columns;
    AttrExpr* rows;
    AttrExpr* values;
};
