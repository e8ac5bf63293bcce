// Small structural reads of SQL texts: qualified names and the items of a
// select list. Quoted texts and comments are skipped, parentheses nest.
#include "platform/db/sqltext.h"

#include "platform/db/db_internal.h"
#include "platform/shr/text16.h"

#include <utility>
#include <vector>

namespace {

// Stricter than IsIdentChar: digits and $ may continue a plain name but not start one, so 1A is
// not read as a name.
bool IsIdentStart(char16_t c) { return c == u'_' || text16::IsAlpha(c) || c >= 0x80; }
bool IsIdentChar(char16_t c) { return c == u'_' || c == u'$' || text16::IsAlnum(c) || c >= 0x80; }

// Reads one name part at i (plain or quoted); false when there is none.
bool ReadPart(std::u16string_view s, size_t* i, std::u16string* part) {
    part->clear();
    size_t n = s.size();
    if (*i >= n) return false;
    char16_t c = s[*i];
    if (c == u'"' || c == u'`' || c == u'[') {
        char16_t close = c == u'[' ? u']' : c;
        size_t j = *i + 1;
        while (j < n) {
            if (s[j] == close) {
                // A doubled closing quote stands for one such character: "A""B" reads as A"B.
                // Square brackets have no such escape, so the first ] ends the name.
                if (close != u']' && j + 1 < n && s[j + 1] == close) {
                    part->push_back(close);
                    j += 2;
                    continue;
                }
                *i = j + 1;
                // An empty quoted name counts as no name, although the position has already moved
                // past it.
                return !part->empty();
            }
            part->push_back(s[j++]);
        }
        return false;  // unterminated
    }
    if (!IsIdentStart(c)) return false;
    size_t j = *i;
    while (j < n && IsIdentChar(s[j])) part->push_back(s[j++]);
    *i = j;
    return true;
}

void SkipBlanks(std::u16string_view s, size_t* i) {
    while (*i < s.size() && text16::IsSpace(s[*i])) ++*i;
}

// The word must be given in upper case. The character before i is checked too, so a scan going
// letter by letter does not find AS inside ALIAS.
bool WordAt(std::u16string_view s, size_t i, std::u16string_view word) {
    if (i + word.size() > s.size()) return false;
    if (i > 0 && IsIdentChar(s[i - 1])) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (text16::ToUpper(s[i + k]) != word[k]) return false;
    size_t e = i + word.size();
    return e >= s.size() || !IsIdentChar(s[e]);
}

std::u16string Trimmed(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && text16::IsSpace(s[b])) ++b;
    while (e > b && text16::IsSpace(s[e - 1])) --e;
    return std::u16string(s.substr(b, e - b));
}

// Removes a top-level trailing "AS alias".
std::u16string WithoutAlias(std::u16string_view item) {
    size_t depth = 0, lastAs = std::u16string_view::npos;
    for (size_t i = 0; i < item.size();) {
        if (size_t q = lvdb::SqlQuotedLength(item, i)) {
            i += q;
            continue;
        }
        char16_t c = item[i];
        if (c == u'(') ++depth;
        else if (c == u')' && depth) --depth;
        else if (depth == 0 && WordAt(item, i, u"AS")) lastAs = i;
        ++i;
    }
    if (lastAs == std::u16string_view::npos) return Trimmed(item);
    // Only when a single name follows.
    size_t j = lastAs + 2;
    SkipBlanks(item, &j);
    std::u16string alias;
    // The AS counts as an alias only if exactly one name and nothing else follows; otherwise the
    // item stays whole. "CAST(A AS INT) AS N" becomes "CAST(A AS INT)", as the inner AS lies in
    // brackets and is never recorded.
    if (!ReadPart(item, &j, &alias)) return Trimmed(item);
    SkipBlanks(item, &j);
    if (j != item.size()) return Trimmed(item);
    return Trimmed(item.substr(0, lastAs));
}

}  // namespace

// Fills the fields from the right: C is a column, T.C a table and column, S.T.C has the owner as
// well. Blanks around the dots are allowed. When notAName is set the other fields stay empty.
void shSqlSplitName(std::u16string_view text, shSqlName* name) {
    *name = shSqlName{};
    std::u16string parts[3];
    size_t count = 0, i = 0;
    SkipBlanks(text, &i);
    while (true) {
        std::u16string part;
        // Reached with three parts read, this means that another dot followed, so A.B.C.D is no
        // name. A trailing dot fails too, since ReadPart finds nothing after it.
        if (count == 3 || !ReadPart(text, &i, &part) || part.size() > 128) {
            name->notAName = true;
            return;
        }
        parts[count++] = part;
        SkipBlanks(text, &i);
        if (i < text.size() && text[i] == u'.') {
            ++i;
            SkipBlanks(text, &i);
            continue;
        }
        break;
    }
    // Text left over after the last part, as in A + 1 or COUNT(*), marks an expression rather than
    // a name.
    if (i != text.size()) {
        name->notAName = true;
        return;
    }
    name->column = parts[count - 1];
    if (count >= 2) name->table = parts[count - 2];
    if (count == 3) name->owner = parts[0];
}

namespace {

// The spans [begin, end) of the items of the first SELECT's list; false
// when the text has no SELECT.
bool SelectListSpans(std::u16string_view sql, std::vector<std::pair<size_t, size_t>>* spans) {
    spans->clear();
    size_t i = 0, size = sql.size();
    // The first SELECT outside quotes and comments.
    while (i < size && !WordAt(sql, i, u"SELECT")) {
        size_t q = lvdb::SqlQuotedLength(sql, i);
        i += q ? q : 1;
    }
    if (i >= size) return false;
    i += 6;
    SkipBlanks(sql, &i);
    if (WordAt(sql, i, u"DISTINCT")) i += 8;
    else if (WordAt(sql, i, u"ALL")) i += 3;
    size_t start = i, depth = 0;
    // Runs one step past the last character so that a list without FROM still closes its last
    // item. For "SELECT A, B FROM T" the spans are [7, 8) and [9, 12): the comma belongs to
    // neither, surrounding blanks do.
    for (; i <= size; ++i) {
        bool end = i == size;
        if (!end) {
            if (size_t q = lvdb::SqlQuotedLength(sql, i)) {
                // One less than the length, because the loop adds the last step itself.
                i += q - 1;
                continue;
            }
            char16_t c = sql[i];
            if (c == u'(') {
                ++depth;
                continue;
            }
            if (c == u')') {
                if (depth == 0) end = true;  // the select list of a subquery ends
                else --depth;
            }
            if (depth == 0 && !end && WordAt(sql, i, u"FROM")) end = true;
            if (depth == 0 && !end && c != u',') continue;
            if (depth > 0 && !end) continue;
        }
        spans->emplace_back(start, i);
        if (end) break;
        start = i + 1;
    }
    return true;
}

}  // namespace

// Items count from 1. The alias is removed, so the result is the bare expression; false means that
// there is no such item or that it is empty.
bool shSqlSelectItem(std::u16string_view sql, int n, std::u16string* out) {
    out->clear();
    std::vector<std::pair<size_t, size_t>> spans;
    if (n < 1 || !SelectListSpans(sql, &spans) || size_t(n) > spans.size()) return false;
    auto [begin, end] = spans[size_t(n) - 1];
    *out = WithoutAlias(sql.substr(begin, end - begin));
    return !out->empty();
}

bool shSqlWithoutSelectItem(std::u16string_view sql, int n, std::u16string* out) {
    out->clear();
    std::vector<std::pair<size_t, size_t>> spans;
    if (n < 1 || !SelectListSpans(sql, &spans) || size_t(n) > spans.size() || spans.size() < 2) return false;
    // The arms of a set operation need equal numbers of columns, so taking an item out of the
    // first one alone would break the statement.
    if (shSqlFindOuter(sql, 0, {u"UNION", u"INTERSECT", u"EXCEPT"}) >= 0) return false;
    for (auto [begin, end] : spans) {
        std::u16string item = WithoutAlias(sql.substr(begin, end - begin));
        // A star stands for an unknown number of result columns, so the n-th item need not be the
        // n-th column. One star anywhere in the list is enough to refuse.
        if (item.empty() || item == u"*" || (item.size() >= 2 && item.compare(item.size() - 2, 2, u".*") == 0)) {
            return false;
        }
    }
    // The item goes with the comma after it (before it, for the last).
    size_t k = size_t(n) - 1;
    // With spans [7, 8) and [9, 12), removing item 1 cuts 7 to 9 and takes the comma along.
    // Removing item 2 cuts 8 to 12, from that comma on, and the blank before FROM is put back
    // below.
    size_t from = k + 1 < spans.size() ? spans[k].first : spans[k - 1].second;
    size_t to = k + 1 < spans.size() ? spans[k + 1].first : spans[k].second;
    *out = std::u16string(sql.substr(0, from));
    // Keep a blank between the select list and the next word.
    if (k + 1 == spans.size() && to < sql.size() && !out->empty() && !text16::IsSpace(out->back()) &&
        !text16::IsSpace(sql[to])) {
        *out += u' ';
    }
    *out += sql.substr(to);
    return true;
}
