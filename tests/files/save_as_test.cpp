// The save-as dispatcher: what each type code writes (or answers), the
// tab-separated text's quoting, header names, query mode around a save,
// the worksheet's row limit and column widths, SQL statements that cannot
// be written, and files that are only replaced by complete ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/report_window.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/query_mode.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "files/save_as.h"
#include "files_fixture.h"
#include "platform/shr/byteorder.h"
#include "platform/win/clipboard.h"

namespace {

using files_test::ReadFile;
using files_test::Report;
using files_test::W;
using files_test::WriteFile;
using testing_ole::TempFolder;

// Three rows over a select the report could take criteria for.
const char kRows[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=name dbname=\"emp.emp_name\")\n"
    " column=(type=blob name=photo dbname=\"photo\")\n"
    " retrieve=\"SELECT id, emp_name, photo FROM t\")\n"
    "data(1, \"Anna\", 2, \"Bo\", 3, null)\n";

// A report set up without a window and ready to be saved. The constructor uses EXPECT because the
// fatal ASSERT macros return from the function, which a constructor does not allow.
struct SavedReport : Report {
    SavedReport(const std::string& source = kRows) : Report(source) {
        EXPECT_EQ(RunWindowlessSetup(instance), 1);
        // With prompts off, a save that lacks a file name answers -2 instead of opening the
        // dialog, so no test here waits for an answer.
        instance->flags3 |= lxFlag3NoUserPrompts;
    }
    // Goes through the public SaveAs with a request filled by hand. The request starts zeroed,
    // which supplies the terminator after the copied name; names are cut at 255 code units. A
    // negative type asks for the same format with a header row.
    int32_t Save(int32_t type, const std::string& path, int32_t encoding = 4) {
        SaveAsRequest request{};
        std::u16string name = W(path);
        for (size_t i = 0; i < name.size() && i < 255; ++i) request.fileName[i] = name[i];
        request.type = type;
        request.encoding = encoding;
        return SaveAs(instance, request);
    }
};

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Runs the type codes over the same three rows. The result is the row count, 3, for nearly all
// formats, 1 for XML, and -2 where a file name or type would have to be asked for. The text
// formats leave out the blob column photo and write the null name of row 3 as an empty cell.
TEST(SaveAsTest, EachTypeCodeWritesItsFormatOrGivesItsAnswer) {
    TempFolder dir;
    SavedReport report;
    struct Case {
        int32_t type;
        const char* file;     // empty: no file name
        int32_t result;
        const char* starts;   // the file's first bytes; null: no file
    };
    const Case cases[] = {
        {3, "plain.csv", 3, "1,Anna\r\n2,Bo\r\n3,\r\n"},
        {-3, "headed.csv", 3, "id,emp_name\r\n1,Anna\r\n"},
        {2, "plain.txt", 3, "1\tAnna\r\n2\tBo\r\n3\t\r\n"},
        {-2, "headed.txt", 3, "id\temp_name\r\n1\tAnna\r\n"},
        {25, "outside.txt", 3, "1\tAnna\r\n"},         // outside 1..21: tab-separated text
        {10, "table.sql", 3, "BEGIN;\r\nCREATE TABLE \"table\" (\"id\" DOUBLE PRECISION, \"emp_name\" VARCHAR(20));\r\n"},
        {4, "sheet.slk", 3, "ID;PLorvantine\r\n"},
        {7, "sheet.dif", 3, "TABLE\r\n0,1\r\n"},
        {1, "sheet.xls", 3, "\x09\x00\x04\x00\x02\x00\x10\x00"},
        {15, "book.xls", 3, "\xD0\xCF\x11\xE0"},       // a compound file
        {20, "book.xlsx", 3, "PK"},                   // a zip package
        {9, "table.dbf", 3, "\x03"},
        {8, "old.dbf", 3, "\x02\x03\x00"},            // 16-bit record count 3
        {12, "report.qmr", 3, ""},
        {0, "asked.txt", -2, nullptr},                // no type: the dialog, which this build has not
        {999, "short.txt", -2, nullptr},
        {2, "", -2, nullptr},
        {13, "picture.wmf", 3, "\xD7\xCD\xC6\x9A"},  // the placeable header's key
        // Documents of their own, titled by the file's name for a report
        // without one; no objects to lay out.
        {14, "table.html", 3,
         "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>table</title>"
         "\r\n</head>\r\n<body>\r\n<TABLE WIDTH=0>\r\n"},
        {16, "page.html", 3,
         "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>page</title>"
         "\r\n</head>\r\n<body>\r\n"},
        {17, "rows.xml", 1, "\xFF\xFE"},            // UTF-16LE, as band export declares
        {18, "rows.fo", 3, "\xFF\xFE<\0?\0x\0m\0l\0"},  // UTF-16LE behind its mark
        {19, "rows.pdf", 3, "%PDF-"},                 // printed: no PDF settings ask for XSL-FO
        {21, "picture.emf", 3, "\x01\x00\x00\x00"},  // the header record
    };
    for (const Case& c : cases) {
        std::string path = c.file[0] != 0 ? dir.File(c.file) : "";
        EXPECT_EQ(report.Save(c.type, path), c.result) << c.type << " " << c.file;
        if (path.empty()) continue;
        // A save that answered -2 must not have created the file, even though a name was given.
        if (c.starts == nullptr) {
            EXPECT_FALSE(Exists(path)) << c.type;
            continue;
        }
        // These four prefixes contain zero bytes, at which a conversion from const char* would
        // stop, so their lengths are given by hand. For type 18 the 12 bytes are the 2 of the mark
        // and 5 characters of 2 bytes. A new case with a zero byte in its prefix needs its length
        // added here.
        std::string starts = c.type == 1 || c.type == 8 || c.type == 21 || c.type == 18
                                 ? std::string(c.starts, c.type == 1 ? 8 : c.type == 18 ? 12 : c.type == 21 ? 4 : 3)
                                 : c.starts;
        EXPECT_EQ(ReadFile(path).substr(0, starts.size()), starts) << c.type;
    }
}

TEST(SaveAsTest, TheClipboardTakesTheRowsWithoutAnyFile) {
    SavedReport report;
    // Clearing first makes sure that the text read below comes from this save.
    shClipboardClear();
    // Type 11 with the sign for headers. The empty name that gives -2 for type 2 is fine here, as
    // no file is needed.
    EXPECT_EQ(report.Save(-11, ""), 3);
    std::u16string text;
    ASSERT_TRUE(shClipboardGetText(&text));
    EXPECT_EQ(text, u"id\temp_name\r\n1\tAnna\r\n2\tBo\r\n3\t\r\n");
}

// A tab, a line break or a leading quote puts the cell in quotes, and quotes inside it are then
// doubled. So a leading quote before lead becomes three quotes, lead and a closing quote, while a
// quote in the middle of otherwise plain text stays single and unquoted.
TEST(SaveAsTest, TabSeparatedTextQuotesOnlyWhatWouldSplitACell) {
    TempFolder dir;
    SavedReport report;
    struct Case {
        const char16_t* value;
        const char* written;
    };
    const Case cases[] = {
        {u"a\"b\tc", "\"a\"\"b\tc\""},
        {u"a\"b", "a\"b"},              // a quote inside, nothing else: as it is
        {u"\"lead", "\"\"\"lead\""},    // a leading quote
        {u"two\r\nlines", "\"two\r\nlines\""},
        {u"line\nfeed", "\"line\nfeed\""},
        {u"", ""},
        {nullptr, ""},                  // null: an empty cell
    };
    for (const Case& c : cases) {
        if (c.value != nullptr) {
            ASSERT_EQ(SetItemString(report.instance, bufferPrimary, 1, 2, c.value), 0);
        } else {
            ASSERT_EQ(SetItemNull(report.instance, bufferPrimary, itemString, 1, 2), 0);
        }
        std::string path = dir.File("quoted.txt");
        ASSERT_EQ(report.Save(2, path), 3);
        // The 4 extra bytes are "1" and the tab before the cell and the line end after it.
        // Including the line end proves that nothing follows the expected cell text.
        EXPECT_EQ(ReadFile(path).substr(0, std::string(c.written).size() + 4), "1\t" + std::string(c.written) + "\r\n")
            << text16::ToUtf8(c.value != nullptr ? c.value : u"<null>");
    }
}

// The database name wins over the column's name, and of either only the part after the last dot is
// used: "owner.emp.salary" gives "salary". Empty text counts as missing, so the last case falls
// through to the number.
TEST(SaveAsTest, HeaderNamesComeFromTheDatabaseNameTheNameOrTheNumber) {
    struct Case {
        const char16_t* dbName;
        const char16_t* name;
        int32_t number;
        const char16_t* header;
    };
    const Case cases[] = {
        {u"emp.emp_name", u"n", 2, u"emp_name"},
        {u"owner.emp.salary", nullptr, 3, u"salary"},
        {nullptr, u"plain", 4, u"plain"},
        {nullptr, u"a.b", 5, u"b"},
        {nullptr, nullptr, 7, u"col_7"},
        {u"", u"", 8, u"col_8"},
    };
    for (const Case& c : cases) {
        ColumnDesc column{};
        // The casts only satisfy the non-const fields. The pointers lead to string literals, so
        // SaveAsHeaderName must not write through them.
        column.dbName = const_cast<char16_t*>(c.dbName);
        column.name = const_cast<char16_t*>(c.name);
        EXPECT_EQ(SaveAsHeaderName(column, c.number), c.header) << c.number;
    }
}

TEST(SaveAsTest, AReportInQueryModeWritesItsRetrievedRowsAndStaysInQueryMode) {
    TempFolder dir;
    for (int32_t type : {3, 2, 1}) {
        // A new report for each type, since the toggle below changes its mode and the save is
        // expected to leave it changed.
        SavedReport report;
        ASSERT_EQ(ToggleQueryMode(report.instance, 0), 1);
        // Taken after the toggle, when the primary buffer holds the criteria. The save has to
        // bring back the three retrieved rows for writing and then restore this state, which the
        // count and the flag check together.
        int32_t criteriaRows = GetRowCount(report.instance->tableData, bufferPrimary);
        std::string path = dir.File("query." + std::to_string(type));
        EXPECT_EQ(report.Save(type, path), 3) << type;
        EXPECT_TRUE(report.instance->Flag2(lxFlag2QueryMode)) << type;
        EXPECT_EQ(GetRowCount(report.instance->tableData, bufferPrimary), criteriaRows) << type;
        if (type != 1) {
            EXPECT_NE(ReadFile(path).find("Bo"), std::string::npos) << type;
        }
    }
}

// The timestamp column is treated like the blob one: neither can be written. In the other tests
// such a column is just left out, but with no other column remaining the save answers -1 and
// creates no file.
TEST(SaveAsTest, AReportWithOnlyBlobColumnsWritesNothing) {
    TempFolder dir;
    SavedReport report(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        "table(column=(type=blob name=photo dbname=\"photo\") column=(type=timestamp name=ts dbname=\"ts\"))\n");
    for (int32_t type : {1, 2, 3, 9}) {
        std::string path = dir.File("none." + std::to_string(type));
        EXPECT_EQ(report.Save(type, path), -1) << type;
        EXPECT_FALSE(Exists(path)) << type;
    }
}

// A report of one long column with n rows.
void FillRows(LXInstance* report, int32_t n) {
    // SetPrimaryItemValue counts rows from 0 but columns from 1, unlike SetItemString, whose first
    // row is 1.
    for (int32_t r = 0; r < n; ++r) {
        auto* value = static_cast<int32_t*>(NewItemValue(report, 4));
        *value = r + 1;
        // A failed ASSERT leaves only this function, not the calling test, and it needs the
        // function to return void.
        ASSERT_EQ(SetPrimaryItemValue(report, r, 1, value), 1);
    }
}

// The limit applies to data rows plus header: 65,534 rows with a header make 65,535 and are
// written, while 65,535 with a header make 65,536 and are refused.
TEST(SaveAsTest, TheWorksheetTakesAtMost65535RowsTheHeaderCounted) {
    TempFolder dir;
    const std::string source =
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\ntable(column=(type=long name=n dbname=\"n\"))\n";
    struct Case {
        int32_t rows;
        int32_t type;  // -1: with the header row
        bool written;
    };
    const Case cases[] = {{65535, 1, true}, {65536, 1, false}, {65534, -1, true}, {65535, -1, false}};
    for (const Case& c : cases) {
        SavedReport report(source);
        FillRows(report.instance, c.rows);
        std::string path = dir.File("limit.xls");
        // The cases share one name, so a file left by the case before would make a refused save
        // look as if it had written.
        std::filesystem::remove(path);
        // The answer counts data rows without the header, so the case of 65,534 rows gives 65,534
        // although the sheet has one row more.
        EXPECT_EQ(report.Save(c.type, path), c.written ? c.rows : -1) << c.rows << " " << c.type;
        EXPECT_EQ(Exists(path), c.written) << c.rows << " " << c.type;
        if (!c.written) continue;
        // DIMENSIONS (after the 8 bytes of BOF): rows 0 to 65,535.
        std::string bytes = ReadFile(path);
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        // A record starts with its type and its length, two bytes each. The type of DIMENSIONS is
        // therefore at 8, its first row at 12 and the end of its rows at 14. The end is one past
        // the last index, so both written cases give 65,535.
        EXPECT_EQ(shReadLE16(p + 8), 0x0000);
        EXPECT_EQ(shReadLE16(p + 14), 65535);
    }
}

// Widths are in 1/256 of a character. The first column holds 10 characters but its header has 30,
// which gives 30 * 256 = 7680. The second is declared with 300 and is held to 255, as 300 * 256 =
// 76,800 would not fit the 16-bit field, while 255 * 256 = 65,280 does.
TEST(SaveAsTest, WorksheetColumnWidthsFollowTheLongerOfColumnAndHeader) {
    TempFolder dir;
    SavedReport report(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        "table(column=(type=char(10) name=a_header_name_of_thirty_chars_ dbname=\"a_header_name_of_thirty_chars_\") column=(type=char(300) name=wide dbname=\"wide\"))\n"
        "data(\"x\", \"y\")\n");
    std::string path = dir.File("widths.xls");
    ASSERT_EQ(report.Save(-1, path), 1);
    std::string bytes = ReadFile(path);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // BOF (8), DIMENSIONS (12), then COLWIDTH of column 0, the header label,
    // COLWIDTH of column 1.
    size_t at = 20;
    ASSERT_EQ(shReadLE16(p + at), 0x0024);
    // The width follows the 4 bytes of type and length and one byte each for the first and last
    // column; the whole record takes 8 bytes.
    EXPECT_EQ(shReadLE16(p + at + 6), 30 * 256);
    at += 8;
    ASSERT_EQ(shReadLE16(p + at), 0x0004);
    // After the 4 bytes of type and length come the row and column, two bytes each, and three
    // attribute bytes, of which this is the last.
    EXPECT_EQ(p[at + 10], 122);  // a header cell's attribute
    // A label's size depends on its text, so the step to the next record uses the length stored in
    // the record.
    at += 4 + shReadLE16(p + at + 2);
    ASSERT_EQ(shReadLE16(p + at), 0x0024);
    EXPECT_EQ(shReadLE16(p + at + 6), 255 * 256);
}

// The table name in the statements is the file's name without its extension, here "rows". A quote
// inside a value is doubled, so O'Neil is written as 'O''Neil'.
TEST(SaveAsTest, SqlStatementsDoubleQuotesAndRefuseTextsHoldingANulByte) {
    TempFolder dir;
    SavedReport report;
    std::string path = dir.File("rows.sql");
    ASSERT_EQ(SetItemString(report.instance, bufferPrimary, 2, 2, u"O'Neil"), 0);
    ASSERT_EQ(report.Save(10, path), 3);
    EXPECT_NE(ReadFile(path).find("INSERT INTO \"rows\" VALUES (2, 'O''Neil');\r\n"), std::string::npos);
    // A NUL byte of a value: nothing is written, the older file stays.
    std::u16string nul = u"a";
    // A real zero would end the text at c_str(). The lone low surrogate 0xDC00 gets through and is
    // what the writer has to recognise as the NUL byte.
    nul += char16_t(0xDC00);
    ASSERT_EQ(SetItemString(report.instance, bufferPrimary, 1, 2, nul.c_str()), 0);
    // Read before the refused save, so the comparison covers the complete output of the successful
    // one.
    std::string before = ReadFile(path);
    EXPECT_EQ(report.Save(10, path), -1);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);  // no file left beside it
}

}  // namespace
