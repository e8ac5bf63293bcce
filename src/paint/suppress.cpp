/*
 * Decides which detail objects of a row repeat the row above. The constructor resolves the sparse
 * list once, Mark compares a row with its predecessor as text through ValueAt, and Suppressed
 * answers per object from the marks. The marks describe the last row given to Mark, so it has to
 * run before a row's objects are asked about.
 */
#include "paint/suppress.h"

#include <algorithm>
#include <string>

#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/elements.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "data/eval_row_scope.h"
#include "platform/shr/pool.h"

namespace {

// The text that decides whether the object repeats: a column's item in
// plain form, a computed field's formatted value ("\x1" for a null, so
// that a null and an empty text differ).
std::u16string ValueAt(LXInstance* in, GobDefinition* o, int32_t row) {
    // FormatComputeValue gets no row as an argument, so this scope has to supply it.
    EvalRowScope scope(in, row);
    if (o->kind == gobColumn) {
        auto* c = static_cast<ColumnDefinition*>(o);
        TableData* t = in->tableData;
        LXDataBuffer* b = t->primaryBuffer;
        int32_t shown = row + c->rowInDetail;
        if (b == nullptr || shown >= b->rowCount) return u"\x1";
        // The item is fetched only for the null test and handed back before its text is read.
        void* value = b->GetItem(shown, c->column);
        bool null = value == nullptr;
        b->ReleaseItemCopy(shown, c->column, value);
        return null ? std::u16string(u"\x1") : GetItemRawText(in, shown, c->column);
    }
    char16_t* text = FormatComputeValue(in, o, nullptr);
    if (text == nullptr) return u"\x1";
    std::u16string s = text;
    shPoolFree(in->pool, text);
    return s;
}

}  // namespace

SuppressedValues::SuppressedValues(LXInstance* instance) : in_(instance) {
    if (in_ == nullptr || in_->sparseColumnText == nullptr || in_->detailBand == nullptr) return;
    if (in_->sparseObjects == nullptr) ParseColumnList(in_);
    // The columns and computed fields of the list that stand in the detail
    // band, in the list's order.
    for (int16_t i = 0; i < in_->sparseColumnCount; ++i) {
        GobDefinition* wanted = in_->sparseObjects[i];
        for (GobDefinition* o = in_->detailBand->firstGob; o != nullptr; o = o->next) {
            if (o == wanted && (o->kind == gobColumn || o->kind == gobCompute) &&
                std::find(objects_.begin(), objects_.end(), o) == objects_.end())
                objects_.push_back(o);
        }
    }
    // Runs parallel to objects_: the mark at an index belongs to the object at that index.
    marked_.assign(objects_.size(), false);
}

void SuppressedValues::Mark(int32_t row, bool firstPainted) {
    // Clearing first makes each early return below mean that the whole row is shown.
    std::fill(marked_.begin(), marked_.end(), false);
    TableData* t = in_->tableData;
    if (objects_.empty() || t == nullptr || t->primaryBuffer == nullptr || row <= 0 || firstPainted ||
        row >= t->primaryBuffer->rowCount)
        return;
    const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
    const RowGeometry* p = RowGeometryOf(t->primaryBuffer->rows[row - 1], t->geometrySlot);
    if (g == nullptr || p == nullptr) return;
    auto* brk = static_cast<const GroupBreakRecord*>(g->groupBreaks);
    // A row that begins a group shows everything, except in a crosstab, where the comparison goes
    // on.
    if (brk != nullptr && brk->firstBegins != nullptr && in_->presentationStyle != lxStyleCrosstab) return;
    if (in_->groups != nullptr && g->segmentPageNumber != p->segmentPageNumber) return;
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The first difference ends the run: in a list A, B, C where only B changed, A is marked
        // and C is shown again. Two nulls in succession count as equal.
        if (ValueAt(in_, objects_[i], row) != ValueAt(in_, objects_[i], row - 1)) break;
        marked_[i] = true;
    }
}

bool SuppressedValues::Suppressed(const GobDefinition* object) const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] == object) return marked_[i];
    return false;
}
