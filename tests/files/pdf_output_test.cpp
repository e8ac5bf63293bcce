// PDF output on both paths: the XSL-FO formatted by FOP (one run), the
// report printed onto the PDF surface and through PostScript distilled by
// Ghostscript; pdfinfo reads the page count and pdftotext the values. The
// formatter's command line: quiet only for QV_FOP_SUPPRESSLOG 1, a
// configuration only for text beyond code page 1252.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/pdf_output.h"
#include "xml/xslfo_renderer.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "xml/xml_test_support.h"
#include "command_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::Report;
using xml_test::TempFile;

// One page per department (three), a header and a footer with the page count.
std::string ReportSource(const char* settings) {
    // The settings text is spliced in between the table and the group, so a test can pick its
    // output path over the same layout and data. The five rows stand in order of dept, A A B C C,
    // and newpage=yes starts a page at a new value: Anna and Bo, then Zoë, then 東京 and Eve. The
    // tests count on these three pages and five rows.
    return std::string(
               "release 10;\n"
               "lorvantine(units=2 processing=0 color=16777215)\n"
               "header(height=800)\n"
               "detail(height=300)\n"
               "footer(height=400)\n"
               "table(column=(type=long name=id dbname=\"t.id\")\n"
               " column=(type=char(20) name=name dbname=\"t.name\")\n"
               " column=(type=char(4) name=dept dbname=\"t.dept\"))\n") +
           settings +
           "group(level=1 header.height=300 trailer.height=0 by=(\"dept\") newpage=yes)\n"
           "text(band=header text=\"Staff list\" x=\"100\" y=\"100\" height=\"250\" width=\"3000\" name=title"
           " font.height=\"-12\" font.face=\"Arial\")\n"
           "compute(band=footer expression=\"'Page ' + page() + ' of ' + pagecount()\" x=\"100\" y=\"50\""
           " height=\"250\" width=\"3000\" name=pages font.height=\"-10\" font.face=\"Arial\")\n"
           "column(band=header.1 id=3 x=\"100\" y=\"10\" height=\"250\" width=\"1000\" name=dept font.height=\"-10\")\n"
           "column(band=detail id=2 x=\"100\" y=\"10\" height=\"250\" width=\"3000\" name=name font.height=\"-10\")\n"
           "data(1, \"Anna\", \"A\", 2, \"Bo\", \"A\", 3, \"Zoë\", \"B\", 4, \"東京\", \"C\", 5, \"Eve\", \"C\")\n";
}

// The count stays text, so output without a "Pages:" entry gives a readable placeholder in the
// failed comparison. The 6 is the length of "Pages:"; the padding blanks after it are skipped and
// the result stops before the newline, so "Pages:   3" gives "3".
std::string Pages(const std::string& pdf) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    if (at == std::string::npos) return "<none>";
    size_t from = info.find_first_not_of(' ', at + 6);
    return info.substr(from, info.find('\n', from) - from);
}

// The lone "-" sends the text to standard output, and UTF-8 lets it be compared byte for byte with
// literals such as "Zoë" and "東京".
std::string Text(const std::string& pdf) { return CommandOutput("pdftotext -enc UTF-8 '" + pdf + "' - 2>/dev/null"); }

TEST(PdfOutput, TheFormatterRendersTheXslFo) {
    Report report(ReportSource("export.pdf(method=1)\n"));
    TempFile file("staff.pdf");
    std::u16string why;
    // The answer on success is the number of data rows, 5 here, and not the number of pages.
    ASSERT_EQ(ExportPDF(report.instance, text16::FromUtf8(file.path), &why), 5) << text16::ToUtf8(why);
    EXPECT_EQ(ReadFile(file.path).substr(0, 5), "%PDF-");
    EXPECT_EQ(Pages(file.path), "3");
    const std::string text = Text(file.path);
    // "Page 2 of 3" can come only from the middle page, so it shows that page() and pagecount()
    // are evaluated in the footer of the formatted file.
    for (const char* value : {"Staff list", "Anna", "Zoë", "東京", "Eve", "Page 2 of 3"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
}

TEST(PdfOutput, PrintingWritesThePdfOnBothSurfaces) {
    // No settings at all and method=0 with a custom PostScript setting must both avoid changing
    // the outcome: five rows on three pages.
    for (const char* settings : {"", "export.pdf(method=0 distill.customPostScript=\"1\")\n"}) {
        SCOPED_TRACE(settings);
        Report report(ReportSource(settings));
        TempFile file("printed.pdf");
        std::u16string why;
        ASSERT_EQ(ExportPDF(report.instance, text16::FromUtf8(file.path), &why), 5) << text16::ToUtf8(why);
        EXPECT_EQ(Pages(file.path), "3");
        const std::string text = Text(file.path);
        for (const char* value : {"Staff list", "Anna", "Eve"})
            EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    }
}

// The target already holds "old" and the configured formatter is /bin/false, which exits with a
// failure and writes nothing. The export must answer -1, give a reason and not touch the target.
TEST(PdfOutput, AFailingFormatterLeavesTheFileAsItWas) {
    TempFile file("kept.pdf");
    xml_test::WriteFile(file.path, "old");
    TempFile ini("lorvantine.ini");
    xml_test::WriteFile(ini.path, "[Lorvantine]\nFopProgram=/bin/false\n");
    const char* old = std::getenv("LORVANTINE_INI");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards old
    // serves only to tell an unset variable from a set one.
    const std::string saved = old != nullptr ? old : "";
    setenv("LORVANTINE_INI", ini.path.c_str(), 1);
    // The reload makes the new ini path take effect for the export below.
    shSettingsReload();
    {
        Report report(ReportSource("export.pdf(method=1)\n"));
        std::u16string why;
        EXPECT_EQ(ExportPDF(report.instance, text16::FromUtf8(file.path), &why), -1);
        EXPECT_FALSE(why.empty());
    }
    // A variable that was unset is removed again rather than set to empty text. The reload after
    // it keeps later tests in this process from running /bin/false as their formatter.
    if (old != nullptr) setenv("LORVANTINE_INI", saved.c_str(), 1); else unsetenv("LORVANTINE_INI");
    shSettingsReload();
    EXPECT_EQ(ReadFile(file.path), "old");
}

// The first two fields are the input and output paths, then the configuration file and the quiet
// flag. An empty configuration drops "-c" together with its value, and quiet adds "-q" right after
// "-r"; the order of the arguments is compared too.
TEST(PdfOutput, FormatterCommandLine) {
    FopArguments plain{"/t/a.fo", "/t/a.pdf", "", false};
    EXPECT_EQ(FopCommandLine(plain), (std::vector<std::string>{"-r", "-fo", "/t/a.fo", "-pdf", "/t/a.pdf"}));
    FopArguments quiet{"/t/a.fo", "/t/a.pdf", "/t/fop.xconf", true};
    EXPECT_EQ(FopCommandLine(quiet),
              (std::vector<std::string>{"-r", "-q", "-c", "/t/fop.xconf", "-fo", "/t/a.fo", "-pdf", "/t/a.pdf"}));
    // "01" counts as 1, so a plain text comparison with "1" would not do, while "2", "x" and empty
    // text leave the log on.
    for (const char* value : {"1", "01", "2", "x", ""}) {
        setenv("QV_FOP_SUPPRESSLOG", value, 1);
        EXPECT_EQ(FopQuiet(), std::string(value) == "1" || std::string(value) == "01") << value;
    }
    // The loop ends with the variable set but empty; removing it covers the unset case and leaves
    // the environment without it.
    unsetenv("QV_FOP_SUPPRESSLOG");
    EXPECT_FALSE(FopQuiet());
    // The euro sign is U+20AC, beyond 0xFF, yet code page 1252 has it, so a check for code units
    // below 256 would give the wrong answer here.
    EXPECT_FALSE(NeedsUnicodeOutput(u"Zoë café £5 €"));
    EXPECT_TRUE(NeedsUnicodeOutput(u"東京"));
}

}  // namespace

namespace {

// Two rows per detail: the second row's column shows the next row, named
// after it; with an odd count the last detail leaves that column out. FOP
// renders it and every value appears once in the PDF.
TEST(PdfOutput, TwoRowsPerDetailInTheFormattedPdf) {
    // Both columns fit the detail height of 600: the second starts at 310 and ends at 560. Three
    // rows make two details, Anna with Bo and then Cyrus alone.
    Report report(
        "release 10;\n"
        "lorvantine(units=2 processing=0 color=16777215 rows_per_detail=2)\n"
        "detail(height=600)\n"
        "table(column=(type=long name=id dbname=\"t.id\")\n"
        " column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=2 x=\"100\" y=\"10\" height=\"250\" width=\"3000\" name=first font.height=\"-10\")\n"
        "column(band=detail id=2 x=\"100\" y=\"310\" height=\"250\" width=\"3000\" name=second row_in_detail=2"
        " font.height=\"-10\")\n"
        "export.pdf(method=1)\n"
        "data(1, \"Anna\", 2, \"Bo\", 3, \"Cyrus\")\n");
    std::u16string fo;
    ASSERT_TRUE(GenerateXSLFOText(report.instance, &fo));
    const std::string text = text16::ToUtf8(fo);
    // The angle brackets tie the match to an element's whole text.
    for (const char* value : {">Anna<", ">Bo<", ">Cyrus<"}) {
        const size_t at = text.find(value);
        EXPECT_NE(at, std::string::npos) << value;
        // If the value is missing, at + 1 wraps round to 0 and this search finds nothing either,
        // so only the check above fails.
        EXPECT_EQ(text.find(value, at + 1), std::string::npos) << value << " twice";
    }
    TempFile file("nup.pdf");
    std::u16string why;
    // The answer counts the three rows and not the two details.
    ASSERT_EQ(ExportPDF(report.instance, text16::FromUtf8(file.path), &why), 3) << text16::ToUtf8(why);
    const std::string pdf = Text(file.path);
    for (const char* value : {"Anna", "Bo", "Cyrus"}) EXPECT_NE(pdf.find(value), std::string::npos) << value << pdf;
    // Bo, the second row, stands below Anna in the first detail.
    EXPECT_LT(pdf.find("Anna"), pdf.find("Bo"));
    EXPECT_LT(pdf.find("Bo"), pdf.find("Cyrus"));
}

}  // namespace
