#include "data/row_text.h"

#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "host/instance.h"
#include "objects/column.h"

void AppendEscapedUtf8(std::string* out, const char16_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
            switch (c) {
            case '\\': out->append("\\\\", 2); break;
            case '\t': out->append("\\t", 2); break;
            case '\n': out->append("\\n", 2); break;
            case '\r': out->append("\\r", 2); break;
            default: out->push_back(char(c)); break;
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char b[4];
        size_t n;
        if (c < 0x800) {
            b[0] = char(0xC0 | (c >> 6));
            b[1] = char(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            b[0] = char(0xE0 | (c >> 12));
            b[1] = char(0x80 | ((c >> 6) & 0x3F));
            b[2] = char(0x80 | (c & 0x3F));
            n = 3;
        } else {
            b[0] = char(0xF0 | (c >> 18));
            b[1] = char(0x80 | ((c >> 12) & 0x3F));
            b[2] = char(0x80 | ((c >> 6) & 0x3F));
            b[3] = char(0x80 | (c & 0x3F));
            n = 4;
        }
        out->append(b, n);
    }
}

RowTextWriter::RowTextWriter(LXInstance* instance) : instance_(instance) {
    TableData* table = instance->tableData;
    if (table == nullptr) return;
    needsAllRows_ = table->sort != nullptr || table->filterExpression != nullptr || table->computedCount > 0;
    for (int c = 1; c < table->slotCount; ++c) {
        Column column{c, table->columns[c].type, false, {}, nullptr};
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
        columns_.push_back(std::move(column));
    }
}

void RowTextWriter::AppendRow(int32_t row, std::string* out) {
    TableData* table = instance_->tableData;
    LXDataBuffer* buffer = table != nullptr ? table->primaryBuffer : nullptr;
    bool first = true;
    std::u16string perRowFormat;
    for (const Column& c : columns_) {
        if (!first) out->push_back('\t');
        first = false;
        if (buffer == nullptr || row < 0 || row >= buffer->rowCount) continue;
        void* value = buffer->GetItem(row, c.slot);
        if (value != nullptr) {
            const char16_t* format = c.hasFormat ? c.format.c_str() : nullptr;
            if (c.perRow != nullptr && CompileFormatHolder(instance_, c.perRow, c.type, row, &perRowFormat)) {
                format = perRowFormat.c_str();
            }
            if ((c.type == 1 || c.type == 6) && format == nullptr && !instance_->Flag2(lxFlag2QueryMode)) {
                // Text without a format shows as it is.
                const auto* text = static_cast<const char16_t*>(value);
                AppendEscapedUtf8(out, text, std::char_traits<char16_t>::length(text));
            } else {
                std::u16string text = FormatItemValue(instance_, value, c.type, format, false);
                AppendEscapedUtf8(out, text.data(), text.size());
            }
        }
        buffer->ReleaseItemCopy(row, c.slot, value);
    }
    out->push_back('\n');
}
