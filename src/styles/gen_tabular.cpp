// The tabular layout from a select's result columns.
#include "styles/gen_tabular.h"

#include <algorithm>

#include "styles/gen_attributes.h"
#include "styles/gen_database.h"
#include "styles/gen_edit_style.h"
#include "styles/gen_fonts.h"
#include "styles/gen_names.h"
#include "styles/gen_table.h"
#include "styles/name_label.h"

namespace {

// A column's own height (database attributes) in the context's units.
int32_t OwnHeight(const SyntaxGenContext& ctx, const DbResultColumn& c) {
    return GenPixelsToUnitsY(ctx, c.height * ctx.charHeight * 2 / 128);
}

std::u16string_view LastPart(std::u16string_view name) {
    size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? name : name.substr(dot + 1);
}

std::u16string Heading(SyntaxGenContext& ctx, const DbResultColumn& c) {
    if (!c.heading.empty() && !ctx.style.query) return ctx.database->ExpandText(c.heading);
    std::u16string text;
    if (ctx.qualifyLevel >= 2 && !c.table.empty()) text = c.table + u"\r\n";
    text += c.Computed() ? std::u16string_view(c.name) : LastPart(c.name);
    return NameToLabel(text);
}

void Position(SyntaxGenContext& ctx, int32_t x, int32_t y, int32_t height, int32_t width) {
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

class TabularWriter {
public:
    explicit TabularWriter(SyntaxGenContext& ctx) : ctx_(ctx), s_(ctx.style) {}

    void Write() {
        int32_t defaultRow = GenPixelsToUnitsY(ctx_, ctx_.columnFont.lineHeight + 3);
        int32_t headerLines = 1, rowHeight = defaultRow;
        for (const DbResultColumn& c : ctx_.columns) {
            int32_t lines = ctx_.qualifyLevel >= 2 ? 2 : 1;
            if (!c.heading.empty() && !s_.query) {
                std::u16string h = ctx_.database->ExpandText(c.heading);
                lines = 1 + int32_t(std::count(h.begin(), h.end(), u'\n'));
            }
            headerLines = std::max(headerLines, lines);
            if (!s_.query) rowHeight = std::max(rowHeight, OwnHeight(ctx_, c));
        }
        ctx_.Append(u"\r\nheader(height=");
        ctx_.Number(GenPixelsToUnitsY(ctx_, ctx_.textFont.lineHeight * headerLines) + s_.headerTopMargin +
                    s_.headerBottomMargin);
        ctx_.Append(u")\r\ndetail(height=");
        ctx_.Number(s_.detailBottomMargin + rowHeight + s_.detailTopMargin);
        ctx_.Append(u")");
        int32_t x = s_.leftMargin;
        for (int32_t r = 1; r <= std::max(s_.rowsPerDetail, 1); ++r) {
            for (size_t i = 0; i < ctx_.columns.size(); ++i)
                x += Column(ctx_.columns[i], int(i + 1), r, x, defaultRow) + s_.horizontalSpread;
            x += s_.leftMargin;
        }
    }

private:
    // One column and its heading; the width x advances by.
    int32_t Column(const DbResultColumn& c, int n, int32_t r, int32_t x, int32_t defaultRow) {
        std::u16string heading = Heading(ctx_, c);
        ctx_.Append(u"\r\ncolumn(band=detail ");
        int32_t height = c.height != 0 && !s_.query ? OwnHeight(ctx_, c) : defaultRow;
        int32_t width = ColumnDisplayWidth(ctx_, c);
        int32_t headingHeight = 0, headingWidth = 0;
        if (!heading.empty()) MeasureTextBlock(ctx_, heading, false, &headingHeight, &headingWidth);
        if (s_.processing == 1 || s_.processing == 4) width = std::max(width, headingWidth);
        ctx_.Append(u"id=");
        ctx_.Number(n);
        ctx_.Append(u" ");
        Position(ctx_, x, s_.detailTopMargin, height, width);
        if (s_.rowsPerDetail != 1) {
            ctx_.Append(u"row_in_detail=");
            ctx_.Number(r);
            ctx_.Append(u" ");
        }
        if (ctx_.updatable || s_.query) {
            bool takesFocus = (!c.identity || s_.query) && c.type != 18 &&
                              (!c.Binary() || ctx_.database->BinaryComparable());
            if (takesFocus) {
                tab_ += 10;
                ctx_.Append(u"tabsequence=");
                ctx_.Number(tab_);
                ctx_.Append(u" ");
            }
        }
        if (!s_.query) {
            if (c.bitmap) ctx_.Append(u"bitmapname=yes ");
            if (!c.format.empty()) {
                ctx_.Append(u"format=\"");
                ctx_.Escaped(c.format);
                ctx_.Append(u"\" ");
            }
        }
        if (WriteEditStyle(ctx_, c.editStyle) == 0) DefaultEdit(c);
        ctx_.Append(u"alignment=\"");
        ctx_.Number(s_.query ? 0 : c.justify == 25 ? 2 : c.justify == 24 ? 1 : 0);
        ctx_.Append(u"\" ");
        WriteColumnAttributes(ctx_, &c);
        WriteObjectName(ctx_, &c, false, r - 1, n, false);
        ctx_.Append(u")");
        if (heading.empty()) return width;
        width = std::max(width, headingWidth);
        ctx_.Append(u"\r\ntext(band=header text=\"");
        ctx_.Escaped(heading);
        ctx_.Append(u"\" ");
        Position(ctx_, x, s_.headerTopMargin, headingHeight, width);
        int32_t alignment = s_.text.alignment;
        if (c.headingJustify >= 23 && c.headingJustify <= 25) ctx_.style.text.alignment = c.headingJustify - 23;
        WriteTextAttributes(ctx_);
        ctx_.style.text.alignment = alignment;
        WriteObjectName(ctx_, &c, true, r - 1, n, true);
        ctx_.Append(u")");
        return width;
    }

    // The edit settings of a column without an edit style.
    void DefaultEdit(const DbResultColumn& c) {
        if (c.type == 1 || c.type == 2 || c.type == 14) {
            ctx_.Append(u"edit.limit=");
            ctx_.Number(s_.query ? 0 : std::max(c.length - 1, 0));
            ctx_.Append(u" ");
        }
        if (c.caseCode == 27) ctx_.Append(u"edit.case=upper ");
        if (c.caseCode == 28) ctx_.Append(u"edit.case=lower ");
        if (c.Binary()) {
            ctx_.Append(u"edit.autohscroll=yes ");
            if (c.nilIsNull) ctx_.Append(u"edit.nilisnull=yes ");
        }
    }

    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    int32_t tab_ = 0;
};

}  // namespace

bool WriteTabularFromSQL(SyntaxGenContext& ctx) {
    if (!WriteTableFromSQL(ctx)) return false;
    SetupGenFonts(ctx, 0);
    TabularWriter(ctx).Write();
    return true;
}
