// Placing applied rows of a changes blob onto the retrieved rows they stand for.
#include "data/applied_rows.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/db_forms.h"
#include "data/items.h"
#include "data/row_moves.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/pool.h"

namespace {

constexpr uint8_t kBlobType = 7;

// The columns that identify a row: the key columns, else every stored one.
std::vector<int> MatchColumns(const TableData* table) {
    std::vector<int> keys;
    std::vector<int> all;
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& d = table->columns[c];
        if (d.type == 0 || d.type == kBlobType || d.compute != nullptr || (d.flags & colFlagDeleted) != 0) continue;
        all.push_back(c);
        if ((d.flags & colFlagKey) != 0) keys.push_back(c);
    }
    return keys.empty() ? all : keys;
}

// The row's values of the columns as one text (a null item apart from an
// empty text); original: the values the row was read with.
std::u16string RowKey(LXInstance* instance, int buffer, int32_t row, const std::vector<int>& columns, int original) {
    std::u16string key;
    for (int c : columns) {
        int isNull = 0;
        IsItemNull(instance, buffer, row, c, original, &isNull);
        if (isNull != 0) {
            key += u"\x01\x1f";
            continue;
        }
        char16_t* text = nullptr;
        int32_t length = 0;
        GetItemString(instance, buffer, row, c, &text, original, 0, &length, instance->pool, nullptr);
        if (text != nullptr) {
            key += text;
            shPoolFree(instance->pool, text);
        }
        key += u'\x1f';
    }
    return key;
}

}  // namespace

std::unordered_set<const ItemSlot*> HeldRows(LXInstance* instance) {
    std::unordered_set<const ItemSlot*> rows;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return rows;
    for (int code : {bufferPrimary, bufferDelete, bufferFilter}) {
        const LXDataBuffer* buffer = GetBuffer(table, code);
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i) rows.insert(buffer->rows[i]);
    }
    return rows;
}

PlacedRows PlaceAppliedRows(LXInstance* instance, const std::unordered_set<const ItemSlot*>& before) {
    PlacedRows result;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = table != nullptr ? GetBuffer(table, bufferPrimary) : nullptr;
    if (primary == nullptr) return result;
    std::vector<int> columns = MatchColumns(table);
    // The unchanged retrieved rows by their values.
    std::unordered_map<std::u16string, std::vector<int32_t>> retrieved;
    for (int32_t i = primary->rowCount - 1; i >= 0; --i) {
        const ItemSlot* row = primary->rows[i];
        if (before.count(row) == 0 || RowHeaderOf(row)->status != 0) continue;
        retrieved[RowKey(instance, bufferPrimary, i + 1, columns, 0)].push_back(i);
    }
    // The applied rows that stand for database rows, with the values they
    // were read with, all taken before any row moves: a sorted report may
    // hold an applied row before the retrieved row it replaces.
    struct Applied {
        int code;
        int32_t at;
        std::u16string key;
    };
    std::vector<Applied> applied;
    for (int code : {bufferPrimary, bufferDelete, bufferFilter}) {
        LXDataBuffer* buffer = GetBuffer(table, code);
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i) {
            const ItemSlot* row = buffer->rows[i];
            if (before.count(row) != 0 || RowIsNew(row)) continue;
            applied.push_back(Applied{code, i, RowKey(instance, code, i + 1, columns, 1)});
        }
    }
    std::vector<const ItemSlot*> replaced;
    for (const Applied& a : applied) {
        auto found = retrieved.find(a.key);
        if (found == retrieved.end() || found->second.empty()) {
            ++result.unmatched;
            continue;
        }
        int32_t at = found->second.back();  // the first of equal rows
        found->second.pop_back();
        ++result.placed;
        replaced.push_back(primary->rows[at]);
        // The database's own values of the retrieved row find this row too.
        // Swaps exchange an applied row's place with a retrieved row's, so
        // the places of the rows still to come stay as they were taken.
        MoveDbForms(table, primary->rows[at], GetBuffer(table, a.code)->rows[a.at]);
        if (a.code == bufferPrimary) std::swap(primary->rows[at], primary->rows[a.at]);
    }
    // The retrieved rows that were replaced go without a trace, last first.
    std::vector<int32_t> positions;
    std::unordered_set<const ItemSlot*> gone(replaced.begin(), replaced.end());
    for (int32_t i = 0; i < primary->rowCount; ++i) {
        if (gone.count(primary->rows[i]) != 0) positions.push_back(i);
    }
    for (auto p = positions.rbegin(); p != positions.rend(); ++p) DiscardRowRange(instance, *p + 1, *p + 1, bufferPrimary);
    return result;
}
