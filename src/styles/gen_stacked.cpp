// The stacked layout of generated reports (label style, nested style from
// a select, and every layout without a writer of its own): the columns one
// under the other at the left margin, without labels.
#include <algorithm>

#include "styles/gen_attributes.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_fonts.h"
#include "styles/gen_layouts.h"
#include "styles/gen_names.h"
#include "styles/gen_table.h"

namespace {

// Written after the columns, because the height is the sum that the loop over them builds up.
void DetailBand(SyntaxGenContext& ctx, int32_t height) {
    ctx.Append(u"\r\ndetail(height=");
    ctx.Number(height);
    ctx.Append(u")");
}

}  // namespace

// The table part comes first, and its failure ends the layout before any column is written.
bool WriteStackedFromSQL(SyntaxGenContext& ctx) {
    if (!WriteTableFromSQL(ctx)) return false;
    SetupGenFonts(ctx, 1);
    const GenStyle& s = ctx.style;
    int32_t y = 0;
    for (size_t i = 0; i < ctx.columns.size(); ++i) {
        const DbResultColumn& c = ctx.columns[i];
        // A height of 0 in the database attributes means none was given, so the default row height
        // applies.
        int32_t height = c.height != 0 ? GenOwnHeight(ctx, c) : GenDefaultRowHeight(ctx);
        ctx.Append(u"\r\ncolumn(band=detail id=");
        ctx.Number(int32_t(i + 1));
        ctx.Append(u" ");
        GenWritePosition(ctx, s.leftMargin, s.detailTopMargin + y, height, ColumnDisplayWidth(ctx, c));
        GenWriteColumnEditing(ctx, c);
        ctx.Append(u"alignment=\"");
        // Justify 23 gives 0 (left) and 24 gives 1 (right); any other code, 0 included, gives 2
        // (centre).
        ctx.Number(c.justify == 23 ? 0 : c.justify == 24 ? 1 : 2);
        ctx.Append(u"\" ");
        WriteColumnAttributes(ctx, &c);
        // With keepDuplicates false, a column whose name is already taken is written without a
        // name.
        WriteObjectName(ctx, &c, false, -1, int(i + 1), false);
        ctx.Append(u")");
        // With heights 80 and 100 and a spread of 60, the second column starts 140 below the
        // first, and y ends at 300, the spread after the last column included.
        y += height + s.verticalSpread;
    }
    DetailBand(ctx, y);
    return true;
}

bool WriteStackedFromDesc(SyntaxGenContext& ctx) {
    if (!WriteTableFromDesc(ctx)) return false;
    SetupGenFonts(ctx, 1);
    const GenStyle& s = ctx.style;
    int32_t y = 0, row = GenDefaultRowHeight(ctx);
    const std::vector<ResultSetDescEntry>& entries = ctx.description->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ResultSetDescEntry& e = entries[i];
        // Type code 2 is aligned right, any other left.
        int32_t width = GenDescEntryWidth(ctx, e, false), alignment = e.type == 2 ? 1 : 0;
        if (e.compute != nullptr) {
            GenWriteDescComputeField(ctx, e, u"detail", s.leftMargin, s.detailTopMargin + y, row, width, alignment);
        } else {
            ctx.Append(u"\r\ncolumn(band=detail id=");
            // Computed fields also occupy places in entries, so the id is looked up from the
            // entry's index instead of being i + 1.
            ctx.Number(GenDescColumnId(ctx, i));
            ctx.Append(u" ");
            GenWritePosition(ctx, s.leftMargin, s.detailTopMargin + y, row, width);
            ctx.Append(alignment == 1 ? u"alignment=\"1\" " : u"alignment=\"0\" ");
            WriteColumnAttributes(ctx, nullptr);
            ctx.Append(u"name=");
            // The identifier must have been filled in before this point; WriteObjectName is not
            // used here.
            ctx.Append(e.identifier);
            ctx.Append(u" )");
        }
        y += row + s.verticalSpread;
    }
    DetailBand(ctx, y);
    return true;
}
