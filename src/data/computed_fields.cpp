/*
 * Evaluates the expression of a compute object for one row and hands the result out as text,
 * number, date-time or decimal. A field number leads to the object and its expression holder,
 * whose opcode tells the kind of value. A read first refuses a field it cannot serve, then makes a
 * QueryModeLeave, checks the row, makes it the evaluation row and only then evaluates. A row of
 * another buffer is lent to the primary buffer for the call and read there as row 0.
 */
#include "data/computed_fields.h"
#include "data/entry.h"

#include "data/buffer.h"
#include "data/eval_row_scope.h"
#include "data/column_props.h"
#include "data/query_mode.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/compute.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"

namespace {

AttrExpr* FieldExpression(LXInstance* instance, int number) {
    auto* object = static_cast<ComputeDefinition*>(GetComputedFieldObject(instance, number));
    return object != nullptr ? object->expression : nullptr;
}

// A holder with a tree is evaluated through that tree; one without is itself the node to evaluate.
const ExprNode* ValueNode(const AttrExpr* holder) {
    return holder->tree != nullptr ? holder->tree : holder;
}

// Zero without table data, so the range check after it refuses any row and evaluation never starts
// with a null tableData.
int32_t PrimaryRows(LXInstance* instance) {
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

// Evaluates the holder just to learn whether the row's value is null, testing each kind by its own
// null mark. The caller must have checked the row and set the evaluation row.
bool IsNullFor(LXInstance* instance, const AttrExpr* holder, int32_t row) {
    EvalContext ctx{instance, instance->tableData, row};
    const ExprNode* node = ValueNode(holder);
    switch (holder->opcode) {
    case opHolderBoolean: return EvalExprBool(node, ctx) < 0;
    case opHolderNumber: case opHolderLong: return IsNullNumber(EvalExprDouble(node, ctx));
    case opHolderDate: case opHolderTime: case opHolderDateTime: {
        shDateTime d;
        EvalExprDateTime(&d, node, ctx);
        // A time is judged by its hour, the date kinds by their year, since a time alone need not
        // carry a date.
        return holder->opcode == opHolderTime ? d.hour == shTimeNullHour : d.year == shDateNullYear;
    }
    case opHolderDecimal: {
        shDecimal d;
        EvalExprDecimal(&d, node, ctx);
        return shDecimalIsNull(d);
    }
    default: {
        ExprString* s = EvalExprString(node, ctx);
        bool isNull = s == nullptr;
        ReleaseEvalString(ctx, s);
        return isNull;
    }
    }
}

// A typed read: the field's expression of the wanted kind evaluated for
// the row; -2 for a field of another kind.
template <class Read>
int ReadTyped(LXInstance* instance, int number, int32_t row, bool (*kindFits)(int), Read read) {
    AttrExpr* holder = instance != nullptr ? FieldExpression(instance, number) : nullptr;
    // The kind is tested before the row, so a field of another kind answers -2 even when the row
    // is bad as well.
    if (holder == nullptr || !kindFits(holder->opcode)) return -2;
    QueryModeLeave leave(instance);
    if (row < 0 || row >= PrimaryRows(instance)) return -1;
    EvalRowScope scope(instance, row);
    return read(EvalContext{instance, instance->tableData, row}, ValueNode(holder)) ? 0 : -6;
}

bool NumberKind(int kind) { return kind == opHolderNumber || kind == opHolderLong; }
bool DateKind(int kind) { return kind == opHolderDate || kind == opHolderTime || kind == opHolderDateTime; }
bool DecimalKind(int kind) { return kind == opHolderDecimal; }

// One row of a buffer shown alone as the primary buffer while a value is
// evaluated for it.
class RowAlone {
public:
    // The members are initialised before the body runs, so the old row array and count are saved
    // before the one-row array replaces them.
    RowAlone(LXDataBuffer* primary, ItemSlot* row) : primary_(primary), rows_(primary->rows), count_(primary->rowCount) {
        one_[0] = row;
        primary->rows = one_;
        primary->rowCount = 1;
    }
    // Puts the old array back on every return path. Code run in between must not give the primary
    // buffer other rows, as that change would be lost here.
    ~RowAlone() {
        primary_->rows = rows_;
        primary_->rowCount = count_;
    }
    RowAlone(const RowAlone&) = delete;
    RowAlone& operator=(const RowAlone&) = delete;

private:
    LXDataBuffer* primary_;
    ItemSlot** rows_;
    int32_t count_;
    ItemSlot* one_[1];
};

}  // namespace

int GetComputedFieldType(LXInstance* instance, int number) {
    AttrExpr* holder = instance != nullptr ? FieldExpression(instance, number) : nullptr;
    if (holder == nullptr) return -2;
    switch (holder->opcode) {
    case opHolderBoolean: case opHolderString: case opHolderFormat: case opHolderBitmap: case opHolderPointer: return 1;
    case opHolderNumber: case opHolderLong: return 2;
    case opHolderDate: return 4;
    case opHolderTime: return 5;
    case opHolderDateTime: return 3;
    case opHolderDecimal: return 10;
    default: return -2;
    }
}

int GetComputedText(LXInstance* instance, int number, int32_t row, bool formatted, std::u16string* text) {
    text->clear();
    GobDefinition* object = instance != nullptr ? GetComputedFieldObject(instance, number) : nullptr;
    AttrExpr* holder = object != nullptr ? static_cast<ComputeDefinition*>(object)->expression : nullptr;
    if (holder == nullptr) return -2;
    QueryModeLeave leave(instance);
    if (row < 0 || row >= PrimaryRows(instance)) return -1;
    EvalRowScope scope(instance, row);
    // Null is tested on the raw value first, so a display format never gets to turn a null into
    // text.
    if (IsNullFor(instance, holder, row)) return lxNullValue;
    uint32_t colour = 0;
    char16_t* value = formatted ? FormatComputeValue(instance, object, &colour) : EvalExprAsText(instance, holder);
    if (value == nullptr) return lxNullValue;
    *text = value;
    shPoolFree(instance->pool, value);
    return 0;
}

int GetComputedNumber(LXInstance* instance, int number, double* out, int32_t row) {
    *out = kExprNullNumber;
    // The null stored above stays in *out when the field or the row is refused.
    return ReadTyped(instance, number, row, NumberKind, [&](const EvalContext& ctx, const ExprNode* node) {
        *out = EvalExprDouble(node, ctx);
        return !IsNullNumber(*out);
    });
}

int GetComputedDateTime(LXInstance* instance, int number, shDateTime* out, int32_t row) {
    shDateTimeSetNull(out);
    AttrExpr* holder = instance != nullptr ? FieldExpression(instance, number) : nullptr;
    // Looked up here because the read callback gets only the node, not the kind that decides which
    // null mark applies.
    bool time = holder != nullptr && holder->opcode == opHolderTime;
    return ReadTyped(instance, number, row, DateKind, [&](const EvalContext& ctx, const ExprNode* node) {
        EvalExprDateTime(out, node, ctx);
        return time ? out->hour != shTimeNullHour : out->year != shDateNullYear;
    });
}

int GetComputedDecimal(LXInstance* instance, int number, shDecimal* out, int32_t row) {
    shDecimalSetNull(out);
    return ReadTyped(instance, number, row, DecimalKind, [&](const EvalContext& ctx, const ExprNode* node) {
        EvalExprDecimal(out, node, ctx);
        return !shDecimalIsNull(*out);
    });
}

int GetComputedItemString(LXInstance* instance, int32_t row, int number, int buffer, std::u16string* text) {
    text->clear();
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->primaryBuffer == nullptr) return -5;
    LXDataBuffer* from = GetBuffer(table, buffer);
    if (from == nullptr) return -5;
    // Tested before the row, so an unknown field answers -2 for any row number.
    if (FieldExpression(instance, number) == nullptr) return -2;
    if (buffer == bufferPrimary) {
        // Host row 1 is primary row 0; host row 0 becomes -1 and is refused as a bad row.
        int rc = GetComputedText(instance, number, row - 1, false, text);
        return rc == lxNullValue ? 0 : rc;
    }
    if (row < 1 || row > from->rowCount) return -1;
    QueryModeLeave leave(instance);
    // Host row 3 lends rows[2], which is then read as row 0. Declared after leave, so the primary
    // rows are back in place before leave ends.
    RowAlone alone(table->primaryBuffer, from->rows[row - 1]);
    int rc = GetComputedText(instance, number, 0, false, text);
    return rc == lxNullValue ? 0 : rc;
}
