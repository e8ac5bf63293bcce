// The delimited-text reader: quoted fields with separators, doubled quotes
// and line ends, a byte order mark, and a bad row that imports nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "data/row_moves.h"
#include "data/runtime.h"
#include "data/text_import.h"
#include "data_fixture.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Flattens split rows into one string, with a bar between fields and a line feed after each row,
// so a whole result is compared at once. An empty field shows as nothing beside its bar, and a
// line feed inside a field is kept as it is.
std::string Joined(const std::vector<std::vector<std::u16string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t f = 0; f < row.size(); ++f) out += (f ? "|" : "") + text16::ToUtf8(row[f]);
        out += "\n";
    }
    return out;
}

TEST(TextImportSplit, QuotedFieldsLineEndsAndByteOrderMark) {
    std::vector<std::vector<std::u16string>> rows;
    int32_t bad = 0;
    // The mark is a separate literal because a hex escape would swallow the digit 1 that follows.
    // Row 2 ends in a separator and so has an empty third field; in row 3 the quoted line feed
    // stays in the field, and a bare pair of quotes is an empty field.
    ASSERT_TRUE(SplitDelimitedText("\xEF\xBB\xBF" "1,\"a, b\",x\r\n2,\"say \"\"hi\"\"\",\r\n3,\"two\nlines\",\"\"\n",
                                   ',', &rows, &bad));
    EXPECT_EQ(Joined(rows), "1|a, b|x\n2|say \"hi\"|\n3|two\nlines|\n");

    // The same vector is passed again and must hold just the new rows. A lone CR ends a row, and
    // the last row counts without a line end.
    EXPECT_TRUE(SplitDelimitedText("a\tb\rc\td", '\t', &rows, &bad));
    EXPECT_EQ(Joined(rows), "a|b\nc|d\n");

    // An unclosed quote swallows the rest of the text, yet the line reported is 2, where the quote
    // opened, not the line where the text ran out.
    EXPECT_FALSE(SplitDelimitedText("1,ok\n2,\"open\n3,x\n", ',', &rows, &bad));
    EXPECT_EQ(bad, 2);
    EXPECT_FALSE(SplitDelimitedText("1,ok\n2,\"q\"x\n", ',', &rows, &bad));
    EXPECT_EQ(bad, 2);
    // A quote inside a field that did not begin with one is refused as well, rather than taken as
    // text.
    EXPECT_FALSE(SplitDelimitedText("1,a\"b\n", ',', &rows, &bad));
    EXPECT_EQ(bad, 1);
}

class TextImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        report = MakeReport({{itemLong}, {itemString}});
        // The tests read the primary buffer straight from the table, so the buffers have to be
        // there before the first import.
        ASSERT_TRUE(EnsureBuffers(report));
    }
    void TearDown() override { DestroyRuntime(report); }
    LXInstance* report = nullptr;
};

TEST_F(TextImportTest, RowsGoIntoThePrimaryBuffer) {
    int32_t bad = -1;
    // The result is the number of rows added. The last line has just one field, so its second
    // column stays null, which ItemText shows as <null>. Rows count from 0 in the buffer, columns
    // from 1.
    EXPECT_EQ(ImportDelimitedText(report, "\xEF\xBB\xBF" "7,\"x, \"\"y\"\"\"\n8,\"a\nb\"\n9\n", ',', &bad), 3);
    LXDataBuffer* b = Table(report)->primaryBuffer;
    ASSERT_EQ(b->rowCount, 3);
    EXPECT_EQ(ItemLong(b, 0, 1), 7);
    EXPECT_EQ(ItemText(b, 0, 2), u"x, \"y\"");
    EXPECT_EQ(ItemText(b, 1, 2), u"a\nb");
    EXPECT_EQ(ItemLong(b, 2, 1), 9);
    EXPECT_EQ(ItemText(b, 2, 2), u"<null>");
}

TEST_F(TextImportTest, ABadRowImportsNothing) {
    struct Case {
        const char* text;
        int result;
        int32_t row;
    } cases[] = {
        {"1,a\nnot a number,b\n", importBadValue, 2},
        {"1,a\n2,b,extra\n", importBadValue, 2},
        {"1,a\n2,\"b\n", importBadFormat, 2},
    };
    // Each text starts with a good row, so a row count of 0 shows that the rows ahead of the bad
    // one are not kept either. That also lets the cases share one report.
    for (const Case& c : cases) {
        int32_t bad = 0;
        EXPECT_EQ(ImportDelimitedText(report, c.text, ',', &bad), c.result) << c.text;
        EXPECT_EQ(bad, c.row) << c.text;
        EXPECT_EQ(Table(report)->primaryBuffer->rowCount, 0) << c.text;
    }
}

// Blank lines make no rows; a first line naming the columns is a header;
// the request's ranges pick records and fields; an empty field keeps the
// column's initial value; a bad row is named by its line.
TEST_F(TextImportTest, BlankLinesHeadersRangesAndInitialValues) {
    TableData* table = Table(report);
    // The two columns are known in different ways: the first by name, the second by dbName. The
    // header cases match the second by "t.label" and by "Label" alone, without regard to case. In
    // "id,name" the second word matches no column, so the line is taken as data and fails because
    // "id" is no number.
    table->columns[1].name = shPoolStrDup(report->pool, u"id");
    table->columns[2].dbName = shPoolStrDup(report->pool, u"t.label");
    table->columns[2].initial = shPoolStrDup(report->pool, u"none");
    // The numbers after the kind come in pairs: first and last record, first and last field, then
    // the column to start at. A last value of 0 means up to the end. So 2, 3 picks records 2 to 3,
    // and 1, 0, 2, 3 takes all records but just fields 2 to 3. The last case starts at column 2,
    // which leaves id null.
    struct Case {
        const char* text;
        ImportRequest ranges;
        int result;
        const char* rows;  // id|label per row; for a refusal, the bad line
    } cases[] = {
        {"1,a\n\n2,b\r\n   \r\n3,c\n\n", {}, 3, "1|a 2|b 3|c"},
        {"ID,Label\n1,a\n", {}, 1, "1|a"},
        {"id,t.label\n1,a\n", {}, 1, "1|a"},
        {"id,name\n1,a\n", {}, importBadValue, "1"},
        {"1,\n2\n", {}, 2, "1|none 2|none"},
        {"\n\n1,a\n\nx,b\n", {}, importBadValue, "5"},
        {"1,a\n2,b\n3,c\n4,d\n", {u"", 0, 2, 3}, 2, "2|b 3|c"},
        {"0,1,a,z\n0,2,b,z\n", {u"", 0, 1, 0, 2, 3}, 2, "1|a 2|b"},
        {"a\nb\n", {u"", 0, 1, 0, 1, 0, 2}, 2, "<null>|a <null>|b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one report, so rows of the previous case are discarded first; the next
        // import would append to them.
        DiscardRowRange(report, 1, GetRowCount(table, bufferPrimary), bufferPrimary);
        int32_t bad = 0;
        ASSERT_EQ(ImportDelimitedText(report, c.text, ',', &bad, c.ranges), c.result);
        // Refusals are negative, while successful imports return their row count. For a refusal,
        // the rows text holds the bad line: in the fifth-line case, blank lines are counted
        // although they make no rows.
        if (c.result < 0) {
            EXPECT_EQ(std::to_string(bad), c.rows);
            EXPECT_EQ(GetRowCount(table, bufferPrimary), 0);
            continue;
        }
        LXDataBuffer* b = table->primaryBuffer;
        std::string rows;
        for (int32_t r = 0; r < b->rowCount; ++r) {
            // A null item is a null pointer in the row, so it is tested before ItemLong reads a
            // number.
            std::string id = b->rows[r][1] == 0 ? "<null>" : std::to_string(ItemLong(b, r, 1));
            rows += (r ? " " : "") + id + "|" + text16::ToUtf8(ItemText(b, r, 2));
            // Both bits are required on an imported row: it is new, and its items count as
            // changed.
            EXPECT_EQ(RowHeaderOf(b->rows[r])->status & (rowStatusNew | rowStatusModified),
                      rowStatusNew | rowStatusModified);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// A NUL would cut its field short, and text that is not in its encoding
// would come in changed: the file imports nothing, and the line is named.
TEST_F(TextImportTest, TextNotInItsEncodingImportsNothing) {
    using namespace std::string_literals;
    auto utf16 = [](std::u16string_view text, bool mark) {
        std::string bytes = mark ? "\xFF\xFE" : "";
        for (char16_t u : text) bytes += {char(u & 0xFF), char(u >> 8)};
        return bytes;
    };
    // The bytes are a std::string built with the s suffix, since a plain C string would end at the
    // first NUL. In the first case the octal escape takes three digits, so the 3 after it is text.
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t kind;
        int result;
        int32_t line;
    } cases[] = {
        {"a NUL inside a number", "12\0003,a\n"s, importCsv, importNulCharacter, 1},
        {"a NUL inside a text", "1,a\0b\n"s, importCsv, importNulCharacter, 1},
        {"a NUL on a later line of a quoted field", "1,a\n2,\"x\ny\0\"\n"s, importCsv, importNulCharacter, 3},
        {"a NUL after the last field", "1,a\n2,b\0"s, importCsv, importNulCharacter, 2},
        {"a NUL in tab-separated text", "1\ta\n2\tb\0c\n"s, importTabText, importNulCharacter, 2},
        {"UTF-16 without its byte order mark", utf16(u"1,a,b\n", false), importCsv, importNulCharacter, 1},
        {"UTF-16 holding a NUL", utf16(u"1,a\n2,b\0c\n"s, true), importCsv, importNulCharacter, 2},
        {"UTF-16 with a byte left over", utf16(u"1,a\n2,b\n", true) + "x", importCsv, importBadEncoding, 3},
        {"UTF-16 with a lone high surrogate", utf16(u"1,a\n2,b\xD800\n", true), importCsv, importBadEncoding, 2},
        {"UTF-16 with a lone low surrogate", utf16(u"1,\xDC00\n", true), importCsv, importBadEncoding, 1},
    };
    const std::string path = ::testing::TempDir() + "/lv_import_encoding";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // file before the import opens it. Binary mode keeps line ends and NULs unaltered.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        int32_t bad = 0;
        EXPECT_EQ(ImportFileDispatch(report, {text16::FromUtf8(path), c.kind}, &bad), c.result);
        EXPECT_EQ(bad, c.line);
        EXPECT_EQ(Table(report)->primaryBuffer->rowCount, 0);
    }
    // A pair of surrogates is one character.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << utf16(u"1,\xD83D\xDE00\n", true);
    int32_t bad = 0;
    EXPECT_EQ(ImportFileDispatch(report, {text16::FromUtf8(path), importCsv}, &bad), 1);
    EXPECT_EQ(ItemText(Table(report)->primaryBuffer, 0, 2), u"\xD83D\xDE00");
    std::remove(path.c_str());
}

TEST_F(TextImportTest, DispatchByKindAndExtension) {
    std::string dir = ::testing::TempDir();
    // The mixed-case extensions check that the choice by extension ignores case.
    std::string csv = dir + "/lv_import_rows.CSV";
    std::ofstream(csv, std::ios::binary) << "1,a\n";
    std::string txt = dir + "/lv_import_rows.txt";
    std::ofstream(txt, std::ios::binary) << "2\tb\n3\tc\n";
    std::string tsv = dir + "/lv_import_rows.Tsv";
    std::ofstream(tsv, std::ios::binary) << "4\td\n";
    int32_t bad = 0;
    EXPECT_EQ(ImportFileDispatch(report, {text16::FromUtf8(csv), importChooseByExtension}, &bad), 1);
    // Cuts off the four characters of ".txt". With importAddExtension the import has to put them
    // back to find the file; without that flag, the same name is refused below for having no known
    // extension.
    std::string noDot = txt.substr(0, txt.size() - 4);
    EXPECT_EQ(ImportFileDispatch(report, {text16::FromUtf8(noDot), importTabText | importAddExtension}, &bad), 2);
    // One row from the first file plus two from the second: imports add to the buffer instead of
    // replacing its rows.
    EXPECT_EQ(Table(report)->primaryBuffer->rowCount, 3);
    EXPECT_EQ(ImportFileDispatch(report, {text16::FromUtf8(tsv), importChooseByExtension}, &bad), 1);
    EXPECT_EQ(ImportFileDispatch(report, {text16::FromUtf8(noDot), importChooseByExtension}, &bad),
              importBadExtension);
    EXPECT_EQ(ImportFileDispatch(report, {u"x.dbf", importDbase}, &bad), importCannotOpen);
    EXPECT_EQ(ImportFileDispatch(report, {u"x.bin", 0x1000}, &bad), importUnknownKind);
    EXPECT_EQ(ImportFileDispatch(report, {text16::FromUtf8(dir + "/lv_missing.csv"), importCsv}, &bad),
              importCannotOpen);
    std::remove(csv.c_str());
    std::remove(txt.c_str());
    std::remove(tsv.c_str());
}

// A file is read a piece at a time: rows, quoted fields with line ends and
// doubled quotes, and CR LF pairs cut by a piece's end come out as the
// whole text splits them, wherever the cut falls; a bad value or a quote
// that does not close anywhere in the file imports nothing and gives the
// same line as the whole text does.
TEST_F(TextImportTest, AFileReadInPiecesImportsAsItsWholeTextDoes) {
    // Indexed by i % 4 like the switch below, so each shape of row has its fixed line end: plain
    // with LF, quoted with CR LF, two-line with a lone CR, short quoted with LF.
    const char* const kEnds[] = {"\n", "\r\n", "\r", "\n"};
    std::string body;
    // The size is tested before a row is added, so the body passes 1 MiB by at least 4096 bytes
    // and ends on a whole row. Numbering starts at 1 because the shifted texts put a row 0 in
    // front.
    for (int i = 1; body.size() < (size_t(1) << 20) + 4096; ++i) {
        switch (i % 4) {
        case 0: body += std::to_string(i) + ",plain " + std::to_string(i); break;
        case 1: body += std::to_string(i) + ",\"quoted, " + std::to_string(i) + "\""; break;
        case 2: body += std::to_string(i) + ",\"two\r\nlines \"\"q\"\" " + std::to_string(i) + "\""; break;
        default: body += std::to_string(i) + ",\"x\""; break;
        }
        body += kEnds[i % 4];
    }
    const std::string path = ::testing::TempDir() + "/lv_import_pieces.csv";
    // A report of its own for each import (rows are not taken out again).
    auto importFile = [&](const std::string& text, int32_t* bad, std::vector<std::vector<std::u16string>>* rows,
                          int32_t* rowIdsBefore = nullptr, int32_t* rowIdsAfter = nullptr) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        LXInstance* r = MakeReport({{itemLong}, {itemString}});
        EXPECT_TRUE(EnsureBuffers(r));
        // The id counter is read on both sides of the import, so a caller can tell whether a
        // refused file used up row ids.
        if (rowIdsBefore != nullptr) *rowIdsBefore = Table(r)->lastRowId;
        const int result = ImportFileDispatch(r, {text16::FromUtf8(path), importCsv}, bad);
        if (rowIdsAfter != nullptr) *rowIdsAfter = Table(r)->lastRowId;
        LXDataBuffer* b = Table(r)->primaryBuffer;
        // The rows are copied out as text before the report that owns them is destroyed.
        rows->clear();
        for (int32_t i = 0; i < b->rowCount; ++i)
            rows->push_back({text16::FromUtf8(std::to_string(ItemLong(b, i, 1))), ItemText(b, i, 2)});
        DestroyRuntime(r);
        return result;
    };
    // Every place of a few rows' bytes falls on the piece's end once.
    for (size_t shift = 0; shift < 70; shift += 3) {
        SCOPED_TRACE(shift);
        const std::string text = "\xEF\xBB\xBF" "0,p" + std::string(shift, 'p') + "\n" + body;
        std::vector<std::vector<std::u16string>> rows, imported;
        int32_t bad = 0;
        // The split of the whole text in memory is the reference; the file import has to agree
        // with it row by row.
        ASSERT_TRUE(SplitDelimitedText(text, ',', &rows, &bad));
        // Asserted rather than expected, because the loop below indexes both vectors by the same
        // row number.
        ASSERT_EQ(importFile(text, &bad, &imported), int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            ASSERT_EQ(Joined({imported[r]}), Joined({rows[r]})) << "row " << r;
    }
    // The faults stand at the end of the long body, after many good rows. In the second case a bad
    // value comes before an open quote, and the quote wins: importBadFormat is the answer, though
    // the bad value is on an earlier line.
    struct Case {
        std::string tail;
        int result;
    } cases[] = {
        {"oops,z\n", importBadValue},
        {"oops,z\n1,\"open\n", importBadFormat},
        {std::string("1,z\n2,a\0b\n", 11), importNulCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const std::string text = body + c.tail;
        std::vector<std::vector<std::u16string>> rows;
        std::vector<int32_t> lines;
        int32_t expected = 0;
        int fault = 0;
        // If the whole text does not split, the splitter supplies both the expected line and the
        // fault code. Otherwise the fault is a value the splitter cannot see, such as "oops" for a
        // number; that row is the last one, so its line is the last in the list.
        if (!SplitDelimitedText(text, ',', &rows, &expected, &lines, &fault)) {
            ASSERT_EQ(c.result, fault);
        } else {
            expected = lines.back();
        }
        int32_t bad = 0, idsBefore = 0, idsAfter = 0;
        EXPECT_EQ(importFile(text, &bad, &rows, &idsBefore, &idsAfter), c.result);
        EXPECT_EQ(bad, expected);
        EXPECT_TRUE(rows.empty());
        // A refused import must leave the counter alone, even though the rows before the fault
        // were good.
        EXPECT_EQ(idsAfter, idsBefore);
    }
    std::remove(path.c_str());
}

}  // namespace
