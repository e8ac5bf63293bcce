/*
 * Works out the slid x or y of an object for one row and keeps it in the object's runtime.
 * SlideLeftX and SlideUpY get a neighbour list from UseOrBuildList, recurse into the neighbours
 * and follow the one that reaches farthest. Either the caller brackets the row with
 * BeginBandSliding and EndBandSliding, or the first slide call that finds neighbours prepares the
 * band and ends it itself. Cached positions carry no row number, so a prepared band must be ended
 * before another row is asked for.
 */
#include "paint/sliding.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "data/buffer.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "data/eval_row_scope.h"
#include "paint/report_geometry.h"
#include "platform/shr/list.h"

namespace {

constexpr uint16_t kSlideUp = gobFlagSlideUpDirectlyAbove | gobFlagSlideUpAllAbove;
// Set while an object's slid position is being worked out: a neighbour
// chain that comes back to it takes its design position.
constexpr uint32_t kBusy = 0x0100;

GobRuntime* RuntimeOf(const GobDefinition* object) { return static_cast<GobRuntime*>(object->runtime); }

uint32_t BandFlags(const BandDefinition* band) { return uint32_t(band->runtime); }
void SetBandFlags(BandDefinition* band, uint32_t flags) { band->runtime = int32_t(flags); }

// An object without a runtime counts as group 0, so it can still be a neighbour of objects whose
// group is 0.
uint16_t SlideGroup(const GobDefinition* object) {
    const GobRuntime* rt = RuntimeOf(object);
    return rt != nullptr ? rt->slideGroup : 0;
}

bool Visible(LXInstance* in, const GobDefinition* object) {
    return object->visible == nullptr || EvalAttrLong(in, object->visible) != 0;
}

// A column shown rows below the row (rows per detail) past the last row.
bool PastLastRow(LXInstance* in, const GobDefinition* object, int32_t row) {
    // With 10 rows and an offset of 1, row 9 gives 9 + 1 >= 10: there is no item to measure.
    if (object->kind != gobColumn || in->tableData == nullptr) return false;
    int32_t offset = static_cast<const ColumnDefinition*>(object)->rowInDetail;
    return row + offset >= GetRowCount(in->tableData, bufferPrimary);
}

struct DesignBox {
    int32_t left, top, right, bottom;
};

// The box before any sliding. Its right and bottom edges are exclusive, so boxes that merely touch
// do not overlap in the list tests.
DesignBox DesignBoxOf(LXInstance* in, const GobDefinition* object) {
    int32_t x = ObjectX(in, object);
    int32_t y = ObjectY(in, object);
    return DesignBox{x, y, x + ObjectWidth(in, object), y + ObjectHeight(in, object, nullptr, 0, false)};
}

void FreeList(shList** list) {
    if (*list != nullptr) shListDestroy(*list);
    *list = nullptr;
}

void RemoveFromList(shList* list, const GobDefinition* object) {
    if (list == nullptr) return;
    for (void* v = shListFirst(list); !shListAtEnd(list);) {
        if (v == object)
            v = (shListRemoveCurrent(list), shListCurrent(list));
        else
            v = shListNext(list);
    }
}

// Copies the list before it is walked. The list holds its own cursor, and the recursive slide
// calls can change it under the loop: building a neighbour's above list can remove that neighbour
// from this object's list.
std::vector<GobDefinition*> Snapshot(shList* list) {
    std::vector<GobDefinition*> items;
    if (list == nullptr) return items;
    for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list))
        items.push_back(static_cast<GobDefinition*>(v));
    return items;
}

// Marks an object busy for the scope of one computation.
class BusyMark {
public:
    explicit BusyMark(GobRuntime* rt) : rt_(rt) {
        if (rt_ != nullptr) rt_->flags |= kBusy;
    }
    ~BusyMark() {
        if (rt_ != nullptr) rt_->flags &= ~kBusy;
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    GobRuntime* rt_;
};

}  // namespace

int LXSlidingObject::PrepareBand(BandDefinition* band, bool on) {
    if (band == nullptr) return 0;
    uint32_t flags = BandFlags(band);
    // Clearing the flags drops caching, cached positions and busy marks together; the neighbour
    // lists stay until EndBandSliding frees them.
    if (!on) {
        SetBandFlags(band, flags & ~bandRuntimePrepared);
        for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next)
            if (GobRuntime* rt = RuntimeOf(o)) rt->flags = 0;
        return 0;
    }
    // Returning 0 tells a nested call that the band was prepared further out and will be ended
    // there, so cached values outlive the nested call.
    if ((flags & bandRuntimePrepared) != 0) return 0;
    flags &= ~bandRuntimeHasSliding;
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if ((o->flags & (kSlideUp | gobFlagSlideLeft)) != 0) {
            flags |= bandRuntimeHasSliding;
            EnsureObjectRuntime(instance_, o);
        }
    }
    SetBandFlags(band, flags | bandRuntimePrepared);
    // Plain assignment, not OR: positions cached earlier must not survive into the new row.
    // Objects that have no runtime are passed over here; the list builders ask for one for the
    // neighbours they pick.
    if ((flags & bandRuntimeHasSliding) != 0) {
        for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next)
            if (GobRuntime* rt = RuntimeOf(o)) rt->flags = gobRuntimeCaching;
    }
    return 1;
}

// Reads visibility at the row currently in scope, so an EvalRowScope must be set first, as
// SlideLeftX does.
int LXSlidingObject::BuildLeftList(GobDefinition* object, int32_t designX) {
    GobRuntime* rt = EnsureObjectRuntime(instance_, object);
    if (rt == nullptr) return 0;
    FreeList(&rt->leftList);
    BandDefinition* band = object->band;
    if ((object->flags & gobFlagSlideLeft) == 0 || band == nullptr) return 0;
    DesignBox box = DesignBoxOf(instance_, object);
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (o == object || SlideGroup(o) != rt->slideGroup || !Visible(instance_, o)) continue;
        DesignBox n = DesignBoxOf(instance_, o);
        if (n.right < 0 || n.right > designX) continue;        // not to its left
        if (n.top >= box.bottom || n.bottom <= box.top) continue;  // no vertical overlap
        if (rt->leftList == nullptr) rt->leftList = shListCreate(instance_->pool);
        if (rt->leftList == nullptr || !shListAppend(rt->leftList, o)) break;
        if (GobRuntime* nrt = EnsureObjectRuntime(instance_, o)) nrt->flags |= gobRuntimeCaching;
    }
    if (rt->leftList == nullptr) return 0;
    return PrepareBand(band, true);
}

// Unlike the left list, this one also takes hidden objects; SlideUpY tests visibility when it uses
// the list.
int LXSlidingObject::BuildAboveList(GobDefinition* object, int32_t designY) {
    GobRuntime* rt = EnsureObjectRuntime(instance_, object);
    if (rt == nullptr) return 0;
    FreeList(&rt->aboveList);
    BandDefinition* band = object->band;
    if ((object->flags & kSlideUp) == 0 || band == nullptr) return 0;
    bool directly = (object->flags & gobFlagSlideUpAllAbove) == 0;
    DesignBox box = DesignBoxOf(instance_, object);
    bool anyAutoSize = false;
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (o == object || SlideGroup(o) != rt->slideGroup) continue;
        DesignBox n = DesignBoxOf(instance_, o);
        if (n.bottom > designY) continue;  // not above it
        if (directly && (n.left >= box.right || n.right <= box.left)) continue;
        if (rt->aboveList == nullptr) rt->aboveList = shListCreate(instance_->pool);
        if (rt->aboveList == nullptr || !shListAppend(rt->aboveList, o)) break;
        GobRuntime* nrt = EnsureObjectRuntime(instance_, o);
        if (nrt != nullptr) {
            nrt->flags |= gobRuntimeCaching;
            // Two objects without height at the same y would each be above the other; dropping
            // this object from the neighbour's list leaves the relation one-way.
            RemoveFromList(nrt->aboveList, object);
        }
        anyAutoSize |= (o->flags & gobFlagHeightAutosize) != 0;
    }
    if (!anyAutoSize) FreeList(&rt->aboveList);  // nothing above changes height
    if (rt->aboveList == nullptr) return 0;
    return PrepareBand(band, true);
}

int LXSlidingObject::UseOrBuildList(GobDefinition* object, bool left, int32_t design) {
    // A list built for this row (its band still prepared) is reused.
    BandDefinition* band = object->band;
    GobRuntime* rt = RuntimeOf(object);
    shList* list = rt == nullptr ? nullptr : left ? rt->leftList : rt->aboveList;
    if ((BandFlags(band) & bandRuntimePrepared) != 0 && list != nullptr) return PrepareBand(band, true);
    return left ? BuildLeftList(object, design) : BuildAboveList(object, design);
}

int32_t LXSlidingObject::SlideUpY(GobDefinition* object, PaintRecord* paint, int32_t row) {
    GobRuntime* rt = RuntimeOf(object);
    if (rt != nullptr && (rt->flags & gobRuntimeCaching) != 0 && (rt->flags & gobRuntimeSlidY) != 0) return rt->y;
    EvalRowScope scope(instance_, row);
    int32_t designY = ObjectY(instance_, object);
    if ((object->flags & kSlideUp) == 0 || object->band == nullptr) return designY;
    if (rt != nullptr && (rt->flags & kBusy) != 0) return designY;
    BandDefinition* band = object->band;
    // This must come before the busy mark is set, because preparing the band overwrites the flags
    // of its objects, and before rt is read again, because building the list can create the
    // runtime.
    int preparedHere = UseOrBuildList(object, false, designY);
    rt = RuntimeOf(object);
    int32_t result = designY;
    if (rt != nullptr && rt->aboveList != nullptr) {
        BusyMark busy(rt);
        GobDefinition* winner = nullptr;
        int32_t best = INT32_MIN;
        for (GobDefinition* n : Snapshot(rt->aboveList)) {
            if (!Visible(instance_, n)) continue;
            if (PastLastRow(instance_, n, row)) break;
            // The neighbour's own slid position feeds its bottom, so a chain resolves from the top
            // down; a neighbour that is already busy answers with its design y, which ends the
            // recursion.
            int32_t bottom = ObjectHeight(instance_, n, paint, row, true) + SlideUpY(n, paint, row);
            if (bottom > best) {
                best = bottom;
                winner = n;
            }
        }
        if (winner != nullptr) {
            int32_t winnerHeight = ObjectHeight(instance_, winner, nullptr, row, false);
            // Keeps the designed gap to the winner. Object at y 100, winner at y 40 with height
            // 20: if the winner grows to 50, best is 90 and the result is 90 + 100 - 60 = 130.
            // Below a winner designed with no height the gap is dropped and the object goes right
            // to best.
            result = winnerHeight == 0 ? best : best + designY - (ObjectY(instance_, winner) + winnerHeight);
        }
    }
    if (rt != nullptr && (rt->flags & gobRuntimeCaching) != 0) {
        rt->y = result;
        rt->flags |= gobRuntimeSlidY;
    }
    // Only the call that prepared the band ends it, once the result is known; a nested call doing
    // so would wipe caches and lists the outer calls still use.
    if (preparedHere != 0) EndBandSliding(instance_, band);
    return result;
}

int32_t LXSlidingObject::SlideLeftX(GobDefinition* object, PaintRecord* paint, int32_t row) {
    GobRuntime* rt = RuntimeOf(object);
    if (rt != nullptr && (rt->flags & gobRuntimeCaching) != 0 && (rt->flags & gobRuntimeSlidX) != 0) return rt->x;
    EvalRowScope scope(instance_, row);
    int32_t valueX = ObjectX(instance_, object);
    if ((object->flags & gobFlagSlideLeft) == 0 || object->band == nullptr) return valueX;
    if (rt != nullptr && (rt->flags & kBusy) != 0) return valueX;
    BandDefinition* band = object->band;
    int32_t designX = ObjectPixelX(instance_, object);
    int preparedHere = UseOrBuildList(object, true, designX);
    rt = RuntimeOf(object);
    int32_t result = valueX;
    if (rt != nullptr && rt->leftList != nullptr) {
        BusyMark busy(rt);
        GobDefinition* winner = nullptr;
        int32_t best = INT32_MIN;
        for (GobDefinition* n : Snapshot(rt->leftList)) {
            if (PastLastRow(instance_, n, row)) break;
            int32_t width = ObjectAutoWidth(instance_, n, paint, row);
            // A column or computed field counts at most at its designed width, so text that needs
            // more room does not push the object to the right: 140 needed of 100 designed counts
            // as 100.
            if (n->kind == gobColumn || n->kind == gobCompute) width = std::min(width, ObjectWidth(instance_, n));
            int32_t right = SlideLeftX(n, paint, row) + width;
            if (right > best) {
                best = right;
                winner = n;
            }
        }
        // Object at x 200, winner at 50 and 100 wide: if the winner needs only 60, best is 110 and
        // the result is 200 + 110 - 150 = 160, with the designed gap of 50 kept. Without a winner
        // the object keeps its unslid x.
        if (winner != nullptr)
            result = designX + best - (ObjectPixelX(instance_, winner) + ObjectWidthPixels(instance_, winner));
    }
    if (rt != nullptr && (rt->flags & gobRuntimeCaching) != 0) {
        rt->x = result;
        rt->flags |= gobRuntimeSlidX;
    }
    if (preparedHere != 0) EndBandSliding(instance_, band);
    return result;
}

// Slide calls made after this find the band prepared and leave it so; the caller has to pair it
// with EndBandSliding.
void BeginBandSliding(LXInstance* instance, BandDefinition* band) {
    LXSlidingObject(instance).PrepareBand(band, true);
}

void EndBandSliding(LXInstance* instance, BandDefinition* band) {
    if (band == nullptr) return;
    LXSlidingObject(instance).PrepareBand(band, false);
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (GobRuntime* rt = RuntimeOf(o)) {
            FreeList(&rt->leftList);
            FreeList(&rt->aboveList);
        }
    }
}
