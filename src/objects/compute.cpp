#include "objects/compute.h"

#include "objects/gob_register.h"
#include "definition/modify_state.h"

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "host/instance.h"
#include "objects/gob_common.h"
#include "objects/gob_register.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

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

int CommonOf(int id) {
    switch (id) {
    case cName: return gcName;
    case cBand: return gcBand;
    case cVisible: return gcVisible;
    case cTag: return gcTag;
    case cPointer: return gcPointer;
    case cMoveable: return gcMoveable;
    case cResizeable: return gcResizeable;
    case cHideSnaked: return gcHideSnaked;
    case cSlideLeft: return gcSlideLeft;
    case cSlideUp: return gcSlideUp;
    case cHeightAutosize: return gcHeightAutosize;
    case cWidthAutosize: return gcWidthAutosize;
    default: return -1;
    }
}

struct ComputeValues {
    GobCommonValues common;
    FontRecord font{};
    BackgroundPair background{};
    AttrExpr* color = nullptr;
    AttrExpr* x = nullptr;
    AttrExpr* y = nullptr;
    AttrExpr* height = nullptr;
    AttrExpr* width = nullptr;
    AttrExpr* format = nullptr;
    AttrExpr* expression = nullptr;
    AttrExpr* alignment = nullptr;
    AttrExpr* border = nullptr;
    AttrExpr* link = nullptr;
    AttrExpr* linkTarget = nullptr;
    char16_t* linkArgs = nullptr;
    AttrExpr* valueIsHtml = nullptr;
    AttrExpr* appendedHtml = nullptr;
    AttrExpr* accessibleName = nullptr;
    AttrExpr* accessibleDescription = nullptr;
    int32_t accessibleRole = 0;
    int16_t crosstabRepeat = 0;
    int16_t lineRemove = 0;
    int16_t multiline = 0;
};

bool RichText(const SyntaxContext* ctx) {
    return ctx->instance->presentationStyle == lxStyleRichText;
}

int ReadYesNo(SyntaxContext* ctx, int16_t* out) {
    int16_t err = 0;
    int on = ParseBoolWord(ctx, &err);
    if (err != 0) {
        return 1;
    }
    *out = int16_t(on);
    return 0;
}

int ReadComputeValue(SyntaxContext* ctx, int id, ComputeValues* v) {
    int common = CommonOf(id);
    if (common >= 0) {
        return ParseCommonAttribute(ctx, GobCommonAttr(common), &v->common);
    }
    int16_t err = 0;
    switch (id) {
    case cAccessibleDescription:
        v->accessibleDescription = ParseExpressionString(ctx, &err, opHolderString);
        break;
    case cAccessibleName: v->accessibleName = ParseExpressionString(ctx, &err, opHolderString); break;
    case cAccessibleRole: return ParseSignedInt(ctx, &v->accessibleRole);
    case cColor: v->color = ParseSharedValue(ctx, &err, opHolderLong); break;
    case cAlignment: v->alignment = ParseSharedValue(ctx, &err, opHolderLong); break;
    case cBorder: v->border = ParseSharedValue(ctx, &err, opHolderLong); break;
    case cX: v->x = ParseSharedValue(ctx, &err, opHolderLong, exprUnitX); break;
    case cWidth:
        v->width = ParseSharedValue(ctx, &err, opHolderLong, RichText(ctx) ? exprUnitNone : exprUnitX);
        break;
    case cY: v->y = ParseSharedValue(ctx, &err, opHolderLong, exprUnitY); break;
    case cHeight: v->height = ParseSharedValue(ctx, &err, opHolderLong, exprUnitY); break;
    case cFormat: v->format = ParseExpressionString(ctx, &err, opHolderFormat); break;  // shared once typed
    case cExpression:
        v->expression = ParseExpressionString(ctx, &err, opHolderAny);
        if (v->expression != nullptr && v->expression->tree != nullptr &&
            ExprResultType(v->expression->tree) == exprNumber) {
            v->expression->numberConstant = kExprNullNumber;
        }
        break;
    case cHtmlLink: v->link = ParseSharedValue(ctx, &err, opHolderString); break;
    case cHtmlLinkTarget: v->linkTarget = ParseSharedValue(ctx, &err, opHolderString); break;
    case cHtmlValueIsHtml: v->valueIsHtml = ParseSharedValue(ctx, &err, opHolderBoolean); break;
    case cHtmlAppendedHtml: v->appendedHtml = ParseSharedValue(ctx, &err, opHolderString); break;
    case cHtmlLinkArgs:
        v->linkArgs = ParseStringLiteral(ctx);
        return v->linkArgs == nullptr ? 1 : 0;
    case cCrosstabRepeat: return ReadYesNo(ctx, &v->crosstabRepeat);
    case cLineRemove: return ReadYesNo(ctx, &v->lineRemove);
    case cMultiline: return ReadYesNo(ctx, &v->multiline);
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
    for (int guard = 0; node != nullptr && guard < 64; ++guard) {
        switch (node->opcode) {
        case opColumnDate:
        case opDateLiteral:
        case opDateOfString:
        case opDateOfDateTime:
        case opDateOfYMD:
            return true;
        case kRelativeDate:
            node = static_cast<const ExprOperator*>(node)->operand[0];
            continue;
        case opIfDate: {
            auto* op = static_cast<const ExprOperator*>(node);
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
            node = static_cast<const ExprAggregate*>(node)->argument;
            continue;
        default:
            return false;
        }
    }
    return false;
}

bool IsDateOnlyExpression(const AttrExpr* expression) {
    return expression != nullptr && ExprResultType(expression->tree) == exprDate && IsDateOnly(expression->tree);
}

const char16_t* ColTypeName(const AttrExpr* expression) {
    if (expression == nullptr || expression->tree == nullptr) {
        return u"?";
    }
    switch (ExprResultType(expression->tree)) {
    case exprString:
    case exprBoolean:
    case exprBitmap: return u"char";
    case exprNumber: return u"number";
    case exprDate: return IsDateOnlyExpression(expression) ? u"date" : u"datetime";
    case exprTime: return u"time";
    case exprDecimal: return u"decimal";
    default: return u"?";
    }
}

}  // namespace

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

int ParseComputeElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    ComputeValues v;
    for (;;) {
        int group = ParseBackgroundAttribute(ctx, &v.background);
        if (group < 0) {
            group = ParseFontAttribute(ctx, &v.font);
        }
        if (group == 0) {
            return 1;
        }
        if (group > 0) {
            continue;
        }
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            break;
        }
        int32_t id = FindKeyword(shTokenText(word), kComputeTable, KeywordCount(kComputeTable));
        shTokenRelease(ctx->pool, word);
        if (int16_t(id) < 0 || !ParseEquals(ctx) || ReadComputeValue(ctx, id, &v) != 0) {
            return 1;
        }
    }
    if (v.expression == nullptr) {
        return 1;
    }
    if (!RichText(ctx) && (v.x == nullptr || v.y == nullptr || v.width == nullptr || v.height == nullptr)) {
        return 1;
    }
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<ComputeDefinition*>(shPoolAllocZero(instance->pool, sizeof(ComputeDefinition)));
    if (r == nullptr) {
        return 1;
    }
    FillGobHeader(r, v.common, gobCompute);
    r->font = ShareFontRecord(ctx, &v.font);
    r->background = v.background;
    r->color = v.color;
    r->x = v.x;
    r->y = v.y;
    r->height = v.height;
    r->width = v.width;
    r->crosstabRepeat = v.crosstabRepeat;
    r->lineRemove = v.lineRemove;
    r->multiline = v.multiline;
    r->border = v.border;
    r->alignment = v.alignment;
    r->htmlValueIsHtml = v.valueIsHtml;
    r->htmlAppendedHtml = v.appendedHtml;
    int16_t linkError = 0;
    r->htmlLink = MakeHtmlLink(ctx, v.link, v.linkTarget, v.linkArgs, &linkError);
    if (linkError != 0) {
        return 1;
    }
    r->expression = v.expression;
    int type = ComputeDataType(v.expression);
    if (v.format != nullptr) {
        v.format->dataType = uint8_t(type);
        r->format = ShareExpression(ctx, v.format);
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
    r->accessibleDescription = v.accessibleDescription;
    r->accessibleName = v.accessibleName;
    r->accessibleRole = v.accessibleRole;
    if (instance->nextObjectNumber < 32000) {
        r->fieldNumber = ++instance->nextObjectNumber;
    }
    if (out != nullptr) {
        *out = r;
    }
    return 0;
}

int LXComputeGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    ComputeDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int group = DescribeBackgroundAttribute(ctx, r != nullptr ? &r->background : nullptr, name);
    if (group < 0) {
        group = DescribeFontAttribute(ctx, r != nullptr ? r->font : nullptr, name);
    }
    if (group >= 0) {
        return group > 0 ? 0 : 1;
    }
    int32_t id = FindKeyword(name, kComputeTable, KeywordCount(kComputeTable));
    if (int16_t(id) < 0 || id == cCrosstabRepeat) {
        return 1;
    }
    bool rich = instance != nullptr && instance->presentationStyle == lxStyleRichText;
    if ((id == cWidthAutosize || id == cLineRemove || id == cMultiline) && !rich) {
        return 1;
    }
    int common = CommonOf(id);
    if (common >= 0) {
        return DescribeCommonAttribute(this, ctx, GobCommonAttr(common));
    }
    if (id == cType) {
        DescribeText(ctx, u"compute");
        return 0;
    }
    if (id == cAttributes) {
        if (ctx->outText != nullptr) {
            AppendOut(ctx, u"\n");
        }
        bool first = true;
        AppendListedNames(ctx, kComputeTable, KeywordCount(kComputeTable), &first);
        AppendBackgroundNames(ctx, &first);
        AppendFontNames(ctx, &first);
        return 0;
    }
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (id) {
    case cAccessibleDescription: DescribeValue(ctx, r->accessibleDescription); break;
    case cAccessibleName: DescribeValue(ctx, r->accessibleName); break;
    case cAccessibleRole: DescribeLong(ctx, r->accessibleRole); break;
    case cColor: DescribeValue(ctx, r->color); break;
    case cAlignment: DescribeValue(ctx, r->alignment); break;
    case cBorder: DescribeValue(ctx, r->border); break;
    case cX: DescribeValue(ctx, r->x); break;
    case cY: DescribeValue(ctx, r->y); break;
    case cHeight: DescribeValue(ctx, r->height); break;
    case cWidth: DescribeValue(ctx, r->width); break;
    case cFormat: DescribeValue(ctx, r->format); break;
    case cExpression: DescribeValue(ctx, r->expression); break;
    case cColType: DescribeText(ctx, ColTypeName(r->expression)); break;
    case cLineRemove: DescribeYesNo(ctx, r->lineRemove != 0); break;
    case cMultiline: DescribeYesNo(ctx, r->multiline != 0); break;
    case cHtmlValueIsHtml: DescribeValue(ctx, r->htmlValueIsHtml); break;
    case cHtmlAppendedHtml: DescribeValue(ctx, r->htmlAppendedHtml); break;
    case cHtmlLink: DescribeValue(ctx, r->htmlLink != nullptr ? r->htmlLink->link : nullptr); break;
    case cHtmlLinkTarget: DescribeValue(ctx, r->htmlLink != nullptr ? r->htmlLink->target : nullptr); break;
    case cHtmlLinkArgs:
        DescribeText(ctx, r->htmlLink != nullptr && r->htmlLink->argText != nullptr ? r->htmlLink->argText : u"?");
        break;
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
    int group = ModifyBackgroundAttribute(ctx, &r->background, name);
    if (group < 0) {
        group = ModifyFontAttribute(ctx, &r->font, name);
    }
    if (group >= 0) {
        return group > 0 ? 0 : 1;
    }
    int32_t id = FindKeyword(name, kComputeTable, KeywordCount(kComputeTable));
    if (int16_t(id) < 0) {
        return 1;
    }
    bool rich = instance->presentationStyle == lxStyleRichText;
    switch (id) {
    case cAttributes:
    case cBand:
    case cColType:
    case cCrosstabRepeat:
    case cName:
    case cType:
        return 1;
    case cWidthAutosize:
        return rich ? ModifyCommonFlag(this, ctx, gcWidthAutosize) : 1;
    case cLineRemove:
    case cMultiline: {
        bool on = false;
        if (!rich || ParseModifyBool(ctx, &on) != 0) {
            return 1;
        }
        (id == cLineRemove ? r->lineRemove : r->multiline) = on ? 1 : 0;
        return 0;
    }
    case cMoveable:
    case cResizeable:
    case cHideSnaked:
    case cHeightAutosize:
    case cSlideLeft:
    case cSlideUp:
        return ModifyCommonFlag(this, ctx, GobCommonAttr(CommonOf(id)));
    case cAccessibleDescription: return ReplaceValue(ctx, &r->accessibleDescription, opHolderString);
    case cAccessibleName: return ReplaceValue(ctx, &r->accessibleName, opHolderString);
    case cTag: return ReplaceValue(ctx, &r->tag, opHolderString);
    case cHtmlAppendedHtml: return ReplaceValue(ctx, &r->htmlAppendedHtml, opHolderString);
    case cHtmlValueIsHtml: return ReplaceValue(ctx, &r->htmlValueIsHtml, opHolderBoolean);
    case cColor: return ReplaceValue(ctx, &r->color, opHolderLong);
    case cAlignment: return ReplaceValue(ctx, &r->alignment, opHolderLong);
    case cVisible: return ReplaceValue(ctx, &r->visible, opHolderLong);
    case cY: return ReplaceValue(ctx, &r->y, opHolderLong, exprUnitY);
    case cHeight: return ReplaceValue(ctx, &r->height, opHolderLong, exprUnitY);
    case cExpression: {
        if (ReplaceValue(ctx, &r->expression, opHolderAny) != 0) {
            return 1;
        }
        // The new expression's aggregates join the report's lists and are
        // computed when the Modify ends.
        RegisterGobForRunningReport(instance, r);
        NoteModify(ctx, lxModifyAggregates);
        instance->SetFlag2(lxFlag2AggregatesPending, true);
        return 0;
    }
    case cFormat: {
        if (r->expression == nullptr) {
            return 1;
        }
        AttrExpr* value = ParseAttributeValue(ctx, opHolderFormat);
        if (value == nullptr) {
            return 1;
        }
        value->dataType = uint8_t(ComputeDataType(r->expression));
        FreeExpression(ctx, r->format);
        r->format = value;
        return 0;
    }
    case cPointer:
        if (ReplaceValue(ctx, &r->pointer, opHolderPointer) != 0) {
            return 1;
        }
        instance->stateFlags |= lxStatePointerValues;
        return 0;
    case cBorder:
    case cX:
    case cWidth: {
        AttrExpr** slot = id == cBorder ? &r->border : id == cX ? &r->x : &r->width;
        int16_t unit = id == cBorder ? exprUnitNone : (id == cWidth && rich ? exprUnitNone : exprUnitX);
        if (ReplaceValue(ctx, slot, opHolderLong, unit) != 0) {
            return 1;
        }
        GrowReportWidth(instance, &instance->reportWidth, r->x, r->width, r->border);
        return 0;
    }
    case cHtmlLink:
    case cHtmlLinkTarget: {
        if (r->htmlLink == nullptr) {
            r->htmlLink = static_cast<HtmlLink*>(shPoolAllocZero(instance->pool, sizeof(HtmlLink)));
            if (r->htmlLink == nullptr) {
                return 1;
            }
        }
        return ReplaceValue(ctx, id == cHtmlLink ? &r->htmlLink->link : &r->htmlLink->target, opHolderString);
    }
    case cHtmlLinkArgs:
        return ModifyLinkArguments(ctx, &r->htmlLink);
    case cAccessibleRole: {
        int32_t n = 0;
        if (ParseModifyInt(ctx, &n) != 0) {
            return 1;
        }
        r->accessibleRole = n;
        return 0;
    }
    default:
        return 1;
    }
}

int LXComputeGob::WriteSyntax(SyntaxContext* ctx) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    AppendOut(ctx, u"compute(");
    WriteCommonAttributes(ctx);
    WriteFontAttributes(ctx, r->font);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteAttribute(ctx, r->color, u"color");
    WriteAttribute(ctx, r->x, u"x");
    WriteAttribute(ctx, r->y, u"y");
    WriteAttribute(ctx, r->height, u"height");
    WriteAttribute(ctx, r->width, u"width");
    WriteAttribute(ctx, r->format, u"format");
    WriteAttribute(ctx, r->expression, u"expression");
    WriteAttribute(ctx, r->alignment, u"alignment");
    WriteAttribute(ctx, r->border, u"border");
    WriteHtmlLink(ctx, r->htmlLink);
    WriteAttribute(ctx, r->htmlValueIsHtml, u"html.valueishtml");
    WriteAttribute(ctx, r->htmlAppendedHtml, u"html.appendedhtml");
    AppendOut(ctx, r->crosstabRepeat != 0 ? u"crosstab.repeat=yes " : u"crosstab.repeat=no ");
    WriteAttribute(ctx, r->accessibleDescription, u"accessibledescription");
    WriteAttribute(ctx, r->accessibleName, u"accessiblename");
    if (r->accessibleRole != 0) {
        AppendOut(ctx, u"accessiblerole=");
        AppendOutNumber(ctx, r->accessibleRole);
        AppendOut(ctx, u" ");
    }
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXComputeGob::FreeStyleAttributes(SyntaxContext* ctx) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    FreeFontRecord(ctx, &r->font);
    FreeExpression(ctx, r->background.mode);
    FreeExpression(ctx, r->background.color);
    r->background = {};
    for (AttrExpr** slot : {&r->color, &r->format, &r->alignment, &r->border, &r->htmlValueIsHtml}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    FreeHtmlLink(ctx, &r->htmlLink);
}

void LXComputeGob::DeleteDefinition(SyntaxContext* ctx) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    LXGob::DeleteDefinition(ctx);
    FreeStyleAttributes(ctx);
    for (AttrExpr** slot : {&r->x, &r->y, &r->height, &r->width, &r->expression}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    shPoolFree(instance->pool, r);
    definition = nullptr;
}

int32_t LXComputeGob::GetX() { return record() != nullptr ? GobValuePixels(instance, record()->x) : 0; }
int32_t LXComputeGob::GetY() { return record() != nullptr ? GobValuePixels(instance, record()->y) : 0; }
int32_t LXComputeGob::GetWidth() { return record() != nullptr ? GobValuePixels(instance, record()->width) : 0; }
int32_t LXComputeGob::GetHeight() {
    return record() != nullptr ? GobValuePixels(instance, record()->height) : 0;
}
int32_t LXComputeGob::GetPixelX() { return record() != nullptr ? GobDesignPixels(instance, record()->x) : 0; }
int32_t LXComputeGob::GetPixelWidth() {
    return record() != nullptr ? GobDesignPixels(instance, record()->width) : 0;
}
int16_t LXComputeGob::GetBorder() {
    return record() != nullptr ? int16_t(GobValuePixels(instance, record()->border)) : 0;
}

int32_t LXComputeGob::GetAutoHeight(LXInstance*, PaintRecord*, int32_t row) {
    ComputeDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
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
    if (ComputeDefinition* r = record()) {
        InvalidateTextGeometry(r->x, r->y, r->height, r->width, r->font);
    }
}
