// The tabular layout from a select's result columns.
#include "styles/gen_tabular.h"

#include <algorithm>

#include "styles/gen_attributes.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_fonts.h"
#include "styles/gen_names.h"
#include "styles/gen_table.h"

namespace {

// Writes the header and detail bands, then each column with its heading, for reports whose result
// columns are in the context. Write goes over the columns twice: once to find the tallest heading
// and row, since the bands come first in the output, and once to place the objects from left to
// right. Column returns the width it used, from which Write derives the next x. The table element
// and the fonts must be ready beforehand, because the layout reads the updatable flag and the text
// font's line height.
class TabularWriter {
public:
    explicit TabularWriter(SyntaxGenContext& ctx) : ctx_(ctx), s_(ctx.style) {}

    void Write() {
        int32_t defaultRow = GenDefaultRowHeight(ctx_);
        int32_t headerLines = 1, rowHeight = defaultRow;
        for (const DbResultColumn& c : ctx_.columns) {
            headerLines = std::max(headerLines, GenHeadingLines(ctx_, c));
            if (!s_.query) rowHeight = std::max(rowHeight, GenOwnHeight(ctx_, c));
        }
        ctx_.Append(u"\r\nheader(height=");
        // Only the line height is in pixels and needs converting; the margins are added as they
        // are.
        ctx_.Number(GenPixelsToUnitsY(ctx_, ctx_.textFont.lineHeight * headerLines) + s_.headerTopMargin +
                    s_.headerBottomMargin);
        ctx_.Append(u")\r\ndetail(height=");
        ctx_.Number(s_.detailBottomMargin + rowHeight + s_.detailTopMargin);
        ctx_.Append(u")");
        int32_t x = s_.leftMargin;
        // With left margin 10, widths 100 and 50 and spread 5, the columns start at 10 and 115; x
        // then reaches 170, and the margin puts the second repetition at 180.
        for (int32_t r = 1; r <= std::max(s_.rowsPerDetail, 1); ++r) {
            for (size_t i = 0; i < ctx_.columns.size(); ++i)
                x += Column(ctx_.columns[i], int(i + 1), r, x, defaultRow) + s_.horizontalSpread;
            x += s_.leftMargin;
        }
    }

private:
    // One column and its heading; the width x advances by.
    int32_t Column(const DbResultColumn& c, int n, int32_t r, int32_t x, int32_t defaultRow) {
        std::u16string heading = GenColumnHeading(ctx_, c);
        ctx_.Append(u"\r\ncolumn(band=detail ");
        int32_t height = c.height != 0 && !s_.query ? GenOwnHeight(ctx_, c) : defaultRow;
        int32_t width = ColumnDisplayWidth(ctx_, c);
        int32_t headingHeight = 0, headingWidth = 0;
        if (!heading.empty()) MeasureTextBlock(ctx_, heading, false, &headingHeight, &headingWidth);
        // In these two modes the column itself grows to its heading. Otherwise a column of 40
        // under a heading of 70 stays 40, and only the heading box and the advance become 70.
        if (s_.processing == 1 || s_.processing == 4) width = std::max(width, headingWidth);
        ctx_.Append(u"id=");
        ctx_.Number(n);
        ctx_.Append(u" ");
        GenWritePosition(ctx_, x, s_.detailTopMargin, height, width);
        if (s_.rowsPerDetail != 1) {
            ctx_.Append(u"row_in_detail=");
            ctx_.Number(r);
            ctx_.Append(u" ");
        }
        if ((ctx_.updatable || s_.query) && GenTakesTabOrder(ctx_, c)) GenWriteTabOrder(ctx_, &tab_);
        GenWriteColumnEditing(ctx_, c);
        ctx_.Append(u"alignment=\"");
        ctx_.Number(s_.query ? 0 : GenJustifyAlignment(c.justify));
        ctx_.Append(u"\" ");
        WriteColumnAttributes(ctx_, &c);
        WriteObjectName(ctx_, &c, false, r - 1, n, false);
        ctx_.Append(u")");
        if (heading.empty()) return width;
        width = std::max(width, headingWidth);
        ctx_.Append(u"\r\ntext(band=header text=\"");
        ctx_.Escaped(heading);
        ctx_.Append(u"\" ");
        GenWritePosition(ctx_, x, s_.headerTopMargin, headingHeight, width);
        int32_t alignment = s_.text.alignment;
        // The shared style is changed for this one heading and restored below, or later headings
        // would inherit the alignment. Codes 23 to 25 map to 0 to 2.
        if (c.headingJustify >= 23 && c.headingJustify <= 25) ctx_.style.text.alignment = c.headingJustify - 23;
        WriteTextAttributes(ctx_);
        ctx_.style.text.alignment = alignment;
        WriteObjectName(ctx_, &c, true, r - 1, n, true);
        ctx_.Append(u")");
        return width;
    }

    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    int32_t tab_ = 0;
};

}  // namespace

void WriteTabularLayout(SyntaxGenContext& ctx) {
    TabularWriter(ctx).Write();
}

bool WriteTabularFromSQL(SyntaxGenContext& ctx) {
    // This call fills the columns and sets the updatable flag that decides on tab orders, so it
    // has to come first.
    if (!WriteTableFromSQL(ctx)) return false;
    SetupGenFonts(ctx, 0);
    WriteTabularLayout(ctx);
    return true;
}
