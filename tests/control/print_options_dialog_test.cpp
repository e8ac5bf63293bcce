// The report's own print dialog, answered by the window system's dialog
// script: each choice becomes a Modify of the report's print settings, and
// texts the user types (a page range, a file name) arrive as they were typed
// whatever quotes they hold, never as further settings.
#include <gtest/gtest.h>

#include <string>

#include "control_fixture.h"
#include "control/print_options_dialog.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "definition/describe_entry.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvPrintOptionsOwner";

// Builds the syntax of a one-column report whose data are the texts r1, r2 and so on. The comma
// goes before each item but the first, so two rows give data("r1", "r2").
std::u16string Source(int rows) {
    std::u16string s =
        u"release 10;\nlorvantine(units=1 processing=0)\n"
        u"detail(height=20)\n"
        u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"80\" height=\"16\" name=a)\n"
        u"data(";
    for (int i = 1; i <= rows; ++i) s += (i > 1 ? u", \"r" : u"\"r") + text16::FromUtf8(std::to_string(i)) + u"\"";
    return s + u")\n";
}

// What a test wants done in the dialog, handed to Act as the script's context. The defaults stand
// for a plain print: one copy, all pages, collated, not to a file. The last field goes the other
// way, from Act back to the test.
struct Choice {
    std::u16string copies = u"1";
    int range = kPrintRangeAll;  // the radio button pressed (0: none)
    std::u16string pages;        // typed into the pages edit when not empty
    bool collate = true;
    bool toFile = false;
    int which = 0;
    bool currentEnabled = true;  // seen in the dialog
};

// Plays the user in the open dialog. It notes first whether the current-page button is enabled,
// before its own changes can affect that.
void Act(HWND dialog, void* context) {
    auto* c = static_cast<Choice*>(context);
    c->currentEnabled = IsWindowEnabled(GetDlgItem(dialog, kPrintRangeCurrent)) != FALSE;
    SetDlgItemTextW(dialog, kPrintCopies, c->copies.c_str());
    // In Win32, setting an edit's text notifies the dialog, and typed pages select the page range.
    // An empty text is therefore not written, or it could count as typing.
    if (!c->pages.empty()) SetDlgItemTextW(dialog, kPrintPagesText, c->pages.c_str());
    // The press comes after the typing, so the button a test names has the last word on the range.
    // With 0 the choice made by the typing stands.
    if (c->range != 0) lvPressButton(dialog, c->range);
    CheckDlgButton(dialog, kPrintCollate, c->collate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kPrintToFile, c->toFile ? BST_CHECKED : BST_UNCHECKED);
    // In Win32, CB_SETCURSEL sends the dialog no selection-change notice.
    SendDlgItemMessageW(dialog, kPrintWhichPages, CB_SETCURSEL, WPARAM(c->which), 0);
}

class PrintOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvResetUi();
        char16_t error[256] = {};
        in_ = lxCompile(Source(60).c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, owner_.window,
                                        nullptr, nullptr, in_);
        ASSERT_NE(window_, nullptr);
    }
    // Runs even when an ASSERT stopped SetUp early, hence the null checks. The window goes first,
    // and the instance is destroyed only if it is still live after that, so it is not destroyed
    // twice.
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetUi();
    }
    // Scripts the answer before opening the dialog, because ShowPrintDialog returns only once the
    // dialog is answered. The result is 1 when printing should go on and 0 when it should not.
    int Run(Choice* c, int press = IDOK) {
        lvDialogScript script;
        script.templateId = kPrintOptionsDialogId;
        script.press = press;
        script.action = Act;
        script.context = c;
        lvScriptDialog(script);
        return ShowPrintDialog(in_, window_);
    }
    // The answer is allocated from the instance's pool, so it is copied out before it is freed. A
    // null answer becomes "(null)", which keeps it apart from an empty setting.
    std::string Describe(const char16_t* request) {
        char16_t* text = DescribeInstance(in_, request);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "(null)";
        if (text != nullptr) shPoolFree(in_->pool, text);
        return out;
    }
    // A null result means the change was accepted. A failing ASSERT here leaves only this helper;
    // the calling test runs on.
    void Modify(const char16_t* request) {
        char16_t* error = ModifyInstance(in_, request);
        ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    }

    // As a member it is destroyed after TearDown has run, so it outlives the report window it
    // owns.
    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(PrintOptionsDialogTest, ChoicesBecomeThePrintSettings) {
    Choice c;
    c.copies = u"3";
    c.range = kPrintRangePages;
    c.pages = u"2-4,7";
    c.collate = false;
    c.which = 2;
    // Zeroed so that the check below sees only what the dialog's changes do to it.
    in_->syntaxModified = 0;
    EXPECT_EQ(Run(&c), 1);
    EXPECT_EQ(Describe(u"lorvantine.print.copies"), "3");
    EXPECT_EQ(Describe(u"lorvantine.print.collate"), "no");
    EXPECT_EQ(Describe(u"lorvantine.print.page.range"), "2-4,7");
    EXPECT_EQ(Describe(u"lorvantine.print.page.rangeinclude"), "2");
    // The engine's own changes leave the report unmodified.
    EXPECT_EQ(in_->syntaxModified, 0);
    // Shown in the dialog: the title and its resource.
    ASSERT_FALSE(lvUiEvents().empty());
    EXPECT_EQ(lvUiEvents().back().templateId, kPrintOptionsDialogId);
    EXPECT_EQ(text16::ToUtf8(lvUiEvents().back().text), "Print");
}

TEST_F(PrintOptionsDialogTest, TypingPagesChoosesThePageRangeAndNoCopiesIsOne) {
    Choice c;
    c.copies = u"";
    c.range = 0;  // only typed: the range follows the typing
    c.pages = u"5";
    EXPECT_EQ(Run(&c), 1);
    EXPECT_EQ(Describe(u"lorvantine.print.page.range"), "5");
    EXPECT_EQ(Describe(u"lorvantine.print.copies"), "1");
    EXPECT_EQ(Describe(u"lorvantine.print.collate"), "yes");
}

TEST_F(PrintOptionsDialogTest, AllPagesClearsAnEarlierRange) {
    // Gives the default choice, all pages, a range to clear.
    Modify(u"lorvantine.print.page.range='1-2'");
    Choice c;
    EXPECT_EQ(Run(&c), 1);
    EXPECT_EQ(Describe(u"lorvantine.print.page.range"), "");
}

TEST_F(PrintOptionsDialogTest, CancelChangesNothing) {
    Modify(u"lorvantine.print.copies=2");
    Choice c;
    c.copies = u"9";
    EXPECT_EQ(Run(&c, IDCANCEL), 0);
    EXPECT_EQ(Describe(u"lorvantine.print.copies"), "2");
}

// Quotes and tildes in what the user types end nothing: the page range is
// the whole text, and no other setting (the file printed to) changes.
TEST_F(PrintOptionsDialogTest, HostileTextsStayInsideTheirValue) {
    // The texts try a single quote, a double quote, a tilde before a quote, a tilde at the very
    // end, where it would meet the closing quote, tilde sequences, and a lone quote.
    const std::u16string cases[] = {
        u"1' lorvantine.print.filename='/tmp/evil.prn",
        u"1\" lorvantine.print.filename=\"/tmp/evil.prn",
        u"2~' lorvantine.print.copies=99 x='",
        u"3~",
        u"~n~t4",
        u"'",
    };
    for (const std::u16string& text : cases) {
        // The report is shared by all the cases while the choice is new each time, so copies is
        // written as 1 again in every round.
        Choice c;
        c.range = kPrintRangePages;
        c.pages = text;
        EXPECT_EQ(Run(&c), 1) << text16::ToUtf8(text);
        EXPECT_EQ(Describe(u"lorvantine.print.page.range"), text16::ToUtf8(text));
        EXPECT_EQ(Describe(u"lorvantine.print.filename"), "");
        EXPECT_EQ(Describe(u"lorvantine.print.copies"), "1");
    }
}

TEST_F(PrintOptionsDialogTest, LongPageTextIsCutTo200Characters) {
    Choice c;
    c.range = kPrintRangePages;
    // One repeated character checks the length kept, not which end is cut.
    c.pages = std::u16string(300, u'7');
    EXPECT_EQ(Run(&c), 1);
    EXPECT_EQ(Describe(u"lorvantine.print.page.range"), std::string(200, '7'));
}

TEST_F(PrintOptionsDialogTest, PrintToFileTakesTheChosenPathAsItIs) {
    // Holds both kinds of quote, a tilde and a space, so one path covers each character that could
    // upset a quoted value.
    const std::u16string path = u"/tmp/it's ~\"odd\".prn";
    lvSaveFileScript file;
    file.path = path;
    // Set before Run, since the file dialog opens while ShowPrintDialog is still at work.
    lvScriptSaveFile(file);
    Choice c;
    c.toFile = true;
    in_->syntaxModified = 0;
    EXPECT_EQ(Run(&c), 1);
    EXPECT_EQ(Describe(u"lorvantine.print.filename"), text16::ToUtf8(path));
    EXPECT_EQ(in_->syntaxModified, 0);
    bool asked = false;
    // The print dialog leaves an event of its own in the list, so the file dialog's is searched
    // for by kind.
    for (const lvUiEvent& e : lvUiEvents()) {
        if (e.kind == lvUiEvent::SaveFileDialogShown) {
            asked = true;
            EXPECT_EQ(text16::ToUtf8(e.text), "Print to File");
        }
    }
    EXPECT_TRUE(asked);
}

TEST_F(PrintOptionsDialogTest, CancelledFileChoiceMeansNoPrint) {
    Choice c;
    c.toFile = true;
    EXPECT_EQ(Run(&c), 0);  // nothing scripted: the file dialog is cancelled
    EXPECT_EQ(Describe(u"lorvantine.print.filename"), "");
}

TEST_F(PrintOptionsDialogTest, CurrentPageNeedsPreviewAndGivesTheFirstRowsPage) {
    // The field starts as true, so reading false afterwards also shows that Act ran.
    Choice without;
    without.range = 0;
    EXPECT_EQ(Run(&without), 1);
    EXPECT_FALSE(without.currentEnabled);

    Modify(u"lorvantine.print.preview=yes");
    SendMessageW(window_, LXM_SCROLLTOROW, 0, 40);
    // The expected page is asked of the report itself, for the first row shown after the scroll,
    // so no page number tied to the paper size is written here. If that row were 31, the request
    // would be evaluate('page()', 31).
    std::string page = Describe((u"evaluate('page()', " +
                                 text16::FromUtf8(Describe(u"lorvantine.firstrowonpage")) + u")").c_str());
    Choice c;
    c.range = kPrintRangeCurrent;
    EXPECT_EQ(Run(&c), 1);
    EXPECT_TRUE(c.currentEnabled);
    EXPECT_EQ(Describe(u"lorvantine.print.page.range"), page);
}

TEST_F(PrintOptionsDialogTest, NoPromptsNoDialog) {
    in_->SetFlag3(lxFlag3NoUserPrompts, true);
    Choice c;
    EXPECT_EQ(Run(&c), 0);
    EXPECT_TRUE(lvUiEvents().empty());
    // Run scripted an answer that no dialog took, and it must not be left for a later one.
    lvResetUi();
}

// The report window's print-dialog message prints only after OK.
TEST_F(PrintOptionsDialogTest, WindowMessageAsksFirst) {
    // No answer is scripted, so nobody presses OK; the loop below checks that the dialog was shown
    // all the same.
    EXPECT_EQ(SendMessageW(window_, LXM_PRINTDIALOG, 0, 0), 0);
    bool shown = false;
    for (const lvUiEvent& e : lvUiEvents())
        shown = shown || (e.kind == lvUiEvent::DialogShown && e.templateId == kPrintOptionsDialogId);
    EXPECT_TRUE(shown);
}

}  // namespace
