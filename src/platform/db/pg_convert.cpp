// Values between PostgreSQL and the engine's types: result-column
// descriptions from the server's type OIDs and modifiers, and the
// conversion of the text form of fetched values into bound areas.
#include "platform/db/pg_internal.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

using namespace lvdb;

namespace {

enum : unsigned {
    kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083,
    kTimestamp = 1114, kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700, kJson = 114, kXml = 142,
    kPoint = 600,
};

struct PgType {
    int32_t kind;
    int32_t length;
    int32_t decimals;
    bool longBinary;
    bool boolean;
    std::string declared;
};

PgType TypeOf(unsigned oid, int mod) {
    switch (oid) {
    case kBool: return {shDbKindSmallInt, 4, 0, false, true, "boolean"};
    case kInt2: return {shDbKindSmallInt, 4, 0, false, false, "smallint"};
    case kInt4: return {shDbKindInteger, 4, 0, false, false, "integer"};
    case kInt8: return {shDbKindBigInt, 8, 0, false, false, "bigint"};
    case kOid: return {shDbKindBigInt, 8, 0, false, false, "oid"};
    case kFloat4: return {shDbKindDouble, 8, 0, false, false, "real"};
    case kFloat8: return {shDbKindDouble, 8, 0, false, false, "double precision"};
    case kNumeric:
        if (mod >= 4) {
            int precision = ((mod - 4) >> 16) & 0xFFFF, scale = (mod - 4) & 0xFFFF;
            return {shDbKindDecimal, precision + 2, scale, false, false,
                    "numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")"};
        }
        return {shDbKindDecimal, 31, -1, false, false, "numeric"};
    case kVarchar:
        if (mod >= 4) return {shDbKindVarChar, mod - 4 + 1, 0, false, false, "varchar(" + std::to_string(mod - 4) + ")"};
        return {shDbKindVarChar, 32767, 0, false, false, "varchar"};
    case kBpchar:
        if (mod >= 4) return {shDbKindChar, mod - 4 + 1, 0, false, false, "char(" + std::to_string(mod - 4) + ")"};
        return {shDbKindVarChar, 32767, 0, false, false, "bpchar"};
    case kChar: return {shDbKindChar, 2, 0, false, false, "\"char\""};
    case kName: return {shDbKindVarChar, 64, 0, false, false, "name"};
    case kText: return {shDbKindVarChar, 32767, 0, false, false, "text"};
    case kDate: return {shDbKindDate, 12, 0, false, false, "date"};
    case kTime: return {shDbKindTime, 12, 0, false, false, "time"};
    case kTimetz: return {shDbKindTime, 12, 0, false, false, "timetz"};
    case kTimestamp: return {shDbKindDateTime, 12, 0, false, false, "timestamp"};
    case kTimestamptz: return {shDbKindDateTime, 12, 0, false, false, "timestamptz"};
    case kBytea: return {shDbKindBlob, 0, 0, true, false, "bytea"};
    default: return {shDbKindVarChar, 32767, 0, false, false, ""};  // read in its text form
    }
}

// The name of a table by its OID (cached on the connection).
std::u16string TableName(shTransaction* t, Oid table) {
    PgConnection* c = t->state->pg->conn;
    auto it = c->tableNames.find(table);
    if (it != c->tableNames.end()) return it->second;
    PgParams p;
    p.values = {std::to_string(table)};
    p.isNull = {0};
    p.types = {kOid};
    p.formats = {0};
    PGresult* r = PgTry(t, "SELECT relname FROM pg_catalog.pg_class WHERE oid = $1", &p);
    std::u16string name;
    if (r && PQntuples(r) == 1) name = FromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    c->tableNames[table] = name;
    return name;
}

// Whether values of a type can be compared with "=" (a json, xml or point
// column cannot: "operator does not exist"). Domains answer for their base
// type and arrays for their elements (the array comparison fails only when
// it runs); composite types are taken as not comparable. Anything else is
// asked of the server itself, by whether it accepts the comparison.
bool TypeHasEquality(shTransaction* t, Oid type, int depth = 0) {
    switch (type) {
    case kBool: case kBytea: case kChar: case kName: case kInt8: case kInt2: case kInt4: case kText: case kOid:
    case kFloat4: case kFloat8: case kBpchar: case kVarchar: case kDate: case kTime: case kTimestamp:
    case kTimestamptz: case kTimetz: case kNumeric:
        return true;
    case kJson: case kXml: case kPoint:
        return false;
    default: break;
    }
    PgConnection* c = t->state->pg->conn;
    auto it = c->typeEquality.find(type);
    if (it != c->typeEquality.end()) return it->second;
    bool comparable = false;
    PgParams p;
    p.values = {std::to_string(type)};
    p.isNull = {0};
    p.types = {kOid};
    p.formats = {0};
    PGresult* r = PgTry(t,
                        "SELECT typtype, typcategory, typelem, typbasetype, pg_catalog.format_type(oid, NULL) "
                        "FROM pg_catalog.pg_type WHERE oid = $1",
                        &p);
    if (r == nullptr) return true;  // not known now (a failed transaction): compared as before
    if (PQntuples(r) == 1 && depth < 8) {
        char kind = PQgetvalue(r, 0, 0)[0], category = PQgetvalue(r, 0, 1)[0];
        Oid element = Oid(std::strtoul(PQgetvalue(r, 0, 2), nullptr, 10));
        Oid base = Oid(std::strtoul(PQgetvalue(r, 0, 3), nullptr, 10));
        std::string name = PQgetvalue(r, 0, 4);
        if (kind == 'd' && base != InvalidOid) {
            comparable = TypeHasEquality(t, base, depth + 1);
        } else if (category == 'A' && element != InvalidOid) {
            comparable = TypeHasEquality(t, element, depth + 1);
        } else if (kind == 'b' || kind == 'e' || kind == 'r' || kind == 'm') {
            // The server's own quoted name of its own type.
            PGresult* q = PgTry(t, "SELECT NULL::" + name + " = NULL::" + name, nullptr);
            comparable = q != nullptr;
            PQclear(q);
        }
    }
    PQclear(r);
    c->typeEquality[type] = comparable;
    return comparable;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of bytea's hex output form ("\x0a1b").
bool ByteaBytes(const char* p, size_t n, std::string* out) {
    out->clear();
    if (n < 2 || p[0] != '\\' || p[1] != 'x' || (n - 2) % 2) return false;
    out->reserve((n - 2) / 2);
    for (size_t k = 2; k < n; k += 2) {
        int hi = HexDigit(p[k]), lo = HexDigit(p[k + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(char(hi * 16 + lo));
    }
    return true;
}

// A float's words in the server's text form: "NaN", "Infinity",
// "-Infinity". False for anything else.
bool FloatWord(const char* p, size_t n, double* out) {
    std::string_view w(p, n);
    if (w == "NaN") *out = std::numeric_limits<double>::quiet_NaN();
    else if (w == "Infinity") *out = std::numeric_limits<double>::infinity();
    else if (w == "-Infinity") *out = -std::numeric_limits<double>::infinity();
    else return false;
    return true;
}

bool IsTextOid(unsigned oid) {
    return oid == kText || oid == kVarchar || oid == kBpchar || oid == kName || oid == kChar;
}

bool IsIntegerOid(unsigned oid) {
    return oid == kInt2 || oid == kInt4 || oid == kInt8;
}

// A number text without the trailing zeros of its fraction.
std::string_view WithoutTrailingZeros(std::string_view s) {
    if (s.find('.') == std::string_view::npos || s.find_first_of("eE") != std::string_view::npos) return s;
    while (!s.empty() && s.back() == '0') s.remove_suffix(1);
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

// Whether the value just stored into c's area, bound again, is read by the
// server as the stored value (the raw text of a column of type oid).
bool RebindsExactly(shTransaction* t, unsigned oid, std::string_view raw, const shResultColumn* c) {
    bool text = c->bindType == shDbTypeText || c->bindType == shDbTypeFixedText || c->bindType == shDbTypeTimestamp;
    if (c->bindType == shDbTypeBinary) return true;  // binary values are never looked for
    if (text && c->secondType != shDbSecondBinaryHex && IsTextOid(oid)) return true;
    BoundParam p{};
    p.data = c->value;
    p.dbType = c->bindType;
    p.secondType = c->secondType;
    p.length = text ? shDbIndicator(*c) / 2 : 0;
    PgParams bound;
    if (!PgBindValue(t, 1, &p, &bound)) {
        Begin(t);  // the value is kept in its own form instead
        return false;
    }
    unsigned type = bound.types[0];
    bool exactNumbers = oid == kNumeric || IsIntegerOid(oid);
    // The server compares a numeric with a double as doubles, the double
    // being the numeric's nearest, which is what the binding holds.
    if (type == kFloat8 && oid == kNumeric) return true;
    // Whole numbers and numerics compare by value with one another.
    if (exactNumbers && (type == kNumeric || IsIntegerOid(type) || type == kFloat8)) {
        return WithoutTrailingZeros(bound.values[0]) == WithoutTrailingZeros(raw);
    }
    if (type != 0 && type != oid) return false;
    return bound.values[0] == raw;
}

}  // namespace

namespace lvdb {

void PgDescribeColumn(shTransaction* t, const PGresult* d, int i, shResultColumn* c) {
    PgType info = TypeOf(PQftype(d, i), PQfmod(d, i));
    c->number = i + 1;
    c->dataKind = info.kind;
    c->dbLength = info.length;
    c->decimals = info.decimals;
    c->longBinary = info.longBinary ? 1 : 0;
    c->columnType = info.boolean ? shColBoolean : shDbColumnTypeOfKind(info.kind, info.longBinary);
    c->noEquality = TypeHasEquality(t, PQftype(d, i)) ? 0 : 1;
    Oid table = PQftable(d, i);
    c->computed = table == InvalidOid ? 1 : 0;
    c->name = shPoolStrDup(t->pool, FromUtf8(PQfname(d, i)), t->owner);
    c->tableName = shPoolStrDup(t->pool, table == InvalidOid ? std::u16string() : TableName(t, table), t->owner);
    c->declaredType = shPoolStrDup(t->pool, FromUtf8(info.declared), t->owner);
    DefaultBinding(c, info.kind, info.length);
}

}  // namespace lvdb

namespace {

// Converts the server's text p (n bytes) of a column of type oid into c's area.
bool StoreServerValue(shTransaction* t, unsigned oid, const char* p, size_t n, shResultColumn* c) {
    auto u = reinterpret_cast<const unsigned char*>(p);
    // Booleans read as 1 and 0, as SQLite keeps them.
    if (oid == kBool) {
        p = (n == 1 && p[0] == 't') ? "1" : "0";
        u = reinterpret_cast<const unsigned char*>(p);
        n = 1;
    }
    std::string bytes;
    if (oid == kBytea && !ByteaBytes(p, n, &bytes)) return Bad(t, c, "the binary value cannot be read.");
    switch (c->bindType) {
    case shDbTypeFixedText:
    case shDbTypeText:
    case shDbTypeTimestamp:
        if (oid == kBytea && c->secondType == shDbSecondBinaryHex)
            return StoreHexText(t, c, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        if (oid == kBytea)
            return StoreUtf8Text(t, c, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
        return StoreUtf8Text(t, c, u, n);
    case shDbTypeDouble:
    case shDbTypeReal: {
        double d;
        // A float's NaN and infinities are values of their own, shown and
        // written back as they are.
        bool word = (oid == kFloat4 || oid == kFloat8 || oid == kNumeric) && FloatWord(p, n, &d);
        if (!word && !ParseDoubleText(u, n, &d)) return Bad(t, c, "the value is not a number.");
        if (c->bindType == shDbTypeDouble) return StoreFixed(t, c, &d, 8);
        return StoreReal(t, c, d);
    }
    case shDbTypeDecimal: {
        shDecimal dv;
        return StoreDecimal(t, c, &dv, DecimalFromUtf8(&dv, u, n, c->decimals));
    }
    case shDbTypeDate:
    case shDbTypeTime:
    case shDbTypeDateTime: {
        shDateTime d;
        bool hasDate = false, hasTime = false;
        // A timestamptz or timetz carries its offset ("+05:30"): the value
        // becomes UTC, the zone the session writes zone-less values in.
        if (!ParseIsoDateTime(u, n, &d, &hasDate, &hasTime) || !DateTimeOfKind(&d, c->bindType, hasDate, hasTime)) {
            // The server's infinities and dates before Christ have no
            // date-time of a report: the message shows the value.
            std::string shown(p, std::min<size_t>(n, 40));
            return Bad(t, c, ("'" + shown + "' is not a " + TypeName(c->bindType) +
                              " a report holds (years 1 to 32767, no infinity).").c_str());
        }
        return StoreFixed(t, c, &d, 12);
    }
    case shDbTypeLong:
    case shDbTypeProcLong:
    case shDbTypeULong: {
        bool ul = c->bindType == shDbTypeULong;
        int64_t lo = ul ? 0 : INT32_MIN, hi = ul ? int64_t(UINT32_MAX) : INT32_MAX;
        int64_t iv = 0;
        double d;
        bool ok = ParseIntText(u, n, &iv);
        if (!ok && ParseDoubleText(u, n, &d)) {  // a number's fraction is cut toward zero
            // Text is the value as written: "4.7" is no whole number.
            bool textual = oid == kText || oid == kVarchar || oid == kBpchar || oid == kChar || oid == kName;
            if (textual && d != std::trunc(d)) return Bad(t, c, "the text is not a whole number.");
            d = std::trunc(d);
            ok = d >= double(lo) && d <= double(hi);
            if (ok) iv = int64_t(d);
        }
        return StoreWhole(t, c, ok, iv);
    }
    case shDbTypeBinary:
        if (oid == kBytea) return StoreBytes(t, c, bytes.data(), bytes.size());
        return StoreBytes(t, c, p, n);
    default:
        FailUtf8(t, shDbErrUsage, "Column " + std::to_string(c->number) + ": unknown bind type " +
                                      std::to_string(c->bindType) + ".");
        return false;
    }
}

// Whether the server's text of a date or date-time is one no report holds
// (a report's years run from 1 to 32767): a date before Christ ("0044-03-15
// BC"), an infinite one, or a year past 32767.
bool BeyondReportDates(const char* p, size_t n) {
    std::string_view text(p, n);
    if (text == "infinity" || text == "-infinity") return true;
    if (text.size() >= 3 && text.substr(text.size() - 3) == " BC") return true;
    size_t digits = 0;
    long year = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && year <= 32767)
        year = year * 10 + (text[digits++] - '0');
    return year > 32767;
}

}  // namespace

namespace lvdb {

bool PgFetchColumn(shTransaction* t, const PGresult* rows, int row, int i, shResultColumn* c) {
    ClearForm(c);
    if (!c->block && !EnsureArea(t, c, size_t(c->bufferLength > 0 ? c->bufferLength : 16)))
        return Bad(t, c, "no room for the value.");
    if (PQgetisnull(rows, row, i)) {
        SetIndicator(c, -1);
        return true;
    }
    const char* p = PQgetvalue(rows, row, i);
    size_t n = size_t(PQgetlength(rows, row, i));
    unsigned oid = PQftype(rows, i);
    // A date no report holds reads as null; the server's text stays beside
    // it, so that an update still finds the row by it.
    const bool dates = c->bindType == shDbTypeDate || c->bindType == shDbTypeTime || c->bindType == shDbTypeDateTime;
    if (dates && (oid == kDate || oid == kTimestamp || oid == kTimestamptz) && BeyondReportDates(p, n)) {
        SetIndicator(c, -1);
        if (!KeepForm(t, c, shDbFormText, p, n)) return Bad(t, c, "out of memory.");
        c->beyondRange = 1;
        return true;
    }
    if (!StoreServerValue(t, oid, p, n, c)) return false;
    if (!RebindsExactly(t, oid, std::string_view(p, n), c) && !KeepForm(t, c, shDbFormText, p, n))
        return Bad(t, c, "out of memory.");
    return true;
}

}  // namespace lvdb
