// What the evaluators read besides the tree: column values of rows,
// retrieval-argument values, named values, aggregate values and the print
// start time. The data layer answers these through one EvalItemSource that
// it installs at start-up; until it does, the default source has no rows,
// so every reference evaluates to its null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

struct ExprNode;
struct EvalContext;
struct LXInstance;

// One stored value of a row, as the data layer keeps it. type is the
// column data type code (colType... of expr_names.h) of the stored value;
// only the field of that type is meaningful. text stays valid until the
// item is released.
struct EvalItem {
    uint8_t type = 0;
    bool isNull = true;
    double number = 0;      // colTypeNumber
    float real = 0;         // colTypeReal
    int32_t longValue = 0;  // colTypeLong
    uint32_t ulongValue = 0;  // colTypeULong
    shDecimal decimal{};    // colTypeDecimal
    shDateTime dateTime{};  // colTypeDateTime, colTypeDate, colTypeTime, colTypeTimestamp
    const char16_t* text = nullptr;  // colTypeString (length code units, no terminator needed)
    size_t length = 0;
    void* token = nullptr;  // the source's: what ReleaseItem gives back
};

// The current value of a retrieval argument. type: 1 string, 2 number,
// 3 datetime, 4 date, 5 time, 10 decimal. count is -1 for a single value,
// else the element count of an array. values points to one value (single)
// or to count values: const char16_t* texts (null: a null string), doubles
// (the number null for null), shDecimal or shDateTime records. A null
// values pointer is an argument without a value.
struct EvalArgument {
    uint16_t type = 0;
    int32_t count = -1;
    const void* values = nullptr;
};

// The value block of a cumulative sum (the slot of a cumulative-sum
// aggregate): the totals of the rows firstRow <= row < endRow follow as
// doubles (number form) or shDecimal records (decimal form).
struct CumulativeValues {
    int32_t firstRow;
    int32_t endRow;
    int32_t references;
    void* totals;
};

class EvalItemSource {
public:
    virtual ~EvalItemSource() = default;

    // The item of a column (1-based) at a 0-based row of the primary buffer.
    // With original set, the row's saved original value when the row holds
    // one for the column, else the current value. False when the row is
    // outside the primary buffer or the column does not exist (no release is
    // due then); a null value answers true with isNull set.
    virtual bool ReadItem(const EvalContext& ctx, int32_t row, int column, bool original, EvalItem* item);
    // Gives back what ReadItem handed out (a disk store's temporary copy).
    virtual void ReleaseItem(const EvalContext& ctx, EvalItem* item);

    // Retrieval argument by 0-based index; false when there is none.
    virtual bool ReadArgument(const EvalContext& ctx, int index, EvalArgument* argument);

    // The expression stored with a named value (lower-case name), or null.
    virtual const ExprNode* FindNamedValue(const EvalContext& ctx, const char16_t* name);

    // The aggregate node entered at index in the list of the range, or null.
    virtual const ExprNode* AggregateNode(const EvalContext& ctx, int16_t range, int16_t index);
    // The value block of that aggregate for the context (for group ranges,
    // the values held by the context row): a double, a shDecimal, a
    // shDateTime, an ExprString (the block is the string) or a
    // CumulativeValues, by the aggregate's type. Null when the slot is empty
    // or out of range.
    virtual const void* AggregateValue(const EvalContext& ctx, int16_t range, int16_t index);
    // Computes the report's pending aggregates now (the pending flag is set).
    virtual void RecalcAggregatesNow(LXInstance* instance);

    // The date-time recorded when printing started; false when none is.
    virtual bool PrintStartTime(const EvalContext& ctx, shDateTime* value);
};

// Installs the source (null: the default one); returns the previous source.
EvalItemSource* SetEvalItemSource(EvalItemSource* source);
EvalItemSource& GetEvalItemSource();
