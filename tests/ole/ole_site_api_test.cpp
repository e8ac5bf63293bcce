// The flat site API: the packed results of every entry for a null site, the
// API reference count, creation failures, and a site asked for a class
// that is not registered answering through every entry without leaving
// anything behind.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "ole/ole_app_state.h"
#include "ole/ole_codes.h"
#include "ole/ole_site_api.h"
#include "ole/ole_thread.h"
#include "platform/com/ole_runtime.h"
#include "platform/com/storage.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"

namespace {

// A control site that answers design mode (user mode) and records what it
// was told; everything else it leaves unanswered.
class RecordingControlSite final : public IROIControlSite {
public:
    int refs = 0;
    std::vector<std::string> calls;

    HRESULT QueryInterface(const ComIid&, void** out) override {
        *out = nullptr;
        return comNoInterface;
    }
    uint32_t AddRef() override { return uint32_t(++refs); }
    uint32_t Release() override { return uint32_t(--refs); }
    HRESULT Note(const char* name) {
        calls.push_back(name);
        return comNotImplemented;
    }
#define LV_NOTE(...) { return Note(__func__); }
    HRESULT OnRepaintRequest(int32_t*) override LV_NOTE()
    HRESULT OnInPlaceDeactivate(int32_t*) override LV_NOTE()
    HRESULT OnDragEnter(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnDragOver(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnDragLeave(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnViewChangeEvent(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnCodedEvent(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnPropertiesShown(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnInkChanged(const OleInkChange*, int32_t*) override LV_NOTE()
    HRESULT OnRenameEvent(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnCloseEvent(int32_t, int32_t*) override LV_NOTE()
    HRESULT GiveCopyFeedback(int32_t*) override LV_NOTE()
    HRESULT GiveMoveFeedback(int32_t*) override LV_NOTE()
    HRESULT GiveLinkFeedback(int32_t*) override LV_NOTE()
    HRESULT OnDrop(int32_t*) override LV_NOTE()
    HRESULT OnUIActivate(int32_t*) override LV_NOTE()
    HRESULT OnUIDeactivate(int32_t*) override LV_NOTE()
    HRESULT OnInPlaceWindowKillFocus(int32_t*) override LV_NOTE()
    HRESULT OnTranslateAccelerator(const MSG*, int32_t, int32_t*) override LV_NOTE()
    HRESULT OnInPlaceActivate(int32_t*) override LV_NOTE()
    HRESULT OnBeforeInPlaceDeactivate(int32_t*, int32_t*) override LV_NOTE()
    HRESULT OnDeactivateAndUndo(int32_t*) override LV_NOTE()
    HRESULT OnDiscardUndoState(int32_t*) override LV_NOTE()
    HRESULT OnScroll(int32_t*) override LV_NOTE()
    HRESULT OnInPlaceWindowSetFocus(int32_t*) override LV_NOTE()
    HRESULT OnObjectReplaced(int32_t*) override LV_NOTE()
    HRESULT OnValueEvent(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnPosRectChange(const RECT*, int32_t*) override LV_NOTE()
    HRESULT OnObjectClosed(int32_t*) override LV_NOTE()
    HRESULT SetFrameBorderSpace(const RECT*, int32_t*) override LV_NOTE()
    HRESULT SetWindowBorderSpace(const RECT*, int32_t*) override LV_NOTE()
    HRESULT OnEnableModeless(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnSetStatusText(const char16_t*, int32_t*) override LV_NOTE()
    HRESULT OnContextSensitiveHelp(int32_t, int32_t*) override LV_NOTE()
    HRESULT OnPosition(RECT*, int32_t*) override LV_NOTE()
    HRESULT GetFrameBorder(RECT*, int32_t*) override LV_NOTE()
    HRESULT GetWindowBorder(RECT*, int32_t*) override LV_NOTE()
    HRESULT GetParentWindow(HWND*, int32_t*) override LV_NOTE()
    HRESULT GetSiteWindow(HWND*, int32_t*) override LV_NOTE()
    HRESULT GetFrameWindow(HWND*, int32_t*) override LV_NOTE()
    HRESULT GetIsMDIFrame(int32_t*, int32_t*) override LV_NOTE()
    HRESULT GetAccelerators(void**, int32_t*, int32_t*) override LV_NOTE()
    HRESULT GetObjectRect(RECT*, int32_t*) override LV_NOTE()
    HRESULT GetPosRect(RECT*, int32_t*) override LV_NOTE()
    HRESULT GetClipRect(RECT*, int32_t*) override LV_NOTE()
    HRESULT RequestFrameBorderSpace(const RECT*, int32_t*) override LV_NOTE()
    HRESULT RequestWindowBorderSpace(const RECT*, int32_t*) override LV_NOTE()
    HRESULT GetMenuCount(int32_t*, int32_t*) override LV_NOTE()
    HRESULT GetMenus(OleMenuRecord*, int32_t*) override LV_NOTE()
    HRESULT GetSizeLocked(int32_t*, int32_t*) override LV_NOTE()
    HRESULT GetSizeLockedB(int32_t*, int32_t*) override LV_NOTE()
    HRESULT GetCreateOption(int32_t*, int32_t*) override LV_NOTE()
    HRESULT GetDesignMode(int32_t* inOut, int32_t* status) override {
        Note(__func__);
        *inOut = 0;
        *status = 0;
        return comOk;
    }
    HRESULT GetAmbientForeColor(COLORREF*, int32_t*) override LV_NOTE()
    HRESULT GetAmbientBackColor(COLORREF*, int32_t*) override LV_NOTE()
    HRESULT GetAmbientFont(LOGFONTW*, int32_t*) override LV_NOTE()
    HRESULT GetAmbientTextAlign(int32_t*, int32_t*) override LV_NOTE()
    HRESULT GetKeepPositions(int32_t*, int32_t*) override LV_NOTE()
#undef LV_NOTE
    bool Called(const std::string& name) const {
        for (const auto& c : calls) {
            if (c == name) return true;
        }
        return false;
    }
};

constexpr int32_t Packed(int32_t code, int32_t cls) { return OlePack(code, cls); }

class SiteApiTest : public ::testing::Test {
protected:
    void TearDown() override {
        while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
        ComSetBuildVersionForTest(0);
        EXPECT_EQ(GlobalLiveCount(), globalsBefore);
    }
    OleSiteCreateRecord Record() {
        OleSiteCreateRecord r{};
        std::u16string name = u"ole_1";
        std::memcpy(r.objectName, name.c_str(), (name.size() + 1) * 2);
        std::memcpy(r.containerName, u"Lorvantine", 11 * 2);
        return r;
    }
    size_t globalsBefore = GlobalLiveCount();
};

// Every entry given a null site answers its null result and touches nothing.
TEST_F(SiteApiTest, NullSiteAnswersOfEveryEntry) {
    EXPECT_EQ(oleNullSite, int32_t(0xF058FFF7u));
    int32_t flag = 7;
    OleSiteData data{};
    OleOwnerRequest request{};
    IDataObject* dataObject = nullptr;
    IROIControlSite* controlSite = nullptr;
    char16_t text[8];
    const std::vector<std::pair<const char*, std::function<intptr_t()>>> packed = {
        {"Release", [] { return OleSiteRelease(nullptr); }},
        {"AddRef", [] { return OleSiteAddRef(nullptr); }},
        {"SetDisplayType", [] { return OleSiteSetDisplayType(nullptr, 1); }},
        {"SetContentsAllowed", [] { return OleSiteSetContentsAllowed(nullptr, 2); }},
        {"SetDropTarget", [] { return OleSiteSetDropTarget(nullptr, 1); }},
        {"SetLinkUpdate", [] { return OleSiteSetLinkUpdate(nullptr, 1); }},
        {"InsertInkPicture", [] { return OleSiteInsertInkPicture(nullptr); }},
        {"InsertNew", [] { return OleSiteInsertNew(nullptr, nullptr); }},
        {"InsertFromFile", [] { return OleSiteInsertFromFile(nullptr, nullptr); }},
        {"DoVerb", [] { return OleSiteDoVerb(nullptr, nullptr); }},
        {"DoObjectVerb", [] { return OleSiteDoObjectVerb(nullptr, nullptr); }},
        {"InPlaceDeactivate", [] { return OleSiteInPlaceDeactivate(nullptr); }},
        {"OnWindowActivate", [] { return OleSiteOnWindowActivate(nullptr, 1, 1); }},
        {"ResizeBorder", [] { return OleSiteResizeBorder(nullptr, 1, nullptr); }},
        {"IsControl", [&] { return OleSiteIsControl(nullptr, &flag); }},
        {"GetDataObject", [&] { return OleSiteGetDataObject(nullptr, &dataObject); }},
        {"Draw", [] { return OleSiteDraw(nullptr, nullptr); }},
        {"SetInkProperty", [] { return OleSiteSetInkProperty(nullptr, nullptr); }},
        {"DrawInk", [] { return OleSiteDrawInk(nullptr, nullptr); }},
        {"NotifyInkChanged", [] { return OleSiteNotifyInkChanged(nullptr); }},
        {"CloseObject", [] { return OleSiteCloseObject(nullptr); }},
        {"Clear", [] { return OleSiteClear(nullptr); }},
        {"CallOwner", [&] { return OleSiteCallOwner(nullptr, &request); }},
        {"PasteEmbedded", [] { return OleSitePasteEmbedded(nullptr); }},
        {"PasteLink", [] { return OleSitePasteLink(nullptr); }},
        {"DoVerbNumber", [] { return OleSiteDoVerbNumber(nullptr, 0); }},
        {"GetControlSite", [&] { return OleSiteGetControlSite(nullptr, &controlSite); }},
        {"GetUserTypeName", [&] { return OleSiteGetUserTypeName(nullptr, text, 8); }},
        {"LoadFromGlobal", [] { return OleSiteLoadFromGlobal(nullptr, nullptr); }},
        {"SetSizeMode", [] { return OleSiteSetSizeMode(nullptr, 1); }},
    };
    for (const auto& [name, call] : packed) EXPECT_EQ(call(), oleNullSite) << name;
    const std::vector<std::pair<const char*, std::function<intptr_t()>>> raw = {
        {"SetName", [] { return OleSiteSetName(nullptr, u"x"); }},
        {"Load", [] { return OleSiteLoad(nullptr, nullptr); }},
        {"HasObject", [&] { return OleSiteHasObject(nullptr, &flag); }},
        {"GetData", [&] { return OleSiteGetData(nullptr, &data); }},
        {"FreeData", [&] { return OleSiteFreeData(nullptr, &data); }},
    };
    for (const auto& [name, call] : raw) EXPECT_EQ(call(), -4008) << name;
    EXPECT_EQ(flag, 0);  // HasObject cleared its flag first
    EXPECT_EQ(OleSiteSave(nullptr, 0), Packed(-4008, -1));
    for (auto* entry : {OleSiteContainsPoint}) EXPECT_EQ(entry(nullptr, 1, 1), 0);
    EXPECT_EQ(OleSiteCanPasteEmbedded(nullptr), 0);
    EXPECT_EQ(OleSiteCanPasteLinked(nullptr), 0);
    EXPECT_EQ(OleSiteCanPaste(nullptr), 0);
    EXPECT_EQ(OleSiteSaveInk(nullptr, u"a", 0, 0), 0);
    EXPECT_EQ(OleSiteSavePicture(nullptr, u"a", 0, 0), 0);
    EXPECT_EQ(OleThreadStateGet(), nullptr);  // nothing attached the thread
}

TEST_F(SiteApiTest, PackingPutsTheCodeHighAndTheClassLow) {
    struct Case {
        int32_t code;
        int32_t cls;
        uint32_t packed;
    };
    const Case cases[] = {
        {0, -9, 0},
        {-4008, -9, 0xF058FFF7u},
        {-4101, -1, 0xEFFBFFFFu},
        {-6055, -9, 0xE859FFF7u},
        {1, 1, 0x00010001u},
        {2, -9, 0x0002FFF7u},
        {4002, 2, 0x0FA20002u},
        {-6001, -99, 0xE88FFF9Du},
    };
    for (const Case& c : cases) EXPECT_EQ(uint32_t(OlePack(c.code, c.cls)), c.packed) << c.code;
}

TEST_F(SiteApiTest, ApiReferencesKeepTheSiteUntilTheLastRelease) {
    int32_t attaches = 0;
    OleSiteOwnerRecord owner{&attaches};
    OleSiteCreateRecord record = Record();
    record.ownerRecord = &owner;
    OleSite* site = nullptr;
    ASSERT_EQ(OleSiteCreate(&record, &site), 0);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(attaches, 1);  // the creation attached the thread
    EXPECT_EQ(site->objectName->view(), u"ole_1");
    EXPECT_EQ(site->containerName->view(), u"Lorvantine");
    EXPECT_EQ(site->displayType, 1);
    EXPECT_EQ(site->state, 1);

    OleSite* second = nullptr;
    int32_t value = 42;
    record.ownerValue = &value;
    ASSERT_EQ(OleSiteCreate(&record, &second), 0);
    EXPECT_EQ(attaches, 1);  // the thread was attached already
    EXPECT_EQ(second->ownerValue, 42);
    EXPECT_EQ(OleSiteRelease(second), 0);

    EXPECT_EQ(OleSiteAddRef(site), 2);
    EXPECT_EQ(OleSiteRelease(site), (1 << 16) | 0xFFF7);
    EXPECT_EQ(site->state, 1);
    EXPECT_EQ(OleSiteRelease(site), 0);
}

TEST_F(SiteApiTest, CreationOnAThreadWhoseOleCannotStartFails) {
    ComSetBuildVersionForTest(0x10000);
    OleSite* site = reinterpret_cast<OleSite*>(8);
    OleSiteCreateRecord record = Record();
    EXPECT_EQ(OleSiteCreate(&record, &site), Packed(-6001, -99));
    EXPECT_EQ(site, reinterpret_cast<OleSite*>(8));  // written only on success
    EXPECT_EQ(OleThreadStateGet(), nullptr);
    // The site itself refuses a thread without state.
    EXPECT_EQ(OleSiteAlloc(&record, &site), -4004);
    EXPECT_EQ(OleSiteStatusCode(2), -4004);
    EXPECT_EQ(OleSiteStatusCode(12), -6281);
}

// The site's interface blocks and when each is given out.
TEST_F(SiteApiTest, QueryInterfaceFollowsTheSiteRules) {
    OleSiteCreateRecord record = Record();
    OleSite* site = nullptr;
    ASSERT_EQ(OleSiteCreate(&record, &site), 0);
    void* out = nullptr;
    ASSERT_EQ(site->QueryInterface(comIidUnknown, &out), comOk);
    EXPECT_EQ(out, site->Block(oleBlockClientSite));
    EXPECT_EQ(site->comRefs, 2);
    static_cast<IUnknown*>(out)->Release();
    const std::pair<const ComIid*, OleSiteBlockKind> answered[] = {
        {&comIidOleClientSite, oleBlockClientSite},     {&comIidAdviseSink, oleBlockAdviseSink},
        {&comIidOleInPlaceFrame, oleBlockInPlaceFrame}, {&comIidOleInPlaceUIWindow, oleBlockInPlaceUIWindow},
        {&comIidOleInPlaceSite, oleBlockInPlaceSite},   {&comIidOleControlSite, oleBlockControlSite},
        {&comIidPropertyNotifySink, oleBlockPropertyNotifySink},
        {&comIidDispatch, oleBlockAmbientDispatch},     {&comIidSimpleFrameSite, oleBlockSimpleFrameSite},
    };
    for (const auto& [iid, kind] : answered) {
        ASSERT_EQ(site->QueryInterface(*iid, &out), comOk) << kind;
        EXPECT_EQ(out, site->Block(kind));
        static_cast<IUnknown*>(out)->Release();
    }
    // The window interface through the in-place blocks only.
    IUnknown* frame = site->Block(oleBlockInPlaceFrame);
    ASSERT_EQ(frame->QueryInterface(comIidOleWindow, &out), comOk);
    EXPECT_EQ(out, frame);
    static_cast<IUnknown*>(out)->Release();
    ASSERT_EQ(frame->QueryInterface(comIidOleInPlaceUIWindow, &out), comOk);
    EXPECT_EQ(out, frame);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(site->QueryInterface(comIidOleWindow, &out), comNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(site->QueryInterface(comIidDataObject, &out), comNoInterface);

    // The document site only for a document view outside design mode.
    struct Case {
        int32_t displayType;
        int32_t designMode;
        HRESULT answer;
    };
    for (const Case& c : {Case{1, 0, comNoInterface}, Case{2, 1, comNoInterface}, Case{2, 0, comOk}}) {
        site->displayType = c.displayType;
        site->designMode = c.designMode;
        EXPECT_EQ(site->QueryInterface(comIidOleDocumentSite, &out), c.answer);
        if (out != nullptr) static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(site->comRefs, 1);
    // The last interface reference releases the object but not the site.
    site->Block(oleBlockAdviseSink)->Release();
    EXPECT_EQ(site->comRefs, 0);
    EXPECT_EQ(site->state, 1);
    EXPECT_EQ(OleSiteRelease(site), 0);
}

TEST_F(SiteApiTest, SitesAreListedUnderTheirWindow) {
    OleSiteCreateRecord record = Record();
    OleSite* a = nullptr;
    OleSite* b = nullptr;
    ASSERT_EQ(OleSiteCreate(&record, &a), 0);
    ASSERT_EQ(OleSiteCreate(&record, &b), 0);
    OleThreadState* state = OleThreadStateGet();
    int32_t index = OleWindowListFind(state, nullptr);
    ASSERT_GT(index, 0);
    OleWindowSiteList* list = OleWindowListAt(state, index);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->IndexOf(b), 2);
    OleSiteRelease(a);
    EXPECT_EQ(list->IndexOf(b), 1);
    OleSiteRelease(b);
    EXPECT_EQ(OleWindowListFind(state, nullptr), -4158);  // the record went with its last site
}

// A site asked for a class that no server provides stays empty and answers
// every entry with the container's codes.
TEST_F(SiteApiTest, ClassNotRegisteredAnswersThroughEveryEntry) {
    RecordingControlSite controlSite;
    OleSiteCreateRecord record = Record();
    OleSite* site = nullptr;
    ASSERT_EQ(OleSiteCreate(&record, &site), 0);
    EXPECT_EQ(OleSiteSetControlSite(site, &controlSite), 0);
    EXPECT_EQ(controlSite.refs, 1);
    EXPECT_EQ(OleSiteSetDisplayType(site, 1), 0);
    EXPECT_EQ(OleSiteSetContentsAllowed(site, 2), 0);
    EXPECT_EQ(OleSiteSetLinkUpdate(site, 0), 0);
    EXPECT_EQ(OleSiteSetDropTarget(site, 0), 0);

    OleNewObjectRecord newObject{};
    std::memcpy(newObject.progId, u"Sketch.Board.1", 15 * 2);
    EXPECT_EQ(OleSiteInsertNew(site, &newObject), Packed(-4101, -1));
    EXPECT_TRUE(controlSite.Called("GetDesignMode"));
    EXPECT_EQ(OleSiteInsertInkPicture(site), Packed(-6197, -9));
    EXPECT_EQ(site->inkEnabled, 0);

    int32_t flag = 9;
    EXPECT_EQ(OleSiteHasObject(site, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(OleSiteIsControl(site, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(OleSiteSetName(site, u"ole_2"), -6083);
    EXPECT_EQ(site->objectName->view(), u"ole_2");
    OleDoVerbRequest verb{0, 0, nullptr, {0, 0, 100, 100}, nullptr};
    EXPECT_EQ(OleSiteDoObjectVerb(site, &verb), Packed(-4008, -9));
    verb.selector = 9;
    EXPECT_EQ(OleSiteDoObjectVerb(site, &verb), Packed(-4008, -9));
    OleVerbRequest cellVerb{0, 1, 1, {0, 0, 10, 10}, nullptr, nullptr};
    EXPECT_EQ(OleSiteDoVerb(site, &cellVerb), 0);  // no ink: nothing happens
    EXPECT_EQ(OleSiteDoVerbNumber(site, 0), Packed(-4106, -9));
    EXPECT_EQ(OleSiteInPlaceDeactivate(site), 0);
    EXPECT_EQ(OleSiteOnWindowActivate(site, 1, 1), 0);
    RECT border{0, 0, 0, 0};
    EXPECT_EQ(OleSiteResizeBorder(site, 1, &border), 0);
    EXPECT_EQ(OleSiteContainsPoint(site, 5, 5), 1);
    IDataObject* dataObject = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(OleSiteGetDataObject(site, &dataObject), Packed(-4096, -1));
    EXPECT_EQ(dataObject, nullptr);
    OleDrawRequest draw{nullptr, {0, 0, 10, 10}, nullptr, nullptr};
    EXPECT_EQ(OleSiteDraw(site, &draw), 0);
    EXPECT_EQ(OleSiteDrawInk(site, &draw), 0);
    EXPECT_EQ(OleSiteSetInkProperty(site, nullptr), 0);
    EXPECT_EQ(OleSiteNotifyInkChanged(site), int32_t(0xF058FFF7u));
    EXPECT_EQ(OleSiteSaveInk(site, u"ink.isf", 0, 0), 0);
    EXPECT_EQ(OleSiteSavePicture(site, u"ink.gif", 0, 0), 0);
    EXPECT_EQ(OleSiteSave(site, 0), 0);
    OleSiteData data{reinterpret_cast<const uint8_t*>(1), 5, nullptr};
    EXPECT_EQ(OleSiteGetData(site, &data), -4008);
    EXPECT_EQ(data.data, nullptr);
    EXPECT_EQ(data.size, 0);
    EXPECT_EQ(data.memory, nullptr);
    EXPECT_EQ(OleSiteFreeData(site, &data), 0);
    EXPECT_EQ(OleSiteGetData(site, nullptr), -4074);
    EXPECT_EQ(OleSiteLoad(site, nullptr), -4074);
    OleSiteBlock empty{0, {0}};
    EXPECT_EQ(OleSiteLoad(site, &empty), 0);
    EXPECT_EQ(OleSiteCanPaste(site), 0);
    EXPECT_EQ(OleSitePasteEmbedded(site), Packed(-4033, -1));
    EXPECT_EQ(OleSiteCloseObject(site), 0);
    EXPECT_TRUE(controlSite.Called("OnObjectClosed"));
    OleOwnerRequest request{85, {0, 0, 0, 0}};
    EXPECT_EQ(OleSiteCallOwner(site, &request), Packed(-4018, -9));
    EXPECT_EQ(OleSiteRelease(site), 0);
    EXPECT_EQ(controlSite.refs, 0);  // the site let its control site go
}

// A class name the registry store knows still has no server here.
TEST_F(SiteApiTest, RegisteredNameWithoutServerFailsToCreate) {
    char dir[] = "/tmp/lv-ole-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string ini = std::string(dir) + "/lorvantine.ini";
    setenv("LORVANTINE_INI", ini.c_str(), 1);
    shSettingsReload();
    ASSERT_TRUE(shRegistryWrite(u"HKEY_CLASSES_ROOT\\Sketch.Board.1\\CLSID", u"@",
                                u"{8A4C1E20-3B57-4D6A-9C1F-2E7B5D8A0C31}"));
    ComIid clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Sketch.Board.1", &clsid), comOk);
    EXPECT_EQ(CLSIDFromProgID(u"Nothing.Here", &clsid), coClassString);

    RecordingControlSite controlSite;
    OleSiteCreateRecord record = Record();
    record.controlSite = &controlSite;
    OleSite* site = nullptr;
    ASSERT_EQ(OleSiteCreate(&record, &site), 0);
    OleNewObjectRecord newObject{};
    std::memcpy(newObject.progId, u"Sketch.Board.1", 15 * 2);
    EXPECT_EQ(OleSiteInsertNew(site, &newObject), Packed(-6077, -9));
    int32_t has = 1;
    OleSiteHasObject(site, &has);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(OleSiteRelease(site), 0);
    unsetenv("LORVANTINE_INI");
    shSettingsReload();
    std::remove((std::string(dir) + "/lorvantine-registry.ini").c_str());
    std::remove(ini.c_str());
    rmdir(dir);
}

// Saved bytes: an object whose server does not exist here is kept as the
// compound file it came as, and every save hands the same bytes back; other
// bytes are tried as an OLE 1 object through a private temporary file,
// which nothing converts here and which is gone afterwards.
TEST_F(SiteApiTest, SavedBytesAreKeptAndHandedBackUnchanged) {
    char dir[] = "/tmp/lv-ole-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("TMPDIR", dir, 1);
    RecordingControlSite controlSite;
    OleSiteCreateRecord record = Record();
    record.controlSite = &controlSite;
    OleSite* site = nullptr;
    ASSERT_EQ(OleSiteCreate(&record, &site), 0);

    IStorage* made = nullptr;
    ASSERT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &made)));
    IStream* stream = nullptr;
    ASSERT_TRUE(ComSucceeded(made->CreateStream(u"CONTENTS", stgmReadWrite | stgmCreate, 0, 0, &stream)));
    ASSERT_TRUE(ComSucceeded(stream->Write("native", 6, nullptr)));
    stream->Release();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ComSucceeded(StgWriteBytes(made, &bytes)));
    made->Release();
    std::vector<uint8_t> block(4 + bytes.size());
    int32_t count = int32_t(bytes.size());
    std::memcpy(block.data(), &count, 4);
    std::memcpy(block.data() + 4, bytes.data(), bytes.size());
    EXPECT_EQ(OleSiteLoad(site, reinterpret_cast<const OleSiteBlock*>(block.data())), 0);
    EXPECT_TRUE(controlSite.Called("OnObjectReplaced"));
    int32_t has = 0;
    OleSiteHasObject(site, &has);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(OleSiteSave(site, 0), 0);
    OleSiteData data{};
    ASSERT_EQ(OleSiteGetData(site, &data), 0);
    EXPECT_EQ(std::vector<uint8_t>(data.data, data.data + data.size), bytes);
    EXPECT_EQ(OleSiteFreeData(site, &data), 0);
    shPool* pool = shPoolCreateSized("ole test");
    OleSiteBlock* saved = nullptr;
    ASSERT_EQ(site->SaveToBlock(pool, &saved), 0);
    EXPECT_EQ(std::vector<uint8_t>(saved->bytes, saved->bytes + saved->count), bytes);
    shPoolDestroy(pool);
    char16_t name[32];
    EXPECT_EQ(OleSiteGetUserTypeName(site, name, 32), 0);
    EXPECT_EQ(std::u16string(name), u"Unknown Type");  // it stored no name of its kind

    const uint8_t junk[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(OleSiteLoad(site, reinterpret_cast<const OleSiteBlock*>(junk)), -4058);
    OleSiteHasObject(site, &has);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(rmdir(dir), 0);  // empty: the temporary file went
    unsetenv("TMPDIR");
    OleSiteBlock empty{0, {0}};
    EXPECT_EQ(OleSiteLoad(site, reinterpret_cast<const OleSiteBlock*>(block.data())), 0);
    EXPECT_EQ(OleSiteLoad(site, &empty), 0);
    OleSiteHasObject(site, &has);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(OleSiteRelease(site), 0);
}

}  // namespace
