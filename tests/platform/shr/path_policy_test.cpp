// The path policy: files named by reports open only inside the folders the
// settings list for their use; nothing by default, no search, no escape
// through "..", symbolic links or relative names.
#include "platform/shr/path_policy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "temp_folder.h"

namespace {

class PathPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        hadOld = old != nullptr;
        if (old) oldValue = old;
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) savedCwd = cwd;
        dir = text16::ToUtf8(shTempDirCreate(u"lvpath"));
        ASSERT_FALSE(dir.empty());
        setenv("LORVANTINE_INI", (dir + "/lorvantine.ini").c_str(), 1);
        ASSERT_EQ(std::system(("mkdir -p " + dir + "/cursors/sub " + dir + "/ini " + dir + "/other").c_str()), 0);
        for (const char* f : {"/cursors/a.cur", "/cursors/sub/b.cur", "/ini/app.ini", "/other/x.cur"})
            std::ofstream(dir + f) << "x";
        ASSERT_EQ(symlink((dir + "/other/x.cur").c_str(), (dir + "/cursors/link.cur").c_str()), 0);
        ASSERT_EQ(symlink((dir + "/other").c_str(), (dir + "/cursors/linkdir").c_str()), 0);
        shSettingsReload();
    }
    void TearDown() override {
        if (hadOld) setenv("LORVANTINE_INI", oldValue.c_str(), 1);
        else unsetenv("LORVANTINE_INI");
        shSettingsReload();
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        RemoveTempFolder(text16::FromUtf8(dir));
    }
    void Settings(const std::string& text) {
        std::ofstream(dir + "/lorvantine.ini") << text;
        shSettingsReload();
    }
    std::string Allowed(shPathUse use, const std::string& name) {
        std::string path = shAllowedFilePath(use, text16::FromUtf8(name));
        return path.empty() ? "-" : path.substr(dir.size());
    }

    bool hadOld = false;
    std::string oldValue, dir, savedCwd;
};

TEST_F(PathPolicyTest, NothingIsAllowedWithoutAListedFolder) {
    EXPECT_EQ(Allowed(shPathUse::CursorFile, dir + "/cursors/a.cur"), "-");
    EXPECT_EQ(Allowed(shPathUse::ProfileFile, dir + "/ini/app.ini"), "-");
}

TEST_F(PathPolicyTest, OnlyFilesInsideTheFoldersOfTheirUseAreAllowed) {
    Settings("[Lorvantine]\nCursorFolders=" + dir + "/cursors ; relative/folder\nProfileFolders=" + dir + "/ini\n");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    struct {
        shPathUse use;
        std::string name;
        const char* expected;
    } cases[] = {
        {shPathUse::CursorFile, dir + "/cursors/a.cur", "/cursors/a.cur"},
        {shPathUse::CursorFile, dir + "/cursors/sub/b.cur", "/cursors/sub/b.cur"},
        {shPathUse::CursorFile, dir + "/cursors/sub/../a.cur", "/cursors/a.cur"},
        {shPathUse::CursorFile, "cursors/a.cur", "/cursors/a.cur"},  // relative to the current directory
        {shPathUse::CursorFile, "a.cur", "-"},                       // never searched for
        {shPathUse::CursorFile, dir + "/cursors/../other/x.cur", "-"},
        {shPathUse::CursorFile, dir + "/cursors/link.cur", "-"},       // a link out of the folder
        {shPathUse::CursorFile, dir + "/cursors/linkdir/x.cur", "-"},
        {shPathUse::CursorFile, dir + "/cursors/none.cur", "-"},
        {shPathUse::CursorFile, dir + "/cursors", "-"},  // the folder itself
        {shPathUse::CursorFile, dir + "/ini/app.ini", "-"},  // another use's folder
        {shPathUse::ProfileFile, dir + "/ini/app.ini", "/ini/app.ini"},
        {shPathUse::ProfileFile, dir + "/cursors/a.cur", "-"},
        {shPathUse::ProfileFile, "", "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(Allowed(c.use, c.name), c.expected) << c.name;
    EXPECT_EQ(shAllowedFilePath(shPathUse::CursorFile, std::u16string(u"a\0b", 3)), "");
}

TEST_F(PathPolicyTest, OutputFilesAndPublishFoldersStayInsideTheirFolders) {
    Settings("[Lorvantine]\nTraceFolders=" + dir + "/cursors\nPublishFolders=" + dir + "/cursors\n");
    // Links to files that are not there yet: a write through them makes the
    // file where they lead.
    ASSERT_EQ(symlink((dir + "/other/made.log").c_str(), (dir + "/cursors/out.log").c_str()), 0);
    ASSERT_EQ(symlink("../other/made.log", (dir + "/cursors/rel.log").c_str()), 0);
    ASSERT_EQ(symlink("rel.log", (dir + "/cursors/chain.log").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/cursors/sub/made.log").c_str(), (dir + "/cursors/in.log").c_str()), 0);
    ASSERT_EQ(symlink("loop.log", (dir + "/cursors/loop.log").c_str()), 0);
    auto output = [&](shPathUse use, const std::string& name) {
        std::string path = shAllowedOutputPath(use, text16::FromUtf8(name));
        return path.empty() ? std::string("-") : path.substr(dir.size());
    };
    auto folder = [&](shPathUse use, const std::string& name) {
        std::string path = shAllowedFolderPath(use, text16::FromUtf8(name));
        return path.empty() ? std::string("-") : path.substr(dir.size());
    };
    struct Case {
        std::string name;
        const char* trace;   // shAllowedOutputPath for a trace file
        const char* publish; // shAllowedFolderPath for a publish folder
    } cases[] = {
        {dir + "/cursors/new.log", "/cursors/new.log", "-"},     // not there yet: may be made
        {dir + "/cursors/sub/a.cur", "/cursors/sub/a.cur", "-"}, // not there, its folder is
        {dir + "/cursors/sub/../new.log", "/cursors/new.log", "-"},
        {dir + "/cursors/../other/new.log", "-", "-"},           // climbs out
        {dir + "/cursors/linkdir/new.log", "-", "-"},            // a linked folder elsewhere
        {dir + "/cursors/link.cur", "-", "-"},                   // an existing link to elsewhere
        {dir + "/cursors/out.log", "-", "-"},                    // a link to a new file elsewhere
        {dir + "/cursors/rel.log", "-", "-"},                    // the same, relative
        {dir + "/cursors/chain.log", "-", "-"},                  // through another link
        {dir + "/cursors/in.log", "/cursors/sub/made.log", "-"}, // a link that stays inside
        {dir + "/cursors/loop.log", "-", "-"},
        {dir + "/cursors/a.cur", "/cursors/a.cur", "-"},          // an existing file may be overwritten
        {dir + "/cursors/sub", "-", "/cursors/sub"},             // a folder is no output file
        {dir + "/cursors", "-", "/cursors"},
        {dir + "/cursors/missing/new.log", "-", "-"},            // the folder must exist
        {dir + "/cursors/", "-", "/cursors"},
        {dir + "/other", "-", "-"},
        {"", "-", "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(output(shPathUse::TraceFile, c.name), c.trace) << c.name;
        EXPECT_EQ(folder(shPathUse::PublishFolder, c.name), c.publish) << c.name;
    }
    // Each use reads its own setting only.
    EXPECT_EQ(output(shPathUse::ScriptFile, dir + "/cursors/new.log"), "-");
    EXPECT_EQ(folder(shPathUse::CursorFile, dir + "/cursors"), "-");
}

}  // namespace
