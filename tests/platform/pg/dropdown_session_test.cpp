// A drop-down report column edited through window messages, on SQLite and
// PostgreSQL alike: the column's child report is found by name in the
// report folder, retrieved once through the report's own connection (no
// connection text of its own), shows the display value of each row's data
// value, opens under the item, and the row picked with the mouse puts its
// data value into the item, which Save writes to the table.
#include "pg_fixture.h"
#include "paint/item_geometry.h"

#include <string>

#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "core/instance_registry.h"
#include "core/report_folders.h"
#include "core/window_codes.h"
#include "data/db_context.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "host/host_api.h"
#include "objects/column.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "styles/nested_fixture.h"

namespace {

// Two databases are filled alike before the loop, which then runs the same edit session over each
// of them. The report window is compiled from kParent, whose size_id column names the child report
// that SetUp wrote to the folder from kSizes, so that file must be there before the test body
// looks for the child. Messages drive the click, the pick and the save, while direct calls check
// the buffers and windows between them. At the end Rows reads the table with a separate report
// run, so the last check sees what reached the database and not what the edited report holds.
const char kParent[] = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=24)
table(column=(type=long name=id dbname="fruit.id" key=yes update=yes)
 column=(type=char(40) name=name dbname="fruit.name" update=yes)
 column=(type=long name=size_id dbname="fruit.size_id" update=yes)
 retrieve="SELECT id, name, size_id FROM fruit ORDER BY id"
 update="fruit" updatewhere=0)
column(band=detail id=1 x="2" y="2" width="40" height="18" name=id tabsequence=0)
column(band=detail id=2 x="50" y="2" width="120" height="18" name=name tabsequence=10)
column(band=detail id=3 x="180" y="2" width="100" height="18" name=size_id tabsequence=20
 ddlx.name=sizes ddlx.displaycolumn=label ddlx.datacolumn=id ddlx.allowedit=no ddlx.lines=5)
)";

// The id is retrieved but has no item in the detail band, so only the label is drawn. The band
// height of 20 is what the test uses to work out where the third row lies.
const char kSizes[] = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=20)
table(column=(type=long name=id dbname="sizes.id")
 column=(type=char(20) name=label dbname="sizes.label")
 retrieve="SELECT id, label FROM sizes ORDER BY id")
column(band=detail id=2 x="2" y="2" width="90" height="16" name=label)
)";

class DropDownSession : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        SetReportFolders({dir});
        WriteReportFile(dir, "sizes", kSizes);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"lvDropDownSessionOwner";
        RegisterClassW(&wc);
        // The owner is created visible because in Win32 a child window, as the report is, counts
        // as visible only when its parents are.
        owner_ = CreateWindowExW(0, wc.lpszClassName, u"owner", WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    // Undoes SetUp in reverse: a window class can't be unregistered while a window of it exists,
    // so the owner goes first.
    void TearDown() override {
        DestroyWindow(owner_);
        UnregisterClassW(u"lvDropDownSessionOwner", nullptr);
        lvResetQueue();
        SetReportFolders({});
        PgTest::TearDown();
    }
    // The sizes get the ids 1 to 3 and are retrieved in id order, so the third row of the open
    // list carries the data value 3.
    void Fill(shTransaction* t, bool pg) {
        Exec(t, pg ? u"CREATE TABLE fruit (id integer PRIMARY KEY, name text, size_id integer)"
                   : u"CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT, size_id INTEGER)");
        Exec(t, u"CREATE TABLE sizes (id integer PRIMARY KEY, label varchar(20))");
        Exec(t, u"INSERT INTO sizes VALUES (1, 'Small')");
        Exec(t, u"INSERT INTO sizes VALUES (2, 'Medium')");
        Exec(t, u"INSERT INTO sizes VALUES (3, 'Large')");
        Exec(t, u"INSERT INTO fruit VALUES (1, 'apple', 1)");
        Exec(t, u"INSERT INTO fruit VALUES (2, 'plum', 2)");
        // Ends any transaction the inserts left open, since another PostgreSQL connection sees no
        // uncommitted rows.
        if (pg) shDbCommit(t);
    }
    // The context is the std::string to append to. No newline is added here, yet the expected text
    // has one after each row, so the lines arrive with theirs.
    static int Collect(void* context, const char* line, size_t bytes) {
        static_cast<std::string*>(context)->append(line, bytes);
        return 0;
    }
    // A failed run returns its message in place of the rows, so the comparison in the test fails
    // and shows the reason.
    static std::string Rows(const std::string& db) {
        std::string out;
        char message[1024] = {};
        // This report has size_id as a plain number without a drop-down, so the output shows the
        // stored data value and not the label.
        const char source[] = "release 10;\ndetail(height=20)\ntable(column=(type=long name=id dbname=\"id\")"
                              " column=(type=long name=size_id dbname=\"size_id\")"
                              " retrieve=\"SELECT id, size_id FROM fruit ORDER BY id\")\n";
        int rc = lvRunReport(source, sizeof source - 1, db.c_str(), nullptr, nullptr, 0, Collect, &out, message,
                             sizeof message);
        return rc == 0 ? out : std::string("error: ") + message;
    }
    // Rows and tab positions count from 0. The id has tabsequence 0 and takes no part, so tabIndex
    // 1 is size_id. EXPECT is used because ASSERT can't stand in a function that returns a value.
    static LPARAM ItemPoint(LXInstance* in, int32_t row, int tabIndex) {
        RECT r{};
        EXPECT_NE(GetItemScreenRect(in, &r, row, tabIndex, true), 0);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static std::u16string Text(HWND window) {
        char16_t buffer[64] = {};
        GetWindowTextW(window, buffer, 64);
        return buffer;
    }
    // Counts a statement once however often the text occurs in it. The parent's own select
    // mentions size_id but reads FROM fruit, so it doesn't match.
    static int SizeSelects(const StatementLog& log) {
        int n = 0;
        for (const LoggedStatement& s : log.statements) n += s.text.find("FROM sizes") != std::string::npos ? 1 : 0;
        return n;
    }

    HWND owner_ = nullptr;
};

TEST_F(DropDownSession, PickedFromTheChildReportAndSaved) {
    shTransaction* lite = DbTest::Connect(u"session.db");
    ASSERT_EQ(lite->status, 0) << Error(lite);
    Fill(lite, false);
    shTransaction* pg = Connect();
    ASSERT_EQ(pg->status, 0) << Error(pg);
    Fill(pg, true);
    for (const std::string& db :
         {"sqlite:" + text16::ToUtf8(Path(u"session.db")), "postgresql:" + conninfo}) {
        // The trace takes just the part before the colon, "sqlite" or "postgresql", which keeps
        // the connection details out of the test output.
        SCOPED_TRACE(db.substr(0, db.find(':')));
        LXHostContext host{};
        host.noUserPrompts = 1;
        std::u16string source = text16::FromUtf8(kParent);
        LXInstance* in = lxCompile(source.c_str(), nullptr, &host, 0);
        ASSERT_NE(in, nullptr);
        HWND report = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 480, 200, owner_,
                                            reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in);
        ASSERT_NE(report, nullptr);
        EditManager* editors = EditManagerOf(in);
        ASSERT_NE(editors, nullptr);
        // The columns are indexed by column number, counted from 1, so 3 is size_id, the same
        // number that currentColumn has after the click.
        const auto* column = static_cast<const ColumnDefinition*>(in->tableData->columns[3].object);
        LXInstance* child = DropDownChildOf(in, column);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->parentInstance, in);
        ASSERT_NE(child->window, nullptr);
        EXPECT_FALSE(IsWindowVisible(child->window));

        std::string why;
        // The database is set only after the child exists, so the child can't have picked up the
        // connection when it was made.
        ASSERT_TRUE(SetRunDatabase(in, db.c_str(), false, &why)) << why;
        {
            // The log lives in its own block, so it covers the two retrieves and none of the later
            // statements.
            StatementLog log;
            ASSERT_EQ(SendMessageW(report, LXM_RETRIEVE, 0, 0), 2);
            // A child retrieved again with its parent would bring the count below to 2.
            ASSERT_EQ(SendMessageW(report, LXM_RETRIEVE, 0, 0), 2);
            // The child retrieves once, through the report's connection: it
            // keeps no connection text and no transaction of its own.
            EXPECT_EQ(SizeSelects(log), 1);
        }
        ASSERT_EQ(child->tableData->primaryBuffer->rowCount, 3);
        DbRunState* state = DbRunStateOf(child);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->transaction, nullptr);
        for (char16_t* text : state->connectParams) EXPECT_EQ(text, nullptr);

        // Not editing, each row shows the display value of its data value.
        std::u16string shown;
        // Row 1 is the second row, counted from 0: plum has size_id 2, and the child gives
        // "Medium" for it.
        ASSERT_TRUE(DropDownItemDisplayText(in, 1, column, &shown));
        EXPECT_EQ(shown, u"Medium");
        UpdateWindow(report);
        SetFocus(report);

        // Click into the size of the first row: the face shows "Small".
        SendMessageW(report, WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(in, 0, 1));
        SendMessageW(report, WM_LBUTTONUP, 0, ItemPoint(in, 0, 1));
        UpdateWindow(report);
        EXPECT_EQ(in->tableData->currentColumn, 3);
        HWND face = editors->CurrentEditor();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(Text(face), u"Small");

        // A click on the face opens the child under it; a click on its third
        // row picks "Large" and shuts it.
        SetFocus(face);
        SendMessageW(face, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ASSERT_TRUE(IsWindowVisible(child->window));
        RECT faceRect{}, popupRect{};
        GetWindowRect(face, &faceRect);
        GetWindowRect(child->window, &popupRect);
        // The popup may overlap the last pixel row of the face, since a RECT's bottom lies one
        // past it.
        EXPECT_GE(popupRect.top, faceRect.bottom - 1);
        // Three rows of height 20 need at least 60 pixels; a frame may add to that. With
        // ddlx.lines=5 all three rows fit.
        EXPECT_GE(popupRect.bottom - popupRect.top, 3 * 20);
        // The third row covers y 40 to 59 of the child window, so 2 * 20 + 10 = 50 hits its
        // middle.
        SendMessageW(child->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * 20 + 10));
        SendMessageW(child->window, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * 20 + 10));
        // Handles whatever the click left in the queue before the window states are checked.
        lvPumpMessages();
        EXPECT_FALSE(IsWindowVisible(child->window));
        EXPECT_EQ(Text(face), u"Large");
        // The editor gives the data value while the face reads "Large"; it is the 3 that goes into
        // the item.
        EXPECT_EQ(editors->GetText(), u"3");

        // Tab on to the next row, so the pick is accepted, and save.
        SendMessageW(face, WM_KEYDOWN, VK_TAB, 0);
        lvPumpMessages();
        EXPECT_EQ(in->tableData->currentRow, 1);
        EXPECT_EQ(SendMessageW(report, LXM_UPDATE, 0, 0), 0);
        DestroyWindow(report);
        lxDestroyInstance(in);
        // Only the first row's size changed, from 1 to 3; plum keeps its 2.
        EXPECT_EQ(Rows(db), "1\t3\n2\t2\n");
    }
}

}  // namespace
