#include "objects/text.h"

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "host/instance.h"
#include "objects/gob_common.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

enum TextId : uint16_t {
    tAccessibleDescription = 0,
    tAccessibleName = 1,
    tAccessibleRole = 2,
    tAttributes = 3,
    tColor = 4,
    tAlignment = 5,
    tBorder = 6,
    tName = 7,
    tPointer = 8,
    tX = 9,
    tY = 10,
    tHeight = 11,
    tHeightAutosize = 12,
    tWidth = 13,
    tBand = 14,
    tResizeable = 15,
    tMoveable = 16,
    tTag = 17,
    tType = 18,
    tText = 19,
    tSlideLeft = 20,
    tSlideUp = 21,
    tHideSnaked = 22,
    tVisible = 23,
    tHtmlLink = 24,
    tHtmlLinkTarget = 25,
    tHtmlLinkArgs = 26,
    tHtmlValueIsHtml = 27,
    tHtmlAppendedHtml = 28,
};

constexpr KeywordEntry kTextTable[] = {
    {u"ACCENT", tBorder, 0},
    {u"ACCESSIBLEDESCRIPTION", tAccessibleDescription, 1},
    {u"ACCESSIBLENAME", tAccessibleName, 1},
    {u"ACCESSIBLEROLE", tAccessibleRole, 1},
    {u"ALIGNMENT", tAlignment, 1},
    {u"ATTRIBUTES", tAttributes, 1},
    {u"BAND", tBand, 1},
    {u"BORDER", tBorder, 1},
    {u"COLOR", tColor, 1},
    {u"HEIGHT", tHeight, 1},
    {u"HEIGHT.AUTOSIZE", tHeightAutosize, 1},
    {u"HIDESNAKED", tHideSnaked, 0},
    {u"HTML.APPENDEDHTML", tHtmlAppendedHtml, 1},
    {u"HTML.LINK", tHtmlLink, 1},
    {u"HTML.LINKARGS", tHtmlLinkArgs, 1},
    {u"HTML.LINKTARGET", tHtmlLinkTarget, 1},
    {u"HTML.VALUEISHTML", tHtmlValueIsHtml, 1},
    {u"MOVEABLE", tMoveable, 1},
    {u"NAME", tName, 1},
    {u"POINTER", tPointer, 1},
    {u"RESIZEABLE", tResizeable, 1},
    {u"SLIDELEFT", tSlideLeft, 1},
    {u"SLIDEUP", tSlideUp, 1},
    {u"TAG", tTag, 1},
    {u"TEXT", tText, 1},
    {u"TYPE", tType, 1},
    {u"VISIBLE", tVisible, 1},
    {u"WIDTH", tWidth, 1},
    {u"X", tX, 1},
    {u"Y", tY, 1},
};

// The common attribute of an id, or -1.
int CommonOf(int id) {
    switch (id) {
    case tName: return gcName;
    case tBand: return gcBand;
    case tVisible: return gcVisible;
    case tTag: return gcTag;
    case tPointer: return gcPointer;
    case tMoveable: return gcMoveable;
    case tResizeable: return gcResizeable;
    case tHideSnaked: return gcHideSnaked;
    case tSlideLeft: return gcSlideLeft;
    case tSlideUp: return gcSlideUp;
    case tHeightAutosize: return gcHeightAutosize;
    default: return -1;
    }
}

struct TextValues {
    GobCommonValues common;
    FontRecord font{};
    BackgroundPair background{};
    AttrExpr* color = nullptr;
    AttrExpr* alignment = nullptr;
    AttrExpr* border = nullptr;
    AttrExpr* x = nullptr;
    AttrExpr* y = nullptr;
    AttrExpr* height = nullptr;
    AttrExpr* width = nullptr;
    AttrExpr* text = nullptr;
    AttrExpr* link = nullptr;
    AttrExpr* linkTarget = nullptr;
    char16_t* linkArgs = nullptr;
    AttrExpr* valueIsHtml = nullptr;
    AttrExpr* appendedHtml = nullptr;
    AttrExpr* accessibleName = nullptr;
    AttrExpr* accessibleDescription = nullptr;
    int32_t accessibleRole = 0;
};

// Reads one attribute value into the collected values. 0, or 1 on error.
int ReadTextValue(SyntaxContext* ctx, int id, TextValues* v) {
    int common = CommonOf(id);
    if (common >= 0) {
        return ParseCommonAttribute(ctx, GobCommonAttr(common), &v->common);
    }
    int16_t err = 0;
    switch (id) {
    case tAccessibleDescription:
        v->accessibleDescription = ParseExpressionString(ctx, &err, opHolderString);
        break;
    case tAccessibleName:
        v->accessibleName = ParseExpressionString(ctx, &err, opHolderString);
        break;
    case tAccessibleRole:
        return ParseSignedInt(ctx, &v->accessibleRole);
    case tColor: v->color = ParseSharedValue(ctx, &err, opHolderLong); break;
    case tAlignment: v->alignment = ParseSharedValue(ctx, &err, opHolderLong); break;
    case tBorder: v->border = ParseSharedValue(ctx, &err, opHolderLong); break;
    case tX: v->x = ParseSharedValue(ctx, &err, opHolderLong, exprUnitX); break;
    case tWidth: {
        int16_t unit = ctx->instance->presentationStyle == lxStyleRichText ? exprUnitNone : exprUnitX;
        v->width = ParseSharedValue(ctx, &err, opHolderLong, unit);
        break;
    }
    case tY: v->y = ParseSharedValue(ctx, &err, opHolderLong, exprUnitY); break;
    case tHeight: v->height = ParseSharedValue(ctx, &err, opHolderLong, exprUnitY); break;
    case tText: v->text = ParseSharedValue(ctx, &err, opHolderString); break;
    case tHtmlLink: v->link = ParseSharedValue(ctx, &err, opHolderString); break;
    case tHtmlLinkTarget: v->linkTarget = ParseSharedValue(ctx, &err, opHolderString); break;
    case tHtmlValueIsHtml: v->valueIsHtml = ParseSharedValue(ctx, &err, opHolderBoolean); break;
    case tHtmlAppendedHtml: v->appendedHtml = ParseSharedValue(ctx, &err, opHolderString); break;
    case tHtmlLinkArgs:
        v->linkArgs = ParseStringLiteral(ctx);
        return v->linkArgs == nullptr ? 1 : 0;
    default:
        return 1;  // attributes, type
    }
    return err != 0 ? 1 : 0;
}

}  // namespace

int ParseTextElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    TextValues v;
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
        int32_t id = FindKeyword(shTokenText(word), kTextTable, KeywordCount(kTextTable));
        shTokenRelease(ctx->pool, word);
        if (int16_t(id) < 0 || !ParseEquals(ctx) || ReadTextValue(ctx, id, &v) != 0) {
            return 1;
        }
    }
    if (v.x == nullptr || v.y == nullptr || v.width == nullptr || v.height == nullptr || v.text == nullptr) {
        return 1;
    }
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<TextDefinition*>(shPoolAllocZero(instance->pool, sizeof(TextDefinition)));
    if (r == nullptr) {
        return 1;
    }
    FillGobHeader(r, v.common, gobText);
    r->font = ShareFontRecord(ctx, &v.font);
    r->background = v.background;
    r->color = v.color;
    r->alignment = v.alignment;
    r->border = v.border;
    r->x = v.x;
    r->y = v.y;
    r->height = v.height;
    r->width = v.width;
    r->text = v.text;
    int16_t linkError = 0;
    r->htmlLink = MakeHtmlLink(ctx, v.link, v.linkTarget, v.linkArgs, &linkError);
    if (linkError != 0) {
        return 1;
    }
    r->htmlValueIsHtml = v.valueIsHtml;
    r->htmlAppendedHtml = v.appendedHtml;
    r->accessibleName = v.accessibleName;
    r->accessibleDescription = v.accessibleDescription;
    r->accessibleRole = v.accessibleRole;
    if (!LinkParsedGob(ctx, r, r->x, r->width, r->border)) {
        return 1;
    }
    if (out != nullptr) {
        *out = r;
    }
    return 0;
}

int LXTextGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    TextDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int group = DescribeBackgroundAttribute(ctx, r != nullptr ? &r->background : nullptr, name);
    if (group < 0) {
        group = DescribeFontAttribute(ctx, r != nullptr ? r->font : nullptr, name);
    }
    if (group >= 0) {
        return group > 0 ? 0 : 1;
    }
    int32_t id = FindKeyword(name, kTextTable, KeywordCount(kTextTable));
    if (int16_t(id) < 0) {
        return 1;
    }
    int common = CommonOf(id);
    if (common >= 0) {
        return DescribeCommonAttribute(this, ctx, GobCommonAttr(common));
    }
    if (id == tType) {
        DescribeText(ctx, u"text");
        return 0;
    }
    if (id == tAttributes) {
        if (ctx->outText != nullptr) {
            AppendOut(ctx, u"\n");
        }
        bool first = true;
        AppendListedNames(ctx, kTextTable, KeywordCount(kTextTable), &first);
        AppendFontNames(ctx, &first);
        AppendBackgroundNames(ctx, &first);
        return 0;
    }
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (id) {
    case tAccessibleDescription: DescribeValue(ctx, r->accessibleDescription); break;
    case tAccessibleName: DescribeValue(ctx, r->accessibleName); break;
    case tAccessibleRole: DescribeLong(ctx, r->accessibleRole); break;
    case tColor: DescribeValue(ctx, r->color); break;
    case tAlignment: DescribeValue(ctx, r->alignment); break;
    case tBorder: DescribeValue(ctx, r->border); break;
    case tX: DescribeValue(ctx, r->x); break;
    case tY: DescribeValue(ctx, r->y); break;
    case tHeight: DescribeValue(ctx, r->height); break;
    case tWidth: DescribeValue(ctx, r->width); break;
    case tText: DescribeValue(ctx, r->text); break;
    case tHtmlValueIsHtml: DescribeValue(ctx, r->htmlValueIsHtml); break;
    case tHtmlAppendedHtml: DescribeValue(ctx, r->htmlAppendedHtml); break;
    case tHtmlLink: DescribeValue(ctx, r->htmlLink != nullptr ? r->htmlLink->link : nullptr); break;
    case tHtmlLinkTarget: DescribeValue(ctx, r->htmlLink != nullptr ? r->htmlLink->target : nullptr); break;
    case tHtmlLinkArgs:
        DescribeText(ctx, r->htmlLink != nullptr && r->htmlLink->argText != nullptr ? r->htmlLink->argText : u"?");
        break;
    default:
        return 1;
    }
    return 0;
}

namespace {

HtmlLink* EnsureLink(SyntaxContext* ctx, TextDefinition* r) {
    if (r->htmlLink == nullptr) {
        r->htmlLink = static_cast<HtmlLink*>(shPoolAllocZero(ctx->instance->pool, sizeof(HtmlLink)));
    }
    return r->htmlLink;
}

}  // namespace

int LXTextGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    TextDefinition* r = record();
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
    int32_t id = FindKeyword(name, kTextTable, KeywordCount(kTextTable));
    if (int16_t(id) < 0) {
        return 1;
    }
    switch (id) {
    case tName:
    case tBand:
    case tType:
    case tAttributes:
        return 1;
    case tMoveable:
    case tResizeable:
    case tHideSnaked:
    case tHeightAutosize:
    case tSlideLeft:
    case tSlideUp:
        return ModifyCommonFlag(this, ctx, GobCommonAttr(CommonOf(id)));
    case tAccessibleDescription: return ReplaceValue(ctx, &r->accessibleDescription, opHolderString);
    case tAccessibleName: return ReplaceValue(ctx, &r->accessibleName, opHolderString);
    case tTag: return ReplaceValue(ctx, &r->tag, opHolderString);
    case tText: return ReplaceValue(ctx, &r->text, opHolderString);
    case tHtmlAppendedHtml: return ReplaceValue(ctx, &r->htmlAppendedHtml, opHolderString);
    case tHtmlValueIsHtml: return ReplaceValue(ctx, &r->htmlValueIsHtml, opHolderBoolean);
    case tColor: return ReplaceValue(ctx, &r->color, opHolderLong);
    case tAlignment: return ReplaceValue(ctx, &r->alignment, opHolderLong);
    case tVisible: return ReplaceValue(ctx, &r->visible, opHolderLong);
    case tY: return ReplaceValue(ctx, &r->y, opHolderLong, exprUnitY);
    case tHeight: return ReplaceValue(ctx, &r->height, opHolderLong, exprUnitY);
    case tPointer:
        if (ReplaceValue(ctx, &r->pointer, opHolderPointer) != 0) {
            return 1;
        }
        instance->stateFlags |= lxStatePointerValues;
        return 0;
    case tBorder:
    case tX:
    case tWidth: {
        AttrExpr** slot = id == tBorder ? &r->border : id == tX ? &r->x : &r->width;
        int16_t unit = id == tBorder ? exprUnitNone : exprUnitX;
        if (ReplaceValue(ctx, slot, opHolderLong, unit) != 0) {
            return 1;
        }
        GrowReportWidth(instance, &instance->reportWidth, r->x, r->width, r->border);
        return 0;
    }
    case tHtmlLink:
    case tHtmlLinkTarget: {
        HtmlLink* link = EnsureLink(ctx, r);
        if (link == nullptr) {
            return 1;
        }
        return ReplaceValue(ctx, id == tHtmlLink ? &link->link : &link->target, opHolderString);
    }
    case tHtmlLinkArgs:
        return ModifyLinkArguments(ctx, &r->htmlLink);
    case tAccessibleRole: {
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

int LXTextGob::WriteSyntax(SyntaxContext* ctx) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    AppendOut(ctx, u"text(");
    WriteCommonAttributes(ctx);
    WriteFontAttributes(ctx, r->font);
    WriteBackgroundAttributes(ctx, &r->background);
    WriteAttribute(ctx, r->color, u"color");
    WriteAttribute(ctx, r->alignment, u"alignment");
    WriteAttribute(ctx, r->border, u"border");
    WriteAttribute(ctx, r->x, u"x");
    WriteAttribute(ctx, r->y, u"y");
    WriteAttribute(ctx, r->height, u"height");
    WriteAttribute(ctx, r->width, u"width");
    WriteAttribute(ctx, r->text, u"text");
    WriteHtmlLink(ctx, r->htmlLink);
    WriteAttribute(ctx, r->htmlValueIsHtml, u"html.valueishtml");
    WriteAttribute(ctx, r->htmlAppendedHtml, u"html.appendedhtml");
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

void LXTextGob::FreeStyleAttributes(SyntaxContext* ctx) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    FreeFontRecord(ctx, &r->font);
    FreeExpression(ctx, r->background.mode);
    FreeExpression(ctx, r->background.color);
    r->background = {};
    for (AttrExpr** slot : {&r->color, &r->alignment, &r->border, &r->htmlValueIsHtml}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    FreeHtmlLink(ctx, &r->htmlLink);
}

void LXTextGob::DeleteDefinition(SyntaxContext* ctx) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    LXGob::DeleteDefinition(ctx);
    FreeStyleAttributes(ctx);
    for (AttrExpr** slot : {&r->x, &r->y, &r->height, &r->width, &r->text, &r->htmlAppendedHtml,
                            &r->accessibleName, &r->accessibleDescription}) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
    shPoolFree(instance->pool, r);
    definition = nullptr;
}

int32_t LXTextGob::GetX() { return record() != nullptr ? GobValuePixels(instance, record()->x) : 0; }
int32_t LXTextGob::GetY() { return record() != nullptr ? GobValuePixels(instance, record()->y) : 0; }
int32_t LXTextGob::GetWidth() { return record() != nullptr ? GobValuePixels(instance, record()->width) : 0; }
int32_t LXTextGob::GetHeight() { return record() != nullptr ? GobValuePixels(instance, record()->height) : 0; }
int32_t LXTextGob::GetPixelX() { return record() != nullptr ? GobDesignPixels(instance, record()->x) : 0; }
int32_t LXTextGob::GetPixelWidth() {
    return record() != nullptr ? GobDesignPixels(instance, record()->width) : 0;
}
int16_t LXTextGob::GetBorder() {
    return record() != nullptr && record()->border != nullptr ? int16_t(GobValuePixels(instance, record()->border))
                                                               : 0;
}

int32_t LXTextGob::GetAutoHeight(LXInstance*, PaintRecord*, int32_t row) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    return TextAutoHeight(instance, r->font, GobValueText(instance, r->text, row), r->alignment, GetWidth(), GetHeight());
}

int32_t LXTextGob::GetAutoWidth(LXInstance*, PaintRecord*, int32_t row) {
    TextDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    return TextAutoWidth(instance, r->font, GobValueText(instance, r->text, row), r->alignment, GetWidth());
}

void LXTextGob::InvalidateGeometry() {
    if (TextDefinition* r = record()) {
        InvalidateTextGeometry(r->x, r->y, r->height, r->width, r->font);
    }
}
