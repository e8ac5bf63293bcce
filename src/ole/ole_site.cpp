#include "ole/ole_site.h"

#include <cstring>

#include "ole/ole_app_state.h"
#include "ole/ole_codes.h"
#include "ole/ole_thread.h"
#include "platform/com/ole_runtime.h"
#include "platform/com/storage.h"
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
const ComIid comIidDispatch = MakeComIid(0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46});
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

const ComIid* const blockIids[oleBlockCount] = {
    &comIidDropTarget,        &comIidAdviseSink,      &comIidOleClientSite,       &comIidOleDocumentSite,
    &comIidOleInPlaceFrame,   &comIidOleInPlaceUIWindow, &comIidOleInPlaceSite,   &comIidDropSource,
    &comIidLinkContainer,     &comIidOleControlSite,  &comIidPropertyNotifySink,  &comIidDispatch,
    &comIidEventDispatch,     &comIidSimpleFrameSite, &comIidExtendedControl,
};

// The empty diagnostic hook of a refused interface request.
void TraceInterface(const char*, const ComIid&) {}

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
    if (iid == comIidOleWindow &&
        (this == site->Block(oleBlockInPlaceFrame) || this == site->Block(oleBlockInPlaceUIWindow) ||
         this == site->Block(oleBlockInPlaceSite))) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return comOk;
    }
    if (this == site->Block(oleBlockInPlaceFrame) && iid == comIidOleInPlaceUIWindow) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return comOk;
    }
    return site->QueryInterface(iid, out);
}

uint32_t OleInterfaceBlock::AddRef() {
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
        constructionStatus = oleSiteNoAppState;
        return;
    }
    comRefs = 1;
    drawAspect = displayType == 0 ? dvaspectIcon : dvaspectContent;
    presentationDirty = 1;
    linkFlag = 99;
    designMode = 1;
    constructionStatus = oleSiteReady;
}

OleSite::~OleSite() {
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
        int32_t index = OleWindowListFind(thread, listWindow_);
        if (OleWindowSiteList* list = OleWindowListAt(thread, index)) {
            list->RemoveAt(list->IndexOf(this));
            if (list->Count() == 0) OleWindowListRemove(thread, listWindow_);
        }
    }
    state = 3;
}

int32_t OleSiteAlloc(const OleSiteCreateRecord* record, OleSite** out) {
    *out = nullptr;
    OleThreadState* thread = OleThreadStateGet();
    if (thread == nullptr) return oleNoThreadState;
    auto* site = HeapNewLike<OleSite>(thread, record);
    if (site == nullptr) return oleSiteNotConstructed;
    if (site->constructionStatus == oleSiteReady) {
        *out = site;
        return 0;
    }
    int32_t code = OleSiteStatusCode(site->constructionStatus);
    site->state = 3;
    HeapDelete(site);
    return code;
}

// ---- Interfaces ------------------------------------------------------------------

HRESULT OleSite::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    OleInterfaceBlock* found = nullptr;
    if (iid == comIidUnknown || iid == comIidOleClientSite) {
        found = &blocks_[oleBlockClientSite];
    } else if (iid == comIidAdviseSink) {
        found = &blocks_[oleBlockAdviseSink];
    } else if (iid == comIidOleDocumentSite) {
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
    if (left <= 0 && constructionStatus != oleSiteKeepLoaded) ReleaseAll();
    return uint32_t(left < 0 ? 0 : left);
}

// ---- Requests to the control site ---------------------------------------------------

bool OleSite::AskDesignMode(int32_t* out) {
    int32_t status = 1;
    int32_t mode = 1;
    if (controlSite != nullptr) controlSite->GetDesignMode(&mode, &status);
    if (status != 0) return false;
    designMode = mode;
    if (out != nullptr) *out = mode;
    return true;
}

HWND OleSite::SiteWindow(bool* answered) {
    int32_t status = 1;
    HWND window = nullptr;
    if (controlSite != nullptr) controlSite->GetSiteWindow(&window, &status);
    if (answered != nullptr) *answered = status == 0;
    return status == 0 ? window : nullptr;
}

HWND OleSite::DocumentWindow() {
    int32_t status = 1;
    HWND window = nullptr;
    if (controlSite != nullptr) controlSite->GetParentWindow(&window, &status);
    if (status == 0) return window;
    HWND site = SiteWindow();
    return site != nullptr ? GetParent(site) : nullptr;
}

int32_t OleSite::RequestRepaint() {
    if (controlSite == nullptr) return -99;
    int32_t status = 1;
    controlSite->OnRepaintRequest(&status);
    return 0;
}

void OleSite::SetControlSite(IROIControlSite* site) {
    if (site != nullptr) site->AddRef();
    IROIControlSite* old = controlSite;
    controlSite = site;
    if (old != nullptr) old->Release();
}

// ---- Object life ----------------------------------------------------------------------

int32_t OleSite::HasObject(int32_t* out) const {
    if (out != nullptr) {
        *out = object != nullptr || link != nullptr || storage != nullptr || controlStorage != nullptr ? 1 : 0;
    }
    return 0;
}

int32_t OleSite::IsControl(int32_t* out) const {
    if (out != nullptr) *out = isControl;
    return 0;
}

int32_t OleSite::Close(int32_t flag, int32_t* out) {
    if (designMode != 0 || flag != 0 || isControl == 0) {
        if (flag != 0) isControl = 0;
        ReleaseAll();
    }
    RequestRepaint();
    if (out != nullptr) *out = 0;
    return 0;
}

void OleSite::CloseObject(bool notify) {
    if (state != 3) {
        int32_t ignored = 0;
        Close(1, &ignored);
    }
    if (notify) {
        int32_t status = 1;
        if (controlSite != nullptr) controlSite->OnObjectClosed(&status);
        if (thirdName != nullptr) thirdName->Assign(u"");
    }
    if (state != 3) state = 1;
    CoFreeUnusedLibraries();
}

void OleSite::ReleaseAll() {
    if (releasing != 0) return;
    releasing = 1;
    InPlaceDeactivate(true);
    ::ComRelease(link);
    if (object != nullptr) {
        object->Close(oleCloseNoSave);
        ::ComRelease(object);
    }
    ::ComRelease(storage);
    ::ComRelease(controlStorage);
    inPlaceActive = 0;
    uiActive = 0;
    releasing = 0;
}

int32_t OleSite::SetHostNames() {
    if (object == nullptr) return oleNoHostNamesObject;
    object->SetHostNames(containerName->text(), objectName->text());
    return 0;
}

int32_t OleSite::SetDisplayType(int32_t type) {
    if (isControl != 0 || type == displayType) return 0;
    displayType = type;
    drawAspect = type == 0 ? dvaspectIcon : dvaspectContent;
    int32_t has = 0;
    HasObject(&has);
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
    if (!ComSucceeded(StgCreateDocfile(nullptr, stgmDeleteOnRelease | stgmCreate | stgmShareExclusive | stgmReadWrite,
                                       0, &made))) {
        return oleStorageNotCreated;
    }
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

int32_t OleSite::DoVerb(const OleDoVerbRequest* request) {
    if (request == nullptr || object == nullptr) return oleNoObject;
    if (request->selector > 8) return oleBadVerbSelector;
    if (request->selector == 8) return InPlaceDeactivate(false);
    return oleVerbFailed;
}

int32_t OleSite::DoVerbNumber(int32_t) {
    return oleVerbNumberFailed;  // no object to run a verb
}

int32_t OleSite::ExecuteVerbRequest(const OleVerbRequest* request) {
    if (inkEnabled == 0 || inkBusy != 0 || request == nullptr) return 0;
    if (request->selector == 98) return 0;
    if (request->selector > 8) return oleBadVerbSelector;
    return 0;
}

int32_t OleSite::InPlaceDeactivate(bool) {
    inPlaceActive = 0;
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
    if (request == nullptr || uiActive != 0 || busyDrawing != 0) return 0;
    // Nothing to draw without the object's view.
    return 0;
}

// ---- Saving and loading --------------------------------------------------------------------

int32_t OleSite::Save(int32_t) {
    return 0;  // no object: nothing to save
}

int32_t OleSite::SaveToGlobal(HGLOBAL* memory) {
    if (memory != nullptr) *memory = nullptr;
    int32_t has = 0;
    HasObject(&has);
    return has != 0 ? Save(0) : oleNoObject;
}

int32_t OleSite::LoadFromGlobal(HGLOBAL memory) {
    CloseObject(true);
    size_t size = GlobalSize(memory);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    if (bytes == nullptr) return -6129;
    bool compound = IsCompoundFileSignature(bytes, size);
    IStorage* opened = nullptr;
    HRESULT hr = compound ? StgOpenStorageOnBytes(bytes, size, &opened) : comFail;
    GlobalUnlock(memory);
    if (!compound) return oleNotStorageBytes;
    if (!ComSucceeded(hr)) return -6131;
    AskDesignMode(nullptr);
    linkFlag = 0;
    // Loading the object needs its server; there are none.
    opened->Release();
    return oleLoadFailed;
}

int32_t OleSite::LoadFromBlock(const OleSiteBlock* block) {
    CloseObject(true);
    if (block == nullptr || block->count <= 0) return 0;
    HGLOBAL memory = GlobalFromBytes(block->bytes, size_t(block->count));
    if (memory == nullptr) return -6125;
    int32_t code = LoadFromGlobal(memory);
    GlobalFree(memory);
    // Bytes that are no compound file would be an OLE 1 object, which
    // nothing here converts.
    if (code == oleNotStorageBytes) code = oleOle1NotConverted;
    return code;
}

int32_t OleSite::GetUserTypeName(char16_t* buffer, int32_t length) {
    if (buffer != nullptr && length > 0) buffer[0] = 0;
    return object == nullptr ? -6123 : 0;
}

intptr_t OleSite::CallOwner(OleOwnerRequest* request) {
    if (state == 3) return 0;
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
    data->Release();
    return oleNothingToPaste;
}
