#include "paint/suppress.h"

#include <algorithm>
#include <string>

#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "paint/eval_row_scope.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// The column number a word names: a number, or a column's name; 0 for none.
int ColumnOfWord(const TableData* t, std::u16string_view word) {
    if (t == nullptr || word.empty()) return 0;
    if (std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        int n = 0;
        for (char16_t c : word) n = n * 10 + (c - u'0');
        return n >= 1 && n < t->slotCount ? n : 0;
    }
    for (int c = 1; c < t->slotCount; ++c)
        if (t->columns[c].name != nullptr && text16::EqualNoCase(t->columns[c].name, word)) return c;
    return 0;
}

// The text that decides whether the object repeats: a column's item in
// plain form, a computed field's formatted value ("\x1" for a null, so
// that a null and an empty text differ).
std::u16string ValueAt(LXInstance* in, GobDefinition* o, int32_t row) {
    EvalRowScope scope(in, row);
    if (o->kind == gobColumn) {
        auto* c = static_cast<ColumnDefinition*>(o);
        TableData* t = in->tableData;
        LXDataBuffer* b = t->primaryBuffer;
        int32_t shown = row + c->rowInDetail;
        if (b == nullptr || shown >= b->rowCount) return u"\x1";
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
    std::u16string_view text = in_->sparseColumnText;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\t', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view word = text.substr(start, end - start);
        while (!word.empty() && word.front() == u' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == u' ') word.remove_suffix(1);
        int column = ColumnOfWord(in_->tableData, word);
        for (GobDefinition* o = in_->detailBand->firstGob; o != nullptr && !word.empty(); o = o->next) {
            bool named = o->name != nullptr && text16::EqualNoCase(o->name, word);
            bool shows = o->kind == gobColumn && column > 0 && static_cast<ColumnDefinition*>(o)->column == column;
            if ((named || shows) && (o->kind == gobColumn || o->kind == gobCompute) &&
                std::find(objects_.begin(), objects_.end(), o) == objects_.end())
                objects_.push_back(o);
        }
        start = end + 1;
    }
    marked_.assign(objects_.size(), false);
}

void SuppressedValues::Mark(int32_t row, bool firstPainted) {
    std::fill(marked_.begin(), marked_.end(), false);
    TableData* t = in_->tableData;
    if (objects_.empty() || t == nullptr || t->primaryBuffer == nullptr || row <= 0 || firstPainted ||
        row >= t->primaryBuffer->rowCount)
        return;
    const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
    const RowGeometry* p = RowGeometryOf(t->primaryBuffer->rows[row - 1], t->geometrySlot);
    if (g == nullptr || p == nullptr) return;
    auto* brk = static_cast<const GroupBreakRecord*>(g->groupBreaks);
    if (brk != nullptr && brk->firstBegins != nullptr && in_->presentationStyle != lxStyleCrosstab) return;
    if (in_->groups != nullptr && g->segmentPageNumber != p->segmentPageNumber) return;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (ValueAt(in_, objects_[i], row) != ValueAt(in_, objects_[i], row - 1)) break;
        marked_[i] = true;
    }
}

bool SuppressedValues::Suppressed(const GobDefinition* object) const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] == object) return marked_[i];
    return false;
}
