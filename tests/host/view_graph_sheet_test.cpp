// The desktop view's graph menu without a desktop: a point over a graph
// offers it, any other point does not; its property sheet runs as a dialog
// of the report, where a new type chosen by keys and OK turns the columns
// the view shows into a line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "lorvantine.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/winconst.h"
#include "temp_folder.h"

namespace {

constexpr char kReport[] = R"lxs(release 10;
lorvantine(units=1 processing=0 color=16777215)
header(height=60)
detail(height=0)
summary(height=260)
table(column=(type=char(10) name=cat dbname="sales.cat")
 column=(type=number name=amount dbname="sales.amount")
 retrieve="SELECT cat, amount FROM sales ORDER BY cat")
text(band=header name=heading text="Sales" x="10" y="10" height="20" width="100")
graph(band=summary name=g_sales x="10" y="10" height="220" width="300" graphtype="7" category="cat" values="sum(amount for graph)" legend="0")
)lxs";

struct SheetRun {
    int calls = 0;
    std::string title;
    int ended = 0;
};

void Key(lvViewDialog* dialog, int vk) {
    lvViewDialogInput(dialog, WM_KEYDOWN, WPARAM(vk), 1);
    lvViewDialogInput(dialog, WM_KEYUP, WPARAM(vk), intptr_t(int32_t(0xC0000001u)));
    lvViewDialogRun(dialog);
}

// The sheet starts in its type list: the next type (Line after Column),
// then Enter for OK.
void ChooseNextType(void* context, lvViewDialog* dialog) {
    auto* r = static_cast<SheetRun*>(context);
    ++r->calls;
    r->title = lvViewDialogTitle(dialog);
    lvViewDialogRun(dialog);
    Key(dialog, VK_DOWN);
    Key(dialog, VK_RETURN);
    r->ended = lvViewDialogRun(dialog);
}

class ViewGraphSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvviewsheet"));
        ASSERT_FALSE(dir_.empty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ + "/sales.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE sales(cat TEXT, amount REAL);"
                               "INSERT INTO sales VALUES ('A', 30), ('B', 60), ('C', 45), ('D', 90);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        const std::string database = "sqlite:" + dir_ + "/sales.db";
        char text[256] = {};
        ASSERT_EQ(lvViewOpen(kReport, std::strlen(kReport), database.c_str(), nullptr, nullptr, 0, 400, 360, &view_,
                             text, sizeof text),
                  0)
            << text;
        Run();
    }
    void TearDown() override {
        if (view_ != nullptr) lvViewSetDialogRunner(view_, nullptr, nullptr);
        lvViewClose(view_);
        RemoveTempFolder(text16::FromUtf8(dir_));
    }
    void Run() {
        lvViewRun(view_);
        int32_t rects[4 * 8];
        lvViewTakeChanges(view_, rects, 8);
    }
    // The pure red pixels of the view (series 1's colour).
    int Red() {
        int w = 0, h = 0, stride = 0;
        const unsigned char* p = lvViewPixels(view_, &w, &h, &stride);
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* q = p + y * stride + x * 4;
                n += q[2] == 255 && q[1] == 0 && q[0] == 0;
            }
        return n;
    }

    std::string dir_;
    lvView* view_ = nullptr;
};

TEST_F(ViewGraphSheetTest, TheGraphMenuIsOfferedOverTheGraphOnly) {
    // The graph stands at 10, 70 (below the 60-pixel header) and is 300 x 220.
    EXPECT_EQ(lvViewGraphAt(view_, 150, 180), 1);
    EXPECT_EQ(lvViewGraphAt(view_, 15, 75), 1);
    EXPECT_EQ(lvViewGraphAt(view_, 40, 20), 0) << "the header's text";
    EXPECT_EQ(lvViewGraphAt(view_, 360, 180), 0) << "beside the graph";
}

TEST_F(ViewGraphSheetTest, ATypeChosenInTheSheetIsWhatTheViewShows) {
    const int columns = Red();
    ASSERT_GT(columns, 2000) << "four red columns";
    SheetRun run;
    lvViewSetDialogRunner(view_, ChooseNextType, &run);
    ASSERT_EQ(lvViewGraphAt(view_, 150, 180), 1);
    char message[256] = {};
    EXPECT_EQ(lvViewGraphProperties(view_, message, sizeof message), 0) << message;
    Run();
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.title, "Graph Properties");
    EXPECT_EQ(run.ended, -2) << "OK ended the sheet";
    const int line = Red();
    EXPECT_GT(line, 0) << "the line is red";
    EXPECT_LT(line, columns / 4) << "a line, no columns";
}

// A graph of the rows shown is built anew at each drawing: its sheet is
// refused with the reason, and no dialog shows.
TEST_F(ViewGraphSheetTest, AGraphOfTheRowsShownHasNoSheet) {
    lvViewClose(view_);
    view_ = nullptr;
    std::string source = kReport;
    const std::string graphAt = "graph(band=summary name=g_sales ";
    source.replace(source.find(graphAt), graphAt.size(), graphAt + "range=-1 ");
    const std::string database = "sqlite:" + dir_ + "/sales.db";
    char text[256] = {};
    ASSERT_EQ(lvViewOpen(source.c_str(), source.size(), database.c_str(), nullptr, nullptr, 0, 400, 360, &view_, text,
                         sizeof text),
              0)
        << text;
    Run();
    SheetRun run;
    lvViewSetDialogRunner(view_, ChooseNextType, &run);
    ASSERT_EQ(lvViewGraphAt(view_, 150, 180), 1);
    char message[256] = {};
    EXPECT_EQ(lvViewGraphProperties(view_, message, sizeof message), 1);
    EXPECT_NE(std::string(message).find("built anew"), std::string::npos) << message;
    EXPECT_EQ(run.calls, 0);
}

}  // namespace
