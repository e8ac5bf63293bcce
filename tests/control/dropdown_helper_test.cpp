// The drop-down helper: the search expressions typed text becomes (every
// character the pattern or the literal gives a meaning escaped), the
// values text of a code table, and a drop-down report's child searched by
// prefix, by type-ahead and by value.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "control/report_input.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_children.h"
#include "core/instance_registry.h"
#include "core/report_folders.h"
#include "core/window_codes.h"
#include "platform/shr/code_table_text.h"
#include "data/item_store.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "host/iface_objects.h"
#include "objects/column.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "temp_folder.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvDropDownHelperTestOwner";

TEST(SearchExpressions, TypedTextIsOnlyEverALiteral) {
    struct Case {
        const char16_t* typed;
        const char16_t* expected;
    } cases[] = {
        {u"ab", u"match(upper(name), '^AB')"},
        {u"a.b", u"match(upper(name), '^A\\.B')"},
        {u"a*", u"match(upper(name), '^A\\*')"},
        {u"x+?(|)", u"match(upper(name), '^X\\+\\?\\(\\|\\)')"},
        {u"[^$]", u"match(upper(name), '^\\[\\^\\$\\]')"},
        {u"c:\\d", u"match(upper(name), '^C:\\\\D')"},
        {u"it's", u"match(upper(name), '^IT~'S')"},
        {u"~'); x", u"match(upper(name), '^~~~'\\); X')"},
        {u"say \"hi\"", u"match(upper(name), '^SAY ~\"HI~\"')"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrefixSearchExpression(u"name", false, c.typed), c.expected) << text16::ToUtf8(c.typed);
    }
    EXPECT_EQ(PrefixSearchExpression(u"id", true, u"1"), u"match(upper(string(id)), '^1')");
}

TEST(SearchExpressions, ValuesOfTheColumnType) {
    EXPECT_EQ(ValueSearchExpression(u"name", itemString, u"it's ~"), u"name = 'it~'s ~~'");
    EXPECT_EQ(ValueSearchExpression(u"id", itemLong, u"42"), u"id = 42");
    EXPECT_EQ(ValueSearchExpression(u"id", itemNumber, u"-1.5e3"), u"id = -1.5e3");
    // A text that is no number matches nothing rather than reaching the
    // expression.
    EXPECT_EQ(ValueSearchExpression(u"id", itemLong, u"1 or 1=1"), std::nullopt);
    EXPECT_EQ(ValueSearchExpression(u"id", itemDecimal, u"1)"), std::nullopt);
    EXPECT_EQ(ValueSearchExpression(u"id", itemLong, u""), u"isNull(id)");
    EXPECT_EQ(ValueSearchExpression(u"born", itemDate, u"2024-02-29"), u"born = date('2024-02-29')");
    EXPECT_EQ(ValueSearchExpression(u"born", itemDate, u"2023-02-29"), std::nullopt);
    EXPECT_EQ(ValueSearchExpression(u"pic", itemBlob, u"x"), std::nullopt);
}

// The values text: "/" between entries, a TAB between display and data,
// "//" for a "/" of the text, a leading "/" ignored.
TEST(ValuesText, Entries) {
    struct Case {
        const char16_t* text;
        std::vector<std::pair<std::u16string, std::u16string>> entries;  // display, data ("" none)
    } cases[] = {
        {u"Small\tS/Large\tL/", {{u"Small", u"S"}, {u"Large", u"L"}}},
        {u"/x/y", {{u"x", u""}, {u"y", u""}}},
        {u"a//b\t1//2/c", {{u"a/b", u"1/2"}, {u"c", u""}}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        std::vector<CodeTablePair> pairs = ParseCodeTableText(c.text);
        std::vector<std::pair<std::u16string, std::u16string>> got;
        for (const CodeTablePair& p : pairs) got.push_back({p.display, p.hasData ? p.data : u""});
        EXPECT_EQ(got, c.entries) << text16::ToUtf8(c.text);
    }
}

// A parent report whose column "pick" shows the child's "name" for the
// child's "id".
class DropDownReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char16_t* child =
            u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\ntable(column=(type=long name=id dbname=\"c.id\")"
            u" column=(type=char(20) name=name dbname=\"c.name\"))\n"
            u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"40\" height=\"16\" name=id)\n"
            u"column(band=detail id=2 x=\"50\" y=\"2\" width=\"90\" height=\"16\" name=name)\n"
            u"data(1, \"aab\", 2, \"a*b\", 3, \"it's\", 4, \"~~tilde\", 5, \"Apple\", 6, \"apricot\")\n";
        char16_t error[256] = {};
        child_ = lxCompile(child, error, nullptr, 0);
        ASSERT_NE(child_, nullptr) << text16::ToUtf8(error);
        ASSERT_NE(RunWindowlessSetup(child_), 0);
        const char16_t* parent =
            u"release 10;\ndetail(height=20)\ntable(column=(type=long name=pick dbname=\"p.pick\"))\n"
            u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"80\" height=\"16\" name=pick tabsequence=10"
            u" ddlx.name=kids ddlx.displaycolumn=name ddlx.datacolumn=id ddlx.allowedit=no)\n"
            u"data(3)\n";
        parent_ = lxCompile(parent, nullptr, nullptr, 0);
        ASSERT_NE(parent_, nullptr);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 60, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, parent_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
        EditManager* editors = EditManagerOf(parent_);
        ASSERT_NE(editors, nullptr);
        column_ = static_cast<const ColumnDefinition*>(parent_->tableData->columns[1].object);
        ASSERT_EQ(column_->editStyle & colStyleMask, colStyleDdlx);
        EditSlot* slot = editors->SlotOf(column_);
        ASSERT_NE(slot, nullptr);
        slot->dropDownChild = child_;
        editors->Show(0, 0, false, false, -1);
        editor_ = editors->CurrentEditor();
    }
    void TearDown() override {
        if (EditManager* editors = EditManagerOf(parent_)) {
            if (EditSlot* slot = editors->SlotOf(column_)) slot->dropDownChild = nullptr;
        }
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (parent_ != nullptr && IsLiveInstance(parent_)) DestroyRuntime(parent_);
        lxDestroyInstance(child_);
        lvResetQueue();
    }
    std::u16string EditorText() {
        char16_t buffer[64] = {};
        GetWindowTextW(editor_, buffer, 64);
        return buffer;
    }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* child_ = nullptr;
    LXInstance* parent_ = nullptr;
    HWND window_ = nullptr;
    HWND editor_ = nullptr;
    const ColumnDefinition* column_ = nullptr;
};

TEST_F(DropDownReportTest, ValuesAndDisplayTexts) {
    // The item's data value 3 is shown by its display text.
    EXPECT_EQ(EditorText(), u"it's");
    EXPECT_EQ(DropDownFindRow(parent_, column_, u"it's", true), 3);
    EXPECT_EQ(DropDownFindRow(parent_, column_, u"4", false), 4);
    EXPECT_EQ(DropDownFindRow(parent_, column_, u"4 or 1=1", false), 0);
    EXPECT_EQ(DropDownDataFromDisplay(parent_, column_, u"~tilde"), u"4");
    EXPECT_EQ(DropDownDataFromDisplay(parent_, column_, u"none such"), u"none such");
    EXPECT_EQ(EditManagerOf(parent_)->GetText(), u"3");
    // The popup shows the rows asked for, at most the rows there are.
    EXPECT_EQ(DropDownReportHeight(parent_, child_, 4), 4 * 20 + 2);
    EXPECT_EQ(DropDownReportHeight(parent_, child_, 40), 6 * 20 + 2);
}

// A typed prefix finds the rows that begin with exactly those characters.
TEST_F(DropDownReportTest, PrefixSearchesMatchTheTypedCharacters) {
    EXPECT_EQ(DropDownFindByPrefix(nullptr, parent_, u"a*"), 2);  // not "aab"
    EXPECT_EQ(DropDownFindByPrefix(nullptr, parent_, u"IT'"), 3);
    EXPECT_EQ(DropDownFindByPrefix(nullptr, parent_, u"~t"), 4);
    EXPECT_EQ(DropDownFindByPrefix(nullptr, parent_, u"ap"), 5);
    EXPECT_EQ(DropDownFindByPrefix(nullptr, parent_, u"."), 0);
    EXPECT_EQ(DropDownFindByPrefix(nullptr, parent_, u""), 0);
}

// The same letter typed twice moves on to the next row that begins with
// it; the row is selected and its display text goes into the editor.
TEST_F(DropDownReportTest, TypeAheadMovesOn) {
    child_->tableData->currentRow = 0;
    SelectRow(child_, 0, false, false);
    struct Step {
        const char16_t* typed;
        int found;
        int32_t row;  // 1-based current row of the child afterwards
        const char16_t* shown;
    } steps[] = {
        {u"a", 1, 1, u"aab"},      // the current row itself, not yet selected
        {u"a", 1, 2, u"a*b"},      // the selected row: on to the next
        {u"a", 1, 5, u"Apple"},
        {u"a", 1, 6, u"apricot"},
        {u"a", 1, 1, u"aab"},      // round to the first row
        {u"it'", 1, 3, u"it's"},   // a quote in the typed text
        {u"zz", 0, 3, u"it's"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(text16::ToUtf8(s.typed));
        EXPECT_EQ(DropDownTypeAhead(nullptr, parent_, s.typed), s.found);
        EXPECT_EQ(child_->tableData->currentRow + 1, s.row);
        EXPECT_EQ(IsRowSelected(child_, s.row), 1);
        EXPECT_EQ(EditorText(), s.shown);
    }
}

}  // namespace

namespace {

constexpr char16_t kLoaderOwnerClass[] = u"lvDropDownChildLoaderOwner";

// A child report "kids" written into a report folder; the parent's column
// names it. The child carries its rows, so nothing needs retrieving.
class DropDownChildLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = shTempDirCreate(u"lvddlx");
        ASSERT_FALSE(dir_.empty());
        SetReportFolders({dir_});
        Write("kids",
              "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
              "table(column=(type=long name=id dbname=\"c.id\") column=(type=char(20) name=name dbname=\"c.name\"))\n"
              "column(band=detail id=2 x=\"2\" y=\"2\" width=\"90\" height=\"16\" name=name)\n"
              "data(1, \"one\", 2, \"two\", 3, \"three\")\n");
        // A report whose own drop-down names itself.
        Write("loop",
              "release 10;\ndetail(height=20)\ntable(column=(type=long name=id dbname=\"c.id\"))\n"
              "column(band=detail id=1 x=\"2\" y=\"2\" width=\"40\" height=\"16\" name=id tabsequence=10"
              " ddlx.name=loop ddlx.displaycolumn=id ddlx.datacolumn=id)\ndata(1)\n");
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (parent_ != nullptr && IsLiveInstance(parent_)) DestroyRuntime(parent_);
        lvResetQueue();
        SetReportFolders({});
        RemoveTempFolder(dir_);
    }
    void Write(const char* name, const char* source) {
        std::ofstream out(text16::ToUtf8(dir_) + "/" + name + ".lxs", std::ios::binary);
        out << source;
    }
    // The parent with one drop-down report column naming the report.
    void Open(const char16_t* name) {
        std::u16string source =
            u"release 10;\ndetail(height=20)\ntable(column=(type=long name=pick dbname=\"p.pick\"))\n"
            u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"80\" height=\"16\" name=pick tabsequence=10"
            u" format=\"[general]\" ddlx.name=";
        source += name;
        source += u" ddlx.displaycolumn=name ddlx.datacolumn=id ddlx.percentwidth=150)\ndata(2, 7)\n";
        char16_t error[256] = {};
        parent_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(parent_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 60, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, parent_);
        ASSERT_NE(window_, nullptr);
        column_ = static_cast<const ColumnDefinition*>(parent_->tableData->columns[1].object);
    }

    OwnerWindow owner_{kLoaderOwnerClass};
    std::u16string dir_;
    LXInstance* parent_ = nullptr;
    HWND window_ = nullptr;
    const ColumnDefinition* column_ = nullptr;
};

TEST_F(DropDownChildLoadTest, TheNamedReportBecomesTheColumnsChild) {
    Open(u"kids");
    LXInstance* child = DropDownChildOf(parent_, column_);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentInstance, parent_);
    EXPECT_NE(child->creationStyle & LXS_DROPDOWNCHILD, 0u);
    EXPECT_EQ(IsAncestorReportName(child, u"KIDS"), 1);
    ASSERT_NE(child->window, nullptr);
    EXPECT_EQ(GetPropW(child->window, u"lxprop"), static_cast<HANDLE>(window_));
    EXPECT_EQ(EditManagerOf(parent_)->SlotOf(column_)->percentWidth, 150);
    // Asked by name, the child answers for its own chain only.
    EXPECT_EQ(SendMessageW(child->window, LXM_ISDROPDOWNNAMED, 0, reinterpret_cast<LPARAM>(u"KIDS")), 1);
    EXPECT_EQ(SendMessageW(child->window, LXM_ISDROPDOWNNAMED, 0, reinterpret_cast<LPARAM>(u"other")), 0);
    EXPECT_EQ(SendMessageW(window_, LXM_ISDROPDOWNNAMED, 0, reinterpret_cast<LPARAM>(u"kids")), 0);
    // The open popup shuts when the report window moves.
    EditManager* editors = EditManagerOf(parent_);
    editors->Show(0, 0, false, false, -1);
    ASSERT_NE(editors->CurrentEditor(), nullptr);
    SetFocus(editors->CurrentEditor());
    PlaceDropDownPopup(parent_, child->window, editors->CurrentEditor(), 64);
    ASSERT_TRUE(IsWindowVisible(child->window));
    SendMessageW(window_, WM_MOVE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(child->window));
    // Not editing, a row shows the child's display value of its value; a
    // value the child does not hold shows as it is.
    std::u16string shown;
    ASSERT_TRUE(DropDownItemDisplayText(parent_, 0, column_, &shown));
    EXPECT_EQ(shown, u"two");
    EXPECT_FALSE(DropDownItemDisplayText(parent_, 1, column_, &shown));
    // The child ends with the report.
    DestroyWindow(window_);
    window_ = nullptr;
    EXPECT_FALSE(IsLiveInstance(child));
}

TEST_F(DropDownChildLoadTest, NamesThatLoadNoChild) {
    Open(u"nosuch");
    EXPECT_EQ(DropDownChildOf(parent_, column_), nullptr);
    std::u16string shown;
    EXPECT_FALSE(DropDownItemDisplayText(parent_, 0, column_, &shown));
    DestroyWindow(window_);
    window_ = nullptr;
    DestroyRuntime(parent_);
    parent_ = nullptr;

    // A name that is a path is never looked up, even where the report is.
    Open(u"kids");
    auto* settings = static_cast<DropDownReportSettings*>(column_->styleSettings);
    char16_t* own = settings->name;
    for (const char16_t* path : {u"../kids", u"sub/kids", u"c:kids", u".kids"}) {
        SCOPED_TRACE(text16::ToUtf8(path));
        settings->name = const_cast<char16_t*>(path);
        EditSlot slot;
        EXPECT_FALSE(LoadDropDownChild(parent_, &slot, column_, 0x80800000, false));
        EXPECT_EQ(slot.dropDownChild, nullptr);
    }
    settings->name = own;
}

// Asked by the column's object name (any case), the report window's message
// and the host's interfaces answer the drop-down child and its popup; a
// name that is no drop-down report column's answers none.
TEST_F(DropDownChildLoadTest, TheChildAnswersToTheColumnsObjectName) {
    Open(u"kids");
    LXInstance* child = DropDownChildOf(parent_, column_);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->window, nullptr);
    auto byMessage = [&](const char16_t* name) {
        return reinterpret_cast<HWND>(SendMessageW(window_, LXM_GETCHILDWINDOW, 0, reinterpret_cast<LPARAM>(name)));
    };
    EXPECT_EQ(byMessage(u"PICK"), child->window);
    EXPECT_EQ(byMessage(u"kids"), nullptr);  // the child's report name is no object name
    EXPECT_EQ(byMessage(u""), nullptr);
    EXPECT_EQ(byMessage(nullptr), nullptr);

    lvSemanticFunctions* sem = NewSemanticFunctions();
    lvExternalFunctions* ext = NewExternalFunctions();
    ASSERT_NE(sem, nullptr);
    ASSERT_NE(ext, nullptr);
    for (const char16_t* name : {u"pick", u"Pick", u"nosuch"}) {
        SCOPED_TRACE(text16::ToUtf8(name));
        const bool known = !text16::EqualNoCase(name, u"nosuch");
        LXInstance* found = parent_;
        HWND window = window_;
        EXPECT_EQ(sem->slots->GetChild(sem, parent_, name, &found, &window), 1);
        EXPECT_EQ(found, known ? child : nullptr);
        EXPECT_EQ(window, known ? child->window : nullptr);
        found = parent_;
        window = window_;
        EXPECT_EQ(ext->slots->GetChild(ext, parent_, name, &found, &window), 1);
        EXPECT_EQ(found, known ? child : nullptr);
        EXPECT_EQ(window, known ? child->window : nullptr);
    }
    sem->slots->Release(sem);
    ext->slots->Release(ext);
}

// A drop-down report that names a report of its own chain gets no child:
// the chain ends at the first repetition.
TEST_F(DropDownChildLoadTest, AChildNamingItselfStopsTheChain) {
    Open(u"loop");
    LXInstance* child = DropDownChildOf(parent_, column_);
    ASSERT_NE(child, nullptr);
    const auto* inner = static_cast<const ColumnDefinition*>(child->tableData->columns[1].object);
    EXPECT_EQ(DropDownChildOf(child, inner), nullptr);
}

}  // namespace

namespace {

constexpr char16_t kOpenOwnerClass[] = u"lvDropDownOpenOwner";

// A parent whose column shows the names of a child of twelve rows in a
// popup three rows high; its first row holds the tenth name's id, its
// second none.
class DropDownOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = shTempDirCreate(u"lvddopen");
        ASSERT_FALSE(dir_.empty());
        SetReportFolders({dir_});
        std::string rows;
        for (int id = 1; id <= 12; ++id)
            rows += (id > 1 ? ", " : "") + std::to_string(id) + ", \"name " + std::to_string(id) + "\"";
        std::ofstream(text16::ToUtf8(dir_) + "/names.lxs", std::ios::binary)
            << "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=18)\n"
               "table(column=(type=long name=id dbname=\"c.id\") column=(type=char(20) name=name dbname=\"c.name\"))\n"
               "column(band=detail id=2 x=\"2\" y=\"1\" width=\"90\" height=\"16\" name=name)\n"
               "data("
            << rows << ")\n";
        const char16_t* source =
            u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\ndetail(height=24)\n"
            u"table(column=(type=long name=pick dbname=\"p.pick\"))\n"
            u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"120\" height=\"20\" name=pick tabsequence=10"
            u" ddlx.name=names ddlx.displaycolumn=name ddlx.datacolumn=id ddlx.useasborder=yes ddlx.lines=3"
            u" ddlx.vscrollbar=yes)\ndata(10, null)\n";
        char16_t error[256] = {};
        parent_ = lxCompile(source, error, nullptr, 0);
        ASSERT_NE(parent_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 80, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, parent_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
        column_ = static_cast<const ColumnDefinition*>(parent_->tableData->columns[1].object);
        child_ = DropDownChildOf(parent_, column_);
        ASSERT_NE(child_, nullptr);
        ASSERT_NE(child_->window, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (parent_ != nullptr && IsLiveInstance(parent_)) DestroyRuntime(parent_);
        lvResetQueue();
        SetReportFolders({});
        RemoveTempFolder(dir_);
    }

    OwnerWindow owner_{kOpenOwnerClass};
    std::u16string dir_;
    LXInstance* parent_ = nullptr;
    LXInstance* child_ = nullptr;
    HWND window_ = nullptr;
    const ColumnDefinition* column_ = nullptr;
};

// F4 opens the popup on the value's row, marked, however far down it lies;
// without a value nothing is marked and the first row shows, also after a
// popup that was scrolled down. The face keeps showing the value: its text
// is drawn in another colour than its background.
TEST_F(DropDownOpenTest, TheOpenedPopupShowsTheValue) {
    struct Case {
        int32_t row;     // the parent's row, 0-based
        int32_t marked;  // the child's row marked, 1-based; 0 none
    } cases[] = {{0, 10}, {1, 0}, {0, 10}};
    EditManager* editors = EditManagerOf(parent_);
    ASSERT_NE(editors, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        editors->Show(c.row, 0, true, false, -1);
        UpdateWindow(window_);
        HWND face = editors->CurrentEditor();
        ASSERT_NE(face, nullptr);
        SetFocus(face);
        ASSERT_EQ(editors->ToggleDropDown(VK_F4), 1);
        lvPumpMessages();
        ASSERT_TRUE(IsWindowVisible(child_->window));
        const TableData* rows = child_->tableData;
        ASSERT_LT(rows->lastVisibleRow - rows->firstVisibleRow, 11) << "the popup shows every row";
        if (c.marked > 0) {
            EXPECT_EQ(IsRowSelected(child_, c.marked), 1);
            EXPECT_LE(rows->firstVisibleRow, c.marked - 1);
            EXPECT_GE(rows->lastVisibleRow, c.marked - 1) << "the value's row is out of sight";
        } else {
            for (int32_t row = 1; row <= 12; ++row) EXPECT_EQ(IsRowSelected(child_, row), 0) << row;
            EXPECT_EQ(rows->firstVisibleRow, 0);
        }
        HDC dc = GetDC(face);
        SendMessageW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(face));
        EXPECT_NE(GetTextColor(dc), GetBkColor(dc)) << "the face's text vanishes into its background";
        ReleaseDC(face, dc);
        ASSERT_EQ(editors->ToggleDropDown(VK_F4), 1);
        EXPECT_FALSE(IsWindowVisible(child_->window));
    }
}

}  // namespace
