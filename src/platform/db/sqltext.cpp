// SQL literal and identifier texts with SQLite's quoting rules, and the
// keyword search over statement texts.
#include "platform/db/sqltext.h"

#include "platform/db/pg_internal.h"
#include "platform/shr/datetime.h"
#include "platform/shr/text16.h"

using namespace lvdb;

namespace {

// Turns names, texts, numbers and date-times into pieces of SQL, and searches statement texts for
// keywords and argument markers. An input refused here leaves the output empty, with the reason
// set on the transaction when there is one. With a PostgreSQL transaction the two quoting
// functions offer the work to the Pg helpers first. The searches go from left to right and use
// SqlQuotedLength to jump over literals, quoted names and comments; only the query form in
// shSqlNextMarker has its own rule.
bool Refuse(shTransaction* t, const char16_t* why) {
    if (t) Fail(t, shDbErrUsage, why);
    return false;
}

bool IsWordChar(char16_t c) { return c == u'_' || c == u'$' || text16::IsAlnum(c); }

// Matches the keyword's words at i; answers the matched length or 0.
size_t MatchAt(std::u16string_view s, size_t i, std::u16string_view kw) {
    size_t j = i, k = 0;
    while (k < kw.size()) {
        // A run of blanks in the keyword takes one or more blanks of the text: "ORDER BY" matches
        // "order   by" with length 10, but not "orderby".
        if (text16::IsSpace(kw[k])) {
            while (k < kw.size() && text16::IsSpace(kw[k])) ++k;
            if (j >= s.size() || !text16::IsSpace(s[j])) return 0;
            while (j < s.size() && text16::IsSpace(s[j])) ++j;
            continue;
        }
        if (j >= s.size() || text16::ToUpper(s[j]) != text16::ToUpper(kw[k])) return 0;
        ++j;
        ++k;
    }
    // Keeps "IN" from matching the start of "INTO". A keyword that ends in a sign needs no word
    // end. kw must not be empty, or back() is undefined.
    if (j < s.size() && IsWordChar(s[j]) && IsWordChar(kw.back())) return 0;
    return j - i;
}

}  // namespace

bool shDbQuoteName(shTransaction* t, std::u16string_view name, std::u16string* out) {
    out->clear();
    if (name.empty()) return Refuse(t, u"An empty name cannot be quoted.");
    if (name.find(u'\0') != std::u16string_view::npos) return Refuse(t, u"A name holds a NUL character.");
    if (IsPg(t)) {
        // A negative answer means the helper left the name to the rule below; 1 is success.
        if (int done = PgQuoteName(t, name, out); done >= 0) return done == 1;
    }
    char16_t q = t && t->quoteChar ? t->quoteChar : u'"';
    out->reserve(name.size() + 2);
    out->push_back(q);
    for (char16_t c : name) {
        out->push_back(c);
        if (c == q) out->push_back(q);
    }
    out->push_back(q);
    return true;
}

bool shSqlQuoteString(shTransaction* t, std::u16string_view text, std::u16string* out) {
    out->clear();
    if (text.find(u'\0') != std::u16string_view::npos) return Refuse(t, u"A text holds a NUL character.");
    if (IsPg(t)) {
        if (int done = PgQuoteString(t, text, out); done >= 0) return done == 1;
    }
    out->reserve(text.size() + 2);
    for (char16_t c : text) {
        out->push_back(c);
        if (c == u'\'') out->push_back(u'\'');
    }
    return true;
}

bool shSqlStringLiteral(std::u16string_view text, std::u16string* out) {
    std::u16string inside;
    if (!shSqlQuoteString(nullptr, text, &inside)) {
        out->clear();
        return false;
    }
    *out = u"'" + inside + u"'";
    return true;
}

bool shSqlValueText(shTransaction* t, std::u16string_view text, char16_t separator, int,
                    std::u16string* out) {
    out->clear();
    if (!separator) separator = u'.';
    // The group mark is whichever of the two the separator is not: with ',' as separator
    // "1.234,50" gives "1234.50".
    char16_t group = separator == u',' ? u'.' : u',';
    size_t i = 0, n = text.size();
    while (i < n && text16::IsSpace(text[i])) ++i;
    while (n > i && text16::IsSpace(text[n - 1])) --n;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-') out->push_back(u'-');
        ++i;
    }
    bool digits = false, point = false, exp = false;
    for (; i < n; ++i) {
        char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            out->push_back(c);
            digits = true;
        } else if (c == separator && !point && !exp) {
            out->push_back(u'.');
            point = true;
        } else if (c == group && !point && !exp && digits) {
            // group marks are dropped
        } else if ((c == u'e' || c == u'E') && digits && !exp) {
            out->push_back(u'e');
            exp = true;
            // The exponent's sign is taken together with the "e", because the loop refuses a sign
            // anywhere else.
            if (i + 1 < n && (text[i + 1] == u'-' || text[i + 1] == u'+')) out->push_back(text[++i]);
            if (i + 1 >= n) break;
        } else {
            out->clear();
            return Refuse(t, u"The text is not a number.");
        }
    }
    char16_t last = out->empty() ? 0 : out->back();
    // Catches texts that stop too early, such as "", "-", ".", "1e" and "1e+".
    if (!digits || last == u'e' || last == u'-' || last == u'+') {
        out->clear();
        return Refuse(t, u"The text is not a number.");
    }
    return true;
}

bool shDecimalLiteral(shTransaction* t, std::u16string_view text, std::u16string* out) {
    return shSqlValueText(t, text, u'.', 0, out);
}

bool shDateTimeToText(shTransaction* t, const shDateTime& value, std::u16string* out) {
    out->clear();
    if (t) Begin(t);
    bool hasDate = !shDateIsNull(value), hasTime = !shTimeIsNull(value);
    if (!hasDate && !hasTime) {
        *out = u"NULL";
        return true;
    }
    int32_t kind = hasDate && hasTime ? shDbTypeDateTime : hasDate ? shDbTypeDate : shDbTypeTime;
    char b[40];
    size_t n = 0;
    if (!DateTimeStorageText(value, kind, b, sizeof b, &n)) {
        if (t) Fail(t, shDbErrConvert, u"The date-time value is not valid.");
        return false;
    }
    out->push_back(u'\'');
    // Widening char by char is right only while the storage text is plain ASCII.
    for (size_t k = 0; k < n; ++k) out->push_back(char16_t(b[k]));
    out->push_back(u'\'');
    return true;
}

long shSqlFindKeyword(std::u16string_view keyword, std::u16string_view text) {
    while (!keyword.empty() && text16::IsSpace(keyword.front())) keyword.remove_prefix(1);
    while (!keyword.empty() && text16::IsSpace(keyword.back())) keyword.remove_suffix(1);
    // The code below reads keyword.front() and MatchAt reads kw.back(), so an empty keyword must
    // stop here.
    if (keyword.empty()) return -1;
    size_t i = 0;
    while (i < text.size()) {
        if (size_t q = SqlQuotedLength(text, i)) {
            i += q;
            continue;
        }
        // Keeps "SET" from being found inside "OFFSET"; MatchAt tests the other end of the word.
        bool boundary = i == 0 || !IsWordChar(text[i - 1]) || !IsWordChar(keyword.front());
        if (boundary && MatchAt(text, i, keyword)) return long(i);
        ++i;
    }
    return -1;
}

size_t shSqlQuotedLength(std::u16string_view text, size_t i) {
    // SqlQuotedLength reads s[i] without a test, so the range is checked here.
    return i < text.size() ? SqlQuotedLength(text, i) : 0;
}

bool shSqlNextMarker(std::u16string_view text, size_t from, shSqlMarker* out) {
    // Decided from the start of the whole text, not from `from`, so that repeated calls read one
    // text by one rule.
    const bool queryForm = text.size() >= 8 && text16::EqualNoCase(text.substr(0, 8), u"QVSELECT");
    for (size_t i = from; i < text.size(); ++i) {
        char16_t c = text[i];
        if (queryForm) {
            if (c == u'\'') {  // a string literal ('' inside closes and reopens it)
                size_t close = text.find(u'\'', i + 1);
                // An unclosed literal runs to the end, so no marker can follow it.
                if (close == std::u16string_view::npos) return false;
                i = close;
                continue;
            }
        } else {
            if (size_t skip = SqlQuotedLength(text, i)) {
                // One less than the length, since the loop's own ++i adds it.
                i += skip - 1;
                continue;
            }
            // Both colons are passed at once; otherwise the second one in "id::text" would read as
            // the marker ":text".
            if (c == u':' && i + 1 < text.size() && text[i + 1] == u':') {
                ++i;  // a type cast, not a marker
                continue;
            }
        }
        if (c == u':' && i + 1 < text.size() && text16::IsAlpha(text[i + 1])) {
            size_t end = i + 1;
            while (end < text.size() && IsWordChar(text[end])) ++end;
            *out = {i, end - i};
            return true;
        }
    }
    return false;
}

size_t lvdb::SqlQuotedLength(std::u16string_view s, size_t i) {
    char16_t c = s[i];
    size_t n = s.size();
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
        char16_t close = c == u'[' ? u']' : c;
        size_t j = i + 1;
        while (j < n) {
            if (s[j] == close) {
                // A doubled quote stays inside: 'it''s' has length 7. "]" has no doubled form, so
                // the first one closes the name.
                if (close != u']' && j + 1 < n && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        size_t j = i + 2;
        while (j < n && s[j] != u'\n') ++j;
        // The line end is not counted as part of the comment.
        return j - i;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        size_t j = s.find(u"*/", i + 2);
        return (j == std::u16string_view::npos ? n : j + 2) - i;
    }
    return 0;
}
