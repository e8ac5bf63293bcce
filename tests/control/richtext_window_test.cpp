// The rich-text report window over its control module: the module loads only
// from the absolute path the settings give ("module not found" otherwise,
// and no window), takes the window's creation, gets every later message,
// and hears of each computed field in the order of the definition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/runtime.h"
#include "data/text_import.h"
#include "definition/richtext_settings.h"
#include "objects/gob.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/module.h"
#include "temp_folder.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvRichTextOwner";

const char16_t kSource[] =
    u"release 10;\nlorvantine(units=2 processing=7 richtext.toolbar=yes)\n"
    u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(10) name=Name dbname=\"t.name\"))\n"
    u"column(name=Name id=2)\n"
    u"compute(name=Total expression=\"id * 2\" format=\"0.00\")\n"
    u"compute(name=Next expression=\"id + 1\")\n";

class RichTextWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        if (old != nullptr) oldIni_ = old;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvrtc"));
        ASSERT_FALSE(dir_.empty());
        // The test's own handle on the module, to read its log.
        fake_ = LoadLibraryW(text16::FromUtf8(LV_FAKE_RTC).c_str());
        ASSERT_NE(fake_, nullptr);
        log_ = reinterpret_cast<const char* (*)()>(GetProcAddress(fake_, "FakeRtcLog"));
        reset_ = reinterpret_cast<void (*)()>(GetProcAddress(fake_, "FakeRtcReset"));
        ASSERT_NE(log_, nullptr);
        reset_();
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        FreeLibrary(fake_);
        if (oldIni_.empty())
            unsetenv("LORVANTINE_INI");
        else
            setenv("LORVANTINE_INI", oldIni_.c_str(), 1);
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
    }
    void Configure(const std::string& module) {
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nRichTextModule=" << module << "\n";
        shSettingsReload();
    }
    HWND Create(DWORD style = WS_CHILD | WS_VISIBLE) {
        char16_t error[256] = {};
        in_ = lxCompile(kSource, error, nullptr, 0);
        EXPECT_NE(in_, nullptr) << text16::ToUtf8(error);
        if (in_ == nullptr) return nullptr;
        SetLastError(0);
        window_ = lxCreateControlWindow(nullptr, u"letter", style, 0, 0, 400, 300, owner_.window, nullptr, nullptr,
                                        in_);
        return window_;
    }
    std::string Log() const { return log_(); }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
    HMODULE fake_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*reset_)() = nullptr;
    std::string dir_, oldIni_;
};

// No setting, a bare or relative name (even of a file that is there), a path
// to nothing, a file that is no module: "module not found", no window, and
// the control never ran.
TEST_F(RichTextWindowTest, ModuleNotFoundMeansNoWindow) {
    std::string relative = std::string(LV_FAKE_RTC).substr(1);  // "/a/b.so" as "a/b.so" from "/"
    std::ofstream(dir_ + "/not_a_module.so") << "text";
    for (const std::string& setting :
         {std::string(), std::string("fake_rtc.so"), relative, dir_ + "/missing.so", dir_ + "/not_a_module.so",
          dir_}) {
        SCOPED_TRACE(setting);
        Configure(setting);
        EXPECT_EQ(Create(), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
        EXPECT_EQ(Log(), "");
        ASSERT_NE(in_, nullptr);
        EXPECT_EQ(in_->window, nullptr);
        DestroyRuntime(in_);
        in_ = nullptr;
    }
}

TEST_F(RichTextWindowTest, ModuleTakesTheWindowAndItsMessages) {
    Configure(LV_FAKE_RTC);
    ASSERT_NE(Create(WS_CHILD | WS_VISIBLE | 0x100000), nullptr);
    EXPECT_EQ(in_->window, window_);
    EXPECT_EQ(reinterpret_cast<LXInstance*>(GetWindowLongPtrW(window_, 0)), in_);
    // The creation block: the scroll bar asked for by style (and taken out of
    // the window's style), the settings' tool bar, units 2 in thousandths.
    // Then the computed fields in their order, names in lower case (a field
    // without a format has the default one).
    EXPECT_EQ(Log(),
              "create hbar=1 vbar=0 toolbar=1 scale=1000 style=0;"
              "field total=id * 2|0.00;field next=id + 1|[general];");
    EXPECT_EQ(SendMessageW(window_, WM_USER + 7, 5, 0), 42);
    DestroyWindow(window_);
    EXPECT_NE(Log().find("asked 5;destroy;"), std::string::npos) << Log();
    EXPECT_EQ(in_->window, nullptr);
}

TEST_F(RichTextWindowTest, FieldNamesAreLowerCaseInTheDefinition) {
    Configure("");
    Create();
    ASSERT_NE(in_, nullptr);
    ASSERT_NE(in_->richText, nullptr);
    std::string names;
    for (GobDefinition* r = in_->richText->firstColumnField; r != nullptr; r = r->next)
        names += text16::ToUtf8(r->name) + ";";
    for (GobDefinition* r = in_->richText->firstComputeField; r != nullptr; r = r->next)
        names += text16::ToUtf8(r->name) + ";";
    EXPECT_EQ(names, "name;total;next;");
}

// An import into a rich-text report tells the control to show the rows
// again; a refused import changed nothing and tells it nothing.
TEST_F(RichTextWindowTest, AnImportRefreshesTheControl) {
    Configure(LV_FAKE_RTC);
    ASSERT_NE(Create(), nullptr);
    ASSERT_TRUE(EnsureBuffers(in_));  // as a first retrieve sets them up
    reset_();
    int32_t bad = 0;
    ImportRequest rows{u"7\tSeven\n8\tEight\n", importSourceText};
    EXPECT_EQ(ImportFileEntry(in_, &rows, &bad), 2);
    EXPECT_EQ(GetRowCount(in_->tableData, bufferPrimary), 2);
    EXPECT_EQ(Log(), "refresh;");
    ImportRequest refused{u"nine\tNine\n", importSourceText};
    EXPECT_EQ(ImportFileEntry(in_, &refused, &bad), importBadValue);
    EXPECT_EQ(Log(), "refresh;");
}

// A report that may show nothing to the user gets no rich-text window and
// does not load the module.
TEST_F(RichTextWindowTest, NoPromptsNoWindow) {
    Configure(LV_FAKE_RTC);
    char16_t error[256] = {};
    in_ = lxCompile(kSource, error, nullptr, 0);
    ASSERT_NE(in_, nullptr);
    in_->SetFlag3(lxFlag3NoUserPrompts, true);
    EXPECT_EQ(lxCreateControlWindow(nullptr, u"letter", WS_CHILD, 0, 0, 10, 10, owner_.window, nullptr, nullptr, in_),
              nullptr);
    EXPECT_EQ(in_->richText == nullptr ? nullptr : in_->richText->module, nullptr);
}

}  // namespace
