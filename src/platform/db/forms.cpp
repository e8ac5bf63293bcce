// Database forms of fetched SQLite values: whether a value converted into its
// binding comes back as the very same stored value when it is bound again
// (as BindParams binds it), and the stored value's own bytes when it does not.
#include "platform/db/db_internal.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"

#include <cstring>
#include <string>

using namespace lvdb;

namespace {

// An integer and a double that SQLite compares as equal and that each stand
// for the other exactly.
bool SameNumber(int64_t i, double d) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (!(d >= -kTwo63 && d < kTwo63)) return false;
    return int64_t(d) == i && double(i) == d;
}

// The stored number v (INTEGER or FLOAT) and a bound integer or double.
bool NumberIs(sqlite3_value* v, int type, bool boundIsInteger, int64_t boundInteger, double boundDouble) {
    if (type == SQLITE_INTEGER) {
        int64_t i = sqlite3_value_int64(v);
        return boundIsInteger ? i == boundInteger : SameNumber(i, boundDouble);
    }
    if (type == SQLITE_FLOAT) {
        double x = sqlite3_value_double(v);
        return boundIsInteger ? SameNumber(boundInteger, x) : x == boundDouble;
    }
    return false;
}

bool TextIs(sqlite3_value* v, int type, const char* text, size_t n) {
    return type == SQLITE_TEXT && size_t(sqlite3_value_bytes(v)) == n &&
           std::memcmp(sqlite3_value_text(v), text, n) == 0;
}

// A text read into wide text and written back as UTF-8 is the same bytes
// unless it holds a NUL (the item ends there) or bytes that are not UTF-8.
bool TextRoundTrips(sqlite3_value* v, const shResultColumn* c) {
    const auto* p = static_cast<const unsigned char*>(sqlite3_value_text(v));
    size_t n = size_t(sqlite3_value_bytes(v));
    bool ascii = true;
    for (size_t k = 0; k < n; ++k) {
        if (p[k] == 0) return false;
        if (p[k] >= 0x80) ascii = false;
    }
    if (ascii) return true;
    int32_t bytes = shDbIndicator(*c);
    std::string back;
    AppendUtf8(back, static_cast<const char16_t*>(c->value), size_t(bytes > 0 ? bytes / 2 : 0));
    return back.size() == n && std::memcmp(back.data(), p, n) == 0;
}

bool DecimalRebinds(sqlite3_value* v, int type, const shDecimal& dv) {
    // BindParams: whole numbers as integers, values a double holds exactly as
    // doubles, anything else as text.
    int64_t whole;
    shDecimal back;
    double d = shDecimalToDouble(dv);
    if (dv.scale == 0 && shDecimalToInt64(dv, &whole) == shDecimalOk) return NumberIs(v, type, true, whole, 0);
    if (shDecimalFromDouble(&back, d) == shDecimalOk && shDecimalCompare(back, dv) == 0)
        return NumberIs(v, type, false, 0, d);
    char16_t w[64];
    int n = shDecimalToText(dv, w, 64);
    if (n < 0) return false;
    std::string text;
    AppendUtf8(text, w, size_t(n));
    return TextIs(v, type, text.data(), text.size());
}

bool RebindsExactly(sqlite3_value* v, int type, const shResultColumn* c) {
    switch (c->bindType) {
    case shDbTypeFixedText:
    case shDbTypeText:
    case shDbTypeTimestamp:
        if (c->secondType == shDbSecondBinaryHex && type == SQLITE_BLOB) return true;
        return type == SQLITE_TEXT && TextRoundTrips(v, c);
    case shDbTypeDouble: {
        double d;
        std::memcpy(&d, c->value, 8);
        return NumberIs(v, type, false, 0, d);
    }
    case shDbTypeReal: {
        float f;
        std::memcpy(&f, c->value, 4);
        return NumberIs(v, type, false, 0, double(f));
    }
    case shDbTypeDecimal: {
        shDecimal dv;
        std::memcpy(&dv, c->value, 16);
        return DecimalRebinds(v, type, dv);
    }
    case shDbTypeDate:
    case shDbTypeTime:
    case shDbTypeDateTime: {
        shDateTime d;
        std::memcpy(&d, c->value, 12);
        char text[40];
        size_t n = WriteDateTimeText(d, c->bindType, text);
        return TextIs(v, type, text, n);
    }
    case shDbTypeLong:
    case shDbTypeProcLong: {
        int32_t i;
        std::memcpy(&i, c->value, 4);
        return NumberIs(v, type, true, i, 0);
    }
    case shDbTypeULong: {
        uint32_t u;
        std::memcpy(&u, c->value, 4);
        return NumberIs(v, type, true, u, 0);
    }
    default:
        return true;  // binary values are never looked for
    }
}

}  // namespace

namespace lvdb {

bool KeepForm(shTransaction* t, shResultColumn* c, uint8_t kind, const void* bytes, size_t n) {
    if (n > 0x7FFFFFF0u) return false;
    if (c->form == nullptr || size_t(c->formCapacity) < n) {
        size_t want = n < 32 ? 32 : n;
        void* block = c->form ? shPoolRealloc(t->pool, c->form, want) : shPoolAlloc(t->pool, want, t->owner);
        if (block == nullptr) return false;
        c->form = static_cast<uint8_t*>(block);
        c->formCapacity = int32_t(want);
    }
    if (n > 0) std::memcpy(c->form, bytes, n);
    c->formKind = kind;
    c->formLength = int32_t(n);
    return true;
}

bool NoteSqliteForm(shTransaction* t, shResultColumn* c, sqlite3_value* v, int type) {
    if (RebindsExactly(v, type, c)) return true;
    switch (type) {
    case SQLITE_INTEGER: {
        int64_t i = sqlite3_value_int64(v);
        return KeepForm(t, c, shDbFormInteger, &i, 8);
    }
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(v);
        return KeepForm(t, c, shDbFormReal, &d, 8);
    }
    case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(v);
        return KeepForm(t, c, shDbFormText, p, size_t(sqlite3_value_bytes(v)));
    }
    default:
        return KeepForm(t, c, shDbFormBlob, sqlite3_value_blob(v), size_t(sqlite3_value_bytes(v)));
    }
}

}  // namespace lvdb
