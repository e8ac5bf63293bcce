/*
 * Runs item reads and sets on the instance the nested context guard picks, with query mode
 * switched off meanwhile. Each public function packs its table or computed-field call into a
 * lambda and gives it to ItemEntry, which guards, toggles query mode, runs the lambda, toggles
 * back and narrows the result to 16 bits. Sets of a value, a null or a text also pass a follow-up
 * from AfterSet. Rows arrive 1-based; the computed-field, display-text and item-changed calls take
 * them 0-based, hence row - 1.
 */
#include "data/nested_items.h"

#include <utility>

#include "core/instance.h"
#include "data/computed_fields.h"
#include "data/entry.h"
#include "data/group_compute.h"
#include "data/item_changed.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/query_mode.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"

namespace {

// The message that shows a rich-text report's window a changed item
// (wparam the column, lparam the 1-based row).
constexpr UINT kRichTextItemChanged = 3102;

// The frame every entry shares: the guard, query mode off for the call;
// after is told whether query mode was switched off once it is on again.
template <class F, class After>
int ItemEntry(LXInstance* instance, bool setter, F&& work, After&& after) {
    // The guard lives until the function returns, so both the work and the follow-up run under it.
    // They must use the guard's instance, which can differ from the one passed in.
    NestedContextGuard guard(instance, setter);
    LXInstance* in = guard.Instance();
    if (in == nullptr) return lxBadInstance;
    bool query = in->Flag2(lxFlag2QueryMode);
    if (query) ToggleQueryMode(in, 0);
    int result = work(in);
    // Undoes the first toggle and has to come before the follow-up, which refreshes the report in
    // the mode it had on entry.
    if (query) ToggleQueryMode(in, 0);
    after(in, result, query);
    return int16_t(result);
}

template <class F>
int ItemEntry(LXInstance* instance, bool setter, F&& work) {
    return ItemEntry(instance, setter, std::forward<F>(work), [](LXInstance*, int, bool) {});
}

// After a set: the report's values recomputed, the item shown again.
auto AfterSet(int32_t row, int column, bool regroup) {
    // Captured by value: the lambda outlives this function's parameters, which references would
    // leave dangling.
    return [=](LXInstance* in, int result, bool query) {
        // Negative results are errors, after which nothing is recomputed or repainted.
        if (result < 0) return;
        if (regroup) RegroupAndRefresh(in);
        if (!query) OnItemChanged(in, row - 1, column);
        if (regroup && in->presentationStyle == lxStyleRichText && in->window != nullptr)
            SendMessageW(in->window, kRichTextItemChanged, WPARAM(column), LPARAM(row));
    };
}

bool Computed(int column) {
    return column > kComputedColumnBase;
}

// A text has no fixed size, so it is computed for the row and measured; a negative code from that
// goes back in place of a length.
int ComputedSize(LXInstance* in, int number, int32_t row) {
    int type = GetComputedFieldType(in, number);
    switch (type) {
    case 1: {
        std::u16string text;
        int rc = GetComputedText(in, number, row - 1, false, &text);
        return rc < 0 ? rc : int(text.size());
    }
    case 2: return 8;
    case 3: case 4: case 5: return 12;
    case 10: return 16;
    default: return type;
    }
}

}  // namespace

// For a computed field buffer and original play no part, here and in the other readers.
int NestedGetItemValue(LXInstance* instance, int32_t row, int column, int buffer, int original) {
    return ItemEntry(instance, false, [&](LXInstance* in) {
        return Computed(column) ? ComputedSize(in, column, row)
                                : GetItemLength(in, buffer, row, column, original);
    });
}

int NestedGetItemString(LXInstance* instance, int32_t row, int column, int buffer, int original,
                        std::u16string* text) {
    text->clear();
    return ItemEntry(instance, false, [&](LXInstance* in) {
        if (Computed(column)) return GetComputedText(in, column, row - 1, true, text);
        char16_t* value = nullptr;
        int32_t length = 0;
        int rc = GetItemString(in, buffer, row, column, &value, original, 0, &length, in->pool, nullptr);
        if (value != nullptr) {
            *text = value;
            // The block came from this pool through GetItemString, so it is copied first and then
            // given back there.
            shPoolFree(in->pool, value);
        }
        return rc;
    });
}

int NestedGetItemFormatted(LXInstance* instance, int32_t row, int column, int buffer, std::u16string* text) {
    text->clear();
    return ItemEntry(instance, false, [&](LXInstance* in) {
        if (Computed(column)) return GetComputedText(in, column, row - 1, true, text);
        char16_t* value = nullptr;
        int32_t length = 0;
        // Serves only to find an error or a null: its text is freed unused, and the shown text
        // comes from GetItemDisplayText.
        int rc = GetItemString(in, buffer, row, column, &value, 0, 0, &length, in->pool, nullptr);
        if (value == nullptr) return rc < 0 ? rc : int(lxNullValue);
        shPoolFree(in->pool, value);
        if (rc >= 0) *text = GetItemDisplayText(in, buffer, row - 1, column);
        return rc;
    });
}

int NestedGetItemStatus(LXInstance* instance, int32_t row, int column, int buffer) {
    return ItemEntry(instance, false, [&](LXInstance* in) {
        return column == 0 ? GetRowStatus(in, buffer, row) : GetItemStatus(in, buffer, row, column);
    });
}

int NestedGetColumnType(LXInstance* instance, int column) {
    return ItemEntry(instance, false, [&](LXInstance* in) {
        return Computed(column) ? GetComputedFieldType(in, column) : GetColumnType(in, column);
    });
}

int NestedIsItemNull(LXInstance* instance, int32_t row, int column, int buffer, int original, int* isNull) {
    *isNull = 0;
    return ItemEntry(instance, true, [&](LXInstance* in) {
        if (!Computed(column)) return IsItemNull(in, buffer, row, column, original, isNull);
        std::u16string text;
        int rc = GetComputedText(in, column, row - 1, false, &text);
        // Here null is the answer and not a failure, so the null code becomes isNull 1 with result
        // 0, while other negative codes pass through.
        if (rc == lxNullValue) {
            *isNull = 1;
            return 0;
        }
        return rc < 0 ? rc : 0;
    });
}

int NestedGetItemTyped(LXInstance* instance, int32_t row, int column, void* out, int type, int buffer,
                       int original) {
    return ItemEntry(instance, false, [&](LXInstance* in) {
        if (!Computed(column)) return GetItemTyped(in, buffer, type, row, column, out, original);
        int number = column;  // the computed fields are numbered from 1001
        // The caller's type alone picks the cast, so out must point to a double for 2, an
        // shDateTime for 3 to 5 or an shDecimal for 10. Another type answers 0 and leaves out
        // untouched.
        switch (type) {
        case 2: return GetComputedNumber(in, number, static_cast<double*>(out), row - 1);
        case 3: case 4: case 5: return GetComputedDateTime(in, number, static_cast<shDateTime*>(out), row - 1);
        case 10: return GetComputedDecimal(in, number, static_cast<shDecimal*>(out), row - 1);
        default: return 0;
        }
    });
}

int NestedSetItem(LXInstance* instance, int32_t row, int column, int type, int buffer, const void* value) {
    return ItemEntry(
        instance, true, [&](LXInstance* in) { return SetItemByType(in, buffer, type, row, column, value); },
        AfterSet(row, column, true));
}

// Passing false for regroup leaves out the regrouping and the rich-text message; only the
// item-changed call can follow.
int NestedSetItemNull(LXInstance* instance, int32_t row, int column, int type, int buffer) {
    return ItemEntry(
        instance, true, [&](LXInstance* in) { return SetItemNull(in, buffer, type, row, column); },
        AfterSet(row, column, false));
}

// Has no follow-up: nothing is recomputed or repainted from here after a status change.
int NestedSetItemStatus(LXInstance* instance, int32_t row, int column, int buffer, int status) {
    return ItemEntry(instance, true, [&](LXInstance* in) {
        return column == 0 ? SetRowStatus(in, buffer, row, status) : SetItemStatus(in, buffer, row, column, status);
    });
}

int NestedSetItemFromText(LXInstance* instance, int32_t row, int column, const char16_t* text, int buffer) {
    return ItemEntry(
        instance, true, [&](LXInstance* in) { return SetItemFromText(in, buffer, row, column, text); },
        AfterSet(row, column, true));
}
