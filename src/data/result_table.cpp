/*
 * Makes stand-alone tables that describe a statement's result columns, or columns given by a
 * description, and frees them again. Both builders start from one helper, which allocates the
 * record and its column array in the report's pool and carries over the settings a retrieve needs
 * from the report's own table. They then fill the columns from index 1 and copy the select text.
 * The free function undoes this, borrowing the instance's current-table pointer while it destroys
 * the buffers. A separate keyword search wraps the SQL scanner.
 */
#include "data/result_table.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/item_heap.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Pads the number to at least four digits: 7 gives column_0007, 12345 gives column_12345.
std::u16string GeneratedName(int i) {
    char b[32];
    std::snprintf(b, sizeof b, "column_%4.4d", i);
    return text16::FromUtf8(b);
}

// Compares without regard to case, so ID and id count as the same name.
bool Used(const std::vector<std::u16string>& names, const std::u16string& name) {
    for (const auto& n : names) {
        if (text16::EqualNoCase(n, name)) return true;
    }
    return false;
}

}  // namespace

namespace {

// A new table of n columns (besides the pseudo column 0, described here)
// with what a retrieve needs of the report's own table; null when memory
// ran out.
TableData* NewSourceTable(LXInstance* instance, size_t n) {
    TableData* own = instance->tableData;
    shPool* pool = instance->pool;
    auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
    if (table == nullptr) return nullptr;
    table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * (n + 1)));
    if (table->columns == nullptr) {
        shPoolFree(pool, table);
        return nullptr;
    }
    // FreeResultSetTableData releases neither of these, nor what the copied run state points to;
    // it frees only the run state record itself.
    table->sqlParameters = own->sqlParameters;
    table->arguments = own->arguments;
    table->instance = instance;
    table->dataSource = own->dataSource;
    if (own->dbRun != nullptr) {
        table->dbRun = static_cast<DbRunState*>(shPoolAllocZero(pool, sizeof(DbRunState)));
        if (table->dbRun != nullptr) {
            table->dbRun->transaction = own->dbRun->transaction;
            table->dbRun->cursor = own->dbRun->cursor;
            table->dbRun->boundArgs = own->dbRun->boundArgs;
        }
    }
    table->geometrySlotCount = 1;
    // No row is current yet; rows count from 0.
    table->currentRow = -1;
    // Counts the pseudo column too, so loops over real columns run from 1 to slotCount - 1.
    table->slotCount = int16_t(n + 1);
    table->columns[0].type = 16;
    table->columns[0].width = 26;
    return table;
}

}  // namespace

TableData* BuildResultSetTableData(LXInstance* instance, shTransaction* t, int tableCount) {
    TableData* own = instance->tableData;
    if (t == nullptr || own == nullptr) return nullptr;
    if (t->resultColumns == nullptr) {
        shDbDescribeResult(t, 1, nullptr);
        if (t->status != shDbOk || t->resultColumns == nullptr) return nullptr;
    }
    shPool* pool = instance->pool;
    size_t n = shListCount(t->resultColumns);
    TableData* table = NewSourceTable(instance, n);
    if (table == nullptr) return nullptr;
    std::vector<std::u16string> names;
    int counter = 0;
    int i = 0;
    // The walk's position is kept in the list itself, so nothing inside the loop may start another
    // walk of it.
    for (void* v = shListFirst(t->resultColumns); !shListAtEnd(t->resultColumns); v = shListNext(t->resultColumns)) {
        auto* r = static_cast<shResultColumn*>(v);
        ++i;
        ColumnDesc& c = table->columns[i];
        c.id = i;
        std::u16string dbName = r->name != nullptr ? r->name : u"";
        c.dbName = shPoolStrDup(pool, dbName);
        std::u16string name;
        if (dbName.empty()) {
            name = GeneratedName(i);
        } else {
            // Only the part after the last dot is kept: dbo.orders.id becomes id.
            size_t dot = dbName.rfind(u'.');
            std::u16string part = dot == std::u16string::npos ? dbName : dbName.substr(dot + 1);
            std::u16string tableName = r->tableName != nullptr ? r->tableName : u"";
            // With two or more tables, id from orders becomes orders_id; with one table it stays
            // id.
            name = tableCount >= 2 && !tableName.empty() ? tableName + u"_" + part : part;
        }
        if (Used(names, name)) {
            std::u16string base = name;
            do {
                // The counter runs on over the whole result and the suffix goes on the untouched
                // base: id, id, name, name become id, id_1, name, name_2.
                name = base + u"_" + text16::FromUtf8(std::to_string(++counter));
            } while (Used(names, name));
        }
        names.push_back(name);
        c.name = shPoolStrDup(pool, name);
        c.type = uint8_t(shDbColumnTypeOfKind(r->dataKind, r->longBinary != 0));
        // A numeric without a fixed scale keeps each value's own places.
        if (c.type == 10) c.decimals = uint8_t(r->decimals < 0 ? 28 : r->decimals > 30 ? 30 : r->decimals);
        c.width = r->dbLength - 1;
        c.flags &= uint16_t(~colFlagUpdate);
    }
    // A copy of its own, because FreeResultSetTableData frees this text with the table.
    if (own->selectText != nullptr) table->selectText = shPoolStrDup(pool, own->selectText);
    return table;
}

TableData* BuildDescribedTableData(LXInstance* instance, const std::vector<DescribedColumn>& columns) {
    // At most 0x7FFE columns pass, so that slotCount, one more, still fits its 16 bits.
    if (instance == nullptr || instance->tableData == nullptr || columns.size() >= 0x7FFF) return nullptr;
    TableData* table = NewSourceTable(instance, columns.size());
    if (table == nullptr) return nullptr;
    shPool* pool = instance->pool;
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnDesc& c = table->columns[i + 1];
        c.id = int32_t(i + 1);
        // Names are taken as given, with no check for duplicates, and serve as the database names
        // too.
        c.name = shPoolStrDup(pool, columns[i].name);
        c.dbName = shPoolStrDup(pool, columns[i].name);
        c.type = columns[i].type;
        c.decimals = columns[i].decimals;
        c.width = columns[i].width;
        if (c.name == nullptr || c.dbName == nullptr) {
            FreeResultSetTableData(instance, table);
            return nullptr;
        }
    }
    if (instance->tableData->selectText != nullptr)
        table->selectText = shPoolStrDup(pool, instance->tableData->selectText);
    return table;
}

void FreeResultSetTableData(LXInstance* instance, TableData* table) {
    if (instance == nullptr || table == nullptr) return;
    TableData* current = instance->tableData;
    // DestroyBuffers takes no table, so this one stands in as the instance's current table for the
    // call; the report's own must be back before returning.
    instance->tableData = table;
    DestroyBuffers(instance, true);
    ItemHeapDestroy(table->itemHeap);
    table->itemHeap = nullptr;
    instance->tableData = current;
    shPool* pool = instance->pool;
    // The column texts go before the array that points to them, and the record last, since its
    // fields are read until then. Column 0 never gets texts.
    for (int c = 1; c < table->slotCount; ++c) {
        shPoolFree(pool, table->columns[c].name);
        shPoolFree(pool, table->columns[c].dbName);
    }
    shPoolFree(pool, table->columns);
    shPoolFree(pool, table->selectText);
    shPoolFree(pool, table->dbRun);
    shPoolFree(pool, table);
}

int FindSelectKeyword(const char16_t* keyword, const char16_t** found, const char16_t* text) {
    *found = nullptr;
    // Tested before the keyword, so a null text gives 1 even with an empty keyword; callers must
    // look at *found before using it.
    if (text == nullptr) return 1;
    if (keyword == nullptr || *keyword == 0) return 0;
    long at = shSqlFindKeyword(keyword, text);
    if (at < 0) return 0;
    *found = text + at;
    return 1;
}
