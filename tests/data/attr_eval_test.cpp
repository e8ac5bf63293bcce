// Attribute evaluation over a retrieved report: per-row values, the cache
// and its invalidation, constants for null values, unit conversion, display
// text, compute objects formatted with their display formats, and row
// comparison by a key.
#include <string>

#include "report_fixture.h"

#include "data/buffer.h"
#include "data/eval_source.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "expression/eval_items.h"
#include "expression/expr_node.h"
#include "core/units.h"
#include "objects/compute.h"
#include "platform/shr/pool.h"

namespace {

// Gives the tests a running report whose detail band holds four compute objects, and two helpers
// that return a value as UTF-8. The expected numbers rest on the fixture's four rows: amount is
// 12.5, null, -4 and 100, and name is Anna, null, Cy and Bo.
class AttrEvalTest : public ReportTest {
protected:
    // The four objects differ in what the format step must handle: total has a number format,
    // label a string mask, and pg and pgc have no format at all.
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"lorvantine(units=0 processing=0)\ndetail(height=24)\n",
             u"compute(name=total band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\" format=\"#,##0.00\""
             u" expression=\"amount * 2\")\n"
             u"compute(name=pg band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"page()\")\n"
             u"compute(name=pgc band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"pagecount()\")\n"
             u"compute(name=label band=detail x=\"0\" y=\"0\" height=\"16\" width=\"40\" format=\"(@@@)\""
             u" expression=\"name\")\n");
    }

    // Walks the detail band's object list for an exact, case-sensitive name. Objects without a
    // name are skipped before the string view is built, because building one from null is
    // undefined. A miss records a failure but lets the test go on, so the caller gets null.
    GobDefinition* Compute(const char16_t* name) {
        for (GobDefinition* g = report->detailBand->firstGob; g != nullptr; g = g->next)
            if (g->name != nullptr && std::u16string_view(g->name) == name) return g;
        ADD_FAILURE() << "no object " << text16::ToUtf8(name);
        return nullptr;
    }

    std::string Formatted(const char16_t* name, int32_t row) {
        table->currentRow = row;
        char16_t* text = FormatComputeValue(report, Compute(name), nullptr);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "<none>";
        if (text != nullptr) shPoolFree(report->pool, text);
        return out;
    }

    // Same steps as Formatted, but for a compiled holder instead of an object of the band.
    std::string AsText(AttrExpr* holder, int32_t row) {
        table->currentRow = row;
        char16_t* text = EvalExprAsText(report, holder);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "<none>";
        if (text != nullptr) shPoolFree(report->pool, text);
        return out;
    }
};

TEST_F(AttrEvalTest, ALongConstantIsConvertedOnceAndThenReadFromTheCache) {
    AttrExpr* holder = Compile(u"100", opHolderLong);
    ASSERT_NE(holder, nullptr);
    // Asks for a horizontal unit conversion, so the value read is in pixels while longConstant
    // stays in report units.
    holder->unitKind = exprUnitX;
    ASSERT_EQ(holder->reevaluate, 1);
    int32_t pixels = UnitsToPixelsX(report, 100);
    // If the conversion left 100 unchanged, the checks below could not tell a converted value from
    // a raw one.
    ASSERT_NE(pixels, 100);  // report units differ from pixels
    EXPECT_EQ(EvalAttrLong(report, holder), pixels);
    // A constant needs one evaluation only, so the first read clears the flag it found set.
    EXPECT_EQ(holder->reevaluate, 0);
    // The cached read does not evaluate again: a changed constant is not
    // seen until the holder is flagged.
    holder->longConstant = 400;
    EXPECT_EQ(CachedAttrLong(report, holder), pixels);
    // Setting the flag by hand is what makes the cached read evaluate again and pick up 400.
    holder->reevaluate = 1;
    EXPECT_EQ(CachedAttrLong(report, holder), UnitsToPixelsX(report, 400));
    EXPECT_EQ(GetAttrDesignPixels(report, holder), UnitsToPixelsX(report, 400));
    // A null holder reads as 0 in both functions.
    EXPECT_EQ(EvalAttrLong(report, nullptr), 0);
    EXPECT_EQ(GetAttrDesignPixels(report, nullptr), 0);
}

TEST_F(AttrEvalTest, ExpressionsEvaluatePerRowAndFallBackToTheConstantForNull) {
    // The text before the tab is the constant, the text after it the expression. The constant 7 is
    // used where the expression gives null.
    AttrExpr* holder = Compile(u"7\tamount * 2", opHolderLong);
    ASSERT_NE(holder, nullptr);
    AttrExpr* number = Compile(u"amount / 4", opHolderNumber);
    ASSERT_NE(number, nullptr);
    // This holder's text has no constant part, so the fallback is set directly.
    number->numberConstant = 2.5;
    // Worked from amount: row 0 gives 12.5 * 2 = 25 and 12.5 / 4 = 3.125, row 2 gives -4 * 2 = -8
    // and -4 / 4 = -1. Row 1 has no amount and shows the constants 7 and 2.5.
    struct {
        int32_t row;
        int32_t longValue;
        double number;
    } cases[] = {
        {0, 25, 3.125},
        {1, 7, 2.5},  // null amount: the constants
        {2, -8, -1.0},
        {3, 200, 25.0},
    };
    for (const auto& c : cases) {
        // Moving currentRow is the only thing that tells the evaluation which row is meant; the
        // holders are reused unchanged across rows.
        table->currentRow = c.row;
        EXPECT_EQ(EvalAttrLong(report, holder), c.longValue) << c.row;
        // An expression keeps its flag: the cached read evaluates for the row.
        EXPECT_EQ(holder->reevaluate, 1);
        // With the flag still set, this read follows the row; a value kept from the row before
        // would fail here.
        EXPECT_EQ(CachedAttrLong(report, holder), c.longValue) << c.row;
        EXPECT_DOUBLE_EQ(EvalAttrDouble(report, number), c.number) << c.row;
    }
}

TEST_F(AttrEvalTest, StringsDatesAndFormatsAreHeldByTheHolder) {
    // The result stays with the holder, so the test frees nothing. It copies each text before it
    // evaluates the next row.
    AttrExpr* text = Compile(u"'x' + name", opHolderString);
    ASSERT_NE(text, nullptr);
    table->currentRow = 0;
    const char16_t* first = EvalAttrString(report, text);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::u16string(first), u"xAnna");
    table->currentRow = 2;
    EXPECT_EQ(std::u16string(EvalAttrString(report, text)), u"xCy");
    table->currentRow = 1;  // null name: no constant, no text
    // A null operand makes the whole concatenation null: the result is no text, not "x".
    EXPECT_EQ(EvalAttrString(report, text), nullptr);
    EXPECT_EQ(EvalAttrString(report, nullptr), nullptr);

    AttrExpr* day = Compile(u"day", opHolderAny);
    ASSERT_NE(day, nullptr);
    // The fallback date is the 2nd of a month and the date in row 0 is the 29th, so the day number
    // alone shows which of them was returned.
    shParseDateTime(&day->dateConstant, u"1970-01-02", shDateKindDate);
    table->currentRow = 0;
    EXPECT_EQ(EvalAttrDateTime(report, day).day, 29);
    table->currentRow = 1;
    EXPECT_EQ(EvalAttrDateTime(report, day).day, 2);  // the constant
    // Without a holder the result is the null date, recognised by its year.
    EXPECT_EQ(EvalAttrDateTime(report, nullptr).year, shDateNullYear);

    // flagged says whether the holder must be evaluated again on the next read. A plain format is
    // settled after one evaluation, while the bracketed name stays flagged in either letter case.
    struct {
        const char16_t* text;
        bool flagged;
        bool isDefault;
    } formats[] = {
        {u"#,##0.00", false, false},
        {u"[currency]", true, false},
        {u"[CURRENCY]", true, false},
        {u"\"unclosed", false, true},  // does not compile: the default number format
    };
    for (const auto& f : formats) {
        AttrExpr* format = Compile(f.text, opHolderFormat);
        ASSERT_NE(format, nullptr);
        // The type is set before the evaluation; with this one, a text that does not compile falls
        // back to the report's numberFormat.
        format->dataType = 2;
        const char16_t* compiled = EvalAttrFormat(report, format);
        ASSERT_NE(compiled, nullptr) << text16::ToUtf8(f.text);
        EXPECT_EQ(format->reevaluate != 0, f.flagged) << text16::ToUtf8(f.text);
        // Compares two truth values, so it also checks that formats that do compile are not
        // replaced by the default.
        EXPECT_EQ(std::u16string(compiled) == std::u16string(report->numberFormat), f.isDefault)
            << text16::ToUtf8(f.text);
    }
}

TEST_F(AttrEvalTest, ValuesAsDisplayText) {
    // A comparison with a null amount shows "false", while the null amount itself shows an empty
    // text.
    struct {
        const char16_t* text;
        int32_t row;
        const char* expected;
    } cases[] = {
        {u"id > 1", 0, "false"},
        {u"id > 1", 2, "true"},
        {u"amount > 1", 1, "false"},
        {u"amount", 0, "12.5"},
        {u"amount", 1, ""},  // null with the default format "[GENERAL]"
        {u"name", 0, "Anna"},
        {u"name", 1, ""},
        {u"price", 0, "1234.5"},
        {u"day", 0, "2/29/2024"},
        {u"day", 1, ""},
        {u"id", 99, "4"},  // past the rows: the last row
    };
    for (const auto& c : cases) {
        AttrExpr* holder = Compile(c.text);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(AsText(holder, c.row), c.expected) << text16::ToUtf8(c.text) << " row " << c.row;
    }
}

TEST_F(AttrEvalTest, ATimeWithAFractionShowsItsTrimmedDigitsAfterTheSeconds) {
    // Compiled only to get a holder of the datetime kind; its tree is replaced below.
    AttrExpr* holder = Compile(u"datetime(day)", opHolderAny);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->opcode, opHolderDateTime);
    // A literal tree with a fraction of a second.
    auto* literal = static_cast<ExprDateTimeLiteral*>(
        NewExprNode(report->pool, nullptr, ExprNodeBytes(opDateTimeLiteral), opDateTimeLiteral));
    ASSERT_NE(literal, nullptr);
    shParseDateTime(&literal->value, u"2024-01-02 10:05:30", shDateKindDateTime);
    // The fraction counts millionths of a second: 250000 is .250000, shown as .25 once the
    // trailing zeros are trimmed.
    literal->value.fraction = 250000;
    holder->tree = literal;
    std::string text = AsText(holder, 0);
    // Looks for the time part only, so the form of the date around it is left open.
    EXPECT_NE(text.find("10:05:30.25 AM"), std::string::npos) << text;
}

TEST_F(AttrEvalTest, ComputeObjectsAreFormattedWithTheirDisplayFormat) {
    EXPECT_EQ(Formatted(u"total", 0), "25.00");
    EXPECT_EQ(Formatted(u"total", 3), "200.00");
    EXPECT_EQ(Formatted(u"total", 1), "");
    // The mask takes one character for each @, so the fourth letter of "Anna" is dropped.
    EXPECT_EQ(Formatted(u"label", 0), "(Ann)");
    EXPECT_EQ(Formatted(u"pg", 0), "1");
    // Rendering XSL-FO: page numbers become the marks the writer writes as
    // its elements (U+FDD0 and U+FDD1).
    report->SetFlag4(lxFlag4XslFoOutput, true);
    EXPECT_EQ(Formatted(u"pg", 0), "\xEF\xB7\x90");
    EXPECT_EQ(Formatted(u"pgc", 0), "\xEF\xB7\x91");
    // The output flag changes page functions only; an ordinary expression still goes through its
    // format.
    EXPECT_EQ(Formatted(u"total", 0), "25.00");
    report->SetFlag4(lxFlag4XslFoOutput, false);
    EXPECT_EQ(FormatComputeValue(report, nullptr, nullptr), nullptr);
}

// Counts the recomputations that a key evaluation asks for.
class CountingSource final : public EvalItemSource {
public:
    // Reads, releases and aggregate lookups pass straight to the normal data source, so a key
    // evaluates over the real rows.
    bool ReadItem(const EvalContext& ctx, int32_t row, int column, bool original, EvalItem* item) override {
        return DataEvalSource()->ReadItem(ctx, row, column, original, item);
    }
    void ReleaseItem(const EvalContext& ctx, EvalItem* item) override { DataEvalSource()->ReleaseItem(ctx, item); }
    const ExprNode* AggregateNode(const EvalContext& ctx, int16_t range, int16_t index) override {
        return DataEvalSource()->AggregateNode(ctx, range, index);
    }
    // Counts the request and does not pass it on, so no aggregate is recomputed while this source
    // is installed.
    void RecalcAggregatesNow(LXInstance*) override { ++recalcs; }
    int recalcs = 0;
};

TEST_F(AttrEvalTest, RowsCompareByExpressionKeys) {
    LXDataBuffer* primary = table->primaryBuffer;
    ItemSlot* rows[4];
    for (int i = 0; i < 4; ++i) rows[i] = primary->rows[i];
    // A result of -1 puts row a first. null is 1 where a null took part; "amount > 0" for rows 2
    // and 0 compares false with true, giving -1.
    struct {
        const char16_t* key;
        int a, b;
        int16_t expected;
        int null;
    } cases[] = {
        {u"id", 0, 2, -1, 0},
        {u"id", 3, 2, 1, 0},
        {u"amount", 1, 0, -1, 1},  // null first
        {u"name", 3, 0, 1, 0},     // "Bo" after "Anna"
        {u"name", 1, 1, 0, 1},     // two nulls are equal
        {u"day", 0, 2, 1, 0},
        {u"price", 2, 3, -1, 0},
        {u"amount > 0", 2, 0, -1, 0},
        // A relative row reference reads beyond the row shown: null for both.
        {u"id[1]", 0, 3, 0, 1},
        {u"id[-1]", 1, 2, 0, 1},
    };
    for (const auto& c : cases) {
        AttrExpr* key = Compile(c.key);
        ASSERT_NE(key, nullptr);
        // Starts at a value that is neither 0 nor 1, so finding 1 proves that the comparison wrote
        // it.
        int null = -7;
        RowCompareRequest request{report, nullptr, key, rows[c.a], rows[c.b], &null, false};
        EXPECT_EQ(CompareRowsByExpr(request), c.expected) << text16::ToUtf8(c.key) << " " << c.a << "/" << c.b;
        if (c.null) {
            EXPECT_EQ(null, 1) << text16::ToUtf8(c.key);
        }
        // The buffer is as it was.
        ASSERT_EQ(primary->rowCount, 4);
        ASSERT_EQ(primary->rows[0], rows[0]);
    }
}

TEST_F(AttrEvalTest, AComparisonDoesNotRecomputePendingAggregatesOverOneRow) {
    AttrExpr* key = Compile(u"amount - sum(amount for all)");
    ASSERT_NE(key, nullptr);
    CountingSource counting;
    // The source is installed globally and lives on this test's stack, so the previous one must be
    // put back before the test ends.
    EvalItemSource* previous = SetEvalItemSource(&counting);
    report->SetFlag2(lxFlag2AggregatesPending, true);
    RowCompareRequest request{report, nullptr, key, table->primaryBuffer->rows[0], table->primaryBuffer->rows[2],
                              nullptr, false};
    CompareRowsByExpr(request);
    SetEvalItemSource(previous);
    // A recomputation during the comparison would total the compared row alone instead of all
    // rows.
    EXPECT_EQ(counting.recalcs, 0);
    EXPECT_TRUE(report->Flag2(lxFlag2AggregatesPending));  // still pending for the next real read
}

TEST_F(AttrEvalTest, RowsCompareByColumnSortKeys) {
    // Builds the nodes by hand: a column reference wrapped in a sort key node. Both come from the
    // report's pool, and the opcode selects how the column's values are compared.
    auto sortKey = [&](int opcode, uint16_t column) {
        auto* ref = static_cast<ExprColumnRef*>(
            NewExprNode(report->pool, nullptr, ExprNodeBytes(opColumnNumber), opColumnNumber));
        ref->column = column;
        auto* key = static_cast<ExprSortKey*>(NewExprNode(report->pool, nullptr, ExprNodeBytes(opcode), opcode));
        key->column = ref;
        return key;
    };
    ItemSlot** rows = table->primaryBuffer->rows;
    // byCode asks for strings to be compared by character code. The last case has different ids
    // but an opcode that is no sort key, so it yields 0.
    struct {
        int opcode;
        uint16_t column;
        int a, b;
        bool byCode;
        int16_t expected;
    } cases[] = {
        {225, 1, 0, 1, false, -1},  // long ids
        {225, 1, 3, 3, false, 0},
        {219, 3, 3, 0, false, 1},   // amounts 100 and 12.5
        {219, 3, 1, 0, false, -1},  // null first
        {220, 2, 3, 2, false, -1},  // "Bo" < "Cy"
        {220, 2, 0, 3, true, -1},   // "Anna" < "Bo" by code
        {222, 4, 0, 2, false, 1},
        {224, 5, 0, 2, false, 1},
        {218, 1, 0, 1, false, 0},  // not a sort key
    };
    for (const auto& c : cases) {
        // The sort key goes in the same member that held a compiled holder in the expression
        // tests.
        RowCompareRequest request{report, nullptr, sortKey(c.opcode, c.column), rows[c.a], rows[c.b], nullptr,
                                  c.byCode};
        EXPECT_EQ(CompareRowsByExpr(request), c.expected) << c.opcode << " " << c.a << "/" << c.b;
    }
}

}  // namespace
