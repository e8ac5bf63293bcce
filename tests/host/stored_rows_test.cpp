// A saved-report file given to the host entries without a database brings
// its rows: the primary rows with their changed values and original values,
// the filtered and the deleted rows. Saved again, the file holds the same
// three buffers.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/data_services.h"
#include "data/filter_text.h"
#include "data/items.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "files/data_stream.h"
#include "files/saved_report.h"
#include "lorvantine.h"
#include "platform/com/storage.h"
#include "platform/shr/text16.h"
#include "storage_checks.h"

namespace {

using testing_ole::TempFolder;

// Both tests compile this definition. Its table columns come in the order id, name, so column 1 is
// the id and column 2 the name wherever the tests pass a column number. The five inline rows are
// the starting data that the expected strings are derived from.
const char kSource[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\" key=yes update=yes)\n"
    " column=(type=char(30) name=name dbname=\"t.name\" update=yes) update=\"t\")\n"
    "column(band=detail id=1 x=\"1\" y=\"1\" height=\"16\" width=\"30\" name=id)\n"
    "column(band=detail id=2 x=\"40\" y=\"1\" height=\"16\" width=\"90\" name=name)\n"
    "data(1, \"Anna\", 2, \"Bo\", 3, \"Cy\", 4, \"Dee\", 5, \"Ed\")\n";

// Owns one instance and destroys it at scope end, which also covers the early return of a failed
// ASSERT. Construct it in place and don't copy it: a copy would hold the same pointer and destroy
// the instance twice.
struct Report {
    LXInstance* instance = nullptr;
    explicit Report(LXInstance* made) : instance(made) {}
    ~Report() {
        if (instance != nullptr) lxDestroyInstance(instance);
    }
};

// Reads one value as UTF-8, current or original. Null is asked for first, so a null value appears
// as "null" and not as empty text, and a failed read gives "?", which makes the comparison in the
// test fail visibly. The limit of 63 leaves the last element of the zeroed array as the
// terminator.
std::string Cell(LXInstance* in, int buffer, int32_t row, int column, bool original = false) {
    int null = 0;
    IsItemNull(in, buffer, row, column, original ? 1 : 0, &null);
    if (null != 0) return "null";
    char16_t text[64] = {};
    char16_t* into = text;
    if (GetItemString(in, buffer, row, column, &into, original ? 1 : 0, 63, nullptr, nullptr, nullptr) < 0) return "?";
    return text16::ToUtf8(text);
}

// Each buffer's rows ("id name (original name)"), one buffer a line.
std::string Buffers(LXInstance* in) {
    // Row numbers start at 1 within each buffer. The bar is written even after an empty buffer, so
    // a row that lands in the wrong buffer changes the string.
    std::string all;
    for (int buffer : {bufferPrimary, bufferFilter, bufferDelete}) {
        for (int32_t r = 1; r <= GetRowCount(in->tableData, buffer); ++r)
            all += Cell(in, buffer, r, 1) + " " + Cell(in, buffer, r, 2) + " (" + Cell(in, buffer, r, 2, true) + ") ";
        all += "|";
    }
    return all;
}

// Binary mode keeps the bytes unchanged, which the compound file and the CRLF check of the CSV
// both need. A file that cannot be opened yields an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Row callback for the run and edit entries; context is the string to append to. It adds no
// separator, so the newlines in the expected texts come from the entry itself.
int Collect(void* context, const char* line, size_t bytes) {
    static_cast<std::string*>(context)->append(line, bytes);
    return 0;
}

TEST(StoredRows, EveryEntryTakesTheRowsOfASavedReportFile) {
    TempFolder dir;
    char16_t error[lxErrorTextCapacity] = {};
    int32_t id = 0;
    Report report(CompileReport(text16::FromUtf8(kSource).c_str(), error, nullptr, &id));
    ASSERT_NE(report.instance, nullptr) << text16::ToUtf8(error);
    LXInstance* in = report.instance;
    // Success is reported differently by the calls in this setup: 1 here, 0 from SetItemString and
    // DeleteRowFromBuffer, zero or more from the filter calls.
    ASSERT_EQ(RunWindowlessSetup(in), 1);
    // The new name holds characters that CSV or HTML must escape, while the original value stays
    // Anna.
    ASSERT_EQ(SetItemString(in, bufferPrimary, 1, 2, u"Ann & <Co> \"x\""), 0);
    // The delete comes before the filter, while row 2 is still Bo. The filter then takes out id 4,
    // so the primary rows 1, 2 and 3 are ids 1, 3 and 5.
    ASSERT_EQ(DeleteRowFromBuffer(in->tableData, 2, bufferPrimary), 0);  // Bo
    ASSERT_GE(SetFilterText(in, u"id <> 4"), 0);
    ASSERT_GE(ApplyFilter(in, 0, 0), 0);
    const std::string saved = Buffers(in);
    ASSERT_EQ(saved, "1 Ann & <Co> \"x\" (Anna) 3 Cy (Cy) 5 Ed (Ed) |4 Dee (Dee) |2 Bo (Bo) |");

    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable form" : "compound file");
        const std::string path = dir.File(portable ? "rows.portable" : "rows.qmr");
        // The result counts primary rows: three here, although the file also carries one filtered
        // and one deleted row.
        ASSERT_EQ(SaveReportToFile(in, text16::FromUtf8(path).c_str(), portable), 3);
        const std::string bytes = FileBytes(path);
        char message[512] = {};
        int line = 0, column = 0;

        std::string rows;
        // The definition has five inline rows, so three lines of output show that the saved rows
        // replace them and are not added to them.
        ASSERT_EQ(lvRunReport(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, 0, Collect, &rows, message,
                              sizeof message),
                  0)
            << message;
        EXPECT_EQ(rows, "1\tAnn & <Co> \"x\"\n3\tCy\n5\tEd\n");

        // The answers come back in one text, joined by a newline: the row count 3, then the
        // original name of row 1, Anna.
        const char* requests[] = {"evaluate(\"rowcount()\",0)", "evaluate(\"name.original\",1)"};
        char* answer = nullptr;
        ASSERT_EQ(lvDescribeReport(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, 0, nullptr, 0, requests, 2,
                                   &answer, message, sizeof message, &line, &column),
                  0)
            << message;
        EXPECT_STREQ(answer, "3\nAnna");
        lvFreeText(answer);

        int32_t written = 0;
        const std::string csv = dir.File("rows.csv");
        ASSERT_EQ(lvExportReport(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, 0, "csv", csv.c_str(), 0, 4,
                                 nullptr, &written, message, sizeof message, &line, &column),
                  0)
            << message;
        EXPECT_EQ(written, 3);
        // A field containing quotes is wrapped in quotes and its inner quotes are doubled; plain
        // names stay bare, and lines end in CRLF.
        EXPECT_EQ(FileBytes(csv), "1,\"Ann & <Co> \"\"x\"\"\"\r\n3,Cy\r\n5,Ed\r\n");

        std::string edited;
        // The 2 is a row number, not an id: it changes Cy, the second primary row. The edit leaves
        // the bytes variable as it was, so later steps still start from the saved rows.
        const std::string script = "set 2 name Cyd\nrows\n";
        ASSERT_EQ(lvEditReport(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, 0, script.data(), script.size(),
                               Collect, &edited, message, sizeof message),
                  0)
            << message;
        EXPECT_NE(edited.find("1\tAnn & <Co> \"x\"\n3\tCyd\n5\tEd\n"), std::string::npos) << edited;

        // The web page and the desktop view show the saved rows.
        lvWebReport* web = nullptr;
        ASSERT_EQ(lvWebOpen(bytes.data(), bytes.size(), nullptr, "rows", nullptr, nullptr, 0, &web, message,
                            sizeof message, &line, &column),
                  0)
            << message;
        const lvWebRequest request{nullptr, nullptr, 0, nullptr, nullptr, 0, "127.0.0.1"};
        lvWebAnswer page{};
        lvWebGet(web, &request, &page);
        EXPECT_EQ(page.status, 200);
        // The body is copied before lvWebAnswerFree releases it, and a null pointer is replaced
        // because std::string must not be built from one.
        const std::string html(page.body != nullptr ? page.body : "", page.length);
        lvWebAnswerFree(&page);
        lvWebClose(web);
        EXPECT_NE(html.find("Rows 1-3 of 3."), std::string::npos) << html;
        EXPECT_NE(html.find("Ann &amp; &lt;Co&gt;"), std::string::npos);
        // Dee sits in the filter buffer, so the page must not show it.
        EXPECT_EQ(html.find("Dee"), std::string::npos);
        lvView* view = nullptr;
        ASSERT_EQ(lvViewOpen(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, 0, 400, 300, &view, message,
                             sizeof message),
                  0)
            << message;
        EXPECT_EQ(lvViewPendingChanges(view), 1);  // the deleted row, not in the database yet
        lvViewClose(view);

        // Saved again without a database: the same three buffers.
        const std::string again = dir.File("again.qmr");
        ASSERT_EQ(lvSaveReport(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, 0, again.c_str(), 0, &written,
                               message, sizeof message, &line, &column),
                  0)
            << message;
        EXPECT_EQ(written, 3);
        Report loaded(LoadReportFile(text16::FromUtf8(again).c_str(), nullptr));
        ASSERT_NE(loaded.instance, nullptr);
        ASSERT_EQ(RunWindowlessSetup(loaded.instance), 1);
        // The file is read twice: LoadReportFile makes the instance, and this call, after the
        // setup, brings in its rows. Comparing with the first string checks original values as
        // well as current ones.
        ASSERT_EQ(LoadQMRDataFromFile(loaded.instance, text16::FromUtf8(again).c_str()), 0);
        EXPECT_EQ(Buffers(loaded.instance), saved);
    }
}

// A file whose rows do not read is refused with the reason; a compiled
// report (no rows of its own) keeps its inline rows.
TEST(StoredRows, DamagedRowsAreRefusedAndACompiledReportKeepsItsOwn) {
    TempFolder dir;
    char16_t error[lxErrorTextCapacity] = {};
    int32_t id = 0;
    Report report(CompileReport(text16::FromUtf8(kSource).c_str(), error, nullptr, &id));
    ASSERT_NE(report.instance, nullptr);
    ASSERT_EQ(RunWindowlessSetup(report.instance), 1);
    const std::string path = dir.File("rows.qmr");
    // Nothing was deleted or filtered in this test, so all five inline rows are primary.
    ASSERT_EQ(SaveReportToFile(report.instance, text16::FromUtf8(path).c_str(), false), 5);
    {
        // The "data" stream cut short: it promises rows that do not follow.
        IStorage* root = nullptr;
        // The storage is opened transacted, so the shortened stream reaches the file at Commit.
        // Release then ends the exclusive opening before FileBytes reads the path.
        ASSERT_GE(StgOpenStorage(text16::FromUtf8(path).c_str(), nullptr,
                                 stgmReadWrite | stgmShareExclusive | stgmTransacted, nullptr, 0, &root),
                  0);
        std::string data = testing_ole::Get(root, u"data");
        // Guards the subtraction below: with fewer than 12 bytes the unsigned length would wrap
        // around and substr would cut nothing.
        ASSERT_GT(data.size(), 20u);
        ASSERT_GE(testing_ole::Put(root, u"data", data.substr(0, data.size() - 12)), 0);
        ASSERT_GE(root->Commit(0), 0);
        root->Release();
    }
    const std::string bytes = FileBytes(path);
    char message[512] = {};
    std::string rows;
    EXPECT_EQ(lvRunReport(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, 0, Collect, &rows, message,
                          sizeof message),
              1);
    EXPECT_NE(std::string(message).find("rows of the saved-report file"), std::string::npos) << message;

    unsigned char* image = nullptr;
    size_t size = 0;
    int line = 0, column = 0;
    // The size leaves out the terminating zero that sizeof counts.
    ASSERT_EQ(lvCompileImage(kSource, sizeof kSource - 1, 0, &image, &size, message, sizeof message, &line, &column), 0)
        << message;
    // Collect appends, so anything delivered by the refused run would otherwise stand before the
    // compiled report's rows.
    rows.clear();
    EXPECT_EQ(lvRunReport(reinterpret_cast<const char*>(image), size, nullptr, nullptr, nullptr, 0, Collect, &rows,
                          message, sizeof message),
              0)
        << message;
    EXPECT_EQ(rows, "1\tAnna\n2\tBo\n3\tCy\n4\tDee\n5\tEd\n");
    lvFreeImage(image);
}

}  // namespace
