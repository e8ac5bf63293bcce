// A host's data array: rows of values laid out over the report's table
// columns, imported into the primary buffer as new rows. The host fills
// cells row after row, one cell per table column in column order; each
// cell carries its own kind (the kinds a host sets items with).
#pragma once

#include <cstdint>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

// Header flags every array carries (a fixed-size array of typed cells);
// one without all of them is refused.
constexpr uint16_t kDataArrayFlags = 0x00C1;

enum : uint16_t {
    dataCellEmpty = 0,      // the column keeps its initial value
    dataCellText = 1,       // text
    dataCellNumber = 2,     // number
    dataCellDateTime = 3,   // dateTime
    dataCellDecimal = 10,   // decimal
};

struct LXDataCell {
    uint16_t kind;
    const char16_t* text;  // null stands for an empty text
    double number;
    shDateTime dateTime;
    shDecimal decimal;
};

struct LXDataArray {
    uint16_t flags;
    int32_t columnCount;  // must equal the report's table columns
    int32_t rowCount;
    const LXDataCell* cells;  // rowCount x columnCount, row after row
};

struct LXInstance;

// Results besides the number of rows added.
enum : int {
    dataArrayWrongColumns = -11,  // the column count differs from the report's
    dataArrayBadCell = -4,        // a cell of an unknown kind, or no value of its column
};

// Adds the array's rows to the primary buffer after its last row. Every
// cell is read and checked before any row is added: one bad cell adds
// nothing (*badRow its 1-based row). Cells of computed columns are not
// taken. 0 for a null array, one without the header flags, or no rows.
int ImportDataArray(LXInstance* instance, const LXDataArray* array, int32_t* badRow);
