/*
 * Evaluates the attribute holders of a report and turns expression values into numbers, texts, row
 * comparisons and sort keys. The EvalAttr functions mostly run the holder's tree for the current
 * row, fall back to its constant when the result is null, and keep the outcome in the holder's
 * current fields, which the Cached functions hand out again while the holder is a plain constant.
 * The text functions format a value for output and return a new text from the instance's pool.
 * Comparing rows and reading keys works by showing one row at a time as the whole primary buffer,
 * so the evaluator reads it as row 0; the buffer is put back when the view goes.
 */
#include "expression/attr_eval.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "data/item_text.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/eval_items.h"
#include "expression/expr_node.h"
#include "expression/page_marks.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/compute.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/format_plain.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

EvalContext ContextFor(LXInstance* instance, int32_t row) {
    return EvalContext{instance, instance != nullptr ? instance->tableData : nullptr, row};
}

shPool* PoolOf(const LXInstance* instance) { return instance != nullptr ? instance->pool : nullptr; }

// Limits the value before the cast, since casting a double outside the int32_t range is undefined.
// 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT32_MAX.
int32_t TruncateToLong(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);  // toward zero
}

// Converts only values marked as X or Y units; other kinds, and calls without an instance, return
// the number unchanged.
int32_t ToPixels(const LXInstance* instance, int16_t unitKind, int32_t v) {
    if (instance == nullptr) return v;
    if (unitKind == exprUnitX) return UnitsToPixelsX(instance, v);
    if (unitKind == exprUnitY) return UnitsToPixelsY(instance, v);
    return v;
}

// A constant needs one evaluation, so its flag is dropped and the Cached functions can then use
// the stored value. A holder with a tree keeps its flag.
void ClearFlagWithoutTree(AttrExpr* holder) {
    if (holder->tree == nullptr) holder->reevaluate = 0;
}

// The text must come from this instance's pool. The pointer is cleared even when there is no pool
// to free it to.
void FreePoolText(const LXInstance* instance, char16_t*& text) {
    if (text != nullptr && PoolOf(instance) != nullptr) shPoolFree(instance->pool, text);
    text = nullptr;
}

char16_t* PoolText(const LXInstance* instance, std::u16string_view text) {
    return PoolOf(instance) != nullptr ? shPoolStrDup(instance->pool, text) : nullptr;
}

// The row that text outputs read: the current row, else the last row of the
// primary buffer when the current row lies past the rows.
int32_t TextRow(const LXInstance* instance) {
    // With 10 rows, a current row of 10 becomes 9. With no rows the result is -1, so callers pass
    // a row before the first one to the evaluator.
    int32_t row = AttrEvalRow(instance);
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    int32_t count = table != nullptr ? GetRowCount(table, bufferPrimary) : 0;
    if (row >= count) row = count - 1;
    return row;
}

// The whole text must be one of these words, in any letter case; a longer format that merely
// contains one does not count.
bool IsResolvedOnUse(const char16_t* text) {
    if (text == nullptr) return false;
    std::u16string_view t(text);
    return text16::EqualNoCase(t, u"[currency]") || text16::EqualNoCase(t, u"[shortdate]") ||
           text16::EqualNoCase(t, u"[longdate]");
}

// The default display format of a column data type (null for strings).
const char16_t* DefaultFormatFor(const LXInstance* instance, int type) {
    switch (type) {
    case 3: return instance->dateTimeFormat;
    case 4: return instance->dateFormat;
    case 5: return instance->timeFormat;
    case 1: return nullptr;
    default: return instance->numberFormat;
    }
}

// The node whose value a text output or a comparison reads: the holder's
// tree (its own null, not the holder's constant), or the holder itself when
// it is a plain constant.
const ExprNode* ValueNode(const AttrExpr* holder) {
    return holder->tree != nullptr ? holder->tree : holder;
}

// One row shown alone as the primary buffer; restores the buffer and the
// pending-aggregate flag when it goes.
class OneRowView {
public:
    // The pending flag is remembered and cleared only if it was set, so the destructor does not
    // switch it on for an instance that had it off. A null instance is accepted and leaves
    // pending_ false.
    OneRowView(LXInstance* instance, LXDataBuffer* buffer) : instance_(instance), buffer_(buffer) {
        rows_ = buffer->rows;
        count_ = buffer->rowCount;
        pending_ = instance != nullptr && instance->Flag2(lxFlag2AggregatesPending);
        if (pending_) instance->SetFlag2(lxFlag2AggregatesPending, false);
    }
    // Runs on every return path of the users below. Without it the buffer would go on pointing
    // into one_, which dies with this object.
    ~OneRowView() {
        buffer_->rows = rows_;
        buffer_->rowCount = count_;
        if (pending_) instance_->SetFlag2(lxFlag2AggregatesPending, true);
    }
    // A copy would restore the buffer a second time, and the buffer would still point into the
    // original's one_.
    OneRowView(const OneRowView&) = delete;
    OneRowView& operator=(const OneRowView&) = delete;

    // The buffer now holds exactly one row, so evaluation must use row 0, whatever the row's real
    // position. Each call replaces the row shown before.
    void Show(ItemSlot* row) {
        one_[0] = row;
        buffer_->rows = one_;
        buffer_->rowCount = 1;
    }

private:
    LXInstance* instance_;
    LXDataBuffer* buffer_;
    ItemSlot** rows_;
    int32_t count_;
    bool pending_;
    ItemSlot* one_[1] = {nullptr};
};

// Compares two column items by the sort key's opcode, which also tells which field of the item
// holds the value. A null item is passed on as a null pointer, leaving its order to the compare
// function. An opcode not listed compares as equal.
int16_t CompareItems(int opcode, const EvalItem& a, const EvalItem& b, bool byCode, int* null) {
    auto p = [](const EvalItem& i, const auto& field) { return i.isNull ? nullptr : &field; };
    switch (opcode) {
    case 219: return CompareDoubleValues(p(a, a.number), p(b, b.number), null);
    case 220: {
        // Item text comes with a length, while the compare functions take plain pointers, so
        // terminated copies are made. A missing text in an item that is not null counts as empty.
        std::u16string ta = a.isNull ? u"" : std::u16string(a.text ? a.text : u"", a.text ? a.length : 0);
        std::u16string tb = b.isNull ? u"" : std::u16string(b.text ? b.text : u"", b.text ? b.length : 0);
        // Null is told apart from an empty string here, since both copies would be empty.
        const char16_t* pa = a.isNull ? nullptr : ta.c_str();
        const char16_t* pb = b.isNull ? nullptr : tb.c_str();
        return byCode ? CompareStringsByCode(pa, pb, null) : CompareStringsNullAware(pa, pb, null);
    }
    case 221: return CompareDateTimeValues(p(a, a.dateTime), p(b, b.dateTime), null);
    case 222: return CompareDateValues(p(a, a.dateTime), p(b, b.dateTime), null);
    case 223: return CompareTimeValues(p(a, a.dateTime), p(b, b.dateTime), null);
    case 224: return CompareDecimalValues(p(a, a.decimal), p(b, b.decimal), null);
    case 225: return CompareLongValues(p(a, a.longValue), p(b, b.longValue), null);
    case 226: return CompareRealValues(p(a, a.real), p(b, b.real), null);
    case 227: return CompareULongValues(p(a, a.ulongValue), p(b, b.ulongValue), null);
    default: return 0;
    }
}

}  // namespace

// Gives row 0 when there is no instance or no table.
int32_t AttrEvalRow(const LXInstance* instance) {
    return instance != nullptr && instance->tableData != nullptr ? instance->tableData->currentRow : 0;
}

// A null result or a missing tree selects longConstant, and the unit conversion then applies to
// either source. A tree result of 12.7 without a unit kind is stored and returned as 12.
int32_t EvalAttrLong(LXInstance* instance, AttrExpr* holder) {
    if (holder == nullptr) return 0;
    EvalContext ctx = ContextFor(instance, AttrEvalRow(instance));
    double v = holder->tree != nullptr ? EvalExprDouble(holder->tree, ctx) : kExprNullNumber;
    int32_t value = IsNullNumber(v) ? holder->longConstant : TruncateToLong(v);
    ClearFlagWithoutTree(holder);
    holder->longCurrent = ToPixels(instance, holder->unitKind, value);
    return holder->longCurrent;
}

// Gives the value without unit conversion and leaves the holder's stored value alone.
int32_t EvalAttrLongRaw(LXInstance* instance, const AttrExpr* holder) {
    if (holder == nullptr) return 0;
    if (holder->tree == nullptr || instance == nullptr) return holder->longConstant;
    EvalContext ctx{instance, instance->tableData, AttrEvalRow(instance)};
    double d = EvalExprDouble(holder, ctx);
    // A value out of range gives the constant instead of a limit: 3e9 yields longConstant here but
    // INT32_MAX in EvalAttrLong before conversion. The negated test also catches NaN, and both
    // limits themselves are excluded.
    if (IsNullNumber(d) || !(d > -2147483648.0 && d < 2147483647.0)) return holder->longConstant;
    return int32_t(d);
}

double EvalAttrDouble(LXInstance* instance, AttrExpr* holder) {
    if (holder == nullptr) return 0.0;
    EvalContext ctx = ContextFor(instance, AttrEvalRow(instance));
    double v = holder->tree != nullptr ? EvalExprDouble(holder->tree, ctx) : kExprNullNumber;
    holder->numberCurrent = IsNullNumber(v) ? holder->numberConstant : v;
    ClearFlagWithoutTree(holder);
    return holder->numberCurrent;
}

// The returned text belongs to the holder and is freed by the next evaluation, so a caller that
// needs it longer must copy it. An empty result from the tree still wins over the constant; with
// neither, the answer is null.
const char16_t* EvalAttrString(LXInstance* instance, AttrExpr* holder) {
    if (holder == nullptr) return nullptr;
    FreePoolText(instance, holder->textCurrent);
    EvalContext ctx = ContextFor(instance, AttrEvalRow(instance));
    ExprString* s = holder->tree != nullptr ? EvalExprString(holder->tree, ctx) : nullptr;
    if (s != nullptr) {
        // Copied into the pool before the evaluator's string is given back on the next line.
        holder->textCurrent = PoolText(instance, ExprStringText(s));
        ReleaseEvalString(ctx, s);
    } else if (holder->textConstant != nullptr) {
        holder->textCurrent = PoolText(instance, holder->textConstant);
    }
    ClearFlagWithoutTree(holder);
    return holder->textCurrent;
}

// The year alone decides whether the result is null and the constant is used. The value starts as
// null, so a holder without a tree takes the same path.
shDateTime EvalAttrDateTime(LXInstance* instance, AttrExpr* holder) {
    shDateTime null{};
    shDateTimeSetNull(&null);
    if (holder == nullptr) return null;
    EvalContext ctx = ContextFor(instance, AttrEvalRow(instance));
    shDateTime v = null;
    if (holder->tree != nullptr) EvalExprDateTime(&v, holder->tree, ctx);
    holder->dateCurrent = v.year == shDateNullYear ? holder->dateConstant : v;
    ClearFlagWithoutTree(holder);
    return holder->dateCurrent;
}

// Leaves the compiled format, not the source text, in textCurrent. Like EvalAttrString it frees
// the previous one first, so earlier returned pointers end here.
const char16_t* EvalAttrFormat(LXInstance* instance, AttrExpr* holder) {
    if (holder == nullptr || instance == nullptr) return nullptr;
    FreePoolText(instance, holder->textCurrent);
    EvalContext ctx = ContextFor(instance, AttrEvalRow(instance));
    ExprString* s = holder->tree != nullptr ? EvalExprString(holder->tree, ctx) : nullptr;
    const char16_t* text = s != nullptr ? ExprStringText(s) : holder->textConstant;
    ClearFlagWithoutTree(holder);
    holder->textCurrent = CompileDisplayFormatFor(instance, text, holder->dataType);
    // Must follow ClearFlagWithoutTree, which would otherwise wipe the flag for a constant. With
    // the flag set, a constant such as [currency] is compiled again at each use instead of being
    // taken from textCurrent.
    if (IsResolvedOnUse(text)) holder->reevaluate = 1;
    // The string is given back this late because text may point into it for both the compile and
    // the test above.
    ReleaseEvalString(ctx, s);
    return holder->textCurrent;
}

// Reads the constant even if the holder has a tree, and neither evaluates nor stores anything.
int32_t GetAttrDesignPixels(const LXInstance* instance, const AttrExpr* holder) {
    return holder != nullptr ? ToPixels(instance, holder->unitKind, holder->longConstant) : 0;
}

// A holder with a tree is evaluated on each call. A constant with its flag set is evaluated once,
// which clears the flag, and the next call returns longCurrent. Whoever changes the constant must
// therefore set the flag, or the old value stays in use.
int32_t CachedAttrLong(LXInstance* instance, AttrExpr* holder) {
    if (holder == nullptr) return 0;
    return holder->reevaluate != 0 || holder->tree != nullptr ? EvalAttrLong(instance, holder) : holder->longCurrent;
}

// Follows the rule of CachedAttrLong. The text belongs to the holder, and with a tree each call
// replaces the one returned before.
const char16_t* CachedAttrString(LXInstance* instance, AttrExpr* holder) {
    if (holder == nullptr) return nullptr;
    return holder->reevaluate != 0 || holder->tree != nullptr ? EvalAttrString(instance, holder)
                                                              : holder->textCurrent;
}

// Formats a holder with the instance's default formats and returns a new pool text that the caller
// owns. A null holder or an opcode without a case gives an empty text; a null instance gives null.
char16_t* EvalExprAsText(LXInstance* instance, const AttrExpr* holder) {
    if (instance == nullptr) return nullptr;
    if (holder == nullptr) return PoolText(instance, u"");
    EvalContext ctx = ContextFor(instance, TextRow(instance));
    const ExprNode* node = ValueNode(holder);
    char16_t buffer[1024];
    std::u16string text;
    switch (holder->opcode) {
    case opHolderBoolean:
        text = EvalExprBool(node, ctx) != 0 ? u"true" : u"false";
        break;
    case opHolderNumber: case opHolderLong: {
        double v = EvalExprDouble(node, ctx);
        // A null number gives an empty text unless the instance has a number format, which then
        // receives the null mark and decides what is shown.
        if (!IsNullNumber(v) || instance->numberFormat != nullptr) {
            shFormatNumber(buffer, 51, instance->numberFormat, v, IsNullNumber(v) ? 1 : 0);
            text = buffer;
        }
        break;
    }
    case opHolderString: case opHolderBitmap: {
        ExprString* s = EvalExprString(node, ctx);
        if (s != nullptr) text = ExprStringText(s);
        ReleaseEvalString(ctx, s);
        break;
    }
    case opHolderDate: case opHolderTime: case opHolderDateTime: {
        shDateTime d;
        EvalExprDateTime(&d, node, ctx);
        // A time is null by its hour, the other two by their year. A date-time whose hour is null
        // keeps the date format, so just its date is formatted.
        const char16_t* format = instance->dateFormat;
        bool isNull = d.year == shDateNullYear;
        if (holder->opcode == opHolderTime) {
            format = instance->timeFormat;
            isNull = d.hour == shTimeNullHour;
        } else if (holder->opcode == opHolderDateTime && d.hour != shTimeNullHour) {
            format = instance->dateTimeFormat;
        }
        shFormatDateTimeExact(buffer, 91, format, &d, isNull ? 1 : 0);
        text = buffer;
        break;
    }
    case opHolderDecimal: {
        shDecimal d;
        EvalExprDecimal(&d, node, ctx);
        if (!shDecimalIsNull(d) || instance->numberFormat != nullptr) {
            shFormatDecimal(buffer, 51, instance->numberFormat, &d, shDecimalIsNull(d) ? 1 : 0);
            text = buffer;
        }
        break;
    }
    default:
        break;
    }
    return PoolText(instance, text);
}

// Formats a compute's value for output, returning a new pool text and, through result, the colour
// reported by the formatter. Anything but a compute gives null and colour 0.
char16_t* FormatComputeValue(LXInstance* instance, GobDefinition* object, uint32_t* result) {
    if (result != nullptr) *result = 0;
    if (instance == nullptr || object == nullptr || object->kind != gobCompute) return nullptr;
    auto* compute = static_cast<ComputeDefinition*>(object);
    AttrExpr* holder = compute->expression;
    EvalContext ctx = ContextFor(instance, TextRow(instance));

    const char16_t* format = nullptr;
    // A constant format that is not flagged was compiled earlier and is reused. A missing format
    // also goes through EvalAttrFormat, which answers null, so the default for the data type is
    // taken below.
    if (compute->format == nullptr || compute->format->reevaluate != 0 || compute->format->tree != nullptr)
        format = EvalAttrFormat(instance, compute->format);
    else
        format = compute->format->textCurrent;
    int type = ComputeDataType(holder);
    if (format == nullptr) format = DefaultFormatFor(instance, type);

    std::u16string out;
    uint32_t colour = 0;
    std::u16string buffer(1024, u'\0');
    // Cuts the text at its terminator; assigning the whole buffer would carry its unused zeros
    // into the result.
    auto finish = [&]() { out.assign(buffer.c_str()); };
    // The values -1 (no expression) and -2 (text already chosen below) match no case of the
    // formatting switch, so out stays as it is and the colour stays 0.
    int kind = holder != nullptr ? holder->opcode : -1;
    const ExprNode* node = holder != nullptr ? ValueNode(holder) : nullptr;

    // For XSL-FO output these opcodes give fixed texts instead of values. This applies only when
    // the opcode is the root of the tree; inside a larger expression it is evaluated as usual.
    if (instance->Flag4(lxFlag4XslFoOutput) && kind == opHolderNumber && holder->tree != nullptr) {
        switch (holder->tree->opcode) {
        case 168: case 276: out = kXslFoPageNumberText; kind = -2; break;
        case 169: out = kXslFoPageCountText; kind = -2; break;
        default: break;
        }
    }
    switch (kind) {
    case opHolderBoolean: {
        const char16_t* t = EvalExprBool(node, ctx) != 0 ? u"true" : u"false";
        colour = shFormatString(buffer.data(), buffer.size(), format, t, 0);
        finish();
        break;
    }
    case opHolderNumber: case opHolderLong: {
        double v = EvalExprDouble(node, ctx);
        // The colour is taken from this call even when the exact form below overwrites the text.
        colour = shFormatNumber(buffer.data(), buffer.size(), format, v, IsNullNumber(v) ? 1 : 0);
        // The general form shows every digit the value needs.
        if (!IsNullNumber(v) && shFormatShowsGeneral(format)) shFormatNumberExact(buffer.data(), buffer.size(), v);
        finish();
        break;
    }
    case opHolderString: case opHolderBitmap: {
        ExprString* s = EvalExprString(node, ctx);
        const char16_t* t = s != nullptr ? ExprStringText(s) : nullptr;
        size_t length = t != nullptr ? text16::Length(t) : 0;
        // A text of 1023 characters still fits the 1024 with its terminator. One of 1500 gets
        // 1601, which leaves room for the terminator and for characters the format adds.
        if (length > 1023) buffer.assign(length + 101, u'\0');
        colour = shFormatString(buffer.data(), buffer.size(), format, t, t == nullptr ? 1 : 0);
        // The string may be given back only after formatting, since t points into it.
        ReleaseEvalString(ctx, s);
        finish();
        break;
    }
    case opHolderDate: case opHolderDateTime: case opHolderTime: {
        shDateTime d;
        EvalExprDateTime(&d, node, ctx);
        bool isNull = kind == opHolderTime ? d.hour == shTimeNullHour : d.year == shDateNullYear;
        colour = shFormatDateTime(buffer.data(), buffer.size(), format, &d, isNull ? 1 : 0);
        finish();
        break;
    }
    case opHolderDecimal: {
        shDecimal d;
        EvalExprDecimal(&d, node, ctx);
        colour = shFormatDecimal(buffer.data(), buffer.size(), format, &d, shDecimalIsNull(d) ? 1 : 0);
        finish();
        break;
    }
    default:
        break;
    }
    if (result != nullptr) *result = colour;
    return PoolText(instance, out);
}

// Compares two rows by one sort key, evaluating the key on each in turn. A missing key, buffer or
// row, or an opcode that is no key, returns 0 without touching nullOut, so the caller cannot tell
// this from equal rows. The request's table takes precedence over the instance's.
int16_t CompareRowsByExpr(const RowCompareRequest& request) {
    const ExprNode* key = request.key;
    LXInstance* instance = request.instance;
    TableData* table = request.table != nullptr ? request.table : instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* buffer = table != nullptr ? table->primaryBuffer : nullptr;
    if (key == nullptr || buffer == nullptr || request.first == nullptr || request.second == nullptr) return 0;
    int op = key->opcode;
    // The decimal holder is tested separately from the range. An opcode inside the range without a
    // case in the switch below ends as equal.
    bool expression = (op >= opHolderBoolean && op <= opHolderDateTime) || op == opHolderDecimal;
    bool column = op >= opSortKeyFirst && op <= opSortKeyLast;
    if (!expression && !column) return 0;

    // Row 0 is the row that OneRowView shows, not the position of either row in the table.
    EvalContext ctx{instance, table, 0};
    OneRowView view(instance, buffer);
    int* null = request.nullOut;

    if (column) {
        auto* ref = static_cast<const ExprColumnRef*>(static_cast<const ExprSortKey*>(key)->column);
        if (ref == nullptr) return 0;
        EvalItemSource& source = GetEvalItemSource();
        EvalItem a, b;
        view.Show(request.first);
        bool hasA = source.ReadItem(ctx, 0, ref->column, false, &a);
        view.Show(request.second);
        bool hasB = source.ReadItem(ctx, 0, ref->column, false, &b);
        // A disk-store item is a temporary copy; both are compared before
        // either is given back.
        int16_t r = CompareItems(op, hasA ? a : EvalItem{}, hasB ? b : EvalItem{}, request.byCode, null);
        // Only items that were really read are given back; an unread one took part in the
        // comparison as a default EvalItem.
        if (hasA) source.ReleaseItem(ctx, &a);
        if (hasB) source.ReleaseItem(ctx, &b);
        return r;
    }

    const ExprNode* value = ValueNode(static_cast<const AttrExpr*>(key));
    switch (op) {
    case opHolderBoolean: {
        // The first value must be taken before the second row is shown, as both evaluations read
        // the same row 0. The other cases keep this order too.
        view.Show(request.first);
        int16_t a = EvalExprBool(value, ctx);
        view.Show(request.second);
        int16_t b = EvalExprBool(value, ctx);
        return CompareNullableInts(a, b, null);
    }
    case opHolderNumber: case opHolderLong: {
        view.Show(request.first);
        double a = EvalExprDouble(value, ctx);
        view.Show(request.second);
        double b = EvalExprDouble(value, ctx);
        return CompareDoubles(a, b, null);
    }
    case opHolderString: case opHolderFormat: {
        view.Show(request.first);
        ExprString* a = EvalExprString(value, ctx);
        view.Show(request.second);
        ExprString* b = EvalExprString(value, ctx);
        // Both strings stay held until the comparison is done, and its result is kept so that they
        // can be released before returning.
        int16_t r = request.byCode ? CompareStringValuesByCode(a, b, null) : CompareStringValues(a, b, null);
        ReleaseEvalString(ctx, a);
        ReleaseEvalString(ctx, b);
        return r;
    }
    case opHolderDate: case opHolderTime: case opHolderDateTime: {
        shDateTime a, b;
        view.Show(request.first);
        EvalExprDateTime(&a, value, ctx);
        view.Show(request.second);
        EvalExprDateTime(&b, value, ctx);
        // One evaluation serves all three kinds; the opcode selects whether the date, the time or
        // both count.
        if (op == opHolderDate) return CompareDateParts(a, b, null);
        if (op == opHolderTime) return CompareTimeParts(a, b, null);
        return CompareDateTimes(a, b, null);
    }
    case opHolderDecimal: {
        shDecimal a, b;
        view.Show(request.first);
        EvalExprDecimal(&a, value, ctx);
        view.Show(request.second);
        EvalExprDecimal(&b, value, ctx);
        return CompareDecimals(a, b, null);
    }
    default:
        return 0;
    }
}

namespace {

// A column item as a key value of the sort key opcode.
RowKeyValue ItemKeyValue(int opcode, const EvalItem& item) {
    // The four numeric opcodes share kNumber, so a visitor needs no case for each column type. The
    // value is filled in even for a null item, so isNull must be looked at first. An unknown
    // opcode gives a null key.
    RowKeyValue v;
    v.isNull = item.isNull;
    switch (opcode) {
    case 219: v.kind = RowKeyValue::kNumber; v.number = item.number; break;
    case 225: v.kind = RowKeyValue::kNumber; v.number = item.longValue; break;
    case 226: v.kind = RowKeyValue::kNumber; v.number = item.real; break;
    case 227: v.kind = RowKeyValue::kNumber; v.number = item.ulongValue; break;
    case 220:
        v.kind = RowKeyValue::kText;
        // This is a view into the item's own memory, so the key's text ends when the item is
        // released. A missing text leaves the view empty.
        if (item.text != nullptr) v.text = std::u16string_view(item.text, item.length);
        break;
    case 221: v.kind = RowKeyValue::kDateTime; v.dateTime = item.dateTime; break;
    case 222: v.kind = RowKeyValue::kDate; v.dateTime = item.dateTime; break;
    case 223: v.kind = RowKeyValue::kTime; v.dateTime = item.dateTime; break;
    case 224: v.kind = RowKeyValue::kDecimal; v.decimal = item.decimal; break;
    default: v.isNull = true; break;
    }
    return v;
}

// The value of an expression holder for the row shown.
RowKeyValue ExprKeyValue(int opcode, const ExprNode* value, const EvalContext& ctx) {
    // String holders are not handled here, because their text must be released after the visit;
    // ReadRowKeys does that itself. Other opcodes without a case return a default key.
    RowKeyValue v;
    switch (opcode) {
    case opHolderBoolean: {
        v.kind = RowKeyValue::kInteger;
        v.integer = EvalExprBool(value, ctx);
        // The evaluator's boolean has three states, and -1 is the null one.
        v.isNull = v.integer == -1;
        break;
    }
    case opHolderNumber: case opHolderLong:
        v.kind = RowKeyValue::kNumber;
        v.number = EvalExprDouble(value, ctx);
        v.isNull = IsNullNumber(v.number);
        break;
    case opHolderDate: case opHolderTime: case opHolderDateTime:
        v.kind = opcode == opHolderDate ? RowKeyValue::kDate
                 : opcode == opHolderTime ? RowKeyValue::kTime : RowKeyValue::kDateTime;
        EvalExprDateTime(&v.dateTime, value, ctx);
        v.isNull = false;  // the null parts decide
        break;
    case opHolderDecimal:
        v.kind = RowKeyValue::kDecimal;
        EvalExprDecimal(&v.decimal, value, ctx);
        v.isNull = shDecimalIsNull(v.decimal);
        break;
    default:
        break;
    }
    return v;
}

}  // namespace

// Hands the key of each row to visit, in the order of rows, so that a key is evaluated once per
// row rather than once per comparison. False means that nothing was visited. During a visit the
// primary buffer still shows just that one row, and a text key is valid only until visit returns,
// so the visitor must copy what it keeps.
bool ReadRowKeys(LXInstance* instance, TableData* table, const ExprNode* key, ItemSlot* const* rows, int32_t count,
                 const RowKeyVisitor& visit) {
    if (table == nullptr && instance != nullptr) table = instance->tableData;
    LXDataBuffer* buffer = table != nullptr ? table->primaryBuffer : nullptr;
    // A null rows pointer is accepted with a count of 0; the loops then do nothing and the answer
    // is true.
    if (key == nullptr || buffer == nullptr || (rows == nullptr && count > 0)) return false;
    int op = key->opcode;
    bool expression = (op >= opHolderBoolean && op <= opHolderDateTime) || op == opHolderDecimal;
    bool column = op >= opSortKeyFirst && op <= opSortKeyLast;
    if (!expression && !column) return false;

    EvalContext ctx{instance, table, 0};
    OneRowView view(instance, buffer);
    if (column) {
        auto* ref = static_cast<const ExprColumnRef*>(static_cast<const ExprSortKey*>(key)->column);
        if (ref == nullptr) return false;
        EvalItemSource& source = GetEvalItemSource();
        for (int32_t i = 0; i < count; ++i) {
            EvalItem item;
            view.Show(rows[i]);
            bool has = source.ReadItem(ctx, 0, ref->column, false, &item);
            // The visit comes before the release because a text key points into the item.
            visit(i, ItemKeyValue(op, has ? item : EvalItem{}));
            if (has) source.ReleaseItem(ctx, &item);
        }
        return true;
    }
    const ExprNode* value = ValueNode(static_cast<const AttrExpr*>(key));
    for (int32_t i = 0; i < count; ++i) {
        view.Show(rows[i]);
        if (op == opHolderString || op == opHolderFormat) {
            ExprString* s = EvalExprString(value, ctx);
            RowKeyValue v;
            v.kind = RowKeyValue::kText;
            // A null string and an empty one both have an empty text, so only isNull separates
            // them.
            v.isNull = s == nullptr;
            if (s != nullptr) v.text = ExprStringText(s);
            visit(i, v);
            ReleaseEvalString(ctx, s);
        } else {
            visit(i, ExprKeyValue(op, value, ctx));
        }
    }
    return true;
}
