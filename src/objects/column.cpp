/*
 * Turns the attribute list of a column element into a ColumnDefinition linked to the report, and
 * answers questions about edit styles. ParseColumnElement gathers the attributes in a ColumnValues
 * on the stack, through ReadColumnValue and, for style attributes, the kStyleAttrs table. A style
 * attribute claims its style as it is read; a clash fails the parse, and ChosenStyle settles which
 * claim counts. Once the checks pass, the record is allocated from the instance's pool, filled and
 * linked, and ApplyStyle builds its style word and settings. The table must already exist, since
 * the column's id and type are looked up in it.
 */
#include "objects/column.h"

#include <string>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/column_keywords.h"
#include "objects/gob_common.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Edit styles as claim bits.
enum Claim : uint8_t {
    // These values double as the style codes that ColumnStyleBit hands out, so they must stay
    // equal to the colStyle constants.
    kEdit = 0x01,
    kDdlb = 0x02,
    kCheckbox = 0x04,
    kRadio = 0x08,
    kDdlx = 0x10,
    kEditMask = 0x20,
    kInkEdit = 0x40,
    // Lies outside the 0x7F mask of ClaimRefused, so ink settings can stand beside every edit
    // style.
    kInk = 0x80,  // not a style: the ink settings
};

// How a style attribute claims and is read.
enum Rule : uint8_t {
    rNormal,   // fails against an earlier claim by the style's rule
    rImeMode,  // fails only against checkbox or radiobuttons
    rFree,     // never fails on a claim
};

// Chooses the parser in ReadStyleValue. Flags and cases land in the style word, limits and ime
// modes in the arrays indexed by StyleIndex, and vSpecial goes on to ReadSpecial by id.
enum Read : uint8_t {
    vFlag,     // yes/no into the style word
    vCase,     // any, upper, lower: bit is the upper bit, lower = bit >> 1
    vLimit,    // integer
    vIme,      // integer
    vSpecial,  // by id
};

// One row per style attribute: its keyword id, the style it claims, the clash rule, the way its
// value is read, and the bit it sets. The bit is 0 for rows that are neither vFlag nor vCase.
struct StyleAttr {
    uint16_t id;
    uint8_t style;
    Rule rule;
    Read read;
    uint32_t bit;
};

// The bits are the ones stored in editStyle, so a row must agree with the mask ApplyStyle applies
// for its style, or the flag is dropped there. Two ids may share a bit (27 and 28 for the
// checkbox, 79 and 80 for radiobuttons); the one read last then decides it. A vSpecial row also
// needs a case in ReadSpecial, whose default is an error.
constexpr StyleAttr kStyleAttrs[] = {
    // edit
    {59, kEdit, rNormal, vFlag, 0x08000000}, {58, kEdit, rNormal, vFlag, 0x20000000},
    {61, kEdit, rNormal, vFlag, 0x04000000}, {62, kEdit, rNormal, vCase, 0x80000000},
    {63, kEdit, rNormal, vFlag, 0x00800000}, {64, kEdit, rNormal, vFlag, 0x00200000},
    {66, kEdit, rNormal, vSpecial, 0},       {65, kEdit, rNormal, vSpecial, 0},
    {73, kEdit, rNormal, vFlag, 0x02000000}, {67, kEdit, rImeMode, vIme, 0},
    {68, kEdit, rNormal, vLimit, 0},         {69, kEdit, rNormal, vFlag, 0x00100000},
    {71, kEdit, rNormal, vFlag, 0x10000000}, {72, kEdit, rNormal, vFlag, 0x00080000},
    {74, kEdit, rNormal, vSpecial, 0},       {75, kEdit, rNormal, vFlag, 0x01000000},
    // ddlb
    {47, kDdlb, rNormal, vFlag, 0x40000000}, {51, kDdlb, rNormal, vFlag, 0x20000000},
    {48, kDdlb, rNormal, vCase, 0x02000000}, {52, kDdlb, rImeMode, vIme, 0},
    {53, kDdlb, rNormal, vLimit, 0},         {49, kDdlb, rNormal, vFlag, 0x00800000},
    {54, kDdlb, rNormal, vFlag, 0x00400000}, {50, kDdlb, rNormal, vFlag, 0x08000000},
    {55, kDdlb, rNormal, vFlag, 0x80000000}, {57, kDdlb, rNormal, vFlag, 0x04000000},
    {56, kDdlb, rNormal, vFlag, 0x10000000},
    // ddlx
    {30, kDdlx, rNormal, vFlag, 0x80000000}, {31, kDdlx, rNormal, vFlag, 0x40000000},
    {60, kDdlx, rNormal, vFlag, 0x00100000}, {32, kDdlx, rNormal, vCase, 0x08000000},
    {33, kDdlx, rNormal, vSpecial, 0},       {34, kDdlx, rNormal, vSpecial, 0},
    {35, kDdlx, rNormal, vFlag, 0x02000000}, {36, kDdlx, rNormal, vFlag, 0x01000000},
    {37, kDdlx, rImeMode, vIme, 0},          {38, kDdlx, rNormal, vLimit, 0},
    {39, kDdlx, rNormal, vSpecial, 0},       {40, kDdlx, rNormal, vSpecial, 0},
    {41, kDdlx, rNormal, vFlag, 0x00800000}, {42, kDdlx, rNormal, vSpecial, 0},
    {43, kDdlx, rNormal, vFlag, 0x00400000}, {44, kDdlx, rNormal, vFlag, 0x10000000},
    {45, kDdlx, rNormal, vFlag, 0x00200000}, {46, kDdlx, rNormal, vFlag, 0x20000000},
    // checkbox
    {27, kCheckbox, rNormal, vFlag, 0x20000000}, {28, kCheckbox, rNormal, vFlag, 0x20000000},
    {22, kCheckbox, rNormal, vFlag, 0x80000000}, {29, kCheckbox, rNormal, vFlag, 0x10000000},
    {23, kCheckbox, rNormal, vSpecial, 0},       {24, kCheckbox, rNormal, vSpecial, 0},
    {25, kCheckbox, rNormal, vSpecial, 0},       {26, kCheckbox, rNormal, vSpecial, 0},
    // radiobuttons
    {79, kRadio, rNormal, vFlag, 0x40000000}, {80, kRadio, rNormal, vFlag, 0x40000000},
    {78, kRadio, rNormal, vFlag, 0x80000000}, {81, kRadio, rNormal, vFlag, 0x20000000},
    {77, kRadio, rNormal, vLimit, 0},
    // editmask
    {85, kEditMask, rNormal, vFlag, 0x40000000}, {88, kEditMask, rNormal, vFlag, 0x08000000},
    {89, kEditMask, rNormal, vFlag, 0x02000000}, {87, kEditMask, rNormal, vFlag, 0x10000000},
    {86, kEditMask, rNormal, vFlag, 0x80000000}, {96, kEditMask, rNormal, vFlag, 0x20000000},
    {90, kEditMask, rNormal, vSpecial, 0},       {84, kEditMask, rNormal, vSpecial, 0},
    {82, kEditMask, rNormal, vSpecial, 0},       {83, kEditMask, rImeMode, vIme, 0},
    {91, kEditMask, rFree, vSpecial, 0},         {92, kEditMask, rFree, vSpecial, 0},
    {93, kEditMask, rFree, vSpecial, 0},         {94, kEditMask, rFree, vSpecial, 0},
    {95, kEditMask, rFree, vSpecial, 0},         {97, kEditMask, rFree, vSpecial, 0},
    {98, kEditMask, rFree, vSpecial, 0},
    // inkedit
    {152, kInkEdit, rNormal, vFlag, 0x08000000}, {151, kInkEdit, rNormal, vFlag, 0x20000000},
    {153, kInkEdit, rNormal, vFlag, 0x04000000}, {154, kInkEdit, rNormal, vCase, 0x80000000},
    {156, kInkEdit, rNormal, vFlag, 0x00200000}, {164, kInkEdit, rNormal, vFlag, 0x02000000},
    {161, kInkEdit, rNormal, vFlag, 0x00100000}, {163, kInkEdit, rNormal, vFlag, 0x00080000},
    {166, kInkEdit, rNormal, vFlag, 0x01000000}, {159, kInkEdit, rImeMode, vIme, 0},
    {160, kInkEdit, rNormal, vLimit, 0},         {143, kInkEdit, rNormal, vSpecial, 0},
    {144, kInkEdit, rNormal, vSpecial, 0},       {158, kInkEdit, rNormal, vSpecial, 0},
    {145, kInkEdit, rNormal, vSpecial, 0},       {146, kInkEdit, rNormal, vSpecial, 0},
    {148, kInkEdit, rNormal, vSpecial, 0},       {149, kInkEdit, rNormal, vSpecial, 0},
    {150, kInkEdit, rNormal, vSpecial, 0},       {147, kInkEdit, rFree, vSpecial, 0},
    // ink settings: no style claim
    {134, kInk, rFree, vSpecial, 0}, {135, kInk, rFree, vSpecial, 0}, {136, kInk, rFree, vSpecial, 0},
    {137, kInk, rFree, vSpecial, 0}, {138, kInk, rFree, vSpecial, 0}, {139, kInk, rFree, vSpecial, 0},
    {140, kInk, rFree, vSpecial, 0}, {141, kInk, rFree, vSpecial, 0}, {142, kInk, rFree, vSpecial, 0},
};

// A linear search over the table; null means the id is not a style attribute, and ReadColumnValue
// then tries its own switch.
const StyleAttr* FindStyleAttr(int id) {
    for (const StyleAttr& a : kStyleAttrs) {
        if (a.id == id) {
            return &a;
        }
    }
    return nullptr;
}

// Gives the slot of a style in the words, limits and imeModes arrays of ColumnValues. A new style
// needs a slot here and a default in each of those arrays.
int StyleIndex(uint8_t style) {
    switch (style) {
    case kEdit: return 0;
    case kDdlb: return 1;
    case kCheckbox: return 2;
    case kRadio: return 3;
    case kDdlx: return 4;
    case kEditMask: return 5;
    // Covers kInkEdit and also kInk, which has no slot of its own.
    default: return 6;
    }
}

// True when the claim is refused by an earlier one.
bool ClaimRefused(const StyleAttr& a, uint8_t claimed) {
    // Claims by the attribute's own style are masked out, so further attributes of one style do
    // not clash with each other.
    uint8_t others = uint8_t(claimed & ~a.style & 0x7F);
    if (a.rule == rFree) {
        return false;
    }
    if (a.rule == rImeMode) {
        // An ime mode may therefore follow another text style: with ddlb claimed, edit.imemode
        // passes and adds its claim, leaving claimed at 0x03. ChosenStyle then has to pick between
        // the two.
        return (others & (kCheckbox | kRadio)) != 0;
    }
    // Radiobuttons and editmask list the styles they clash with and leave out inkedit, so the
    // result depends on the order of the attributes: radiobuttons after inkedit passes here, but
    // inkedit after radiobuttons falls to the default and is refused.
    switch (a.style) {
    case kRadio: return (others & (kEdit | kDdlb | kDdlx | kCheckbox | kEditMask)) != 0;
    case kEditMask: return (others & (kEdit | kDdlb | kDdlx | kCheckbox | kRadio)) != 0;
    default: return others != 0;
    }
}

// Ids the parser refuses.
bool Refused(int id) {
    // None of these ids has a row in kStyleAttrs or a case in ReadColumnValue. Meeting one makes
    // ReadColumnValue return 1, which fails the whole element.
    switch (id) {
    case 3: case 5: case 102: case 70: case 127: case 167: case 116: case 117: case 118: case 119:
    case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 133: case 155: case 157:
    case 162: case 165:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Tells whether a name could be written out and read again as a single word. It must start with a
// letter, _ or $; letters, digits, _, $ and # may follow, and a dot counts only when one of those
// comes right after it. So "a.b" passes, while "a.", "a..b", "#a", null and the empty string fail.
bool ReadsBackAsWord(const char16_t* text) {
    if (text == nullptr || !(text16::IsAlpha(text[0]) || text[0] == u'_' || text[0] == u'$')) {
        return false;
    }
    const char16_t* p = text + 1;
    for (; *p != 0; ++p) {
        bool plain = text16::IsAlnum(*p) || *p == u'_' || *p == u'$' || *p == u'#';
        // Looking at p[1] stays inside the string, because *p is a dot here and the terminator is
        // at worst the next character.
        bool dot = *p == u'.' && (text16::IsAlnum(p[1]) || p[1] == u'_' || p[1] == u'$' || p[1] == u'#');
        if (!plain && !dot) {
            return false;
        }
    }
    return true;
}

namespace {

// Brings a 32-bit number into int16_t by clamping instead of wrapping. The upper end is 32000, not
// 32767: 40000 gives 32000, and -40000 gives -32768.
int16_t Capped(int32_t n) {
    return int16_t(n > 32000 ? 32000 : n < -32768 ? -32768 : n);
}

// Holds everything read from one element until the parser knows it is complete. Attributes come in
// almost free order, and styles that lose in ChosenStyle may have left values here too, so each
// style keeps its own slots. The initial values are the defaults for attributes that were not
// written.
struct ColumnValues {
    GobCommonValues common;
    FontRecord font{};
    BackgroundPair background{};
    AttrExpr* color = nullptr;
    AttrExpr* x = nullptr;
    AttrExpr* y = nullptr;
    AttrExpr* height = nullptr;
    AttrExpr* width = nullptr;
    AttrExpr* alignment = nullptr;
    AttrExpr* border = nullptr;
    AttrExpr* format = nullptr;
    AttrExpr* protect = nullptr;
    AttrExpr* link = nullptr;
    AttrExpr* linkTarget = nullptr;
    char16_t* linkArgs = nullptr;
    AttrExpr* valueIsHtml = nullptr;
    AttrExpr* appendedHtml = nullptr;
    AttrExpr* accessibleName = nullptr;
    AttrExpr* accessibleDescription = nullptr;
    int32_t accessibleRole = 0;
    int32_t id = 0;
    int32_t rowInDetail = 0;
    // An element without a tab sequence gets no tab stop.
    int32_t tabSequence = colNoTabStop;
    uint16_t accelerator = 0;
    char16_t* editName = nullptr;
    uint16_t columnFlags = 0;
    bool bitmapNameGiven = false;

    // The Claim bits of the styles met so far; kInk is not entered here but sets inkGiven.
    uint8_t claimed = 0;
    uint8_t claimOrder[8] = {};
    int claimCount = 0;
    // Per style (StyleIndex order): flags, limit, ime mode.
    uint32_t words[7] = {0x20000000, 0, 0x10000000, 0x20000000, 0x00300000, 0, 0x20000000};
    // Only the radiobuttons slot starts at 1; the others start at 0.
    int32_t limits[7] = {0, 0, 0, 1, 0, 0, 0};
    int32_t imeModes[7] = {};
    bool validateCode = false;
    // Settings.
    AttrExpr* editFormat = nullptr;
    int16_t editFocus = 1;
    char16_t* cbText = nullptr;
    char16_t* cbOn = nullptr;
    char16_t* cbOff = nullptr;
    char16_t* cbOther = nullptr;
    char16_t* ddlxName = nullptr;
    char16_t* ddlxDisplay = nullptr;
    char16_t* ddlxData = nullptr;
    int32_t ddlxPercent = 100;
    int32_t ddlxLines = 0;
    AttrExpr* mask = nullptr;
    char16_t* spinRange = nullptr;
    int16_t maskFocus = 1;
    int32_t spinIncr = 0;
    int32_t calColors[5] = {33554432, 1073741824, 134217742, 134217741, 134217745};  // text back titletext titleback trailing
    bool alignRight = false;
    bool useFormat = false;
    char16_t* factoid = nullptr;
    int32_t recognitionTimer = 0;
    int32_t inkMode = 0;
    int32_t zoomFactor = 1;
    // Bit 0x02 has no way to be cleared: ReadSpecial reads its attribute without keeping it, and
    // ApplyStyle sets the bit again.
    uint8_t inkEditFlags = 0x08 | 0x02;  // focusrectangle; insertastext is always set
    bool inkGiven = false;
    int32_t inkColor = 0, inkHeight = 0, inkWidth = 0, inkPenTip = 0, inkTransparency = 0, inkRop = 0;
    int16_t inkFlags = 0x1;  // antialiased
};

// Leaves *out alone on error, so a caller's earlier value or default survives a failed read.
int ReadBool(SyntaxContext* ctx, bool* out) {
    int16_t err = 0;
    int on = ParseBoolWord(ctx, &err);
    if (err != 0) {
        return 1;
    }
    *out = on != 0;
    return 0;
}

// Returns null when the next token is not a word. The text is copied into the instance's pool
// before the token goes back to the context's pool, so the copy can be kept in the column's
// settings.
char16_t* ReadWord(SyntaxContext* ctx) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) {
        return nullptr;
    }
    char16_t* copy = shPoolStrDup(ctx->instance->pool, shTokenText(word));
    shTokenRelease(ctx->pool, word);
    return copy;
}

// Clears as well as sets, because a flag may be on by default: edit starts with 0x20000000, and a
// "no" for id 58 must remove it.
void SetBit(uint32_t* word, uint32_t bit, bool on) {
    *word = on ? (*word | bit) : (*word & ~bit);
}

void SetBit8(uint8_t* word, uint8_t bit, bool on) {
    *word = on ? uint8_t(*word | bit) : uint8_t(*word & ~bit);
}

// Gives the table's type for a column slot, or 0 when there is no table or the id is out of range.
// Callers pass the id read so far, so the id has to be written before a format for the format to
// get its own column's type.
uint8_t ColumnType(const SyntaxContext* ctx, int32_t id) {
    const TableData* t = ctx->instance->tableData;
    if (t == nullptr || t->columns == nullptr || id < 0 || id >= t->slotCount) {
        return 0;
    }
    return t->columns[id].type;
}

// The special style attributes. 0, or 1 on error.
int ReadSpecial(SyntaxContext* ctx, int id, ColumnValues* v) {
    int16_t err = 0;
    bool on = false;
    int32_t n = 0;
    switch (id) {
    case 66: if (ReadBool(ctx, &on)) return 1; v->editFocus = on; return 0;
    case 65:
        if (v->id == 0) {
            return 1;  // edit.format needs the column first
        }
        v->editFormat = ParseExpressionString(ctx, &err, opHolderFormat);
        if (v->editFormat == nullptr) return 1;
        // The data type goes in before ShareExpression is called, and the pointer it returns
        // replaces the one passed in.
        v->editFormat->dataType = ColumnType(ctx, v->id);
        v->editFormat = ShareExpression(ctx, v->editFormat);
        return 0;
    case 74:
        if (ReadBool(ctx, &on)) return 1;
        // Only noted here; ApplyStyle turns it into bits at the end, so its place among the edit
        // attributes does not matter.
        v->validateCode = on;
        return 0;
    case 33: return (v->ddlxData = ReadWord(ctx)) == nullptr;
    case 34: return (v->ddlxDisplay = ReadWord(ctx)) == nullptr;
    case 40: return (v->ddlxName = ReadWord(ctx)) == nullptr;
    case 39: return ParseSignedInt(ctx, &v->ddlxLines);
    case 42: return ParseSignedInt(ctx, &v->ddlxPercent);
    case 23: return (v->cbOff = ParseStringLiteral(ctx)) == nullptr;
    case 24: return (v->cbOn = ParseStringLiteral(ctx)) == nullptr;
    case 25: return (v->cbOther = ParseStringLiteral(ctx)) == nullptr;
    case 26: return (v->cbText = ParseStringLiteral(ctx)) == nullptr;
    case 90: if (ReadBool(ctx, &on)) return 1; v->alignRight = on; return 0;
    case 84: if (ReadBool(ctx, &on)) return 1; v->maskFocus = on; return 0;
    case 82: v->mask = ParseSharedValue(ctx, &err, opHolderString); return err != 0;
    case 92: return ParseSignedInt(ctx, &v->calColors[0]);
    case 91: return ParseSignedInt(ctx, &v->calColors[1]);
    case 94: return ParseSignedInt(ctx, &v->calColors[2]);
    case 93: return ParseSignedInt(ctx, &v->calColors[3]);
    case 95: return ParseSignedInt(ctx, &v->calColors[4]);
    case 97: return ParseSignedInt(ctx, &v->spinIncr);
    case 98: return (v->spinRange = ParseStringLiteral(ctx)) == nullptr;
    case 143: if (ReadBool(ctx, &on)) return 1; SetBit8(&v->inkEditFlags, 0x01, on); return 0;
    case 144: return (v->factoid = ParseStringLiteral(ctx)) == nullptr;
    case 158: if (ReadBool(ctx, &on)) return 1; SetBit8(&v->inkEditFlags, 0x08, on); return 0;
    case 145: return ParseSignedInt(ctx, &v->inkMode);
    // The value still has to be parsed, both to move the lexer past it and to reject anything that
    // is not a yes/no word.
    case 146: return ReadBool(ctx, &on);  // read, not kept: always set
    case 148: return ParseSignedInt(ctx, &v->recognitionTimer);
    case 149: if (ReadBool(ctx, &on)) return 1; SetBit8(&v->inkEditFlags, 0x04, on); return 0;
    case 150: return ParseSignedInt(ctx, &v->zoomFactor);
    case 147: return ParseSignedInt(ctx, &n);  // read, not kept
    case 134: case 136: case 137: {
        if (ReadBool(ctx, &on)) return 1;
        // Ids 134, 136 and 137 map to bits 0x1, 0x2 and 0x4. As inkFlags starts at 0x1, a "no" for
        // 134 alone leaves 0.
        int16_t bit = id == 134 ? 0x1 : id == 136 ? 0x2 : 0x4;
        v->inkFlags = on ? int16_t(v->inkFlags | bit) : int16_t(v->inkFlags & ~bit);
        return 0;
    }
    case 135: return ParseSignedInt(ctx, &v->inkColor);
    case 138: return ParseSignedInt(ctx, &v->inkHeight);
    case 139: return ParseSignedInt(ctx, &v->inkWidth);
    case 140: return ParseSignedInt(ctx, &v->inkPenTip);
    case 141: return ParseSignedInt(ctx, &v->inkTransparency);
    case 142: return ParseSignedInt(ctx, &v->inkRop);
    default: return 1;
    }
}

// Checks the claim first, then records it, then reads the value by the row's Read kind. A refused
// claim or an unreadable value returns 1, which ends the parse of the element.
int ReadStyleValue(SyntaxContext* ctx, const StyleAttr& a, ColumnValues* v) {
    if (ClaimRefused(a, v->claimed)) {
        return 1;
    }
    // Ink settings do not claim a style; the flag makes ParseColumnElement create an InkSettings
    // record whatever the edit style is.
    if (a.style == kInk) {
        v->inkGiven = true;
    } else if ((v->claimed & a.style) == 0) {
        v->claimed |= a.style;
        v->claimOrder[v->claimCount++] = a.style;
    }
    // An ink attribute gets inkedit's index 6 here, but all kInk rows are vSpecial, so the index
    // goes unused for them.
    int k = StyleIndex(a.style);
    switch (a.read) {
    case vFlag: {
        bool on = false;
        if (ReadBool(ctx, &on)) return 1;
        SetBit(&v->words[k], a.bit, on);
        return 0;
    }
    case vCase: {
        char16_t* word = ReadWord(ctx);
        if (word == nullptr) return 1;
        std::u16string_view w = word;
        // The two case bits exclude each other, so both are cleared before one is set. For edit
        // the pair is 0xC0000000: "upper" sets 0x80000000, "lower" sets 0x40000000, and "any"
        // leaves both off. Any other word is an error.
        uint32_t both = a.bit | (a.bit >> 1);
        uint32_t set = 0;
        if (text16::EqualNoCase(w, u"upper")) set = a.bit;
        else if (text16::EqualNoCase(w, u"lower")) set = a.bit >> 1;
        else if (!text16::EqualNoCase(w, u"any")) return 1;
        v->words[k] = (v->words[k] & ~both) | set;
        return 0;
    }
    // Kept at full width here; ApplyStyle clamps it with Capped when it fills the 16-bit field.
    case vLimit: return ParseSignedInt(ctx, &v->limits[k]);
    case vIme: return ParseSignedInt(ctx, &v->imeModes[k]);
    default: return ReadSpecial(ctx, a.id, v);
    }
}

// The counterpart of the vFlag read for the 16-bit columnFlags, which belong to the column
// whatever its edit style is.
int ReadColumnFlag(SyntaxContext* ctx, ColumnValues* v, uint16_t bit) {
    bool on = false;
    if (ReadBool(ctx, &on)) return 1;
    v->columnFlags = on ? uint16_t(v->columnFlags | bit) : uint16_t(v->columnFlags & ~bit);
    return 0;
}

// One attribute after its "=". 0, or 1 on error.
int ReadColumnValue(SyntaxContext* ctx, int id, ColumnValues* v) {
    if (Refused(id)) {
        return 1;
    }
    if (const StyleAttr* a = FindStyleAttr(id)) {
        return ReadStyleValue(ctx, *a, v);
    }
    int16_t err = 0;
    bool rich = ctx->instance->presentationStyle == lxStyleRichText;
    switch (id) {
    case 20: return ParseCommonAttribute(ctx, gcName, &v->common);
    case 21: return ParseCommonAttribute(ctx, gcBand, &v->common);
    case 107: return ParseCommonAttribute(ctx, gcVisible, &v->common);
    case 101: return ParseCommonAttribute(ctx, gcTag, &v->common);
    case 17: return ParseCommonAttribute(ctx, gcPointer, &v->common);
    case 103: return ParseCommonAttribute(ctx, gcMoveable, &v->common);
    case 105: return ParseCommonAttribute(ctx, gcResizeable, &v->common);
    case 106: return ParseCommonAttribute(ctx, gcRightToLeft, &v->common);
    case 112: return ParseCommonAttribute(ctx, gcHideSnaked, &v->common);
    case 110: return ParseCommonAttribute(ctx, gcSlideLeft, &v->common);
    case 111: return ParseCommonAttribute(ctx, gcSlideUp, &v->common);
    case 11: return ParseCommonAttribute(ctx, gcHeightAutosize, &v->common);
    case 13: return ParseCommonAttribute(ctx, gcWidthAutosize, &v->common);
    case 6: return ParseSignedInt(ctx, &v->id);
    case 7: {
        int32_t n = 0;
        if (ParseSignedInt(ctx, &n) != 0) return 1;
        // At most the report's rows per detail (the row count, not one more).
        int32_t rows = ctx->instance->rowsPerDetail > 0 ? ctx->instance->rowsPerDetail : 1;
        if (n < 1 || n > rows) return 1;
        // Written from 1 but stored from 0. With three rows per detail, 3 is stored as 2 and 4
        // fails; a report with no row count accepts just 1.
        v->rowInDetail = n - 1;
        return 0;
    }
    case 8: v->x = ParseSharedValue(ctx, &err, opHolderLong, exprUnitX); break;
    case 9: v->y = ParseSharedValue(ctx, &err, opHolderLong, exprUnitY); break;
    case 10: v->height = ParseSharedValue(ctx, &err, opHolderLong, exprUnitY); break;
    // In a rich text report the width is read without the horizontal unit that applies elsewhere.
    case 12: v->width = ParseSharedValue(ctx, &err, opHolderLong, rich ? exprUnitNone : exprUnitX); break;
    case 4: v->color = ParseSharedValue(ctx, &err, opHolderLong); break;
    case 19: v->alignment = ParseSharedValue(ctx, &err, opHolderLong); break;
    case 15: v->border = ParseSharedValue(ctx, &err, opHolderLong); break;
    case 104: v->protect = ParseSharedValue(ctx, &err, opHolderLong); break;
    case 14:
        v->format = ParseExpressionString(ctx, &err, opHolderFormat);
        if (v->format != nullptr) {
            // Uses the id read so far. Unlike edit.format, this does not fail while the id is
            // still unset.
            v->format->dataType = ColumnType(ctx, v->id);
            v->format = ShareExpression(ctx, v->format);
        }
        break;
    case 128: v->link = ParseSharedValue(ctx, &err, opHolderString); break;
    case 129: v->linkTarget = ParseSharedValue(ctx, &err, opHolderString); break;
    case 132: v->appendedHtml = ParseSharedValue(ctx, &err, opHolderString); break;
    case 131: v->valueIsHtml = ParseSharedValue(ctx, &err, opHolderBoolean); break;
    case 0: v->accessibleDescription = ParseExpressionString(ctx, &err, opHolderString); break;
    case 1: v->accessibleName = ParseExpressionString(ctx, &err, opHolderString); break;
    case 2: return ParseSignedInt(ctx, &v->accessibleRole);
    case 18: return ParseSignedInt(ctx, &v->tabSequence);
    case 100: {
        char16_t* text = ParseStringLiteral(ctx);
        // The string must hold exactly one UTF-16 unit; an empty string or two characters fail the
        // element.
        if (text == nullptr || text[0] == 0 || text[1] != 0) return 1;
        v->accelerator = text[0];
        return 0;
    }
    case 76: return (v->editName = ParseStringLiteral(ctx)) == nullptr;
    case 130: return (v->linkArgs = ParseStringLiteral(ctx)) == nullptr;
    case 16: v->bitmapNameGiven = true; return ReadColumnFlag(ctx, v, colFlagBitmapName);
    case 108: return ReadColumnFlag(ctx, v, colFlagCriteriaRequired);
    case 109: return ReadColumnFlag(ctx, v, colFlagCriteriaOverrideEdit);
    case 113: return ReadColumnFlag(ctx, v, colFlagCrosstabRepeat);
    case 114: return ReadColumnFlag(ctx, v, colFlagLineRemove);
    case 115: return ReadColumnFlag(ctx, v, colFlagMultiline);
    case 99: {  // editmask.useformat: no style claim
        bool on = false;
        if (ReadBool(ctx, &on)) return 1;
        v->useFormat = on;
        return 0;
    }
    default:
        return 1;
    }
    // Reached by the cases that break, which are judged by err alone. Whether a required value is
    // present is checked at the end of ParseColumnElement.
    return err != 0 ? 1 : 0;
}

// The chosen style: the first claimed in the order radiobuttons, ddlb,
// checkbox, ddlx, editmask, inkedit; edit when none.
uint8_t ChosenStyle(uint8_t claimed) {
    // More than one bit can be set because ime modes and a late radiobuttons or editmask claim may
    // pass ClaimRefused. With edit and ddlb both claimed (0x03) the result is ddlb; with editmask
    // and inkedit (0x60) it is editmask.
    for (uint8_t s : {kRadio, kDdlb, kCheckbox, kDdlx, kEditMask, kInkEdit}) {
        if ((claimed & s) != 0) {
            return s;
        }
    }
    return kEdit;
}

template <typename T>
T* NewSettings(LXInstance* instance) {
    // The memory is zeroed and no constructor runs, so T must be a plain record for which all zero
    // bytes are a valid start. Returns null when the allocation fails.
    return static_cast<T*>(shPoolAllocZero(instance->pool, sizeof(T)));
}

// Builds the style word and settings record of the chosen style.
bool ApplyStyle(SyntaxContext* ctx, ColumnDefinition* r, ColumnValues& v, ColumnDesc* desc) {
    LXInstance* instance = ctx->instance;
    uint8_t style = ChosenStyle(v.claimed);
    int k = StyleIndex(style);
    uint32_t word = v.words[k];
    switch (style) {
    case kRadio:
        r->editStyle = colStyleRadioButtons | (word & 0xE0000000);
        r->limit = Capped(v.limits[k]);
        return true;
    case kDdlb:
        r->editStyle = colStyleDdlb | (word & 0xFFC00000);
        r->limit = Capped(v.limits[k]);
        r->imeMode = int16_t(v.imeModes[k]);
        return true;
    case kCheckbox: {
        auto* s = NewSettings<CheckboxSettings>(instance);
        if (s == nullptr) return false;
        s->text = v.cbText;
        s->on = v.cbOn;
        s->off = v.cbOff;
        s->other = v.cbOther;
        // Bit 0x40000000 has no attribute of its own: it records that a third, "other" value was
        // given. The mask 0xB0000000 leaves its place free.
        r->editStyle = colStyleCheckbox | (word & 0xB0000000) | (v.cbOther != nullptr ? 0x40000000u : 0u);
        r->styleSettings = s;
        if (desc != nullptr) {
            char16_t* values = BuildCheckboxCodeTable(ctx, v.cbText, v.cbOn, v.cbOff, v.cbOther);
            if (values == nullptr) return false;
            // The old table is freed only after the new one exists, so a failed build leaves the
            // column's values as they were. The table belongs to the column, so a later checkbox
            // object on the same column replaces it.
            if (desc->values != nullptr) shPoolFree(instance->pool, desc->values);
            desc->values = values;
        }
        return true;
    }
    case kDdlx: {
        auto* s = NewSettings<DropDownReportSettings>(instance);
        if (s == nullptr) return false;
        s->name = v.ddlxName;
        s->displayColumn = v.ddlxDisplay;
        s->dataColumn = v.ddlxData;
        s->percentWidth = int16_t(v.ddlxPercent);
        // Too large a count falls back to 0 instead of the cap: 40000 lines become 0, while 32000
        // stays.
        s->lines = int16_t(v.ddlxLines > 32000 ? 0 : v.ddlxLines);
        r->editStyle = colStyleDdlx | (word & 0xFFF00000);
        r->styleSettings = s;
        r->limit = Capped(v.limits[k]);
        r->imeMode = int16_t(v.imeModes[k]);
        return true;
    }
    case kEditMask: {
        auto* s = NewSettings<EditMaskSettings>(instance);
        if (s == nullptr) return false;
        s->mask = v.mask;
        s->focusRectangle = v.maskFocus;
        s->spinIncrement = int16_t(v.spinIncr);
        s->textColor = v.calColors[0];
        s->backColor = v.calColors[1];
        s->titleTextColor = v.calColors[2];
        s->titleBackColor = v.calColors[3];
        s->trailingTextColor = v.calColors[4];
        s->flags = v.alignRight ? 1 : 0;
        s->spinRange = v.spinRange;
        // The mask 0xFA000000 leaves out 0x04000000, so that bit comes from useFormat alone.
        // editmask.useformat makes no claim, so it has no effect when another style is chosen.
        r->editStyle = colStyleEditMask | (word & 0xFA000000) | (v.useFormat ? 0x04000000u : 0u);
        r->styleSettings = s;
        // An editmask has no limit attribute; its limit field carries the spin increment, the same
        // number as in the settings.
        r->limit = int16_t(v.spinIncr);
        r->imeMode = int16_t(v.imeModes[k]);
        return true;
    }
    case kInkEdit: {
        auto* s = NewSettings<InkEditSettings>(instance);
        if (s == nullptr) return false;
        s->factoid = v.factoid;
        s->recognitionTimer = v.recognitionTimer;
        s->inkMode = int16_t(v.inkMode);
        s->zoomFactor = int16_t(v.zoomFactor);
        s->flags = uint8_t(v.inkEditFlags | 0x02);
        r->editStyle = colStyleInkEdit | (word & 0xEF380000);
        r->styleSettings = s;
        r->limit = Capped(v.limits[k]);
        r->imeMode = int16_t(v.imeModes[k]);
        return true;
    }
    // Handles edit, including a column for which no style attribute was written.
    default: {
        auto* s = NewSettings<EditSettings>(instance);
        if (s == nullptr) return false;
        s->format = v.editFormat;
        s->focusRectangle = v.editFocus;
        // Done after all attributes are read, so validatecode wins over a written codetable=no:
        // bit 0x00800000 is set again here.
        if (v.validateCode) {
            word |= 0x00400000 | 0x00800000;  // validatecode also sets codetable
        }
        r->editStyle = colStyleEdit | (word & 0xFFF80000);
        r->styleSettings = s;
        r->limit = Capped(v.limits[k]);
        r->imeMode = int16_t(v.imeModes[k]);
        return true;
    }
    }
}

}  // namespace

// Finds where a yes/no or case attribute lives in editStyle. For a case attribute the bit returned
// is the upper one, and lower is that bit shifted right by one. Returns false, with the outputs
// untouched, for attributes that have no bit in the style word.
bool ColumnStyleBit(int id, uint32_t* style, uint32_t* bit, bool* isCase) {
    const StyleAttr* a = FindStyleAttr(id);
    // Needs its own branch because this attribute is read as a special one and its table row
    // carries no bit; 0x00400000 is the bit ApplyStyle sets for it.
    if (id == caEditValidateCode) {
        *style = colStyleEdit;
        *bit = 0x00400000;
        *isCase = false;
        return true;
    }
    if (a == nullptr || a->style == kInk || (a->read != vFlag && a->read != vCase)) {
        return false;
    }
    *style = a->style;  // the claim bits are the style codes
    *bit = a->bit;
    *isCase = a->read == vCase;
    return true;
}

// Masks off the flag bits first, so a full editStyle value can be passed; an unknown code gives
// "?".
const char16_t* ColumnStyleName(uint32_t editStyle) {
    switch (editStyle & colStyleMask) {
    case colStyleEdit: return u"edit";
    case colStyleDdlb: return u"ddlb";
    case colStyleCheckbox: return u"checkbox";
    case colStyleRadioButtons: return u"radiobuttons";
    case colStyleDdlx: return u"ddlx";
    case colStyleEditMask: return u"editmask";
    case colStyleInkEdit: return u"inkedit";
    default: return u"?";
    }
}

// Edit always answers true. A ddlb or ddlx answers true only with its allow-edit bit set, and
// inkedit only without its display-only bit. Checkbox, radiobuttons and editmask answer false.
bool EditorLimitsTypedText(uint32_t editStyle) {
    constexpr uint32_t kInkDisplayOnly = 0x00200000u;
    constexpr uint32_t kListAllowEdit = 0x40000000u;
    constexpr uint32_t kReportAllowEdit = 0x80000000u;
    // The bits can be tested only once the style is known, because one bit means different things
    // per style: 0x40000000 is allow-edit for ddlb but the lower case bit for edit. The constants
    // must match the kStyleAttrs rows.
    switch (editStyle & colStyleMask) {
    case colStyleEdit: return true;
    case colStyleDdlb: return (editStyle & kListAllowEdit) != 0;
    case colStyleInkEdit: return (editStyle & kInkDisplayOnly) == 0;
    case colStyleDdlx: return (editStyle & kReportAllowEdit) != 0;
    default: return false;
    }
}

// Builds the column's value list: caption, tab, value, with "/" between the entries and the same
// caption in each. A "/" inside a part is doubled to tell it from a separator, so caption Paid
// with values Y and N/A gives Paid, tab, Y/Paid, tab, N//A. The string comes from the instance's
// pool, and ApplyStyle hands it to the column.
char16_t* BuildCheckboxCodeTable(SyntaxContext* ctx, const char16_t* text, const char16_t* on,
                                 const char16_t* off, const char16_t* other) {
    std::u16string out;
    auto add = [&out](const char16_t* part) {
        for (const char16_t* p = part != nullptr ? part : u""; *p != 0; ++p) {
            out.push_back(*p);
            if (*p == u'/') {
                out.push_back(u'/');
            }
        }
    };
    add(text);
    out.push_back(u'\t');
    add(on);
    out.push_back(u'/');
    add(text);
    out.push_back(u'\t');
    add(off);
    // A null "other" leaves out the third entry, while an empty one still adds an entry with an
    // empty value.
    if (other != nullptr) {
        out.push_back(u'/');
        add(text);
        out.push_back(u'\t');
        add(other);
    }
    return shPoolStrDup(ctx->instance->pool, out);
}

// Returns 0 with the new record in *out, or 1 with *out null. It reads attributes until the next
// token is not a word, checks them as a whole, then builds the record.
int ParseColumnElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    uint16_t count = 0;
    const KeywordEntry* table = ColumnKeywords(&count);
    ColumnValues v;
    for (;;) {
        // The background and font parsers get the first try at each attribute. A negative result
        // means the attribute is not theirs, 0 is an error, and a positive one means it was read,
        // so the loop moves on.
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
        int32_t id = FindKeyword(shTokenText(word), table, count);
        // The word must be reported before its token is released, since the message uses the
        // token's text.
        if (int16_t(id) < 0) ReportUnknownWord(ctx, u"has no attribute", shTokenText(word));
        shTokenRelease(ctx->pool, word);
        // The order matters: the value can be read only after the keyword is known and the "=" has
        // been taken.
        if (int16_t(id) < 0 || !ParseEquals(ctx) || ReadColumnValue(ctx, id, &v) != 0) {
            return 1;
        }
    }
    LXInstance* instance = ctx->instance;
    TableData* t = instance->tableData;
    // Every check comes before anything is made.
    if (t == nullptr || t->columns == nullptr) {
        ReportSyntaxReason(ctx, u"a column object comes after the table element it shows");
        return 1;
    }
    // Slot 0 is not a column an object can show. With slotCount 4 the valid ids are 1 to 3; an
    // element without an id still has 0 and is refused here too.
    if (v.id < 1 || v.id >= t->slotCount) {
        ReportSyntaxReason(ctx, u"column id=" + text16::FromUtf8(std::to_string(v.id)) +
                                    u" is not a column of the table (its columns are 1 to " +
                                    text16::FromUtf8(std::to_string(t->slotCount - 1)) + u", in the table's order)");
        return 1;
    }
    bool rich = instance->presentationStyle == lxStyleRichText;
    // Rich text columns are placed by AddRichTextField instead of a band, so they may leave out
    // position and size.
    if (!rich && (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr)) {
        ReportSyntaxReason(ctx, u"a column object needs x, y, width and height");
        return 1;
    }
    uint8_t style = ChosenStyle(v.claimed);
    // The code table is built from these three texts; the "other" value stays optional.
    if (style == kCheckbox && (v.cbText == nullptr || v.cbOn == nullptr || v.cbOff == nullptr)) {
        return 1;
    }
    if (style == kDdlx && (v.ddlxName == nullptr || v.ddlxData == nullptr || v.ddlxDisplay == nullptr)) {
        return 1;
    }
    ColumnDesc* desc = &t->columns[v.id];
    auto* r = static_cast<ColumnDefinition*>(shPoolAllocZero(instance->pool, sizeof(ColumnDefinition)));
    if (r == nullptr) {
        return 1;
    }
    // A name that was written wins. The table's column name is borrowed only if it would read back
    // as one word; otherwise the object stays without a name.
    if (v.common.name == nullptr && desc->name != nullptr && ReadsBackAsWord(desc->name)) {
        // Lower-cased as a written name is read, so the written report
        // names the object as this compile did.
        v.common.name = shPoolStrDup(instance->pool, text16::ToLower(desc->name));
    }
    FillGobHeader(r, v.common, gobColumn);
    // Must follow FillGobHeader, which fills the header this flag is cleared from.
    r->flags &= uint16_t(~gobFlagSizeToDisplay);
    r->column = int16_t(v.id);
    r->rowInDetail = v.rowInDetail;
    r->x = v.x;
    r->y = v.y;
    r->height = v.height;
    r->width = v.width;
    r->color = v.color;
    r->border = v.border;
    r->alignment = v.alignment;
    r->protect = v.protect;
    r->accelerator = v.accelerator;
    r->editName = v.editName;
    // Without any ink attribute r->ink stays null from the zeroed allocation, so readers can tell
    // defaults from given settings.
    if (v.inkGiven) {
        auto* ink = NewSettings<InkSettings>(instance);
        if (ink == nullptr) return 1;
        ink->color = v.inkColor;
        ink->height = v.inkHeight;
        ink->width = v.inkWidth;
        ink->penTip = int16_t(v.inkPenTip);
        // Keeps the low byte only: 300 is stored as 44.
        ink->transparency = int16_t(v.inkTransparency & 0xFF);
        ink->rasterOperation = int16_t(v.inkRop & 0xFF);
        ink->flags = v.inkFlags;
        r->ink = ink;
    }
    int16_t linkError = 0;
    r->htmlLink = MakeHtmlLink(ctx, v.link, v.linkTarget, v.linkArgs, &linkError);
    if (linkError != 0) {
        return 1;
    }
    r->htmlValueIsHtml = v.valueIsHtml;
    r->htmlAppendedHtml = v.appendedHtml;
    // The bitmap flag is held back here and set further down, where the column's compute
    // expression can also ask for it.
    r->columnFlags = uint16_t(v.columnFlags & ~colFlagBitmapName);
    if (rich) {
        // A rich text field has no band and skips LinkParsedGob, so a named one is counted in
        // objectCount here.
        r->band = nullptr;
        if (r->name != nullptr) ++instance->objectCount;
        if (!AddRichTextField(instance, r)) return 1;
    } else if (!LinkParsedGob(ctx, r, r->x, r->width, r->border)) {
        return 1;
    }
    // The first object made for a column becomes the one the table points to; later objects on the
    // same column leave it in place.
    if (desc->object == nullptr) {
        desc->object = r;
    }
    // A column without a format gets a default one chosen by the type of its table column.
    r->format = v.format != nullptr ? v.format : MakeDefaultFormat(ctx, desc->type);
    bool computed = desc->compute != nullptr || desc->computeText != nullptr;
    // A sequence of 0, one above colNoTabStop, or any sequence on a computed column becomes "no
    // tab stop". So tabsequence=10 is kept on a plain column but dropped on a computed one.
    r->tabSequence = int16_t(v.tabSequence == 0 || computed || v.tabSequence > colNoTabStop ? colNoTabStop : v.tabSequence);
    if ((v.columnFlags & colFlagBitmapName) != 0 ||
        (desc->compute != nullptr && desc->compute->opcode == opHolderBitmap)) {
        r->columnFlags |= colFlagBitmapName;
    }
    // The font was gathered in v, which ends with this call, so the record keeps the pointer
    // ShareFontRecord returns and not the address of v.font.
    r->font = ShareFontRecord(ctx, &v.font);
    r->background = v.background;
    // The column descriptor goes along so that a checkbox can store its code table in the column's
    // values.
    if (!ApplyStyle(ctx, r, v, desc)) {
        return 1;
    }
    r->accessibleDescription = v.accessibleDescription;
    r->accessibleName = v.accessibleName;
    r->accessibleRole = v.accessibleRole;
    if (out != nullptr) {
        *out = r;
    }
    return 0;
}
