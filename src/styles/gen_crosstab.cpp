// The crosstab style from a description: the tabular layout, then the
// summary band, a group per row key but the last, and the subtotal and
// grand-total computed fields for the row keys and the value columns.
#include <algorithm>

#include "core/instance.h"
#include "definition/band_definition.h"
#include "styles/gen_attributes.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_fonts.h"
#include "styles/gen_layouts.h"
#include "styles/gen_tabular.h"

namespace {

// Adds the bands and computed fields to a finished tabular layout. Write emits each band and then
// lets Level walk the columns and place that row key's captions and totals. Open starts a compute
// object and leaves it open; the caller adds the expression and look and closes it. The context's
// description must be set, while its attribute set a_ may be null and is tested at each use.
class CrosstabTotals {
public:
    explicit CrosstabTotals(SyntaxGenContext& ctx)
        : ctx_(ctx), s_(ctx.style), a_(ctx.description->attributes) {}

    void Write() {
        // b is the larger of the column and heading heights, 0 when the description gives neither.
        int32_t b = a_ != nullptr ? a_->columnHeight : 0;
        if (a_ != nullptr && a_->headingHeight != 0 && a_->headingHeight > b) b = a_->headingHeight;
        int32_t line = GenPixelsToUnitsY(ctx_, ctx_.textFont.lineHeight);
        // Open gives every object this height, so it must be set before the first call of Level.
        height_ = b != 0 ? b : GenDefaultRowHeight(ctx_);
        const LXInstance* source = a_ != nullptr ? a_->source : nullptr;
        const BandDefinition* summary = source != nullptr ? source->summaryBand : nullptr;
        ctx_.Append(u"\r\nsummary(height=");
        // The source report's own summary height wins when it is above 1; otherwise the band is
        // one and a half rows high, so a row of 60 gives 90.
        ctx_.Number(summary != nullptr && summary->height > 1 ? summary->height : (b != 0 ? b : line) * 3 / 2);
        ctx_.Append(u")");
        int32_t rows = s_.crosstabNumRows;
        for (int32_t j = 0; j < rows; ++j) {
            // With 3 row keys, levels 1 and 2 get a group and the last key none. The group is
            // written before Level puts objects into its trailer band.
            if (j < rows - 1) {
                ctx_.Append(u"\r\ngroup(level=");
                ctx_.Number(j + 1);
                ctx_.Append(u" header.height=1 trailer.height=");
                ctx_.Number((b != 0 ? b : line) * 3 / 2);
                ctx_.Append(u"  by=( \"");
                const std::vector<ResultSetDescEntry>& entries = ctx_.description->entries;
                // The bounds test keeps a row count larger than the entry list from reading past
                // its end.
                if (size_t(j) < entries.size()) ctx_.Escaped(entries[size_t(j)].identifier);
                ctx_.Append(u"\"))");
            }
            Level(j);
        }
    }

private:
    // Walks all entries from the left margin for row key j. Key 0 also fills the summary band, so
    // the grand totals are written once; for the last of several keys the walk writes nothing.
    void Level(int32_t j) {
        const std::vector<ResultSetDescEntry>& entries = ctx_.description->entries;
        int32_t rows = s_.crosstabNumRows, x = s_.leftMargin, y = s_.detailTopMargin;
        size_t k = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const ResultSetDescEntry& e = entries[i];
            int32_t h = 0, headingWidth = 0;
            MeasureTextBlock(ctx_, e.heading != nullptr ? std::u16string(e.heading) : e.dbName, false, &h,
                             &headingWidth);
            // The width is at least the heading's, or the database name's when the entry has no
            // heading.
            int32_t width = std::max(GenDescEntryWidth(ctx_, e, true), headingWidth);
            // The subtotal caption stands under its own key's column. For a key named region the
            // expression is region + " Total", whose inner quotes are the reason it goes through
            // Escaped.
            if (int32_t(i) == j && j < rows - 1) {
                Open(u"trailer." + GenNumberText(j + 1), x, y, width);
                ctx_.Append(u"alignment=\"1\" expression=\"");
                ctx_.Escaped(e.identifier + u" + \" Total\"");
                ctx_.Append(u"\" ");
                CaptionFont();
                if (a_ != nullptr && a_->columnBackground != nullptr) WriteDescBackground(ctx_, *a_->columnBackground);
                if (a_ != nullptr && a_->columnColor != nullptr) WriteDescColor(ctx_, a_->columnColor);
                ctx_.Append(u")");
            }
            if (i == 0 && j == 0) {
                Open(u"summary", x, y, width);
                ctx_.Append(u"alignment=\"1\" expression=\"");
                ctx_.Escaped(u"\"Grand Total\"");
                ctx_.Append(u"\" ");
                CaptionFont();
                // The grand-total caption prefers the heading's background and colour and falls
                // back to the column's, where the subtotal captions use the column's alone.
                const DescBackground* back = a_ == nullptr                        ? nullptr
                                             : a_->headingBackground != nullptr ? a_->headingBackground
                                                                                : a_->columnBackground;
                const char16_t* color = a_ == nullptr                   ? nullptr
                                        : a_->headingColor != nullptr ? a_->headingColor
                                                                      : a_->columnColor;
                if (back != nullptr) WriteDescBackground(ctx_, *back);
                if (color != nullptr) WriteDescColor(ctx_, color);
                ctx_.Append(u")");
            }
            // Entries after the row keys are value columns. k picks the computation and starts
            // over after crosstabNumValues entries: with 2 values the columns take 0, 1, 0, 1. The
            // lower bound of 1 keeps k at 0 when the count is 0 or less.
            if (int32_t(i) >= rows) {
                ValueTotals(e, j, x, y, width, k);
                if (++k >= size_t(std::max(s_.crosstabNumValues, 1))) k = 0;
            }
            // The position moves on even past an entry that got no object, so later totals stay
            // under their columns.
            x += width + s_.horizontalSpread;
        }
    }

    void ValueTotals(const ResultSetDescEntry& e, int32_t j, int32_t x, int32_t y, int32_t width, size_t k) {
        const std::vector<std::u16string>& list = s_.crosstabComputations;
        // A value column without a computation at its index gets no total, and neither does one
        // whose function is not among the five names below, compared exactly in lower case.
        if (k >= list.size()) return;
        const std::u16string& f = list[k];
        if (f != u"sum" && f != u"max" && f != u"min" && f != u"count" && f != u"avg") return;
        // A count is totalled as a sum: cells of 2 and 3 give 5, where counting them would give 2.
        std::u16string function = f == u"count" ? u"sum" : f;
        int32_t rows = s_.crosstabNumRows;
        // For a column named amount and j 0 this writes sum(amount for group 1) into trailer.1,
        // and the block below writes sum(amount for all ) into the summary.
        if (j < rows - 1) {
            Open(u"trailer." + GenNumberText(j + 1), x, y, width);
            ctx_.Append(u"expression=\"");
            ctx_.Escaped(function + u"(" + e.identifier + u" for group " + GenNumberText(j + 1) + u")");
            ctx_.Append(u"\" ");
            ValueAttributes(e, false);
        }
        if (j == 0) {
            Open(u"summary", x, y, width);
            ctx_.Append(u"expression=\"");
            ctx_.Escaped(function + u"(" + e.identifier + u" for all )");
            ctx_.Append(u"\" ");
            ValueAttributes(e, true);
        }
    }

    void Open(const std::u16string& band, int32_t x, int32_t y, int32_t width) {
        ctx_.Append(u"\r\ncompute(band=");
        ctx_.Append(band);
        ctx_.Append(u" ");
        GenWritePosition(ctx_, x, y, height_, width);
    }

    // The captions' font: the heading font, else the column font, bold.
    void CaptionFont() {
        if (a_ != nullptr && a_->headingFont != nullptr) WriteDescFont(ctx_, *a_->headingFont, true);
        else if (a_ != nullptr && a_->columnFont != nullptr) WriteDescFont(ctx_, *a_->columnFont, true);
        else WriteBoldColumnFont(ctx_);
    }

    // An entry's own attributes replace the description's shared ones as a whole; a single missing
    // part does not fall back to them. Also writes the bracket that closes the object begun by
    // Open.
    void ValueAttributes(const ResultSetDescEntry& e, bool summary) {
        if (e.attributes != nullptr) {
            const DescObjectAttributes& o = *e.attributes;
            WriteDescFont(ctx_, o.font, true);
            if (o.backgroundMode != nullptr || o.backgroundColor != nullptr)
                WriteDescBackground(ctx_, DescBackground{o.backgroundMode, o.backgroundColor});
            WriteDescFormat(ctx_, o.format);
            if (o.alignment != nullptr) WriteDescAlignment(ctx_, o.alignment);
            if (o.color != nullptr) WriteDescColor(ctx_, o.color);
            if (o.border != nullptr) WriteDescBorder(ctx_, o.border);
        } else {
            if (a_ != nullptr && a_->columnFont != nullptr) WriteDescFont(ctx_, *a_->columnFont, true);
            else WriteBoldColumnFont(ctx_);
            if (a_ != nullptr && a_->columnBackground != nullptr) WriteDescBackground(ctx_, *a_->columnBackground);
            if (a_ != nullptr && a_->columnColor != nullptr) WriteDescColor(ctx_, a_->columnColor);
            // The shared column border goes on grand totals only; subtotals that use the shared
            // attributes are written without one.
            if (summary && a_ != nullptr && a_->columnBorder != nullptr) WriteDescBorder(ctx_, a_->columnBorder);
        }
        ctx_.Append(u")");
    }

    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    const DescAttributeSet* a_;
    int32_t height_ = 0;
};

}  // namespace

bool WriteCrosstabFromDesc(SyntaxGenContext& ctx) {
    // The tabular layout must come first and succeed; its failure is passed on with no totals
    // added. Without computations the tabular text alone is the result.
    if (!WriteTabularFromDesc(ctx)) return false;
    if (ctx.style.crosstabComputations.empty()) return true;
    CrosstabTotals(ctx).Write();
    return true;
}
