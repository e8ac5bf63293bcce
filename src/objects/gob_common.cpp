/*
 * Carries the attributes that graphic object kinds have in common from report syntax into a record
 * and back out, and measures text for autosizing. A parser collects values with
 * ParseCommonAttribute, copies them with FillGobHeader and then calls LinkParsedGob, which takes
 * the band out of the record. DescribeCommonAttribute and ModifyCommonFlag later read and change
 * the same header flags. The remaining functions turn value expressions into pixels or text, and
 * the autosize helpers measure that text on a screen DC.
 */
#include "objects/gob_common.h"
#include "objects/gob_register.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/band_element.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/font_values.h"
#include "objects/gob.h"
#include "objects/gob_groups.h"
#include "platform/shr/hash.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/paint.h"

namespace {

// A missing attribute counts as 0, so LinkParsedGob can add up coordinates without testing each
// pointer. An expression's tree is ignored here.
int32_t Constant(const AttrExpr* value) {
    return value != nullptr ? value->longConstant : 0;
}

// With an instance, value must not be null, because its unit kind is read; both callers test it
// first. Without an instance, or with another unit kind, the number passes through unconverted.
int32_t ToPixels(LXInstance* instance, const AttrExpr* value, int32_t v) {
    if (instance == nullptr) {
        return v;
    }
    if (value->unitKind == exprUnitX) return UnitsToPixelsX(instance, v);
    if (value->unitKind == exprUnitY) return UnitsToPixelsY(instance, v);
    return v;
}

int32_t RowOf(const LXInstance* instance) {
    return instance != nullptr && instance->tableData != nullptr ? instance->tableData->currentRow : 0;
}

// A screen DC with the record's font selected (the font the painter draws
// the text with), released by the destructor.
class MeasuringDC {
public:
    // When GetDC fails, font_ and old_ stay null, so the destructor has nothing to undo and
    // callers only need to test dc().
    MeasuringDC(LXInstance* instance, const FontRecord* font) : dc_(GetDC(nullptr)) {
        if (dc_ == nullptr) {
            return;
        }
        LOGFONTW lf;
        FontValuesToLogFont(instance, font, &lf, dc_);
        font_ = CreateFontIndirectW(&lf);
        if (font_ != nullptr) {
            old_ = SelectObject(dc_, font_);
        }
    }
    // The order matters: the old font goes back first, since a GDI object should not be deleted
    // while a DC has it selected, and the DC is released last.
    ~MeasuringDC() {
        if (dc_ != nullptr && old_ != nullptr) {
            SelectObject(dc_, old_);
        }
        if (font_ != nullptr) {
            DeleteObject(font_);
        }
        if (dc_ != nullptr) {
            ReleaseDC(nullptr, dc_);
        }
    }
    // A copy would delete the same font and release the same DC a second time.
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Just the space character counts as blank, so a tab or line break makes the text worth measuring.
// An empty text is blank because the loop never runs.
bool IsBlank(std::u16string_view text) {
    for (char16_t c : text) {
        if (c != u' ') {
            return false;
        }
    }
    return true;
}

}  // namespace

// The expression and name cases store what the reader returned before they look at err, so a
// caller must check the result before it uses the collected fields.
int ParseCommonAttribute(SyntaxContext* ctx, GobCommonAttr attr, GobCommonValues* values) {
    int16_t err = 0;
    switch (attr) {
    case gcName:
        values->name = ParseLowerWord(ctx, &err);
        return err != 0 ? 1 : 0;
    case gcBand:
        values->band = ParseBandName(ctx, &err);
        // A null band fails even when the reader reported no error, because the record needs a
        // band to be linked to.
        return err != 0 || values->band == nullptr ? 1 : 0;
    case gcVisible:
        values->visible = ParseSharedValue(ctx, &err, opHolderLong);
        return err != 0 ? 1 : 0;
    case gcTag:
        values->tag = ParseSharedValue(ctx, &err, opHolderString);
        return err != 0 ? 1 : 0;
    case gcPointer:
        values->pointer = ParseSharedValue(ctx, &err, opHolderPointer);
        // The instance-wide flag is raised only after a clean read. It covers the whole instance,
        // so clearing moveable on one object does not take it down.
        if (err == 0) {
            ctx->instance->stateFlags |= lxStatePointerValues;
        }
        return err != 0 ? 1 : 0;
    case gcMoveable:
    case gcResizeable:
    case gcHideSnaked:
    case gcRightToLeft: {
        int32_t n = 0;
        if (ParseSignedInt(ctx, &n) != 0) {
            return 1;
        }
        // The last arm stands for gcRightToLeft, so a case label added to this group needs its own
        // arm here or it would switch that bit instead.
        uint16_t bit = attr == gcMoveable     ? uint16_t(gobFlagMoveable)
                       : attr == gcResizeable ? uint16_t(gobFlagResizeable)
                       : attr == gcHideSnaked ? uint16_t(gobFlagHideSnaked)
                                              : uint16_t(gobFlagRightToLeft);
        if (n != 0) {
            values->flags |= bit;
            if (attr == gcMoveable || attr == gcResizeable) {
                ctx->instance->stateFlags |= lxStatePointerValues;
            }
        } else {
            values->flags &= uint16_t(~bit);
        }
        return 0;
    }
    case gcSlideUp:
        return ParseSlideUp(ctx, &values->flags);
    case gcSlideLeft:
    case gcHeightAutosize:
    case gcWidthAutosize: {
        int on = ParseBoolWord(ctx, &err);
        if (err != 0) {
            return 1;
        }
        uint16_t bit = attr == gcSlideLeft        ? uint16_t(gobFlagSlideLeft)
                       : attr == gcHeightAutosize ? uint16_t(gobFlagHeightAutosize)
                                                  : uint16_t(gobFlagWidthAutosize);
        // The operator ~ works on int, hence the cast back to 16 bits. Switching off width
        // autosize, bit 0x0020, in flags 0x0030 masks with 0xFFDF and leaves 0x0010.
        values->flags = on ? uint16_t(values->flags | bit) : uint16_t(values->flags & ~bit);
        return 0;
    }
    }
    return 1;
}

// Pointers are copied, not what they point to, so the record and the collected values refer to the
// same strings and expressions afterwards.
void FillGobHeader(GobDefinition* record, const GobCommonValues& values, uint16_t kind) {
    record->name = values.name;
    record->visible = values.visible;
    record->tag = values.tag;
    record->pointer = values.pointer;
    record->kind = kind;
    record->flags = values.flags;
    record->band = values.band;  // taken over by LinkParsedGob
}

bool LinkParsedGob(SyntaxContext* ctx, GobDefinition* record, const AttrExpr* x, const AttrExpr* width,
                   const AttrExpr* border) {
    LXInstance* instance = ctx->instance;
    // The band arrives through the parsed values; the caller stored it in
    // the record's band field before linking.
    BandDefinition* band = record->band;
    // The field only carried the band from FillGobHeader to here. It is emptied before the link,
    // and LinkGobToBand receives the band as an argument of its own.
    record->band = nullptr;
    // The right edge of hostile coordinates saturates instead of wrapping.
    int64_t right = int64_t(Constant(x)) + Constant(width);
    // The sum is formed in 64 bits and then limited: x 2147483600 plus width 100 gives 2147483700,
    // which becomes 2147483647 and not a negative edge.
    right = std::clamp<int64_t>(right, INT32_MIN, INT32_MAX);
    if (!LinkGobToBand(ctx, band, record, int32_t(right), Constant(border), &instance->reportWidth,
                       &instance->objectCount)) {
        return false;
    }
    // The name is entered only after the link has succeeded, so a rejected record cannot be found
    // by name. Records without a name are left out of the table.
    if (record->name != nullptr && ctx->objectNames != nullptr) {
        shHashInsert(ctx->objectNames, record->name, record);
    }
    // A record created by Modify in a running report registers at once; a
    // compile registers all its records when it finishes.
    if (ctx->modify != nullptr) {
        RegisterGobForRunningReport(instance, record);
    }
    return true;
}

int DescribeCommonAttribute(LXGob* gob, SyntaxContext* ctx, GobCommonAttr attr) {
    const GobDefinition* d = gob->definition;
    if (d == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (attr) {
    case gcName:
        DescribeText(ctx, d->name != nullptr ? d->name : u"?");
        return 0;
    case gcBand:
        gob->DescribeBand(ctx);
        return 0;
    case gcVisible:
        // A record that has no visible expression is reported as 1, while tag and pointer go to
        // DescribeValue even when they are null.
        if (d->visible == nullptr) {
            DescribeText(ctx, u"1");
        } else {
            DescribeValue(ctx, d->visible);
        }
        return 0;
    case gcTag:
        DescribeValue(ctx, d->tag);
        return 0;
    case gcPointer:
        DescribeValue(ctx, d->pointer);
        return 0;
    case gcMoveable:
        DescribeText(ctx, (d->flags & gobFlagMoveable) != 0 ? u"1" : u"0");
        return 0;
    case gcResizeable:
        DescribeText(ctx, (d->flags & gobFlagResizeable) != 0 ? u"1" : u"0");
        return 0;
    case gcHideSnaked:
        DescribeText(ctx, (d->flags & gobFlagHideSnaked) != 0 ? u"1" : u"0");
        return 0;
    case gcRightToLeft:
        DescribeText(ctx, (d->flags & gobFlagRightToLeft) != 0 ? u"1" : u"0");
        return 0;
    case gcSlideLeft:
        gob->DescribeSlideLeft(ctx);
        return 0;
    case gcSlideUp:
        gob->DescribeSlideUp(ctx);
        return 0;
    case gcHeightAutosize:
        // Height autosize is answered through DescribeYesNo and width autosize as a digit.
        // ModifyCommonFlag splits them the same way, with the bool reader for height and the
        // integer reader for width.
        DescribeYesNo(ctx, (d->flags & gobFlagHeightAutosize) != 0);
        return 0;
    case gcWidthAutosize:
        DescribeText(ctx, (d->flags & gobFlagWidthAutosize) != 0 ? u"1" : u"0");
        return 0;
    }
    return 1;
}

// The flags are changed in the definition record itself, so another object made over the same
// record sees the change too. Attributes without a case, gcRightToLeft among them, are refused.
int ModifyCommonFlag(LXGob* gob, SyntaxContext* ctx, GobCommonAttr attr) {
    GobDefinition* d = gob->definition;
    if (d == nullptr) {
        return 1;
    }
    switch (attr) {
    case gcMoveable:
    case gcResizeable:
    case gcHideSnaked:
    case gcWidthAutosize: {
        int32_t n = 0;
        if (ParseModifyInt(ctx, &n) != 0) {
            return 1;
        }
        uint16_t bit = attr == gcMoveable     ? uint16_t(gobFlagMoveable)
                       : attr == gcResizeable ? uint16_t(gobFlagResizeable)
                       : attr == gcHideSnaked ? uint16_t(gobFlagHideSnaked)
                                              : uint16_t(gobFlagWidthAutosize);
        if (n != 0) {
            d->flags |= bit;
            if (gob->instance != nullptr) {
                gob->instance->stateFlags |= lxStatePointerValues;
            }
        } else {
            d->flags &= uint16_t(~bit);
        }
        return 0;
    }
    case gcHeightAutosize: {
        bool on = false;
        if (ParseModifyBool(ctx, &on) != 0) {
            return 1;
        }
        d->flags = on ? uint16_t(d->flags | gobFlagHeightAutosize) : uint16_t(d->flags & ~gobFlagHeightAutosize);
        // The rows' heights follow the new setting.
        NoteModify(ctx, lxModifyLayoutChanged);
        return 0;
    }
    case gcSlideLeft:
        return gob->ModifySlideLeft(ctx);
    case gcSlideUp:
        return gob->ModifySlideUp(ctx);
    default:
        return 1;
    }
}

int ReplaceValue(SyntaxContext* ctx, AttrExpr** slot, int kind, int16_t unitKind) {
    AttrExpr* value = ParseAttributeValue(ctx, kind, unitKind);
    if (value == nullptr) {
        return 1;
    }
    // The old value is freed only once the new one exists; freeing it earlier would leave the slot
    // dangling after a failed read.
    FreeExpression(ctx, *slot);
    *slot = value;
    return 0;
}

// The constant is the starting value and also the fallback: it stays in force when there is no
// tree, no instance, or no usable result. Unit conversion comes last, so it applies to evaluated
// results and constants alike.
int32_t GobValuePixels(LXInstance* instance, const AttrExpr* value) {
    if (value == nullptr) {
        return 0;
    }
    int32_t v = value->longConstant;
    if (value->tree != nullptr && instance != nullptr) {
        EvalContext ec{instance, instance->tableData, RowOf(instance)};
        double d = EvalExprDouble(value, ec);
        // The bounds protect the cast, which is undefined for a double outside int32_t. Both ends
        // are exclusive, so 2147483647.0 itself keeps the constant. In range the fraction is cut
        // off: 12.9 gives 12 and -12.9 gives -12.
        if (!IsNullNumber(d) && d > -2147483648.0 && d < 2147483647.0) {
            v = int32_t(d);
        }
    }
    return ToPixels(instance, value, v);
}

int32_t GobDesignPixels(LXInstance* instance, const AttrExpr* value) {
    return value != nullptr ? ToPixels(instance, value, value->longConstant) : 0;
}

std::u16string GobValueText(LXInstance* instance, const AttrExpr* value, int32_t row) {
    if (value == nullptr) {
        return {};
    }
    if (value->tree == nullptr || instance == nullptr) {
        return value->textConstant != nullptr ? std::u16string(value->textConstant) : std::u16string();
    }
    EvalContext ec{instance, instance->tableData, row};
    ExprString* s = EvalExprString(value, ec);
    // The text is copied out before ReleaseEvalString runs, so the returned string does not depend
    // on the evaluator's buffer.
    std::u16string out = s != nullptr ? std::u16string(ExprStringText(s)) : std::u16string();
    ReleaseEvalString(ec, s);
    return out;
}

// All four results contain DT_CALCRECT (0x0400), so DrawText measures without drawing, together
// with DT_WORDBREAK (0x0010) for wrapping and DT_NOPREFIX (0x0800), which keeps ampersands as
// ordinary characters.
uint32_t AutoHeightFormat(int32_t alignment) {
    switch (alignment) {
    case 1:
        return 0x0D12;
    case 2:
        return 0x0D11;
    case 3:
        return 0x1D10;
    default:
        return 0x0D10;
    }
}

int32_t MeasureWrappedHeight(LXInstance* instance, const FontRecord* font, std::u16string_view text, int32_t width,
                             int32_t height, uint32_t format) {
    if (IsBlank(text)) {
        return 0;
    }
    MeasuringDC m(instance, font);
    if (m.dc() == nullptr) {
        return 0;
    }
    // DrawTextW is called with length -1 and reads up to a terminator, which a string_view need
    // not have; the copy supplies one.
    std::u16string copy(text);
    // The rectangle's width is the wrapping limit. When format has DT_CALCRECT the returned text
    // height may exceed the height passed in.
    RECT rc{0, 0, width, height};
    return DrawTextW(m.dc(), copy.c_str(), -1, &rc, format);
}

int32_t MeasureLineWidth(LXInstance* instance, const FontRecord* font, std::u16string_view text) {
    // Only an empty text stops here. A text of spaces is measured and has a width, although
    // MeasureWrappedHeight gives it height 0.
    if (text.empty()) {
        return 0;
    }
    MeasuringDC m(instance, font);
    if (m.dc() == nullptr) {
        return 0;
    }
    SIZE size{};
    std::u16string copy(text);
    if (!GetTextExtentPoint32W(m.dc(), copy.c_str(), int(copy.size()), &size)) {
        return 0;
    }
    return size.cx;
}

int32_t TextAutoHeight(LXInstance* instance, const FontRecord* font, const std::u16string& text,
                       const AttrExpr* alignment, int32_t width, int32_t height) {
    if (IsBlankText(text.c_str())) {
        return 0;
    }
    // The alignment may be an expression, so it is evaluated for the current row; a null one
    // yields 0 and with it format 0x0D10.
    return MeasureWrappedHeight(instance, font, text, width, height,
                                AutoHeightFormat(GobValuePixels(instance, alignment)));
}

int32_t TextAutoWidth(LXInstance* instance, const FontRecord* font, const std::u16string& text,
                      const AttrExpr* alignment, int32_t width) {
    int32_t a = GobValuePixels(instance, alignment);
    // With alignment 2 and width 200 the result is 200 and no DC is opened; alignment 0, or a
    // number above 3, measures the text instead.
    return a >= 1 && a <= 3 ? width : MeasureLineWidth(instance, font, text);
}

// Nothing is recomputed here: the values are only marked for the next read. Null values and a null
// font are skipped, so an object may pass just what it has.
void InvalidateTextGeometry(AttrExpr* x, AttrExpr* y, AttrExpr* height, AttrExpr* width, FontRecord* font) {
    for (AttrExpr* v : {x, y, height, width}) {
        if (v != nullptr) {
            v->reevaluate = 1;
        }
    }
    if (font != nullptr) {
        if (font->height != nullptr) font->height->reevaluate = 1;
        if (font->width != nullptr) font->width->reevaluate = 1;
        font->changed = 1;
    }
}
