// A report window over a compiled report, an owner window that records the
// WM_COMMAND notifications it gets, a host callback that records and
// answers, and a table of report operations that records every call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/control_services.h"
#include "control/report_window.h"
#include "core/report_workers.h"
#include "data/notify.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "core/library.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

// Gives the same handle on each call; window classes must be registered and unregistered with the
// same one.
HINSTANCE TestModule();

// A visible 400 x 300 top-level window of a class of its own, the parent of
// the report windows a test makes; gone (with its class) at the end.
class OwnerWindow {
public:
    // Keeps the className pointer without copying the text, because the destructor needs it to
    // unregister the class. The text must outlive this object, as a literal or a constant array
    // does.
    explicit OwnerWindow(const char16_t* className);
    ~OwnerWindow();
    // A copy would destroy the same window and unregister the same class a second time.
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    // Stays null when the window could not be created; the constructor does not report that, so a
    // test has to check it.
    HWND window = nullptr;

private:
    const char16_t* className_;
};

// A report compiled from source in a visible width x height child window
// (id 7) of owner, its messages pumped and the window painted: the window,
// the report in *instance. Null, with the test failed, when the source does
// not compile or no window comes.
HWND OpenReportWindow(HWND owner, const std::u16string& source, int width, int height, LXInstance** instance);
// The window and the report's run time go; the message queue is emptied.
void CloseReportWindow(HWND window, LXInstance* instance);

// Every call as "Name(arg,arg)"; each answers `answer`.
class RecordingWorkers : public ReportWorkers {
public:
    // Calls in the order they came. ReportWindowTest::Create empties the list once the window
    // exists.
    std::vector<std::string> calls;
    // One value for all the calls that go through Call, so a test that needs two different answers
    // must change it between the calls.
    int answer = 0;
    // What LoadLibraryReport returns after recording its call; the shared answer cannot stand for
    // a report pointer.
    LXInstance* loadResult = nullptr;
    // This and the next two fields are returned as they are, and asking for them leaves no entry
    // in calls. A test can therefore compare the recorded list without counting how often the
    // layout figures were read.
    int detailRowPixels = 0;
    int visibleHeight = 0;
    int rowsAcross = 1;
    // PrintDialog returns this instead of answer, so the dialog can give one result while the
    // print calls that follow give another.
    int dialogAnswer = 0;

    // Records first and then answers. Overrides that return nothing drop the answer, and those
    // that return a window handle cast it.
    int Call(const std::string& text) {
        calls.push_back(text);
        return answer;
    }
    // Narrows each unit to one char, which keeps plain ASCII names readable but loses other
    // characters. A null pointer gives the same empty string as an empty text, so the record
    // cannot tell the two apart.
    static std::string Text(const char16_t* text) {
        std::string out;
        for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out.push_back(char(*p));
        return out;
    }
    // Puts a semicolon before each entry but the first: the calls Sort() and Filter() become
    // "Sort();Filter()". With no calls the result is empty, which lets one comparison check both
    // the calls and their order.
    std::string Joined() const {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : ";") + c;
        return out;
    }

    void RunRootSetup(LXInstance*) override { Call("RunRootSetup()"); }
    void UpdateScrollBars(LXInstance*) override { Call("UpdateScrollBars()"); }
    void LayoutBands(LXInstance*, int w, int h) override {
        Call("LayoutBands(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    LXInstance* LoadLibraryReport(const char16_t* library, const char16_t* object, LXHostContext*) override {
        Call("LoadLibraryReport(" + Text(library) + "," + Text(object) + ")");
        return loadResult;
    }
    int ScrollToRow(LXInstance*, int32_t row) override { return Call("ScrollToRow(" + std::to_string(row) + ")"); }
    int MoveAction(LXInstance*, int action, int column) override {
        return Call("MoveAction(" + std::to_string(action) + "," + std::to_string(column) + ")");
    }
    void RefreshEditText(LXInstance*) override { Call("RefreshEditText()"); }
    void CloseDropDown(LXInstance*) override { Call("CloseDropDown()"); }
    HWND GetEditWindow(LXInstance*) override {
        // The number becomes the handle itself, so the default answer 0 means that there is no
        // edit window. Another value is a handle to compare, not a window to use.
        return reinterpret_cast<HWND>(intptr_t(Call("GetEditWindow()")));
    }
    int ColumnAccelerator(LXInstance*, char16_t c) override {
        return Call("ColumnAccelerator(" + std::string(1, char(c)) + ")");
    }
    LRESULT OnLeftButtonDown(LXInstance*, int x, int y, WPARAM) override {
        return Call("OnLeftButtonDown(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    LRESULT OnWheel(LXInstance*, WPARAM, LPARAM, int step) override {
        return Call("OnWheel(" + std::to_string(step) + ")");
    }
    int RealizePalettes(LXInstance*, bool fg) override { return Call(fg ? "RealizePalettes(1)" : "RealizePalettes(0)"); }
    int DetailRowPixels(LXInstance*) override { return detailRowPixels; }
    int VisibleRowAreaHeight(LXInstance*) override { return visibleHeight; }
    int RowsAcross(LXInstance*) override { return rowsAcross; }
    void RefreshTimeDependents(LXInstance*) override { Call("RefreshTimeDependents()"); }
    void RefreshObjectForRow(LXInstance*, GobDefinition*, int32_t row) override {
        Call("RefreshObjectForRow(" + std::to_string(row) + ")");
    }
    int Retrieve(LXInstance*, WPARAM w, LPARAM l) override { return Call("Retrieve(" + Args(w, l) + ")"); }
    int Update(LXInstance*, WPARAM w, LPARAM l) override { return Call("Update(" + Args(w, l) + ")"); }
    int DeleteRow(LXInstance*, int32_t row) override { return Call("DeleteRow(" + std::to_string(row) + ")"); }
    int InsertRow(LXInstance*, int32_t row) override { return Call("InsertRow(" + std::to_string(row) + ")"); }
    int Sort(LXInstance*) override { return Call("Sort()"); }
    int SetSort(LXInstance*, const char16_t* t) override { return Call("SetSort(" + Text(t) + ")"); }
    int Filter(LXInstance*) override { return Call("Filter()"); }
    int SetFilter(LXInstance*, const char16_t* t) override { return Call("SetFilter(" + Text(t) + ")"); }
    int Reset(LXInstance*) override { return Call("Reset()"); }
    int GetCurrentRow(LXInstance*) override { return Call("GetCurrentRow()"); }
    LRESULT GetCurrentColumn(LXInstance*, int flag) override {
        return Call("GetCurrentColumn(" + std::to_string(flag) + ")");
    }
    int GetRowCount(LXInstance*) override { return Call("GetRowCount()"); }
    int GetDeletedCount(LXInstance*) override { return Call("GetDeletedCount()"); }
    int GetFilteredCount(LXInstance*) override { return Call("GetFilteredCount()"); }
    int GetModifiedCount(LXInstance*) override { return Call("GetModifiedCount()"); }
    int ImportFile(LXInstance*, WPARAM w, LPARAM l) override { return Call("ImportFile(" + Args(w, l) + ")"); }
    int SetTabOrder(LXInstance*, WPARAM w, LPARAM l) override { return Call("SetTabOrder(" + Args(w, l) + ")"); }
    int SelectRow(LXInstance*, int32_t row, int state, int repaint) override {
        return Call("SelectRow(" + std::to_string(row) + "," + std::to_string(state) + "," + std::to_string(repaint) +
                    ")");
    }
    int GetSelectedRow(LXInstance*, int32_t start) override {
        return Call("GetSelectedRow(" + std::to_string(start) + ")");
    }
    int GetClickedColumn(LXInstance*) override { return Call("GetClickedColumn()"); }
    int GetClickedRow(LXInstance*) override { return Call("GetClickedRow()"); }
    int IsRowSelected(LXInstance*, int32_t row) override { return Call("IsRowSelected(" + std::to_string(row) + ")"); }
    int AcceptText(LXInstance*, const char16_t* t, WPARAM second) override {
        return Call("AcceptText(" + Text(t) + "," + std::to_string(second) + ")");
    }
    int GetSQLSelect(LXInstance*, char16_t** out) override {
        // Records whether an output pointer was passed but writes nothing through it, so the
        // caller's pointer keeps the value it had.
        return Call(out != nullptr ? "GetSQLSelect(out)" : "GetSQLSelect(null)");
    }
    int SetSQLSelect(LXInstance*, const char16_t* t) override { return Call("SetSQLSelect(" + Text(t) + ")"); }
    int SyncNested(LXInstance*) override { return Call("SyncNested()"); }
    int ReselectRow(LXInstance*, int32_t row) override { return Call("ReselectRow(" + std::to_string(row) + ")"); }
    int GetBorderStyle(LXInstance*, int column) override {
        return Call("GetBorderStyle(" + std::to_string(column) + ")");
    }
    int SetBorderStyle(LXInstance*, int column, int style) override {
        return Call("SetBorderStyle(" + std::to_string(column) + "," + std::to_string(style) + ")");
    }
    int SetBackgroundImage(LXInstance*, int kind, LPARAM value) override {
        return Call("SetBackgroundImage(" + std::to_string(kind) + "," + std::to_string(value) + ")");
    }
    void TransactionReleased(LXInstance*, void* t) override {
        // Records whether there was a pointer and not its address, which would differ from run to
        // run.
        Call(std::string("TransactionReleased(") + (t != nullptr ? "record" : "null") + ")");
    }
    void OleItemChanged(LXInstance*, void*) override { Call("OleItemChanged()"); }
    int DeactivateInPlace(LXInstance*) override { return Call("DeactivateInPlace()"); }
    intptr_t FindGraph(LXInstance*, const char16_t* name) override { return Call("FindGraph(" + Text(name) + ")"); }
    HWND GetChildWindow(LXInstance*, const char16_t* name) override {
        return reinterpret_cast<HWND>(intptr_t(Call("GetChildWindow(" + Text(name) + ")")));
    }
    int IsDropDownNamed(LXInstance*, const char16_t* name) override {
        return Call("IsDropDownNamed(" + Text(name) + ")");
    }
    int TabColumnCount(LXInstance*) override { return Call("TabColumnCount()"); }
    int32_t GetRowCounter(LXInstance*) override { return Call("GetRowCounter()"); }
    int LoadStreamData(LXInstance*, void*) override { return Call("LoadStreamData()"); }
    int RunTestScript(LXInstance*, WPARAM command) override {
        return Call("RunTestScript(" + std::to_string(command) + ")");
    }
    int PrintWithDialog(LXInstance*, int flag, LPARAM l) override {
        return Call("PrintWithDialog(" + std::to_string(flag) + "," + std::to_string(l) + ")");
    }
    int PrintDirect(LXInstance*, int flag, LPARAM l) override {
        return Call("PrintDirect(" + std::to_string(flag) + "," + std::to_string(l) + ")");
    }
    int Print(LXInstance*, WPARAM w, LPARAM l, int extra) override {
        return Call("Print(" + Args(w, l) + "," + std::to_string(extra) + ")");
    }
    int PrintDialog(LXInstance*) override {
        // Adds its entry directly, since Call would return answer and not dialogAnswer.
        calls.push_back("PrintDialog()");
        return dialogAnswer;
    }
    int CancelPrint(LXInstance*) override { return Call("CancelPrint()"); }
    int SaveAs(LXInstance*, SaveAsRequest* r) override {
        // Reads the request, so it must not be null; a null file name in it is recorded as empty
        // text.
        return Call("SaveAs(" + Text(r->fileName) + "," + std::to_string(r->type) + "," + std::to_string(r->encoding) +
                    ")");
    }

private:
    // Writes both parameters as plain decimal numbers, WPARAM unsigned and LPARAM signed: 3 and -1
    // give "3,-1". A pointer passed in either one shows up as its address, not as the text it
    // points to.
    static std::string Args(WPARAM w, LPARAM l) { return std::to_string(w) + "," + std::to_string(l); }
};

// What an owner window or the host callback was told.
struct Notice {
    HWND to;  // the owner window, or null for the host callback
    // The notification code is in the high word, the part that Handle passes to onEvent; the low
    // word holds the control id.
    WPARAM wParam;
    LPARAM lParam;
    // OwnerProc takes this from lParam, where WM_COMMAND carries the control's handle;
    // HostCallback passes on the window it was given.
    HWND reportWindow;
};

// The host side of the tests: records notices and answers them; `onEvent`
// runs inside the handler (it may destroy the report).
struct TestHost {
    std::vector<Notice> notices;
    // Stored as the report's action code after each notice, as long as the report is still alive.
    int32_t answer = 0;
    // Set by the fixture's SetUp and not cleared when the report is destroyed, so it may point at
    // a report that is gone. Check IsInstanceLive before using it.
    LXInstance* report = nullptr;
    std::function<void(uint16_t code)> onEvent;

    // The notice is recorded before onEvent runs, so it is kept even if the handler destroys the
    // report. The answer is set last and so replaces an action code that the handler itself may
    // have set.
    void Handle(HWND to, HWND reportWindow, WPARAM wParam, LPARAM lParam) {
        notices.push_back(Notice{to, wParam, lParam, reportWindow});
        if (onEvent) {
            // Runs a copy, so a handler may clear or replace onEvent without destroying the
            // function that is still running.
            auto run = onEvent;
            // A wParam of 0x00050007 gives code 5, sent for control id 7.
            run(HIWORD(wParam));
        }
        // Asked again after the handler, which may have destroyed the report; setting the action
        // code would then write to freed memory.
        if (IsInstanceLive()) {
            SetActionCode(report, answer);
        }
    }
    bool IsInstanceLive() const;
};

// Null outside a running ReportWindowTest. Both receivers check it, because windows of other tests
// can send WM_COMMAND too.
extern TestHost* gTestHost;

class ReportWindowTest : public ::testing::Test {
protected:
    // Makes the owner window and compiles a report with one column, but no report window; a test
    // calls Create with the style it needs before it uses Send.
    void SetUp() override;
    void TearDown() override;

    // Creates the report window (child of the owner window, id 7).
    HWND Create(DWORD style, const char16_t* text = u"report");
    // Destroys the report in the middle of a handler: the pool goes.
    void DestroyReport();
    // Calls the window procedure directly and returns its result, without going through the
    // message queue. Posted messages stay in the queue until a test pumps them.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(window_, message, wParam, lParam);
    }

    // The library holds a pointer to this object from SetUp until TearDown, so it has to live as
    // long as the fixture.
    RecordingWorkers workers_;
    ReportWorkers* previousWorkers_ = nullptr;
    TestHost host_;
    // Not cleared by DestroyReport; after that call it may be compared or checked for life, but
    // not followed.
    LXInstance* instance_ = nullptr;
    HWND owner_ = nullptr;
    HWND window_ = nullptr;
};
