// PostgreSQL statements: markers rewritten to $n with their values, prepare
// and describe, execute through a cursor or at once, batched fetch, the
// reuse requests of the update run and the identity read-back.
#include "platform/db/pg_internal.h"
#include "platform/db/statement_cancel.h"
#include "platform/db/sqltext.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace lvdb;

namespace {

// The server's fixed type numbers for its built-in types, sent as parameter types. A type of 0 in
// their place leaves the choice to the server, which infers it from where the marker stands.
constexpr unsigned kOidBytea = 17, kOidInt8 = 20, kOidInt4 = 23, kOidFloat4 = 700, kOidFloat8 = 701,
                   kOidDate = 1082, kOidTime = 1083, kOidTimestamp = 1114, kOidNumeric = 1700;

// Every unit from 0x80 up counts as a letter, in line with the server's own rule for names, so
// accented letters and surrogate halves don't break a name apart.
bool IdentStart(char16_t c) { return c == u'_' || text16::IsAlpha(c) || c >= 0x80; }
// A dollar sign may stand inside a name but not begin one. That is why "a$1" is read as one name
// and not as a name followed by a marker.
bool IdentChar(char16_t c) { return c == u'_' || c == u'$' || text16::IsAlnum(c) || c >= 0x80; }
bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ---- Values -----------------------------------------------------------------

bool BindFail(shTransaction* t, int k, const char* what) {
    FailUtf8(t, shDbErrConvert, "Parameter " + std::to_string(k) + ": " + what);
    return false;
}

// The four vectors run in parallel: index n - 1 in each belongs to $n. PgBindValue adds its values
// through here, one call per record, which keeps them in step. Format 0 is text, 1 is raw binary.
void Push(PgParams* out, std::string value, unsigned type, int format, bool null = false) {
    out->values.push_back(std::move(value));
    out->isNull.push_back(null ? 1 : 0);
    out->types.push_back(type);
    out->formats.push_back(format);
}

// Without a precision, to_chars writes the shortest text that reads back as the same value of type
// T, and ignores the locale. T therefore matters: a float 0.1 gives "0.1", while the same value
// widened to double would give a long tail of digits.
template <class T>
std::string NumberText(T v) {
    // Handled before to_chars, which would write "nan" and "inf" instead of the server's own
    // spellings.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

}  // namespace

namespace lvdb {

// Appends the value of record p (parameter k) in the form the server reads.
bool PgBindValue(shTransaction* t, int k, const BoundParam* p, PgParams* out) {
    // A negative length means NULL for every type code, so it is tested before the data pointer is
    // looked at. Type 0 lets the server take the type from the context.
    if (p->length < 0) {
        Push(out, std::string(), 0, 0, true);
        return true;
    }
    switch (p->dbType) {
    case shDbTypeFixedText:
    case shDbTypeText:
    case shDbTypeTimestamp: {
        if (p->length > 0 && !p->data) return BindFail(t, k, "no value data.");
        // The length counts UTF-16 units and the capacity counts bytes: 11 characters need 22
        // bytes and are refused in a block of 20. The 64-bit product cannot overflow; a capacity
        // of 0 or less skips the test.
        if (p->capacity > 0 && int64_t(p->length) * 2 > p->capacity) return BindFail(t, k, "the length exceeds the value block.");
        const char16_t* s = static_cast<const char16_t*>(p->data);
        // Hexadecimal text is decoded here and sent as raw bytes in binary format, so the server
        // has no escape syntax to parse.
        if (p->secondType == shDbSecondBinaryHex) {
            std::string bytes;
            if (!HexToBytes(s, size_t(p->length), &bytes)) return BindFail(t, k, "the text is not hexadecimal digits.");
            Push(out, std::move(bytes), kOidBytea, 1);
            return true;
        }
        std::string value;
        AppendValueUtf8(value, s ? s : u"", size_t(p->length));
        // Text-format values reach the server as C strings, so one with an embedded NUL would be
        // cut short without an error.
        if (value.find('\0') != std::string::npos)
            return BindFail(t, k, "the text holds a NUL character, which the database cannot store.");
        // Sent without a type, so the same text can serve a varchar, a date or a timestamp column.
        Push(out, std::move(value), 0, 0);
        return true;
    }
    case shDbTypeDouble: {
        if (!p->data) return BindFail(t, k, "no value data.");
        double d;
        // Copied rather than read through a cast pointer, so the value block may have any
        // alignment. The other fixed-size types are read the same way.
        std::memcpy(&d, p->data, 8);
        Push(out, NumberText(d), kOidFloat8, 0);
        return true;
    }
    case shDbTypeReal: {
        if (!p->data) return BindFail(t, k, "no value data.");
        float f;
        std::memcpy(&f, p->data, 4);
        Push(out, NumberText(f), kOidFloat4, 0);
        return true;
    }
    case shDbTypeLong:
    case shDbTypeProcLong: {
        if (!p->data) return BindFail(t, k, "no value data.");
        int32_t v;
        std::memcpy(&v, p->data, 4);
        Push(out, std::to_string(v), kOidInt4, 0);
        return true;
    }
    case shDbTypeULong: {
        if (!p->data) return BindFail(t, k, "no value data.");
        uint32_t v;
        std::memcpy(&v, p->data, 4);
        // Typed int8 because the upper half of the range does not fit int4: 4294967295 against a
        // maximum of 2147483647.
        Push(out, std::to_string(v), kOidInt8, 0);
        return true;
    }
    case shDbTypeDecimal: {
        if (!p->data) return BindFail(t, k, "no value data.");
        shDecimal v;
        std::memcpy(&v, p->data, 16);
        // A decimal can be null in its own value although the length is not negative. It is sent
        // as NULL but keeps the numeric type.
        if (shDecimalIsNull(v)) {
            Push(out, std::string(), kOidNumeric, 0, true);
            return true;
        }
        char16_t w[64];
        int n = shDecimalToText(v, w, 64);
        if (n < 0) return BindFail(t, k, "the decimal cannot be written.");
        Push(out, ToUtf8(std::u16string_view(w, size_t(n))), kOidNumeric, 0);
        return true;
    }
    case shDbTypeDate:
    case shDbTypeTime:
    case shDbTypeDateTime: {
        if (!p->data) return BindFail(t, k, "no value data.");
        shDateTime d;
        std::memcpy(&d, p->data, 12);
        unsigned oid = p->dbType == shDbTypeDate ? kOidDate : p->dbType == shDbTypeTime ? kOidTime : kOidTimestamp;
        // NULL only when both the date and the time part are null. With just one of them null,
        // DateTimeStorageText decides whether the value can be written for this type.
        if (shDateIsNull(d) && shTimeIsNull(d)) {
            Push(out, std::string(), oid, 0, true);
            return true;
        }
        char b[40];
        size_t n = 0;
        if (!DateTimeStorageText(d, p->dbType, b, sizeof b, &n)) return BindFail(t, k, "the date-time value is not valid.");
        Push(out, std::string(b, n), oid, 0);
        return true;
    }
    case shDbTypeBinary:
        if (p->length > 0 && !p->data) return BindFail(t, k, "no value data.");
        // The explicit length keeps zero bytes in the value. Length 0 with no data gives an empty
        // value, not NULL.
        Push(out, std::string(static_cast<const char*>(p->data ? p->data : ""), size_t(p->length)), kOidBytea, 1);
        return true;
    case shDbTypeDatabaseForm: {
        // The server's own text of the value, read as the column's type.
        if (!p->data) return BindFail(t, k, "no value data.");
        const auto* form = static_cast<const char*>(p->data);
        // The block holds one tag byte before the text, and the length does not count it: a text
        // of length 5 needs 6 bytes.
        if (p->capacity > 0 && int64_t(p->length) + 1 > p->capacity) return BindFail(t, k, "the length exceeds the value block.");
        if (form[0] != char(shDbFormText)) return BindFail(t, k, "the form is not the server's text.");
        Push(out, std::string(form + 1, size_t(p->length)), 0, 0);
        return true;
    }
    default:
        return BindFail(t, k, "unknown DB type code.");
    }
}

}  // namespace lvdb

namespace {

// ---- Markers ----------------------------------------------------------------

bool NameIs(const BoundParam* p, std::u16string_view name) {
    // The name field holds at most 48 characters and may fill them without a terminator, hence the
    // bounded scan.
    size_t len = 0;
    while (len < 48 && p->name[len]) ++len;
    // The record's first character, its marker sign, is skipped, so a record named ":id" also
    // matches "$id" or "@id" in the text. The rest is compared exactly, including case.
    return len > 1 && std::u16string_view(p->name + 1, len - 1) == name;
}

// "ParmN" (any case) as N; 0 otherwise.
int ParmNumber(std::u16string_view name) {
    if (name.size() < 5 || !text16::EqualNoCase(std::u16string(name.substr(0, 4)), u"parm")) return 0;
    long v = 0;
    for (char16_t c : name.substr(4)) {
        // Testing the limit before each multiplication keeps v far below the range of a 32-bit
        // long. "Parm12" gives 12; "ParmX" gives 0, and the caller then looks the marker up by
        // name.
        if (!Digit(c) || v > 1000000) return 0;
        v = v * 10 + (c - u'0');
    }
    return int(v);
}

// Expects digits only. An oversized number gives 0, which PgBindText treats like "?0": a marker
// without a value.
int Number(std::u16string_view digits) {
    long v = 0;
    for (char16_t c : digits) {
        if (v > 1000000) return 0;
        v = v * 10 + (c - u'0');
    }
    return int(v);
}

// Length of what starts at i and must be copied as it stands: a string
// ('..', E'..' with backslash escapes), a quoted name, a comment (-- and
// nested /* */) or a dollar-quoted body; 0 when none starts there.
size_t Verbatim(std::u16string_view s, size_t i) {
    char16_t c = s[i];
    auto next = [&](size_t k) { return k < s.size() ? s[k] : u'\0'; };
    if (c == u'\'' || c == u'"') {
        // The E has already been copied when the quote is reached, so the code looks back for it.
        // The character before the E must not belong to a name, or the end of a longer word would
        // count as the prefix. Only with the prefix does a backslash hide the next quote: E'a\'b'
        // is one string, while 'a\' is already complete.
        bool escapes = c == u'\'' && i > 0 && (s[i - 1] == u'E' || s[i - 1] == u'e') &&
                       (i < 2 || !IdentChar(s[i - 2]));
        size_t k = i + 1;
        while (k < s.size()) {
            if (escapes && s[k] == u'\\') {
                k += 2;
                continue;
            }
            if (s[k] == c) {
                // A doubled quote stands for one quote inside the text, so the scan goes on:
                // 'it''s' is one string of length 7.
                if (next(k + 1) == c) {
                    k += 2;
                    continue;
                }
                return k + 1 - i;
            }
            ++k;
        }
        // An unclosed string or name takes the rest of the text unchanged, leaving the syntax
        // error to the server.
        return s.size() - i;
    }
    if (c == u'-' && next(i + 1) == u'-') {
        size_t e = s.find(u'\n', i);
        return (e == std::u16string_view::npos ? s.size() : e) - i;
    }
    if (c == u'/' && next(i + 1) == u'*') {
        int depth = 0;
        size_t k = i;
        while (k < s.size()) {
            if (s[k] == u'/' && next(k + 1) == u'*') {
                ++depth;
                k += 2;
            } else if (s[k] == u'*' && next(k + 1) == u'/') {
                k += 2;
                if (--depth == 0) return k - i;
            } else {
                ++k;
            }
        }
        return s.size() - i;
    }
    if (c == u'$' && (i == 0 || !IdentChar(s[i - 1]))) {
        size_t k = i + 1;
        // "$1" leaves here with 0 and is handled as a marker by the caller.
        if (k < s.size() && s[k] != u'$' && !IdentStart(s[k])) return 0;
        while (k < s.size() && s[k] != u'$' && IdentChar(s[k])) ++k;
        // A tag needs its closing dollar sign: "$name$" opens a quoted body, while "$name" alone
        // returns 0 and is left to be read as a named marker.
        if (k >= s.size() || s[k] != u'$') return 0;
        std::u16string_view tag = s.substr(i, k + 1 - i);
        // The body ends at the next copy of the same tag, so "$$" inside "$a$ ... $a$" is plain
        // text.
        size_t end = s.find(tag, k + 1);
        return end == std::u16string_view::npos ? s.size() - i : end + tag.size() - i;
    }
    return 0;
}

// Where the markers stand: whole numbers are sent typed (int4/int8), except
// a value used once where the marker alone is compared with or assigned to
// a column ("col = $1", "SET col = $1") or is an item of a VALUES list. There the server
// takes the column's own type, so a 1/0 reaches a boolean column (which the
// layer reads back as 1/0) instead of failing "boolean = integer".
class MarkerContext {
public:
    // Takes the significant text at i (not blanks, strings or comments;
    // quoted names and strings count as one character).
    void Take(std::u16string_view text, size_t i, size_t length) {
        char16_t c = text[i];
        bool word = IdentStart(c) && length > 1;
        if (c == u'(') {
            // A parenthesis opens a VALUES row when it follows the word VALUES directly, or
            // follows a comma after a finished row. In "VALUES ($1, f($2)), ($3)" both row
            // parentheses are marked true and the one of f is marked false, so $2 does not count
            // as an item of its own.
            parens_.push_back(valuesNext_ || (closedTuple_ && Last() == u','));
        } else if (c == u')' && !parens_.empty()) {
            closedTuple_ = parens_.back();
            parens_.pop_back();
        }
        // Only a comma may stand between two rows; anything else ends the list.
        if (c != u')' && c != u',') closedTuple_ = false;
        valuesNext_ = word && text16::EqualNoCase(std::u16string(text.substr(i, length)), u"VALUES");
        // A word leaves just its last character, enough to tell later that a name stood there.
        // Four entries cover a two-character operator and what stands to its left.
        recent_.push_back(word ? text[i + length - 1] : c);
        if (recent_.size() > 4) recent_.erase(0, 1);
    }
    // Whether the marker ending at end stands alone where the column
    // decides its type.
    bool Bare(std::u16string_view text, size_t end) const {
        // Must be called before the marker itself goes through Take, since Last() and recent_ have
        // to show what stands in front of it.
        size_t k = end;
        while (k < text.size() && text16::IsSpace(text[k])) ++k;
        char16_t next = k < text.size() ? text[k] : u'\0';
        if (!parens_.empty() && parens_.back() && (Last() == u'(' || Last() == u','))
            return next == u',' || next == u')';
        // The marker has to be the whole right-hand side. "col = $1 AND" passes because a word
        // follows, while "col = $1 + 1" and "col = $1::int" do not.
        if (!(next == u'\0' || next == u')' || next == u',' || next == u';' || IdentStart(next))) return false;
        size_t n = recent_.size();
        size_t ops = 0;
        while (ops < n && std::u16string_view(u"=<>!").find(recent_[n - 1 - ops]) != std::u16string_view::npos) ++ops;
        // The whole run of operator characters is compared, so "a <= $1" yields "<=" with "a" to
        // its left, and a run that is not one of these comparisons is turned down.
        std::u16string_view op = std::u16string_view(recent_).substr(n - ops);
        if (op != u"=" && op != u"<>" && op != u"!=" && op != u"<" && op != u">" && op != u"<=" && op != u">=")
            return false;
        char16_t left = ops < n ? recent_[n - 1 - ops] : u'\0';
        // The left side must end in a name or a quoted name. "lower(x) = $1" is refused because
        // its left side ends in a parenthesis.
        return left == u'"' || IdentChar(left);
    }

private:
    char16_t Last() const { return recent_.empty() ? u'\0' : recent_.back(); }
    std::u16string recent_;     // the last significant characters
    std::vector<bool> parens_;  // open parentheses: whether each holds a VALUES row
    // valuesNext_ holds for one item after the word VALUES; closedTuple_ holds from the end of a
    // row through the commas after it.
    bool valuesNext_ = false, closedTuple_ = false;
};

// NULL values are left out because PgBindValue already sent them without a type.
bool WholeNumber(const BoundParam* p) {
    return p->length >= 0 && (p->dbType == shDbTypeLong || p->dbType == shDbTypeProcLong || p->dbType == shDbTypeULong);
}

}  // namespace

namespace lvdb {

// Each record used gets one $n, numbered by first use, and later uses share it: "a = :x OR b = :y
// OR c = :x" becomes $1, $2, $1 with two values. sql is filled only on success; after a failure
// out may hold the values bound so far.
bool PgBindText(shTransaction* t, std::u16string_view text, shList* params, std::string* sql, PgParams* out) {
    *out = PgParams{};
    sql->clear();
    if (text.find(u'\0') != std::u16string_view::npos) {
        Fail(t, shDbErrUsage, u"The statement text holds a NUL character.");
        return false;
    }
    // No list at all means the text goes out as it stands, markers included. An empty list is
    // different: the first marker found then fails for lack of a value.
    if (!params) {
        *sql = ToUtf8(text);
        return true;
    }
    std::vector<const BoundParam*> recs;
    for (void* v = shListFirst(params); !shListAtEnd(params); v = shListNext(params))
        recs.push_back(static_cast<const BoundParam*>(v));
    std::vector<const BoundParam*> used;  // records in $n order
    std::u16string outText;
    outText.reserve(text.size() + 16);
    int plain = 0;  // "?" markers so far
    MarkerContext context;
    std::vector<int> bare;  // per $n: uses where the column decides the type; -1: a use that does not
    size_t i = 0;
    while (i < text.size()) {
        // Tested before any marker, so that a "?" or ":name" inside a string, quoted name, comment
        // or dollar-quoted body stays as written.
        if (size_t n = Verbatim(text, i)) {
            outText.append(text.substr(i, n));
            // The quote character stands for the whole item, which lets Bare accept "\"col\" = $1"
            // and refuse a string on the left. Comments are not reported, so they don't separate
            // an operator from its marker.
            if (text[i] == u'\'' || text[i] == u'"') context.Take(text, i, 1);
            i += n;
            continue;
        }
        char16_t c = text[i];
        char16_t nx = i + 1 < text.size() ? text[i + 1] : u'\0';
        bool afterIdent = i > 0 && IdentChar(text[i - 1]);
        size_t end = i + 1;
        const BoundParam* p = nullptr;
        std::u16string_view marker;
        bool isMarker = false;
        // A cast is taken as a pair. Read one colon at a time, the second colon of "x::int" would
        // start a marker named "int".
        if (c == u':' && nx == u':') {
            outText.append(u"::");
            context.Take(text, i, 1);
            i += 2;
            continue;
        }
        if (c == u'?') {
            isMarker = true;
            while (end < text.size() && Digit(text[end])) ++end;
            // A bare "?" takes the next position, while "?3" names its position and does not
            // advance the count: "?, ?3, ?" uses records 1, 3 and 2.
            int n = end > i + 1 ? Number(text.substr(i + 1, end - i - 1)) : ++plain;
            if (n > 0 && size_t(n) <= recs.size()) p = recs[size_t(n) - 1];
        } else if ((c == u':' || c == u'@' || c == u'$') && !afterIdent && IdentStart(nx)) {
            isMarker = true;
            while (end < text.size() && IdentChar(text[end]) && text[end] != u'$') ++end;
            std::u16string_view name = text.substr(i + 1, end - i - 1);
            // "@Parm2" picks the second record by position, in any case of letters. Other names,
            // and a number of 0, go to the lookup by name, where the first match wins.
            int n = c == u'@' ? ParmNumber(name) : 0;
            if (n > 0) {
                if (size_t(n) <= recs.size()) p = recs[size_t(n) - 1];
            } else {
                for (const BoundParam* r : recs)
                    if (r && NameIs(r, name)) {
                        p = r;
                        break;
                    }
            }
        } else if (c == u'$' && !afterIdent && Digit(nx)) {
            isMarker = true;
            while (end < text.size() && Digit(text[end])) ++end;
            // The number is a position in the list, not the number sent out: "$3, $1" becomes "$1,
            // $2", with the third record's value first.
            int n = Number(text.substr(i + 1, end - i - 1));
            if (n > 0 && size_t(n) <= recs.size()) p = recs[size_t(n) - 1];
        }
        if (!isMarker) {
            // A word is copied whole, so MarkerContext can recognise VALUES. Other characters,
            // digits among them, go one at a time.
            size_t n = 1;
            if (IdentStart(c) && !afterIdent)
                while (i + n < text.size() && IdentChar(text[i + n])) ++n;
            if (!text16::IsSpace(c)) context.Take(text, i, n);
            outText.append(text.substr(i, n));
            i += n;
            continue;
        }
        marker = text.substr(i, end - i);
        // Reached for a position beyond the list, a name without a match and a null record alike.
        if (!p) {
            Fail(t, shDbErrUsage, u"No value for parameter " + std::u16string(marker) + u".");
            return false;
        }
        // Records are matched by address, so two records with equal values still get two
        // parameters. PgBindValue adds exactly one entry on success, which keeps $k+1 in line with
        // its slot in out.
        size_t k = 0;
        while (k < used.size() && used[k] != p) ++k;
        if (k == used.size()) {
            used.push_back(p);
            bare.push_back(0);
            if (!PgBindValue(t, int(k + 1), p, out)) return false;
        }
        // One use that is not bare sets -1 for good, whatever the other uses look like.
        if (bare[k] >= 0) bare[k] = context.Bare(text, end) ? bare[k] + 1 : -1;
        outText.append(u"$" + text16::FromUtf8(std::to_string(k + 1)));
        context.Take(text, i, 1);
        i = end;
    }
    // Only a single bare use gives up the type. "SET flag = :v" is sent untyped; "a = :v AND b =
    // :v" counts 2 and stays int4, as two columns might call for two different types.
    for (size_t k = 0; k < used.size(); ++k)
        if (WholeNumber(used[k]) && bare[k] == 1) out->types[k] = 0;
    *sql = ToUtf8(outText);
    return true;
}

// Runs a query whose failure must not disturb the caller: it returns null without recording an
// error on t, and an open transaction stays usable. The caller clears the result.
PGresult* PgTry(shTransaction* t, const std::string& sql, const PgParams* p) {
    PgSettle(t->state->pg->conn);
    PGconn* conn = t->state->pg->conn->conn;
    PGTransactionStatusType ts = PQtransactionStatus(conn);
    // An aborted transaction refuses every query until it is rolled back, so there is nothing to
    // try.
    if (ts == PQTRANS_INERROR) return nullptr;
    bool inTx = ts != PQTRANS_IDLE;
    // An error would abort the whole surrounding transaction. The savepoint limits it to this one
    // query.
    if (inTx) PQclear(PQexec(conn, "SAVEPOINT lv_try"));
    PgCall a(p);
    PGresult* r = PQexecParams(conn, sql.c_str(), a.n, a.types, a.values(), a.sizes(), a.formats, 0);
    bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) {
        PQclear(r);
        r = nullptr;
        if (inTx) PQclear(PQexec(conn, "ROLLBACK TO SAVEPOINT lv_try"));
    }
    // Needed after a failure too, because ROLLBACK TO undoes the work but keeps the savepoint
    // itself.
    if (inTx) PQclear(PQexec(conn, "RELEASE SAVEPOINT lv_try"));
    return r;
}

}  // namespace lvdb

namespace {

// libpq gives an empty string for commands that have no row count; that reads as 0.
int64_t CommandRows(const PGresult* r) {
    const char* n = PQcmdTuples(const_cast<PGresult*>(r));
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

// Whether the rows of a statement can come through a cursor: a query that
// changes nothing (SELECT, VALUES, TABLE, WITH without a data change).
bool Cursorable(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text16::IsSpace(text[i]) || text[i] == u'(') {
            ++i;
            continue;
        }
        // Only comments are skipped here. Verbatim would also step over a string or a quoted name,
        // and the first word would then be looked for in the wrong place.
        size_t n = (text[i] == u'-' || text[i] == u'/') ? Verbatim(text, i) : 0;
        if (!n) break;
        i += n;
    }
    size_t e = i;
    while (e < text.size() && IdentChar(text[e])) ++e;
    std::u16string first(text.substr(i, e - i));
    if (text16::EqualNoCase(first, u"VALUES") || text16::EqualNoCase(first, u"TABLE")) return true;
    if (!text16::EqualNoCase(first, u"SELECT") && !text16::EqualNoCase(first, u"WITH")) return false;
    // WITH can hold a data change and SELECT ... INTO creates a table; neither can be declared as
    // a cursor. A match costs only the batching: the statement then runs at once.
    for (const char16_t* kw : {u"INSERT", u"UPDATE", u"DELETE", u"MERGE", u"INTO"})
        if (shSqlFindKeyword(kw, text) >= 0) return false;
    return true;
}

void ClearRows(PgState* s) {
    PgDropPrefetch(s);
    if (s->rows) PQclear(s->rows);
    s->rows = nullptr;
    s->rowIndex = 0;
    s->rowsOpen = false;
}

// Closes the statement's cursor; the layer's own transaction ends with the
// last cursor.
void CloseCursor(shTransaction* t) {
    PgState* s = t->state->pg;
    ClearRows(s);
    PgSettle(s->conn);
    if (s->cursorName.empty()) return;
    PgConnection* c = s->conn;
    // The name is cleared before any of the exits below, so a second call finds nothing left to
    // close.
    std::string name = s->cursorName;
    s->cursorName.clear();
    if (!c || !c->conn || s->cursorWork != c->workNumber) return;  // gone with its transaction
    // In an aborted transaction CLOSE would be refused, and the rollback removes the cursor
    // anyway.
    if (PQtransactionStatus(c->conn) == PQTRANS_INTRANS) PQclear(PQexec(c->conn, ("CLOSE " + name).c_str()));
    // The layer's own transaction must outlive each cursor opened in it, so it ends only when the
    // count reaches 0. A transaction begun by the caller is left open.
    if (--c->openCursors <= 0 && c->implicitWork) {
        c->openCursors = 0;
        bool ok = PgCommand(t, PQtransactionStatus(c->conn) == PQTRANS_INERROR ? "ROLLBACK" : "COMMIT");
        // A COMMIT that fails can still have ended the transaction. The idle state shows this, and
        // the bookkeeping must follow it.
        if (ok || PQtransactionStatus(c->conn) == PQTRANS_IDLE) PgTransactionEnded(c);
    }
}

std::string FetchText(const PgState* s) {
    return "FETCH FORWARD " + std::to_string(s->fetchRows) + " FROM " + s->cursorName;
}

// Sends the FETCH of the batch after this one without waiting for it, when
// nothing else is running on the connection and no callback or cancel is
// to be served while a statement runs.
void FetchAhead(shTransaction* t) {
    PgState* s = t->state->pg;
    PgConnection* c = s->conn;
    if (c->prefetcher != nullptr || (t->mayDispatch && t->whileRunning) || shDbThreadCancelSet()) return;
    // A request that cannot be sent is not an error here: NextBatch finds no batch waiting and
    // runs the FETCH itself.
    if (PQsendQueryParams(c->conn, FetchText(s).c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 0) return;
    // The two are set together: the statement knows a batch is on its way, and the connection
    // knows whose it is, which also holds back a second read-ahead.
    s->prefetching = true;
    c->prefetcher = s;
}

// The next batch of the cursor; rowsOpen false after the last.
bool NextBatch(shTransaction* t) {
    PgState* s = t->state->pg;
    if (s->rows) PQclear(s->rows);
    s->rows = nullptr;
    s->rowIndex = 0;
    // The transaction that held the cursor is over, so a FETCH could only fail. Rows already read
    // ahead are dropped too.
    if (s->cursorWork != s->conn->workNumber) {
        PgDropPrefetch(s);
        s->cursorName.clear();
        s->rowsOpen = false;
        Fail(t, shDbErrUsage, u"The rows ended with the unit of work.");
        return false;
    }
    if (s->prefetching) PgSettle(s->conn);
    PGresult* r = s->prefetched;
    s->prefetched = nullptr;
    // Falls back to a FETCH that waits when no batch was read ahead. Either way r now belongs to
    // this call.
    if (r == nullptr) r = PgRun(t, FetchText(s), nullptr);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PgFail(t, r);
        PQclear(r);
        s->rowsOpen = false;
        // If the failure ended the unit of work, the cursor went with it. Otherwise the name
        // stays, so that CloseCursor can still close it.
        if (s->cursorWork != s->conn->workNumber) s->cursorName.clear();
        return false;
    }
    // An empty batch marks the end. With fetchRows at 100, 250 rows arrive as 100, 100 and 50, and
    // a fourth FETCH returns none and closes the cursor. That close may commit, so the result
    // depends on the status; true with rowsOpen false means no more rows.
    if (PQntuples(r) == 0) {
        PQclear(r);
        CloseCursor(t);
        return t->status == shDbOk;
    }
    s->rows = r;
    // A full batch: more may follow, and the server makes them meanwhile.
    if (PQntuples(r) >= s->fetchRows) FetchAhead(t);
    return true;
}

bool OpenCursor(shTransaction* t) {
    PgState* s = t->state->pg;
    PgConnection* c = s->conn;
    PgSettle(c);
    // A cursor lives only inside a transaction. If the caller has none open, one is begun here and
    // marked as the layer's own, for CloseCursor to end.
    if (PQtransactionStatus(c->conn) == PQTRANS_IDLE) {
        if (!PgCommand(t, "BEGIN")) return false;
        c->implicitWork = true;
    }
    std::string name = "lv_cursor" + std::to_string(++c->cursorSeq);
    if (!PgCommand(t, "DECLARE " + name + " NO SCROLL CURSOR FOR " + s->sql, &s->params)) {
        // With no cursor open, nothing would later end the transaction begun for this one, so it
        // is ended here.
        if (c->implicitWork && c->openCursors == 0 && PQtransactionStatus(c->conn) == PQTRANS_INTRANS) {
            PQclear(PQexec(c->conn, "COMMIT"));
            PgTransactionEnded(c);
        }
        return false;
    }
    // Counted and recorded before the first batch, because an empty result makes NextBatch call
    // CloseCursor, which relies on the name, the work number and the count.
    c->openCursors++;
    s->cursorName = name;
    s->cursorWork = c->workNumber;
    s->rowsOpen = true;
    return NextBatch(t);
}

}  // namespace

namespace lvdb {

// Returns the statement to its unprepared state. The reuse fields are a separate statement and are
// left alone.
void PgEndStatement(shTransaction* t) {
    PgState* s = t->state->pg;
    CloseCursor(t);
    if (s->description) PQclear(s->description);
    s->description = nullptr;
    s->prepared = s->executed = s->useCursor = false;
    s->sql.clear();
    s->params = PgParams{};
}

void PgPrepare(shTransaction* t, const char16_t* text, shList* params) {
    if (!PgCheckConnected(t)) return;
    PgState* s = t->state->pg;
    // Also settles the connection through CloseCursor, so no read-ahead is pending when PQprepare
    // runs. Closing may commit, and a failure there stops the prepare.
    PgEndStatement(t);
    if (t->status != shDbOk) return;
    FreeResultColumns(t);
    t->state->rowsAffected = 0;
    if (!text) {
        Fail(t, shDbErrUsage, u"No statement text given.");
        return;
    }
    std::u16string_view view(text);
    if (!PgBindText(t, view, params, &s->sql, &s->params)) return;
    if (s->sql.find_first_not_of(" \t\r\n;") == std::string::npos) {
        Fail(t, shDbErrUsage, u"The statement text is empty.");
        return;
    }
    PGconn* conn = s->conn->conn;
    int n = int(s->params.size());
    // The unnamed statement serves only to check and describe the text. Execution sends s->sql
    // again, so another prepare on the same connection may replace it without harm.
    PGresult* r = PQprepare(conn, "", s->sql.c_str(), n, n ? s->params.types.data() : nullptr);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
        PgFail(t, r);
        PQclear(r);
        // A refused prepare aborts the transaction it runs in. If that is the layer's own, it is
        // rolled back here, since the caller never opened it and would not know to end it.
        if (s->conn->implicitWork && PQtransactionStatus(conn) == PQTRANS_INERROR) {
            PQclear(PQexec(conn, "ROLLBACK"));
            PgTransactionEnded(s->conn);
        }
        return;
    }
    PQclear(r);
    r = PQdescribePrepared(conn, "");
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
        PgFail(t, r);
        PQclear(r);
        return;
    }
    // Possible when no list was given and the text went through unchanged: a "$1" in it makes the
    // server expect one parameter while n is 0.
    if (PQnparams(r) > n) {
        FailUtf8(t, shDbErrUsage, "No value for parameter $" + std::to_string(n + 1) + ".");
        PQclear(r);
        return;
    }
    // Kept until PgEndStatement; PgDescribe, PgResultTableCount and PgExecute read the columns
    // from it without asking the server again.
    s->description = r;
    s->prepared = true;
    // Statements that return rows but change data, such as INSERT ... RETURNING, don't use a
    // cursor: PgExecute then holds their whole result at once.
    s->useCursor = PQnfields(r) > 0 && Cursorable(view);
}

bool PgDescribe(shTransaction* t) {
    PgState* s = t->state->pg;
    if (!PgCheckConnected(t)) return false;
    if (!s->prepared) {
        Fail(t, shDbErrUsage, u"No statement prepared.");
        return false;
    }
    shList* list = RenewResultColumns(t);
    if (!list) return false;
    int n = PQnfields(s->description);
    for (int i = 0; i < n; ++i) {
        shResultColumn* c = AppendResultColumn(t, list);
        if (!c) return false;
        PgDescribeColumn(t, s->description, i, c);
        if (t->status != shDbOk) return false;
    }
    return true;
}

int PgResultTableCount(shTransaction* t) {
    PgState* s = t->state->pg;
    if (!s->description) return 0;
    std::vector<Oid> seen;
    for (int i = 0; i < PQnfields(s->description); ++i) {
        Oid o = PQftable(s->description, i);
        // A computed column belongs to no table and is not counted: a.x, a.y, b.z and 1 + 1 give
        // 2.
        if (o == InvalidOid) continue;
        bool found = false;
        for (Oid x : seen) found = found || x == o;
        if (!found) seen.push_back(o);
    }
    return int(seen.size());
}

void PgExecute(shTransaction* t) {
    PgState* s = t->state->pg;
    if (!PgCheckConnected(t)) return;
    if (!s->prepared) {
        Fail(t, shDbErrUsage, u"No statement prepared.");
        return;
    }
    // Running the same prepared statement again first drops the rows and cursor of the previous
    // run.
    if (s->executed) CloseCursor(t);
    Begin(t);
    t->state->rowsAffected = 0;
    int columns = PQnfields(s->description);
    if (columns > 0 && !t->resultColumns && !PgDescribe(t)) return;
    // PgFetch uses each column's position as the index into the server's row, so an extra column
    // would read past its end. Fewer columns than the statement returns are accepted.
    if (t->resultColumns && shListCount(t->resultColumns) > size_t(columns)) {
        Fail(t, shDbErrUsage, u"More result columns are bound than the statement returns.");
        return;
    }
    t->state->colsList = nullptr;  // the engine may have changed the bindings
    s->executed = true;
    // rowsAffected stays 0 on this path, as the number of rows is not known until they have been
    // fetched.
    if (s->useCursor) {
        OpenCursor(t);
        return;
    }
    PGresult* r = PgRun(t, s->sql, &s->params);
    ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_TUPLES_OK) {
        t->state->rowsAffected = CommandRows(r);
        // The result now belongs to the statement and is released by ClearRows, hence the return
        // before PQclear.
        s->rows = r;
        s->rowIndex = 0;
        s->rowsOpen = PQntuples(r) > 0;
        return;
    }
    if (st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) t->state->rowsAffected = CommandRows(r);
    else PgFail(t, r);
    PQclear(r);
}

void PgFetch(shTransaction* t) {
    PgState* s = t->state->pg;
    if (!s->rowsOpen) {
        t->status = shDbNoRow;
        return;
    }
    if (!s->rows || s->rowIndex >= PQntuples(s->rows)) {
        // Without a cursor the single result held all rows, so running past it is the end.
        if (s->cursorName.empty()) {
            ClearRows(s);
            t->status = shDbNoRow;
            return;
        }
        if (!NextBatch(t)) return;
        if (!s->rowsOpen) {
            t->status = shDbNoRow;
            return;
        }
    }
    // Advanced before the columns are converted, so a row with a failing column is not delivered
    // again by the next call.
    int row = s->rowIndex++;
    const std::vector<shResultColumn*>& cols = ResultColumnsInOrder(t);
    const size_t n = cols.size();
    for (size_t i = 0; i < n; ++i) {
        shResultColumn* c = cols[i];
        // A null entry skips its column but keeps its position, so the later columns still match
        // the server's order.
        if (c && !PgFetchColumn(t, s->rows, row, int(i), c)) return;
    }
}

// The statement stays prepared, so PgExecute can run it again.
void PgCloseCursor(shTransaction* t) {
    PgState* s = t->state->pg;
    CloseCursor(t);
    s->executed = false;
}

void PgEndReuse(shTransaction* t) {
    PgState* s = t->state->pg;
    s->reuseText.clear();
    s->reuseSql.clear();
    s->reuseParams = PgParams{};
    s->reuseBound = false;
}

void PgReusePrepare(shTransaction* t) {
    if (!PgCheckConnected(t)) return;
    PgEndReuse(t);
    if (!t->argText) {
        Fail(t, shDbErrUsage, u"No statement text given.");
        return;
    }
    PgState* s = t->state->pg;
    // Checked now, so that a bad statement fails where SQLite's would.
    std::u16string_view text(t->argText);
    std::string sql;
    PgParams none;
    // Without a list, only the NUL test and the conversion to UTF-8 take place. The markers stay
    // in the text for PgReuseBind, and nothing is sent to the server.
    if (!PgBindText(t, text, nullptr, &sql, &none)) return;
    s->reuseText = sql;
}

void PgReuseBind(shTransaction* t) {
    if (!PgCheckConnected(t)) return;
    PgState* s = t->state->pg;
    if (s->reuseText.empty()) {
        Fail(t, shDbErrUsage, u"No statement prepared.");
        return;
    }
    // Starts from the kept text each time and writes the rewritten form to reuseSql, so the
    // markers are still there for the next set of values.
    s->reuseBound = PgBindText(t, FromUtf8(s->reuseText), static_cast<shList*>(t->argThird), &s->reuseSql,
                               &s->reuseParams);
}

void PgReuseExecute(shTransaction* t) {
    if (!PgCheckConnected(t)) return;
    PgState* s = t->state->pg;
    if (s->reuseText.empty()) {
        Fail(t, shDbErrUsage, u"No statement prepared.");
        return;
    }
    // Once a bind has succeeded, its values stay in force, and further executes without a new bind
    // send them again.
    if (!s->reuseBound) {  // a statement without markers
        s->reuseSql = s->reuseText;
        s->reuseParams = PgParams{};
    }
    PGresult* r = PgRun(t, s->reuseSql, &s->reuseParams);
    ExecStatusType st = PQresultStatus(r);
    // Only the row count is kept; rows the statement may return are dropped with the result.
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) t->state->rowsAffected = CommandRows(r);
    else PgFail(t, r);
    PQclear(r);
}

void PgFetchIdentity(shTransaction* t, void* buffer, int32_t bufferSize, int32_t dbType, const char16_t* table,
                     const char16_t* column, int32_t decimals, int32_t* found) {
    if (!PgCheckConnected(t)) return;
    if (!buffer || bufferSize <= 0 || !table || !column || !found) {
        Fail(t, shDbErrUsage, u"Identity read-back: missing argument.");
        return;
    }
    // The sequence behind a serial or identity column; its value in this
    // session is the key the last INSERT got.
    shSqlName tn, cn;
    shSqlSplitName(table, &tn);
    shSqlSplitName(column, &cn);
    if (tn.notAName || cn.notAName || cn.column.empty()) {
        Fail(t, shDbErrUsage, u"Identity read-back: bad table or column name.");
        return;
    }
    std::u16string qualified, part;
    // The splitter reads "a.b" as table and column. For a table name this puts the schema, if
    // there is one, in tn.table and the table itself in tn.column.
    for (const std::u16string* p : {&tn.table, &tn.column}) {
        if (p->empty()) continue;
        if (PgQuoteName(t, *p, &part) != 1) return;
        if (!qualified.empty()) qualified.push_back(u'.');
        qualified += part;
    }
    PgParams params;
    // pg_get_serial_sequence parses its first argument as an identifier and folds unquoted letters
    // to lower case, so that one is quoted. It takes the second literally, and quotes would become
    // part of the column name.
    params.values = {ToUtf8(qualified), ToUtf8(cn.column)};
    params.isNull = {0, 0};
    params.types = {0, 0};
    params.formats = {0, 0};
    // currval raises an error when this session has not yet drawn from the sequence. PgTry turns
    // that into a null result and keeps the caller's transaction alive.
    PGresult* r = PgTry(t, "SELECT currval(pg_get_serial_sequence($1, $2))", &params);
    // With no key to report, found is left untouched and no error is set, so the caller must have
    // given it a starting value.
    if (r && PQntuples(r) == 1 && !PQgetisnull(r, 0, 0)) {
        std::string area;
        // A temporary column of the requested type lets PgFetchColumn convert the key as it does
        // for a fetched row. The area string backs it and must live until the copy below is done.
        shResultColumn c = FixedAreaColumn(1, dbType, decimals, bufferSize, &area);
        if (PgFetchColumn(t, r, 0, 0, &c)) {
            std::memcpy(buffer, c.value, size_t(bufferSize));
            *found = 1;
        }
        if (c.form != nullptr) shPoolFree(t->pool, c.form);
    }
    PQclear(r);
}

}  // namespace lvdb
