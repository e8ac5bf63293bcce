// The tabular layout from a result-set description: band heights taken
// over from the described report when there is one, computed fields
// written bold, columns copied from existing objects where the description
// carries their attributes.
#include "styles/gen_tabular.h"

#include <algorithm>

#include "core/instance.h"
#include "definition/band_definition.h"
#include "styles/crosstab_calc.h"
#include "styles/gen_attributes.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_desc_objects.h"
#include "styles/gen_fonts.h"
#include "styles/gen_table.h"
#include "styles/name_label.h"

namespace {

// Lays out the entries of a result-set description as detail objects with headings above them.
// WriteTabularFromDesc writes the table element, sets up the fonts and runs DescTabularWriter,
// which emits the bands and then passes over the entries once per row in the detail band. Entry
// opens each object and either hands it to the writers that use the entry's own attributes or
// completes it in Plain, then adds the heading. The attribute set and the source report are both
// optional, so sizes fall back to values computed from the style and fonts.
const BandDefinition* HeaderBand(const LXInstance* s, int32_t number) {
    for (const BandDefinition* b = s != nullptr ? s->headerBands : nullptr; b != nullptr; b = b->next)
        if (number < 0 || b->headerNumber == number - 1) return b;
    return nullptr;
}

class DescTabularWriter {
public:
    explicit DescTabularWriter(SyntaxGenContext& ctx)
        : ctx_(ctx), s_(ctx.style), a_(ctx.description->attributes),
          source_(a_ != nullptr ? a_->source : nullptr) {}

    void Write() {
        // Has to be set before Bands, which uses it for the detail height; Plain reads it later.
        defaultRow_ = GenDefaultRowHeight(ctx_);
        Bands();
        int32_t x = s_.leftMargin;
        for (int32_t r = 1; r <= std::max(s_.rowsPerDetail, 1); ++r) {
            // Restarts in each repetition, so the copies of a column share one id and differ in
            // their row number.
            int k = 0;
            for (size_t i = 0; i < ctx_.description->entries.size(); ++i)
                x += Entry(i, r, x, &k) + s_.horizontalSpread;
            x += s_.leftMargin;
        }
    }

private:
    void Bands() {
        int32_t lines = 1;
        for (const ResultSetDescEntry& e : ctx_.description->entries) {
            if (e.heading == nullptr) continue;
            std::u16string_view h = e.heading;
            // A heading takes one line more than its line feeds: "Net\nsales" counts as 2. Entries
            // without a heading keep the minimum of 1.
            lines = std::max(lines, 1 + int32_t(std::count(h.begin(), h.end(), u'\n')));
        }
        // A negative number takes the first header band in the source's list, whatever its level.
        const BandDefinition* header = HeaderBand(source_, -1);
        int32_t computed = GenPixelsToUnitsY(ctx_, ctx_.textFont.lineHeight * lines) + s_.headerBottomMargin +
                           s_.headerTopMargin;
        if (s_.headerLevels <= 1) {
            ctx_.Append(u"\r\nheader(height=");
            ctx_.Number(header != nullptr ? header->height : computed);
            ctx_.Append(u")");
        } else {
            // Heights are taken level by level only if the list change reports neither changed
            // columns nor changed values. Without a change record, the first header band's height
            // serves all levels.
            bool keep = a_ != nullptr && a_->listChange != nullptr && a_->listChange->columnsChanged == 0 &&
                        a_->listChange->valuesChanged == 0 && source_ != nullptr;
            int32_t level = GenPixelsToUnitsY(ctx_, ctx_.textFont.lineHeight) + s_.headerBottomMargin +
                            s_.headerTopMargin;
            for (int32_t i = 1; i <= s_.headerLevels; ++i) {
                // Levels count from 1 here but from 0 in the source's bands, so level 2 looks for
                // headerNumber 1. A level without its own band falls back to the first header
                // band, then to the height of one text line plus margins.
                const BandDefinition* own = keep ? HeaderBand(source_, i) : nullptr;
                int32_t height = own != nullptr ? own->height : header != nullptr ? header->height : level;
                ctx_.Append(u"\r\nheader[");
                ctx_.Number(i);
                ctx_.Append(u"](height=");
                ctx_.Number(height);
                ctx_.Append(u")");
            }
        }
        const BandDefinition* detail = source_ != nullptr ? source_->detailBand : nullptr;
        ctx_.Append(u"\r\ndetail(height=");
        ctx_.Number(detail != nullptr ? detail->height
                                      : s_.detailBottomMargin + s_.detailTopMargin + defaultRow_);
        ctx_.Append(u")");
    }

    // One entry and its heading; the width x advances by.
    int32_t Entry(size_t i, int32_t r, int32_t x, int* k) {
        const ResultSetDescEntry& e = ctx_.description->entries[i];
        bool compute = e.compute != nullptr;
        if (compute) {
            ctx_.Append(u"\r\ncompute(band=detail expression = \"");
            ctx_.Escaped(e.compute);
            ctx_.Append(u"\" ");
        } else {
            ctx_.Append(u"\r\ncolumn(band=detail ");
        }
        std::u16string measured = e.heading != nullptr ? std::u16string(e.heading) : e.dbName;
        int32_t headingHeight = 0, headingWidth = 0;
        MeasureTextBlock(ctx_, measured, false, &headingHeight, &headingWidth);
        int32_t width = GenDescEntryWidth(ctx_, e, false);
        if (s_.processing == 1 || s_.processing == 4) width = std::max(width, headingWidth);
        // The object writers return the width they settled on, and it replaces the estimate for
        // the heading and the advance. A column is passed its index among the real columns, a
        // computed field its entry index.
        if (e.attributes != nullptr) {
            width = compute ? WriteDescComputeObject(ctx_, i, x, width, e.attributes->bold)
                            : WriteDescColumnObject(ctx_, i, *k, x);
        } else {
            Plain(e, r, x, width, *k);
        }
        // Computed fields are not counted because the table element leaves them out too. For a
        // column, a computed field and a column, the ids are 1 and 2, matching the table's
        // positions.
        if (!compute) ++*k;
        // A heading of 300 over a column of 200 gets its full 300, and the next entry starts 300
        // plus the spread further on, so headings do not overlap.
        Heading(e, r, x, std::max(headingWidth, width), headingHeight);
        return std::max(headingWidth, width);
    }

    void Plain(const ResultSetDescEntry& e, int32_t r, int32_t x, int32_t width, int k) {
        bool compute = e.compute != nullptr;
        // A column height of 0 means none was given, and the default row height applies.
        int32_t height = a_ != nullptr && a_->columnHeight != 0 ? a_->columnHeight : defaultRow_;
        if (!compute) {
            ctx_.Append(u"id=");
            ctx_.Number(k + 1);
            ctx_.Append(u" ");
        }
        GenWritePosition(ctx_, x, s_.detailTopMargin, height, width);
        if (!compute && s_.rowsPerDetail != 1) {
            ctx_.Append(u"row_in_detail=");
            ctx_.Number(r);
            ctx_.Append(u" ");
        }
        if (!compute && !s_.readOnly && s_.layoutType != 5) GenWriteTabOrder(ctx_, &tab_);
        // These are the codes the table element writes as number, decimal, real, long and ulong;
        // they get alignment 1, everything else 0.
        bool right = e.type == 2 || (e.type >= 10 && e.type <= 13);
        ctx_.Append(right ? u"alignment=\"1\" " : u"alignment=\"0\" ");
        if (compute) {
            // A described font wins over the bold default. Background, colour and border are
            // written only when described, and the branch closes the object itself.
            if (a_ != nullptr && a_->columnFont != nullptr) WriteDescFont(ctx_, *a_->columnFont, true);
            else WriteBoldColumnFont(ctx_);
            if (a_ != nullptr && a_->columnBackground != nullptr) WriteDescBackground(ctx_, *a_->columnBackground);
            if (a_ != nullptr && a_->columnColor != nullptr) WriteDescColor(ctx_, a_->columnColor);
            if (a_ != nullptr && a_->columnBorder != nullptr) WriteDescBorder(ctx_, a_->columnBorder);
            ctx_.Append(u" name=");
            ctx_.Append(e.identifier);
            ctx_.Append(u" )");
            return;
        }
        WriteColumnAttributes(ctx_, nullptr);
        ctx_.Append(u"name=");
        if (s_.rowsPerDetail == 1) {
            ctx_.Append(e.identifier);
        } else {
            // Repeated columns need distinct names, so the row number is appended: a short
            // identifier such as qty becomes qty_2 in the second repetition. Cutting first leaves
            // room for the suffix.
            ctx_.Append(GenCutName(e.identifier, 39, 38));
            ctx_.Append(u"_");
            ctx_.Number(r);
        }
        ctx_.Append(u" )");
    }

    void Heading(const ResultSetDescEntry& e, int32_t r, int32_t x, int32_t width, int32_t measuredHeight) {
        // With several header levels the column headings go into the last one: with 3 levels the
        // band is header[3].
        if (s_.headerLevels > 1) {
            ctx_.Append(u"\r\ntext(band=header[");
            ctx_.Number(s_.headerLevels);
            ctx_.Append(u"] text=\"");
        } else {
            ctx_.Append(u"\r\ntext(band=header text=\"");
        }
        ctx_.Escaped(e.heading != nullptr ? std::u16string(e.heading) : NameToLabel(e.dbName));
        ctx_.Append(u"\" x=\"");
        ctx_.Number(x);
        ctx_.Append(u"\" y=\"");
        ctx_.Number(s_.headerTopMargin);
        ctx_.Append(u"\" height=\"");
        // A height of 0 in the attributes counts as not given, and the measured text height is
        // used.
        ctx_.Number(a_ != nullptr && a_->headingHeight != 0 ? a_->headingHeight : measuredHeight);
        ctx_.Append(u"\" width=\"");
        ctx_.Number(width);
        ctx_.Append(u"\" ");
        WriteTextAttributes(ctx_);
        if (s_.layoutType == 5) ctx_.Append(u" alignment=\"0\" ");
        ctx_.Append(u" name=");
        if (s_.rowsPerDetail == 1) {
            // The _t suffix keeps the heading's name apart from its column's. Repetitions add the
            // row as well, as in qty_t_2, hence the shorter cut below.
            ctx_.Append(GenCutName(e.identifier, 39, 38));
            ctx_.Append(u"_t)");
        } else {
            ctx_.Append(GenCutName(e.identifier, 36, 35));
            ctx_.Append(u"_t_");
            ctx_.Number(r);
            ctx_.Append(u")");
        }
    }

    SyntaxGenContext& ctx_;
    const GenStyle& s_;
    // Must stay declared before source_, whose initializer reads it; members are initialized in
    // declaration order.
    const DescAttributeSet* a_;
    const LXInstance* source_;
    int32_t defaultRow_ = 0;
    // Never reset between entries or repetitions, so the tab order runs on across the whole detail
    // band.
    int32_t tab_ = 0;
};

}  // namespace

bool WriteTabularFromDesc(SyntaxGenContext& ctx) {
    // Has to run first: it fills in the identifiers that the columns, computed fields and headings
    // are named by.
    if (!WriteTableFromDesc(ctx)) return false;
    SetupGenFonts(ctx, 0);
    DescTabularWriter(ctx).Write();
    return true;
}
