#include "platform/shr/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

// Points the settings at a private directory for one test and restores the
// environment afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        hadOld = old != nullptr;
        if (old) oldValue = old;
        dir = text16::ToUtf8(shTempDirCreate(u"lvset"));
        ASSERT_FALSE(dir.empty());
        ini = dir + "/lorvantine.ini";
        setenv("LORVANTINE_INI", ini.c_str(), 1);
        shSettingsReload();
    }
    void TearDown() override {
        if (hadOld) setenv("LORVANTINE_INI", oldValue.c_str(), 1);
        else unsetenv("LORVANTINE_INI");
        shSettingsReload();
        EXPECT_TRUE(shTempDirRemove(text16::FromUtf8(dir)));
    }
    void WriteIni(const std::string& bytes) {
        std::ofstream(ini, std::ios::binary) << bytes;
        shSettingsReload();
    }

    bool hadOld = false;
    std::string oldValue, dir, ini;
};

TEST_F(SettingsTest, MissingFileGivesDefaults) {
    EXPECT_EQ(shProfileString(u"intl", u"sDecimal", u"."), u".");
    char16_t buf[64];
    EXPECT_EQ(shProfileRead(u"DoreZazid Behavior", u"HTMLGenOnKeyPress", u"YES", buf, 64), 3u);
    EXPECT_EQ(std::u16string(buf), u"YES");
    EXPECT_EQ(shProfileRead(u"x", u"y", nullptr, buf, 64), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(shProfileInt(u"x", u"y", 42), 42);
    EXPECT_EQ(shSettingsPath(), ini);
    EXPECT_EQ(shRegistryPath(), dir + "/lorvantine-registry.ini");
}

TEST_F(SettingsTest, SectionsAndKeysIgnoreCase) {
    WriteIni("; comment\n[Intl]\nsDecimal = , \nsTime=:\n\n[DoreZazid Behavior]\r\nHTMLThinBorder=\"yes\"\r\n"
             "[intl]\nsDecimal=.\nemptyValue=\n");
    EXPECT_EQ(shProfileString(u"INTL", u"SDECIMAL", u"?"), u",");  // first occurrence wins
    EXPECT_EQ(shProfileString(u"intl", u"stime", u"?"), u":");
    EXPECT_EQ(shProfileString(u"intl", u"emptyvalue", u"?"), u"");
    EXPECT_EQ(shProfileString(u"doreZAZID behavior", u"htmlthinborder", u"?"), u"yes");
    EXPECT_EQ(shProfileString(u"intl", u"missing", u"dflt"), u"dflt");
}

TEST_F(SettingsTest, ReadTruncatesLikeTheProfileCall) {
    WriteIni("[s]\nk=abcdef\n");
    char16_t buf[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(shProfileRead(u"s", u"k", u"", buf, 4), 3u);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(shProfileRead(u"s", u"k", u"", buf, 0), 0u);
}

TEST_F(SettingsTest, SwitchWords) {
    WriteIni("[L]\na=true\nb=Yes\nc=1\nd=on\ne=Y\nf=\ng=TRUE \n");
    struct { const char16_t* key; bool on; } cases[] = {
        {u"a", true}, {u"b", true}, {u"c", true}, {u"d", false}, {u"e", false}, {u"f", false}, {u"g", true},
    };
    for (auto& c : cases)
        EXPECT_EQ(shProfileSwitch(u"L", c.key, u"NO"), c.on) << text16::ToUtf8(c.key);
    EXPECT_TRUE(shProfileSwitch(u"L", u"absent", u"YES"));
    EXPECT_FALSE(shProfileSwitch(u"L", u"absent", u"FALSE"));
}

TEST_F(SettingsTest, IntegersAndEncodings) {
    // UTF-16LE with a byte-order mark.
    std::u16string text = u"[n]\r\nx=-12abc\r\ny=abc\r\nname=Gr\u00fc\u00dfe\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    WriteIni(bytes);
    EXPECT_EQ(shProfileInt(u"n", u"x", 0), -12);
    EXPECT_EQ(shProfileInt(u"n", u"y", 7), 7);
    EXPECT_EQ(shProfileString(u"N", u"NAME", u""), u"Gr\u00fc\u00dfe");
    // UTF-8 with a mark.
    WriteIni("\xEF\xBB\xBF[n]\nname=Gr\xC3\xBC\xC3\x9F" "e\n");
    EXPECT_EQ(shProfileString(u"n", u"name", u""), u"Gr\u00fc\u00dfe");
}

TEST_F(SettingsTest, UnreadableFileGivesDefaults) {
    // A directory where the file should be.
    std::string sub = dir + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    setenv("LORVANTINE_INI", sub.c_str(), 1);
    shSettingsReload();
    EXPECT_EQ(shProfileString(u"a", u"b", u"d"), u"d");
    rmdir(sub.c_str());
}

TEST_F(SettingsTest, XdgLocation) {
    unsetenv("LORVANTINE_INI");
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    std::string keep = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    shSettingsReload();
    EXPECT_EQ(shSettingsPath(), dir + "/lorvantine/lorvantine.ini");
    if (oldXdg) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsTest, RegistryWriteAndReadBack) {
    std::u16string v;
    EXPECT_FALSE(shRegistryRead(u"HKEY_CLASSES_ROOT\\CLSID\\{X}", u"", &v));
    EXPECT_TRUE(shRegistryWrite(u"HKEY_CLASSES_ROOT\\CLSID\\{X}", u"", u"My Control"));
    EXPECT_TRUE(shRegistryWrite(u"HKEY_CLASSES_ROOT\\CLSID\\{X}", u"SizeMode", u" 1 "));
    EXPECT_TRUE(shRegistryWrite(u"Other", u"Multi", u"a\\b\nc \"q\""));
    EXPECT_TRUE(shRegistryWrite(u"hkey_classes_root\\clsid\\{x}", u"sizemode", u"2"));  // replaces
    shSettingsReload();  // read back from the file
    ASSERT_TRUE(shRegistryRead(u"HKEY_CLASSES_ROOT\\CLSID\\{X}", u"", &v));
    EXPECT_EQ(v, u"My Control");
    ASSERT_TRUE(shRegistryRead(u"HKEY_CLASSES_ROOT\\CLSID\\{X}", u"SizeMode", &v));
    EXPECT_EQ(v, u"2");
    ASSERT_TRUE(shRegistryRead(u"other", u"multi", &v));
    EXPECT_EQ(v, u"a\\b\nc \"q\"");
    // Names that would break the file are refused.
    EXPECT_FALSE(shRegistryWrite(u"a]b", u"k", u"v"));
    EXPECT_FALSE(shRegistryWrite(u"a", u"k=1", u"v"));
    EXPECT_FALSE(shRegistryWrite(u"a\nb", u"k", u"v"));
    // The settings file itself is untouched and the directory holds no stray
    // temporary files (shTempDirRemove in TearDown would fail on them too).
    EXPECT_EQ(shProfileString(u"Other", u"Multi", u"none"), u"none");
    shFileDelete(text16::FromUtf8(dir + "/lorvantine-registry.ini"));
}

}  // namespace

namespace {

TEST_F(SettingsTest, APathNamingAFifoOrDeviceIsRefusedWithoutBlocking) {
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    shSettingsReload();
    // Opening a FIFO for reading would wait for a writer; the read answers
    // the default at once instead.
    EXPECT_EQ(shProfileString(u"intl", u"sDecimal", u"."), u".");
    ::unlink(ini.c_str());
    setenv("LORVANTINE_INI", "/dev/zero", 1);
    shSettingsReload();
    EXPECT_EQ(shProfileString(u"intl", u"sDecimal", u"."), u".");
}

// Each section asked for costs one walk over the file's lines, and only its
// entries are kept: the quadratic reader compared every section with every
// other (46 s for the sections alone).
TEST_F(SettingsTest, ManySectionsAndKeysAreReadInOneWalkPerSection) {
    std::string text;
    for (int i = 0; i < 80000; ++i) text += "[Section" + std::to_string(i) + "]\nkey=" + std::to_string(i) + "\n";
    // Then one section of many keys, some 4 MiB in all.
    text += "[Big]\n";
    size_t bigKeys = 0;
    for (; text.size() < (4u << 20); ++bigKeys)
        text += "Key" + std::to_string(bigKeys) + "=value " + std::to_string(bigKeys) + "\n";
    text += "[intl]\nsDecimal=,\n";
    WriteIni(text);
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    EXPECT_EQ(shProfileString(u"intl", u"sDecimal", u"."), u",");
    EXPECT_EQ(shProfileString(u"SECTION79999", u"KEY", u""), u"79999");
    EXPECT_EQ(shProfileString(u"big", u"key12345", u""), u"value 12345");
    EXPECT_EQ(shProfileString(u"big", u"KEY" + text16::FromUtf8(std::to_string(bigKeys - 1)), u""),
              u"value " + text16::FromUtf8(std::to_string(bigKeys - 1)));
    const shSettingsWork work = shSettingsWorkDone();
    EXPECT_EQ(work.fileReads, 1u);
    EXPECT_LE(work.linesWalked, 3 * lines);
    EXPECT_EQ(work.entriesKept, bigKeys + 2);
}

// A settings file of 16 MiB costs one read and one scan per section asked
// for, however often its settings are read: a section is parsed when it is
// first asked for and kept; the rest of the file is never parsed.
TEST_F(SettingsTest, AHugeFileIsScannedOnlyForTheSectionsAskedFor) {
    std::string text = "[Lorvantine]\nProfileFolders=/x\n";
    for (int i = 0; text.size() < (16u << 20) - 200; ++i)
        text += "[S" + std::to_string(i) + "]\nk" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "[intl]\nsDecimal=,\n[lorvantine]\nCursorFolders=/y\n";
    WriteIni(text);
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(shProfileString(u"intl", u"sDecimal", u"."), u",");
        ASSERT_EQ(shProfileString(u"Lorvantine", u"ProfileFolders", u""), u"/x");
        ASSERT_EQ(shProfileString(u"LORVANTINE", u"cursorfolders", u""), u"/y");  // the section's second part
        ASSERT_EQ(shProfileString(u"NoSuch", u"k", u"none"), u"none");
    }
    // Three sections asked for ("intl", "lorvantine" in its two parts and
    // "NoSuch"): three walks, whatever the number of reads, and only their
    // three entries kept.
    const shSettingsWork work = shSettingsWorkDone();
    EXPECT_EQ(work.fileReads, 1u);
    EXPECT_LE(work.linesWalked, 3 * lines);
    EXPECT_GE(work.linesWalked, lines);
    EXPECT_EQ(work.entriesKept, 3u);
    // A reload forgets it all.
    shSettingsReload();
    EXPECT_EQ(shSettingsWorkDone().linesWalked, 0u);
}

TEST_F(SettingsTest, RepeatedSectionsMergeAndTheFirstKeyWins) {
    WriteIni("[A]\nx=1\n[b]\ny=2\n[a]\nX=3\nz=4\n[\xC3\x89t\xC3\xA9]\nk=v\n");
    EXPECT_EQ(shProfileString(u"a", u"x", u""), u"1");
    EXPECT_EQ(shProfileString(u"A", u"Z", u""), u"4");
    EXPECT_EQ(shProfileString(u"B", u"y", u""), u"2");
    EXPECT_EQ(shProfileString(u"\u00e9T\u00c9", u"K", u""), u"v");
}

}  // namespace
