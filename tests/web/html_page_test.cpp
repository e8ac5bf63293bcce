// The HTML page: the skeleton of a two-row report in the web control mode,
// the posted context of new, modified, deleted and selected rows, the row
// range, names, and written pages read by tidy and loaded in headless
// Chromium (a value that tries to end its script element stays text).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/instance.h"
#include "data/data_entries.h"
#include "definition/band_definition.h"
#include "data/items.h"
#include "data/row_select.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/html_gen_args.h"
#include "web/html_generate.h"
#include "web/html_table_renderer.h"
#include "web/html_writer.h"
#include "web/text_render_pass.h"
#include "xml/xml_test_support.h"

namespace {

// The key and update flags matter to the context tests, where a stored row is identified by its id
// value. The text ends with a line break so that a data(...) line can be appended directly.
const char kReport[] =
    "release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)"
    " column=(type=char(60) name=name dbname=\"t.name\" update=yes) update=\"t\")\n"
    "text(band=header text=\"Name\" x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=name_t)\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"30\" name=id)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"10\" width=\"60\" name=name)\n"
    "htmlgen(generateJavaScript=\"yes\")\n";

// The value goes between the quotes of the report source without any escaping, so it must not hold
// a double quote. TwoRows("Bob") gives the rows (1, "Ann") and (2, "Bob").
std::string TwoRows(const std::string& second) { return std::string(kReport) + "data(1, \"Ann\", 2, \"" + second + "\")\n"; }

// The client library sections the page expands, reduced to what shows
// their arguments.
const char16_t kLibrary[] =
    u"#s CommonClass\r\nvar common = 1;\r\n#es\r\n"
    u"#s ControlCreation\r\nvar lx = {};\r\n#es\r\n"
    u"#s ControlState\r\nlx.state = [$0,$1,$2,$3,$4,\"$A\",$B,\"$D\"];\r\n#es\r\n"
    u"#s AssignContext\r\nlx.context = \"$A\";\r\n#es\r\n"
    u"#s IntlNumberFormats\r\nlx.money = [\"$A\",\"$B\",\"$D\",\"$E\"];\r\n#es\r\n"
    u"#s FormFieldAssign\r\nlx.assigned = true;\r\n#es\r\n"
    u"#s ControlCompletion\r\nlx.rows = [$0,$1];\r\n#es\r\n";

std::string Render(LXInstance* instance, bool withLibrary) {
    // No settings are passed here, so the page comes out with the renderer's own defaults; what
    // varies between tests is the instance and the library.
    LXHTMLTableRenderer renderer(nullptr, -1, -1, 8, 8, 1);
    if (withLibrary) renderer.SetScriptLibrary(kLibrary);
    shTextBuffer out{};
    TextRenderPass(&renderer, instance).Run(&out, 0);
    // The text is copied into a string of its own before the buffer behind the view is freed.
    std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    return page;
}

// Each part is found after the one before it.
void ExpectInOrder(const std::string& page, const std::vector<std::string>& parts) {
    // Text between two parts is ignored, so callers can leave out stretches that vary. A failed
    // assertion ends only this function, at the first missing part; the calling test goes on.
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = page.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << part << "\n" << page;
        // The search resumes behind the match, so parts cannot overlap, and a text listed twice
        // has to occur twice.
        at = found + part.size();
    }
}

class HtmlPage : public ::testing::Test {
protected:
    // Runs again before each test of the fixture, so installing the writers must bear repetition
    // within one process.
    void SetUp() override { InstallHtmlWriters(); }
};

TEST_F(HtmlPage, SkeletonOfATwoRowReport) {
    xml_test::Report r(TwoRows("Bob"));
    ASSERT_NE(r.instance, nullptr);
    // This switch brings in the forms and scripts; it has to be set before rendering.
    // StaticPageHasNoFormsOrScripts renders the same report without it.
    r.instance->htmlLx = 1;
    const std::string page = Render(r.instance, true);
    // The expected state script is cut in two around the value of $A, and the context stops just
    // before the generation stamp, so neither is pinned to a fixed text. The 2 in lx.state and the
    // closing lx.rows = [0,2] agree with the two data rows.
    ExpectInOrder(page, {
        "<SCRIPT LANGUAGE=\"JavaScript\">\r\nvar common = 1;\r\nvar lx = {};\r\n",
        "lx.state = [2,0,0,0,1,\"",
        "\",false,\"LX_PAGING_POSTBACK\"];\r\n",
        "lx.context = \"(htmllx 0)(",
        "lx.money = [\"$#,##0.00\",\"($#,##0.00)\",\".\",\",\"];\r\n</SCRIPT>\r\n",
        "<FORM  NAME=\"htmllx_submitForm\" METHOD=\"POST\" ACTION=\"****** ERROR NO SELF LINK SPECIFIED! ******\">\r\n",
        "<INPUT TYPE=\"hidden\" NAME=\"htmllx_action\"  VALUE=\"none\">\r\n",
        "<INPUT TYPE=\"hidden\" NAME=\"htmllx_context\"  VALUE=\"\">\r\n</FORM>\r\n",
        "<FORM  NAME=\"htmllx_dataForm\" METHOD=\"\" ACTION=\"\" onSubmit=\"{return false;}\">\r\n",
        // HTML 3.2 has no ID attributes.
        // Columns as wide as the objects' edges are apart (30, 30 and 39
        // pixels), each less the cell spacing and both paddings; the table
        // keeps room for the spacing.
        "<TABLE WIDTH=94>\r\n\r\n",
        "<TR><TD WIDTH=24><TD WIDTH=24><TD WIDTH=32></TR>\r\n",
        // Objects without a face are set in a sans-serif one.
        "<TR>\r\n    <TH STYLE=\"text-align:left;font:10pt sans-serif;font-weight:normal\" COLSPAN=2>Name</TH>"
        "\r\n\r\n    <TD></TD>\r\n</TR>\r\n",
        "<TR>\r\n    <TD STYLE=\"font:10pt sans-serif\">1</TD>\r\n    <TD STYLE=\"font:10pt sans-serif\" COLSPAN=2>Ann</TD>"
        "\r\n\r\n</TR>\r\n",
        "<TR>\r\n    <TD STYLE=\"font:10pt sans-serif\">2</TD>\r\n    <TD STYLE=\"font:10pt sans-serif\" COLSPAN=2>Bob</TD>"
        "\r\n\r\n</TR>\r\n",
        "</TABLE>\r\n</FORM>\r\n",
        "<SCRIPT LANGUAGE=\"JavaScript\">\r\nlx.assigned = true;\r\nlx.rows = [0,2];\r\n</SCRIPT>\r\n",
    });
}

TEST_F(HtmlPage, StaticPageHasNoFormsOrScripts) {
    xml_test::Report r(TwoRows("Bob"));
    ASSERT_NE(r.instance, nullptr);
    // The library is supplied on purpose: its sections must stay out of the page because htmlLx
    // was left unset, not because there was nothing to expand.
    const std::string page = Render(r.instance, true);
    EXPECT_EQ(page.find("<FORM"), std::string::npos);
    EXPECT_EQ(page.find("<SCRIPT"), std::string::npos);
    EXPECT_EQ(page.find(" ID="), std::string::npos);
    ExpectInOrder(page, {"<TABLE", ">Ann</TD>", ">Bob</TD>", "</TABLE>"});
}

// API calls count rows from 1, while the context counts from 0: row 2 is written as ModifyRow 1.
// Unchanged rows such as Ann's are not listed. An item reads as column, null flag and quoted
// value, so (2 0 'new') is a value and (2 1 ) an empty one.
TEST_F(HtmlPage, ContextOfNewModifiedDeletedAndSelectedRows) {
    xml_test::Report r(std::string(kReport) + "data(1, \"Ann\", 2, \"Bob\", 3, \"Cy\", 4, \"O'Neil ~x\")\n");
    LXInstance* in = r.instance;
    ASSERT_NE(in, nullptr);
    in->htmlLx = 1;
    // Row 2 modified (its key too), row 3 deleted, a new row with a value
    // and one left empty, row 4 selected.
    ASSERT_EQ(SetItemString(in, 0, 2, 2, u"B\"ob"), 0);
    // The rows behind the deleted one move up, so the row with id 4 is row 3 from here on. The
    // context can name the deleted row only by its key, '3'.
    ASSERT_EQ(DeleteRowEntry(in, 3), 1);
    // Row 0 as the position appends. Three rows are left, so the new one is row 4, written as
    // InsertRow 3.
    const int32_t added = InsertRowEntry(in, 0);
    ASSERT_GT(added, 0);
    ASSERT_EQ(SetItemString(in, 0, added, 2, u"new"), 0);
    // This must follow SetItemString, which marks the row as modified. The reset shows up as
    // UnModifyRow 3; the second new row, never given a value, gets no such entry.
    ASSERT_EQ(SetRowStatus(in, 0, added, 0), 0);  // still new, no longer modified
    ASSERT_GT(InsertRowEntry(in, 0), 0);
    // Row 3 now holds id 4, hence the key '4' and the zero-based index 2 in SelectRow.
    ASSERT_EQ(SelectRow(in, 3, true, false), 0);

    LXHTMLTableRenderer renderer(nullptr, -1, -1, 8, 8, 1);
    renderer.Attach(in);
    int32_t first = 0, end = 0, step = 0;
    renderer.GetRowRange(&first, &end, &step);
    std::u16string context;
    renderer.WriteContext(&context);
    // The stamp is read back from the settings the renderer made for itself, so the expected text
    // matches whatever value this run produced.
    const std::string stamp = std::to_string(renderer.Settings()->generationStamp);
    EXPECT_EQ(text16::ToUtf8(context),
              "(htmllx 0)(" + stamp + " (DeleteRow ((1 0 '3')))"
              "(ModifyRow 1 ((1 0 '2')) ((2 0 'B~\"ob')))"
              "(InsertRow 3 ((1 1 )(2 0 'new')))(UnModifyRow 3 )"
              "(InsertRow 4 ((1 1 )(2 1 )))"
              "(SelectRow ((1 0 '4')) 2 " + std::to_string(4) + " 1))");
}

TEST_F(HtmlPage, ContextItemsByType) {
    std::u16string out;
    // Quotes and the tilde keep their character behind a tilde, while carriage return and line
    // feed turn into the letters r and n, so the escaped text holds no line break. Doubling the
    // tilde keeps a literal "~r" distinct from an escaped carriage return.
    LXHTMLRenderer::WriteTildeEscaped(&out, u"a\"b'c~d\r\ne");
    EXPECT_EQ(text16::ToUtf8(out), "a~\"b~'c~~d~r~ne");
}

// The page size counts details, not rows: 10 details of 2 rows make 20 rows. From row 30 that
// would reach 50, so the end is cut to the 35 rows there are. The end is exclusive and the step is
// the rows per detail.
TEST_F(HtmlPage, RowRangeOfAPage) {
    std::string data = "data(";
    // Row i carries the id i, so the ids run from 0 to 34; the comma is left out before the first
    // pair.
    for (int i = 0; i < 35; ++i) data += (i ? ", " : "") + std::to_string(i) + ", \"n\"";
    xml_test::Report r(std::string(kReport) + data + ")\n");
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlLx = 1;
    r.instance->rowsPerDetail = 2;
    // The renderer works on this very object rather than a copy: the change to firstRowOnPage
    // further down has to reach the next GetRowRange. The test itself does not delete it.
    auto* settings = new LXHTMLGenArgs(r.instance);
    settings->pageSize = 10;
    settings->firstRowOnPage = 30;
    LXHTMLTableRenderer renderer(settings, -1, -1, 8, 8, 1);
    renderer.Attach(r.instance);
    int32_t first = 0, end = 0, step = 0;
    renderer.GetRowRange(&first, &end, &step);
    EXPECT_EQ(first, 30);
    EXPECT_EQ(end, 35);
    EXPECT_EQ(step, 2);
    // A negative first row falls back to the start of the data, giving rows 0 up to 20.
    settings->firstRowOnPage = -1;
    renderer.GetRowRange(&first, &end, &step);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 20);
}

TEST_F(HtmlPage, NamesOfBandsAndObjects) {
    xml_test::Report r(TwoRows("Bob"));
    ASSERT_NE(r.instance, nullptr);
    LXHTMLTableRenderer renderer(nullptr, -1, -1, 8, 8, 1);
    renderer.Attach(r.instance);
    EXPECT_EQ(text16::ToUtf8(renderer.GetControlObjectName()), "htmllx_lorvantine");
    EXPECT_EQ(text16::ToUtf8(renderer.GetBandName(r.instance->detailBand, 4)), "htmllx_detail_4");
    EXPECT_EQ(text16::ToUtf8(renderer.GetBandName(r.instance->headerBands, 0)), "htmllx_header");
    EXPECT_EQ(renderer.GetBandKind(r.instance->detailBand), 0);
    EXPECT_EQ(renderer.GetBandKind(r.instance->headerBands), 1);
    // GetObjectName takes no row, so the trailing 1 of the detail names comes from the state set
    // here. Passing -1 leaves out the middle number, and the header object ignores both, keeping
    // its plain name.
    renderer.BeginRow(1, 0);
    EXPECT_EQ(text16::ToUtf8(renderer.GetObjectName(r.instance->detailBand->firstGob, -1)), "id_1");
    EXPECT_EQ(text16::ToUtf8(renderer.GetObjectName(r.instance->detailBand->firstGob, 3)), "id_3_1");
    EXPECT_EQ(text16::ToUtf8(renderer.GetObjectName(r.instance->headerBands->firstGob, 3)), "name_t");
}

// The first column has no name, so its heading is the part of "dept.name" behind the dot. The
// detail band holds no objects: the table is built from the columns and data alone, with cell text
// escaped. The instance is passed directly, without Attach.
TEST_F(HtmlPage, RawDataTableNamesColumnsByTheirDatabaseName) {
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        "table(column=(type=char(20) dbname=\"dept.name\") column=(type=long name=n dbname=\"n\"))\n"
        "data(\"a<b\", 1)\n");
    ASSERT_NE(r.instance, nullptr);
    LXHTMLTableRenderer renderer(nullptr, -1, -1, 8, 8, 1);
    shTextBuffer out{};
    renderer.WriteRawDataTable(r.instance, &out);
    EXPECT_EQ(text16::ToUtf8(shTextBufferView(&out)),
              "<TABLE BORDER>\r\n\r\n<TR><TH>name</TH><TH>n</TH></TR><TR><TD>a&lt;b</TD><TD>1</TD></TR></TABLE>\r\n");
    shTextBufferFree(&out);
}

// ---- Real readers of written pages -------------------------------------

int Run(const std::string& command, std::string* out) {
    // The command goes through a shell, so callers must quote their arguments. Only standard
    // output is captured, which is why they add 2>&1.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    // Reached once the output is read to its end, so the child is not cut off while writing. A
    // child ended by a signal has no exit code and gives -1, the same as a pipe that could not be
    // opened.
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// tidy's exit code: 0 clean, 1 warnings, 2 errors.
int Tidy(const std::string& path, std::string* report) {
    return Run("tidy -q -e -utf8 '" + path + "' 2>&1", report);
}

// The expression sits in double quotes on the shell command line, so it must not contain double
// quotes, dollar signs or backticks; single quotes are fine. The script path is relative, so the
// tests have to run from the directory that contains tests.
std::string Chromium(const std::string& path, const std::string& expression) {
    std::string out;
    int rc = Run("node tests/web/page_check.js '" + path + "' \"" + expression + "\" 2>&1", &out);
    return rc == 0 ? out : "failed: " + out;
}

// If this were written unescaped, the browser would run the alert and the page check would list a
// dialog. It has no double quote, as TwoRows requires.
const char kHostile[] = "</script><script>alert(1)</script>";

TEST_F(HtmlPage, WrittenPagesPassTidyAndLoadWithoutScriptErrors) {
    for (int form : {14, 16}) {
        SCOPED_TRACE(form);
        xml_test::Report r(TwoRows(kHostile));
        ASSERT_NE(r.instance, nullptr);
        r.instance->htmlLx = form == 16;
        xml_test::TempFile file("page.html");
        // The return value is the number of rows written.
        ASSERT_EQ(SaveAsHTML(r.instance, text16::FromUtf8(file.path), form == 16, -1), 2);
        std::string report;
        EXPECT_LT(Tidy(file.path, &report), 2) << report << xml_test::ReadFile(file.path);
        const std::string loaded = Chromium(file.path, "document.body.innerText");
        EXPECT_NE(loaded.find("\"errors\":[]"), std::string::npos) << loaded;
        EXPECT_NE(loaded.find("\"dialogs\":[]"), std::string::npos) << loaded;
        // Finding the tags in innerText proves they were shown as characters; parsed as elements
        // they would not appear there.
        EXPECT_NE(loaded.find("</script><script>alert(1)</script>"), std::string::npos) << loaded;
    }
}

TEST_F(HtmlPage, AHostileValueStaysTextInTheContextScript) {
    xml_test::Report r(TwoRows(kHostile));
    ASSERT_NE(r.instance, nullptr);
    r.instance->htmlLx = 1;
    // The value is changed after loading because only changed rows enter the context. The quote
    // tests the tilde escaping, and U+2028 counted as a line end inside script strings in older
    // JavaScript, where it would break the literal.
    ASSERT_EQ(SetItemString(r.instance, 0, 2, 2, u"</script><script>alert(2)</script>'\u2028"), 0);
    xml_test::TempFile file("page.html");
    {
        LXHTMLTableRenderer renderer(nullptr, -1, -1, 8, 8, 1);
        // Without the library no script would assign lx.context, and the expression below could
        // not be evaluated.
        renderer.SetScriptLibrary(kLibrary);
        shTextBuffer out{};
        TextRenderPass(&renderer, r.instance).Run(&out, 0);
        // The renderer's output has no HTML or BODY element of its own, so the test supplies them
        // to get a whole page.
        xml_test::WriteFile(file.path, "<HTML><BODY>" + text16::ToUtf8(shTextBufferView(&out)) + "</BODY></HTML>");
        shTextBufferFree(&out);
    }
    std::string report;
    EXPECT_LT(Tidy(file.path, &report), 2) << report;
    const std::string loaded = Chromium(file.path, "lx.context + '|' + document.body.innerText");
    EXPECT_NE(loaded.find("\"errors\":[]"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("\"dialogs\":[]"), std::string::npos) << loaded;
    // The context carries the changed value, tilde-escaped, as the script read it.
    EXPECT_NE(loaded.find("(2 0 '</script><script>alert(2)</script>~'\u2028'))))|"), std::string::npos) << loaded;
    // And the table shows it as text.
    EXPECT_NE(loaded.find("2\\t</script><script>alert(2)</script>'\u2028"), std::string::npos) << loaded;
}

}  // namespace

// A page longer than the pieces it is written in keeps every character
// that takes two UTF-16 units wherever a piece ends (a lead character
// moves the ends by one), in UTF-8 and in UTF-16 with one mark.
TEST(HtmlPageFile, ALongPageKeepsEveryCharacterAcrossItsPieces) {
    // U+1F600 takes four bytes in UTF-8 and the surrogate pair D83D DE00 in UTF-16.
    const std::string smile = "\xF0\x9F\x98\x80";
    std::string faces;
    for (int i = 0; i < 1000; ++i) faces += smile;
    // Counts only matches at offsets divisible by step. With step 2 a byte sequence straddling two
    // UTF-16 units is not taken for a character; step 1 accepts every offset.
    const auto count = [](const std::string& text, const std::string& what, size_t step) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            if (at % step == 0) ++n;
        return n;
    };
    for (const std::string lead : {"", "a"}) {
        SCOPED_TRACE(lead);
        std::string source =
            "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
            "table(column=(type=char(2100) name=name dbname=\"t.name\"))\n"
            "column(band=detail id=1 x=\"1\" y=\"1\" height=\"10\" width=\"60\" name=name)\ndata(";
        // A row holds 1000 faces, or 2000 UTF-16 units, which fits char(2100) even with the lead
        // character. Forty rows give the 40000 faces expected below.
        for (int row = 0; row < 40; ++row) source += std::string(row > 0 ? ", \"" : "\"") + (row == 0 ? lead : "") + faces + "\"";
        source += ")\n";
        xml_test::Report r(source);
        ASSERT_NE(r.instance, nullptr);
        for (int encoding : {int(shEncUtf8), int(shEncUtf16LE)}) {
            SCOPED_TRACE(encoding);
            xml_test::TempFile file("long.html");
            ASSERT_EQ(SaveAsHTML(r.instance, text16::FromUtf8(file.path), false, encoding), 40);
            const std::string bytes = xml_test::ReadFile(file.path);
            if (encoding == shEncUtf8) {
                EXPECT_EQ(count(bytes, smile, 1), 40000u);
                // These bytes are U+FFFD, the replacement character that half a surrogate pair
                // typically becomes when converted by itself.
                EXPECT_EQ(bytes.find("\xEF\xBF\xBD"), std::string::npos);
            } else {
                ASSERT_GT(bytes.size(), 2u);
                EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
                // The mark belongs at the start of the file only; one written again with a later
                // piece would raise this count.
                EXPECT_EQ(count(bytes, "\xFF\xFE", 2), 1u);
                // The bytes are the pair D83D DE00 in little-endian order. The explicit length is
                // needed because the third byte is zero and would otherwise end the string.
                EXPECT_EQ(count(bytes, std::string("\x3D\xD8\x00\xDE", 4), 2), 40000u);
            }
        }
    }
}
