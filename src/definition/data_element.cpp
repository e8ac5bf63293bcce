// The inline data element of report source, data(value, value, ...), and
// its writer: the rows a report carries in its own source.
#include "definition/data_element.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/lexer.h"
#include "platform/shr/text16.h"

namespace {

// The parser and the writer both choose columns with this test. They must agree: if one took a
// column the other skips, each value after it would land in the wrong column.
bool IsDataColumn(const ColumnDesc& column) {
    return column.compute == nullptr && column.computeText == nullptr && column.type != itemBlob &&
           (column.flags & colFlagDeleted) == 0;
}

bool IsNumberType(int type) {
    return type == itemNumber || type == itemDecimal || type == itemReal || type == itemLong || type == itemULong;
}

bool IsNumberToken(int type) { return type == shTokInteger || type == shTokReal || type == shTokDecimal; }

// Widens byte by byte, so the text must be plain ASCII, as the digits and signs made by snprintf
// and to_chars are.
std::u16string Ascii(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text) out.push_back(char16_t(*text));
    return out;
}

// The year counts from 1900 and the month from 0: year 124, month 0, day 5 gives 2024-01-05.
std::u16string DatePart(const shDateTime& d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4.4d-%2.2d-%2.2d", d.year + 1900, d.month + 1, d.day);
    return Ascii(buffer);
}

// The fraction follows a colon and fills six digits: 9:05:07 with fraction 250000 gives
// 09:05:07:250000. The fixed width lets DateLiteralText and ItemValueText find that last separator
// seven characters from the end.
std::u16string TimePart(const shDateTime& d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2d:%2.2d:%2.2d:%6.6ld", d.hour, d.minute, d.second, long(d.fraction));
    return Ascii(buffer);
}

// The text a date, time or datetime literal stores in a column of the type,
// in the form the item reader takes back; false when the literal does not
// fit the column or is no valid date or time.
bool DateLiteralText(int tokenType, std::u16string_view literal, int columnType, std::u16string* out) {
    // A datetime token counts as a date, so a time column refuses it, while a date column takes it
    // and drops its time below.
    bool date = tokenType == shTokDate || tokenType == shTokDateTime;
    bool time = tokenType == shTokTime;
    if ((date && columnType != itemDate && columnType != itemDateTime) ||
        (time && columnType != itemTime && columnType != itemDateTime))
        return false;
    int kind = tokenType == shTokDateTime ? 1 : tokenType == shTokDate ? 2 : 3;
    std::u16string text(literal);
    shDateTime d{};
    // A failed parse alone does not refuse the literal: the check gets the same text, and the
    // value is rejected when that fails too.
    if (shParseDateTime(&d, text.c_str(), kind) != 0 && shCheckDateTime(&d, text.c_str(), kind, 1) != 0) return false;
    // A part that holds its null mark is left out below: without a date, a datetime column gets
    // the time alone.
    bool hasDate = d.year != shDateNullYear;
    bool hasTime = d.hour != shTimeNullHour;
    std::u16string value;
    if (columnType == itemTime) {
        value = TimePart(d);
    } else if (columnType == itemDate || !hasTime) {
        value = DatePart(d);
    } else {
        value = hasDate ? DatePart(d) + u" " + TimePart(d) : TimePart(d);
    }
    // The reader takes the fraction after a period.
    size_t colon = value.rfind(u':');
    // In 09:05:07:250000 the last colon stands at 8, and 8 + 7 is the length 15, so it becomes a
    // period. A last colon at another distance is left as it is.
    if (hasTime && colon != std::u16string::npos && colon + 7 == value.size()) value[colon] = u'.';
    *out = value;
    return true;
}

// One value of the element into *value (null for a null item). 1 read, 0 the
// element ends here (the token left for the caller), -1 a rejected value.
int ReadDataValue(SyntaxContext* ctx, int columnType, bool* isNull, std::u16string* value) {
    int type = 0;
    shToken* token = shLexerTakeAny(ctx->lexer, &type);
    if (token == nullptr) return 0;
    // Copied out because the token goes back to the pool before the text is used.
    std::u16string text(shTokenText(token));
    *isNull = false;
    if (type == shTokPunct && text == u"-") {
        shTokenRelease(ctx->pool, token);
        // The minus is a token of its own. This call overwrites type, so the tests below look at
        // the type of the number and not of the minus.
        shToken* number = shLexerTakeAny(ctx->lexer, &type);
        // Nothing after the minus is a rejected value and not the end of the element, since the
        // minus is already consumed.
        if (number == nullptr) return -1;
        text = shTokenText(number);
        shTokenRelease(ctx->pool, number);
        if (!IsNumberToken(type) || !IsNumberType(columnType)) return -1;
        if (type == shTokDecimal) text.pop_back();
        *value = u"-" + text;
        return 1;
    }
    if (type == shTokEnd || type == shTokClose || type == shTokPunct || type == shTokOpen) {
        // The caller still has to see this token, such as the closing parenthesis. When it cannot
        // be put back it is released here, so that it is not lost to the pool.
        if (!shLexerPushBack(ctx->lexer, token)) shTokenRelease(ctx->pool, token);
        return 0;
    }
    shTokenRelease(ctx->pool, token);
    if (type == shTokString) {
        // Timestamps are written quoted: they are read back the same way.
        if (columnType != itemString && columnType != itemTimestamp) return -1;
        *value = text;
        return 1;
    }
    if (IsNumberToken(type)) {
        if (!IsNumberType(columnType)) return -1;
        if (type == shTokDecimal) text.pop_back();
        *value = text;
        return 1;
    }
    if (type == shTokDate || type == shTokTime || type == shTokDateTime)
        return DateLiteralText(type, text, columnType, value) ? 1 : -1;
    if (type == shTokWord && text16::EqualNoCase(text, u"null")) {
        *isNull = true;
        return 1;
    }
    return -1;
}

// An optional "," after a value.
void SkipComma(SyntaxContext* ctx) {
    shToken* comma = shLexerTake(ctx->lexer, shTokPunct);
    if (comma == nullptr) return;
    // Other punctuation goes back, for it may begin the next value: 1 -2 is read as two values.
    if (std::u16string_view(shTokenText(comma)) == u",") {
        shTokenRelease(ctx->pool, comma);
    } else if (!shLexerPushBack(ctx->lexer, comma)) {
        shTokenRelease(ctx->pool, comma);
    }
}

// The rows read so far, handed over as the report's initial rows.
class PendingRow {
public:
    // One slot for each table column, not just for the data columns, so that a slot's place gives
    // its column number. A slot that is not set goes out as null.
    explicit PendingRow(int columns) : texts_(size_t(columns)), set_(size_t(columns), false) {}
    void Set(int column, bool isNull, std::u16string value) {
        set_[size_t(column - 1)] = !isNull;
        texts_[size_t(column - 1)] = std::move(value);
        // Set for a null as well, so a row made of nulls is still added.
        any_ = true;
    }
    bool Flush(LXInstance* instance) {
        // Nothing was set since the last flush. The closing flush of ParseDataElement relies on
        // this to add no extra row after a full one.
        if (!any_) return true;
        std::vector<const char16_t*> pointers(texts_.size(), nullptr);
        for (size_t i = 0; i < texts_.size(); ++i) pointers[i] = set_[i] ? texts_[i].c_str() : nullptr;
        bool ok = AddInitialRow(instance, pointers.data(), int(pointers.size()));
        // The old texts stay, but a slot whose flag is off is passed as null, so they do not show
        // up in the next row. The reset follows a failed add too, so the same row is not offered
        // again.
        std::fill(set_.begin(), set_.end(), false);
        any_ = false;
        return ok;
    }

private:
    std::vector<std::u16string> texts_;
    std::vector<bool> set_;
    bool any_ = false;
};

}  // namespace

// Deals the values out to the data columns in turn and hands over a row when the last of them is
// filled. In a table of three columns where 1 and 3 are data columns, the values 5, 6, 7 make the
// rows (5, null, 6) and (7, null, null).
int ParseDataElement(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    TableData* table = instance->tableData;
    if (table == nullptr || table->columns == nullptr) return 1;
    std::vector<int> columns;
    for (int c = 1; c < table->slotCount; ++c)
        if (IsDataColumn(table->columns[c])) columns.push_back(c);
    // No token is consumed here, so a value that follows is left for the caller to meet.
    if (columns.empty()) return 0;
    PendingRow row(table->slotCount - 1);
    size_t next = 0;
    int status = 0;
    for (;;) {
        int column = columns[next];
        bool isNull = false;
        std::u16string value;
        int read = ReadDataValue(ctx, table->columns[column].type, &isNull, &value);
        if (read <= 0) {
            status = read < 0 ? 1 : 0;
            break;
        }
        row.Set(column, isNull, std::move(value));
        SkipComma(ctx);
        if (++next == columns.size()) {
            next = 0;
            if (!row.Flush(instance)) {
                status = 1;
                break;
            }
        }
    }
    // The values read before a failure stay, a row begun included.
    if (!row.Flush(instance)) status = 1;
    return status;
}

namespace {

// to_chars gives the shortest text that reads back to the same double, with a period whatever the
// locale. It writes no terminating zero, hence the string built from the range.
std::u16string NumberText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Ascii(std::string(buffer, result.ptr).c_str());
}

// Kept apart from NumberText: 0.1f widened to double would be written as 0.10000000149011612
// instead of 0.1.
std::u16string FloatText(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Ascii(std::string(buffer, result.ptr).c_str());
}

// The written item of a value of the column type; false for a value that
// has no written form (an infinite number), which is written as null.
bool ItemText(int type, const void* value, std::u16string* out) {
    switch (type) {
    case itemString:
    case itemTimestamp:
        *out = u"\"" + QuoteSyntaxText(static_cast<const char16_t*>(value)) + u"\",";
        return true;
    case itemNumber: {
        double d = *static_cast<const double*>(value);
        if (!std::isfinite(d)) return false;
        *out = u" " + NumberText(d) + u",";
        return true;
    }
    case itemReal: {
        float f = *static_cast<const float*>(value);
        if (!std::isfinite(f)) return false;
        *out = u" " + FloatText(f) + u",";
        return true;
    }
    case itemLong:
        *out = u" " + Ascii(std::to_string(*static_cast<const int32_t*>(value)).c_str()) + u",";
        return true;
    case itemULong:
        *out = u" " + Ascii(std::to_string(*static_cast<const uint32_t*>(value)).c_str()) + u",";
        return true;
    case itemDecimal: {
        char16_t buffer[80] = {};
        if (shDecimalToText(*static_cast<const shDecimal*>(value), buffer, 80) < 0) return false;
        *out = u" " + std::u16string(buffer) + u",";
        return true;
    }
    case itemDateTime: {
        const auto& d = *static_cast<const shDateTime*>(value);
        *out = DatePart(d) + u" " + TimePart(d) + u",";
        return true;
    }
    case itemDate:
        *out = DatePart(*static_cast<const shDateTime*>(value)) + u",";
        return true;
    case itemTime:
        *out = TimePart(*static_cast<const shDateTime*>(value)) + u",";
        return true;
    default:
        return false;
    }
}

}  // namespace

bool ItemValueText(int type, const void* value, std::u16string* out) {
    if (value == nullptr) return false;
    switch (type) {
    case itemString:
    case itemTimestamp:
        *out = static_cast<const char16_t*>(value);
        return true;
    case itemDateTime:
    case itemDate:
    case itemTime: {
        const auto& d = *static_cast<const shDateTime*>(value);
        std::u16string text = type == itemTime       ? TimePart(d)
                              : type == itemDate      ? DatePart(d)
                                                      : DatePart(d) + u" " + TimePart(d);
        // The reader takes the fraction after a period.
        if (type != itemDate) text[text.size() - 7] = u'.';
        *out = text;
        return true;
    }
    default:
        // For the number 12.5 ItemText gives six characters, blank and comma included, and the cut
        // below keeps the four in the middle.
        if (!ItemText(type, value, out)) return false;
        // The written item without its leading blank and its comma.
        *out = out->substr(1, out->size() - 2);
        return true;
    }
}

std::u16string DataSyntaxText(LXInstance* instance) {
    std::u16string out = u"data(";
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    LXDataBuffer* primary = table != nullptr ? table->primaryBuffer : nullptr;
    // Without a table or a primary buffer the loop does not run and the element comes out empty.
    // Rows count from 0, columns from 1.
    for (int32_t row = 0; primary != nullptr && row < primary->rowCount; ++row) {
        for (int c = 1; c < table->slotCount; ++c) {
            if (!IsDataColumn(table->columns[c])) continue;
            void* value = primary->GetItem(row, c);
            std::u16string item;
            // A null carries no comma, which SkipComma allows. The comma after a last value stays:
            // the reader skips it and then ends at the parenthesis.
            if (value == nullptr || !ItemText(table->columns[c].type, value, &item)) item = u"null ";
            // Released after ItemText is done, because that reads from this copy.
            if (value != nullptr) primary->ReleaseItemCopy(row, c, value);
            out += item;
        }
    }
    out += u") ";
    return out;
}

int WriteDataSyntax(SyntaxContext* ctx) {
    std::u16string text = DataSyntaxText(ctx->instance);
    DescribeString(ctx, text.c_str());
    return 0;
}
