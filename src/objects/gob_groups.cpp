/*
 * Reads, describes, modifies and writes the attribute groups that objects share: font, background
 * and html link. Keyword tables turn a dotted name into an id, and the id selects the slot in the
 * record, so parsing, Describe and Modify agree on one mapping. Parsed fonts are pooled through
 * ShareFontRecord, which lets several objects point at one record; ModifyFontAttribute therefore
 * copies a shared record before changing it, and FreeFontRecord leaves it alone. Values read for
 * Modify are not shared and replace the old ones directly.
 */
#include "objects/gob_groups.h"

#include <cstring>
#include <string>

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// The names are in alphabetical order and the ids do not follow it: FONT.CHARSET has id 6, which
// FontSlot maps to charset. A new id also needs a case in FontSlot and a higher bound in the loops
// that count to 12.
constexpr KeywordEntry kFontTable[] = {
    {u"FONT.CHARSET", 6, 1},   {u"FONT.ESCAPEMENT", 9, 1},    {u"FONT.FACE", 11, 1},
    {u"FONT.FAMILY", 8, 1},    {u"FONT.HEIGHT", 0, 1},        {u"FONT.ITALIC", 3, 1},
    {u"FONT.ORIENTATION", 10, 1}, {u"FONT.PITCH", 7, 1},      {u"FONT.STRIKETHROUGH", 5, 1},
    {u"FONT.UNDERLINE", 4, 1}, {u"FONT.WEIGHT", 2, 1},        {u"FONT.WIDTH", 1, 1},
};
constexpr KeywordEntry kBackgroundTable[] = {
    {u"BACKGROUND.COLOR", 0, 1},
    {u"BACKGROUND.MODE", 1, 1},
};

// The slot of a font table id.
AttrExpr** FontSlot(FontRecord* f, int id) {
    // Id 11 is the face and is reached through default, so an id outside 0 to 11 would also land
    // on the face instead of failing.
    switch (id) {
    case 0: return &f->height;
    case 1: return &f->width;
    case 2: return &f->weight;
    case 3: return &f->italic;
    case 4: return &f->underline;
    case 5: return &f->strikethrough;
    case 6: return &f->charset;
    case 7: return &f->pitch;
    case 8: return &f->family;
    case 9: return &f->escapement;
    case 10: return &f->orientation;
    default: return &f->face;
    }
}

// The face is the one text value among the font slots; the others are read as numbers.
int FontKind(int id) {
    return id == 11 ? opHolderString : opHolderLong;
}

// Only the font width carries a horizontal unit, so GobValuePixels would convert it; the height is
// stored without a unit.
int16_t FontUnit(int id) {
    return id == 1 ? exprUnitX : exprUnitNone;
}

void GiveBack(SyntaxContext* ctx, shToken* token) {
    // If the lexer does not take the token back, it is still ours and has to be released to the
    // pool.
    if (!shLexerPushBack(ctx->lexer, token)) {
        shTokenRelease(ctx->pool, token);
    }
}



}  // namespace

// On -1 an unknown word has been offered back to the lexer, so the caller can try another group's
// table on it. On success the word is used up.
int32_t TakeGroupWord(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count) {
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) {
        return -1;
    }
    int32_t id = FindKeyword(shTokenText(word), table, count);
    // The sign is tested on the low 16 bits: a result of 0xFFFF would be 65535 as int32_t but is
    // -1 as int16_t and so counts as not found.
    if (int16_t(id) < 0) {
        GiveBack(ctx, word);
        return -1;
    }
    shTokenRelease(ctx->pool, word);
    return id;
}

AttrExpr* ParseSharedValue(SyntaxContext* ctx, int16_t* err, int kind, int16_t unitKind) {
    AttrExpr* value = ParseExpressionString(ctx, err, kind);
    if (value == nullptr) {
        return nullptr;
    }
    if (kind == opHolderLong) {
        // The unit kind is set before sharing, so ShareExpression receives the finished value.
        // Callers must go on with the pointer it returns, not with the one parsed here.
        value->unitKind = unitKind;
    }
    return ShareExpression(ctx, value);
}

// Returns -1 when the next word is no font attribute, 0 when it is one but cannot be read, and 1
// when it was stored. After 0 the word is already consumed, so trying another group makes no
// sense.
int ParseFontAttribute(SyntaxContext* ctx, FontRecord* font) {
    int32_t id = TakeGroupWord(ctx, kFontTable, KeywordCount(kFontTable));
    if (id < 0) {
        return -1;
    }
    if (!ParseEquals(ctx)) {
        return 0;
    }
    int16_t err = 0;
    AttrExpr* value = ParseSharedValue(ctx, &err, FontKind(id), FontUnit(id));
    if (value == nullptr) {
        return 0;
    }
    *FontSlot(font, id) = value;
    return 1;
}

// Uses the same three results as ParseFontAttribute, so a parser can try the groups one after
// another as long as it gets -1.
int ParseBackgroundAttribute(SyntaxContext* ctx, BackgroundPair* background) {
    int32_t id = TakeGroupWord(ctx, kBackgroundTable, KeywordCount(kBackgroundTable));
    if (id < 0) {
        return -1;
    }
    if (!ParseEquals(ctx)) {
        return 0;
    }
    int16_t err = 0;
    AttrExpr* value = ParseSharedValue(ctx, &err, opHolderLong);
    if (value == nullptr) {
        return 0;
    }
    (id == 0 ? background->color : background->mode) = value;
    return 1;
}

namespace {

// Compares pointers, not contents. Two records match only if all twelve slots hold the same
// expression objects or are both null, so a match depends on both having been filled with shared
// values.
bool SameFontValues(FontRecord* a, const FontRecord* b) {
    for (int id = 0; id < 12; ++id) {
        if (*FontSlot(a, id) != *FontSlot(const_cast<FontRecord*>(b), id)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The first use of a font gets a pool copy with shared 0. When a second object parses the same
// values, it receives that same pointer and the record is marked 1. The parsed record is only
// read, so it may be a temporary of the caller. Null means the pool had no room.
FontRecord* ShareFontRecord(SyntaxContext* ctx, const FontRecord* parsed) {
    shList* records = ctx->fontRecords;
    if (records != nullptr) {
        for (auto* r = static_cast<FontRecord*>(shListFirst(records)); r != nullptr;
             r = static_cast<FontRecord*>(shListNext(records))) {
            if (SameFontValues(r, parsed)) {
                r->shared = 1;
                return r;
            }
        }
    }
    auto* copy = static_cast<FontRecord*>(shPoolAllocZero(ctx->instance->pool, sizeof(FontRecord)));
    if (copy == nullptr) {
        return nullptr;
    }
    *copy = *parsed;
    copy->shared = 0;
    if (records != nullptr) {
        shListAppend(records, copy);  // without room the copy is just not offered again
    }
    return copy;
}

void FreeFontRecord(SyntaxContext* ctx, FontRecord** slot) {
    if (slot == nullptr || *slot == nullptr) {
        return;
    }
    FontRecord* record = *slot;
    *slot = nullptr;
    // The mark is not a count, so nobody can tell who the last user is; a shared record stays in
    // place and only the caller's slot is cleared.
    if (record->shared != 0) {
        return;
    }
    for (int id = 0; id < 12; ++id) {
        FreeExpression(ctx, *FontSlot(record, id));
    }
    shPoolFree(ctx->instance->pool, record);
}

// The data type picks the text: 5 gives the time alone, 3 date and time, anything else the general
// format. If compiling fails, a plain constant of the same text is tried, and null comes back only
// when that fails too.
AttrExpr* MakeDefaultFormat(SyntaxContext* ctx, int dataType) {
    const char16_t* text = dataType == 5 ? u"[time]" : dataType == 3 ? u"[shortdate] [time]" : u"[general]";
    AttrExpr* value = CompileValueText(ctx, text, opHolderFormat, true);
    if (value == nullptr) {
        value = MakeFallbackConstant(ctx, text, opHolderFormat);
    }
    if (value == nullptr) {
        return nullptr;
    }
    // Stored before sharing, so the value is complete when ShareExpression gets it.
    value->dataType = uint8_t(dataType);
    return ShareExpression(ctx, value);
}

// The first token is consumed even when its type cannot be used, so a failed read does not leave
// it for the next reader. The result is not passed through ShareExpression.
AttrExpr* ParseAttributeValue(SyntaxContext* ctx, int kind, int16_t unitKind) {
    int type = 0;
    shToken* token = shLexerTakeAny(ctx->lexer, &type);
    if (token == nullptr) {
        return nullptr;
    }
    bool usable = type == shTokString || type == shTokWord || type == shTokInteger || type == shTokReal;
    std::u16string text = shTokenText(token);
    shTokenRelease(ctx->pool, token);
    if (type == shTokPunct && text == u"-") {
        // A negative number written without quotes.
        shToken* number = shLexerTakeAny(ctx->lexer, &type);
        if (number == nullptr) return nullptr;
        usable = type == shTokInteger || type == shTokReal;
        text += shTokenText(number);
        shTokenRelease(ctx->pool, number);
    }
    AttrExpr* value = nullptr;
    if (usable) {
        value = CompileValueText(ctx, text.c_str(), kind, KindAllowsSplit(kind));
    }
    if (value != nullptr && kind == opHolderLong) {
        value->unitKind = unitKind;
    }
    return value;
}

// The objects' Modify readers answer 0 for success; the value rules are the
// report syntax's own readers.
int ParseModifyInt(SyntaxContext* ctx, int32_t* out) {
    return lxmod::ParseModifyInt(ctx, out) ? 0 : 1;
}

int ParseModifyBool(SyntaxContext* ctx, bool* out) {
    int16_t err = 0;
    int value = lxmod::ParseModifyBool(ctx, &err);
    // The error decides, not the value, and out keeps its old content when the read fails.
    if (err != 0) {
        return 1;
    }
    *out = value != 0;
    return 0;
}

// Returns -1 for a name outside the font table, so the caller can look elsewhere, and 1 once
// answered; an object without a font record answers "?".
int DescribeFontAttribute(SyntaxContext* ctx, const FontRecord* font, std::u16string_view name) {
    int32_t id = FindKeyword(name, kFontTable, KeywordCount(kFontTable));
    if (int16_t(id) < 0) {
        return -1;
    }
    if (font == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    DescribeValue(ctx, *FontSlot(const_cast<FontRecord*>(font), id));
    return 1;
}

int DescribeBackgroundAttribute(SyntaxContext* ctx, const BackgroundPair* background, std::u16string_view name) {
    int32_t id = FindKeyword(name, kBackgroundTable, KeywordCount(kBackgroundTable));
    if (int16_t(id) < 0) {
        return -1;
    }
    if (background == nullptr) {
        DescribeText(ctx, u"?");
        return 1;
    }
    DescribeValue(ctx, id == 0 ? background->color : background->mode);
    return 1;
}

// The new value is read before the record is touched, so a failed read changes nothing. Returns -1
// for a name that is no font attribute, 0 on failure and 1 when done.
int ModifyFontAttribute(SyntaxContext* ctx, FontRecord** font, std::u16string_view name) {
    int32_t id = FindKeyword(name, kFontTable, KeywordCount(kFontTable));
    if (int16_t(id) < 0) {
        return -1;
    }
    if (font == nullptr) {
        return 0;
    }
    AttrExpr* value = ParseAttributeValue(ctx, FontKind(id), FontUnit(id));
    if (value == nullptr) {
        return 0;
    }
    FontRecord* record = *font;
    // A shared record may belong to other objects, so this object gets its own copy, with shared 0
    // from the zeroed memory, and only that copy changes. An object without a font starts from an
    // empty record.
    if (record == nullptr || record->shared != 0) {
        auto* copy = static_cast<FontRecord*>(shPoolAllocZero(ctx->instance->pool, sizeof(FontRecord)));
        if (copy == nullptr) {
            FreeExpression(ctx, value);
            return 0;
        }
        if (record != nullptr) {
            for (int i = 0; i < 12; ++i) {
                AttrExpr* v = *FontSlot(record, i);
                if (v != nullptr) {
                    // The old record and the copy now point at the same expressions. Each is
                    // marked as shared before one of them is passed to FreeExpression further
                    // down.
                    v->sharedMark = 1;
                }
                *FontSlot(copy, i) = v;
            }
        }
        record = copy;
        *font = copy;
    }
    // The cached font no longer fits the new value. This matters for an unshared record that is
    // changed in place; a fresh copy has none yet.
    record->cachedFont = nullptr;
    AttrExpr** slot = FontSlot(record, id);
    FreeExpression(ctx, *slot);
    *slot = value;
    record->changed = 1;
    return 1;
}

// The pair is changed in place, with no copy as fonts need. A null background gives -1, the same
// as an unknown name, whereas ModifyFontAttribute answers 0 for a missing font.
int ModifyBackgroundAttribute(SyntaxContext* ctx, BackgroundPair* background, std::u16string_view name) {
    int32_t id = FindKeyword(name, kBackgroundTable, KeywordCount(kBackgroundTable));
    if (int16_t(id) < 0 || background == nullptr) {
        return -1;
    }
    AttrExpr* value = ParseAttributeValue(ctx, opHolderLong);
    if (value == nullptr) {
        return 0;
    }
    AttrExpr*& slot = id == 0 ? background->color : background->mode;
    FreeExpression(ctx, slot);
    slot = value;
    return 1;
}

// The sequence of these calls is the sequence in the written syntax. It follows neither the ids
// nor the table, so reordering changes the output text.
void WriteFontAttributes(SyntaxContext* ctx, const FontRecord* font) {
    if (font == nullptr) {
        return;
    }
    WriteAttribute(ctx, font->charset, u"font.charset");
    WriteAttribute(ctx, font->face, u"font.face");
    WriteAttribute(ctx, font->family, u"font.family");
    WriteAttribute(ctx, font->height, u"font.height");
    WriteAttribute(ctx, font->italic, u"font.italic");
    WriteAttribute(ctx, font->pitch, u"font.pitch");
    WriteAttribute(ctx, font->strikethrough, u"font.strikethrough");
    WriteAttribute(ctx, font->weight, u"font.weight");
    WriteAttribute(ctx, font->width, u"font.width");
    WriteAttribute(ctx, font->underline, u"font.underline");
    WriteAttribute(ctx, font->escapement, u"font.escapement");
    WriteAttribute(ctx, font->orientation, u"font.orientation");
}

// The background must not be null here; unlike the font writer, this one has no test for it.
void WriteBackgroundAttributes(SyntaxContext* ctx, const BackgroundPair* background) {
    WriteAttribute(ctx, background->mode, u"background.mode");
    WriteAttribute(ctx, background->color, u"background.color");
}

void WriteHtmlLink(SyntaxContext* ctx, const HtmlLink* link) {
    if (link == nullptr) {
        return;
    }
    WriteAttribute(ctx, link->link, u"html.link");
    // The arguments are written from the text as it was given, not rebuilt from the parsed
    // arguments, so a part that could not be read is still written.
    if (link->argText != nullptr) {
        AppendOut(ctx, u" html.linkArgs=");
        WriteQuoted(ctx, link->argText);
        AppendOut(ctx, u" ");
    }
    WriteAttribute(ctx, link->target, u"html.linkTarget");
}

HtmlLink* MakeHtmlLink(SyntaxContext* ctx, AttrExpr* link, AttrExpr* target, char16_t* argText, int16_t* err) {
    // Null has two meanings: with err untouched there was nothing to keep, and with err set to 1
    // the pool had no room.
    if (link == nullptr && argText == nullptr) {
        return nullptr;  // a target alone is not kept
    }
    auto* record = static_cast<HtmlLink*>(shPoolAllocZero(ctx->instance->pool, sizeof(HtmlLink)));
    if (record == nullptr) {
        *err = 1;
        return nullptr;
    }
    record->link = link;
    record->target = target;
    record->argText = argText;
    if (argText != nullptr) {
        // An argument text that does not read to its end keeps the arguments
        // read before the fault; the text itself stays as written.
        int16_t argumentsError = 0;
        // The error stays in a local variable, so the caller still gets the record and sees no
        // failure.
        ParseLinkArguments(ctx, &argumentsError, argText, record);
    }
    return record;
}

// The flag first belongs to the caller and runs through several calls, so tabs also separate the
// groups. Starting with true, the font names begin with "font.charset" without a tab; passing the
// same flag on to AppendBackgroundNames puts a tab before "background.color".
void AppendListedNames(SyntaxContext* ctx, const KeywordEntry* table, uint16_t count, bool* first) {
    for (uint16_t i = 0; i < count; ++i) {
        // An entry with flag 0 is still found by FindKeyword's callers through the table but is
        // not listed; it must not clear first, or the list would start with a tab.
        if (table[i].flag == 0) {
            continue;
        }
        if (!*first) {
            AppendOut(ctx, u"\t");
        }
        *first = false;
        AppendOut(ctx, text16::ToLower(table[i].name));
    }
}


void AppendFontNames(SyntaxContext* ctx, bool* first) {
    AppendListedNames(ctx, kFontTable, KeywordCount(kFontTable), first);
}

void AppendBackgroundNames(SyntaxContext* ctx, bool* first) {
    AppendListedNames(ctx, kBackgroundTable, KeywordCount(kBackgroundTable), first);
}
