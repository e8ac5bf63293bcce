// The report root's written syntax and its Describe of report attributes.
#include <string>
#include <vector>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/band_element.h"
#include "definition/compiler.h"
#include "definition/describe_helpers.h"
#include "definition/export_settings.h"
#include "definition/group.h"
#include "definition/keyword_table.h"
#include "definition/lorvantine.h"
#include "definition/report_attrs.h"
#include "definition/report_describe_state.h"
#include "definition/report_syntax.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "definition/web_settings.h"
#include "core/instance.h"
#include "objects/gob_factory.h"
#include "platform/shr/pool.h"
#include "styles/tree.h"
#include "platform/shr/text16.h"

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";

// The label carries its own leading space and equals sign, so a call such as Num(ctx, u" units=",
// 2) adds " units=2". The long long parameter lets 16-bit and 32-bit settings share this one
// helper without losing their sign.
void Num(SyntaxContext* ctx, std::u16string_view before, long long value) {
    AppendOut(ctx, before);
    AppendOutNumber(ctx, value);
}

// Null means the setting was never given and writes nothing, while an empty string is still
// written as a quoted value. The space after the value comes on top of the one that starts the
// next name, so two settings in a row stand two spaces apart.
void QuotedSetting(SyntaxContext* ctx, std::u16string_view name, const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    AppendOut(ctx, name);
    WriteQuoted(ctx, text);
    AppendOut(ctx, u" ");
}

// The styles for which grid.lines is written even when it is 0; the other styles write it only
// when it is set.
bool GridLike(int16_t style) {
    return style == lxStyleGrid || style == lxStyleCrosstab || style == lxStyleGridTree;
}

// The label settings of a report of another style: those that differ from
// their defaults (the label style writes them all).
void WriteLabelSettingsSet(SyntaxContext* ctx, const LXInstance* in) {
    // Only null counts as unset here, so an empty label name is still written.
    if (in->labelName != nullptr) {
        AppendOut(ctx, u" label.name=");
        WriteQuoted(ctx, in->labelName);
    }
    // Zero is the default of every number in this list and is left out: a width of 0 adds nothing,
    // a width of 400 adds " label.width=400". A setting with another default can't simply join
    // this table, because its zero would be lost.
    struct { const char16_t* name; int16_t value; } numbers[] = {
        {u" label.width=", in->labelWidth},
        {u" label.height=", in->labelHeight},
        {u" label.rows=", in->labelRows},
        {u" label.rows.spacing=", in->labelRowSpacing},
        {u" label.columns=", in->labelColumns},
        {u" label.columns.spacing=", in->labelColumnSpacing},
        {u" label.ellipse_height=", in->labelEllipseHeight},
        {u" label.ellipse_width=", in->labelEllipseWidth},
    };
    for (const auto& n : numbers) {
        if (n.value != 0) Num(ctx, n.name, n.value);
    }
    if (in->labelTopDown != 0) AppendOut(ctx, u" label.topdown=yes");
    if (in->labelSheet != 0) AppendOut(ctx, u" label.sheet=yes");
    // Shape 3 is the oval and 5 the rectangle. Any other value stands for the round rectangle, the
    // default, which is left out here but spelled out by the label style.
    if (in->labelShape == 3) AppendOut(ctx, u" label.shape=oval");
    if (in->labelShape == 5) AppendOut(ctx, u" label.shape=rectangle");
}

}  // namespace

// Appends the whole report source to the output of ctx: the release line, the lorvantine(...)
// settings, the bands, the table, the groups, the graphic objects band by band, the sparse names,
// the settings elements and last the tree. Nothing is returned but the constant 1; the caller
// takes the text from ctx->outText and ctx->outLength.
int LXLorvantine::WriteSyntax(SyntaxContext* ctx) {
    LXInstance* in = instance;
    // Text already in the context is kept, and a line break separates this report from it. A
    // caller that wants the source alone must therefore come with outLength at 0.
    if (ctx->outLength > 0) {
        AppendOut(ctx, u"\n");
    }
    AppendOut(ctx, u"release 10.5;");
    AppendOut(ctx, kLineEnd);
    Num(ctx, u"lorvantine ( units=", in->units);
    Num(ctx, u" timer_interval=", in->timerInterval);
    // The cast writes the colour as a signed 32-bit number, so one with the top bit set comes out
    // negative: 0x80000000 becomes -2147483648. Describe uses the same cast for raColor, which
    // keeps both answers equal.
    Num(ctx, u" color=", int32_t(in->backgroundColor));
    Num(ctx, u" processing=", in->presentationStyle);
    if (in->pointer != nullptr) {
        WriteAttribute(ctx, in->pointer, u" pointer");
    }
    // Every setting the report element reads is written when it differs
    // from its default, so that the written report compiles to the same
    // report.
    if (in->messageTitle != nullptr) {
        AppendOut(ctx, u" message.title=");
        WriteQuoted(ctx, in->messageTitle);
    }
    if (in->fontBias != 0) Num(ctx, u" font.bias=", in->fontBias);
    // The OLE client names are stored in the table data and not in the instance, so a report
    // without table data has none to write.
    if (const TableData* data = in->tableData) {
        if (data->oleClientClass != nullptr) {
            AppendOut(ctx, u" ole.client.class=");
            WriteQuoted(ctx, data->oleClientClass);
        }
        if (data->oleClientName != nullptr) {
            AppendOut(ctx, u" ole.client.name=");
            WriteQuoted(ctx, data->oleClientName);
        }
    }
    // The print settings (of the crosstab's outer instance when there is one).
    const LXInstance* print = in;
    QuotedSetting(ctx, u" print.printername=", print->printerName);
    QuotedSetting(ctx, u" print.documentname=", print->printDocumentName);
    QuotedSetting(ctx, u" print.filename=", print->printFileName);
    QuotedSetting(ctx, u" print.page.range=", print->printPageRange);
    // Orientation, margins and paper are written whatever their value, zero included. The settings
    // after them appear only when they differ from their default.
    Num(ctx, u" print.orientation=", print->printOrientation);
    Num(ctx, u" print.margin.left=", print->printMarginLeft);
    Num(ctx, u" print.margin.right=", print->printMarginRight);
    Num(ctx, u" print.margin.top=", print->printMarginTop);
    Num(ctx, u" print.margin.bottom=", print->printMarginBottom);
    Num(ctx, u" print.paper.size=", print->printPaperSize);
    Num(ctx, u" print.paper.source=", print->printPaperSource);
    if (print->printColorMode != 0) Num(ctx, u" print.color=", print->printColorMode);
    // A count of 0 and a count of 1 both mean a single copy, so only 2 or more is written.
    // Describe follows the same rule and answers 1 for a count of 0 or less.
    if (print->printCopies > 1) Num(ctx, u" print.copies=", print->printCopies);
    if (print->printDuplex != 0) Num(ctx, u" print.duplex=", print->printDuplex);
    if (print->printQuality != 0) Num(ctx, u" print.quality=", print->printQuality);
    if (print->printScale != 0) Num(ctx, u" print.scale=", print->printScale);
    if (print->printPageRangeInclude != 0) Num(ctx, u" print.page.rangeinclude=", print->printPageRangeInclude);
    if (print->customPageWidth > 0) Num(ctx, u" print.custompage.width=", print->customPageWidth);
    if (print->customPageLength > 0) Num(ctx, u" print.custompage.length=", print->customPageLength);
    // Collating is on by default, so it is the cleared flag that gets written. The preview outline
    // and grid.columnmove work the same way, while the other flags in this run are off by default
    // and are written when set. Swapping a test here would drop the one value that differs from
    // the default.
    if (!print->Flag3(lxFlag3CollateCopies)) AppendOut(ctx, u" print.collate=no");
    if (print->printPreviewSetting != 0) AppendOut(ctx, u" print.preview=yes");
    if (print->Flag1(lxFlag1CanUseDefaultPrinter)) AppendOut(ctx, u" print.canusedefaultprinter=yes");
    if (print->Flag3(lxFlag3PrintPrompt)) AppendOut(ctx, u" print.prompt=yes");
    if (print->Flag4(lxFlag4PrintButtons)) AppendOut(ctx, u" print.buttons=yes");
    if (print->Flag4(lxFlag4PreviewButtons)) AppendOut(ctx, u" print.preview.buttons=yes");
    if (!print->Flag4(lxFlag4PreviewOutline)) AppendOut(ctx, u" print.preview.outline=no");
    if (print->Flag1(lxFlag1PrintClipText)) AppendOut(ctx, u" print.cliptext=yes");
    if (print->Flag1(lxFlag1OverridePrintJob)) AppendOut(ctx, u" print.overrideprintjob=yes");
    if (print->htmlLx != 0) AppendOut(ctx, u" htmllx=yes");
    // The report element reads a column width of 1 or more only.
    if (print->printColumns > 1) Num(ctx, u" print.columns=", print->printColumns);
    if (print->printColumnWidth > 0) Num(ctx, u" print.columns.width=", print->printColumnWidth);
    // A grid-like report states its line setting even at 0; in another style a 0 is the default
    // and stays out.
    if (GridLike(in->presentationStyle) || in->gridLines != 0) {
        Num(ctx, u" grid.lines=", in->gridLines);
    }
    if (!in->Flag3(lxFlag3GridColumnsMovable)) AppendOut(ctx, u" grid.columnmove=no");
    // The unset colour is -1, not 0, so a grid colour of 0 is a real choice and is written.
    if (in->gridColor != -1) Num(ctx, u" grid.color=", in->gridColor);
    if (in->Flag3(lxFlag3NoUserPrompts)) AppendOut(ctx, u" nouserprompt=yes");
    if (in->Flag4(lxFlag4HideGreyLine)) AppendOut(ctx, u" hidegrayline=yes");
    // Written in both states, so the source never depends on a default for it.
    AppendOut(ctx, in->Flag2(lxFlag2SelectedMouse) ? u" selected.mouse=yes" : u" selected.mouse=no");
    if (in->rowResize != 0) Num(ctx, u" row.resize=", in->rowResize);
    if (in->presentationStyle == lxStyleCrosstab && in->crosstabDynamic != 0) {
        AppendOut(ctx, u" crosstab.dynamic=yes");
    }
    if (in->presentationStyle == lxStyleLabel) {
        // A label name that was never given stays unset.
        if (in->labelName != nullptr) {
            AppendOut(ctx, u" label.name=");
            WriteQuoted(ctx, in->labelName);
        }
        Num(ctx, u" label.width=", in->labelWidth);
        Num(ctx, u" label.height=", in->labelHeight);
        Num(ctx, u" label.rows=", in->labelRows);
        Num(ctx, u" label.rows.spacing=", in->labelRowSpacing);
        Num(ctx, u" label.columns=", in->labelColumns);
        Num(ctx, u" label.columns.spacing=", in->labelColumnSpacing);
        // The label style names both states of its flags and all three shapes, where
        // WriteLabelSettingsSet leaves the defaults out.
        AppendOut(ctx, in->labelTopDown != 0 ? u" label.topdown=yes" : u" label.topdown=no");
        AppendOut(ctx, in->labelSheet != 0 ? u" label.sheet=yes" : u" label.sheet=no");
        AppendOut(ctx, in->labelShape == 3   ? u" label.shape=oval"
                       : in->labelShape == 5 ? u" label.shape=rectangle"
                                             : u" label.shape=roundrectangle");
        Num(ctx, u" label.ellipse_height=", in->labelEllipseHeight);
        Num(ctx, u" label.ellipse_width=", in->labelEllipseWidth);
    } else {
        WriteLabelSettingsSet(ctx, in);
    }
    // One row per detail is the default, so any other count is written.
    if (in->rowsPerDetail != 1) {
        Num(ctx, u" rows_per_detail=", in->rowsPerDetail);
    }
    const RichTextSettings* rt = in->richText;
    // Both the style and its stored settings are needed. A rich-text report whose richText is null
    // is written like the band styles. The same test later decides about the band elements, the
    // input fields, the sparse names and the tree, so all of these switch together.
    bool richText = in->presentationStyle == lxStyleRichText && rt != nullptr;
    if (richText) {
        // Without the rich-text window the stored settings are the current ones.
        Num(ctx, u" richtext.inputfieldbackcolor=", rt->inputFieldBackColor);
        Num(ctx, u" richtext.backcolor=", rt->backColor);
        AppendOut(ctx, u" ");
        if (rt->initialFile != nullptr) {
            AppendOut(ctx, u" richtext.initialfile=");
            WriteQuoted(ctx, rt->initialFile);
        }
        // These options are on by default, so each is written as "no" when its bit is clear. The
        // options in the next table are off by default and are written as "yes" when their bit is
        // set. A new option belongs in the table that matches its default.
        struct { uint32_t bit; const char16_t* text; } off[] = {
            {rtOptHeaderFooter, u" richtext.headerfooter=no"},
            {rtOptPopMenu, u" richtext.popmenu=no"},
            {rtOptWordWrap, u" richtext.wordwrap=no"},
        };
        for (auto& o : off) {
            if ((rt->options & o.bit) == 0) AppendOut(ctx, o.text);
        }
        struct { uint32_t bit; const char16_t* text; } on[] = {
            {rtOptFieldNamesVisible, u" richtext.inputfieldnamesvisible=yes"},
            {rtOptFieldsVisible, u" richtext.inputfieldsvisible=yes"},
            {rtOptPictureFrame, u" richtext.pictureframe=yes"},
            {rtOptTabsVisible, u" richtext.tabsvisible=yes"},
            {rtOptReturnsVisible, u" richtext.returnsvisible=yes"},
            {rtOptSpacesVisible, u" richtext.spacesvisible=yes"},
            {rtOptTabBar, u" richtext.tabbar=yes"},
            {rtOptRulerBar, u" richtext.rulerbar=yes"},
            {rtOptToolBar, u" richtext.toolbar=yes"},
            {rtOptReadOnly, u" richtext.displayonly=yes"},
        };
        for (auto& o : on) {
            if ((rt->options & o.bit) != 0) AppendOut(ctx, o.text);
        }
    }
    // Closes the parenthesis opened by "lorvantine (" far above; every report setting has to be
    // appended before this point.
    AppendOut(ctx, u")");
    AppendOut(ctx, kLineEnd);

    if (richText) {
        // In this style the text of a band comes from the rich-text settings and only its height
        // from the band definition. For the header the first band of the list gives the height. A
        // height of 200 yields "detail(height=200 text=...)", and a height of 0 or a missing band
        // leaves just the text.
        struct { const char16_t* element; const BandDefinition* band; const char16_t* text; } parts[] = {
            {u" detail(", in->detailBand, rt->bodyText},
            {u" header(", in->headerBands, rt->headerText},
            {u" footer(", in->footerBand, rt->footerText},
        };
        for (auto& part : parts) {
            AppendOut(ctx, part.element);
            // A band height the author gave is kept too.
            if (part.band != nullptr && part.band->height != 0) {
                Num(ctx, u"height=", part.band->height);
                AppendOut(ctx, u" ");
            }
            AppendOut(ctx, u"text=");
            WriteQuoted(ctx, part.text);
            AppendOut(ctx, u")");
            AppendOut(ctx, kLineEnd);
        }
        // The summary band keeps its height, colour and pointer in this
        // style too.
        if (summary != nullptr) summary->WriteSyntax(ctx);
    } else {
        // Headers with the same number are read back in the reverse of their
        // written order (each goes before its equals), so such a run is
        // written in reverse to keep the list as it is.
        std::vector<LXBand*> headers;
        // The list is collected first because the bands are followed through next alone, while a
        // run of equal numbers has to be written from its end.
        for (LXBand* band = firstHeader; band != nullptr; band = band->next) {
            headers.push_back(band);
        }
        // Each pass takes one run of neighbours with the same header number. With numbers 0, 0, 1
        // the first pass has i = 0 and end = 2 and writes index 1, then 0; the second has i = 2
        // and end = 3 and writes index 2. Runs keep their order among themselves, only their
        // insides are turned round.
        for (size_t i = 0; i < headers.size();) {
            size_t end = i + 1;
            while (end < headers.size() &&
                   headers[end]->definition->headerNumber == headers[i]->definition->headerNumber) {
                ++end;
            }
            // k runs one above the index it writes, so the unsigned counter stops at i and can't
            // wrap below zero when i is 0.
            for (size_t k = end; k > i; --k) {
                headers[k - 1]->WriteSyntax(ctx);
            }
            i = end;
        }
        if (summary != nullptr) summary->WriteSyntax(ctx);
        if (footer != nullptr) footer->WriteSyntax(ctx);
        if (detail != nullptr) detail->WriteSyntax(ctx);
    }
    if (table != nullptr) {
        table->WriteSyntax(ctx);
    }
    // A group's number is its place in the list, counted from 1. GroupOfAttribute counts the same
    // way, so "header.2.height" asks about the group written as number 2.
    int number = 1;
    for (LXGroup* group = firstGroup; group != nullptr; group = group->next) {
        group->WriteElement(ctx, number++);
    }
    if (richText) {
        WriteRichTextFields(ctx, in);
    }
    // The rich-text style keeps only its input fields out of the bands: a
    // text, line or picture given to one of its bands stays there and is
    // written like any other style's, or saving would lose it.
    WriteGobList(ctx, in, in->backgroundBand);
    // Objects are written after all band, table and group elements. Here the header bands are
    // taken in plain list order; the reversal above concerns only the header elements themselves.
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        WriteGobList(ctx, in, b);
    }
    WriteGobList(ctx, in, in->summaryBand);
    WriteGobList(ctx, in, in->footerBand);
    WriteGobList(ctx, in, in->detailBand);
    WriteGobList(ctx, in, in->foregroundBand);
    // This walks the group definitions of the instance, whereas the group elements above were
    // written from the LXGroup objects of the root.
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        WriteGobList(ctx, in, g->header);
        WriteGobList(ctx, in, g->trailer);
    }
    if (!richText && in->sparseColumnText != nullptr) {
        // Escaped like every written text, so a name holding a double
        // quote or a tilde reads back unchanged.
        AppendOut(ctx, u"sparse(names=");
        WriteQuoted(ctx, in->sparseColumnText);
        AppendOut(ctx, u")");
        AppendOut(ctx, kLineEnd);
    }
    // The settings elements that exist; graphic objects other than columns,
    // computes and texts write themselves once they exist.
    LXObject* settings[] = {htmlTable, htmlGen, xhtmlGen, cssGen, xmlGen, xsltGen,
                            jsGen, xmlExport, xmlImport, pdfExport, xhtmlExport};
    // A null entry means the report has no such element, and then nothing is written for it. The
    // array order is the order in the source.
    for (LXObject* element : settings) {
        if (element != nullptr) element->WriteSyntax(ctx);
    }
    if (!richText && tree != nullptr) tree->WriteSyntax(ctx);
    return 1;
}

// Finds the period that ends the element name in front of an attribute. Normally it is the first
// one, but export and import elements hold a period of their own: in "export.pdf.method" the first
// is at 6, "export.pdf" is a known keyword, and 10 is returned. An unknown "export.abc.x" falls
// back to 6. For "export.pdf" alone there is no second period, so npos comes back and the text
// counts as having no prefix.
size_t ElementPrefixEnd(std::u16string_view text) {
    size_t dot = text.find(u'.');
    if (dot == std::u16string_view::npos) return dot;
    std::u16string_view first = text.substr(0, dot);
    if (text16::EqualNoCase(first, u"export") || text16::EqualNoCase(first, u"import")) {
        size_t second = text.find(u'.', dot + 1);
        // When there is no second period, second is npos and substr takes the whole text, so the
        // comparison still works.
        std::u16string_view element = text.substr(0, second);
        for (int kind = 0; kind < exKindCount; ++kind) {
            if (text16::EqualNoCase(element, ExportSettingsKeyword(ExportSettingsKind(kind)))) return second;
        }
    }
    return dot;
}

// The object of an element prefix that Describe and Modify route to, or null.
LXObject* PrefixObject(LXLorvantine* root, std::u16string_view prefix, bool* known) {
    *known = true;
    // A null result has two meanings that known tells apart: with known set, the element name is
    // valid but this report lacks the element; with known cleared, the prefix names no element at
    // all. Callers must look at known first. A plain "header" stands for the first header band
    // only.
    if (text16::EqualNoCase(prefix, u"detail")) return root->detail;
    if (text16::EqualNoCase(prefix, u"footer")) return root->footer;
    if (text16::EqualNoCase(prefix, u"summary")) return root->summary;
    if (text16::EqualNoCase(prefix, u"header")) return root->firstHeader;
    if (text16::EqualNoCase(prefix, u"table")) return root->table;
    // The array is indexed by WebSettingsKind, so its order must be that of the enum; a new kind
    // needs its pointer at the matching place or a prefix would answer for the wrong element.
    LXObject* settings[] = {root->htmlTable, root->htmlGen, root->xhtmlGen, root->cssGen, root->xmlGen, root->xsltGen,
                            root->jsGen};
    for (int kind = 0; kind < webKindCount; ++kind) {
        if (text16::EqualNoCase(prefix, WebSettingsKeyword(WebSettingsKind(kind)))) return settings[kind];
    }
    // Indexed by ExportSettingsKind under the same rule: order and length have to follow the enum.
    LXObject* exports[] = {root->xmlExport, root->xmlImport, root->pdfExport, root->xhtmlExport};
    for (int kind = 0; kind < exKindCount; ++kind) {
        if (text16::EqualNoCase(prefix, ExportSettingsKeyword(ExportSettingsKind(kind)))) return exports[kind];
    }
    if (text16::EqualNoCase(prefix, u"tree")) return root->tree;
    *known = false;
    return nullptr;
}

// Splits "header.n.attr" or "trailer.n.attr" into the n-th group and the attribute without its
// number. For "header.2.height" the rest is "2.height", n is 2, the second group is returned and
// attribute becomes "header.height". The band word stays in front so that the group can tell its
// header from its trailer. Null is returned for a malformed text or when there are fewer than n
// groups.
LXGroup* GroupOfAttribute(LXLorvantine* root, std::u16string_view text, std::u16string* attribute) {
    bool header = text16::EqualNoCase(text.substr(0, 7), u"header.");
    bool trailer = text16::EqualNoCase(text.substr(0, 8), u"trailer.");
    if (!header && !trailer) {
        return nullptr;  // "header" or "trailer" alone names no group
    }
    std::u16string_view rest = text.substr(header ? 7 : 8);
    size_t dot = rest.find(u'.');
    if (dot == std::u16string_view::npos) {
        return nullptr;
    }
    size_t end = 0;
    long long n = text16::ToLong(rest.substr(0, dot), &end);
    // The number must fill everything up to the period: in "2x.height" parsing stops at 1 while
    // the period is at 2, so it is refused. Group numbers start at 1, which rules out 0 and
    // negatives.
    if (end != dot || n < 1) {
        return nullptr;
    }
    LXGroup* group = root->firstGroup;
    // Stops at the end of the list, so a number beyond the last group gives null.
    for (long long i = 1; group != nullptr && i < n; ++i) {
        group = group->next;
    }
    *attribute = std::u16string(header ? u"header." : u"trailer.") + std::u16string(rest.substr(dot + 1));
    return group;
}

namespace {

// HEADER.n.attr and TRAILER.n.attr: the group's answer.
int DescribeGroupAttribute(LXLorvantine* root, SyntaxContext* ctx, std::u16string_view text) {
    std::u16string attribute;
    LXGroup* group = GroupOfAttribute(root, text, &attribute);
    // An element's Describe reports success with a positive value, whereas the root reports it
    // with 0, hence the translation.
    return group != nullptr && group->Describe(ctx, attribute.c_str()) > 0 ? 0 : 1;
}

// "attributes": the listed names of the report table, then those of the
// bands and the table element, each after its element keyword and a period,
// as one TAB-separated answer, then those of the settings elements and of
// the tree and its levels.
void DescribeAllAttributeNames(SyntaxContext* ctx) {
    // Each table function overwrites count with the size of the table it returns, so every
    // DescribeAttributeNames call has to follow directly on its own lookup.
    uint16_t count = 0;
    const KeywordEntry* table = ReportAttributeTable(&count);
    DescribeAttributeNames(ctx, table, count, true, nullptr);
    // The prefix is put in front of each name, so a listed name such as "detail.height" has the
    // form in which Describe accepts it.
    struct { int kind; const char16_t* prefix; } bands[] = {
        {lxBandDetail, u"detail."}, {lxBandFooter, u"footer."}, {lxBandHeader, u"header."}, {lxBandSummary, u"summary."},
    };
    for (const auto& band : bands) {
        table = BandAttributeTable(band.kind, &count);
        DescribeAttributeNames(ctx, table, count, false, band.prefix);
    }
    table = TableAttributeTable(&count);
    DescribeAttributeNames(ctx, table, count, false, u"table.");
    // The settings elements, in the order the report lists them.
    struct { bool web; int kind; const char16_t* prefix; } settings[] = {
        {true, webHTMLTable, u"htmltable."}, {true, webHTMLGen, u"htmlgen."},  {false, exXML, u"export.xml."},
        {false, exImportXML, u"import.xml."}, {false, exXHTML, u"export.xhtml."}, {false, exPDF, u"export.pdf."},
        {true, webCSSGen, u"cssgen."},        {true, webJSGen, u"jsgen."},      {true, webXHTMLGen, u"xhtmlgen."},
        {true, webXMLGen, u"xmlgen."},        {true, webXSLTGen, u"xsltgen."},
    };
    for (const auto& element : settings) {
        // kind holds a value from one of two separate enums, and web says which. The flag must
        // match the constant in each row, or the number would be cast to the other enum and pick
        // an unrelated table.
        table = element.web ? WebSettingsTable(WebSettingsKind(element.kind), &count)
                            : ExportSettingsTable(ExportSettingsKind(element.kind), &count);
        DescribeAttributeNames(ctx, table, count, false, element.prefix);
    }
    table = TreeAttributeTable(&count);
    DescribeAttributeNames(ctx, table, count, false, u"tree.");
    table = TreeLevelAttributeTable(&count);
    DescribeAttributeNames(ctx, table, count, false, u"tree.level.#.");
}

}  // namespace

// Answers one attribute into the output of ctx and returns 0 when done, 1 when refused. The forms
// are tried in a fixed order: header[n].attr, then an element prefix, then the report's own
// keyword table, and last the numbered group forms. A null attribute is treated as empty text.
int LXLorvantine::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view text = attribute != nullptr ? attribute : u"";
    LXInstance* in = instance;
    // header[n].attribute
    if (text16::EqualNoCase(text.substr(0, 7), u"header[")) {
        // In "header[2].height" the bracket closes at 8, so the number is the single character at
        // 7 and the attribute starts at 10.
        size_t close = text.find(u"].");
        if (close == std::u16string_view::npos) {
            return 1;
        }
        size_t end = 0;
        long long n = text16::ToLong(text.substr(7, close - 7), &end);
        // Characters left over after the number, as in "header[2x].height", refuse the whole
        // request.
        if (end != close - 7) {
            return 1;
        }
        for (LXHeaderBand* band = firstHeader; band != nullptr; band = static_cast<LXHeaderBand*>(band->next)) {
            // Header numbers are stored from 0 but asked for from 1, so header[2] finds the band
            // with headerNumber 1. If several bands share a number, the first in the list answers.
            if (band->definition->headerNumber + 1 == n) {
                std::u16string rest(text.substr(close + 2));
                return band->Describe(ctx, rest.c_str()) > 0 ? 0 : 1;
            }
        }
        return 1;
    }
    size_t dot = ElementPrefixEnd(text);
    // A digit after the period marks a group form such as "header.1.height", which must not be
    // taken for an attribute of the header band. A period at the very end is not a prefix either.
    // Both go on to the keyword lookup.
    if (dot != std::u16string_view::npos && dot + 1 < text.size() && !text16::IsDigit(text[dot + 1])) {
        bool known = false;
        LXObject* object = PrefixObject(this, text.substr(0, dot), &known);
        if (known) {
            if (object == nullptr) {
                // A report without a tree answers nothing for tree
                // attributes and succeeds.
                return text16::EqualNoCase(text.substr(0, dot), u"tree") && tree == nullptr ? 0 : 1;
            }
            std::u16string rest(text.substr(dot + 1));
            // The answer has three cases: positive is success, 0 is a refusal that ends the
            // request, and a negative value falls through, so the full text gets a second chance
            // in the report's own table.
            int answer = object->Describe(ctx, rest.c_str());
            if (answer > 0) {
                return 0;
            }
            if (answer == 0) {
                return 1;
            }
        }
    }
    uint16_t count = 0;
    const KeywordEntry* table = ReportAttributeTable(&count);
    int32_t id = FindKeyword(text, table, count);
    // Only the low 16 bits are tested, as a signed number; a negative one means the table has no
    // such keyword.
    if (int16_t(id) < 0) {
        // HEADER and TRAILER take a remainder after a digit.
        if (dot != std::u16string_view::npos &&
            (text16::EqualNoCase(text.substr(0, dot), u"header") || text16::EqualNoCase(text.substr(0, dot), u"trailer"))) {
            return DescribeGroupAttribute(this, ctx, text);
        }
        return 1;
    }
    // This helper and the two after it write the answer and return 0, so that a case can return
    // their result directly.
    auto yesNo = [&](bool flag) {
        DescribeYesNo(ctx, flag);
        return 0;
    };
    auto number = [&](long long n) {
        DescribeLong(ctx, n);
        return 0;
    };
    auto textOr = [&](const char16_t* value, const char16_t* missing) {
        DescribeText(ctx, value != nullptr ? value : missing);
        return 0;
    };
    switch (id) {
    case raColor: return number(int32_t(in->backgroundColor));
    case raUnits: return number(in->units);
    case raProcessing: return number(in->presentationStyle);
    case raTimerInterval: return number(in->timerInterval);
    case raFontBias: return number(in->fontBias);
    case raPrintMarginLeft: return number(in->printMarginLeft);
    case raPrintMarginRight: return number(in->printMarginRight);
    case raPrintMarginTop: return number(in->printMarginTop);
    case raPrintMarginBottom: return number(in->printMarginBottom);
    case raPrintOrientation: return number(in->printOrientation);
    case raPrintPaperSize: return number(in->printPaperSize);
    case raPrintPaperSource: return number(in->printPaperSource);
    case raPrintColor: return number(in->printColorMode);
    case raPrintDuplex: return number(in->printDuplex);
    case raPrintQuality: return number(in->printQuality);
    case raPrintScale: return number(in->printScale);
    case raPrintPageRangeInclude: return number(in->printPageRangeInclude);
    case raPrintCopies: return number(in->printCopies <= 0 ? 1 : in->printCopies);
    case raRowsPerDetail: return number(in->rowsPerDetail);
    case raGridLines: return number(in->gridLines);
    case raRowResize: return number(in->rowResize);
    case raPrintColumns: return number(in->printColumns);
    case raPrintColumnsWidth: return number(in->printColumnWidth);
    case raPrintCustomPageWidth: return number(in->customPageWidth);
    case raPrintCustomPageLength: return number(in->customPageLength);
    case raLabelWidth: return number(in->labelWidth);
    case raLabelHeight: return number(in->labelHeight);
    case raLabelRows: return number(in->labelRows);
    case raLabelRowsSpacing: return number(in->labelRowSpacing);
    case raLabelColumns: return number(in->labelColumns);
    case raLabelColumnsSpacing: return number(in->labelColumnSpacing);
    case raLabelEllipseHeight: return number(in->labelEllipseHeight);
    case raLabelEllipseWidth: return number(in->labelEllipseWidth);
    case raHelpCommand: return number(in->helpCommand);
    // Counting starts at slot 1, and slots flagged as deleted are passed over: with slotCount 5
    // and one deleted column the answer is 3. Without table data it is 0.
    case raColumnCount: {
        long long n = 0;
        const TableData* data = in->tableData;
        for (int i = 1; data != nullptr && i < data->slotCount; ++i) {
            if ((data->columns[i].flags & colFlagDeleted) == 0) ++n;
        }
        return number(n);
    }
    // An unset text answers "?" for the title, document name, label name and OLE names, but an
    // empty text for the file names, page range, help file and sparse names further down. Scripts
    // can see the difference, so keep each case's own fallback.
    case raMessageTitle: return textOr(in->messageTitle, u"?");
    case raPrintDocumentName: return textOr(in->printDocumentName, u"?");
    case raLabelName: return textOr(in->labelName, u"?");
    case raOleClientClass:
        return textOr(in->tableData != nullptr ? in->tableData->oleClientClass : nullptr, u"?");
    case raOleClientName:
        return textOr(in->tableData != nullptr ? in->tableData->oleClientName : nullptr, u"?");
    case raPrintFileName: return textOr(in->printFileName, u"");
    case raPrintPageRange: return textOr(in->printPageRange, u"");
    case raHelpFile: return textOr(in->helpFile, u"");
    case raSparse: return textOr(in->sparseColumnText, u"");
    case raPrintButtons: return yesNo(in->Flag4(lxFlag4PrintButtons));
    case raPrintCanUseDefaultPrinter: return yesNo(in->Flag1(lxFlag1CanUseDefaultPrinter));
    case raPrintClipText: return yesNo(in->Flag1(lxFlag1PrintClipText));
    case raPrintOverridePrintJob: return yesNo(in->Flag1(lxFlag1OverridePrintJob));
    case raPrintPreview: return yesNo(in->printPreviewSetting != 0);
    case raPrintPrompt: return yesNo(in->Flag3(lxFlag3PrintPrompt));
    case raPrintCollate: return yesNo(in->Flag3(lxFlag3CollateCopies));
    case raPrintPreviewButtons: return yesNo(in->Flag4(lxFlag4PreviewButtons));
    case raPrintPreviewRulers: return yesNo(in->Flag2(lxFlag2PreviewRulers));
    case raPrintPreviewOutline: return yesNo(in->Flag4(lxFlag4PreviewOutline));
    case raSelectedMouse: return yesNo(in->Flag2(lxFlag2SelectedMouse));
    case raGridColumnMove: return yesNo(in->Flag3(lxFlag3GridColumnsMovable));
    case raLabelTopDown: return yesNo(in->labelTopDown != 0);
    case raLabelSheet: return yesNo(in->labelSheet != 0);
    case raHtmlLx: return yesNo(in->htmlLx != 0);
    case raQueryMode: return yesNo(in->Flag2(lxFlag2QueryMode));
    case raReadOnly: return yesNo(in->Flag2(lxFlag2ReadOnly));
    case raShowDefinition: return yesNo(in->Flag2(lxFlag2ShowDefinition));
    case raNoUserPrompt: return yesNo(in->Flag3(lxFlag3NoUserPrompts));
    case raHideGrayLine: return yesNo(in->Flag4(lxFlag4HideGreyLine));
    case raScrollByPage: return yesNo(in->Flag4(lxFlag4ScrollByPage));
    case raRetrieveAsNeeded: return yesNo(in->tableData != nullptr && in->tableData->retrieveAsNeeded != 0);
    case raPointer:
        DescribeValue(ctx, in->pointer);
        return 0;
    case raLabelShape:
        DescribeText(ctx, in->labelShape == 5 ? u"rectangle" : in->labelShape == 3 ? u"oval" : u"roundrectangle");
        return 0;
    // A stored zoom of 0 means it was never set and is reported as 100; the same holds for the
    // plain zoom below.
    case raPrintPreviewZoom: return number(in->previewZoom == 0 ? 100 : in->previewZoom);
    case raZoom: return number(in->zoom == 0 ? 100 : in->zoom);
    case raType:
    case raName:
        DescribeText(ctx, u"lorvantine");
        return 0;
    case raSyntax: {
        // The whole source as the answer: written into a context of its own.
        SyntaxContext inner = *ctx;
        // The copy keeps the pool, owner and instance but starts with no output of its own.
        // Without the reset WriteSyntax would append to the caller's text and, with outLength
        // above 0, begin with a line break. The finished source then goes to the caller's context
        // as one ordinary text answer.
        inner.outText = nullptr;
        inner.outCapacity = 0;
        inner.outLength = 0;
        WriteSyntax(&inner);
        DescribeText(ctx, inner.outText != nullptr ? inner.outText : u"");
        return 0;
    }
    case raAttributes:
        DescribeAllAttributeNames(ctx);
        return 0;
    // Reached when the lookup itself recognises the word; the group is still found from the full
    // text, as in the branch for unknown keywords above.
    case raHeader:
    case raTrailer:
        return DescribeGroupAttribute(this, ctx, text);
    default:
        // The ids not handled here are passed on, and the result of that call becomes the answer.
        return DescribeReportState(this, ctx, id);
    }
}

namespace {

// A context for writing: the instance's pool, a pool owner of its own.
struct WriterContext {
    // The braces zero the whole context, so outText starts as null and outLength as 0. WriteSyntax
    // relies on this to leave out its leading line break, and Text relies on it when nothing was
    // written.
    SyntaxContext ctx{};
    explicit WriterContext(LXInstance* instance) {
        ctx.pool = instance->pool;
        // Creating the owner can fail and leave it null; a constructor has no result to report
        // that, so whoever makes a WriterContext checks ctx.owner before writing.
        ctx.owner = shPoolOwnerCreate(instance->pool, "lxWriteSyntax");
        ctx.instance = instance;
    }
    ~WriterContext() {
        if (ctx.owner != nullptr) {
            shPoolOwnerDestroy(ctx.pool, ctx.owner);
        }
    }
    // Copies the output by its counted length into a string of its own, which stays valid after
    // the destructor has destroyed the pool owner.
    std::u16string Text() const {
        return ctx.outText != nullptr ? std::u16string(ctx.outText, size_t(ctx.outLength)) : std::u16string();
    }
};

}  // namespace

// Gives the complete source of the report, or an empty string when there is no instance, no root
// or no pool owner. The returned string is built before the writer goes out of scope.
std::u16string WriteReportSyntax(LXInstance* instance) {
    if (instance == nullptr || instance->root == nullptr) {
        return {};
    }
    WriterContext writer(instance);
    if (writer.ctx.owner == nullptr) {
        return {};
    }
    instance->root->WriteSyntax(&writer.ctx);
    return writer.Text();
}

// result must point to an int: it is set to 1 before any check, so each early exit counts as
// refused, and it becomes 0 only when the root has answered. The text collected so far is returned
// in either case, so callers should go by result and not by an empty string.
std::u16string DescribeReportAttribute(LXInstance* instance, const char16_t* attribute, int* result) {
    *result = 1;
    if (instance == nullptr || instance->root == nullptr) {
        return {};
    }
    WriterContext writer(instance);
    if (writer.ctx.owner == nullptr) {
        return {};
    }
    *result = instance->root->Describe(&writer.ctx, attribute);
    return writer.Text();
}

// Asks a single object directly, with no prefix routing and no need for a root. The object's own
// return value is passed on as it is, without the translation to 0 and 1 that
// LXLorvantine::Describe applies to its elements.
std::u16string DescribeObjectAttribute(LXInstance* instance, LXObject* object, const char16_t* attribute,
                                       int* result) {
    *result = 1;
    if (instance == nullptr || object == nullptr) {
        return {};
    }
    WriterContext writer(instance);
    if (writer.ctx.owner == nullptr) {
        return {};
    }
    *result = object->Describe(&writer.ctx, attribute);
    return writer.Text();
}
