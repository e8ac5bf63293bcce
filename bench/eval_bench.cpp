// Expression evaluation throughput: one compiled expression over 1,000,000
// rows held in memory. The counters report the report-pool blocks taken per
// row (0 for expressions whose strings are only read).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "platform/shr/pool.h"

namespace {

constexpr int kRows = 1000000;

// Column 1 salary (number), column 2 name (string).
class ColumnRows : public EvalItemSource {
public:
    std::vector<double> salary;
    std::vector<std::u16string> name;

    bool ReadItem(const EvalContext&, int32_t row, int column, bool, EvalItem* item) override {
        // A row outside the vectors gives no item, and the caller learns it from the false result.
        if (row < 0 || row >= int32_t(salary.size())) return false;
        item->isNull = false;
        if (column == 1) {
            item->type = colTypeNumber;
            item->number = salary[size_t(row)];
        } else {
            item->type = colTypeString;
            // The item borrows the string's memory without a copy. The pointer stays good because
            // the vectors do not change once the constructor has filled them.
            item->text = name[size_t(row)].data();
            item->length = name[size_t(row)].size();
        }
        return true;
    }
};

struct Report {
    shPool* pool = shPoolCreateSized("eval bench");
    LXInstance* instance = nullptr;
    ExprNameTable* names = nullptr;
    ColumnRows rows;
    EvalItemSource* previous = nullptr;

    Report() {
        instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
        instance->pool = pool;
        // The position in this array is the column number that ReadItem receives, so salary must
        // stay at 1 and name at 2. Entry 0 is a placeholder.
        static const ExprColumnSource columns[] = {{0, nullptr, 0}, {2, u"salary", 8}, {1, u"name", 20}};
        names = NewExprNameTable(pool, nullptr, columns, 3);
        rows.salary.resize(kRows);
        rows.name.resize(kRows);
        for (int i = 0; i < kRows; ++i) {
            // Salaries run from 0 to 1999 and names from 3 to 14 equal letters. Row 27 gets salary
            // 27 and the name "bbbbbb": 3 + 27 % 12 = 6 letters, and 27 % 26 = 1 picks b.
            rows.salary[size_t(i)] = double(i % 2000);
            rows.name[size_t(i)] = std::u16string(size_t(3 + i % 12), u'a' + char16_t(i % 26));
        }
        previous = SetEvalItemSource(&rows);
    }
    ~Report() {
        // The earlier source is put back first, since the installed one is a member of this object
        // and is about to be destroyed.
        SetEvalItemSource(previous);
        shPoolDestroy(pool);
    }
    ExprNode* Compile(const char16_t* text) {
        // The compiler takes its input from the name table, so the text is set just for the call
        // and cleared again. Null comes back when the expression does not compile.
        names->text = text;
        AttrExpr* holder = CompileExpression(names, opHolderAny, false, nullptr);
        names->text = nullptr;
        return holder ? holder->tree : nullptr;
    }
};

template <typename Evaluate>
void Run(benchmark::State& state, const char16_t* text, Evaluate evaluate) {
    // Built anew for every call and before the loop, so filling the rows is not timed.
    Report report;
    ExprNode* tree = report.Compile(text);
    if (!tree) {
        state.SkipWithError("the expression does not compile");
        return;
    }
    // Counted after compiling, so that just blocks taken during evaluation remain in the
    // difference. For example, 10,000,000 blocks over 5 iterations report 2 per row.
    size_t before = shPoolGetStats(report.pool).allocations;
    for (auto _ : state) {
        double total = 0;
        for (int32_t row = 0; row < kRows; ++row) total += evaluate(tree, EvalContext{report.instance, nullptr, row});
        benchmark::DoNotOptimize(total);
    }
    size_t blocks = shPoolGetStats(report.pool).allocations - before;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    state.counters["pool_blocks_per_row"] =
        double(blocks) / (double(state.iterations()) * kRows);
}

double AsNumber(ExprNode* tree, const EvalContext& ctx) { return EvalExprDouble(tree, ctx); }

double AsText(ExprNode* tree, const EvalContext& ctx) {
    ExprString* s = EvalExprString(tree, ctx);
    double n = s ? double(ExprStringText(s)[0]) : 0;
    // The string is given back for every row, and its first character is read before that because
    // the text belongs to it.
    ReleaseEvalString(ctx, s);
    return n;
}

double AsBool(ExprNode* tree, const EvalContext& ctx) { return EvalExprBool(tree, ctx); }

void BM_EvalNumberExpression(benchmark::State& state) {
    // Row 1500 has salary 1500 and a name of 3 letters, so it gives 1650 + 3 = 1653.
    Run(state, u"if(salary > 1000, salary * 1.1, salary) + len(name)", AsNumber);
}
void BM_EvalStringExpression(benchmark::State& state) {
    // Row 27 has the name "bbbbbb", so its text begins with "BBB" and AsText adds 66, the code of
    // B.
    Run(state, u"upper(left(name, 3)) + '-' + string(salary)", AsText);
}
void BM_EvalBooleanExpression(benchmark::State& state) {
    // Several parts of the filter find rows: row 104 has a name made of a's and salary 104, row 1
    // is "bbbb" and row 2 is "ccccc".
    Run(state, u"(name like 'a%') and salary between 100 and 1500 or name in ('bbbb', 'ccccc')", AsBool);
}

}  // namespace

BENCHMARK(BM_EvalNumberExpression)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvalStringExpression)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvalBooleanExpression)->Unit(benchmark::kMillisecond);
