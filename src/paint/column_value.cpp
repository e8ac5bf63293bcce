#include "paint/column_value.h"

#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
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

// The item through the column object's display format (compiled for the
// row), with the colour of the section used.
void ShownValue(LXInstance* in, const ColumnDefinition* column, int32_t row, uint32_t* colour, std::u16string* out) {
    TableData* t = in->tableData;
    LXDataBuffer* b = t->primaryBuffer;
    const int type = t->columns[column->column].type;
    // Every shown item of every row compiles its format: the compiled form
    // is copied into room kept for it (filled only once any expression of
    // the format was evaluated, and read before any other is).
    thread_local std::u16string format;
    const bool hasFormat = CompileFormatHolder(in, column->format, type, row, &format);
    void* value = b->GetItem(row, column->column);
    FormatShownValueInto(in, value, type, hasFormat ? format.c_str() : nullptr, colour, out);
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
