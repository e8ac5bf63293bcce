// A site's answers to a control: the ambient properties by identifier for a
// site whose owner answers none of the ambient requests, the extended
// control's names, and the owner colours' system-colour requests.
#include <gtest/gtest.h>

#include <cstring>

#include "ole/ole_ambient.h"
#include "ole/ole_site_api.h"
#include "ole/ole_thread.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Checks the values a site hands to a control by ambient identifier, and two lookups that need no
// site. The fixture creates one site for each test, and takes down both the site and the thread's
// OLE state afterwards. The first test runs a table of identifiers through OleAmbientProperty,
// then changes the call or the site to reach the refusals. The second resolves extended control
// names and owner colours by calling the functions directly.
class Ambient : public ::testing::Test {
protected:
    void SetUp() override {
        OleSiteCreateRecord record{};
        // Six units are the five characters of the name and its terminator.
        std::memcpy(record.objectName, u"ole_1", 6 * 2);
        ASSERT_EQ(OleSiteCreate(&record, &site), 0);
    }
    void TearDown() override {
        // The site goes first, and zero is the expected result. The loop then detaches until no
        // state is left, so a test never starts with an attachment from the one before.
        EXPECT_EQ(OleSiteRelease(site), 0);
        while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
    }
    OleSite* site = nullptr;
};

TEST_F(Ambient, EachPropertyAnswersItsType) {
    // With design mode off, the user mode row (-709) expects -1, the value for true.
    site->designMode = 0;
    // The mask keeps the 24 colour bits, the form in which the table compares both colour answers.
    const uint32_t window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    struct Case {
        int32_t dispid;
        HRESULT result;
        OleAmbientType type;
        int32_t value;
    };
    const Case cases[] = {
        {-715, comOk, oleAmbientBool, -1},  {-714, comOk, oleAmbientBool, -1},
        {-706, comOk, oleAmbientBool, -1},  {-713, comOk, oleAmbientBool, 0},
        {-712, comOk, oleAmbientBool, 0},   {-711, comOk, oleAmbientBool, 0},
        {-710, comOk, oleAmbientBool, 0},   {-709, comOk, oleAmbientBool, -1},  // user mode
        {-708, dispMemberNotFound, oleAmbientEmpty, 0},  // the owner gives no alignment
        {-705, comOk, oleAmbientLong, 1024},
        {-704, comOk, oleAmbientLong, int32_t(window)},  // refused: the window colour
        {-701, comOk, oleAmbientLong, int32_t(window)},
        {-707, dispMemberNotFound, oleAmbientEmpty, 0}, {-703, dispMemberNotFound, oleAmbientEmpty, 0},
        {42, dispMemberNotFound, oleAmbientEmpty, 0},
    };
    for (const Case& c : cases) {
        OleAmbientAnswer a = OleAmbientProperty(site, c.dispid, false);
        EXPECT_EQ(a.result, c.result) << c.dispid;
        EXPECT_EQ(a.type, c.type) << c.dispid;
        EXPECT_EQ(a.value, c.value) << c.dispid;
    }
    // The name comes back as text, so it is checked apart from the table, whose values are
    // integers.
    OleAmbientAnswer name = OleAmbientProperty(site, -702, false);
    EXPECT_EQ(name.type, oleAmbientText);
    EXPECT_EQ(name.text, u"ole_1");
    EXPECT_EQ(OleAmbientProperty(site, -715, true).result, dispMemberNotFound);  // a method call
    EXPECT_EQ(OleAmbientProperty(nullptr, -715, false).result, comFail);
    // An empty name counts as no name: the answer is a refusal, not an empty text.
    OleSiteSetName(site, u"");
    EXPECT_EQ(OleAmbientProperty(site, -702, false).result, dispMemberNotFound);
    // While the site is being released the call still succeeds, but the answer is empty: -709 gave
    // a boolean in the table above.
    site->releasing = 1;
    OleAmbientAnswer quiet = OleAmbientProperty(site, -709, false);
    EXPECT_EQ(quiet.result, comOk);
    EXPECT_EQ(quiet.type, oleAmbientEmpty);
    // Cleared again so that TearDown releases an ordinary site.
    site->releasing = 0;
}

TEST(AmbientNames, ExtendedControlNamesAndOwnerColours) {
    EXPECT_EQ(OleExtendedControlId(u"NAME"), int32_t(0x80010000u));
    EXPECT_EQ(OleExtendedControlId(u"Left"), int32_t(0x8001CC00u));
    // This name yields the same identifier as Left.
    EXPECT_EQ(OleExtendedControlId(u"x"), int32_t(0x8001CC00u));
    EXPECT_EQ(OleExtendedControlId(u"hWnd"), int32_t(0x8001CC04u));
    EXPECT_EQ(OleExtendedControlId(u"caption"), -1);
    const std::pair<uint32_t, int> requests[] = {{0x80000000u, COLOR_BACKGROUND}, {0x02000000u, COLOR_WINDOWTEXT},
                                                 {0x10000000u, COLOR_APPWORKSPACE}, {0x40000000u, COLOR_WINDOW},
                                                 {0x04000000u, COLOR_BTNFACE}, {0x08000010u, 16}};
    // The top byte stays and the low 24 bits become the system colour. With 0x08000010 the low
    // byte gives the index, 0x10 being 16; the other requests have zero low bits, and the top byte
    // alone selects the colour.
    for (const auto& [value, index] : requests)
        EXPECT_EQ(OleResolveOwnerColor(value), (value & 0xFF000000u) | (GetSysColor(index) & 0xFFFFFF)) << std::hex
                                                                                                         << value;
    // With a zero top byte the value is already a plain colour and comes back unchanged.
    EXPECT_EQ(OleResolveOwnerColor(0x00123456u), 0x00123456u);
}

}  // namespace
