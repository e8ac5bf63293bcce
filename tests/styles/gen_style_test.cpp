// Style strings of the source generator: what each clause sets, the
// defaults, the geometry completed after parsing, and the strings refused
// with message 98.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/gen_style.h"

namespace {

// Parses a style string in a context with the generator's fixed screen
// metrics (96 pixels per inch).
class StyleParse {
public:
    // Sets the context up in the order the parser relies on: the pool first, then the style
    // string, then the units found by the prescan, since the defaults are converted with those
    // units when parsing starts. A null style leaves ctx.styleString as the context made it, which
    // is how the defaults are tested.
    explicit StyleParse(const char16_t* style) : pool_(shPoolCreateSized("style test")) {
        ctx.pool = pool_;
        if (style != nullptr) ctx.styleString = style;
        ctx.prescanUnits = PrescanStyleUnits(ctx.styleString);
        ok = ParseStyleString(ctx);
    }
    // Frees the pool while ctx still exists, because members are destroyed after the destructor
    // body. Pool memory reached through ctx.pool ends with this object.
    ~StyleParse() { shPoolDestroy(pool_); }

    // Public so that a test can read the parsed options in ctx.style and the message in ctx.error,
    // after a failure as well as after a success.
    SyntaxGenContext ctx;
    bool ok = false;

private:
    // Declared after ctx and so initialized after it, which is why the constructor's body, not its
    // initializer list, hands the pool to ctx.
    shPool* pool_;
};

// Reads the face name up to its terminating zero; a font whose face was not given comes back as an
// empty string.
std::string Face(const LOGFONTW& f) {
    return text16::ToUtf8(std::u16string(f.lfFaceName));
}

// Table-driven: each row is parsed in a context of its own, so no option carries over from one row
// to the next.
TEST(GenStyle, StringsToOptions) {
    using Check = std::function<void(const GenStyle&)>;
    // A null style means no style string at all. A row with ok true needs a check, because the
    // loop calls it without testing it; a refused row passes nullptr, and its error text is
    // compared instead.
    struct Case {
        const char16_t* style;
        bool ok;
        Check check;
    } cases[] = {
        // Defaults: a tabular report in report units, margins of a pixel,
        // print margins a quarter inch.
        {nullptr, true, [](const GenStyle& s) {
             EXPECT_EQ(s.layoutType, 1);
             EXPECT_EQ(s.processing, 0);
             EXPECT_EQ(s.units, 0);
             EXPECT_EQ(s.reportColor, 1073741824);
             // One pixel is about 4.57 report units across but 4 down, so the same one-pixel
             // margin is 5 here and 4 at the top.
             EXPECT_EQ(s.leftMargin, 5);
             EXPECT_EQ(s.headerTopMargin, 4);
             EXPECT_EQ(s.verticalSpread, 60);
             // A quarter inch is 24 pixels at 96 per inch: 24 x 4.57 rounds to 110 across, and 24
             // x 4 gives 96 down.
             EXPECT_EQ(s.printMarginLeft, 110);
             EXPECT_EQ(s.printMarginTop, 96);
             EXPECT_EQ(Face(s.columnFont), "Tahoma");
             EXPECT_EQ(s.columnFont.lfWeight, 400);
             EXPECT_EQ(s.htmlCellPadding, 1);
         }},
        // A leading number: nothing is read, the defaults stand.
        {u"12 style(type=grid)", true, [](const GenStyle& s) { EXPECT_EQ(s.processing, 0); }},
        // "units=" switches the units before the defaults are converted;
        // with blanks around "=" it does not.
        {u"lorvantine(color=5 units=2)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.units, 2);
             // Units 2 are thousandths of an inch: one pixel is 1000 / 96 = 10.4, rounded to 10.
             EXPECT_EQ(s.leftMargin, 10);
             EXPECT_EQ(s.reportColor, 5);
         }},
        {u"lorvantine(units = 2)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.units, 2);
             EXPECT_EQ(s.leftMargin, 5);  // converted while the units were 0
         }},
        // A report clause without UNITS resets the units to 0.
        {u"lorvantine(units=1) lorvantine(color=255)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.units, 0);
             EXPECT_EQ(s.reportColor, 255);
         }},
        {u"lorvantine(units=5)", false, nullptr},
        {u"lorvantine(processing=7 richtext.toolbar=yes richtext.initialfile=\"a.rtf\")", true,
         [](const GenStyle& s) {
             EXPECT_TRUE(s.richText.toolBar);
             EXPECT_FALSE(s.richText.headerFooter);  // the clause starts from no
             ASSERT_TRUE(s.richText.initialFile);
             EXPECT_EQ(text16::ToUtf8(*s.richText.initialFile), "a.rtf");
         }},
        // Rich-text settings count only for processing 7.
        {u"lorvantine(richtext.toolbar=yes)", true, [](const GenStyle& s) { EXPECT_FALSE(s.richText.toolBar); }},
        {u"lorvantine(label.shape=ellipse label.columns=(3) label.name=\"Avery 5160\")", true,
         [](const GenStyle& s) {
             // The parser stores "ellipse" under the name "oval". A shape it does not know, as in
             // the next row, leaves the option unset without refusing the string.
             EXPECT_EQ(text16::ToUtf8(*s.labelShape), "oval");
             EXPECT_EQ(s.labelColumns, 3);
             EXPECT_EQ(text16::ToUtf8(*s.labelName), "Avery 5160");
         }},
        {u"lorvantine(label.shape=hexagon)", true, [](const GenStyle& s) { EXPECT_FALSE(s.labelShape); }},
        {u"lorvantine(print.margin.left=-20 rows_per_detail=3 row.resize=1)", true, [](const GenStyle& s) {
             // A negative margin is accepted, and a given value is kept as written, not converted
             // from pixels as the defaults are.
             EXPECT_EQ(s.printMarginLeft, -20);
             EXPECT_EQ(s.rowsPerDetail, 3);
             EXPECT_EQ(s.rowResize, 1);
         }},
        // Presentation types.
        {u"style(type=grid)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.processing, 1);
             EXPECT_EQ(s.leftMargin, 14);  // 3 pixels
             // Two pixels at 4 report units each; the left margin's three pixels are 3 x 4.57 =
             // 13.7, rounded to 14.
             EXPECT_EQ(s.detailTopMargin, 8);
             EXPECT_FALSE(s.query);
         }},
        {u"STYLE(TYPE=Query)", true, [](const GenStyle& s) {
             // Clause names, keywords and values match in either case. Query shares the grid's
             // processing number, so the query flag is what tells the two apart.
             EXPECT_EQ(s.processing, 1);
             EXPECT_TRUE(s.query);
         }},
        {u"style(type=form)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.layoutType, 2);
             EXPECT_EQ(s.column.border, 1);
             EXPECT_EQ(s.text.alignment, 1);
             EXPECT_EQ(s.leftMargin, 37);  // 8 pixels, completed after parsing
             EXPECT_EQ(s.horizontalSpread, 37);  // 8 pixels: not given, so completed
         }},
        {u"style(type=label)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.processing, 2);
             // The label style changes the units by itself; the string names none.
             EXPECT_EQ(s.units, 2);
         }},
        // Group without group columns falls back to tabular; with them the
        // group margins are four pixels.
        {u"style(type=group)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.layoutType, 1);
             EXPECT_EQ(s.processing, 0);
         }},
        {u"style(type=group) group(2, 3 NEWPAGE)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.layoutType, 6);
             // The column numbers keep the order given, and the words that follow them set flags
             // without joining the list.
             EXPECT_EQ(s.groupColumns, (std::vector<int32_t>{2, 3}));
             EXPECT_TRUE(s.groupNewPage);
             EXPECT_FALSE(s.groupResetPageCount);
             // Four pixels again: 4 x 4.57 = 18.3, rounded to 18 across, and 4 x 4 = 16 down for
             // the header margin below.
             EXPECT_EQ(s.horizontalSpread, 18);
             EXPECT_EQ(s.headerTopMargin, 16);
         }},
        // After group, tree changes nothing (and the reverse).
        {u"style(type=group type=tree) group(1)", true, [](const GenStyle& s) { EXPECT_EQ(s.processing, 0); }},
        {u"style(type=tree type=group) group(1)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.processing, 8);
             EXPECT_TRUE(s.tree);
             EXPECT_TRUE(s.treeConnectLines);
             // Still in pixels, unlike the margins: the indent is converted when the tree element
             // is written, where 32 becomes 146 report units.
             EXPECT_EQ(s.treeIndent, 32);
         }},
        {u"style(type=pivot)", false, nullptr},
        {u"style(report=yes table_qualify_names=true left_margin=(-3) headers=2)", true, [](const GenStyle& s) {
             EXPECT_TRUE(s.readOnly);
             // Set by report=yes, which turns off horizontal scrolling in columns as well as
             // making the report read-only.
             EXPECT_FALSE(s.column.autoHScroll);
             EXPECT_TRUE(s.qualifyNames);
             EXPECT_EQ(s.leftMargin, -3);
             EXPECT_EQ(s.headerLevels, 2);
         }},
        // Bordered tabular: spreads of four pixels unless given.
        {u"column(border=1) style(horizontal_spread=7)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.horizontalSpread, 7);
             // The left margin follows the horizontal spread that was given, while the bottom
             // margin keeps the default of four pixels, 4 x 4 = 16.
             EXPECT_EQ(s.leftMargin, 7);
             EXPECT_EQ(s.detailBottomMargin, 16);
         }},
        // Fonts: the clause's font keywords replace the whole font.
        {u"column(font.face=\"Arial\")", true, [](const GenStyle& s) {
             EXPECT_EQ(Face(s.columnFont), "Arial");
             // Height and weight drop to 0 instead of keeping the default font's values, because
             // one font keyword starts a new, empty font. The text font belongs to another clause
             // and keeps its default.
             EXPECT_EQ(s.columnFont.lfHeight, 0);
             EXPECT_EQ(s.columnFont.lfWeight, 0);
             EXPECT_EQ(Face(s.textFont), "Tahoma");
         }},
        {u"text(font.weight=700 font.height=-10 font.pitch=0 font.family=3 alignment=0)", true,
         [](const GenStyle& s) {
             EXPECT_EQ(Face(s.textFont), "");
             EXPECT_EQ(s.textFont.lfWeight, 700);
             // A negative height is in points: 10 x 96 / 72 = 13.3, rounded to 13, with the sign
             // kept. A positive height is in the report's units, as in the next row.
             EXPECT_EQ(s.textFont.lfHeight, -13);  // 10 points at 96 pixels per inch
             // Family 3 goes into the high four bits as 0x30, and pitch 0 gives the low bits 1,
             // which together make 0x31.
             EXPECT_EQ(s.textFont.lfPitchAndFamily, 0x31);
             EXPECT_EQ(s.text.alignment, 0);
         }},
        {u"column(font.height=48 color=255 edit.focusrectangle=yes)", true, [](const GenStyle& s) {
             // 48 report units at 4 to the pixel.
             EXPECT_EQ(s.columnFont.lfHeight, 12);  // report units to pixels
             EXPECT_EQ(s.column.color, 255);
             EXPECT_TRUE(s.column.focusRectangle);
         }},
        // A failing clause still leaves the font it named.
        {u"column(font.face=\"Courier New\" colour=1)", false, nullptr},
        {u"crosstab(columns=\"year\" rows=\"region\" values=\"sum(amount for crosstab)\" numvalues=1 "
         u"computations=\"a\" \"b\" crosstabonly=yes)",
         true, [](const GenStyle& s) {
             EXPECT_EQ(text16::ToUtf8(*s.crosstabColumns), "year");
             EXPECT_TRUE(s.crosstabOnly);
             // Both one-letter names fit into the 20 characters that numvalues=1 allows. In the
             // next row a first name of 19 characters leaves no room for the second, and without
             // numvalues the list stays empty.
             EXPECT_EQ(s.crosstabComputations.size(), 2u);
         }},
        // Computations beyond NUMVALUES x 20 characters are cut.
        {u"crosstab(numvalues=1 computations=\"0123456789012345678\" \"x\")", true,
         [](const GenStyle& s) { EXPECT_EQ(s.crosstabComputations.size(), 1u); }},
        {u"crosstab(computations=\"a\")", true, [](const GenStyle& s) { EXPECT_TRUE(s.crosstabComputations.empty()); }},
        // A list keyword without a string clears the list.
        {u"crosstab(columns=\"a\" columns= rows=\"b\")", true, [](const GenStyle& s) {
             EXPECT_FALSE(s.crosstabColumns);
             // The cleared keyword does not end the clause: the parser takes the next word as a
             // new keyword.
             EXPECT_EQ(text16::ToUtf8(*s.crosstabRows), "b");
         }},
        {u"htmltable(border=1 cellpadding=4 generatecss=yes nowrap=yes)", true, [](const GenStyle& s) {
             EXPECT_EQ(s.htmlBorder, 1);
             EXPECT_EQ(s.htmlCellPadding, 4);
             EXPECT_TRUE(s.htmlGenerateCss);
         }},
        {u"title(\"Sales ~\"2024~\"\")", true, [](const GenStyle& s) {
             // Inside a quoted value ~" stands for a quote mark and does not end the string.
             EXPECT_EQ(text16::ToUtf8(*s.title), "Sales \"2024\"");
         }},
        {u"title()", false, nullptr},
        {u"group(2 sideways)", false, nullptr},
        {u"style type=grid", false, nullptr},
        {u"style(type=grid", false, nullptr},
        {u"style(type grid)", false, nullptr},
        {u"nosuch(x=1)", false, nullptr},
        {u"style(report=maybe)", false, nullptr},
        {u"htmltable(border=99999999999)", false, nullptr},
    };
    for (const Case& c : cases) {
        StyleParse p(c.style);
        // A string cannot be built from a null pointer, so the row without a style gets a label of
        // its own.
        std::string label = c.style != nullptr ? text16::ToUtf8(c.style) : "(null)";
        EXPECT_EQ(p.ok, c.ok) << label;
        if (!c.ok) {
            // The message quotes the whole style string, not just the clause that failed.
            EXPECT_EQ(text16::ToUtf8(p.ctx.error), "Style string '" + label + "' is not valid.") << label;
        } else {
            EXPECT_TRUE(p.ctx.error.empty()) << label;
            // The checks are lambdas in the table, so a failure inside one would not say which
            // style string it was parsing without this trace.
            SCOPED_TRACE(label);
            c.check(p.ctx.style);
        }
    }
}

// The options read before a failure stay (the select entry goes on with
// them), and the geometry is not completed.
TEST(GenStyle, FailureKeepsWhatWasRead) {
    // The unknown keyword colour stops the parse inside the first clause, after its face was read;
    // the style clause behind it is never reached.
    StyleParse p(u"column(font.face=\"Courier New\" colour=1) style(type=grid)");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(Face(p.ctx.style.columnFont), "Courier New");
    EXPECT_EQ(p.ctx.style.processing, 0);
    // Zero, where a completed parse without a given margin has 110: the step that fills in the
    // geometry was not reached.
    EXPECT_EQ(p.ctx.style.printMarginLeft, 0);
}

// Every keyword of every clause is found (the tables are searched by
// halves, so an entry out of order would be missed).
TEST(GenStyle, EveryKeywordIsKnown) {
    // These strings test acceptance alone, not the values stored. A keyword may repeat within a
    // clause, so one style clause can go through the presentation types.
    const char16_t* accepted[] = {
        u"style(type=tabular type=grid type=spreadsheet type=query type=form type=label type=graph type=crosstab "
        u"type=group type=tree type=gridtree type=nested type=ole report=no table_qualify_names=no "
        u"horizontal_spread=1 vertical_spread=1 vertical_size=1 left_margin=1 header_top_margin=1 "
        u"header_bottom_margin=1 detail_top_margin=1 detail_bottom_margin=1 headers=1)",
        u"lorvantine(color=1 processing=1 rows_per_detail=1 units=1 label.name=\"x\" label.width=1 label.height=1 "
        u"label.columns=1 label.columns.spacing=1 label.rows=1 label.rows.spacing=1 label.topdown=yes "
        u"label.shape=oval label.sheet=yes label.ellipse_height=1 label.ellipse_width=1 message.title=\"t\" "
        u"print.margin.left=1 print.margin.right=1 print.margin.top=1 print.margin.bottom=1 "
        u"print.preview.buttons=yes richtext.headerfooter=yes richtext.backcolor=1 richtext.initialfile=\"f\" "
        u"richtext.inputfieldbackcolor=1 richtext.inputfieldsvisible=yes richtext.inputfieldnamesvisible=yes "
        u"richtext.wordwrap=yes richtext.popmenu=yes richtext.pictureframe=yes richtext.readonly=yes "
        u"richtext.displayonly=yes richtext.returnsvisible=yes richtext.rulerbar=yes richtext.spacesvisible=yes "
        u"richtext.tabbar=yes richtext.tabsvisible=yes richtext.controlcharsvisible=yes richtext.toolbar=yes "
        u"richtext.statusbar=yes row.resize=1 timer_interval=1 crosstab.dynamic=yes)",
        u"column(border=1 background.color=1 background.mode=1 color=1 edit.autoselect=true edit.autohscroll=false "
        u"edit.autovscroll=yes edit.focusrectangle=no font.height=1 font.width=1 font.weight=1 font.italic=1 "
        u"font.underline=1 font.strikethrough=1 font.charset=1 font.pitch=1 font.family=1 font.face=\"f\")",
        u"text(color=1 alignment=1 background.color=1 background.mode=1 border=1 font.face=\"f\")",
        u"crosstab(columns=\"a\" crosstabonly=no rows=\"b\" values=\"c\" numrows=1 numvalues=1 numcolumns=1 "
        u"computations=\"d\" sourcenames=\"e\")",
        u"htmltable(border=1 cellpadding=1 cellspacing=1 generatecss=no nowrap=no)",
        u"group(1 newpage resetpagecount)",
        u"title(\"t\")",
    };
    for (const char16_t* style : accepted) {
        StyleParse p(style);
        // One unknown keyword refuses its whole string, so a failure here names the string and not
        // the keyword.
        EXPECT_TRUE(p.ok) << text16::ToUtf8(style);
    }
}

// The prescan looks at the raw text before any parsing and needs a digit directly after "units=".
// Otherwise it returns nullopt rather than 0, since 0 is itself a valid unit system.
TEST(GenStyle, UnitsPrescan) {
    EXPECT_EQ(PrescanStyleUnits(u"lorvantine(units=3)"), 3);
    EXPECT_EQ(PrescanStyleUnits(u"lorvantine(units= 3)"), std::nullopt);
    EXPECT_EQ(PrescanStyleUnits(u"units="), std::nullopt);
    EXPECT_EQ(PrescanStyleUnits(u"style(type=grid)"), std::nullopt);
}

}  // namespace
