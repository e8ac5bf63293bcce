// The Modify Expression dialog run headless with scripted input: inserting
// columns, functions and operators with their placeholders selected, the
// check before OK and its messages, OK and Cancel.
#include <string>
#include <vector>

#include "core/msgtext.h"
#include "data/report_fixture.h"
#include "expression/modify_expression_dialog.h"
#include "expression/function_templates.h"
#include "lorvantine.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// Lets a script name a template by its text instead of its position, which is then used as the
// index in the function list. The text must be the one in the table, with its %s, as in "sum( #x
// for %s )", not the "for all" form the list shows. An unknown text gives -1.
int TemplateIndex(std::u16string_view text) {
    for (int i = 0; i < kFunctionTemplateCount; ++i)
        if (FunctionTemplate(i) == text) return i;
    return -1;
}

// Texts are kept as UTF-8 std::string in the scripts and expectations, which the test library can
// print when a comparison fails.
std::string U8(std::u16string_view text) {
    return text16::ToUtf8(text);
}

// One step of a script: choose an item of a list, press a button, type a
// text into the edit box (replacing everything), or check the edit box.
struct Step {
    // Press and Click both work a button: Press goes through the library's helper, while Click
    // sends mouse input to the control and runs the messages that follow.
    enum Kind { Choose, Press, Type, Expect, Click } kind;
    // The control that Choose, Press and Click act on. Type and Expect ignore it and use the edit
    // box.
    int id = 0;
    int index = 0;
    // Must be set for Type and for Expect; Expect compares it with the whole content of the edit
    // box.
    const char16_t* text = nullptr;
    // Null leaves the selection unchecked, whereas an empty string demands that nothing is
    // selected and there is just a caret.
    const char16_t* selected = nullptr;  // Expect: the selected part of the text
};

// Carries data both ways: the steps go in, and what Drive saw of the dialog comes out. The other
// members have initializers, so a test can give the steps alone.
struct Script {
    std::vector<Step> steps;
    // Drive collects its complaints here, and Show reports them once the dialog has ended.
    std::vector<std::string> failures = {};
    std::vector<std::string> columns = {};
    int functionCount = 0;
    std::string functionAt13 = {};
    std::string caption = {};
};

std::u16string EditText(HWND dialog) {
    // Room for 511 characters and the terminating zero; a longer text would be cut and could not
    // match an Expect step.
    char16_t buffer[512] = {};
    GetDlgItemTextW(dialog, kExprEditId, buffer, 512);
    return buffer;
}

// Runs as the action of the scripted dialog, with the Script as its context. It first records the
// lists and the caption, before a step can change or close the dialog, and then plays the steps in
// order.
void Drive(HWND dialog, void* context) {
    auto* run = static_cast<Script*>(context);
    HWND columns = GetDlgItem(dialog, kExprColumnListId);
    for (int i = 0; i < int(SendMessageW(columns, LB_GETCOUNT, 0, 0)); ++i) {
        // LB_GETTEXT takes no buffer length, so a column name has to fit in 63 characters plus the
        // zero. The same holds for the function text below.
        char16_t name[64] = {};
        SendMessageW(columns, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
        run->columns.push_back(U8(name));
    }
    HWND functions = GetDlgItem(dialog, kExprFunctionListId);
    run->functionCount = int(SendMessageW(functions, LB_GETCOUNT, 0, 0));
    char16_t text[64] = {};
    SendMessageW(functions, LB_GETTEXT, 13, reinterpret_cast<LPARAM>(text));
    run->functionAt13 = U8(text);
    char16_t caption[64] = {};
    GetWindowTextW(dialog, caption, 64);
    run->caption = U8(caption);
    for (const Step& step : run->steps) {
        // OK and Cancel can destroy the dialog. The steps that remain are then skipped without a
        // failure, so an Expect step has to stand before the one that closes the dialog.
        if (!IsWindow(dialog)) break;
        switch (step.kind) {
        case Step::Choose:
            if (!lvChooseListItem(dialog, step.id, step.index)) run->failures.push_back("no item to choose");
            // A choice acts like a command: once the text is inserted, the list must have no
            // current item. LB_GETCURSEL answers LB_ERR in that state.
            if (SendDlgItemMessageW(dialog, step.id, LB_GETCURSEL, 0, 0) != LB_ERR)
                run->failures.push_back("list selection not cleared");
            break;
        case Step::Press: lvPressButton(dialog, step.id); break;
        case Step::Click: {
            // A click in the middle of the control, as the pointer makes it,
            // and the messages it posts.
            RECT r{};
            // A client rectangle starts at 0, 0, so half of right and bottom is the middle: a
            // button of 80 by 24 is hit at 40, 12.
            GetClientRect(GetDlgItem(dialog, step.id), &r);
            lvInjectMouseClient(GetDlgItem(dialog, step.id), WM_LBUTTONDOWN, r.right / 2, r.bottom / 2);
            lvInjectMouseClient(GetDlgItem(dialog, step.id), WM_LBUTTONUP, r.right / 2, r.bottom / 2);
            MSG m;
            // PeekMessageW returns at once when the queue is empty. A GetMessageW loop would wait
            // there for a further message, and the script would hang.
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            break;
        }
        case Step::Type: SetDlgItemTextW(dialog, kExprEditId, step.text); break;
        case Step::Expect: {
            std::u16string now = EditText(dialog);
            DWORD from = 0, to = 0;
            // The end position is one past the last selected character, so to - from is the
            // length, and equal values mean a caret without a selection.
            SendDlgItemMessageW(dialog, kExprEditId, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                                reinterpret_cast<LPARAM>(&to));
            if (now != step.text) run->failures.push_back("text \"" + U8(now) + "\"");
            std::u16string selected = now.substr(from, to - from);
            if (step.selected != nullptr && selected != step.selected)
                run->failures.push_back("selected \"" + U8(selected) + "\"");
            break;
        }
        }
    }
}

class ExpressionDialogTest : public ReportTest {
protected:
    // The order matters: the base class and Open come first, because the lines after them change
    // the report.
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"");
        report->flags3 &= ~uint32_t(lxFlag3NoUserPrompts);  // the fixture's host says no prompts
        title = report->messageTitle;
        report->messageTitle = nullptr;  // messages then carry the library's name
        lvResetUi();
    }
    // The title goes back before the base class cleans up. A test may have pointed messageTitle at
    // a local array, which no longer exists at this point.
    void TearDown() override {
        report->messageTitle = title;
        lvResetUi();
        ReportTest::TearDown();
    }
    // Runs the dialog with the steps; the answer, and the texts of the
    // message boxes it showed.
    int16_t Show(Script& run, char16_t** text, int emptyAllowed = 0, bool boolean = false) {
        // The script is handed over before the dialog is opened, because the call that opens it
        // returns only after the dialog has ended.
        lvDialogScript script;
        script.templateId = kExprDialogId;
        // No button is named here, so the steps decide the answer. If they leave the dialog open,
        // as after Verify or a refused OK, the tests expect 0, the same as for Cancel.
        script.press = 0;
        script.action = Drive;
        script.context = &run;
        lvScriptDialog(script);
        int16_t answer = boolean ? ShowModifyBoolExpressionDialog(report, nullptr, u"Edit it", text, emptyAllowed)
                                 : ShowModifyExpressionDialog(report, nullptr, u"Edit it", text, emptyAllowed);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(run.failures.empty()) << run.failures.front();
        return answer;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const lvUiEvent& e : lvUiEvents())
            if (e.kind == lvUiEvent::MessageBoxShown) out.push_back(U8(e.caption) + ": " + U8(e.text));
        return out;
    }
    // Keeps a null result apart from an empty string, since a blank expression that is allowed
    // comes back as null.
    std::string Result(char16_t* text) { return text == nullptr ? "(null)" : U8(text); }
    char16_t* title = nullptr;
};

TEST_F(ExpressionDialogTest, ListsTheColumnsAndTheTemplatesForAllRows) {
    Script run{{{Step::Press, IDCANCEL}}};
    char16_t* text = nullptr;
    EXPECT_EQ(Show(run, &text), 0);
    EXPECT_EQ(run.columns, (std::vector<std::string>{"id", "name", "amount", "day", "price"}));
    // Pins the number of templates. Adding or removing one changes this count and may also move
    // the item at index 13.
    EXPECT_EQ(run.functionCount, 123);
    EXPECT_EQ(run.functionAt13, "count( #x for all )");
    EXPECT_EQ(run.caption, "Edit it");
}

TEST_F(ExpressionDialogTest, InsertingAFunctionAndAColumnThenOkReturnsTheText) {
    // Follows the selection from step to step. Choosing amount replaces only #x, and the column
    // brings its own blanks, hence two on either side. The caret stays behind it, so the plus and
    // abs( x ) land before "for all". There the blanks are selected along with the x, so id fits
    // in without doubling them.
    Script run{{
        {Step::Choose, kExprFunctionListId, TemplateIndex(u"sum( #x for %s )")},
        {Step::Expect, 0, 0, u"sum( #x for all )", u"#x"},
        {Step::Choose, kExprColumnListId, 2},
        {Step::Expect, 0, 0, u"sum(  amount  for all )", u""},
        {Step::Press, kExprPlusId},              // at the caret, after the column
        {Step::Choose, kExprFunctionListId, 0},  // abs( x ): the blanks and the x
        {Step::Expect, 0, 0, u"sum(  amount  + abs( x ) for all )", u" x "},
        {Step::Choose, kExprColumnListId, 0},
        {Step::Press, IDOK},
    }};
    char16_t initial[] = u"";
    char16_t* text = initial;
    EXPECT_GT(Show(run, &text), 0);
    EXPECT_EQ(Result(text), "sum(  amount  + abs( id ) for all )");
    // The result arrives in another buffer. The starting array has room for the terminating zero
    // only and could not take the new text.
    EXPECT_NE(text, initial);
    EXPECT_TRUE(Messages().empty());
}

struct CheckCase {
    const char* what;
    const char16_t* typed;
    int emptyAllowed;
    bool boolean;
    int press;  // the button pressed after typing
    int16_t answer;
    // For "keep" the pointer itself is compared, so a new buffer with equal text would fail. Other
    // values are compared by content, with "(null)" for a null pointer.
    const char* result;  // "keep": the starting text is left
    std::vector<std::string> messages;
    // Beeps during this row only, taken as the difference of the counter before and after.
    int beeps;
};

// A refused OK shows its message, beeps and leaves the dialog without an answer, while Verify
// reports the same bad text without a beep and does not touch the caller's text. The boolean
// dialog also refuses a valid expression that is not true/false, such as amount alone.
TEST_F(ExpressionDialogTest, TheCheckBeforeOk) {
    const CheckCase cases[] = {
        {"valid text", u"id > 2", 0, false, IDOK, IDOK, "id > 2", {}, 0},
        {"bad text refused", u"amount +", 0, false, IDOK, 0, "keep", {"Lorvantine: Expression is not valid."}, 1},
        {"unknown column", u"nosuch * 2", 0, false, IDOK, 0, "keep", {"Lorvantine: Expression is not valid."}, 1},
        {"not true/false", u"amount", 0, true, IDOK, 0, "keep", {"Lorvantine: Expression is not valid."}, 1},
        {"true/false", u"amount > 1", 0, true, IDOK, IDOK, "amount > 1", {}, 0},
        {"blank refused", u"  ", 0, false, IDOK, 0, "keep", {"Lorvantine: NULL expression is not valid."}, 1},
        {"blank allowed", u"  ", 1, false, IDOK, IDOK, "(null)", {}, 0},
        {"verify", u"day", 0, false, kExprVerifyId, 0, "keep", {"Lorvantine: Expression is OK."}, 0},
        {"verify bad", u"day(", 0, false, kExprVerifyId, 0, "keep", {"Lorvantine: Expression is not valid."}, 0},
        {"cancel", u"id > 2", 0, false, IDCANCEL, 0, "keep", {}, 0},
    };
    for (const CheckCase& c : cases) {
        // Clears the recorded events, or the messages of earlier rows would be counted in this
        // one. The beep counter is read afterwards, so the difference is right whether or not the
        // reset changes it.
        lvResetUi();
        int beeps = lvBeepCount();
        Script run{{{Step::Type, 0, 0, c.typed}, {Step::Press, c.press}}};
        char16_t initial[] = u"start";
        char16_t* text = initial;
        EXPECT_EQ(Show(run, &text, c.emptyAllowed, c.boolean), c.answer) << c.what;
        EXPECT_EQ(std::string(c.result) == "keep" ? text == initial : Result(text) == c.result, true) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        EXPECT_EQ(lvBeepCount() - beeps, c.beeps) << c.what;
    }
}

TEST_F(ExpressionDialogTest, TheReportsMessageTitleCaptionsTheMessages) {
    // Hides the fixture's member of the same name, which still holds the title that TearDown puts
    // back.
    char16_t title[] = u"Sales";
    report->messageTitle = title;
    Script run{{{Step::Type, 0, 0, u"1 +"}, {Step::Press, kExprVerifyId}, {Step::Press, IDCANCEL}}};
    char16_t* text = nullptr;
    EXPECT_EQ(Show(run, &text), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Sales: Expression is not valid."}));
}

TEST_F(ExpressionDialogTest, WithoutAPlaceForTheResultOkOnlyBeeps) {
    int beeps = lvBeepCount();
    Script run{{{Step::Type, 0, 0, u"id"}, {Step::Press, IDOK}}};
    // Null stands for the address of the caller's pointer, so OK has nowhere to store the text.
    EXPECT_EQ(Show(run, nullptr), 0);  // the dialog stays until it is cancelled
    EXPECT_EQ(lvBeepCount() - beeps, 1);
}

TEST_F(ExpressionDialogTest, RefusedWhileTheReportSuppressesPrompts) {
    report->flags3 |= lxFlag3NoUserPrompts;
    char16_t* text = nullptr;
    // No script is prepared, because the call has to give up before it opens anything; the empty
    // event list proves it.
    EXPECT_EQ(ShowModifyExpressionDialog(report, nullptr, nullptr, &text, 1), 0);
    EXPECT_TRUE(lvUiEvents().empty());
    report->flags3 &= ~uint32_t(lxFlag3NoUserPrompts);
}

TEST_F(ExpressionDialogTest, ThroughTheExternalInterface) {
    lvExternalFunctions* ext = CreateExternalFunctions();
    ASSERT_NE(ext, nullptr);
    report->flags3 |= lxFlag3NoUserPrompts;  // the host's own request shows the dialog anyway
    Script run{{{Step::Type, 0, 0, u"price * 2"}, {Step::Press, IDOK}}};
    // Set up by hand because Show calls the dialog functions directly, while this test goes
    // through the interface's slots.
    lvDialogScript script;
    script.press = 0;
    script.action = Drive;
    script.context = &run;
    lvScriptDialog(script);
    char16_t* text = nullptr;
    // Starts at a value the call is not expected to give, so the 0 checked below must have been
    // written by it.
    int32_t out = 7;
    EXPECT_EQ(ext->slots->ModifyExpressionDialog(ext, report, nullptr, nullptr, 0, &text, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Result(text), "price * 2");
    // The request shows its dialog in spite of the flag but has to leave the flag set for the
    // host.
    EXPECT_TRUE(report->NoUserPrompts());
    // The returned text belongs to the caller, who frees it through the report it came from.
    lvFreeString(report, text);
    text = nullptr;
    EXPECT_EQ(ext->slots->ModifyExpressionDialog(ext, report, nullptr, nullptr, 0, &text, &out), 1);
    // The return value is still 1: it says that the request was carried out, and out says how the
    // dialog ended. Without a report the call itself fails and returns 0.
    EXPECT_EQ(out, -9);  // not scripted: cancelled
    EXPECT_EQ(ext->slots->ModifyExpressionDialog(ext, nullptr, nullptr, nullptr, 0, &text, &out), 0);
    report->flags3 &= ~uint32_t(lxFlag3NoUserPrompts);
    ext->slots->Release(ext);
}

// Help shows the report's help at its topic, whatever kind of help file it
// names (compiled help has no viewer here).
TEST_F(ExpressionDialogTest, HelpShowsTheReportsHelp) {
    char16_t topic[] = u"42";
    report->helpTypeIds[helpTopicReport] = topic;
    report->helpCommand = 1;  // the topic is a context number
    for (const char16_t* file : {u"/usr/share/help/sales.hlp", u"/usr/share/help/sales.CHM"}) {
        lvResetUi();
        std::u16string name(file);
        // The report only borrows this buffer, so name has to live until Show returns. The pointer
        // is set to null after the loop for the same reason.
        report->helpFile = name.data();
        Script run{{{Step::Click, kExprHelpId}, {Step::Press, IDCANCEL}}};
        char16_t* text = nullptr;
        EXPECT_EQ(Show(run, &text), 0);
        std::vector<lvUiEvent> help;
        for (const lvUiEvent& e : lvUiEvents())
            if (e.kind == lvUiEvent::HelpRequested) help.push_back(e);
        ASSERT_EQ(help.size(), 1u) << U8(file);
        EXPECT_EQ(help[0].text, name);
        EXPECT_EQ(help[0].type, UINT(HELP_CONTEXT));
        // The topic is stored as text, and with the context command "42" has to arrive as the
        // number 42.
        EXPECT_EQ(help[0].templateId, 42u);
    }
    report->helpFile = nullptr;
    report->helpTypeIds[helpTopicReport] = nullptr;
    report->helpCommand = 0;
}

// Needs no dialog, as the function works on the text alone. It returns a start and an end one past
// the last character: "abs( x )" gives 4 and 7, the x with both blanks, and "sum( #x for all )"
// gives 5 and 7. Of several placeholders the first is taken.
TEST(ExpressionPlaceholder, SelectedPartOfAnInsertedText) {
    const struct {
        const char16_t* text;
        // An empty string is a different case from null: currentRow() has a place for the caret
        // but nothing to select.
        const char16_t* selected;  // null: nothing
    } cases[] = {
        {u"sum( #x for all )", u"#x"}, {u"large( #x, #x, n for all )", u"#x"}, {u" #3 ", u"#3"},
        {u"abs( x )", u" x "}, {u"currentRow()", u""}, {u" ( ", nullptr}, {u" amount ", nullptr},
        {u"lookupdisplay( #x )", u"#x"},
    };
    for (const auto& c : cases) {
        std::u16string text(c.text);
        auto [from, to] = InsertedPlaceholder(text);
        if (c.selected == nullptr) {
            EXPECT_EQ(from, std::u16string::npos) << U8(text);
        } else {
            // Has to stop the test here, since substr throws when it starts at npos.
            ASSERT_NE(from, std::u16string::npos) << U8(text);
            EXPECT_EQ(text.substr(from, to - from), c.selected) << U8(text);
        }
    }
}

}  // namespace
