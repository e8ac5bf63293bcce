/*
 * Relinks a named object from one band of a running report to another, or to the other end of its
 * own band. Two structures must agree afterwards: the chain of definition records under each band
 * and the band objects used at run time. MoveObjectToBand finishes its lookups before it unlinks
 * anything, so a name that leads nowhere leaves both as they were. The object is refreshed before
 * and after the move, and the layout is recomputed only when the summary band changes between
 * empty and not empty.
 */
#include "data/band_moves.h"

#include <string>

#include "core/report_workers.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/band_element.h"
#include "definition/column_dependencies.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "platform/shr/hash.h"
#include "platform/shr/text16.h"

namespace {

constexpr size_t kMaxObjectName = 127;

// The band a move names; null when the text names none. A bracketed number
// is read only as "[digits]" closing the text.
BandDefinition* TargetBand(LXInstance* instance, const char16_t* text) {
    if (text == nullptr) return nullptr;
    std::u16string name = text16::ToLower(text);
    size_t open = name.find(u'[');
    if (open == std::u16string::npos) return FindBandOfName(instance, name, false, 0, false);
    // At least one character must stand between the brackets: "header[2]" has the bracket at 6 and
    // length 9, which passes and leaves "2", while "header[]" has length 8 and gives null.
    if (name.size() < open + 3 || name.back() != u']') return nullptr;
    std::u16string_view digits = std::u16string_view(name).substr(open + 1, name.size() - open - 2);
    size_t end = 0;
    long long number = text16::ToLong(digits, &end);
    if (end != digits.size() || number < -32768 || number > 32767) return nullptr;
    return FindBandOfName(instance, std::u16string_view(name).substr(0, open), true, int32_t(number), false);
}

bool InBandList(const BandDefinition* band, const GobDefinition* record) {
    for (const GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) {
        if (r == record) return true;
    }
    return false;
}

void LinkRecord(BandDefinition* band, GobDefinition* record, bool atHead) {
    record->band = band;
    if (atHead) {
        record->previous = nullptr;
        record->next = band->firstGob;
        (band->firstGob != nullptr ? band->firstGob->previous : band->lastGob) = record;
        band->firstGob = record;
    } else {
        record->next = nullptr;
        record->previous = band->lastGob;
        (band->lastGob != nullptr ? band->lastGob->next : band->firstGob) = record;
        band->lastGob = record;
    }
}

bool HasObjects(const BandDefinition* band) {
    return band != nullptr && band->firstGob != nullptr;
}

}  // namespace

int MoveObjectToBand(LXInstance* instance, const char16_t* objectName, const char16_t* bandName, bool atHead) {
    if (instance == nullptr || instance->root == nullptr || instance->Flag3(lxFlag3NestedInstance)) return -5;
    LXLorvantine* root = instance->root;
    bool summaryHadObjects = HasObjects(instance->summaryBand);
    if (objectName == nullptr || root->objectNames == nullptr) return -5;
    std::u16string key = text16::ToLower(objectName);
    // A longer name is looked up by its first 127 characters, so what follows them makes no
    // difference.
    if (key.size() > kMaxObjectName) key.resize(kMaxObjectName);
    auto* gob = static_cast<LXGob*>(shHashFind(root->objectNames, key));
    GobDefinition* record = gob != nullptr ? gob->definition : nullptr;
    // Only an object that lies in a band of the report moves (the fields of
    // a rich-text report lie in no band).
    LXBand* from = record != nullptr ? root->FindBand(record->band) : nullptr;
    // The record must really hang in its band's chain, because unlinking and relinking rewrite the
    // neighbours' pointers.
    if (from == nullptr || !InBandList(record->band, record)) return -5;
    BandDefinition* target = TargetBand(instance, bandName);
    if (target == nullptr) return 0;
    LXBand* to = root->FindBand(target);
    if (to == nullptr) to = root->EnsureBandObject(target);
    if (to == nullptr) return 0;

    RefreshObjectForRow(instance, record, -1, true);
    // The old band object was fetched earlier because LinkRecord overwrites record->band; after
    // that the record no longer tells where the object came from.
    UnlinkGobFromBand(record);
    from->UnlinkGob(gob);
    LinkRecord(target, record, atHead);
    if (atHead) {
        to->PrependGob(gob);
    } else {
        to->AppendGob(gob);
    }
    gob->InvalidateGeometry();
    RefreshObjectForRow(instance, record, -1, true);

    // Moves between other bands, or within the summary, leave this state equal and skip the
    // layout.
    if (summaryHadObjects != HasObjects(instance->summaryBand) && instance->window != nullptr) {
        ReportWorkers& workers = CurrentReportWorkers();
        workers.LayoutBands(instance, instance->clientWidth, instance->clientHeight);
        workers.ComputeRowLayout(instance, true);
        workers.UpdateVisibleRowRange(instance);
        workers.UpdateScrollBars(instance);
    }
    return 0;
}
