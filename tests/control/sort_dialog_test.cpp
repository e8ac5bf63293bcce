// The sort dialog, driven with the mouse as a user would: columns dragged
// from "Source Data" into the keys list, keys moved and dragged out, an
// expression that does not compile refused with message 66, and the sort
// text that SetSort without a text applies. The lists' reports come from
// the object libraries of the report or of the settings when one holds
// them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "control/dialog_lists.h"
#include "control/sort_dialog.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "files/compiled_object.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvSortDialogOwner";

const char16_t kReport[] =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=name dbname=\"t.name\") column=(type=number name=price dbname=\"t.price\")"
    u" column=(type=long dbname=\"t.hidden\") sort=\"name D\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"80\" height=\"16\" name=name)\n"
    u"compute(band=detail x=\"90\" y=\"0\" width=\"80\" height=\"16\" expression=\"price * 2\" name=twice)\n"
    u"data(\"b\", 2, 1, \"a\", 1, 2, \"c\", 3, 3)\n";

LXInstance* ListOf(HWND dialog, int id) {
    return reinterpret_cast<LXInstance*>(GetWindowLongPtrW(GetDlgItem(dialog, id), 0));
}

std::vector<std::string> Rows(LXInstance* list, int column) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < GetRowCount(list->tableData, bufferPrimary); ++r)
        out.push_back(text16::ToUtf8(GetItemDisplayText(list, bufferPrimary, r, column)));
    return out;
}

// A row's middle in a list's client pixels (rows of 166 thousandths of an
// inch at 96 dpi; the keys list has a header row).
int RowY(int row, bool header) { return (row - 1 + (header ? 1 : 0)) * 166 * 96 / 1000 + 8; }

void Drag(HWND dialog, int fromId, int fromRow, int toId, int toY) {
    HWND from = GetDlgItem(dialog, fromId);
    HWND to = GetDlgItem(dialog, toId);
    lvInjectMouseClient(from, WM_LBUTTONDOWN, 20, RowY(fromRow, fromId == kSortKeysList));
    lvPumpMessages();
    lvInjectMouseClient(to, WM_MOUSEMOVE, 30, toY);
    lvPumpMessages();
    lvInjectMouseClient(to, WM_LBUTTONUP, 30, toY);
    lvPumpMessages();
}

struct Seen {
    std::vector<std::string> sources;
    std::vector<std::string> keys;
    std::vector<std::string> directions;
    std::vector<std::string> keysAfter;
    void (*act)(HWND, Seen*) = nullptr;
};

void Look(HWND dialog, void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->sources = Rows(ListOf(dialog, kSortSourceList), 1);
    seen->keys = Rows(ListOf(dialog, kSortKeysList), 1);
    seen->directions = Rows(ListOf(dialog, kSortKeysList), 2);
    if (seen->act != nullptr) seen->act(dialog, seen);
    seen->keysAfter = Rows(ListOf(dialog, kSortKeysList), 1);
}

class SortDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvResetUi();
        char16_t error[256] = {};
        in_ = lxCompile(kReport, error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner_.window,
                                        nullptr, nullptr, in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetUi();
    }
    std::optional<std::u16string> Run(Seen* seen, int press = IDOK) {
        lvDialogScript script;
        script.templateId = kSortDialogId;
        script.action = Look;
        script.context = seen;
        script.press = press;
        lvScriptDialog(script);
        return ShowSortDialog(in_);
    }
    std::string Result(const std::optional<std::u16string>& r) { return r ? text16::ToUtf8(*r) : "(none)"; }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(SortDialogTest, ListsShowTheColumnsAndTheCurrentKeys) {
    Seen seen;
    EXPECT_EQ(Result(Run(&seen)), "name d ");
    EXPECT_EQ(seen.sources, (std::vector<std::string>{"name", "price", "#3 /* t.hidden */", "twice"}));
    EXPECT_EQ(seen.keys, (std::vector<std::string>{"name"}));
    EXPECT_EQ(Result(Run(&seen, IDCANCEL)), "(none)");
}

TEST_F(SortDialogTest, DraggedColumnBecomesAKeyBelowTheLastRow) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) { Drag(dialog, kSortSourceList, 2, kSortKeysList, RowY(4, true)); };
    EXPECT_EQ(Result(Run(&seen)), "name d price a ");
    EXPECT_EQ(seen.keysAfter, (std::vector<std::string>{"name", "price"}));
}

TEST_F(SortDialogTest, DroppedOnARowGoesBeforeIt) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) { Drag(dialog, kSortSourceList, 4, kSortKeysList, RowY(1, true) - 6); };
    EXPECT_EQ(Result(Run(&seen)), "twice a name d ");
}

TEST_F(SortDialogTest, KeyDraggedOutIsRemovedAndNoKeysIsABlank) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) { Drag(dialog, kSortKeysList, 1, kSortSourceList, RowY(1, false)); };
    EXPECT_EQ(Result(Run(&seen)), " ");
    EXPECT_TRUE(seen.keysAfter.empty());
}

TEST_F(SortDialogTest, KeyThatDoesNotCompileKeepsTheDialogOpen) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) {
        SetItemString(ListOf(dialog, kSortKeysList), bufferPrimary, 1, 1, u"nosuch(");
    };
    EXPECT_EQ(Result(Run(&seen)), "(none)");  // stayed open, then cancelled
    bool warned = false;
    for (const lvUiEvent& e : lvUiEvents())
        warned = warned || (e.kind == lvUiEvent::MessageBoxShown && text16::ToUtf8(e.text) == "Sort statement is invalid.");
    EXPECT_TRUE(warned);
}

// SetSort without a text asks; the chosen keys sort the rows.
TEST_F(SortDialogTest, SetSortWithoutTextAsks) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) {
        Drag(dialog, kSortKeysList, 1, kSortSourceList, RowY(1, false));
        Drag(dialog, kSortSourceList, 2, kSortKeysList, RowY(1, true));
    };
    lvDialogScript script;
    script.templateId = kSortDialogId;
    script.action = Look;
    script.context = &seen;
    lvScriptDialog(script);
    EXPECT_EQ(CurrentReportWorkers().SetSort(in_, nullptr), 1);
    CurrentReportWorkers().Sort(in_);
    EXPECT_EQ(Rows(in_, 1), (std::vector<std::string>{"a", "b", "c"}));
    // No prompts: no dialog, nothing changes.
    in_->SetFlag3(lxFlag3NoUserPrompts, true);
    EXPECT_EQ(CurrentReportWorkers().SetSort(in_, nullptr), -1);
}

// A list report of a library: the built-in one with a mark of its own (a
// text object "mark" on the foreground), or one whose item column holds
// numbers (no list).
std::u16string MarkedList(const char16_t* builtIn, const char16_t* mark) {
    return std::u16string(builtIn) + u"text(band=foreground x=\"0\" y=\"0\" width=\"10\" height=\"10\" name=mark text=\"" +
           mark + u"\")\n";
}

std::string Described(LXInstance* list, const char16_t* request) {
    char16_t* text = DescribeInstance(list, request);
    std::string out = text != nullptr ? text16::ToUtf8(text) : "";
    if (text != nullptr) shPoolFree(list->pool, text);
    return out;
}

struct Marks {
    std::string source, keys;
};

void ReadMarks(HWND dialog, void* context) {
    auto* marks = static_cast<Marks*>(context);
    marks->source = Described(ListOf(dialog, kSortSourceList), u"mark.text");
    marks->keys = Described(ListOf(dialog, kSortKeysList), u"mark.text");
}

void SaveToLibrary(const std::u16string& source, const std::u16string& library, const char16_t* entry) {
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source.c_str(), error, nullptr, 0);
    ASSERT_NE(report, nullptr) << text16::ToUtf8(error);
    EXPECT_EQ(lxSaveLibrary(report, library.c_str(), entry), 1);
    lxDestroyInstance(report);
}

TEST_F(SortDialogTest, ListsComeFromTheLibrariesOfTheReportOrTheSettings) {
    // A folder with capitals in its name: a report keeps its library names as
    // given, so the files are found on a case-sensitive file system.
    const std::string folder = ::testing::TempDir() + "LvSortLib" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::u16string dir = text16::FromUtf8(folder);
    const std::u16string lists = dir + u"/lists.lib", other = dir + u"/other.lib", odd = dir + u"/odd.lib";
    SaveToLibrary(MarkedList(kDialogListReport, u"lib source"), lists, u"crosstab.lxo");
    SaveToLibrary(MarkedList(kDialogKeysListReport, u"lib keys"), lists, u"sort_expr.lxo");
    SaveToLibrary(MarkedList(kDialogListReport, u"other source"), other, u"crosstab.lxo");
    // A keys list whose direction column takes numbers is no keys list.
    std::u16string numbers = MarkedList(kDialogKeysListReport, u"odd keys");
    numbers.replace(numbers.find(u"type=char(1)"), 12, u"type=long");
    SaveToLibrary(numbers, odd, u"sort_expr.lxo");
    const char* oldIni = std::getenv("LORVANTINE_INI");
    const std::string keepIni = oldIni != nullptr ? oldIni : "";
    const std::string ini = text16::ToUtf8(dir) + "/lorvantine.ini";
    setenv("LORVANTINE_INI", ini.c_str(), 1);
    struct Case {
        const char* what;
        std::u16string reportLibraries;  // ";" between names
        std::u16string settings;
        const char* source;  // the marks the lists show ("!": the built-in list has none)
        const char* keys;
    };
    const Case cases[] = {
        {"none named", u"", u"", "!", "!"},
        {"the settings' library", u"", lists, "lib source", "lib keys"},
        {"the report's library", lists, u"", "lib source", "lib keys"},
        {"the report's libraries come first", other, lists, "other source", "lib keys"},
        {"a relative name in the settings is ignored", u"", u"lists.lib", "!", "!"},
        {"an entry that is no list is not taken", u"", odd + u" ; " + lists, "lib source", "!"},
        {"a library that is not there", dir + u"/missing.lib", u"", "!", "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ini) << "[Lorvantine]\nDialogLibraries=" << text16::ToUtf8(c.settings) << "\n";
        shSettingsReload();
        std::vector<std::u16string> names;
        for (size_t start = 0; start < c.reportLibraries.size();) {
            size_t end = c.reportLibraries.find(u';', start);
            if (end == std::u16string::npos) end = c.reportLibraries.size();
            names.push_back(c.reportLibraries.substr(start, end - start));
            start = end + 1;
        }
        std::vector<const char16_t*> list;
        for (const std::u16string& n : names) list.push_back(n.c_str());
        ASSERT_EQ(lxSetLibraryList(in_, list.data(), int32_t(list.size())), 0);
        Marks marks;
        lvDialogScript script;
        script.templateId = kSortDialogId;
        script.action = ReadMarks;
        script.context = &marks;
        script.press = IDOK;
        lvScriptDialog(script);
        // The dialog works the same whatever lists it shows.
        EXPECT_EQ(Result(ShowSortDialog(in_)), "name d ");
        EXPECT_EQ(marks.source, c.source);
        EXPECT_EQ(marks.keys, c.keys);
    }
    if (keepIni.empty())
        unsetenv("LORVANTINE_INI");
    else
        setenv("LORVANTINE_INI", keepIni.c_str(), 1);
    shSettingsReload();
    std::filesystem::remove_all(folder);
}

TEST(SortDialogDrop, RowUnderThePointer) {
    struct Case {
        int y, first, last, count, row, offset;
    } cases[] = {
        {0, 1, 5, 5, 1, 0},     // top half of the first row: before it
        {7, 1, 5, 5, 1, 0},
        {9, 1, 5, 5, 2, 1},     // lower half: before the next
        {40, 3, 7, 9, 6, 3},    // scrolled: from the first row shown
        {500, 1, 5, 5, 6, 5},   // below the rows: after the last shown
        {100, 1, 1, 0, 1, 0},   // empty list
    };
    for (const Case& c : cases) {
        int32_t offset = -1;
        EXPECT_EQ(DialogListDropRow(c.y, 96, c.first, c.last, c.count, &offset), c.row) << c.y;
        EXPECT_EQ(offset, c.offset) << c.y;
    }
}

}  // namespace
