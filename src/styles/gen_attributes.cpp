/*
 * Appends attribute text to a generation context, taking values either from the style or from a
 * description's attribute set. The heading and column writers first look for a cached font text,
 * then for a font in the description, and otherwise build the text from the style and cache it.
 * Alignment, tag and edit flags stay out of the cache because they are written on each call. The
 * description writers at the end turn single records into quoted, escaped attributes and can also
 * be called on their own.
 */
#include "styles/gen_attributes.h"

#include "core/syntax_escape.h"
#include "styles/gen_database.h"

namespace {

// Null means there is no description or it carries no attributes; callers test for it before using
// a member.
const DescAttributeSet* Attributes(const SyntaxGenContext& ctx) {
    return ctx.description != nullptr ? ctx.description->attributes : nullptr;
}

// Building a string view from a null pointer is undefined, so null becomes an empty view and the
// attribute is written with an empty value.
std::u16string_view Text(const char16_t* p) {
    return p != nullptr ? std::u16string_view(p) : std::u16string_view();
}

// name="value" with the value escaped.
void Quoted(SyntaxGenContext& ctx, std::u16string_view name, std::u16string_view value) {
    ctx.Append(name);
    ctx.Append(u"=\"");
    ctx.Escaped(value);
    ctx.Append(u"\" ");
}

void QuotedNumber(std::u16string* out, std::u16string_view name, long long value) {
    *out += name;
    *out += u"=\"";
    *out += GenNumberText(value);
    *out += u"\" ";
}

// The font and the colours and border of a style's attribute set, as one
// text (the cache of the writers).
std::u16string FontText(const GenFontMetrics& font, int weight, bool strikethrough, int border, long color,
                        int backgroundMode, long backgroundColor) {
    // Face, charset, pitch, family and the style bits come from the LOGFONT, but the height comes
    // from the separate point size.
    const LOGFONTW& f = font.pixels;
    std::u16string out = u"font.face=\"";
    EscapeSyntaxText(&out, std::u16string_view(f.lfFaceName));
    // The minus sign is part of the literal, so points must be positive: 10 points is written as
    // "-10".
    out += u"\" font.height=\"-" + GenNumberText(font.points) + u"\" ";
    QuotedNumber(&out, u"font.weight", weight);
    QuotedNumber(&out, u"font.charset", f.lfCharSet);
    QuotedNumber(&out, u"font.pitch", GenFontPitch(f.lfPitchAndFamily));
    QuotedNumber(&out, u"font.family", GenFontFamily(f.lfPitchAndFamily));
    QuotedNumber(&out, u"font.underline", f.lfUnderline != 0 ? 1 : 0);
    QuotedNumber(&out, u"font.italic", f.lfItalic != 0 ? 1 : 0);
    // The parameter decides whether the attribute appears at all; the font's own flag decides its
    // value.
    if (strikethrough) QuotedNumber(&out, u"font.strikethrough", f.lfStrikeOut != 0 ? 1 : 0);
    QuotedNumber(&out, u"border", border);
    QuotedNumber(&out, u"color", color);
    QuotedNumber(&out, u"background.mode", backgroundMode);
    QuotedNumber(&out, u"background.color", backgroundColor);
    return out;
}

void EditFlags(SyntaxGenContext& ctx) {
    const GenColumnStyle& c = ctx.style.column;
    // The leading blank separates the flags from a preceding attribute that may end directly on
    // its closing quote.
    ctx.Append(u" edit.autoselect=");
    ctx.Append(GenYesNo(c.autoSelect));
    ctx.Append(u" edit.autohscroll=");
    ctx.Append(GenYesNo(c.autoHScroll));
    ctx.Append(u" edit.autovscroll=");
    ctx.Append(GenYesNo(c.autoVScroll));
    ctx.Append(u" edit.focusrectangle=");
    ctx.Append(GenYesNo(c.focusRectangle));
    ctx.Append(u" ");
}

}  // namespace

int GenFontPitch(uint8_t pitchAndFamily) {
    // The fixed bit is tested first, so it wins if both bits are set. The byte 0x22 has only bit 2
    // and gives 2.
    if (pitchAndFamily & 1) return 1;
    if (pitchAndFamily & 2) return 2;
    return 0;
}

int GenFontFamily(uint8_t pitchAndFamily) {
    // The high four bits hold the family: 0x22 gives 0x20, then 2. Values such as 0x60 lie outside
    // the range and give 0.
    int family = pitchAndFamily & 0xF0;
    return family >= 0x10 && family <= 0x50 ? family >> 4 : 0;
}

// Only the style branch fills the cache. When the description has a heading font this function
// stores nothing, so the record is written out again on each call.
void WriteTextAttributes(SyntaxGenContext& ctx) {
    const GenTextStyle& t = ctx.style.text;
    const DescAttributeSet* a = Attributes(ctx);
    bool fromCache = ctx.cachedTextAttributes.has_value();
    if (fromCache) {
        ctx.Append(*ctx.cachedTextAttributes);
    } else if (a != nullptr && a->headingFont != nullptr) {
        WriteDescFont(ctx, *a->headingFont, false);
    } else {
        // The cached text depends on the text font and the text style, so changing either within
        // one context requires resetting the cache.
        ctx.cachedTextAttributes = FontText(ctx.textFont, ctx.textFont.pixels.lfWeight, true, t.border, t.color,
                                            t.backgroundMode, t.backgroundColor);
        ctx.Append(*ctx.cachedTextAttributes);
    }
    ctx.Append(u"alignment=\"");
    ctx.Number(t.alignment);
    ctx.Append(u"\" ");
    if (fromCache || a == nullptr) return;
    if (a->headingBackground != nullptr) WriteDescBackground(ctx, *a->headingBackground);
    if (a->headingColor != nullptr) WriteDescColor(ctx, a->headingColor);
    if (a->headingBorder != nullptr) WriteDescBorder(ctx, a->headingBorder);
}

void WriteColumnAttributes(SyntaxGenContext& ctx, const DbResultColumn* column) {
    if (column != nullptr && !column->tag.empty()) {
        // Without a database the tag is written unexpanded.
        std::u16string tag = ctx.database != nullptr ? ctx.database->ExpandText(column->tag) : column->tag;
        ctx.Append(u"tag=\"");
        ctx.Escaped(tag);
        ctx.Append(u"\"");
    }
    // Decided per column and kept out of the cache, so columns with and without an edit style can
    // share one cached text. A null column counts as having none and gets the flags.
    bool ownEditStyle = column != nullptr && !column->editStyle.empty();
    const DescAttributeSet* a = Attributes(ctx);
    if (ctx.cachedColumnAttributes) {
        ctx.Append(*ctx.cachedColumnAttributes);
        if (!ownEditStyle) EditFlags(ctx);
        return;
    }
    if (a != nullptr && a->columnFont != nullptr) {
        WriteDescFont(ctx, *a->columnFont, false);
    } else {
        const GenColumnStyle& c = ctx.style.column;
        // Holds the font, border and colours only; anything that differs between columns must not
        // go in here, as it would be repeated for later ones.
        ctx.cachedColumnAttributes = FontText(ctx.columnFont, ctx.columnFont.pixels.lfWeight, true, c.border,
                                              c.color, c.backgroundMode, c.backgroundColor);
        ctx.Append(*ctx.cachedColumnAttributes);
    }
    if (!ownEditStyle) EditFlags(ctx);
    if (a != nullptr) {
        if (a->columnBackground != nullptr) WriteDescBackground(ctx, *a->columnBackground);
        if (a->columnColor != nullptr) WriteDescColor(ctx, a->columnColor);
        if (a->columnBorder != nullptr) WriteDescBorder(ctx, a->columnBorder);
    }
}

void WriteBoldColumnFont(SyntaxGenContext& ctx) {
    const GenColumnStyle& c = ctx.style.column;
    // Built afresh and never cached, since the weight is fixed at 700 and strikethrough is left
    // out; storing it would turn ordinary columns bold.
    ctx.Append(FontText(ctx.columnFont, 700, false, c.border, c.color, c.backgroundMode, c.backgroundColor));
}

void WriteDescFont(SyntaxGenContext& ctx, const DescFontRecord& font, bool bold) {
    Quoted(ctx, u"font.face", Text(font.face));
    Quoted(ctx, u"font.height", Text(font.height));
    Quoted(ctx, u"font.weight", bold ? u"700" : Text(font.weight));
    Quoted(ctx, u"font.charset", Text(font.charset));
    Quoted(ctx, u"font.pitch", Text(font.pitch));
    Quoted(ctx, u"font.family", Text(font.family));
    // The emptiness test also guards the null pointer before its first character is read. A text
    // starting with 0 writes nothing, and other texts write 1 whatever they say.
    if (!Text(font.underline).empty() && font.underline[0] != u'0') ctx.Append(u"font.underline=\"1\"");
    if (!Text(font.italic).empty() && font.italic[0] != u'0') ctx.Append(u"font.italic=\"1\"");
}

void WriteDescFormat(SyntaxGenContext& ctx, const char16_t* format) {
    // A null format writes nothing, while an empty one still writes format="". The other
    // description writers turn null into an empty value.
    if (format != nullptr) Quoted(ctx, u"format", format);
}

void WriteDescBackground(SyntaxGenContext& ctx, const DescBackground& background) {
    // Needed because WriteDescFont can end directly on a closing quote.
    ctx.Append(u" ");
    Quoted(ctx, u"background.mode", Text(background.mode));
    Quoted(ctx, u"background.color", Text(background.color));
}

void WriteDescAlignment(SyntaxGenContext& ctx, const char16_t* alignment) {
    Quoted(ctx, u"alignment", Text(alignment));
}

void WriteDescColor(SyntaxGenContext& ctx, const char16_t* color) {
    Quoted(ctx, u"color ", Text(color));
}

void WriteDescBorder(SyntaxGenContext& ctx, const char16_t* border) {
    Quoted(ctx, u"border ", Text(border));
}
