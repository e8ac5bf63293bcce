// The save-as dialog: the full and short lists of file types and their
// index tables, the type preselected for each save-as type, and the dialog
// run on the window system's save-file dialog with scripted answers (the
// type chosen, the encoding list of its extension, cancel).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/report_window.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "files/save_as.h"
#include "files/save_as_dialog.h"
#include "files_fixture.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

using files_test::Report;

const char kRows[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\"))\n"
    "data(1, 2)\n";

TEST(SaveAsDialogTables, FullListEntries) {
    struct Case {
        int index;
        int32_t type;
        bool headers, spreadsheet;
    } cases[] = {
        {1, 3, false, false},  {2, 3, true, false},   {3, 8, false, false},  {4, 9, false, false},
        {5, 7, false, false},  {6, 21, false, false}, {7, 1, false, false},  {8, 1, true, false},
        {9, 15, false, true},  {10, 15, true, true},  {11, 20, false, true}, {12, 20, true, true},
        {13, 14, false, false}, {14, 19, false, false}, {15, 12, false, false}, {16, 10, false, false},
        {17, 4, false, false}, {18, 4, true, false},  {19, 2, false, false}, {20, 2, true, false},
        {21, 5, false, false}, {22, 5, true, false},  {23, 6, false, false}, {24, 6, true, false},
        {25, 13, false, false}, {26, 17, false, false}, {27, 18, false, false},
        {0, 2, true, false},   {28, 2, true, false},  {-5, 2, true, false},
    };
    for (const Case& c : cases) {
        SaveAsListEntry e = SaveAsEntryOfIndex(c.index);
        EXPECT_EQ(e.type, c.type) << c.index;
        EXPECT_EQ(e.headers, c.headers) << c.index;
        EXPECT_EQ(e.spreadsheet, c.spreadsheet) << c.index;
    }
}

TEST(SaveAsDialogTables, PreselectionAndShortList) {
    struct Case {
        int32_t type;
        bool headers;
        int full;
        int shortIndex;
        bool spreadsheet;
    } cases[] = {
        {1, false, 7, 7, false},  {1, true, 8, 8, false},    {2, false, 19, 10, false}, {2, true, 20, 11, false},
        {3, false, 1, 1, false},  {3, true, 2, 2, false},    {4, true, 18, 18, false},  {5, false, 21, 21, false},
        {6, true, 24, 24, false}, {7, false, 5, 5, false},   {8, false, 3, 3, false},   {9, false, 4, 4, false},
        {10, false, 16, 9, false}, {12, false, 15, 8, false}, {13, false, 25, 25, false}, {14, false, 13, 6, false},
        {15, false, 9, 9, true},  {15, true, 10, 10, true},  {16, true, 20, 11, false}, {17, false, 26, 12, false},
        {18, false, 27, 27, false}, {19, false, 14, 7, false}, {20, false, 11, 4, true},  {20, true, 12, 5, true},
        {21, false, 6, 3, false}, {0, false, 20, 11, false}, {11, false, 20, 11, false},
    };
    for (const Case& c : cases) {
        bool spreadsheet = !c.spreadsheet;
        int full = SaveAsPreselectedIndex(c.type, c.headers, &spreadsheet);
        EXPECT_EQ(full, c.full) << c.type << "/" << c.headers;
        EXPECT_EQ(spreadsheet, c.spreadsheet) << c.type;
        EXPECT_EQ(SaveAsShortIndexOf(full), c.shortIndex) << c.type;
    }
    const int pairs[12] = {1, 2, 6, 11, 12, 13, 14, 15, 16, 19, 20, 26};
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(SaveAsFullIndexOf(i), pairs[i - 1]);
        EXPECT_EQ(SaveAsShortIndexOf(pairs[i - 1]), i);
    }
    EXPECT_EQ(SaveAsFullIndexOf(13), 13);
    EXPECT_EQ(SaveAsFullIndexOf(0), 0);
}

std::vector<std::pair<std::u16string, std::u16string>> Pairs(const std::u16string& filter) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (size_t at = 0; at < filter.size() && filter[at] != 0;) {
        std::u16string label = filter.c_str() + at;
        at += label.size() + 1;
        std::u16string pattern = filter.c_str() + at;
        at += pattern.size() + 1;
        out.emplace_back(label, pattern);
    }
    return out;
}

TEST(SaveAsDialogTables, FilterTexts) {
    auto full = Pairs(SaveAsFilterText(false));
    ASSERT_EQ(full.size(), 27u);
    const char16_t* named[27][2] = {
        {u"CSV", u"*.csv"}, {u"CSV with headers", u"*.csv"}, {u"Dbase 2", u"*.dbf"}, {u"Dbase 3", u"*.dbf"},
        {u"DIF", u"*.dif"}, {nullptr, nullptr}, {u"Excel", u"*.xls"}, {u"Excel with headers", u"*.xls"},
        {u"Excel5", u"*.xls"}, {u"Excel5 with headers", u"*.xls"}, {nullptr, nullptr}, {nullptr, nullptr},
        {u"HTML Table", u"*.html;*.htm"}, {u"PDF", u"*.pdf"}, {u"Quellmark Report", u"*.qmr"}, {u"SQL", u"*.sql"},
        {u"SYLK", u"*.xls"}, {u"SYLK with headers", u"*.xls"}, {u"Text", u"*.txt"}, {u"Text with headers", u"*.txt"},
        {u"WKS", u"*.wks"}, {u"WKS with headers", u"*.wks"}, {u"WK1", u"*.wk1"}, {u"WK1 with headers", u"*.wk1"},
        {u"Windows Metafile", u"*.wmf"}, {u"XML", u"*.xml"}, {u"XSL-FO", u"*.fo"},
    };
    for (size_t i = 0; i < 27; ++i) {
        if (named[i][0] == nullptr) continue;
        EXPECT_EQ(full[i].first, named[i][0]) << i + 1;
        EXPECT_EQ(full[i].second, named[i][1]) << i + 1;
    }
    auto shortList = Pairs(SaveAsFilterText(true));
    ASSERT_EQ(shortList.size(), 12u);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(shortList[i - 1], full[SaveAsFullIndexOf(i) - 1]) << i;
}

// The encoding list of the extension as a script's action sees it.
struct EncodingSeen {
    int count = -1;
    int32_t selected = -2;
    bool enabled = false;
    int select = -2;  // an item to select (-1: none) before accepting
};

void LookAtEncodings(HWND extension, void* context) {
    auto* seen = static_cast<EncodingSeen*>(context);
    HWND list = GetDlgItem(extension, saveAsEncodingList);
    seen->count = int(SendMessageW(list, CB_GETCOUNT, 0, 0));
    LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
    seen->selected = at < 0 ? -1 : int32_t(SendMessageW(list, CB_GETITEMDATA, WPARAM(at), 0));
    seen->enabled = IsWindowEnabled(list) != 0;
    if (seen->select != -2) SendMessageW(list, CB_SETCURSEL, WPARAM(seen->select), 0);
}

struct DialogRun {
    int32_t type;          // the request's type (999: the short list)
    int32_t encoding;      // the request's encoding
    std::vector<DWORD> types;  // the types chosen in the dialog
    int select;            // the encoding item selected before accepting (-2: none chosen)
    const char* path;      // empty: cancel
    // What came out.
    DWORD preselected;
    int result;
    int32_t outType;
    int32_t outFlags;
    int32_t outEncoding;
    int count;             // the encoding list's items when accepted
    int32_t shownEncoding; // its selected item's code
    bool enabled;
};

TEST(SaveAsDialogRun, ScriptedAnswers) {
    Report report(kRows);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    DialogRun runs[] = {
        // Excel with headers (-1) is preselected; accepted as it is.
        // The list keeps what the extension showed first until the type changes.
        {-1, 8, {}, -2, "/tmp/a.xls", 8, 1, 1, saveWithHeaders, 8, 4, 8, true},
        // An HTML page preselects Text with headers; choosing HTML Table gives 14.
        {16, 8, {13}, -2, "/tmp/b.html", 20, 1, 14, 0, 8, 4, 8, true},
        // Excel5 with headers: the header and spreadsheet flags.
        {2, 8, {10}, -2, "/tmp/c.xls", 19, 1, 15, saveWithHeaders | saveSpreadsheet, -1, 0, -1, false},
        // XML empties and disables the encoding list; back to Text it offers
        // the four encodings with Unicode LE.
        {2, 4, {26}, -2, "/tmp/d.xml", 19, 1, 17, 0, -1, 0, -1, false},
        {2, 4, {26, 19}, -2, "/tmp/e.txt", 19, 1, 2, 0, 8, 4, 8, true},
        // The request's encoding is preselected; nothing selected gives -1.
        {3, 4, {}, -2, "/tmp/f.csv", 1, 1, 3, 0, 4, 4, 4, true},
        {3, 9, {}, -1, "/tmp/g.csv", 1, 1, 3, 0, -1, 4, 9, true},
        {3, 2, {}, 3, "/tmp/h.csv", 1, 1, 3, 0, 4, 4, 2, true},
        // The short list: the enhanced metafile is its third entry.
        {999, 8, {3}, -2, "/tmp/i.emf", 11, 1, 21, 0, -1, 0, -1, false},
        // Cancel leaves the options as they were.
        {-3, 9, {20}, -2, "", 2, 0, 3, saveWithHeaders, 9, 4, 8, true},
    };
    for (const DialogRun& r : runs) {
        SCOPED_TRACE(std::string(r.path) + " " + std::to_string(r.type));
        lvResetUi();
        EncodingSeen seen;
        seen.select = r.select;
        lvSaveFileScript script;
        script.types = r.types;
        script.action = LookAtEncodings;
        script.context = &seen;
        script.path = text16::FromUtf8(r.path);
        lvScriptSaveFile(script);
        SaveAsOptions options;
        options.instance = report.instance;
        options.type = r.type == 999 ? 0 : r.type < 0 ? -r.type : r.type;
        options.flags = r.type < 0 ? saveWithHeaders : 0;
        options.restrictedList = r.type == 999;
        options.encoding = r.encoding;
        EXPECT_EQ(SaveAsDialog(options), r.result);
        ASSERT_FALSE(lvUiEvents().empty());
        const lvUiEvent& shown = lvUiEvents().front();
        EXPECT_EQ(shown.kind, lvUiEvent::SaveFileDialogShown);
        EXPECT_EQ(shown.type, r.preselected);
        EXPECT_EQ(std::count(shown.caption.begin(), shown.caption.end(), u'\t'), r.type == 999 ? 24 : 54);
        EXPECT_EQ(options.type, r.outType);
        EXPECT_EQ(options.flags, r.outFlags);
        EXPECT_EQ(options.encoding, r.outEncoding);
        EXPECT_EQ(seen.count, r.count);
        EXPECT_EQ(seen.selected, r.shownEncoding);
        EXPECT_EQ(seen.enabled, r.enabled);
        if (r.result != 0) {
            EXPECT_EQ(options.fileName, text16::FromUtf8(r.path));
        }
    }
    lvResetUi();
}

// A save-as without a file name asks; a report that may not prompt, or a
// cancelled dialog, answers -2.
TEST(SaveAsDialogRun, SaveAsAsksForTheFile) {
    Report report(kRows);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    report.instance->flags3 &= ~lxFlag3NoUserPrompts;  // a data store does not ask unless told it may
    testing_ole::TempFolder dir;
    lvResetUi();
    lvSaveFileScript script;
    script.path = text16::FromUtf8(dir.File("rows.csv"));
    lvScriptSaveFile(script);
    SaveAsRequest request{};
    request.type = 3;
    request.encoding = 4;
    EXPECT_EQ(SaveAs(report.instance, request), 2);
    EXPECT_NE(files_test::ReadFile(dir.File("rows.csv")).find("1\r\n2\r\n"), std::string::npos);
    EXPECT_EQ(SaveAs(report.instance, request), -2);  // nothing scripted: cancelled
    report.instance->flags3 |= lxFlag3NoUserPrompts;
    lvScriptSaveFile(script);
    EXPECT_EQ(SaveAs(report.instance, request), -2);
    EXPECT_EQ(lvUiEvents().size(), 2u);  // no dialog the third time
    lvResetUi();
}

}  // namespace
