// The group layout of generated reports: a page header with the title, the
// date and two rule rectangles, a footer with the page number, one group
// level on the style's group columns and sum totals of the numeric
// columns per group and for the report.
#include <algorithm>

#include "styles/gen_attributes.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_fonts.h"
#include "styles/gen_layouts.h"
#include "styles/gen_names.h"
#include "styles/gen_table.h"
#include "styles/gen_tabular.h"

namespace {

// Type codes of result columns from a select that get sum totals. They are a different numbering
// from the entry types in NumericEntry: 3 counts as numeric here but not there, 2 the other way
// round, so the two tests can't be exchanged.
bool NumericResult(int32_t type) {
    switch (type) {
    case 3: case 4: case 5: case 6: case 11: case 16: case 17:
    case 19: case 20: case 21: case 22: case 23: case 25: return true;
    default: return false;
    }
}

// Type codes of description entries that count as numeric: 2 and 10 to 13. The result decides both
// the totals and the alignment of the column.
bool NumericEntry(int32_t type) {
    return type == 2 || (type >= 10 && type <= 13);
}

// The parts of the group layout that do not depend on where the columns
// come from.
class GroupFrame {
public:
    // Takes the text font's line height once, so the fonts of the context must be set up before a
    // frame is made.
    explicit GroupFrame(SyntaxGenContext& ctx) : ctx_(ctx), s_(ctx.style) {
        L_ = ctx.textFont.lineHeight;
        T_ = 1;
        // Counts the title lines plus one for the date: "Sales\n1992" has one line break and gives
        // 3. Without a title only the date line is left, so the value stays 1.
        if (s_.title) T_ = 2 + int32_t(std::count(s_.title->begin(), s_.title->end(), u'\n'));
        defaultRow_ = GenDefaultRowHeight(ctx);
    }

    int32_t TextLine() const { return GenPixelsToUnitsY(ctx_, L_); }

    // Summary (with totals), footer with the page compute, header.
    void Bands(bool totals, int32_t headingLines) {
        // One and a half text lines, in report units: a line of 60 units gives a band of 90.
        int32_t band = TextLine() * 3 / 2;
        if (totals) {
            ctx_.Append(u"\r\nsummary(height=");
            ctx_.Number(band);
            ctx_.Append(u")");
        }
        ctx_.Append(u"\r\nfooter(height=");
        ctx_.Number(band);
        ctx_.Append(u")\r\ncompute(band=footer ");
        std::u16string page = GenStringText(274, u"Page"), of = GenStringText(275, u"of");
        int32_t h = 0, w = 0;
        // The footer text is measured with five-digit numbers in place of the real ones, which are
        // not known until the report runs, so the field has room for pages up to 99999.
        MeasureTextBlock(ctx_, page + u" 99999 " + of + u" 99999", false, &h, &w);
        GenWritePosition(ctx_, GenPixelsToUnitsX(ctx_, 1), GenPixelsToUnitsY(ctx_, 1), h, w);
        ctx_.Append(u"alignment=\"0\" expression=\"");
        // With the default words the expression reads 'Page ' + page() + ' of ' + pagecount(),
        // which the report evaluates on each page.
        ctx_.Escaped(u"'" + page + u" ' + page() + ' " + of + u" ' + pagecount()");
        ctx_.Append(u"\" ");
        WriteBoldColumnFont(ctx_);
        ctx_.Append(u")");
        // Room for title, date and headings, plus 8/100 inch and the margins. With a one-line
        // title, one heading line, a line height of 16 pixels and 96 dpi this is 3 * 16 = 48
        // pixels and 7 pixels, converted separately. Finish places the lower rule by this height,
        // so Bands has to run before it.
        headerHeight_ = GenPixelsToUnitsY(ctx_, (T_ + headingLines) * L_) + GenPixelsToUnitsY(ctx_, ctx_.dpiY * 8 / 100) +
                        s_.headerBottomMargin + s_.headerTopMargin;
        ctx_.Append(u"\r\nheader(height=");
        ctx_.Number(headerHeight_);
        ctx_.Append(u")");
    }

    // The group element on the given names; then the detail band.
    void Group(int32_t groupHeight, bool totals, const std::vector<std::u16string>& names, int32_t rowHeight) {
        // The trailer of the group gets one and a half lines if Totals will write sums into it,
        // otherwise height 0. The flag must therefore be the same one that was given to Bands.
        GenWriteGroupElement(ctx_, s_.headerTopMargin + s_.headerBottomMargin + groupHeight,
                             totals ? TextLine() * 3 / 2 : GenPixelsToUnitsY(ctx_, 0), names);
        ctx_.Append(u"\r\ndetail(height=");
        ctx_.Number(s_.detailTopMargin + s_.detailBottomMargin + rowHeight);
        ctx_.Append(u")");
    }

    int32_t HeadingY() const {
        // Below the title and date lines, with a gap of 1/16 inch (6 pixels at 96 dpi) and the top
        // margin of the header.
        return GenPixelsToUnitsY(ctx_, L_ * T_) + GenPixelsToUnitsY(ctx_, ctx_.dpiY / 16) + s_.headerTopMargin;
    }

    // The two totals of a numeric column.
    void Totals(const std::u16string& name, int32_t x, int32_t width, const std::u16string* format) {
        // The first pass writes the sum "for group 1" into the group trailer, the second the sum
        // "for all" into the summary. Both use the x and width of the column, so the sums stand
        // below its values. The summary band exists only if Bands was called with totals set.
        for (int i = 0; i < 2; ++i) {
            ctx_.Append(i == 0 ? u"\r\ncompute(band=trailer.1 " : u"\r\ncompute(band=summary ");
            GenWritePosition(ctx_, x, s_.detailTopMargin, defaultRow_, width);
            ctx_.Append(u"alignment=\"1\" expression=\"");
            ctx_.Escaped(u"sum(" + name + (i == 0 ? u" for group 1)" : u" for all)"));
            ctx_.Append(u"\" ");
            WriteBoldColumnFont(ctx_);
            // Null comes from description entries, for which no format is passed. An empty format
            // is left out as well.
            if (format != nullptr && !format->empty()) {
                ctx_.Append(u"format=\"");
                ctx_.Escaped(*format);
                ctx_.Append(u"\" ");
            }
            ctx_.Append(u")");
        }
    }

    // Rule rectangles, title and date.
    void Finish(int32_t width) {
        // At 96 dpi this is 96 * 5 / 100 + 1 = 5 pixels. Taking it from the header height sets the
        // lower rule against the bottom edge of the header.
        int32_t ruleHeight = GenPixelsToUnitsY(ctx_, ctx_.dpiY * 5 / 100 + 1);
        GenWriteRuleRectangles(ctx_, width, GenPixelsToUnitsY(ctx_, L_ * T_) + GenPixelsToUnitsX(ctx_, 1),
                               headerHeight_ - ruleHeight);
        int32_t h = 0, w = 0;
        if (s_.title) {
            MeasureTextBlock(ctx_, *s_.title, false, &h, &w);
            ctx_.Append(u"\r\ntext(band=header text=\"");
            ctx_.Escaped(*s_.title);
            ctx_.Append(u"\" ");
            GenWritePosition(ctx_, GenPixelsToUnitsX(ctx_, 0), GenPixelsToUnitsY(ctx_, 1), h, 2 * w);
            ctx_.Append(u"alignment=\"0\" ");
            WriteBoldColumnFont(ctx_);
            ctx_.Append(u")");
        }
        // A sample date with trailing blanks sets the size of the field; the date shown comes from
        // today() when the report runs.
        MeasureTextBlock(ctx_, u"January 16, 1992         ", false, &h, &w);
        ctx_.Append(u"\r\ncompute(band=header ");
        // The date takes the line after the title: with a two-line title T_ is 3, so it starts at
        // 2 * L_ + 1 pixels; without a title it starts at pixel 1.
        GenWritePosition(ctx_, GenPixelsToUnitsX(ctx_, 0), GenPixelsToUnitsY(ctx_, (T_ - 1) * L_ + 1), h, w);
        ctx_.Append(u"alignment=\"0\" format='[shortdate]' expression=\"today()\" ");
        WriteBoldColumnFont(ctx_);
        ctx_.Append(u")");
    }

    int32_t DefaultRow() const { return defaultRow_; }

private:
    // Held by reference, as is the style, so the context must outlive the frame and later changes
    // to the style are seen here.
    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    // L_ is in pixels and T_ counts lines, so both need converting before they are written;
    // headerHeight_ is already in report units and stays 0 until Bands has run.
    int32_t L_ = 0, T_ = 1, defaultRow_ = 0, headerHeight_ = 0;
};

// Leaves the text element open: the caller adds the attributes and the name and then closes the
// parenthesis.
void Heading(SyntaxGenContext& ctx, const std::u16string& text, int32_t x, int32_t y, int32_t height, int32_t width) {
    ctx.Append(u"\r\ntext(band=header text=\"");
    ctx.Escaped(text);
    ctx.Append(u"\" ");
    GenWritePosition(ctx, x, y, height, width);
}

// Goes through the columns twice. The bands are written ahead of the columns, so the first pass
// only collects their heights, the heading lines and whether any totals are needed; the second
// writes columns, totals and headings from left to right.
void GroupFromSQL(SyntaxGenContext& ctx) {
    const GenStyle& s = ctx.style;
    GroupFrame frame(ctx);
    int32_t group = frame.TextLine(), lines = 1, row = frame.DefaultRow();
    bool totals = false;
    for (size_t i = 0; i < ctx.columns.size(); ++i) {
        const DbResultColumn& c = ctx.columns[i];
        // Group columns are given by their number in the select, which starts at 1.
        bool grouped = GenIsGroupColumn(ctx, int32_t(i + 1));
        if (grouped) group = std::max(group, c.height);
        lines = std::max(lines, GenHeadingLines(ctx, c));
        row = std::max(row, GenOwnHeight(ctx, c));
        // Must stay the same condition as the one that calls Totals below. If they differed, sums
        // could be written without a summary band or with a trailer of height 0.
        if (NumericResult(c.type) && !grouped) totals = true;
    }
    frame.Bands(totals, lines);
    frame.Group(group, totals, GenGroupNames(ctx, false), row);
    int32_t x = s.leftMargin, headingY = frame.HeadingY();
    for (size_t i = 0; i < ctx.columns.size(); ++i) {
        const DbResultColumn& c = ctx.columns[i];
        int n = int(i + 1);
        bool grouped = GenIsGroupColumn(ctx, n);
        // Group columns go into the header of the group and appear once per group; the others
        // repeat in each detail row.
        ctx.Append(grouped ? u"\r\ncolumn(band=header.1 id=" : u"\r\ncolumn(band=detail id=");
        ctx.Number(n);
        ctx.Append(u" ");
        int32_t width = ColumnDisplayWidth(ctx, c);
        GenWritePosition(ctx, x, s.detailTopMargin, c.height != 0 ? GenOwnHeight(ctx, c) : frame.DefaultRow(), width);
        GenWriteColumnEditing(ctx, c);
        ctx.Append(u"alignment=\"");
        ctx.Number(GenJustifyAlignment(c.justify));
        ctx.Append(u"\" ");
        WriteColumnAttributes(ctx, &c);
        WriteObjectName(ctx, &c, false, 1, n, false);
        ctx.Append(u")");
        // Called before the width may grow to fit the heading, so the sums keep the width of the
        // column itself.
        if (NumericResult(c.type) && !grouped) frame.Totals(GenResultColumnName(ctx, n), x, width, &c.format);
        std::u16string heading = GenColumnHeading(ctx, c);
        if (!heading.empty()) {
            int32_t h = 0, w = 0;
            MeasureTextBlock(ctx, heading, false, &h, &w);
            // Only the heading and the start of the next column use the larger width. A column of
            // 200 with a heading of 260 stays 200 wide, and the next one starts 260 plus the
            // spread further right.
            width = std::max(width, w);
            Heading(ctx, heading, x, headingY, h, width);
            int32_t alignment = ctx.style.text.alignment;
            // Codes 23 to 25 become alignments 0 to 2, so 24 gives 1; with other codes the heading
            // keeps the alignment of the style. The value goes through the style because
            // WriteTextAttributes is given only the context, and it is put back afterwards so that
            // it does not carry over to the next heading.
            if (c.headingJustify >= 23 && c.headingJustify <= 25) ctx.style.text.alignment = c.headingJustify - 23;
            WriteTextAttributes(ctx);
            ctx.style.text.alignment = alignment;
            WriteObjectName(ctx, &c, true, 1, n, true);
            ctx.Append(u")");
        }
        x += s.horizontalSpread + width;
    }
    // By now x is the left margin plus all widths and spreads, so the rules reach across the
    // columns.
    frame.Finish(x);
}

// The same two passes over the entries of a description. No heights are taken from the entries, so
// the group header has one text line and the rows have the default height.
void GroupFromDesc(SyntaxGenContext& ctx) {
    const GenStyle& s = ctx.style;
    const std::vector<ResultSetDescEntry>& entries = ctx.description->entries;
    GroupFrame frame(ctx);
    int32_t lines = 1;
    bool totals = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ResultSetDescEntry& e = entries[i];
        // An entry without a heading falls back to its database name below and counts as one line.
        if (e.heading != nullptr) {
            std::u16string_view h = e.heading;
            lines = std::max(lines, 1 + int32_t(std::count(h.begin(), h.end(), u'\n')));
        }
        if (NumericEntry(e.type) && !GenIsGroupColumn(ctx, int32_t(i + 1))) totals = true;
    }
    frame.Bands(totals, lines);
    frame.Group(frame.TextLine(), totals, GenGroupNames(ctx, true), frame.DefaultRow());
    int32_t x = s.leftMargin, headingY = frame.HeadingY();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ResultSetDescEntry& e = entries[i];
        bool grouped = GenIsGroupColumn(ctx, int32_t(i + 1));
        int32_t width = GenDescEntryWidth(ctx, e, true);
        int32_t alignment = NumericEntry(e.type) ? 1 : 0;
        // A computed entry becomes a compute field with its expression in the same place and band
        // that a column would have.
        if (e.compute != nullptr) {
            GenWriteDescComputeField(ctx, e, grouped ? u"header.1" : u"detail", x, s.detailTopMargin,
                                     frame.DefaultRow(), width, alignment);
        } else {
            ctx.Append(grouped ? u"\r\ncolumn(band=header.1 id=" : u"column(band=detail id=");
            // The id comes from GenDescColumnId, whereas the group test above uses the plain
            // position of the entry.
            ctx.Number(GenDescColumnId(ctx, i));
            ctx.Append(u" ");
            GenWritePosition(ctx, x, s.detailTopMargin, frame.DefaultRow(), width);
            ctx.Append(alignment == 1 ? u"alignment=\"1\" " : u"alignment=\"0\" ");
            WriteColumnAttributes(ctx, nullptr);
            ctx.Append(u"name=");
            ctx.Append(e.identifier);
            ctx.Append(u")");
        }
        if (NumericEntry(e.type) && !grouped) frame.Totals(e.identifier, x, width, nullptr);
        std::u16string heading = e.heading != nullptr ? std::u16string(e.heading) : e.dbName;
        int32_t h = 0, w = 0;
        MeasureTextBlock(ctx, heading, false, &h, &w);
        width = std::max(width, w);
        Heading(ctx, heading, x, headingY, h, width);
        ctx.Append(u"name=");
        // The heading is named after its column: an identifier amount gives amount_t.
        ctx.Append(e.identifier);
        ctx.Append(u"_t ");
        WriteTextAttributes(ctx);
        ctx.Append(u")");
        x += s.horizontalSpread + width;
    }
    frame.Finish(x);
}

}  // namespace

bool WriteGroupFromSQL(SyntaxGenContext& ctx) {
    if (!WriteTableFromSQL(ctx)) return false;
    // Has to come before GroupFromSQL, whose frame reads the line height of the text font at once.
    SetupGenFonts(ctx, 0);
    // Every group named a column the select does not have: the rows are
    // written as a tabular report.
    if (ctx.style.layoutType != 6) {
        // The table element is already written and the fonts are set, so only the layout itself is
        // exchanged. The test must stay after WriteTableFromSQL, since it looks at the layout type
        // as that call left it.
        WriteTabularLayout(ctx);
        return true;
    }
    GroupFromSQL(ctx);
    return true;
}

// Unlike the select case there is no change to a tabular layout here: once the table element is
// written, the group layout follows.
bool WriteGroupFromDesc(SyntaxGenContext& ctx) {
    if (!WriteTableFromDesc(ctx)) return false;
    SetupGenFonts(ctx, 0);
    GroupFromDesc(ctx);
    return true;
}
