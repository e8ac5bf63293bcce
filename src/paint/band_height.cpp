/*
 * Measures how tall a band comes out for one row. A fixed band returns its design height at once;
 * for an auto-size band RowBandHeight sets the row, opens sliding, takes the gap to keep below the
 * objects and lets the lowest visible bottom plus that gap stretch the design height. The unit
 * versions convert this pixel result, and BandHeightUnits also chooses the row.
 */
#include "paint/band_height.h"

#include <algorithm>

#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/gob.h"
#include "paint/paint_record.h"
#include "data/eval_row_scope.h"
#include "paint/report_geometry.h"
#include "paint/sliding.h"

namespace {

bool HonoursAutoSize(uint16_t kind) {
    return kind != gobButton && kind != gobGroupBox && kind != gobOle && kind != gobLine;
}

bool VisibleAtRow(LXInstance* instance, GobDefinition* object) {
    return object->visible == nullptr || EvalAttrLong(instance, object->visible) != 0;
}

int32_t DesignPixels(LXInstance* instance, const BandDefinition* band) {
    return UnitsToPixelsY(instance, band->height);
}

// Design height less the lowest designed bottom of the visible objects:
// the gap an auto-size band keeps below its objects (0 when negative or
// when no object shows).
int32_t BottomGap(LXInstance* instance, BandDefinition* band, PaintRecord* paint, int32_t row) {
    int32_t lowest = 0;
    bool any = false;
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (!VisibleAtRow(instance, o)) continue;
        any = true;
        // Passes false where ObjectBottomForRow passes its auto-size choice, so the gap comes from
        // designed heights and not from grown ones.
        lowest = std::max(lowest, ObjectY(instance, o) + ObjectHeight(instance, o, paint, row, false));
    }
    // A band of 100 pixels whose lowest object ends at 90 has a gap of 10; if that object grows to
    // end at 130, the band becomes 140.
    int32_t gap = DesignPixels(instance, band) - lowest;
    return any && gap > 0 ? gap : 0;
}

}  // namespace

int32_t ObjectBottomForRow(LXInstance* instance, GobDefinition* object, PaintRecord* paint, int32_t row) {
    // With 0 only the gap is left to compare, so a crosstab does not stretch its band.
    if (object->kind == gobCrosstab) return 0;
    bool slides = (object->flags & (gobFlagSlideUpDirectlyAbove | gobFlagSlideUpAllAbove)) != 0;
    int32_t y = slides ? ObjectSlideUpY(instance, object, paint, row) : ObjectY(instance, object);
    bool autoSize = HonoursAutoSize(object->kind) && (object->flags & gobFlagHeightAutosize) != 0;
    return y + ObjectHeight(instance, object, paint, row, autoSize);
}

int32_t RowBandHeight(LXInstance* instance, BandDefinition* band, int32_t row, int32_t spaceLeft,
                      int* doesNotFit) {
    // Cleared before the early returns, so the caller's flag is set on those paths too.
    if (doesNotFit != nullptr) *doesNotFit = 0;
    if (instance == nullptr || band == nullptr) return 0;
    int32_t design = DesignPixels(instance, band);
    if (band->autosize == 0) return design;
    // Must precede the first visibility test, since visibility and heights are evaluated for this
    // row.
    EvalRowScope scope(instance, row);
    PaintRecord paint;
    // Paired with EndBandSliding below; a return added in between would leave the sliding open.
    BeginBandSliding(instance, band);
    int32_t gap = BottomGap(instance, band, &paint, row);
    int32_t height = design;
    for (GobDefinition* o = band->firstGob; o != nullptr; o = o->next) {
        if (!VisibleAtRow(instance, o)) continue;
        int32_t bottom = ObjectBottomForRow(instance, o, &paint, row) + gap;
        height = std::max(height, bottom);
        // The gap counts towards the fit: a bottom of 95 with a gap of 10 needs 105 and does not
        // fit in 100.
        if (doesNotFit != nullptr && bottom > spaceLeft) *doesNotFit = 1;
    }
    if (doesNotFit != nullptr && spaceLeft < 0) *doesNotFit = 1;
    EndBandSliding(instance, band);
    return height;
}

int32_t RowBandHeightUnits(LXInstance* instance, BandDefinition* band, int32_t row) {
    return PixelsToUnitsY(instance, RowBandHeight(instance, band, row, 0, nullptr));
}

int32_t BandHeightUnits(LXInstance* instance, BandDefinition* band) {
    if (instance == nullptr || band == nullptr) return 0;
    int32_t row = 0;
    if (band == instance->footerBand || band == instance->summaryBand) {
        // Five rows give row 4; no table data or no rows give row 0.
        int32_t rows = instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
        row = rows > 0 ? rows - 1 : 0;
    }
    return RowBandHeightUnits(instance, band, row);
}

int32_t BandBottomGap(LXInstance* instance, BandDefinition* band, int32_t row) {
    if (instance == nullptr || band == nullptr) return 0;
    PaintRecord paint;
    return BottomGap(instance, band, &paint, row);
}
