/*
 * Keeps graphic object records in their bands' doubly linked lists and implements the behaviour
 * that the object kinds share. Linking a record also widens the report to the object's right edge
 * and counts named objects; unlinking only repairs the list. LXGob works on one such record: it
 * answers geometry through the slots its kind supplies, describes and modifies the slide flags,
 * and writes the common attributes back as syntax. Deletion runs in two steps, since
 * DeleteDefinition unlinks the record and frees its common values while FreeDefinitionRecord
 * afterwards returns the record itself to the pool.
 */
#include "objects/gob.h"

#include <cstdint>
#include <string>

#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/gob_groups.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "styles/grid_columns.h"
#include "platform/shr/text16.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// One object kind: its element keyword and the size of its record in the definition image, which
// is not the sizeof of the run-time structure.
struct KindEntry {
    const char16_t* keyword;
    uint32_t bytes;
};

// Indexed directly by GobKind, so the order must match the enum: gobCrosstab is 10 and finds
// {"crosstab", 76}. A new kind needs its entry at the position of its code.
constexpr KindEntry kKinds[] = {
    {u"bitmap", 104}, {u"column", 176},    {u"compute", 124},  {u"ellipse", 96},   {u"line", 80},
    {u"rectangle", 96}, {u"roundrectangle", 104}, {u"text", 104}, {u"tableblob", 116}, {u"graph", 1192},
    {u"crosstab", 76}, {u"report", 88},    {u"ole", 164},      {u"button", 128},   {u"groupbox", 92},
    {u"inkpic", 188},
};
constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

// Reads the constant kept with a value and evaluates no expression, so the report width does not
// depend on the current row. A missing value counts as 0.
int32_t Constant(const AttrExpr* value) {
    return value != nullptr ? value->longConstant : 0;
}

int HeaderBandCount(const LXInstance* instance) {
    int n = 0;
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        ++n;
    }
    return n;
}

// Header bands form a list of their own, so membership has to be searched for; the other fixed
// bands are single pointers that can be compared.
bool IsHeaderBand(const LXInstance* instance, const BandDefinition* band) {
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        if (b == band) {
            return true;
        }
    }
    return false;
}

std::u16string Numbered(std::u16string_view prefix, long n, std::u16string_view suffix = u"") {
    std::u16string out(prefix);
    out += text16::FromUtf8(std::to_string(n));
    out += suffix;
    return out;
}

}  // namespace

// The fallback equals the largest entry of the table, the graph's. LXGob::GetRecordSize reaches it
// by passing -1 when it has no definition.
uint32_t GobRecordSize(int kind) {
    return (kind >= 0 && kind < kKindCount) ? kKinds[kind].bytes : 1192;
}

const char16_t* GobElementKeyword(int kind) {
    return (kind >= 0 && kind < kKindCount) ? kKinds[kind].keyword : nullptr;
}

int32_t BorderFramePixels(int border) {
    switch (border) {
    case 1:
        return 4;
    case 2:
        return 1;
    case 3:
        // This width comes from the system's sizing frame, so the result can differ between
        // machines, unlike the fixed values of the other codes.
        return GetSystemMetrics(SM_CXFRAME);
    case 5:
    case 6:
        return 2;
    default:
        return 0;
    }
}

namespace {

// A right edge of hostile coordinates saturates instead of wrapping round.
int32_t SaturatedEdge(int64_t edge) {
    return int32_t(edge < INT32_MIN ? INT32_MIN : edge > INT32_MAX ? INT32_MAX : edge);
}

}  // namespace

bool GrowReportWidth(LXInstance* instance, int32_t* reportWidth, const AttrExpr* x, const AttrExpr* width,
                     const AttrExpr* border) {
    if (x == nullptr || width == nullptr || reportWidth == nullptr) {
        return false;
    }
    int32_t frame = BorderFramePixels(Constant(border));
    // The sum is made in 64 bits before it is clamped: x 2147483000 plus width 1000 is 2147484000,
    // which becomes 2147483647. In 32 bits it would overflow.
    int32_t edge = SaturatedEdge(int64_t(Constant(x)) + Constant(width) +
                                 (frame != 0 ? PixelsToUnitsX(instance, frame) : 0));
    if (edge > *reportWidth) {
        *reportWidth = edge;
        return true;
    }
    return false;
}

bool GrowReportWidthToLineEnd(int32_t* reportWidth, const AttrExpr* x1, const AttrExpr* x2) {
    if (reportWidth == nullptr) {
        return false;
    }
    // The ends of a line may come in either order, so the larger one is its right edge; a missing
    // end counts as 0.
    int32_t a = Constant(x1);
    int32_t b = Constant(x2);
    int32_t edge = a > b ? a : b;
    if (edge > *reportWidth) {
        *reportWidth = edge;
        return true;
    }
    return false;
}

bool LinkGobToBand(SyntaxContext* ctx, BandDefinition* band, GobDefinition* record, int32_t rightEdge, int border,
                   int32_t* reportWidth, int32_t* namedCount) {
    if (band == nullptr) {
        ReportSyntaxError(ctx);
        return false;
    }
    LXInstance* instance = ctx != nullptr ? ctx->instance : nullptr;
    GobDefinition* before = nullptr;
    // In the label style the copies stay together behind the originals. With a list of A, copy 1,
    // copy 2, a new original B goes between A and copy 1, while a new copy skips this search and
    // is appended.
    if (instance != nullptr && instance->presentationStyle == lxStyleLabel &&
        (record->flags & gobFlagLabelCopy) == 0) {
        for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
            if ((r->flags & gobFlagLabelCopy) != 0) {
                before = r;
                break;
            }
        }
    }
    // No label copy to stay ahead of: append. An empty band has a null lastGob, so the record
    // becomes both first and last.
    if (before == nullptr) {
        record->previous = band->lastGob;
        record->next = nullptr;
        if (band->lastGob != nullptr) {
            band->lastGob->next = record;
        } else {
            band->firstGob = record;
        }
        band->lastGob = record;
    } else {
        // The new record takes over the predecessor of the first copy. lastGob needs no change,
        // because the copy still follows the record.
        record->next = before;
        record->previous = before->previous;
        if (before->previous != nullptr) {
            before->previous->next = record;
        } else {
            band->firstGob = record;
        }
        before->previous = record;
    }
    int32_t frame = BorderFramePixels(border);
    // Without an instance there is no conversion from pixels to report units, so the frame is left
    // out and the bare right edge counts.
    int32_t edge = SaturatedEdge(int64_t(rightEdge) +
                                 (frame != 0 && instance != nullptr ? PixelsToUnitsX(instance, frame) : 0));
    if (reportWidth != nullptr && edge > *reportWidth && (record->flags & gobFlagSizeToDisplay) == 0) {
        *reportWidth = edge;
    }
    // Counts the record only once it is linked; a null band has already returned above without
    // touching the width or the count.
    if (record->name != nullptr && namedCount != nullptr) {
        ++*namedCount;
    }
    record->band = band;
    return true;
}

// The ends of the band's list move only when they really point at this record. A second call
// therefore changes nothing, since the links are null by then and the band no longer lists the
// record. The band pointer itself is kept.
void UnlinkGobFromBand(GobDefinition* record) {
    BandDefinition* band = record->band;
    if (record->previous != nullptr) {
        record->previous->next = record->next;
    } else if (band != nullptr && band->firstGob == record) {
        band->firstGob = record->next;
    }
    if (record->next != nullptr) {
        record->next->previous = record->previous;
    } else if (band != nullptr && band->lastGob == record) {
        band->lastGob = record->previous;
    }
    record->next = nullptr;
    record->previous = nullptr;
}

bool ApplySlideUpWord(std::u16string_view word, uint16_t* flags) {
    // The two slide-up bits exclude each other, so setting one clears the other and leaves the
    // remaining flags alone: 0x0280 (slide left, directly above) with "allabove" becomes 0x0300.
    if (text16::EqualNoCase(word, u"allabove")) {
        *flags = uint16_t((*flags | gobFlagSlideUpAllAbove) & ~gobFlagSlideUpDirectlyAbove);
        return true;
    }
    if (text16::EqualNoCase(word, u"directlyabove")) {
        *flags = uint16_t((*flags | gobFlagSlideUpDirectlyAbove) & ~gobFlagSlideUpAllAbove);
        return true;
    }
    if (text16::EqualNoCase(word, u"no") || text16::EqualNoCase(word, u"false") ||
        text16::EqualNoCase(word, u"off") || word == u"0") {
        *flags = uint16_t(*flags & ~(gobFlagSlideUpAllAbove | gobFlagSlideUpDirectlyAbove));
        return true;
    }
    return false;
}

namespace {

// Takes a word token (or, when allowed, a string token) and applies it.
int TakeSlideUp(SyntaxContext* ctx, uint16_t* flags, bool allowString) {
    // The string form is tried only after no word was found. ParseSlideUp does not allow it;
    // ModifySlideUp does.
    shToken* token = shLexerTake(ctx->lexer, shTokWord);
    if (token == nullptr && allowString) {
        token = shLexerTake(ctx->lexer, shTokString);
    }
    if (token == nullptr) {
        return 1;
    }
    // The token's text is used before the token is released, and the release happens for an
    // unknown word too.
    bool ok = ApplySlideUpWord(shTokenText(token), flags);
    shTokenRelease(ctx->pool, token);
    return ok ? 0 : 1;
}

}  // namespace

int ParseSlideUp(SyntaxContext* ctx, uint16_t* flags) {
    return TakeSlideUp(ctx, flags, false);
}

bool IsBlankText(const char16_t* text) {
    if (text == nullptr) {
        return true;
    }
    for (; *text != 0; ++text) {
        // Only the space character counts as blank, so a tab makes the text non-blank; an empty
        // text is blank.
        if (*text != u' ') {
            return false;
        }
    }
    return true;
}

std::u16string DescribeBandName(const LXInstance* instance, const BandDefinition* band) {
    if (instance == nullptr || band == nullptr) {
        return u"?";
    }
    if (band == instance->detailBand) return u"detail";
    if (IsHeaderBand(instance, band)) {
        // The index appears only when there are several header bands. headerNumber counts from 0,
        // so the second of two is "header[2]", while a single one is plain "header".
        return HeaderBandCount(instance) > 1 ? Numbered(u"header[", band->headerNumber + 1, u"]") : u"header";
    }
    if (band == instance->footerBand) return u"footer";
    if (band == instance->summaryBand) return u"summary";
    if (band == instance->backgroundBand) return u"background";
    if (band == instance->foregroundBand) return u"foreground";
    // Groups are numbered here by their place in the list, starting at 1, whereas WrittenBandName
    // uses the group's own level.
    long n = 1;
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next, ++n) {
        if (g->header == band) {
            // Only the header of a group takes the tree form: in a tree report the first group
            // gives "tree.level.1", but its trailer is still "trailer.1".
            return Numbered(instance->tree != nullptr ? u"tree.level." : u"header.", n);
        }
        if (g->trailer == band) {
            return Numbered(u"trailer.", n);
        }
    }
    return u"?";
}

std::u16string WrittenBandName(const LXInstance* instance, const BandDefinition* band) {
    if (instance == nullptr || band == nullptr) {
        return {};
    }
    if (band == instance->detailBand) return u"detail";
    if (IsHeaderBand(instance, band)) {
        return HeaderBandCount(instance) > 1 ? Numbered(u"header[", band->headerNumber + 1, u"]") : u"header";
    }
    if (band == instance->footerBand) return u"footer";
    if (band == instance->summaryBand) return u"summary";
    if (band == instance->foregroundBand) return u"foreground";
    if (band == instance->backgroundBand) return u"background";
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        if (g->header == band) {
            // Levels count from 0 and the syntax from 1, so level 0 is written as "header.1". The
            // tree form of DescribeBandName is not used here.
            return Numbered(u"header.", g->level + 1);
        }
        if (g->trailer == band) {
            return Numbered(u"trailer.", g->level + 1);
        }
    }
    // An empty name makes WriteCommonAttributes leave out the band attribute, where
    // DescribeBandName would answer "?".
    return {};
}

void LXGob::DeleteDefinition(SyntaxContext* ctx) {
    if (definition == nullptr) {
        return;
    }
    // Unlinking comes first, so the band no longer lists the record while its values are freed.
    // The record stays allocated until FreeDefinitionRecord.
    UnlinkGobFromBand(definition);
    FreeExpression(ctx, definition->visible);
    FreeExpression(ctx, definition->tag);
    FreeExpression(ctx, definition->pointer);
    // Cleared so that nothing reaches the freed values through the record, which outlives them.
    definition->visible = definition->tag = definition->pointer = nullptr;
    if (definition->name != nullptr && instance != nullptr) {
        shPoolFree(instance->pool, definition->name);
        definition->name = nullptr;
    }
}

void RecompileValue(LXInstance* instance, AttrExpr** slot, int kind) {
    AttrExpr* old = *slot;
    // A value without source text cannot be compiled again and stays as it is.
    if (old == nullptr || old->text == nullptr) {
        return;
    }
    // The new value is compiled before the old one is touched: old->text is the source, and a
    // failed compilation must leave the slot unchanged.
    AttrExpr* fresh = CompileReportExpression(instance, old->text, kind);
    if (fresh == nullptr) {
        return;
    }
    // The unit kind is not part of the text, so it has to be carried over from the old value.
    if (kind == opHolderLong) {
        fresh->unitKind = old->unitKind;
    }
    // A marked value is still used by other objects; only this slot moves on to the new copy.
    if (old->sharedMark == 0) {
        FreeExprTree(instance->pool, old);
    }
    *slot = fresh;
}

void LXGob::RecompileExpressions(SyntaxContext*) {
    if (definition == nullptr || instance == nullptr) {
        return;
    }
    RecompileValue(instance, &definition->visible, opHolderLong);
    RecompileValue(instance, &definition->tag, opHolderString);
}

void LXGob::FreeDefinitionRecord() {
    if (definition == nullptr) {
        return;
    }
    // The pool belongs to the instance, so without one the record is only forgotten, not freed.
    if (instance != nullptr) {
        shPoolFree(instance->pool, definition);
        // The grid column list may hold the record: it is built anew, never
        // from its own members.
        if (instance->gridColumns != nullptr) instance->gridColumns->MarkDirty();
    }
    definition = nullptr;
}

namespace {

// Accepts both a slot the kind does not provide and a slot holding no value; either gives null to
// the pixel conversion.
const AttrExpr* SlotValue(AttrExpr** slot) {
    return slot != nullptr ? *slot : nullptr;
}

}  // namespace

// These getters go through the virtual Slots(), so a kind only has to supply its slots to get
// working geometry. GobValuePixels serves the current values and GobDesignPixels the design
// values.
int32_t LXGob::GetX() { return GobValuePixels(instance, SlotValue(Slots().x)); }
int32_t LXGob::GetY() { return GobValuePixels(instance, SlotValue(Slots().y)); }
int32_t LXGob::GetWidth() { return GobValuePixels(instance, SlotValue(Slots().width)); }
int32_t LXGob::GetHeight() { return GobValuePixels(instance, SlotValue(Slots().height)); }
int32_t LXGob::GetPixelX() { return GobDesignPixels(instance, SlotValue(Slots().x)); }
int32_t LXGob::GetPixelWidth() { return GobDesignPixels(instance, SlotValue(Slots().width)); }
int16_t LXGob::GetBorder() { return int16_t(GobValuePixels(instance, SlotValue(Slots().border))); }

void LXGob::GetBounds(LXInstance*, int32_t out[4]) {
    // Uses the virtual getters, so a kind that overrides its position or size gets matching
    // bounds. x is read once and reused for the right edge.
    int32_t x = GetX();
    out[0] = x;
    out[1] = GetY();
    out[2] = x + GetWidth();
    out[3] = GetHeight();
}

void LXGob::DescribeBand(SyntaxContext* ctx) {
    std::u16string name = definition == nullptr ? u"?" : DescribeBandName(instance, definition->band);
    DescribeText(ctx, name.c_str());
}

void LXGob::DescribeSlideLeft(SyntaxContext* ctx) {
    if (definition == nullptr) {
        DescribeText(ctx, u"?");
        return;
    }
    DescribeText(ctx, (definition->flags & gobFlagSlideLeft) != 0 ? u"yes" : u"no");
}

void LXGob::DescribeSlideUp(SyntaxContext* ctx) {
    if (definition == nullptr) {
        DescribeText(ctx, u"?");
    } else if ((definition->flags & gobFlagSlideUpAllAbove) != 0) {
        DescribeText(ctx, u"allabove");
    } else if ((definition->flags & gobFlagSlideUpDirectlyAbove) != 0) {
        DescribeText(ctx, u"directlyabove");
    } else {
        DescribeText(ctx, u"no");
    }
}

int LXGob::ModifySlideLeft(SyntaxContext* ctx) {
    if (definition == nullptr) {
        return 1;
    }
    // Parsed into a local first, so refused input returns before the flags change or a repaint is
    // asked for.
    bool on = false;
    if (ParseModifyBool(ctx, &on) != 0) {
        return 1;
    }
    definition->flags = on ? uint16_t(definition->flags | gobFlagSlideLeft)
                           : uint16_t(definition->flags & ~gobFlagSlideLeft);
    RepaintReport();
    return 0;
}

int LXGob::ModifySlideUp(SyntaxContext* ctx) {
    if (definition == nullptr) {
        return 1;
    }
    // The word is applied to a copy, and the record gets it only on success.
    uint16_t flags = definition->flags;
    if (TakeSlideUp(ctx, &flags, true) != 0) {
        return 1;
    }
    definition->flags = flags;
    // Sliding rows change the heights that a self-sizing detail band gets.
    if (instance != nullptr && instance->detailBand != nullptr && instance->detailBand->autosize != 0) {
        NoteModify(ctx, lxModifyLayoutChanged);
    }
    RepaintReport();
    return 0;
}

void LXGob::RepaintReport() {
    if (instance != nullptr && instance->window != nullptr) {
        // A null rectangle marks the whole client area, and TRUE has the background erased as
        // well.
        InvalidateRect(instance->window, nullptr, TRUE);
    }
}

void LXGob::WriteCommonAttributes(SyntaxContext* ctx) {
    if (definition == nullptr) {
        return;
    }
    const GobDefinition* d = definition;
    // Each attribute written here ends with a blank, so the pieces can follow one another without
    // separators.
    if (d->name != nullptr) {
        AppendOut(ctx, u"name=");
        AppendOut(ctx, d->name);
        AppendOut(ctx, u" ");
    }
    WriteAttribute(ctx, d->visible, u"visible");
    WriteAttribute(ctx, d->pointer, u"pointer");
    WriteAttribute(ctx, d->tag, u"tag");
    struct FlagWord {
        uint16_t bit;
        const char16_t* text;
    };
    // Flags with a fixed text, written only when set; a cleared flag leaves no trace in the
    // syntax. Slide-up is handled apart, because its two bits share one attribute.
    static constexpr FlagWord kFlags[] = {
        {gobFlagMoveable, u"moveable=1 "},        {gobFlagSizeToDisplay, u"sizetodisplay=1 "},
        {gobFlagResizeable, u"resizeable=1 "},    {gobFlagRightToLeft, u"righttoleft=1 "},
        {gobFlagSlideLeft, u"slideleft=yes "},    {gobFlagHeightAutosize, u"height.autosize=yes "},
        {gobFlagHideSnaked, u"hidesnaked=1 "},
    };
    for (const FlagWord& f : kFlags) {
        if ((d->flags & f.bit) != 0) {
            AppendOut(ctx, f.text);
        }
    }
    // Checks all-above first, as DescribeSlideUp does, so both give the same answer if a record
    // should carry both bits.
    if ((d->flags & gobFlagSlideUpAllAbove) != 0) {
        AppendOut(ctx, u"slideup=allabove ");
    } else if ((d->flags & gobFlagSlideUpDirectlyAbove) != 0) {
        AppendOut(ctx, u"slideup=directlyabove ");
    }
    std::u16string band = WrittenBandName(instance, d->band);
    if (!band.empty()) {
        AppendOut(ctx, u"band=");
        AppendOut(ctx, band);
        AppendOut(ctx, u" ");
    }
}
