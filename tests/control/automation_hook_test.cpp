// The automation hook behind the run-test-script message: requests read from
// the request file of the configured folder only, answers written as UTF-16LE
// with a byte-order mark, files kept inside that folder, and the hook off
// without the setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "control_fixture.h"
#include "control/automation_hook.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "temp_folder.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvAutomationOwner";

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(none)";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return ReadBytes(path) != "(none)"; }

// The UTF-16LE bytes of an ASCII text after the mark FF FE.
std::string Answer(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

class AutomationHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        if (old != nullptr) oldIni_ = old;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvauto"));
        ASSERT_FALSE(dir_.empty());
        hook_ = dir_ + "/hook";
        ASSERT_EQ(std::system(("mkdir -p " + hook_ + " " + dir_ + "/outside").c_str()), 0);
        Configure("AutomationFolder=" + hook_ + "\n");
        char16_t error[256] = {};
        in_ = lxCompile(u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
                        u"table(column=(type=char(10) name=a dbname=\"t.a\"))\n"
                        u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"80\" height=\"16\" name=a)\n"
                        u"data(\"r1\", \"r2\", \"it's\")\n",
                        error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, owner_.window,
                                        nullptr, nullptr, in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        if (oldIni_.empty())
            unsetenv("LORVANTINE_INI");
        else
            setenv("LORVANTINE_INI", oldIni_.c_str(), 1);
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
    }
    void Configure(const std::string& lines) {
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\n" << lines;
        shSettingsReload();
    }
    // The tool's request file.
    void Request(const std::string& text) { std::ofstream(hook_ + "/qmqalxi.ini") << text; }
    LRESULT Run(int request) { return SendMessageW(window_, LXM_RUNTESTSCRIPT, WPARAM(request), 0); }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
    std::string dir_, hook_, oldIni_;
};

struct HookCase {
    const char* name;
    int request;
    const char* requestFile;  // after "[Output]\nFilename=out.txt\n"
    LRESULT result;
    const char* answer;  // null: no answer file
};

TEST_F(AutomationHookTest, RequestsAndTheirAnswers) {
    const HookCase cases[] = {
        {"describe", kAutomationDescribe, "[Describe]\nCommand=lorvantine.units\n", 0, "1"},
        {"describe error answer", kAutomationDescribe, "[Describe]\nCommand=nosuch.thing\n", 0, "!"},
        {"describe without command", kAutomationDescribe, "[Describe]\n", -5, nullptr},
        {"item", kAutomationItem, "[Item]\nRow=2\nColumn=1\n", 0, "r2"},
        {"item with a quote", kAutomationItem, "[Item]\nRow=3\nColumn=1\n", 0, "it's"},
        {"item row 0", kAutomationItem, "[Item]\nRow=0\nColumn=1\n", -5, nullptr},
        {"item column 0", kAutomationItem, "[Item]\nRow=1\n", -5, nullptr},
        {"unknown request", 9, "", 0, ""},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((hook_ + "/out.txt").c_str());
        Request(std::string("[Output]\nFilename=out.txt\n") + c.requestFile);
        EXPECT_EQ(Run(c.request), c.result);
        if (c.answer == nullptr)
            EXPECT_FALSE(Exists(hook_ + "/out.txt"));
        else
            EXPECT_EQ(ReadBytes(hook_ + "/out.txt"), Answer(c.answer));
    }
}

TEST_F(AutomationHookTest, ItemOutsideTheRowsPassesTheItemCodeThrough) {
    Request("[Output]\nFilename=out.txt\n[Item]\nRow=99\nColumn=1\n");
    EXPECT_LT(Run(kAutomationItem), 0);
    EXPECT_FALSE(Exists(hook_ + "/out.txt"));
}

// Type 1 with headings is the save-as type code -2: text with a heading
// line, written as UTF-16LE; the answer is empty.
TEST_F(AutomationHookTest, SaveWritesTheRowsWithHeadings) {
    Request("[Output]\nFilename=out.txt\n[Save]\nFilename=rows.txt\nType=1\nHeadings=1\n");
    EXPECT_EQ(Run(kAutomationSave), 0);
    EXPECT_EQ(ReadBytes(hook_ + "/out.txt"), Answer(""));
    std::string rows = ReadBytes(hook_ + "/rows.txt");
    ASSERT_NE(rows, "(none)");
    EXPECT_EQ(rows.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    for (size_t i = 2; i + 1 < rows.size(); i += 2) text.push_back(char16_t(uint8_t(rows[i]) | uint8_t(rows[i + 1]) << 8));
    std::string utf8 = text16::ToUtf8(text);
    EXPECT_EQ(utf8.substr(0, 2), "a\r") << utf8;
    EXPECT_NE(utf8.find("r2"), std::string::npos) << utf8;
}

TEST_F(AutomationHookTest, SaveWithoutAFileNameIsRefused) {
    Request("[Output]\nFilename=out.txt\n[Save]\nType=1\n");
    EXPECT_EQ(Run(kAutomationSave), -1);
    EXPECT_FALSE(Exists(hook_ + "/out.txt"));
}

// Files the request file names must lie in the hook's folder: an absolute
// path elsewhere or a way out with ".." is refused and nothing is written.
TEST_F(AutomationHookTest, FilesOutsideTheFolderAreRefused) {
    const std::string outside = dir_ + "/outside/out.txt";
    for (const std::string& name : {outside, std::string("../outside/out.txt")}) {
        SCOPED_TRACE(name);
        Request("[Output]\nFilename=" + name + "\n[Describe]\nCommand=lorvantine.units\n");
        EXPECT_EQ(Run(kAutomationDescribe), -1);
        Request("[Output]\nFilename=out.txt\n[Save]\nFilename=" + name + "\nType=1\n");
        EXPECT_EQ(Run(kAutomationSave), -1);
        EXPECT_FALSE(Exists(outside));
    }
    // An absolute name inside the folder is fine.
    Request("[Output]\nFilename=" + hook_ + "/abs.txt\n[Describe]\nCommand=lorvantine.units\n");
    EXPECT_EQ(Run(kAutomationDescribe), 0);
    EXPECT_EQ(ReadBytes(hook_ + "/abs.txt"), Answer("1"));
}

TEST_F(AutomationHookTest, WithoutAnOutputNameNothingIsWritten) {
    Request("[Describe]\nCommand=lorvantine.units\n");
    EXPECT_EQ(Run(kAutomationDescribe), -1);
}

// Without the setting, or with a folder that is not absolute, the hook is
// off: a request file in the current folder is never looked for.
TEST_F(AutomationHookTest, OffWithoutAnAbsoluteFolder) {
    Request("[Output]\nFilename=out.txt\n[Describe]\nCommand=lorvantine.units\n");
    for (const std::string& setting : {std::string(), std::string("AutomationFolder=hook\n")}) {
        SCOPED_TRACE(setting);
        Configure(setting);
        EXPECT_EQ(Run(kAutomationDescribe), -1);
        EXPECT_FALSE(Exists(hook_ + "/out.txt"));
    }
}

}  // namespace
