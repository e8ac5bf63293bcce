// The written report compiles to the same report: compile -> write ->
// compile -> write is a fixed point, and the second compile answers every
// Describe request as the first did.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "definition/definition_image.h"
#include "definition/describe_every.h"
#include "definition/group.h"
#include "expression/attr_expr.h"
#include "expression/expr_node.h"
#include "host/source_text.h"
#include "syntax_fixture.h"

namespace {

// Columns with names that do not read back as themselves in an expression,
// mixed-case names, a date and a datetime.
const char* const kTable =
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=\"a-b\" dbname=\"t.ab\")\n"
    " column=(type=char(10) name=\"C x\" dbname=\"t.cx\")\n"
    " column=(type=date name=\"Hired\" dbname=\"t.hired\")\n"
    " column=(type=datetime name=Stamp dbname=\"t.stamp\")\n"
    " column=(type=number name=\"MixedCase\" dbname=\"t.m\")\n"
    " retrieve=\"SELECT id, ab, cx, hired, stamp, m FROM t\")\n";

const char* const kBands = "header(height=20)\ndetail(height=20)\n";

std::string Report(const std::string& lorvantine, const std::string& rest = "") {
    return "release 10;\nlorvantine(" + lorvantine + ")\n" + kBands + kTable + rest;
}

// Every setting of the report element away from its default.
const char* const kEverySetting =
    "units=2 timer_interval=250 color=255 processing=0 pointer=\"Cross!\" message.title=\"Staff ~\"list~\"\" "
    "font.bias=2 ole.client.class=\"Cls\" ole.client.name=\"Name\" print.printername=\"lp\" "
    "print.documentname=\"Doc\" print.filename=\"out.ps\" print.page.range=\"1-3\" print.orientation=2 "
    "print.margin.left=10 print.margin.right=20 print.margin.top=30 print.margin.bottom=40 "
    "print.paper.size=9 print.paper.source=2 print.color=2 print.copies=3 print.duplex=2 print.quality=3 "
    "print.scale=80 print.page.rangeinclude=1 print.custompage.width=8500 print.custompage.length=11000 "
    "print.collate=no print.preview=yes print.canusedefaultprinter=yes print.prompt=yes print.buttons=yes "
    "print.preview.buttons=yes print.preview.outline=no print.cliptext=yes print.overrideprintjob=yes "
    "htmllx=yes print.columns=2 print.columns.width=3000 grid.lines=2 grid.columnmove=no grid.color=128 "
    "nouserprompt=yes hidegrayline=yes selected.mouse=yes row.resize=1 rows_per_detail=2 "
    "label.name=\"Avery\" label.width=100 label.height=50 label.rows=3 label.rows.spacing=4 label.columns=2 "
    "label.columns.spacing=5 label.topdown=yes label.sheet=yes label.shape=rectangle label.ellipse_height=6 "
    "label.ellipse_width=7";

const char* const kRichText =
    "units=2 processing=7 richtext.initialfile=\"letter.rtf\" richtext.backcolor=255 "
    "richtext.inputfieldbackcolor=65280 richtext.headerfooter=no richtext.popmenu=no richtext.wordwrap=no "
    "richtext.inputfieldnamesvisible=yes richtext.inputfieldsvisible=yes richtext.pictureframe=yes "
    "richtext.tabsvisible=yes richtext.returnsvisible=yes richtext.spacesvisible=yes richtext.tabbar=yes "
    "richtext.rulerbar=yes richtext.toolbar=yes richtext.readonly=yes";

const char* const kRichTextFields =
    "column(id=2 width=\"300\" multiline=yes)\n"
    "column(name=hired_on id=4 format=\"yyyy-mm-dd\" lineremove=yes)\n"
    "compute(name=total expression=\"id * 2\" width.autosize=yes lineremove=yes)\n"
    "compute(name=since expression=\"relativedate(hired, 1)\" multiline=yes)\n";

const char* const kGroupsAndObjects =
    "group(level=1 header.height=10 trailer.height=12 by=(2, 3))\n"
    "group(level=2 header.height=8 trailer.height=8 by=(4, \"id + 1\", 6) newpage=yes)\n"
    "column(band=detail id=4 x=\"1\" y=\"1\" height=\"10\" width=\"50\")\n"
    "column(band=detail id=6 x=\"60\" y=\"1\" height=\"10\" width=\"50\")\n"
    "column(band=header.1 id=2 x=\"1\" y=\"1\" height=\"10\" width=\"50\")\n"
    "compute(band=detail x=\"1\" y=\"12\" height=\"10\" width=\"50\" expression=\"hired\" name=c_date)\n"
    "compute(band=detail x=\"1\" y=\"12\" height=\"10\" width=\"50\" expression=\"date('2020-01-02')\" name=c_lit)\n"
    "compute(band=detail x=\"1\" y=\"12\" height=\"10\" width=\"50\" expression=\"if(id > 0, hired, date(stamp))\")\n"
    "compute(band=detail x=\"1\" y=\"12\" height=\"10\" width=\"50\" expression=\"stamp\" name=c_stamp)\n"
    "text(band=detail x=\"1\" y=\"30\" height=\"10\" width=\"50\" text=\"Hi\" name=t1)\n";

enum class Encoding { Utf8, Utf16Le, Utf16Be };

std::string Encode(const std::string& utf8, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        return utf8;
    }
    std::u16string wide = text16::FromUtf8(utf8);
    std::string bytes = encoding == Encoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : wide) {
        char hi = char(c >> 8);
        char lo = char(c & 0xFF);
        bytes += encoding == Encoding::Utf16Le ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
}

// The columns of the groups' plain column references (0 for an
// expression), group by group.
std::vector<int> ByColumns(const LXInstance* instance) {
    std::vector<int> columns;
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        for (uint16_t i = 0; i < g->byCount; ++i) {
            const ExprNode* tree = g->by[i] != nullptr ? g->by[i]->tree : nullptr;
            bool ref = tree != nullptr && tree->opcode >= opColumnNumber && tree->opcode <= opColumnDateTime;
            columns.push_back(ref ? static_cast<const ExprColumnRef*>(tree)->column : 0);
        }
        columns.push_back(-1);
    }
    return columns;
}

struct RoundTripCase {
    const char* name;
    std::string source;
    Encoding encoding;
    // A setting read back from the first compile: request and answer.
    std::vector<std::pair<const char16_t*, const char*>> answers;
    std::vector<int> byColumns;
    // Texts the written source holds.
    std::vector<const char*> written = {};
};

std::vector<RoundTripCase> Cases() {
    return {
        {"every report setting", Report(kEverySetting), Encoding::Utf8,
         {{u"message.title", "Staff \"list\""}, {u"print.copies", "3"}, {u"print.collate", "no"},
          {u"label.shape", "rectangle"}, {u"ole.client.name", "Name"}, {u"hidegrayline", "yes"}},
         {}},
        {"label style", Report("processing=2 label.name=\"L\" label.width=10 label.shape=oval label.topdown=yes "
                               "rows_per_detail=3"),
         Encoding::Utf8, {{u"label.shape", "oval"}, {u"rows_per_detail", "3"}}, {}},
        {"label style without a label name", Report("processing=2"), Encoding::Utf8, {{u"label.name", "?"}}, {}},
        {"grid style", Report("processing=1 grid.lines=3 grid.columnmove=no grid.color=0 row.resize=2"),
         Encoding::Utf8, {{u"grid.columnmove", "no"}, {u"row.resize", "2"}}, {}},
        {"rich text with fields", Report(kRichText, "detail(text=\"Dear ~\"x~\"\")\nheader(text=\"H\")\n"
                                                    "summary(height=10 color=\"255\")\n") +
                                      kRichTextFields,
         Encoding::Utf8, {{u"richtext.toolbar", "yes"}, {u"richtext.headerfooter", "no"}, {u"summary.height", "10"}},
         {}, {"column(name=hired_on id=4 ", "compute(name=since lineremove=no multiline=yes",
              " detail(height=20 text=\"Dear ~\"x~\"\")", "summary(height=10 color=\"255\" )"}},
        // Objects other than input fields stay in their bands in the
        // rich-text style and are written back with them; an input field
        // keeps its field form, whatever else the source gave it (the style
        // places and draws its fields in the rich text).
        {"rich text with a text in a band",
         Report(kRichText, "detail(text=\"D\")\nheader(text=\"H\")\n") + kRichTextFields +
             "compute(band=header name=c_badge expression=\"'#'\" x=\"420\" y=\"10\" height=\"18\" "
             "width=\"120\" font.face=\"Arial\" color=\"255\")\n" +
             "text(band=header name=t_title text=\"Title\" x=\"12\" y=\"6\" height=\"24\" width=\"30\")\n"
             "line(band=detail x1=\"1\" y1=\"2\" x2=\"30\" y2=\"2\" name=l1)\n",
         Encoding::Utf8, {}, {},
         {"text(name=t_title band=header ", "line(name=l1 band=detail ",
          "compute(name=c_badge lineremove=no multiline=no width.autosize=no width=\"120\" format=\"[general]\" "
          "expression=\"'#'\" )"}},
        {"groups, unnamed columns, date computes", Report("units=1", kGroupsAndObjects), Encoding::Utf8, {},
         {2, 3, -1, 4, 0, 6, -1},
         {"by=(\"#2\" \"#3\"", "column(name=hired band=detail", "column(name=mixedcase band=detail"}},
        {"dynamic crosstab", Report("processing=4 crosstab.dynamic=yes"), Encoding::Utf8, {}, {},
         {" crosstab.dynamic=yes"}},
        {"UTF-16LE source", Report(kEverySetting, kGroupsAndObjects), Encoding::Utf16Le,
         {{u"print.scale", "80"}}, {2, 3, -1, 4, 0, 6, -1}},
        {"UTF-16BE source", Report("units=1", kGroupsAndObjects), Encoding::Utf16Be, {}, {2, 3, -1, 4, 0, 6, -1}},
        // 16-bit settings past their range are held to it, so that the
        // written value reads back (it used to turn negative).
        {"print.scale past 32767", Report("print.scale=40000"), Encoding::Utf8, {{u"print.scale", "32767"}}, {}},
        {"row.resize past 32767", Report("row.resize=70000"), Encoding::Utf8, {{u"row.resize", "32767"}}, {}},
        {"print.columns past 32767", Report("print.columns=40000 print.columns.width=10"), Encoding::Utf8,
         {{u"print.columns", "32767"}}, {}},
        {"font.bias below -32768", Report("font.bias=-70000"), Encoding::Utf8, {{u"font.bias", "-32768"}}, {}},
        {"print.copies past 32767", Report("print.copies=99999"), Encoding::Utf8, {{u"print.copies", "32767"}}, {}},
    };
}

TEST(RoundTrip, WrittenReportCompilesToTheSameReport) {
    for (const RoundTripCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SourceText decoded = DecodeSourceBytes(Encode(c.source, c.encoding));
        ASSERT_EQ(decoded.nulLine, 0);
        Compiled first(decoded.text);
        ASSERT_TRUE(first.ok()) << first.Error();
        std::u16string once = first.Syntax();
        Compiled second(once);
        ASSERT_TRUE(second.ok()) << second.Error() << "\n" << text16::ToUtf8(once);
        EXPECT_EQ(text16::ToUtf8(second.Syntax()), text16::ToUtf8(once));

        auto before = DescribeEveryAttribute(first.instance);
        auto after = DescribeEveryAttribute(second.instance);
        ASSERT_GT(before.size(), 100u);
        std::u16string differs = FirstDifferentAnswer(before, after);
        EXPECT_EQ(text16::ToUtf8(differs), "") << text16::ToUtf8(once);
        for (const auto& [request, answer] : c.answers) {
            EXPECT_EQ(first.Describe(request), answer) << text16::ToUtf8(request);
        }
        for (const char* text : c.written) {
            EXPECT_NE(text16::ToUtf8(once).find(text), std::string::npos) << text << "\n" << text16::ToUtf8(once);
        }
        EXPECT_EQ(ByColumns(second.instance), ByColumns(first.instance));
        if (!c.byColumns.empty()) {
            EXPECT_EQ(ByColumns(first.instance), c.byColumns);
        }
    }
}

// The definition image of each report loads, in either byte order, to a
// report that writes the same source and answers every Describe request
// as the compiled one.
TEST(RoundTrip, DefinitionImageLoadsToTheSameReport) {
    for (const RoundTripCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Compiled first(DecodeSourceBytes(Encode(c.source, c.encoding)).text);
        ASSERT_TRUE(first.ok()) << first.Error();
        auto before = DescribeEveryAttribute(first.instance);
        for (bool big : {false, true}) {
            std::string why;
            std::vector<uint8_t> image = WriteDefinitionImage(first.instance, big, &why);
            ASSERT_FALSE(image.empty()) << why;
            LXInstance* loaded = ReadDefinitionImage(image.data(), image.size(), nullptr, &why);
            ASSERT_NE(loaded, nullptr) << why;
            EXPECT_EQ(text16::ToUtf8(WriteReportSyntax(loaded)), text16::ToUtf8(first.Syntax()));
            EXPECT_EQ(text16::ToUtf8(FirstDifferentAnswer(before, DescribeEveryAttribute(loaded))), "");
            lxDestroyInstance(loaded);
        }
    }
}

// Every setting of the report element that the reader takes is away from
// its default in the source above: each answers otherwise than in a report
// that sets nothing, so the round trip above covers them all.
TEST(RoundTrip, EverySettingSourceSetsEverySetting) {
    Compiled all(text16::FromUtf8(Report(kEverySetting)));
    Compiled none(text16::FromUtf8(Report("")));
    ASSERT_TRUE(all.ok()) << all.Error();
    ASSERT_TRUE(none.ok()) << none.Error();
    std::string settings = kEverySetting;
    size_t at = 0;
    int compared = 0;
    while ((at = settings.find('=', at)) != std::string::npos) {
        size_t start = settings.rfind(' ', at);
        start = start == std::string::npos ? 0 : start + 1;
        std::u16string name = text16::FromUtf8(settings.substr(start, at - start));
        ++at;
        if (name == u"processing" || name == u"selected.mouse") {
            continue;  // the default itself; selected.mouse follows the style
        }
        if (name == u"print.printername" || name == u"grid.color") {
            // Describe answers the printer in use, and not the grid colour:
            // the written text carries them.
            std::string written = text16::ToUtf8(all.Syntax());
            EXPECT_NE(written.find(text16::ToUtf8(name) + "="), std::string::npos) << text16::ToUtf8(name);
            continue;
        }
        EXPECT_NE(all.Describe(name.c_str()), none.Describe(name.c_str())) << text16::ToUtf8(name);
        ++compared;
    }
    EXPECT_GT(compared, 55);
}

}  // namespace

// Bytes that are not UTF-8 are found where they stand, never replaced in
// silence; the characters UTF-8 does carry (the replacement character too)
// are not taken for them.
TEST(SourceBytes, TheFirstByteThatIsNotUtf8IsFoundWithItsPlace) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t line, column;
        unsigned char byte;
    };
    const Case cases[] = {
        {"Latin-1 letter", "a\nt=\"caf\xe9\"", 2, 7, 0xE9},
        {"after a byte-order mark and CR LF", "\xef\xbb\xbfx\r\n\xff", 2, 1, 0xFF},
        {"overlong slash", "ab\xc0\xaf", 1, 3, 0xC0},
        {"surrogate", "\xed\xa0\x80", 1, 1, 0xED},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 1, 1, 0xF4},
        {"cut short at the end", "\xe2\x82", 1, 1, 0xE2},
        {"a four-byte letter first", "\xf0\x9f\x98\x80\x80", 1, 2, 0x80},
        {"all UTF-8, replacement character too", "\xef\xbf\xbd \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceText decoded = DecodeSourceBytes(c.bytes);
        EXPECT_EQ(decoded.badLine, c.line);
        EXPECT_EQ(decoded.badColumn, c.column);
        EXPECT_EQ(decoded.badByte, c.byte);
    }
}
