/*
 * Answers position and size questions about an object by finding the live LXGob for its definition
 * record and asking it. Most queries share a path: an object sized to the display gets a fixed or
 * client-area answer, a missing LXGob gives a fallback value, and otherwise the LXGob decides.
 * Auto heights and widths can come from the object's run-time record instead of being computed
 * again. The whole-report functions walk the bands or work from band and report sizes.
 */
#include "paint/report_geometry.h"

#include <algorithm>

#include "paint/band_regions.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "paint/sliding.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

bool SizedToDisplay(const GobDefinition* object) {
    return object != nullptr && (object->flags & gobFlagSizeToDisplay) != 0;
}

// Null when the instance, its root or the record is missing; callers test the result and use their
// fallback.
LXGob* GobOf(const LXInstance* instance, const GobDefinition* object) {
    if (instance == nullptr || instance->root == nullptr || object == nullptr) {
        return nullptr;
    }
    return instance->root->FindGob(object);
}

GobRuntime* RuntimeOf(const GobDefinition* object) {
    return object != nullptr ? static_cast<GobRuntime*>(object->runtime) : nullptr;
}

int32_t RowOffset(const GobDefinition* object) {
    return object->kind == gobColumn ? static_cast<const ColumnDefinition*>(object)->rowInDetail : 0;
}

int32_t PrimaryRows(const LXInstance* instance) {
    // Without table data the count is 0, so ObjectHeight's last-row test answers 0 for auto-sized
    // objects from row 0 up.
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

// Passes f non-null bands only: the header chain, then the five single bands, then each group's
// header and trailer. A new kind of band must be added here, or CountGobsOfKind and
// InvalidateObjectGeometry miss it.
template <typename F>
void ForEachBand(LXInstance* in, F f) {
    LXLorvantine* root = in->root;
    if (root == nullptr) {
        return;
    }
    for (LXBand* b = root->firstHeader; b != nullptr; b = b->next) {
        f(b);
    }
    for (LXBand* b : {root->detail, root->summary, root->footer, root->background, root->foreground}) {
        if (b != nullptr) {
            f(b);
        }
    }
    for (LXGroup* g = root->firstGroup; g != nullptr; g = g->next) {
        if (g->headerBand != nullptr) f(g->headerBand);
        if (g->trailerBand != nullptr) f(g->trailerBand);
    }
}

}  // namespace

int32_t ObjectX(LXInstance* instance, const GobDefinition* object) {
    if (SizedToDisplay(object)) {
        return 0;
    }
    LXGob* gob = GobOf(instance, object);
    return gob != nullptr ? gob->GetX() : 0;
}

int32_t ObjectY(LXInstance* instance, const GobDefinition* object) {
    if (SizedToDisplay(object)) {
        return instance->clientHeight;
    }
    LXGob* gob = GobOf(instance, object);
    return gob != nullptr ? gob->GetY() : 0;
}

int32_t ObjectWidth(LXInstance* instance, const GobDefinition* object) {
    if (SizedToDisplay(object)) {
        return 0;
    }
    LXGob* gob = GobOf(instance, object);
    return gob != nullptr ? gob->GetWidth() : 0;
}

int32_t ObjectHeight(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row,
                     bool useAutoSize) {
    if (SizedToDisplay(object)) {
        return instance->clientHeight;
    }
    LXGob* gob = GobOf(instance, object);
    if (gob == nullptr) {
        return 0;
    }
    if (useAutoSize && (object->flags & gobFlagHeightAutosize) != 0) {
        // A column with a row offset shows a later row than the one passed in: row 4 with offset 1
        // shows row 5, and with 5 rows (0 to 4) that is past the end, so the height is 0.
        int32_t shown = row + RowOffset(object);
        if (shown >= PrimaryRows(instance)) {
            return 0;
        }
        return ObjectAutoHeight(instance, object, paint, shown);
    }
    return gob->GetHeight();
}

int32_t ObjectAutoHeight(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row) {
    if (object == nullptr || (object->flags & gobFlagHeightAutosize) == 0) {
        // Passing false for useAutoSize keeps ObjectHeight from calling back here.
        return ObjectHeight(instance, object, paint, row, false);
    }
    GobRuntime* runtime = RuntimeOf(object);
    bool caching = runtime != nullptr && (runtime->flags & gobRuntimeCaching) != 0;
    // The cached height carries no row number and comes back for whatever row is asked, so the
    // cached flag has to be cleared before another row is measured.
    if (caching && (runtime->flags & gobRuntimeCachedHeight) != 0) {
        return runtime->height;
    }
    LXGob* gob = GobOf(instance, object);
    int32_t height = gob != nullptr ? gob->GetAutoHeight(instance, paint, row) : 0;
    // Turned into 0 before it is stored, so a cached answer matches a fresh one.
    if (height == -1) {
        height = 0;
    }
    if (caching) {
        runtime->height = height;
        runtime->flags |= gobRuntimeCachedHeight;
    }
    return height;
}

int32_t ObjectAutoWidth(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row) {
    if (SizedToDisplay(object)) {
        return instance->clientWidth;
    }
    GobRuntime* runtime = RuntimeOf(object);
    // Unlike ObjectAutoHeight, this reads a cached width but does not store the one it computes.
    if (runtime != nullptr && (runtime->flags & gobRuntimeCaching) != 0 &&
        (runtime->flags & gobRuntimeCachedWidth) != 0) {
        return runtime->width;
    }
    LXGob* gob = GobOf(instance, object);
    return gob != nullptr ? gob->GetAutoWidth(instance, paint, row) : 0;
}

int32_t ObjectSlideLeftX(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row) {
    if (SizedToDisplay(object)) {
        return 0;
    }
    // Without the slide flag the LXGob answers for itself; with it LXSlidingObject works out the
    // position.
    if ((object->flags & gobFlagSlideLeft) == 0) {
        LXGob* gob = GobOf(instance, object);
        return gob != nullptr ? gob->GetSlideLeftX(instance, paint, row) : 0;
    }
    return LXSlidingObject(instance).SlideLeftX(const_cast<GobDefinition*>(object), paint, row);
}

int32_t ObjectSlideUpY(LXInstance* instance, const GobDefinition* object, PaintRecord* paint, int32_t row) {
    if (SizedToDisplay(object)) {
        return 0;
    }
    if ((object->flags & (gobFlagSlideUpDirectlyAbove | gobFlagSlideUpAllAbove)) == 0) {
        LXGob* gob = GobOf(instance, object);
        return gob != nullptr ? gob->GetSlideUpY(instance, paint, row) : 0;
    }
    return LXSlidingObject(instance).SlideUpY(const_cast<GobDefinition*>(object), paint, row);
}

int32_t ObjectPixelX(LXInstance* instance, const GobDefinition* object) {
    LXGob* gob = GobOf(instance, object);
    return gob != nullptr ? gob->GetPixelX() : 0;
}

int32_t ObjectWidthPixels(LXInstance* instance, const GobDefinition* object) {
    if (SizedToDisplay(object)) {
        return 0;
    }
    LXGob* gob = GobOf(instance, object);
    return gob != nullptr ? gob->GetPixelWidth() : 0;
}

RECT ObjectRect(LXInstance* instance, const GobDefinition* object, int32_t yOffset) {
    if (SizedToDisplay(object)) {
        return RECT{0, 0, instance->clientWidth, instance->clientHeight};
    }
    LXGob* gob = GobOf(instance, object);
    if (gob == nullptr) {
        // Left equals right and top equals bottom, so the rectangle is empty: an offset of 20
        // gives -1, 19, -1, 19.
        return RECT{-1, -1 + yOffset, -1, -1 + yOffset};
    }
    int32_t bounds[4] = {};
    gob->GetBounds(instance, bounds);
    int32_t top = bounds[1] + yOffset;
    // In the detail band the current row's y is added as well: bounds top 4, offset 10 and row y
    // 40 give 54. A row outside the primary buffer, or one without geometry, adds nothing.
    if (object->band != nullptr && object->band == instance->detailBand && instance->tableData != nullptr &&
        instance->root != nullptr) {
        int32_t row = instance->tableData->currentRow;
        if (row >= 0 && row < PrimaryRows(instance)) {
            if (const RowGeometry* g = instance->root->FindRowGeometry(row, 1)) {
                top += g->y;
            }
        }
    }
    return RECT{bounds[0], top, bounds[2], top + bounds[3]};
}

// Changes the rectangle in place, so a second call widens it again. A shadow box turns 10, 10, 50,
// 30 into 9, 9, 54, 34; an unknown kind leaves it as it is.
void AdjustRectForBorderKind(int16_t border, RECT* rect) {
    if (rect == nullptr) {
        return;
    }
    switch (border) {
    case borderShadowBox:
        rect->left -= 1;
        rect->top -= 1;
        rect->right += 4;
        rect->bottom += 4;
        break;
    case borderBox:
        rect->left -= 1;
        rect->top -= 1;
        rect->right += 1;
        rect->bottom += 1;
        break;
    case borderResize: {
        int cx = GetSystemMetrics(SM_CXFRAME);
        int cy = GetSystemMetrics(SM_CYFRAME);
        rect->left -= cx;
        rect->right += cx;
        rect->top -= cy;
        rect->bottom += cy;
        break;
    }
    case borderUnderline:
        rect->bottom += 2;
        break;
    case borderLowered:
    case borderRaised:
        rect->left -= 2;
        rect->top -= 2;
        rect->right += 2;
        rect->bottom += 2;
        break;
    default:
        break;
    }
}

void AdjustRectForBorder(LXInstance* instance, const GobDefinition* object, RECT* rect) {
    LXGob* gob = GobOf(instance, object);
    if (gob != nullptr) {
        AdjustRectForBorderKind(gob->GetBorder(), rect);
    }
}

int32_t CountGobsOfKind(LXInstance* instance, int kind) {
    int32_t n = 0;
    if (instance != nullptr) {
        ForEachBand(instance, [&n, kind](LXBand* band) { n += band->CountGobsOfKind(kind); });
    }
    return n;
}

void InvalidateObjectGeometry(LXInstance* instance) {
    if (instance != nullptr) {
        ForEachBand(instance, [](LXBand* band) { band->InvalidateGobs(); });
    }
}

int32_t ReportWidthPixels(const LXInstance* instance) {
    return instance != nullptr ? UnitsToPixelsX(instance, instance->reportWidth) : 0;
}

// Takes one detail height for all rows. Headers of 30 and 20 pixels give 52 with their gaps; 10
// rows of 18 and a summary of 25 bring it to 257 when the footer adds nothing.
int32_t ReportHeightPixels(LXInstance* instance, int32_t rows) {
    if (instance == nullptr) {
        return 0;
    }
    int64_t height = 0;
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        height += BandPixelHeight(instance, b) + 1;
    }
    int64_t detail = BandPixelHeight(instance, instance->detailBand);
    // A negative row count adds nothing. The sum is 64-bit because 200,000,000 rows of 20 pixels
    // make 4,000,000,000, beyond INT32_MAX, to which the return clamps.
    height += detail * std::max<int32_t>(rows, 0);
    height += BandPixelHeight(instance, instance->summaryBand);
    height += BandPixelHeight(instance, instance->footerBand);
    return int32_t(std::min<int64_t>(height, INT32_MAX));
}
