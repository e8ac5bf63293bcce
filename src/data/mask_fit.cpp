/*
 * Decides whether text typed into a numeric column suits the number mask of its edit style. The
 * mask is looked up and evaluated for one row, compiled for the column's type, and the text is
 * then tried against it. Where no such mask applies the lookup gives an empty string, which the
 * fit test takes as no restriction. A separate character test tells whether text looks like a
 * number at all.
 */
#include "data/mask_fit.h"

#include <string_view>

#include "core/instance.h"
#include "data/eval_row_scope.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "platform/shr/edit_mask.h"
#include "platform/shr/numtext.h"

namespace {

constexpr uint32_t kMaskCodeTable = 0x08000000u;  // the mask shows a code table's values

// The result 0 doubles as "not a numeric column", which makes the mask lookup give up.
int MaskKindOf(int type) {
    switch (type) {
    case itemNumber:
    case itemReal:
    case itemLong:
    case itemULong: return shMaskNumber;
    case itemDecimal: return shMaskDecimal;
    default: return 0;
    }
}

}  // namespace

std::u16string NumberEditMaskOf(LXInstance* instance, const ColumnDefinition* object, int32_t row) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // The range test must precede the type lookup, since it guards the index; slotCount itself is
    // already out of range.
    if (object == nullptr || table == nullptr || (object->editStyle & colStyleMask) != colStyleEditMask ||
        (object->editStyle & kMaskCodeTable) != 0 || object->column < 1 || object->column >= table->slotCount ||
        MaskKindOf(table->columns[object->column].type) == 0)
        return std::u16string();
    const auto* settings = static_cast<const EditMaskSettings*>(object->styleSettings);
    if (settings == nullptr || settings->mask == nullptr) return std::u16string();
    EvalRowScope scope(instance, row);
    const char16_t* mask = EvalAttrString(instance, settings->mask);
    return mask != nullptr ? std::u16string(mask) : std::u16string();
}

bool TypedTextFitsMask(LXInstance* instance, const ColumnDefinition* object, int32_t row, const char16_t* text,
                       bool standardForm) {
    if (text == nullptr || text[0] == 0) return true;
    const std::u16string mask = NumberEditMaskOf(instance, object, row);
    if (mask.empty()) return true;
    std::u16string typed(text);
    if (standardForm) {
        const char16_t point = shGetDecimalSeparator(), group = shGetGroupSeparator();
        // Both separators are swapped in a single pass: with "," as point and "." as group,
        // "1,234.5" becomes "1.234,5", whereas two successive replacements would merge them.
        for (char16_t& c : typed) c = c == u'.' ? point : c == u',' ? group : c;
    }
    // Table and column need no check here, because a non-empty mask proves the lookup already made
    // them.
    const shEditMask compiled =
        shEditMaskCompile(MaskKindOf(instance->tableData->columns[object->column].type), mask);
    std::u16string number;
    return shEditMaskNumberText(compiled, typed, &number);
}

bool WrittenAsNumber(const char16_t* text) {
    if (text == nullptr) return false;
    std::u16string_view t(text);
    while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
    if (!t.empty() && (t.front() == u'-' || t.front() == u'+')) t.remove_prefix(1);
    const char16_t point = shGetDecimalSeparator(), group = shGetGroupSeparator();
    bool digit = false;
    // Only the kind of character counts, not its position: "- 1 234" passes, "5-" fails, and "-"
    // alone fails for lack of a digit.
    for (char16_t c : t) {
        if (c >= u'0' && c <= u'9') digit = true;
        else if (c != point && c != group && c != u'.' && c != u',' && c != u' ') return false;
    }
    return digit;
}
