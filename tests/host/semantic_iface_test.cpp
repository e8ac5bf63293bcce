// The semantic interface: the factory and the frame, each slot's result
// without a report, the rich-text redirection table, and the slots over a
// retrieved report.
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "iface_fixture.h"

#include "control/report_window.h"
#include "data/row_select.h"
#include "core/report_workers.h"
#include "platform/shr/pool.h"
#include "core/instance_registry.h"
#include "control/control_window.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "objects/blob_io.h"
#include "objects/column.h"
#include "styles/style_services.h"
#include "styles/tree.h"
#include "definition/lorvantine.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"

namespace {

using Sem = lvSemanticFunctions;

// Adds one interface object to what IfaceTest prepares. The tests pass sem as the first argument
// of each slot next to a report, window or handle taken from the base fixture.
class SemanticTest : public IfaceTest {
protected:

    // The base class runs first, so the report and its windows exist before the interface object.
    // The assertion ends SetUp early when no object comes back, which leaves sem null for
    // TearDown.
    void SetUp() override {
        IfaceTest::SetUp();
        sem = CreateSemanticFunctions();
        ASSERT_NE(sem, nullptr);
    }
    // Undoes SetUp in reverse order: the interface object goes back while the base fixture still
    // stands. GoogleTest runs TearDown even after a fatal failure in SetUp, so sem can be null
    // here.
    void TearDown() override {
        if (sem != nullptr) sem->slots->Release(sem);
        IfaceTest::TearDown();
    }
    // Reads the slot table through sem at each call, so it needs a live sem. A test that releases
    // an object has to keep that object's slot pointer itself.
    const lvSemanticFunctionsSlots& S() const { return *sem->slots; }
    Sem* sem = nullptr;
};

// ---- factory and frame ----

TEST_F(SemanticTest, ReleaseIsOneAlsoForNullAndStaleObjectsAndAStaleObjectIsRefused) {
    // A second object is used because this test releases it. The fixture's own sem has to stay
    // live until TearDown releases it.
    Sem* other = CreateSemanticFunctions();
    ASSERT_NE(other, nullptr);
    // The slot table pointer is copied out before the release. Going through other->slots
    // afterwards would read the freed object before the slot under test could refuse it.
    const lvSemanticFunctionsSlots* slots = other->slots;
    EXPECT_EQ(slots->Release(other), 1);
    // The freed object: every slot refuses it without touching anything.
    int32_t out = 77;
    // A refused interface object returns 0 and leaves out at 77. That tells it apart from a
    // missing report, which also returns 0 but stores -13.
    EXPECT_EQ(slots->GetRowCount(other, report, &out), 0);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(slots->Release(other), 1);
    EXPECT_EQ(slots->Release(nullptr), 1);
    // A foreign object pointer is refused the same way.
    auto* fake = reinterpret_cast<Sem*>(foreignBytes);
    // foreignBytes is plain memory that the factory did not create. The report argument is a good
    // one here, so the refusal can only come from the first argument.
    EXPECT_EQ(slots->GetRowCount(fake, report, &out), 0);
    EXPECT_EQ(out, 77);
}

TEST_F(SemanticTest, FailedAllocationGivesNoObject) {
    // The allocation failure is armed just around the factory call and set back to 0 before the
    // expectation, so the checks and the teardown work with ordinary allocation.
    shAllocFailAfter(1);
    Sem* none = CreateSemanticFunctions();
    shAllocFailAfter(0);
    EXPECT_EQ(none, nullptr);
}

// ---- no report: each slot's frame result ----

struct NoReportCase {
    const char* slot;
    // Runs one slot with the given interface object, report and out. Cases whose slot has no
    // integer out ignore the third argument, and their stored value is then 77.
    std::function<int32_t(Sem*, LXInstance*, int32_t*)> call;
    int32_t result;
    int32_t stored;  // the out's value afterwards (77: untouched)
};

// Each slot is called with a null report and with a pointer that is no report. Two things are
// checked per case: the slot's return value and what it left in out. For most slots that is 0 and
// -13; the table spells out the exceptions.
TEST_F(SemanticTest, SlotsWithoutAReport) {
    // These locals are shared by the capturing lambdas as places for results. They outlive the
    // table, so the references held in the cases stay valid through both passes of the loop.
    char16_t text[16] = u"x";
    char16_t* outText = nullptr;
    void* bytes = nullptr;
    int16_t order = 0;
    double number = 0;
    const NoReportCase cases[] = {
        {"AcceptText", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->AcceptText(s, r, o); }, 0, -13},
        {"GetRowCount", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetRowCount(s, r, o); }, 0, -13},
        {"GetItemNumber", [&](Sem* s, LXInstance* r, int32_t* o) {
             return s->slots->GetItemNumber(s, r, 1, 1, &number, 0, 0, o); }, 0, -13},
        {"SetItemNull", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->SetItemNull(s, r, 1, 1, o); }, 0, -13},
        {"Retrieve", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Retrieve(s, r, 0, nullptr, o); }, 0, -13},
        {"PrintSimple", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->PrintSimple(s, r, 0, o); }, 0, -13},
        {"Update", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Update(s, r, 1, 1, o); }, 0, -13},
        {"GetObjectInfo", [&](Sem* s, LXInstance* r, int32_t* o) {
             return s->slots->GetObjectInfo(s, r, u"total", text, 16, o); }, 0, -13},
        {"GetTabOrder", [&](Sem* s, LXInstance* r, int32_t* o) {
             return s->slots->GetTabOrder(s, r, u"id_col", &order, o); }, 0, -13},
        {"ResetInk", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->ResetInk(s, r, u"ink", 0, o); }, 0, -13},
        {"Expand", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Expand(s, r, 1, 1, o); }, 0, -13},
        {"ShareData", [&](Sem* s, LXInstance* r, int32_t* o) { return s->slots->ShareData(s, r, report, o); }, 0, -13},
        // The exceptions: nothing stored.
        {"Describe", [&](Sem* s, LXInstance* r, int32_t*) { return s->slots->Describe(s, r, u"x", &outText); }, 0, 77},
        {"Modify", [&](Sem* s, LXInstance* r, int32_t*) { return s->slots->Modify(s, r, u"x", &outText); }, 0, 77},
        {"GetSQLPreview", [&](Sem* s, LXInstance* r, int32_t*) { return s->slots->GetSQLPreview(s, r, &outText); },
         0, 77},
        {"GetColumnName", [&](Sem* s, LXInstance* r, int32_t*) { return s->slots->GetColumnName(s, r, &outText); },
         0, 77},
        {"GetMessageText", [&](Sem* s, LXInstance* r, int32_t*) { return s->slots->GetMessageText(s, r, &outText); },
         0, 77},
        {"Filter", [](Sem* s, LXInstance* r, int32_t*) { return s->slots->Filter(s, r); }, 0, 77},
        {"GetUpdateStatus", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetUpdateStatus(s, r, o, o); },
         0, 77},
        {"GetColumnTypedExprText", [&](Sem* s, LXInstance* r, int32_t*) {
             return s->slots->GetColumnTypedExprText(s, r, 1, text, 16); }, 0, 77},
        // -13 into the length argument.
        {"GetChanges", [&](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetChanges(s, r, &bytes, 0, o); },
         0, -13},
        {"GetFullState", [&](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetFullState(s, r, &bytes, o); },
         0, -13},
        // Reserved slots answer 1 in every case.
        {"Reserved11", [](Sem* s, LXInstance* r, int32_t*) { return s->slots->Reserved11(s, r, 0, 0, 0); }, 1, 77},
    };
    // Both kinds of missing report have to give the same answers: a null pointer and a non-null
    // pointer that is no live instance.
    for (LXInstance* missing : {static_cast<LXInstance*>(nullptr), Foreign()}) {
        for (const NoReportCase& c : cases) {
            int32_t out = 77;
            // The text pointer is aimed at out before each call just to give it a known non-null
            // value. A slot that stored null or a text in it would fail the last check of the
            // loop. Nothing reads text through this pointer.
            outText = reinterpret_cast<char16_t*>(&out);
            EXPECT_EQ(c.call(sem, missing, &out), c.result) << c.slot;
            EXPECT_EQ(out, c.stored) << c.slot;
            EXPECT_EQ(outText, reinterpret_cast<char16_t*>(&out)) << c.slot;
        }
    }
    // A destroyed report counts as none.
    LXInstance* gone = report;
    // gone keeps the old address while report is cleared, so the fixture no longer holds an
    // instance that has been destroyed. The slot then has to recognise the stale address and store
    // -13, just as for null.
    lxDestroyInstance(report);
    report = nullptr;
    int32_t out = 77;
    EXPECT_EQ(S().GetRowCount(sem, gone, &out), 0);
    EXPECT_EQ(out, -13);
}

// The slots ending in ByHandle take a window and find the report behind it. A window without a
// report, and a handle that is no window at all, give the result of the plain slot with a missing
// report: 0 returned and -13 stored.
TEST_F(SemanticTest, HandleSlotsOfANonReportWindowActAsTheirReportSlotWithoutAReport) {
    int32_t out = 77;
    EXPECT_EQ(S().GetColumnByHandle(sem, plain, &out), 0);
    EXPECT_EQ(out, -13);
    out = 77;
    EXPECT_EQ(S().ResetByHandle(sem, reinterpret_cast<HWND>(foreignBytes), &out), 0);
    EXPECT_EQ(out, -13);
    char16_t* text = nullptr;
    // Describe stores nothing without a report, and the handle form follows it: text keeps the
    // null it started with.
    EXPECT_EQ(S().DescribeByHandle(sem, plain, u"id_col.x", &text), 0);
    EXPECT_EQ(text, nullptr);
    // Slot 17 resolves the window itself and stores -13.
    out = 77;
    EXPECT_EQ(S().GetNextModifiedByHandle(sem, plain, 0, 0, &out), 0);
    EXPECT_EQ(out, -13);
    // With the report's window they reach the report.
    EXPECT_EQ(S().DescribeByHandle(sem, window, u"id_col.x", &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text16::ToUtf8(text), "0");
    // The text came from this report's pool, so it is given back with the same report.
    lvFreeString(report, text);
}

// ---- rich-text reports: each redirected slot and its message ----

struct RedirectCase {
    const char* slot;
    std::function<int32_t(Sem*, LXInstance*, int32_t*)> call;
    // The expected message in the order message number, wParam, lParam. The order of a slot's own
    // arguments can differ: SelectRow with row 2 and flag 1 sends 1 as wParam and the row 2 as
    // lParam.
    SentMessage message;
    int32_t withoutWindow;  // out afterwards when the report has no window (77: untouched)
};

// For a rich-text report these slots do not work on the rows themselves but send one message to
// the report's window and store its reply. Each case runs twice, with a window and without one. In
// both runs the slot returns 1, so only out tells the caller whether there was a reply.
TEST_F(SemanticTest, RichTextSlotsSendTheirMessage) {
    // Static storage lets the lambdas without captures use the array. The expected lParam is this
    // very address, so the slot has to pass the caller's pointer on rather than a copy of the
    // text.
    static const char16_t kText[] = u"id > 1";
    // Some arguments change on the way. GetBorderStyle is given 0x10003 and sends 3, the low 16
    // bits. PrintWithProxy adds 16 to its flag, so 1 becomes 17 and 0 becomes 16. The 9 given to
    // DeleteRow and InsertRow does not appear in the message.
    const RedirectCase cases[] = {
        {"AcceptText", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->AcceptText(s, r, o); },
         {LXM_ACCEPTTEXT, 0, 0}, 77},
        {"GetDeletedCount", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetDeletedCount(s, r, o); },
         {LXM_DELETEDCOUNT, 0, 0}, 77},
        {"GetFilteredCount", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetFilteredCount(s, r, o); },
         {LXM_FILTEREDCOUNT, 0, 0}, 77},
        {"GetModifiedCount", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetModifiedCount(s, r, o); },
         {LXM_MODIFIEDCOUNT, 0, 0}, 77},
        {"GetRowCount", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetRowCount(s, r, o); },
         {LXM_ROWCOUNT, 0, 0}, 77},
        {"GetRow", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetRow(s, r, o); }, {LXM_GETROW, 0, 0}, 77},
        {"GetSelectedRow", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetSelectedRow(s, r, 3, o); },
         {LXM_GETSELECTEDROW, 0, 3}, 77},
        {"IsSelected", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->IsSelected(s, r, 4, o); },
         {LXM_ISROWSELECTED, 0, 4}, 77},
        {"SelectRow", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->SelectRow(s, r, 2, 1, o); },
         {1333, 1, 2}, 77},
        {"GetClickedColumn", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetClickedColumn(s, r, o); },
         {LXM_GETCLICKEDCOLUMN, 0, 0}, 77},
        {"GetClickedRow", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetClickedRow(s, r, o); },
         {LXM_GETCLICKEDROW, 0, 0}, 77},
        {"DeleteRow", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->DeleteRow(s, r, 2, 9, o); },
         {LXM_DELETEROW, 0, 2}, 77},
        {"InsertRow", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->InsertRow(s, r, 5, 9, o); },
         {LXM_INSERTROW, 0, 5}, 77},
        {"Reset", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Reset(s, r, o); }, {LXM_RESET, 0, 0}, 77},
        {"ReselectRow", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->ReselectRow(s, r, 6, o); },
         {LXM_RESELECTROW, 0, 6}, 77},
        {"GetColumn", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetColumn(s, r, o); },
         {LXM_GETCURRENTITEM, 0, 0}, 77},
        {"GetBorderStyle", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->GetBorderStyle(s, r, 0x10003, o); },
         {LXM_GETBORDERSTYLE, 3, 0}, 77},
        {"SetBorderStyle", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->SetBorderStyle(s, r, 2, 5, o); },
         {LXM_SETBORDERSTYLE, 2, 5}, 77},
        {"SetTabOrder", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->SetTabOrder(s, r, 2, 20, o); },
         {LXM_SETTABORDER, 2, 20}, 77},
        {"SetFilter", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->SetFilter(s, r, kText, o); },
         {LXM_SETFILTER, 0, reinterpret_cast<LPARAM>(kText)}, 77},
        {"SetSort", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->SetSort(s, r, kText, o); },
         {LXM_SETSORT, 0, reinterpret_cast<LPARAM>(kText)}, 77},
        {"Sort", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Sort(s, r, o); }, {LXM_SORT, 0, 0}, 77},
        {"SetSQLSelect", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->SetSQLSelect(s, r, kText, o); },
         {LXM_SETSQLSELECT, 0, reinterpret_cast<LPARAM>(kText)}, 77},
        {"ImportFile", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->ImportFile(s, r, 1, 2, o); },
         {LXM_IMPORTFILE, 1, 2}, 77},
        {"Update", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Update(s, r, 1, 0, o); },
         {LXM_UPDATE, 1, 0}, 77},
        {"CancelPrint", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->CancelPrint(s, r, o); },
         {LXM_CANCELPRINT, 0, 0}, 77},
        {"Scroll", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Scroll(s, r, 1318, 7, o); },
         {1318, 0, 7}, 77},
        // Print, PrintWithProxy and Retrieve store -1 without a window.
        {"Print", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Print(s, r, 3, o); }, {LXM_PRINT, 3, 0}, -1},
        {"PrintWithProxy", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->PrintWithProxy(s, r, 1, o); },
         {LXM_PRINT, 17, 0}, -1},
        {"PrintWithProxy off", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->PrintWithProxy(s, r, 0, o); },
         {LXM_PRINT, 16, 0}, -1},
        {"Retrieve", [](Sem* s, LXInstance* r, int32_t* o) { return s->slots->Retrieve(s, r, 1, nullptr, o); },
         {LXM_RETRIEVE, 1, 0}, -1},
    };
    // Changing the style on the live report is enough: the slots look at it when they are called,
    // so the same instance can be switched to rich text and back within the test.
    report->presentationStyle = lxStyleRichText;
    for (const RedirectCase& c : cases) {
        SentMessages().clear();
        // Set again for each case, because the second half of the previous pass took the window
        // away.
        report->window = window;
        int32_t out = 77;
        EXPECT_EQ(c.call(sem, report, &out), 1) << c.slot;
        ASSERT_EQ(SentMessages().size(), 1u) << c.slot;
        EXPECT_EQ(SentMessages()[0], c.message) << c.slot;
        // 42 is the reply of the fixture's window, handed on unchanged as the slot's result.
        EXPECT_EQ(out, 42) << c.slot;
        // Without a window: nothing sent, the slot still answers 1.
        SentMessages().clear();
        report->window = nullptr;
        out = 77;
        // Without a window most slots leave out at 77. The print slots and Retrieve store -1
        // instead, so a caller of those can see that nothing was done.
        EXPECT_EQ(c.call(sem, report, &out), 1) << c.slot;
        EXPECT_TRUE(SentMessages().empty()) << c.slot;
        EXPECT_EQ(out, c.withoutWindow) << c.slot;
    }
    // The rows were not touched by any of them.
    report->presentationStyle = lxStyleTabular;
    // Back in tabular style the same slot counts the rows itself. Four rows are still there
    // although Reset, DeleteRow and InsertRow were among the calls, since those went out only as
    // messages.
    int32_t out = 0;
    EXPECT_EQ(S().GetRowCount(sem, report, &out), 1);
    EXPECT_EQ(out, 4);
    // PrintSimple is never redirected.
    report->presentationStyle = lxStyleRichText;
    // The window is put back first. With no window the empty message list would prove nothing
    // about PrintSimple.
    report->window = window;
    SentMessages().clear();
    EXPECT_EQ(S().PrintSimple(sem, report, 0, &out), 1);
    EXPECT_TRUE(SentMessages().empty());
}

// SaveAs packs its arguments into a record and sends the record's address as lParam. The test puts
// a window of its own on the report, because it has to read the record during the message and
// choose the reply.
TEST_F(SemanticTest, RichTextSaveAsSendsItsRecord) {
    report->presentationStyle = lxStyleRichText;
    report->window = window;
    // The window reads the record while the message is sent; keep a copy.
    struct Record {
        // The members repeat the layout the slot sends: the file name stored inside the record as
        // 256 UTF-16 units, then the two 32-bit numbers. A different order or size here would make
        // the copy read the wrong bytes.
        char16_t fileName[256];
        int32_t type;
        int32_t option;
    };
    // Static because the window procedure is a lambda without captures, the only kind that
    // converts to a plain function pointer. It can reach the copy only through static storage.
    static Record seen;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == LXM_SAVEAS) {
            seen = *reinterpret_cast<const Record*>(l);
            // Any value other than the fixture window's 42 would do. Finding 5 in out shows that
            // the reply came from this window.
            return 5;
        }
        // The other messages need the default handling, those sent during creation included: a
        // window procedure that answers 0 to WM_NCCREATE makes CreateWindowExW fail.
        return DefWindowProcW(h, m, w, l);
    };
    wc.cbWndExtra = 8;
    wc.lpszClassName = u"lv_saveas_holder";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, u"lv_saveas_holder", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    report->window = w;
    int32_t out = 0;
    EXPECT_EQ(S().SaveAs(sem, report, 8, u"out.csv", 1, &out), 1);
    EXPECT_EQ(out, 5);
    EXPECT_EQ(text16::ToUtf8(seen.fileName), "out.csv");
    EXPECT_EQ(seen.type, 8);
    EXPECT_EQ(seen.option, 1);
    // The report lets go of the handle before the window is destroyed, so it does not keep a
    // window that no longer exists.
    report->window = nullptr;
    DestroyWindow(w);
}

// ---- slots over a retrieved report ----

TEST_F(SemanticTest, ItemsReadAndWriteThroughTheSlots) {
    // The slots give two answers. The return value 1 says that the report was found and the slot
    // ran; out then holds the result of the operation, with 0 for success and a negative number
    // for a refusal. Both are checked because a failed read still returns 1.
    int32_t out = 77;
    double number = 0;
    EXPECT_EQ(S().GetItemNumber(sem, report, 1, 3, &number, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(number, 12.5);
    // Four units hold three characters and the terminating zero. A longer name is therefore cut,
    // while the two letters of row 4 fit whole.
    char16_t text[4];
    EXPECT_EQ(S().GetItemString(sem, report, 1, 2, text, 4, 0, 0, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "Ann");  // cut to the capacity
    // The report has four rows, so row 9 has no item to read: the slot returns 1 and stores -1.
    EXPECT_EQ(S().GetItemString(sem, report, 9, 2, text, 4, 0, 0, &out), 1);
    EXPECT_EQ(out, -1);
    double value = 99;
    EXPECT_EQ(S().SetItemPrimary(sem, report, 2, 1, 3, &value, &out), 1);
    EXPECT_EQ(out, 0);
    // The write just before went to row 1, column 3. Its status has moved to 1, so a write through
    // the slot marks the item as changed.
    EXPECT_EQ(S().GetItemStatus(sem, report, 1, 3, 0, &out), 1);
    EXPECT_EQ(out, 1);  // modified
    EXPECT_EQ(S().SetItemFromString(sem, report, 3, 2, u"Dee", 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().GetItemString(sem, report, 3, 2, text, 4, 0, 0, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "Dee");
    // The decimal value travels as text, so it does not pass through a double on its way in.
    EXPECT_EQ(S().SetItemDecimal(sem, report, 1, 5, u"2.25", 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().GetItemFormattedString(sem, report, 4, 2, text, 4, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(text16::ToUtf8(text), "Bo");
    // Row 5 is the first row past the end. The formatted read refuses it with -1, like the plain
    // read above.
    EXPECT_EQ(S().GetItemFormattedString(sem, report, 5, 2, text, 4, 0, 0, &out), 1);
    EXPECT_EQ(out, -1);
    // Null: by the column's type; computed fields are refused.
    EXPECT_EQ(S().SetItemNull(sem, report, 1, 2, &out), 1);
    EXPECT_EQ(out, 0);
    int32_t isNull = 0;
    // Two outs: isNull receives the answer to the question, out the result of the call. The last
    // argument but one is therefore the one to test.
    EXPECT_EQ(S().IsItemNull(sem, report, 1, 2, 0, 0, &isNull, &out), 1);
    EXPECT_EQ(isNull, 1);
    EXPECT_EQ(S().SetItemNull(sem, report, 1, 1001, &out), 1);
    EXPECT_EQ(out, -2);
}

TEST_F(SemanticTest, RowsCountsSortFilterAndDelete) {
    int32_t out = 0;
    // The filter is set first and applied by the separate Filter call. Of the ids 1 to 4 the
    // expression id > 1 keeps three rows and moves one to the filtered rows, which the two counts
    // confirm.
    EXPECT_EQ(S().SetFilter(sem, report, u"id > 1", &out), 1);
    EXPECT_EQ(S().Filter(sem, report), 1);
    EXPECT_EQ(S().GetRowCount(sem, report, &out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(S().GetFilteredCount(sem, report, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(S().SetSort(sem, report, u"id D", &out), 1);
    EXPECT_EQ(S().Sort(sem, report, &out), 1);
    // The descending sort orders only the rows that passed the filter: 4, 3, 2. The row with id 1
    // stays among the filtered rows and does not come back.
    EXPECT_EQ(ColumnOneIds(report, 0), (std::vector<int32_t>{4, 3, 2}));
    // Rows are numbered from 1 in the present order, so row 1 is the one with id 4 after the sort,
    // and 3 and 2 remain.
    EXPECT_EQ(S().DeleteRowSimple(sem, report, 1, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(ColumnOneIds(report, 0), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(S().GetDeletedCount(sem, report, &out), 1);
    EXPECT_EQ(out, DeletedRowCount(report->tableData));
    // Reset empties the report's rows, so the count read afterwards is 0.
    EXPECT_EQ(S().Reset(sem, report, &out), 1);
    EXPECT_EQ(S().GetRowCount(sem, report, &out), 1);
    EXPECT_EQ(out, 0);
}

TEST_F(SemanticTest, DescribeModifyAndTheirTexts) {
    char16_t* text = nullptr;
    // One request can ask for several properties. The answers come back in the order asked, one to
    // a line, so the second line here is the tab order 30 of id_col.
    EXPECT_EQ(S().Describe(sem, report, u"total.expression id_col.tabsequence", &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text16::ToUtf8(text), "sum(amount for all)\n30");
    lvFreeString(report, text);
    // Modify hands out a text only when something went wrong. Null is the sign of success, and the
    // change is confirmed by describing the same property again.
    EXPECT_EQ(S().Modify(sem, report, u"lorvantine.color=255", &text), 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(S().Describe(sem, report, u"lorvantine.color", &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text16::ToUtf8(text), "255");
    lvFreeString(report, text);
    EXPECT_EQ(S().Modify(sem, report, u"lorvantine.color=(", &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text16::ToUtf8(text).find("incorrect syntax"), std::string::npos);
    lvFreeString(report, text);
    lvFreeString(report, reinterpret_cast<char16_t*>(foreignBytes + 64));  // ignored
    // Pointers the report never handed out are looked up, never read: the
    // host's own heap, an address nothing maps, a text freed already.
    size_t blocks = shPoolGetStats(report->pool).blocks;
    auto* heap = static_cast<char16_t*>(std::malloc(32));
    // The pointer lies inside a block that malloc gave out, not at its start. Ignoring it leaves
    // the block whole, so the free that follows still works.
    lvFreeString(report, heap + 4);
    std::free(heap);
    lvFreeString(report, reinterpret_cast<char16_t*>(uintptr_t(0x1000)));
    // text still holds the address freed a few lines above. A second free of it has to change
    // nothing, which the block count at the end confirms.
    lvFreeString(report, text);
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
}

// Every block a slot hands out goes back through lvFreeString: the pool
// holds no more blocks than before the call.
TEST_F(SemanticTest, EveryHandedOutBlockGoesBackThroughFreeString) {
    // A report without changes gives GetChanges nothing to hand out, and the test would then stop
    // at the check for a null block.
    ASSERT_EQ(SetItemFromText(report, bufferPrimary, 1, 2, u"changed"), 0);  // something for GetChanges
    // Each call returns the raw block so that texts and binary blocks can share one loop.
    // lvFreeString takes both kinds; the cast to a text pointer only fits its signature.
    const struct {
        const char* slot;
        std::function<void*()> call;
    } cases[] = {
        {"Describe", [&] { char16_t* t = nullptr; S().Describe(sem, report, u"id_col.x", &t); return t; }},
        {"Modify", [&] { char16_t* t = nullptr; S().Modify(sem, report, u"lorvantine.color=(", &t); return t; }},
        {"GetMessageText", [&] { char16_t* t = nullptr; S().GetMessageText(sem, report, &t); return t; }},
        {"GetSQLSelect", [&] { char16_t* t = nullptr; int32_t o = 0; S().GetSQLSelect(sem, report, &t, &o); return t; }},
        {"GetChanges", [&] { void* b = nullptr; int32_t n = 0; S().GetChanges(sem, report, &b, 0, &n); return b; }},
        {"GetFullState", [&] { void* b = nullptr; int32_t n = 0; S().GetFullState(sem, report, &b, &n); return b; }},
    };
    for (const auto& c : cases) {
        // The first call is not counted, because a slot may set up lasting state in the pool on
        // first use. From the second call on, the number of blocks has to return exactly to where
        // it was.
        lvFreeString(report, static_cast<char16_t*>(c.call()));  // what a first call sets up stays
        size_t blocks = shPoolGetStats(report->pool).blocks;
        void* block = c.call();
        ASSERT_NE(block, nullptr) << c.slot;
        lvFreeString(report, static_cast<char16_t*>(block));
        EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks) << c.slot;
    }
}

TEST_F(SemanticTest, ObjectInfoTabOrderAndInk) {
    char16_t text[32];
    int32_t out = 77;
    // Names are matched without regard to case, and the answer gives the name as the report spells
    // it. The fields are separated by tabs: a kind number, the name and, for a column object, the
    // column number, as in 1, name_col, 2.
    EXPECT_EQ(S().GetObjectInfo(sem, report, u"TOTAL", text, 32, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "2\ttotal");
    EXPECT_EQ(out, 77);  // nothing stored on success
    EXPECT_EQ(S().GetObjectInfo(sem, report, u"name_col", text, 32, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "1\tname_col\t2");
    EXPECT_EQ(S().GetObjectInfo(sem, report, u"nosuch", text, 32, &out), 1);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(S().GetColumnObjectInfo(sem, report, 1, text, 32, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "1\tid_col\t1");
    // Two refusals are told apart by column number: column 9 does not exist and gives -2, whereas
    // column 3 exists but no object shows it and gives -5.
    EXPECT_EQ(S().GetColumnObjectInfo(sem, report, 9, text, 32, &out), 1);
    EXPECT_EQ(out, -2);
    EXPECT_EQ(S().GetColumnObjectInfo(sem, report, 3, text, 32, &out), 1);
    EXPECT_EQ(out, -5);  // no object shows column 3
    int16_t order = -1;
    out = 77;
    EXPECT_EQ(S().GetTabOrder(sem, report, u"id_col", &order, &out), 1);
    EXPECT_EQ(order, 30);
    EXPECT_EQ(out, 0);
    // A column without a tab stop reports 0.
    auto* nameColumn = static_cast<ColumnDefinition*>(report->tableData->columns[2].object);
    ASSERT_NE(nameColumn, nullptr);
    // 32766 is the stored value for a column that is not in the tab order. The slot turns it into
    // 0, so callers do not see the stored number.
    nameColumn->tabSequence = 32766;
    order = -1;
    EXPECT_EQ(S().GetTabOrder(sem, report, u"name_col", &order, &out), 1);
    EXPECT_EQ(order, 0);
    // The name exists but belongs to a computed object, not a column, so there is no tab order to
    // report and the result is -5.
    EXPECT_EQ(S().GetTabOrder(sem, report, u"total", &order, &out), 1);
    EXPECT_EQ(out, -5);
    // Ink: a row past the rows gives -5 and 0; otherwise no object is an ink picture.
    EXPECT_EQ(S().ResetInk(sem, report, u"id_col", 9, &out), 0);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(S().ResetInk(sem, report, u"id_col", 0, &out), 1);
    EXPECT_EQ(out, -5);
}

// An ink picture with stored ink: the stored bytes are handed out, saved
// to a file and cleared; no ink renderer exists, so no picture is saved.
TEST_F(SemanticTest, InkSlotsOfARealInkPicture) {
    // A small report of its own, because the fixture's report has no ink picture. Column 1 is the
    // key and column 2 the blob; the rows are inserted by hand below, so no database is read.
    const char16_t* source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=40)\n"
        u"table(column=(type=long key=yes update=yes name=id dbname=\"pics.id\")\n"
        u" column=(type=blob name=pic dbname=\"pics.pic\")\n"
        u" retrieve=\"SELECT id FROM pics\" update=\"pics\")\n"
        u"inkpic(band=detail name=ink id=2 x=\"0\" y=\"0\" height=\"30\" width=\"60\" table=\"pics\" "
        u"keyclause=\"id = :#1\" backimage=\"id\")\n";
    char16_t error[256] = {};
    LXInstance* ink = lxCompile(source, error, nullptr, 0);
    ASSERT_NE(ink, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(ink), 0);
    // Inserting at 0 appends and answers the new row's number, 1 and then 2. Row 1 will carry ink
    // and row 2 stays without, so both cases are at hand.
    ASSERT_EQ(InsertRowWorker(ink, 0, bufferPrimary), 1);
    ASSERT_EQ(InsertRowWorker(ink, 0, bufferPrimary), 2);
    // The bytes start with a zero and include values above 0x7f. Code that treated the ink as text
    // would cut or change them, and the comparisons below would show it.
    const uint8_t stored[] = {0x00, 0xff, 0x10, 0x7f};
    // The row is counted from 0 here and the column from 1: this fills row 1, column 2, which the
    // slots below address as row 1.
    ASSERT_TRUE(SetRowBlob(ink, 0, 2, stored, sizeof stored, false));
    int32_t out = 77;
    void* data = nullptr;
    EXPECT_EQ(S().GetInkData(sem, ink, u"ink", 1, &data, &out), 1);
    EXPECT_EQ(out, 1);
    ASSERT_NE(data, nullptr);
    uint32_t count = 0;
    // The block begins with a 32-bit byte count and the ink follows at offset 4. The caller needs
    // that count, since the bytes may contain zeros. It is copied out with memcpy, which needs no
    // aligned address.
    std::memcpy(&count, data, 4);
    ASSERT_EQ(count, sizeof stored);
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(data) + 4, stored, sizeof stored), 0);
    lvFreeString(ink, static_cast<char16_t*>(data));
    // A row without stored ink, and the slots that need an ink control.
    EXPECT_EQ(S().GetInkData(sem, ink, u"ink", 2, &data, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(data, nullptr);
    // Saved: the stored bytes as they are (format 0) or as base64 text
    // (format 1); the GIF of the strokes (format 2) needs ink whose strokes
    // can be read, which these bytes are not, and a row without ink or a
    // file that cannot be made saves nothing.
    const std::string dir = ::testing::TempDir();
    // The expected content is a std::string built with an explicit length, because the raw ink
    // begins with a zero byte. An empty string goes with the failing cases, where no file can be
    // opened.
    struct Save {
        int32_t row, format;
        const char* file;
        int32_t result;
        std::string bytes;
    } saves[] = {
        {1, 0, "ink.isf", 1, std::string("\x00\xff\x10\x7f", 4)},
        {1, 1, "ink.b64", 1, "AP8Qfw=="},
        {1, 2, "ink.gif", -1, ""},
        {2, 0, "none.isf", -1, ""},
        {1, 0, "no/such/dir/ink.isf", -1, ""},
    };
    for (const Save& save : saves) {
        SCOPED_TRACE(save.file);
        const std::string path = dir + "/" + save.file;
        // A file left by an earlier run is removed first. Otherwise the check whether the file
        // opens could succeed for a save that wrote nothing.
        std::remove(path.c_str());
        // The slot returns 1 for successful and failed saves alike; whether a file was written
        // shows in out, as 1 or -1.
        EXPECT_EQ(S().SaveInk(sem, ink, u"ink", save.row, text16::FromUtf8(path).c_str(), save.format, 0, &out), 1);
        EXPECT_EQ(out, save.result);
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(file.good(), save.result == 1);
        std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, save.bytes);
        file.close();
        std::remove(path.c_str());
    }
    // Reset: a row without an item is left alone (-1); every row's reset
    // empties row 1's ink and marks the row modified.
    EXPECT_EQ(S().ResetInk(sem, ink, u"ink", 2, &out), 1);
    EXPECT_EQ(out, -1);
    // Row 0 stands for every row. The result is 1 although row 2 has nothing to clear, because row
    // 1 had ink.
    EXPECT_EQ(S().ResetInk(sem, ink, u"ink", 0, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(S().GetInkData(sem, ink, u"ink", 1, &data, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(GetItemStatus(ink, bufferPrimary, 1, 2), 1);  // modified
    EXPECT_EQ(S().SaveInk(sem, ink, u"ink", 1, u"x.isf", 0, 0, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(S().SaveInkPicture(sem, ink, u"ink", 1, u"x.gif", 0, 0, &out), 1);
    EXPECT_EQ(out, -1);
    // Rows below the slot's lowest and names that are no ink picture: -5.
    EXPECT_EQ(S().GetInkData(sem, ink, u"ink", 0, &data, &out), 1);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(S().ResetInk(sem, ink, u"ink", -2, &out), 1);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(S().SaveInk(sem, ink, u"nosuch", 1, u"x.isf", 0, 0, &out), 1);
    EXPECT_EQ(out, -5);
    // A row past the end differs from the other refusals: the return value is 0 as well, while out
    // has the same -5.
    EXPECT_EQ(S().SaveInk(sem, ink, u"ink", 3, u"x.isf", 0, 0, &out), 0);  // past the rows
    EXPECT_EQ(out, -5);
    // The test compiled this report itself, so it destroys it itself.
    lxDestroyInstance(ink);
}

TEST_F(SemanticTest, TabOrderAndBandMovesReachTheReport) {
    int32_t out = 77;
    // SetTabOrder takes a column number and answers with the order it replaced, so the caller can
    // put it back later. The 30 here is the order the fixture's source gave to id_col.
    EXPECT_EQ(S().SetTabOrder(sem, report, 1, 12, &out), 1);
    EXPECT_EQ(out, 30);  // the previous order
    int16_t order = -1;
    EXPECT_EQ(S().GetTabOrder(sem, report, u"id_col", &order, &out), 1);
    EXPECT_EQ(order, 12);
    EXPECT_EQ(S().SetTabOrder(sem, report, 9, 12, &out), 1);
    EXPECT_EQ(out, -2);
    // The object is again found regardless of case. A result of 0 only says that the move was
    // accepted, so the band is read back through Describe.
    EXPECT_EQ(S().MoveObjectToBand(sem, report, u"TOTAL", u"footer", 1, &out), 1);
    EXPECT_EQ(out, 0);
    char16_t* answer = nullptr;
    EXPECT_EQ(S().Describe(sem, report, u"total.band", &answer), 1);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(text16::ToUtf8(answer), "footer");
    EXPECT_EQ(S().MoveObjectToBand(sem, report, u"nosuch", u"footer", 1, &out), 1);
    EXPECT_EQ(out, -5);
    out = 77;
    EXPECT_EQ(S().MoveObjectToBand(sem, nullptr, u"total", u"footer", 1, &out), 0);
    EXPECT_EQ(out, -13);
}

TEST_F(SemanticTest, TransParamsScrollAndConnections) {
    int32_t out = 77;
    // The eight texts do not keep their argument order when stored. The getters form an array
    // counted from 0, so element 4 reads connection text 5. The first seven are stored even when
    // the eighth is null; only the result is withheld.
    EXPECT_EQ(S().SetTransParams(sem, report, u"a", u"b", u"c", u"d", u"e", u"f", u"g", nullptr, &out), 1);
    EXPECT_EQ(out, 77);  // no eighth text: nothing stored
    char16_t text[8];
    // Argument 1 went to connection text 5, argument 2 to text 1.
    EXPECT_EQ(S().GetTransParam[4](sem, report, text, 8, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "a");
    EXPECT_EQ(S().GetTransParam[0](sem, report, text, 8, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "b");
    EXPECT_EQ(S().GetTransParam[7](sem, report, text, 8, &out), 1);
    EXPECT_EQ(text16::ToUtf8(text), "");
    out = 77;
    // With the eighth text given the slot stores its result, 1.
    EXPECT_EQ(S().SetTransParams(sem, report, u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", &out), 1);
    EXPECT_EQ(out, 1);
    // Scroll: 1320 is no scroll code and stores nothing.
    out = 77;
    // The scroll code is also the message number used for rich-text reports. A number that is no
    // scroll code is passed over in silence: the slot returns 1 and out keeps its 77, so a caller
    // cannot rely on out being set.
    EXPECT_EQ(S().Scroll(sem, report, 1320, 0, &out), 1);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(S().Scroll(sem, report, 1316, 0, &out), 1);
    EXPECT_EQ(out, 0);
    // A connection the library did not hand out is refused.
    EXPECT_EQ(S().SetTransObject(sem, report, reinterpret_cast<lvConnection*>(foreignBytes), &out), 0);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(S().SetTransObject(sem, report, nullptr, &out), 1);
    EXPECT_EQ(out, 1);
    // A retrieve argument list the library did not build is refused.
    EXPECT_EQ(S().Retrieve(sem, report, 0, foreignBytes, &out), 1);
    EXPECT_EQ(out, -5);
}

TEST_F(SemanticTest, SelectTextAndDetailHeightSlots) {
    int32_t out = 77;
    char16_t* text = nullptr;
    const std::u16string select = u"SELECT id, name, amount, day, price FROM t ORDER BY id";
    ASSERT_EQ(S().GetSQLSelect(sem, report, &text, &out), 1);
    EXPECT_EQ(out, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), select);
    // The text is a block of the report's pool, so it can also be given back to that pool
    // directly.
    shPoolFree(report->pool, text);
    // A select that does not fit the columns is refused after its report.
    EXPECT_EQ(S().SetSQLSelect(sem, report, u"SELECT id FROM t", &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(std::u16string(table->selectText), select);
    const std::u16string other = u"SELECT id, name, amount, day, price FROM t WHERE id > 2";
    // The same five columns with a different condition fit the report, so the text is replaced and
    // 1 is stored.
    EXPECT_EQ(S().SetSQLSelect(sem, report, other.c_str(), &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(std::u16string(table->selectText), other);
    // Sets the height 30 for rows 2 to 3. Rows count from 1, so the range starting at 0 just below
    // is refused with -1.
    EXPECT_EQ(S().SetDetailHeight(sem, report, 2, 3, 30, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().SetDetailHeight(sem, report, 0, 3, 30, &out), 1);
    EXPECT_EQ(out, -1);
}

TEST_F(SemanticTest, ImportFileSlotImportsTheRequestOrThePickedFile) {
    std::string path = ::testing::TempDir() + "lv_import_slot.csv";
    std::ofstream(path, std::ios::binary) << "id,name\n9,imported\n";
    std::u16string file = text16::FromUtf8(path);
    int32_t rows = 0;
    ASSERT_EQ(S().GetRowCount(sem, report, &rows), 1);
    // The request names the file, so this import needs no dialog. Its address travels as an
    // integer, the same argument that is 0 when the user is to choose; it only has to live until
    // the call returns.
    lvImportRequest request{file.c_str(), 0x0004, 1, 0, 1, 0, 1};
    int32_t out = 0;
    EXPECT_EQ(S().ImportFile(sem, report, 0, reinterpret_cast<intptr_t>(&request), &out), 1);
    EXPECT_EQ(out, 1);
    // Without a request the user picks the file (never while the host says
    // no prompts); a cancelled dialog imports nothing.
    lvResetUi();
    lvScriptOpenFile(file);
    // The picked file is already queued, yet the result is 0 and no dialog event is recorded: with
    // prompts off the dialog is not opened. The queued answer remains for the call that follows.
    EXPECT_EQ(S().ImportFile(sem, report, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(lvUiEvents().empty());
    host.noUserPrompts = 0;
    // The ban on prompts is held in two places, the host's setting and a flag on the report. Both
    // are cleared before the dialog is expected to open.
    report->SetFlag3(lxFlag3NoUserPrompts, false);
    EXPECT_EQ(S().ImportFile(sem, report, 0, 0, &out), 1);
    EXPECT_EQ(out, 1);
    // The single queued answer was used up by the call before, so this dialog counts as cancelled
    // and imports nothing.
    EXPECT_EQ(S().ImportFile(sem, report, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    int32_t after = 0;
    ASSERT_EQ(S().GetRowCount(sem, report, &after), 1);
    // One row came from the request and one from the picked file. The header line, the refused
    // prompt and the cancelled dialog added none.
    EXPECT_EQ(after, rows + 2);
    lvResetUi();
    std::remove(path.c_str());
}

TEST_F(SemanticTest, UnbuiltOperationsSayNotAvailableAndTreeSlotsNeedATree) {
    int32_t out = 0;
    // On a report without a tree the slot still returns 1 and stores -16. That differs from -5,
    // which a report with a tree gives for a level or node it does not have.
    EXPECT_EQ(S().Expand(sem, report, 1, 1, &out), 1);
    EXPECT_EQ(out, -16);
    int32_t expanded = 9;
    EXPECT_EQ(S().IsExpanded(sem, report, 1, 1, &expanded, &out), 1);
    EXPECT_EQ(out, -16);
    // expanded started at 9, so the slot writes a definite 0 even when it cannot answer.
    EXPECT_EQ(expanded, 0);
    LXInstance* made = nullptr;
    void* library = nullptr;
    EXPECT_EQ(S().SetFullState(sem, nullptr, nullptr, 0, &library, &made, &out), 0);
    EXPECT_EQ(out, -1);
}

TEST_F(SemanticTest, FullStateTravelsToANewReportAndADamagedOneMakesNone) {
    void* bytes = nullptr;
    int32_t length = 0;
    ASSERT_EQ(S().GetFullState(sem, report, &bytes, &length), 1);
    ASSERT_GT(length, 0);
    ASSERT_NE(bytes, nullptr);
    LXInstance* made = nullptr;
    // Any non-null address does. It only makes visible that the slot clears this out.
    void* library = &length;
    int32_t out = 0;
    EXPECT_EQ(S().SetFullState(sem, report, bytes, length, &library, &made, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(library, nullptr);
    ASSERT_NE(made, nullptr);
    // The two counts start with different values, so they cannot compare equal unless the slots
    // stored something. The check for more than 0 rules out a match of two empty reports.
    int32_t rows = -1;
    int32_t madeRows = -2;
    EXPECT_EQ(S().GetRowCount(sem, report, &rows), 1);
    EXPECT_EQ(S().GetRowCount(sem, made, &madeRows), 1);
    EXPECT_GT(rows, 0);
    EXPECT_EQ(madeRows, rows);
    lxDestroyInstance(made);
    made = nullptr;
    // One byte in the middle and the first byte are changed while the length stays right, so the
    // refusal has to come from the content. The slot returns 1, stores -1 and sets the report
    // pointer to null.
    static_cast<uint8_t*>(bytes)[length / 2] ^= 0x5a;
    static_cast<uint8_t*>(bytes)[0] = 'X';
    EXPECT_EQ(S().SetFullState(sem, report, bytes, length, &library, &made, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(made, nullptr);
    shPoolFree(report->pool, bytes);
}

TEST_F(SemanticTest, FullStateWithWindowPlacesTheNewReport) {
    void* bytes = nullptr;
    int32_t length = 0;
    ASSERT_EQ(S().GetFullState(sem, report, &bytes, &length), 1);
    ASSERT_GT(length, 0);
    int32_t rows = GetRowCount(report->tableData, bufferPrimary);
    // The outs start non-null so that the later null checks show the slot wrote them.
    void* library = reinterpret_cast<void*>(1);
    LXInstance* made = nullptr;
    HWND made_window = reinterpret_cast<HWND>(1);
    int32_t out = 77;
    // Window-less: the style bits join the creation style, no window.
    report->creationStyle |= lxCreateWindowless;
    // The windowless option is switched off for this one call and the old value put back
    // afterwards, so the result depends on the report's own creation style and other tests keep
    // their setting.
    int32_t windowed = SwapWindowlessOption(0);
    EXPECT_EQ(S().SetFullStateWithWindow(sem, report, nullptr, bytes, length, 0x2000, nullptr, 0, 0, &library, &made,
                                         &made_window, &out), 1);
    SwapWindowlessOption(windowed);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(made_window, nullptr);
    ASSERT_NE(made, nullptr);
    // The new report takes over the existing report's creation style with the given bits added.
    EXPECT_EQ(made->creationStyle, report->creationStyle | 0x2000);
    EXPECT_EQ(GetRowCount(made->tableData, bufferPrimary), rows);
    lxDestroyInstance(made);
    // Otherwise a report window in place of the given one, holding the new report.
    report->creationStyle &= ~lxCreateWindowless;
    made = nullptr;
    // No report is given this time, only a window. The slot answers 2 rather than 1, so both
    // numbers mean that a report was made.
    EXPECT_EQ(S().SetFullStateWithWindow(sem, nullptr, plain, bytes, length, 0, nullptr, 0, 0, &library, &made,
                                         &made_window, &out), 1);
    EXPECT_EQ(out, 2);  // no existing report to compare with
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made_window, nullptr);
    // The link has to hold in both directions: from the window to the report and from the report
    // to its window.
    EXPECT_EQ(GetWindowInstance(made_window), made);
    EXPECT_EQ(made->window, made_window);
    EXPECT_EQ(GetRowCount(made->tableData, bufferPrimary), rows);
    DestroyWindow(made_window);
    // Destroying the window may already have destroyed the report it held. The check avoids
    // destroying the same instance twice.
    if (IsLiveInstance(made)) lxDestroyInstance(made);
    // Damaged bytes make nothing; missing outs answer 0.
    std::vector<uint8_t> damaged(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + length - 1);
    // A non-null start value shows that a failed call clears the pointer instead of leaving
    // something a caller might use.
    made = reinterpret_cast<LXInstance*>(1);
    EXPECT_EQ(S().SetFullStateWithWindow(sem, report, nullptr, damaged.data(), int32_t(damaged.size()), 0, nullptr, 0,
                                         0, &library, &made, &made_window, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(made_window, nullptr);
    // Without a place for the new report the slot returns 0, even though the bytes are good.
    // Missing bytes, tried next, also return 0 and store -1.
    EXPECT_EQ(S().SetFullStateWithWindow(sem, report, nullptr, bytes, length, 0, nullptr, 0, 0, &library, nullptr,
                                         &made_window, &out), 0);
    EXPECT_EQ(S().SetFullStateWithWindow(sem, report, nullptr, nullptr, length, 0, nullptr, 0, 0, &library, &made,
                                         &made_window, &out), 0);
    EXPECT_EQ(out, -1);
    shPoolFree(report->pool, bytes);
}

// Records the reports whose editor text was refreshed.
class EditorWorkers : public ReportWorkers {
public:
    // Only notes the instance, in call order, so a test can count the refreshes and see which
    // report they were for.
    void RefreshEditText(LXInstance* instance) override { refreshed.push_back(instance); }
    std::vector<LXInstance*> refreshed;
};

TEST_F(SemanticTest, ASetItemReachesTheEditorOfTheCurrentItem) {
    // Makes row 1, column 1 the current item. Writes to this item are the ones an open editor
    // would have to show.
    ASSERT_EQ(SetRowColumn(report, 1, 1), 0);
    report->creationStyle &= ~lxCreateWindowless;
    EditorWorkers workers;
    // The replaced workers are kept because the new ones live on this test's stack. They have to
    // be put back before the function ends, or later tests would call into a dead object.
    ReportWorkers* previous = SetReportWorkers(&workers);
    int32_t value = 5;
    int32_t out = 77;
    EXPECT_EQ(S().SetItem(sem, report, 12, 2, 1, 0, &value, &out), 1);  // another row
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(workers.refreshed.empty());
    EXPECT_EQ(S().SetItem(sem, report, 12, 1, 1, 0, &value, &out), 1);
    EXPECT_EQ(workers.refreshed, std::vector<LXInstance*>{report});
    // A write from text refreshes the editor just like a typed one. The count goes from one to
    // two, and the refused text below leaves it there.
    EXPECT_EQ(S().SetItemFromString(sem, report, 1, 1, u"6", 0, &out), 1);
    EXPECT_EQ(workers.refreshed.size(), 2u);
    EXPECT_EQ(S().SetItemFromString(sem, report, 1, 1, u"x", 0, &out), 1);  // refused: no refresh
    EXPECT_LT(out, 0);
    EXPECT_EQ(workers.refreshed.size(), 2u);
    SetReportWorkers(previous);
}

TEST_F(SemanticTest, OleActivateAndChildren) {
    int32_t out = 77;
    EXPECT_EQ(S().OleActivate(sem, report, 1, 1, 0, &out), 1);
    EXPECT_EQ(out, -2);  // a column object, no table blob
    EXPECT_EQ(S().OleActivate(sem, report, 0, 1, 0, &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(S().OleActivate(sem, report, 1, 99, 0, &out), 1);
    EXPECT_EQ(out, -2);
    EXPECT_EQ(S().OleActivate(sem, report, 1, 3, 0, &out), 1);
    EXPECT_EQ(out, -5);  // no object shows column 3
    // No drop-down report or nested report object gives a child here.
    LXInstance* child = report;
    HWND childWindow = window;
    EXPECT_EQ(S().GetChild(sem, report, u"id_col", &child, &childWindow), 1);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(childWindow, nullptr);
}

TEST_F(SemanticTest, CompileMakesALiveReport) {
    LXInstance* made = nullptr;
    char16_t error[256] = {};
    EXPECT_EQ(S().Compile(sem, u"release 10; table(column=(type=long dbname=\"t.a\"))", error, &made), 1);
    ASSERT_NE(made, nullptr);
    // A compiled report can be used with the slots at once: its row count is 0 until something
    // fills it.
    int32_t out = 77;
    EXPECT_EQ(S().GetRowCount(sem, made, &out), 1);
    EXPECT_EQ(out, 0);
    lxDestroyInstance(made);
    // Bad source still returns 1. Failure shows in the null report pointer and the error text, so
    // a caller has to look at those.
    EXPECT_EQ(S().Compile(sem, u"release 10; nonsense(", error, &made), 1);
    EXPECT_EQ(made, nullptr);
    EXPECT_NE(error[0], u'\0');
    // Without a place for the report nothing is compiled (nobody could destroy it).
    size_t live = LiveInstances().size();
    EXPECT_EQ(S().Compile(sem, u"release 10; table(column=(type=long dbname=\"t.a\"))", error, nullptr), 0);
    EXPECT_EQ(LiveInstances().size(), live);
}

}  // namespace

namespace {

TEST_F(SemanticTest, CurrentRowColumnAndColumnName) {
    TableData* t = report->tableData;
    // The current row is kept from 0 but reported from 1, so 2 is reported as 3. The current
    // column is kept from 1 and reported unchanged, as 2.
    t->currentRow = 2;
    t->currentColumn = 2;
    int32_t out = 0;
    EXPECT_EQ(S().GetRow(sem, report, &out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(S().GetColumn(sem, report, &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(S().GetColumnByHandle(sem, window, &out), 1);
    EXPECT_EQ(out, 2);
    char16_t* name = nullptr;
    EXPECT_EQ(S().GetColumnName(sem, report, &name), 1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(text16::ToUtf8(name), "name_col");
    lvFreeString(report, name);
    // Column 3 has no column object: no name.
    t->currentColumn = 3;
    EXPECT_EQ(S().GetColumnName(sem, report, &name), 1);
    EXPECT_EQ(name, nullptr);
    // No current row or column: 0.
    t->currentRow = -1;
    t->currentColumn = 0;
    EXPECT_EQ(S().GetRow(sem, report, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().GetColumn(sem, report, &out), 1);
    EXPECT_EQ(out, 0);
}

}  // namespace

namespace {

TEST_F(SemanticTest, ADisconnectedConnectionLeavesTheReportsThatUsedIt) {
    lvTransactionFunctions* tx = nullptr;
    ASSERT_EQ(LX_CreateTransactionFunctions(&tx), 1);
    std::u16string file = Path(u"report.db");
    lvHostTransaction record{};
    // The database file goes in the second text of the record; the other texts stay null from the
    // initialisation.
    record.texts[1] = file.c_str();
    lvConnection* c = nullptr;
    ASSERT_EQ(tx->slots->Connect(tx, &record, &c), 1);
    ASSERT_NE(c, nullptr);
    int32_t out = 0;
    EXPECT_EQ(S().SetTransObject(sem, report, c, &out), 1);
    // The rows are read through the connection attached just before. This makes sure the report
    // really uses it when it is taken away.
    EXPECT_EQ(S().Retrieve(sem, report, 0, nullptr, &out), 1);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(tx->slots->Disconnect(tx, c, nullptr), 1);
    // Disconnecting clears the report's pointer to the transaction, so a later retrieve cannot
    // reach a closed one.
    EXPECT_EQ(DbRunStateOf(report)->transaction, nullptr);
    // Attaching the gone connection is refused.
    EXPECT_EQ(S().SetTransObject(sem, report, c, &out), 0);
    EXPECT_EQ(out, -5);
    tx->slots->Release(tx);
}

}  // namespace

namespace {

TEST_F(SemanticTest, TreeSlotsReachTheTreeEntries) {
    // Tree settings with two nodes: row 1 at levels 1 and 2.
    auto* definition = static_cast<TreeDefinition*>(shPoolAllocZero(report->pool, sizeof(TreeDefinition)));
    definition->indent = 20;
    definition->type = 1;
    report->tree = definition;
    // The definition is allocated in the report's pool, zeroed, so the settings not assigned here
    // are 0. The tree object is built from it and has to be in place before nodes can be added.
    report->root->SetTree(CreateTreeObject(report, definition, report->units));
    // Rows and levels count from 0 here and from 1 in the slots: row 0 at levels 0 and 1 is what
    // the slots call row 1 at levels 1 and 2.
    report->root->tree->InsertNode(0, 0, 0, 20);
    report->root->tree->InsertNode(0, 1, 20, 20);
    int32_t out = 0;
    int32_t expanded = -1;
    EXPECT_EQ(S().ExpandLevel(sem, report, 9, &out), 1);
    EXPECT_EQ(out, -5);  // no such level
    EXPECT_EQ(S().Collapse(sem, report, 7, 1, &out), 1);
    EXPECT_EQ(out, -5);  // no such node
    // The node was only inserted and never expanded by the test, so a new node starts out
    // expanded. out says that the node was found, and expanded holds its state.
    EXPECT_EQ(S().IsExpanded(sem, report, 1, 1, &expanded, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(expanded, 1);
    EXPECT_EQ(S().IsExpanded(sem, report, 99, 1, &expanded, &out), 1);
    EXPECT_EQ(out, -5);
}

}  // namespace

namespace {

// A second report of the fixture's source, set up without rows.
LXInstance* EmptyCopy() {
    // Joins the version line with the fixture's table and object texts, so the copy has the same
    // columns as report. That match is what lets changes, copied rows and shared rows pass between
    // the two.
    std::u16string source = std::u16string(u"release 10;\n") + kReportTable + kObjects;
    char16_t error[256] = {};
    LXInstance* made = lxCompile(source.c_str(), error, nullptr, 0);
    EXPECT_NE(made, nullptr) << text16::ToUtf8(error);
    // A failed compile is recorded as a failure and null is returned, so callers check the result
    // before use. The caller also destroys the report.
    if (made != nullptr) {
        EXPECT_NE(RunWindowlessSetup(made), 0);
    }
    return made;
}

TEST_F(SemanticTest, ChangedRowsResetAndTheChangesBlob) {
    int32_t out = 77;
    EXPECT_EQ(S().GetModifiedCount(sem, report, &out), 1);
    EXPECT_EQ(out, 0);
    // A non-null start value, so the null check below shows that the slot clears the pointer when
    // there is nothing to hand out.
    void* bytes = foreignBytes;
    int32_t length = 0;
    EXPECT_EQ(S().GetChanges(sem, report, &bytes, 0, &length), 1);
    EXPECT_EQ(length, -1);  // nothing changed
    EXPECT_EQ(bytes, nullptr);

    EXPECT_EQ(S().SetItemNull(sem, report, 3, 3, &out), 1);
    EXPECT_EQ(S().GetModifiedCount(sem, report, &out), 1);
    EXPECT_EQ(out, 1);
    const struct {
        // The search begins after the start row, so start 2 finds row 3 while start 3 finds
        // nothing and gives 0. A start past the end also gives 0. A negative start or a buffer
        // number of 3 is an error, -5.
        int32_t start, buffer, next;
    } cases[] = {{0, 0, 3}, {2, 0, 3}, {3, 0, 0}, {9, 0, 0}, {0, 1, 0}, {0, 2, 0}, {-1, 0, -5}, {0, 3, -5}};
    for (const auto& c : cases) {
        EXPECT_EQ(S().GetNextModified(sem, report, c.start, c.buffer, &out), 1);
        EXPECT_EQ(out, c.next) << c.start << " " << c.buffer;
    }
    EXPECT_EQ(S().GetNextModifiedByHandle(sem, window, 0, 0, &out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(S().GetNextModifiedByHandle(sem, plain, 0, 0, &out), 0);
    EXPECT_EQ(out, -13);

    // The changes go to a second report of the same columns.
    EXPECT_EQ(S().GetChanges(sem, report, &bytes, 0, &length), 1);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GT(length, 0);
    LXInstance* other = EmptyCopy();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(S().SetChanges(sem, other, nullptr, length, 0, &out), 1);
    EXPECT_EQ(out, -5);
    // One byte is missing at the end. The length is checked against the content before anything is
    // applied, so the target still has no rows.
    EXPECT_EQ(S().SetChanges(sem, other, bytes, length - 1, 0, &out), 1);
    EXPECT_EQ(out, -1);  // cut short: nothing applied
    EXPECT_EQ(GetRowCount(other->tableData, bufferPrimary), 0);
    EXPECT_EQ(S().SetChanges(sem, other, bytes, length, 0, &out), 1);
    EXPECT_EQ(out, 0);
    // Only the changed row travels, not the four rows of the source. It arrives as the target's
    // first row, with id 3, and the count below shows that it is still marked as modified.
    EXPECT_EQ(ColumnOneIds(other, bufferPrimary), (std::vector<int32_t>{3}));
    EXPECT_EQ(S().GetModifiedCount(sem, other, &out), 1);
    EXPECT_EQ(out, 1);
    // The block belongs to the report that made it, so it goes back to that report's pool and not
    // to the pool of the report that read it.
    shPoolFree(report->pool, bytes);

    // Reset forgets the marks; the values stay.
    EXPECT_EQ(S().ResetUpdate(sem, report, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().GetModifiedCount(sem, report, &out), 1);
    EXPECT_EQ(out, 0);
    int32_t isNull = 0;
    EXPECT_EQ(S().IsItemNull(sem, report, 3, 3, 0, 0, &isNull, &out), 1);
    EXPECT_EQ(isNull, 1);
    lxDestroyInstance(other);
}

TEST_F(SemanticTest, InsertRowsMoveDiscardShareAndUpdate) {
    int32_t out = 77;
    // Row 0 means append, so with four rows the new one is row 5. A row number inserts at that
    // place instead: 2 below gives a new row 2 and moves the later rows down.
    EXPECT_EQ(S().InsertRow(sem, report, 0, 0, &out), 1);
    EXPECT_EQ(out, 5);  // appended: the new row's number
    EXPECT_EQ(S().InsertRowSimple(sem, report, 2, &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), 6);
    int32_t isNull = 0;
    EXPECT_EQ(S().IsItemNull(sem, report, 2, 1, 0, 0, &isNull, &out), 1);
    EXPECT_EQ(isNull, 1);

    // Rows 1 .. 2 copied to the end of a second report; a bad range or a
    // target that is no report changes nothing.
    LXInstance* other = EmptyCopy();
    ASSERT_NE(other, nullptr);
    // First and last row are both 1, so a single row is copied, the one with id 1.
    EXPECT_EQ(S().RowsCopyMove(sem, report, 1, 1, 0, other, 1, 0, 2, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(ColumnOneIds(other, bufferPrimary), (std::vector<int32_t>{1}));
    EXPECT_EQ(S().RowsCopyMove(sem, report, 1, 1, 0, Foreign(), 1, 0, 2, &out), 1);
    EXPECT_EQ(out, -5);
    // Discarding removes the inserted empty row 2 and leaves five rows. Unlike a deletion it keeps
    // no record, which is why the deleted count stays 0 further down.
    EXPECT_EQ(S().RowsDiscard(sem, report, 2, 2, 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().RowsDiscard(sem, report, 7, 9, 0, &out), 1);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), 5);
    EXPECT_EQ(DeletedRowCount(report->tableData), 0);
    lxDestroyInstance(other);

    // A viewer of the report's rows inserts into them.
    LXInstance* viewer = EmptyCopy();
    ASSERT_NE(viewer, nullptr);
    // With no target the slot fails as if its own report were missing: 0 returned and -13 stored.
    EXPECT_EQ(S().ShareData(sem, report, nullptr, &out), 0);
    EXPECT_EQ(out, -13);
    EXPECT_EQ(S().ShareData(sem, report, viewer, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().GetRowCount(sem, viewer, &out), 1);
    EXPECT_EQ(out, 5);
    // The viewer holds no rows of its own, so a row inserted through it lands in the shared rows
    // and the source report counts six as well.
    EXPECT_EQ(S().InsertRow(sem, viewer, 0, 0, &out), 1);
    EXPECT_EQ(out, 6);
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), 6);
    // After sharing ends the viewer shows 0 rows, while the six stay with the report that owns
    // them.
    EXPECT_EQ(S().ShareDataOff(sem, viewer, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().GetRowCount(sem, viewer, &out), 1);
    EXPECT_EQ(out, 0);
    lxDestroyInstance(viewer);

    // The update runs: the report names no table to update. With nothing
    // changed it is done at once; a changed item is refused.
    EXPECT_EQ(S().Update(sem, report, 1, 1, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().SetItemFromString(sem, report, 1, 2, u"Dee", 0, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().Update(sem, report, 1, 1, &out), 1);
    EXPECT_EQ(out, -1);
}

}  // namespace
