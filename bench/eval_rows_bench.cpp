// Expression evaluation over a report's own rows: 1,000,000 rows of five
// columns (long, short text, number, decimal, datetime) in the primary
// buffer, read through the data layer's item source, in memory and from the
// disk item store. items_per_second is rows per second; pool_blocks_per_row
// counts the report-pool blocks taken per row (0 when nothing is copied).
#include <benchmark/benchmark.h>

#include <cstring>

#include "data/buffer.h"
#include "data/eval_source.h"
#include "data/item_store.h"
#include "data/row_search.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"
#include "bench_db.h"

namespace {

constexpr int32_t kRows = 1000000;

// Owns a report assembled by hand with 1,000,000 rows, and makes the data layer the source of
// items for expressions as long as it lives. One object should exist at a time in the usual
// nesting order, because each restores the source it found.
struct RowsReport {
    LXInstance* instance = nullptr;
    EvalItemSource* previous = nullptr;

    explicit RowsReport(int16_t storeMode) {
        shPool* pool = shPoolCreateSized("eval rows bench");
        instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
        std::memcpy(instance->signature, "qlx", 4);
        instance->pool = pool;
        instance->creationStyle = lxCreateWindowless;
        auto* table = static_cast<TableData*>(shPoolAllocZero(pool, sizeof(TableData)));
        // Types and names are parallel arrays indexed by column number, with slot 0 unused by the
        // expressions. The column numbers are the ones Fill passes to PutItem.
        const uint8_t types[] = {16, itemLong, itemString, itemNumber, itemDecimal, itemDateTime};
        const char16_t* names[] = {nullptr, u"id", u"name", u"amount", u"price", u"stamp"};
        table->slotCount = 6;
        table->columns = static_cast<ColumnDesc*>(shPoolAllocZero(pool, sizeof(ColumnDesc) * 6));
        for (int c = 0; c < 6; ++c) {
            table->columns[c].type = types[c];
            table->columns[c].id = c;
            table->columns[c].name = names[c] != nullptr ? shPoolStrDup(pool, names[c]) : nullptr;
            // Column 2 is the text and gets a wider field than the others; column 4 is the decimal
            // and keeps two places.
            table->columns[c].width = c == 2 ? 21 : 8;
            table->columns[c].decimals = c == 4 ? 2 : 0;
        }
        // The store mode is set before the set-up runs, so that the primary buffer is made for it.
        table->itemStoreMode = storeMode;
        instance->tableData = table;
        AttachBenchLibrary();
    RegisterLiveInstance(instance);
        RunWindowlessSetup(instance);
        // Filling has to wait for the set-up, since the zeroed table has no primary buffer until
        // then.
        Fill();
        previous = SetEvalItemSource(DataEvalSource());
    }
    ~RowsReport() {
        // The earlier source is restored before the runtime goes, so no expression source refers
        // to a destroyed report.
        SetEvalItemSource(previous);
        DestroyRuntime(instance);
    }

    void Fill() {
        LXDataBuffer* buffer = instance->tableData->primaryBuffer;
        shDateTime when{};
        shDateTimeFromYMD(&when, 2024, 5, 17);
        char16_t name[16] = u"name000";
        for (int32_t r = 0; r < kRows; ++r) {
            auto* id = static_cast<int32_t*>(NewItemValue(instance, 4));
            *id = r;
            buffer->PutItem(r, 1, id);
            // Only the fifth and sixth characters change, so row 27 is named "nameb10" and the
            // names repeat every 260 rows.
            name[4] = char16_t(u'a' + r % 26);
            name[5] = char16_t(u'0' + (r / 26) % 10);
            buffer->PutItem(r, 2, NewItemText(instance, name));
            auto* amount = static_cast<double*>(NewItemValue(instance, 8));
            *amount = double(r % 2000);
            buffer->PutItem(r, 3, amount);
            shDecimal price{};
            // Prices are quarters from 0 to 249.75, which two decimal places hold exactly: row
            // 1003 gets 0.75.
            shDecimalFromDouble(&price, (r % 1000) * 0.25);
            // The price and the date are locals that change with every row, so the buffer is given
            // a new copy of each.
            buffer->PutItem(r, 4, CopyItemValue(instance, itemDecimal, &price));
            // Days run from 1 to 28 within May 2024, so each date is valid.
            when.day = uint8_t(1 + r % 28);
            buffer->PutItem(r, 5, CopyItemValue(instance, itemDateTime, &when));
        }
    }

    ExprNode* Compile(const char16_t* text) {
        AttrExpr* holder = CompileReportExpression(instance, text, opHolderAny);
        return holder != nullptr ? holder->tree : nullptr;
    }
};

template <typename Evaluate>
void Run(benchmark::State& state, int16_t storeMode, const char16_t* text, Evaluate evaluate) {
    RowsReport report(storeMode);
    // The mode is compared again after the set-up, so that a report that did not keep the disk
    // store is not measured as if it had.
    if (report.instance->tableData->itemStoreMode != storeMode ||
        report.instance->tableData->primaryBuffer->rowCount != kRows) {
        state.SkipWithError("the report could not be set up");
        return;
    }
    ExprNode* tree = report.Compile(text);
    if (tree == nullptr) {
        state.SkipWithError("the expression does not compile");
        return;
    }
    TableData* table = report.instance->tableData;
    // Taken after filling and compiling, whose blocks would otherwise be counted as the cost of
    // evaluation.
    size_t before = shPoolGetStats(report.instance->pool).allocations;
    for (auto _ : state) {
        double total = 0;
        // The context carries the table as well as the report, because the items come from the
        // table's buffer and not from vectors.
        for (int32_t row = 0; row < kRows; ++row) total += evaluate(tree, EvalContext{report.instance, table, row});
        benchmark::DoNotOptimize(total);
    }
    size_t blocks = shPoolGetStats(report.instance->pool).allocations - before;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    state.counters["pool_blocks_per_row"] = double(blocks) / (double(state.iterations()) * kRows);
}

double AsNumber(ExprNode* tree, const EvalContext& ctx) { return EvalExprDouble(tree, ctx); }

double AsText(ExprNode* tree, const EvalContext& ctx) {
    ExprString* s = EvalExprString(tree, ctx);
    double n = s != nullptr ? double(ExprStringText(s)[0]) : 0;
    // The string is released for each row, after its first character has been read; holding on to
    // them would let 1,000,000 pile up in an iteration.
    ReleaseEvalString(ctx, s);
    return n;
}

double AsBool(ExprNode* tree, const EvalContext& ctx) { return EvalExprBool(tree, ctx); }

// Uses every column except the text. Row 1500 gives 1650 + 1500 - 125 + 17 = 3042: the amount is
// raised by a tenth, the price is 500 * 0.25 and the day is 1 + 1500 % 28.
const char16_t* const kNumber = u"if(amount > 1000, amount * 1.1, amount) + id - price + day(stamp)";
// id[-1] means the id of the row before, so evaluating it can need a second row. Ids rise by one
// per row, so the comparison holds wherever there is a row before.
const char16_t* const kFilter = u"(name like 'a%') and amount between 100 and 1500 and id[-1] < id";
// Row 27, "nameb10", gives "NAM-27".
const char16_t* const kText = u"upper(left(name, 3)) + '-' + string(id)";

// The second argument is the item store mode: 0 keeps the rows in memory and 1 uses the disk
// store.
void BM_EvalRowsNumberMemory(benchmark::State& state) { Run(state, 0, kNumber, AsNumber); }
void BM_EvalRowsFilterMemory(benchmark::State& state) { Run(state, 0, kFilter, AsBool); }
void BM_EvalRowsStringMemory(benchmark::State& state) { Run(state, 0, kText, AsText); }
void BM_EvalRowsNumberDisk(benchmark::State& state) { Run(state, 1, kNumber, AsNumber); }

// The row search over every row (the filter expression, true for no row
// when the name must also start with "z"), forwards and backwards; the
// evaluation loop above is its baseline.
void FindRows(benchmark::State& state, bool backwards) {
    RowsReport report(0);
    const char16_t* text = u"(name like 'z%') and amount between 100 and 1500 and id[-1] < id";
    // Starts at -1, a value different from the 0 of an unsuccessful search, so the check after the
    // loop passes just when a search has run and found nothing.
    int32_t found = -1;
    for (auto _ : state) {
        // Rows are counted from 1 here, unlike the evaluation loop above, and the order of the two
        // bounds sets the direction. Every name begins with "name", so no row matches "z%" and the
        // search has to go through the whole range.
        found = backwards ? FindRow(report.instance, text, kRows, 1) : FindRow(report.instance, text, 1, kRows);
        benchmark::DoNotOptimize(found);
    }
    if (found != 0) state.SkipWithError("the search found a row");
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
void BM_FindRowForwards(benchmark::State& state) { FindRows(state, false); }
void BM_FindRowBackwards(benchmark::State& state) { FindRows(state, true); }

}  // namespace

// Fixed counts keep the library from calling the function again and again to find a suitable
// number of iterations, which would fill 1,000,000 rows each time. The disk run gets a single
// iteration.
BENCHMARK(BM_EvalRowsNumberMemory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EvalRowsFilterMemory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EvalRowsStringMemory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EvalRowsNumberDisk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindRowForwards)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindRowBackwards)->Unit(benchmark::kMillisecond)->Iterations(5);
