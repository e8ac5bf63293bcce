// An edit session on a report window driven only by window messages, on
// SQLite and PostgreSQL alike: a click into a column, typing, Tab to a
// drop-down list whose entry is picked with the mouse, a value the column
// refuses (the editor keeps it and the focus stays), the corrected value,
// and Save (the update message). The table holds the edited rows
// afterwards, written by the update driver.
#include "pg_fixture.h"
#include "paint/item_geometry.h"

#include <string>
#include <vector>

#include "control/edit_windows.h"
#include "control/popup_windows.h"
#include "control/report_input.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "definition/describe_entry.h"
#include "data/item_text.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "host/host_api.h"
#include "platform/shr/pool.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

const char kReport[] = R"(release 10;
lorvantine(units=1 processing=0)
header(height=20)
detail(height=24)
table(column=(type=long name=id dbname="fruit.id" key=yes update=yes)
 column=(type=char(40) name=name dbname="fruit.name" update=yes validation="len(gettext()) >= 2")
 column=(type=char(1) name=size dbname="fruit.size" update=yes values="Small~tS/Medium~tM/Large~tL/")
 column=(type=decimal(2) name=price dbname="fruit.price" update=yes)
 retrieve="SELECT id, name, size, price FROM fruit ORDER BY id"
 update="fruit" updatewhere=0)
column(band=detail id=1 x="2" y="2" width="40" height="18" name=id tabsequence=0)
column(band=detail id=2 x="50" y="2" width="120" height="18" name=name tabsequence=10 edit.limit=40)
column(band=detail id=3 x="180" y="2" width="80" height="18" name=size tabsequence=20 ddlb.allowedit=no ddlb.limit=0)
column(band=detail id=4 x="270" y="2" width="80" height="18" name=price tabsequence=30 edit.limit=12)
)";

// The name takes its criteria through a plain edit (override_edit); the
// price is masked, and a mask has no place for criteria either.
const char kQueryReport[] = R"(release 10;
lorvantine(units=1 processing=0)
header(height=20)
detail(height=24)
table(column=(type=long name=id dbname="fruit.id" key=yes)
 column=(type=char(40) name=name dbname="fruit.name")
 column=(type=decimal(2) name=price dbname="fruit.price")
 retrieve="SELECT id, name, price FROM fruit ORDER BY id")
column(band=detail id=1 x="2" y="2" width="40" height="18" name=id tabsequence=0)
column(band=detail id=2 x="50" y="2" width="120" height="18" name=name tabsequence=10 edit.limit=40
 criteria.override_edit=yes)
column(band=detail id=3 x="180" y="2" width="80" height="18" name=price tabsequence=20 editmask.mask="##0.00")
)";

std::vector<uint16_t>* gEvents = nullptr;

LRESULT Host(HWND window, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    if (message != WM_COMMAND) return 0;
    const auto code = uint16_t(HIWORD(wParam));
    if (gEvents != nullptr) gEvents->push_back(code);
    // Item errors are the host's to show: refused quietly.
    if (code == evItemError) SetActionCode(GetWindowInstance(window), 1);
    return 0;
}

class EditSession : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"lvEditSessionOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, wc.lpszClassName, u"owner", WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        gEvents = &events_;
    }
    void TearDown() override {
        DestroyWindow(owner_);
        UnregisterClassW(u"lvEditSessionOwner", nullptr);
        lvResetQueue();
        gEvents = nullptr;
        PgTest::TearDown();
    }
    // Compiles the report into a window over the database and retrieves
    // it; the window and the instance are the caller's to destroy.
    void Open(const char* text, const std::string& db, LXHostContext* host, LXInstance** in, HWND* report,
              LRESULT rows) {
        host->noUserPrompts = 1;
        std::u16string source = text16::FromUtf8(text);
        *in = lxCompile(source.c_str(), nullptr, host, 0);
        ASSERT_NE(*in, nullptr);
        *report = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 480, 200, owner_,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, *in);
        ASSERT_NE(*report, nullptr);
        (*in)->notifyCallback = Host;
        std::string why;
        ASSERT_TRUE(SetRunDatabase(*in, db.c_str(), false, &why)) << why;
        ASSERT_EQ(SendMessageW(*report, LXM_RETRIEVE, 0, 0), rows);
    }
    void Fill(shTransaction* t, bool pg, bool more) {
        Exec(t, pg ? u"CREATE TABLE fruit (id integer PRIMARY KEY, name text, size char(1), price numeric(10,2))"
                   : u"CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT, size CHAR(1), price DECIMAL(10,2))");
        Exec(t, u"INSERT INTO fruit VALUES (1, 'apple', 'S', 1.25)");
        Exec(t, u"INSERT INTO fruit VALUES (2, 'plum', 'M', 2.00)");
        if (!more) return;
        Exec(t, u"INSERT INTO fruit VALUES (3, 'plum', 'L', 0.75)");
        Exec(t, u"INSERT INTO fruit VALUES (4, 'o''hara', 'S', 3.00)");
    }
    std::string SqliteDb(bool more = false) {
        shTransaction* lite = DbTest::Connect(u"session.db");
        EXPECT_EQ(lite->status, 0) << Error(lite);
        Fill(lite, false, more);
        return "sqlite:" + text16::ToUtf8(Path(u"session.db"));
    }
    std::string PgDb(bool more = false) {
        shTransaction* pg = Connect();
        EXPECT_EQ(pg->status, 0) << Error(pg);
        Fill(pg, true, more);
        return "postgresql:" + conninfo;
    }
    static int Collect(void* context, const char* line, size_t bytes) {
        static_cast<std::string*>(context)->append(line, bytes);
        return 0;
    }
    static std::string Rows(const std::string& db) {
        std::string out;
        char message[1024] = {};
        int rc = lvRunReport(kReport, sizeof kReport - 1, db.c_str(), nullptr, nullptr, 0, Collect, &out, message,
                             sizeof message);
        return rc == 0 ? out : std::string("error: ") + message;
    }

    // The centre of a column's item in a row, in the report window.
    static LPARAM ItemPoint(LXInstance* in, int32_t row, int tabIndex) {
        RECT r{};
        EXPECT_NE(GetItemScreenRect(in, &r, row, tabIndex, true), 0);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void Type(HWND editor, const char16_t* text) {
        SendMessageW(editor, EM_SETSEL, 0, -1);
        for (const char16_t* p = text; *p != 0; ++p) SendMessageW(editor, WM_CHAR, *p, 0);
    }
    static std::u16string Text(HWND window) {
        char16_t buffer[64] = {};
        GetWindowTextW(window, buffer, 64);
        return buffer;
    }

    HWND owner_ = nullptr;
    std::vector<uint16_t> events_;
};

TEST_F(EditSession, TypedPickedRefusedAndSaved) {
    for (const std::string& db : {SqliteDb(), PgDb()}) {
        SCOPED_TRACE(db.substr(0, db.find(':')));
        LXHostContext host{};
        LXInstance* in = nullptr;
        HWND report = nullptr;
        ASSERT_NO_FATAL_FAILURE(Open(kReport, db, &host, &in, &report, 2));
        UpdateWindow(report);
        EditManager* editors = EditManagerOf(in);
        ASSERT_NE(editors, nullptr);
        SetFocus(report);

        // Click into the name of the first row and type.
        SendMessageW(report, WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(in, 0, 0));
        SendMessageW(report, WM_LBUTTONUP, 0, ItemPoint(in, 0, 0));
        UpdateWindow(report);
        HWND editor = editors->CurrentEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(IsWindowVisible(editor));
        EXPECT_EQ(Text(editor), u"apple");
        Type(editor, u"Pear");

        // Tab to the size list; open it and pick "Large" with the mouse.
        SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
        UpdateWindow(report);
        EXPECT_EQ(in->tableData->currentColumn, 3);
        HWND face = editors->CurrentEditor();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(Text(face), u"Small");
        HWND list = editors->SlotOf(TabColumn(in->tableData, 1))->listWindow;
        ASSERT_NE(list, nullptr);
        SetFocus(face);
        SendMessageW(face, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ASSERT_TRUE(IsWindowVisible(list));
        RECT item{};
        GetClientRect(list, &item);
        const int line = (item.bottom - item.top) / 3;
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * line + line / 2));
        SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * line + line / 2));
        lvPumpMessages();
        EXPECT_FALSE(IsWindowVisible(list));
        EXPECT_EQ(Text(face), u"Large");

        // Tab to the price; a text that is no number is refused and stays.
        SendMessageW(face, WM_KEYDOWN, VK_TAB, 0);
        UpdateWindow(report);
        EXPECT_EQ(in->tableData->currentColumn, 4);
        HWND price = editors->CurrentEditor();
        Type(price, u"cheap");
        events_.clear();
        SendMessageW(price, WM_KEYDOWN, VK_TAB, 0);
        EXPECT_EQ(in->tableData->currentColumn, 4);
        EXPECT_EQ(Text(editors->CurrentEditor()), u"cheap");
        EXPECT_NE(std::find(events_.begin(), events_.end(), uint16_t(evItemError)), events_.end());
        Type(price, u"4.5");
        SendMessageW(price, WM_KEYDOWN, VK_TAB, 0);
        EXPECT_EQ(in->tableData->currentRow, 1);

        // Save.
        EXPECT_EQ(SendMessageW(report, LXM_UPDATE, 0, 0), 0);
        DestroyWindow(report);
        lxDestroyInstance(in);
        EXPECT_EQ(Rows(db), "1\tPear\tL\t4.5\n2\tplum\tM\t2\n");
    }
}

// In query mode the criteria typed into two columns, through the criteria
// editor that takes the place of the columns' own, select the rows of the
// next retrieve; a typed quote stays part of the value.
TEST_F(EditSession, CriteriaTypedInQueryModeSelectTheRows) {
    for (const std::string& db : {SqliteDb(true), PgDb(true)}) {
        SCOPED_TRACE(db.substr(0, db.find(':')));
        LXHostContext host{};
        LXInstance* in = nullptr;
        HWND report = nullptr;
        ASSERT_NO_FATAL_FAILURE(Open(kQueryReport, db, &host, &in, &report, 4));
        auto modify = [&](const char16_t* request) {
            char16_t* error = ModifyInstance(in, request);
            EXPECT_EQ(error, nullptr);
            if (error != nullptr) shPoolFree(in->pool, error);
        };
        modify(u"lorvantine.querymode=yes");
        UpdateWindow(report);
        EditManager* editors = EditManagerOf(in);
        ASSERT_NE(editors, nullptr);
        SetFocus(report);

        // Criteria for the name and the price of the first criteria row.
        SendMessageW(report, WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(in, 0, 0));
        SendMessageW(report, WM_LBUTTONUP, 0, ItemPoint(in, 0, 0));
        UpdateWindow(report);
        HWND editor = editors->CurrentEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor, in->queryEditWindow);
        EXPECT_TRUE(IsWindowVisible(editor));
        EXPECT_EQ(SendMessageW(editor, EM_GETLIMITTEXT, 0, 0), 256);
        Type(editor, u"plum");
        SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
        UpdateWindow(report);
        EXPECT_EQ(in->tableData->currentColumn, 3);
        HWND price = editors->CurrentEditor();
        ASSERT_EQ(price, in->queryEditWindow);  // not the masked editor
        Type(price, u">1.5");
        EXPECT_EQ(Text(price), u">1.5");
        SendMessageW(price, WM_KEYDOWN, VK_TAB, 0);
        UpdateWindow(report);
        EXPECT_EQ(in->tableData->currentRow, 1);

        modify(u"lorvantine.querymode=no");
        ASSERT_EQ(SendMessageW(report, LXM_RETRIEVE, 0, 0), 1);
        EXPECT_EQ(GetItemRawText(in, 0, 1), u"2");

        // A name with a quote is a value, not SQL.
        modify(u"lorvantine.querymode=yes");
        UpdateWindow(report);
        SendMessageW(report, WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(in, 0, 0));
        SendMessageW(report, WM_LBUTTONUP, 0, ItemPoint(in, 0, 0));
        UpdateWindow(report);
        editor = editors->CurrentEditor();
        ASSERT_EQ(editor, in->queryEditWindow);
        EXPECT_EQ(Text(editor), u"plum");  // the criteria kept, shown again
        Type(editor, u"o'hara");
        SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
        UpdateWindow(report);
        modify(u"lorvantine.querymode=no");
        ASSERT_EQ(SendMessageW(report, LXM_RETRIEVE, 0, 0), 1);
        EXPECT_EQ(GetItemRawText(in, 0, 1), u"4");
        DestroyWindow(report);
        lxDestroyInstance(in);
    }
}

}  // namespace
