/*
 * Copies columns and computed fields of an existing report into the generated text, escaping their
 * attribute texts but otherwise taking them over as they stand. The width alone is handled as a
 * number here, because it may have to grow to fit the heading or the grand-total label. Both
 * writers continue an object whose opening is already written, and Name closes it. The entry index
 * must be valid and the entry's attributes set, since neither is tested.
 */
#include "styles/gen_desc_objects.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "styles/gen_attributes.h"
#include "styles/gen_edit_style.h"
#include "styles/gen_fonts.h"
#include "styles/name_label.h"

namespace {

std::u16string_view Text(const char16_t* p) {
    return p != nullptr ? std::u16string_view(p) : std::u16string_view();
}

// The widest line of a text in the description's heading font, pixels.
int32_t HeadingPixels(SyntaxGenContext& ctx, std::u16string_view text) {
    int32_t widest = 0;
    std::u16string line;
    for (char16_t c : text) {
        // A carriage return ends a line and a line feed is skipped, so Net, CR, LF, Amount is
        // measured as Net and Amount. The last line has no return and is measured after the loop.
        if (c == u'\r') {
            widest = std::max(widest, MeasureLine(ctx, *ctx.descHeadingFont, line));
            line.clear();
        } else if (c != u'\n') {
            line.push_back(c);
        }
    }
    return std::max(widest, MeasureLine(ctx, *ctx.descHeadingFont, line));
}

// The record's width, at least the heading's and for the one entry the
// width of a grand-total label, in the description's heading font.
int32_t Width(SyntaxGenContext& ctx, const ResultSetDescEntry& e, int32_t width, bool totalLabel) {
    // Without a heading font there is nothing to measure with, and the width passed in stands.
    if (!ctx.descHeadingFont) return width;
    width = std::max(width, GenPixelsToUnitsX(ctx, HeadingPixels(ctx, DescHeading(e))));
    if (totalLabel) width = std::max(width, GenPixelsToUnitsX(ctx, HeadingPixels(ctx, u"GrandWWWTotal")));
    return width;
}

void Quoted(SyntaxGenContext& ctx, std::u16string_view before, std::u16string_view value) {
    ctx.Append(before);
    ctx.Escaped(value);
}

void Look(SyntaxGenContext& ctx, const DescObjectAttributes& a) {
    // Each literal first closes the quote of the value before it, so the calls depend on their
    // order and on the final quote. A null text gives an empty value.
    Quoted(ctx, u"border=\"", Text(a.border));
    Quoted(ctx, u"\" alignment=\"", Text(a.alignment));
    Quoted(ctx, u"\" color=\"", Text(a.color));
    Quoted(ctx, u"\" background.mode=\"", Text(a.backgroundMode));
    Quoted(ctx, u"\" background.color=\"", Text(a.backgroundColor));
    ctx.Append(u"\" ");
}

void Name(SyntaxGenContext& ctx, const ResultSetDescEntry& e) {
    ctx.Append(u" name=");
    ctx.Append(e.identifier);
    ctx.Append(u" )");
}

}  // namespace

std::u16string DescHeading(const ResultSetDescEntry& e) {
    return e.heading != nullptr ? std::u16string(e.heading) : NameToLabel(e.dbName);
}

int32_t DescNumber(const char16_t* text) {
    std::string digits;
    // Characters outside ASCII become a question mark, at which strtol stops, as it does at any
    // other character that is no digit: 120px gives 120.
    for (size_t i = 0; text != nullptr && text[i] != 0 && i < 30; ++i)
        digits.push_back(text[i] < 0x80 ? char(text[i]) : '?');
    return int32_t(std::strtol(digits.c_str(), nullptr, 10));
}

int16_t WriteDescColumnObject(SyntaxGenContext& ctx, size_t entry, int column, int32_t x) {
    const ResultSetDescEntry& e = ctx.description->entries[entry];
    const DescObjectAttributes& a = *e.attributes;
    int32_t width = Width(ctx, e, DescNumber(a.width), entry == 0);
    ctx.Append(u"id=");
    ctx.Number(column + 1);
    ctx.Append(u" x=\"");
    ctx.Number(x);
    Quoted(ctx, u"\" y=\"", Text(a.y));
    Quoted(ctx, u"\" height=\"", Text(a.height));
    ctx.Append(u"\" width=\"");
    ctx.Number(width);
    ctx.Append(u"\" ");
    WriteDescFormat(ctx, a.format);
    WriteDescEditStyle(ctx, a);
    WriteDescFont(ctx, a.font, false);
    Look(ctx, a);
    Name(ctx, e);
    return int16_t(width);
}

int16_t WriteDescComputeObject(SyntaxGenContext& ctx, size_t entry, int32_t x, int32_t minWidth, bool bold) {
    const ResultSetDescEntry& e = ctx.description->entries[entry];
    const DescObjectAttributes& a = *e.attributes;
    int32_t width = std::max(DescNumber(a.width), minWidth);
    // minWidth is applied first, so the heading and the label can still widen the object beyond
    // it.
    width = Width(ctx, e, width, entry + 1 == ctx.description->entries.size());
    ctx.Append(u"x=\"");
    ctx.Number(x);
    Quoted(ctx, u"\" y=\"", Text(a.y));
    Quoted(ctx, u"\" height=\"", Text(a.height));
    ctx.Append(u"\"  width= \"");
    ctx.Number(width);
    ctx.Append(u"\" ");
    WriteDescFormat(ctx, a.format);
    WriteDescFont(ctx, a.font, bold);
    Look(ctx, a);
    Name(ctx, e);
    return int16_t(width);
}
