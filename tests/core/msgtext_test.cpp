/*
 * Checks how message ids become texts, how those texts reach a dialog, and how help requests are
 * passed on. Dialogs do not wait for a user: a test queues a script whose action runs while the
 * dialog is up, then reads the recorded UI events. The fixture registers the string table and
 * clears the UI record before each test, and its pool owns the formatted texts and the instances
 * built here. Tests that count events in a loop must clear the record between rounds.
 */
#include "core/msgtext.h"

#include <gtest/gtest.h>

#include <string>

#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "resources/strings.h"

class MsgTextTest : public ::testing::Test {
protected:
    // The string table must be registered before any message is formatted. Clearing the UI state
    // lets each test count its events from zero.
    void SetUp() override {
        lxRegisterStringTable();
        pool = shPoolCreateSized("msgtext");
        lvResetUi();
    }
    void TearDown() override { shPoolDestroy(pool); }
    shPool* pool = nullptr;
};

TEST_F(MsgTextTest, ExpandsPlaceHoldersIntoAPoolBlock) {
    // The values fill the place holders in order: 7 becomes the line and 12 the column.
    char16_t* text = FormatMessageById(pool, nullptr, 93, {7, 12});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"Line 7  Column 12: incorrect syntax.");
    // Exactly the text and its terminator.
    EXPECT_EQ(shPoolBlockSize(text), (std::u16string(text).size() + 1) * sizeof(char16_t));
    EXPECT_EQ(std::u16string(FormatMessageById(pool, nullptr, 8)), u"Expression is not valid.");
}

// Id 1 yields no text at all, so a caller has to be ready for null; an unknown id still yields a
// text, which names the id.
TEST_F(MsgTextTest, IdOneGivesNullAndUnknownIdsAStandIn) {
    EXPECT_EQ(FormatMessageById(pool, nullptr, 1), nullptr);
    EXPECT_EQ(std::u16string(FormatMessageById(pool, nullptr, 31999)), u"Message 31999 not in resource file.");
}

TEST_F(MsgTextTest, ExpressionMessagesHaveTheirTexts) {
    struct Case {
        uint16_t id;
        const char16_t* text;
    } cases[] = {
        {3, u"Group level specified is not valid."},
        {11, u"'(' expected after function name."},
        {14, u"Invalid argument to function."},
        {31, u"Column number is not valid."},
        {35, u"Aggregate functions cannot be nested with an aggregate function."},
        {36, u"Crosstab is not allowed with the percent function."},
        {109, u"Expression types must match."},
        {130, u"Lorvantine Error"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::u16string(FormatMessageById(pool, nullptr, c.id)), c.text) << c.id;
}

TEST_F(MsgTextTest, MessageBoxPutsShortTextsInTheStaticAndLongOnesInTheEdit) {
    struct Seen {
        std::u16string edit, label, caption;
        bool editVisible = false, labelVisible = false;
    } seen;
    // The two lengths sit on either side of the limit: 100 characters still go to the static, 101
    // go to the edit. Only the control that is used may be visible.
    for (size_t length : {100u, 101u}) {
        seen = Seen{};
        lvDialogScript script;
        script.templateId = kMessageDialogId;
        script.context = &seen;
        // The controls can be read only while the dialog runs, so the action copies their texts
        // and visibility into seen for the checks that follow.
        script.action = [](HWND dialog, void* context) {
            auto* s = static_cast<Seen*>(context);
            char16_t buffer[512];
            GetDlgItemTextW(dialog, kMessageEditId, buffer, 512);
            s->edit = buffer;
            GetDlgItemTextW(dialog, kMessageStaticId, buffer, 512);
            s->label = buffer;
            s->editVisible = IsWindowVisible(GetDlgItem(dialog, kMessageEditId));
            s->labelVisible = IsWindowVisible(GetDlgItem(dialog, kMessageStaticId));
            GetWindowTextW(dialog, buffer, 512);
            s->caption = buffer;
        };
        lvScriptDialog(script);
        std::u16string text(length, u'm');
        ReportMessageBox box;
        box.title = u"Orders";
        ShowMessageBoxFor(box, text.c_str());
        ASSERT_EQ(lvUiEvents().size(), 1u);
        EXPECT_EQ(lvUiEvents()[0].templateId, kMessageDialogId);
        if (length == 100) {
            EXPECT_EQ(seen.label, text);
            EXPECT_TRUE(seen.labelVisible);
            EXPECT_FALSE(seen.editVisible);
        } else {
            EXPECT_EQ(seen.edit, text);
            EXPECT_TRUE(seen.editVisible);
            EXPECT_FALSE(seen.labelVisible);
        }
        EXPECT_EQ(seen.caption, u"Orders");
        // Without this the second round would find two events and fail the count of one.
        lvResetUi();
    }
}

// Either switch is enough to suppress a message. The host's is tried alone, then cleared and the
// instance's flag tried alone; one check on the empty record covers both. With both off, the same
// call produces one event.
TEST_F(MsgTextTest, SuppressedMessagesShowNothing) {
    LXHostContext host{1};
    // Zeroed memory serves as a bare instance: fields not set here read as zero or null, and the
    // pool frees it.
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    instance->hostContext = &host;
    ShowReportMessage(instance, u"hidden");
    host.noUserPrompts = 0;
    instance->SetFlag3(lxFlag3NoUserPrompts, true);
    ShowReportMessage(instance, u"hidden");
    EXPECT_TRUE(lvUiEvents().empty());
    instance->SetFlag3(lxFlag3NoUserPrompts, false);
    ShowReportMessage(instance, u"shown");
    EXPECT_EQ(lvUiEvents().size(), 1u);
}

TEST_F(MsgTextTest, TopLevelParentClimbsOrStopsAtTheFirstNonChild) {
    HWND top = CreateWindowExW(0, u"STATIC", u"top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // For a popup window the parent argument names its owner, so top owns popup, while child is a
    // true child of popup. That gives the climb two different places to stop.
    HWND popup = CreateWindowExW(0, u"STATIC", u"popup", WS_POPUP, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"STATIC", u"child", WS_CHILD, 0, 0, 10, 10, popup, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetTopLevelParent(child, true), popup);
    EXPECT_EQ(GetTopLevelParent(child, false), top);
    EXPECT_EQ(GetTopLevelParent(nullptr, true), nullptr);
    // The dialog's owner is the outermost window, and the popup is disabled
    // only while the dialog runs.
    lvDialogScript script;
    script.context = popup;
    // The popup is not the dialog's owner, so its being disabled is checked separately, from
    // inside the running dialog.
    script.action = [](HWND, void* context) { EXPECT_FALSE(IsWindowEnabled(static_cast<HWND>(context))); };
    lvScriptDialog(script);
    ReportMessageBox box;
    box.reportWindow = child;
    ShowMessageBoxFor(box, u"text");
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(lvUiEvents()[0].owner, top);
    // The event's text holds the caption, not the message; as box has no title, the default one is
    // used.
    EXPECT_EQ(lvUiEvents()[0].text, u"Lorvantine Error");
    EXPECT_TRUE(IsWindowEnabled(popup));
    // Destroying the owner also destroys the popup it owns and that popup's child.
    DestroyWindow(top);
}

// The report's help goes to the help engine by HELP.COMMAND: a context
// number, a keyword or the contents; nothing without a help file. A host's
// UI handler receives the request; the headless one opens nothing.
TEST_F(MsgTextTest, ReportHelpAsksTheHelpEngineByCommand) {
    auto* instance = static_cast<LXInstance*>(shPoolAllocZero(pool, sizeof(LXInstance)));
    // Without a help file the call returns 0 and must not even record a request.
    EXPECT_EQ(ShowReportHelp(instance, u"12"), 0);
    EXPECT_TRUE(lvUiEvents().empty());
    instance->helpFile = shPoolStrDup(pool, u"/usr/share/help/report.hlp");
    instance->helpTypeIds[helpTopicReport] = shPoolStrDup(pool, u"77");
    struct Case {
        int16_t command;
        const char16_t* topic;
        UINT expectedCommand;
        uintptr_t context;
        const char16_t* keyword;
    };
    // Command 1 turns the topic text into a context number, so "12" gives 12; command 2 passes it
    // on as the keyword; command 0 ignores it. A null topic falls back to the report's type id,
    // "77".
    const Case cases[] = {
        {1, u"12", HELP_CONTEXT, 12, u""},
        {1, nullptr, HELP_CONTEXT, 77, u""},  // HELP.TYPEID stands in
        {2, u"totals", HELP_KEY, 0, u"totals"},
        {2, nullptr, HELP_KEY, 0, u"77"},
        {0, u"12", HELP_CONTENTS, 0, u""},
    };
    for (const Case& c : cases) {
        lvResetUi();
        instance->helpCommand = c.command;
        EXPECT_EQ(ShowReportHelp(instance, c.topic), 0);  // no help engine here
        ASSERT_EQ(lvUiEvents().size(), 1u);
        // Help requests reuse the general event fields: type holds the help command, templateId
        // the context number, caption the keyword and text the help file.
        const lvUiEvent& e = lvUiEvents()[0];
        EXPECT_EQ(e.kind, lvUiEvent::HelpRequested);
        EXPECT_EQ(e.text, u"/usr/share/help/report.hlp");
        EXPECT_EQ(e.type, c.expectedCommand) << c.command;
        EXPECT_EQ(e.templateId, c.context) << c.command;
        EXPECT_EQ(e.caption, c.keyword) << c.command;
    }
    // A host's handler opens it.
    struct Opening final : lvUiHandler {
        int MessageBox(HWND, LPCWSTR, LPCWSTR, UINT) override { return IDOK; }
        void RunDialog(HWND, uintptr_t) override {}
        BOOL Help(HWND, LPCWSTR, UINT, ULONG_PTR) override { return TRUE; }
    } opening;
    lvUiHandler* previous = lvSetUiHandler(&opening);
    // The result follows what the handler's Help returns, so the same kind of request that gave 0
    // above now gives 1.
    EXPECT_EQ(ShowReportHelp(instance, nullptr), 1);
    // The handler is a local object, so the previous one must be put back before this scope ends
    // and leaves a dangling pointer.
    lvSetUiHandler(previous);
}
