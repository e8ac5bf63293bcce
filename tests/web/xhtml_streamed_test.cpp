// An XML page made while its finished bands are let go (nobody looks at the
// page document afterwards) has the same page, style sheet and data as one
// walked whole at the end; the server's transformation of it, made a run of
// details at a time (the details written without libxslt where their
// templates allow it), is the text of one transformation of the whole data.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "web/html_generate.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_renderer.h"
#include "web/xslt_data_read.h"
#include "web/xslt_page.h"
#include "xml/xml_test_support.h"
#include "temp_folder.h"

namespace {

// Edit fields, a drop-down list, radio buttons and a check box, over seven rows. Row 2 carries
// \"X\" and \"9\", which are in neither value list, so a cell whose value has no entry is covered
// too. When editing the data, keep a character that is not a hexadecimal digit after an escape
// such as \xA9, or the compiler takes it into the escape.
const char kEdits[] =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=30)\nsummary(height=20)\n"
    "footer(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\" update=yes)"
    " column=(type=char(1) name=kind dbname=\"t.kind\" update=yes values=\"Small\tS/Large\tL/\")"
    " column=(type=char(1) name=size dbname=\"t.size\" update=yes values=\"One\t1/Two\t2/Three\t3/\")"
    " column=(type=char(1) name=flag dbname=\"t.flag\" update=yes) update=\"t\")\n"
    "text(band=header text=\"Id & <co>\" x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=t_id)\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id tabsequence=10 edit.limit=5)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name tabsequence=0 edit.limit=20)\n"
    "column(band=detail id=3 x=\"110\" y=\"1\" height=\"10\" width=\"40\" name=kind tabsequence=20"
    " ddlb.allowedit=no ddlb.limit=0)\n"
    "column(band=detail id=4 x=\"160\" y=\"1\" height=\"10\" width=\"90\" name=size tabsequence=30"
    " radiobuttons.columns=2)\n"
    "column(band=detail id=5 x=\"260\" y=\"1\" height=\"10\" width=\"20\" name=flag tabsequence=40"
    " checkbox.text=\"On && off\" checkbox.on=\"Y\" checkbox.off=\"N\")\n"
    "compute(band=summary name=c_n expression=\"count(id for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n"
    "text(band=footer text=\"end\" x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=t_end)\n"
    "data(1, \"Ann\", \"L\", \"3\", \"Y\", 2, \"Bob & 'Co'\", \"X\", \"9\", \"N\", 3, \"C\xC3\xA9line\", \"S\", \"1\", \"Y\","
    " 4, \"<b>D</b>\", \"L\", \"2\", \"N\", 5, \"Eve\", \"S\", \"3\", \"Y\", 6, \"F\", \"L\", \"1\", \"N\","
    " 7, \"G\", \"S\", \"2\", \"Y\")\n";

// The rows come unsorted on purpose of the sort clause: dept a, b, a, c, b, a, c. Sorting gathers
// them into three groups, whose trailers sum n to 10 (1 + 3 + 6), 7 (2 + 5) and 11 (4 + 7).
const char kGroups[] =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=16)\ndetail(height=16)\n"
    "table(column=(type=char(10) name=dept dbname=\"t.dept\") column=(type=long name=n dbname=\"t.n\")"
    " sort=\"dept A\")\n"
    "group(level=1 header.height=14 trailer.height=14 by=(\"dept\"))\n"
    "column(band=header.1 id=1 x=\"1\" y=\"1\" height=\"12\" width=\"60\" name=g_dept)\n"
    "column(band=detail id=2 x=\"1\" y=\"1\" height=\"12\" width=\"40\" name=n)\n"
    "compute(band=trailer.1 name=g_sum expression=\"sum(n for group 1)\" x=\"1\" y=\"1\" height=\"12\" width=\"40\")\n"
    "data(\"a\", 1, \"b\", 2, \"a\", 3, \"c\", 4, \"b\", 5, \"a\", 6, \"c\", 7)\n";

// Five rows, a number the test of the pieces counts on: a row added here changes the pieces it
// expects.
const char kGrid[] =
    "release 10;\nlorvantine(units=1 processing=1)\nheader(height=20)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes)"
    " column=(type=char(20) name=name dbname=\"t.name\") column=(type=number name=price dbname=\"t.price\"))\n"
    "text(band=header text=\"Id\" x=\"2\" y=\"2\" height=\"14\" width=\"40\" name=id_t)\n"
    "text(band=header text=\"Name\" x=\"50\" y=\"2\" height=\"14\" width=\"80\" name=name_t)\n"
    "column(band=detail id=1 x=\"2\" y=\"2\" height=\"14\" width=\"40\" name=id)\n"
    "column(band=detail id=2 x=\"50\" y=\"2\" height=\"14\" width=\"80\" name=name)\n"
    "column(band=detail id=3 x=\"140\" y=\"2\" height=\"14\" width=\"60\" name=price)\n"
    "data(1, \"Ann\", 2.5, 2, \"Bob\", 3, 3, \"Cy\", 4, 4, \"Di\", 5.25, 5, \"Ed\", 6)\n";

// Five rows at two to a detail leave the third detail with its second place unfilled, so an
// incomplete detail is compared as well as full ones.
const char kTwoAcross[] =
    "release 10;\nlorvantine(units=1 processing=0 rows_per_detail=2)\ndetail(height=40)\n"
    "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
    "column(band=detail id=2 x=\"1\" y=\"1\" height=\"16\" width=\"80\" name=first row_in_detail=1)\n"
    "column(band=detail id=2 x=\"1\" y=\"20\" height=\"16\" width=\"80\" name=second row_in_detail=2)\n"
    "data(1, \"Ann\", 2, \"Bob\", 3, \"Cid\", 4, \"Dee\", 5, \"Eve\")\n";

// Five labels in two columns leave the last line with a single label. The computed field gives 10
// to 50, so each label also has a value that is not in the data.
const char kLabels[] =
    "release 10;\nlorvantine(units=1 processing=2 label.width=100 label.height=50 label.rows=1"
    " label.rows.spacing=0 label.columns=2 label.columns.spacing=10 label.shape=rectangle)\n"
    "detail(height=50)\n"
    "table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=n dbname=\"t.n\"))\n"
    "column(band=detail id=1 x=\"2\" y=\"2\" width=\"80\" height=\"16\" name=a)\n"
    "compute(band=detail name=c expression=\"n * 10\" x=\"2\" y=\"20\" width=\"40\" height=\"16\")\n"
    "data(\"r1\", 1, \"r2\", 2, \"r3\", 3, \"r4\", 4, \"r5\", 5)\n";

// Plain text cells whose values need escaping in text and, in an edit
// field, in an attribute; a check box (attributes set by tests on the
// value); several rows.
const char kMarkup[] =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\nsummary(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")"
    " column=(type=char(40) name=name dbname=\"t.name\") column=(type=char(1) name=flag dbname=\"t.flag\"))\n"
    "text(band=header text=\"A ~\"q~\" & <b> ~t\" x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=t_a)\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"90\" name=name)\n"
    "column(band=detail id=2 x=\"40\" y=\"12\" height=\"10\" width=\"90\" name=name_edit tabsequence=20"
    " edit.limit=40)\n"
    "column(band=detail id=3 x=\"140\" y=\"1\" height=\"10\" width=\"20\" name=flag tabsequence=10"
    " checkbox.text=\"On\" checkbox.on=\"Y\" checkbox.off=\"N\")\n"
    "compute(band=summary name=c_n expression=\"count(id for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n"
    "data(1, \"a & b <c> d\", \"Y\", 2, \"~\"quoted~\" 'single'\", \"N\", 3, \"tab~tand~r~nlines\", \"Y\","
    " 4, \"C\xC3\xA9line \xF0\x9F\x98\x80 ]]> &amp;\", \"N\", 5, \"\", \"Y\", 6, \"  spaces  \", \"N\")\n";

// Detail rows the page writer keeps as records beside rows with cells it
// cannot keep so (a link, a box without text): text objects, values beyond
// ASCII, markup characters and empty values, a computed field.
const char kRecords[] =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\nsummary(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(40) name=name dbname=\"t.name\")"
    " column=(type=char(20) name=note dbname=\"t.note\"))\n"
    "text(band=header text=\"Id\" x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=t_id)\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"90\" name=name)\n"
    "column(band=detail id=3 x=\"140\" y=\"1\" height=\"10\" width=\"60\" name=note)\n"
    "column(band=detail id=1 x=\"210\" y=\"1\" height=\"10\" width=\"30\" name=id_link"
    " html.link=\"show.html\" html.linkargs=\"k='id'\" visible=\"1~tif(id = 5, 1, 0)\")\n"
    "rectangle(band=detail name=box x=\"250\" y=\"1\" height=\"10\" width=\"10\" visible=\"1~tif(id = 2, 1, 0)\")\n"
    "text(band=detail text=\"row & <co>\" x=\"270\" y=\"1\" height=\"10\" width=\"40\" name=t_row)\n"
    "compute(band=detail name=c_len expression=\"len(name)\" x=\"320\" y=\"1\" height=\"10\" width=\"20\")\n"
    "compute(band=summary name=c_n expression=\"count(id for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n"
    "data(1, \"Ann\", \"<b>x</b>\", 2, \"a & b <c> ]]>\", \"n\", 3, \"<i>markup</i>\", \"<b>bold</b>\","
    " 4, \"C\xC3\xA9line \xF0\x9F\x98\x80\", \"\", 5, \"\", \"tab~tand~r~nlines\", 6, \"{brace}\", \"q~\"q~\"\","
    " 7, \"last\", \"z\")\n";

// What one generation left behind: page is the text itself, while xsl and xml are paths of files
// in folder. An empty path means that no such file was found, or that the report could not be
// made, so callers check both before reading.
struct Made {
    std::string page, xsl, xml, folder;
};

// Where two texts first differ, with what follows there in each (short
// enough to read where pages are long).
std::string FirstDifference(const std::string& a, const std::string& b) {
    // Counts bytes, not characters. When one text is the beginning of the other, the loop stops at
    // the end of the shorter one, and that place is reported as the difference; only two equal
    // texts give the empty answer that callers compare with.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    if (at == a.size() && at == b.size()) return "";
    // Up to 80 bytes of common text come before the difference. For a difference at 100 the
    // excerpt runs from 20 and holds at most 240 bytes. from never passes the end of either text,
    // as at does not, so substr cannot throw.
    const size_t from = at > 80 ? at - 80 : 0;
    return "at " + std::to_string(at) + ":\n" + a.substr(from, 240) + "\n---\n" + b.substr(from, 240);
}

// The data transformed in runs of each size, the pieces put together,
// against the whole transformation's text.
void ExpectRunsGiveTheWhole(const std::string& xsl, const std::string& xml, const std::string& whole,
                            std::initializer_list<size_t> sizes = {1, 1024}) {
    // A size of 1 makes each detail a run of its own, where anything that depends on a detail's
    // neighbours or position would show. 1024 puts small data in one run, while the 3000 rows of
    // the largest table still need several. 0 is not for this list: the tests use it to get the
    // whole text they compare with.
    for (size_t perPiece : sizes) {
        SCOPED_TRACE(perPiece);
        std::string pieced;
        // A failure here leaves only this function, so the caller goes on with its next case. The
        // trace above names the size that failed.
        ASSERT_TRUE(ApplyXsltFilesTo(xsl, xml, [&](std::string_view piece) {
            pieced.append(piece);
            return true;
        }, perPiece));
        EXPECT_EQ(FirstDifference(pieced, whole), "");
    }
}

// A text with the names numbered by the process (style classes and the
// run's files: "webLX" and a number) numbered by their first appearance, so
// that two runs compare.
std::string Canonical(const std::string& text) {
    // Matches webLX or webLX_rows followed by upper-case hexadecimal digits up to the end of the
    // word. A name with more letters after the digits is left as it is, and would then count as a
    // difference between two runs. Static, so that the pattern is compiled once.
    static const std::regex numbered("webLX(_rows)?[0-9A-F]+\\b");
    std::map<std::string, std::string> names;
    std::string out;
    size_t at = 0;
    for (std::sregex_iterator i(text.begin(), text.end(), numbered), end; i != end; ++i) {
        out += text.substr(at, size_t(i->position()) - at);
        // The whole match is the key, so webLX2BC and webLX_rows2BC get different numbers. The new
        // entry is already counted when size is read, which makes the first name N1: webLX2BC
        // webLX2BD webLX2BC becomes N1 N2 N1. Two texts agree only if they use their names in the
        // same pattern, not merely equally often.
        auto [it, added] = names.emplace(i->str(), "");
        if (added) it->second = "N" + std::to_string(names.size());
        out += it->second;
        at = size_t(i->position() + i->length());
    }
    return out + text.substr(at);
}

// The XML page of a report (a fresh instance each time), with the page
// document kept or let go.
Made MakePage(const char* source, const std::string& folder, bool keepPage) {
    // The function returns a value, so it cannot use the ASSERT macros; it records the failure and
    // returns a Made with empty paths, which the callers' own checks then stop at.
    Made made;
    xml_test::Report r(source);
    EXPECT_NE(r.instance, nullptr);
    if (r.instance == nullptr) return made;
    std::filesystem::create_directories(folder);
    XhtmlRunRequest request;
    request.xmlWeb = 1;
    const std::function<void(LXXHTMLGenArgs&)> prepare = [&](LXXHTMLGenArgs& a) { a.PlaceFilesIn(folder, u"", u""); };
    // Does nothing when called. Passing it at all is what makes the generator keep the page
    // document, since somebody might look at it; a null pointer in its place lets the finished
    // bands go. Both functions are named variables because GenerateXHTML takes their addresses.
    const std::function<void(LXXHTMLAbsPositionRenderer&)> after = [](LXXHTMLAbsPositionRenderer&) {};
    std::u16string text;
    EXPECT_TRUE(GenerateXHTML(r.instance, request, &text, &prepare, keepPage ? &after : nullptr));
    made.page = text16::ToUtf8(text);
    made.folder = folder;
    // The file names carry a number that is not known here, so the files are found by extension.
    // With several of one kind the last one listed would win, which is why each generation needs a
    // folder of its own.
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() == ".xsl") made.xsl = e.path().string();
        if (e.path().extension() == ".xml") made.xml = e.path().string();
    }
    return made;
}

// Each test has its own temporary folder, removed with its contents afterwards. dir is kept as
// UTF-8 because the tests build paths from it for the standard library and the XSLT functions.
class XhtmlStreamed : public ::testing::Test {
protected:
    void SetUp() override { dir = text16::ToUtf8(shTempDirCreate(u"lvstream")); }
    void TearDown() override { RemoveTempFolder(text16::FromUtf8(dir)); }
    std::string dir;
};

TEST_F(XhtmlStreamed, PagesLetGoAsWrittenAreThePagesWalkedWhole) {
    const struct {
        const char* name;
        const char* source;
    } cases[] = {{"edits", kEdits}, {"groups", kGroups}, {"grid", kGrid}, {"two across", kTwoAcross},
                 {"labels", kLabels}, {"markup", kMarkup}, {"records", kRecords}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c is a reference into the array, so its distance from the start is the index of the
        // case. It must stay a reference: a copy would not lie in the array and the subtraction
        // would mean nothing.
        const std::string base = dir + "/" + std::to_string(&c - cases);
        // Both pages are made in the same process, so the second gets other numbers in its names
        // than the first. The comparison below therefore goes through Canonical and not over the
        // raw texts.
        const Made whole = MakePage(c.source, base + "/whole", true);
        const Made streamed = MakePage(c.source, base + "/streamed", false);
        ASSERT_FALSE(whole.xsl.empty() || whole.xml.empty());
        ASSERT_FALSE(streamed.xsl.empty() || streamed.xml.empty());
        // The style sheet's names go on through the data and the page.
        const std::string one = Canonical(xml_test::ReadFile(whole.xsl) + xml_test::ReadFile(whole.xml) + whole.page);
        // The three texts are joined in the same order as for the whole page and renamed in one
        // go. A class that is N1 in the style sheet then has to be N1 in the page too; renaming
        // each text by itself would miss a page that refers to the wrong class.
        const std::string two =
            Canonical(xml_test::ReadFile(streamed.xsl) + xml_test::ReadFile(streamed.xml) + streamed.page);
        EXPECT_EQ(FirstDifference(two, one), "");
        // Two results that both lack their rows would be equal as well, so this makes sure there
        // were details to compare.
        EXPECT_NE(xml_test::ReadFile(streamed.xml).find("<detail"), std::string::npos);

        // The server's transformation: whole, and in runs of one, two and
        // many details.
        std::string once;
        // A run size of 0 asks for one transformation of the whole data. Its text is the measure
        // for the runs below, so it is first checked to hold some markup.
        ASSERT_TRUE(ApplyXsltFilesTo(streamed.xsl, streamed.xml, [&](std::string_view piece) {
            once.append(piece);
            return true;
        }, 0));
        EXPECT_NE(once.find("<div"), std::string::npos) << once;
        ExpectRunsGiveTheWhole(streamed.xsl, streamed.xml, once, {1, 2, 1024});
    }
}

// The plain page goes in runs (one piece a detail and the page around
// them); a sink that stops ends the transformation with a failure.
TEST_F(XhtmlStreamed, DetailsAreTransformedInRunsAndASinkMayStopThem) {
    const Made made = MakePage(kGrid, dir + "/grid", false);
    ASSERT_FALSE(made.xsl.empty() || made.xml.empty());
    int pieces = 0;
    ASSERT_TRUE(ApplyXsltFilesTo(made.xsl, made.xml, [&](std::string_view) {
        ++pieces;
        return true;
    }, 1));
    // One piece for each of the five rows, plus the page before the first detail and the page
    // after the last.
    EXPECT_EQ(pieces, 5 + 2);
    int calls = 0;
    // The sink agrees to pieces 1 and 2 and refuses the third. The count staying at 3 shows that
    // it is not called again once it has refused.
    EXPECT_FALSE(ApplyXsltFilesTo(made.xsl, made.xml, [&](std::string_view) { return ++calls < 3; }, 1));
    EXPECT_EQ(calls, 3);
    // Starts with text so that the check shows that a failed call empties the result instead of
    // leaving the old content in it.
    std::string out = "old";
    EXPECT_FALSE(ApplyXsltFiles(made.xsl, made.xml + ".missing", &out));
    EXPECT_EQ(out, "");
}

}  // namespace

namespace {

// A sheet of a page's shape where two rules match the same cell: the
// details that need one of them go through libxslt (which one applies is its
// choice), the others without it; the text is the whole transformation's.
TEST_F(XhtmlStreamed, DetailsNeedingATwiceMatchedRuleAreLibxsltsText) {
    const std::string xsl = dir + "/twice.xsl", xml = dir + "/twice.xml";
    // The detail rule takes pagerow from position(), so a detail transformed alone must still know
    // its place in the whole: row 2 has to get class d_2, where counting from its own run of one
    // would give d_0. The two rules for a stand apart, with the one for c between them, and each
    // writes its own word, so the text tells which was applied.
    xml_test::WriteFile(
        xsl,
        "<?xml version=\"1.0\"?>\n<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">"
        "<xsl:template match=\"r\"><div id=\"page\"><xsl:apply-templates select=\"*[not(self::detail)]\"/>"
        "<xsl:apply-templates select=\"detail\"><xsl:sort select=\"@row\" data-type=\"number\"/>"
        "</xsl:apply-templates></div></xsl:template>"
        "<xsl:template match=\"head\"><p class=\"head\"><xsl:apply-templates/></p></xsl:template>"
        "<xsl:template match=\"detail\"><xsl:variable name=\"pagerow\" select=\"position()-1\"/>"
        "<div class=\"d_{$pagerow}\" id=\"d_{@row}\"><xsl:apply-templates><xsl:with-param name=\"pagerow\""
        " select=\"$pagerow\"/></xsl:apply-templates></div></xsl:template>"
        "<xsl:template match=\"a\"><b>first <xsl:value-of select=\"text()\"/></b></xsl:template>"
        "<xsl:template match=\"c\"><xsl:param name=\"pagerow\"/><span id=\"c_{$pagerow}\">"
        "<xsl:value-of select=\"text()\"/></span></xsl:template>"
        "<xsl:template match=\"a\"><i>second <xsl:value-of select=\"text()\"/></i></xsl:template>"
        "</xsl:stylesheet>\n");
    // Only row 1 has an a cell among the details; rows 0 and 2 can do without the doubled rule.
    // The head has an a as well, so the rule is also needed in the page around the details.
    xml_test::WriteFile(xml,
                        "<?xml version=\"1.0\"?>\n<r><head><a>h</a></head><detail row=\"0\"><c>one &amp; two</c>"
                        "</detail><detail row=\"1\"><a>x</a><c>y</c></detail><detail row=\"2\"><c>z</c></detail></r>\n");
    std::string once;
    ASSERT_TRUE(ApplyXsltFilesTo(xsl, xml, [&](std::string_view piece) {
        once.append(piece);
        return true;
    }, 0));
    // libxslt takes the last of two equal rules, and this pins it down: were the first one applied
    // in both the whole and the runs, the comparison below would not notice.
    EXPECT_NE(once.find("second x"), std::string::npos) << once;
    ExpectRunsGiveTheWhole(xsl, xml, once);
}

}  // namespace

namespace {

// A sheet of a page's shape whose details read attributes of the detail and
// of the cells, the cells' text and a cell's whole value; a check box whose
// "checked" may be empty (the XHTML writer then writes its name as its
// value); a cell whose markup is copied as it is.
const char kCellsSheet[] =
    "<?xml version=\"1.0\"?>\n<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">"
    "<xsl:template match=\"r\"><div id=\"page\"><xsl:apply-templates select=\"*[not(self::detail)]\"/>"
    "<xsl:apply-templates select=\"detail\"><xsl:sort select=\"@row\" data-type=\"number\"/>"
    "</xsl:apply-templates></div></xsl:template>"
    "<xsl:template match=\"head\"><p class=\"head\"><xsl:apply-templates/></p></xsl:template>"
    "<xsl:template match=\"detail\"><xsl:variable name=\"pagerow\" select=\"position()-1\"/>"
    "<div class=\"d_{$pagerow}\" id=\"d_{@row}\" title=\"{@t}\"><xsl:apply-templates><xsl:with-param"
    " name=\"pagerow\" select=\"$pagerow\"/></xsl:apply-templates></div></xsl:template>"
    "<xsl:template match=\"c\"><xsl:param name=\"pagerow\"/><span id=\"c_{$pagerow}\""
    " onclick=\"f({../@row+0}, '{@k}')\"><xsl:value-of select=\"text()\"/><input type=\"checkbox\""
    " checked=\"{@k}\"/></span></xsl:template>"
    "<xsl:template match=\"e\"><b><xsl:value-of select=\".\"/></b></xsl:template>"
    "<xsl:template match=\"n\"><div class=\"n\"><xsl:copy-of select=\"node()\"/></div></xsl:template>"
    "</xsl:stylesheet>\n";

// Puts a processing instruction ahead of the root in most of the cases, so the reader has to get
// past it. One inside a row is a different matter and makes the data irregular.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n";

// Data the page data reader reads, and data it leaves to libxml2.
struct DataCase {
    // regular says whether PageDataReader gets through the data by itself, and wellFormed whether
    // libxml2 accepts it. Regular data must be well-formed too, which leaves three kinds: read by
    // both, left to libxml2, and refused by both. wellFormed may be left out of a case and is then
    // true.
    const char* name;
    std::string data;
    bool regular;
    bool wellFormed = true;
};

// Built anew on each call, including the two large texts, so a loop over it should call it once,
// as the tests do.
std::vector<DataCase> DataCases() {
    // 3000 rows of at least 102 bytes each, more than 300,000 in all, so the details cannot all
    // fit into one run of 1024. The e cell holds i % 7 letters, from none to six, so empty cells
    // come back throughout.
    std::string many = std::string(kDecl) + "<r>";
    for (int i = 0; i < 3000; ++i)
        many += "<detail row=\"" + std::to_string(i) + "\" t=\"row " + std::to_string(i) + "\"><c k=\"k\">value " +
                std::to_string(i) + " &amp; more text to make the row longer</c><e>" + std::string(i % 7, 'x') +
                "</e></detail>\n";
    // The head comes after the details here, while the sheet writes whatever is not a detail
    // first. The runs must therefore find it at the end of the data before they write the first
    // row.
    many += "<head>last</head></r>\n";
    // A single cell of 1.5 million letters, with an escape right after them, so that one text is
    // far longer than the rows around it. The second row shows that reading goes on normally
    // behind it. The length stays below the ten million bytes libxml2 allows a text by default.
    std::string large = std::string(kDecl) + "<r><detail row=\"0\" t=\"a\"><c k=\"b\">" +
                        std::string(1500000, 'y') + "&lt;</c></detail><detail row=\"1\" t=\"&#xE9;\"><c k=\"\">z</c>"
                        "</detail></r>";
    // In the escapes case a raw tab or line end in an attribute becomes a space, with \r\n giving
    // just one, while &#9; and &#10; stay a tab and a line feed. In the rows written otherwise the
    // number and its spelling part ways: for row 01 the sheet's id is d_01, but its onclick
    // computes 1. The irregular cases that end in a second false are those libxml2 refuses as
    // well.
    return {
        {"escapes",
         std::string(kDecl) +
             "<r a=\"1\"><head>h &amp; &lt;x&gt;</head>\n<detail row=\"0\" t=\"q&quot;&apos;&lt;&gt;&amp; tab\there"
             "&#9;ref nl\nx&#10;y cr\r\nz lone\rq\"><c k=\"a'b\">1 &amp; 2 &lt; 3 &gt; 0 &#233; &#x1F600; \xC3\xA9"
             " \xF0\x9F\x98\x80 cr\r\nlf\rlone &#13; ]]&gt; tab\t\"q\"</c><e>e1<!--note-->e2</e></detail>\n"
             "<detail row=\"1\" t=\"\"><c k=\"\">  spaced  </c><c k=\"x\"/><e/><e></e>\n <c k=\"y\"><!--c-->after"
             "</c><c k=\"z\">before<!--c-->after</c></detail>\n<detail row=\"2\" t=\"m\"><n>a &lt; b<i class=\"x&quot;\">"
             "i &amp; j</i><br/><span/><!--c--><input checked=\"\" type=\"checkbox\"/><p name=\"q\" id=\"z\">p</p>"
             "<div><b>deep</b>\ttail</div></n><n/></detail></r>\n<!-- after -->\n",
         true},
        {"quotes and spaces", "<?xml version='1.0'?><r ><detail row = '0' t = 'x' ><c k='\"'>a</c ></detail>"
                              "<detail\nrow=\"1\"\tt=\"y\"/></r>", true},
        {"no declaration", "<r><detail row=\"0\" t=\"\"/></r>", true},
        {"missing attribute", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\">x</c></detail>"
                                                    "<detail row=\"1\"><c k=\"b\">y</c></detail><detail row=\"2\""
                                                    " t=\"3\"><c>z</c></detail></r>", true},
        {"copied markup written otherwise", std::string(kDecl) + "<r><detail row=\"0\" t=\"\"><n><i>x</i></n>"
                                                                "</detail><detail row=\"1\" t=\"\"><n><div name=\"d\">y"
                                                                "</div><p lang=\"en\">z</p><script>if (a &lt; b)"
                                                                "</script></n></detail></r>", true},
        {"rows written otherwise", std::string(kDecl) + "<r><detail row=\"-0\" t=\"\"><c k=\"a\">x</c></detail>"
                                                        "<detail row=\"01\" t=\"\"><c k=\"b\">y</c></detail>"
                                                        "<detail row=\"20\" t=\"\"><c k=\"c\">z</c></detail></r>",
         true},
        {"many rows", many, true},
        {"a large row", large, true},
        {"cdata", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\">a<![CDATA[x < y]]>b</c></detail>"
                                       "</r>", false},
        {"document type", std::string(kDecl) + "<!DOCTYPE r>\n<r><detail row=\"0\" t=\"1\"><c k=\"a\">x</c>"
                                               "</detail></r>", false},
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><detail row=\"0\" t=\"\xE9\"><c k=\"a\">"
                    "\xE9</c></detail></r>", false},
        {"instruction in a row", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\"><?pi x?>t</c>"
                                                      "</detail></r>", false},
        {"name beyond ASCII", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\">x</c><b\xC3\xA9>y"
                                                   "</b\xC3\xA9></detail></r>", false},
        {"comment in the root", std::string(kDecl) + "<r><!-- c --><detail row=\"0\" t=\"1\"><c k=\"a\">x</c>"
                                                     "</detail></r>", false},
        {"text in the root", std::string(kDecl) + "<r>text<detail row=\"0\" t=\"1\"/></r>", false},
        {"a character XML does not carry", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\">&#1;"
                                                               "</c></detail></r>", false, false},
        {"an undeclared entity", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\">&nbsp;</c>"
                                                      "</detail></r>", false, false},
        {"a CDATA end in text", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\">x]]>y</c>"
                                                     "</detail></r>", false, false},
        {"not well-formed", std::string(kDecl) + "<r><detail row=\"0\" t=\"1\"><c k=\"a\">x</d></detail></r>",
         false, false},
    };
}

// Level and format are 0, so nothing is indented and the text shows the node's own white space.
// The string is copied out before the buffer is freed, and the node stays with its owner.
std::string Dump(xmlNode* node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

// The text of a node that is in no tree, which then goes.
std::string DumpLoose(xmlNode* node) {
    // Takes the node over. It must not be linked into a tree, or the tree would later free it a
    // second time; the text is taken first because the node is gone afterwards.
    std::string text = Dump(node);
    xmlFreeNode(node);
    return text;
}

// The page data reader gives what libxml2 builds of the same text: the
// root's attributes and every element below it (attribute values with
// their white space and line ends normalised, texts split where comments
// are); data of another form is irregular, never read otherwise.
TEST_F(XhtmlStreamed, DataIsReadAsLibxml2ReadsItOrLeftToIt) {
    for (const DataCase& c : DataCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/data.xml";
        xml_test::WriteFile(path, c.data);
        std::vector<std::string> expected;
        // CDATA sections become plain text and messages are kept quiet, as some cases are meant to
        // fail. For those the result is null, and expected stays empty.
        xmlDocPtr doc = xmlReadMemory(c.data.data(), int(c.data.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc != nullptr) {
            xmlNode* root = xmlDocGetRootElement(doc);
            // The 2 copies the root with its attributes but without its children, which gives the
            // same shape as the reader's Root(): a start without content. It is the first entry,
            // and the elements below the root follow in order.
            expected.push_back(DumpLoose(xmlDocCopyNode(root, doc, 2)));
            // White space between the rows is a node here too. Only elements are taken, since only
            // elements come from the reader.
            for (xmlNode* n = root->children; n != nullptr; n = n->next)
                if (n->type == XML_ELEMENT_NODE) expected.push_back(Dump(n));
        }
        PageDataReader reader;
        std::vector<std::string> read;
        bool regular = reader.Open(path) == PageDataReader::Element;
        xmlDocPtr into = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        // libxml2 may write characters beyond ASCII as numeric references when the document names
        // no encoding, and the texts would then differ without a difference in content. The string
        // has to be a libxml2 copy, because xmlFreeDoc frees it along with the document.
        into->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));  // as the parsed one dumps
        if (regular) read.push_back(DumpLoose(PageDataToXml(reader.Root(), into)));
        // Leaves with regular still true at End, and false at any other step that gives no
        // element. Data may turn out irregular only after some rows were read; those rows are then
        // not compared, as the answer is that libxml2 has to read it all. Each element becomes
        // text before the next step is taken.
        while (regular) {
            const PageDataNode* element = nullptr;
            const PageDataReader::Step step = reader.Next(&element);
            if (step == PageDataReader::End) break;
            regular = step == PageDataReader::Element;
            if (regular) read.push_back(DumpLoose(PageDataToXml(*element, into)));
        }
        EXPECT_EQ(regular, c.regular);
        if (regular) {
            // Data the reader accepts must be data libxml2 accepts as well, so a null document
            // here means that the reader let through something malformed.
            ASSERT_NE(doc, nullptr);
            ASSERT_EQ(read.size(), expected.size());
            for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], expected[i]) << i;
        }
        xmlFreeDoc(into);
        // Null for the malformed cases, which xmlFreeDoc takes without doing anything.
        xmlFreeDoc(doc);
    }
}

// The details of data the reader reads, and of data it leaves to libxml2,
// transformed in runs: the text of one transformation of the whole data.
// The cells sheet as it is, and with an xsl:attribute that gives a literal
// element's attribute another value (start tags are then not written whole
// at once).
TEST_F(XhtmlStreamed, DetailsOfEveryFormOfDataAreTheWholeTransformation) {
    const std::string cells = kCellsSheet;
    // Must match the rule in kCellsSheet letter for letter. If the sheet is changed and this is
    // not, the check below stops the test, where otherwise the second sheet would quietly be the
    // same as the first.
    const std::string plainE = "<xsl:template match=\"e\"><b><xsl:value-of select=\".\"/></b></xsl:template>";
    const size_t at = cells.find(plainE);
    ASSERT_NE(at, std::string::npos);
    // The literal element already has a class, and xsl:attribute gives it another value: for a
    // cell holding xx, class=\"e\" turns into class=\"v xx\" while the id stays. The start tag can
    // be written only once the instruction inside the element has been carried out.
    const std::string attributed =
        std::string(cells).replace(at, plainE.size(),
                                   "<xsl:template match=\"e\"><b class=\"e\" id=\"e\"><xsl:attribute name=\"class\">v "
                                   "<xsl:value-of select=\".\"/></xsl:attribute><xsl:value-of select=\".\"/></b>"
                                   "</xsl:template>");
    for (const std::string* sheet : {&cells, &attributed}) {
        SCOPED_TRACE(sheet == &cells ? "cells" : "attribute");
        const std::string xsl = dir + "/cells.xsl";
        xml_test::WriteFile(xsl, *sheet);
        for (const DataCase& c : DataCases()) {
            SCOPED_TRACE(c.name);
            const std::string xml = dir + "/data.xml";
            xml_test::WriteFile(xml, c.data);
            std::string once;
            const bool whole = ApplyXsltFilesTo(xsl, xml, [&](std::string_view piece) {
                once.append(piece);
                return true;
            }, 0);
            // Malformed data has to fail both as a whole and in runs. The sink agrees to
            // everything, so the failure can come only from the data, even if pieces were already
            // handed over.
            if (!c.wellFormed) {
                EXPECT_FALSE(whole);
                EXPECT_FALSE(ApplyXsltFilesTo(xsl, xml, [&](std::string_view) { return true; }, 1));
                continue;
            }
            ASSERT_TRUE(whole);
            // Some cases have no c cell, for example the one with text in the root. Where there is
            // one, its span must appear, so that two empty results do not pass as equal.
            if (c.data.find("<c ") != std::string::npos) {
                EXPECT_NE(once.find("<span"), std::string::npos) << once;
            }
            ExpectRunsGiveTheWhole(xsl, xml, once);
            // Looks for the changed class only where the data has a written-out e start tag. It
            // shows that the replaced value, and not the literal one, reached the text that the
            // runs were compared with.
            if (sheet == &attributed && c.data.find("<e>") != std::string::npos) {
                EXPECT_NE(once.find("<b class=\"v "), std::string::npos) << once;
            }
        }
    }
}

}  // namespace
