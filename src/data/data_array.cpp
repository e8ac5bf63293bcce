/*
 * Turns a host's array of typed cells into text records and hands them to ImportRecords in one
 * call. ImportDataArray checks the header and shape first, then CellText converts each cell.
 * Because the records are complete before the import starts, a cell without a text form ends the
 * call with the report's rows untouched.
 */
#include "data/data_array.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/instance.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "platform/shr/text16.h"

namespace {

// The cell as the text the column's reader takes; false for a cell of no
// known kind or a value without a text form.
bool CellText(const LXDataCell& cell, std::u16string* text) {
    switch (cell.kind) {
    case dataCellEmpty: text->clear(); return true;
    case dataCellText: *text = cell.text != nullptr ? cell.text : u""; return true;
    case dataCellNumber: {
        if (!std::isfinite(cell.number)) return false;
        char buffer[40];
        // Seventeen significant digits are enough for a double to read back as the same value; 0.1
        // becomes 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", cell.number);
        *text = text16::FromUtf8(buffer);
        return true;
    }
    case dataCellDateTime: {
        if (!shDateTimeInRange(cell.dateTime)) return false;
        char16_t buffer[40] = {};
        int kind = cell.dateTime.hour == 255 ? 2 : 1;
        if (shDateTimeToText(cell.dateTime, kind, buffer, 40) < 0) return false;
        *text = buffer;
        return true;
    }
    case dataCellDecimal: {
        char16_t buffer[64] = {};
        if (shDecimalToText(cell.decimal, buffer, 64) < 0) return false;
        *text = buffer;
        return true;
    }
    default: return false;
    }
}

}  // namespace

int ImportDataArray(LXInstance* instance, const LXDataArray* array, int32_t* badRow) {
    if (badRow != nullptr) *badRow = 0;
    int32_t bad = 0;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->primaryBuffer == nullptr || array == nullptr) return 0;
    // All bits of the mask must be set, but others may be too: 0x08C1 passes and 0x0081 is
    // refused.
    if ((array->flags & kDataArrayFlags) != kDataArrayFlags) return 0;
    // Slot 0 is no table column, so a table of 6 slots takes arrays of 5 columns, numbered from 1
    // below.
    if (array->columnCount != table->slotCount - 1) return dataArrayWrongColumns;
    if (array->rowCount <= 0 || array->cells == nullptr) return 0;
    std::vector<ImportRecord> records(size_t(array->rowCount));
    for (int32_t r = 0; r < array->rowCount; ++r) {
        ImportRecord& record = records[size_t(r)];
        record.line = r + 1;
        for (int32_t c = 0; c < array->columnCount; ++c) {
            // Rows lie one after another: with 3 columns, r = 2 and c = 1 read cells[7].
            const LXDataCell& cell = array->cells[size_t(r) * size_t(array->columnCount) + size_t(c)];
            ImportField field;
            field.column = int16_t(c + 1);
            if (!CellText(cell, &field.text)) {
                if (badRow != nullptr) *badRow = r + 1;
                return dataArrayBadCell;
            }
            record.fields.push_back(std::move(field));
        }
    }
    int added = ImportRecords(instance, records, ImportRequest(), 0, &bad);
    if (badRow != nullptr) *badRow = bad;
    return added;
}
