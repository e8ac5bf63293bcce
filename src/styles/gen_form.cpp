// The form layout of generated reports: each column under the previous one
// with its label beside it, in blocks side by side when the detail band's
// vertical size is reached.
#include <algorithm>

#include "styles/gen_attributes.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_fonts.h"
#include "styles/gen_layouts.h"
#include "styles/gen_names.h"
#include "styles/gen_table.h"
#include "styles/name_label.h"

namespace {

// "a.b.c" gives "c"; a name without a dot is returned whole.
std::u16string_view LastPart(std::u16string_view name) {
    size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? name : name.substr(dot + 1);
}

// Whether a block may take one more object at y (at least one a block).
bool BlockTakes(const GenStyle& s, int32_t y, size_t taken) {
    // y is the top of the next object, so one that starts just below the limit may reach past it.
    // With a vertical size of 200, a top margin of 8 and steps of 88, objects at 8, 96 and 184 are
    // taken and 272 opens a new block. Accepting the first object unconditionally is what makes
    // the callers' loops end.
    return taken == 0 || s.verticalSize <= 0 || y < s.verticalSize;
}

// One column's label and sizes in report units, measured once and used again by both passes and by
// each repetition of the row.
struct FormItem {
    std::u16string label;
    int32_t labelHeight = 0, labelWidth = 0, height = 0, width = 0;
    bool right = false;
};

// Writes the form for the columns of a select. Sizes are gathered first; then each block is walked
// twice, once to find its widest parts and once to write, because an object's x depends on the
// widest left label of its block.
class FormWriter {
public:
    explicit FormWriter(SyntaxGenContext& ctx) : ctx_(ctx), s_(ctx.style) {}

    void Write() {
        int32_t defaultRow = GenDefaultRowHeight(ctx_);
        std::vector<FormItem> items;
        for (const DbResultColumn& c : ctx_.columns) {
            FormItem f;
            // A label from the database is used as it is; one made from the name gets a colon. A
            // computed column's name is not cut at a dot. With neither label nor name the label
            // stays empty, and no text object is written.
            if (!c.label.empty()) f.label = c.label;
            else if (!c.name.empty()) f.label = NameToLabel(c.Computed() ? std::u16string_view(c.name) : LastPart(c.name)) + u":";
            if (!f.label.empty()) MeasureTextBlock(ctx_, f.label, false, &f.labelHeight, &f.labelWidth);
            f.right = c.labelPosition == 24;
            f.height = c.height != 0 ? GenOwnHeight(ctx_, c) : defaultRow;
            f.width = ColumnDisplayWidth(ctx_, c);
            items.push_back(std::move(f));
        }
        // x0 and id run on through blocks and repetitions. id numbers the objects for
        // WriteObjectName, whereas the column's own id= is its position in ctx_.columns and so is
        // the same in each repetition.
        int32_t x0 = s_.leftMargin, id = 1, bottom = 0;
        for (int32_t r = 1; r <= std::max(s_.rowsPerDetail, 1); ++r) {
            size_t next = 0;
            while (next < items.size()) {
                // Measuring pass: the columns of this block and its widest parts.
                size_t end = next;
                int32_t y = s_.detailTopMargin, column = 0, left = 0, right = 0;
                while (end < items.size() && BlockTakes(s_, y, end - next)) {
                    const FormItem& f = items[end++];
                    column = std::max(column, f.width);
                    (f.right ? right : left) = std::max(f.right ? right : left, f.labelWidth);
                    // The writing pass has to advance y by this same amount, or its objects would
                    // not sit where the block was measured.
                    y += std::max(f.height, f.labelHeight) + s_.verticalSpread;
                }
                y = s_.detailTopMargin;
                for (size_t i = next; i < end; ++i) {
                    const FormItem& f = items[i];
                    const DbResultColumn& c = ctx_.columns[i];
                    if (!f.label.empty()) {
                        ctx_.Append(u"\r\ntext(band=detail text=\"");
                        ctx_.Escaped(f.label);
                        ctx_.Append(u"\" ");
                        int32_t lx = f.right ? x0 + left + column + 2 * s_.horizontalSpread : x0;
                        GenWritePosition(ctx_, lx, y, f.labelHeight, f.right ? right : left);
                        WriteTextAttributes(ctx_);
                        WriteObjectName(ctx_, &c, true, 0, id, true);
                        ctx_.Append(u")");
                    }
                    ctx_.Append(u"\r\ncolumn(band=detail id=");
                    ctx_.Number(int32_t(i + 1));
                    ctx_.Append(u" ");
                    // With x0 10, a widest left label of 100 and a horizontal spread of 20, the
                    // block's columns start at 10 + 100 + 10 = 120, lined up whatever the length
                    // of their own labels.
                    GenWritePosition(ctx_, x0 + left + s_.horizontalSpread / 2, y, f.height, f.width);
                    if (ctx_.updatable && GenTakesTabOrder(ctx_, c)) GenWriteTabOrder(ctx_, &tab_);
                    GenWriteColumnEditing(ctx_, c);
                    ctx_.Append(u"alignment=\"");
                    // Justify 23 gives alignment 0, 24 gives 1, and anything else 2.
                    ctx_.Number(c.justify == 23 ? 0 : c.justify == 24 ? 1 : 2);
                    ctx_.Append(u"\" ");
                    WriteColumnAttributes(ctx_, &c);
                    WriteObjectName(ctx_, &c, false, 0, id, false);
                    ctx_.Append(u")");
                    y += s_.verticalSpread + std::max(f.height, f.labelHeight);
                    // Keeps the lowest end over all blocks, since the last block may be shorter
                    // than an earlier one. Two 76-high rows from y 8 with a spread of 12 give 184,
                    // to which the detail height adds the bottom margin.
                    bottom = std::max(bottom, y);
                    ++id;
                }
                x0 += s_.horizontalSpread + column + right + left;
                next = end;
            }
            x0 += s_.leftMargin;
        }
        ctx_.Append(u"\r\ndetail(height=");
        ctx_.Number(s_.detailBottomMargin + bottom);
        ctx_.Append(u")");
    }

private:
    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    // One tab counter for the whole form, so the order continues across blocks and repetitions.
    int32_t tab_ = 0;
};

// Writes the form for a result-set description. Unlike FormWriter it puts labels on the left only,
// gives rows one common height and measures text in the column font.
class DescFormWriter {
public:
    explicit DescFormWriter(SyntaxGenContext& ctx) : ctx_(ctx), s_(ctx.style) {}

    void Write() {
        int32_t defaultRow = GenDefaultRowHeight(ctx_);
        int32_t colonHeight = 0, colon = 0;
        // The width of ": " is added to each label's width, leaving room for the colon that Entry
        // puts after a label made from a name.
        MeasureTextBlock(ctx_, u": ", true, &colonHeight, &colon);
        const std::vector<ResultSetDescEntry>& entries = ctx_.description->entries;
        int32_t x0 = s_.leftMargin, bottom = 0;
        for (int32_t r = 1; r <= std::max(s_.rowsPerDetail, 1); ++r) {
            size_t next = 0;
            while (next < entries.size()) {
                int32_t column = 0, label = 0;
                // Widths come from the entries not yet placed, not just those this block will
                // take, so a block can be as wide as a later entry needs.
                for (size_t i = next; i < entries.size(); ++i) {
                    int32_t h = 0, w = 0;
                    MeasureTextBlock(ctx_, Shown(entries[i]), true, &h, &w);
                    column = std::max(column, GenDescEntryWidth(ctx_, entries[i], false));
                    label = std::max(label, w + colon);
                }
                int32_t y = s_.detailTopMargin;
                size_t i = next;
                for (; i < entries.size() && BlockTakes(s_, y, i - next); ++i) {
                    Entry(i, r, x0, y, label, defaultRow);
                    y += defaultRow + s_.verticalSpread;
                    bottom = std::max(bottom, y);
                }
                x0 += column + s_.horizontalSpread + label;
                next = i;
            }
            x0 += s_.leftMargin;
        }
        ctx_.Append(u"\r\ndetail(height=");
        ctx_.Number(s_.detailBottomMargin + bottom);
        ctx_.Append(u")");
    }

private:
    static std::u16string Shown(const ResultSetDescEntry& e) {
        return e.heading != nullptr ? std::u16string(e.heading) : e.dbName;
    }

    void Entry(size_t i, int32_t r, int32_t x0, int32_t y, int32_t label, int32_t defaultRow) {
        const ResultSetDescEntry& e = ctx_.description->entries[i];
        ctx_.Append(u"\r\ntext(band=detail text=\"");
        ctx_.Escaped(e.heading != nullptr ? std::u16string(e.heading) : NameToLabel(e.dbName) + u":");
        ctx_.Append(u"\" ");
        int32_t nameHeight = 0, nameWidth = 0;
        MeasureTextBlock(ctx_, e.dbName, true, &nameHeight, &nameWidth);
        GenWritePosition(ctx_, x0, y, nameHeight, label);
        WriteTextAttributes(ctx_);
        // With a single row the name ends in _t. Otherwise the row number follows, which keeps the
        // repetitions' names apart, and the identifier is cut with smaller limits to suit the
        // longer suffix.
        if (s_.rowsPerDetail == 1) {
            ctx_.Append(u" name=");
            ctx_.Append(GenCutName(e.identifier, 39, 38));
            ctx_.Append(u"_t)");
        } else {
            ctx_.Append(u" name=");
            ctx_.Append(GenCutName(e.identifier, 36, 35));
            ctx_.Append(u"_t_");
            ctx_.Number(r);
            ctx_.Append(u")");
        }
        int32_t x = x0 + s_.horizontalSpread + label, width = GenDescEntryWidth(ctx_, e, false);
        bool right = e.type == 2;
        // An entry with an expression becomes a compute field and ends here, so it gets neither a
        // column id nor a place in the tab order.
        if (e.compute != nullptr) {
            GenWriteDescComputeField(ctx_, e, u"detail", x, y, defaultRow, width, right ? 1 : 0);
            return;
        }
        ctx_.Append(u"\r\ncolumn(band=detail id=");
        ctx_.Number(GenDescColumnId(ctx_, i));
        ctx_.Append(u" ");
        GenWritePosition(ctx_, x, y, defaultRow, width);
        if (!s_.readOnly) GenWriteTabOrder(ctx_, &tab_);
        ctx_.Append(right ? u"alignment=\"1\" " : u"alignment=\"0\" ");
        WriteColumnAttributes(ctx_, nullptr);
        ctx_.Append(u" name=");
        if (s_.rowsPerDetail == 1) {
            ctx_.Append(e.identifier);
        } else {
            ctx_.Append(GenCutName(e.identifier, 39, 38));
            ctx_.Append(u"_");
            ctx_.Number(r);
            // Tells which of the rows side by side in the detail band this copy of the column
            // shows.
            ctx_.Append(u" row_in_detail=");
            ctx_.Number(r);
        }
        ctx_.Append(u")");
    }

    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    int32_t tab_ = 0;
};

}  // namespace

bool WriteFormFromSQL(SyntaxGenContext& ctx) {
    if (!WriteTableFromSQL(ctx)) return false;
    // The fonts must be set before Write, which measures with them; choice 1 takes the database's
    // label font for the texts.
    SetupGenFonts(ctx, 1);
    FormWriter(ctx).Write();
    return true;
}

bool WriteFormFromDesc(SyntaxGenContext& ctx) {
    if (!WriteTableFromDesc(ctx)) return false;
    // Layout type 7 arrives here through WriteLayout and needs only the table, so no detail
    // objects are written for it.
    if (ctx.style.layoutType == 7) return true;
    SetupGenFonts(ctx, 1);
    DescFormWriter(ctx).Write();
    return true;
}
