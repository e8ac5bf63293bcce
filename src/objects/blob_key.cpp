/*
 * Turns the text of a blob object's key clause into a list of terms and ties those terms to
 * columns of the report's table. ParseBlobKeyClause walks the text once with a Reader, a cursor
 * whose reads skip leading blanks, and has ParseTerm take one comparison at a time with AND
 * between them. ResolveBlobKeyClause runs that parse first and then looks up the report columns.
 * Both collect into a local list and hand it over only at the end, so a caller's list stays
 * untouched on failure.
 */
#include "objects/blob_key.h"

#include "data/table_data.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

// Characters above 127 count as letters, so accented and non-Latin names pass, while a digit, a
// quote or a semicolon cannot begin a name.
bool NameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 127;
}
bool NamePart(char16_t c) {
    return NameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}
bool Digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

class Reader {
public:
    explicit Reader(std::u16string_view text) : t_(text) {}
    void Blanks() {
        while (at_ < t_.size() && (t_[at_] == u' ' || t_[at_] == u'\t' || t_[at_] == u'\r' || t_[at_] == u'\n')) ++at_;
    }
    // Trailing blanks are consumed first, so a clause followed by spaces still ends after its last
    // term.
    bool End() {
        Blanks();
        return at_ >= t_.size();
    }
    bool Take(char16_t c) {
        Blanks();
        if (at_ < t_.size() && t_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // A name, optionally qualified by dots; empty when none.
    std::u16string Name(bool dotted) {
        Blanks();
        size_t start = at_;
        for (;;) {
            // The loop stands here at the start or just after a dot, so a missing name character
            // gives an empty result: "1a" and "owner." are both refused.
            if (at_ >= t_.size() || !NameStart(t_[at_])) return at_ > start && t_[at_ - 1] != u'.' ? std::u16string(t_.substr(start, at_ - start)) : std::u16string();
            while (at_ < t_.size() && NamePart(t_[at_])) ++at_;
            if (!dotted || at_ >= t_.size() || t_[at_] != u'.') break;
            ++at_;
        }
        // The limit covers the whole text, dots included; a longer name reads as none.
        return at_ - start > 255 ? std::u16string() : std::u16string(t_.substr(start, at_ - start));
    }
    std::u16string Digits() {
        Blanks();
        size_t start = at_;
        while (at_ < t_.size() && Digit(t_[at_])) ++at_;
        return std::u16string(t_.substr(start, at_ - start));
    }
    // A number constant: optional sign, digits, optional fraction.
    std::u16string Number() {
        Blanks();
        size_t start = at_;
        if (at_ < t_.size() && t_[at_] == u'-') ++at_;
        size_t digits = at_;
        while (at_ < t_.size() && Digit(t_[at_])) ++at_;
        if (at_ < t_.size() && t_[at_] == u'.') {
            ++at_;
            while (at_ < t_.size() && Digit(t_[at_])) ++at_;
        }
        // Digits that run into a name character are no number: "12ab" puts the cursor back, while
        // "12 and" stops at the blank and gives "12".
        if (at_ == digits || (at_ < t_.size() && NamePart(t_[at_]))) {
            at_ = start;
            return {};
        }
        return std::u16string(t_.substr(start, at_ - start));
    }
    // A single-quoted text with doubled inner quotes; false when unclosed.
    bool Quoted(std::u16string* out) {
        Blanks();
        if (at_ >= t_.size() || t_[at_] != u'\'') return false;
        ++at_;
        for (;;) {
            if (at_ >= t_.size()) return false;
            char16_t c = t_[at_++];
            if (c != u'\'') {
                out->push_back(c);
                continue;
            }
            // Two quotes in a row stand for one, so 'it''s' gives it's; a quote without a second
            // one ends the text.
            if (at_ < t_.size() && t_[at_] == u'\'') {
                out->push_back(u'\'');
                ++at_;
                continue;
            }
            return true;
        }
    }
    bool Peek(char16_t c) {
        Blanks();
        return at_ < t_.size() && t_[at_] == c;
    }

private:
    std::u16string_view t_;
    size_t at_ = 0;
};

bool ParseTerm(Reader& r, BlobKeyTerm* term) {
    term->column = r.Name(true);
    if (term->column.empty() || !r.Take(u'=')) return false;
    term->reportColumn = 0;
    term->constantIsText = false;
    if (r.Take(u':')) {
        if (r.Take(u'#')) {
            std::u16string digits = r.Digits();
            // At most five digits keep the sum below at 99999 or less, so it cannot overflow; "12"
            // builds 1, then 1 * 10 + 2 = 12.
            if (digits.empty() || digits.size() > 5) return false;
            term->reportColumn = 0;
            for (char16_t c : digits) term->reportColumn = term->reportColumn * 10 + (c - u'0');
            // Column 0 is refused because 0 marks a term that has no report column.
            if (term->reportColumn == 0) return false;
            return true;
        }
        term->refName = r.Name(false);
        return !term->refName.empty();
    }
    if (r.Peek(u'\'')) {
        // The flag is what tells '5' from 5, since both leave the same constant; an empty text is
        // accepted, an empty number is not.
        term->constantIsText = true;
        return r.Quoted(&term->constant);
    }
    term->constant = r.Number();
    return !term->constant.empty();
}

}  // namespace

bool ParseBlobKeyClause(std::u16string_view text, std::vector<BlobKeyTerm>* terms) {
    std::vector<BlobKeyTerm> found;
    Reader r(text);
    for (;;) {
        BlobKeyTerm term{};
        if (!ParseTerm(r, &term)) return false;
        found.push_back(std::move(term));
        if (r.End()) break;
        std::u16string word = r.Name(false);
        // A missing word reads as empty and fails here too. After an AND the loop demands another
        // term, so "id = 1 and" is refused.
        if (text16::CompareNoCase(word, u"and") != 0) return false;
    }
    if (terms != nullptr) *terms = std::move(found);
    return true;
}

bool ResolveBlobKeyClause(LXInstance* instance, std::u16string_view text, std::vector<BlobKeyTerm>* terms) {
    std::vector<BlobKeyTerm> found;
    if (!ParseBlobKeyClause(text, &found)) return false;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return false;
    for (BlobKeyTerm& term : found) {
        // A constant also has column 0 but no refName, so it skips the lookup. Numbered columns
        // must lie below slotCount: with 4 slots, :#3 passes and :#4 fails.
        if (term.reportColumn == 0 && !term.refName.empty()) {
            for (int c = 1; c < table->slotCount; ++c) {
                const char16_t* name = table->columns[c].name;
                if (name != nullptr && text16::CompareNoCase(term.refName, name) == 0) {
                    term.reportColumn = c;
                    break;
                }
            }
            if (term.reportColumn == 0) return false;
        } else if (term.reportColumn >= table->slotCount) {
            return false;
        }
    }
    if (terms != nullptr) *terms = std::move(found);
    return true;
}
