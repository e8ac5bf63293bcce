// Process attach and detach: window classes, atom, settings switches and the
// decimal separator.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/library.h"
#include "host/startup.h"
#include "host/wep.h"
#include "host_env.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace {

// Runs attach over a settings file with the given text, then restores the
// settings the test program started with.
class SettingsFile {
public:
    // getenv's pointer may stop being valid once setenv changes the variable, so the old value is
    // copied into old_ before anything is set.
    explicit SettingsFile(const std::string& text) {
        const char* old = std::getenv("LORVANTINE_INI");
        hadOld_ = old != nullptr;
        if (hadOld_) {
            old_ = old;
        }
        // One file per process: CTest runs the cases of this table side by side.
        path_ = ::testing::TempDir() + "spine-settings-" + std::to_string(::getpid()) + ".ini";
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        // The variable has to name the new file before the reload, or the reload would still go by
        // the previous one. The library's own switches do not change here: a test calls
        // OnProcessAttach or ReadWebSettings afterwards to take the values in.
        setenv("LORVANTINE_INI", path_.c_str(), 1);
        shSettingsReload();
    }
    // Undoes the constructor in an order that matters: the variable first, then the reload, then a
    // fresh attach, so that the values attach derives from the settings are the original ones
    // again when the next test starts.
    ~SettingsFile() {
        if (hadOld_) {
            setenv("LORVANTINE_INI", old_.c_str(), 1);
        } else {
            unsetenv("LORVANTINE_INI");
        }
        shSettingsReload();
        std::remove(path_.c_str());
        OnProcessAttach(TestModule());
    }

private:
    std::string path_;
    std::string old_;
    // Keeps a variable that was unset apart from one set to an empty string; the destructor unsets
    // the first and restores the second.
    bool hadOld_ = false;
};

// For a null value the field "on" is ignored, because the two switches under test have opposite
// defaults and one flag could not describe both.
struct SwitchCase {
    const char* value;  // null: the key is absent
    bool on;
};

class SwitchTruthTable : public ::testing::TestWithParam<SwitchCase> {};

// Puts one word under two keys in different sections. The words that turn a switch on are true,
// yes and 1, with case ignored; "on" and "Y" count as off. A key present with an empty value is
// off too, even for HTMLGenOnKeyPress, whose default of YES applies only when the key is missing.
TEST_P(SwitchTruthTable, OnKeyPressAndRightToLeftFollowTheWords) {
    const SwitchCase& c = GetParam();
    std::string ini = "[DoreZazid Behavior]\n";
    if (c.value) {
        ini += std::string("HTMLGenOnKeyPress=") + c.value + "\n";
    }
    ini += "[Lorvantine]\n";
    if (c.value) {
        ini += std::string("RTL_NoAlignment=") + c.value + "\n";
    }
    SettingsFile settings(ini);
    OnProcessAttach(TestModule());
    EXPECT_EQ(lxHTMLGenOnKeyPress(), c.value ? c.on : true);  // default "YES"
    EXPECT_EQ(lxRTLNoAlignment(), c.value ? c.on : false);    // default "NO"
}

INSTANTIATE_TEST_SUITE_P(Words, SwitchTruthTable,
                         ::testing::Values(SwitchCase{"true", true}, SwitchCase{"Yes", true},
                                           SwitchCase{"1", true}, SwitchCase{"YES", true},
                                           SwitchCase{"TRUE", true}, SwitchCase{"on", false},
                                           SwitchCase{"Y", false}, SwitchCase{"", false},
                                           SwitchCase{"0", false}, SwitchCase{"NO", false},
                                           SwitchCase{nullptr, false}));

// ReadWebSettings alone obeys the three NO values; the attach that follows turns the same switches
// on. Checking between the two calls shows that the NO values really were read, so the later
// change comes from attach.
TEST(Attach, WebSwitchesAreForcedOnWhateverTheSettingsSay) {
    SettingsFile settings(
        "[DoreZazid Behavior]\nHTMLThinBorder=NO\nHTMLEnhancedGrid=NO\nHTMLClipText=NO\n");
    ReadWebSettings();
    EXPECT_FALSE(lxHTMLThinBorder());
    EXPECT_FALSE(lxHTMLEnhancedGrid());
    EXPECT_FALSE(lxHTMLClipText());
    OnProcessAttach(TestModule());
    EXPECT_TRUE(lxHTMLThinBorder());
    EXPECT_TRUE(lxHTMLEnhancedGrid());
    EXPECT_TRUE(lxHTMLClipText());
}

// Does not attach before the checks, since that would set all three switches and hide what was
// read. The file mixes yes, 1 and no so that a reader returning one fixed answer would fail.
TEST(Attach, WebSwitchesAreReadBeforeTheyAreForced) {
    SettingsFile settings("[DoreZazid Behavior]\nHTMLThinBorder=yes\nHTMLEnhancedGrid=1\nHTMLClipText=no\n");
    ReadWebSettings();
    EXPECT_TRUE(lxHTMLThinBorder());
    EXPECT_TRUE(lxHTMLEnhancedGrid());
    EXPECT_FALSE(lxHTMLClipText());
}

TEST(Attach, DecimalSeparatorIsTheFirstCharacterOfSDecimal) {
    {
        // The inner blocks end one SettingsFile before the next begins. Both use the same path
        // within a process, so two alive at once would overwrite and delete each other's file.
        SettingsFile settings("[intl]\nsDecimal=,;\n");
        OnProcessAttach(TestModule());
        EXPECT_EQ(lxDecimalSeparator(), u',');
    }
    {
        // Only sThousand is given, and its comma must not be taken for the decimal separator: with
        // sDecimal missing the result is the default point.
        SettingsFile settings("[intl]\nsThousand=,\n");
        OnProcessAttach(TestModule());
        EXPECT_EQ(lxDecimalSeparator(), u'.');
    }
}

// Does not attach itself; it relies on the library being attached already, which is why tests that
// detach must attach again before they end.
TEST(Attach, RegistersTheFourClassesAndTheAtom) {
    struct Expected {
        const char16_t* name;
        UINT style;
        int extra;
    } classes[] = {
        {u"qvlxnet105", 0x400b, 4},
        {u"qvlxlbnet105", 0x480b, 4},
        {u"qvlxstnet105", 0x400b, 4},
        {u"QVRTC105LX", 0x4008, 8},
    };
    for (const Expected& e : classes) {
        WNDCLASSW wc{};
        ASSERT_TRUE(GetClassInfoW(TestModule(), e.name, &wc)) << text16::ToUtf8(e.name);
        EXPECT_EQ(wc.style, e.style);
        EXPECT_EQ(wc.cbWndExtra, e.extra);
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.hIcon, nullptr);
        EXPECT_NE(wc.hCursor, nullptr);
    }
    WNDCLASSW rich{};
    ASSERT_TRUE(GetClassInfoW(TestModule(), u"QVRTC105LX", &rich));
    EXPECT_EQ(rich.hbrBackground, GetStockObject(LTGRAY_BRUSH));
    WNDCLASSW report{};
    ASSERT_TRUE(GetClassInfoW(TestModule(), u"qvlxnet105", &report));
    // A window class may give its background as a system colour index plus one in place of a brush
    // handle, so the field is compared as a number.
    EXPECT_EQ(reinterpret_cast<intptr_t>(report.hbrBackground), COLOR_WINDOW + 1);

    EXPECT_NE(lxPropAtom(), 0);
    EXPECT_EQ(FindAtomW(u"lxprop"), lxPropAtom());
    EXPECT_EQ(lxModuleHandle(), TestModule());
    EXPECT_EQ(lxResourceHandle(), TestModule());
}

// Looks up two of the classes after the detach and finds neither, while the atom can still be
// found by name. The closing attach shows that registering again works and leaves the classes in
// place for later tests.
TEST(Detach, UnregistersTheClassesAndKeepsTheAtom) {
    OnProcessDetach();
    WNDCLASSW wc{};
    EXPECT_FALSE(GetClassInfoW(TestModule(), u"qvlxnet105", &wc));
    EXPECT_FALSE(GetClassInfoW(TestModule(), u"QVRTC105LX", &wc));
    EXPECT_NE(FindAtomW(u"lxprop"), 0);
    OnProcessAttach(TestModule());
    EXPECT_TRUE(GetClassInfoW(TestModule(), u"qvlxnet105", &wc));
}

// After the detach the getter must give null, so that no later caller is handed a brush from
// before it.
TEST(Detach, DeletesTheCachedScrollBarBrush) {
    lxSetScrollBarBrush(CreateSolidBrush(RGB(1, 2, 3)));
    OnProcessDetach();
    EXPECT_EQ(lxScrollBarBrush(), nullptr);
    OnProcessAttach(TestModule());
}

// The option is stored as given, not reduced to 0 or 1: after 7 is swapped in, the next swap
// returns 7. That last swap also puts back 1, the value attach sets.
TEST(WindowlessOption, SwapReturnsThePreviousValue) {
    OnProcessAttach(TestModule());
    EXPECT_EQ(lxWindowedCreation(), 1);
    EXPECT_EQ(SwapWindowlessOption(0), 1);
    EXPECT_EQ(lxWindowedCreation(), 0);
    EXPECT_EQ(SwapWindowlessOption(7), 0);
    EXPECT_EQ(SwapWindowlessOption(1), 7);
}

// Compares with values taken just before the call, so the test does not depend on which settings
// are in force.
TEST(Wep, ChangesNothing) {
    int32_t before = lxWindowedCreation();
    char16_t decimal = lxDecimalSeparator();
    WEP(12345);
    EXPECT_EQ(lxWindowedCreation(), before);
    EXPECT_EQ(lxDecimalSeparator(), decimal);
}

}  // namespace
