// Verbs run on an object: the selector's verb, a control's properties verb,
// the rectangle in screen pixels, and the mapping of the object's answer to
// the site code and its packed class, with a stand-in object behind the
// site (no object server exists here).
#include <gtest/gtest.h>

#include "ole/ole_codes.h"
#include "ole/ole_site_api.h"
#include "ole/ole_thread.h"

namespace {

// An object that answers every verb with a chosen result and records the
// last call.
class FakeObject final : public IOleObject {
public:
    // The test sets these two before each call. The throw is checked first in DoVerb, so answer
    // counts only while throws is false.
    HRESULT answer = comOk;
    bool throws = false;
    // 99 is none of the verbs the selector table expects, so finding it still here shows that
    // DoVerb was not called.
    int32_t verb = 99;
    int32_t index = 0;
    int32_t rect[4] = {};
    IUnknown* site = nullptr;
    // A plain count that destroys nothing when it falls to zero, because the object is a member of
    // the fixture and lives exactly as long as it does.
    int refs = 1;

    // Every interface is refused and the result is set to null, so a caller gets no further than
    // the IOleObject methods below.
    HRESULT QueryInterface(const ComIid&, void** out) override {
        *out = nullptr;
        return comNoInterface;
    }
    uint32_t AddRef() override { return uint32_t(++refs); }
    uint32_t Release() override { return uint32_t(--refs); }
    HRESULT SetClientSite(IUnknown*) override { return comOk; }
    HRESULT GetClientSite(IUnknown**) override { return comNotImplemented; }
    HRESULT SetHostNames(const char16_t*, const char16_t*) override { return comOk; }
    HRESULT Close(uint32_t) override { return comOk; }
    HRESULT SetMoniker(uint32_t, IUnknown*) override { return comNotImplemented; }
    HRESULT GetMoniker(uint32_t, uint32_t, IUnknown**) override { return comNotImplemented; }
    HRESULT InitFromData(IDataObject*, int32_t, uint32_t) override { return comNotImplemented; }
    HRESULT GetClipboardData(uint32_t, IDataObject**) override { return comNotImplemented; }
    // The arguments are recorded before the throw, so the checks on verb, index and rectangle hold
    // for the throwing case too. The rectangle is read without a test for null, so the site must
    // pass one on every call.
    HRESULT DoVerb(int32_t v, const MSG*, IUnknown* s, int32_t i, void*, const int32_t* r) override {
        verb = v;
        site = s;
        index = i;
        for (int k = 0; k < 4; ++k) rect[k] = r[k];
        if (throws) throw 1;
        return answer;
    }
    HRESULT EnumVerbs(IUnknown**) override { return comNotImplemented; }
    HRESULT Update() override { return comOk; }
    HRESULT IsUpToDate() override { return comOk; }
    HRESULT GetUserClassID(ComIid*) override { return comNotImplemented; }
    HRESULT GetUserType(uint32_t, char16_t**) override { return comNotImplemented; }
    HRESULT SetExtent(uint32_t, const ComSize*) override { return comOk; }
    HRESULT GetExtent(uint32_t, ComSize*) override { return comNotImplemented; }
    HRESULT Advise(IUnknown*, uint32_t*) override { return comNotImplemented; }
    HRESULT Unadvise(uint32_t) override { return comNotImplemented; }
    HRESULT EnumAdvise(IUnknown**) override { return comNotImplemented; }
    HRESULT GetMiscStatus(uint32_t, uint32_t*) override { return comNotImplemented; }
    HRESULT SetColorScheme(const void*) override { return comNotImplemented; }
};

class SiteVerbs : public ::testing::Test {
protected:
    // The object is planted straight into the site without an AddRef, so the site holds a pointer
    // it has no reference for. That is why TearDown has to take it out again before the site is
    // released.
    void SetUp() override {
        OleSiteCreateRecord record{};
        ASSERT_EQ(OleSiteCreate(&record, &site), 0);
        site->object = &object;
    }
    // The site goes first and the thread state after it. Detaching repeats until no state is left,
    // so however many attachments a test made, none reaches the next one.
    void TearDown() override {
        site->object = nullptr;  // the stand-in is not the site's to close
        EXPECT_EQ(OleSiteRelease(site), 0);
        while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
    }
    OleSite* site = nullptr;
    FakeObject object;
};

TEST_F(SiteVerbs, TheObjectsAnswerMapsToTheSiteCodeAndItsClass) {
    struct Case {
        HRESULT answer;
        bool throws;
        int32_t code;
        int32_t cls;
    };
    // Both success answers, comOk and comFalse, give plain 0. Failures with an entry of their own
    // keep a distinct code and class, and the rest share -4110 with class -9.
    const Case cases[] = {
        {comOk, false, 0, 0},
        {comFalse, false, 0, 0},
        {comNotImplemented, false, -4109, -3},
        {dvBadIndex, false, -4107, -2},
        {oleObjNoVerbs, false, -4108, -4},
        {oleClassDiff, false, -4110, -9},  // no link: no binding again
        {comFail, false, -4110, -9},
        {comOk, true, -4110, -9},  // an exception counts as unexpected
    };
    for (const Case& c : cases) {
        object.answer = c.answer;
        object.throws = c.throws;
        // The rectangle is in tenths of a millimetre: 254 is 25.4 mm or one inch, which makes 96
        // pixels at 96 to the inch, and 508 makes 192.
        OleDoVerbRequest request{4, 0, nullptr, {0, 0, 254, 508}, nullptr};
        EXPECT_EQ(OleSiteDoObjectVerb(site, &request), OlePack(c.code, c.cls)) << std::hex << c.answer;
        EXPECT_EQ(object.verb, oleVerbPrimary);
        EXPECT_EQ(object.index, -1);
        EXPECT_NE(object.site, nullptr);
        // 25.4 mm and 50.8 mm: 96 and 192 pixels.
        EXPECT_EQ(object.rect[2], 96);
        EXPECT_EQ(object.rect[3], 192);
    }
}

TEST_F(SiteVerbs, SelectorsChooseTheVerbAndAControlAlwaysGetsItsProperties) {
    // Selector 6 is the one that takes its verb from the request's second field, which is 3 in
    // every request of the loop. The other selectors ignore that 3, and 7 ends at the primary verb
    // just as 4 does.
    const std::pair<int32_t, int32_t> selectors[] = {{0, oleVerbOpen}, {1, oleVerbShow}, {2, oleVerbHide},
                                                     {3, oleVerbUiActivate}, {4, oleVerbPrimary},
                                                     {5, oleVerbInPlaceActivate}, {6, 3}, {7, oleVerbPrimary}};
    for (const auto& [selector, verb] : selectors) {
        OleDoVerbRequest request{selector, 3, nullptr, {0, 0, 10, 10}, nullptr};
        EXPECT_EQ(OleSiteDoObjectVerb(site, &request), 0);
        EXPECT_EQ(object.verb, verb) << selector;
    }
    OleDoVerbRequest bad{9, 0, nullptr, {0, 0, 10, 10}, nullptr};
    // The loop left the primary verb here, so the marker is put back before the selector that must
    // be refused.
    object.verb = 99;
    EXPECT_EQ(OleSiteDoObjectVerb(site, &bad), OlePack(-6055, -9));
    EXPECT_EQ(object.verb, 99);  // never reached the object
    // Selector 1 gave oleVerbShow in the loop above. With this flag set the same selector has to
    // arrive as oleVerbProperties.
    site->isControl = 1;
    OleDoVerbRequest show{1, 0, nullptr, {0, 0, 10, 10}, nullptr};
    EXPECT_EQ(OleSiteDoObjectVerb(site, &show), 0);
    EXPECT_EQ(object.verb, oleVerbProperties);
    site->isControl = 0;
}

}  // namespace
