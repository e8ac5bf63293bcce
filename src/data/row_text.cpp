// A report's rows as lines of text: each value's display text, escaped as COPY
// text and written as UTF-8.
#include "data/row_text.h"

#include <charconv>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "objects/column.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"

namespace {

// Writes the escaped UTF-8 of units [i, end) into p (room for 4 bytes a
// unit) and answers where the writing ended; a surrogate pair split at end
// is read whole (end may move one past).
char* EscapeUnits(const char16_t* text, size_t length, size_t& i, size_t end, char* p) {
    for (; i < end; ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
            if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
                *p++ = '\\';
                *p++ = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
            } else {
                *p++ = char(c);
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[++i]) - 0xDC00);
        } else if (shDbIsByteMark(char16_t(c))) {
            // A byte the value holds that is no text: "\000" for NUL, "\xhh"
            // for any other, as COPY reads them.
            static const char kHex[] = "0123456789abcdef";
            const unsigned byte = c - shDbByteMark;
            *p++ = '\\';
            if (byte == 0) {
                *p++ = '0';
                *p++ = '0';
                *p++ = '0';
            } else {
                *p++ = 'x';
                *p++ = kHex[byte >> 4];
                *p++ = kHex[byte & 15];
            }
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return p;
}

// Copies the leading printable ASCII units of text other than "\\" (most
// texts are nothing else) as their own bytes to out; answers how many.
size_t CopyPlainAscii(const char16_t* text, size_t length, char* out) {
    size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time: each above 0x1F and below 0x7F as a signed
    // 16-bit number (units from 0x8000 are negative) and not "\\".
    const __m128i low = _mm_set1_epi16(0x1F), high = _mm_set1_epi16(0x7F), slash = _mm_set1_epi16('\\');
    for (; i + 8 <= length; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i plain =
            _mm_andnot_si128(_mm_cmpeq_epi16(v, slash), _mm_and_si128(_mm_cmpgt_epi16(v, low), _mm_cmplt_epi16(v, high)));
        if (_mm_movemask_epi8(plain) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < length && text[i] >= 0x20 && text[i] < 0x7F && text[i] != '\\'; ++i) out[i] = char(text[i]);
    return i;
}

}  // namespace

void AppendEscapedUtf8(std::string* out, const char16_t* text, size_t length) {
    // The leading plain ASCII, written into room for one byte a unit.
    const size_t start = out->size();
    out->resize(start + length);
    size_t i = CopyPlainAscii(text, length, out->data() + start);
    out->resize(start + i);
    // The rest a piece at a time through a buffer of 4 bytes a unit (a byte
    // mark's escape; a surrogate pair: 4 bytes for 2 units).
    constexpr size_t kPiece = 256;
    char buffer[4 * kPiece + 4];
    while (i < length) {
        size_t end = length - i > kPiece ? i + kPiece : length;
        char* p = EscapeUnits(text, length, i, end, buffer);
        out->append(buffer, size_t(p - buffer));
    }
}

namespace {

// True when the column's format shows 32-bit whole numbers as their plain
// digits (the general format does), tried on values at the edges of each
// kind of format section and condition; then the writer skips the formatter.
bool ShowsPlainDigits(LXInstance* instance, const RowTextWriter::ColumnFormat& column) {
    if (instance->Flag2(lxFlag2QueryMode)) return false;
    for (int32_t v : {0, 7, -42, 1234567, -7654321, 2147483647, int32_t(-2147483647 - 1)}) {
        std::u16string shown = FormatItemValue(instance, &v, 12, column.hasFormat ? column.format.c_str() : nullptr,
                                               false);
        if (shown != text16::FromUtf8(std::to_string(v))) return false;
    }
    return true;
}

}  // namespace

RowTextWriter::RowTextWriter(LXInstance* instance) : instance_(instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) return;
    needsAllRows_ = table->sort != nullptr || table->filterExpression != nullptr || table->computedCount > 0;
    // A group's sort reorders whole groups once every row is in.
    for (const GroupDefinition* g = instance->groups; g != nullptr && !needsAllRows_; g = g->next)
        needsAllRows_ = g->sort != nullptr;
    for (int c = 1; c < table->slotCount; ++c) {
        if ((table->columns[c].flags & colFlagDeleted) != 0) continue;  // a destroyed column shows nothing
        ColumnFormat column{c, table->columns[c].type, false, {}, nullptr, false, false, {}};
        const GobDefinition* object = table->columns[c].object;
        const AttrExpr* format = object != nullptr && object->kind == gobColumn
                                     ? static_cast<const ColumnDefinition*>(object)->format
                                     : nullptr;
        if (format != nullptr && format->tree != nullptr) {
            column.perRow = format;
            needsAllRows_ = true;
        } else if (format != nullptr) {
            column.hasFormat = CompileFormatHolder(instance, format, column.type, -1, &column.format);
        }
        if (table->columns[c].compute != nullptr || table->columns[c].computeText != nullptr) needsAllRows_ = true;
        column.plainWhole = column.type == 12 && column.perRow == nullptr && ShowsPlainDigits(instance, column);
        if (column.perRow == nullptr) {
            column.hasPlain = PreparePlainItemText(instance, column.type, column.hasFormat ? column.format.c_str() : nullptr,
                                                   &column.plain);
        }
        columns_.push_back(std::move(column));
    }
}

void RowTextWriter::AppendRow(int32_t row, std::string* out) {
    TableData* table = instance_->tableData;
    LXDataBuffer* buffer = table != nullptr ? table->primaryBuffer : nullptr;
    const bool queryMode = instance_->Flag2(lxFlag2QueryMode);
    // Items in memory are read where they are (nothing to release).
    const TableData* owner = ItemOwnerTable(instance_);
    const bool inPlace = owner != nullptr && owner->itemStoreMode == 0;
    bool first = true;
    std::u16string perRowFormat;
    char16_t shown[kItemTextRoom];
    char16_t wide[kItemTextRoom];  // a narrow text widened
    char plain[shPlainRoom];
    for (const ColumnFormat& c : columns_) {
        if (!first) out->push_back('\t');
        first = false;
        if (buffer == nullptr || row < 0 || row >= buffer->rowCount) continue;
        const ItemSlot slot = buffer->rows[row][c.slot];
        const bool narrow = SlotIsNarrow(slot);
        const bool direct = inPlace && !SlotIsDisk(slot) && (!narrow || NarrowTextLength(slot) < std::size(wide));
        void* value = !direct       ? buffer->GetItem(row, c.slot)
                      : narrow      ? (WidenNarrowText(slot, wide), static_cast<void*>(wide))
                                    : reinterpret_cast<void*>(slot);
        if (value != nullptr) {
            const char16_t* format = c.hasFormat ? c.format.c_str() : nullptr;
            if (c.perRow != nullptr && CompileFormatHolder(instance_, c.perRow, c.type, row, &perRowFormat)) {
                format = perRowFormat.c_str();
            }
            size_t n = kItemTextTooLong;
            size_t plainBytes = 0;
            if (c.plainWhole) {
                char digits[16];
                int32_t v;
                std::memcpy(&v, value, sizeof v);
                auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
                out->append(digits, size_t(end - digits));
            } else if ((c.type == 1 || c.type == 6) && format == nullptr && !queryMode) {
                // Text without a format shows as it is.
                const auto* text = static_cast<const char16_t*>(value);
                AppendEscapedUtf8(out, text, std::char_traits<char16_t>::length(text));
            } else if (c.hasPlain && !queryMode && (plainBytes = WritePlainItemText(c.plain, value, plain)) != 0) {
                // Numbers and date-times of common forms are written as they show.
                out->append(plain, plainBytes);
            } else if ((n = FormatItemValueInto(instance_, value, c.type, format, shown, std::size(shown))) !=
                       kItemTextTooLong) {
                // Numbers and dates are formatted into a buffer of the writer's own.
                AppendEscapedUtf8(out, shown, n);
            } else {
                std::u16string text = FormatItemValue(instance_, value, c.type, format, false);
                AppendEscapedUtf8(out, text.data(), text.size());
            }
        }
        if (!direct) buffer->ReleaseItemCopy(row, c.slot, value);
    }
    out->push_back('\n');
}
