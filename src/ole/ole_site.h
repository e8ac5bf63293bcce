// The container's site: one per OLE object, OLE control or ink picture
// shown in a report. It would own the embedded object, its storage and its
// in-place state, and carries the small interface blocks an object talks
// back to. The report side never sees it as an object: it holds the handle
// and uses the flat API (ole_site_api.h). No object server exists on this
// platform, so nothing ever runs in a site: an object loaded from bytes is
// kept as those bytes (ole_stored_object.h), saved back unchanged and drawn
// from what it cached for presentation; everything that would need the
// running object answers what the container answers without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graph/graph_heap.h"
#include "ole/ole_control_site.h"
#include "ole/ole_control_site_owners.h"
#include "platform/com/dispatch.h"
#include "platform/com/data_object.h"
#include "platform/com/ole_object.h"

class OleAppState;
class OleStoredObject;
struct shPool;

// What the creator of a site keeps: a block that holds the counter of the
// thread attaches made for its sites.
struct OleSiteOwnerRecord {
    int32_t* attachCounter;
};

struct OleSiteCreateRecord {
    int32_t reserved;
    char16_t objectName[128];
    char16_t containerName[128];  // the report's name, or "Lorvantine"
    OleOwnerCallback callback;
    intptr_t ownerData;
    OleSiteOwnerRecord* ownerRecord;
    const int32_t* ownerValue;      // null also runs the start-up operation
    IROIControlSite* controlSite;   // the initial control site, or null
};

// The object insertion by programmatic class name.
struct OleNewObjectRecord {
    char16_t progId[129];
    void* document;
    const char16_t* storageName;
};

// The object's standard verbs.
enum : int32_t {
    oleVerbPrimary = 0,
    oleVerbShow = -1,
    oleVerbOpen = -2,
    oleVerbHide = -3,
    oleVerbUiActivate = -4,
    oleVerbInPlaceActivate = -5,
    oleVerbProperties = -7,
};
// The verb a request's selector runs: 0 open, 1 show, 2 hide, 3 activate
// its user interface, 5 activate in place, 6 the request's numbered verb,
// 4 and 7 (and any other) the primary verb; 8 leaves in-place activation.
int32_t OleVerbOfSelector(int32_t selector, int16_t verb);

// A verb run on the object (selector 0..8; selector 6 runs verb).
struct OleDoVerbRequest {
    int32_t selector;
    int16_t verb;
    HWND parent;
    RECT rect;  // 0.1 mm
    const MSG* message;
};

// A verb of the ink and OLE columns.
struct OleVerbRequest {
    int32_t selector;  // 98: reload picture and ink only
    int32_t cellFirst;
    int32_t cellSecond;
    RECT rect;
    const char16_t* picture;
    const uint8_t* ink;
};

struct OleDrawRequest {
    HDC dc;
    RECT rect;
    HWND window1;
    HWND window2;
};

// A saved object: 32-bit count and that many bytes (a compound file).
struct OleSiteBlock {
    int32_t count;
    uint8_t bytes[1];
};

// Where a site's object moves: a document's storage (none exist on this
// platform) or a compound file of that name.
struct OleStorageNameRecord {
    void* document;
    const char16_t* name;
};

// Construction status of a site.
enum : int32_t { oleSiteReady = 1, oleSiteNoAppState = 2, oleSiteKeepLoaded = 12 };
// The site code of a construction status other than ready.
int32_t OleSiteStatusCode(int32_t status);

class OleSite;

// One of the site's interface blocks: answers for the site under one
// interface, counting on the site's reference count.
class OleInterfaceBlock final : public IUnknown {
public:
    HRESULT QueryInterface(const ComIid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const ComIid* iid = nullptr;
    int32_t calls = 0;
    OleSite* site = nullptr;
    int32_t spare = 0;
};

// The blocks, in the site's order.
enum OleSiteBlockKind {
    oleBlockDropTarget,
    oleBlockAdviseSink,
    oleBlockClientSite,
    oleBlockDocumentSite,
    oleBlockInPlaceFrame,
    oleBlockInPlaceUIWindow,
    oleBlockInPlaceSite,
    oleBlockDropSource,
    oleBlockLinkContainer,
    oleBlockControlSite,
    oleBlockPropertyNotifySink,
    oleBlockAmbientDispatch,
    oleBlockEventDispatch,
    oleBlockSimpleFrameSite,
    oleBlockExtendedControl,
    oleBlockCount,
};
// The interface a block answers.
const ComIid& OleSiteBlockIid(OleSiteBlockKind kind);
extern const ComIid comIidOleClientSite, comIidAdviseSink, comIidOleDocumentSite, comIidOleInPlaceFrame,
    comIidOleInPlaceUIWindow, comIidOleInPlaceSite, comIidOleWindow, comIidOleControlSite,
    comIidPropertyNotifySink, comIidSimpleFrameSite;

class OleSite : public HeapObject {
public:
    // Runs both constructions; the status tells how they went.
    explicit OleSite(const OleSiteCreateRecord* record);
    ~OleSite() override;

    // The site as an interface (through its blocks).
    HRESULT QueryInterface(const ComIid& iid, void** out);
    uint32_t ComAddRef();
    uint32_t ComRelease();
    OleInterfaceBlock* Block(OleSiteBlockKind kind) { return &blocks_[kind]; }

    // Requests to the control site: true with the answer when it answered.
    bool AskDesignMode(int32_t* designMode);
    HWND SiteWindow(bool* answered = nullptr);
    HWND DocumentWindow();
    // A repaint request: 0, or -99 without a control site.
    int32_t RequestRepaint();
    void SetControlSite(IROIControlSite* site);

    // Operations.
    int32_t Close(int32_t flag, int32_t* out);
    void CloseObject(bool notify);
    void ReleaseAll();
    int32_t HasObject(int32_t* out) const;
    int32_t IsControl(int32_t* out) const;
    int32_t SetHostNames();
    int32_t SetDisplayType(int32_t type);
    int32_t UpdateDropTarget();
    int32_t InsertNew(const OleNewObjectRecord* record);
    int32_t InsertInkPicture();
    int32_t DoVerb(const OleDoVerbRequest* request);
    int32_t DoVerbNumber(int32_t verb);
    int32_t ExecuteVerbRequest(const OleVerbRequest* request);
    int32_t InPlaceDeactivate(bool forced);
    int32_t OnWindowActivate(int32_t frame, int32_t active);
    int32_t ResizeBorder(int32_t flag, const RECT* border);
    int32_t ContainsPoint(int32_t x, int32_t y) const;
    int32_t GetDataObject(IDataObject** out);
    int32_t Draw(const OleDrawRequest* request);
    int32_t Save(int32_t flag);
    int32_t SaveToGlobal(HGLOBAL* memory);
    // The saved object as a block {count, bytes} of the pool.
    int32_t SaveToBlock(shPool* pool, OleSiteBlock** out);
    int32_t LoadFromBlock(const OleSiteBlock* block);
    int32_t LoadFromGlobal(HGLOBAL memory);
    int32_t SetStorageName(const OleStorageNameRecord* record);
    // Data of the running object in a clipboard format, and data given to
    // it: no object ever runs here.
    int32_t GetDataBlock(uint32_t format, shPool* pool, OleSiteBlock** out);
    int32_t SetData(uint32_t format, const OleSiteBlock* block);
    int32_t SetDataText(uint32_t format, const char16_t* text);
    // The object kept as its bytes, or null.
    const OleStoredObject* Stored() const { return stored_.get(); }
    int32_t GetUserTypeName(char16_t* buffer, int32_t length);
    intptr_t CallOwner(OleOwnerRequest* request);
    int32_t CanPaste(int32_t which, int32_t* out) const;
    int32_t Paste(bool link);

    // Names.
    HeapString* objectName = nullptr;
    HeapString* containerName = nullptr;
    HeapString* thirdName = nullptr;
    HeapString* storageName = nullptr;

    int32_t apiRefs = 1;
    OleOwnerCallback callback = nullptr;
    intptr_t ownerData = 0;
    IROIControlSite* controlSite = nullptr;
    int32_t dropTarget = 0;
    int32_t dropRegistered = 0;
    int32_t contentsAllowed = 0;  // 0 embedded, 1 linked, 2 either
    int32_t linkUpdate = 0;       // 0 automatic, else manual
    int32_t displayType = 1;      // 0 icon, 1 content, 2 document view
    int32_t sizeMode = 0;
    OleSiteOwnerRecord* ownerRecord = nullptr;
    int32_t ownerValue = 0;
    uint16_t position[2] = {0xFFFF, 0xFFFF};
    int32_t state = 0;  // 0 constructing, 1 live, 3 destroying
    int32_t comRefs = 0;
    int32_t constructionStatus = 0;
    OleAppState* app = nullptr;

    // The object and what comes with it (never filled on this platform).
    IOleObject* object = nullptr;
    IUnknown* link = nullptr;
    IStorage* storage = nullptr;
    IStorage* controlStorage = nullptr;
    int32_t isControl = 0;
    int32_t inPlaceActive = 0;
    int32_t uiActive = 0;
    int32_t drawAspect = dvaspectContent;
    int32_t designMode = 1;
    int32_t busyDrawing = 0;
    int32_t releasing = 0;
    int32_t presentationDirty = 1;
    int32_t linkFlag = 99;
    int32_t inkEnabled = 0;
    int32_t inkBusy = 0;
    int32_t inkCell[2] = {0, 0};
    RECT objectRect{0, 0, 0, 0};
    // The presentation cache of screen drawing.
    HBITMAP cachedBitmap = nullptr;
    int32_t cachedWidth = 0;
    int32_t cachedHeight = 0;
    int32_t bitmapDraws = 0;  // times the cache was drawn into (tests)
    std::u16string openedFile;

private:
    // Keeps the bytes of an object whose server does not exist here.
    int32_t KeepStored(std::unique_ptr<OleStoredObject> object);
    // The retry of bytes that are no compound file as an object of the first
    // linking protocol, through a private temporary file.
    int32_t LoadOle1Bytes(const uint8_t* bytes, size_t size);
    std::unique_ptr<OleStoredObject> stored_;
    OleInterfaceBlock blocks_[oleBlockCount];
    HWND listWindow_ = nullptr;
    bool listed_ = false;
};

// Makes a site in the calling thread's pool: 0 with *out, or -4004, -6013
// or the code of its construction status.
int32_t OleSiteAlloc(const OleSiteCreateRecord* record, OleSite** out);
