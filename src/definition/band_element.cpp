/*
 * Reads the attributes of the detail, footer, summary and header elements into their band
 * definitions, and finds a band by its written name. Each element parser picks a definition and a
 * band kind and hands both to one shared loop, which looks words up in the kind's keyword table
 * and stores the values, returning 0 on success and 1 on failure. Colour and pointer stay raw
 * texts here, and rich text goes to the instance's settings instead of the band. The standard
 * definitions must exist before their elements are parsed.
 */
#include "definition/band_element.h"

#include <string>

#include "definition/attr_values.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/elements.h"
#include "definition/group.h"
#include "definition/keyword_table.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Attributes of the band elements, whatever their id in a kind's table.
enum BandAttr { kColor, kHeight, kAutosize, kPointer, kText };

constexpr KeywordEntry kDetailAttrs[] = {
    {u"COLOR", 0, 1}, {u"HEIGHT", 1, 1}, {u"HEIGHT.AUTOSIZE", 2, 1}, {u"POINTER", 3, 1}, {u"TEXT", 4, 1},
};
constexpr KeywordEntry kFooterAttrs[] = {
    {u"COLOR", 0, 1}, {u"HEIGHT", 1, 1}, {u"HEIGHT.AUTOSIZE", 2, 1}, {u"POINTER", 3, 1}, {u"TEXT", 4, 1},
};
// The ids differ from the other tables here: POINTER is 1, HEIGHT 2 and HEIGHT.AUTOSIZE 3. The map
// in AttrOf is indexed by these ids, so the two must change together.
constexpr KeywordEntry kHeaderAttrs[] = {
    {u"COLOR", 0, 1}, {u"HEIGHT", 2, 1}, {u"HEIGHT.AUTOSIZE", 3, 1}, {u"POINTER", 1, 1}, {u"TEXT", 4, 1},
};
// Without a TEXT entry, the word is reported as unknown in a summary element.
constexpr KeywordEntry kSummaryAttrs[] = {
    {u"COLOR", 0, 1}, {u"HEIGHT", 1, 1}, {u"HEIGHT.AUTOSIZE", 2, 1}, {u"POINTER", 3, 1},
};

// The kind-neutral attribute of a table id, -1 for none.
int AttrOf(int kind, int32_t id) {
    // Only the low 16 bits are tested, as a signed number, so both -1 and 0xFFFF mean that no
    // keyword matched.
    if (int16_t(id) < 0) {
        return -1;
    }
    if (kind == lxBandHeader) {
        static const int map[] = {kColor, kPointer, kHeight, kAutosize, kText};
        return map[id];
    }
    return id;  // detail, footer, summary: 0 colour, 1 height, 2 autosize, 3 pointer, 4 text
}

int32_t LookUp(int kind, std::u16string_view name) {
    uint16_t count = 0;
    const KeywordEntry* table = BandAttributeTable(kind, &count);
    return FindKeyword(name, table, count);
}

RichTextSettings* RichTextOf(LXInstance* instance) {
    return RichTextSettingsOf(instance);
}

// Reads the attributes of a band element into the definition.
int ParseBandAttributes(SyntaxContext* ctx, BandDefinition* band, int kind) {
    LXInstance* instance = ctx->instance;
    bool richText = instance->presentationStyle == lxStyleRichText;
    for (;;) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        // The list ends normally where no further word follows, so an element without attributes
        // succeeds too.
        if (word == nullptr) {
            return 0;
        }
        int attr = AttrOf(kind, LookUp(kind, shTokenText(word)));
        // The message quotes the token's text, so it is made before the token is released.
        if (attr < 0) ReportUnknownWord(ctx, u"has no attribute", shTokenText(word));
        shTokenRelease(ctx->pool, word);
        if (attr < 0 || !ParseEquals(ctx)) {
            return 1;
        }
        int16_t err = 0;
        switch (attr) {
        case kColor:
        case kPointer: {
            // In the rich-text style only the summary band may have a colour or a pointer.
            if (richText && kind != lxBandSummary) {
                return 1;
            }
            char16_t* text = ParseStringLiteral(ctx);
            if (text == nullptr) {
                return 1;
            }
            if (attr == kColor) {
                band->colorText = text;
            } else {
                band->pointerText = text;
                // LXBand::Modify sets the same flag when it stores a pointer, so the flag covers
                // values from either route.
                instance->stateFlags |= lxStatePointerValues;
            }
            break;
        }
        case kHeight: {
            int32_t height = 0;
            if (ParseSignedInt(ctx, &height) != 0) {
                return 1;
            }
            band->height = height;
            break;
        }
        case kAutosize: {
            // Unlike colour and pointer, autosizing is refused for the summary band as well in the
            // rich-text style.
            if (richText) {
                return 1;
            }
            int value = ParseBoolWord(ctx, &err);
            if (err != 0) {
                return 1;
            }
            band->autosize = int16_t(value);
            break;
        }
        case kText: {
            if (!richText) {
                return 1;
            }
            char16_t* text = ParseStringLiteral(ctx);
            RichTextSettings* settings = RichTextOf(instance);
            if (text == nullptr || settings == nullptr) {
                return 1;
            }
            // The last case can only be the detail band, because the summary table has no TEXT. A
            // repeated attribute replaces the earlier text.
            char16_t** slot = kind == lxBandHeader   ? &settings->headerText
                              : kind == lxBandFooter ? &settings->footerText
                                                     : &settings->bodyText;
            *slot = text;
            break;
        }
        default:
            return 1;
        }
    }
}

// A new header band definition inserted into the header list by number.
BandDefinition* InsertHeaderBand(LXInstance* instance, int32_t number) {
    auto* band = static_cast<BandDefinition*>(shPoolAllocZero(instance->pool, sizeof(BandDefinition)));
    if (band == nullptr) {
        return nullptr;
    }
    band->default2 = 1;
    band->headerNumber = int16_t(number - 1);
    BandDefinition* before = instance->headerBands;
    BandDefinition* last = nullptr;
    // Stops at the first band whose number is not smaller, so a band with an equal number ends up
    // after the new one. For stored numbers 0 and 2, header[2] is stored as 1 and goes between
    // them.
    while (before != nullptr && before->headerNumber < band->headerNumber) {
        last = before;
        before = before->next;
    }
    band->next = before;
    // When the search ran off the end, before is null and last is the tail, or null for an empty
    // list.
    band->prev = before != nullptr ? before->prev : last;
    if (band->prev != nullptr) {
        band->prev->next = band;
    } else {
        // Without a predecessor the new band must become the list head, or walks from headerBands
        // would miss it.
        instance->headerBands = band;
    }
    if (before != nullptr) {
        before->prev = band;
    }
    return band;
}

}  // namespace

const KeywordEntry* BandAttributeTable(int kind, uint16_t* count) {
    switch (kind) {
    case lxBandDetail:
        *count = KeywordCount(kDetailAttrs);
        return kDetailAttrs;
    case lxBandFooter:
        *count = KeywordCount(kFooterAttrs);
        return kFooterAttrs;
    case lxBandHeader:
        *count = KeywordCount(kHeaderAttrs);
        return kHeaderAttrs;
    case lxBandSummary:
        *count = KeywordCount(kSummaryAttrs);
        return kSummaryAttrs;
    default:
        *count = 0;
        // Group, background and foreground bands have no table here; callers must expect null with
        // a count of 0.
        return nullptr;
    }
}

int ParseDetailElement(SyntaxContext* ctx) {
    return ParseBandAttributes(ctx, ctx->instance->detailBand, lxBandDetail);
}

int ParseFooterElement(SyntaxContext* ctx) {
    return ParseBandAttributes(ctx, ctx->instance->footerBand, lxBandFooter);
}

int ParseSummaryElement(SyntaxContext* ctx) {
    return ParseBandAttributes(ctx, ctx->instance->summaryBand, lxBandSummary);
}

int ParseHeaderElement(SyntaxContext* ctx, int32_t number) {
    LXInstance* instance = ctx->instance;
    BandDefinition* band = nullptr;
    if (number > 1) {
        // The stored number is 16 bits wide, so larger header numbers are refused before a record
        // is allocated.
        if (number > 32767) {
            return 1;
        }
        band = InsertHeaderBand(instance, number);
    } else {
        band = instance->headerBands;
        while (band != nullptr && band->prev != nullptr) {
            band = band->prev;
        }
        // The standard header is the one made at the start of the compile:
        // the first of the list, since numbered headers sort after it.
        if (band != nullptr) {
            // Numbers of 1 or less all land on the standard header: 1 is stored as 0, and 0 as -1.
            // Anything below -32767 is held at -32768, which also keeps number - 1 from
            // overflowing.
            band->headerNumber = int16_t(number < -32767 ? -32768 : number - 1);
        }
    }
    if (band == nullptr) {
        return 1;
    }
    return ParseBandAttributes(ctx, band, lxBandHeader);
}

BandDefinition* ParseBandName(SyntaxContext* ctx, int16_t* err) {
    // Without a modify state the source is still being compiled, which changes how FindBandOfName
    // counts group levels.
    bool duringCompile = ctx->modify == nullptr;
    shToken* word = shLexerTake(ctx->lexer, shTokWord);
    if (word == nullptr) {
        *err = 1;
        return nullptr;
    }
    std::u16string name = text16::ToLower(shTokenText(word));
    shTokenRelease(ctx->pool, word);
    // The place is noted before any bracket is read, so an error points at the name and not past
    // the "]".
    const int line = shLexerLine(ctx->lexer), column = shLexerColumn(ctx->lexer);
    int32_t number = 0;
    bool bracketed = false;
    if (ParsePunct(ctx, u"[")) {
        if (ParseSignedInt(ctx, &number) != 0 || !ParsePunct(ctx, u"]")) {
            *err = 1;
            return nullptr;
        }
        bracketed = true;
    }
    BandDefinition* band = FindBandOfName(ctx->instance, name, bracketed, number, duringCompile);
    if (band == nullptr) {
        *err = 1;
        // The number is appended only after the search, which needs the bare name; the message
        // then shows, say, "header[9]".
        if (bracketed) name += u"[" + text16::FromUtf8(std::to_string(number)) + u"]";
        ReportSyntaxReasonAt(ctx, line, column, u"the report has no band \"" + name +
                                    u"\" (header, detail, summary, footer, background, foreground, or header.N "
                                    u"and trailer.N of a group level N)");
    }
    // On success *err is left as it was, so the caller has to clear it beforehand.
    return band;
}

BandDefinition* FindBandOfName(LXInstance* instance, std::u16string_view lowerName, bool bracketed, int32_t number,
                               bool duringCompile) {
    std::u16string_view name = lowerName;
    if (bracketed) {
        if (name != u"header") {
            return nullptr;
        }
        for (BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
            // header[2] matches the stored number 1.
            if (b->headerNumber + 1 == number) {
                return b;
            }
        }
        return nullptr;
    }
    if (name == u"detail") return instance->detailBand;
    if (name == u"header") return instance->headerBands;
    if (name == u"footer") return instance->footerBand;
    if (name == u"summary") return instance->summaryBand;
    // Asking for the background or foreground creates its record when there is none, so this
    // lookup can change the instance.
    if (name == u"background") return GetBackgroundBand(instance);
    if (name == u"foreground") return GetForegroundBand(instance);
    bool header = name.starts_with(u"header.");
    bool trailer = name.starts_with(u"trailer.");
    if (!header && !trailer) {
        return nullptr;
    }
    std::u16string_view digits = name.substr(header ? 7 : 8);
    size_t end = 0;
    long long n = digits.empty() ? -1 : text16::ToLong(digits, &end);
    // The whole rest of the name must be a number from 1 to 32767: "header.2x" stops at end 1 of 2
    // characters and is refused, and an empty rest gives -1.
    if (end != digits.size() || n <= 0 || n >= 32768) {
        return nullptr;
    }
    int index = 0;
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next, ++index) {
        // During a compile the group's own level is compared; afterwards its position in the list
        // counts, so trailer.2 is the trailer of the second group.
        int level = duringCompile ? g->level : index + 1;
        if (level == n) {
            return header ? g->header : g->trailer;
        }
    }
    return nullptr;
}
