// The saved-report entries as a host calls them: a report window's report
// saved into a storage and loaded into another window, its rows, its
// definition and its data streams copied between files and storages, the
// compound files read back by olefile, and the answers to handles, files
// and storages that are no such thing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lorvantine.h"

namespace {

constexpr uint32_t kPopup = 0x80000000u;

const char16_t kSource[] =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"header(height=20)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\" key=yes)\n"
    u" column=(type=char(20) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\") update=\"t\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"2\" height=\"14\" width=\"40\")\n"
    u"column(band=detail id=2 x=\"48\" y=\"2\" height=\"14\" width=\"96\")\n"
    u"column(band=detail id=3 x=\"150\" y=\"2\" height=\"14\" width=\"60\")\n"
    u"data(1, \"Anna\", 12.5,\n"
    u"     2, \"Bo\", -3,\n"
    u"     3, null, 0.25,\n"
    u"     4, \"Dee\", 7.75)\n";

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += char(c < 0x80 ? c : '?');
    return out;
}

std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// What olefile, a reader apart from the engine, sees in a compound file.
std::string OleList(const std::string& path, const std::string& stream = std::string()) {
    std::string cmd = "/usr/bin/python3 tests/tools/ole_list.py '" + path + "'";
    if (!stream.empty()) cmd += " '" + stream + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen((cmd + " 2>&1").c_str(), "r"), pclose);
    if (!p) return "error";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p.get())) > 0) out.append(buffer, n);
    return pclose(p.release()) == 0 ? out : "error: " + out;
}

class SavedReportEntries : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lvsavedXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        sem = CreateSemanticFunctions();
        ext = CreateExternalFunctions();
    }
    void TearDown() override {
        // As a host ends them: each window, then the reports.
        for (lvWindow window : windows) lvDestroyWindow(window);
        for (LXInstance* report : reports) ext->slots->DestroyInstance(ext, report);
        ext->slots->Release(ext);
        sem->slots->Release(sem);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::u16string File(const char* name) { return Utf16(dir + "/" + name); }

    // A report window over a report (compiled from source when none).
    lvWindow Window(LXInstance* report = nullptr) {
        if (report == nullptr) {
            char16_t error[256] = {};
            EXPECT_EQ(ext->slots->Compile(ext, kSource, error, nullptr, 0, &report), 1);
            EXPECT_NE(report, nullptr) << Utf8(error);
        }
        if (report == nullptr) return nullptr;
        reports.push_back(report);
        lvWindow window = nullptr;
        EXPECT_EQ(ext->slots->CreateControlWindow(ext, nullptr, u"report", kPopup, 0, 0, 400, 300, nullptr, 0,
                                                  nullptr, report, &window),
                  1);
        EXPECT_NE(window, nullptr);
        if (window != nullptr) windows.push_back(window);
        return window;
    }

    int32_t Count(int32_t (*slot)(lvSemanticFunctions*, LXInstance*, int32_t*), LXInstance* report) {
        int32_t out = -99;
        slot(sem, report, &out);
        return out;
    }

    // Every item of a buffer as text, rows on lines, items after tabs.
    std::string Rows(LXInstance* report, int32_t buffer) {
        int32_t rows = 0;
        if (buffer == 0) rows = Count(sem->slots->GetRowCount, report);
        if (buffer == 1) rows = Count(sem->slots->GetDeletedCount, report);
        if (buffer == 2) rows = Count(sem->slots->GetFilteredCount, report);
        std::string out;
        for (int32_t row = 1; row <= rows; ++row) {
            for (int32_t column = 1; column <= 3; ++column) {
                char16_t text[64] = {};
                int32_t rc = 0;
                sem->slots->GetItemString(sem, report, row, column, text, 64, buffer, 0, &rc);
                out += (column > 1 ? "\t" : "") + (rc < 0 ? std::string("<null>") : Utf8(text));
            }
            out += "\n";
        }
        return out;
    }

    std::string Syntax(LXInstance* report) {
        char16_t* text = nullptr;
        sem->slots->Describe(sem, report, u"lorvantine.syntax", &text);
        std::string out = text != nullptr ? Utf8(text) : "<none>";
        lvFreeString(report, text);
        return out;
    }

    LXInstance* ReportOfWindow(lvWindow window) {
        for (LXInstance* report : reports) {
            int32_t live = 0;
            ext->slots->IsInstanceValid(ext, report, window, &live);
            if (live == 1) return report;
        }
        return nullptr;
    }

    std::string dir;
    lvSemanticFunctions* sem = nullptr;
    lvExternalFunctions* ext = nullptr;
    std::vector<LXInstance*> reports;
    std::vector<lvWindow> windows;
};

// A report edited in its window (an item changed, a row deleted, one
// filtered out) is saved into a compound file by its window and comes back
// whole in another window: definition, the rows of the three buffers.
TEST_F(SavedReportEntries, AReportSavedByWindowLoadsIntoAnotherWindow) {
    lvWindow first = Window();
    LXInstance* report = reports.back();
    ASSERT_EQ(Count(sem->slots->GetRowCount, report), 4);
    int32_t rc = 0;
    sem->slots->SetItemFromString(sem, report, 2, 2, u"Bob", 0, &rc);
    ASSERT_EQ(rc, 0);
    sem->slots->DeleteRow(sem, report, 1, 0, &rc);
    sem->slots->SetFilter(sem, report, u"id <> 3", &rc);
    sem->slots->Filter(sem, report);
    const std::string primary = Rows(report, 0), deleted = Rows(report, 1), filtered = Rows(report, 2);
    ASSERT_EQ(primary.substr(0, 6), "2\tBob\t") << primary;
    ASSERT_EQ(primary.substr(primary.find('\n') + 1, 6), "4\tDee\t") << primary;
    ASSERT_EQ(deleted.substr(0, 7), "1\tAnna\t") << deleted;
    ASSERT_EQ(filtered.substr(0, 2), "3\t") << filtered;

    std::u16string path = File("saved.qmr");
    lvStorage* storage = nullptr;
    ASSERT_EQ(lvStorageCreate(path.c_str(), LV_STORAGE_COMPOUND, &storage), 0);
    EXPECT_EQ(SaveReportToStorageByWindow(first, storage, 0), 2);
    // Nothing reaches the file before the commit.
    EXPECT_FALSE(std::filesystem::exists(Utf8(path)));
    EXPECT_EQ(lvStorageCommit(storage), 0);
    lvStorageRelease(storage);

    std::string listed = OleList(Utf8(path));
    for (const char* element : {"stream FSInfo 132", "stream source ", "stream object ", "stream RSM ",
                                "storage olestg", "storage lxstg", "stream lxstg/lxlookup 4", "stream data ",
                                "stream data_deleted ", "stream data_filtered ", "stream original_data "}) {
        EXPECT_NE(listed.find(element), std::string::npos) << element << " in\n" << listed;
    }
    EXPECT_EQ(ReadDataVersion(path.c_str()), 105);

    ASSERT_EQ(lvStorageOpen(path.c_str(), 0, &storage), 0);
    LXInstance* loaded = LoadReportFromStorageObject(storage, nullptr);
    lvStorageRelease(storage);
    ASSERT_NE(loaded, nullptr);
    lvWindow second = Window(loaded);
    EXPECT_EQ(LoadReportFileDataByWindow(second, path.c_str()), 0);
    EXPECT_EQ(Syntax(loaded), Syntax(report));
    EXPECT_EQ(Rows(loaded, 0), primary);
    EXPECT_EQ(Rows(loaded, 1), deleted);
    EXPECT_EQ(Rows(loaded, 2), filtered);
}

// The same through the portable storage form and a storage in memory: the
// memory storage's bytes, handed back, are a storage holding the report.
TEST_F(SavedReportEntries, PortableFilesAndMemoryStoragesHoldTheReport) {
    lvWindow window = Window();
    LXInstance* report = reports.back();
    std::u16string path = File("saved.lvr");
    lvStorage* storage = nullptr;
    ASSERT_EQ(lvStorageCreate(path.c_str(), LV_STORAGE_PORTABLE, &storage), 0);
    EXPECT_EQ(SaveReportToStorageByWindow(window, storage, 0), 4);
    EXPECT_EQ(lvStorageCommit(storage), 0);
    lvStorageRelease(storage);
    EXPECT_EQ(OleList(Utf8(path)).rfind("error", 0), 0u);  // not a compound file

    LXInstance* opened = nullptr;
    ASSERT_EQ(ext->slots->OpenReportFile(ext, path.c_str(), nullptr, &opened), 1);
    ASSERT_NE(opened, nullptr);
    reports.push_back(opened);
    EXPECT_EQ(LoadReportFileDataByInstance(opened, path.c_str()), 0);
    EXPECT_EQ(Rows(opened, 0), Rows(report, 0));

    ASSERT_EQ(lvStorageCreate(nullptr, 0, &storage), 0);
    EXPECT_EQ(SaveReportToStorageByWindow(window, storage, 0), 4);
    unsigned char* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(lvStorageToBytes(storage, &bytes, &size), 0);
    lvStorageRelease(storage);
    ASSERT_EQ(lvStorageFromBytes(bytes, size, &storage), 0);
    lvFreeImage(bytes);
    LXInstance* copy = LoadReportFromStorageObject(storage, nullptr);
    ASSERT_NE(copy, nullptr);
    reports.push_back(copy);
    ASSERT_EQ(ext->slots->LoadReportFileData(ext, copy, storage), 1);
    lvStorageRelease(storage);
    EXPECT_EQ(Rows(copy, 0), Rows(report, 0));
}

// A definition written alone, then rows copied into it from another file,
// loads as the report with its rows; data written without a window is the
// empty "data" stream; the children and OLE objects go into an existing
// file; the plain text of a window's report is written.
TEST_F(SavedReportEntries, DefinitionDataAndCopiesGoWhereTheyAreSent) {
    lvWindow window = Window();
    LXInstance* report = reports.back();
    std::u16string rows = File("rows.qmr"), definition = File("definition.qmr"), empty = File("empty.qmr");
    EXPECT_EQ(SaveReportDataToFile(window, rows.c_str(), 0), 0);
    EXPECT_EQ(ReadDataVersion(rows.c_str()), 105);
    EXPECT_EQ(SaveReportFile(report, definition.c_str()), 1);
    std::string listed = OleList(Utf8(definition));
    EXPECT_NE(listed.find("storage olestg"), std::string::npos) << listed;
    EXPECT_NE(listed.find("stream object "), std::string::npos) << listed;
    EXPECT_EQ(listed.find("stream data "), std::string::npos) << listed;
    EXPECT_EQ(CopyReportDataFile(rows.c_str(), definition.c_str()), 0);
    EXPECT_EQ(SaveReportChildren(window, definition.c_str()), 0);
    EXPECT_EQ(SaveFileOleObjects(window, definition.c_str()), 0);
    EXPECT_NE(OleList(Utf8(definition)).find("stream lxstg/lxlookup 4"), std::string::npos);

    LXInstance* loaded = nullptr;
    ASSERT_EQ(ext->slots->OpenReportFile(ext, definition.c_str(), nullptr, &loaded), 1);
    ASSERT_NE(loaded, nullptr);
    lvWindow second = Window(loaded);
    EXPECT_EQ(LoadReportFileDataByWindow(second, definition.c_str()), 0);
    EXPECT_EQ(LoadFileOleObjects(second, definition.c_str()), 0);
    EXPECT_EQ(Rows(loaded, 0), Rows(report, 0));

    EXPECT_EQ(SaveReportDataToFile(nullptr, empty.c_str(), 0), 0);
    EXPECT_EQ(OleList(Utf8(empty), "data"), "00000000\n");
    listed = OleList(Utf8(empty));
    EXPECT_NE(listed.find("storage neststg"), std::string::npos) << listed;
    EXPECT_NE(listed.find("storage olestg"), std::string::npos) << listed;
    EXPECT_EQ(ReadDataVersion(empty.c_str()), -1);

    // Storage to storage: "data", "neststg", "lxstg" and "olestg" follow.
    lvStorage* from = nullptr;
    lvStorage* to = nullptr;
    ASSERT_EQ(lvStorageCreate(nullptr, 0, &from), 0);
    ASSERT_EQ(lvStorageCreate(nullptr, 0, &to), 0);
    EXPECT_EQ(SaveReportToStorageByWindow(window, from, 0), 4);
    EXPECT_EQ(SaveReportDefinition(to, nullptr, report), 1);
    EXPECT_EQ(CopyReportDataStorage(from, to), 0);
    LXInstance* copy = LoadReportFromStorageObject(to, nullptr);
    ASSERT_NE(copy, nullptr);
    reports.push_back(copy);
    ASSERT_EQ(ext->slots->LoadReportFileData(ext, copy, to), 1);
    EXPECT_EQ(Rows(copy, 0), Rows(report, 0));
    // A source without rows leaves the target an empty "data" stream.
    lvStorage* bare = nullptr;
    ASSERT_EQ(lvStorageCreate(nullptr, 0, &bare), 0);
    EXPECT_EQ(CopyReportDataStorage(bare, to), -8);
    unsigned char* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(lvStorageToBytes(to, &bytes, &size), 0);
    lvFreeImage(bytes);
    lvStorageRelease(bare);
    lvStorageRelease(from);
    lvStorageRelease(to);

    std::u16string text = File("report.txt");
    EXPECT_EQ(SaveAsPlainTextByWindow(window, text.c_str(), u"\t", nullptr, u"\r\n", 0), 1);
    std::ifstream in(Utf8(text), std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Anna"), std::string::npos) << written;
    EXPECT_NE(written.find("Dee"), std::string::npos) << written;
}

// Handles, files and storages that are no such thing get their answers
// and nothing is read, written or made.
TEST_F(SavedReportEntries, UnknownHandlesFilesAndStoragesAreRefused) {
    lvWindow window = Window();
    LXInstance* report = reports.back();
    auto* notWindow = reinterpret_cast<lvWindow>(report);
    auto* notStorage = reinterpret_cast<lvStorage*>(report);
    std::u16string missing = File("missing.qmr"), junk = File("junk.qmr");
    {
        std::ofstream out(Utf8(junk), std::ios::binary);
        out << "neither a compound file nor a portable one";
    }
    lvStorage* memory = nullptr;
    ASSERT_EQ(lvStorageCreate(nullptr, 0, &memory), 0);
    lvStorage* released = nullptr;
    ASSERT_EQ(lvStorageCreate(nullptr, 0, &released), 0);
    lvStorageRelease(released);
    lvStorageRelease(released);  // a second release is ignored

    struct Case {
        const char* what;
        int32_t got;
        int32_t expected;
    } cases[] = {
        {"save by no window", SaveReportToStorageByWindow(notWindow, memory, 0), -5},
        {"save into no storage", SaveReportToStorageByWindow(window, notStorage, 0), -5},
        {"save into a released storage", SaveReportToStorageByWindow(window, released, 0), -5},
        {"rows from a missing file", LoadReportFileDataByWindow(window, missing.c_str()), -8},
        {"rows from a file that is none", LoadReportFileDataByInstance(report, junk.c_str()), -8},
        {"rows into no window", LoadReportFileDataByWindow(notWindow, missing.c_str()), -5},
        {"rows into no report", LoadReportFileDataByInstance(nullptr, missing.c_str()), -5},
        {"rows without a name", LoadReportFileDataByWindow(window, nullptr), -5},
        {"data by no window", SaveReportDataToFile(notWindow, missing.c_str(), 0), -5},
        {"data into no storage", SaveReportDataToStorage(window, notStorage, 0), -5},
        {"copy from a missing file", CopyReportDataFile(missing.c_str(), junk.c_str()), -8},
        {"copy between no storages", CopyReportDataStorage(notStorage, memory), -5},
        {"version of a missing file", ReadDataVersion(missing.c_str()), -1},
        {"version of a file that is none", ReadDataVersion(junk.c_str()), -1},
        {"objects from a missing file", LoadFileOleObjects(window, missing.c_str()), -8},
        {"objects into a missing file", SaveFileOleObjects(window, missing.c_str()), -8},
        {"children into a missing file", SaveReportChildren(window, missing.c_str()), -8},
        {"children of no window", SaveReportChildren(notWindow, junk.c_str()), -5},
        {"definition of no report", SaveReportDefinition(memory, nullptr, nullptr), -5},
        {"definition into no storage", SaveReportDefinition(notStorage, nullptr, report), -5},
        {"file of no report", SaveReportFile(nullptr, missing.c_str()), 0},
        {"plain text of no window", SaveAsPlainTextByWindow(notWindow, missing.c_str(), nullptr, nullptr, nullptr, 0),
         -1},
        {"web action on no window", ApplyWebActionByWindow(notWindow, u"retrieve", u""), -5},
        {"open a missing file", lvStorageOpen(missing.c_str(), 0, &released), -8},
        {"open a file that is none", lvStorageOpen(junk.c_str(), 1, &released), -8},
        {"bytes that are no storage", lvStorageFromBytes("LVFS", 4, &released), -8},
        {"commit no storage", lvStorageCommit(notStorage), -5},
        {"create in an unknown form", lvStorageCreate(missing.c_str(), 7, &released), -5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(LoadReportFromStorageObject(memory, nullptr), nullptr);  // an empty storage
    EXPECT_EQ(LoadReportFromStorageObject(notStorage, nullptr), nullptr);
    // The refused copy into the file that is none did not replace it, and
    // no missing file was made.
    EXPECT_FALSE(std::filesystem::exists(Utf8(missing)));
    std::ifstream in(Utf8(junk), std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "neither a compound file nor a portable one");
    lvStorageRelease(memory);
    lvStorageRelease(notStorage);  // never read
    EXPECT_EQ(Rows(report, 0).empty(), false);
}

// Full states travel as saved-report files in the portable storage form: a
// host reads the engine's state through the storage entries, and the
// engine takes a state the host made that way.
TEST_F(SavedReportEntries, FullStatesAreSavedReportsInThePortableForm) {
    lvWindow window = Window();
    LXInstance* report = reports.back();
    int32_t rc = 0;
    sem->slots->SetItemFromString(sem, report, 3, 2, u"Cy", 0, &rc);
    sem->slots->DeleteRow(sem, report, 1, 0, &rc);
    void* bytes = nullptr;
    int32_t length = 0;
    ASSERT_EQ(sem->slots->GetFullState(sem, report, &bytes, &length), 1);
    ASSERT_GT(length, 0);
    lvStorage* storage = nullptr;
    ASSERT_EQ(lvStorageFromBytes(bytes, size_t(length), &storage), 0);
    LXInstance* copy = LoadReportFromStorageObject(storage, nullptr);
    lvStorageRelease(storage);
    ASSERT_NE(copy, nullptr);
    reports.push_back(copy);
    EXPECT_EQ(Syntax(copy), Syntax(report));
    ASSERT_EQ(ext->slots->InitRuntime(ext, copy), 1);
    int32_t out = -99;
    EXPECT_EQ(ext->slots->LoadFullStateBytes(ext, copy, bytes, length, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Rows(copy, 0), Rows(report, 0));
    EXPECT_EQ(Rows(copy, 1), Rows(report, 1));
    // The changed row is still a change to send.
    EXPECT_EQ(Count(sem->slots->GetModifiedCount, copy), Count(sem->slots->GetModifiedCount, report));
    lvFreeString(report, bytes);

    // The host's own state: the report saved by its window with row states
    // into a storage in memory, handed over as bytes.
    ASSERT_EQ(lvStorageCreate(nullptr, 0, &storage), 0);
    EXPECT_EQ(SaveReportToStorageByWindow(window, storage, 1), 3);
    unsigned char* state = nullptr;
    size_t size = 0;
    ASSERT_EQ(lvStorageToBytes(storage, &state, &size), 0);
    lvStorageRelease(storage);
    void* library = nullptr;
    LXInstance* made = nullptr;
    out = 0;
    EXPECT_EQ(sem->slots->SetFullState(sem, nullptr, state, int32_t(size), &library, &made, &out), 1);
    lvFreeImage(state);
    EXPECT_EQ(out, 2);
    ASSERT_NE(made, nullptr);
    reports.push_back(made);
    EXPECT_EQ(Rows(made, 0), Rows(report, 0));
    EXPECT_EQ(Rows(made, 1), Rows(report, 1));
}

}  // namespace
