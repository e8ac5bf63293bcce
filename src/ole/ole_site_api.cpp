/*
 * Turns calls on a site handle into operations of OleSite and turns their results into codes the
 * report side can sort. The usual path is a null check, one call on the site, then Pack, which
 * pairs the site's code with a class word taken from the entry's own short list. Some entries
 * return the site's code unpacked, so a caller has to know which form it gets. OleSiteCreate comes
 * first and readies the thread, and the count in apiRefs then keeps the site alive until
 * OleSiteRelease brings it to zero. Bytes taken with OleSiteGetData stay locked until
 * OleSiteFreeData.
 */
#include "ole/ole_site_api.h"

#include <initializer_list>
#include <utility>

#include "ole/ole_codes.h"
#include "ole/ole_thread.h"
#include "platform/win/input.h"
#include "platform/win/winconst.h"

namespace {

// The class word of a code: the first special code of the entry that
// matches, else failure (-9).
int32_t Classify(int32_t code, std::initializer_list<std::pair<int32_t, int32_t>> special) {
    // The first match wins, so the order counts if a code is listed twice. With the list
    // {oleUnknownClassName, -1}, that code yields -1 and any other yields -9.
    for (const auto& [match, cls] : special) {
        if (code == match) return cls;
    }
    return oleClassFailure;
}

// Zero is not singled out here: unless listed, it goes to OlePack with class -9 like any other
// code. A failing -4008 without a special class becomes 0xF058FFF7: 0xF058 is -4008 in 16 bits and
// 0xFFF7 is -9.
int32_t Pack(int32_t code, std::initializer_list<std::pair<int32_t, int32_t>> special = {}) {
    return OlePack(code, Classify(code, special));
}

// The system wait cursor while an operation runs.
class WaitCursor {
public:
    // SetCursor hands back the cursor it replaces, which the destructor puts back on every way out
    // of the scope. In a return statement the operation and Pack run first, so the wait cursor
    // covers both.
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    // A copy would restore the cursor a second time, perhaps over one set in the meantime.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

}  // namespace

// ---- Lifetime and wiring ------------------------------------------------------------

int32_t OleSiteCreate(const OleSiteCreateRecord* record, OleSite** out) {
    // The site is made in the calling thread's pool, so the thread state has to exist before
    // OleSiteAlloc runs. A failed attach returns its code unpacked.
    if (OleThreadStateGet() == nullptr) {
        int32_t attached = OleThreadStateAttach();
        if (attached != 0) return attached;
        // Only a call that attached the thread itself counts here. Later sites on the same thread
        // find the state present and leave the counter alone.
        if (OleThreadStateGet() != nullptr && record != nullptr && record->ownerRecord != nullptr &&
            record->ownerRecord->attachCounter != nullptr) {
            ++*record->ownerRecord->attachCounter;
        }
    }
    // A record without an owner value would run the site's start-up
    // operation next, which does nothing.
    OleSite* site = nullptr;
    int32_t code = OleSiteAlloc(record, &site);
    // On failure *out is not written, so the caller must go by the returned code.
    if (code == 0 && out != nullptr) *out = site;
    return code == 0 ? 0 : Pack(code);
}

int32_t OleSiteSetControlSite(OleSite* site, IROIControlSite* controlSite) {
    // A null site is accepted here and still answers 0, unlike in the neighbouring entries.
    if (site != nullptr) site->SetControlSite(controlSite);
    return 0;
}

int32_t OleSiteRelease(OleSite* site) {
    if (site == nullptr) return oleNullSite;
    // apiRefs starts at 1 for the creator, so a site without further OleSiteAddRef calls goes on
    // the first release. While references remain, the answer is not 0 but the count left with the
    // failure class: one left gives 0x0001FFF7.
    int32_t left = --site->apiRefs;
    if (left > 0) return OlePack(left, oleClassFailure);
    // The destroying state is set first, so that code run during destruction can see it. After
    // HeapDelete the handle must not be used again.
    site->state = 3;
    HeapDelete(site);
    return 0;
}

int32_t OleSiteAddRef(OleSite* site) {
    if (site == nullptr) return oleNullSite;
    return ++site->apiRefs;
}

int32_t OleSiteSetName(OleSite* site, const char16_t* name) {
    if (site == nullptr) return oleNoObject;
    // A null name is stored as an empty one. The name is assigned before SetHostNames, which takes
    // no argument, and its code goes back unpacked.
    site->objectName->Assign(name != nullptr ? name : u"");
    return site->SetHostNames();
}

int32_t OleSiteSetDisplayType(OleSite* site, int32_t type) {
    return site == nullptr ? oleNullSite : Pack(site->SetDisplayType(type));
}

int32_t OleSiteSetContentsAllowed(OleSite* site, int32_t value) {
    if (site == nullptr) return oleNullSite;
    site->contentsAllowed = value;
    return 0;
}

int32_t OleSiteSetDropTarget(OleSite* site, int32_t flag) {
    if (site == nullptr) return oleNullSite;
    // Both sides are compared as truth values, so a flag of 2 on a site already holding 1 changes
    // nothing and skips the update.
    if ((flag != 0) == (site->dropTarget != 0)) return 0;
    // The field is set before UpdateDropTarget, which gets no argument and so has to find the
    // wanted state in the site.
    site->dropTarget = flag != 0 ? 1 : 0;
    return Pack(site->UpdateDropTarget());
}

int32_t OleSiteSetLinkUpdate(OleSite* site, int32_t flag) {
    if (site == nullptr) return oleNullSite;
    site->linkUpdate = flag;
    return 0;
}

// ---- Objects, verbs and activation ----------------------------------------------------------

int32_t OleSiteInsertInkPicture(OleSite* site) {
    if (site == nullptr) return oleNullSite;
    // A positive 1 is information rather than failure and packs to 0x00010001, not to class -9.
    return Pack(site->InsertInkPicture(), {{oleLinkNotBound, -2}, {oleFileNotFound, -1}, {1, 1}});
}

int32_t OleSiteInsertNew(OleSite* site, const OleNewObjectRecord* record) {
    if (site == nullptr) return oleNullSite;
    WaitCursor wait;
    return Pack(site->InsertNew(record), {{oleUnknownClassName, -1}});
}

int32_t OleSiteInsertFromFile(OleSite* site, const void*) {
    if (site == nullptr) return oleNullSite;
    return 0;  // the site accepts the record and does nothing
}

int32_t OleSiteLoad(OleSite* site, const OleSiteBlock* block) {
    if (site == nullptr) return oleNoObject;
    if (block == nullptr) return oleNullRecord;
    return site->LoadFromBlock(block);
}

int32_t OleSiteDoVerb(OleSite* site, const OleVerbRequest* request) {
    if (site == nullptr) return oleNullSite;
    return Pack(site->ExecuteVerbRequest(request), {{1, 1}});
}

int32_t OleSiteDoObjectVerb(OleSite* site, const OleDoVerbRequest* request) {
    if (site == nullptr) return oleNullSite;
    WaitCursor wait;
    // Five outcomes have their own class, so the caller can tell them apart by the low word alone;
    // other failures share -9.
    return Pack(site->DoVerb(request), {{oleVerbNotImplemented, -3},
                                        {oleVerbNoVerbs, -4},
                                        {oleVerbBadIndex, -2},
                                        {oleVerbNumberFailed, -5},
                                        {oleNothingDone, -1}});
}

int32_t OleSiteInPlaceDeactivate(OleSite* site) {
    return site == nullptr ? oleNullSite : Pack(site->InPlaceDeactivate(false));
}

int32_t OleSiteOnWindowActivate(OleSite* site, int32_t frame, int32_t active) {
    return site == nullptr ? oleNullSite : Pack(site->OnWindowActivate(frame, active));
}

int32_t OleSiteResizeBorder(OleSite* site, int32_t flag, const RECT* border) {
    return site == nullptr ? oleNullSite : Pack(site->ResizeBorder(flag, border));
}

int32_t OleSiteIsControl(OleSite* site, int32_t* out) {
    return site == nullptr ? oleNullSite : Pack(site->IsControl(out));
}

int32_t OleSiteHasObject(OleSite* site, int32_t* out) {
    // Cleared before the handle is checked, so a null site also reads as having no object.
    if (out != nullptr) *out = 0;
    if (site == nullptr) return oleNoObject;
    return site->HasObject(out);
}

int32_t OleSiteContainsPoint(OleSite* site, int32_t x, int32_t y) {
    // The answer is a yes or no rather than a code, so a null site counts as a miss.
    return site == nullptr ? 0 : site->ContainsPoint(x, y);
}

int32_t OleSiteGetDataObject(OleSite* site, IDataObject** out) {
    if (site == nullptr) return oleNullSite;
    int32_t code = site->GetDataObject(out);
    // This code skips the packing, so a caller must compare the whole value with oleNotInPlace,
    // not its low word.
    if (code == oleNotInPlace) return code;
    return Pack(code, {{oleNoDataObject, -1}});
}

int32_t OleSiteDraw(OleSite* site, const OleDrawRequest* request) {
    return site == nullptr ? oleNullSite : Pack(site->Draw(request));
}

int32_t OleSiteSave(OleSite* site, int32_t flag) {
    // Packed by hand with class -1, the class oleNoObject also gets below, so a null site and a
    // site without an object look alike to the caller.
    if (site == nullptr) return OlePack(oleNoObject, -1);
    WaitCursor wait;
    return Pack(site->Save(flag), {{oleNothingDone, -1}, {oleNoObject, -1}});
}

int32_t OleSiteGetData(OleSite* site, OleSiteData* data) {
    if (site == nullptr) return oleNoObject;
    if (data == nullptr) return oleNullRecord;
    // The record is emptied first, so after a failed save that produced no memory OleSiteFreeData
    // finds nothing to free.
    data->data = nullptr;
    data->size = 0;
    data->memory = nullptr;
    int32_t code = site->SaveToGlobal(&data->memory);
    if (code < 0) return code;
    if (data->memory != nullptr) {
        // The lock is kept on return because data points into the block. The pointer holds only
        // until OleSiteFreeData unlocks and frees it.
        data->data = static_cast<const uint8_t*>(GlobalLock(data->memory));
        data->size = int32_t(GlobalSize(data->memory));
    }
    return code;
}

int32_t OleSiteFreeData(OleSite* site, OleSiteData* data) {
    if (site == nullptr) return oleNoObject;
    if (data == nullptr) return oleNullRecord;
    if (data->memory != nullptr) {
        // A null data pointer means that the lock was not obtained, so there is nothing to undo
        // before the free.
        if (data->data != nullptr) GlobalUnlock(data->memory);
        GlobalFree(data->memory);
        // With the handle cleared, a second call on the same record does nothing.
        data->memory = nullptr;
    }
    return 0;
}

// ---- Ink pictures ---------------------------------------------------------------------------
// No ink control exists here, so a site never has the wrappers these drive.

int32_t OleSiteSetInkProperty(OleSite* site, const void*) {
    return site == nullptr ? oleNullSite : 0;
}

int32_t OleSiteDrawInk(OleSite* site, const OleDrawRequest*) {
    return site == nullptr ? oleNullSite : 0;
}

int32_t OleSiteNotifyInkChanged(OleSite*) {
    return oleNullSite;  // the caller ignores the answer
}

int32_t OleSiteSaveInk(OleSite*, const char16_t*, int32_t, int32_t) { return 0; }

int32_t OleSiteSavePicture(OleSite*, const char16_t*, int32_t, int32_t) { return 0; }

// ---- The rest of the surface --------------------------------------------------------------------

int32_t OleSiteCloseObject(OleSite* site) {
    if (site == nullptr) return oleNullSite;
    WaitCursor wait;
    // CloseObject returns nothing, so a valid handle gets 0 however the closing went.
    site->CloseObject(true);
    return 0;
}

int32_t OleSiteClear(OleSite* site) {
    if (site == nullptr) return oleNullSite;
    WaitCursor wait;
    site->CloseObject(true);
    return 0;
}

intptr_t OleSiteCallOwner(OleSite* site, OleOwnerRequest* request) {
    if (site == nullptr) return oleNullSite;
    intptr_t answer = site->CallOwner(request);
    // The owner's answer passes through at full width; only the code for a missing callback is
    // packed.
    return answer == oleNoOwnerCallback ? OlePack(oleNoOwnerCallback, oleClassFailure) : answer;
}

int32_t OleSiteGetContentsAllowed(OleSite* site, int32_t* out) {
    if (site == nullptr) return oleNullSite;
    if (out != nullptr) *out = site->contentsAllowed;
    return 0;
}

int32_t OleSiteGetDisplayType(OleSite* site, int32_t* out) {
    if (site == nullptr) return oleNullSite;
    if (out != nullptr) *out = site->displayType;
    return 0;
}

int32_t OleSiteCanPasteEmbedded(OleSite* site) {
    int32_t flag = 0;
    // The selector follows contentsAllowed: 0 embedded, 1 linked, 2 either. The returned code is
    // dropped, and the flag stays 0 if the site writes none.
    if (site != nullptr) site->CanPaste(0, &flag);
    return flag;
}

int32_t OleSiteCanPasteLinked(OleSite* site) {
    int32_t flag = 0;
    if (site != nullptr) site->CanPaste(1, &flag);
    return flag;
}

int32_t OleSiteCanPaste(OleSite* site) {
    int32_t flag = 0;
    if (site != nullptr) site->CanPaste(2, &flag);
    return flag;
}

int32_t OleSitePasteEmbedded(OleSite* site) {
    return site == nullptr ? oleNullSite : Pack(site->Paste(false), {{oleNothingToPaste, -1}});
}

int32_t OleSitePasteLink(OleSite* site) {
    return site == nullptr ? oleNullSite : Pack(site->Paste(true), {{oleNothingToPaste, -1}});
}

int32_t OleSiteDoVerbNumber(OleSite* site, int32_t verb) {
    if (site == nullptr) return oleNullSite;
    WaitCursor wait;
    return Pack(site->DoVerbNumber(verb));
}

int32_t OleSiteGetControlSite(OleSite* site, IROIControlSite** out) {
    if (out != nullptr) *out = nullptr;
    if (site == nullptr) return oleNullSite;
    if (out != nullptr && site->controlSite != nullptr) {
        // The caller receives its own reference and must release it. A site without a control site
        // still answers 0, so the pointer needs checking too.
        site->controlSite->AddRef();
        *out = site->controlSite;
    }
    return 0;
}

int32_t OleSiteGetUserTypeName(OleSite* site, char16_t* buffer, int32_t length) {
    return site == nullptr ? oleNullSite : Pack(site->GetUserTypeName(buffer, length));
}

int32_t OleSiteLoadFromGlobal(OleSite* site, HGLOBAL memory) {
    return site == nullptr ? oleNullSite : Pack(site->LoadFromGlobal(memory));
}

int32_t OleSiteSetSizeMode(OleSite* site, int32_t mode) {
    if (site == nullptr) return oleNullSite;
    site->sizeMode = mode;
    // The mode is stored before the repaint is asked for. Without a control site the request
    // yields -99, which is dropped because the mode has been set all the same.
    site->RequestRepaint();
    return 0;
}
