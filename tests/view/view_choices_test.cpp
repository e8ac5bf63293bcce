// The desktop's file and print dialogs without a display: the report's file
// types as GTK filters (which names each one lets through), and the print
// dialog's settings to and from the report's print choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "view_choices.h"

using lvcli::FileType;
using lvcli::MakeFileFilter;
using lvcli::ParseFileTypes;
using lvcli::ReadPrintChoice;

namespace {

bool Lets(GtkFileFilter* filter, const char* name) {
    GtkFileFilterInfo info{};
    info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
    std::string path = std::string("/tmp/") + name;
    info.filename = path.c_str();
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info) != FALSE;
}

TEST(FileTypes, TheReportsTypesBecomeFiltersThatMatchAsItsPatternsDo) {
    struct Case {
        const char* filter;
        std::vector<std::string> names;     // the types kept, in order
        const char* name;                   // a file name, tried against each type
        std::vector<bool> lets;             // what each type's filter says of it
    };
    const std::vector<Case> cases = {
        {"Text|*.txt|All (*.*)|*.*|", {"Text", "All (*.*)"}, "rows.txt", {true, true}},
        // The case of letters does not matter; "*.*" takes names without a dot.
        {"Text|*.txt|All (*.*)|*.*|", {"Text", "All (*.*)"}, "ROWS.TXT", {true, true}},
        {"Text|*.txt|All (*.*)|*.*|", {"Text", "All (*.*)"}, "README", {false, true}},
        {"Text|*.txt|All (*.*)|*.*|", {"Text", "All (*.*)"}, "rows.txt.bak", {false, true}},
        // Several patterns of one type, with blanks around them.
        {"Sheets|*.csv; *.TSV|", {"Sheets"}, "a.tsv", {true}},
        {"Sheets|*.csv; *.TSV|", {"Sheets"}, "a.csvx", {false}},
        // A description without its patterns, and empty patterns, are dropped.
        {"Print (*.prn)|*.prn|Dangling|", {"Print (*.prn)"}, "out.prn", {true}},
        {"Nothing| ; |Print|*.prn|", {"Print"}, "out.PRN", {true}},
        {"", {}, "x", {}},
    };
    for (const Case& c : cases) {
        std::string text = c.filter;
        for (char& ch : text)
            if (ch == '|') ch = '\t';
        std::vector<FileType> types = ParseFileTypes(text.c_str());
        std::vector<std::string> names;
        std::vector<bool> lets;
        for (const FileType& t : types) {
            names.push_back(t.name);
            GtkFileFilter* f = MakeFileFilter(t);
            g_object_ref_sink(f);
            EXPECT_STREQ(gtk_file_filter_get_name(f), t.name.c_str());
            lets.push_back(Lets(f, c.name));
            g_object_unref(f);
        }
        EXPECT_EQ(names, c.names) << c.filter;
        EXPECT_EQ(lets, c.lets) << c.filter << " with " << c.name;
    }
}

TEST(FileTypes, TheOfferedNameAndTheDefaultExtension) {
    EXPECT_EQ(lvcli::OfferedName("*.prn"), "");
    EXPECT_EQ(lvcli::OfferedName("/home/ann/rows.txt"), "rows.txt");
    EXPECT_EQ(lvcli::OfferedName("C:\\data\\rows.txt"), "rows.txt");
    EXPECT_EQ(lvcli::OfferedName(nullptr), "");
    EXPECT_EQ(lvcli::WithExtension("/tmp/rows", "txt"), "/tmp/rows.txt");
    EXPECT_EQ(lvcli::WithExtension("/tmp/rows.csv", "txt"), "/tmp/rows.csv");
    EXPECT_EQ(lvcli::WithExtension("/tmp/a.b/rows", "txt"), "/tmp/a.b/rows.txt");
    EXPECT_EQ(lvcli::WithExtension("/tmp/rows", ""), "/tmp/rows");
}

// Settings as the dialog gives them back.
struct Picked {
    const char* pages = nullptr;  // "start-end,..." 0-based as GTK keeps them; null: all pages
    const char* uri = nullptr;    // the output file's URI (print to file)
    const char* format = nullptr;
    int copies = 1;
    bool collate = false;
    bool landscape = false;
    const char* paper = GTK_PAPER_NAME_A4;
};

GtkPrintSettings* SettingsOf(const Picked& p) {
    GtkPrintSettings* s = gtk_print_settings_new();
    if (p.pages != nullptr) {
        gtk_print_settings_set(s, GTK_PRINT_SETTINGS_PAGE_RANGES, p.pages);
        gtk_print_settings_set_print_pages(s, GTK_PRINT_PAGES_RANGES);
    }
    if (p.uri != nullptr) gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_URI, p.uri);
    if (p.format != nullptr) gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, p.format);
    gtk_print_settings_set_n_copies(s, p.copies);
    gtk_print_settings_set_collate(s, p.collate);
    return s;
}

TEST(PrintChoice, TheDialogsSettingsBecomeTheReportsChoice) {
    struct Case {
        Picked picked;
        const char* printer;
        bool ok;
        // The choice read.
        int allPages;
        const char* pages;
        const char* file;
        int postScript;
        int landscape;
        int paperWidth, paperHeight;
    };
    const std::vector<Case> cases = {
        {{}, "Office", true, 1, "", "", 0, 0, 2100, 2970},
        {{"0-2,4"}, "Office", true, 0, "1-3,5", "", 0, 0, 2100, 2970},
        {{"6"}, "Office", true, 0, "7", "", 0, 0, 2100, 2970},
        // To a file: its path from the URI, PostScript when the format says so.
        {{nullptr, "file:///tmp/a%20b/out.ps", "ps"}, "Print to File", true, 1, "", "/tmp/a b/out.ps", 1, 0, 2100,
         2970},
        {{nullptr, "file:///tmp/out.pdf", "pdf"}, "Print to File", true, 1, "", "/tmp/out.pdf", 0, 0, 2100, 2970},
        // A format the report does not write, a file that is no local file,
        // and no printer at all, are not printed.
        {{nullptr, "file:///tmp/out.svg", "svg"}, "Print to File", false, 1, "", "", 0, 0, 0, 0},
        {{nullptr, "http://example.invalid/out.pdf", "pdf"}, "Print to File", false, 1, "", "", 0, 0, 0, 0},
        {{}, "", false, 1, "", "", 0, 0, 0, 0},
        // Landscape Letter.
        {{nullptr, nullptr, nullptr, 1, false, true, GTK_PAPER_NAME_LETTER}, "Office", true, 1, "", "", 0, 1, 2159,
         2794},
    };
    for (const Case& c : cases) {
        GtkPrintSettings* settings = SettingsOf(c.picked);
        GtkPageSetup* setup = gtk_page_setup_new();
        GtkPaperSize* paper = gtk_paper_size_new(c.picked.paper);
        gtk_page_setup_set_paper_size(setup, paper);
        gtk_paper_size_free(paper);
        gtk_page_setup_set_orientation(setup, c.picked.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                 : GTK_PAGE_ORIENTATION_PORTRAIT);
        lvViewPrintChoice choice{};
        choice.landscape = -1;
        bool ok = ReadPrintChoice(settings, setup, c.printer, &choice);
        std::string what = std::string(c.printer) + " " + (c.picked.pages ? c.picked.pages : "all") + " " +
                           (c.picked.uri ? c.picked.uri : "");
        EXPECT_EQ(ok, c.ok) << what;
        if (ok) {
            EXPECT_STREQ(choice.printer, c.printer) << what;
            EXPECT_EQ(choice.allPages, c.allPages) << what;
            EXPECT_STREQ(choice.pages, c.pages) << what;
            EXPECT_STREQ(choice.file, c.file) << what;
            EXPECT_EQ(choice.postScript, c.postScript) << what;
            EXPECT_EQ(choice.landscape, c.landscape) << what;
            EXPECT_EQ(choice.paperWidth, c.paperWidth) << what;
            EXPECT_EQ(choice.paperHeight, c.paperHeight) << what;
        }
        g_object_unref(settings);
        g_object_unref(setup);
    }
}

TEST(PrintChoice, CopiesCollationAndPagesGoThereAndBack) {
    lvViewPrintChoice in{};
    in.allPages = 0;
    std::strcpy(in.pages, "2-4,7,9-9");
    in.copies = 3;
    in.collate = 1;
    in.landscape = 1;
    in.pageSet = 2;
    in.reverse = 1;
    in.pagesPerSheet = 4;
    in.scale = 75;
    std::strcpy(in.printer, "Office");
    GtkPrintSettings* settings = gtk_print_settings_new();
    GtkPageSetup* setup = gtk_page_setup_new();
    lvcli::FillPrintSettings(in, settings, setup);
    EXPECT_STREQ(gtk_print_settings_get_printer(settings), "Office");
    lvViewPrintChoice out{};
    ASSERT_TRUE(ReadPrintChoice(settings, setup, "Office", &out));
    EXPECT_EQ(out.allPages, 0);
    EXPECT_STREQ(out.pages, "2-4,7,9");
    EXPECT_EQ(out.copies, 3);
    EXPECT_EQ(out.collate, 1);
    EXPECT_EQ(out.landscape, 1);
    // The dialog's odd pages, reverse order, pages per sheet and scale.
    EXPECT_EQ(out.pageSet, 2);
    EXPECT_EQ(out.reverse, 1);
    EXPECT_EQ(out.pagesPerSheet, 4);
    EXPECT_EQ(out.scale, 75);

    // All pages, one copy, portrait; pages that make no range are left out.
    lvViewPrintChoice all{};
    all.allPages = 0;
    std::strcpy(all.pages, "0,x,5-2");
    all.copies = 0;
    all.landscape = 0;
    lvcli::FillPrintSettings(all, settings, setup);
    ASSERT_TRUE(ReadPrintChoice(settings, setup, "Office", &out));
    EXPECT_EQ(out.allPages, 1);
    EXPECT_STREQ(out.pages, "");
    EXPECT_EQ(out.copies, 1);
    EXPECT_EQ(out.collate, 0);
    EXPECT_EQ(out.landscape, 0);
    EXPECT_EQ(out.pageSet, 0);
    EXPECT_EQ(out.reverse, 0);
    EXPECT_EQ(out.pagesPerSheet, 1);
    EXPECT_EQ(out.scale, 100);
    g_object_unref(settings);
    g_object_unref(setup);
}

// The dialog starts on the report's paper, which comes back when the user
// keeps it: a standard size under its own name, another as a size of its
// own, in either orientation.
TEST(PrintChoice, TheReportsPaperGoesThereAndBack) {
    struct Case {
        int width, height, landscape;
        const char* name;  // the paper's name in the dialog (null: custom)
    };
    const Case cases[] = {
        {2159, 2794, -1, "na_letter"},
        {2100, 2970, 1, "iso_a4"},
        {2159, 3556, 0, "na_legal"},
        {1234, 1567, 0, nullptr},
    };
    for (const Case& c : cases) {
        lvViewPrintChoice in{};
        in.allPages = 1;
        in.copies = 1;
        in.landscape = c.landscape;
        in.paperWidth = c.width;
        in.paperHeight = c.height;
        GtkPrintSettings* settings = gtk_print_settings_new();
        GtkPageSetup* setup = gtk_page_setup_new();
        lvcli::FillPrintSettings(in, settings, setup);
        const std::string name = gtk_paper_size_get_name(gtk_page_setup_get_paper_size(setup));
        if (c.name != nullptr)
            EXPECT_EQ(name, c.name) << c.width << "x" << c.height;
        else
            EXPECT_TRUE(gtk_paper_size_is_custom(gtk_page_setup_get_paper_size(setup))) << name;
        lvViewPrintChoice out{};
        ASSERT_TRUE(ReadPrintChoice(settings, setup, "Office", &out));
        EXPECT_EQ(out.paperWidth, c.width) << name;
        EXPECT_EQ(out.paperHeight, c.height) << name;
        EXPECT_EQ(out.landscape, c.landscape == 1 ? 1 : 0) << name;
        g_object_unref(settings);
        g_object_unref(setup);
    }
}

}  // namespace
