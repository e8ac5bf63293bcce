// The desktop view's entries without a desktop: a report over an SQLite file
// shown in the view's pixels, scrolled by keys and bar clicks (the rows that
// come into view are drawn), edited by a click and saved, a refused save
// keeping its changes, and input the view does not take.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lorvantine.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/winconst.h"

#include "command_support.h"
#include "temp_folder.h"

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

// The same rows, one of them as the retrieval argument names it.
constexpr char kArgumentReport[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=24)
detail(height=24)
table(column=(type=long name=id dbname="people.id" key=yes)
 column=(type=char(30) name=name dbname="people.name" update=yes)
 column=(type=long name=active dbname="people.active" update=yes)
 retrieve="SELECT id, name, active FROM people WHERE id = :wanted"
 update="people" updatewhere=0
 arguments=(("wanted", number)))
column(band=detail id=1 x="8" y="4" height="16" width="36" alignment="1" tabsequence=0)
column(band=detail id=2 x="50" y="4" height="16" width="150" tabsequence=10)
column(band=detail id=3 x="210" y="4" height="16" width="60" checkbox.text="" checkbox.on="1" checkbox.off="0" tabsequence=20)
)";

// The same rows with a button in the header that asks for the sort order.
const std::string kSortButtonReport = std::string(kReport) +
                                      "button(band=header action=\"8\" text=\"Sort\" x=\"300\" y=\"2\" height=\"20\" "
                                      "width=\"60\")\n";

// The rows between two retrieval arguments.
constexpr char kRangeReport[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=24)
detail(height=24)
table(column=(type=long name=id dbname="people.id" key=yes)
 column=(type=char(30) name=name dbname="people.name" update=yes)
 column=(type=long name=active dbname="people.active" update=yes)
 retrieve="SELECT id, name, active FROM people WHERE id >= :low AND id <= :high ORDER BY id"
 update="people" updatewhere=0
 arguments=(("low", number), ("high", number)))
column(band=detail id=1 x="8" y="4" height="16" width="36" alignment="1" tabsequence=0)
column(band=detail id=2 x="50" y="4" height="16" width="150" tabsequence=10)
column(band=detail id=3 x="210" y="4" height="16" width="60" checkbox.text="" checkbox.on="1" checkbox.off="0" tabsequence=20)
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
        if (!openAtOnce_) return;
        std::string message;
        ASSERT_EQ(Open(&message), 0) << message;
        Run();
    }
    int Open(std::string* message) {
        std::string database = "sqlite:" + dir_ + "/people.db";
        char text[256] = {};
        int rc = lvViewOpen(report_, std::strlen(report_), database.c_str(), nullptr, nullptr, 0, kWidth, kHeight,
                            &view_, text, sizeof text);
        *message = text;
        return rc;
    }
    void TearDown() override {
        lvViewClose(view_);
        RemoveTempFolder(text16::FromUtf8(dir_));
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

    // Row 2's drop-down ("Inactive", at 48) opened with F4 twice, the next
    // item marked with Down and taken with Enter: the list (listHeight
    // pixels below the row) closes each time and both picks land on row 2
    // ("Paused"), row 3 untouched.
    void PickTwiceWithEnter(int listHeight) {
        const int rowY = 24 + 24;
        const std::string below = Area(210, rowY + 24, 80, listHeight);
        Click(250, rowY + 12);
        for (int pick = 0; pick < 2; ++pick) {
            Key(VK_F4);
            EXPECT_FALSE(Area(210, rowY + 24, 80, listHeight) == below) << "the list is open";
            Key(VK_DOWN);
            Key(VK_RETURN);
            lvViewInput(view_, WM_CHAR, u'\r', 1);
            Run();
            EXPECT_TRUE(Area(210, rowY + 24, 80, listHeight) == below) << "the list closed";
        }
        char text[256] = {};
        ASSERT_EQ(lvViewSave(view_, text, sizeof text), 0) << text;
        EXPECT_EQ(Row(2), "Person 2|2") << "both picks on row 2: Paused";
        EXPECT_EQ(Row(3), "Person 3|1");
    }

    const char* report_ = kReport;
    bool openAtOnce_ = true;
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

struct CaretAt {
    int shown = 0, x = 0, y = 0, width = 0, height = 0;
};

// The caret the view reports follows the in-place editor: it lies in the
// edited item, where the caret is drawn, moves with typing, Home and the
// row, and is gone when the item has no text editor.
TEST_F(ViewSessionTest, TheReportedCaretFollowsTheInPlaceEditor) {
    auto caret = [&] {
        CaretAt c;
        c.shown = lvViewCaret(view_, &c.x, &c.y, &c.width, &c.height);
        return c;
    };
    auto dark = [&](int x, int y) {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        return x >= 0 && y >= 0 && x < w && y < h && p[y * stride + x * 4 + 1] < 100;
    };
    auto type = [&](const char16_t* text) {
        for (const char16_t* c = text; *c != 0; ++c) lvViewInput(view_, WM_CHAR, *c, 1);
        Run();
    };
    Click(100, 24 + 24 + 12);  // row 2's name: "Person 2"
    Key(VK_END);
    const CaretAt end = caret();
    ASSERT_EQ(end.shown, 1);
    EXPECT_GT(end.x, 50 + 20) << "after the text";
    EXPECT_LT(end.x, 200);
    EXPECT_GE(end.y, 48);
    EXPECT_LE(end.y + end.height, 72);
    EXPECT_GT(end.height, 8);
    EXPECT_TRUE(dark(end.x, end.y + end.height / 2)) << "the caret is drawn where it is reported";
    EXPECT_FALSE(dark(end.x + 3, end.y + end.height / 2));

    type(u"xyz");
    const CaretAt typed = caret();
    EXPECT_EQ(typed.shown, 1);
    EXPECT_GT(typed.x, end.x + 10);
    EXPECT_EQ(typed.y, end.y);
    EXPECT_TRUE(dark(typed.x, typed.y + typed.height / 2));

    Key(VK_HOME);
    const CaretAt home = caret();
    EXPECT_EQ(home.shown, 1);
    EXPECT_GE(home.x, 50);
    EXPECT_LT(home.x, 50 + 6);

    Key(VK_DOWN);  // row 3, the edited text accepted
    const CaretAt below = caret();
    EXPECT_EQ(below.shown, 1);
    EXPECT_EQ(below.y, end.y + 24);

    Key(VK_TAB);  // the check box: no text editor
    EXPECT_EQ(caret().shown, 0);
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

// The report's dialogs through a runner as a shell sets it: the retrieval
// arguments asked for as the view opens.
struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct DialogRun {
    std::vector<Message> typed;   // before the dialog is drawn again
    std::vector<Message> finish;  // what ends it
    bool close = false;           // the desktop window closed
    int calls = 0;
    std::string title;
    int width = 0, height = 0;
    int colours = 0;         // distinct pixel values when first drawn
    size_t typedChanges = 0;  // parts drawn anew after typing
    int last = 0;             // lvViewDialogRun's last answer
};

void RunArgumentDialog(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<DialogRun*>(context);
    ++r->calls;
    r->title = lvViewDialogTitle(dialog);
    lvViewDialogSize(dialog, &r->width, &r->height);
    lvViewDialogRun(dialog);
    int w = 0, h = 0, stride = 0;
    const unsigned char* p = lvViewDialogPixels(dialog, &w, &h, &stride);
    std::vector<uint32_t> seen;
    for (int y = 0; p != nullptr && y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            uint32_t v;
            std::memcpy(&v, p + y * stride + x * 4, 4);
            if (std::find(seen.begin(), seen.end(), v) == seen.end() && seen.size() < 64) seen.push_back(v);
        }
    r->colours = int(seen.size());
    int32_t rects[4 * 8];
    lvViewDialogTakeChanges(dialog, rects, 8);
    for (const Message& m : r->typed) lvViewDialogInput(dialog, m.message, m.wParam, m.lParam);
    lvViewDialogRun(dialog);
    r->typedChanges = lvViewDialogTakeChanges(dialog, rects, 8);
    for (const Message& m : r->finish) lvViewDialogInput(dialog, m.message, m.wParam, m.lParam);
    if (r->close) lvViewDialogClose(dialog);
    r->last = lvViewDialogRun(dialog);
}

class ArgumentDialogViewTest : public ViewSessionTest {
protected:
    ArgumentDialogViewTest() {
        report_ = kArgumentReport;
        openAtOnce_ = false;
    }
    void TearDown() override {
        lvViewSetDialogRunner(nullptr, nullptr, nullptr);
        ViewSessionTest::TearDown();
    }
};

constexpr Message Char(char16_t c) { return Message{WM_CHAR, c, 1}; }
constexpr Message KeyDown(int vk) { return Message{WM_KEYDOWN, uintptr_t(vk), 1}; }

TEST_F(ArgumentDialogViewTest, TheArgumentIsTypedIntoTheReportsDialog) {
    // The OK button's middle, in the dialog's client area.
    const intptr_t ok = MAKELPARAM(350, 24);
    struct Case {
        const char* name;
        std::vector<Message> typed, finish;
        bool close;
        int id;  // the row retrieved (0: the open is refused)
    } cases[] = {
        {"typed, Enter", {Char(u'2')}, {KeyDown(VK_RETURN), Char(u'\r')}, false, 2},
        {"typed, OK clicked", {Char(u'4')}, {{WM_LBUTTONDOWN, MK_LBUTTON, ok}, {WM_LBUTTONUP, 0, ok}}, false, 4},
        {"Escape", {Char(u'2')}, {KeyDown(VK_ESCAPE), Char(0x1B)}, false, 0},
        {"closed", {Char(u'2')}, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        run.typed = c.typed;
        run.finish = c.finish;
        run.close = c.close;
        lvViewSetDialogRunner(nullptr, RunArgumentDialog, &run);
        std::string message;
        int rc = Open(&message);
        EXPECT_EQ(run.calls, 1);
        EXPECT_EQ(run.title, "Specify Retrieval Arguments");
        EXPECT_GT(run.width, 300);
        EXPECT_GT(run.height, 150);
        EXPECT_GT(run.colours, 3) << "the dialog's controls are drawn";
        EXPECT_GT(run.typedChanges, 0u) << "the typed text is drawn";
        EXPECT_EQ(run.last, -2) << "the dialog ended";
        if (c.id == 0) {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(message, "the retrieval arguments were not given");
            EXPECT_EQ(view_, nullptr);
            continue;
        }
        ASSERT_EQ(rc, 0) << message;
        Run();
        Click(218, 24 + 12);  // the one row's check box
        char text[256] = {};
        EXPECT_EQ(lvViewSave(view_, text, sizeof text), 0) << text;
        EXPECT_EQ(Row(c.id), "Person " + std::to_string(c.id) + "|1");
        lvViewClose(view_);
        view_ = nullptr;
    }
}

// A value given for one argument shows in the dialog that asks for the
// other: only the missing one is typed.
TEST_F(ArgumentDialogViewTest, GivenValuesShowInTheDialogThatAsksForTheOthers) {
    report_ = kRangeReport;
    DialogRun run;
    // Tab moves to the second value before it is typed.
    run.typed = {KeyDown(VK_TAB), Char(u'\t')};
    run.finish = {Char(u'5'), KeyDown(VK_RETURN), Char(u'\r')};
    lvViewSetDialogRunner(nullptr, RunArgumentDialog, &run);
    std::string database = "sqlite:" + dir_ + "/people.db";
    const char* names[] = {"low"};
    const char* values[] = {"4"};
    char text[256] = {};
    ASSERT_EQ(lvViewOpen(report_, std::strlen(report_), database.c_str(), names, values, 1, kWidth, kHeight, &view_,
                         text, sizeof text),
              0)
        << text;
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.last, -2);
    Run();
    // Rows 4 and 5: both check boxes clicked and saved.
    Click(218, 24 + 12);
    Click(218, 48 + 12);
    EXPECT_EQ(lvViewSave(view_, text, sizeof text), 0) << text;
    EXPECT_EQ(Row(4), "Person 4|1");
    EXPECT_EQ(Row(5), "Person 5|0");
    EXPECT_EQ(Row(6), "Person 6|0");

    // A name the report does not declare is refused as without a dialog.
    lvViewClose(view_);
    view_ = nullptr;
    const char* wrong[] = {"lowest"};
    EXPECT_EQ(lvViewOpen(report_, std::strlen(report_), database.c_str(), wrong, values, 1, kWidth, kHeight, &view_,
                         text, sizeof text),
              1);
    EXPECT_STREQ(text, "the report declares no retrieval argument 'lowest'");
    EXPECT_EQ(run.calls, 1);
}

// The caret of the dialog's value field, relative to the dialog: it moves
// right as the value is typed and is gone once the dialog ended.
struct CaretRun {
    CaretAt before, typed, ended;
    int width = 0, height = 0;  // the dialog's client area
};

void RunCaretDialog(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<CaretRun*>(context);
    auto caret = [&] {
        CaretAt c;
        c.shown = lvViewDialogCaret(dialog, &c.x, &c.y, &c.width, &c.height);
        return c;
    };
    lvViewDialogSize(dialog, &r->width, &r->height);
    lvViewDialogRun(dialog);
    r->before = caret();
    for (char16_t c : std::u16string(u"4242")) lvViewDialogInput(dialog, WM_CHAR, c, 1);
    lvViewDialogRun(dialog);
    r->typed = caret();
    lvViewDialogInput(dialog, WM_KEYDOWN, VK_ESCAPE, 1);
    lvViewDialogRun(dialog);
    r->ended = caret();
}

TEST_F(ArgumentDialogViewTest, TheReportedCaretFollowsTypingInTheDialog) {
    CaretRun run;
    lvViewSetDialogRunner(nullptr, RunCaretDialog, &run);
    std::string message;
    EXPECT_EQ(Open(&message), 1);
    ASSERT_EQ(run.before.shown, 1) << "the value field has the keyboard";
    // The value field lies inside the dialog's client area.
    EXPECT_GT(run.before.x, 0);
    EXPECT_GT(run.before.y, 0);
    EXPECT_GT(run.before.height, 8);
    EXPECT_LT(run.typed.x, run.width);
    EXPECT_LT(run.before.y + run.before.height, run.height);
    EXPECT_EQ(run.typed.shown, 1);
    EXPECT_GT(run.typed.x, run.before.x + 10);
    EXPECT_EQ(run.typed.y, run.before.y);
    EXPECT_EQ(run.ended.shown, 0);
}

TEST_F(ArgumentDialogViewTest, WithoutARunnerAMissingArgumentRefusesTheOpen) {
    std::string message;
    EXPECT_EQ(Open(&message), 1);
    EXPECT_EQ(message, "no value was given for the retrieval argument 'wanted'");
    EXPECT_EQ(view_, nullptr);
}

// The sort dialog a report button opens: its source list shows the
// report's columns, a column dragged into the keys list shows there, and
// OK ends the dialog with it.
struct SortRun {
    int calls = 0;
    std::string title;
    std::vector<int> sourceInk;  // dark pixels in each of the source list's first rows
    int keyInkBefore = 0, keyInkAfter = 0;  // in the keys list's first row
    int last = 0;
};

// The dialog's lists in its client area (pixels): the source list from
// x 9 and y 32, the keys list from x 168 with a header row; rows are 16
// pixels high.
constexpr int kListTop = 33, kListRow = 16, kSourceX = 12, kKeysX = 171;

int DialogInk(lvViewDialog* dialog, int left, int top) {
    int w = 0, h = 0, stride = 0;
    const unsigned char* p = lvViewDialogPixels(dialog, &w, &h, &stride);
    int n = 0;
    for (int y = top; p != nullptr && y < top + kListRow && y < h; ++y)
        for (int x = left; x < left + 100 && x < w; ++x)
            if (p[y * stride + x * 4 + 1] < 100) ++n;
    return n;
}

void RunSortDialog(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<SortRun*>(context);
    ++r->calls;
    r->title = lvViewDialogTitle(dialog);
    lvViewDialogRun(dialog);
    for (int row = 0; row < 5; ++row) r->sourceInk.push_back(DialogInk(dialog, kSourceX, kListTop + row * kListRow));
    const int keyRow = kListTop + kListRow;  // below the header
    r->keyInkBefore = DialogInk(dialog, kKeysX, keyRow);
    // "name", the second source row, dragged onto the keys list.
    auto at = [](int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); };
    const intptr_t from = at(kSourceX + 30, kListTop + kListRow + kListRow / 2);
    const intptr_t to = at(kKeysX + 50, keyRow + kListRow / 2);
    lvViewDialogInput(dialog, WM_MOUSEMOVE, 0, from);
    lvViewDialogInput(dialog, WM_LBUTTONDOWN, MK_LBUTTON, from);
    lvViewDialogRun(dialog);
    lvViewDialogInput(dialog, WM_MOUSEMOVE, MK_LBUTTON, at(kKeysX + 50, keyRow));
    lvViewDialogInput(dialog, WM_MOUSEMOVE, MK_LBUTTON, to);
    lvViewDialogRun(dialog);
    lvViewDialogInput(dialog, WM_LBUTTONUP, 0, to);
    lvViewDialogRun(dialog);
    r->keyInkAfter = DialogInk(dialog, kKeysX, keyRow);
    // OK clicked.
    lvViewDialogInput(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at(453, 21));
    lvViewDialogInput(dialog, WM_LBUTTONUP, 0, at(453, 21));
    r->last = lvViewDialogRun(dialog);
}

class SortDialogViewTest : public ViewSessionTest {
protected:
    SortDialogViewTest() { report_ = kSortButtonReport.c_str(); }
    void TearDown() override {
        lvViewSetDialogRunner(view_, nullptr, nullptr);
        ViewSessionTest::TearDown();
    }
};

TEST_F(SortDialogViewTest, TheSortDialogListsTheColumnsAndTakesAPick) {
    SortRun run;
    lvViewSetDialogRunner(view_, RunSortDialog, &run);
    Click(330, 12);
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.title, "Specify Sort Columns");
    ASSERT_EQ(run.sourceInk.size(), 5u);
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(run.sourceInk[size_t(row)], 10) << "source row " << row << " shows a column";
    EXPECT_EQ(run.sourceInk[3], 0) << "three columns only";
    EXPECT_EQ(run.keyInkBefore, 0) << "no sort key yet";
    EXPECT_GT(run.keyInkAfter, 10) << "the dragged column shows as a key";
    EXPECT_EQ(run.last, -2) << "OK ended the dialog";
}

// Runs of ink across a strip of the dialog's rows (from x, within width):
// the widths of runs of dark columns apart by at least 4 light ones.
std::vector<int> InkRuns(lvViewDialog* dialog, int x, int width, int top, int bottom) {
    int w = 0, h = 0, stride = 0;
    const unsigned char* p = lvViewDialogPixels(dialog, &w, &h, &stride);
    std::vector<int> runs;
    int start = -1, end = -1;
    for (int xx = x; p != nullptr && xx < std::min(w, x + width); ++xx) {
        bool ink = false;
        for (int y = top; y < bottom && y < h; ++y) ink = ink || p[y * stride + xx * 4 + 1] < 100;
        if (!ink) continue;
        if (start >= 0 && xx - end > 4) {
            runs.push_back(end - start + 1);
            start = -1;
        }
        if (start < 0) start = xx;
        end = xx;
    }
    if (start >= 0) runs.push_back(end - start + 1);
    return runs;
}

struct HeaderRun {
    std::vector<int> header, hint1, hint2;
    int last = 0;
};

void ReadSortTexts(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<HeaderRun*>(context);
    lvViewDialogRun(dialog);
    // The keys list's header row, from inside its left border to past its
    // right one; the two hints above it, from the keys list's left to the
    // buttons.
    r->header = InkRuns(dialog, kKeysX, 190, kListTop + 2, kListTop + kListRow - 2);
    r->hint1 = InkRuns(dialog, kKeysX - 6, 250, 10, 16);
    r->hint2 = InkRuns(dialog, kKeysX - 6, 250, 21, 27);
    lvViewDialogInput(dialog, WM_KEYDOWN, VK_ESCAPE, 1);
    r->last = lvViewDialogRun(dialog);
}

// The keys list's headers show whole within the list ("Columns", then
// "Ascending", wider being longer, then the list's right edge), and the
// second hint whole ("2) Double-click column to edit expression.", much
// wider than "1) Drag and Drop items.").
TEST_F(SortDialogViewTest, TheDialogsHeadersAndHintsShowWhole) {
    HeaderRun run;
    lvViewSetDialogRunner(view_, ReadSortTexts, &run);
    Click(330, 12);
    ASSERT_EQ(run.header.size(), 3u) << "two headers apart from the list's edge";
    EXPECT_GT(run.header[1], run.header[0]) << "Ascending is not cut";
    // Their words' widths added up.
    const int hint1 = std::accumulate(run.hint1.begin(), run.hint1.end(), 0);
    const int hint2 = std::accumulate(run.hint2.begin(), run.hint2.end(), 0);
    EXPECT_GT(hint2 * 10, hint1 * 16) << "the second hint is not cut";
    EXPECT_EQ(run.last, -2);
}

// The print dialog the shell shows: what the report offers in it, and the
// user's choice of a file and pages carried into the printed document.
struct PrintRun {
    int calls = 0;
    lvViewPrintChoice offered{};
    int answer = 1;
    std::string file, pages;
    int postScript = 0, copies = 1;
    const char* printer = "Print to File";
    int pageSet = 0, reverse = 0, pagesPerSheet = 1, scale = 100;
};

int ChoosePrint(void* context, lvViewPrintChoice* choice) {
    auto* r = static_cast<PrintRun*>(context);
    ++r->calls;
    r->offered = *choice;
    if (r->answer == 0) return 0;
    choice->allPages = r->pages.empty() ? 1 : 0;
    std::snprintf(choice->pages, sizeof choice->pages, "%s", r->pages.c_str());
    std::snprintf(choice->file, sizeof choice->file, "%s", r->file.c_str());
    std::snprintf(choice->printer, sizeof choice->printer, "%s", r->printer);
    choice->postScript = r->postScript;
    choice->copies = r->copies;
    choice->collate = 1;
    choice->landscape = 0;
    choice->paperWidth = 2100;
    choice->paperHeight = 2970;
    choice->pageSet = r->pageSet;
    choice->reverse = r->reverse;
    choice->pagesPerSheet = r->pagesPerSheet;
    choice->scale = r->scale;
    return 1;
}

// A file's bytes; a UTF-16 text (little-endian, with its mark) as its
// ASCII characters.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    if (!text.starts_with("\xFF\xFE")) return text;
    std::string narrow;
    for (size_t i = 2; i + 1 < text.size(); i += 2) narrow += text[i];
    return narrow;
}

// Pages of a PDF file ("/Type /Page" without the "s" of the page tree), or
// of a PostScript file ("%%Page:" comments).
int PageCount(const std::string& text) {
    int n = 0;
    bool pdf = text.starts_with("%PDF");
    const std::string mark = pdf ? "/Type /Page" : "%%Page:";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        if (!pdf || text.compare(at + mark.size(), 1, "s") != 0) ++n;
    return n;
}

TEST_F(ViewSessionTest, ThePrintDialogsChoiceOfFileAndPagesMakesTheDocument) {
    struct Case {
        std::string pages;
        int postScript;
        int copies;
        int expectPages;
        const char* header;
    };
    // 500 rows of 24 pixels: more than ten pages.
    const std::vector<Case> cases = {
        {"2-3", 0, 1, 2, "%PDF"},
        {"1,4-5", 1, 1, 3, "%!PS"},
        {"2", 0, 2, 2, "%PDF"},  // two copies of one page
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        PrintRun run;
        run.file = dir_ + "/out" + std::to_string(i) + (c.postScript ? ".ps" : ".pdf");
        run.pages = c.pages;
        run.postScript = c.postScript;
        run.copies = c.copies;
        lvViewSetPrintChooser(view_, ChoosePrint, &run);
        EXPECT_EQ(lvViewPrint(view_), 0) << c.pages;
        EXPECT_EQ(run.calls, 1);
        EXPECT_EQ(run.offered.allPages, 1) << "every page offered first";
        EXPECT_GT(run.offered.maxPage, 10) << "the report's pages";
        EXPECT_EQ(run.offered.copies, 1);
        std::string text = FileText(run.file);
        EXPECT_TRUE(text.starts_with(c.header)) << run.file;
        EXPECT_EQ(PageCount(text), c.expectPages) << c.pages;
    }
    // The next print offers every page again.
    PrintRun again;
    again.answer = 0;
    lvViewSetPrintChooser(view_, ChoosePrint, &again);
    EXPECT_EQ(lvViewPrint(view_), -1) << "cancelled";
    EXPECT_EQ(again.offered.allPages, 1);
    lvViewSetPrintChooser(view_, nullptr, nullptr);
    EXPECT_EQ(lvViewPrint(view_), -1) << "no dialog: cancelled";
}

// The first row number printed on each page (sheet) of a PDF, read by
// pdftotext, and where the first word of the first page ends (x, points).
std::vector<int> FirstIdsOfSheets(const std::string& pdf) {
    std::vector<int> ids;
    for (int page = 1; page <= 20; ++page) {
        std::string text;
        if (RunCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " -layout '" + pdf +
                           "' - 2>/dev/null",
                       &text) != 0)
            break;
        size_t at = text.find_first_of("0123456789");
        if (at == std::string::npos) break;
        ids.push_back(std::atoi(text.c_str() + at));
    }
    return ids;
}

std::vector<int> IdsOnSheet(const std::string& pdf, int sheet) {
    std::string text;
    RunCommand("pdftotext -f " + std::to_string(sheet) + " -l " + std::to_string(sheet) + " '" + pdf + "' - 2>/dev/null",
               &text);
    std::vector<int> ids;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) ids.push_back(std::atoi(line.c_str()));
    return ids;
}

double FirstWordRight(const std::string& pdf) {
    std::string bbox = CommandOutput("pdftotext -f 1 -l 1 -bbox '" + pdf + "' - 2>/dev/null");
    size_t at = bbox.find("<word xMin=");
    size_t x = at == std::string::npos ? at : bbox.find("xMax=\"", at);
    return x == std::string::npos ? -1 : std::atof(bbox.c_str() + x + 6);
}

TEST_F(ViewSessionTest, ThePrintDialogsSheetChoicesLayThePagesOut) {
    if (!HaveCommand("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    auto print = [&](const std::string& name, int pageSet, int reverse, int perSheet, int scale) {
        PrintRun run;
        run.file = dir_ + "/" + name + ".pdf";
        run.pages = "1-6";
        run.pageSet = pageSet;
        run.reverse = reverse;
        run.pagesPerSheet = perSheet;
        run.scale = scale;
        lvViewSetPrintChooser(view_, ChoosePrint, &run);
        EXPECT_EQ(lvViewPrint(view_), 0) << name;
        EXPECT_EQ(run.offered.pagesPerSheet, 1) << "one page a sheet offered";
        EXPECT_EQ(run.offered.scale, 100);
        lvViewSetPrintChooser(view_, nullptr, nullptr);
        return run.file;
    };
    // The six pages as they are: the first row of each.
    const std::vector<int> plain = FirstIdsOfSheets(print("plain", 0, 0, 1, 100));
    ASSERT_EQ(plain.size(), 6u);
    struct Case {
        const char* name;
        int pageSet, reverse, perSheet;
        std::vector<std::vector<int>> sheets;  // the pages (1-based) on each sheet
    };
    const Case cases[] = {
        {"odd", 2, 0, 1, {{1}, {3}, {5}}},
        {"even_reversed", 1, 1, 1, {{6}, {4}, {2}}},
        {"two_a_sheet", 0, 0, 2, {{1, 2}, {3, 4}, {5, 6}}},
        {"odd_reversed_four", 2, 1, 4, {{5, 3, 1}}},
    };
    for (const Case& c : cases) {
        std::string pdf = print(c.name, c.pageSet, c.reverse, c.perSheet, 100);
        EXPECT_EQ(PageCount(FileText(pdf)), int(c.sheets.size())) << c.name;
        for (size_t sheet = 0; sheet < c.sheets.size(); ++sheet) {
            std::vector<int> ids = IdsOnSheet(pdf, int(sheet) + 1);
            // Each page's first row is on its sheet, and no other page's.
            for (size_t page = 1; page <= plain.size(); ++page) {
                bool wanted = std::find(c.sheets[sheet].begin(), c.sheets[sheet].end(), int(page)) !=
                              c.sheets[sheet].end();
                bool found = std::find(ids.begin(), ids.end(), plain[page - 1]) != ids.end();
                EXPECT_EQ(found, wanted) << c.name << " sheet " << sheet + 1 << " page " << page;
            }
        }
    }
    // Half the scale: the first word ends at half its place.
    double full = FirstWordRight(print("full", 0, 0, 1, 100));
    double half = FirstWordRight(print("half", 0, 0, 1, 50));
    ASSERT_GT(full, 0);
    EXPECT_NEAR(half, full / 2, 2.0);
}

struct Prompted {
    std::vector<std::string> texts;
};

int RecordPrompt(void* context, const char* text, const char*, uint32_t) {
    static_cast<Prompted*>(context)->texts.push_back(text);
    return IDOK;
}

TEST_F(ViewSessionTest, AQueueThatCannotBeReachedIsSaidSo) {
    // No print server answers on this socket.
    const std::string server = dir_ + "/no-cups.sock";
    const char* before = std::getenv("CUPS_SERVER");
    std::string kept = before != nullptr ? before : "";
    setenv("CUPS_SERVER", server.c_str(), 1);
    PrintRun run;
    run.printer = "lv-test-queue";
    run.pages = "1";
    Prompted prompted;
    lvViewSetPrompt(view_, RecordPrompt, &prompted);
    lvViewSetPrintChooser(view_, ChoosePrint, &run);
    EXPECT_EQ(lvViewPrint(view_), -1) << "the queue refused the document";
    ASSERT_EQ(prompted.texts.size(), 1u);
    EXPECT_TRUE(prompted.texts[0].starts_with("The report was not printed: ")) << prompted.texts[0];
    // Nothing is sent again later.
    Run();
    EXPECT_EQ(prompted.texts.size(), 1u);
    lvViewSetPrompt(view_, nullptr, nullptr);
    lvViewSetPrintChooser(view_, nullptr, nullptr);
    if (before != nullptr)
        setenv("CUPS_SERVER", kept.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
}

// The print dialog starts on the report's own print settings (its paper
// upright, orientation, copies and range), and left as it starts prints the
// sheets the report's preview shows.
class PrintPaperViewTest : public ViewSessionTest {
protected:
    PrintPaperViewTest() { openAtOnce_ = false; }
};

struct OfferRun {
    lvViewPrintChoice offered{};
    std::string file;
};

// The dialog left as it starts: only a file is chosen.
int TakeAsOffered(void* context, lvViewPrintChoice* choice) {
    auto* r = static_cast<OfferRun*>(context);
    r->offered = *choice;
    std::snprintf(choice->file, sizeof choice->file, "%s", r->file.c_str());
    std::snprintf(choice->printer, sizeof choice->printer, "Print to File");
    return 1;
}

// The first page's size in points, from its MediaBox.
std::pair<int, int> FirstPageSize(const std::string& pdf) {
    size_t at = pdf.find("/MediaBox");
    if (at == std::string::npos) return {0, 0};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::sscanf(pdf.c_str() + at, "/MediaBox [ %lf %lf %lf %lf", &x0, &y0, &x1, &y1);
    return {int(std::lround(x1 - x0)), int(std::lround(y1 - y0))};
}

TEST_F(PrintPaperViewTest, TheDialogStartsOnTheReportsPrintSettings) {
    struct Case {
        const char* settings;  // the report's print settings
        int paperWidth, paperHeight, landscape, copies, allPages;
        const char* pages;
        int sheetWidth, sheetHeight;  // points
    };
    const Case cases[] = {
        // The printer's own paper (US Letter) and every page.
        {"print.paper.size=0", 2159, 2794, -1, 1, 1, "", 612, 792},
        {"print.paper.size=9 print.orientation=1 print.copies=2 print.page.range='2-3'", 2100, 2970, 1, 2, 0, "2-3",
         842, 595},
        {"print.paper.size=5 print.orientation=2 print.page.range='1,3-4'", 2159, 3556, 0, 1, 0, "1,3-4", 612, 1008},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string source = kReport;
        source.replace(source.find("color=16777215"), 14, std::string("color=16777215 ") + c.settings);
        report_ = source.c_str();
        lvViewClose(view_);
        view_ = nullptr;
        std::string message;
        ASSERT_EQ(Open(&message), 0) << message;
        Run();
        OfferRun run;
        run.file = dir_ + "/paper" + std::to_string(i) + ".pdf";
        lvViewSetPrintChooser(view_, TakeAsOffered, &run);
        EXPECT_EQ(lvViewPrint(view_), 0) << c.settings;
        lvViewSetPrintChooser(view_, nullptr, nullptr);
        EXPECT_EQ(run.offered.paperWidth, c.paperWidth) << c.settings;
        EXPECT_EQ(run.offered.paperHeight, c.paperHeight) << c.settings;
        EXPECT_EQ(run.offered.landscape, c.landscape) << c.settings;
        EXPECT_EQ(run.offered.copies, c.copies) << c.settings;
        EXPECT_EQ(run.offered.allPages, c.allPages) << c.settings;
        EXPECT_STREQ(run.offered.pages, c.pages) << c.settings;
        // The sheets: the report's paper, as many as its preview has (the
        // pages of the range, each copy).
        const std::string pdf = FileText(run.file);
        EXPECT_EQ(FirstPageSize(pdf), std::make_pair(c.sheetWidth, c.sheetHeight)) << c.settings;
        const int pages = c.allPages ? run.offered.maxPage : std::string(c.pages) == "2-3" ? 2 : 3;
        EXPECT_EQ(PageCount(pdf), pages * c.copies) << c.settings;
    }
    report_ = kReport;
}

class WideCrosstabViewTest : public ViewSessionTest {
protected:
    WideCrosstabViewTest() { openAtOnce_ = false; }
};

// A crosstab whose data have more column groups than it holds keeps the
// first 300 columns and says so on the desktop, although the report it was
// generated as shows no message boxes of its own.
TEST_F(WideCrosstabViewTest, ColumnsLeftOutAreSaidOnTheDesktop) {
    std::string database = "sqlite:" + dir_ + "/people.db";
    char message[256] = {};
    char* text = nullptr;
    ASSERT_EQ(lvGenerateCrosstab(database.c_str(), "SELECT id, active FROM people", "id", "active",
                                 "sum(id for crosstab)", 1, &text, message, sizeof message),
              0)
        << message;
    std::string crosstab = text;
    lvFreeText(text);
    ASSERT_NE(crosstab.find("nouserprompt=yes"), std::string::npos);
    report_ = crosstab.c_str();
    Prompted prompted;
    lvViewSetPrompt(nullptr, RecordPrompt, &prompted);
    std::string why;
    ASSERT_EQ(Open(&why), 0) << why;
    EXPECT_EQ(prompted.texts, (std::vector<std::string>{"Warning: Crosstab can hold up to 300 columns only."}));
    lvViewSetPrompt(view_, nullptr, nullptr);
}

// The rows with a button in the header that prints them without a dialog.
const std::string kPrintButtonReport = std::string(kReport) +
                                       "button(band=header action=\"15\" text=\"Print\" x=\"300\" y=\"2\" "
                                       "height=\"20\" width=\"60\")\n";

class PrintButtonViewTest : public ViewSessionTest {
protected:
    PrintButtonViewTest() { report_ = kPrintButtonReport.c_str(); }
};

// Needs a print server whose default queue writes its jobs into the file
// LV_TEST_PRINT_JOB names: the print queue test starts one and runs this.
TEST_F(PrintButtonViewTest, DISABLED_ThePrintButtonPrintsToTheDefaultQueue) {
    const char* job = std::getenv("LV_TEST_PRINT_JOB");
    ASSERT_NE(job, nullptr) << "run by the print queue test";
    Click(320, 12);
    Run();
    std::string text;
    for (int i = 0; i < 300 && text.empty(); ++i) {
        text = FileText(job);
        if (text.empty()) usleep(100 * 1000);
    }
    EXPECT_TRUE(text.starts_with("%!PS")) << "no PostScript job arrived in " << job;
}

// The save dialog the shell shows for the rows saved as a file: the report's
// request, and the type and path chosen.
struct FileRun {
    int calls = 0;
    int save = -1, overwritePrompt = -1;
    std::string title;
    std::vector<std::string> types;
    std::string typeWanted;  // the type chosen by its description; empty: cancel
    std::string path;
    std::string encodingWanted;  // an item of the "Encoding:" list; empty: as offered
    std::vector<std::string> lists;  // each list: its label and items, "|" between
    int encodingOffered = -1;
};

int ChooseFile(void* context, const lvViewFileRequest* request, char* path, size_t capacity, int* filterIndex) {
    auto* r = static_cast<FileRun*>(context);
    ++r->calls;
    r->save = request->save;
    r->overwritePrompt = request->overwritePrompt;
    r->title = request->title;
    r->types.clear();
    std::string text = request->filter;
    for (size_t at = 0; at < text.size();) {
        size_t tab = text.find('\t', at);
        r->types.push_back(text.substr(at, tab - at));
        at = text.find('\t', tab + 1) + 1;
        if (at == 0) break;
    }
    r->lists.clear();
    for (int i = 0; i < request->choiceCount; ++i) {
        const lvViewFileChoice& c = request->choices[i];
        std::string list = c.label;
        for (int k = 0; k < c.count; ++k) list += std::string("|") + c.items[k];
        r->lists.push_back(list);
        if (std::string(c.label) != "Encoding:") continue;
        r->encodingOffered = c.selected;
        for (int k = 0; k < c.count; ++k)
            if (r->encodingWanted == c.items[k]) request->choices[i].selected = k;
    }
    if (r->typeWanted.empty()) return 0;
    auto it = std::find(r->types.begin(), r->types.end(), r->typeWanted);
    if (it == r->types.end()) return 0;
    *filterIndex = int(it - r->types.begin()) + 1;
    std::snprintf(path, capacity, "%s", r->path.c_str());
    return 1;
}

// The rows with a graph of the ids summed by the active flag in the header.
const std::string kGraphReport = std::string(kReport) +
                                 "graph(band=header name=g_active x=\"300\" y=\"2\" height=\"20\" width=\"60\" "
                                 "graphtype=\"7\" category=\"active\" values=\"sum(id for graph)\" legend=\"0\")\n";

// The graph's save dialog as the shell shows it: the type offered, a path,
// and the "Headers" check box set as wanted.
struct GraphFileRun {
    std::string path;
    int headersWanted = -1;   // -1 as offered
    int headersOffered = -2;  // -2: no "Headers" choice seen
    std::vector<std::string> lists;
};

int ChooseGraphFile(void* context, const lvViewFileRequest* request, char* path, size_t capacity, int*) {
    auto* r = static_cast<GraphFileRun*>(context);
    for (int i = 0; i < request->choiceCount; ++i) {
        lvViewFileChoice& c = request->choices[i];
        r->lists.push_back(std::string(c.label) + (c.count == 0 ? "[check]" : ""));
        if (c.count != 0 || std::string(c.label) != "Headers") continue;
        r->headersOffered = c.selected;
        if (r->headersWanted >= 0) c.selected = r->headersWanted;
    }
    std::snprintf(path, capacity, "%s", r->path.c_str());
    return 1;
}

class GraphSaveViewTest : public ViewSessionTest {
protected:
    GraphSaveViewTest() { report_ = kGraphReport.c_str(); }
};

TEST_F(GraphSaveViewTest, TheDialogsHeadersBoxDecidesTheHeaderRow) {
    struct Case {
        int headers;
        const char* name;
        bool headerRow;
    };
    for (const Case& c : {Case{-1, "offered.txt", true}, Case{0, "plain.txt", false}, Case{1, "again.txt", true}}) {
        SCOPED_TRACE(c.name);
        GraphFileRun run;
        run.path = dir_ + "/" + c.name;
        run.headersWanted = c.headers;
        lvViewSetFileChooser(view_, ChooseGraphFile, &run);
        char message[256] = {};
        ASSERT_EQ(lvViewSaveGraph(view_, message, sizeof message), 0) << message;
        // The encoding list and the check box, each with its label.
        EXPECT_EQ(run.lists, (std::vector<std::string>{"Encoding:", "Headers[check]"}));
        EXPECT_EQ(run.headersOffered, 1);
        const std::string text = FileText(run.path);
        EXPECT_EQ(text.starts_with("Series\tCategory\tValue"), c.headerRow) << text.substr(0, 60);
        // One point a flag, whichever the first line.
        EXPECT_NE(text.find("\t0\t"), std::string::npos) << text;
        EXPECT_NE(text.find("\t1\t"), std::string::npos) << text;
    }
}

// The rows with a button in the header that saves them as a file.
const std::string kSaveButtonReport = std::string(kReport) +
                                      "button(band=header action=\"14\" text=\"Save\" x=\"300\" y=\"2\" height=\"20\" "
                                      "width=\"60\")\n";

class SaveRowsViewTest : public ViewSessionTest {
protected:
    SaveRowsViewTest() { report_ = kSaveButtonReport.c_str(); }
};

TEST_F(SaveRowsViewTest, TheRowsGoToTheFileAndTypeChosenInTheSaveDialog) {
    struct Case {
        const char* type;
        const char* encoding;  // chosen in the dialog's encoding list ("" as offered)
        const char* name;
        const char* line;  // a line the file holds
        bool utf16;        // the file is UTF-16 (the encoding offered)
    };
    const std::vector<Case> cases = {
        {"Text", "", "rows.txt", "2\tPerson 2\t0", true},
        {"CSV", "", "rows.csv", "2,Person 2,0", true},
        {"Text", "UTF8", "rows8.txt", "2\tPerson 2\t0", false},
    };
    // Each press somewhere else on the button: two at one place would be a
    // double click.
    int x = 305;
    for (const Case& c : cases) {
        FileRun run;
        run.typeWanted = c.type;
        run.encodingWanted = c.encoding;
        run.path = dir_ + "/" + c.name;
        lvViewSetFileChooser(view_, ChooseFile, &run);
        Click(x, 12);
        x = x == 345 ? 305 : x + 20;
        EXPECT_EQ(run.calls, 1);
        EXPECT_EQ(run.save, 1);
        EXPECT_EQ(run.overwritePrompt, 1);
        EXPECT_EQ(run.title, "Save As");
        // The extension's list shows with its label and items, the report's
        // encoding (Unicode LE) offered.
        ASSERT_EQ(run.lists.size(), 1u);
        EXPECT_EQ(run.lists[0], "Encoding:|ANSI/DBCS|Unicode LE|Unicode BE|UTF8");
        EXPECT_EQ(run.encodingOffered, 1);
        std::string text = FileText(run.path);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.type << ": " << text.substr(0, 80);
        std::ifstream raw(run.path, std::ios::binary);
        char mark[2] = {};
        raw.read(mark, 2);
        EXPECT_EQ(mark[0] == '\xFF' && mark[1] == '\xFE', c.utf16) << c.name;
    }
    // Cancelled: no file.
    FileRun cancel;
    cancel.path = dir_ + "/never.txt";
    lvViewSetFileChooser(view_, ChooseFile, &cancel);
    Click(x, 12);
    EXPECT_EQ(cancel.calls, 1);
    EXPECT_TRUE(FileText(cancel.path).empty());
    lvViewSetFileChooser(view_, nullptr, nullptr);
}


// The rows with a button in the header that asks for a filter.
const std::string kFilterButtonReport = std::string(kReport) +
                                        "button(band=header action=\"9\" text=\"Filter\" x=\"300\" y=\"2\" "
                                        "height=\"20\" width=\"60\")\n";

class FilterDialogViewTest : public ViewSessionTest {
protected:
    FilterDialogViewTest() { report_ = kFilterButtonReport.c_str(); }
    void TearDown() override {
        lvViewSetDialogRunner(view_, nullptr, nullptr);
        lvViewSetPrompt(view_, nullptr, nullptr);
        ViewSessionTest::TearDown();
    }
};

// What the Specify Filter dialog is given, and how it ended.
struct FilterRun {
    std::vector<Message> input;
    int calls = 0;
    std::string title;
    int last = 0;  // lvViewDialogRun's answer after the input: -2 ended
};

void RunFilterDialog(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<FilterRun*>(context);
    ++r->calls;
    r->title = lvViewDialogTitle(dialog);
    lvViewDialogRun(dialog);
    for (const Message& m : r->input) {
        if (lvViewDialogInput(dialog, m.message, m.wParam, m.lParam) < 0) break;
        r->last = lvViewDialogRun(dialog);
    }
    r->last = lvViewDialogRun(dialog);
    // A dialog the input left open is closed as the desktop would.
    if (r->last != -2) {
        lvViewDialogClose(dialog);
        lvViewDialogRun(dialog);
    }
}

// The dialog's controls (its layout in dialog units, 1.5 pixels across and
// 1.625 down each): OK, Cancel and Verify down the right, the "<" button
// below them, and the Columns list (id, name, active) at the bottom.
constexpr intptr_t At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }
constexpr intptr_t kFilterOk = At(406, 21), kFilterCancel = At(406, 50), kFilterVerify = At(406, 79),
                   kFilterLess = At(406, 140), kFilterActive = At(240, 160);
std::vector<Message> ClickAt(intptr_t at) {
    return {{WM_MOUSEMOVE, 0, at}, {WM_LBUTTONDOWN, MK_LBUTTON, at}, {WM_LBUTTONUP, 0, at}};
}
std::vector<Message> Typed(std::u16string_view text) {
    std::vector<Message> out;
    for (char16_t c : text) out.push_back({WM_CHAR, c, 1});
    return out;
}
std::vector<Message> Keyed(int vk, char16_t c = 0) {
    std::vector<Message> out{{WM_KEYDOWN, uintptr_t(vk), 1}};
    if (c != 0) out.push_back({WM_CHAR, c, 1});
    out.push_back({WM_KEYUP, uintptr_t(vk), intptr_t(int32_t(0xC0000001u))});
    return out;
}
std::vector<Message> Joined(std::initializer_list<std::vector<Message>> parts) {
    std::vector<Message> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The Specify Filter dialog a report button opens takes clicks and keys: a
// double click in Columns and the "<" button insert into the text, Tab and
// Shift+Tab move between the controls without typing into the text, Return
// and a click on OK apply the filter, Escape and Cancel leave the rows as
// they were, Verify (clicked, or Alt+V) says whether the text is a filter.
TEST_F(FilterDialogViewTest, TheFilterDialogIsFinishedByClicksAndKeys) {
    struct Case {
        const char* name;
        std::vector<Message> input;
        bool ended;
        int firstRow;                      // the row shown first afterwards
        std::vector<std::string> prompts;  // the message boxes shown
    } cases[] = {
        {"double click, <, typed, Tab and back, Return",
         Joined({ClickAt(kFilterActive), ClickAt(kFilterActive), ClickAt(kFilterLess), Typed(u"1"),
                 Keyed(VK_TAB, u'\t'), Typed(u"x"), {{WM_KEYDOWN, VK_SHIFT, 1}}, Keyed(VK_TAB, u'\t'),
                 {{WM_KEYUP, VK_SHIFT, intptr_t(int32_t(0xC0000001u))}}, Keyed(VK_RETURN, u'\r')}),
         true, 2, {}},
        {"typed, OK clicked", Joined({Typed(u"id > 7"), ClickAt(kFilterOk)}), true, 8, {}},
        {"Escape", Joined({Typed(u"id > 7"), Keyed(VK_ESCAPE, 0x1B)}), true, 1, {}},
        {"Cancel clicked", Joined({Typed(u"id > 7"), ClickAt(kFilterCancel)}), true, 1, {}},
        {"Verify clicked", Joined({Typed(u"id >"), ClickAt(kFilterVerify), Keyed(VK_ESCAPE, 0x1B)}), true, 1,
         {"Expression is not valid."}},
        {"Alt+V", Joined({Typed(u"id > 7"), {{WM_SYSKEYDOWN, VK_MENU, 1}, {WM_SYSKEYDOWN, 'V', 1}, {WM_SYSCHAR, 'v', 1},
                                             {WM_KEYUP, 'V', 1}, {WM_KEYUP, VK_MENU, 1}},
                          Keyed(VK_ESCAPE, 0x1B)}),
         true, 1, {"Filter is OK."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a window of its own: the dialog starts with the
        // report's filter.
        lvViewClose(view_);
        view_ = nullptr;
        std::string message;
        ASSERT_EQ(Open(&message), 0) << message;
        Run();
        FilterRun run;
        run.input = c.input;
        Prompted prompted;
        lvViewSetPrompt(view_, RecordPrompt, &prompted);
        lvViewSetDialogRunner(view_, RunFilterDialog, &run);
        Click(330, 12);
        EXPECT_EQ(run.calls, 1);
        EXPECT_EQ(run.title, "Specify Filter");
        EXPECT_EQ(run.last == -2, c.ended);
        EXPECT_EQ(prompted.texts, c.prompts);
        // The first row shown: its check box clicked and saved.
        Click(218, 24 + 12);
        char text[256] = {};
        ASSERT_EQ(lvViewSave(view_, text, sizeof text), 0) << text;
        const int id = c.firstRow;
        EXPECT_EQ(Row(id), "Person " + std::to_string(id) + "|" + (id % 2 == 1 ? "0" : "1"));
        sqlite3* db = nullptr;
        sqlite3_open((dir_ + "/people.db").c_str(), &db);
        sqlite3_exec(db, "UPDATE people SET active = id % 2 WHERE id <> 3", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}


// Three rows under a summary line, with buttons in the header that append,
// insert and delete a row.
constexpr char kSummaryReport[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=24)
detail(height=24)
summary(height=24)
table(column=(type=long name=id dbname="people.id" key=yes)
 column=(type=char(30) name=name dbname="people.name" update=yes)
 column=(type=long name=active dbname="people.active" update=yes)
 retrieve="SELECT id, name, active FROM people WHERE id <= 3 ORDER BY id"
 update="people" updatewhere=0)
column(band=detail id=1 x="8" y="4" height="16" width="36" alignment="1" tabsequence=0)
column(band=detail id=2 x="50" y="4" height="16" width="150" tabsequence=10)
column(band=detail id=3 x="210" y="4" height="16" width="60" checkbox.text="" checkbox.on="1" checkbox.off="0" tabsequence=20)
text(band=summary text="The summary line" x="50" y="4" height="16" width="150")
button(band=header action="11" text="Append" x="230" y="2" height="20" width="50")
button(band=header action="12" text="Insert" x="285" y="2" height="20" width="50")
button(band=header action="10" text="Delete" x="340" y="2" height="20" width="50")
)";

class SummaryViewTest : public ViewSessionTest {
protected:
    SummaryViewTest() { report_ = kSummaryReport; }
};

// The summary stands below the last row: rows appended or inserted move it
// down and deleted rows move it up, through repaints and resizes, and the
// appended row's editor stands on that row.
TEST_F(SummaryViewTest, TheSummaryMovesWithInsertedAndDeletedRows) {
    const std::string summary = Strip(24 + 3 * 24);
    ASSERT_GT(Ink(24 + 3 * 24), 20) << "the summary below the third row";
    auto summaryAt = [&](int rows) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        EXPECT_TRUE(Strip(24 + rows * 24) == summary) << "the summary below the last row";
        EXPECT_FALSE(Strip(24 + (rows - 1) * 24) == summary) << "the last row is no summary";
        lvViewInput(view_, WM_SETFOCUS, 0, 0);  // a repaint of everything
        lvViewResize(view_, kWidth, kHeight + 24 * rows);
        Run();
        EXPECT_TRUE(Strip(24 + rows * 24) == summary) << "after a resize";
    };
    Click(255, 12);  // Append
    summaryAt(4);
    CaretAt caret;
    ASSERT_EQ(lvViewCaret(view_, &caret.x, &caret.y, &caret.width, &caret.height), 1);
    EXPECT_GE(caret.y, 24 + 3 * 24) << "the new row's editor is on the new row";
    EXPECT_LE(caret.y + caret.height, 24 + 4 * 24);
    Click(310, 12);  // Insert, before the current row
    summaryAt(5);
    Click(365, 12);  // Delete
    summaryAt(4);
    Click(100, 24 + 12);
    Click(367, 14);  // Delete the first row
    summaryAt(3);
}


// The 500 rows with the page they are on in the footer.
constexpr char kPagedReport[] = R"lxs(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=24)
detail(height=24)
footer(height=24)
table(column=(type=long name=id dbname="people.id" key=yes)
 column=(type=char(30) name=name dbname="people.name" update=yes)
 column=(type=long name=active dbname="people.active" update=yes)
 retrieve="SELECT id, name, active FROM people ORDER BY id"
 update="people" updatewhere=0)
column(band=detail id=1 x="8" y="4" height="16" width="36" alignment="1" tabsequence=0)
column(band=detail id=2 x="50" y="4" height="16" width="150" tabsequence=10)
compute(band=footer name=c_page expression="'Page ' + string(page()) + ' of ' + string(pagecount())" x="50" y="4" height="16" width="150")
)lxs";

class PagedViewTest : public ViewSessionTest {
protected:
    PagedViewTest() { report_ = kPagedReport; }
    // The footer's text.
    std::string Footer() {
        int w = 0, h = 0, stride = 0;
        lvViewPixels(view_, &w, &h, &stride);
        return Strip(h - 24);
    }
};

// However the rows are scrolled (the bar's thumb dragged, its track or
// arrows clicked, the wheel, keys), the footer shows the page of the rows
// shown, as it is drawn when the whole window is drawn anew.
TEST_F(PagedViewTest, EveryWayOfScrollingShowsThePageInTheFooter) {
    const std::string first = Footer();
    ASSERT_GT(Ink(kHeight - 24), 20) << "the footer's text";
    const int bar = kWidth - 8;
    // The middle of the bar's thumb: its frame's dark right edge.
    auto thumb = [&] {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        int top = -1, bottom = -1;
        for (int y = 17; y < h - 17; ++y)
            if (p[y * stride + (w - 2) * 4 + 1] < 100) {
                if (top < 0) top = y;
                bottom = y;
            }
        return (top + bottom) / 2;
    };
    auto drag = [&](int from, int to) {
        lvViewInput(view_, WM_MOUSEMOVE, 0, MAKELPARAM(bar, from));
        lvViewInput(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bar, from));
        Run();
        const int step = to > from ? 10 : -10;
        for (int y = from + step; (to - y) * step > 0; y += step) {
            lvViewInput(view_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(bar, y));
            Run();
        }
        lvViewInput(view_, WM_LBUTTONUP, 0, MAKELPARAM(bar, to));
        Run();
    };
    auto wheel = [&](int delta) {
        lvViewInput(view_, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(delta))), MAKELPARAM(100, 100));
        Run();
    };
    // What the footer shows once everything is drawn again.
    auto redrawn = [&] {
        lvViewResize(view_, kWidth, kHeight + 1);
        Run();
        lvViewResize(view_, kWidth, kHeight);
        Run();
        return Footer();
    };
    struct Way {
        const char* name;
        std::function<void()> scroll;
    } ways[] = {
        {"thumb dragged down", [&] { drag(thumb(), 140); }},
        {"thumb dragged up", [&] { drag(thumb(), 80); }},
        {"track clicked", [&] { Click(bar, kHeight - 40); }},
        {"arrow clicked", [&] {
             // Presses apart: two at one place would be a double click.
             for (int i = 0; i < 12; ++i) Click(bar, i % 2 == 0 ? kHeight - 13 : kHeight - 4);
         }},
        {"wheel", [&] { wheel(-120 * 5); }},
        {"Page Down", [&] { Key(VK_NEXT); }},
        {"Ctrl+Home", [&] {
             lvViewInput(view_, WM_KEYDOWN, VK_CONTROL, 1);
             Key(VK_HOME);
             lvViewInput(view_, WM_KEYUP, VK_CONTROL, intptr_t(int32_t(0xC0000001u)));
             Run();
         }},
    };
    std::string before = first;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.scroll();
        const std::string shown = Footer();
        EXPECT_TRUE(shown == redrawn()) << "the footer shows the page of the rows shown";
        EXPECT_FALSE(shown == before) << "another page";
        before = shown;
    }
    EXPECT_TRUE(before == first) << "back on the first page";
}


// The people with their state as two radio buttons.
constexpr char kRadioReport[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=24)
detail(height=24)
table(column=(type=long name=id dbname="people.id" key=yes)
 column=(type=char(30) name=name dbname="people.name" update=yes)
 column=(type=long name=active dbname="people.active" update=yes values="Off~t0/On~t1/")
 retrieve="SELECT id, name, active FROM people ORDER BY id"
 update="people" updatewhere=0)
column(band=detail id=1 x="8" y="4" height="16" width="36" alignment="1" tabsequence=0)
column(band=detail id=2 x="50" y="4" height="16" width="150" tabsequence=10)
column(band=detail id=3 x="210" y="4" height="16" width="120" radiobuttons.columns=2 tabsequence=20)
)";

// A check box or radio button item with the keyboard shows a focus frame
// (dotted pixels round the box or the chosen button's label), kept while
// Space or the arrows act on it and gone when the focus leaves the item
// or the window.
TEST_F(ViewSessionTest, CheckBoxesAndRadioButtonsShowTheFocus) {
    struct Case {
        const char* name;
        const char* report;
        int act;  // the key that changes the value
    } cases[] = {{"check box", kReport, VK_SPACE}, {"radio buttons", kRadioReport, VK_RIGHT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lvViewClose(view_);
        view_ = nullptr;
        report_ = c.report;
        std::string message;
        ASSERT_EQ(Open(&message), 0) << message;
        Run();
        const int top = 24 + 24;  // row 2
        auto item = [&] { return Area(204, top, 130, 24); };
        Click(100, top + 12);  // the name: its text editor
        const std::string unfocused = item();
        Key(VK_TAB);
        const std::string focused = item();
        EXPECT_FALSE(focused == unfocused) << "a focus frame is drawn";
        Key(c.act);
        if (c.act == VK_SPACE) lvViewInput(view_, WM_CHAR, u' ', 1);
        Run();
        const std::string changed = item();

        EXPECT_FALSE(changed == focused) << "the value changed";
        lvViewInput(view_, WM_KILLFOCUS, 0, 0);
        Run();
        const std::string away = item();
        EXPECT_FALSE(away == changed) << "no frame without the keyboard";
        lvViewInput(view_, WM_SETFOCUS, 0, 0);
        Run();
        EXPECT_TRUE(item() == changed) << "the frame again";
        lvViewInput(view_, WM_KEYDOWN, VK_SHIFT, 1);
        Key(VK_TAB);
        lvViewInput(view_, WM_KEYUP, VK_SHIFT, intptr_t(int32_t(0xC0000001u)));
        Run();
        EXPECT_TRUE(item() == away) << "the frame goes with the focus";
    }
}


// Enter in an open drop-down list takes the item marked there and closes
// the list; the row stays (a second pick changes the same row). With the
// list closed, Enter moves on as before.
TEST_F(DropDownViewTest, EnterInAnOpenListPicksWithoutMovingOn) {
    PickTwiceWithEnter(110);
    const int rowY = 24 + 24;
    // Closed, Enter moves to the next row, whose list then opens below it.
    Key(VK_RETURN);
    const std::string third = Area(210, rowY + 48, 80, 110);
    Key(VK_F4);
    EXPECT_FALSE(Area(210, rowY + 48, 80, 110) == third) << "row 3's list";
    Key(VK_F4);
}


// The same with the state as a drop-down report of the states table,
// found as states.lxs in the report folders.
constexpr char kStatesReport[] = R"(release 10;
lorvantine(units=1 processing=0 color=16777215)
detail(height=18)
table(column=(type=long name=code dbname="states.code" key=yes)
 column=(type=char(20) name=label dbname="states.label")
 retrieve="SELECT code, label FROM states ORDER BY code")
column(band=detail id=2 x="2" y="1" height="16" width="76")
)";
constexpr char kDropDownReportReport[] = R"(release 10;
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
column(band=detail id=3 x="210" y="4" height="16" width="80" ddlx.name=states ddlx.displaycolumn=label ddlx.datacolumn=code ddlx.percentwidth=100 tabsequence=20)
)";

class DropDownReportViewTest : public ViewSessionTest {
protected:
    DropDownReportViewTest() {
        report_ = kDropDownReportReport;
        openAtOnce_ = false;
    }
    void SetUp() override {
        ViewSessionTest::SetUp();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/people.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE states(code INTEGER PRIMARY KEY, label TEXT);"
                               "INSERT INTO states VALUES (0, 'Inactive'), (1, 'Active'), (2, 'Paused');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        std::ofstream(dir_ + "/states.lxs") << kStatesReport;
        const char* folders[] = {dir_.c_str()};
        lvSetReportFolders(folders, 1);
        std::string message;
        ASSERT_EQ(Open(&message), 0) << message;
        Run();
    }
    void TearDown() override {
        lvSetReportFolders(nullptr, 0);
        ViewSessionTest::TearDown();
    }
};

TEST_F(DropDownReportViewTest, EnterInAnOpenReportPicksWithoutMovingOn) {
    EXPECT_GT(Ink(24 + 24), 10);
    PickTwiceWithEnter(60);
}


// The rows with the report's Preview button in the header.
const std::string kPreviewButtonReport = std::string(kReport) +
                                         "button(band=header action=\"16\" text=\"Preview\" x=\"300\" y=\"2\" "
                                         "height=\"20\" width=\"60\")\n";

class PreviewViewTest : public ViewSessionTest {
protected:
    PreviewViewTest() { report_ = kPreviewButtonReport.c_str(); }
};

// The Preview button shows the report as printed (without its buttons);
// Escape, the window's own key, brings the report back, buttons and all,
// where Escape then does what it does in the report.
TEST_F(PreviewViewTest, EscapeLeavesThePreview) {
    // The rows below the header, and the dark pixels of the button's text.
    auto rowsShown = [&] { return Area(0, 24, kWidth - 20, kHeight - 24); };
    auto buttonInk = [&] {
        const std::string a = Area(300, 2, 60, 20);
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            if (uint8_t(a[i + 1]) < 100) ++n;
        return n;
    };
    const std::string rows = rowsShown();
    const int button = buttonInk();
    ASSERT_GT(button, 20);
    Click(330, 12);
    ASSERT_FALSE(rowsShown() == rows) << "the preview shows";
    EXPECT_LT(buttonInk(), button / 2) << "without the button";
    lvViewInput(view_, WM_KEYDOWN, VK_ESCAPE, 1);
    lvViewInput(view_, WM_CHAR, 0x1B, 1);
    lvViewInput(view_, WM_KEYUP, VK_ESCAPE, intptr_t(int32_t(0xC0000001u)));
    Run();
    EXPECT_TRUE(rowsShown() == rows) << "the report as it was";
    EXPECT_GE(buttonInk(), button) << "with its button";
    // The button works again.
    Click(335, 14);
    EXPECT_FALSE(rowsShown() == rows) << "the preview again";
    Key(VK_ESCAPE);
    EXPECT_TRUE(rowsShown() == rows);
    // Outside the preview Escape is the report's.
    Click(100, 24 + 12);
    lvViewInput(view_, WM_CHAR, u'x', 1);
    Key(VK_ESCAPE);
    EXPECT_EQ(lvViewPendingChanges(view_), 0) << "Escape took back the typed text";
}

}  // namespace

namespace {

// A graph below a header 60 pixels high, in the summary band after four
// rows: the values of categories A to D, C's negative (a scatter graph
// takes the categories' numbers 1 to 4 as its x).
std::string GraphBelowHeader(int type) {
    return "release 10;\n"
           "lorvantine(units=1 processing=0 color=16777215)\n"
           "header(height=60)\n"
           "detail(height=0)\n"
           "summary(height=260)\n"
           "table(column=(type=char(10) name=cat dbname=\"sales.cat\")\n"
           " column=(type=number name=amount dbname=\"sales.amount\")\n"
           " column=(type=number name=x dbname=\"sales.x\")\n"
           " retrieve=\"SELECT cat, amount, x FROM sales ORDER BY cat\")\n"
           "text(band=header name=heading text=\"Sales\" x=\"10\" y=\"10\" height=\"20\" width=\"100\")\n"
           "graph(band=summary name=g_sales x=\"10\" y=\"10\" height=\"220\" width=\"300\" graphtype=\"" +
           std::to_string(type) + "\" category=\"" + (type == 14 ? "x" : "cat") +
           "\" values=\"sum(amount for graph)\" legend=\"0\")\n";
}

// One connected piece of pixels of a colour: its box and a pixel of it
// near its middle.
struct Piece {
    int left, top, right, bottom;  // inclusive
    int x, y;
    int size;
};

}  // namespace

class GraphHitViewTest : public ViewSessionTest {
protected:
    GraphHitViewTest() { openAtOnce_ = false; }
    void SetUp() override {
        ViewSessionTest::SetUp();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/people.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE sales(cat TEXT, amount REAL, x REAL);"
                               "INSERT INTO sales VALUES ('A', 30, 1), ('B', 60, 2), ('C', -45, 3), ('D', 90, 4);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    void OpenType(int type) {
        if (view_ != nullptr) lvViewClose(view_);
        view_ = nullptr;
        source_ = GraphBelowHeader(type);
        report_ = source_.c_str();
        std::string message;
        ASSERT_EQ(Open(&message), 0) << message;
        Run();
    }
    // What the view says a click at (x, y) hit: "part P, series S, point N",
    // or empty when it says nothing.
    std::string HitAt(int x, int y) {
        testing::internal::CaptureStderr();
        Click(x, y);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string prefix = "graph g_sales: ";
        const size_t at = said.rfind(prefix);
        if (at == std::string::npos) return "";
        const size_t end = said.find('\n', at);
        return said.substr(at + prefix.size(), end - at - prefix.size());
    }
    bool Is(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const unsigned char* px = p + y * stride + x * 4;
        return px[2] == r && px[1] == g && px[0] == b;
    }
    // The pieces of a colour (4-connected) of at least 12 pixels.
    std::vector<Piece> Pieces(uint8_t r, uint8_t g, uint8_t b) {
        int w = 0, h = 0, stride = 0;
        lvViewPixels(view_, &w, &h, &stride);
        std::vector<char> seen(size_t(w) * size_t(h), 0);
        std::vector<Piece> found;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (seen[size_t(y) * w + x] || !Is(x, y, r, g, b)) continue;
                Piece piece{x, y, x, y, 0, 0, 0};
                std::vector<std::pair<int, int>> todo{{x, y}}, all;
                seen[size_t(y) * w + x] = 1;
                while (!todo.empty()) {
                    auto [px, py] = todo.back();
                    todo.pop_back();
                    all.emplace_back(px, py);
                    piece.left = std::min(piece.left, px), piece.right = std::max(piece.right, px);
                    piece.top = std::min(piece.top, py), piece.bottom = std::max(piece.bottom, py);
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx]) continue;
                        if (!Is(nx, ny, r, g, b)) continue;
                        seen[size_t(ny) * w + nx] = 1;
                        todo.emplace_back(nx, ny);
                    }
                }
                piece.size = int(all.size());
                if (piece.size < 12) continue;
                // The pixel of the piece nearest its box's middle, one with
                // the colour all around it where there is such a pixel (an
                // edge's pixel may be half outside the shape).
                const int cx = (piece.left + piece.right) / 2, cy = (piece.top + piece.bottom) / 2;
                auto inside = [&](int px, int py) {
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx)
                            if (!Is(px + dx, py + dy, r, g, b)) return false;
                    return true;
                };
                long best = -1;
                for (bool deep : {true, false}) {
                    for (auto [px, py] : all) {
                        if (deep && !inside(px, py)) continue;
                        const long d = long(px - cx) * (px - cx) + long(py - cy) * (py - cy);
                        if (best < 0 || d < best) best = d, piece.x = px, piece.y = py;
                    }
                    if (best >= 0) break;
                }
                found.push_back(piece);
            }
        }
        return found;
    }
    std::string source_;
};

// With a 60-pixel header above, each column answers as its data point where
// it is drawn, the negative one down to its bottom; above the columns no
// data point answers.
TEST_F(GraphHitViewTest, AColumnIsHitWhereItIsDrawnBelowTheHeader) {
    OpenType(7);
    std::vector<Piece> columns = Pieces(255, 0, 0);
    ASSERT_EQ(columns.size(), 4u);
    std::sort(columns.begin(), columns.end(), [](const Piece& a, const Piece& b) { return a.left < b.left; });
    for (size_t i = 0; i < columns.size(); ++i) {
        const Piece& c = columns[i];
        const std::string point = "part 2, series 1, point " + std::to_string(i + 1);
        EXPECT_EQ(HitAt(c.x, c.y), point) << "the middle of column " << i + 1;
        // Beside the tick mark drawn across the origin line over the top of
        // the negative column.
        EXPECT_EQ(HitAt(c.x + 5, c.top + 4), point) << "the top of column " << i + 1;
        EXPECT_EQ(HitAt(c.x, c.bottom - 2), point) << "the bottom of column " << i + 1;
        EXPECT_EQ(HitAt(c.x, c.top - 34).find("part 2,"), std::string::npos) << "34 pixels above column " << i + 1;
    }
    // The negative column hangs below the others' feet.
    EXPECT_GT(columns[2].bottom, columns[0].bottom + 20);
}

// Every kind of graph is hit where it is drawn: a point inside each piece
// of the first series' colour (each slice's own colour in pies) answers a
// data point (or, for an area, the series) of series 1.
TEST_F(GraphHitViewTest, EveryTypeIsHitWhereItIsDrawn) {
    const char* keep = std::getenv("LV_VIEW_TEST_PPM_DIR");
    struct Colour {
        uint8_t r, g, b;
    };
    for (int type = 1; type <= 17; ++type) {
        SCOPED_TRACE("graph type " + std::to_string(type));
        OpenType(type);
        if (keep != nullptr) {
            int w = 0, h = 0, stride = 0;
            const unsigned char* px = lvViewPixels(view_, &w, &h, &stride);
            FILE* f = std::fopen((std::string(keep) + "/type" + std::to_string(type) + ".ppm").c_str(), "wb");
            std::fprintf(f, "P6 %d %d 255\n", w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* q = px + y * stride + x * 4;
                    std::fputc(q[2], f), std::fputc(q[1], f), std::fputc(q[0], f);
                }
            std::fclose(f);
        }
        const bool pie = type == 13 || type == 17;
        std::vector<Colour> colours = {{255, 0, 0}};
        if (pie) colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
        int hits = 0;
        for (const Colour& colour : colours) {
            for (const Piece& piece : Pieces(colour.r, colour.g, colour.b)) {
                const std::string said = HitAt(piece.x, piece.y);
                EXPECT_TRUE(said.starts_with("part 2, series 1, point ") || said.starts_with("part 1, series 1,"))
                    << "at " << piece.x << "," << piece.y << ": '" << said << "'";
                ++hits;
            }
        }
        EXPECT_GE(hits, pie ? 3 : 1);
    }
}

// The same rows with buttons in the header that clear the criteria, switch
// query mode and retrieve.
const std::string kQueryReport = std::string(kReport) +
                                 "button(band=header action=\"20\" text=\"Clear\" x=\"220\" y=\"2\" height=\"20\" "
                                 "width=\"50\")\n"
                                 "button(band=header action=\"18\" text=\"Query\" x=\"280\" y=\"2\" height=\"20\" "
                                 "width=\"50\")\n"
                                 "button(band=header action=\"1\" text=\"Retrieve\" x=\"335\" y=\"2\" height=\"20\" "
                                 "width=\"60\")\n";

class QueryViewTest : public ViewSessionTest {
protected:
    QueryViewTest() { report_ = kQueryReport.c_str(); }
    void Type(std::u16string_view text) {
        for (char16_t c : text) lvViewInput(view_, WM_CHAR, c, 1);
        Run();
    }
    // Query mode off, the rows retrieved with the criteria: which of the
    // first four rows show a name.
    std::string RetrievedRows() {
        Click(305, 12);
        Click(365, 12);
        std::string shown;
        for (int row = 0; row < 4; ++row) shown += Ink(24 + 24 * row) > 20 ? '#' : '.';
        return shown;
    }
};

// A click on a criteria row below the first puts the editor there: the
// criteria typed into two rows are two, joined by "or".
TEST_F(QueryViewTest, AClickPutsTheEditorOnTheClickedCriteriaRow) {
    Click(305, 12);  // query mode on
    Click(100, 24 + 12);
    Type(u"Person 1");
    Click(100, 48 + 12);
    EXPECT_LT(Ink(48), 20) << "an empty editor (a caret alone) on the second row";
    Type(u"Person 2");
    EXPECT_EQ(RetrievedRows(), "##..");
}

// Cleared criteria empty the open editor too: what is typed next is the
// only criterion.
TEST_F(QueryViewTest, ClearedCriteriaShowInTheEditor) {
    Click(305, 12);
    Click(100, 24 + 12);
    Type(u"Person 1");
    Click(245, 12);  // clear
    EXPECT_LT(Ink(24), 20) << "the editor shows the emptied cell";
    Type(u"Person 2");
    EXPECT_EQ(RetrievedRows(), "#...");
}

// Pixels of the selection's colour (a dark blue) in a list row of the sort
// dialog, from x across 100 pixels.
int SelectedInk(lvViewDialog* dialog, int x, int top) {
    int w = 0, h = 0, stride = 0;
    const unsigned char* p = lvViewDialogPixels(dialog, &w, &h, &stride);
    int n = 0;
    for (int y = top + 2; p != nullptr && y < top + kListRow - 2 && y < h; ++y)
        for (int xx = x; xx < x + 100 && xx < w; ++xx) {
            const unsigned char* px = p + y * stride + xx * 4;  // blue, green, red
            if (px[0] > 90 && px[2] < 60) ++n;
        }
    return n;
}

void DialogKey(lvViewDialog* dialog, int vk, char16_t c = 0) {
    lvViewDialogInput(dialog, WM_KEYDOWN, WPARAM(vk), 1);
    if (c != 0) lvViewDialogInput(dialog, WM_CHAR, c, 1);
    lvViewDialogInput(dialog, WM_KEYUP, WPARAM(vk), intptr_t(int32_t(0xC0000001u)));
    lvViewDialogRun(dialog);
}

// What the sort dialog shows as it is worked: for each step, the selected
// pixels in the source list's first three rows and the keys list's first
// row, and the ink of the keys list's first row's direction box.
struct SortShowRun {
    std::vector<std::vector<int>> steps;
    std::vector<int> boxes;  // the ink of the key's direction box before and after each Space
    int last = 0;
};

void RunSortShow(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<SortShowRun*>(context);
    lvViewDialogRun(dialog);
    const int keyRow = kListTop + kListRow;
    auto look = [&] {
        std::vector<int> seen;
        for (int row = 0; row < 3; ++row) seen.push_back(SelectedInk(dialog, kSourceX, kListTop + row * kListRow));
        seen.push_back(SelectedInk(dialog, kKeysX, keyRow));
        r->steps.push_back(seen);
    };
    look();  // as it opens
    auto at = [](int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); };
    const intptr_t third = at(kSourceX + 30, kListTop + 2 * kListRow + kListRow / 2);
    lvViewDialogInput(dialog, WM_LBUTTONDOWN, MK_LBUTTON, third);
    lvViewDialogInput(dialog, WM_LBUTTONUP, 0, third);
    lvViewDialogRun(dialog);
    look();  // the third row clicked
    DialogKey(dialog, VK_UP);
    look();  // Up
    DialogKey(dialog, VK_RETURN, u'\r');
    DialogKey(dialog, VK_TAB, u'\t');
    look();  // Enter, Tab to the keys list
    // Space flips the key's direction, and the box shows it at once.
    const int box = kKeysX + 90;
    r->boxes.push_back(DialogInk(dialog, box, keyRow));
    DialogKey(dialog, VK_SPACE, u' ');
    r->boxes.push_back(DialogInk(dialog, box, keyRow));
    DialogKey(dialog, VK_SPACE, u' ');
    r->boxes.push_back(DialogInk(dialog, box, keyRow));
    DialogKey(dialog, VK_ESCAPE, 0x1B);
    r->last = lvViewDialogRun(dialog);
}

// The lists show their current row selected: the first as the dialog opens,
// the row clicked, the row an arrow moves to; Enter adds the source list's
// column to the keys, where it is current and Space flips its direction;
// Escape then cancels.
TEST_F(SortDialogViewTest, TheListsShowTheirCurrentRowSelected) {
    SortShowRun run;
    lvViewSetDialogRunner(view_, RunSortShow, &run);
    Click(330, 12);
    ASSERT_EQ(run.steps.size(), 4u);
    auto selected = [&](size_t step) {
        std::string s;
        for (int n : run.steps[step]) s += n > 50 ? '#' : '.';
        return s;
    };
    EXPECT_EQ(selected(0), "#...") << "the first column, the keys list empty";
    EXPECT_EQ(selected(1), "..#.") << "the clicked row";
    EXPECT_EQ(selected(2), ".#..") << "Up";
    EXPECT_EQ(selected(3), ".#.#") << "the added key";
    ASSERT_EQ(run.boxes.size(), 3u);
    EXPECT_NE(run.boxes[1], run.boxes[0]) << "the first Space shows";
    EXPECT_EQ(run.boxes[2], run.boxes[0]) << "the second Space shows";
    EXPECT_EQ(run.last, -2);
}
