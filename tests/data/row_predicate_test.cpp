// The compiled filter gives, row for row, what the expression evaluator gives
// for the same filter: numbers of every stored type against constants on
// either side, texts with trailing blanks, nulls, and/or/not around parts
// the evaluator keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/filter_text.h"
#include "data/row_predicate.h"
#include "data/runtime.h"
#include "data_fixture.h"
#include "expression/eval.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/text16.h"

namespace {

// Makes a value in the storage form of the given type from one double, so a single number series
// can fill columns of different types. A type without a case gives null, which the caller would
// store as a null item.
void* Value(LXInstance* report, int type, double v) {
    switch (type) {
    case itemLong: return NewLong(report, int32_t(v));
    case itemNumber: return NewDouble(report, v);
    case itemReal: {
        auto* p = static_cast<float*>(NewItemValue(report, 4));
        *p = float(v);
        return p;
    }
    case itemULong: {
        auto* p = static_cast<uint32_t*>(NewItemValue(report, 4));
        *p = uint32_t(v < 0 ? -v : v);
        return p;
    }
    case itemDecimal: {
        auto* p = static_cast<shDecimal*>(NewItemValue(report, sizeof(shDecimal)));
        shDecimalFromDouble(p, v);
        return p;
    }
    case itemDate: {
        shDateTime d{};
        // The remainders keep every date valid for a v of 0 or more, as no day exceeds 28. Row 39
        // gives year 2024, month 4, day 12.
        shDateTimeFromYMD(&d, 2020 + int(v) % 5, 1 + int(v) % 12, 1 + int(v) % 28);
        return CopyItemValue(report, itemDate, &d);
    }
    default: return nullptr;
    }
}

TEST(RowPredicate, GivesWhatTheEvaluatorGivesForEveryRow) {
    const char16_t* texts[] = {u"abc", u"abc  ", u"ABC", u"b", u"", u"zeta", u"Abd"};
    // The numbers after # follow the column order given to MakeReport below: long, number,
    // decimal, real, unsigned long, string, date.
    const char16_t* filters[] = {
        u"#1 > 10", u"10 < #1", u"#1 = 3", u"#1 <> 3", u"#2 >= 2.5", u"#2 <= -2.5", u"-3 > #2",
        u"#3 > 1.25", u"#4 < 2", u"#5 >= 4", u"#6 = 'abc'", u"#6 < 'b'", u"'b' <= #6", u"#6 > ''",
        u"#6 <> 'abc '", u"not (#1 > 10)", u"#1 > 2 and #6 < 'b'", u"#1 > 20 or #2 < 0",
        u"not (#1 > 2 or #2 > 1) and #6 <> 'zeta'", u"isnull(#6) or #1 = 7", u"#1 + 1 > 5 and #2 > 0",
        u"#7 > date('2022-01-01')", u"#1 > 5 and (isnull(#2) or #3 < 0)"};
    for (int16_t mode : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(mode == 0 ? "memory" : "disk");
        LXInstance* report = MakeReport(
            {{itemLong}, {itemNumber}, {itemDecimal}, {itemReal}, {itemULong}, {itemString}, {itemDate}}, mode);
        ASSERT_EQ(1, RunWindowlessSetup(report));
        LXDataBuffer* b = Table(report)->primaryBuffer;
        // Must list the types of columns 1 to 5 in the same order as the report, since Value picks
        // the storage form from it.
        const int columns[] = {itemLong, itemNumber, itemDecimal, itemReal, itemULong};
        for (int32_t r = 0; r < 40; ++r) {
            // Runs from -5 to 7.5 with quarter steps, so the filters meet both signs and
            // fractions. Row 8 gives 3 + 0.5 = 3.5, which column 2 stores doubled as 7.
            double v = (r % 13) - 5 + (r % 3) * 0.25;
            for (int c = 0; c < 5; ++c) {
                // Every column null in some rows, not all at once.
                void* value = (r + c) % 7 == 0 ? nullptr : Value(report, columns[c], c == 0 ? r % 25 : v * (c + 1));
                ASSERT_EQ(1, b->PutItem(r, c + 1, value));
            }
            // Nulls repeat every 9 rows and texts every 7, so they drift apart: row 4 is null in
            // place of the empty text, while row 11 does hold the empty text.
            ASSERT_EQ(1, b->PutItem(r, 6, r % 9 == 4 ? nullptr : NewText(report, texts[r % 7])));
            ASSERT_EQ(1, b->PutItem(r, 7, r % 11 == 2 ? nullptr : Value(report, itemDate, r)));
        }
        for (const char16_t* filter : filters) {
            SCOPED_TRACE(text16::ToUtf8(filter));
            ASSERT_EQ(1, SetFilterText(report, filter));
            TableData* table = Table(report);
            // Built after the filter text is set, because it takes the expression that the call
            // left in the table.
            RowPredicate predicate(report, table, table->filterExpression);
            std::vector<int32_t> rows;
            // Takes rows 39, 37 down to 1, then 38 down to 0, so every row is covered but never in
            // ascending order.
            for (int32_t r = b->rowCount - 1; r >= 0; r -= 2) rows.push_back(r);  // any order, any subset
            for (int32_t r = b->rowCount - 2; r >= 0; r -= 2) rows.push_back(r);
            std::vector<int16_t> results(rows.size());
            predicate.Evaluate(rows.data(), int32_t(rows.size()), results.data());
            // Results follow the position in the list, not the row number: the first one belongs
            // to row 39.
            for (size_t i = 0; i < rows.size(); ++i) {
                EvalContext ctx{report, table, rows[i]};
                EXPECT_EQ(EvalExprBool(table->filterExpression, ctx), results[i]) << "row " << rows[i];
            }
        }
        // Plain comparisons and their combinations read the rows themselves.
        for (const char16_t* filter : {u"#1 > 10", u"not (#1 > 2 or #2 > 1) and #6 <> 'zeta'", u"'b' <= #6"}) {
            ASSERT_EQ(1, SetFilterText(report, filter));
            // In disk mode the same filters must answer false here, although the loop above still
            // demands equal results for them.
            EXPECT_EQ(RowPredicate(report, Table(report), Table(report)->filterExpression).FullyCompiled(), mode == 0)
                << text16::ToUtf8(filter);
        }
        DestroyRuntime(report);
    }
}

}  // namespace
