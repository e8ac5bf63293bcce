// The saved-report data streams: the bytes of every column type's values,
// the column records and row states, rows read back into another report,
// original values, streams of the other byte order, damaged streams, and a
// saved-report file's rows loaded again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/arg_prompt.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/items.h"
#include "data/row_delete.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "files/data_stream.h"
#include "files/mem_storage.h"
#include "files/saved_report.h"
#include "files/storage_wrappers.h"
#include "files_fixture.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/pool.h"

namespace {

using files_test::Get;
using files_test::Put;
using files_test::Report;
using files_test::W;
using testing_ole::TempFolder;

// One column of every stored type; two rows: one of values, one of nulls
// and an empty text.
const char kTyped[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=char(10) name=s dbname=\"t.s\")\n"
    " column=(type=number name=n dbname=\"n\")\n"
    " column=(type=datetime name=dt dbname=\"dt\")\n"
    " column=(type=date name=d dbname=\"d\")\n"
    " column=(type=time name=tm dbname=\"tm\")\n"
    " column=(type=decimal(2) name=dec dbname=\"dec\")\n"
    " column=(type=real name=r dbname=\"r\")\n"
    " column=(type=long name=l dbname=\"l\")\n"
    " column=(type=ulong name=u dbname=\"u\")\n"
    " column=(type=timestamp name=ts dbname=\"ts\"))\n"
    "data(\"ab\", 2.5, 2024-01-31 10:20:30, 2024-02-29, 23:59:58, 12.34, 1.5, -7, 4000000000, null,\n"
    "     \"\", null, null, null, null, null, null, null, null, null)\n";

// The same columns without rows.
std::string Empty(const std::string& source) {
    // Cuts the source before its data clause, which has to come last. A source without one comes
    // back whole.
    return source.substr(0, source.find("data("));
}

// The item's text as the report gives it, "<null>" for a null item.
std::string Cell(LXInstance* report, int buffer, int32_t row, int column) {
    // Null is asked for first, so that a null item and an empty text give different results.
    int isNull = 0;
    IsItemNull(report, buffer, row, column, 0, &isNull);
    if (isNull != 0) return "<null>";
    char16_t* text = nullptr;
    int32_t length = 0;
    if (GetItemString(report, buffer, row, column, &text, 0, 0, &length, report->pool, nullptr) != 0) return "<error>";
    std::string out = text16::ToUtf8(text);
    // The text was allocated from the report's pool and has to go back to that same pool.
    shPoolFree(report->pool, text);
    return out;
}

// Gives one line for a row, its items joined with "|", so that reports can be compared as plain
// strings. Rows count from 1 here, while the buffer's own rows array starts at 0. Slot 0 is the
// pseudo column and is left out.
std::vector<std::string> Rows(LXInstance* report, int buffer = bufferPrimary) {
    std::vector<std::string> rows;
    TableData* table = report->tableData;
    for (int32_t r = 1; r <= GetRowCount(table, buffer); ++r) {
        std::string line;
        for (int c = 1; c < table->slotCount; ++c) line += (c > 1 ? "|" : "") + Cell(report, buffer, r, c);
        rows.push_back(line);
    }
    return rows;
}

// An in-memory storage with one stream, wrapped.
struct Stream {
    // Reading and writing go through the wrapper, while Get and Put work on the raw root to look
    // at the bytes or plant them. Both views show the same streams.
    Stream() {
        CreateTempStorage(nullptr, 0, 0, &root);
        WrapStorage(root, false, &storage);
    }
    ~Stream() {
        // The wrapper is released before the storage it wraps.
        storage->Release();
        root->Release();
    }
    // Gives null when the stream cannot be made. The caller has to release what it gets.
    LXStream* Create(const char16_t* name = u"data") {
        LXStream* stream = nullptr;
        storage->CreateStream(name, files_test::kCreate, 0, 0, &stream);
        return stream;
    }
    LXStream* Open(const char16_t* name = u"data") {
        LXStream* stream = nullptr;
        storage->OpenStream(name, nullptr, 0x10, 0, &stream);
        return stream;
    }
    IStorage* root = nullptr;
    LXStorage* storage = nullptr;
};

// Writes one buffer to the stream "data", whichever buffer the code names, and releases the stream
// so that Get or Read can open it afterwards.
int16_t Write(Stream& s, LXInstance* report, bool rowStates, int code = bufferPrimary) {
    LXStream* stream = s.Create();
    LXDataBuffer* buffer = GetBuffer(report->tableData, code);
    DataStreamOptions options;
    options.rowStates = rowStates;
    int16_t result = WriteData(stream, report, buffer->rows, buffer->rowCount, code, options);
    stream->Release();
    return result;
}

// The row states option has to match the one given to Write, since the rows are laid out by it.
int16_t Read(Stream& s, LXInstance* report, bool rowStates, int code = bufferPrimary) {
    LXStream* stream = s.Open();
    DataStreamOptions options;
    options.rowStates = rowStates;
    int16_t result = ReadData(stream, report, code, options);
    stream->Release();
    return result;
}

// The result is signed so that the marks -1 and -2 can be told from lengths. There is no bounds
// check; the offset must leave four bytes.
int32_t At32(const std::string& bytes, size_t at) {
    return int32_t(shReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
}

// The value lengths of every row of a primary stream without row states.
std::vector<std::vector<int32_t>> ValueLengths(const std::string& bytes) {
    // The column count stands at 8, the column records start at 12, and the row count follows the
    // last record. With 11 records of 530 bytes the row count is at 12 + 5830 = 5842 and the first
    // value's length at 5846.
    size_t columns = size_t(At32(bytes, 8));
    size_t at = 12 + columns * dataColumnRecordBytes;
    int32_t rows = At32(bytes, at);
    at += 4;
    std::vector<std::vector<int32_t>> out;
    for (int32_t r = 0; r < rows; ++r) {
        std::vector<int32_t> lengths;
        for (size_t c = 0; c < columns; ++c) {
            int32_t length = At32(bytes, at);
            lengths.push_back(length);
            // A negative length is a mark with no bytes behind it, so -1 moves on by 4 and a text
            // of length 6 by 10.
            at += 4 + (length > 0 ? size_t(length) : 0);
        }
        out.push_back(lengths);
    }
    return out;
}

// Checks the stored form byte by byte, because a reader and a writer that were wrong in the same
// way would still pass a round trip.
TEST(DataStreamTest, EveryColumnTypeKeepsItsValueInItsOwnNumberOfBytes) {
    Report report(kTyped);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    Stream s;
    ASSERT_EQ(Write(s, report.instance, false), 0);
    std::string bytes = Get(s.root, u"data");
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("DAT105\0\0", 8));
    EXPECT_EQ(At32(bytes, 8), 11);  // ten columns and the pseudo column
    // Record 0 is the pseudo column; record 1 the text column, its size the
    // characters and the terminator.
    EXPECT_EQ(At32(bytes, 12 + 524), 26);
    EXPECT_EQ(uint8_t(bytes[12 + 528]), 16);
    // A char(10) column gives 11 here. The record begins with the column's name, and the numbers
    // at 524 and 528 are counted from the record's start.
    EXPECT_EQ(At32(bytes, 12 + 530 + 524), 11);
    EXPECT_EQ(uint8_t(bytes[12 + 530 + 528]), 1);
    EXPECT_EQ(bytes[12 + 530], 's');
    // Texts are stored as two-byte characters with their terminator, so "ab" takes 6 bytes and an
    // empty text 2. Date, time and datetime take 12 bytes alike, and a decimal 16.
    auto lengths = ValueLengths(bytes);
    ASSERT_EQ(lengths.size(), 2u);
    // pseudo, string "ab", number, datetime, date, time, decimal, real,
    // long, unsigned long, timestamp (null).
    EXPECT_EQ(lengths[0], (std::vector<int32_t>{-1, 6, 8, 12, 12, 12, 16, 4, 4, 4, -1}));
    // An empty text keeps its terminator; nulls keep nothing.
    EXPECT_EQ(lengths[1], (std::vector<int32_t>{-1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

// The second report has the same columns but no rows, so what it shows afterwards came from the
// stream.
TEST(DataStreamTest, RowsReadBackIntoAnotherReportAreTheSameRows) {
    Report report(kTyped);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    Stream s;
    ASSERT_EQ(Write(s, report.instance, false), 0);
    Report other(Empty(kTyped));
    ASSERT_EQ(RunWindowlessSetup(other.instance), 1);
    ASSERT_EQ(Read(s, other.instance, false), 0);
    EXPECT_EQ(Rows(other.instance), Rows(report.instance));
    // Makes sure the comparison above was not between two empty lists.
    EXPECT_EQ(Rows(other.instance)[0].substr(0, 3), "ab|");
    // Without row states every row is an unchanged row of its own.
    EXPECT_EQ(RowHeaderOf(other.instance->tableData->primaryBuffer->rows[0])->status, 0);
    // The stream carried no row ids, so the reader has to give the rows ids of its own.
    EXPECT_NE(RowHeaderOf(other.instance->tableData->primaryBuffer->rows[0])->rowId, 0);
}

TEST(DataStreamTest, RowStatesTravelWithTheRowsWhenBothSidesAgree) {
    Report report(kTyped);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    // The second row gets a status of two flags and an id that a fresh report of two rows would
    // hardly give it, so finding both again shows that they came from the stream.
    RowHeader* h = RowHeaderOf(report.instance->tableData->primaryBuffer->rows[1]);
    h->status = rowStatusNew | rowStatusModified;
    h->rowId = 77;
    Stream s;
    ASSERT_EQ(Write(s, report.instance, true), 0);
    Report other(Empty(kTyped));
    ASSERT_EQ(RunWindowlessSetup(other.instance), 1);
    ASSERT_EQ(Read(s, other.instance, true), 0);
    const RowHeader* read = RowHeaderOf(other.instance->tableData->primaryBuffer->rows[1]);
    EXPECT_EQ(read->status, rowStatusNew | rowStatusModified);
    EXPECT_EQ(read->rowId, 77);
    EXPECT_EQ(RowOriginalRowId(other.instance->tableData->primaryBuffer->rows[1]), 77);  // a row of its own report keeps its id as its origin
    // The counter of row ids must not stay behind an id that was read, or a row made later could
    // get 77 again.
    EXPECT_GE(other.instance->tableData->lastRowId, 77);
}

// The column records are compared with the reading report before rows are made. A char(20) column
// records 21 and a char(30) column 31, so the stream is refused with -8 and the buffer stays
// empty.
TEST(DataStreamTest, AColumnOfAnotherSizeRefusesTheStream) {
    const std::string narrow =
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        "table(column=(type=long name=id dbname=\"id\") column=(type=char(20) name=name dbname=\"name\"))\ndata(1, \"a\")\n";
    std::string wide = narrow;
    wide.replace(wide.find("char(20)"), 8, "char(30)");
    Report report(narrow);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    Stream s;
    ASSERT_EQ(Write(s, report.instance, false), 0);
    Report other(Empty(wide));
    ASSERT_EQ(RunWindowlessSetup(other.instance), 1);
    EXPECT_EQ(Read(s, other.instance, false), -8);
    EXPECT_EQ(GetRowCount(other.instance->tableData, bufferPrimary), 0);
}

// The stream is put together by hand: byte 6 of the header marks the other byte order, and the
// delete buffer is used because its stream has no column records, which keeps the bytes short.
TEST(DataStreamTest, AStreamOfTheOtherByteOrderReadsWithNumbersSwappedAndTextsAsTheyAre) {
    Report report(Empty(kTyped));
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    Stream s;
    // Header with the byte-order byte set, its counts big endian; no column
    // records (a delete stream), one row: "ab", 2.5, nulls..., long -7.
    auto be32 = [](int32_t v) {
        // Shifting an unsigned value brings out the bytes of a negative number without its sign:
        // -7 becomes FF FF FF F9.
        uint32_t u = uint32_t(v);
        return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    };
    // The 11 counts the pseudo column, the 1 is the row count, and the -1 is the pseudo column's
    // value, which begins the row.
    std::string bytes = std::string("DAT105\1\0", 8) + be32(11) + be32(1) + be32(-1);
    bytes += be32(6) + std::string("a\0b\0\0\0", 6);  // UTF-16 text stays little endian
    double v = 2.5;
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    bytes += be32(8);
    // Adds the number's bytes from the highest down. For 2.5 that is 40 04 and six zero bytes.
    for (int i = 7; i >= 0; --i) bytes += char(bits >> (8 * i));
    // Columns 3 to 7, from the datetime to the real, are null. With the long and the last two
    // nulls the row comes to the 11 values the header announces.
    for (int c = 3; c <= 7; ++c) bytes += be32(-1);
    bytes += be32(4) + be32(-7);
    bytes += be32(-1) + be32(-1);
    ASSERT_EQ(Put(s.root, u"data", bytes), comOk);
    ASSERT_EQ(Read(s, report.instance, false, bufferDelete), 0);
    EXPECT_EQ(Rows(report.instance, bufferDelete),
              (std::vector<std::string>{"ab|2.5|<null>|<null>|<null>|<null>|<null>|-7|<null>|<null>"}));
}

// Each case must end in -8, the code that a column mismatch gives too. Counts and lengths have to
// be checked against the bytes that are there before they are used for allocating or copying.
TEST(DataStreamTest, DamagedStreamsAreRefusedWithoutMakingRowsForCountsTheyDoNotHold) {
    Report report(kTyped);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    Stream s;
    ASSERT_EQ(Write(s, report.instance, false), 0);
    std::string good = Get(s.root, u"data");
    size_t rowCountAt = 12 + 11 * dataColumnRecordBytes;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string huge = good;
    // Byte 3 is the highest of the little-endian count, so 2 rows become 0x7F000002, or
    // 2,130,706,434.
    huge[rowCountAt + 3] = '\x7f';  // 2^30 rows and more
    std::string longValue = good;
    // After the row count come the pseudo column's mark at +4 and the text's length at +8. Setting
    // the highest byte turns the 6 into 0x7F000006.
    longValue[rowCountAt + 8 + 3] = '\x7f';  // the text's length runs past the end
    std::string oddText = good;
    oddText[rowCountAt + 8] = 5;  // a text of an odd number of bytes
    // The first case leaves one byte of the last length, the -1 of the null timestamp in row 2.
    std::vector<Case> cases = {
        {"cut inside a value", good.substr(0, good.size() - 3)},
        {"no header", "DAT"},
        {"not a data stream", "XYZ105" + good.substr(6)},
        {"a row count past the rows", huge},
        {"a length past the end", longValue},
        {"a text of odd length", oddText},
    };
    for (const Case& c : cases) {
        Report other(Empty(kTyped));
        ASSERT_EQ(RunWindowlessSetup(other.instance), 1);
        ASSERT_EQ(Put(s.root, u"data", c.bytes), comOk);
        EXPECT_EQ(Read(s, other.instance, false), -8) << c.what;
        // Rows read before the damage may stay in the buffer, so the limit is the two rows the
        // stream really holds and not zero.
        EXPECT_LE(GetRowCount(other.instance->tableData, bufferPrimary), 2) << c.what;
    }
}

// An original value has two marks that a plain value does not need to tell apart: -1 says the item
// was not changed and no original is kept, -2 says there is an original and it is null.
TEST(DataStreamTest, OriginalValuesKeepTheirOwnAbsentAndNullMarks) {
    Report report(kTyped);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    // Row 1: the text changed from "ab"; row 2: the number was null before.
    ASSERT_EQ(SetItemString(report.instance, bufferPrimary, 1, 1, u"xy"), 0);
    double n = 9;
    ASSERT_EQ(SetItemDouble(report.instance, bufferPrimary, 2, 2, &n), 0);
    LXDataBuffer* primary = report.instance->tableData->primaryBuffer;
    Stream s;
    LXStream* stream = s.Create(u"original_data");
    ASSERT_EQ(WriteOriginalValues(stream, report.instance, primary->rows, primary->rowCount), 0);
    stream->Release();
    std::string bytes = Get(s.root, u"original_data");
    // Row 1: -1 for the pseudo column, "ab" (6 bytes), -1 for the rest;
    // row 2: -1, -1, then -2 for the number that was null.
    size_t row2 = 16 + 4 + 4 + 6 + 9 * 4;
    EXPECT_EQ(At32(bytes, 16), -1);
    EXPECT_EQ(At32(bytes, 20), 6);
    EXPECT_EQ(At32(bytes, row2 + 8), -2);

    // Read into a copy of the rows: the originals come back, and the
    // changed items keep their new values.
    Report other(kTyped);
    ASSERT_EQ(RunWindowlessSetup(other.instance), 1);
    LXDataBuffer* target = other.instance->tableData->primaryBuffer;
    stream = s.Open(u"original_data");
    // The originals are put onto rows that already exist, so the target report has the same two
    // rows in the same order.
    ASSERT_EQ(ReadOriginalValues(stream, other.instance, target->rows, target->rowCount, DataStreamOptions()), 0);
    stream->Release();
    EXPECT_TRUE(RowOriginalSaved(target->rows[0], 1));
    // For a text column the stored original is a pointer to the characters, hence the cast.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(RowOriginal(target->rows[0], 1))), u"ab");
    EXPECT_TRUE(RowOriginalSaved(target->rows[1], 2));
    // A null original is kept as 0, so RowOriginalSaved has to be asked to tell it from an item
    // that has no original.
    EXPECT_EQ(RowOriginal(target->rows[1], 2), 0u);
    EXPECT_FALSE(RowOriginalSaved(target->rows[1], 1));
}

// No item was changed here, yet the primary buffer gets its original_data stream because it has
// rows. The delete and filter buffers are empty and get neither stream.
TEST(DataStreamTest, OnlyBuffersWithRowsGetTheirStreams) {
    Report report(kTyped);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    Stream s;
    ASSERT_EQ(WriteAllData(s.storage, report.instance, false), 0);
    EXPECT_NE(Get(s.root, u"data"), "<missing>");
    EXPECT_NE(Get(s.root, u"original_data"), "<missing>");
    EXPECT_EQ(Get(s.root, u"data_deleted"), "<missing>");
    EXPECT_EQ(Get(s.root, u"original_data_deleted"), "<missing>");
    EXPECT_EQ(Get(s.root, u"data_filtered"), "<missing>");
}

TEST(DataStreamTest, ASavedReportFileBringsItsRowsBackIntoAReport) {
    TempFolder dir;
    Report report(kTyped);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    // Moves the row of nulls to the delete buffer, so the file has to bring back rows for two
    // buffers.
    ASSERT_EQ(DeleteRowFromBuffer(report.instance->tableData, 2, bufferPrimary), 0);
    for (bool portable : {false, true}) {
        std::string path = dir.File(portable ? "rows.portable" : "rows.qmr");
        ASSERT_EQ(SaveReportToFile(report.instance, W(path).c_str(), portable), 1);
        Report loaded(LoadReportFile(W(path).c_str(), nullptr));
        ASSERT_NE(loaded.instance, nullptr);
        ASSERT_EQ(RunWindowlessSetup(loaded.instance), 1);
        // The definition and the rows are loaded from the same file in two steps, with the setup
        // between them.
        EXPECT_EQ(LoadQMRDataFromFile(loaded.instance, W(path).c_str()), 0);
        EXPECT_EQ(Rows(loaded.instance), Rows(report.instance)) << path;
        EXPECT_EQ(Rows(loaded.instance, bufferDelete), Rows(report.instance, bufferDelete)) << path;
    }
    EXPECT_EQ(LoadQMRDataFromFile(report.instance, nullptr), -5);
    // A file that does not exist counts as having no rows and gives 0, while a null path is an
    // error.
    EXPECT_EQ(LoadQMRDataFromFile(report.instance, W(dir.File("missing")).c_str()), 0);
}

TEST(DataStreamTest, RetrievalArgumentsFollowThePrimaryRows) {
    const std::string source =
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        "table(column=(type=long name=id dbname=\"id\") arguments=((\"low\", number), (\"who\", string), (\"ids\", numberlist)))\n"
        "data(1)\n";
    Report report(source);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    const char16_t* texts[] = {u"2.5", u"O'Neil", u"1"};
    // Turns the texts into values of the types declared in the source: a number, a string and a
    // number list.
    RetrievalArgList* args = RetrievalArgumentsFromTexts(report.instance, texts, 3);
    ASSERT_NE(args, nullptr);
    // Write is handed just the report, so the arguments have to be reachable from its run state
    // before the stream is written.
    DbRunStateOf(report.instance)->boundArgs = args;
    Stream s;
    ASSERT_EQ(Write(s, report.instance, false), 0);
    // Byte 7 of the header says that arguments follow the rows. It is 0 for a report without them.
    EXPECT_EQ(Get(s.root, u"data")[7], 1);
    Report other(source.substr(0, source.find("data(")));
    ASSERT_EQ(RunWindowlessSetup(other.instance), 1);
    ASSERT_EQ(Read(s, other.instance, false), 0);
    const RetrievalArgList* read = DbRunStateOf(other.instance)->boundArgs;
    ASSERT_NE(read, nullptr);
    // The list still counts as an argument, so the positions stay the same although its value
    // comes back null.
    ASSERT_EQ(read->count, 3);
    EXPECT_EQ(*static_cast<const double*>(read->items[0].value), 2.5);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(read->items[1].value)), u"O'Neil");
    EXPECT_EQ(read->items[2].value, nullptr);  // lists are not kept
}

}  // namespace
