// What a hosted control meets when it calls its site: a fake control reads
// the ambient properties through the ambient dispatch interface (the types
// and values of the table; refusals for an interface identifier, a method
// call, no site), fires events into the events interface, resolves names
// through the extended control, and asks for coordinates converted.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ole/ole_control_dispatch.h"
#include "ole/ole_site_api.h"
#include "ole/ole_thread.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Plays the part of a hosted control calling back into its site. The fixture supplies a site in
// user mode, and the tests create dispatch objects for it: one for ambient properties, one that
// takes events and one for the extended control. Each object is used through the standard Invoke
// and name calls and released before the fixture releases the site. The coordinate test needs no
// site and converts between HIMETRIC and container pixels directly. The identifier below stands
// for a control's own events interface.
constexpr ComIid kEvents = MakeComIid(0x5B1C7A20, 0x14D2, 0x4E6B, {0x9A, 1, 2, 3, 4, 5, 6, 7});

// The control's side: a property read by identifier.
struct FakeControl {
    // Borrowed: the test that made the dispatch object releases it.
    IDispatch* ambient;
    // Sends a call without arguments. The defaults form a valid property read; a test overrides
    // the flags or the interface identifier to provoke a refusal.
    HRESULT Read(int32_t dispid, VARIANT* out, uint16_t flags = dispatchPropertyGet, const ComIid* iid = nullptr) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        return ambient->Invoke(dispid, iid, localeSystemDefault, flags, &none, out, nullptr, nullptr);
    }
};

class ControlDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        OleSiteCreateRecord record{};
        // Eight units are the seven characters of the name and its terminator.
        std::memcpy(record.objectName, u"chart_1", 8 * 2);
        ASSERT_EQ(OleSiteCreate(&record, &site), 0);
        site->designMode = 0;
    }
    void TearDown() override {
        EXPECT_EQ(OleSiteRelease(site), 0);
        while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
    }
    OleSite* site = nullptr;
};

}  // namespace

TEST_F(ControlDispatch, TheControlReadsTheAmbientTable) {
    IDispatch* ambient = OleNewAmbientDispatch(site);
    ASSERT_NE(ambient, nullptr);
    FakeControl control{ambient};
    const int32_t window = int32_t(GetSysColor(COLOR_WINDOW) & 0xFFFFFF);
    const struct {
        int32_t dispid;
        HRESULT result;
        uint16_t vt;
        int32_t value;
    } cases[] = {
        {-715, comOk, vtBool, variantTrue},   {-714, comOk, vtBool, variantTrue}, {-706, comOk, vtBool, variantTrue},
        {-713, comOk, vtBool, variantFalse},  {-712, comOk, vtBool, variantFalse},
        {-711, comOk, vtBool, variantFalse},  {-710, comOk, vtBool, variantFalse},
        {-709, comOk, vtBool, variantTrue},   {-705, comOk, vtI4, 1024},
        {-704, comOk, vtI4, window},          {-701, comOk, vtI4, window},
        {-708, dispMemberNotFound, vtEmpty, 0}, {-707, dispMemberNotFound, vtEmpty, 0},
        {-703, dispMemberNotFound, vtEmpty, 0}, {7, dispMemberNotFound, vtEmpty, 0},
    };
    for (const auto& c : cases) {
        VARIANT v;
        // A junk type shows that Invoke sets the variant even when it refuses, since those rows
        // expect an empty one.
        v.vt = 77;
        EXPECT_EQ(control.Read(c.dispid, &v), c.result) << c.dispid;
        EXPECT_EQ(v.vt, c.vt) << c.dispid;
        // Only the member that matches the type may be read. An empty variant has no value, so
        // zero stands in for it.
        const int32_t got = c.vt == vtBool ? v.boolVal : c.vt == vtI4 ? v.lVal : 0;
        EXPECT_EQ(got, c.value) << c.dispid;
    }
    VARIANT name;
    ASSERT_EQ(control.Read(-702, &name), comOk);
    ASSERT_EQ(name.vt, vtBstr);
    EXPECT_EQ(std::u16string_view(name.bstrVal), u"chart_1");
    // The string in the variant belongs to the caller and is freed here.
    VariantClear(&name);
    // Refusals: an interface identifier, a method call; no type information.
    VARIANT v;
    EXPECT_EQ(control.Read(-715, &v, dispatchPropertyGet, &kEvents), comInvalidArg);
    EXPECT_EQ(control.Read(-715, &v, dispatchMethod), dispMemberNotFound);
    // Starts non-zero to show that the count is cleared although the call is refused.
    uint32_t count = 9;
    EXPECT_EQ(ambient->GetTypeInfoCount(&count), comNotImplemented);
    EXPECT_EQ(count, 0u);
    const char16_t* names[] = {u"BackColor"};
    int32_t id = 0;
    EXPECT_EQ(ambient->GetIDsOfNames(nullptr, names, 1, localeSystemDefault, &id), comNotImplemented);
    EXPECT_EQ(ambient->Release(), 0u);
    // A null site still yields an object; the refusal comes only when a property is read.
    IDispatch* orphan = OleNewAmbientDispatch(nullptr);
    EXPECT_EQ(FakeControl{orphan}.Read(-715, &v), comFail);
    orphan->Release();
}

TEST_F(ControlDispatch, EventsAreTakenAndNamesResolvedThroughTheExtendedControl) {
    IDispatch* events = OleNewEventDispatch(site, kEvents);
    ASSERT_NE(events, nullptr);
    void* as = nullptr;
    // The object answers to the identifier it was created with, and returns the same pointer with
    // a reference added, which is released two lines on.
    ASSERT_EQ(events->QueryInterface(kEvents, &as), comOk);  // the control's own event interface
    EXPECT_EQ(as, events);
    events->Release();
    EXPECT_EQ(events->QueryInterface(comIidOleObject, &as), comNoInterface);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // An event is a method call and is accepted without a result variant. The same identifier
    // asked for as a property is refused.
    EXPECT_EQ(events->Invoke(12, nullptr, 0, dispatchMethod, &none, nullptr, nullptr, nullptr), comOk);
    EXPECT_EQ(events->Invoke(12, nullptr, 0, dispatchPropertyGet, &none, nullptr, nullptr, nullptr),
              dispMemberNotFound);
    EXPECT_EQ(events->Invoke(12, &kEvents, 0, dispatchMethod, &none, nullptr, nullptr, nullptr), comInvalidArg);
    events->Release();

    IDispatch* extended = OleNewExtendedControl(site);
    ASSERT_NE(extended, nullptr);
    // The names differ in case from those used elsewhere, and the lookup ignores case.
    const char16_t* names[] = {u"LEFT", u"__eol__", u"Height"};
    int32_t ids[3] = {};
    EXPECT_EQ(extended->GetIDsOfNames(nullptr, names, 3, localeSystemDefault, ids), comOk);
    EXPECT_EQ(ids[0], int32_t(0x8001CC00u));
    EXPECT_EQ(ids[1], int32_t(0x80020006u));
    EXPECT_EQ(ids[2], int32_t(0x8001CC03u));
    const char16_t* some[] = {u"caption", u"top"};
    // One unknown name fails the whole call, but the array is still filled: -1 for the unknown
    // name and a real identifier for the other.
    EXPECT_EQ(extended->GetIDsOfNames(nullptr, some, 2, localeSystemDefault, ids), dispUnknownName);
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(ids[1], int32_t(0x8001CC01u));  // every name is tried
    // Resolving a name does not make it readable: the identifier just obtained for top is refused
    // by Invoke.
    EXPECT_EQ(extended->Invoke(ids[1], nullptr, 0, dispatchPropertyGet, &none, nullptr, nullptr, nullptr),
              dispMemberNotFound);
    extended->Release();
}

TEST(ControlCoords, HimetricAndContainerPixelsBothWays) {
    // 96 dpi screen: 2540 HIMETRIC is 96 pixels.
    POINT himetric{2540, 1270};
    OlePointF container{0, 0};
    // 2540 HIMETRIC units are one inch, so 1270 comes to 48 pixels.
    EXPECT_EQ(OleTransformCoords(nullptr, &himetric, &container, oleXformHimetricToContainer), comOk);
    EXPECT_FLOAT_EQ(container.x, 96.0f);
    EXPECT_FLOAT_EQ(container.y, 48.0f);
    container = {48.9f, 96.2f};  // cut to whole pixels first
    // 48.9 is cut to 48, and 48 * 2540 / 96 is 1270; 96.2 is cut to 96, which gives 2540. Without
    // the cut the results would be larger.
    EXPECT_EQ(OleTransformCoords(nullptr, &himetric, &container, 0), comOk);
    EXPECT_EQ(himetric.x, 1270);
    EXPECT_EQ(himetric.y, 2540);
    // Either pointer being null is refused, with flags of 0 and of 4 alike.
    EXPECT_EQ(OleTransformCoords(nullptr, nullptr, &container, 0), comBadPointer);
    EXPECT_EQ(OleTransformCoords(nullptr, &himetric, nullptr, 4), comBadPointer);
}
