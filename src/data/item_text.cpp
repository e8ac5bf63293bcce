/*
 * Turns item values, passed as untyped pointers with a column type code, into UTF-16 text, and
 * compiles the display formats that steer it. FormatItemValueInto formats numbers, dates and
 * times; FormatItemValue, FormatShownValueInto and the display getters lead there and add strings,
 * edit masks, query mode or colour around it. Formats arrive there compiled: CompileFormatHolder
 * takes or evaluates the format text and sends it through a per-thread cache. The getters that
 * read a buffer fetch an item, make its text and only then give it back with ReleaseItemCopy. In
 * query mode an item is criteria text whatever its column type, so that test precedes reading a
 * value by type.
 */
#include "data/item_text.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "data/buffer.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "core/instance.h"
#include "objects/column.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/format_compile.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

// Each char becomes one UTF-16 unit, which is right only for ASCII such as the snprintf results
// below.
std::u16string Ascii(const char* s) {
    return std::u16string(s, s + std::strlen(s));
}

// The year is stored as an offset from 1900 and the month from 0, with 0xFF as a month that prints
// as 00. Year 124, month 0, day 5, 09:03:07 and fraction 250 give "2024-01-05 09:03:07:000250".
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

// The last argument 0 says the value is not null. The section colour that shFormatNumber returns
// is dropped.
std::u16string Number(const char16_t* format, double v) {
    char16_t buf[256];
    shFormatNumber(buf, 256, format, v, 0);
    return buf;
}

bool CompileCached(const char16_t* text, int type, std::u16string* compiled);
bool IsFormatType(int type);

// A column object's own default format (the one it gets when the source
// gives none: "[shortdate] [time]", "[time]") or the report's default for
// the type displays as a column without an object does.
bool IsDefault(const char16_t* format, const char16_t* reportDefault, int type) {
    // A null format means the caller has none, so the default applies without touching the cache.
    if (format == nullptr) return true;
    std::u16string_view given(format);
    if (reportDefault != nullptr && given == reportDefault) return true;
    std::u16string compiled;
    // The built-in text goes through the same compiler as the given format, so both sides are
    // compared in compiled form. If it does not compile, the format counts as the caller's own.
    return CompileCached(type == 5 ? u"[time]" : u"[shortdate] [time]", type, &compiled) && given == compiled;
}

// The date-time of a date, time or datetime item: a date without a time
// part in a datetime item is midnight, and shows exactly as a midnight
// date-time does.
shDateTime DateTimeOf(const void* value, int type) {
    shDateTime d;
    // Working on a local copy leaves the stored item unchanged when the time part is filled in
    // below, and asks no alignment of the pointer.
    std::memcpy(&d, value, sizeof d);
    // Only datetime items are filled in. A date or time item keeps its null part, and a datetime
    // without a date stays as it is.
    if (type == 3 && shTimeIsNull(d) && !shDateIsNull(d)) {
        d.hour = d.minute = d.second = 0;
        d.fraction = 0;
    }
    return d;
}

}  // namespace

// Strings are formatted here because their length has no bound. Numbers, and dates without an edit
// mask, break out of the switch to the fixed buffer at the end. A type the switch does not name
// gives an empty text and must not get that far, since FormatItemValueInto would answer
// kItemTextTooLong, which is no usable length.
std::u16string FormatItemValue(LXInstance* instance, const void* value, int type, const char16_t* format,
                               bool editMask) {
    if (value == nullptr) return std::u16string();
    // This has to come before the switch: in query mode a number column's item is text too, and
    // reading it as a double would be wrong.
    if (instance->Flag2(lxFlag2QueryMode)) return static_cast<const char16_t*>(value);
    switch (type) {
    case 1:
    case 6: {
        const auto* text = static_cast<const char16_t*>(value);
        if (format == nullptr) return text;
        // The estimate is the format, the text and 10 spare units. A format of 20 and a text of
        // 100 need 130 and stay on the stack; a text of 300 needs 330 and goes to the heap.
        size_t need = shFormatLength(format) + std::char_traits<char16_t>::length(text) + 10;
        if (need <= 256) {
            char16_t room[256];
            shFormatString(room, 256, format, text, 0);
            return room;
        }
        std::u16string buf(need, u'\0');
        shFormatString(buf.data(), buf.size(), format, text, 0);
        // The string was sized by the estimate, so it is cut at the terminator to make size() the
        // length of the text.
        buf.resize(std::char_traits<char16_t>::length(buf.c_str()));
        return buf;
    }
    case 3: case 4: case 5: {
        // The edit mask wins over a given format: the fixed forms below never look at format.
        if (!editMask) break;
        shDateTime d = DateTimeOf(value, type);
        return type == 3 ? FixedDateTime(d) : type == 4 ? FixedDate(d) : FixedTime(d);
    }
    case 2: case 10: case 11: case 12: case 13: break;
    default:
        return std::u16string();
    }
    // The buffer has exactly the smallest capacity FormatItemValueInto accepts, and query mode and
    // the types it refuses have returned above, so its answer here is a length.
    char16_t buf[kItemTextRoom];
    return std::u16string(buf, FormatItemValueInto(instance, value, type, format, buf, kItemTextRoom));
}

size_t FormatItemValueInto(LXInstance* instance, const void* value, int type, const char16_t* format,
                           char16_t* out, size_t capacity) {
    // The refusal comes before the null test, so a null value in query mode answers
    // kItemTextTooLong and not 0, and out is left unwritten.
    if (capacity < kItemTextRoom || instance->Flag2(lxFlag2QueryMode)) return kItemTextTooLong;
    out[0] = 0;
    if (value == nullptr) return 0;
    // Only the numeric cases use this; the date and time cases choose their own defaults.
    const char16_t* numbers = format != nullptr ? format : instance->numberFormat;
    switch (type) {
    case 2:
        // The general form shows every digit the value needs: the text reads
        // back as the same double.
        if (shFormatShowsGeneral(numbers)) {
            shFormatNumberExact(out, kItemTextRoom, *static_cast<const double*>(value));
        } else {
            shFormatNumber(out, kItemTextRoom, numbers, *static_cast<const double*>(value), 0);
        }
        break;
    // Decimals have a formatter of their own because a double could not carry all the digits a
    // decimal can hold.
    case 10: shFormatDecimal(out, kItemTextRoom, numbers, static_cast<const shDecimal*>(value), 0); break;
    case 11: shFormatReal(out, kItemTextRoom, numbers, *static_cast<const float*>(value), 0); break;
    // A double holds each 32-bit integer exactly, signed or unsigned, so long and unsigned long
    // share the number formatter without loss.
    case 12: shFormatNumber(out, kItemTextRoom, numbers, *static_cast<const int32_t*>(value), 0); break;
    case 13: shFormatNumber(out, kItemTextRoom, numbers, *static_cast<const uint32_t*>(value), 0); break;
    case 3: {
        shDateTime d = DateTimeOf(value, type);
        // A null format counts as default, so format is not null inside this branch. A given
        // format equal to the default goes to the other branch and gets the same fraction and
        // midnight treatment.
        if (!IsDefault(format, instance->dateTimeFormat, 3)) {
            shFormatDateTime(out, kItemTextRoom, format, &d, 0);
        } else {
            // The report's default display: a fraction of a second shows
            // after the seconds, as the format language's fraction element
            // writes it; midnight shows as the date alone.
            bool midnight = d.hour == 0 && d.minute == 0 && d.second == 0 && d.fraction == 0;
            // The midnight test sees the time that DateTimeOf filled in, so a date stored without
            // a time also shows as the date alone. One second past midnight already brings back
            // the full date-time format.
            shFormatDateTimeExact(out, kItemTextRoom, midnight ? instance->dateFormat : instance->dateTimeFormat, &d, 0);
        }
        break;
    }
    case 4: {
        shDateTime d = DateTimeOf(value, type);
        // A date has no fraction to add and no midnight case, so a given format and the default
        // share one call.
        shFormatDateTime(out, kItemTextRoom, format != nullptr ? format : instance->dateFormat, &d, 0);
        break;
    }
    case 5: {
        shDateTime d = DateTimeOf(value, type);
        if (!IsDefault(format, instance->timeFormat, 5)) {
            shFormatDateTime(out, kItemTextRoom, format, &d, 0);
        } else {
            shFormatDateTimeExact(out, kItemTextRoom, instance->timeFormat, &d, 0);
        }
        break;
    }
    default: return kItemTextTooLong;
    }
    return std::char_traits<char16_t>::length(out);
}

// Meant to run once per column, with WritePlainItemText then running per value. The form is reset
// first and its type is set last, so after a false answer the type is still 0 and
// WritePlainItemText answers 0, which sends the caller to FormatItemValueInto.
bool PreparePlainItemText(LXInstance* instance, int type, const char16_t* format, PlainItemForm* form) {
    *form = PlainItemForm{};
    if (instance->Flag2(lxFlag2QueryMode)) return false;
    switch (type) {
    case 2:
        // Only the general form can be written plain. A number format with its own layout needs
        // the full formatter.
        if (!shFormatShowsGeneral(format != nullptr ? format : instance->numberFormat)) return false;
        break;
    case 3:
        if (!IsDefault(format, instance->dateTimeFormat, 3)) {
            if (!shPreparePlainDateTime(format, &form->dateTime)) return false;
            // A given format treats midnight like another time, so both forms are the same. Only
            // the default display changes to the date alone.
            form->midnight = form->dateTime;
        } else if (!shPreparePlainDateTime(instance->dateTimeFormat, &form->dateTime) ||
                   !shPreparePlainDateTime(instance->dateFormat, &form->midnight)) {
            return false;
        }
        break;
    default:
        return false;
    }
    form->type = type;
    return true;
}

// Neither the instance's default formats nor query mode is looked at here. The choice was fixed
// when the form was prepared, so the form has to be prepared again when one of them changes.
size_t WritePlainItemText(const PlainItemForm& form, const void* value, char* out) {
    switch (form.type) {
    case 2: {
        double v;
        std::memcpy(&v, value, sizeof v);
        return shWritePlainGeneral(v, out);
    }
    case 3: {
        // As FormatItemValueInto: the default display of midnight is the date.
        const shDateTime d = DateTimeOf(value, 3);
        const bool midnight = d.hour == 0 && d.minute == 0 && d.second == 0 && d.fraction == 0;
        return shWritePlainDateTime(midnight ? form.midnight : form.dateTime, d, out);
    }
    default:
        return 0;
    }
}

void FormatShownValueInto(LXInstance* instance, const void* value, int type, const char16_t* format,
                          uint32_t* colour, std::u16string* out) {
    // A value shown without a colour (FormatItemValue's text) is made in
    // place; anything else as FormatShownValue makes it.
    const bool number = type == 2 || (type >= 10 && type <= 13);
    // Type 6 is in none of these groups, so its texts take the FormatShownValue route.
    const bool dateTime = type >= 3 && type <= 5;
    const bool plain = value != nullptr && !instance->Flag2(lxFlag2QueryMode) && (number || dateTime || type == 1) &&
                       (format == nullptr || !shFormatHasColour(format));
    // Null values, query mode, other types and formats with a colour end here, because they need
    // the null section, the criteria text or a second formatting pass for the colour.
    if (!plain) {
        *out = FormatShownValue(instance, value, type, format, colour);
        return;
    }
    *colour = 0;
    if (type == 1) {
        const auto* text = static_cast<const char16_t*>(value);
        if (format == nullptr) {
            out->assign(text);
            return;
        }
        // This is the same estimate as in FormatItemValue, which has the heap path for texts that
        // exceed the stack buffer.
        if (shFormatLength(format) + std::char_traits<char16_t>::length(text) + 10 > 256) {
            *out = FormatItemValue(instance, value, type, format, false);
            return;
        }
        char16_t room[256];
        shFormatString(room, 256, format, text, 0);
        out->assign(room);
        return;
    }
    char16_t buf[kItemTextRoom];
    // The plain test has ruled out each case in which FormatItemValueInto refuses, so its answer
    // can serve as a length. Assigning lets out reuse the room it already has.
    out->assign(buf, FormatItemValueInto(instance, value, type, format, buf, kItemTextRoom));
}

std::u16string FormatShownValue(LXInstance* instance, const void* value, int type, const char16_t* format,
                                uint32_t* colour) {
    *colour = 0;
    // The colour stays 0 on this path: without a format, or for a type that takes none, there is
    // no section to give one.
    if (format == nullptr || instance->Flag2(lxFlag2QueryMode) || !IsFormatType(type))
        return FormatItemValue(instance, value, type, format, false);
    // The section's colour comes from formatting the value once more; the
    // text of a value keeps FormatItemValue's reading of the defaults.
    const int isNull = value == nullptr ? 1 : 0;
    // A format without a colour in any section gives none.
    if (!isNull && !shFormatHasColour(format)) return FormatItemValue(instance, value, type, format, false);
    // For a value only the colour of this pass is kept and the text is made again at the end. For
    // a null item this buffer is the result.
    char16_t buf[256];
    switch (type) {
    case 1: *colour = shFormatString(buf, 256, format, static_cast<const char16_t*>(value), isNull); break;
    // With the null flag set, the 0 only stands in for the value, since the null pointer must not
    // be read.
    case 2: *colour = shFormatNumber(buf, 256, format, isNull ? 0 : *static_cast<const double*>(value), isNull); break;
    case 12:
        *colour = shFormatNumber(buf, 256, format, isNull ? 0 : *static_cast<const int32_t*>(value), isNull);
        break;
    case 13:
        *colour = shFormatNumber(buf, 256, format, isNull ? 0 : *static_cast<const uint32_t*>(value), isNull);
        break;
    case 10: *colour = shFormatDecimal(buf, 256, format, static_cast<const shDecimal*>(value), isNull); break;
    case 11: *colour = shFormatReal(buf, 256, format, isNull ? 0 : *static_cast<const float*>(value), isNull); break;
    default: {
        shDateTime d;
        if (isNull) {
            // The date formatter takes a structure and not a value, so a null item is passed as
            // one with its parts marked null.
            shDateTimeSetNull(&d);
        } else {
            std::memcpy(&d, value, sizeof d);
        }
        *colour = shFormatDateTime(buf, 256, format, &d, isNull);
        break;
    }
    }
    return isNull ? std::u16string(buf) : FormatItemValue(instance, value, type, format, false);
}

// No display format plays a part here. Doubles are written with the digits they need, dates and
// times in the fixed forms, and the other numbers with the instance's number format.
std::u16string ItemValueAsText(LXInstance* instance, const void* value, int type) {
    if (value == nullptr) return std::u16string();
    if (instance->Flag2(lxFlag2QueryMode)) return static_cast<const char16_t*>(value);
    std::u16string text;
    switch (type) {
    case 1:
    case 6: text = static_cast<const char16_t*>(value); break;
    case 2: {
        char16_t buf[kItemTextRoom];
        shFormatNumberExact(buf, kItemTextRoom, *static_cast<const double*>(value));
        text = buf;
        break;
    }
    case 12: text = Number(instance->numberFormat, *static_cast<const int32_t*>(value)); break;
    case 13: text = Number(instance->numberFormat, *static_cast<const uint32_t*>(value)); break;
    case 10:
    // A null format makes FormatItemValue fall back to the instance's number format, through the
    // formatter that fits the decimal or the float.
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
    // The limit counts UTF-16 units and applies to string items too: a text of 300 units keeps its
    // first 255.
    if (text.size() > 255) text.resize(255);
    return text;
}

namespace {

// Compiled display formats by type and text. Compiling depends on nothing
// but the two, so one cache serves every report; it is emptied when full.
bool CompileCached(const char16_t* text, int type, std::u16string* compiled) {
    // The formats of the last few values (a row's columns) are compared
    // before a key is made for the table.
    struct Recent {
        // Compiled types are never negative, so an unused slot cannot match, not even for an empty
        // format text.
        int type = -1;
        std::u16string text, compiled;
    };
    // Both this list and the table below belong to one thread, so no lock is needed and each
    // thread compiles a format for itself.
    thread_local std::array<Recent, 8> recent;
    thread_local size_t nextRecent = 0;
    const std::u16string_view given(text);
    for (const Recent& r : recent) {
        if (r.type != type || r.text != given) continue;
        *compiled = r.compiled;
        return true;
    }
    thread_local std::unordered_map<std::u16string, std::u16string> cache;
    auto remember = [&](const std::u16string& out) {
        Recent& r = recent[nextRecent];
        // The slots are reused in turn: after slot 7 comes slot 0, whichever entry was used last.
        nextRecent = (nextRecent + 1) % recent.size();
        r.type = type;
        r.text.assign(given);
        r.compiled = out;
    };
    // The type is the first unit of the key, so the same text compiled for a number and for a date
    // has two entries.
    std::u16string key(1, char16_t(type));
    key += text;
    auto it = cache.find(key);
    if (it != cache.end()) {
        remember(it->second);
        *compiled = it->second;
        return true;
    }
    const shFormatCompiler compile = type == 1                    ? shFormatCompileString
                                     : (type >= 3 && type <= 5) ? shFormatCompileDateTime
                                                                : shFormatCompileNumber;
    std::u16string out;
    // A text that does not compile is not remembered, and compiled keeps what the caller had in
    // it.
    if (shFormatCompileText(compile, text, &out) != shFormatOk) return false;
    // Clearing comes before the insertion, so the new entry survives it. The recent slots hold
    // their own copies and stay valid.
    if (cache.size() >= 256) cache.clear();
    cache.emplace(std::move(key), out);
    // The table and the recent slot take copies first; only then may out be moved to the caller.
    remember(out);
    *compiled = std::move(out);
    return true;
}

// Type 6 holds text as type 1 does but is left out, so CompileFormatHolder compiles no format for
// it.
bool IsFormatType(int type) {
    return (type >= 1 && type <= 5) || (type >= 10 && type <= 13);
}

const ColumnDefinition* ColumnObjectOf(const TableData* table, int column) {
    const GobDefinition* object = table->columns[column].object;
    // The kind decides whether the object may be cast to a column definition; other kinds give
    // null.
    return object != nullptr && object->kind == gobColumn ? static_cast<const ColumnDefinition*>(object) : nullptr;
}

// The edit style's format when the object's style is edit.
const AttrExpr* EditFormatOf(const ColumnDefinition* object) {
    // What styleSettings points to depends on the edit style, so the cast below is valid only once
    // the style is known to be edit.
    if (object == nullptr || (object->editStyle & colStyleMask) != colStyleEdit || object->styleSettings == nullptr) {
        return nullptr;
    }
    return static_cast<const EditSettings*>(object->styleSettings)->format;
}

}  // namespace

// An empty compiled text goes with each false answer, because the output is cleared before the
// first test and a failed compile leaves it alone.
bool CompileFormatHolder(LXInstance* instance, const AttrExpr* format, int type, int32_t row,
                         std::u16string* compiled) {
    compiled->clear();
    if (format == nullptr || !IsFormatType(type)) return false;
    // A holder without an expression tree is a constant, so it needs neither a row nor an
    // evaluation.
    if (format->tree == nullptr) {
        return format->textConstant != nullptr && CompileCached(format->textConstant, type, compiled);
    }
    EvalContext ctx{instance, instance->tableData, row};
    ExprString* text = EvalExprString(format, ctx);
    if (text == nullptr) return false;
    // The compile has to finish before the release, as it reads the evaluated string directly. The
    // cache keeps its own copy of the text.
    bool ok = CompileCached(ExprStringText(text), type, compiled);
    ReleaseEvalString(ctx, text);
    return ok;
}

std::u16string GetItemDisplayText(LXInstance* instance, int buffer, int32_t row, int column) {
    TableData* table = instance->tableData;
    LXDataBuffer* b = table != nullptr ? GetBuffer(table, buffer) : nullptr;
    // The row is 0-based here and the column 1-based. Slot 0 is no column and slotCount is
    // exclusive: a slotCount of 4 allows columns 1 to 3.
    if (b == nullptr || row < 0 || row >= b->rowCount || column < 1 || column >= table->slotCount) {
        return std::u16string();
    }
    void* value = b->GetItem(row, column);
    if (value == nullptr) {
        // An item obtained from GetItem is given back on each path, even when it is null.
        b->ReleaseItemCopy(row, column, value);
        return std::u16string();
    }
    int type = table->columns[column].type;
    const ColumnDefinition* object = ColumnObjectOf(table, column);
    std::u16string format;
    // A format expression reads the row's items through the evaluators,
    // which reach the primary buffer only: for a row of another buffer it is
    // evaluated without a row (its column references are null) rather than
    // for the primary row that happens to have the same index.
    int32_t formatRow = buffer == bufferPrimary ? row : -1;
    bool hasFormat = object != nullptr && !instance->Flag2(lxFlag2QueryMode) &&
                     CompileFormatHolder(instance, object->format, type, formatRow, &format);
    std::u16string text = FormatItemValue(instance, value, type, hasFormat ? format.c_str() : nullptr, false);
    // The text is a string of its own by now, so the item can be given back. Doing so before
    // formatting could leave value pointing at freed memory.
    b->ReleaseItemCopy(row, column, value);
    return text;
}

char16_t* FormatItemText(LXInstance* instance, const void* value, int type, const ColumnDefinition* object) {
    TableData* table = instance->tableData;
    // The mask depends on the object under in-place edit in the table, which need not be the
    // object passed in.
    const auto* edited = table != nullptr && table->editObject != nullptr && table->editObject->kind == gobColumn
                             ? static_cast<const ColumnDefinition*>(table->editObject)
                             : nullptr;
    bool editMask = !instance->Flag2(lxFlag2QueryMode) && edited != nullptr &&
                    (edited->editStyle & colStyleMask) == colStyleEditMask;
    std::u16string format;
    bool hasFormat = CompileFormatHolder(instance, EditFormatOf(object), type,
                                         table != nullptr ? table->currentRow : 0, &format);
    std::u16string text = FormatItemValue(instance, value, type, hasFormat ? format.c_str() : nullptr, editMask);
    // The caller owns the result and frees it into the same pool, as GetItemDisplayText below
    // does.
    return shPoolStrDup(instance->pool, text);
}

std::u16string GetItemDisplayText(LXInstance* instance, int32_t row, const ColumnDefinition* object) {
    TableData* table = instance->tableData;
    LXDataBuffer* b = table != nullptr ? table->primaryBuffer : nullptr;
    // A null object becomes column 0, which the range test below turns into an empty text.
    int column = object != nullptr ? object->column : 0;
    if (b == nullptr || row < 0 || row >= b->rowCount || column < 1 || column >= table->slotCount) {
        return std::u16string();
    }
    void* value = b->GetItem(row, column);
    std::u16string text;
    if (value != nullptr) {
        char16_t* formatted = FormatItemText(instance, value, table->columns[column].type, object);
        if (formatted != nullptr) {
            text = formatted;
            shPoolFree(instance->pool, formatted);
        }
    }
    b->ReleaseItemCopy(row, column, value);
    return text;
}

namespace {

int CopyText(char16_t* out, size_t capacity, const char16_t* text) {
    size_t n = std::char_traits<char16_t>::length(text);
    // The answer 1 asks TransformText for a larger buffer. The terminator counts, so a text of 5
    // units needs a capacity of 6.
    if (n + 1 > capacity) return 1;
    std::memcpy(out, text, (n + 1) * 2);
    return 0;
}

// One service is shared by the whole process, not set per instance.
shTextService gTextService = CopyText;

}  // namespace

void SetTextService(shTextService service) {
    gTextService = service != nullptr ? service : CopyText;
}

char16_t* TransformText(LXInstance* instance, const char16_t* text) {
    if (text == nullptr) return nullptr;
    // The first capacity leaves no room for a terminator, so the default service needs a second
    // try for a text that is not empty: 5 units start at 5, are refused and fit at 35.
    size_t capacity = std::char_traits<char16_t>::length(text);
    if (capacity == 0) capacity = 2;
    // A service that keeps asking for more gives up after a generous limit.
    const size_t limit = capacity + 30 * 4096;
    while (capacity <= limit) {
        auto* out = static_cast<char16_t*>(shPoolAllocZero(instance->pool, capacity * 2));
        if (out == nullptr) return nullptr;
        int rc = gTextService(out, capacity, text);
        if (rc == 0) {
            // The last unit is forced to zero, so the result ends inside the buffer whatever the
            // service wrote.
            out[capacity - 1] = 0;
            return out;
        }
        // The block is freed before the code is looked at, so a retry and a failure both leave
        // nothing behind in the pool.
        shPoolFree(instance->pool, out);
        if (rc != 1) return nullptr;
        capacity += 30;
    }
    return nullptr;
}

std::u16string GetItemRawText(LXInstance* instance, int32_t row, int column) {
    TableData* table = instance->tableData;
    LXDataBuffer* b = table != nullptr ? table->primaryBuffer : nullptr;
    if (b == nullptr || row < 0 || row >= b->rowCount || column < 1 || column >= table->slotCount) {
        return std::u16string();
    }
    void* value = b->GetItem(row, column);
    // A null value needs no test here because ItemValueAsText gives an empty text for it.
    std::u16string text = ItemValueAsText(instance, value, table->columns[column].type);
    b->ReleaseItemCopy(row, column, value);
    return text;
}

char16_t* CompileDisplayFormatFor(LXInstance* instance, const char16_t* text, int type) {
    if (!((type >= 1 && type <= 5) || (type >= 10 && type <= 13))) return nullptr;
    if (text != nullptr) {
        size_t capacity = std::char_traits<char16_t>::length(text) + 20;
        for (;;) {
            // The compiled length is not known beforehand, so the buffer starts at the text length
            // plus 20 and grows while the compiler answers shFormatTooSmall. Another error leaves
            // the loop for the default format; lack of memory gives null at once.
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
    // The default is duplicated so that the caller owns a pool block in both cases and can free it
    // the same way.
    return fallback != nullptr ? shPoolStrDup(instance->pool, fallback) : nullptr;
}
