// The dBASE reader: a table LibreOffice wrote from a known sheet (dBASE III,
// tests/data/import/make_sheet_dbf.sh), read in the three date orders; a
// dBASE II table; deleted records and blank dates; headers, field lists and
// records the bytes do not hold; and the rows the import adds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "data/dbase_import.h"
#include "data/item_text.h"
#include "data/runtime.h"
#include "data/text_import.h"
#include "data_fixture.h"
#include "platform/shr/datetime.h"
#include "platform/shr/text16.h"

namespace {

// Reads the whole file in binary mode, so no byte is translated. A missing file gives an empty
// string, which the size check at the start of each test using it turns into a clear failure.
std::string Fixture() {
    std::ifstream in(LV_TEST_DATA_DIR "/import/sheet.dbf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records as "field|field..." lines, each after its record number.
std::string Joined(const std::vector<ImportRecord>& records) {
    // The number before the colon is the record's position in the file, not in the result. With
    // record 1 deleted, the first line therefore starts with "2:".
    std::string out;
    for (const ImportRecord& r : records) {
        out += std::to_string(r.line) + ":";
        for (size_t f = 0; f < r.fields.size(); ++f) out += (f ? "|" : "") + text16::ToUtf8(r.fields[f].text);
        out += "\n";
    }
    return out;
}

// The first record starts after the header; each is the deletion mark and
// ID (1), NAME (11), AMOUNT (11) and DAY (8).
constexpr size_t kHeader = 161, kRecord = 32;

TEST(DbaseImport, TableWrittenByLibreOffice) {
    const std::string bytes = Fixture();
    // 161 + 4 * 32 + 1 = 290 bytes, the last being the end mark. The header's 161 are a 32-byte
    // start, four field descriptors of 32 bytes and one closing byte.
    ASSERT_EQ(bytes.size(), kHeader + 4 * kRecord + 1) << "run tests/data/import/make_sheet_dbf.sh";
    struct Case {
        int order;
        const char* records;
    } cases[] = {
        {shDateOrderMDY, "1:1|Anna|2.50|12/31/2006\n2:2|Zo\xC3\xAB|-17.25|02/29/2024\n3:3||0.00|\n"
                         "4:4|O'Neil, Jr.|1000000.50|01/01/1999\n"},
        {shDateOrderDMY, "1:1|Anna|2.50|31/12/2006\n2:2|Zo\xC3\xAB|-17.25|29/02/2024\n3:3||0.00|\n"
                         "4:4|O'Neil, Jr.|1000000.50|01/01/1999\n"},
        {shDateOrderYMD, "1:1|Anna|2.50|2006/12/31\n2:2|Zo\xC3\xAB|-17.25|2024/02/29\n3:3||0.00|\n"
                         "4:4|O'Neil, Jr.|1000000.50|1999/01/01\n"},
    };
    // The same bytes are read each time, and only the order of the date parts in the text may
    // change. Numbers keep the file's two decimals, and a blank date stays an empty field.
    for (const Case& c : cases) {
        std::vector<ImportRecord> records;
        int32_t bad = -1;
        ASSERT_EQ(ReadDbaseRecords(bytes, c.order, &records, &bad), 0);
        EXPECT_EQ(Joined(records), c.records);
    }
}

// Changes of the fixture's bytes: what the reader makes of each.
TEST(DbaseImport, DeletedRecordsDatesAndBrokenFiles) {
    const std::string fixture = Fixture();
    ASSERT_EQ(fixture.size(), kHeader + 4 * kRecord + 1);
    // Records count from 1 and offset 0 is the deletion mark. NAME starts at 2, AMOUNT at 13 and
    // DAY at 24, so at(2, 24) is 161 + 32 + 24 = 217, the first byte of the second record's date.
    auto at = [](int record, size_t offset) { return kHeader + size_t(record - 1) * kRecord + offset; };
    struct Case {
        const char* what;
        // Edits a copy of the fixture in place, so the cases do not build on each other.
        std::function<void(std::string&)> change;
        int result;
        const char* records;  // the records, or the bad record's number
    } cases[] = {
        {"deleted records are left out and not counted",
         [&](std::string& b) { b[at(1, 0)] = '*'; b[at(3, 0)] = '*'; }, 0,
         "2:2|Zo\xC3\xAB|-17.25|02/29/2024\n4:4|O'Neil, Jr.|1000000.50|01/01/1999\n"},
        {"a blank month and day read as 01, a blank year as no date",
         [&](std::string& b) { b.replace(at(1, 28), 4, "    "); b.replace(at(2, 24), 4, "    "); }, 0,
         "1:1|Anna|2.50|01/01/2006\n2:2|Zo\xC3\xAB|-17.25|\n3:3||0.00|\n4:4|O'Neil, Jr.|1000000.50|01/01/1999\n"},
        {"no end mark", [](std::string& b) { b.pop_back(); }, 0, nullptr},
        {"the end mark ends the table", [&](std::string& b) { b.resize(at(3, 0)); b += '\x1A'; }, 0,
         "1:1|Anna|2.50|12/31/2006\n2:2|Zo\xC3\xAB|-17.25|02/29/2024\n"},
        {"a record cut short", [](std::string& b) { b.resize(b.size() - 2); }, importBadRecord, "4"},
        {"version 4", [](std::string& b) { b[0] = 4; }, importBadVersion, "0"},
        {"empty", [](std::string& b) { b.clear(); }, importBadRecord, "0"},
        {"header cut before its field list ends", [](std::string& b) { b.resize(100); }, importBadRecord, "0"},
        {"header length past the file", [](std::string& b) { b[8] = '\xFF'; b[9] = '\x7F'; }, importBadRecord, "0"},
        {"header length before the end mark", [](std::string& b) { b[8] = 64; b[9] = 0; }, importBadRecord, "0"},
        {"record length 0", [](std::string& b) { b[10] = 0; b[11] = 0; }, importBadRecord, "0"},
        {"fields longer than the record", [](std::string& b) { b[10] = 31; b[11] = 0; }, importBadRecord, "0"},
        {"a field of 255 bytes", [](std::string& b) { b[32 + 32 + 16] = '\xFF'; }, importBadRecord, "0"},
        {"no end of the field list", [](std::string& b) { b.resize(160); }, importBadRecord, "0"},
        {"NULs that pad a name, and a date of NULs",
         [&](std::string& b) { b.replace(at(1, 6), 7, 7, '\0'); b.replace(at(2, 24), 8, 8, '\0'); }, 0,
         "1:1|Anna|2.50|12/31/2006\n2:2|Zo\xC3\xAB|-17.25|\n3:3||0.00|\n4:4|O'Neil, Jr.|1000000.50|01/01/1999\n"},
        {"a NUL inside a name", [&](std::string& b) { b[at(2, 3)] = '\0'; }, importNulCharacter, "2"},
        {"a NUL inside an amount", [&](std::string& b) { b[at(4, 15)] = '\0'; }, importNulCharacter, "4"},
        {"a NUL inside a date", [&](std::string& b) { b[at(1, 29)] = '\0'; }, importNulCharacter, "1"},
    };
    // Some edits sit just past a limit. The record cut short loses the end mark and the last byte
    // of record 4. A record length of 31 is one less than the mark and fields need. Offset 32 + 32
    // + 16 is the length byte of the second field descriptor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = fixture;
        c.change(bytes);
        std::vector<ImportRecord> records;
        int32_t bad = -1;
        ASSERT_EQ(ReadDbaseRecords(bytes, shDateOrderMDY, &records, &bad), c.result);
        if (c.result != 0) {
            // On failure the case's text holds the bad record's number, and 0 means that the
            // header or field list is at fault.
            EXPECT_EQ(std::to_string(bad), c.records);
            // A failure gives back no records, not even the good ones read before it, such as the
            // first three when record 4 is cut short.
            EXPECT_TRUE(records.empty());
        } else if (c.records != nullptr) {
            EXPECT_EQ(Joined(records), c.records);
        } else {
            // Reached by the case without an end mark, where only the number of records is
            // checked: the end of the bytes closes the table too.
            EXPECT_EQ(records.size(), 4u);
        }
    }
}

// dBASE II: 32 field slots of 16 bytes after an 8-byte start, one more byte,
// then the records.
TEST(DbaseImport, DbaseTwo) {
    // 8 + 512 + 1 = 521 zeroed bytes, so field names shorter than their slot are already padded.
    std::string b(8 + 32 * 16 + 1, '\0');
    b[0] = 2;
    b[1] = 2;            // two records
    b[6] = 1 + 5 + 3;    // record length
    // Fills slot i: the name at its start, the type letter at 11 and the length at 12. Slot 1, for
    // example, starts at byte 24.
    auto field = [&](int i, const char* name, char type, int length) {
        b.replace(8 + 16 * i, std::strlen(name), name);
        b[8 + 16 * i + 11] = type;
        b[8 + 16 * i + 12] = char(length);
    };
    field(0, "NAME", 'C', 5);
    field(1, "N", 'N', 3);
    // Ends the field list after two of the 32 slots. The records still start at byte 521, because
    // the unused slots keep their place.
    b[8 + 16 * 2] = 0x0D;
    // Three records of 9 bytes: a mark, five characters of name and three of number. The second is
    // marked deleted and left out, and the third keeps its number 3. The single byte E9 comes back
    // as the two UTF-8 bytes of the same letter.
    b += " abc   12*gone  3  x\xE9    -4\x1A";
    std::vector<ImportRecord> records;
    int32_t bad = 0;
    ASSERT_EQ(ReadDbaseRecords(b, shDateOrderMDY, &records, &bad), 0);
    EXPECT_EQ(Joined(records), "1:abc|12\n3:x\xC3\xA9|-4\n");
    b[6] = 9 + 1;  // longer than the bytes of the last record
    EXPECT_EQ(ReadDbaseRecords(b, shDateOrderMDY, &records, &bad), importBadRecord);
    // Now the bytes end inside the 521-byte header, before any record.
    b.resize(400);
    EXPECT_EQ(ReadDbaseRecords(b, shDateOrderMDY, &records, &bad), importBadRecord);
}

// The report's four columns follow the fields of the sheet in order and kind, so an import without
// column settings maps them one to one.
class DbaseImportRows : public ::testing::Test {
protected:
    void SetUp() override {
        report = MakeReport({{itemLong}, {itemString}, {itemNumber}, {itemDate}});
        // MakeReport leaves the buffers out, and the import needs them to put its rows in.
        ASSERT_TRUE(EnsureBuffers(report));
    }
    void TearDown() override { DestroyRuntime(report); }
    // Rows count from 0 here while columns count from 1. The display text is used, so the result
    // shows what each column type made of the imported text.
    std::string Rows() {
        std::string out;
        for (int32_t r = 0; r < GetRowCount(Table(report), bufferPrimary); ++r) {
            for (int c = 1; c <= 4; ++c) {
                out += (c > 1 ? "|" : "") + text16::ToUtf8(GetItemDisplayText(report, bufferPrimary, r, c));
            }
            out += "\n";
        }
        return out;
    }
    LXInstance* report = nullptr;
};

TEST_F(DbaseImportRows, RecordsBecomeRows) {
    ImportRequest request{text16::FromUtf8(LV_TEST_DATA_DIR "/import/sheet.dbf"), importChooseByExtension};
    int32_t bad = 0;
    // Both ends are included: 2 to 3 imports two records.
    request.startRow = 2;
    request.endRow = 3;
    ASSERT_EQ(ImportFileDispatch(report, request, &bad), 2);
    // The values went through the column types: 0.00 shows as 0, and the month has lost its
    // leading zero.
    EXPECT_EQ(Rows(), "2|Zo\xC3\xAB|-17.25|2/29/2024\n3||0|\n");
    // From the third field into the third column on.
    request = {request.fileName, importDbase | importSourceFile};
    // The assignment above replaced the whole request, so the earlier row range no longer applies.
    request.startColumn = 3;
    request.firstColumn = 3;
    request.endRow = 1;
    ASSERT_EQ(ImportFileDispatch(report, request, &bad), 1);
    // Takes the last line only. The text ends with a line break, so the search starts before it
    // and finds the one that closes the previous row. The first two columns stay empty.
    EXPECT_EQ(Rows().substr(Rows().rfind('\n', Rows().size() - 2) + 1), "||2.5|12/31/2006\n");
    // Fields past the report's last column are dropped.
    LXInstance* narrow = MakeReport({{itemLong}, {itemString}});
    ASSERT_TRUE(EnsureBuffers(narrow));
    request.startColumn = 1;
    request.firstColumn = 1;
    // The request still ends at record 1. Only ID and NAME have a column here, and the import
    // succeeds without the other two fields.
    ASSERT_EQ(ImportFileDispatch(narrow, request, &bad), 1);
    EXPECT_EQ(text16::ToUtf8(GetItemDisplayText(narrow, bufferPrimary, 0, 2)), "Anna");
    // This report is the test's own, so the fixture's TearDown does not release it.
    DestroyRuntime(narrow);
}

}  // namespace
