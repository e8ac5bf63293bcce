// Values between SQLite and the engine's types: result-column descriptions
// from declared types, the conversion of fetched values into bound areas,
// and the text forms in which date-times are stored.
#include "platform/db/db_internal.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

using namespace lvdb;

namespace {

// ---- Declared types -------------------------------------------------------

struct TypeInfo {
    int32_t kind;
    // For character kinds this includes the terminator: VARCHAR(20) gives 21. Without a declared
    // length, CHAR gives 2 and VARCHAR 32767.
    int32_t length;
    // For decimals, the places after the point; -1 when the declaration leaves them open, and then
    // nothing is rounded.
    int32_t decimals;
    bool longBinary;
    // Set for BOOLEAN, BOOL and BIT, which share the small-integer kind with others;
    // DescribeColumn needs it to choose shColBoolean.
    bool boolean;
};

// The declared type's name in upper case without its arguments, and up to two
// numeric arguments ("DECIMAL(10,2)" gives "DECIMAL", 10, 2).
void SplitDeclType(const char* decl, std::string* base, int* a1, int* a2) {
    *a1 = -1;
    *a2 = -1;
    // The arguments start at -1, so that InfoOfDecl can tell a missing one from a written 0.
    base->clear();
    const char* p = decl;
    for (; *p && *p != '('; ++p) {
        char c = *p;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c == ' ' || c == '\t') {
            // Leading blanks vanish and runs shrink to one, so "double   precision" still matches
            // "DOUBLE PRECISION".
            if (!base->empty() && base->back() != ' ') base->push_back(' ');
        } else {
            base->push_back(c);
        }
    }
    while (!base->empty() && base->back() == ' ') base->pop_back();
    if (*p == '(') {
        ++p;
        int* target = a1;
        while (*p && *p != ')') {
            if (*p >= '0' && *p <= '9') {
                long v = 0;
                while (*p >= '0' && *p <= '9') {
                    // Growth stops once the value has six digits, so no digit string can overflow
                    // it: 1234567 ends as 123456. The remaining digits are still consumed.
                    if (v < 100000) v = v * 10 + (*p - '0');
                    ++p;
                }
                if (target) *target = int(v);
                // The first number goes to a1, the second to a2, and further ones are read but
                // dropped.
                target = target == a1 ? a2 : nullptr;
                continue;
            }
            ++p;
        }
    }
}

bool Is(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

// Exact names come first because only they use the arguments. The substring tests further down
// catch the rest with default lengths.
TypeInfo InfoOfDecl(const char* decl) {
    std::string b;
    int a1, a2;
    SplitDeclType(decl, &b, &a1, &a2);
    if (Is(b, {"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"})) return {shDbKindChar, (a1 > 0 ? a1 : 1) + 1, 0, false, false};
    if (Is(b, {"VARCHAR", "NVARCHAR", "VARYING CHARACTER", "CHARACTER VARYING", "TEXT", "STRING"}))
        return {shDbKindVarChar, a1 > 0 ? a1 + 1 : 32767, 0, false, false};
    if (Is(b, {"CLOB"})) return {shDbKindLongText, 32767, 0, false, false};
    if (Is(b, {"BLOB", "BINARY", "VARBINARY", "IMAGE", "BYTEA"})) return {shDbKindBlob, 0, 0, true, false};
    if (Is(b, {"REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8"})) return {shDbKindDouble, 8, 0, false, false};
    // DECIMAL(10,2) gives length 12 and 2 places, DECIMAL(10) length 12 and 0 places, and plain
    // DECIMAL length 31 with the places left open.
    if (Is(b, {"DECIMAL", "NUMERIC", "NUMBER", "MONEY"}))
        return {shDbKindDecimal, a1 > 0 ? a1 + 2 : 31, a2 >= 0 ? a2 : (a1 > 0 ? 0 : -1), false, false};
    if (Is(b, {"BOOLEAN", "BOOL", "BIT"})) return {shDbKindSmallInt, 4, 0, false, true};
    if (Is(b, {"SMALLINT", "TINYINT", "INT2"})) return {shDbKindSmallInt, 4, 0, false, false};
    if (Is(b, {"INT", "INTEGER", "MEDIUMINT", "INT4"})) return {shDbKindInteger, 4, 0, false, false};
    if (Is(b, {"BIGINT", "INT8", "UNSIGNED BIG INT"})) return {shDbKindBigInt, 8, 0, false, false};
    if (Is(b, {"DATE"})) return {shDbKindDate, 12, 0, false, false};
    if (Is(b, {"TIME"})) return {shDbKindTime, 12, 0, false, false};
    if (Is(b, {"DATETIME", "TIMESTAMP"})) return {shDbKindDateTime, 12, 0, false, false};
    if (Is(b, {"ROWVERSION"})) return {shDbKindRowVersion, 64, 0, false, false};
    // Anything else by SQLite's own affinity rules.
    if (b.find("INT") != std::string::npos) return {shDbKindInteger, 4, 0, false, false};
    if (b.find("CHAR") != std::string::npos || b.find("CLOB") != std::string::npos ||
        b.find("TEXT") != std::string::npos)
        return {shDbKindVarChar, 32767, 0, false, false};
    if (b.find("BLOB") != std::string::npos || b.empty()) return {shDbKindBlob, 0, 0, true, false};
    if (b.find("REAL") != std::string::npos || b.find("FLOA") != std::string::npos ||
        b.find("DOUB") != std::string::npos)
        return {shDbKindDouble, 8, 0, false, false};
    return {shDbKindDecimal, 31, -1, false, false};
}

// For columns without a declared type, such as expressions, where only a value can tell the kind.
// wide selects the 64-bit kind, which DefaultBinding binds as a decimal instead of a long. Text
// and null both take the default branch.
TypeInfo InfoOfValueType(int type, bool wide) {
    switch (type) {
    case SQLITE_INTEGER: return wide ? TypeInfo{shDbKindBigInt, 8, 0, false, false} : TypeInfo{shDbKindInteger, 4, 0, false, false};
    case SQLITE_FLOAT: return {shDbKindDouble, 8, 0, false, false};
    case SQLITE_BLOB: return {shDbKindBlob, 0, 0, true, false};
    default: return {shDbKindVarChar, 32767, 0, false, false};
    }
}

// A null pointer, as for a column that comes from no table, is stored as an empty string.
char16_t* PoolText(shTransaction* t, const char* utf8) {
    return shPoolStrDup(t->pool, FromUtf8(utf8 ? utf8 : ""), t->owner);
}

}  // namespace

namespace lvdb {

// ---- Fetch areas ----------------------------------------------------------

// Makes room for `bytes` of value. An engine block keeps its size.
bool EnsureArea(shTransaction* t, shResultColumn* c, size_t bytes) {
    // A block that is large enough is used again, so fetching row after row allocates only when a
    // value outgrows the area.
    if (c->block && size_t(c->bufferLength) >= bytes) return true;
    if (c->engineBlock) return false;
    // Keeps the size within the int32_t of bufferLength and leaves a little room for the
    // indicator.
    if (bytes > 0x7FFFFFF0u) return false;
    size_t want = bytes;
    // Doubling keeps reallocations rare while values grow: a 256-byte area asked for 300 bytes
    // becomes 512. Where doubling would pass the limit, just the bytes needed are taken.
    if (c->block && size_t(c->bufferLength) * 2 > want) want = size_t(c->bufferLength) * 2;
    if (want > 0x7FFFFFF0u) want = bytes;
    int32_t ind = c->indicatorSize > 0 ? c->indicatorSize : 4;
    // One block holds the indicator followed by the value. bufferLength counts the value bytes
    // alone, so the indicator is added here.
    void* nb = c->block ? shPoolRealloc(t->pool, c->block, want + size_t(ind))
                        : shPoolAlloc(t->pool, want + size_t(ind), t->owner);
    if (!nb) return false;
    c->indicatorSize = ind;
    c->block = static_cast<uint8_t*>(nb);
    // Has to be set again after each reallocation, since the block may have moved.
    c->value = c->block + ind;
    c->bufferLength = int32_t(want);
    return true;
}

// The indicator holds the value's length in bytes, or -1 for null. The block must exist by now;
// FetchColumn sees to that before it stores anything.
void SetIndicator(shResultColumn* c, int32_t v) { std::memcpy(c->block, &v, 4); }

// The result is always false, so a caller can report the error and leave in one statement.
bool Bad(shTransaction* t, const shResultColumn* c, const char* what) {
    std::string m = "Column " + std::to_string(c->number) + ": " + what;
    FailUtf8(t, shDbErrConvert, m);
    t->errorColumn = c->number;
    return false;
}

// Stores a value of fixed size and its length.
bool StoreFixed(shTransaction* t, shResultColumn* c, const void* value, size_t bytes) {
    if (!EnsureArea(t, c, bytes)) return Bad(t, c, "the buffer is too small.");
    std::memcpy(c->value, value, bytes);
    SetIndicator(c, int32_t(bytes));
    return true;
}

bool StoreReal(shTransaction* t, shResultColumn* c, double value) {
    // Values from the largest float up to halfway to the next power of two
    // round down to it; from there on they would round to infinity.
    constexpr double kPastLargestReal = 0x1.ffffffp127;
    // Only finite values are tested: infinity and NaN go through and are stored as they are, while
    // 3.5e38 is refused.
    if (std::isfinite(value) && std::fabs(value) >= kPastLargestReal)
        return Bad(t, c, "the value is out of the range of a real.");
    const float f = float(value);
    return StoreFixed(t, c, &f, 4);
}

// ok is false when the conversion before this call failed, and v is then not looked at. A long
// takes -2147483648 to 2147483647, an unsigned long 0 to 4294967295.
bool StoreWhole(shTransaction* t, shResultColumn* c, bool ok, int64_t v) {
    bool ul = c->bindType == shDbTypeULong;
    if (!ok || v < (ul ? 0 : INT32_MIN) || v > (ul ? int64_t(UINT32_MAX) : INT32_MAX))
        return Bad(t, c, ul ? "the value is not an unsigned long in range." : "the value is not a long in range.");
    if (ul) {
        uint32_t u = uint32_t(v);
        return StoreFixed(t, c, &u, 4);
    }
    int32_t s = int32_t(v);
    return StoreFixed(t, c, &s, 4);
}

// Gives back a result code instead of reporting, so that StoreDecimal can word the error. With
// decimals at 2, "-12.345" becomes digits 12345 and exponent -3; one digit is dropped, and as it
// is a 5 the rest rounds up to -12.35. A negative decimals keeps all places.
int DecimalFromUtf8(shDecimal* d, const unsigned char* p, size_t n, int decimals) {
    shDecimalSetNull(d);
    // The number as digits D and exponent E (value = D x 10^E).
    size_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    std::string digits;
    long exponent = 0;
    size_t count = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++count) digits.push_back(char(p[i]));
    if (i < n && p[i] == '.') {
        // Digits after the point join the same string, and each lowers the exponent by one: "1.25"
        // gives 125 and -2.
        for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++count, --exponent) digits.push_back(char(p[i]));
    }
    // At least one digit is required, so "." or a lone sign is invalid.
    if (count == 0 || count > 4096) return shDecimalInvalid;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < n && (p[i] == '+' || p[i] == '-')) down = p[i++] == '-';
        long e = 0;
        size_t start = i;
        // At most six exponent digits are read, so e cannot overflow. A seventh stays unread and
        // makes the test for the end of the text fail.
        for (; i < n && p[i] >= '0' && p[i] <= '9' && i - start < 6; ++i) e = e * 10 + (p[i] - '0');
        if (i == start) return shDecimalInvalid;
        exponent += down ? -e : e;
    }
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    if (i != n) return shDecimalInvalid;
    size_t lead = digits.find_first_not_of('0');
    // Without leading zeros the size of digits is the count that the limits below need. A zero
    // value leaves the string empty.
    digits.erase(0, lead == std::string::npos ? digits.size() : lead);
    // Rounded (half away from zero) to the places the column keeps.
    if (decimals >= 0 && exponent < -long(decimals) && !digits.empty()) {
        // drop may reach or pass the number of digits. 0.006 to two places drops its only digit, a
        // 6, and rounds up to 0.01; 0.0004 would drop two digits of one, so nothing is left and it
        // becomes zero.
        size_t drop = size_t(-long(decimals) - exponent);
        bool up = drop <= digits.size() && digits[digits.size() - drop] >= '5';
        digits.resize(drop < digits.size() ? digits.size() - drop : 0);
        exponent = -long(decimals);
        if (up) {
            // Carries through nines: 9.99 to one place keeps 99, turns it into 00 and gets a 1 in
            // front, which makes 100 with exponent -1, or 10.0.
            size_t k = digits.size();
            while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
            if (k == 0) {
                digits.insert(digits.begin(), '1');
            } else {
                ++digits[k - 1];
            }
        }
    }
    // Zeros at the end of the fraction must not count against the limits: 1.500 becomes 15 with
    // exponent -1.
    while (!digits.empty() && digits.back() == '0' && exponent < 0) {
        digits.pop_back();
        ++exponent;
    }
    if (digits.empty()) {
        shDecimalSetZero(d);
        return shDecimalOk;
    }
    // What is left must fit exactly: at most 28 places and 29 digits.
    size_t whole = exponent >= 0 ? digits.size() + size_t(exponent) : digits.size();
    // For a positive exponent whole includes the zeros to be added, so 12e3 counts five digits. An
    // exponent such as 999999 is thus caught before that many zeros are appended.
    if (exponent < -shDecimalMaxScale || whole > 29) return shDecimalOverflow;
    std::u16string text = negative ? u"-" : u"";
    if (exponent >= 0) {
        text.append(digits.begin(), digits.end());
        text.append(size_t(exponent), u'0');
    } else if (digits.size() > size_t(-exponent)) {
        // Digits 12345 with exponent -2 get the point after the third digit: 123.45.
        size_t point = digits.size() - size_t(-exponent);
        text.append(digits.begin(), digits.begin() + long(point));
        text.push_back(u'.');
        text.append(digits.begin() + long(point), digits.end());
    } else {
        text += u"0.";
        // The number is below 1 here and may need zeros after the point: digits 5 with exponent -3
        // give "0.005".
        text.append(size_t(-exponent) - digits.size(), u'0');
        text.append(digits.begin(), digits.end());
    }
    int rc = shDecimalFromTextN(d, text.data(), text.size());
    if (rc != shDecimalOk) return rc;
    // 29 digits may still pass the largest magnitude, which the record rounds.
    char16_t back[64];
    int length = shDecimalToText(*d, back, 64);
    // text was built without needless zeros, so the two forms can be compared character by
    // character; any difference means that digits were lost.
    if (length < 0 || std::u16string_view(back, size_t(length)) != text) {
        shDecimalSetNull(d);
        return shDecimalOverflow;
    }
    return shDecimalOk;
}

// rc is the result of building *d. Taking it here keeps the reports of conversion errors and of
// rounding errors in one place.
bool StoreDecimal(shTransaction* t, shResultColumn* c, shDecimal* d, int rc) {
    if (rc == shDecimalOk && c->decimals >= 0 && d->scale > c->decimals) rc = shDecimalRound(d, *d, c->decimals);
    if (rc == shDecimalOverflow)
        return Bad(t, c, "the value has more digits than a decimal keeps (29 digits, 28 of them after the point).");
    if (rc != shDecimalOk) return Bad(t, c, "the value is not a decimal number.");
    return StoreFixed(t, c, d, 16);
}

namespace {

// Room in c's area for text of n units and its end, the area grown where it
// may grow; *capUnits: the units it holds. False (reported) when memory ran
// out.
bool TextRoom(shTransaction* t, shResultColumn* c, size_t n, size_t* capUnits) {
    *capUnits = size_t(c->bufferLength) / 2;
    // An engine block that looks too small is no error yet: UTF-8 may shrink to fewer units than
    // n, so the caller tests the final length.
    if (*capUnits < n + 1 && !c->engineBlock) {
        if (!EnsureArea(t, c, (n + 1) * 2)) return Bad(t, c, "out of memory.");
        *capUnits = size_t(c->bufferLength) / 2;
    }
    return true;
}

}  // namespace

bool StoreUtf8Text(shTransaction* t, shResultColumn* c, const unsigned char* p, size_t n, bool binary,
                   bool* plainAscii) {
    // ASCII without a NUL byte is its own units, one a byte.
    bool ascii = plainAscii != nullptr;
    for (size_t k = 0; ascii && k < n; ++k) ascii = p[k] != 0 && p[k] < 0x80;
    if (plainAscii != nullptr) *plainAscii = ascii;
    // UTF-16 never needs more units than UTF-8 has bytes.
    size_t capUnits;
    if (!TextRoom(t, c, n, &capUnits)) return false;
    if (ascii) {
        if (n + 1 > capUnits) return Bad(t, c, "the value is longer than its buffer.");
        auto* out = static_cast<char16_t*>(c->value);
        for (size_t k = 0; k < n; ++k) out[k] = char16_t(p[k]);
        out[n] = 0;
        SetIndicator(c, int32_t(n * 2));
        return true;
    }
    size_t units = Utf8ToUtf16(p, n, static_cast<char16_t*>(c->value), capUnits, true, binary);
    // The count leaves out the terminator, hence the + 1 here and units * 2 as the indicator. A
    // two-byte "é" is one unit and gives an indicator of 2.
    if (units + 1 > capUnits) return Bad(t, c, "the value is longer than its buffer.");
    SetIndicator(c, int32_t(units * 2));
    return true;
}

bool StoreHexText(shTransaction* t, shResultColumn* c, const unsigned char* b, size_t n) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    // "0x" and two digits a byte; empty data is empty text.
    const size_t units = n > 0 ? 2 + 2 * n : 0;
    if (!EnsureArea(t, c, (units + 1) * 2)) return Bad(t, c, "the value is longer than its buffer.");
    char16_t* out = static_cast<char16_t*>(c->value);
    if (n > 0) {
        out[0] = u'0';
        out[1] = u'x';
        for (size_t k = 0; k < n; ++k) {
            out[2 + 2 * k] = kHex[b[k] >> 4];
            out[3 + 2 * k] = kHex[b[k] & 15];
        }
    }
    out[units] = 0;
    SetIndicator(c, int32_t(2 * units));
    return true;
}

bool StoreBytes(shTransaction* t, shResultColumn* c, const void* b, size_t n) {
    if (!EnsureArea(t, c, n > 0 ? n : 1)) return Bad(t, c, "the value is longer than its buffer.");
    if (n) std::memcpy(c->value, b, n);
    // Empty data gets the length 0, which keeps it apart from null with its -1.
    SetIndicator(c, int32_t(n));
    return true;
}

// ---- Number text ----------------------------------------------------------

}  // namespace lvdb

namespace {

// The number inside blanks and tabs, without a leading '+'; false when
// nothing is left.
bool NumberSpan(const unsigned char* p, size_t n, const char** begin, const char** end) {
    const char* b = reinterpret_cast<const char*>(p);
    const char* e = b + n;
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    // std::from_chars takes a minus sign but no plus, so a plus is stepped over here.
    if (b < e && *b == '+') ++b;
    *begin = b;
    *end = e;
    return b != e;
}

}  // namespace

namespace lvdb {

bool ParseDoubleText(const unsigned char* p, size_t n, double* out) {
    const char *b, *e;
    if (!NumberSpan(p, n, &b, &e)) return false;
    auto r = std::from_chars(b, e, *out, std::chars_format::general);
    // The whole span must be used up, so "12abc" fails. from_chars also reads "inf" and "nan",
    // which isfinite turns away.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(*out);
}

bool ParseIntText(const unsigned char* p, size_t n, int64_t* out) {
    const char *b, *e;
    if (!NumberSpan(p, n, &b, &e)) return false;
    auto r = std::from_chars(b, e, *out, 10);
    // Numbers past 64 bits and texts such as "4.0" fail here; IntegralValue then tries them as a
    // double.
    return r.ec == std::errc() && r.ptr == e;
}

}  // namespace lvdb

namespace {

// The column's value as a double: an integer, a real, or a text holding a
// number; false for anything else.
bool DoubleValue(sqlite3_value* v, int type, double* d) {
    if (type == SQLITE_INTEGER) {
        *d = double(sqlite3_value_int64(v));
        return true;
    }
    if (type == SQLITE_FLOAT) {
        *d = sqlite3_value_double(v);
        return true;
    }
    // The type is tested first, so a blob is refused without being read as text.
    return type == SQLITE_TEXT && ParseDoubleText(sqlite3_value_text(v), size_t(sqlite3_value_bytes(v)), d);
}

// An integral value of the column in [lo, hi], truncated toward zero when it
// is a real number; text with a fraction is none (*fraction set).
bool IntegralValue(sqlite3_value* v, int type, int64_t lo, int64_t hi, int64_t* out, bool* fraction) {
    double d;
    if (type == SQLITE_INTEGER) {
        *out = sqlite3_value_int64(v);
        // *out is set even when the value is out of range, so only the result tells whether it
        // counts.
        return *out >= lo && *out <= hi;
    }
    if (type == SQLITE_FLOAT) {
        d = sqlite3_value_double(v);
    } else if (type == SQLITE_TEXT) {
        const unsigned char* p = sqlite3_value_text(v);
        size_t n = size_t(sqlite3_value_bytes(v));
        // Trying an integer first keeps each digit of large whole numbers. Texts such as "4.0" or
        // "1e3" go on as doubles and pass, because they have no fraction.
        if (ParseIntText(p, n, out)) return *out >= lo && *out <= hi;
        if (!ParseDoubleText(p, n, &d)) return false;
        // Text is the value as written: "4.7" is no whole number, and
        // cutting it to 4 would show a value the database does not hold.
        if (d != std::trunc(d)) {
            *fraction = true;
            return false;
        }
    } else {
        return false;
    }
    d = std::trunc(d);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well; its conversion to int64_t would be undefined.
    if (!(d >= double(lo) && d <= double(hi))) return false;
    *out = int64_t(d);
    return true;
}

// ---- Date-time text -------------------------------------------------------

int Digits(const unsigned char* p, size_t n, size_t* pos, int count) {
    // Reads exactly count digits and moves *pos past them. On -1 *pos may be left in the middle of
    // the field.
    int v = 0;
    for (int k = 0; k < count; ++k) {
        if (*pos >= n || p[*pos] < '0' || p[*pos] > '9') return -1;
        v = v * 10 + (p[(*pos)++] - '0');
    }
    return v;
}

// "hh:mm[:ss[.f...]]" at pos; fills the time part.
bool ParseTimePart(const unsigned char* p, size_t n, size_t* pos, shDateTime* d) {
    int h = Digits(p, n, pos, 2);
    if (h < 0 || *pos >= n || p[*pos] != ':') return false;
    ++*pos;
    int mi = Digits(p, n, pos, 2);
    if (mi < 0) return false;
    int se = 0, fr = 0;
    if (*pos < n && p[*pos] == ':') {
        ++*pos;
        se = Digits(p, n, pos, 2);
        if (se < 0) return false;
        if (*pos < n && p[*pos] == '.') {
            ++*pos;
            int digits = 0;
            while (*pos < n && p[*pos] >= '0' && p[*pos] <= '9') {
                // Six digits are kept and further ones are read but dropped: ".25" is filled up to
                // 250000, and ".1234567" becomes 123456.
                if (digits < 6) fr = fr * 10 + (p[*pos] - '0');
                ++digits;
                ++*pos;
            }
            if (digits == 0) return false;
            for (; digits < 6; ++digits) fr *= 10;
        }
    }
    // d is written only after this test, so a bad time changes nothing in it. Second 60 is refused
    // too.
    if (h > 23 || mi > 59 || se > 59) return false;
    d->hour = uint8_t(h);
    d->minute = uint8_t(mi);
    d->second = uint8_t(se);
    d->fraction = fr;
    return true;
}

}  // namespace

namespace lvdb {

bool ParseIsoDateTime(const unsigned char* p, size_t n, shDateTime* d, bool* hasDate, bool* hasTime) {
    shDateTimeSetNull(d);
    *hasDate = *hasTime = false;
    size_t pos = 0;
    // Dashes at the fifth and eighth characters mark a date; anything else has to be a time alone.
    if (n >= 10 && p[4] == '-' && p[7] == '-') {
        int y = Digits(p, n, &pos, 4);
        ++pos;
        int mo = Digits(p, n, &pos, 2);
        ++pos;
        int da = Digits(p, n, &pos, 2);
        // The three fields are read without tests in between, since Digits never reads past n. A
        // failed field is -1 and is caught here together with a zero.
        if (y < 1 || mo < 1 || da < 1) return false;
        if (shDateTimeFromYMD(d, y, mo, da) != 0) return false;
        shDateTimeSetTimeNull(d);
        *hasDate = true;
        if (pos < n && (p[pos] == ' ' || p[pos] == 'T')) {
            ++pos;
            if (!ParseTimePart(p, n, &pos, d)) return false;
            *hasTime = true;
        }
    } else {
        shDateTimeSetDateNull(d);
        if (!ParseTimePart(p, n, &pos, d)) return false;
        *hasTime = true;
    }
    // After a date alone the text must end; not even a blank may follow.
    if (!*hasTime) return pos == n;
    // A zone after the time, as SQLite's date functions read it: "Z", or an
    // offset "+hh:mm" (also "+hhmm" or "+hh"); the value becomes UTC.
    while (pos < n && p[pos] == ' ') ++pos;
    if (pos < n && (p[pos] == 'Z' || p[pos] == 'z')) {
        ++pos;
    } else if (pos < n && (p[pos] == '+' || p[pos] == '-')) {
        int sign = p[pos++] == '-' ? -1 : 1;
        int oh = Digits(p, n, &pos, 2);
        int om = 0;
        if (pos < n && p[pos] == ':') ++pos;
        if (pos < n) om = Digits(p, n, &pos, 2);
        if (oh < 0 || om < 0 || oh > 14 || om > 59) return false;
        // UTC is the local time minus the offset. "01:30+02:00" gives 90 - 120 = -30 minutes, so
        // days is -1 and the minutes become 1410, which is 23:30 on the day before.
        int minutes = d->hour * 60 + d->minute - sign * (oh * 60 + om);
        int days = minutes < 0 ? -1 : minutes >= 24 * 60 ? 1 : 0;
        minutes -= days * 24 * 60;
        d->hour = uint8_t(minutes / 60);
        d->minute = uint8_t(minutes % 60);
        // The largest offset, 14:59, is shorter than a day, so one day of correction is enough. A
        // time without a date just wraps around midnight.
        if (*hasDate && days != 0 && shDateAddDays(d, days) != 0) return false;
    }
    return pos == n;
}

bool DateTimeOfKind(shDateTime* d, int32_t kind, bool hasDate, bool hasTime) {
    // Fits the parsed parts to the bind type: the part that the type does not show is cleared, and
    // the part it is named for must be there.
    switch (kind) {
    case shDbTypeDate:
        if (!hasDate) return false;
        shDateTimeSetTimeNull(d);
        return true;
    case shDbTypeTime:
        if (!hasTime) return false;
        shDateTimeSetDateNull(d);
        return true;
    default:
        // A date bound as a date-time gets midnight. A time without a date stays without one.
        if (hasDate && !hasTime) d->hour = d->minute = d->second = 0, d->fraction = 0;
        return true;
    }
}

}  // namespace lvdb

namespace {

// True for the text "yyyy-mm-dd hh:mm:ss" that ParseIsoDateTime read whole:
// the text WriteDateTimeText gives a date-time without a fraction, so the
// value rebinds as the very same stored text.
bool IsDateTimeStorageForm(const unsigned char* p, size_t n) {
    // Nineteen characters leave no room for a fraction or a zone after the seconds.
    return n == 19 && p[10] == ' ' && p[13] == ':' && p[16] == ':';
}

// The date-time of a stored text; *sameForm tells that the text is the one
// the value binds as (a date-time column's storage form).
bool DateTimeValue(shTransaction* t, sqlite3_value* v, int32_t kind, shDateTime* d, bool* sameForm) {
    // Integers and reals are refused, although SQLite's own date functions would read a number as
    // a Julian day.
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const unsigned char* p = sqlite3_value_text(v);
    size_t n = size_t(sqlite3_value_bytes(v));
    bool hasDate = false, hasTime = false;
    if (ParseIsoDateTime(p, n, d, &hasDate, &hasTime)) {
        *sameForm = kind == shDbTypeDateTime && hasDate && hasTime && IsDateTimeStorageForm(p, n);
    } else {
        // Other written forms ("5/6/2024 10:00", "Jan 5, 2024") through the
        // lenient parser; it reads no further than the text.
        if (n > 200) return false;
        char16_t w[201];
        Utf8ToUtf16(p, n, w, 201);
        int kinds[3] = {shDateKindDateTime, shDateKindDate, shDateKindTime};
        bool ok = false;
        // The combined form is tried before a date or a time alone, and the first that fits wins.
        for (int k : kinds) {
            if (shCheckDateTime(d, w, k, 1) == 0) {
                ok = true;
                break;
            }
        }
        if (!ok) return false;
        // The lenient parser gives no flags, so the parts it found are read from the value.
        // *sameForm is not set on this path and keeps the caller's false.
        hasDate = !shDateIsNull(*d);
        hasTime = !shTimeIsNull(*d);
    }
    (void)t;
    return DateTimeOfKind(d, kind, hasDate, hasTime);
}

}  // namespace

namespace lvdb {

// Used to word error messages; a bind type without a case reads as "text".
const char* TypeName(int32_t bindType) {
    switch (bindType) {
    case shDbTypeDouble: return "number";
    case shDbTypeDecimal: return "decimal";
    case shDbTypeDate: return "date";
    case shDbTypeTime: return "time";
    case shDbTypeDateTime: return "datetime";
    case shDbTypeULong: return "unsigned long";
    case shDbTypeReal: return "real";
    case shDbTypeLong:
    case shDbTypeProcLong: return "long";
    default: return "text";
    }
}

void DescribeColumn(shTransaction* t, sqlite3_stmt* stmt, int i, shResultColumn* c, int peekType) {
    const char* decl = sqlite3_column_decltype(stmt, i);
    TypeInfo info;
    if (decl) {
        info = InfoOfDecl(decl);
    } else {
        bool wide = false;
        // peekType is the storage class of a value seen in the column and matters only without a
        // declared type. The added 100 marks an integer that needs the 64-bit kind.
        if (peekType == SQLITE_INTEGER + 100) {
            peekType = SQLITE_INTEGER;
            wide = true;
        }
        info = InfoOfValueType(peekType, wide);
    }
    // SQLite counts columns from 0, the descriptions and error messages from 1.
    c->number = i + 1;
    c->dataKind = info.kind;
    c->dbLength = info.length;
    c->decimals = info.decimals;
    c->longBinary = info.longBinary ? 1 : 0;
    c->columnType = info.boolean ? shColBoolean : shDbColumnTypeOfKind(info.kind, info.longBinary);
    const char* table = sqlite3_column_table_name(stmt, i);
    // SQLite gives no table name for an expression, which is how a computed column is told from a
    // stored one.
    c->computed = table ? 0 : 1;
    c->name = PoolText(t, sqlite3_column_name(stmt, i));
    c->tableName = PoolText(t, table);
    c->declaredType = PoolText(t, decl);
    DefaultBinding(c, info.kind, info.length);
}

// Sets up the binding but allocates nothing; FetchColumn makes the area when the first value
// arrives.
void DefaultBinding(shResultColumn* c, int32_t kind, int32_t length) {
    c->indicatorSize = 4;
    c->secondType = 0;
    switch (kind) {
    case shDbKindChar:
    case shDbKindVarChar:
    case shDbKindLongText:
        c->bindType = shDbTypeText;
        // Only a starting size, two bytes a unit and at most 128 units; TextRoom enlarges it for
        // longer text. VARCHAR(20) has length 21 and starts with 42 bytes.
        c->bufferLength = (length < 128 ? length : 128) * 2;
        break;
    case shDbKindDouble:
        c->bindType = shDbTypeDouble;
        c->bufferLength = 8;
        break;
    case shDbKindBigInt:  // whole: a double rounds past 2^53
    case shDbKindDecimal:
        c->bindType = shDbTypeDecimal;
        c->bufferLength = 16;
        break;
    case shDbKindSmallInt:
    case shDbKindInteger:
        c->bindType = shDbTypeLong;
        c->bufferLength = 4;
        break;
    case shDbKindDate:
    case shDbKindTime:
    case shDbKindDateTime:
        c->bindType = kind;  // kinds 7-9 share the type codes
        c->bufferLength = 12;
        break;
    case shDbKindRowVersion:
        c->bindType = shDbTypeTimestamp;
        c->bufferLength = 64;
        break;
    default:
        c->bindType = shDbTypeBinary;
        c->bufferLength = 256;
        break;
    }
}

namespace {

// Converts the value v (of storage class type, not null) into c's area.
// *sameForm tells that the value binds again as the very same stored value
// (false: not known, NoteSqliteForm finds out).
bool StoreColumnValue(shTransaction* t, sqlite3_value* v, int type, shResultColumn* c, bool* sameForm) {
    switch (c->bindType) {
    case shDbTypeFixedText:
    case shDbTypeText:
    case shDbTypeTimestamp: {
        if (c->secondType == shDbSecondBinaryHex && type == SQLITE_BLOB)
            return StoreHexText(t, c, static_cast<const unsigned char*>(sqlite3_value_blob(v)),
                                size_t(sqlite3_value_bytes(v)));
        if (type == SQLITE_BLOB) {
            const void* b = sqlite3_value_blob(v);
            const size_t n = size_t(sqlite3_value_bytes(v));
            // sqlite3_value_blob returns null for an empty blob, hence the empty literal in its
            // place.
            return StoreUtf8Text(t, c, static_cast<const unsigned char*>(b ? b : ""), n, true);
        }
        // Numbers are turned into text by this call. It has to come before sqlite3_value_bytes, so
        // that the length is that of the converted text.
        const unsigned char* p = sqlite3_value_text(v);
        if (!p) return Bad(t, c, "out of memory.");
        const size_t n = size_t(sqlite3_value_bytes(v));
        // Stored text of ASCII without a NUL binds again as the same bytes.
        bool ascii = false;
        // A number read as text is plain ASCII too, but it would bind again as text and not as a
        // number; that is why the storage class is tested as well.
        if (!StoreUtf8Text(t, c, p, n, false, &ascii)) return false;
        *sameForm = ascii && type == SQLITE_TEXT;
        return true;
    }
    case shDbTypeDouble: {
        double d;
        if (!DoubleValue(v, type, &d)) return Bad(t, c, "the value is not a number.");
        *sameForm = type == SQLITE_FLOAT && d == d;
        // Integers and texts do not count as the same form, since they would bind again as a real.
        // The test d == d leaves out NaN.
        return StoreFixed(t, c, &d, 8);
    }
    case shDbTypeDecimal: {
        shDecimal dv;
        int rc;
        if (type == SQLITE_INTEGER) {
            rc = shDecimalFromInt64(&dv, sqlite3_value_int64(v));
        } else if (type == SQLITE_FLOAT) {
            // The shortest text that reads back as the same double.
            char text[40];
            // A stored 0.1 becomes "0.1", where expanding the double exactly would bring in digits
            // that nobody wrote, such as 0.1000000000000000055.
            auto r = std::to_chars(text, text + sizeof text, sqlite3_value_double(v));
            rc = r.ec == std::errc() ? DecimalFromUtf8(&dv, reinterpret_cast<const unsigned char*>(text),
                                                       size_t(r.ptr - text), c->decimals)
                                     : shDecimalInvalid;
        } else if (type == SQLITE_TEXT) {
            rc = DecimalFromUtf8(&dv, sqlite3_value_text(v), size_t(sqlite3_value_bytes(v)), c->decimals);
        } else {
            rc = shDecimalInvalid;
        }
        return StoreDecimal(t, c, &dv, rc);
    }
    case shDbTypeDate:
    case shDbTypeTime:
    case shDbTypeDateTime: {
        shDateTime d;
        if (!DateTimeValue(t, v, c->bindType, &d, sameForm)) {
            std::string m = std::string("the value is not a ") + TypeName(c->bindType) + ".";
            return Bad(t, c, m.c_str());
        }
        return StoreFixed(t, c, &d, 12);
    }
    case shDbTypeLong:
    case shDbTypeProcLong:
    case shDbTypeULong: {
        int64_t iv = 0;
        bool ul = c->bindType == shDbTypeULong;
        bool fraction = false;
        // ok is handed on to StoreWhole, which words the range error; only a text with a fraction
        // is reported here.
        bool ok = IntegralValue(v, type, ul ? 0 : INT32_MIN, ul ? int64_t(UINT32_MAX) : INT32_MAX, &iv, &fraction);
        if (fraction) return Bad(t, c, "the text is not a whole number.");
        *sameForm = ok && type == SQLITE_INTEGER;
        return StoreWhole(t, c, ok, iv);
    }
    case shDbTypeReal: {
        double d;
        if (!DoubleValue(v, type, &d)) return Bad(t, c, "the value is not a number.");
        // *sameForm stays false, because a float may no longer equal the stored double.
        return StoreReal(t, c, d);
    }
    case shDbTypeBinary:
        // For empty data the pointer may be null; StoreBytes copies nothing when the size is 0.
        return StoreBytes(t, c, sqlite3_value_blob(v), size_t(sqlite3_value_bytes(v)));
    default:
        FailUtf8(t, shDbErrUsage, "Column " + std::to_string(c->number) + ": unknown bind type " +
                                      std::to_string(c->bindType) + ".");
        return false;
    }
}

}  // namespace

bool FetchColumn(shTransaction* t, sqlite3_stmt* stmt, int i, shResultColumn* c) {
    ClearForm(c);
    // A null value needs the block as well, because its indicator is written there.
    if (!c->block && !EnsureArea(t, c, size_t(c->bufferLength > 0 ? c->bufferLength : 16)))
        return Bad(t, c, "no room for the value.");
    // The column's value object: cheaper to read than the column calls.
    sqlite3_value* v = sqlite3_column_value(stmt, i);
    // The storage class has to be read before any conversion: after one, SQLite leaves the result
    // of sqlite3_value_type undefined.
    int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        // Only the indicator changes. The value bytes keep what an earlier row left there, so
        // readers must look at the indicator first.
        SetIndicator(c, -1);
        return true;
    }
    bool sameForm = false;
    if (!StoreColumnValue(t, v, type, c, &sameForm)) return false;
    // Runs only after a successful store, and only where the conversion could not tell that the
    // value binds again unchanged.
    if (!sameForm && !NoteSqliteForm(t, c, v, type)) return Bad(t, c, "out of memory.");
    return true;
}

// Lays a column over the caller's string, so that the ordinary store functions can fill a buffer
// of fixed size. The column points into *area, which must stay alive and unchanged while the
// column is in use. engineBlock keeps the area from being reallocated.
shResultColumn FixedAreaColumn(int32_t number, int32_t dbType, int32_t decimals, int32_t size, std::string* area) {
    area->assign(size_t(size) + 8, '\0');
    shResultColumn c{};
    c.number = number;
    c.bindType = dbType;
    c.decimals = decimals;
    c.indicatorSize = 4;
    c.block = reinterpret_cast<uint8_t*>(area->data());
    c.value = c.block + 4;
    c.bufferLength = size;
    c.engineBlock = 1;
    return c;
}

bool ConvertInto(shTransaction* t, sqlite3_stmt* stmt, int i, int32_t dbType, int32_t decimals,
                 void* buffer, int32_t size) {
    std::string area;
    shResultColumn c = FixedAreaColumn(i + 1, dbType, decimals, size, &area);
    bool ok = FetchColumn(t, stmt, i, &c);
    // The form lies in the pool and not in area. It is freed before ok is tested, so that a failed
    // fetch does not leave it behind.
    if (c.form != nullptr) shPoolFree(t->pool, c.form);
    if (!ok) return false;
    // Copies all of size, not just the value's length. The area began as zeros, so a short value
    // is followed by zeros and a null gives zeros alone.
    std::memcpy(buffer, c.value, size_t(size));
    return true;
}

// Does no range checks; DateTimeStorageText makes them first. The longest text, such as
// "2024-05-06 10:00:00.123456", has 26 characters, so out needs 27 with the terminator. The result
// leaves the terminator out.
size_t WriteDateTimeText(const shDateTime& d, int32_t dbType, char* out) {
    auto put = [&out](int v, int width) {
        // Fills the digits from the right and pads with zeros: put(7, 2) writes "07".
        for (int k = width - 1; k >= 0; --k, v /= 10) out[k] = char('0' + v % 10);
        out += width;
    };
    char* start = out;
    bool hasDate = !shDateIsNull(d), hasTime = !shTimeIsNull(d);
    if (hasDate && dbType != shDbTypeTime) {
        // Years are kept from 1900 and months from 0, so year 124 and month 4 are written as
        // "2024-05".
        put(d.year + 1900, 4);
        *out++ = '-';
        put(d.month + 1, 2);
        *out++ = '-';
        put(d.day, 2);
    }
    if (dbType == shDbTypeDateTime || dbType == shDbTypeTime) {
        if (out != start) *out++ = ' ';
        // A date-time without a time part is written with 00:00:00.
        put(hasTime ? d.hour : 0, 2);
        *out++ = ':';
        put(hasTime ? d.minute : 0, 2);
        *out++ = ':';
        put(hasTime ? d.second : 0, 2);
        // SQLite's own form: a fraction only when it is not zero, in
        // milliseconds as SQLite writes them ("10:00:00.250"), with more
        // digits only where the value has them.
        int fraction = hasTime ? d.fraction : 0;
        if (fraction != 0) {
            *out++ = '.';
            put(fraction, 6);
            // At most three zeros are cut, which keeps the milliseconds whole: 250000 gives ".250"
            // and 250500 gives ".2505".
            for (int k = 0; k < 3 && out[-1] == '0'; ++k) --out;
        }
    }
    *out = 0;
    return size_t(out - start);
}

// The checks come before the writing, so on false neither out nor *len has changed. A value with
// neither a date nor a time has no stored text.
bool DateTimeStorageText(const shDateTime& d, int32_t dbType, char* out, size_t capacity, size_t* len) {
    bool hasDate = !shDateIsNull(d), hasTime = !shTimeIsNull(d);
    if (dbType == shDbTypeDate && !hasDate) return false;
    if (dbType == shDbTypeTime && !hasTime) return false;
    if (!hasDate && !hasTime) return false;
    if (hasDate && dbType != shDbTypeTime) {
        int y = d.year + 1900;
        // d.month counts from 0 and is tested first, so shDaysInMonth is never asked about a month
        // past 11.
        if (y < 1 || y > 9999 || d.month > 11 || d.day < 1 || d.day > shDaysInMonth(y, d.month)) return false;
    }
    if (hasTime && (dbType == shDbTypeDateTime || dbType == shDbTypeTime) &&
        (d.hour > 23 || d.minute > 59 || d.second > 59 || d.fraction < 0 || d.fraction > 999999))
        return false;
    // Written to a local buffer first, so that the capacity is compared with the real length.
    char text[40];
    size_t n = WriteDateTimeText(d, dbType, text);
    if (n + 1 > capacity) return false;
    std::memcpy(out, text, n + 1);
    *len = n;
    return true;
}

// Removes one prefix at most. The result still points into the caller's text.
std::u16string_view HexDigitsOf(std::u16string_view text) {
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text.remove_prefix(2);
    return text;
}

// Reads back what StoreHexText writes: "0xABCD" gives the two bytes AB CD. The prefix is optional,
// both letter cases count, and empty text gives no bytes.
bool HexToBytes(const char16_t* text, size_t length, std::string* out) {
    std::u16string_view digits = HexDigitsOf(std::u16string_view(text, length));
    const char16_t* s = digits.data();
    const size_t n = digits.size();
    // An odd count is refused before out is cleared. A bad digit further on leaves the bytes
    // decoded so far in out, so its content counts only when the result is true.
    if (n % 2) return false;
    out->clear();
    out->reserve(n / 2);
    auto val = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    for (size_t k = 0; k < n; k += 2) {
        int hi = val(s[k]), lo = val(s[k + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(char(hi * 16 + lo));
    }
    return true;
}

}  // namespace lvdb
