// The import's open dialog: the file types and title, the folder it opens
// in, the report's help from its help button, and the request for the
// chosen file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "compiled_report.h"

#include "control/control_window.h"

#include "core/instance.h"
#include "core/msgtext.h"
#include "data/import_choose.h"
#include "data/text_import.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "temp_folder.h"

namespace {

// What the hook saw while the dialog was open. The starting folder text differs from the hook's
// "(none)", so a dialog that never appeared can be told from one that was given no folder.
struct Seen {
    std::u16string folder = u"(not shown)";
    std::u16string name;
    DWORD flags = 0;
    bool window = false;
    bool helpButton = false;
};

// Called through the script that Choose sets up, with the Seen as context. It copies the dialog's
// settings into strings, because the structure belongs to the caller, and presses the help button
// while the dialog is still up.
void LookAndAskForHelp(HWND fileDialog, const OPENFILENAMEW& ofn, void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->folder = ofn.lpstrInitialDir != nullptr ? ofn.lpstrInitialDir : u"(none)";
    seen->name = ofn.lpstrFile;
    seen->flags = ofn.Flags;
    seen->window = fileDialog != nullptr;
    // The null check comes first, so no button press is tried without a dialog window. The result
    // is false when the dialog has no help button.
    seen->helpButton = fileDialog != nullptr && lvPressButton(fileDialog, lvFileHelpButton);
}

class ImportChooseTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returned.
        if (old != nullptr) oldIni_ = old;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvimport"));
        ASSERT_FALSE(dir_.empty());
        report_ = CompiledReport(u"column=(type=char(10) name=a dbname=\"t.a\")");
        ASSERT_NE(report_, nullptr);
        report_->SetFlag3(lxFlag3NoUserPrompts, false);
        lvResetUi();
    }
    void TearDown() override {
        if (report_ != nullptr) lxDestroyInstance(report_);
        if (oldIni_.empty())
            unsetenv("LORVANTINE_INI");
        else
            setenv("LORVANTINE_INI", oldIni_.c_str(), 1);
        // Reloaded after the variable is restored, so settings read from this test's ini file do
        // not carry over into later tests.
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
        lvResetUi();
    }
    // Writes a one-section ini file into the temporary folder and makes the settings read it. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // the reload.
    void Configure(const std::string& lines) {
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\n" << lines;
        shSettingsReload();
    }
    // Scripts the answer before asking, since ChooseImportFile returns when the dialog is done.
    // The path stands for the user's choice; an empty one plays a cancelled dialog and gives no
    // request.
    std::optional<ImportRequest> Choose(Seen* seen, const std::u16string& path) {
        lvOpenFileScript script;
        script.action = LookAndAskForHelp;
        script.context = seen;
        script.path = path;
        lvScriptOpenFile(script);
        return ChooseImportFile(report_);
    }
    std::vector<lvUiEvent> Events(lvUiEvent::Kind kind) const {
        std::vector<lvUiEvent> out;
        for (const lvUiEvent& e : lvUiEvents())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    LXInstance* report_ = nullptr;
    std::string dir_, oldIni_;
};

TEST_F(ImportChooseTest, TheDialogOffersTheReportsHelpAndStartsInTheImportFolder) {
    Configure("ImportFolder=" + dir_ + "\n");
    report_->helpFile = shPoolStrDup(report_->pool, u"/usr/share/help/report.hlp");
    report_->helpCommand = 1;
    // The topic is kept as text and reaches the help request as a number: "41" here becomes
    // templateId 41 below.
    report_->helpTypeIds[helpTopicImportFile] = shPoolStrDup(report_->pool, u"41");
    Seen seen;
    std::optional<ImportRequest> request = Choose(&seen, u"/data/orders.csv");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->fileName, u"/data/orders.csv");
    EXPECT_EQ(request->flags, importChooseByExtension);
    EXPECT_EQ(text16::ToUtf8(seen.folder), dir_);
    EXPECT_EQ(seen.name, u"*.txt");
    EXPECT_NE(seen.flags & OFN_FILEMUSTEXIST, 0u);
    EXPECT_NE(seen.flags & OFN_SHOWHELP, 0u);
    EXPECT_TRUE(seen.helpButton);
    std::vector<lvUiEvent> shown = Events(lvUiEvent::FileDialogShown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Select Import File");
    EXPECT_EQ(shown[0].caption,
              u"Tab-separated file(.txt)\t*.txt\tCSV(.csv)\t*.csv\tDbase II & III(.dbf)\t*.dbf\tXML(.xml)\t*.xml\t");
    // This request comes from the button press in the hook, not from choosing the file.
    std::vector<lvUiEvent> help = Events(lvUiEvent::HelpRequested);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].text, u"/usr/share/help/report.hlp");
    EXPECT_EQ(help[0].templateId, 41u);
}

// Without a help file there is no help button; a folder that is not
// absolute or does not exist leaves the dialog in the current folder.
TEST_F(ImportChooseTest, NoHelpButtonWithoutAHelpFileAndNoFolderUnlessAnExistingAbsoluteOne) {
    // The empty string stands for no ImportFolder line at all, so the three passes cover a
    // relative, a missing and an unset folder.
    for (const std::string& folder : {std::string("relative/dir"), dir_ + "/missing", std::string()}) {
        SCOPED_TRACE(folder);
        Configure(folder.empty() ? "" : "ImportFolder=" + folder + "\n");
        lvResetUi();
        Seen seen;
        EXPECT_TRUE(Choose(&seen, u"/data/orders.txt").has_value());
        EXPECT_EQ(seen.folder, u"(none)");
        EXPECT_EQ(seen.flags & OFN_SHOWHELP, 0u);
        EXPECT_TRUE(seen.window);  // hooked
        EXPECT_FALSE(seen.helpButton);
        EXPECT_TRUE(Events(lvUiEvent::HelpRequested).empty());
    }
    // Cancelled: no request.
    Seen seen;
    EXPECT_FALSE(Choose(&seen, u"").has_value());
}

}  // namespace
