// The desktop view's entries without a desktop: a report over an SQLite file
// shown in the view's pixels, scrolled by keys and bar clicks (the rows that
// come into view are drawn), edited by a click and saved, a refused save
// keeping its changes, and input the view does not take.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lorvantine.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/winconst.h"

namespace {

constexpr char kReport[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=24)
detail(height=24)
table(column=(type=long name=id dbname="people.id" key=yes)
 column=(type=char(30) name=name dbname="people.name" update=yes)
 column=(type=long name=active dbname="people.active" update=yes)
 retrieve="SELECT id, name, active FROM people ORDER BY id"
 update="people" updatewhere=0)
column(band=detail id=1 x="8" y="4" height="16" width="36" alignment="1" tabsequence=0)
column(band=detail id=2 x="50" y="4" height="16" width="150" tabsequence=10)
column(band=detail id=3 x="210" y="4" height="16" width="60" checkbox.text="" checkbox.on="1" checkbox.off="0" tabsequence=20)
)";

// The same rows with the active column as a drop-down list of six entries.
constexpr char kDropDownReport[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=24)
detail(height=24)
table(column=(type=long name=id dbname="people.id" key=yes)
 column=(type=char(30) name=name dbname="people.name" update=yes)
 column=(type=long name=active dbname="people.active" update=yes
  values="Inactive~t0/Active~t1/Paused~t2/Left~t3/Moved~t4/Unknown~t5/")
 retrieve="SELECT id, name, active FROM people ORDER BY id"
 update="people" updatewhere=0)
column(band=detail id=1 x="8" y="4" height="16" width="36" alignment="1" tabsequence=0)
column(band=detail id=2 x="50" y="4" height="16" width="150" tabsequence=10)
column(band=detail id=3 x="210" y="4" height="16" width="80" ddlb.allowedit=no ddlb.limit=0 tabsequence=20)
)";

constexpr int kWidth = 400, kHeight = 300;

class ViewSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvview"));
        ASSERT_FALSE(dir_.empty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/people.db").c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, active INTEGER NOT NULL);"
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 500)"
            " INSERT INTO people SELECT i, 'Person ' || i, i % 2 FROM c;"
            "CREATE TRIGGER locked BEFORE UPDATE ON people WHEN OLD.id = 3"
            " BEGIN SELECT RAISE(ABORT, 'row 3 is locked'); END;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        std::string database = "sqlite:" + dir_ + "/people.db";
        char message[256] = {};
        ASSERT_EQ(lvViewOpen(report_, std::strlen(report_), database.c_str(), nullptr, nullptr, 0, kWidth, kHeight,
                             &view_, message, sizeof message),
                  0)
            << message;
        Run();
    }
    void TearDown() override {
        lvViewClose(view_);
        shTempDirRemove(text16::FromUtf8(dir_));
    }

    void Run() {
        lvViewRun(view_);
        int32_t rects[4 * 8];
        changed_ = lvViewTakeChanges(view_, rects, 8);
    }
    void Key(int vk) {
        lvViewInput(view_, WM_KEYDOWN, WPARAM(vk), 1);
        lvViewInput(view_, WM_KEYUP, WPARAM(vk), intptr_t(int32_t(0xC0000001u)));
        Run();
    }
    void Click(int x, int y) {
        lvViewInput(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
        lvViewInput(view_, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
        Run();
    }
    // A row of pixels of the strip y .. y + 24 in the name column, as text.
    std::string Strip(int y) {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        std::string out;
        for (int yy = y; yy < y + 24 && yy < h; ++yy)
            out.append(reinterpret_cast<const char*>(p + yy * stride + 50 * 4), 150 * 4);
        return out;
    }
    // Dark pixels (text) in the strip.
    int Ink(int y) {
        std::string s = Strip(y);
        int n = 0;
        for (size_t i = 0; i + 3 < s.size(); i += 4)
            if (uint8_t(s[i + 1]) < 100) ++n;
        return n;
    }
    std::string Row(int id) {
        sqlite3* db = nullptr;
        sqlite3_open((dir_ + "/people.db").c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name || '|' || active FROM people WHERE id = ?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, id);
        std::string out = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                                         : std::string();
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // The pixels of a rectangle of the view.
    std::string Area(int x, int y, int width, int height) {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        std::string out;
        for (int yy = std::max(y, 0); yy < y + height && yy < h; ++yy)
            out.append(reinterpret_cast<const char*>(p + yy * stride + x * 4), size_t(std::min(width, w - x)) * 4);
        return out;
    }

    const char* report_ = kReport;
    std::string dir_;
    lvView* view_ = nullptr;
    size_t changed_ = 0;
};

TEST_F(ViewSessionTest, RowsThatScrollIntoViewAreDrawn) {
    // Rows start below the 24-pixel header; the last whole row of the
    // first window is row 11 (y 264).
    ASSERT_GT(Ink(24), 0);
    const std::string firstRow = Strip(24);
    Key(VK_NEXT);
    EXPECT_GT(changed_, 0u);
    for (int y = 24; y + 24 <= kHeight - 20; y += 24) EXPECT_GT(Ink(y), 0) << "a row drawn at " << y;
    EXPECT_NE(Strip(24), firstRow);
    // One line down by the bar's arrow: the row that came in at the bottom
    // is a new one, not the one above it again.
    const int arrowX = kWidth - 8, arrowY = kHeight - 16 - 8;
    Click(arrowX, arrowY);
    EXPECT_NE(Strip(24 + 24 * 9), Strip(24 + 24 * 8));
    EXPECT_GT(Ink(24 + 24 * 9), 0);
    Key(VK_HOME);
}

TEST_F(ViewSessionTest, AClickedCheckBoxIsSavedAndARefusedSaveKeepsTheChange) {
    EXPECT_EQ(lvViewPendingChanges(view_), 0);
    Click(218, 24 + 24 + 12);  // row 2's check box
    EXPECT_EQ(lvViewPendingChanges(view_), 1);
    char message[256] = {};
    EXPECT_EQ(lvViewSave(view_, message, sizeof message), 0) << message;
    EXPECT_EQ(Row(2), "Person 2|1");
    EXPECT_EQ(lvViewPendingChanges(view_), 0);

    Click(218, 24 + 48 + 12);  // row 3's: the database refuses it
    EXPECT_EQ(lvViewSave(view_, message, sizeof message), 1);
    EXPECT_NE(std::string(message).find("row 3 is locked"), std::string::npos) << message;
    EXPECT_EQ(Row(3), "Person 3|1");
    EXPECT_EQ(lvViewPendingChanges(view_), 1) << "the change stays for another try";
}

class DropDownViewTest : public ViewSessionTest {
protected:
    DropDownViewTest() { report_ = kDropDownReport; }
};

// The drop-down list of an item near the bottom of the view opens above
// it, inside the view; once the view is taller it opens below.
TEST_F(DropDownViewTest, ListPopupsShowInsideTheView) {
    const int rowY = 24 + 24 * 10;  // row 11, the last whole row
    const std::string above = Area(210, rowY - 110, 80, 110);
    Click(250, rowY + 12);
    Key(VK_F4);
    EXPECT_NE(Area(210, rowY - 110, 80, 110), above) << "the list is drawn above the item";
    Key(VK_F4);
    EXPECT_EQ(Area(210, rowY - 110, 80, 110), above) << "and taken away again";

    lvViewResize(view_, kWidth, kHeight + 200);
    Run();
    const std::string belowNow = Area(210, rowY + 24, 80, 110);
    const std::string aboveNow = Area(210, rowY - 110, 80, 110);
    Key(VK_F4);
    EXPECT_NE(Area(210, rowY + 24, 80, 110), belowNow) << "the list is drawn below the item";
    EXPECT_EQ(Area(210, rowY - 110, 80, 110), aboveNow);
}

TEST_F(ViewSessionTest, InputTheViewDoesNotTakeIsRefused) {
    EXPECT_EQ(lvViewInput(view_, WM_PAINT, 0, 0), -1);
    EXPECT_EQ(lvViewInput(view_, WM_KEYDOWN, 0, 0), -1);
    EXPECT_EQ(lvViewInput(view_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)), 0);
    char* text = nullptr;
    EXPECT_EQ(lvViewTakeClipboard(view_, &text), 0);
    lvViewSetClipboard(view_, "from the desktop");
    EXPECT_EQ(lvViewTakeClipboard(view_, &text), 0) << "the desktop's own text is not handed back";
}

}  // namespace
