// The filter dialog, answered by scripts: the text it starts with and
// returns, what its lists and buttons insert, the check on OK and Verify,
// and the filter entry that asks when no text is given.
#include <string>
#include <vector>

#include "report_fixture.h"

#include "data/buffer.h"
#include "data/filter_dialog.h"
#include "data/filter_text.h"
#include "data/data_services.h"
#include "platform/shr/pool.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// Works on the base fixture's report, whose columns are id, name, amount, day and price and whose
// table holds four rows. Each test describes the user's part in a dialog script, runs the dialog,
// and then checks the returned text and the recorded interface events.
class FilterDialogTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"");
        // The fixture's host allows no prompts, which the report took over.
        host.noUserPrompts = 0;
        // Both switches have to be off, since either one alone suppresses the dialog. The report's
        // flag was set while it was opened, so clearing the host's field afterwards is not enough.
        report->flags3 &= ~lxFlag3NoUserPrompts;
        // Starts each test with an empty event record, because tests check exact events and not
        // just new ones.
        lvResetUi();
    }
    void TearDown() override {
        lvResetUi();
        ReportTest::TearDown();
    }

    // Runs the dialog with a script whose action sees the dialog.
    std::string Run(lvDialogScript script) {
        // The script is taken by value, so the caller can change its own copy and run it again. It
        // must be registered before the dialog is started, as the dialog is answered by it.
        script.templateId = kFilterDialogId;
        lvScriptDialog(script);
        char16_t* text = RunFilterDialog(report);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "<none>";
        if (text != nullptr) shPoolFree(report->pool, text);
        return out;
    }
    // Picks out message boxes only, as "caption: text", so the event for the dialog itself does
    // not count.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const lvUiEvent& e : lvUiEvents()) {
            if (e.kind == lvUiEvent::MessageBoxShown) out.push_back(text16::ToUtf8(e.caption) + ": " + text16::ToUtf8(e.text));
        }
        return out;
    }
};

std::string EditText(HWND dialog) {
    char16_t text[256] = {};
    GetDlgItemTextW(dialog, kFilterEdit, text, 256);
    return text16::ToUtf8(text);
}

// LB_GETTEXT is not told the size of the buffer, so each entry must fit in 128 characters with its
// terminator.
std::vector<std::string> ListEntries(HWND dialog, int list) {
    std::vector<std::string> out;
    LRESULT n = SendDlgItemMessageW(dialog, list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char16_t text[128] = {};
        SendDlgItemMessageW(dialog, list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text16::ToUtf8(text));
    }
    return out;
}

// Chooses an entry of a list as a click does.
void Choose(HWND dialog, int list, int index) {
    // LB_SETCURSEL changes the selection without notifying the parent, so the LBN_SELCHANGE a real
    // click causes is sent by hand.
    SendDlgItemMessageW(dialog, list, LB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
}

// SendMessage returns only after the dialog has handled the click, so the edit text can be read
// straight afterwards.
void Click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// EM_REPLACESEL replaces the selection, or inserts at the caret if nothing is selected, as typing
// does.
void Type(HWND dialog, const char16_t* text) {
    SendDlgItemMessageW(dialog, kFilterEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// Filled by the script's action while the dialog is open and checked after it has closed. The
// lambdas capture nothing, so they reach this object through the context pointer.
struct Seen {
    std::string text;
    std::vector<std::string> functions;
    std::vector<std::string> columns;
    // Starts as true so that the check for a hidden help button cannot pass unless the action has
    // run.
    bool helpShown = true;
    DWORD selStart = 0, selEnd = 0;
};

TEST_F(FilterDialogTest, StartsWithTheCurrentFilterAndListsFunctionsAndColumns) {
    ASSERT_EQ(SetFilterText(report, u"amount > 1"), 1);
    Seen seen;
    lvDialogScript script;
    // The button is pressed after the action has run, so the lists are read before the dialog
    // closes.
    script.press = IDCANCEL;
    script.context = &seen;
    script.action = [](HWND dialog, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->text = EditText(dialog);
        s->functions = ListEntries(dialog, kFilterFunctions);
        s->columns = ListEntries(dialog, kFilterColumns);
        s->helpShown = IsWindowVisible(GetDlgItem(dialog, kFilterHelp)) != 0;
    };
    EXPECT_EQ(Run(script), "<none>");  // cancelled
    EXPECT_EQ(seen.text, "amount > 1");
    // The size is asserted first because the following lines index entries 0 and 112.
    ASSERT_EQ(seen.functions.size(), 123u);
    EXPECT_EQ(seen.functions[0], "abs( x )");
    EXPECT_EQ(seen.functions[112], "sum( #x for all )");
    EXPECT_EQ(seen.columns, (std::vector<std::string>{"id", "name", "amount", "day", "price"}));
    EXPECT_FALSE(seen.helpShown);  // the report names no help file
    // Exactly one event means that the dialog appeared and no message box did; cancelling checks
    // nothing.
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(lvUiEvents()[0].kind, lvUiEvent::DialogShown);
    EXPECT_EQ(text16::ToUtf8(lvUiEvents()[0].text), "Specify Filter");
    EXPECT_EQ(lvUiEvents()[0].answer, 0);
    EXPECT_NE(report->tableData->filterExpression, nullptr);  // the filter is kept
}

TEST_F(FilterDialogTest, ListsAndButtonsInsertIntoTheText) {
    lvDialogScript script;
    script.texts = {{kFilterEdit, u""}};
    script.action = [](HWND dialog, void*) {
        // List indexes start at 0, so 2 is the third column. The column goes in with a blank on
        // each side and so does the operator, which explains the two blanks between amount and >=
        // in the result.
        Choose(dialog, kFilterColumns, 2);  // amount
        Click(dialog, kFilterGreaterEqual);
        Type(dialog, u"10");
    };
    EXPECT_EQ(Run(script), "amount  >= 10");  // leading blanks are dropped
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    // Each operator button.
    std::string inserted;
    script.action = [](HWND dialog, void* context) {
        for (int id : {kFilterLess, kFilterGreater, kFilterGreaterEqual, kFilterLessEqual, kFilterOpen, kFilterClose}) {
            Click(dialog, id);
        }
        *static_cast<std::string*>(context) = EditText(dialog);
        // The row of operators is not a valid expression and OK would refuse it, so it is read
        // first and then replaced by a text that passes.
        SetDlgItemTextW(dialog, kFilterEdit, u"id > 2");
    };
    script.context = &inserted;
    EXPECT_EQ(Run(script), "id > 2");
    // Each operator brings its own blank on both sides, hence two blanks between neighbours.
    EXPECT_EQ(inserted, " <  >  >=  <=  (  ) ");
}

TEST_F(FilterDialogTest, AFunctionTemplateHasItsPlaceholderSelected) {
    Seen seen;
    lvDialogScript script;
    script.texts = {{kFilterEdit, u""}};
    script.press = IDCANCEL;
    script.context = &seen;
    script.action = [](HWND dialog, void* context) {
        auto* s = static_cast<Seen*>(context);
        Type(dialog, u"id > ");
        Choose(dialog, kFilterFunctions, 0);  // abs( x )
        s->text = EditText(dialog);
        // EM_GETSEL writes both ends through the pointers. The text "id > " has 5 characters and
        // "abs(" has 4, so the selection runs from 9 to 12 and covers " x ", ready to be typed
        // over.
        SendDlgItemMessageW(dialog, kFilterEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&s->selStart),
                            reinterpret_cast<LPARAM>(&s->selEnd));
        // The columns field merely carries the list's current selection out of the action. It is
        // -1 when nothing is selected, so the same function can be chosen again.
        s->columns.push_back(std::to_string(SendDlgItemMessageW(dialog, kFilterFunctions, LB_GETCURSEL, 0, 0)));
    };
    Run(script);
    EXPECT_EQ(seen.text, "id > abs( x )");
    EXPECT_EQ(seen.text.substr(seen.selStart, seen.selEnd - seen.selStart), " x ");
    EXPECT_EQ(seen.columns, std::vector<std::string>{"-1"});  // the list forgets the choice
}

TEST_F(FilterDialogTest, AnUnnamedColumnShowsItsNumberAndInsertsIt) {
    // Column 2 is not listed and column 3 has no name.
    ColumnDesc& name = table->columns[2];
    ColumnDesc& amount = table->columns[3];
    // The two column entries are changed in place, so their old values are saved here and put back
    // right after the run, before the expectations and the teardown.
    uint16_t flags = name.flags;
    char16_t* amountName = amount.name;
    name.flags |= 0x0020;
    amount.name = nullptr;
    Seen seen;
    lvDialogScript script;
    script.texts = {{kFilterEdit, u""}};
    script.context = &seen;
    script.action = [](HWND dialog, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->columns = ListEntries(dialog, kFilterColumns);
        // Entry 1 is column 3, because column 2 is missing from the list. The inserted #3 must
        // therefore be the column's own number and not its place in the list.
        Choose(dialog, kFilterColumns, 1);
        Type(dialog, u"> 0");
    };
    std::string result = Run(script);
    name.flags = flags;
    amount.name = amountName;
    EXPECT_EQ(seen.columns, (std::vector<std::string>{"id", "#3=amount", "day", "price"}));
    EXPECT_EQ(result, "#3 > 0");
}

TEST_F(FilterDialogTest, OkChecksTheTextAndStaysOpenOnAnError) {
    const struct {
        const char16_t* text;
        std::string box;
    } cases[] = {
        {u"id + 1", "Lorvantine: Expression does not evaluate to true/false."},
        {u"sum(amount for all) > 1", "Lorvantine: Expression cannot contain an aggregate function."},
    };
    report->messageTitle = nullptr;  // the box's caption is then "Lorvantine"
    // Both texts compile, but each breaks a different rule: the first gives a number, and the
    // second is true or false but uses an aggregate.
    for (const auto& c : cases) {
        lvResetUi();
        // The count is compared with its value before the run, so beeps made earlier do not
        // matter.
        int beeps = lvBeepCount();
        lvDialogScript script;
        script.texts = {{kFilterEdit, c.text}};
        EXPECT_EQ(Run(script), "<none>");  // OK refused; the dialog is then cancelled
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_EQ(lvBeepCount(), beeps + 1);
    }
    // The compiler's own message for a text that does not compile, under the
    // report's message title.
    lvResetUi();
    report->messageTitle = shPoolStrDup(report->pool, u"Orders");
    lvDialogScript script;
    script.texts = {{kFilterEdit, u"id >"}};
    EXPECT_EQ(Run(script), "<none>");
    ASSERT_EQ(Boxes().size(), 1u);
    // The first 8 characters are "Orders: ". The wording after them is the compiler's, so the test
    // only requires that there is some.
    EXPECT_EQ(Boxes()[0].substr(0, 8), "Orders: ");
    EXPECT_GT(Boxes()[0].size(), 8u);
}

TEST_F(FilterDialogTest, VerifySaysOkAndABlankTextIsAccepted) {
    report->messageTitle = nullptr;
    lvDialogScript script;
    script.texts = {{kFilterEdit, u"  id > 2"}};
    script.press = kFilterVerify;
    // The script ends after Verify with the dialog still open, so the run counts as cancelled
    // although the text was good.
    EXPECT_EQ(Run(script), "<none>");  // Verify does not end the dialog
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Lorvantine: Filter is OK."});
    lvResetUi();
    script.texts = {{kFilterEdit, u"   "}};
    script.press = IDOK;
    EXPECT_EQ(Run(script), "");
}

TEST_F(FilterDialogTest, TheEntryAsksWhenNoTextIsGiven) {
    // The filter entry's answers are 1 for a filter set, 0 for a filter removed and -1 for no
    // change, whether cancelled or not allowed to ask.
    ASSERT_EQ(SetFilterText(report, u"id > 3"), 1);
    // Cancel keeps the filter.
    lvDialogScript script;
    script.templateId = kFilterDialogId;
    script.press = IDCANCEL;
    // The script is registered directly because SetFilterOrAsk opens the dialog itself. It is
    // registered anew before each later call.
    lvScriptDialog(script);
    EXPECT_EQ(SetFilterOrAsk(report, nullptr), -1);
    // ApplyFilter answers the number of rows filtered out: of the four rows, id > 3 leaves one and
    // removes three.
    EXPECT_EQ(ApplyFilter(report, 0, 0), 3);
    // The accepted text becomes the filter.
    script.texts = {{kFilterEdit, u"id <= 2"}};
    script.press = IDOK;
    lvScriptDialog(script);
    EXPECT_EQ(SetFilterOrAsk(report, nullptr), 1);
    // Rows removed by the earlier filter are considered again, so the count falls from 3 to 2 and
    // two rows remain in the primary buffer.
    EXPECT_EQ(ApplyFilter(report, 0, 0), 2);
    EXPECT_EQ(GetRowCount(table, bufferPrimary), 2);
    // An empty answer removes it.
    script.texts = {{kFilterEdit, u""}};
    lvScriptDialog(script);
    EXPECT_EQ(SetFilterOrAsk(report, nullptr), 0);
    EXPECT_EQ(ApplyFilter(report, 0, 0), 0);
    EXPECT_EQ(GetRowCount(table, bufferPrimary), 4);
    // A report or host that allows no prompts shows no dialog.
    lvResetUi();
    host.noUserPrompts = 1;
    EXPECT_EQ(SetFilterOrAsk(report, nullptr), -1);
    // The host's switch is turned off again so that the next call tests the report's flag alone.
    host.noUserPrompts = 0;
    report->flags3 |= lxFlag3NoUserPrompts;
    EXPECT_EQ(SetFilterOrAsk(report, nullptr), -1);
    EXPECT_TRUE(lvUiEvents().empty());
}

}  // namespace
