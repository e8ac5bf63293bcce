#include "data/item_text.h"

#include <cstdio>
#include <cstring>

#include "data/buffer.h"
#include "data/table_data.h"
#include "host/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

std::u16string Ascii(const char* s) {
    return std::u16string(s, s + std::strlen(s));
}

std::u16string FixedDateTime(const shDateTime& d) {
    char b[64];
    std::snprintf(b, sizeof b, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d:%6.6ld", d.year + 1900,
                  d.month == 0xFF ? 0 : d.month + 1, d.day, d.hour, d.minute, d.second, long(d.fraction));
    return Ascii(b);
}

std::u16string FixedDate(const shDateTime& d) {
    char b[32];
    std::snprintf(b, sizeof b, "%4.4d-%2.2d-%2.2d", d.year + 1900, d.month == 0xFF ? 0 : d.month + 1, d.day);
    return Ascii(b);
}

std::u16string FixedTime(const shDateTime& d) {
    char b[32];
    std::snprintf(b, sizeof b, "%2.2d:%2.2d:%2.2d:%6.6ld", d.hour, d.minute, d.second, long(d.fraction));
    return Ascii(b);
}

// The locale time separator and the six-digit fraction without trailing
// zeros.
void AppendFraction(std::u16string* text, int32_t fraction) {
    if (fraction == 0) return;
    char b[16];
    std::snprintf(b, sizeof b, "%6.6ld", long(fraction));
    std::string digits(b);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    *text += shProfileString(u"intl", u"sTime", u":");
    *text += Ascii(digits.c_str());
}

std::u16string Number(const char16_t* format, double v) {
    char16_t buf[256];
    shFormatNumber(buf, 256, format, v, 0);
    return buf;
}

std::u16string DateTimeText(const char16_t* format, const shDateTime& d) {
    char16_t buf[256];
    shFormatDateTime(buf, 256, format, &d, 0);
    return buf;
}

}  // namespace

std::u16string FormatItemValue(LXInstance* instance, const void* value, int type, const char16_t* format,
                               bool editMask) {
    if (value == nullptr) return std::u16string();
    if (instance->Flag2(lxFlag2QueryMode)) return static_cast<const char16_t*>(value);
    switch (type) {
    case 1:
    case 6: {
        const auto* text = static_cast<const char16_t*>(value);
        if (format == nullptr) return text;
        size_t need = shFormatLength(format) + std::char_traits<char16_t>::length(text) + 10;
        std::u16string buf(need < 256 ? 256 : need, u'\0');
        shFormatString(buf.data(), buf.size(), format, text, 0);
        buf.resize(std::char_traits<char16_t>::length(buf.c_str()));
        return buf;
    }
    case 2:
        return Number(format != nullptr ? format : instance->numberFormat, *static_cast<const double*>(value));
    case 3: {
        shDateTime d;
        std::memcpy(&d, value, sizeof d);
        if (editMask) return FixedDateTime(d);
        if (format != nullptr) return DateTimeText(format, d);
        bool midnight = d.hour == 0 && d.minute == 0 && d.second == 0 && d.fraction == 0;
        std::u16string text = DateTimeText(midnight ? instance->dateFormat : instance->dateTimeFormat, d);
        AppendFraction(&text, d.hour == shTimeNullHour ? 0 : d.fraction);
        return text;
    }
    case 4: {
        shDateTime d;
        std::memcpy(&d, value, sizeof d);
        if (editMask) return FixedDate(d);
        return DateTimeText(format != nullptr ? format : instance->dateFormat, d);
    }
    case 5: {
        shDateTime d;
        std::memcpy(&d, value, sizeof d);
        if (editMask) return FixedTime(d);
        std::u16string text = DateTimeText(format != nullptr ? format : instance->timeFormat, d);
        if (format == nullptr) AppendFraction(&text, d.fraction);
        return text;
    }
    case 10: {
        char16_t buf[256];
        shFormatDecimal(buf, 256, format != nullptr ? format : instance->numberFormat,
                        static_cast<const shDecimal*>(value), 0);
        return buf;
    }
    case 11: {
        char16_t buf[256];
        shFormatReal(buf, 256, format != nullptr ? format : instance->numberFormat,
                     *static_cast<const float*>(value), 0);
        return buf;
    }
    case 12:
        return Number(format != nullptr ? format : instance->numberFormat, *static_cast<const int32_t*>(value));
    case 13:
        return Number(format != nullptr ? format : instance->numberFormat, *static_cast<const uint32_t*>(value));
    default:
        return std::u16string();
    }
}

std::u16string ItemValueAsText(LXInstance* instance, const void* value, int type) {
    if (value == nullptr) return std::u16string();
    if (instance->Flag2(lxFlag2QueryMode)) return static_cast<const char16_t*>(value);
    std::u16string text;
    switch (type) {
    case 1:
    case 6: text = static_cast<const char16_t*>(value); break;
    case 2: text = Number(instance->numberFormat, *static_cast<const double*>(value)); break;
    case 12: text = Number(instance->numberFormat, *static_cast<const int32_t*>(value)); break;
    case 13: text = Number(instance->numberFormat, *static_cast<const uint32_t*>(value)); break;
    case 10:
    case 11: text = FormatItemValue(instance, value, type, nullptr, false); break;
    case 3:
    case 4:
    case 5: {
        shDateTime d;
        std::memcpy(&d, value, sizeof d);
        text = type == 3 ? FixedDateTime(d) : type == 4 ? FixedDate(d) : FixedTime(d);
        break;
    }
    default: break;
    }
    if (text.size() > 255) text.resize(255);
    return text;
}

std::u16string GetItemDisplayText(LXInstance* instance, int buffer, int32_t row, int column) {
    TableData* table = instance->tableData;
    LXDataBuffer* b = table != nullptr ? GetBuffer(table, buffer) : nullptr;
    if (b == nullptr || row < 0 || row >= b->rowCount || column < 1 || column >= table->slotCount) {
        return std::u16string();
    }
    void* value = b->GetItem(row, column);
    std::u16string text = FormatItemValue(instance, value, table->columns[column].type, nullptr, false);
    b->ReleaseItemCopy(row, column, value);
    return text;
}

std::u16string GetItemRawText(LXInstance* instance, int32_t row, int column) {
    TableData* table = instance->tableData;
    LXDataBuffer* b = table != nullptr ? table->primaryBuffer : nullptr;
    if (b == nullptr || row < 0 || row >= b->rowCount || column < 1 || column >= table->slotCount) {
        return std::u16string();
    }
    void* value = b->GetItem(row, column);
    std::u16string text = ItemValueAsText(instance, value, table->columns[column].type);
    b->ReleaseItemCopy(row, column, value);
    return text;
}

char16_t* CompileDisplayFormatFor(LXInstance* instance, const char16_t* text, int type) {
    if (!((type >= 1 && type <= 5) || (type >= 10 && type <= 13))) return nullptr;
    if (text != nullptr) {
        size_t capacity = std::char_traits<char16_t>::length(text) + 20;
        for (;;) {
            auto* out = static_cast<char16_t*>(shPoolAlloc(instance->pool, capacity * 2));
            if (out == nullptr) return nullptr;
            int rc = type == 1 ? shFormatCompileString(out, capacity, text)
                     : (type >= 3 && type <= 5) ? shFormatCompileDateTime(out, capacity, text)
                                                : shFormatCompileNumber(out, capacity, text);
            if (rc == shFormatOk) return out;
            shPoolFree(instance->pool, out);
            if (rc != shFormatTooSmall) break;
            capacity += shFormatGrowBy;
        }
    }
    const char16_t* fallback = type == 3   ? instance->dateTimeFormat
                               : type == 4 ? instance->dateFormat
                               : type == 5 ? instance->timeFormat
                               : type == 1 ? nullptr
                                           : instance->numberFormat;
    return fallback != nullptr ? shPoolStrDup(instance->pool, fallback) : nullptr;
}
