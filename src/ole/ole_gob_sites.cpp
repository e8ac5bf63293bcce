/*
 * Ties each OLE object of a report to a site and keeps the two in step with painting. The object's
 * record holds one pool-allocated slot, which carries the site record and the binding that the
 * owner answers read. A painting places the object, makes and loads its site when needed, hands a
 * target its rows and draws the result. Closing either marks the object for a refresh or releases
 * the site and frees the slot. SyncBinding carries changes of state over to the binding.
 */
#include "ole/ole_gob_sites.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "ole/ole_codes.h"
#include "ole/ole_control_site_owners.h"
#include "ole/ole_report_site.h"
#include "ole/ole_site.h"
#include "ole/ole_site_api.h"
#include "ole/ole_stored_object.h"
#include "ole/ole_transfer.h"
#include "platform/shr/pool.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

// A site record with what the object's owner answers read of it.
struct SiteSlot {
    // Must stay the first member: SlotOf casts a record's address back to its slot, and the pool
    // gets that same address when the slot is freed.
    OleGobSiteRecord record;
    OleGobBinding binding;
};

SiteSlot* SlotOf(OleGobSiteRecord* record) {
    return reinterpret_cast<SiteSlot*>(record);
}

OleGobSiteRecord* FirstRecord(const OleGobDefinition* record) {
    return record->siteCount > 0 && record->sites != nullptr ? record->sites[0] : nullptr;
}

// The owner answers follow the object's state.
void SyncBinding(OleGobDefinition* record) {
    // The binding is a copy, so it has to be refreshed after a change to the first site, its
    // rectangle, or the painting and refresh flags; otherwise the owner answers keep the old
    // values.
    OleGobSiteRecord* first = FirstRecord(record);
    if (first == nullptr) return;
    OleGobBinding& b = SlotOf(first)->binding;
    b.definition = record;
    b.firstSite = first->site;
    b.firstRect = first->rect;
    b.sizeToDisplay = (record->flags & gobFlagSizeToDisplay) != 0 ? 1 : 0;
    b.painting = (record->oleFlags & oleGobPainting) != 0 ? 1 : 0;
    b.refreshPending = (record->oleFlags & oleGobRefreshPending) != 0 ? 1 : 0;
}

// The array with its first (empty) record: false when the pool is spent.
bool EnsureFirstRecord(LXInstance* instance, OleGobDefinition* record) {
    if (FirstRecord(record) != nullptr) return true;
    // The array may be left from a call whose slot allocation failed. siteCount rises to 1 only
    // once the slot exists, so until then FirstRecord sees no record and a later call tries again
    // with the same array.
    if (record->sites == nullptr) {
        record->sites = static_cast<OleGobSiteRecord**>(shPoolAllocZero(instance->pool, sizeof(OleGobSiteRecord*)));
        if (record->sites == nullptr) return false;
    }
    auto* slot = static_cast<SiteSlot*>(shPoolAllocZero(instance->pool, sizeof(SiteSlot)));
    if (slot == nullptr) return false;
    record->sites[0] = &slot->record;
    record->siteCount = 1;
    SyncBinding(record);
    return true;
}

// True for a report that is not nested, and for one whose parent has the nested style and is not
// nested itself. One level deeper it is false, and an object with a target then goes through
// OleGobRowRange even for range 0.
bool SharesParentRows(const LXInstance* instance) {
    if (!instance->Flag3(lxFlag3NestedInstance)) return true;
    const LXInstance* parent = instance->parentInstance;
    return parent != nullptr && parent->presentationStyle == lxStyleNested && !parent->Flag3(lxFlag3NestedInstance);
}

void SiteNameChanged(OleGobDefinition* record) {
    for (int32_t i = 0; i < record->siteCount && record->sites != nullptr; ++i) {
        OleGobSiteRecord* r = record->sites[i];
        if (r != nullptr && r->site != nullptr) OleSiteSetName(r->site, record->clientName);
    }
}

}  // namespace

OleSite* OleGobFirstSite(const OleGobDefinition* record) {
    OleGobSiteRecord* first = record != nullptr ? FirstRecord(record) : nullptr;
    return first != nullptr ? first->site : nullptr;
}

OleSite* CreateOleGobSite(LXInstance* instance, OleGobDefinition* record) {
    // The new site is only returned: the caller has to store it in the first record, which exists
    // from here on.
    if (instance == nullptr || record == nullptr || !EnsureFirstRecord(instance, record)) return nullptr;
    std::u16string_view name = record->clientName != nullptr ? std::u16string_view(record->clientName)
                                                              : std::u16string_view();
    // The owner answers first: the site calls it back from its start.
    OleReportSiteSettings settings;
    settings.displayType = record->displayType;
    settings.contentsAllowed = record->contentsAllowed;
    settings.linkUpdate = record->linkUpdateOptions;
    // The site is given the address of the binding inside the slot, so the slot has to outlive it;
    // CloseOleGobObjects releases the site before it frees the slot.
    return CreateReportSite(instance, name, OleCreateGobControlSite(&SlotOf(FirstRecord(record))->binding, instance),
                            OleGobOwnerCallback, settings);
}

void OleGobRowRange(LXInstance* instance, const OleGobDefinition* record, int32_t row, int32_t* first,
                    int32_t* end) {
    *first = *end = 0;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return;
    const int32_t rows = GetRowCount(table, bufferPrimary);
    if (record->range == 0) {
        *end = rows;
    } else if (record->range == -1) {
        // lastVisibleRow is inclusive, hence the + 1 below, and both ends are held to the rows
        // that exist: with 6 rows and visible rows 3 to 7 the range is [3, 6). A negative first
        // row leaves it empty.
        if (table->firstVisibleRow < 0) return;
        *first = std::clamp(table->firstVisibleRow, int32_t(0), rows);
        *end = std::clamp(table->lastVisibleRow + 1, *first, rows);
    } else if (record->range == -2) {
        // A band outside the rows passes -1 and gets the empty range [0, 0).
        if (row < 0 || row >= rows) return;
        *first = row;
        *end = row + 1;
    } else if (record->range > 0 && rows > 0) {
        GroupRowsAroundCurrent(instance, record->range, rows, first, end);
    }
}

OleSite* DrawOleGobObject(LXInstance* instance, OleGobDefinition* record, int32_t row, const RECT& rc) {
    if (instance == nullptr || record == nullptr || record->kind != gobOle) return nullptr;
    const bool refresh = (record->oleFlags & oleGobRefreshPending) != 0;
    OleGobSiteRecord* first = FirstRecord(record);
    int32_t from = 0;
    int32_t end = 0;
    // In these cases the range does not depend on the row being painted, so an existing site stays
    // from one painting to the next and is only moved to the new rectangle, unless a refresh is
    // pending.
    if (record->target == nullptr || (record->range == 0 && SharesParentRows(instance))) {
        // A record still without a site gets one once the object has data
        // (data loaded after the first painting would otherwise never show).
        if (first != nullptr && !refresh && (first->site != nullptr || record->objectData == nullptr)) {
            if (first->site != nullptr) first->rect = rc;
            SyncBinding(record);
            return first->site;
        }
        if (first == nullptr && !refresh && record->target != nullptr) return nullptr;
        end = GetRowCount(instance->tableData, bufferPrimary);
    } else {
        OleGobRowRange(instance, record, row, &from, &end);
    }
    // The refresh is used up here. It does not remake an existing site: it only gets past the
    // early returns above, so that a target's rows are handed over again below.
    record->oleFlags &= uint16_t(~oleGobRefreshPending);
    bool closed = false;
    if (end <= from || record->target == nullptr) {
        if (first != nullptr) {
            if (record->target != nullptr) {
                // A target with no rows to receive loses its site; the empty record made below
                // only keeps the rectangle, and this painting gets no site.
                CloseOleGobObjects(instance, record, 1);
                closed = true;
            } else if (first->site != nullptr || record->objectData == nullptr) {
                first->rect = rc;
                SyncBinding(record);
                return first->site;
            }
        }
    }
    if (!EnsureFirstRecord(instance, record)) return nullptr;
    // Looked up again, because the close above may have freed the record that first pointed to.
    first = FirstRecord(record);
    first->rect = rc;
    SyncBinding(record);
    if (closed || record->objectData == nullptr) return nullptr;
    if (first->site == nullptr) {
        OleSite* site = CreateOleGobSite(instance, record);
        if (site == nullptr) return nullptr;
        first->site = site;
        // The site stays in the record even when the load fails; PaintOleGobObject then finds no
        // object in it and can draw the frame instead.
        OleSiteLoad(site, reinterpret_cast<const OleSiteBlock*>(record->objectData));
    }
    record->siteCount = 1;
    instance->stateFlags |= lxStateHasOleObjects;
    SyncBinding(record);
    if (record->target != nullptr && end > from) {
        // The rows go to the object through its data object, which only a
        // running object has (none runs here): the range's rows stand in
        // for the primary buffer's while they are handed over.
        IDataObject* data = nullptr;
        if (OleSiteGetDataObject(first->site, &data) == 0 && data != nullptr) {
            LXDataBuffer* primary = instance->tableData->primaryBuffer;
            // Copies row pointers, not rows. For the range [2, 5) the primary buffer shows 3 rows,
            // numbered 0 to 2, during the transfer.
            std::vector<ItemSlot*> range(primary->rows + from, primary->rows + end);
            ItemSlot** own = primary->rows;
            const int32_t ownCount = primary->rowCount;
            const int32_t row = instance->tableData->currentRow;
            primary->rows = range.data();
            primary->rowCount = end - from;
            OleTransferData(instance, first->site, record, data);
            // Has to happen before range goes out of scope, or the buffer would point into freed
            // memory.
            primary->rows = own;
            primary->rowCount = ownCount;
            instance->tableData->currentRow = row;
        }
    }
    return first->site;
}

void CloseOleGobObjects(LXInstance* instance, OleGobDefinition* record, int flag) {
    if (record == nullptr) return;
    if (flag == 0) {
        record->oleFlags |= oleGobRefreshPending;
        SyncBinding(record);
        return;
    }
    for (int32_t i = 0; i < record->siteCount && record->sites != nullptr; ++i) {
        OleGobSiteRecord* r = record->sites[i];
        if (r == nullptr) continue;
        if (r->site != nullptr) {
            // While this is set PaintOleGobObject returns at once, so a repaint that the release
            // sets off cannot use the site on its way out.
            record->oleFlags |= oleGobClosing;
            OleSite* site = r->site;
            r->site = nullptr;
            OleSiteRelease(site);
            record->oleFlags &= uint16_t(~oleGobClosing);
        }
        if (instance != nullptr) shPoolFree(instance->pool, SlotOf(r));
    }
    if (instance != nullptr) shPoolFree(instance->pool, record->sites);
    record->sites = nullptr;
    record->siteCount = 0;
}

void CloseReportOleObjects(LXInstance* instance, int flag) {
    for (OleGobDefinition* record : ReportOleObjects(instance)) CloseOleGobObjects(instance, record, flag);
}

void CloseOleObjects(HWND window, int flag) {
    LXInstance* instance = window != nullptr ? ReportOfWindow(window) : nullptr;
    if (instance == nullptr || (instance->stateFlags & lxStateHasOleObjects) == 0) return;
    CloseReportOleObjects(instance, flag);
    // After a mere refresh mark the sites are still open, so the flag stays for a later close to
    // find.
    if (flag != 0) instance->stateFlags &= ~uint32_t(lxStateHasOleObjects);
}

bool ActivateOleObject(LXInstance* instance, OleGobDefinition* record, const RECT& rowRect) {
    OleSite* site = OleGobFirstSite(record);
    if (instance == nullptr || site == nullptr) return false;
    NotifyOwner(instance, evOleObjectEvent);
    RECT rc = rowRect;
    HWND parent = instance->window != nullptr ? GetParent(instance->window) : nullptr;
    if (instance->window != nullptr && parent != nullptr) MapWindowPoints(instance->window, parent, reinterpret_cast<POINT*>(&rc), 2);
    // The verb request measures in 0.1 mm.
    auto tenths = [](int32_t pixels) { return int32_t(int64_t(pixels) * 254 / 96); };
    // At 96 pixels to the inch, 96 pixels give 254 tenths of a millimetre and 10 give 26, the
    // fraction dropped. The product is taken in 64 bits so that large coordinates do not overflow.
    OleDoVerbRequest request{5, 0, parent, {tenths(rc.left), tenths(rc.top), tenths(rc.right), tenths(rc.bottom)},
                             nullptr};
    if (OleSiteDoObjectVerb(site, &request) != 0) return false;
    if (instance->window != nullptr) {
        InvalidateRect(instance->window, nullptr, TRUE);
        UpdateWindow(instance->window);
    }
    return true;
}

int32_t IsPointOutsideActiveOle(LXInstance* instance, int32_t x, int32_t y) {
    OleContainerRecord* c = instance != nullptr ? instance->oleContainer : nullptr;
    // Having no active object counts as not outside, so 1 always means that there is an active
    // object to leave.
    if (c == nullptr || c->activeSite == nullptr || c->activeSite->inPlaceActive == 0) return 0;
    return OleSiteContainsPoint(c->activeSite, x, y) == 0 ? 1 : 0;
}

bool PaintOleGobObject(LXInstance* instance, OleGobDefinition* record, int32_t row, const RECT& rc, HDC dc) {
    // The painting flag stops a nested call for the same object, which could otherwise close the
    // site still in use further up.
    if (record == nullptr || (record->oleFlags & (oleGobClosing | oleGobPainting)) != 0) return false;
    record->oleFlags |= oleGobPainting;
    OleSite* site = DrawOleGobObject(instance, record, row, rc);
    record->oleFlags &= uint16_t(~oleGobPainting);
    // DrawOleGobObject may have copied the painting flag into the binding while it was set; this
    // copies the cleared one.
    SyncBinding(record);
    bool drawn = false;
    int32_t has = 0;
    if (site != nullptr && OleSiteHasObject(site, &has) == 0 && has != 0) {
        OleDrawRequest request{dc, rc, nullptr, nullptr};
        OleSiteDraw(site, &request);
        drawn = true;
        // Streams whose chains do not read: what shows is what could be read.
        if (site->Stored() != nullptr && site->Stored()->damaged()) WarnUnloadableObject(record->name, -1, false);
    } else if (site != nullptr && record->objectData != nullptr && record->objectData->count > 0) {
        // Stored bytes that hold no object that reads (random bytes, a
        // truncated or damaged compound file): the frame shows where the
        // object stands, and the host hears why it shows nothing more.
        DrawOleFrame(dc, rc, oleUnknownTypeName);
        WarnUnloadableObject(record->name, -1, true);
        drawn = true;
    }
    // An object that sends a range of rows to its target is made afresh on
    // every painting.
    if (record->range != 0 && record->target != nullptr) CloseOleGobObjects(instance, record, 1);
    return drawn;
}

int32_t LoadOleGobSite(LXInstance* instance, OleGobDefinition* record) {
    if (instance == nullptr || record == nullptr) return oleNoObject;
    OleSite* site = OleGobFirstSite(record);
    if (site == nullptr) {
        site = CreateOleGobSite(instance, record);
        if (site == nullptr) return oleNoObject;
        FirstRecord(record)->site = site;
        SyncBinding(record);
    }
    // Set before the load, so that CloseOleObjects reaches the site whatever the load returns.
    instance->stateFlags |= lxStateHasOleObjects;
    return OleSiteLoad(site, reinterpret_cast<const OleSiteBlock*>(record->objectData));
}

bool OleGobSavedBytes(OleGobDefinition* record, std::vector<uint8_t>* out) {
    out->clear();
    if (record == nullptr) return false;
    if (OleSite* site = OleGobFirstSite(record)) {
        int32_t has = 0;
        OleSiteData data{};
        if (OleSiteHasObject(site, &has) == 0 && has != 0 && OleSiteGetData(site, &data) == 0 &&
            data.data != nullptr) {
            // Copied out first, as the bytes go back to the site on the next line.
            out->assign(data.data, data.data + data.size);
            OleSiteFreeData(site, &data);
            return true;
        }
        // Also reached when there was no object or OleSiteGetData failed; data started out zeroed
        // for that case.
        OleSiteFreeData(site, &data);
    }
    // A site that holds no object (one whose bytes did not load) leaves the
    // object's own data to be saved, so that nothing it came with is lost.
    if (record->objectData == nullptr || record->objectData->count <= 0) return false;
    out->assign(record->objectData->bytes, record->objectData->bytes + record->objectData->count);
    return true;
}

void InstallOleGobSites() {
    OleGobServices services{};
    services.closeSites = CloseOleGobObjects;
    services.siteNameChanged = SiteNameChanged;
    services.paint = PaintOleGobObject;
    services.activate = ActivateOleObject;
    InstallOleGobServices(services);
}
