/*
 * Supplies the building blocks from which layouts assemble generated columns, headings, computed
 * fields and group elements. Measuring functions turn pixels and character counts into the
 * context's units, naming functions derive headings and identifiers, and the writers append syntax
 * to the context. The functions keep no state of their own: fonts, style, result columns and
 * description all come from the context, and the tab counter belongs to the caller. Functions that
 * take a column or entry number count from 1, while GenDescColumnId takes an index from 0.
 */
#include "styles/gen_column_parts.h"

#include <algorithm>

#include "core/units.h"
#include "platform/shr/messages.h"
#include "platform/shr/pool.h"
#include "styles/gen_attributes.h"
#include "styles/gen_database.h"
#include "styles/gen_edit_style.h"
#include "styles/name_label.h"

namespace {

// "orders.id" gives "id", a name without a point comes back whole, and one ending in a point gives
// an empty view. The result points into the argument.
std::u16string_view LastPart(std::u16string_view name) {
    size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? name : name.substr(dot + 1);
}

// The edit settings of a column without an edit style.
void DefaultEdit(SyntaxGenContext& ctx, const DbResultColumn& c) {
    if (c.type == 1 || c.type == 2 || c.type == 14) {
        ctx.Append(u"edit.limit=");
        // The limit is one less than the length, so length 21 gives 20. The clamp keeps a length
        // of 0 from becoming -1, and query style writes 0 whatever the length.
        ctx.Number(ctx.style.query ? 0 : std::max(c.length - 1, 0));
        ctx.Append(u" ");
    }
    if (c.caseCode == 27) ctx.Append(u"edit.case=upper ");
    if (c.caseCode == 28) ctx.Append(u"edit.case=lower ");
    if (c.Binary()) {
        ctx.Append(u"edit.autohscroll=yes ");
        if (c.nilIsNull) ctx.Append(u"edit.nilisnull=yes ");
    }
}

}  // namespace

int32_t GenOwnHeight(const SyntaxGenContext& ctx, const DbResultColumn& c) {
    // The pixel height is height times charHeight over 64: height 64 with charHeight 16 gives 2048
    // / 128 = 16 pixels. Multiplying before dividing keeps small heights from rounding to 0 too
    // early.
    return GenPixelsToUnitsY(ctx, c.height * ctx.charHeight * 2 / 128);
}

std::u16string GenColumnHeading(SyntaxGenContext& ctx, const DbResultColumn& c) {
    // A column with its own heading needs ctx.database to be set, unless the style is query.
    // GenHeadingLines relies on the same condition, so both must change together.
    if (!c.heading.empty() && !ctx.style.query) return ctx.database->ExpandText(c.heading);
    std::u16string text;
    if (ctx.qualifyLevel >= 2 && !c.table.empty()) text = c.table + u"\r\n";
    // A computed column keeps its full name, because a point in an expression such as "price *
    // 1.5" does not separate a table from a column.
    text += c.Computed() ? std::u16string_view(c.name) : LastPart(c.name);
    return NameToLabel(text);
}

int32_t GenHeadingLines(SyntaxGenContext& ctx, const DbResultColumn& c) {
    if (c.heading.empty() || ctx.style.query) return ctx.qualifyLevel >= 2 ? 2 : 1;
    std::u16string h = ctx.database->ExpandText(c.heading);
    // Counting only the line feed makes a carriage return and line feed pair one break: "Unit",
    // break, "price" takes 2 lines.
    return 1 + int32_t(std::count(h.begin(), h.end(), u'\n'));
}

void GenWritePosition(SyntaxGenContext& ctx, int32_t x, int32_t y, int32_t height, int32_t width) {
    ctx.Append(u"x=\"");
    ctx.Number(x);
    ctx.Append(u"\" y=\"");
    ctx.Number(y);
    ctx.Append(u"\" height=\"");
    ctx.Number(height);
    ctx.Append(u"\" width=\"");
    ctx.Number(width);
    ctx.Append(u"\" ");
}

bool GenTakesTabOrder(SyntaxGenContext& ctx, const DbResultColumn& c) {
    // Values the database computes are not typed into (a query's criteria are).
    return ((!c.identity && !c.readOnly) || ctx.style.query) && c.type != 18 && (!c.Binary() || ctx.database->BinaryComparable());
}

// The counter is advanced before it is written, so one starting at 0 gives 10, 20, 30. The caller
// must pass the same counter for all columns of one tab order.
void GenWriteTabOrder(SyntaxGenContext& ctx, int32_t* counter) {
    *counter += 10;
    ctx.Append(u"tabsequence=");
    ctx.Number(*counter);
    ctx.Append(u" ");
}

void GenWriteColumnEditing(SyntaxGenContext& ctx, const DbResultColumn& c) {
    if (!ctx.style.query) {
        if (c.bitmap) ctx.Append(u"bitmapname=yes ");
        if (!c.format.empty()) {
            ctx.Append(u"format=\"");
            ctx.Escaped(c.format);
            ctx.Append(u"\" ");
        }
    }
    // A result of 0 means no edit style was written, and the column's own limit, case and binary
    // settings take its place.
    if (WriteEditStyle(ctx, c.editStyle) == 0) DefaultEdit(ctx, c);
}

int32_t GenJustifyAlignment(int32_t justify) {
    return justify == 25 ? 2 : justify == 24 ? 1 : 0;
}

void GenWriteRuleRectangles(SyntaxGenContext& ctx, int32_t width, int32_t y1, int32_t y2) {
    // The thickness is a twentieth of an inch at the context's resolution: 96 * 5 / 100 gives 4
    // pixels.
    int32_t x = GenPixelsToUnitsX(ctx, 0), height = GenPixelsToUnitsY(ctx, ctx.dpiY * 5 / 100);
    for (int32_t y : {y1, y2}) {
        ctx.Append(u"\r\nrectangle(band=header x='");
        ctx.Number(x);
        ctx.Append(u"' y='");
        ctx.Number(y);
        ctx.Append(u"' height='");
        ctx.Number(height);
        ctx.Append(u"' width='");
        ctx.Number(width);
        ctx.Append(u"' brush.hatch='6' brush.color='0' pen.style='5' pen.width='10' pen.color='553648127' "
                   u"background.mode='1' background.color='553648127')");
    }
}

int32_t GenDescEntryWidth(SyntaxGenContext& ctx, const ResultSetDescEntry& e, bool lengthOrEight) {
    int32_t length = e.length == 0 && lengthOrEight ? 8 : e.length;
    // A stored width is taken as already being in the context's units; only the length is
    // converted. Length 0 with lengthOrEight and an average width of 7 gives 56 pixels, and
    // without the flag it gives 0.
    int32_t width = e.width != 0 ? e.width : GenPixelsToUnitsX(ctx, length * ctx.columnFont.averageWidth);
    return std::min(width, ctx.maxColumnWidth);
}

int32_t GenDefaultRowHeight(const SyntaxGenContext& ctx) {
    return GenPixelsToUnitsY(ctx, ctx.columnFont.lineHeight + 3);
}

std::u16string GenStringText(unsigned id, const char16_t* fallback) {
    const char16_t* text = shFindMessage(id);
    // The fallback must not be null, since a string is built from it when the message is not
    // found.
    return text != nullptr ? text : fallback;
}

std::u16string GenCutName(const std::u16string& name, size_t from, size_t keep) {
    // The two limits are independent: with from 10 and keep 8, a name of 10 characters is cut to 8
    // but one of 9 stays whole, so the result can be longer than keep.
    return name.size() >= from ? name.substr(0, keep) : name;
}

std::u16string GenResultColumnName(SyntaxGenContext& ctx, int32_t number) {
    if (number < 1 || number > int32_t(ctx.columns.size())) return {};
    const DbResultColumn& c = ctx.columns[size_t(number - 1)];
    // The description borrows the column's name and table pointers, so the column must stay
    // unchanged until MakeComputeName returns.
    SelectColumnDescription d{c.name.c_str(), c.table.c_str(), uint8_t(c.computed), uint8_t(c.hasDbColumn)};
    char16_t* name = MakeComputeName(ctx.pool, ctx.owner, false, -1, 1, &d, ctx.qualifyLevel, number);
    if (name == nullptr) return {};
    std::u16string out(name);
    // The name comes from the pool and is freed once copied, so the caller has nothing to release.
    shPoolFree(ctx.pool, name);
    return out;
}

bool GenIsGroupColumn(const SyntaxGenContext& ctx, int32_t number) {
    const std::vector<int32_t>& g = ctx.style.groupColumns;
    return std::find(g.begin(), g.end(), number) != g.end();
}

int32_t GenDescColumnId(const SyntaxGenContext& ctx, size_t entry) {
    const std::vector<ResultSetDescEntry>& entries = ctx.description->entries;
    if (entries[entry].compute != nullptr) return 0;
    int32_t id = 0;
    // Counts the entries without a compute expression up to and including this one. For compute,
    // column, compute, column the ids are 0, 1, 0, 2. The index must be in range and the
    // description set.
    for (size_t i = 0; i <= entry; ++i)
        if (entries[i].compute == nullptr) ++id;
    return id;
}

void GenWriteDescComputeField(SyntaxGenContext& ctx, const ResultSetDescEntry& e, std::u16string_view band,
                              int32_t x, int32_t y, int32_t height, int32_t width, int32_t alignment) {
    ctx.Append(u"\r\ncompute(band=");
    ctx.Append(band);
    ctx.Append(u" expression=\"");
    // Only the expression is escaped; band and identifier are written without quotes and must
    // already be valid as bare words.
    ctx.Escaped(e.compute);
    ctx.Append(u"\" ");
    GenWritePosition(ctx, x, y, height, width);
    ctx.Append(u"alignment=\"");
    ctx.Number(alignment);
    ctx.Append(u"\" ");
    WriteBoldColumnFont(ctx);
    ctx.Append(u" name=");
    ctx.Append(e.identifier);
    ctx.Append(u" )");
}

std::vector<std::u16string> GenGroupNames(SyntaxGenContext& ctx, bool fromDesc) {
    std::vector<std::u16string> names;
    for (int32_t number : ctx.style.groupColumns) {
        if (fromDesc) {
            const std::vector<ResultSetDescEntry>& entries = ctx.description->entries;
            // Here the number counts all description entries, computed ones included, unlike the
            // id from GenDescColumnId. Numbers out of range are dropped, so the list can be
            // shorter than groupColumns.
            if (number >= 1 && number <= int32_t(entries.size())) names.push_back(entries[size_t(number - 1)].identifier);
            continue;
        }
        std::u16string name = GenResultColumnName(ctx, number);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

void GenWriteGroupElement(SyntaxGenContext& ctx, int32_t headerHeight, int32_t trailerHeight,
                          const std::vector<std::u16string>& names) {
    ctx.Append(u"\r\ngroup(level=1 header.height=");
    ctx.Number(headerHeight);
    ctx.Append(u" trailer.height=");
    ctx.Number(trailerHeight);
    ctx.Append(u" newpage=");
    ctx.Append(GenYesNo(ctx.style.groupNewPage));
    ctx.Append(u" resetpagecount=");
    ctx.Append(GenYesNo(ctx.style.groupResetPageCount));
    ctx.Append(u" by=(");
    // Each name brings its own leading blank, so two names give by=( "region" "year") and an empty
    // list gives by=().
    for (const std::u16string& n : names) {
        ctx.Append(u" \"");
        ctx.Escaped(n);
        ctx.Append(u"\"");
    }
    ctx.Append(u"))");
}
