// The tree and grid tree layouts of generated reports: a tree element, one
// group level whose header band holds the style's group columns as the
// tree's nodes, the other columns as leaves in the detail band under their
// headings.
#include <algorithm>

#include "styles/gen_attributes.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_fonts.h"
#include "styles/gen_layouts.h"
#include "styles/gen_names.h"
#include "styles/gen_table.h"

namespace {

// One column of the tree layout, whichever source it comes from.
struct TreeColumn {
    // True for a group column, which is written into band header.1; false for a leaf, which goes
    // into the detail band.
    bool node = false;
    // Both are in report units, since they are added to positions that were already converted from
    // pixels.
    int32_t width = 0, height = 0;
    std::u16string heading;  // leaves; empty: none
};

// Writes the elements and keeps the running x positions shared by nodes, leaves and headings. The
// calls must come in order: TreeElement, then Bands, which sets the start positions, then for each
// column one Open or PlaceOf followed by Advance, and last Finish. Columns have to come in result
// order, because a column's place depends on those before it.
class TreeWriter {
public:
    explicit TreeWriter(SyntaxGenContext& ctx)
        : ctx_(ctx), s_(ctx.style), grid_(ctx.style.processing == 9),
          indent_(GenPixelsToUnitsX(ctx, ctx.style.treeIndent)) {}

    // The tree element (fromDesc: the description's spacing).
    void TreeElement(bool fromDesc) {
        ctx_.Append(u"\r\ntree(type=1 showconnectlines=");
        ctx_.Append(GenYesNo(s_.treeConnectLines));
        ctx_.Append(u" showleafnodeconnectLines=");
        ctx_.Append(GenYesNo(s_.treeLeafConnectLines));
        ctx_.Append(u" showtreenodeicon=");
        ctx_.Append(GenYesNo(s_.treeNodeIcon));
        ctx_.Append(u" indent=");
        ctx_.Number(indent_);
        ctx_.Append(u"  defaultexpandtolevel=");
        ctx_.Number(1);
        ctx_.Append(fromDesc ? u"  StateIconAlignMode=" : u" StateIconAlignMode=");
        ctx_.Number(s_.treeStateIconMode);
        ctx_.Append(u" )\r\n");
    }

    // The header, group and detail bands.
    void Bands(int32_t nodeHeight, int32_t headingLines, const std::vector<std::u16string>& names,
               int32_t rowHeight) {
        // The text font's line height is in pixels, so it is multiplied by the number of lines
        // first and converted once.
        int32_t L = ctx_.textFont.lineHeight;
        headerHeight_ = GenPixelsToUnitsY(ctx_, L * headingLines) + s_.headerBottomMargin + s_.headerTopMargin;
        // The plain tree gets extra header room for the rules drawn by Finish. The division is
        // whole: at 96 dpi it gives 96 * 8 / 100 = 7 pixels.
        if (!grid_) headerHeight_ += GenPixelsToUnitsY(ctx_, ctx_.dpiY * 8 / 100);
        ctx_.Append(u"\r\nheader(height=");
        ctx_.Number(headerHeight_);
        ctx_.Append(u")");
        GenWriteGroupElement(ctx_, s_.headerTopMargin + s_.headerBottomMargin + nodeHeight, 0, names);
        ctx_.Append(u"\r\ndetail(height=");
        ctx_.Number(s_.detailBottomMargin + s_.detailTopMargin + rowHeight);
        ctx_.Append(u")");
        // Nodes and headings start at the same x, and leaves start one indent further right.
        // Advance relies on this difference when it widens the first heading.
        x0_ = GenPixelsToUnitsX(ctx_, 32) + s_.leftMargin + indent_;
        nodeX_ = x0_;
        leafX_ = x0_ + indent_;
        headingX_ = x0_;
        headingY_ = GenPixelsToUnitsY(ctx_, 0) + s_.headerTopMargin;
        // Moves the headings down within the extra room added to the header above, 6 pixels at 96
        // dpi.
        if (!grid_) headingY_ += GenPixelsToUnitsY(ctx_, ctx_.dpiY / 16);
    }

    // Where a column goes: a leaf at the leaf x, a tree's node at the node
    // x, a grid tree's node at the start under the nodes before it, with
    // the column font's average character width as its width.
    struct Place {
        int32_t x, y, width;
    };
    // Not a plain query: for a grid tree's node it also moves gridNodeOffset_ down, so it must be
    // called exactly once per column. Two nodes of height 60 get y offsets 0 and 60 from the top
    // margin.
    Place PlaceOf(const TreeColumn& t) {
        Place p{leafX_, s_.detailTopMargin, t.width};
        if (t.node && grid_) {
            p = {x0_, s_.detailTopMargin + gridNodeOffset_, ctx_.columnFont.averageWidth};
            gridNodeOffset_ += t.height;
        } else if (t.node) {
            p.x = nodeX_;
        }
        return p;
    }

    // Opens the column: band, id and position.
    void Open(const TreeColumn& t, int32_t id, bool fromDesc) {
        // Only the written band and the line break differ here; the position comes from PlaceOf.
        // The element is left open, and the caller adds the attributes and the closing
        // parenthesis.
        if (t.node) ctx_.Append(u"\r\ncolumn(band=header.1 id=");
        else ctx_.Append(fromDesc ? u"column(band=detail id=" : u"\r\ncolumn(band=detail id=");
        ctx_.Number(id);
        ctx_.Append(u" ");
        Place p = PlaceOf(t);
        GenWritePosition(ctx_, p.x, p.y, t.height, p.width);
    }

    // Whether the column's alignment is still forced to 0 (nodes, and the
    // leaves up to the first leaf heading).
    bool PlainAlignment(const TreeColumn& t) const { return t.node || firstHeadingPending_; }

    // After the column: advances the positions and writes a leaf's
    // heading (its text attributes and name left to the caller, which
    // closes it); false when no heading was opened.
    bool Advance(const TreeColumn& t) {
        if (t.node) {
            // Nodes leave the leaf and heading positions alone, because they stand in another
            // band.
            nodeX_ += t.width + s_.horizontalSpread;
            return false;
        }
        // A leaf without a heading still takes its width in the header, so that later headings
        // stay in step with their leaves. It does not use up the first heading's extra indent.
        if (t.heading.empty()) {
            leafX_ += t.width + s_.horizontalSpread;
            headingX_ += t.width + s_.horizontalSpread;
            return false;
        }
        int32_t h = 0, w = 0;
        MeasureTextBlock(ctx_, t.heading, false, &h, &w);
        int32_t advance = t.width, headingWidth = t.width;
        // A heading wider than its column pushes the next leaf further right. The column element
        // is already written by now and keeps its own width.
        if (w >= t.width) advance = headingWidth = w;
        // The first heading starts one indent left of its leaf, so it is made one indent wider to
        // end at the same x. With x0 100, indent 20, width 50 and spread 10, the leaf position
        // goes from 120 to 180 and the heading position from 100 to 100 + 70 + 10 = 180.
        if (firstHeadingPending_) headingWidth += indent_;
        firstHeadingPending_ = false;
        ctx_.Append(u"\r\ntext(band=header text=\"");
        ctx_.Escaped(t.heading);
        ctx_.Append(u"\" ");
        GenWritePosition(ctx_, headingX_, headingY_, h, headingWidth);
        leafX_ += advance + s_.horizontalSpread;
        headingX_ += headingWidth + s_.horizontalSpread;
        return true;
    }

    // Must run after the last Advance, since headingX_ is then the right end of the headings and
    // gives the rules their extent. A grid tree gets no rules.
    void Finish() {
        if (grid_) return;
        GenWriteRuleRectangles(ctx_, headingX_, GenPixelsToUnitsY(ctx_, 0) + GenPixelsToUnitsX(ctx_, 1),
                               headerHeight_ - GenPixelsToUnitsY(ctx_, ctx_.dpiY * 5 / 100 + 1));
    }

    bool Grid() const { return grid_; }

private:
    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    bool grid_;
    int32_t indent_;
    int32_t headerHeight_ = 0, x0_ = 0, nodeX_ = 0, leafX_ = 0, headingX_ = 0, headingY_ = 0;
    int32_t gridNodeOffset_ = 0;
    bool firstHeadingPending_ = true;
};

// Makes two passes over the columns. The first finds the band heights, because the bands have to
// be written before the columns in them; the second writes each column and its heading.
void TreeFromSQL(SyntaxGenContext& ctx) {
    TreeWriter w(ctx);
    w.TreeElement(false);
    int32_t line = GenPixelsToUnitsY(ctx, ctx.textFont.lineHeight), R = GenDefaultRowHeight(ctx);
    // A grid tree stacks its nodes, so the height starts at 0 and is summed. A tree puts them side
    // by side, so it starts at one line and takes the tallest.
    int32_t nodes = w.Grid() ? 0 : line, lines = 1, row = R;
    for (size_t i = 0; i < ctx.columns.size(); ++i) {
        const DbResultColumn& c = ctx.columns[i];
        if (GenIsGroupColumn(ctx, int32_t(i + 1))) {
            // With a line of 60 and group columns 50 and 80 high, a grid tree gets 60 + 80 = 140
            // and a tree gets 80.
            nodes = w.Grid() ? nodes + std::max(line, c.height) : std::max(nodes, c.height);
            lines = std::max(lines, ctx.qualifyLevel >= 2 ? 2 : 1);
        } else {
            lines = std::max(lines, GenHeadingLines(ctx, c));
            row = std::max(row, GenOwnHeight(ctx, c));
        }
    }
    w.Bands(nodes, lines, GenGroupNames(ctx, false), row);
    for (size_t i = 0; i < ctx.columns.size(); ++i) {
        const DbResultColumn& c = ctx.columns[i];
        int n = int(i + 1);
        TreeColumn t;
        // Group columns and column ids are numbered from 1, hence n and not i.
        t.node = GenIsGroupColumn(ctx, n);
        t.height = c.height != 0 ? GenOwnHeight(ctx, c) : R;
        t.width = ColumnDisplayWidth(ctx, c);
        if (!t.node) t.heading = GenColumnHeading(ctx, c);
        if (w.Grid()) {
            int32_t h = 0, hw = 0;
            // Measured apart from t.heading, which stays empty for nodes. Once the width covers
            // the heading here, Advance finds no wider heading and the grid's columns and headings
            // keep equal widths.
            std::u16string heading = GenColumnHeading(ctx, c);
            if (!heading.empty()) MeasureTextBlock(ctx, heading, false, &h, &hw);
            t.width = std::max(t.width, hw);
        }
        w.Open(t, n, false);
        GenWriteColumnEditing(ctx, c);
        ctx.Append(u"alignment=\"");
        // Has to be read before Advance, which ends the forced alignment at the first leaf
        // heading. The first leaf with a heading is therefore still written with 0.
        ctx.Number(w.PlainAlignment(t) ? 0 : GenJustifyAlignment(c.justify));
        ctx.Append(u"\" ");
        WriteColumnAttributes(ctx, &c);
        WriteObjectName(ctx, &c, false, 1, n, false);
        ctx.Append(u")");
        // True means a heading text element is open, and the lines below must finish and close it.
        if (!w.Advance(t)) continue;
        int32_t alignment = ctx.style.text.alignment;
        // The column's own heading justification 23 to 25 becomes alignment 0 to 2, so 24 gives 1.
        // The style is changed only for this heading and restored below, or later headings would
        // inherit it.
        if (c.headingJustify >= 23 && c.headingJustify <= 25) ctx.style.text.alignment = c.headingJustify - 23;
        WriteTextAttributes(ctx);
        ctx.style.text.alignment = alignment;
        WriteObjectName(ctx, &c, true, 1, n, true);
        ctx.Append(u")");
    }
    w.Finish();
}

// Same two passes as TreeFromSQL, but the rows all have the default height, so only the heading
// lines and the number of groups need to be found first.
void TreeFromDesc(SyntaxGenContext& ctx) {
    const std::vector<ResultSetDescEntry>& entries = ctx.description->entries;
    TreeWriter w(ctx);
    w.TreeElement(true);
    int32_t line = GenPixelsToUnitsY(ctx, ctx.textFont.lineHeight), R = GenDefaultRowHeight(ctx);
    int32_t lines = 1, groups = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (GenIsGroupColumn(ctx, int32_t(i + 1))) {
            ++groups;
        } else if (entries[i].heading != nullptr) {
            std::u16string_view h = entries[i].heading;
            // Lines are the newlines plus one: a heading with one newline needs two lines.
            lines = std::max(lines, 1 + int32_t(std::count(h.begin(), h.end(), u'\n')));
        }
    }
    // Stacked grid nodes need one line each, so three groups of 60 give 180; a tree's nodes share
    // a single line.
    w.Bands(w.Grid() ? line * groups : line, lines, GenGroupNames(ctx, true), R);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ResultSetDescEntry& e = entries[i];
        TreeColumn t;
        t.node = GenIsGroupColumn(ctx, int32_t(i + 1));
        t.height = R;
        t.width = GenDescEntryWidth(ctx, e, true);
        // Only a null heading falls back to the database name. An empty heading stays empty, and
        // Advance then writes no text for it.
        if (!t.node) t.heading = e.heading != nullptr ? std::u16string(e.heading) : e.dbName;
        bool right = e.type == 2 || (e.type >= 10 && e.type <= 13);
        // These types get alignment 1, except for nodes and for leaves up to the first heading,
        // which are held at 0.
        int32_t alignment = w.PlainAlignment(t) || !right ? 0 : 1;
        if (e.compute != nullptr) {
            // A computed field has no table column: it goes where a leaf
            // or node column would.
            TreeWriter::Place p = w.PlaceOf(t);
            GenWriteDescComputeField(ctx, e, t.node ? u"header.1" : u"detail", p.x, p.y, t.height, p.width,
                                     alignment);
        } else {
            w.Open(t, GenDescColumnId(ctx, i), true);
            ctx.Append(alignment == 1 ? u"alignment=\"1\" " : u"alignment=\"0\" ");
            WriteColumnAttributes(ctx, nullptr);
            ctx.Append(u"name=");
            ctx.Append(e.identifier);
            ctx.Append(u")");
        }
        // Runs for computed fields as well, since they take up room like any other column.
        if (!w.Advance(t)) continue;
        ctx.Append(u"name=");
        ctx.Append(e.identifier);
        ctx.Append(u"_t ");
        WriteTextAttributes(ctx);
        ctx.Append(u")");
    }
    w.Finish();
}

}  // namespace

// The table part comes first, and its failure stops the layout before any tree text is added. The
// fonts are set up before the layout, which takes line heights and widths from them.
bool WriteTreeFromSQL(SyntaxGenContext& ctx) {
    if (!WriteTableFromSQL(ctx)) return false;
    SetupGenFonts(ctx, 0);
    TreeFromSQL(ctx);
    return true;
}

// Same order of steps as WriteTreeFromSQL, with the table and columns taken from the result set
// description.
bool WriteTreeFromDesc(SyntaxGenContext& ctx) {
    if (!WriteTableFromDesc(ctx)) return false;
    SetupGenFonts(ctx, 0);
    TreeFromDesc(ctx);
    return true;
}
