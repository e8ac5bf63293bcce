// Button actions: for each action code the operations it runs, the events
// it raises and the result the host gets with "button clicked"; the
// host's answer that cancels, a button that suppresses the events, a
// disabled button, and the update's end of the host's unit of work.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "control/button_actions.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "data/db_context.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "expression/attr_expr.h"
#include "objects/button.h"
#include "objects/gob.h"
#include "platform/db/transaction.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/winconst.h"
#include "temp_folder.h"

namespace {

std::vector<std::string>* gEvents = nullptr;
std::map<uint16_t, int32_t>* gAnswers = nullptr;
LXInstance* gReport = nullptr;

// Writes an event as its code and arguments, such as "933(2,hb)" before the action and
// "934(2,7,hb)" after it with result 7. Other commands and messages return 0 and leave no trace,
// so they can't disturb the compared strings.
LRESULT RecordEvent(HWND, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    LXInstance* in = gReport;
    if (message != WM_COMMAND || in == nullptr || gEvents == nullptr) return 0;
    uint16_t code = HIWORD(wParam);
    // The slots hold numbers and text pointers alike, hence the casts. The name is in slot 1 while
    // clicking, but in slot 2 once clicked, because the result takes slot 1.
    const intptr_t* w = in->eventArgs.words;
    if (code == evButtonClicking) {
        gEvents->push_back("933(" + std::to_string(w[0]) + "," +
                           text16::ToUtf8(reinterpret_cast<const char16_t*>(w[1])) + ")");
    } else if (code == evButtonClicked) {
        gEvents->push_back("934(" + std::to_string(w[0]) + "," + std::to_string(w[1]) + "," +
                           text16::ToUtf8(reinterpret_cast<const char16_t*>(w[2])) + ")");
    } else {
        return 0;
    }
    // The host answers through the report's action code, not through the return value. An event
    // without an entry in the map leaves the action code untouched.
    auto answer = gAnswers->find(code);
    if (answer != gAnswers->end()) SetActionCode(in, answer->second);
    return 0;
}

// The report operations the actions call, recorded with fixed answers.
class ActionWorkers : public ReportWorkers {
public:
    std::vector<std::string> calls;
    // Zero makes the delete, insert and update actions stop with -2 before any worker call is
    // logged.
    int tabColumns = 2;
    // Shared by SetSort and SetFilter; with -1 the Sort or Filter that would follow is not called.
    int sortAnswer = 1;
    int acceptAnswer = 1;
    int updateAnswer = 1;
    int saveAnswer = 1;

    // The fixed answers differ between operations (Retrieve 7, InsertRow 4, ScrollToRow 3, Move
    // 2), so the result in the clicked event tells which call it came from.
    int Add(const std::string& call, int answer) {
        calls.push_back(call);
        return answer;
    }
    std::string Joined() const {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : ";") + c;
        return out;
    }
    int Retrieve(LXInstance*, WPARAM flag, LPARAM) override { return Add("Retrieve(" + std::to_string(flag) + ")", 7); }
    int ScrollToRow(LXInstance*, int32_t row) override { return Add("ScrollToRow(" + std::to_string(row) + ")", 3); }
    int MoveAction(LXInstance*, int action, int column) override {
        return Add("Move(" + std::to_string(action) + "," + std::to_string(column) + ")", 2);
    }
    // A null text is what the action has to pass. Any other text is logged as "?", which makes the
    // comparison of the calls fail.
    int SetSort(LXInstance*, const char16_t* text) override { return Add(text == nullptr ? "SetSort" : "?", sortAnswer); }
    int Sort(LXInstance*) override { return Add("Sort", 1); }
    int SetFilter(LXInstance*, const char16_t* text) override {
        return Add(text == nullptr ? "SetFilter" : "?", sortAnswer);
    }
    int Filter(LXInstance*) override { return Add("Filter", 1); }
    // This query and the current row below are answered without being logged, so they don't appear
    // in the expected call strings.
    int TabColumnCount(LXInstance*) override { return tabColumns; }
    int GetCurrentRow(LXInstance*) override { return 2; }
    int DeleteRow(LXInstance*, int32_t row) override { return Add("DeleteRow(" + std::to_string(row) + ")", 1); }
    int InsertRow(LXInstance*, int32_t row) override { return Add("InsertRow(" + std::to_string(row) + ")", 4); }
    int AcceptText(LXInstance*, const char16_t*, WPARAM) override { return Add("AcceptText", acceptAnswer); }
    int Update(LXInstance*, WPARAM, LPARAM) override { return Add("Update", updateAnswer); }
    int SaveAs(LXInstance*, SaveAsRequest*) override { return Add("SaveAs", saveAnswer); }
    int PrintDirect(LXInstance*, int, LPARAM) override { return Add("PrintDirect", 1); }
};

// Both buttons start with action 0, which Click overwrites. The three data rows make the pressed
// row 1 (0-based) and the current row 2 (1-based) real rows.
std::u16string ButtonReport() {
    return u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=20)\ndetail(height=20)\n"
           u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=n dbname=\"t.n\") "
           u"retrieve=\"SELECT a, n FROM t\" update=\"t\")\n"
           u"button(band=header name=hb action=\"0\" x=\"2\" y=\"2\" width=\"40\" height=\"16\" text=\"Go\")\n"
           u"button(band=detail name=db action=\"0\" x=\"2\" y=\"2\" width=\"40\" height=\"16\" text=\"Row\")\n"
           u"column(band=detail id=1 x=\"50\" y=\"2\" width=\"60\" height=\"16\" tabsequence=10)\n"
           u"data(\"one\", 1, \"two\", 2, \"three\", 3)\n";
}

class ButtonActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events_;
        gAnswers = &answers_;
        // The previous workers are kept because the setting outlives this test; TearDown puts them
        // back.
        previous_ = SetReportWorkers(&workers_);
        char16_t error[256] = {};
        in_ = lxCompile(ButtonReport().c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        ASSERT_NE(RunWindowlessSetup(in_), 0);
        // The report pointer is set before the callback is installed, so the callback finds its
        // report from the first event on.
        gReport = in_;
        in_->notifyCallback = RecordEvent;
    }
    // Also runs when SetUp stopped at a failed assertion, hence the null checks. The report goes
    // before the transaction it was given, and the workers stay installed until the report is
    // destroyed.
    void TearDown() override {
        if (in_ != nullptr) DestroyRuntime(in_);
        if (transaction_ != nullptr) shDbRelease(transaction_);
        if (!dir_.empty()) RemoveTempFolder(dir_);
        SetReportWorkers(previous_);
        gEvents = nullptr;
        gAnswers = nullptr;
        gReport = nullptr;
    }
    // Looks through the first header band and the detail band. The kind is compared before the
    // cast, since the list holds other objects too; a name found in neither band gives null.
    ButtonDefinition* Button(const char* name) {
        for (BandDefinition* band : {in_->headerBands, in_->detailBand})
            for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next)
                if (r->kind == gobButton && text16::ToUtf8(r->name) == name) return static_cast<ButtonDefinition*>(r);
        return nullptr;
    }
    // Clicks the button on a row with an action code: the events.
    std::string Click(const char* name, int code, int32_t row) {
        ButtonDefinition* b = Button(name);
        // Changes the constant inside the compiled action expression, so one report serves all the
        // action codes without compiling again.
        b->action->longConstant = code;
        events_.clear();
        workers_.calls.clear();
        // The row is 0-based here, while the events show it 1-based: row 1 appears as "933(2,hb)".
        RunButtonClick(in_, b, row);
        std::string out;
        for (const std::string& e : events_) out += (out.empty() ? "" : " ") + e;
        return out;
    }
    void ConnectTransaction() {
        dir_ = shTempDirCreate(u"lvbutton");
        ASSERT_FALSE(dir_.empty());
        shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"Create=yes", 0, &transaction_);
        ASSERT_NE(transaction_, nullptr);
        std::u16string path = dir_ + u"/b.db";
        shDbConnect(transaction_, path.c_str(), u"", u"", nullptr);
        ASSERT_EQ(SetTransObject(in_, transaction_), 1);
    }

    ActionWorkers workers_;
    ReportWorkers* previous_ = nullptr;
    std::vector<std::string> events_;
    std::map<uint16_t, int32_t> answers_;
    LXInstance* in_ = nullptr;
    shTransaction* transaction_ = nullptr;
    std::u16string dir_;
};

}  // namespace

// The action table: action, band of the button, what runs and the result
// the host gets with "button clicked" (the pressed row is 1, 0-based).
TEST_F(ButtonActionsTest, ActionTable) {
    // The tab column count and the sort answer are fed to the workers; the calls and the result
    // are what is expected. In action 11, InsertRow(0) answers 4, that row goes on to
    // ScrollToRow(4), then Move(5,0) runs, and the host gets 4 rather than Move's 2.
    struct Case {
        int code;
        const char* button;
        int tabColumns;
        int sortAnswer;
        const char* calls;
        int result;
    } cases[] = {
        {0, "hb", 2, 1, "", 0},
        {1, "hb", 2, 1, "Retrieve(1)", 7},
        {2, "hb", 2, 1, "Retrieve(0)", 7},
        {3, "hb", 2, 1, "", 0},
        {4, "hb", 2, 1, "Move(10,0)", 2},
        {5, "hb", 2, 1, "Move(9,0)", 2},
        {6, "hb", 2, 1, "ScrollToRow(1)", 3},
        {7, "hb", 2, 1, "ScrollToRow(99999999)", 3},
        {8, "hb", 2, 1, "SetSort;Sort", 1},
        {8, "hb", 2, -1, "SetSort", 0},  // the dialog was cancelled
        {9, "hb", 2, 1, "SetFilter;Filter", 1},
        {9, "hb", 2, -1, "SetFilter", 0},
        {10, "db", 2, 1, "DeleteRow(2)", 1},  // its own row
        {10, "hb", 2, 1, "DeleteRow(2)", 0},  // the current row, reported as 0
        {10, "hb", 0, 1, "", -2},             // no tab-order columns
        {11, "hb", 2, 1, "InsertRow(0);ScrollToRow(4);Move(5,0)", 4},
        {11, "hb", 0, 1, "", -2},
        {12, "db", 2, 1, "InsertRow(2);ScrollToRow(4);Move(5,0)", 4},
        {12, "hb", 2, 1, "InsertRow(2);ScrollToRow(4);Move(5,0)", 4},
        {13, "hb", 0, 1, "", -2},
        {13, "hb", 2, 1, "", 0},  // no transaction
        {14, "hb", 2, 1, "AcceptText;SaveAs", 1},
        {21, "hb", 2, 1, "", 0},
        {-1, "hb", 2, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("action " + std::to_string(c.code) + " on " + c.button);
        // Set for every case, because the workers are shared and would otherwise keep the answers
        // of the case before.
        workers_.tabColumns = c.tabColumns;
        workers_.sortAnswer = c.sortAnswer;
        std::string expected = std::string("933(2,") + c.button + ") 934(2," + std::to_string(c.result) + "," +
                               c.button + ")";
        // The click has to come before the look at the calls, as it empties and refills that log.
        EXPECT_EQ(Click(c.button, c.code, 1), expected);
        EXPECT_EQ(workers_.Joined(), c.calls);
    }
}

// Printing, preview and rulers need a printer; preview and rulers switch
// by Modify without marking the report's source as modified.
TEST_F(ButtonActionsTest, PrintAndPreview) {
    ASSERT_TRUE(PrinterAvailable());
    EXPECT_EQ(Click("hb", 15, 0), "933(1,hb) 934(1,1,hb)");
    EXPECT_EQ(workers_.Joined(), "PrintDirect");
    in_->syntaxModified = 0;
    // Outside preview the rulers action changes nothing, yet both events are still raised, with
    // result 0.
    EXPECT_EQ(Click("hb", 17, 0), "933(1,hb) 934(1,0,hb)");
    EXPECT_FALSE(in_->Flag2(lxFlag2PreviewRulers));  // only in preview
    EXPECT_EQ(Click("hb", 16, 0), "933(1,hb) 934(1,0,hb)");
    EXPECT_TRUE(in_->Flag2(lxFlag2PrintPreview));
    // With preview now on, the same action turns the rulers on and the next one turns them off
    // again.
    Click("hb", 17, 0);
    EXPECT_TRUE(in_->Flag2(lxFlag2PreviewRulers));
    Click("hb", 17, 0);
    EXPECT_FALSE(in_->Flag2(lxFlag2PreviewRulers));
    Click("hb", 16, 0);
    EXPECT_FALSE(in_->Flag2(lxFlag2PrintPreview));
    EXPECT_EQ(in_->syntaxModified, 0);
}

// Action 18 switches query mode on and, sent again, off. Actions 19 and 20 are a pair instead: one
// sets the query sort, the other clears it.
TEST_F(ButtonActionsTest, QueryMode) {
    EXPECT_EQ(Click("hb", 18, 0), "933(1,hb) 934(1,0,hb)");
    EXPECT_TRUE(in_->Flag2(lxFlag2QueryMode));
    // Retrieve does nothing in query mode.
    EXPECT_EQ(Click("hb", 1, 0), "933(1,hb) 934(1,0,hb)");
    EXPECT_EQ(workers_.Joined(), "");
    Click("hb", 19, 0);
    EXPECT_NE(in_->querySort, 0);
    Click("hb", 20, 0);
    EXPECT_EQ(in_->querySort, 0);
    Click("hb", 18, 0);
    EXPECT_FALSE(in_->Flag2(lxFlag2QueryMode));
}

TEST_F(ButtonActionsTest, HostAnswerCancelsAndSuppressedEvents) {
    // An answer of 1 to the clicking event stops the action, so neither a worker call nor the
    // clicked event follows.
    answers_[evButtonClicking] = 1;
    EXPECT_EQ(Click("hb", 1, 0), "933(1,hb)");
    EXPECT_EQ(workers_.Joined(), "");
    answers_.clear();
    // Suppressing silences the events only: the action still runs, as the logged Retrieve(1)
    // shows.
    Button("hb")->buttonFlags |= buttonFlagSuppressEvents;
    EXPECT_EQ(Click("hb", 1, 0), "");
    EXPECT_EQ(workers_.Joined(), "Retrieve(1)");
    // Events are still suppressed at this point, so it is the empty call log that shows the
    // disabled button doing nothing.
    Button("hb")->buttonFlags &= uint16_t(~buttonFlagEnabled);
    EXPECT_EQ(Click("hb", 1, 0), "");
    EXPECT_EQ(workers_.Joined(), "");
}

// A save-as whose pending text is refused saves nothing and says so.
TEST_F(ButtonActionsTest, SaveAsWithRefusedText) {
    workers_.acceptAnswer = -1;
    EXPECT_EQ(Click("hb", 14, 0), "933(1,hb) 934(1,-1,hb)");
    EXPECT_EQ(workers_.Joined(), "AcceptText");
    // Now the text is accepted and the save itself fails; the host gets -1 in this case as well.
    workers_.acceptAnswer = 1;
    workers_.saveAnswer = -1;
    EXPECT_EQ(Click("hb", 14, 0), "933(1,hb) 934(1,-1,hb)");
}

// Update ends the host's unit of work: committed on success, rolled back
// on failure. Retrieve leaves it alone.
TEST_F(ButtonActionsTest, UpdateEndsTheUnitOfWork) {
    ConnectTransaction();
    shDbBeginWork(transaction_);
    ASSERT_TRUE(shDbInWork(transaction_));
    EXPECT_EQ(Click("hb", 1, 0), "933(1,hb) 934(1,7,hb)");
    EXPECT_TRUE(shDbInWork(transaction_));
    EXPECT_EQ(Click("hb", 13, 0), "933(1,hb) 934(1,1,hb)");
    EXPECT_EQ(workers_.Joined(), "AcceptText;Update");
    EXPECT_FALSE(shDbInWork(transaction_));
    // The successful update ended the first unit of work, so the failing one needs a new one to
    // end.
    shDbBeginWork(transaction_);
    workers_.updateAnswer = -1;
    EXPECT_EQ(Click("hb", 13, 0), "933(1,hb) 934(1,-1,hb)");
    EXPECT_FALSE(shDbInWork(transaction_));
}
