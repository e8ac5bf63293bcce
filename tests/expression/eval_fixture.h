// Evaluation tests: the compile fixture plus a report instance and rows held
// in memory, served to the evaluators through an EvalItemSource. Results
// are written as "type:value" texts so that one table line states the
// result, its type and its null-ness.
#pragma once

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "expr_fixture.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

// One stored value.
struct MemItem {
    // A colType code that tells which of the fields below holds the value; the others keep their
    // zero.
    uint8_t type = 0;  // 0: null
    double number = 0;
    float real = 0;
    int32_t longValue = 0;
    uint32_t ulongValue = 0;
    shDecimal decimal{};
    shDateTime dateTime{};
    std::u16string text;
};

inline MemItem Num(double v) {
    MemItem i;
    i.type = colTypeNumber;
    i.number = v;
    return i;
}
inline MemItem Str(const std::u16string& s) {
    MemItem i;
    i.type = colTypeString;
    i.text = s;
    return i;
}
// Takes text instead of a double so that the digits stay exact and 2.50 keeps its last zero.
inline MemItem Dec(const char16_t* text) {
    MemItem i;
    i.type = colTypeDecimal;
    shDecimalFromText(&i.decimal, text);
    return i;
}
// kind: shDateKindDateTime, shDateKindDate or shDateKindTime.
inline MemItem When(const char16_t* text, int kind) {
    MemItem i;
    i.type = kind == shDateKindDate ? colTypeDate : kind == shDateKindTime ? colTypeTime : colTypeDateTime;
    // Both halves start as null, so a half that the parse does not fill stays null instead of
    // reading as zero.
    shDateTimeSetNull(&i.dateTime);
    shParseDateTime(&i.dateTime, text, kind);
    return i;
}
// A default item has type 0, which ReadItem reports as null.
inline MemItem Null() { return MemItem{}; }

// Answers the evaluators from containers that a test fills directly, and counts calls so that a
// test can check them. It owns the stored items, but the trees and aggregate values are plain
// pointers that have to stay valid while they are registered here.
class MemRows : public EvalItemSource {
public:
    // Indexed by row; the map key is the column number, and a missing key reads as null.
    std::vector<std::map<int, MemItem>> rows;
    // Used only when the original value is asked for. A cell without an entry here gives its
    // current value.
    std::map<std::pair<int, int>, MemItem> originals;  // {row, column}
    std::vector<EvalArgument> arguments;
    std::map<std::u16string, const ExprNode*> named;
    std::map<std::pair<int, int>, const ExprNode*> aggregates;  // {range, index}
    std::map<std::pair<int, int>, const void*> aggregateValues;
    int recalcs = 0;
    bool hasPrintStart = false;
    shDateTime printStart{};
    // Only successful reads count, so the two numbers can be compared to see whether each item
    // read was also released.
    int reads = 0, releases = 0;

    bool ReadItem(const EvalContext&, int32_t row, int column, bool original, EvalItem* item) override {
        // A row outside the table is refused, not treated as an empty row. The evaluators turn
        // this into null, which the null tests check with rows 5 and -1.
        if (row < 0 || size_t(row) >= rows.size()) return false;
        const MemItem* m = nullptr;
        if (original) {
            auto it = originals.find({row, column});
            if (it != originals.end()) m = &it->second;
        }
        if (!m) {
            auto it = rows[size_t(row)].find(column);
            // Static because m still points to it after this block ends.
            static const MemItem none;
            m = it == rows[size_t(row)].end() ? &none : &it->second;
        }
        ++reads;
        *item = EvalItem{};
        item->type = m->type;
        item->isNull = m->type == 0;
        // Every field is copied whatever the type is; the reader picks the one that item->type
        // names.
        item->number = m->number;
        item->real = m->real;
        item->longValue = m->longValue;
        item->ulongValue = m->ulongValue;
        item->decimal = m->decimal;
        item->dateTime = m->dateTime;
        // Points into the stored text without copying it, so the item is valid only until that
        // cell changes.
        item->text = m->text.data();
        item->length = m->text.size();
        return true;
    }
    // Nothing is freed, since the item only borrows from the stored row.
    void ReleaseItem(const EvalContext&, EvalItem*) override { ++releases; }
    bool ReadArgument(const EvalContext&, int index, EvalArgument* argument) override {
        if (index < 0 || size_t(index) >= arguments.size()) return false;
        *argument = arguments[size_t(index)];
        return true;
    }
    // The name must not be null, because the lookup builds a string from it.
    const ExprNode* FindNamedValue(const EvalContext&, const char16_t* name) override {
        auto it = named.find(name);
        return it == named.end() ? nullptr : it->second;
    }
    const ExprNode* AggregateNode(const EvalContext&, int16_t range, int16_t index) override {
        auto it = aggregates.find({range, index});
        return it == aggregates.end() ? nullptr : it->second;
    }
    const void* AggregateValue(const EvalContext&, int16_t range, int16_t index) override {
        auto it = aggregateValues.find({range, index});
        return it == aggregateValues.end() ? nullptr : it->second;
    }
    // Computes nothing: the values are whatever the test put into aggregateValues. Clearing the
    // flag marks the request as done.
    void RecalcAggregatesNow(LXInstance* instance) override {
        ++recalcs;
        instance->SetFlag2(lxFlag2AggregatesPending, false);
    }
    // Leaves *value untouched when no start time is recorded, so the caller has to look at the
    // result first.
    bool PrintStartTime(const EvalContext&, shDateTime* value) override {
        if (hasPrintStart) *value = printStart;
        return hasPrintStart;
    }
};

// Gives each test its own instance and item source, registered from SetUp to TearDown. A derived
// SetUp has to call this one before it uses the pool or the instance.
class EvalTest : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        // Zeroed memory means that all flags are off and no default formats are set; tests add
        // only what they need.
        instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
        ASSERT_NE(instance, nullptr);
        instance->pool = pool;
        previous = SetEvalItemSource(&source);
        // Row 0 exists even if a test sets no columns, so a column there reads as null by way of a
        // real row.
        source.rows.resize(1);
    }
    void TearDown() override {
        // The source is a member of the fixture, so its registration must end before the fixture
        // does.
        SetEvalItemSource(previous);
        ExprTest::TearDown();
    }

    EvalContext Context(int32_t row = 0) const { return EvalContext{instance, nullptr, row}; }

    // Sets column values of a row (rows are added as needed).
    void Set(int column, MemItem item, int row = 0) {
        // The row must be zero or more. Skipped rows in between are added empty, and setting a
        // column twice keeps the later value.
        if (source.rows.size() <= size_t(row)) source.rows.resize(size_t(row) + 1);
        source.rows[size_t(row)][column] = std::move(item);
    }

    // A value in every column but year and photo, on row 0.
    void SetSampleRow() {
        Set(1, Num(1500));                                         // price
        Set(2, Num(3));                                            // qty
        // The two blanks at the end are part of the value, so trimming and length functions have
        // something to show.
        Set(3, Str(u"Anna  "));                                    // name
        Set(4, Dec(u"2.50"));                                      // d
        Set(5, When(u"2024-02-29 13:45:10", shDateKindDateTime));  // hired
        Set(6, When(u"08:30:00", shDateKindTime));                 // start
        Set(9, Dec(u"0.1"));                                       // amount
        Set(10, When(u"1850-07-04", shDateKindDate));              // born
    }

    // Compiles the text (failing the test on an error) and keeps the holder.
    ExprNode* Tree(const std::u16string& text) {
        Result r = Compile(text);
        // EXPECT lets the test go on after a compile error; Eval then reports a missing tree as
        // "compile error".
        EXPECT_EQ(r.error, 0) << Utf8(text) << ": " << Utf8(r.message);
        return r.tree();
    }

    static std::string Number(double v) {
        // Null is a special double value, so it is tested before anything could print it as a
        // number.
        if (v == kExprNullNumber) return "null";
        if (std::isnan(v)) return "number:nan";
        if (std::isinf(v)) return v > 0 ? "number:inf" : "number:-inf";
        // Whole numbers below 1e15 print without an exponent, and the limit keeps the cast within
        // 64 bits. Thus 1e14 gives 100000000000000, while 1e16 falls through and gives 1e+16.
        if (v == std::trunc(v) && std::fabs(v) < 1e15) return "number:" + std::to_string(int64_t(v));
        char buffer[64];
        // Writes the shortest text that reads back as the same double. It adds no terminating
        // zero, hence the end pointer.
        auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return "number:" + std::string(buffer, end);
    }
    // The label follows from the halves that are present, not from the type of the expression, so
    // today() can show as a datetime.
    static std::string DateTime(const shDateTime& d) {
        char16_t buffer[64];
        // Has to come first: with both halves null the next test would take the value for a time.
        if (shDateIsNull(d) && shTimeIsNull(d)) return "null";
        if (shDateIsNull(d)) {
            shDateTimeToText(d, shDateKindTime, buffer, 64);
            return "time:" + text16::ToUtf8(buffer);
        }
        if (shTimeIsNull(d)) {
            shDateTimeToText(d, shDateKindDate, buffer, 64);
            return "date:" + text16::ToUtf8(buffer);
        }
        shDateTimeToText(d, shDateKindDateTime, buffer, 64);
        return "datetime:" + text16::ToUtf8(buffer);
    }

    // The value of a tree by its result type, as "type:value" or "null".
    std::string Value(const ExprNode* tree, int32_t row = 0) {
        EvalContext ctx = Context(row);
        switch (ExprResultType(tree)) {
        case exprBoolean: {
            int16_t b = EvalExprBool(tree, ctx);
            // Anything other than 1 and 0 stands for null.
            return b == 1 ? "true" : b == 0 ? "false" : "null";
        }
        case exprString: case exprBitmap: {
            ExprString* s = EvalExprString(tree, ctx);
            // Only a null pointer is null; an empty text gives "string:" with nothing after it.
            if (!s) return "null";
            std::string out = "string:" + text16::ToUtf8(ExprStringText(s));
            // Released after the text was copied into out, which no longer needs it.
            ReleaseEvalString(ctx, s);
            return out;
        }
        case exprTime: case exprDate: {
            shDateTime d;
            EvalExprDateTime(&d, tree, ctx);
            return DateTime(d);
        }
        case exprDecimal: {
            shDecimal d;
            EvalExprDecimal(&d, tree, ctx);
            if (shDecimalIsNull(d)) return "null";
            char16_t buffer[64];
            shDecimalToText(d, buffer, 64);
            return "decimal:" + text16::ToUtf8(buffer);
        }
        default:
            // The remaining result types are all read as doubles, so long() and integer() results
            // also show as "number:".
            return Number(EvalExprDouble(tree, ctx));
        }
    }
    std::string Eval(const std::u16string& text, int32_t row = 0) {
        ExprNode* tree = Tree(text);
        return tree ? Value(tree, row) : "compile error";
    }

    struct Case {
        const char16_t* text;
        const char* expected;
    };
    // Takes the array by reference so that its size follows from the braced list. A failed line
    // does not stop the later ones.
    template <size_t N>
    void Check(const Case (&cases)[N]) {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.expected) << Utf8(c.text);
    }

    LXInstance* instance = nullptr;
    MemRows source;
    EvalItemSource* previous = nullptr;
};
