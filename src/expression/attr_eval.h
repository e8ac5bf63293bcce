// Attribute evaluation: every part of the engine reads an attribute value
// (an AttrExpr holder) through these entries. They evaluate the holder for
// the report's current row, keep the result in the holder's current-value
// field, fall back to the holder's constant when the expression gives null,
// and convert positions from report units to pixels by the holder's unit
// kind. Also here: an expression's value as display text, a compute
// object's formatted value, and the comparison of two rows by a key.
//
// A caller that only wants the cached value reads it with the Cached...
// readers: they evaluate when the holder asks for it (re-evaluate flag set)
// and otherwise answer the value stored by the last evaluation.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "data/buffer.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

struct AttrExpr;
struct ExprNode;
struct EvalContext;
struct GobDefinition;
struct LXInstance;

// The row attributes are evaluated for: the table's current row.
int32_t AttrEvalRow(const LXInstance* instance);

// Long (36) or number holder: the value truncated toward zero to 32 bits,
// the constant when null; converted to pixels by the unit kind. Null
// holder: 0.
int32_t EvalAttrLong(LXInstance* instance, AttrExpr* holder);
// Long holder read as it stands (fonts, brushes and pens): the value for
// the current row without unit conversion, the constant when the value is
// null or outside 32 bits; nothing is written into the holder. Null: 0.
int32_t EvalAttrLongRaw(LXInstance* instance, const AttrExpr* holder);
// Number holder: the value, the constant when null. Null holder: 0.
double EvalAttrDouble(LXInstance* instance, AttrExpr* holder);
// String holder: text owned by the holder, valid until the holder is
// evaluated again; null when there is neither a value nor a constant.
const char16_t* EvalAttrString(LXInstance* instance, AttrExpr* holder);
// Date, time or datetime holder; the constant when the value's date is
// null. Null holder: the null date-time.
shDateTime EvalAttrDateTime(LXInstance* instance, AttrExpr* holder);
// Display-format holder: the format compiled for the holder's data type
// (owned by the holder), the report's default format for the type when the
// text does not compile; null when there is none. "[currency]",
// "[shortdate]" and "[longdate]" keep the holder flagged for re-evaluation.
const char16_t* EvalAttrFormat(LXInstance* instance, AttrExpr* holder);
// The constant of a long holder in pixels, without evaluation.
int32_t GetAttrDesignPixels(const LXInstance* instance, const AttrExpr* holder);

// Cached reads: evaluate only when the holder's re-evaluate flag is set.
int32_t CachedAttrLong(LXInstance* instance, AttrExpr* holder);
const char16_t* CachedAttrString(LXInstance* instance, AttrExpr* holder);

// The value of an expression holder as display text, with the report's
// default formats: a new report-pool text the caller frees (null only when
// memory is short).
char16_t* EvalExprAsText(LXInstance* instance, const AttrExpr* holder);

// A compute object's value formatted with its display format: a new
// report-pool text the caller frees. *result gets the colour the formatter
// answered (0 when none). Null for an object that is not a compute object.
char16_t* FormatComputeValue(LXInstance* instance, GobDefinition* object, uint32_t* result);

// Compares two rows (row blocks, in any buffer) by a key: an expression
// holder of kind 34-41 or 299, or a sort key over a column (opcodes
// 219-227). The key is evaluated with each row shown alone as the primary
// buffer, so a relative row reference reads null and pending aggregates are
// not recomputed over that one row. -1, 0 or 1; *nullOut (may be null) as
// the null-aware comparers set it.
struct RowCompareRequest {
    LXInstance* instance;
    TableData* table;  // null: the instance's
    const ExprNode* key;
    ItemSlot* first;
    ItemSlot* second;
    int* nullOut;
    bool byCode;  // strings compare by code unit instead of by collation
};
int16_t CompareRowsByExpr(const RowCompareRequest& request);

// One row's value of a key as CompareRowsByExpr compares it. isNull: the
// value sorts before every other in both directions (an absent item, or
// the null of an expression's type). The date-time kinds keep their null
// parts in the record: a null date or time part sorts first among values
// whose earlier parts are equal, in both directions. A decimal column's
// item that holds the null decimal is not null: it sorts before every other
// decimal and follows the direction.
struct RowKeyValue {
    enum Kind : uint8_t { kNumber, kInteger, kText, kDate, kTime, kDateTime, kDecimal };
    Kind kind = kNumber;
    bool isNull = true;
    double number = 0;          // kNumber
    int64_t integer = 0;        // kInteger
    std::u16string_view text;   // kText: valid during the visit only
    shDateTime dateTime{};      // kDate, kTime, kDateTime
    shDecimal decimal{};        // kDecimal
};
using RowKeyVisitor = std::function<void(int32_t index, const RowKeyValue& value)>;
// Reads a key (as CompareRowsByExpr takes it) once for each of count rows,
// each row shown alone as the comparison shows it, and hands each value to
// visit with the row's index. False, with nothing visited, for a key that
// CompareRowsByExpr does not compare.
// table null: the instance's.
bool ReadRowKeys(LXInstance* instance, TableData* table, const ExprNode* key, ItemSlot* const* rows, int32_t count,
                 const RowKeyVisitor& visit);
