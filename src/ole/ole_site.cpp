/*
 * Holds one object for a report and answers the interfaces an object expects of its container.
 * OleSiteAlloc makes a site, which needs the thread's OLE state, and reads its construction status
 * to tell whether it can be used. Bytes come in through LoadFromBlock or LoadFromGlobal and end up
 * in stored_, from which drawing, saving and the type name are served. Questions to the owner go
 * through controlSite, where a status of 0 means it answered. ReleaseAll is the one place that
 * lets go of what the site holds, and it also resets the cached picture.
 */
#include "ole/ole_site.h"

#include <algorithm>
#include <cstring>

#include "ole/ole_app_state.h"
#include "ole/ole_codes.h"
#include "ole/ole_stored_object.h"
#include "ole/ole_thread.h"
#include "platform/com/ole_runtime.h"
#include "platform/com/storage.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/window.h"

// The interfaces the site's blocks answer (the customary identifiers).
const ComIid comIidOleClientSite = MakeComIid(0x00000118, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
const ComIid comIidAdviseSink = MakeComIid(0x0000010F, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
const ComIid comIidOleDocumentSite =
    MakeComIid(0xB722BCC7, 0x4E68, 0x101B, {0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70});
const ComIid comIidOleInPlaceFrame = MakeComIid(0x00000116, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
const ComIid comIidOleInPlaceUIWindow = MakeComIid(0x00000115, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
const ComIid comIidOleInPlaceSite = MakeComIid(0x00000119, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
const ComIid comIidOleWindow = MakeComIid(0x00000114, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
const ComIid comIidOleControlSite =
    MakeComIid(0xB196B289, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07});
const ComIid comIidPropertyNotifySink =
    MakeComIid(0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07});
const ComIid comIidSimpleFrameSite =
    MakeComIid(0x742B0E01, 0x14E6, 0x101B, {0x91, 0x4E, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB});

namespace {

const ComIid comIidDropTarget = MakeComIid(0x00000122, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
const ComIid comIidDropSource = MakeComIid(0x00000121, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
// The links dialog's container and the control's event and extended
// interfaces have identifiers of this system's own.
const ComIid comIidLinkContainer =
    MakeComIid(0x4F1D7A30, 0x52C6, 0x4B0E, {0x9A, 0x21, 0x6E, 0x0D, 0x33, 0x8B, 0x17, 0x01});
const ComIid comIidEventDispatch =
    MakeComIid(0x4F1D7A30, 0x52C6, 0x4B0E, {0x9A, 0x21, 0x6E, 0x0D, 0x33, 0x8B, 0x17, 0x02});
const ComIid comIidExtendedControl =
    MakeComIid(0x4F1D7A30, 0x52C6, 0x4B0E, {0x9A, 0x21, 0x6E, 0x0D, 0x33, 0x8B, 0x17, 0x03});
// The published ink picture control: never registered here.
const ComIid clsidInkPicture =
    MakeComIid(0x04A1E553, 0xFE36, 0x4FDE, {0x86, 0x5E, 0x34, 0x41, 0x94, 0xE6, 0x94, 0x24});

// Indexed by block kind, both here and when the constructor fills the blocks, so the order must
// follow OleSiteBlockKind. An entry out of place would give a block the identifier of another.
const ComIid* const blockIids[oleBlockCount] = {
    &comIidDropTarget,        &comIidAdviseSink,      &comIidOleClientSite,       &comIidOleDocumentSite,
    &comIidOleInPlaceFrame,   &comIidOleInPlaceUIWindow, &comIidOleInPlaceSite,   &comIidDropSource,
    &comIidLinkContainer,     &comIidOleControlSite,  &comIidPropertyNotifySink,  &comIidDispatch,
    &comIidEventDispatch,     &comIidSimpleFrameSite, &comIidExtendedControl,
};

// The empty diagnostic hook of a refused interface request.
void TraceInterface(const char*, const ComIid&) {}

// Reads at most capacity characters, so a full field without a terminator is not overrun. A null
// text gives an empty string, and the result is null when memory runs out. The site's destructor
// deletes it.
HeapString* NewName(const OleSite* site, const char16_t* text, size_t capacity) {
    auto* name = HeapNewLike<HeapString>(site);
    if (name != nullptr && text != nullptr) {
        size_t n = 0;
        while (n < capacity && text[n] != 0) ++n;
        name->Append(std::u16string_view(text, n));
    }
    return name;
}

}  // namespace

const ComIid& OleSiteBlockIid(OleSiteBlockKind kind) { return *blockIids[kind]; }

int32_t OleSiteStatusCode(int32_t status) {
    // Only for sites that failed: a status without a case, such as 1 or 13, gives 0. OleSiteAlloc
    // therefore tests for the ready status before it asks.
    switch (status) {
    case 0: return -6009;
    case 2: return oleNoThreadState;
    case 3: return -6016;
    case 4: return -6025;
    case 5: return -6034;
    case 6: case 7: return -6030;
    case 8: return -6010;
    case 9: return -6032;
    case 10: return -6014;
    case 11: return -6011;
    case 12: return -6281;
    default: return 0;
    }
}

// ---- Interface blocks ---------------------------------------------------------

HRESULT OleInterfaceBlock::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    // The window interface is the base of three others, so the block that was asked answers for
    // itself; the site could not tell which one was meant.
    if (iid == comIidOleWindow &&
        (this == site->Block(oleBlockInPlaceFrame) || this == site->Block(oleBlockInPlaceUIWindow) ||
         this == site->Block(oleBlockInPlaceSite))) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return comOk;
    }
    // The frame interface extends the UI window interface, so the frame block answers this with
    // itself instead of handing out the separate UI window block.
    if (this == site->Block(oleBlockInPlaceFrame) && iid == comIidOleInPlaceUIWindow) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return comOk;
    }
    // Everything else goes through the site. A request for IUnknown thus gives the same pointer
    // from each block, which COM requires of one object.
    return site->QueryInterface(iid, out);
}

uint32_t OleInterfaceBlock::AddRef() {
    // Counts calls, not references: Release adds to it too. The reference count proper is the
    // site's, shared by its blocks.
    ++calls;
    return site->ComAddRef();
}

uint32_t OleInterfaceBlock::Release() {
    ++calls;
    return site->ComRelease();
}

// ---- Construction and destruction ----------------------------------------------

OleSite::OleSite(const OleSiteCreateRecord* record) {
    // The base: names, owner, control site, registration in its window's list.
    if (record != nullptr) {
        callback = record->callback;
        ownerData = record->ownerData;
        ownerRecord = record->ownerRecord;
        if (record->ownerValue != nullptr) ownerValue = *record->ownerValue;
        // Must come before the registration below: DocumentWindow asks the control site for the
        // window, and without one the site is listed under a null window.
        if (record->controlSite != nullptr) SetControlSite(record->controlSite);
    }
    objectName = NewName(this, record != nullptr ? record->objectName : nullptr, 128);
    containerName = NewName(this, record != nullptr ? record->containerName : nullptr, 128);
    thirdName = NewName(this, nullptr, 0);
    storageName = NewName(this, nullptr, 0);
    apiRefs = 1;
    if (OleThreadState* thread = OleThreadStateGet()) {
        HWND window = DocumentWindow();
        int32_t index = OleWindowListEnsure(thread, window);
        if (index == oleWindowHasNoRecord) index = OleWindowListAdd(thread, window);
        if (OleWindowSiteList* list = OleWindowListAt(thread, index)) {
            listed_ = list->Add(this) > 0;
            // Remembered because the control site may be replaced or answer with another window
            // later, while the destructor has to find the list the site was entered in.
            listWindow_ = window;
        }
    }
    state = 1;

    // The container part: the blocks, then the initialisation.
    for (int k = 0; k < oleBlockCount; ++k) {
        blocks_[k].iid = blockIids[k];
        blocks_[k].site = this;
    }
    OleThreadState* thread = OleThreadStateGet();
    app = thread != nullptr ? thread->app : nullptr;
    if (app == nullptr) {
        // The constructor still ends normally, so the destructor runs when OleSiteAlloc deletes
        // the site, and the entry in the window's list is taken out again.
        constructionStatus = oleSiteNoAppState;
        return;
    }
    comRefs = 1;
    // Display type 0 shows an icon, any other the object's content; SetDisplayType keeps the same
    // rule.
    drawAspect = displayType == 0 ? dvaspectIcon : dvaspectContent;
    presentationDirty = 1;
    linkFlag = 99;
    designMode = 1;
    constructionStatus = oleSiteReady;
}

OleSite::~OleSite() {
    // Comes before the control site is released, since closing asks it for a repaint. If state is
    // already 3, the closing itself is skipped.
    CloseObject(false);
    ::ComRelease(controlSite);
    dropTarget = 0;
    dropRegistered = 0;
    HeapDelete(objectName);
    HeapDelete(containerName);
    HeapDelete(thirdName);
    HeapDelete(storageName);
    for (auto& block : blocks_) block.site = nullptr;
    if (listed_) {
        OleThreadState* thread = OleThreadStateGet();
        // Looked up again by window, since the index found at construction was not kept and other
        // windows may have come or gone.
        int32_t index = OleWindowListFind(thread, listWindow_);
        if (OleWindowSiteList* list = OleWindowListAt(thread, index)) {
            list->RemoveAt(list->IndexOf(this));
            // A window's record goes with its last site.
            if (list->Count() == 0) OleWindowListRemove(thread, listWindow_);
        }
    }
    state = 3;
}

int32_t OleSiteAlloc(const OleSiteCreateRecord* record, OleSite** out) {
    *out = nullptr;
    OleThreadState* thread = OleThreadStateGet();
    if (thread == nullptr) return oleNoThreadState;
    // Made with the thread state as the reference for its heap. A null result is told apart from a
    // site that was made but could not be set up, which carries its reason in constructionStatus.
    auto* site = HeapNewLike<OleSite>(thread, record);
    if (site == nullptr) return oleSiteNotConstructed;
    if (site->constructionStatus == oleSiteReady) {
        *out = site;
        return 0;
    }
    int32_t code = OleSiteStatusCode(site->constructionStatus);
    // State 3 keeps the destructor from closing an object and asking for a repaint on behalf of a
    // site that never became usable.
    site->state = 3;
    HeapDelete(site);
    return code;
}

// ---- Interfaces ------------------------------------------------------------------

HRESULT OleSite::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    OleInterfaceBlock* found = nullptr;
    // Both identifiers lead to the client site block, which makes it the identity of the whole
    // site.
    if (iid == comIidUnknown || iid == comIidOleClientSite) {
        found = &blocks_[oleBlockClientSite];
    } else if (iid == comIidAdviseSink) {
        found = &blocks_[oleBlockAdviseSink];
    } else if (iid == comIidOleDocumentSite) {
        // Offered only for display type 2 outside design mode; at other times the request is
        // refused like an unknown interface.
        if (displayType == 2 && designMode == 0) found = &blocks_[oleBlockDocumentSite];
    } else if (iid == comIidOleInPlaceFrame) {
        found = &blocks_[oleBlockInPlaceFrame];
    } else if (iid == comIidOleInPlaceUIWindow) {
        found = &blocks_[oleBlockInPlaceUIWindow];
    } else if (iid == comIidOleInPlaceSite) {
        found = &blocks_[oleBlockInPlaceSite];
    } else if (iid == comIidOleControlSite) {
        found = &blocks_[oleBlockControlSite];
    } else if (iid == comIidPropertyNotifySink) {
        found = &blocks_[oleBlockPropertyNotifySink];
    } else if (iid == comIidDispatch) {
        found = &blocks_[oleBlockAmbientDispatch];
    } else if (iid == comIidSimpleFrameSite) {
        found = &blocks_[oleBlockSimpleFrameSite];
    }
    // The drop target, drop source, link container, event and extended control blocks have no
    // branch above, so asking for them ends here. So does asking the site for the window
    // interface, which only the in-place blocks answer.
    if (found == nullptr) {
        TraceInterface("QVOLEDATAOBJECT", iid);
        *out = nullptr;
        return comNoInterface;
    }
    *out = static_cast<IUnknown*>(found);
    found->AddRef();
    return comOk;
}

uint32_t OleSite::ComAddRef() { return uint32_t(++comRefs); }

uint32_t OleSite::ComRelease() {
    int32_t left = --comRefs;
    // The last reference empties the site but does not delete it; the memory is freed separately.
    // The keep-loaded status holds on to the contents even then.
    if (left <= 0 && constructionStatus != oleSiteKeepLoaded) ReleaseAll();
    // One release too many is reported as 0, not as a huge unsigned number.
    return uint32_t(left < 0 ? 0 : left);
}

// ---- Requests to the control site ---------------------------------------------------

bool OleSite::AskDesignMode(int32_t* out) {
    // Starts as failed, so a missing control site, or one that leaves the status alone, counts as
    // no answer. The other requests to the control site begin the same way.
    int32_t status = 1;
    int32_t mode = 1;
    if (controlSite != nullptr) controlSite->GetDesignMode(&mode, &status);
    if (status != 0) return false;
    // Set only after an answer; otherwise the site keeps the mode it last knew.
    designMode = mode;
    if (out != nullptr) *out = mode;
    return true;
}

HWND OleSite::SiteWindow(bool* answered) {
    int32_t status = 1;
    HWND window = nullptr;
    if (controlSite != nullptr) controlSite->GetSiteWindow(&window, &status);
    // Lets the caller tell a null window that was given as the answer from no answer at all.
    if (answered != nullptr) *answered = status == 0;
    return status == 0 ? window : nullptr;
}

HWND OleSite::DocumentWindow() {
    int32_t status = 1;
    HWND window = nullptr;
    if (controlSite != nullptr) controlSite->GetParentWindow(&window, &status);
    // An answer is taken as it is, even a null window. Only without one is the parent of the
    // site's own window used.
    if (status == 0) return window;
    HWND site = SiteWindow();
    return site != nullptr ? GetParent(site) : nullptr;
}

int32_t OleSite::RequestRepaint() {
    if (controlSite == nullptr) return -99;
    int32_t status = 1;
    controlSite->OnRepaintRequest(&status);
    // Means that the control site was asked; what it put in status is not passed on.
    return 0;
}

void OleSite::SetControlSite(IROIControlSite* site) {
    // Taken before the old one is released: if both are the same object and the site holds its
    // last reference, the other order would destroy it.
    if (site != nullptr) site->AddRef();
    IROIControlSite* old = controlSite;
    controlSite = site;
    if (old != nullptr) old->Release();
}

// ---- Object life ----------------------------------------------------------------------

int32_t OleSite::HasObject(int32_t* out) const {
    // The answer goes only through out, while the return value is 0 either way. Any one of the
    // five holders is enough, so an object kept as bytes counts like a live one.
    if (out != nullptr) {
        *out = object != nullptr || link != nullptr || storage != nullptr || controlStorage != nullptr ||
                       stored_ != nullptr
                   ? 1
                   : 0;
    }
    return 0;
}

int32_t OleSite::IsControl(int32_t* out) const {
    if (out != nullptr) *out = isControl;
    return 0;
}

int32_t OleSite::Close(int32_t flag, int32_t* out) {
    // Only one case keeps the object: a control outside design mode closed with flag 0, which is
    // just repainted. With designMode 0 and isControl 1, Close(0) keeps it and Close(1) releases
    // it.
    if (designMode != 0 || flag != 0 || isControl == 0) {
        // Forgetting that it was a control also lets SetDisplayType work again, which refuses
        // changes for controls.
        if (flag != 0) isControl = 0;
        ReleaseAll();
    }
    RequestRepaint();
    if (out != nullptr) *out = 0;
    return 0;
}

void OleSite::CloseObject(bool notify) {
    // State 3 marks a site that is finished; its contents are not closed a second time and the
    // state is not set back below.
    if (state != 3) {
        int32_t ignored = 0;
        Close(1, &ignored);
    }
    // Used by the loading methods, whose owner must hear that the former object is gone.
    // Inserting, pasting and destroying close without telling it.
    if (notify) {
        int32_t status = 1;
        if (controlSite != nullptr) controlSite->OnObjectClosed(&status);
        if (thirdName != nullptr) thirdName->Assign(u"");
    }
    if (state != 3) state = 1;
    CoFreeUnusedLibraries();
}

void OleSite::ReleaseAll() {
    // Releasing the object can make it give back its reference to this site. If that brings the
    // count to zero, ComRelease calls this method again in the middle of the work.
    if (releasing != 0) return;
    releasing = 1;
    InPlaceDeactivate(true);
    ::ComRelease(link);
    if (object != nullptr) {
        // Closed before it is released and without saving, so changes not yet saved are dropped.
        object->Close(oleCloseNoSave);
        ::ComRelease(object);
    }
    ::ComRelease(storage);
    ::ComRelease(controlStorage);
    stored_.reset();
    // The cached picture shows the object just released, so it goes as well; zero sizes and the
    // dirty mark make Draw start afresh for the next one.
    if (cachedBitmap != nullptr) {
        DeleteObject(cachedBitmap);
        cachedBitmap = nullptr;
    }
    cachedWidth = cachedHeight = 0;
    presentationDirty = 1;
    inPlaceActive = 0;
    uiActive = 0;
    releasing = 0;
}

int32_t OleSite::SetHostNames() {
    // Only a live object can be told the names. One kept as bytes ends here, and LoadFromBlock
    // ignores that answer.
    if (object == nullptr) return oleNoHostNamesObject;
    object->SetHostNames(containerName->text(), objectName->text());
    return 0;
}

int32_t OleSite::SetDisplayType(int32_t type) {
    // Changing a control's type is ignored without an error, as is setting the type it already
    // has.
    if (isControl != 0 || type == displayType) return 0;
    displayType = type;
    drawAspect = type == 0 ? dvaspectIcon : dvaspectContent;
    int32_t has = 0;
    HasObject(&has);
    // An empty site has nothing to repaint; the new aspect is already set for the next object.
    if (has != 0) {
        presentationDirty = 1;
        RequestRepaint();
    }
    return 0;
}

int32_t OleSite::UpdateDropTarget() {
    // No drag and drop reaches this platform's windows: registration is
    // kept as a mark only.
    if (dropTarget != 0) {
        // The mark stays as it was when there is no window to register.
        if (SiteWindow() == nullptr) return -6081;
        dropRegistered = 1;
    } else {
        dropRegistered = 0;
    }
    return 0;
}

// ---- Insertion ---------------------------------------------------------------------------

int32_t OleSite::InsertNew(const OleNewObjectRecord* record) {
    if (record == nullptr) return oleNullRecord;
    if (!AskDesignMode(nullptr)) return oleNoDesignMode;
    IStorage* made = nullptr;
    // Made before the present object is closed, so a failure here leaves that object in place. A
    // null name asks for a temporary file, which the delete flag removes at the last release.
    if (!ComSucceeded(StgCreateDocfile(nullptr, stgmDeleteOnRelease | stgmCreate | stgmShareExclusive | stgmReadWrite,
                                       0, &made))) {
        return oleStorageNotCreated;
    }
    // From here on the former object is gone, however the insertion ends.
    CloseObject(false);
    linkFlag = 0;
    ComIid clsid{};
    int32_t code = 0;
    if (!ComSucceeded(CLSIDFromProgID(record->progId, &clsid))) {
        code = oleUnknownClassName;
    } else {
        // Creating an embedded object needs its server; there are none.
        void* created = nullptr;
        if (!ComSucceeded(CoCreateInstance(clsid, nullptr, 1, comIidOleObject, &created))) code = oleCreateFailed;
    }
    made->Release();
    return code;
}

int32_t OleSite::InsertInkPicture() {
    inkCell[0] = inkCell[1] = 0;
    inkBusy = 0;
    inkEnabled = 1;
    if (!AskDesignMode(nullptr)) {
        // Taken back because ExecuteVerbRequest looks at this mark before anything else.
        inkEnabled = 0;
        return oleNoDesignMode;
    }
    linkFlag = 0;
    void* control = nullptr;
    if (!ComSucceeded(CoCreateInstance(clsidInkPicture, nullptr, 1, comIidOleObject, &control))) {
        inkEnabled = 0;  // no control: nothing to show or edit
        return oleControlNotCreated;
    }
    return oleControlNotCreated;
}

// ---- Verbs and in-place state ----------------------------------------------------------------

int32_t OleVerbOfSelector(int32_t selector, int16_t verb) {
    // The request's own verb number counts only for selector 6. Selector 8 is no verb: DoVerb
    // handles it before it calls this.
    switch (selector) {
    case 0: return oleVerbOpen;
    case 1: return oleVerbShow;
    case 2: return oleVerbHide;
    case 3: return oleVerbUiActivate;
    case 5: return oleVerbInPlaceActivate;
    case 6: return verb;
    default: return oleVerbPrimary;  // 4 and 7
    }
}

int32_t OleSite::DoVerb(const OleDoVerbRequest* request) {
    // Tested before the selector, so an empty site answers oleNoObject even to a selector that
    // does not exist.
    if (request == nullptr || (object == nullptr && stored_ == nullptr)) return oleNoObject;
    if (request->selector > 8 || request->selector < 0) return oleBadVerbSelector;
    // Works for an object kept as bytes too, since it stands before the test for a live one.
    if (request->selector == 8) return InPlaceDeactivate(false);
    // A stored object runs only through its server, and none is here: the
    // verb fails as it does for a class that is not registered.
    if (object == nullptr) return oleVerbFailed;
    // A control gets the properties verb whatever selector was asked for.
    const int32_t verb = isControl != 0 ? oleVerbProperties : OleVerbOfSelector(request->selector, request->verb);
    // The rectangle comes in 0.1 mm; the object takes screen pixels.
    auto pixels = [](int32_t tenths) { return int32_t(int64_t(tenths) * 96 / 254); };
    RECT rc{pixels(request->rect.left), pixels(request->rect.top), pixels(request->rect.right),
            pixels(request->rect.bottom)};
    HRESULT hr = comUnexpected;
    // An exception from the object is treated as a failed verb and ends as oleVerbFailed.
    try {
        hr = object->DoVerb(verb, request->message, static_cast<IUnknown*>(Block(oleBlockClientSite)), -1,
                            request->parent, &rc.left);
    } catch (...) {
        hr = comUnexpected;
    }
    if (ComSucceeded(hr)) {
        // The owner hears of this only when the properties verb succeeded.
        if (verb == oleVerbProperties) {
            int32_t status = 1;
            if (controlSite != nullptr) controlSite->OnPropertiesShown(8, &status);
        }
        return 0;
    }
    if (hr == comNotImplemented) return oleVerbNotImplemented;
    if (hr == dvBadIndex) return oleVerbBadIndex;
    if (hr == oleObjNoVerbs) return oleVerbNoVerbs;
    // A link of another class would be bound to its source again; binding
    // needs a bind context, which nothing here makes.
    if (hr == oleClassDiff && link != nullptr) return -6118;
    return oleVerbFailed;
}

int32_t OleSite::DoVerbNumber(int32_t) {
    return oleVerbNumberFailed;  // no object to run a verb
}

int32_t OleSite::ExecuteVerbRequest(const OleVerbRequest* request) {
    // With ink switched off, a request is passed over with 0, not refused, and its selector is not
    // even checked.
    if (inkEnabled == 0 || inkBusy != 0 || request == nullptr) return 0;
    if (request->selector == 98) return 0;
    if (request->selector > 8) return oleBadVerbSelector;
    return 0;
}

int32_t OleSite::InPlaceDeactivate(bool) {
    inPlaceActive = 0;
    // Draw paints nothing while this is set, so clearing it also lets the site draw its picture
    // again.
    uiActive = 0;
    return 0;
}

int32_t OleSite::OnWindowActivate(int32_t, int32_t) { return 0; }

int32_t OleSite::ResizeBorder(int32_t, const RECT*) { return 0; }

int32_t OleSite::ContainsPoint(int32_t, int32_t) const {
    return 1;  // an object that is not in place answers every point
}

int32_t OleSite::GetDataObject(IDataObject** out) {
    if (out != nullptr) *out = nullptr;
    if (object == nullptr) return oleNoDataObject;
    if (!ComSucceeded(object->QueryInterface(comIidDataObject, reinterpret_cast<void**>(out)))) return oleNotInPlace;
    return 0;
}

int32_t OleSite::Draw(const OleDrawRequest* request) {
    // Nothing is painted while the object is active in the user interface, and busyDrawing stops a
    // draw that is started from within another. Both cases answer 0, like a draw that was done.
    if (request == nullptr || request->dc == nullptr || uiActive != 0 || busyDrawing != 0) return 0;
    // Only a kept object has something to show: its cached presentation.
    if (stored_ == nullptr) return 0;
    busyDrawing = 1;
    HDC dc = request->dc;
    const RECT& rc = request->rect;
    std::u16string fallback = oleUnknownTypeName;
    const int technology = GetDeviceCaps(dc, TECHNOLOGY);
    if (technology == DT_RASPRINTER || technology == DT_METAFILE) {
        // Printers and metafiles get the picture at full fidelity.
        stored_->Draw(dc, rc, uint32_t(drawAspect), fallback);
        busyDrawing = 0;
        return 0;
    }
    // The screen: drawn once into a bitmap, copied on every later paint
    // until the size changes or the presentation is marked dirty.
    const int32_t width = rc.right - rc.left;
    const int32_t height = rc.bottom - rc.top;
    if (presentationDirty != 0 || width != cachedWidth || height != cachedHeight) {
        cachedWidth = width;
        cachedHeight = height;
        if (cachedBitmap != nullptr) DeleteObject(cachedBitmap);
        cachedBitmap = nullptr;
        // Cleared before the picture is drawn. If no bitmap can be made below, cachedBitmap stays
        // null, and that alone makes the next paint try again.
        presentationDirty = 0;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (memory != nullptr && cachedBitmap == nullptr && width > 0 && height > 0) {
        // One pixel more each way: the copy below starts at 1,1, so the
        // picture is drawn one pixel in and comes out whole.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width + 1, height + 1);
        if (bitmap != nullptr) {
            HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
            HBRUSH background = CreateSolidBrush(GetBkColor(dc));
            HGDIOBJ oldBrush = SelectObject(memory, background);
            // Larger than the bitmap on purpose. For a picture of 200 by 100 the bitmap is 201 by
            // 101 and the rectangle 210 by 110, so its right and bottom borders fall outside. The
            // left and top ones lie in column 0 and row 0, which the copy leaves out.
            Rectangle(memory, 0, 0, width + 10, height + 10);
            stored_->Draw(memory, RECT{1, 1, width + 1, height + 1}, uint32_t(drawAspect), fallback);
            ++bitmapDraws;
            // GDI objects must be out of the device context before they are deleted or selected
            // elsewhere, so the brush is swapped out before its deletion and the bitmap before the
            // copy below selects it again.
            SelectObject(memory, oldBrush);
            DeleteObject(background);
            SelectObject(memory, oldBitmap);
            // The site owns the bitmap from here; it is deleted when the size changes, when the
            // presentation is dirty or in ReleaseAll.
            cachedBitmap = bitmap;
        }
    }
    // Reached with a fresh bitmap as well as with one from an earlier paint. An empty or inverted
    // rectangle made none, so nothing is copied.
    if (memory != nullptr && cachedBitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, cachedBitmap);
        BitBlt(dc, rc.left, rc.top, cachedWidth, cachedHeight, memory, 1, 1, SRCCOPY);
        SelectObject(memory, old);
    }
    if (memory != nullptr) DeleteDC(memory);
    busyDrawing = 0;
    return 0;
}

// ---- Saving and loading --------------------------------------------------------------------

int32_t OleSite::Save(int32_t) {
    // A kept object is its bytes: nothing in it can have changed, so there
    // is nothing to write.
    return 0;
}

int32_t OleSite::SaveToGlobal(HGLOBAL* memory) {
    if (memory == nullptr) return oleNullRecord;
    if (stored_ == nullptr) {
        int32_t has = 0;
        HasObject(&has);
        return has != 0 ? Save(0) : oleNoObject;
    }
    const std::vector<uint8_t>& bytes = stored_->bytes();
    // A handle passed in is resized and filled. With a null one a new block is made, which then
    // belongs to the caller, as in SaveToBlock, which frees it.
    if (*memory != nullptr) {
        // The caller's block takes the bytes.
        if (GlobalReAlloc(*memory, bytes.size(), GMEM_MOVEABLE) == nullptr) return -6132;
        void* at = GlobalLock(*memory);
        // A null address is no failure when there are no bytes to copy.
        if (at == nullptr && !bytes.empty()) return -6132;
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        GlobalUnlock(*memory);
        return 0;
    }
    *memory = GlobalFromBytes(bytes.data(), bytes.size());
    return *memory != nullptr ? 0 : -6132;
}

int32_t OleSite::SaveToBlock(shPool* pool, OleSiteBlock** out) {
    if (out == nullptr) return oleNullRecord;
    *out = nullptr;
    HGLOBAL memory = nullptr;
    int32_t code = SaveToGlobal(&memory);
    if (code != 0) {
        if (memory != nullptr) GlobalFree(memory);
        return code;
    }
    const size_t size = GlobalSize(memory);
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr && size > 0) {
        GlobalFree(memory);
        return -6134;
    }
    // Four bytes hold the count, then come the data and one closing zero: 10 bytes of data take
    // 15. The limit keeps the size within the 32-bit count; anything larger fails like a lack of
    // memory.
    auto* block = size <= size_t(INT32_MAX) - 8 ? static_cast<OleSiteBlock*>(shPoolAlloc(pool, size + 5)) : nullptr;
    if (block != nullptr) {
        block->count = int32_t(size);
        if (size > 0) std::memcpy(block->bytes, bytes, size);
        block->bytes[size] = 0;
    }
    // The global memory is only a stopover, so it is freed before the result is tested, whether or
    // not the pool had room.
    GlobalUnlock(memory);
    GlobalFree(memory);
    if (block == nullptr) return -6134;
    *out = block;
    return 0;
}

int32_t OleSite::KeepStored(std::unique_ptr<OleStoredObject> kept) {
    // Only refreshes designMode. The answer may be missing, and the object is kept all the same.
    AskDesignMode(nullptr);
    linkFlag = 0;
    // Must be read before the next line moves the object out of kept.
    isControl = kept->isControl() ? 1 : 0;
    stored_ = std::move(kept);
    // Marked before the repaint is asked for, because a control site that paints at once would
    // otherwise copy the old bitmap.
    presentationDirty = 1;
    RequestRepaint();
    int32_t status = 1;
    // Told last, when the new object is in place and the site can answer questions about it.
    if (controlSite != nullptr) controlSite->OnObjectReplaced(&status);
    return 0;
}

int32_t OleSite::LoadFromGlobal(HGLOBAL memory) {
    // The former object is closed before the bytes are looked at, so a load that fails leaves the
    // site empty.
    CloseObject(true);
    size_t size = GlobalSize(memory);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    if (bytes == nullptr) return -6129;
    if (!IsCompoundFileSignature(bytes, size)) {
        GlobalUnlock(memory);
        return oleNotStorageBytes;
    }
    std::unique_ptr<OleStoredObject> kept = OleStoredObject::FromBytes(bytes, size);
    // Unlocked on success and failure alike; the memory stays the caller's, and LoadFromBlock
    // frees it right after the call.
    GlobalUnlock(memory);
    if (kept == nullptr) return -6131;
    // Loading the object would need its server, which does not exist here:
    // the object stays the bytes it came as.
    return KeepStored(std::move(kept));
}

int32_t OleSite::LoadOle1Bytes(const uint8_t* bytes, size_t size) {
    // The temporary directory's name must leave room for the file's.
    if (shTempDirectory().size() > 128) return oleOle1NotConverted;
    std::u16string path = shTempFileName(u"QVO");
    if (path.empty()) return oleOle1NotConverted;
    int32_t code = oleOle1NotConverted;
    if (shFile* file = shFileOpenWrite(path)) {
        bool written = shFileWrite(file, bytes, size) == size;
        // The close stands first so that it runs even after a short write. A failed close counts
        // as a failed write.
        written = shFileClose(file) && written;
        // Converting needs the conversion of the first linking protocol's
        // streams into a storage, which this platform does not have.
        if (written) code = oleOle1NotConverted;
    }
    shFileDelete(path);
    return code;
}

int32_t OleSite::LoadFromBlock(const OleSiteBlock* block) {
    CloseObject(true);
    // A missing or empty block is a valid load: it leaves the site empty and answers 0.
    if (block == nullptr || block->count <= 0) return 0;
    // LoadFromGlobal works on global memory, so the block is copied into some that lasts only for
    // that call.
    HGLOBAL memory = GlobalFromBytes(block->bytes, size_t(block->count));
    if (memory == nullptr) return -6125;
    int32_t code = LoadFromGlobal(memory);
    GlobalFree(memory);
    // Bytes that are no compound file are tried as an object of the first
    // linking protocol.
    if (code != 0) code = LoadOle1Bytes(block->bytes, size_t(block->count));
    if (code == 0) SetHostNames();
    return code;
}

int32_t OleSite::SetStorageName(const OleStorageNameRecord* record) {
    if (record == nullptr) return oleNullRecord;
    // Stored before any check, so the name stays set even when one of the tests below fails.
    storageName->Assign(record->name != nullptr ? record->name : u"");
    if (record->document != nullptr) return -6064;  // no document here has a storage
    if (record->name == nullptr || record->name[0] == 0) return -6069;
    if (stored_ == nullptr) return oleNoObject;
    // The object moves into a compound file of that name: its bytes, written
    // whole before they replace a file of that name.
    const std::string temporary = shFileReplaceBegin(record->name);
    if (temporary.empty()) return -6069;
    bool written = false;
    if (shFile* file = shFileOpenWrite(text16::FromUtf8(temporary))) {
        const std::vector<uint8_t>& bytes = stored_->bytes();
        written = shFileWrite(file, bytes.data(), bytes.size()) == bytes.size();
        written = shFileClose(file) && written;
    }
    // Called after a failed write too, with written telling whether the new file may take the
    // name. The code is -6070 when the bytes could not be written and -6071 when only the
    // replacing failed.
    if (!shFileReplaceEnd(temporary, record->name, written)) return written ? -6071 : -6070;
    // Set only once the file is in place, so a failed attempt leaves the earlier name.
    openedFile = record->name;
    return Save(0);
}

int32_t OleSite::GetDataBlock(uint32_t, shPool*, OleSiteBlock** out) {
    if (out != nullptr) *out = nullptr;
    return -6193;  // the object never runs: it has no data object
}

int32_t OleSite::SetData(uint32_t, const OleSiteBlock*) {
    return -6185;
}

int32_t OleSite::SetDataText(uint32_t format, const char16_t* text) {
    // The text goes with its terminator: ANSI for the text format, wide for
    // every other.
    std::u16string_view view(text != nullptr ? text : u"");
    std::string bytes;
    if (format == cfText) {
        bytes = text16::ToAnsi(view);
        bytes.push_back('\0');
    } else {
        // Low byte first: the character 0x20AC becomes the bytes AC 20. The text "Hi" takes 6
        // bytes this way with its terminator, and 3 in the text format.
        for (char16_t c : view) {
            bytes.push_back(char(c & 0xFF));
            bytes.push_back(char(c >> 8));
        }
        bytes.append(2, '\0');
    }
    // Laid out like the blocks of SaveToBlock: the count, the data, then one zero byte that the
    // count leaves out. The vector starts zeroed, so that last byte needs no writing.
    std::vector<uint8_t> block(4 + bytes.size() + 1);
    auto* b = reinterpret_cast<OleSiteBlock*>(block.data());
    b->count = int32_t(bytes.size());
    std::memcpy(b->bytes, bytes.data(), bytes.size());
    return SetData(format, b);
}

int32_t OleSite::GetUserTypeName(char16_t* buffer, int32_t length) {
    // Emptied first, so that the caller finds a terminated text even when there is no name to
    // give.
    if (buffer != nullptr && length > 0) buffer[0] = 0;
    // An empty site gives an error, while a live object gives 0 with the empty text.
    if (stored_ == nullptr) return object == nullptr ? -6123 : 0;
    std::u16string name = stored_->userType().empty() ? oleUnknownTypeName : stored_->userType();
    if (buffer != nullptr && length > 0) {
        // The length includes the terminator: with length 5, "Paint" is cut to "Pain".
        size_t n = std::min(name.size(), size_t(length - 1));
        std::memcpy(buffer, name.data(), n * sizeof(char16_t));
        buffer[n] = 0;
    }
    return 0;
}

intptr_t OleSite::CallOwner(OleOwnerRequest* request) {
    // A finished site no longer calls its owner, which may be gone by then.
    if (state == 3) return 0;
    // Both are needed: ownerData is how the callback finds its owner, and CreateReportSite puts
    // the owner's pointer there.
    if (callback == nullptr || ownerData == 0) return oleNoOwnerCallback;
    return callback(this, request, ownerData);
}

int32_t OleSite::CanPaste(int32_t which, int32_t* out) const {
    if (out != nullptr) *out = 0;
    (void)which;
    return 0;  // nothing on the clipboard can make an object here
}

int32_t OleSite::Paste(bool) {
    CloseObject(false);
    IDataObject* data = nullptr;
    if (!ComSucceeded(OleGetClipboard(&data))) return oleNothingToPaste;
    // The clipboard hands out a counted reference, which has to be given back even though nothing
    // is made from the data.
    data->Release();
    return oleNothingToPaste;
}
