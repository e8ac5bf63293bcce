// Memory of the row store: 1,000,000 rows of five columns (long, two short
// strings, double, datetime) in the primary buffer, in bytes per row, and
// the part of it beyond the item values' own bytes: rows stored item by item
// (as inserts and imports store them) and rows whose values are kept in
// their own block (as a retrieve stores them).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/datetime.h"
#include "platform/shr/pool.h"
#include "bench_db.h"

namespace {

// Builds a report by hand in its own pool, fills its primary buffer with the same rows in two
// ways, and takes the growth of the pool's totalBytes as the cost of the rows. The table data must
// be attached before RunWindowlessSetup, and the benchmarks use the primary buffer only after
// that. The column array has six entries because columns are addressed by number from 1 to 5;
// neither benchmark fills slot 0.
LXInstance* MakeFiveColumnReport() {
    shPool* pool = shPoolCreateSized("rows bench");
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    std::memcpy(instance->signature, "qlx", 4);
    instance->pool = pool;
    instance->creationStyle = lxCreateWindowless;
    auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
    const uint8_t types[] = {16, itemLong, itemString, itemString, itemNumber, itemDateTime};
    table->slotCount = 6;
    table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * 6));
    for (int c = 0; c < 6; ++c) {
        table->columns[c].type = types[c];
        table->columns[c].id = c;
    }
    instance->tableData = table;
    AttachBenchLibrary();
    RegisterLiveInstance(instance);
    RunWindowlessSetup(instance);
    return instance;
}

// Each value is obtained by its own call and handed to PutItem separately, so what the pool spends
// on single small items shows in the result.
void BM_RowsBytesPerRow(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    double perRow = 0;
    double beyondItems = 0;
    for (auto _ : state) {
        LXInstance* report = MakeFiveColumnReport();
        // Taken after setup, so the report's own structures are not charged to the rows.
        size_t before = shPoolGetStats(report->pool).totalBytes;
        LXDataBuffer* buffer = report->tableData->primaryBuffer;
        shDateTime when{};
        shDateTimeFromYMD(&when, 2024, 5, 17);
        size_t itemBytes = 0;
        char16_t name[8] = u"name000";
        for (int32_t r = 0; r < n; ++r) {
            auto* id = static_cast<int32_t*>(NewItemValue(report, 4));
            *id = r;
            buffer->PutItem(r, 1, id);
            // The digits go in lowest first and the last stays 0: row 27 becomes name720. That
            // gives 100 different names, all of the same length.
            name[4] = char16_t(u'0' + r % 10);
            name[5] = char16_t(u'0' + (r / 10) % 10);
            buffer->PutItem(r, 2, NewItemText(report, name));
            buffer->PutItem(r, 3, NewItemText(report, u"abc"));
            auto* amount = static_cast<double*>(NewItemValue(report, 8));
            *amount = r * 0.5;
            buffer->PutItem(r, 4, amount);
            buffer->PutItem(r, 5, CopyItemValue(report, itemDateTime, &when));
            // Bytes of the values alone: id 4, name 16 (seven characters and a terminator at 2
            // bytes each), "abc" 8, amount 8, datetime 12, so 48 a row.
            itemBytes += 4 + 16 + 8 + 8 + 12;
        }
        // Must be read before DestroyRuntime, while the rows are still held.
        size_t after = shPoolGetStats(report->pool).totalBytes;
        perRow = double(after - before) / n;
        beyondItems = double(after - before - itemBytes) / n;
        DestroyRuntime(report);
    }
    state.counters["bytes_per_row"] = perRow;
    state.counters["beyond_items_per_row"] = beyondItems;
}
BENCHMARK(BM_RowsBytesPerRow)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Here each row asks once for room for all its values, and the slots are then pointed into that
// room.
void BM_RowsBytesPerRowInBlock(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    double perRow = 0;
    double beyondItems = 0;
    for (auto _ : state) {
        LXInstance* report = MakeFiveColumnReport();
        size_t before = shPoolGetStats(report->pool).totalBytes;
        LXDataBuffer* buffer = report->tableData->primaryBuffer;
        shDateTime when{};
        shDateTimeFromYMD(&when, 2024, 5, 17);
        char16_t name[8] = u"name000";
        // A per-row size here, not a running total as in the item-by-item benchmark, hence the
        // multiplication by n further down.
        const size_t itemBytes = 4 + 16 + 8 + 8 + 12;
        for (int32_t r = 0; r < n; ++r) {
            char* values = nullptr;
            ItemSlot* row = buffer->AppendRowWithValues(itemBytes, &values);
            name[4] = char16_t(u'0' + r % 10);
            name[5] = char16_t(u'0' + (r / 10) % 10);
            double amount = r * 0.5;
            // Widest number first, then the 4-byte id, the datetime and the texts, packed without
            // gaps: offsets 0, 8, 12, 24 and 40, ending at 48, which is exactly itemBytes. A new
            // or wider value must change both.
            std::memcpy(values, &amount, 8);
            std::memcpy(values + 8, &r, 4);
            std::memcpy(values + 12, &when, 12);
            std::memcpy(values + 24, name, 16);
            std::memcpy(values + 40, u"abc", 8);
            // Slots are indexed by column number, not by position in the block, so amount, column
            // 4, points at offset 0. These offsets must match the copies above.
            row[4] = reinterpret_cast<ItemSlot>(values);
            row[1] = reinterpret_cast<ItemSlot>(values + 8);
            row[5] = reinterpret_cast<ItemSlot>(values + 12);
            row[2] = reinterpret_cast<ItemSlot>(values + 24);
            row[3] = reinterpret_cast<ItemSlot>(values + 40);
        }
        size_t after = shPoolGetStats(report->pool).totalBytes;
        perRow = double(after - before) / n;
        beyondItems = double(after - before - itemBytes * size_t(n)) / n;
        DestroyRuntime(report);
    }
    state.counters["bytes_per_row"] = perRow;
    state.counters["beyond_items_per_row"] = beyondItems;
}
// One iteration is enough, since the counters report memory and not time; with more, they would
// hold the last iteration's figures.
BENCHMARK(BM_RowsBytesPerRowInBlock)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
