// A test fixture with a temporary settings file whose publish folder is
// <dir>/pub (with pub/site inside) and a folder <dir>/outside beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "temp_folder.h"

class PublishFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        if (old != nullptr) oldIni = old;
        dir = text16::ToUtf8(shTempDirCreate(u"lvpub"));
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(std::system(("mkdir -p " + dir + "/pub/site " + dir + "/outside").c_str()), 0);
        setenv("LORVANTINE_INI", (dir + "/lorvantine.ini").c_str(), 1);
        std::ofstream(dir + "/lorvantine.ini") << "[Lorvantine]\nPublishFolders=" << dir << "/pub\n";
        shSettingsReload();
    }
    void TearDown() override {
        if (oldIni.empty())
            unsetenv("LORVANTINE_INI");
        else
            setenv("LORVANTINE_INI", oldIni.c_str(), 1);
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir));
    }
    std::string dir, oldIni;
};
