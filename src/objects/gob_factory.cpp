/*
 * Turns a band's linked definition records into objects by kind code, chains those objects on the
 * band and deletes them again. NewGobForDefinition maps a kind to its class; WriteGobList uses it
 * for short-lived objects that write their syntax, AttachBandGobs for objects the band keeps until
 * DestroyBandGobs. Both walkers skip a record whose kind gives null, and the records themselves
 * are not deleted here.
 */
#include "objects/gob_factory.h"

#include <memory>

#include "definition/band.h"
#include "definition/band_definition.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/crosstab.h"
#include "objects/graph.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/ole_gob.h"
#include "objects/rect.h"
#include "objects/report_gob.h"
#include "objects/text.h"

// The caller owns the returned object. A new kind needs its own case, otherwise its records are
// left out of the written syntax and of the band without an error.
LXGob* NewGobForDefinition(LXInstance* instance, GobDefinition* definition) {
    if (definition == nullptr) {
        return nullptr;
    }
    switch (definition->kind) {
    case gobColumn:
        return new LXColumnGob(instance, definition);
    case gobCompute:
        return new LXComputeGob(instance, definition);
    case gobText:
        return new LXTextGob(instance, definition);
    case gobGraph:
        return new LXGraphGob(instance, definition);
    case gobLine:
        return new LXLineGob(instance, definition);
    case gobRectangle:
        return new LXRectGob(instance, definition);
    case gobRoundRectangle:
        return new LXRoundRectGob(instance, definition);
    case gobButton:
        return new LXButtonGob(instance, definition);
    case gobBitmap:
        return new LXBitmapGob(instance, definition);
    case gobEllipse:
        return new LXEllipseGob(instance, definition);
    case gobGroupBox:
        return new LXGroupBoxGob(instance, definition);
    case gobTableBlob:
        return new LXTableBlobGob(instance, definition);
    case gobInkPicture:
        return new LXInkPicGob(instance, definition);
    case gobOle:
        return new LXOleGob(instance, definition);
    case gobCrosstab:
        return new LXCrosstabGob(instance, definition);
    case gobReport:
        return new LXReportGob(instance, definition);
    default:
        return nullptr;
    }
}

void WriteGobList(SyntaxContext* ctx, LXInstance* instance, const BandDefinition* band) {
    if (band == nullptr) {
        return;
    }
    for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
        // The label style's copies are made again from their sources.
        if ((r->flags & gobFlagLabelCopy) != 0) continue;
        // The object lives for one pass of the loop, so writing works without attached objects and
        // leaves the band's own list alone.
        std::unique_ptr<LXGob> gob(NewGobForDefinition(instance, r));
        if (gob != nullptr) {
            gob->WriteSyntax(ctx);
        }
    }
}

// Appends to what the band already holds, so a rebuild has to call DestroyBandGobs first or each
// record gets a second object.
void AttachBandGobs(LXBand* band, LXInstance* instance) {
    if (band == nullptr || band->definition == nullptr) {
        return;
    }
    for (GobDefinition* r = band->definition->firstGob; r != nullptr; r = r->next) {
        LXGob* gob = NewGobForDefinition(instance, r);
        if (gob == nullptr) {
            continue;
        }
        gob->previous = band->lastGob;
        gob->next = nullptr;
        if (band->lastGob != nullptr) {
            band->lastGob->next = gob;
        } else {
            band->firstGob = gob;
        }
        band->lastGob = gob;
    }
}

void DestroyBandGobs(LXBand* band) {
    if (band == nullptr) {
        return;
    }
    while (band->firstGob != nullptr) {
        // The link is saved first because it is stored in the object about to be deleted.
        LXGob* next = band->firstGob->next;
        delete band->firstGob;
        band->firstGob = next;
    }
    // A stale tail would make the next AttachBandGobs link its first object onto a deleted one.
    band->lastGob = nullptr;
}
