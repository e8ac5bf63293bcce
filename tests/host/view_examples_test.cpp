// The example reports in the desktop view's window, without a desktop, over
// the sample database: values a column's validation refuses stay out of the
// row, columns drawn inside shapes and group boxes take clicks and Tab, the
// item left shows its value with no editor over it, totals and page numbers
// follow edits and scrolling, and the smaller faults of dates beside a
// calendar button, right-aligned editing, a locked database and Page Up in
// a grouped report.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lorvantine.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/winconst.h"

#include "command_support.h"
#include "temp_folder.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Rect {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct Caret {
    int shown = 0, x = 0, y = 0, width = 0, height = 0;
};

class ExampleViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvexamples"));
        ASSERT_FALSE(dir_.empty());
        database_ = dir_ + "/sample.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const std::string sql = ReadFile("examples/sample.sql");
        ASSERT_FALSE(sql.empty()) << "the tests run in the project folder";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_close(db);
        // The badges read their pictures from the examples' folder; a lock
        // is waited for a tenth of a second.
        const char* old = std::getenv("LORVANTINE_INI");
        hadIni_ = old != nullptr;
        if (hadIni_) oldIni_ = old;
        char* cwd = getcwd(nullptr, 0);
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nPictureFolders=" << cwd
                                                << "/examples/pictures\n[Database]\nSQLiteBusyTimeout=100\n";
        std::free(cwd);
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        shSettingsReload();
    }
    void TearDown() override {
        Close();
        lvSetReportFolders(nullptr, 0);
        if (hadIni_) setenv("LORVANTINE_INI", oldIni_.c_str(), 1);
        else unsetenv("LORVANTINE_INI");
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
    }

    static int Prompt(void* context, const char* text, const char*, uint32_t) {
        static_cast<ExampleViewTest*>(context)->prompts_.emplace_back(text);
        return IDOK;
    }
    void Open(const std::string& example, std::vector<std::pair<const char*, const char*>> args, int width,
              int height, const std::string& database = "") {
        OpenSource(ReadFile("examples/" + example), std::move(args), width, height, database);
    }
    void OpenSource(const std::string& source, std::vector<std::pair<const char*, const char*>> args, int width,
                    int height, const std::string& database = "") {
        Close();
        prompts_.clear();
        std::vector<const char*> names, values;
        for (const auto& [name, value] : args) {
            names.push_back(name);
            values.push_back(value);
        }
        const std::string db = "sqlite:" + (database.empty() ? database_ : database);
        char message[512] = {};
        lvViewSetPrompt(nullptr, Prompt, this);
        ASSERT_EQ(lvViewOpen(source.data(), source.size(), db.c_str(), names.data(), values.data(), names.size(),
                             width, height, &view_, message, sizeof message),
                  0)
            << message;
        openMessage_ = message;
        width_ = width;
        Run();
    }
    void OpenForm() { Open("employee_form.lxs", {{"emp", "101"}}, 600, 360); }
    void OpenBadges() { Open("employee_badges.lxs", {}, 820, 600); }
    void Close() {
        lvViewClose(view_);
        view_ = nullptr;
        lvViewSetPrompt(nullptr, nullptr, nullptr);
    }

    void Run() {
        lvViewRun(view_);
        int32_t rects[4 * 8];
        lvViewTakeChanges(view_, rects, 8);
    }
    void Click(int x, int y) {
        lvViewInput(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
        lvViewInput(view_, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
        Run();
    }
    void Down(int vk) { lvViewInput(view_, WM_KEYDOWN, WPARAM(vk), 1); }
    void Up(int vk) { lvViewInput(view_, WM_KEYUP, WPARAM(vk), intptr_t(int32_t(0xC0000001u))); }
    // A key, with Shift or Ctrl held (0 for none).
    void Key(int vk, int held = 0) {
        if (held != 0) Down(held);
        Down(vk);
        Up(vk);
        if (held != 0) Up(held);
        Run();
    }
    void Type(const std::u16string& text) {
        for (char16_t c : text) lvViewInput(view_, WM_CHAR, c, 1);
        Run();
    }
    // The whole text of the item typed over.
    void Retype(const std::u16string& text) {
        Key(VK_HOME);
        Key(VK_END, VK_SHIFT);
        Type(text);
    }
    int Save(std::string* message = nullptr) {
        char text[1024] = {};
        int rc = lvViewSave(view_, text, sizeof text);
        if (message != nullptr) *message = text;
        Run();
        return rc;
    }
    // A save that must go through: its message is the failure's text.
    void ExpectSaved() {
        std::string message;
        EXPECT_EQ(Save(&message), 0) << message;
    }
    Caret CaretNow() {
        Caret c;
        c.shown = lvViewCaret(view_, &c.x, &c.y, &c.width, &c.height);
        return c;
    }
    std::string Area(const Rect& r) {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        std::string out;
        for (int y = std::max(r.top, 0); y < r.bottom && y < h; ++y)
            out.append(reinterpret_cast<const char*>(p + y * stride + r.left * 4), size_t(r.right - r.left) * 4);
        return out;
    }
    std::string Query(const std::string& sql, const std::string& database = "") {
        sqlite3* db = nullptr;
        sqlite3_open((database.empty() ? database_ : database).c_str(), &db);
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_text(st, 0) != nullptr)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    void Exec(const std::string& sql, const std::string& database) {
        sqlite3* db = nullptr;
        sqlite3_open(database.c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The sample database again, changed by sql, in a file of its own.
    std::string ChangedCopy(const std::string& name, const std::string& sql) {
        const std::string copy = dir_ + "/" + name;
        std::ofstream(copy, std::ios::binary) << ReadFile(database_);
        Exec(sql, copy);
        return copy;
    }

    std::string dir_, database_, oldIni_, openMessage_;
    bool hadIni_ = false;
    lvView* view_ = nullptr;
    int width_ = 0;
    std::vector<std::string> prompts_;
};

// The employee form's items, in its 600 x 360 window (a 36-pixel header).
constexpr Rect kFirstName{130, 46, 330, 66}, kLastName{130, 74, 330, 94}, kTitle{130, 130, 330, 150},
    kHired{130, 158, 230, 178}, kSalary{130, 186, 230, 206};

int MiddleX(const Rect& r) { return (r.left + r.right) / 2; }
int MiddleY(const Rect& r) { return (r.top + r.bottom) / 2; }
Rect Grown(const Rect& r, int by) { return Rect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// ---- Validation ------------------------------------------------------------------------------

enum class Leave { tab, click, save };

// A value the column's rule refuses is reported with the column's message
// however the item is left; the item keeps the typed text and the caret,
// and nothing reaches the row or the database.
TEST_F(ExampleViewTest, RefusedValuesStayOutOfTheRow) {
    struct Case {
        const char* name;
        Rect item;
        const char16_t* typed;
        Leave leave;
        const char* message;
        const char* query;
        const char* stored;
    } cases[] = {
        {"hire date in the future, Tab", kHired, u"20300101", Leave::tab,
         "The hire date cannot lie in the future.", "SELECT hire_date FROM employees WHERE emp_id = 101",
         "2011-03-14"},
        {"salary 0, a click on another item", kSalary, u"0", Leave::click, "Item '0' does not pass validation test.",
         "SELECT printf('%.2f', salary) FROM employees WHERE emp_id = 101", "98000.00"},
        {"salary 0, saved", kSalary, u"0", Leave::save, "Item '0' does not pass validation test.",
         "SELECT printf('%.2f', salary) FROM employees WHERE emp_id = 101", "98000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenForm();
        Click(MiddleX(c.item), MiddleY(c.item));
        Retype(c.typed);
        ASSERT_TRUE(prompts_.empty());
        std::string message;
        switch (c.leave) {
        case Leave::tab: Key(VK_TAB); break;
        case Leave::click: Click(MiddleX(kFirstName), MiddleY(kFirstName)); break;
        case Leave::save: EXPECT_EQ(Save(&message), 1); break;
        }
        EXPECT_EQ(prompts_, std::vector<std::string>{c.message});
        const Caret caret = CaretNow();
        EXPECT_TRUE(caret.shown == 1 && c.item.Holds(caret.x, caret.y + 1)) << "the item keeps the editor";
        // Saving asks the item again: refused once more, nothing written.
        EXPECT_EQ(Save(&message), 1);
        EXPECT_EQ(prompts_, (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(Query(c.query), c.stored);
    }
}

TEST_F(ExampleViewTest, ValuesTheRulesAcceptAreSaved) {
    OpenForm();
    Click(MiddleX(kHired), MiddleY(kHired));
    Retype(u"20190121");
    Key(VK_TAB);
    Retype(u"61000");
    Key(VK_TAB);
    ExpectSaved();
    EXPECT_TRUE(prompts_.empty());
    EXPECT_EQ(Query("SELECT hire_date || '|' || printf('%.2f', salary) FROM employees WHERE emp_id = 101"),
              "2019-01-21|61000.00");
}

// ---- Clicks and Tab inside drawings ----------------------------------------------------------

// The badge's columns (an 820 x 600 window, a 72-pixel header): inside the
// card's rounded rectangle and the two group boxes.
constexpr Rect kBadgeFirst{190, 126, 416, 146}, kBadgeLast{190, 152, 416, 172}, kBadgeHired{542, 152, 652, 172},
    kBadgeSalary{542, 178, 652, 198}, kBadgeTitle{662, 178, 772, 198}, kBadgeDept{542, 100, 772, 120};

TEST_F(ExampleViewTest, ColumnsInsideShapesAndGroupBoxesTakeTheClick) {
    OpenBadges();
    for (const Rect& item : {kBadgeFirst, kBadgeLast, kBadgeHired, kBadgeSalary, kBadgeTitle}) {
        SCOPED_TRACE(std::to_string(item.left) + "," + std::to_string(item.top));
        Click(MiddleX(item), MiddleY(item));
        const Caret caret = CaretNow();
        EXPECT_EQ(caret.shown, 1);
        EXPECT_TRUE(item.Holds(caret.x, caret.y + 1)) << caret.x << "," << caret.y;
    }
    // What is typed there is the row's.
    Click(MiddleX(kBadgeFirst), MiddleY(kBadgeFirst));
    Retype(u"Alicia");
    Key(VK_TAB);
    ExpectSaved();
    EXPECT_EQ(Query("SELECT first_name FROM employees WHERE emp_id = 101"), "Alicia");
}

// The badges' Manager column shows the names of the employee_names report
// beside it, not their ids, and picks from it (F4, Down, Enter: the next
// name in its order);
// without that report it says so when the view opens, naming it, and F4
// opens nothing.
TEST_F(ExampleViewTest, TheManagerIsPickedFromTheDropDownReportOrItsAbsenceIsSaid) {
    // Bernard's badge (the second), whose manager is Alice Moreau; Emma
    // Novak follows her in the names' order.
    constexpr Rect kManager{542, 326, 772, 346};
    const Rect below{542, 348, 772, 480};
    struct Case {
        const char* name;
        std::string folder;
        bool found;
    } cases[] = {
        {"not found", dir_, false},
        {"beside the report", "examples", true},
    };
    std::string idShown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* folders[] = {c.folder.c_str()};
        lvSetReportFolders(folders, 1);
        OpenBadges();
        EXPECT_EQ(openMessage_.find("drop-down report 'employee_names' of column 'manager_id' cannot be found") !=
                      std::string::npos,
                  !c.found)
            << openMessage_;
        // Without the report the cell shows the id; with it, the name.
        const std::string cell = Area(kManager);
        if (!c.found) idShown = cell;
        else EXPECT_FALSE(cell == idShown) << "the manager's name is shown";
        Click(MiddleX(kManager), MiddleY(kManager));
        const std::string closed = Area(below);
        Key(VK_F4);
        EXPECT_EQ(Area(below) != closed, c.found) << "the list opened";
        if (!c.found) continue;
        Key(VK_DOWN);
        Key(VK_RETURN);
        lvViewInput(view_, WM_CHAR, u'\r', 1);
        Run();
        EXPECT_TRUE(Area(below) == closed) << "the list closed";
        ExpectSaved();
        EXPECT_EQ(Query("SELECT manager_id FROM employees WHERE emp_id = 102"), "202");
    }
}

TEST_F(ExampleViewTest, TabEntersTheReportAtItsFirstItem) {
    struct Step {
        int key, held;
        Rect item;
    } steps[] = {
        {VK_TAB, 0, kBadgeFirst},
        {VK_TAB, 0, kBadgeLast},
        {VK_TAB, VK_SHIFT, kBadgeFirst},
    };
    OpenBadges();
    ASSERT_EQ(CaretNow().shown, 0) << "no item has the focus yet";
    for (const Step& s : steps) {
        Key(s.key, s.held);
        const Caret caret = CaretNow();
        EXPECT_TRUE(caret.shown == 1 && s.item.Holds(caret.x, caret.y + 1)) << caret.x << "," << caret.y;
    }
    // Shift+Tab into a report without a current item: its last item.
    OpenForm();
    Key(VK_TAB, VK_SHIFT);
    Retype(u"x");
    Key(VK_TAB, VK_SHIFT);
    ExpectSaved();
    EXPECT_EQ(Query("SELECT email FROM employees WHERE emp_id = 101"), "x");
}

// Ctrl held when the desktop window lost the keyboard (Ctrl+S opened a
// box) was let go of elsewhere: back in the window, Home is Home, not a
// move to the first row that asks the refused item again.
TEST_F(ExampleViewTest, ModifiersHeldWhenTheKeyboardLeftAreLetGo) {
    OpenForm();
    Click(MiddleX(kHired), MiddleY(kHired));
    Retype(u"20300101");
    Down(VK_CONTROL);
    Run();
    lvViewInput(view_, WM_KILLFOCUS, 0, 0);
    lvViewInput(view_, WM_SETFOCUS, 0, 0);
    Key(VK_HOME);
    EXPECT_TRUE(prompts_.empty());
    const Caret caret = CaretNow();
    EXPECT_TRUE(caret.shown == 1 && kHired.Holds(caret.x, caret.y + 1));
}

// ---- The item left -----------------------------------------------------------------------------

// However the hire date is left, it shows its value as it did before it was
// entered: no editor stays over it.
TEST_F(ExampleViewTest, TheItemLeftShowsItsValueWithoutAnEditor) {
    struct Case {
        const char* name;
        int key, held;  // 0: a click on the last name
    } cases[] = {
        {"a click on another item", 0, 0},
        {"Tab", VK_TAB, 0},
        {"Shift+Tab", VK_TAB, VK_SHIFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenForm();
        const std::string before = Area(Grown(kHired, 3));
        Click(MiddleX(kHired), MiddleY(kHired));
        ASSERT_NE(Area(Grown(kHired, 3)), before) << "the editor shows over the item";
        if (c.key == 0) Click(MiddleX(kLastName), MiddleY(kLastName));
        else Key(c.key, c.held);
        EXPECT_EQ(Area(Grown(kHired, 3)), before);
    }
}

// A save the database refuses keeps the change in the row; the item left
// afterwards shows that value, as a form over a row that holds it does, and
// typing goes into the item clicked.
TEST_F(ExampleViewTest, AfterARefusedSaveTheItemLeftShowsTheRowsValue) {
    Open("employee_form.lxs", {{"emp", "101"}}, 600, 360,
         ChangedCopy("dated.db", "UPDATE employees SET hire_date = '2019-01-21' WHERE emp_id = 101"));
    const std::string dated = Area(Grown(kHired, 3));
    const std::string refusing = ChangedCopy("refusing.db", "CREATE TRIGGER no_updates BEFORE UPDATE ON employees "
                                                            "BEGIN SELECT RAISE(ABORT, 'updates are refused'); END");
    Open("employee_form.lxs", {{"emp", "101"}}, 600, 360, refusing);
    ASSERT_NE(Area(Grown(kHired, 3)), dated);
    Click(MiddleX(kHired), MiddleY(kHired));
    Retype(u"20190121");
    std::string message;
    ASSERT_EQ(Save(&message), 1);
    EXPECT_NE(message.find("updates are refused"), std::string::npos) << message;
    Click(MiddleX(kLastName), MiddleY(kLastName));
    EXPECT_EQ(Area(Grown(kHired, 3)), dated);
    const Caret caret = CaretNow();
    EXPECT_TRUE(caret.shown == 1 && kLastName.Holds(caret.x, caret.y + 1)) << caret.x << "," << caret.y;
    EXPECT_EQ(Query("SELECT hire_date FROM employees WHERE emp_id = 101", refusing), "2011-03-14");
}

// Tab through editors of every kind (edit, a column without an editor of
// its own, drop-down lists and a drop-down report, edit masks) leaves each
// item as it was shown.
TEST_F(ExampleViewTest, TabThroughEveryKindOfEditorLeavesNoneBehind) {
    OpenBadges();
    const std::string last = Area(Grown(kBadgeLast, 2)), dept = Area(Grown(kBadgeDept, 2)),
                      hired = Area(Grown(kBadgeHired, 2));
    Click(MiddleX(kBadgeFirst), MiddleY(kBadgeFirst));
    for (int i = 0; i < 6; ++i) Key(VK_TAB);  // last name, e-mail, department, manager, hired, salary
    const Caret caret = CaretNow();
    EXPECT_TRUE(caret.shown == 1 && kBadgeSalary.Holds(caret.x, caret.y + 1)) << caret.x << "," << caret.y;
    EXPECT_EQ(Area(Grown(kBadgeLast, 2)), last);
    EXPECT_EQ(Area(Grown(kBadgeDept, 2)), dept);
    EXPECT_EQ(Area(Grown(kBadgeHired, 2)), hired);
}

// Back on an item that was left, typing goes into it and nowhere else.
TEST_F(ExampleViewTest, AnItemEnteredAgainTakesTheTyping) {
    OpenForm();
    Click(MiddleX(kHired), MiddleY(kHired));
    Click(MiddleX(kLastName), MiddleY(kLastName));
    Click(MiddleX(kHired), MiddleY(kHired));
    Retype(u"20190314");
    Key(VK_TAB);
    ExpectSaved();
    EXPECT_EQ(Query("SELECT hire_date || '|' || last_name FROM employees WHERE emp_id = 101"), "2019-03-14|Moreau");
}

// ---- Totals and page numbers -------------------------------------------------------------------

// The badges' summary, as the view shows it at the end of the rows: the
// strip of its totals.
constexpr Rect kSummaryStrip{0, 272, 820, 312};

TEST_F(ExampleViewTest, TotalsFollowEditsAlsoAfterSavingAndResizing) {
    // The totals of a database that already holds the edit, at two sizes.
    const std::string edited = ChangedCopy("edited.db", "UPDATE employees SET salary = 1000, active = 0 "
                                                        "WHERE emp_id = 101");
    auto toEnd = [&] {
        Key(VK_END, VK_CONTROL);
        Key(VK_NEXT);
        Key(VK_NEXT);
    };
    Open("employee_badges.lxs", {}, 820, 600, edited);
    toEnd();
    const std::string expected = Area(kSummaryStrip);
    lvViewResize(view_, 820, 640);
    Run();
    toEnd();
    const std::string expectedTaller = Area(kSummaryStrip);

    OpenBadges();
    toEnd();
    const std::string unchanged = Area(kSummaryStrip);
    ASSERT_NE(unchanged, expected) << "the edit changes the totals";
    Key(VK_HOME, VK_CONTROL);
    Click(MiddleX(kBadgeSalary), MiddleY(kBadgeSalary));
    Retype(u"1000");
    Click(100, 72 + 148 + 10);  // the active check box
    toEnd();
    EXPECT_EQ(Area(kSummaryStrip), expected);
    std::string message;
    ASSERT_EQ(Save(&message), 0) << message;
    EXPECT_EQ(Area(kSummaryStrip), expected);
    lvViewResize(view_, 820, 640);
    Run();
    toEnd();
    EXPECT_EQ(Area(kSummaryStrip), expectedTaller);
}

// The employee list's footer says which of the window's pages of rows
// shows: what it draws is what a footer with that text fixed draws.
TEST_F(ExampleViewTest, TheFooterCountsThePagesOfRowsShown) {
    const std::string list = ReadFile("examples/employee_list.lxs");
    const std::string expression = "expression=\"'Page ' + string(page()) + ' of ' + string(pagecount())\"";
    const size_t at = list.find(expression);
    ASSERT_NE(at, std::string::npos);
    constexpr Rect kFooter{0, 376, 320, 400};
    auto fixed = [&](const char* text) {
        std::string source = list;
        source.replace(at, expression.size(), std::string("expression=\"'") + text + "'\"");
        OpenSource(source, {}, 700, 400);
        return Area(kFooter);
    };
    const std::string first = fixed("Page 1 of 2"), second = fixed("Page 2 of 2");
    ASSERT_NE(first, second);
    Open("employee_list.lxs", {}, 700, 400);
    EXPECT_EQ(Area(kFooter), first) << "at the top";
    Key(VK_NEXT);
    EXPECT_EQ(Area(kFooter), second) << "a page down";
    Key(VK_PRIOR);
    EXPECT_EQ(Area(kFooter), first) << "a page up";
    Key(VK_END, VK_CONTROL);
    EXPECT_EQ(Area(kFooter), second) << "at the last row";
}

// ---- Smaller faults ----------------------------------------------------------------------------

// A date beside its calendar button is drawn whole: as a date column with
// no button draws it.
TEST_F(ExampleViewTest, DatesBesideACalendarButtonShowWhole) {
    const std::string source = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=4)
detail(height=22)
table(column=(type=long key=yes name=emp_id dbname="employees.emp_id")
 column=(type=date update=yes name=hire_date dbname="employees.hire_date")
 retrieve="SELECT emp_id, hire_date FROM employees ORDER BY emp_id"
 update="employees" updatewhere=0)
column(band=detail id=2 x="8" y="3" height="16" width="80" format="yyyy-mm-dd" editmask.mask="yyyy-mm-dd" editmask.ddcalendar=yes tabsequence=10)
column(band=detail id=2 x="108" y="3" height="16" width="80" format="yyyy-mm-dd" tabsequence=0)
)";
    OpenSource(source, {}, 300, 200);
    // The button takes the cell's right 16 pixels: the text has the rest.
    const int text = 80 - 16;
    for (int row = 0; row < 6; ++row) {
        const int top = 5 + 22 * row + 3;
        EXPECT_EQ(Area(Rect{8, top, 8 + text, top + 16}), Area(Rect{108, top, 108 + text, top + 16})) << "row " << row;
    }
}

// Numbers aligned right stay right while edited: the caret at the text's
// start lies well into the item (a number edited left aligned starts at
// the item's left edge).
TEST_F(ExampleViewTest, RightAlignedItemsKeepTheirPlaceWhileEdited) {
    struct Case {
        const char* name;
        const char* example;
        std::vector<std::pair<const char*, const char*>> args;
        int width, height;
        Rect item;
    } cases[] = {
        {"edit with an edit format", "employee_list.lxs", {}, 700, 400, Rect{490, 56, 580, 72}},
        {"edit mask with spin buttons", "employee_form.lxs", {{"emp", "101"}}, 600, 360, kSalary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.example, c.args, c.width, c.height);
        Click(MiddleX(c.item), MiddleY(c.item));
        Key(VK_HOME);
        const Caret caret = CaretNow();
        ASSERT_EQ(caret.shown, 1);
        EXPECT_GT(caret.x, c.item.left + 20);
        EXPECT_LT(caret.x, c.item.right);
    }
}

// Another program's lock on the database: the save says that the database
// is locked and keeps the change; once the lock is gone it goes through.
TEST_F(ExampleViewTest, ALockedDatabaseSaysSo) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &other), SQLITE_OK);
    auto lock = [&] { ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK); };
    auto unlock = [&] { ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); };
    OpenForm();
    Click(MiddleX(kTitle), MiddleY(kTitle));
    Retype(u"Chief");
    Key(VK_TAB);
    lock();
    std::string message;
    EXPECT_EQ(Save(&message), 1);
    EXPECT_EQ(message.rfind("database is locked", 0), 0u) << message;
    EXPECT_EQ(message.find("Cannot connect"), std::string::npos) << message;
    unlock();
    EXPECT_EQ(Save(&message), 0) << message;
    EXPECT_EQ(Query("SELECT title FROM employees WHERE emp_id = 101"), "Chief");
    // Opened while locked, the window says the same.
    Close();
    lock();
    const std::string source = ReadFile("examples/employee_list.lxs");
    const std::string db = "sqlite:" + database_;
    char text[512] = {};
    EXPECT_EQ(lvViewOpen(source.data(), source.size(), db.c_str(), nullptr, nullptr, 0, 600, 300, &view_, text,
                         sizeof text),
              1);
    EXPECT_NE(std::string(text).find("database is locked"), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("Cannot connect"), std::string::npos) << text;
    unlock();
    sqlite3_close(other);
}

// Page Up back to the top of a grouped report shows the first group's
// header again, as the report opened.
TEST_F(ExampleViewTest, PageUpShowsTheFirstGroupHeader) {
    Open("salary_by_department.lxs", {}, 600, 300);
    constexpr Rect kTop{0, 49, 580, 120};
    const std::string opened = Area(kTop);
    Key(VK_NEXT);
    ASSERT_NE(Area(kTop), opened);
    Key(VK_PRIOR);
    EXPECT_EQ(Area(kTop), opened);
    Key(VK_NEXT);
    Key(VK_NEXT);
    Key(VK_PRIOR);
    Key(VK_PRIOR);
    EXPECT_EQ(Area(kTop), opened);
}

// The crosstab's definition dialog, opened by Ctrl+T: its two keys swapped
// by dragging them between the lists (dialog units mapped from the
// dialog's size), then OK.
struct CrosstabRun {
    int calls = 0;
    std::string title;
    int ended = 0;
};

void SwapCrosstabKeys(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<CrosstabRun*>(context);
    ++r->calls;
    r->title = lvViewDialogTitle(dialog);
    lvViewDialogRun(dialog);
    int w = 0, h = 0;
    lvViewDialogSize(dialog, &w, &h);
    // The dialog is 416 x 186 dialog units; a list's rows are 16 pixels.
    auto at = [&](int x, int y) { return MAKELPARAM(WORD(x * w / 416), WORD(y * h / 186)); };
    auto drag = [&](intptr_t from, intptr_t to) {
        lvViewDialogInput(dialog, WM_LBUTTONDOWN, MK_LBUTTON, from);
        lvViewDialogRun(dialog);
        lvViewDialogInput(dialog, WM_MOUSEMOVE, MK_LBUTTON, to);
        lvViewDialogRun(dialog);
        lvViewDialogInput(dialog, WM_LBUTTONUP, 0, to);
        lvViewDialogRun(dialog);
    };
    // Columns (160, 14) and Rows (160, 75): the first row's middle, and
    // below the rows of a list.
    auto firstRow = [&](int top) { return MAKELPARAM(WORD(180 * w / 416), WORD(top * h / 186 + 9)); };
    drag(firstRow(14), at(190, 110));  // the column key below the row key
    drag(firstRow(75), at(190, 50));   // the row key to Columns
    const intptr_t ok = at(323, 21);
    lvViewDialogInput(dialog, WM_LBUTTONDOWN, MK_LBUTTON, ok);
    lvViewDialogInput(dialog, WM_LBUTTONUP, 0, ok);
    r->ended = lvViewDialogRun(dialog);
}

struct PdfRun {
    std::string file;
};

int PrintToFile(void* context, lvViewPrintChoice* choice) {
    std::snprintf(choice->file, sizeof choice->file, "%s", static_cast<PdfRun*>(context)->file.c_str());
    std::snprintf(choice->printer, sizeof choice->printer, "Print to File");
    return 1;
}

// The lines of the printed pages that start with one of the labels, as the
// numbers that follow the label.
std::vector<std::vector<double>> NumbersAfter(const std::string& text, const std::vector<std::string>& labels) {
    std::vector<std::vector<double>> out(labels.size());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        for (size_t i = 0; i < labels.size(); ++i) {
            if (line.compare(start, labels[i].size() + 1, labels[i] + " ") != 0) continue;
            std::istringstream numbers(line.substr(start + labels[i].size()));
            std::string word;
            while (numbers >> word) {
                word.erase(std::remove(word.begin(), word.end(), ','), word.end());
                out[i].push_back(std::atof(word.c_str()));
            }
        }
    }
    return out;
}

TEST_F(ExampleViewTest, CtrlTOpensTheCrosstabDialogAndItsListsRecalculateTheCells) {
    if (!HaveCommand("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    Open("sales_by_region_quarter.lxs", {}, 800, 400);
    CrosstabRun run;
    lvViewSetDialogRunner(view_, SwapCrosstabKeys, &run);
    Key('T', VK_CONTROL);
    lvViewSetDialogRunner(view_, nullptr, nullptr);
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.title, "Crosstab Definition");
    EXPECT_EQ(run.ended, -2) << "OK ended the dialog";
    // The quarters are the rows now and the regions the columns, in the
    // regions' order, each cell the sum SQL finds.
    PdfRun pdf{dir_ + "/crosstab.pdf"};
    lvViewSetPrintChooser(view_, PrintToFile, &pdf);
    EXPECT_EQ(lvViewPrint(view_), 0);
    lvViewSetPrintChooser(view_, nullptr, nullptr);
    const std::string text = CommandOutput("pdftotext -layout '" + pdf.file + "' - 2>/dev/null");
    const std::vector<std::string> quarters = {"Q1", "Q2", "Q3", "Q4"};
    const std::vector<std::vector<double>> rows = NumbersAfter(text, quarters);
    const std::string regions = Query("SELECT group_concat(region, ',') FROM (SELECT DISTINCT region FROM sales ORDER BY region)");
    ASSERT_FALSE(regions.empty());
    for (size_t q = 0; q < quarters.size(); ++q) {
        std::vector<double> wanted;
        std::istringstream names(regions);
        for (std::string region; std::getline(names, region, ',');) {
            const std::string sum = Query("SELECT sum(amount) FROM sales WHERE quarter = '" + quarters[q] +
                                          "' AND region = '" + region + "'");
            // A region without sales that quarter is an empty cell, which
            // prints nothing.
            if (!sum.empty()) wanted.push_back(std::atof(sum.c_str()));
        }
        // The cells, then the quarter's total.
        ASSERT_EQ(rows[q].size(), wanted.size() + 1) << quarters[q] << "\n" << text;
        double total = 0;
        for (size_t i = 0; i < wanted.size(); ++i) {
            EXPECT_NEAR(rows[q][i], wanted[i], 0.005) << quarters[q] << " " << i << "\n" << text;
            total += wanted[i];
        }
        EXPECT_NEAR(rows[q].back(), total, 0.005) << quarters[q];
    }
}

}  // namespace
