// The aggregate workers: one row walk shared by every function, the
// distinct test, sorted value sets for MEDIAN, MODE, LARGE and SMALL, and
// the list driver that stores each result in its slot.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "expression/expr_aggregates.h"
#include "core/hashsize.h"
#include "core/instance.h"
#include "core/units.h"
#include "expression/expr_node.h"
#include "platform/shr/decimal.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"

namespace {

enum class Fn { None, Sum, Avg, Count, CumSum, First, Last, Max, Min, Stdev, Stdevp, Var, Varp, Large, Small, Median, Mode };
enum class Val { Number, String, Date, Time, Decimal };

// An opcode split into the function to run and the type its argument is evaluated as. The type of
// the stored result is a separate matter, answered by AggregateResultKindOf.
struct Spec {
    Fn fn = Fn::None;
    Val value = Val::Number;  // type of the values walked
};

// An opcode without a case gives Fn::None, on which ComputeOne leaves the slot untouched. A new
// opcode needs a case both here and in AggregateResultKindOf, or it is skipped.
Spec SpecOf(int opcode) {
    switch (opcode) {
    case opSum: return {Fn::Sum, Val::Number};
    case opSumDecimal: return {Fn::Sum, Val::Decimal};
    case opAvg: return {Fn::Avg, Val::Number};
    case opAvgDecimal: return {Fn::Avg, Val::Decimal};
    case opCount: return {Fn::Count, Val::Number};
    case opCountString: return {Fn::Count, Val::String};
    case opCountDate: return {Fn::Count, Val::Date};
    case opCountTime: return {Fn::Count, Val::Time};
    case opCountDecimal: return {Fn::Count, Val::Decimal};
    case opCumulativeSum: return {Fn::CumSum, Val::Number};
    case opCumulativeSumDecimal: return {Fn::CumSum, Val::Decimal};
    case opFirst: return {Fn::First, Val::Number};
    case opFirstString: return {Fn::First, Val::String};
    case opFirstDate: return {Fn::First, Val::Date};
    case opFirstTime: return {Fn::First, Val::Time};
    case opFirstDecimal: return {Fn::First, Val::Decimal};
    case opLast: return {Fn::Last, Val::Number};
    case opLastString: return {Fn::Last, Val::String};
    case opLastDate: return {Fn::Last, Val::Date};
    case opLastTime: return {Fn::Last, Val::Time};
    case opLastDecimal: return {Fn::Last, Val::Decimal};
    case opMax: return {Fn::Max, Val::Number};
    case opMaxString: return {Fn::Max, Val::String};
    case opMaxDate: return {Fn::Max, Val::Date};
    case opMaxTime: return {Fn::Max, Val::Time};
    case opMaxDecimal: return {Fn::Max, Val::Decimal};
    case opMin: return {Fn::Min, Val::Number};
    case opMinString: return {Fn::Min, Val::String};
    case opMinDate: return {Fn::Min, Val::Date};
    case opMinTime: return {Fn::Min, Val::Time};
    case opMinDecimal: return {Fn::Min, Val::Decimal};
    case opStdev: return {Fn::Stdev, Val::Number};
    case opStdevp: return {Fn::Stdevp, Val::Number};
    case opVar: return {Fn::Var, Val::Number};
    case opVarp: return {Fn::Varp, Val::Number};
    case opVarDecimal: return {Fn::Var, Val::Decimal};
    case opVarpDecimal: return {Fn::Varp, Val::Decimal};
    case opLarge: return {Fn::Large, Val::Number};
    case opLargeString: return {Fn::Large, Val::String};
    case opLargeDate: return {Fn::Large, Val::Date};
    case opLargeTime: return {Fn::Large, Val::Time};
    case opLargeDecimal: return {Fn::Large, Val::Decimal};
    case opSmall: return {Fn::Small, Val::Number};
    case opSmallString: return {Fn::Small, Val::String};
    case opSmallDate: return {Fn::Small, Val::Date};
    case opSmallTime: return {Fn::Small, Val::Time};
    case opSmallDecimal: return {Fn::Small, Val::Decimal};
    case opMedian: return {Fn::Median, Val::Number};
    case opMedianDecimal: return {Fn::Median, Val::Decimal};
    case opMode: return {Fn::Mode, Val::Number};
    case opModeDecimal: return {Fn::Mode, Val::Decimal};
    }
    return {};
}

// One evaluated value of any walked type.
struct Value {
    // Starts true, so a worker that returns early leaves a null result behind.
    bool null = true;
    double number = kExprNullNumber;
    // Copying a Value copies this pointer without counting it, so each copy must either take a
    // reference (TakeValue) or clear the pointer in its source.
    ExprString* string = nullptr;  // owned reference
    shDateTime dateTime{};
    shDecimal decimal{};
};

Val ValOfType(ExprType t) {
    switch (t) {
    case exprString: return Val::String;
    case exprTime: return Val::Time;
    case exprDate: return Val::Date;
    case exprDecimal: return Val::Decimal;
    default: return Val::Number;
    }
}

// Fills just the member that belongs to the type and derives null from that type's own marker. An
// earlier string in out is overwritten without being released, so callers pass a fresh Value.
void Evaluate(const ExprNode* node, Val type, const EvalContext& ctx, Value* out) {
    switch (type) {
    case Val::Number:
        out->number = EvalExprDouble(node, ctx);
        out->null = IsNullNumber(out->number);
        break;
    case Val::String:
        out->string = EvalExprString(node, ctx);
        out->null = out->string == nullptr;
        break;
    case Val::Date:
        EvalExprDateTime(&out->dateTime, node, ctx);
        out->null = shDateIsNull(out->dateTime);
        break;
    case Val::Time:
        EvalExprDateTime(&out->dateTime, node, ctx);
        out->null = shTimeIsNull(out->dateTime);
        break;
    case Val::Decimal:
        EvalExprDecimal(&out->decimal, node, ctx);
        out->null = shDecimalIsNull(out->decimal);
        break;
    }
}

// Clears the pointer after the release, so a second call on the same Value does nothing.
void Release(const EvalContext& ctx, Value* v) {
    if (v->string != nullptr) ReleaseEvalString(ctx, v->string);
    v->string = nullptr;
}

// Ascending order with null lowest; strings by code unit.
int CompareValues(Val type, const Value& a, const Value& b) {
    // Two nulls compare equal, and a null against 5 gives -1. The value members are compared just
    // when both sides hold something.
    if (a.null || b.null) return a.null == b.null ? 0 : (a.null ? -1 : 1);
    switch (type) {
    case Val::Number: return CompareDoubles(a.number, b.number, nullptr);
    case Val::String: return CompareStringValuesByCode(a.string, b.string, nullptr);
    case Val::Date: return CompareDateTimes(a.dateTime, b.dateTime, nullptr);
    case Val::Time: return CompareTimeParts(a.dateTime, b.dateTime, nullptr);
    case Val::Decimal: return CompareDecimals(a.decimal, b.decimal, nullptr);
    }
    return 0;
}

// The exact text of a value, for distinct keys.
void AppendKeyText(std::u16string* key, Val type, const Value& v) {
    char buffer[64];
    switch (type) {
    case Val::String: {
        const char16_t* text = ExprStringText(v.string);
        key->append(text);
        return;
    }
    case Val::Number: {
        double n = v.number == 0 ? 0.0 : v.number;  // -0 and 0 are one value
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so different numbers get different keys.
        auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
        key->append(buffer, r.ptr);
        return;
    }
    case Val::Date: case Val::Time: {
        const shDateTime& d = v.dateTime;
        // A time key writes zeros for the date, so 10:30 on two different days is one value. A
        // date key keeps the time of day as well and separates two times on the same date.
        int n = std::snprintf(buffer, sizeof buffer, "%d-%d-%d %d:%d:%d.%d", type == Val::Time ? 0 : d.year,
                              type == Val::Time ? 0 : d.month, type == Val::Time ? 0 : d.day, d.hour, d.minute,
                              d.second, d.fraction);
        key->append(buffer, buffer + n);
        return;
    }
    case Val::Decimal: {
        char16_t text[80];
        shDecimalToText(v.decimal, text, 80);
        key->append(text);
        return;
    }
    }
}

// The distinct test of one worker call: a set of the keys seen so far.
class DistinctSet {
public:
    // Holds the context by reference: the caller moves ctx.row and then asks Accepts about that
    // row. The set is sized for the row count of the range, with at least one entry for an empty
    // range.
    DistinctSet(const ExprAggregate* node, EvalContext& ctx, int32_t rows) : node_(node), ctx_(ctx) {
        if (node->distinct == nullptr || ctx.instance == nullptr) return;
        set_ = shHashSetCreate(ctx.instance->pool, NextHashSize(uint32_t(std::max(rows, 1))), nullptr, shHashExactKeys);
        // If the set can't be created, Accepts lets each row through and the aggregate is computed
        // as if it had no distinct clause.
        failed_ = set_ == nullptr;
    }
    ~DistinctSet() {
        if (set_ != nullptr) shHashSetDestroy(set_);
    }
    DistinctSet(const DistinctSet&) = delete;
    DistinctSet& operator=(const DistinctSet&) = delete;

    // True when the context row takes part.
    bool Accepts() {
        if (node_->distinct == nullptr || failed_) return true;
        key_.clear();
        // Without listed keys the value itself must be distinct: the ranking expression when the
        // node has one, as LARGE and SMALL do, otherwise the argument.
        uint16_t n = node_->distinct->count;
        if (n == 0) {
            const ExprNode* own = node_->ranking != nullptr ? node_->ranking : node_->argument;
            ExprType t = ExprResultType(own);
            if (t != exprString && t != exprNumber && t != exprDate && t != exprTime && t != exprDecimal)
                return true;
            // A null is not entered in the set, so rows with a null key are not treated as
            // duplicates of each other.
            if (!AppendPart(own, ValOfType(t))) return true;
        } else {
            const ExprDistinctKey* keys = ExprDistinctKeys(node_->distinct);
            for (uint16_t i = 0; i < n; ++i) {
                // The type recorded with the key wins; the expression's own result type is the
                // fallback when the recorded one is not among the five that can be turned into
                // text.
                ExprType t = static_cast<ExprType>(keys[i].type);
                if (t != exprString && t != exprNumber && t != exprDate && t != exprTime && t != exprDecimal)
                    t = ExprResultType(keys[i].expr);
                // One null part is enough to accept the row. The parts already gathered in key_
                // are dropped by the clear at the next call.
                if (!AppendPart(keys[i].expr, ValOfType(t))) return true;
            }
        }
        return shHashSetAdd(set_, key_) != 0;  // a full set accepts rather than drops rows
    }

private:
    // Each part is written with its length first, so that the parts of two
    // different key lists never run together into one key.
    bool AppendPart(const ExprNode* expr, Val type) {
        Value v;
        Evaluate(expr, type, ctx_, &v);
        if (v.null) {
            Release(ctx_, &v);
            return false;
        }
        std::u16string part;
        AppendKeyText(&part, type, v);
        // The text has been copied into part by now, so the string reference can go before the key
        // is assembled.
        Release(ctx_, &v);
        char digits[16];
        auto r = std::to_chars(digits, digits + sizeof digits, part.size());
        // The parts "ab" and "c" become "2:ab1:c", while "a" and "bc" become "1:a2:bc"; joined
        // without lengths, both would read "abc".
        key_.append(digits, r.ptr);
        key_.push_back(u':');
        key_ += part;
        return true;
    }

    const ExprAggregate* node_;
    EvalContext& ctx_;
    shHashSet* set_ = nullptr;
    bool failed_ = false;
    // A member rather than a local, so that its storage is reused from row to row.
    std::u16string key_;
};

bool RowDeleted(const LXDataBuffer* b, int32_t row) {
    return (RowHeaderOf(b->rows[row])->status & rowStatusDeleted) != 0;
}

// The table of the context takes precedence over the table of the instance. The answer is null
// when there is neither, and callers check for that.
LXDataBuffer* PrimaryOf(const EvalContext& ctx) {
    TableData* t = ctx.table != nullptr ? ctx.table : (ctx.instance != nullptr ? ctx.instance->tableData : nullptr);
    return t != nullptr ? t->primaryBuffer : nullptr;
}

// The shared row walk: visit(value) for every row of [first, end) that is
// not deleted, passes the distinct test and has a non-null value; visit
// answers false to stop. The value's string is released after the visit
// unless the visitor took it (set it to null).
// A number argument that is a plain column reference reads the rows' stored
// values without the evaluator.
template <class F>
void WalkRows(EvalContext& ctx, const ExprAggregate* node, Val type, int32_t first, int32_t end, bool backwards,
              F&& visit) {
    LXDataBuffer* b = PrimaryOf(ctx);
    if (b == nullptr) return;
    // Callers may pass a range wider than the buffer. It is cut to the existing rows here, and an
    // empty or inverted range makes the loop below run zero times.
    end = std::min(end, b->rowCount);
    first = std::max(first, 0);
    DistinctSet distinct(node, ctx, end - first);
    // A nonzero answer is the column number to read directly, zero means the evaluator is needed.
    // The column type is looked up once, ahead of the loop.
    const int direct = type == Val::Number ? DirectColumnOf(ctx.instance, node->argument, opColumnNumber) : 0;
    const int directType = direct != 0 ? ItemOwnerTable(ctx.instance)->columns[direct].type : 0;
    constexpr int32_t kAhead = 8;
    for (int32_t i = 0; i < end - first; ++i) {
        // For the range [2, 6) a forward walk visits 2, 3, 4, 5 and a backward walk 5, 4, 3, 2.
        int32_t row = backwards ? end - 1 - i : first + i;
        // Fetches the row eight steps ahead in the walking direction. The test keeps the index
        // inside the range, since the row pointer itself is read from b->rows here.
        if (i + kAhead < end - first) __builtin_prefetch(b->rows[backwards ? row - kAhead : row + kAhead]);
        if (RowDeleted(b, row)) continue;
        // Must come before the distinct test and the evaluation, as both read the row from the
        // context.
        ctx.row = row;
        // The distinct test runs before the null test, so with separate keys a row whose argument
        // is null still claims its key, and a later row with the same key is passed over.
        if (!distinct.Accepts()) continue;
        Value v;
        if (direct != 0) {
            v.number = StoredItemNumber(directType, reinterpret_cast<const void*>(b->rows[row][direct]));
            v.null = IsNullNumber(v.number);
        } else {
            Evaluate(node->argument, type, ctx, &v);
        }
        bool more = true;
        // A null value skips the visitor but does not end the walk.
        if (!v.null) more = visit(v);
        Release(ctx, &v);
        if (!more) break;
    }
}

// A finished result: its kind and value.
struct Result {
    Value value;  // null: the null of the kind
};

void SetDecimalFromCount(shDecimal* d, int64_t n) {
    shDecimalSetZero(d);
    shDecimalFromInt64(d, n);
}

// Sum, count, mean and variances over numbers or decimals.
void Moments(EvalContext& ctx, const ExprAggregate* node, Spec spec, int32_t first, int32_t end, Value* out) {
    int64_t n = 0;
    if (spec.fn == Fn::Count) {
        // The walk skips nulls, so this counts non-null values, whatever their type. No values
        // give a count of 0, not null.
        WalkRows(ctx, node, spec.value, first, end, false, [&](Value&) { ++n; return true; });
        out->null = false;
        // The decimal count is stored under the decimal result kind; counts of the other types are
        // plain numbers.
        if (spec.value == Val::Decimal) SetDecimalFromCount(&out->decimal, n);
        else out->number = double(n);
        return;
    }
    // SpecOf pairs the deviation functions with numbers, so the square roots are taken on doubles.
    bool decimal = spec.value == Val::Decimal && spec.fn != Fn::Stdev && spec.fn != Fn::Stdevp;
    if (decimal) {
        shDecimal s{}, q{};
        shDecimalSetZero(&s);
        shDecimalSetZero(&q);
        bool squares = spec.fn == Fn::Var || spec.fn == Fn::Varp;
        WalkRows(ctx, node, Val::Decimal, first, end, false, [&](Value& v) {
            ++n;
            shDecimalAdd(&s, s, v.decimal);
            if (squares) {
                shDecimal sq{};
                shDecimalMul(&sq, v.decimal, v.decimal);
                shDecimalAdd(&q, q, sq);
            }
            return true;
        });
        shDecimal dn{};
        SetDecimalFromCount(&dn, n);
        switch (spec.fn) {
        // A sum over no values is zero, whereas the average and the variances stay null.
        case Fn::Sum:
            out->null = false;
            out->decimal = s;
            return;
        case Fn::Avg:
            if (n == 0) return;
            out->null = false;
            shDecimalDiv(&out->decimal, s, dn);
            return;
        default: {  // Var, Varp
            if (n == 0) return;
            out->null = false;
            // One value has no spread. Returning here also keeps Var from dividing by n - 1 = 0.
            if (n == 1) {
                shDecimalSetZero(&out->decimal);
                return;
            }
            shDecimal qn{}, s2{}, num{}, den{}, one{};
            // Multiplying through by n leaves a single division at the very end, so no rounded
            // mean enters the calculation.
            shDecimalMul(&qn, q, dn);
            shDecimalMul(&s2, s, s);
            shDecimalSub(&num, qn, s2);
            if (spec.fn == Fn::Var) {
                // Holds n - 1 despite its name; the divisor is n*(n-1) for Var and n*n for Varp.
                SetDecimalFromCount(&one, n - 1);
                shDecimalMul(&den, dn, one);
            } else {
                shDecimalMul(&den, dn, dn);
            }
            shDecimalDiv(&out->decimal, num, den);
            return;
        }
        }
    }
    double s = 0, q = 0;
    WalkRows(ctx, node, Val::Number, first, end, false, [&](Value& v) {
        ++n;
        s += v.number;
        q += v.number * v.number;
        return true;
    });
    double dn = double(n);
    switch (spec.fn) {
    case Fn::Sum: out->null = false; out->number = s; return;
    case Fn::Avg:
        if (n == 0) return;
        out->null = false;
        out->number = s / dn;
        return;
    default: break;
    }
    if (n == 0) return;
    out->null = false;
    // As in the decimal branch, a single value gives 0 and keeps n - 1 out of the divisor.
    if (n == 1) {
        out->number = 0;
        return;
    }
    switch (spec.fn) {
    case Fn::Stdev: {
        double v = (dn * q - s * s) / dn / (dn - 1);
        // With nearly equal values, rounding can push the difference slightly below zero; the test
        // turns that into 0 where sqrt would give NaN.
        out->number = v > 0 ? std::sqrt(v) : 0;
        return;
    }
    case Fn::Stdevp: {
        // Equals (n*q - s*s) / (n*n), applied as two factors of 1/n. For 2, 4, 6 that is 24 / 9,
        // with a root of about 1.63.
        double v = (1 / dn) * ((1 / dn) * (q * dn - s * s));
        out->number = v > 0 ? std::sqrt(v) : 0;
        return;
    }
    case Fn::Var: out->number = (q * dn - s * s) / (dn * (dn - 1)); return;
    default: out->number = (q * dn - s * s) / (dn * dn); return;  // Varp
    }
}

// First, Last, Max and Min: the first value kept on a tie.
void Extreme(EvalContext& ctx, const ExprAggregate* node, Spec spec, int32_t first, int32_t end, Value* out) {
    // Last walks from the end, and both First and Last stop at the first value visited. Nulls are
    // not visited, so for the rows null, 7, 9, null First gives 7 and Last gives 9.
    bool backwards = spec.fn == Fn::Last;
    bool once = spec.fn == Fn::First || spec.fn == Fn::Last;
    WalkRows(ctx, node, spec.value, first, end, backwards, [&](Value& v) {
        int c = out->null ? 0 : CompareValues(spec.value, v, *out);
        if (out->null || (spec.fn == Fn::Max && c > 0) || (spec.fn == Fn::Min && c < 0)) {
            // The value being replaced gives up its string before the new one is copied in.
            // Clearing v.string then keeps WalkRows from releasing the reference that out now
            // holds.
            Release(ctx, out);
            *out = v;
            v.string = nullptr;  // taken
        }
        return !once;
    });
}

// A sorted value set: one entry per row of the range (deleted rows and rows
// the distinct test rejects hold null), ascending with nulls first.
struct SortedEntry {
    // Kept through the sort so that LargeSmall can go back to the row and evaluate another
    // expression there.
    int32_t row;
    Value value;
};

class SortedValueSet {
public:
    // Sorts by expr, which is the argument for Median and Mode and the ranking expression for
    // LargeSmall. Without rows in range the set stays empty, and callers test Empty before using
    // At.
    SortedValueSet(EvalContext& ctx, const ExprAggregate* node, const ExprNode* expr, Val type, int32_t first,
                   int32_t end)
        : ctx_(ctx) {
        LXDataBuffer* b = PrimaryOf(ctx);
        if (b == nullptr || b->rowCount == 0) return;
        end = std::min(end, b->rowCount);
        first = std::max(first, 0);
        if (end <= first) return;
        DistinctSet distinct(node, ctx, end - first);
        // New entries are null, so rows skipped below keep their place as nulls. The size
        // therefore equals the row count of the range, which the position arithmetic in LargeSmall
        // relies on.
        entries_.resize(size_t(end - first));
        for (int32_t r = first; r < end; ++r) {
            SortedEntry& e = entries_[size_t(r - first)];
            e.row = r;
            ctx.row = r;
            // A deleted row is dismissed before the distinct test, so it can't claim a key that a
            // remaining row needs.
            if (RowDeleted(b, r) || !distinct.Accepts()) continue;
            Evaluate(expr, type, ctx, &e.value);
        }
        // A stable sort leaves equal values in row order, which makes the row picked on a tie
        // predictable.
        std::stable_sort(entries_.begin(), entries_.end(), [type](const SortedEntry& a, const SortedEntry& b2) {
            return CompareValues(type, a.value, b2.value) < 0;
        });
        // When each entry is null the index stays 0, and the entry found there is itself null;
        // Mode tests for that.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].value.null) {
                firstNonNull_ = i;
                break;
            }
    }
    ~SortedValueSet() {
        // The set releases its strings when the worker returns, so a result that outlives it must
        // hold its own reference, as TakeValue arranges.
        for (SortedEntry& e : entries_) Release(ctx_, &e.value);
    }
    SortedValueSet(const SortedValueSet&) = delete;
    SortedValueSet& operator=(const SortedValueSet&) = delete;

    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }
    size_t FirstNonNull() const { return firstNonNull_; }
    SortedEntry& At(size_t i) { return entries_[i]; }

private:
    EvalContext& ctx_;
    std::vector<SortedEntry> entries_;
    size_t firstNonNull_ = 0;
};

// Adds a reference for the copy, leaving the set's own to its destructor. Whatever out held is
// overwritten without a release.
void TakeValue(Value* out, Value& from) {
    *out = from;
    if (from.string != nullptr) from.string->count++;
}

void Median(EvalContext& ctx, const ExprAggregate* node, Spec spec, int32_t first, int32_t end, Value* out) {
    SortedValueSet set(ctx, node, node->argument, spec.value, first, end);
    if (set.Empty()) return;
    // Nulls sort first, so the values occupy k up to the end and m is how many there are. For
    // null, 3, 5, 8, 10 that gives k = 1 and m = 4, hence i = 3, and the median is (5 + 8) / 2 =
    // 6.5.
    size_t k = set.FirstNonNull();
    size_t m = set.Size() - k;
    if (m <= 1) {
        TakeValue(out, set.At(k).value);
        return;
    }
    size_t i = k + m / 2;
    // With an odd count i is the exact middle: k = 1 and m = 3 give i = 2, between entries 1 and
    // 3.
    if (m % 2 == 1) {
        TakeValue(out, set.At(i).value);
        return;
    }
    const Value& a = set.At(i - 1).value;
    const Value& b = set.At(i).value;
    out->null = false;
    if (spec.value == Val::Decimal) {
        shDecimal sum{}, two{};
        shDecimalAdd(&sum, a.decimal, b.decimal);
        SetDecimalFromCount(&two, 2);
        shDecimalDiv(&out->decimal, sum, two);
    } else {
        out->number = (a.number + b.number) / 2;
    }
}

// Equal values are neighbours after the sort, so the mode is the longest run. Each pass measures
// the run that starts at i and then jumps to the start of the next.
void Mode(EvalContext& ctx, const ExprAggregate* node, Spec spec, int32_t first, int32_t end, Value* out) {
    SortedValueSet set(ctx, node, node->argument, spec.value, first, end);
    if (set.Empty()) return;
    size_t k = set.FirstNonNull();
    if (set.At(k).value.null) return;
    size_t best = k, bestLength = 0;
    size_t i = k;
    while (i < set.Size()) {
        size_t j = i + 1;
        while (j < set.Size() && CompareValues(spec.value, set.At(i).value, set.At(j).value) == 0) ++j;
        // The strict comparison keeps the earlier run on a tie, which is the lower value: 1, 2, 2,
        // 3, 3 gives 2.
        if (j - i > bestLength) {
            bestLength = j - i;
            best = i;
        }
        i = j;
    }
    // If no value occurs twice there is no mode, and the result stays null, as for 4, 5, 6.
    if (bestLength > 1) TakeValue(out, set.At(best).value);
}

// Ranks the rows by one expression and answers with another, evaluated on the row that holds the
// wanted rank.
void LargeSmall(EvalContext& ctx, const ExprAggregate* node, Spec spec, int32_t first, int32_t end, Value* out) {
    LXDataBuffer* b = PrimaryOf(ctx);
    if (b == nullptr || b->rowCount == 0 || node->ranking == nullptr || node->count == nullptr) return;
    // The same limits as in SortedValueSet, needed here beforehand because first selects the row
    // for the count expression and n must match the size of the set.
    end = std::min(end, b->rowCount);
    first = std::max(first, 0);
    if (end <= first) return;
    // The rank is evaluated once, on the first row of the range, even if the expression depends on
    // the row.
    ctx.row = first;
    double count = EvalExprDouble(node->count, ctx);
    if (IsNullNumber(count) || std::isnan(count)) return;
    // A rank of 2.7 counts as 2, and 0.5 becomes 0, which gives null. The comparison is made in
    // double, so a huge rank is turned away before it is converted to an integer.
    double c = std::trunc(count);
    int64_t n = end - first;
    if (c <= 0 || c > double(n)) return;
    ExprType rankType = ExprResultType(node->ranking);
    // The ranking is compared by its own type; spec.value describes the argument, which may
    // differ.
    SortedValueSet set(ctx, node, node->ranking, ValOfType(rankType), first, end);
    if (set.Empty()) return;
    // Large counts back from the end, Small forward from the first non-null. For null, 10, 20, 30,
    // Large 1 is position 3 (30) and Small 1 is position 1 (10). Small 4 would be position 4, past
    // the end, so the result is null.
    int64_t position = spec.fn == Fn::Large ? n - int64_t(c) : int64_t(set.FirstNonNull()) + int64_t(c) - 1;
    if (position < 0 || position >= n) return;
    ctx.row = set.At(size_t(position)).row;
    Evaluate(node->argument, spec.value, ctx, out);
}

CumulativeValues* NewCumulative(LXInstance* instance, int32_t first, int32_t end, size_t width) {
    size_t n = size_t(std::max(end - first, 0));
    // Header and totals share one allocation, so a single shPoolFree releases both. Ten rows of
    // doubles take 80 bytes after the header.
    auto* block = static_cast<CumulativeValues*>(shPoolAllocZero(instance->pool, sizeof(CumulativeValues) + n * width));
    if (block == nullptr) return nullptr;
    block->firstRow = first;
    block->endRow = end;
    // This first reference belongs to the slot that receives the block.
    block->references = 1;
    block->totals = n > 0 ? static_cast<void*>(block + 1) : nullptr;
    return block;
}

// Keeps a running total per row of the range and writes the block into the slot itself, without
// going through Store.
void CumulativeSum(EvalContext& ctx, const ExprAggregate* node, Spec spec, int32_t first, int32_t end,
                   AggregateSlot* slot) {
    LXInstance* instance = ctx.instance;
    LXDataBuffer* b = PrimaryOf(ctx);
    if (instance == nullptr) return;
    // Without a buffer the range becomes empty, so the loop below never touches b.
    int32_t last = b != nullptr ? std::min(end, b->rowCount) : first;
    first = std::max(first, 0);
    if (last < first) last = first;
    bool decimal = spec.value == Val::Decimal;
    size_t width = decimal ? sizeof(shDecimal) : sizeof(double);
    // A block the slot already holds is refilled in place when it covers exactly the same rows;
    // otherwise a new one replaces it.
    CumulativeValues* block = slot->filled && slot->kind == aggResultCumulative ? slot->cumulative : nullptr;
    if (block == nullptr || block->firstRow != first || block->endRow != last) {
        CumulativeValues* made = NewCumulative(instance, first, last, width);
        // The new block is made before the old one is given up, so a failed allocation leaves the
        // slot as it was.
        if (made == nullptr) return;
        // Other holders may still refer to the old block; it is freed when the last reference
        // goes.
        if (block != nullptr && --block->references <= 0) shPoolFree(instance->pool, block);
        block = made;
        slot->kind = aggResultCumulative;
        slot->filled = 1;
        slot->cumulative = block;
    }
    double total = 0;
    shDecimal dtotal{};
    shDecimalSetZero(&dtotal);
    DistinctSet distinct(node, ctx, last - first);
    for (int32_t r = first; r < last; ++r) {
        if (!RowDeleted(b, r)) {
            ctx.row = r;
            if (distinct.Accepts()) {
                // Cumulative sums run over numbers or decimals, so there is no string to release
                // here.
                Value v;
                Evaluate(node->argument, spec.value, ctx, &v);
                if (!v.null) {
                    if (decimal) shDecimalAdd(&dtotal, dtotal, v.decimal);
                    else total += v.number;
                }
            }
        }
        // Written for each row, including those that add nothing: the values 5, null, a deleted 7
        // and 3 give totals of 5, 5, 5, 8.
        char* at = static_cast<char*>(block->totals) + size_t(r - first) * width;
        if (decimal) std::memcpy(at, &dtotal, sizeof dtotal);
        else std::memcpy(at, &total, sizeof total);
    }
}

// Stores a finished value in its slot (strings: the reference moves in).
void Store(const EvalContext& ctx, AggregateSlot* slot, AggregateResultKind kind, Value* v) {
    // The old kind tells which member of the slot is in use, so the old string or block must be
    // released before kind is overwritten below.
    if (slot->filled && slot->kind == aggResultString && slot->string != nullptr)
        ReleaseEvalString(ctx, slot->string);
    if (slot->filled && slot->kind == aggResultCumulative && slot->cumulative != nullptr &&
        --slot->cumulative->references <= 0 && ctx.instance != nullptr)
        shPoolFree(ctx.instance->pool, slot->cumulative);
    slot->kind = kind;
    slot->filled = 1;
    switch (kind) {
    // The slot has no null flag for its value; each kind stores its own null marker instead.
    case aggResultNumber: slot->number = v->null ? kExprNullNumber : v->number; break;
    case aggResultString:
        slot->string = v->null ? nullptr : v->string;
        if (v->null) Release(ctx, v);
        // The slot owns the reference from here on, and the Release that follows in ComputeOne
        // finds nothing left to do.
        v->string = nullptr;
        break;
    case aggResultDateTime:
        if (v->null) shDateTimeSetNull(&slot->dateTime);
        else slot->dateTime = v->dateTime;
        break;
    case aggResultDecimal:
        if (v->null) shDecimalSetNull(&slot->decimal);
        else slot->decimal = v->decimal;
        break;
    default: break;
    }
}

// Finds the worker for the opcode, lets it fill a local value and moves that into the slot. The
// row in ctx is changed on the way and not restored.
void ComputeOne(EvalContext& ctx, const ExprAggregate* node, AggregateSlot* slot, int32_t first, int32_t end) {
    Spec spec = SpecOf(node->opcode);
    AggregateResultKind kind = AggregateResultKindOf(node->opcode);
    // Both tables must know the opcode; otherwise the slot keeps its earlier content.
    if (spec.fn == Fn::None || kind == aggResultNone) return;
    if (spec.fn == Fn::CumSum) {
        CumulativeSum(ctx, node, spec, first, end, slot);
        return;
    }
    Value v;
    switch (spec.fn) {
    case Fn::Sum: case Fn::Avg: case Fn::Count: case Fn::Stdev: case Fn::Stdevp: case Fn::Var: case Fn::Varp:
        Moments(ctx, node, spec, first, end, &v);
        break;
    case Fn::First: case Fn::Last: case Fn::Max: case Fn::Min: Extreme(ctx, node, spec, first, end, &v); break;
    case Fn::Median: Median(ctx, node, spec, first, end, &v); break;
    case Fn::Mode: Mode(ctx, node, spec, first, end, &v); break;
    case Fn::Large: case Fn::Small: LargeSmall(ctx, node, spec, first, end, &v); break;
    default: return;
    }
    // Runs even when the worker returned early, so a stale result is replaced by null.
    Store(ctx, slot, kind, &v);
    Release(ctx, &v);
}

}  // namespace

// The kind in which a result is stored, which need not be the type walked: counting strings or
// dates yields a number, and date and time results share one kind.
AggregateResultKind AggregateResultKindOf(int opcode) {
    switch (opcode) {
    case opSum: case opAvg: case opCount: case opCountString: case opCountDate: case opCountTime: case opFirst:
    case opLast: case opMax: case opMin: case opStdev: case opStdevp: case opVar: case opVarp: case opLarge:
    case opSmall: case opMedian: case opMode:
        return aggResultNumber;
    case opFirstString: case opLastString: case opMaxString: case opMinString: case opLargeString: case opSmallString:
        return aggResultString;
    case opFirstDate: case opFirstTime: case opLastDate: case opLastTime: case opMaxDate: case opMaxTime:
    case opMinDate: case opMinTime: case opLargeDate: case opLargeTime: case opSmallDate: case opSmallTime:
        return aggResultDateTime;
    case opSumDecimal: case opAvgDecimal: case opVarDecimal: case opVarpDecimal: case opModeDecimal:
    case opMedianDecimal: case opMaxDecimal: case opMinDecimal: case opLargeDecimal: case opLastDecimal:
    case opSmallDecimal: case opCountDecimal: case opFirstDecimal:
        return aggResultDecimal;
    case opCumulativeSum: case opCumulativeSumDecimal: return aggResultCumulative;
    }
    return aggResultNone;
}

int ComputeAggregateList(EvalContext& ctx, AggregateList* list, AggregateValues* values, int32_t first,
                         int32_t end, bool useFlags) {
    if (list == nullptr) return 0;
    // Without slots nothing is computed and the caller just learns the length of the list.
    if (values == nullptr) return list->count;
    ExprNode** nodes = AggregateListNodes(list);
    AggregateSlot* slots = AggregateValueSlots(values);
    // Nodes and slots are paired by index, so the shorter of the two bounds the loop.
    uint16_t n = std::min(list->count, values->count);
    for (uint16_t i = 0; i < n; ++i) {
        ExprNode* node = nodes[i];
        if (node == nullptr) continue;
        if (useFlags) {
            // With useFlags, a request to compute again is cleared and turned into the computed
            // mark, while a node that carries just that mark is skipped. A node with neither flag
            // is computed and stays unmarked, so the next call computes it again.
            if (node->flags & exprFlagComputeAgain) {
                node->flags = uint8_t((node->flags & ~exprFlagComputeAgain) | exprFlagComputed);
            } else if (node->flags & exprFlagComputed) {
                continue;
            }
        }
        ComputeOne(ctx, static_cast<const ExprAggregate*>(node), &slots[i], first, end);
    }
    // The length of the list, not the number of aggregates computed in this call.
    return list->count;
}

// firstIndex and endIndex select aggregates in the list, first and end select rows; both ranges
// exclude their end. Computed flags are not consulted here.
void ComputeObjectAggregates(LXInstance* instance, int firstIndex, int endIndex, int32_t first, int32_t end) {
    if (instance == nullptr || instance->objectAggregates == nullptr) return;
    AggregateList* list = instance->objectAggregates;
    // The slots are looked up after this call, since resizing may return a different block.
    instance->objectValues = ResizeAggregateValues(instance, instance->objectValues, list);
    if (instance->objectValues == nullptr) return;
    EvalContext ctx{instance, instance->tableData, 0};
    ExprNode** nodes = AggregateListNodes(list);
    AggregateSlot* slots = AggregateValueSlots(instance->objectValues);
    // Limits the index range to the list, so an endIndex beyond its length means up to the last
    // aggregate.
    int last = std::min<int>(endIndex, list->count);
    for (int i = std::max(firstIndex, 0); i < last; ++i)
        if (nodes[i] != nullptr) ComputeOne(ctx, static_cast<const ExprAggregate*>(nodes[i]), &slots[i], first, end);
}
