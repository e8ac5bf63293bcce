#include "paint/column_value.h"

#include <array>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

constexpr uint32_t kMaskUseFormat = 0x04000000u;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsLetterOrDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}

}  // namespace

std::u16string ApplyStringMask(std::u16string_view mask, std::u16string_view value) {
    std::u16string out, literals;
    size_t next = 0;
    for (char16_t m : mask) {
        bool placeholder = m == u'#' || m == u'!' || m == u'^' || m == u'a' || m == u'x';
        if (!placeholder) {
            literals += m;  // shown once a placeholder after it is filled
            continue;
        }
        // Characters the placeholder does not take are passed over.
        char16_t c = 0;
        bool found = false;
        while (!found && next < value.size()) {
            c = value[next++];
            found = m == u'x' || (m == u'#' ? IsDigit(c) : IsLetterOrDigit(c));
        }
        if (!found) break;
        if (m == u'!') c = text16::ToUpper(c);
        if (m == u'^') c = text16::ToLower(c);
        out += literals;
        literals.clear();
        out += c;
    }
    return out;
}

namespace {

// Whether a kept text is the given one (one pass over both).
bool SameText(const std::u16string& kept, const char16_t* text) {
    const size_t n = kept.size();
    for (size_t i = 0; i < n; ++i)
        if (text[i] != kept[i]) return false;
    return text[n] == 0;
}

// The item through the column object's display format (compiled for the
// row), with the colour of the section used.
void ShownValue(LXInstance* in, const ColumnDefinition* column, int32_t row, uint32_t* colour, std::u16string* out) {
    TableData* t = in->tableData;
    LXDataBuffer* b = t->primaryBuffer;
    const int type = t->columns[column->column].type;
    // Every shown item of every row compiles its format. A format of
    // constant text is kept with its compiled form for the next rows (the
    // same columns in the same order: the one after the last found is tried
    // first); it is compiled again when its text or the item's type changed.
    struct KeptFormat {
        int type = -1;
        std::u16string text, compiled;
        bool has = false;
    };
    thread_local std::array<KeptFormat, 8> kept;
    thread_local size_t last = 0, next = 0;
    const AttrExpr* holder = column->format;
    const std::u16string* compiled = nullptr;
    bool hasFormat = false;
    if (holder != nullptr && holder->tree == nullptr && holder->textConstant != nullptr) {
        for (size_t n = 1; n <= kept.size() && compiled == nullptr; ++n) {
            const size_t at = (last + n) % kept.size();
            if (kept[at].type != type || !SameText(kept[at].text, holder->textConstant)) continue;
            last = at;
            compiled = &kept[at].compiled;
            hasFormat = kept[at].has;
        }
        if (compiled == nullptr) {
            last = next;
            next = (next + 1) % kept.size();
            KeptFormat& k = kept[last];
            k.has = CompileFormatHolder(in, holder, type, row, &k.compiled);
            k.type = type;
            k.text = holder->textConstant;
            compiled = &k.compiled;
            hasFormat = k.has;
        }
    } else {
        // Filled only once the format's expression was evaluated, and read
        // before any other is.
        thread_local std::u16string format;
        hasFormat = CompileFormatHolder(in, holder, type, row, &format);
        compiled = &format;
    }
    void* value = b->GetItem(row, column->column);
    FormatShownValueInto(in, value, type, hasFormat ? compiled->c_str() : nullptr, colour, out);
    b->ReleaseItemCopy(row, column->column, value);
}

}  // namespace

std::u16string FormatColumnValue(LXInstance* in, const ColumnDefinition* column, int32_t row, uint32_t* colour) {
    std::u16string text;
    FormatColumnValueInto(in, column, row, colour, &text);
    return text;
}

void FormatColumnValueInto(LXInstance* in, const ColumnDefinition* column, int32_t row, uint32_t* colour,
                           std::u16string* out) {
    uint32_t unused = 0;
    if (colour == nullptr) colour = &unused;
    *colour = 0;
    out->clear();
    TableData* t = in != nullptr ? in->tableData : nullptr;
    if (t == nullptr || column == nullptr || column->column < 1 || column->column >= t->slotCount ||
        t->primaryBuffer == nullptr || row < 0 || row >= t->primaryBuffer->rowCount)
        return;
    if ((column->editStyle & colStyleMask) != colStyleEditMask) return ShownValue(in, column, row, colour, out);
    const auto* settings = static_cast<const EditMaskSettings*>(column->styleSettings);
    const bool useFormat = (column->editStyle & kMaskUseFormat) != 0;
    if (useFormat || settings == nullptr || settings->mask == nullptr) return ShownValue(in, column, row, colour, out);
    const char16_t* mask = EvalAttrString(in, settings->mask);
    if (mask == nullptr || mask[0] == 0) return ShownValue(in, column, row, colour, out);
    const int type = t->columns[column->column].type;
    LXDataBuffer* b = t->primaryBuffer;
    void* value = b->GetItem(row, column->column);
    if (value != nullptr) {
        if (type == 1 || type == 6) {
            *out = ApplyStringMask(mask, ItemValueAsText(in, value, type));
        } else if (char16_t* format = CompileDisplayFormatFor(in, mask, type)) {
            *out = FormatItemValue(in, value, type, format, false);
            shPoolFree(in->pool, format);
        } else {
            *out = FormatItemValue(in, value, type, nullptr, false);
        }
    }
    b->ReleaseItemCopy(row, column->column, value);
}
