// The desktop view of a report whose rows show a child report: the
// children's rows are retrieved and drawn in the window, and a child row is
// opened by a double-click, edited in its own window and saved with the
// parent's changes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "lorvantine.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/winconst.h"

#include "temp_folder.h"

namespace {

// Departments, each with its staff below it as a child report.
constexpr char kParent[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
detail(height=80 height.autosize=yes)
table(column=(type=long name=dept_id dbname="departments.dept_id" key=yes)
 column=(type=char(30) name=name dbname="departments.name" update=yes)
 retrieve="SELECT dept_id, name FROM departments ORDER BY dept_id"
 update="departments" updatewhere=0)
column(band=detail id=2 x="8" y="2" height="16" width="200")
report(band=detail name=staff dataobject="dept_staff" x="120" y="22" height="50" width="400" height.autosize=yes border="0" nest_arguments=(("dept_id")))
)";

// The child: a department's staff, whose names and salaries are written
// back.
constexpr char kChild[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=18)
detail(height=18)
table(column=(type=long name=emp_id dbname="staff.emp_id" key=yes)
 column=(type=char(30) name=name dbname="staff.name" update=yes)
 column=(type=long name=salary dbname="staff.salary" update=yes)
 retrieve="SELECT emp_id, name, salary FROM staff WHERE dept_id = :dept ORDER BY emp_id"
 update="staff" updatewhere=0
 arguments=(("dept", number)))
text(band=header text="Staff" x="4" y="1" height="16" width="150")
column(band=detail id=2 x="4" y="1" height="16" width="150" tabsequence=10)
column(band=detail id=3 x="160" y="1" height="16" width="80" tabsequence=20)
)";

constexpr int kWidth = 600, kHeight = 500;
// Where the children's text starts in the window: right of the parent's.
constexpr int kChildLeft = 130;

// The lines of text (dark pixels) between x from and to of 32-bit pixels,
// as the y of each line's top; rows dark across most of the range (a frame's
// edge) are no text.
std::vector<int> LinesOfText(const unsigned char* p, int w, int h, int stride, int from, int to) {
    std::vector<int> tops;
    bool inside = false;
    for (int y = 0; p != nullptr && y < h; ++y) {
        int ink = 0;
        for (int x = from; x < to && x < w; ++x) ink += p[y * stride + x * 4 + 1] < 100 ? 1 : 0;
        const bool text = ink > 0 && ink < (to - from) / 2;
        if (text && !inside) tops.push_back(y);
        inside = text;
    }
    return tops;
}

class NestedViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvnested"));
        ASSERT_FALSE(dir_.empty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/staff.db").c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE departments(dept_id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
            "CREATE TABLE staff(emp_id INTEGER PRIMARY KEY, dept_id INTEGER NOT NULL, name TEXT NOT NULL,"
            " salary INTEGER NOT NULL);"
            "INSERT INTO departments VALUES (1, 'Sales'), (2, 'Support');"
            "INSERT INTO staff VALUES (10, 1, 'Ada', 100), (11, 1, 'Brook', 200), (20, 2, 'Cyd', 300);"
            "CREATE TRIGGER locked BEFORE UPDATE ON staff WHEN NEW.name = 'Locked'"
            " BEGIN SELECT RAISE(ABORT, 'that name is refused'); END;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        std::ofstream(dir_ + "/dept_staff.lxs") << kChild;
        const char* folders[] = {dir_.c_str()};
        ASSERT_EQ(lvSetReportFolders(folders, 1), 0);
        std::string database = "sqlite:" + dir_ + "/staff.db";
        char text[256] = {};
        ASSERT_EQ(lvViewOpen(kParent, std::strlen(kParent), database.c_str(), nullptr, nullptr, 0, kWidth, kHeight,
                             &view_, text, sizeof text),
                  0)
            << text;
        lvViewRun(view_);
    }
    void TearDown() override {
        lvViewSetDialogRunner(view_, nullptr, nullptr);
        lvViewClose(view_);
        lvSetReportFolders(nullptr, 0);
        RemoveTempFolder(text16::FromUtf8(dir_));
    }

    std::vector<int> TextLines(int from, int to) {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        return LinesOfText(p, w, h, stride, from, to);
    }
    // The pixels of the line of text at y in the children's column.
    std::string Strip(int y) {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        std::string out;
        for (int yy = y; yy < y + 14 && yy < h; ++yy)
            out.append(reinterpret_cast<const char*>(p + yy * stride + kChildLeft * 4), 150 * 4);
        return out;
    }
    std::string Staff(int id) {
        sqlite3* db = nullptr;
        sqlite3_open((dir_ + "/staff.db").c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name || '|' || salary FROM staff WHERE emp_id = ?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, id);
        std::string out = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                                         : std::string();
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    std::string dir_;
    lvView* view_ = nullptr;
};

// Lines of text of the parent (its department names, from x 8) and of the
// children (right of them, from the report object's x 120).
TEST_F(NestedViewTest, TheChildrensRowsAreDrawnBelowTheirParentRows) {
    // "Staff", Ada, Brook, then "Staff", Cyd.
    const std::vector<int> child = TextLines(kChildLeft, kChildLeft + 150);
    ASSERT_EQ(child.size(), 5u) << "each child's heading and its rows";
    const std::vector<int> parent = TextLines(20, 100);
    ASSERT_EQ(parent.size(), 2u) << "two departments";
    // Each department above its rows, the second one below the first one's.
    EXPECT_LT(parent[0], child[0]);
    EXPECT_GT(parent[1], child[2]);
    EXPECT_LT(parent[1], child[3]);
}

// The dialog that shows a child's rows: its title, a click into the first
// row's name, the name typed over, and Close.
struct ChildRun {
    int calls = 0;
    std::string title;
    std::u16string typed;
    int last = 0;
};

void RunChildDialog(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<ChildRun*>(context);
    ++r->calls;
    r->title = lvViewDialogTitle(dialog);
    lvViewDialogRun(dialog);
    int w = 0, h = 0, stride = 0;
    const unsigned char* p = lvViewDialogPixels(dialog, &w, &h, &stride);
    // The first row: below the heading, the second line of text.
    const std::vector<int> tops = LinesOfText(p, w, h - 40, stride, 12, 150);
    if (tops.size() < 2) return;
    const intptr_t at = MAKELPARAM(40, tops[1] + 5);
    lvViewDialogInput(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
    lvViewDialogInput(dialog, WM_LBUTTONUP, 0, at);
    lvViewDialogRun(dialog);
    for (char16_t c : r->typed) lvViewDialogInput(dialog, WM_CHAR, c, 1);
    lvViewDialogRun(dialog);
    // Close, at the dialog's bottom right.
    const intptr_t close = MAKELPARAM(w - 40, h - 15);
    lvViewDialogInput(dialog, WM_LBUTTONDOWN, MK_LBUTTON, close);
    lvViewDialogInput(dialog, WM_LBUTTONUP, 0, close);
    r->last = lvViewDialogRun(dialog);
}

TEST_F(NestedViewTest, AChildRowIsEditedInItsWindowAndSavedWithTheParent) {
    const std::vector<int> child = TextLines(kChildLeft, kChildLeft + 150);
    ASSERT_EQ(child.size(), 5u);
    const std::string before = Strip(child[1]);
    ChildRun run;
    run.typed = u"Adele";
    lvViewSetDialogRunner(view_, RunChildDialog, &run);
    // A double-click on the first department's rows.
    const intptr_t at = MAKELPARAM(kChildLeft + 20, child[1] + 5);
    for (int i = 0; i < 2; ++i) {
        lvViewInput(view_, WM_LBUTTONDOWN, MK_LBUTTON, at);
        lvViewInput(view_, WM_LBUTTONUP, 0, at);
    }
    lvViewRun(view_);
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.title, "dept_staff of row 1");
    EXPECT_EQ(run.last, -2) << "Close ended the dialog";
    EXPECT_EQ(lvViewPendingChanges(view_), 1) << "the child row waits to be saved";
    // The window shows the new name in the row's place ("Adele" is wider).
    const std::vector<int> after = TextLines(kChildLeft, kChildLeft + 150);
    EXPECT_EQ(after, child);
    EXPECT_NE(Strip(child[1]), before);
    EXPECT_EQ(Staff(10), "Ada|100");
    char text[256] = {};
    EXPECT_EQ(lvViewSave(view_, text, sizeof text), 0) << text;
    EXPECT_EQ(Staff(10), "Adele|100");
    EXPECT_EQ(Staff(11), "Brook|200");
    EXPECT_EQ(lvViewPendingChanges(view_), 0);

    // A change the database refuses keeps every change for another try,
    // the parent's too.
    run.typed = u"Locked";
    lvViewInput(view_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    lvViewInput(view_, WM_LBUTTONUP, 0, at);
    lvViewInput(view_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    lvViewInput(view_, WM_LBUTTONUP, 0, at);
    lvViewRun(view_);
    EXPECT_EQ(run.calls, 2);
    EXPECT_EQ(lvViewPendingChanges(view_), 1);
    EXPECT_EQ(lvViewSave(view_, text, sizeof text), 1);
    EXPECT_NE(std::string(text).find("that name is refused"), std::string::npos) << text;
    EXPECT_EQ(Staff(10), "Adele|100");
    EXPECT_EQ(lvViewPendingChanges(view_), 1) << "the refused change stays";
}

}  // namespace
