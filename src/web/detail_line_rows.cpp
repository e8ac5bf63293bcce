// The rows of a detail line's objects: column offsets and label slots.
#include "web/detail_line_rows.h"

#include <algorithm>

#include "core/instance.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"

DetailLineRows::DetailLineRows(LXInstance* instance, const BandDefinition* band, int32_t row, int32_t endRow,
                               bool labels)
    : instance_(instance), row_(row), endRow_(endRow) {
    // Returning early leaves across_ at 1, so RowOf then gives row_ for every object.
    if (instance == nullptr || band == nullptr || band != instance->detailBand || row < 0) return;
    across_ = std::max<int32_t>(1, instance->rowsPerDetail);
    labels_ = labels && instance->presentationStyle == lxStyleLabel;
}

int32_t DetailLineRows::RowOf(GobDefinition* object, bool* starts) {
    *starts = false;
    if (across_ <= 1 || object == nullptr) return row_;
    int32_t offset = 0;
    if ((object->kind & 0xFF) == gobColumn) {
        offset = static_cast<ColumnDefinition*>(object)->rowInDetail;
    } else if (labels_) {
        // The other objects of a label show its row while they are visible.
        const auto* runtime = static_cast<const GobRuntime*>(object->runtime);
        // labelSlot counts from 1, and 0 or less means no label: slot 3 gives offset 2. An object
        // without a slot or not visible stays on row_.
        if (runtime != nullptr && runtime->labelSlot > 0 && object->visible != nullptr &&
            EvalAttrLong(instance_, object->visible) != 0)
            offset = runtime->labelSlot - 1;
    }
    // With row_ 4, offset 2 and endRow_ 6, the sum reaches the end and the object is left out.
    // This comes before begun_ is touched, so such a row is never marked as started.
    if (offset > 0 && row_ + offset >= endRow_) return -1;
    // Offset 0 never reports a start, because it is the band row itself.
    if (offset > 0 && (begun_.size() <= size_t(offset) || !begun_[size_t(offset)])) {
        if (begun_.size() <= size_t(offset)) begun_.resize(size_t(offset) + 1, false);
        begun_[size_t(offset)] = true;
        *starts = true;
    }
    return row_ + offset;
}
