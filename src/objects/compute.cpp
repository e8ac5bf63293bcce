/*
 * Parses a compute element into a pool record and then describes, modifies, writes, measures and
 * deletes the object made from it. One keyword table serves the parser, Describe and Modify:
 * attributes common to several object kinds go to shared handlers through the slots that
 * ComputeSlots collects, and the others come back by id to the switches here. The expression's
 * result type decides the data type of the display format, so the format is typed only when the
 * expression is known. Changing the expression of a live object also checks for cycles, registers
 * its aggregates and marks them as pending.
 */
#include "objects/compute.h"

#include "definition/modify_state.h"

#include "definition/attr_values.h"
#include "definition/compute_cycles.h"
#include "definition/keyword_table.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/eval_items.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/gob_common.h"
#include "objects/gob_register.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// These ids tie the table below to the switches in ReadOwnValue, Describe and Modify. They do not
// follow the order of the table, so a new id can be added at the end.
enum ComputeId : uint16_t {
    cAccessibleDescription = 0,
    cAccessibleName = 1,
    cAccessibleRole = 2,
    cAttributes = 3,
    cExpression = 4,
    cColor = 5,
    cColType = 6,
    cName = 7,
    cPointer = 8,
    cX = 9,
    cY = 10,
    cHeight = 11,
    cHeightAutosize = 12,
    cWidth = 13,
    cWidthAutosize = 14,
    cFormat = 15,
    cAlignment = 16,
    cBand = 17,
    cBorder = 18,
    cTag = 19,
    cType = 20,
    cMoveable = 21,
    cResizeable = 22,
    cSlideLeft = 23,
    cSlideUp = 24,
    cVisible = 25,
    cHideSnaked = 26,
    cCrosstabRepeat = 27,
    cLineRemove = 28,
    cMultiline = 29,
    cHtmlLink = 30,
    cHtmlLinkTarget = 31,
    cHtmlLinkArgs = 32,
    cHtmlValueIsHtml = 33,
    cHtmlAppendedHtml = 34,
};

// The names stand in alphabetical order; put a new one in its place. ACCENT carries the id of
// BORDER, so both names reach the same value.
constexpr KeywordEntry kComputeTable[] = {
    {u"ACCENT", cBorder, 0},
    {u"ACCESSIBLEDESCRIPTION", cAccessibleDescription, 1},
    {u"ACCESSIBLENAME", cAccessibleName, 1},
    {u"ACCESSIBLEROLE", cAccessibleRole, 1},
    {u"ALIGNMENT", cAlignment, 1},
    {u"ATTRIBUTES", cAttributes, 1},
    {u"BAND", cBand, 1},
    {u"BORDER", cBorder, 1},
    {u"COLOR", cColor, 1},
    {u"COLTYPE", cColType, 1},
    {u"CROSSTAB.REPEAT", cCrosstabRepeat, 0},
    {u"EXPRESSION", cExpression, 1},
    {u"FORMAT", cFormat, 1},
    {u"HEIGHT", cHeight, 1},
    {u"HEIGHT.AUTOSIZE", cHeightAutosize, 1},
    {u"HIDESNAKED", cHideSnaked, 0},
    {u"HTML.APPENDEDHTML", cHtmlAppendedHtml, 1},
    {u"HTML.LINK", cHtmlLink, 1},
    {u"HTML.LINKARGS", cHtmlLinkArgs, 1},
    {u"HTML.LINKTARGET", cHtmlLinkTarget, 1},
    {u"HTML.VALUEISHTML", cHtmlValueIsHtml, 1},
    {u"LINEREMOVE", cLineRemove, 1},
    {u"MOVEABLE", cMoveable, 1},
    {u"MULTILINE", cMultiline, 1},
    {u"NAME", cName, 1},
    {u"POINTER", cPointer, 1},
    {u"RESIZEABLE", cResizeable, 1},
    {u"SLIDELEFT", cSlideLeft, 1},
    {u"SLIDEUP", cSlideUp, 1},
    {u"TAG", cTag, 1},
    {u"TYPE", cType, 1},
    {u"VISIBLE", cVisible, 1},
    {u"WIDTH", cWidth, 1},
    {u"WIDTH.AUTOSIZE", cWidthAutosize, 1},
    {u"X", cX, 1},
    {u"Y", cY, 1},
};

bool RichText(const SyntaxContext* ctx) {
    return ctx->instance->presentationStyle == lxStyleRichText;
}

// Returns 0 on success and 1 on failure, and leaves the target untouched when the word cannot be
// read.
int ReadYesNo(SyntaxContext* ctx, int16_t* out) {
    int16_t err = 0;
    int on = ParseBoolWord(ctx, &err);
    if (err != 0) {
        return 1;
    }
    *out = int16_t(on);
    return 0;
}

// The compute's own values: the shared ones go through the shared handlers.
int ReadOwnValue(SyntaxContext* ctx, int id, void* own) {
    // The pointer is the one ParseComputeElement hands to ParseGobAttributes as its last argument,
    // the record on its stack.
    auto* r = static_cast<ComputeDefinition*>(own);
    int16_t err = 0;
    switch (id) {
    case cAlignment: r->alignment = ParseSharedValue(ctx, &err, opHolderLong); break;
    // The format may come before the expression in the text, so its data type is not known here.
    // Unlike the alignment it is parsed unshared, and ParseComputeElement shares it later.
    case cFormat: r->format = ParseExpressionString(ctx, &err, opHolderFormat); break;  // shared once typed
    case cExpression:
        r->expression = ParseExpressionString(ctx, &err, opHolderAny);
        // Both pointers are tested before the tree is typed. Only a number result gets the null
        // constant; decimal, date and other results keep what the parser left.
        if (r->expression != nullptr && r->expression->tree != nullptr &&
            ExprResultType(r->expression->tree) == exprNumber) {
            r->expression->numberConstant = kExprNullNumber;
        }
        break;
    case cCrosstabRepeat: return ReadYesNo(ctx, &r->crosstabRepeat);
    case cLineRemove: return ReadYesNo(ctx, &r->lineRemove);
    case cMultiline: return ReadYesNo(ctx, &r->multiline);
    default:
        return 1;  // attributes, coltype, type
    }
    return err != 0 ? 1 : 0;
}

constexpr int16_t kRelativeDate = 129;  // relativedate(date, days)

// True when a date-typed tree holds a date without a time: a date column, a
// date literal, date(...), relativedate of a date, an if() of two dates, or
// the first, last, largest or smallest of a date. The compiler types dates
// and datetimes alike; the opcodes tell them apart.
bool IsDateOnly(const ExprNode* node) {
    // Follows the chain of operands for at most 64 nodes and then gives up with false, so a deeper
    // date expression counts as a datetime. For relativedate(if(c, d1, d2), 5) the loop steps to
    // the if, checks d1 by recursion and goes on with d2.
    for (int guard = 0; node != nullptr && guard < 64; ++guard) {
        switch (node->opcode) {
        case opColumnDate:
        case opDateLiteral:
        case opDateOfString:
        case opDateOfDateTime:
        case opDateOfYMD:
            return true;
        case kRelativeDate:
            // Adding days does not add a time, so the answer depends on the first operand alone.
            node = static_cast<const ExprOperator*>(node)->operand[0];
            continue;
        case opIfDate: {
            auto* op = static_cast<const ExprOperator*>(node);
            // Operands 1 and 2 are the two results of the if. One that may carry a time is enough
            // to make the whole a datetime.
            if (!IsDateOnly(op->operand[1])) {
                return false;
            }
            node = op->operand[2];
            continue;
        }
        case opFirstDate:
        case opLastDate:
        case opMaxDate:
        case opMinDate:
            // These aggregates return one of the values of their argument, so they hold a time
            // only if the argument does.
            node = static_cast<const ExprAggregate*>(node)->argument;
            continue;
        default:
            return false;
        }
    }
    return false;
}

bool IsDateOnlyExpression(const AttrExpr* expression) {
    // The result type is tested first, so IsDateOnly is asked only about trees typed as dates.
    return expression != nullptr && ExprResultType(expression->tree) == exprDate && IsDateOnly(expression->tree);
}

// The tree whose result type is the expression's: an aggregate registered
// with the report stands in the tree as a reference to its list entry.
const ExprNode* TypedTree(LXInstance* instance, const ExprNode* tree) {
    // Without an instance there are no aggregate lists to look in, so the tree is returned as it
    // is.
    if (instance == nullptr || tree == nullptr) return tree;
    switch (tree->opcode) {
    case opAggregateResult:
    case opDecimalAggregateResult:
    case opCumulativeSumResult:
    case opCumulativeSumDecimalResult: {
        auto* ref = static_cast<const ExprAggregateResult*>(tree);
        EvalContext ctx{instance, instance->tableData, 0};
        const ExprNode* aggregate = GetEvalItemSource().AggregateNode(ctx, ref->range, ref->index);
        // If the list has no such entry the reference itself is returned, so a tree that was not
        // null never becomes null here.
        return aggregate != nullptr ? aggregate : tree;
    }
    default:
        return tree;
    }
}

const char16_t* ColTypeName(LXInstance* instance, const AttrExpr* expression) {
    if (expression == nullptr || expression->tree == nullptr) {
        return u"?";
    }
    const ExprNode* tree = TypedTree(instance, expression->tree);
    // Booleans and bitmaps are reported as char, like strings. A date needs a second look, since
    // its type alone does not tell date from datetime: the first of a date column gives "date",
    // the first of a datetime column "datetime".
    switch (ExprResultType(tree)) {
    case exprString:
    case exprBoolean:
    case exprBitmap: return u"char";
    case exprNumber: return u"number";
    case exprDate: return IsDateOnly(tree) ? u"date" : u"datetime";
    case exprTime: return u"time";
    case exprDecimal: return u"decimal";
    default: return u"?";
    }
}

}  // namespace

// The result goes into the format's dataType, which callers cast to 8 bits; the largest code, 10,
// fits. A missing expression gets 1, the same code as strings and other types.
int ComputeDataType(const AttrExpr* expression) {
    if (expression == nullptr || expression->tree == nullptr) {
        return 1;
    }
    switch (ExprResultType(expression->tree)) {
    case exprNumber: return 2;
    case exprDate: return IsDateOnlyExpression(expression) ? 4 : 3;
    case exprTime: return 5;
    case exprDecimal: return 10;
    default: return 1;
    }
}

// The slots point into the record passed in, so they are valid only as long as that record is and
// do not follow a copy of it.
static GobAttrSlots ComputeSlots(ComputeDefinition* r, const LXInstance* instance) {
    return TextObjectSlots(r, instance != nullptr && instance->presentationStyle == lxStyleRichText);
}

// Returns 0 on success and 1 on failure. The caller may pass a null out; otherwise it is cleared
// first, so a failure leaves null there and not an old pointer.
int ParseComputeElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    // The values are collected on the stack, so an element that fails the checks below never takes
    // a record from the pool.
    ComputeDefinition v{};
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kComputeTable, KeywordCount(kComputeTable), ComputeSlots(&v, ctx->instance),
                           &parsed, ReadOwnValue, &v) != 0) {
        return 1;
    }
    if (v.expression == nullptr) {
        return 1;
    }
    // Outside a rich text report all four geometry values are required; a rich text report may
    // leave them out.
    if (!RichText(ctx) && (v.x == nullptr || v.y == nullptr || v.width == nullptr || v.height == nullptr)) {
        return 1;
    }
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<ComputeDefinition*>(shPoolAllocZero(instance->pool, sizeof(ComputeDefinition)));
    if (r == nullptr) {
        return 1;
    }
    *r = v;
    // The slots are built anew for the pool record. Those used for parsing point into v, and
    // writing through them would not reach r.
    if (!FinishGobRecord(ctx, r, ComputeSlots(r, instance), parsed, gobCompute)) {
        return 1;
    }
    // The whole element has been read by now, so the expression can be typed even if it came after
    // the format.
    int type = ComputeDataType(r->expression);
    if (r->format != nullptr) {
        r->format->dataType = uint8_t(type);
        // The type is set before sharing, because a shared value may be used by other objects and
        // must not be changed afterwards. The call can return a different pointer, so the result
        // is stored back.
        r->format = ShareExpression(ctx, r->format);
    } else {
        r->format = MakeDefaultFormat(ctx, type);
    }
    if (RichText(ctx)) {
        // Rich-text input fields are kept by the rich-text presentation; the
        // record is counted as a named object like a band's.
        r->band = nullptr;
        if (r->name != nullptr) {
            ++instance->objectCount;
        }
        if (!AddRichTextField(instance, r)) {
            return 1;
        }
    } else if (!LinkParsedGob(ctx, r, r->x, r->width, r->border)) {
        return 1;
    }
    // nextObjectNumber holds the last number given and is raised before use, so 1000 gives 1001.
    // The last number is 32000, which still fits the 16-bit field; after that fieldNumber stays 0.
    // Numbering comes at the end, so a refused element uses up no number.
    if (instance->nextObjectNumber < 32000) {
        r->fieldNumber = ++instance->nextObjectNumber;
    }
    if (out != nullptr) {
        *out = r;
    }
    return 0;
}

GobAttrSlots LXComputeGob::Slots() {
    return ComputeSlots(record(), instance);
}

int LXComputeGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    ComputeDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = FindKeyword(name, kComputeTable, KeywordCount(kComputeTable));
    bool rich = instance != nullptr && instance->presentationStyle == lxStyleRichText;
    // This test must precede the shared handler, which would otherwise answer for width.autosize.
    // Crosstab.repeat can be read and written in syntax but not described; the other three are
    // described only in a rich text report.
    if (id == cCrosstabRepeat || ((id == cWidthAutosize || id == cLineRemove || id == cMultiline) && !rich)) {
        return 1;
    }
    int shared = DescribeGobAttribute(this, ctx, Slots(), {kComputeTable, KeywordCount(kComputeTable)}, name, &id);
    // A result of 0 or more is final. A negative one means that the attribute is the compute's
    // own, and id then selects it below.
    if (shared >= 0) {
        return shared;
    }
    // The type and the attribute list are the same for every compute, so they are answered before
    // the record is needed.
    switch (id) {
    case cType:
        DescribeText(ctx, u"compute");
        return 0;
    case cAttributes:
        DescribeGobAttributeNames(ctx, kComputeTable, KeywordCount(kComputeTable), {ggBackground, ggFont});
        return 0;
    default:
        break;
    }
    if (r == nullptr) {
        // A missing record is answered with "?" and counts as success, not as an unknown
        // attribute.
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (id) {
    case cAlignment: DescribeValue(ctx, r->alignment); break;
    case cFormat: DescribeValue(ctx, r->format); break;
    case cExpression: DescribeValue(ctx, r->expression); break;
    case cColType: DescribeText(ctx, ColTypeName(ctx->instance, r->expression)); break;
    case cLineRemove: DescribeYesNo(ctx, r->lineRemove != 0); break;
    case cMultiline: DescribeYesNo(ctx, r->multiline != 0); break;
    default:
        return 1;
    }
    return 0;
}

int LXComputeGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    ComputeDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    if (r == nullptr) {
        return 1;
    }
    bool rich = instance->presentationStyle == lxStyleRichText;
    int32_t id = FindKeyword(name, kComputeTable, KeywordCount(kComputeTable));
    // Refused before the shared handler can change it; lineremove and multiline make the same rich
    // text test in their own case.
    if (id == cWidthAutosize && !rich) {
        return 1;
    }
    int shared = ModifyGobAttribute(this, ctx, Slots(), {kComputeTable, KeywordCount(kComputeTable)}, name, &id);
    if (shared >= 0) {
        return shared;
    }
    switch (id) {
    case cLineRemove:
    case cMultiline: {
        bool on = false;
        // The value is parsed into a local first, so a bad word leaves the stored setting as it
        // was.
        if (!rich || ParseModifyBool(ctx, &on) != 0) {
            return 1;
        }
        (id == cLineRemove ? r->lineRemove : r->multiline) = on ? 1 : 0;
        return 0;
    }
    case cAlignment: return ReplaceValue(ctx, &r->alignment, opHolderLong);
    case cExpression: {
        // The new value is parsed and checked while the old one stays in place, so each failure
        // below leaves the object unchanged.
        AttrExpr* value = ParseAttributeValue(ctx, opHolderAny);
        if (value == nullptr) {
            return 1;
        }
        // A field that would reach itself through others never gets a value:
        // refused as the compile refuses it, the old expression kept.
        const std::u16string cycle = ComputedFieldCycle(instance, r, value);
        // An empty string means that no cycle was found; otherwise the string is the message to
        // report. If a is b + 1, setting b to a * 2 is refused. The new value has no owner yet and
        // is freed here.
        if (!cycle.empty()) {
            FreeExpression(ctx, value);
            ReportModifyError(ctx, cycle);
            return 1;
        }
        FreeExpression(ctx, r->expression);
        r->expression = value;
        // The new expression's aggregates join the report's lists and are
        // computed when the Modify ends.
        RegisterGobForRunningReport(instance, r);
        NoteModify(ctx, lxModifyAggregates);
        instance->SetFlag2(lxFlag2AggregatesPending, true);
        return 0;
    }
    case cFormat: {
        // The format takes its data type from the expression, so it cannot be set without one.
        if (r->expression == nullptr) {
            return 1;
        }
        AttrExpr* value = ParseAttributeValue(ctx, opHolderFormat);
        if (value == nullptr) {
            return 1;
        }
        value->dataType = uint8_t(ComputeDataType(r->expression));
        // The old format is released only after the new one has been parsed and typed.
        FreeExpression(ctx, r->format);
        r->format = value;
        return 0;
    }
    default:
        return 1;  // attributes, coltype, crosstab.repeat, type
    }
}

int LXComputeGob::WriteSyntax(SyntaxContext* ctx) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    GobAttrSlots s = Slots();
    AppendOut(ctx, u"compute(");
    WriteCommonAttributes(ctx);
    WriteFontAttributes(ctx, r->font);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteAttribute(ctx, r->color, u"color");
    WriteGobGeometry(ctx, s);
    WriteAttribute(ctx, r->format, u"format");
    WriteAttribute(ctx, r->expression, u"expression");
    WriteAttribute(ctx, r->alignment, u"alignment");
    WriteAttribute(ctx, r->border, u"border");
    WriteGobLink(ctx, s);
    // Written in both states, unlike the column flags that are written only when set.
    AppendOut(ctx, r->crosstabRepeat != 0 ? u"crosstab.repeat=yes " : u"crosstab.repeat=no ");
    WriteGobAccessibility(ctx, s);
    AppendOut(ctx, u")\r\n");
    return 1;
}

// Releases the values that make up the look but keeps the expression, which DeleteDefinition
// frees. Each slot is cleared after freeing, so a later delete does not release the same value
// twice.
void LXComputeGob::FreeStyleAttributes(SyntaxContext* ctx) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    FreeGobStyleValues(ctx, Slots());
    for (AttrExpr** slot : {&r->format, &r->alignment}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
}

void LXComputeGob::DeleteDefinition(SyntaxContext* ctx) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    LXGob::DeleteDefinition(ctx);
    // The slots and the three values are reached through the record, so all of them must be freed
    // before FreeDefinitionRecord. The record must not be used after that call.
    FreeGobValues(ctx, Slots());
    for (AttrExpr** slot : {&r->format, &r->alignment, &r->expression}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    FreeDefinitionRecord();
}

int32_t LXComputeGob::GetAutoHeight(LXInstance*, PaintRecord*, int32_t row) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    // The text measured is the expression's value for the given row; the instance used is the
    // object's own, not the parameter.
    return TextAutoHeight(instance, r->font, GobValueText(instance, r->expression, row), r->alignment, GetWidth(), GetHeight());
}

int32_t LXComputeGob::GetAutoWidth(LXInstance*, PaintRecord*, int32_t row) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    return TextAutoWidth(instance, r->font, GobValueText(instance, r->expression, row), r->alignment, GetWidth());
}

void LXComputeGob::InvalidateGeometry() {
    InvalidateGobGeometry(Slots());
}
