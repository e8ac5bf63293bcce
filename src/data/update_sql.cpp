/*
 * Builds the SQL text and bound parameters that delete, insert or update one row, and the select
 * that reads back its timestamp. InitUpdateContext and then PrepareUpdateContext must run first;
 * they leave the formats, quoted names and special columns in the UpdateContext. The builders
 * write into ctx->statement, and AppendValueLiteral chooses for a column value between a marker, a
 * literal and the database's own form. Markers are numbered from ctx->nextParam, which the
 * builders do not reset. Their records stay in ctx->binds, where a later statement uses them again
 * until TrimBindList or FreeBindList releases them.
 */
#include "data/update_sql.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "data/db_forms.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/list.h"
#include "platform/shr/numtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Such columns get no database name in PrepareUpdateContext. They stay out of SET and value lists,
// and as keys they make the WHERE clause fail.
bool IsComputed(const ColumnDesc& c) {
    return c.compute != nullptr || c.computeText != nullptr;
}
bool IsBlobType(int type) {
    return type == itemBlob || type == itemOle;
}
bool IsDestroyed(const ColumnDesc& c) {
    return (c.flags & colFlagDeleted) != 0;
}
// The marker styles the statements know; any other style writes literals.
bool Binds(const UpdateContext* ctx) {
    return ctx->traits.bindStyle >= 1 && ctx->traits.bindStyle <= 3;
}

std::u16string Num(int64_t n) {
    return text16::FromUtf8(std::to_string(n));
}

// A (possibly qualified) name as quoted identifiers, part by part.
bool QuoteQualified(shTransaction* t, std::u16string_view text, std::u16string* out) {
    out->clear();
    shSqlName name;
    shSqlSplitName(text, &name);
    if (name.notAName) return shDbQuoteName(t, text, out);
    std::u16string part;
    // Empty parts are left out, so a dot stands only between parts that exist: owner and table
    // give two quoted names with one dot, a bare table name gives one name.
    for (const std::u16string* p : {&name.owner, &name.table, &name.column}) {
        if (p->empty()) continue;
        if (!shDbQuoteName(t, *p, &part)) return false;
        if (!out->empty()) out->push_back(u'.');
        *out += part;
    }
    return !out->empty();
}

// The parts of a database name: split by the SQL rules, or, for a text that
// is no SQL name, the whole text after its last "." as the column's name.
shSqlName SplitDbName(const char16_t* dbName) {
    shSqlName name;
    if (dbName == nullptr) return name;
    shSqlSplitName(dbName, &name);
    if (name.notAName) {
        std::u16string_view text(dbName);
        // If "unit list.net price" is no SQL name, the table becomes "unit list" and the column
        // "net price". Without a dot the whole text is the column.
        size_t dot = text.rfind(u'.');
        name = shSqlName();
        name.column = std::u16string(dot == std::u16string_view::npos ? text : text.substr(dot + 1));
        if (dot != std::u16string_view::npos) name.table = std::u16string(text.substr(0, dot));
    }
    return name;
}

// A value of a row for reading: the saved original or the current item.
class RowValue {
public:
    RowValue(UpdateContext* ctx, const ItemSlot* row, int column, bool useOriginal)
        : instance_(ctx->instance), column_(column) {
        mode_ = ItemOwnerTable(instance_)->itemStoreMode;
        if (useOriginal && RowOriginalSaved(row, column)) {
            value_ = reinterpret_cast<void*>(RowOriginal(row, column));  // originals stay in memory
        } else {
            slot_ = row[column];
            value_ = FetchStoredItem(instance_, column, mode_, slot_);
            fetched_ = true;
        }
    }
    // Gives back a fetched item; a saved original belongs to the row and is left alone. A fetched
    // pointer from Get must therefore not be used after this object is gone.
    ~RowValue() {
        if (fetched_ && value_ != nullptr) ReleaseFetchedItem(instance_, column_, mode_, slot_, value_);
    }
    // A copy would release the same item twice.
    RowValue(const RowValue&) = delete;
    RowValue& operator=(const RowValue&) = delete;
    const void* Get() const { return value_; }

private:
    LXInstance* instance_;
    int column_;
    int mode_ = 0;
    ItemSlot slot_ = 0;
    void* value_ = nullptr;
    bool fetched_ = false;
};

// Records the error and answers false, so that a caller can fail in one expression; those
// returning int write "return Fail(...), 0".
bool Fail(UpdateContext* ctx, std::u16string_view why) {
    if (ctx->t != nullptr) shDbSetError(ctx->t, shDbEngineText, why);
    return false;
}

// Number text for SQL: formatted (general format, or the exponent format
// past 32-bit magnitude), then checked and rewritten by the database's rules.
bool NumberText(UpdateContext* ctx, double v, bool real, std::u16string* out) {
    if (!std::isfinite(v)) return Fail(ctx, u"A number that is not finite cannot be written to the database.");
    // Up to 2147483647 in magnitude the instance's number format is used, above it the exponent
    // format, so 3000000000 is written with an exponent.
    const char16_t* fmt = std::fabs(v) <= 2147483647.0 ? ctx->instance->numberFormat : ctx->exponentFormat;
    char16_t buf[40];
    if (real) {
        shFormatReal(buf, 36, fmt, float(v), 0);
    } else {
        shFormatNumber(buf, 36, fmt, v, 0);
    }
    char16_t separator = ctx->decimalSeparator != 0 ? ctx->decimalSeparator : u'.';
    return shSqlValueText(ctx->t, buf, separator, ctx->traits.numberText, out);
}

// Signed and unsigned 32-bit values arrive widened to 64 bits, so 4000000000 stays positive, and a
// double holds such values exactly.
bool WholeText(UpdateContext* ctx, int64_t v, std::u16string* out) {
    char16_t buf[40];
    shFormatNumber(buf, 36, ctx->instance->numberFormat, double(v), 0);
    return shSqlValueText(ctx->t, buf, u'.', 0, out);
}

bool DecimalText(UpdateContext* ctx, const shDecimal& d, std::u16string* out) {
    char16_t buf[80];
    if (shDecimalToText(d, buf, 80) < 0) return Fail(ctx, u"The decimal value cannot be written.");
    std::u16string text = buf;
    if (ctx->traits.numberText != 0) {
        std::u16string rewritten;
        if (!shSqlValueText(ctx->t, text, u'.', ctx->traits.numberText, &rewritten)) return false;
        text = rewritten;
    }
    // The layer checks the number text in every case; with the trait it
    // also gives the database's decimal literal form.
    return shDecimalLiteral(ctx->t, text, out);
}

bool StringLiteral(UpdateContext* ctx, const char16_t* text, std::u16string* out) {
    std::u16string inside;
    if (!shSqlQuoteString(ctx->t, text, &inside)) return false;
    *out = u"'" + inside + u"'";
    return true;
}

// The database's literal of binary data given as hexadecimal digits.
bool BinaryHexLiteral(UpdateContext* ctx, const char16_t* hexText, std::u16string* out) {
    size_t n = text16::Length(hexText);
    std::vector<char16_t> hex(2 * n + 20, 0);
    // The request takes its input and output through the transaction. Both pointers are cleared
    // afterwards because hex is local to this call. The output has room for twice the digits plus
    // 20 units: 8 digits give 36.
    ctx->t->status = shDbOk;
    ctx->t->argText = hexText;
    ctx->t->argThird = hex.data();
    ctx->t->request = shReqBinaryHex;
    shDbRequest(ctx->t);
    ctx->t->argText = nullptr;
    ctx->t->argThird = nullptr;
    if (ctx->t->status != shDbOk) return false;  // never a statement with the value left out
    *out = hex.data();
    return true;
}

// The literal of a non-null value.
bool Literal(UpdateContext* ctx, const void* value, int column, std::u16string* out) {
    const ColumnDesc& c = ctx->table->columns[column];
    switch (c.type) {
    case itemString:
    case itemTimestamp: {
        const auto* text = static_cast<const char16_t*>(value);
        if (c.type == itemString && (c.flags & colFlagBinaryHex) != 0) return BinaryHexLiteral(ctx, text, out);
        return StringLiteral(ctx, text, out);
    }
    case itemNumber: return NumberText(ctx, *static_cast<const double*>(value), false, out);
    case itemReal: return NumberText(ctx, *static_cast<const float*>(value), true, out);
    case itemLong: return WholeText(ctx, *static_cast<const int32_t*>(value), out);
    case itemULong: return WholeText(ctx, *static_cast<const uint32_t*>(value), out);
    case itemDecimal: {
        shDecimal d;
        std::memcpy(&d, value, sizeof d);
        return DecimalText(ctx, d, out);
    }
    case itemDateTime:
    case itemDate:
    case itemTime: {
        shDateTime d;
        std::memcpy(&d, value, sizeof d);
        // The null marks take away the half the column does not have: a date is written without
        // its time, a time without its date.
        if (c.type == itemDate) d.hour = shTimeNullHour;
        if (c.type == itemTime) d.year = shDateNullYear;
        return shDateTimeToText(ctx->t, d, out);
    }
    default:
        return Fail(ctx, u"A value of this column type cannot be written to the database.");
    }
}

void AppendValue(UpdateContext* ctx, std::u16string_view text) {
    ctx->statement.append(text);
}

// Parameter numbers start at 1 and list positions at 0, so number 3 is item 2. A record left from
// an earlier statement is used again; a missing one is appended at the end, which matches its
// number as long as numbers rise by one.
BoundParam* ParamRecord(UpdateContext* ctx, int32_t number) {
    shTransaction* t = ctx->t;
    if (ctx->binds == nullptr) {
        ctx->binds = shListCreate(t->pool, t->owner);
        if (ctx->binds == nullptr) return nullptr;
    }
    if (int32_t(shListCount(ctx->binds)) < number) {
        auto* p = static_cast<BoundParam*>(shPoolAllocZero(t->pool, sizeof(BoundParam), t->owner));
        if (p == nullptr || !shListAppend(ctx->binds, p)) return nullptr;
        return p;
    }
    return static_cast<BoundParam*>(shListGetAt(ctx->binds, size_t(number - 1)));
}

void FreeParam(shTransaction* t, BoundParam* p) {
    if (p->data != nullptr) shPoolFree(t->pool, p->data);
    shPoolFree(t->pool, p);
}

// Copies the data into a new block and frees the old one, so nothing may keep the old address
// across statements. When memory runs out data is null and the record can still be freed.
bool SetParamData(UpdateContext* ctx, BoundParam* p, const void* data, size_t bytes) {
    if (p->data != nullptr) shPoolFree(ctx->t->pool, p->data);
    p->data = shPoolAlloc(ctx->t->pool, bytes, ctx->t->owner);
    if (p->data == nullptr) return false;
    std::memcpy(p->data, data, bytes);
    p->capacity = int32_t(bytes);
    return true;
}

// The block has at least the asked capacity and room for a terminator. "12.5" with 72 bytes gives
// 36 units, a capacity of 72 and a length of 4: capacity counts bytes, length counts characters.
bool SetParamText(UpdateContext* ctx, BoundParam* p, std::u16string_view text, size_t capacityBytes) {
    std::vector<char16_t> block(std::max(capacityBytes / 2, text.size() + 1), 0);
    std::memcpy(block.data(), text.data(), text.size() * 2);
    if (!SetParamData(ctx, p, block.data(), block.size() * 2)) return false;
    p->dbType = shDbTypeText;
    p->length = int32_t(text.size());
    p->textLength = p->length;
    return true;
}

// Terms for the WHERE clause in where modes 1 and 2 (no timestamp column).
bool ColumnInWhere(const UpdateContext* ctx, const ItemSlot* row, int column) {
    const ColumnDesc& c = ctx->table->columns[column];
    bool key = (c.flags & colFlagKey) != 0;
    // These exclusions hold for keys too; the ones below spare a key, because the keys identify
    // the row.
    if (IsComputed(c) || IsBlobType(c.type) || IsDestroyed(c)) return false;
    if (!key && (c.flags & colFlagNotInWhere) != 0) return false;
    if (!key && c.type == itemDateTime && ctx->traits.dateTimeNotInWhere != 0) return false;
    if (!key && c.type == itemTime && ctx->traits.timeNotInWhere != 0) return false;
    if (key) return true;
    // Mode 1 compares the updatable columns, changed or not. Otherwise a column takes part when an
    // original was saved for it.
    if (ctx->whereMode == 1) return (c.flags & colFlagUpdate) != 0;
    return RowOriginalSaved(row, column);
}

}  // namespace

// The traits must be filled in before this call, since the first parameter number depends on the
// bind style: 1 for styles that bind, 0 for literals. A separator of "." is stored as 0, which
// NumberText reads as "." again.
void InitUpdateContext(UpdateContext* ctx, LXInstance* instance, shTransaction* t) {
    ctx->instance = instance;
    ctx->table = instance->tableData;
    ctx->t = t;
    // The separator the number formatter writes, which the rewrite turns into ".".
    char16_t separator = shGetDecimalSeparator();
    ctx->decimalSeparator = separator == u'.' ? 0 : separator;
    shFormatCompileNumber(ctx->exponentFormat, 60, u"0.0##############e+##0");
    ctx->nextParam = ctx->traits.bindStyle >= 1 && ctx->traits.bindStyle <= 3 ? 1 : 0;
}

// Fills the names and special columns the builders read. columnNames is indexed like
// table->columns; a column that is skipped or has no database name keeps an empty string, which
// leaves it out of SET and value lists. Answers 0 when a name cannot be quoted.
int PrepareUpdateContext(UpdateContext* ctx) {
    TableData* table = ctx->table;
    ctx->columnNames.assign(size_t(table->slotCount > 0 ? table->slotCount : 0), std::u16string());
    ctx->timestampColumn = 0;
    ctx->identityColumn = 0;
    shSqlName updateName;
    if (table->updateTable != nullptr) {
        // For a table name the last part lands in column, so updateName.column is the bare table
        // name. With update table dbo.orders, a later orders.ts replaces an earlier items.ts as
        // the timestamp column.
        shSqlSplitName(table->updateTable, &updateName);
        if (!QuoteQualified(ctx->t, table->updateTable, &ctx->tableName)) return 0;
    }
    for (int column = 1; column < table->slotCount; ++column) {
        const ColumnDesc& c = table->columns[column];
        if (IsComputed(c) || IsBlobType(c.type) || IsDestroyed(c)) continue;
        shSqlName name = SplitDbName(c.dbName);
        if (c.type == itemTimestamp) {
            // The first one, or a later one that belongs to the update table.
            if (ctx->timestampColumn == 0 ||
                (table->updateTable != nullptr && !name.table.empty() && name.table == updateName.column)) {
                ctx->timestampColumn = column;
            }
        }
        // If several columns carry the flag, the last one is read back.
        if ((c.flags & colFlagIdentity) != 0) ctx->identityColumn = column;
        if (!name.column.empty() && !shDbQuoteName(ctx->t, name.column, &ctx->columnNames[size_t(column)])) {
            return 0;
        }
    }
    if (ctx->timestampColumn != 0) {
        shSqlName name = SplitDbName(table->columns[ctx->timestampColumn].dbName);
        // Always a quoted identifier, whatever the database's answer to 290.
        if (!shDbQuoteName(ctx->t, name.column.empty() ? u"timestamp" : name.column, &ctx->timestampName)) return 0;
    }
    if (ctx->identityColumn != 0) {
        const ColumnDesc& c = table->columns[ctx->identityColumn];
        // bytes is the room offered to the read, length the size of the value itself. Strings have
        // no entry because their size follows the column's width.
        struct Readback { int type; int32_t bytes, dbType, length; };
        static constexpr Readback kReadbacks[] = {
            {itemNumber, 80, shDbTypeDouble, 8},      {itemDateTime, 60, shDbTypeDateTime, 12},
            {itemDate, 60, shDbTypeDate, 12},         {itemTime, 60, shDbTypeTime, 12},
            {itemTimestamp, 64, shDbTypeTimestamp, 18}, {itemDecimal, 80, shDbTypeDecimal, 16},
            {itemReal, 80, shDbTypeReal, 4},          {itemLong, 80, shDbTypeLong, 4},
            {itemULong, 80, shDbTypeULong, 4},
        };
        ctx->identityType = 0;
        if (c.type == itemString) {
            ctx->identitySize = c.width + 1;
            ctx->identityType = shDbTypeFixedText;
            ctx->identityLength = 0;
        }
        for (const Readback& r : kReadbacks) {
            if (r.type == c.type) {
                ctx->identitySize = r.bytes;
                ctx->identityType = r.dbType;
                ctx->identityLength = r.length;
            }
        }
        ctx->identityDecimals = c.type == itemDecimal ? c.decimals : 0;
        // A type without a read-back form turns the read-back off. BuildInsertSql still leaves the
        // column out, because it tests the flag as well.
        if (ctx->identityType == 0) ctx->identityColumn = 0;
    }
    return 1;
}

// Setting binds to null lets ParamRecord start a new list and makes a second call do nothing.
void FreeBindList(UpdateContext* ctx) {
    if (ctx->binds == nullptr) return;
    for (void* v = shListFirst(ctx->binds); !shListAtEnd(ctx->binds); v = shListNext(ctx->binds)) {
        FreeParam(ctx->t, static_cast<BoundParam*>(v));
    }
    shListDestroy(ctx->binds);
    ctx->binds = nullptr;
}

// Removes from the end so that the remaining records keep their numbers. With five records and
// nextParam 3, records 5, 4 and 3 go and two stay. With nextParam 0 or 1 the list empties and is
// destroyed.
void TrimBindList(UpdateContext* ctx) {
    if (ctx->binds == nullptr) return;
    // Records 1 .. nextParam - 1 belong to this statement; later ones are
    // left from a longer statement before it.
    while (int32_t(shListCount(ctx->binds)) >= ctx->nextParam && shListCount(ctx->binds) > 0) {
        shListSetPosition(ctx->binds, shListCount(ctx->binds) - 1);
        FreeParam(ctx->t, static_cast<BoundParam*>(shListRemoveCurrent(ctx->binds)));
    }
    if (shListCount(ctx->binds) == 0) {
        shListDestroy(ctx->binds);
        ctx->binds = nullptr;
    }
}

namespace {

// Appends the marker of the next parameter and answers its record, named
// ":%d" with the number (null when the style binds nothing or memory ran
// out).
BoundParam* NextMarker(UpdateContext* ctx, int32_t* number) {
    *number = ctx->nextParam > 0 ? ctx->nextParam : 1;
    // The first marker reads ":1", "?" or "@Parm1" by style. nextParam is not moved here; the
    // callers do that once the value is stored. After a null answer the statement may already hold
    // the marker and has to be given up.
    switch (ctx->traits.bindStyle) {
    case 1: ctx->statement += u":" + Num(*number); break;
    case 2: ctx->statement += u"?"; break;
    case 3: ctx->statement += u"@Parm" + Num(*number); break;
    default: return nullptr;
    }
    BoundParam* p = ParamRecord(ctx, *number);
    if (p == nullptr) {
        Fail(ctx, u"Out of memory.");
        return nullptr;
    }
    // The record's name has the ":1" form under all three styles. Name and secondType are reset
    // because the record may come from an earlier statement, where it held a binary value, for
    // instance.
    std::u16string name = u":" + Num(*number);
    std::memset(p->name, 0, sizeof p->name);
    std::memcpy(p->name, name.data(), name.size() * 2);
    p->secondType = 0;
    return p;
}

// A value as the database gave it: a marker bound to that form, or its
// literal.
int AppendDatabaseForm(UpdateContext* ctx, const DbForm& form, bool bindable) {
    if (bindable && Binds(ctx)) {
        int32_t number = 0;
        BoundParam* p = NextMarker(ctx, &number);
        if (p == nullptr) return 0;
        // The kind goes in front of the data, so an eight-byte integer gives a block of nine bytes
        // while length stays 8.
        std::string block(1, char(form.kind));
        block += form.bytes;
        if (!SetParamData(ctx, p, block.data(), block.size())) return Fail(ctx, u"Out of memory."), 0;
        p->dbType = shDbTypeDatabaseForm;
        p->length = int32_t(form.bytes.size());
        p->textLength = 0;
        p->width = 0;
        ctx->nextParam = number + 1;
        return 1;
    }
    std::u16string text;
    switch (form.kind) {
    case shDbFormInteger:
    case shDbFormReal: {
        if (form.bytes.size() != 8) return Fail(ctx, u"A number from the database cannot be written."), 0;
        char digits[40];
        std::to_chars_result r{};
        if (form.kind == shDbFormInteger) {
            int64_t v;
            std::memcpy(&v, form.bytes.data(), 8);
            r = std::to_chars(digits, digits + sizeof digits, v);
        } else {
            double v;
            std::memcpy(&v, form.bytes.data(), 8);
            if (!std::isfinite(v)) return Fail(ctx, u"A number that is not finite cannot be written to the database."), 0;
            // Without a precision std::to_chars writes the shortest digits that read back as the
            // same double, so the literal loses nothing.
            r = std::to_chars(digits, digits + sizeof digits, v);
        }
        text = text16::FromUtf8(std::string_view(digits, size_t(r.ptr - digits)));
        break;
    }
    case shDbFormText:
        if (!StringLiteral(ctx, text16::FromUtf8(form.bytes).c_str(), &text)) return 0;
        break;
    default: {
        static const char16_t kHex[] = u"0123456789ABCDEF";
        std::u16string hex;
        for (unsigned char b : form.bytes) {
            hex.push_back(kHex[b >> 4]);
            hex.push_back(kHex[b & 15]);
        }
        if (!BinaryHexLiteral(ctx, hex.c_str(), &text)) return 0;
        break;
    }
    }
    AppendValue(ctx, text);
    return 1;
}

}  // namespace

// Appends a marker and binds a copy of the value to it. A null value is bound as zero or empty
// data with length -1. Answers 0 on failure, and then nextParam has not moved.
int AppendBindMarker(UpdateContext* ctx, const void* value, int type, int32_t width, bool binaryHex) {
    int32_t number = 0;
    BoundParam* p = NextMarker(ctx, &number);
    if (p == nullptr) return 0;
    p->width = width;
    bool ok = true;
    switch (type) {
    case itemString:
    case itemTimestamp: {
        const auto* text = value != nullptr ? static_cast<const char16_t*>(value) : u"";
        size_t n = text16::Length(text);
        ok = SetParamText(ctx, p, std::u16string_view(text, n), 2 * n + 2);
        p->width = width > 0 ? width - 1 : 0;
        if (binaryHex) p->secondType = shDbSecondBinaryHex;
        break;
    }
    case itemNumber:
    case itemReal: {
        double v = value == nullptr ? 0
                   : type == itemNumber ? *static_cast<const double*>(value)
                                        : double(*static_cast<const float*>(value));
        // Numbers as text get a block of at least 72 bytes. A null skips the formatting and binds
        // empty text.
        if (ctx->traits.numbersAsText != 0) {
            std::u16string text;
            ok = value == nullptr || NumberText(ctx, v, type == itemReal, &text);
            ok = ok && SetParamText(ctx, p, text, 72);
        } else if (type == itemNumber) {
            ok = SetParamData(ctx, p, &v, 8);
            p->dbType = shDbTypeDouble;
            p->length = 0;
        } else {
            float f = float(v);
            ok = SetParamData(ctx, p, &f, 4);
            p->dbType = shDbTypeReal;
            p->length = 0;
        }
        break;
    }
    case itemDateTime:
    case itemDate:
    case itemTime: {
        shDateTime d{};
        if (value != nullptr) std::memcpy(&d, value, sizeof d);
        ok = SetParamData(ctx, p, &d, 12);
        p->dbType = type == itemDateTime ? shDbTypeDateTime : type == itemDate ? shDbTypeDate : shDbTypeTime;
        p->length = 0;
        break;
    }
    case itemDecimal: {
        shDecimal d{};
        if (value != nullptr) std::memcpy(&d, value, sizeof d);
        ok = SetParamData(ctx, p, &d, 16);
        p->dbType = shDbTypeDecimal;
        p->length = 0;
        break;
    }
    case itemLong:
    case itemULong: {
        // Both types are four bytes, so the bits are copied as they are and dbType alone tells
        // whether they are signed.
        uint32_t w = 0;
        if (value != nullptr) std::memcpy(&w, value, 4);
        ok = SetParamData(ctx, p, &w, 4);
        p->dbType = type == itemLong ? shDbTypeLong : shDbTypeULong;
        p->length = 0;
        break;
    }
    default:
        return Fail(ctx, u"A value of this column type cannot be bound."), 0;
    }
    if (!ok) return 0;
    // Set after the switch, whose cases write their own length.
    if (value == nullptr) p->length = -1;  // null: the type stays
    ctx->nextParam = number + 1;
    return 1;
}

// Tries the forms in this order: the database's own form, a marker, NULL, a literal. The first
// comes before the null test because a value the report could not hold reads as null. bindable
// false forces text even when the style binds. useOriginal is true for comparisons with the stored
// row and false for values being written.
int AppendValueLiteral(UpdateContext* ctx, bool useOriginal, const ItemSlot* row, int column, bool bindable) {
    RowValue value(ctx, row, column, useOriginal);
    const ColumnDesc& c = ctx->table->columns[column];
    // A value compared with the database that did not come back from its
    // conversion unchanged is written as the database gave it, so that the
    // row is found whatever the conversion lost.
    DbForm form;
    if (useOriginal && FindDbForm(ItemOwnerTable(ctx->instance), row, column, value.Get(), &form)) {
        return AppendDatabaseForm(ctx, form, bindable);
    }
    if (bindable && Binds(ctx)) {
        // A null goes in as a bound null, so the statement text does not change with the value.
        return AppendBindMarker(ctx, value.Get(), c.type, c.width, (c.flags & colFlagBinaryHex) != 0);
    }
    if (value.Get() == nullptr) {
        AppendValue(ctx, u"NULL");
        return 1;
    }
    std::u16string text;
    if (!Literal(ctx, value.Get(), column, &text)) return 0;
    AppendValue(ctx, text);
    return 1;
}

// Appends the WHERE clause and answers how many IS NULL terms were counted, or -1 on failure. In
// SQL "= marker" does not match a null, so a row with nulls needs a different text. Saved
// originals are compared, since the database should still hold the retrieved values.
int UpdateWhereClause(UpdateContext* ctx, const ItemSlot* row) {
    TableData* table = ctx->table;
    ctx->statement += u" WHERE ";
    int nulls = 0;
    ctx->whereTerms = 0;
    ctx->nullKey.clear();
    auto term = [&](int column) -> bool {
        const std::u16string& name = ctx->columnNames[size_t(column)];
        if (name.empty()) {
            // A nameless column is left out of the comparison, but a nameless key is an error:
            // without it the clause could match other rows.
            if ((table->columns[column].flags & colFlagKey) == 0) return true;
            return Fail(ctx, u"A key column has no database name.");
        }
        if (ctx->whereTerms > 0) ctx->statement += u"AND ";
        ++ctx->whereTerms;
        bool isNull;
        {
            // The inner block releases the item before AppendValueLiteral fetches it again.
            RowValue value(ctx, row, column, true);
            isNull = value.Get() == nullptr;
        }
        ctx->statement += name;
        // A value the report could not hold read as null: the row is found
        // by the database's own value.
        DbForm form;
        if (isNull && !FindDbForm(ItemOwnerTable(ctx->instance), row, column, nullptr, &form)) {
            ctx->statement += u" IS NULL ";
            ++nulls;
            const ColumnDesc& c = table->columns[column];
            if ((c.flags & colFlagKey) != 0 && ctx->nullKey.empty()) ctx->nullKey = c.name != nullptr ? c.name : name;
            return true;
        }
        ctx->statement += u" = ";
        if (AppendValueLiteral(ctx, true, row, column, true) == 0) return false;
        ctx->statement += u" ";
        return true;
    };
    // The wider comparison needs a mode other than 0 and no timestamp column. In the other cases
    // the keys find the row, and a timestamp, if there is one, shows whether the row changed.
    if (ctx->whereMode != 0 && ctx->timestampColumn == 0) {
        for (int column = 1; column < table->slotCount; ++column) {
            if (ColumnInWhere(ctx, row, column) && !term(column)) return -1;
        }
        return nulls;
    }
    for (uint16_t k = 0; k < table->keyCount; ++k) {
        int column = table->keyColumns[k];
        if (column < 1 || column >= table->slotCount) return Fail(ctx, u"A key column is not valid."), -1;
        if (!term(column)) return -1;
    }
    if (ctx->timestampColumn != 0) {
        RowValue value(ctx, row, ctx->timestampColumn, false);
        const auto* text = static_cast<const char16_t*>(value.Get());
        std::u16string literal;
        // Read from the database, so always written as a quoted literal.
        if (text != nullptr && !StringLiteral(ctx, text, &literal)) return -1;
        // Trait 0 compares through the tsequal function, other values through plain equality. A
        // null timestamp adds to nulls only in the second form; the builders refuse reuse for a
        // timestamp column either way.
        if (ctx->traits.timestampCheck == 0) {
            ctx->statement += u" AND tsequal(" + ctx->timestampName + u", " +
                              (text != nullptr ? literal : std::u16string(u"NULL")) + u") ";
        } else {
            ctx->statement += u" AND " + ctx->timestampName;
            if (text == nullptr) {
                ctx->statement += u" IS NULL ";
                ++nulls;
            } else {
                ctx->statement += u" = " + literal + u" ";
            }
        }
    }
    return nulls;
}

// *reusable is true when the text holds neither a timestamp literal nor an IS NULL term, the parts
// that can differ from row to row even when values are bound. A null term also turns off
// ctx->reuse.
int BuildDeleteSql(UpdateContext* ctx, const ItemSlot* row, bool* reusable) {
    ctx->statement = u"DELETE FROM " + ctx->tableName;
    int nulls = UpdateWhereClause(ctx, row);
    if (nulls < 0) return 0;
    *reusable = ctx->timestampColumn == 0 && nulls == 0;
    if (nulls > 0) ctx->reuse = false;
    return 1;
}

// Builds two lists in step, names in their own string and values in ctx->statement, where
// AppendValueLiteral writes, and joins them at the end. Bound columns a and b give "( a, b )
// VALUES ( :1, :2 )" in style 1. Answers 2 with an empty statement when no column is left to
// write.
int BuildInsertSql(UpdateContext* ctx, const ItemSlot* row) {
    TableData* table = ctx->table;
    std::u16string names;
    std::u16string saved = u"INSERT INTO " + ctx->tableName + u" ( ";
    ctx->statement.clear();
    int count = 0;
    for (int column = 1; column < table->slotCount; ++column) {
        const ColumnDesc& c = table->columns[column];
        if ((c.flags & colFlagUpdate) == 0 || IsComputed(c) || IsBlobType(c.type) || c.type == itemTimestamp ||
            column == ctx->identityColumn || (c.flags & colFlagIdentity) != 0 || IsDestroyed(c) ||
            ctx->columnNames[size_t(column)].empty()) {
            continue;
        }
        if (!Binds(ctx)) {
            RowValue value(ctx, row, column, false);
            // In a literal statement a null column is left out, so the database fills in its
            // default. With markers it stays in and is bound as null, which keeps the text the
            // same from row to row.
            if (value.Get() == nullptr) continue;
        }
        if (count > 0) {
            names += u", ";
            ctx->statement += u", ";
        }
        names += ctx->columnNames[size_t(column)];
        if (AppendValueLiteral(ctx, false, row, column, true) == 0) return 0;
        ++count;
    }
    if (count == 0) {
        ctx->statement.clear();
        return 2;
    }
    ctx->statement = saved + names + u" ) VALUES ( " + ctx->statement + u" )";
    return 1;
}

// Sets the updatable columns that have a saved original to their current values. The SET list
// takes the first parameter numbers: with two columns bound there, the WHERE clause goes on at 3.
// Answers 2 when there is nothing to set, which is settled before the WHERE clause is built.
int BuildUpdateSql(UpdateContext* ctx, const ItemSlot* row, bool* reusable) {
    TableData* table = ctx->table;
    ctx->statement = u"UPDATE " + ctx->tableName + u" SET ";
    int count = 0;
    for (int column = 1; column < table->slotCount; ++column) {
        const ColumnDesc& c = table->columns[column];
        if ((c.flags & colFlagUpdate) == 0 || IsComputed(c) || IsBlobType(c.type) || c.type == itemTimestamp ||
            IsDestroyed(c) || !RowOriginalSaved(row, column) || ctx->columnNames[size_t(column)].empty()) {
            continue;
        }
        if (count > 0) ctx->statement += u", ";
        ctx->statement += ctx->columnNames[size_t(column)] + u" = ";
        if (AppendValueLiteral(ctx, false, row, column, true) == 0) return 0;
        ++count;
    }
    if (count == 0) {
        ctx->statement.clear();
        return 2;
    }
    int nulls = UpdateWhereClause(ctx, row);
    if (nulls < 0) return 0;
    *reusable = ctx->timestampColumn == 0 && nulls == 0;
    if (nulls > 0) ctx->reuse = false;
    return 1;
}

// Finds the row by its current key values, because it runs after the row was written and the
// database holds the new key by then. Setting the bind style to 0 during the build forces
// literals, so the records in ctx->binds are not touched.
int BuildTimestampSelect(UpdateContext* ctx, const ItemSlot* row) {
    TableData* table = ctx->table;
    int style = ctx->traits.bindStyle;
    ctx->traits.bindStyle = 0;
    ctx->statement = u"select " + ctx->timestampName + u" from " + ctx->tableName + u" where ";
    int terms = 0;
    bool ok = true;
    for (uint16_t k = 0; k < table->keyCount && ok; ++k) {
        int column = table->keyColumns[k];
        if (column < 1 || column >= table->slotCount || ctx->columnNames[size_t(column)].empty()) {
            ok = Fail(ctx, u"A key column is not valid.");
            // Leaves the loop and does not return, so that the bind style is restored below.
            break;
        }
        if (terms++ > 0) ctx->statement += u"AND ";
        ctx->statement += ctx->columnNames[size_t(column)];
        RowValue value(ctx, row, column, false);
        if (value.Get() == nullptr) {
            ctx->statement += u" IS NULL ";
            continue;
        }
        ctx->statement += u" = ";
        ok = AppendValueLiteral(ctx, false, row, column, false) != 0;
        ctx->statement += u" ";
    }
    ctx->traits.bindStyle = style;
    // Without a key term the select could read some other row's timestamp, so it is refused.
    if (ok && terms == 0) ok = Fail(ctx, u"The update table has no key columns to find the row by.");
    return ok ? 1 : 0;
}
