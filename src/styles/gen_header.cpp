/*
 * Turns the report-wide settings of the style and the argument list into source text, appended
 * directly to the context. WriteReportHeader opens the report element and hands over to
 * WriteReportEnd, which adds the settings of one kind of report and closes it. The arguments and
 * the html table are separate pieces that the caller places. Nothing is kept between calls, so the
 * order of the calls is the order of the text.
 */
#include "styles/gen_header.h"

namespace {

// The text goes out before the value, so it has to bring its own leading blank, and the closing
// quote of the value before it if there is one.
void Number(SyntaxGenContext& ctx, std::u16string_view before, long long value) {
    ctx.Append(before);
    ctx.Number(value);
}

// The end of the report element: label, crosstab, rows per detail or rich
// text settings, whichever comes first.
void WriteReportEnd(SyntaxGenContext& ctx) {
    // Each way out of this function writes the one parenthesis that closes the report element, so
    // a new branch must do so too and then return.
    const GenStyle& s = ctx.style;
    // The order of the tests decides what is written: a label report with three rows per detail
    // gets its label settings, but no rows_per_detail.
    if (s.processing == 2) {
        // A column count of 0 means not set and is written as 1; the row count below is treated
        // alike.
        Number(ctx, u" label.columns=", s.labelColumns != 0 ? s.labelColumns : 1);
        Number(ctx, u" label.columns.spacing=", s.labelColumnsSpacing);
        Number(ctx, u" label.ellipse_height=", s.labelEllipseHeight);
        Number(ctx, u" label.ellipse_width=", s.labelEllipseWidth);
        Number(ctx, u" label.height=", s.labelHeight);
        Number(ctx, u" label.rows=", s.labelRows != 0 ? s.labelRows : 1);
        Number(ctx, u" label.rows.spacing=", s.labelRowsSpacing);
        ctx.Append(u" label.shape=");
        ctx.Append(s.labelShape ? *s.labelShape : u"roundrectangle");
        ctx.Append(u" label.sheet=");
        ctx.Append(GenYesNo(s.labelSheet));
        ctx.Append(u" label.topdown=");
        ctx.Append(GenYesNo(s.labelTopDown));
        Number(ctx, u" label.width=", s.labelWidth);
        ctx.Append(u" label.name=\"");
        ctx.Escaped(s.labelName ? *s.labelName : u" ");
        ctx.Append(u"\")");
        return;
    }
    if (s.crosstabDynamic) {
        // Ends the element for other processing values too, so with this flag set the rows per
        // detail and rich text settings are never reached.
        ctx.Append(s.processing == 4 ? u" crosstab.dynamic= yes)" : u")");
        return;
    }
    // A value of 1 is left unsaid; all others are written.
    if (s.rowsPerDetail != 1) {
        Number(ctx, u" rows_per_detail=", s.rowsPerDetail);
        ctx.Append(u")");
        return;
    }
    if (s.processing == 7) {
        const GenRichText& r = s.richText;
        // The settings are written in the order of this table, each as yes or no.
        const std::pair<const char16_t*, bool> flags[] = {
            {u" richtext.headerfooter=", r.headerFooter}, {u" richtext.wordwrap=", r.wordWrap},
            {u" richtext.popmenu=", r.popMenu}, {u" richtext.displayonly=", r.displayOnly},
            {u" richtext.rulerbar=", r.rulerBar}, {u" richtext.tabbar=", r.tabBar},
            {u" richtext.toolbar=", r.toolBar}, {u" richtext.pictureframe=", r.pictureFrame},
            {u" richtext.inputfieldnamesvisible=", r.inputFieldNamesVisible},
            {u" richtext.inputfieldsvisible=", r.inputFieldsVisible}, {u" richtext.tabsvisible=", r.tabsVisible},
            {u" richtext.returnsvisible=", r.returnsVisible}, {u" richtext.spacesvisible=", r.spacesVisible},
        };
        for (const auto& [name, on] : flags) {
            ctx.Append(name);
            ctx.Append(GenYesNo(on));
        }
        Number(ctx, u" richtext.inputfieldbackcolor=", r.inputFieldBackColor);
        Number(ctx, u" richtext.backcolor=", r.backColor);
        ctx.Append(u" richtext.initialfile=\"");
        // Without a file the attribute is still written, with nothing between its quotes.
        if (r.initialFile) ctx.Escaped(*r.initialFile);
        ctx.Append(u"\")");
        return;
    }
    ctx.Append(u")");
}

}  // namespace

const char16_t* GenArgumentTypeWord(uint8_t type) {
    static const char16_t* const kWords[] = {
        u"number", u"numberlist", u"string", u"stringlist", u"datetime", u"datetimelist",
        u"date", u"datelist", u"time", u"timelist", u"decimal", u"decimallist",
    };
    // Codes start at 1 and the table at 0, so 6 gives kWords[5], datetimelist. The range test also
    // keeps 0 from reading in front of the table.
    return type >= 1 && type <= 12 ? kWords[type - 1] : nullptr;
}

void WriteReportHeader(SyntaxGenContext& ctx) {
    const GenStyle& s = ctx.style;
    ctx.Append(u"release 10.5;\r\n");
    // The parenthesis opened here stays open until WriteReportEnd, so whatever is added in between
    // becomes an attribute of the report element.
    Number(ctx, u"lorvantine(units=", s.units);
    Number(ctx, u" timer_interval=", s.timerInterval);
    Number(ctx, u" color=", s.reportColor);
    Number(ctx, u" processing=", s.processing);
    Number(ctx, u" print.margin.bottom=", s.printMarginBottom);
    Number(ctx, u" print.margin.left=", s.printMarginLeft);
    Number(ctx, u" print.margin.right=", s.printMarginRight);
    Number(ctx, u" print.margin.top=", s.printMarginTop);
    ctx.Append(u" print.preview.buttons=");
    ctx.Append(GenYesNo(s.previewButtons));
    ctx.Append(u" ");
    if (s.processing == 8 || s.processing == 9) ctx.Append(u" hidegrayline=yes ");
    if (s.messageTitle) {
        ctx.Append(u" message.title=\"");
        ctx.Escaped(*s.messageTitle);
        ctx.Append(u"\"");
    }
    // Zero or a negative value leaves the attribute out.
    if (s.rowResize > 0) {
        Number(ctx, u" row.resize=", s.rowResize);
        ctx.Append(u" ");
    }
    if (s.layoutType == 4 || s.layoutType == 8) ctx.Append(u" print.orientation=1 ");
    WriteReportEnd(ctx);
}

void WriteRetrievalArguments(SyntaxGenContext& ctx) {
    // Without arguments the whole clause is left out, not written as an empty list.
    if (ctx.arguments.empty()) return;
    ctx.Append(u"\r\narguments=(");
    for (size_t i = 0; i < ctx.arguments.size(); ++i) {
        const GenArgument& a = ctx.arguments[i];
        ctx.Append(u"(\"");
        ctx.Escaped(a.name);
        ctx.Append(u"\", ");
        ctx.Append(GenArgumentTypeWord(a.type));
        // The last argument closes its own pair and the list: two of them give ("a", number),
        // ("b", string)).
        ctx.Append(i + 1 < ctx.arguments.size() ? u"), " : u"))");
    }
}

void WriteHtmlTableElement(SyntaxGenContext& ctx) {
    const GenStyle& s = ctx.style;
    ctx.Append(u"\r\n");
    // Each text closes the quote of the value before it, giving border="1" cellpadding="2" and so
    // on, so these calls can't be reordered or removed singly.
    Number(ctx, u"htmltable(border=\"", s.htmlBorder);
    Number(ctx, u"\" cellpadding=\"", s.htmlCellPadding);
    Number(ctx, u"\" cellspacing=\"", s.htmlCellSpacing);
    ctx.Append(u"\" generatecss=\"");
    ctx.Append(GenYesNo(s.htmlGenerateCss));
    ctx.Append(u"\" nowrap=\"");
    ctx.Append(GenYesNo(s.htmlNoWrap));
    ctx.Append(u"\")");
}
