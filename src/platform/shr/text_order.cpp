/*
 * Turns texts into 64-bit words whose unsigned order, word by word, follows the order of the
 * texts. Code units, ready-made byte keys and printable ASCII under collation each have a function
 * that builds one word and one that counts the words. The ASCII form looks characters up in weight
 * tables, derived from ICU on first use and checked against Collate. If the check fails
 * AsciiCollationWeights returns null, so test for that before building such words.
 */
#include "platform/shr/text_order.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shr/text16.h"

namespace text16 {

// The first unit lands in the top 16 bits and missing units are zero, so a prefix sorts first:
// "ab" gives 0x0061006200000000.
uint64_t CodeUnitPiece(const char16_t* s, size_t length, size_t piece) {
    uint64_t word = 0;
    size_t at = piece * 4;
    for (size_t k = 0; k < 4; ++k, ++at) {
        word = (word << 16) | (at < length ? uint64_t(s[at]) : 0);
    }
    return word;
}

size_t CodeUnitPieces(size_t length) {
    // An empty text still has one word, all zero; 5 units take 2.
    return length == 0 ? 1 : (length + 3) / 4;
}

uint64_t BytePiece(const uint8_t* key, size_t length, size_t piece) {
    uint64_t word = 0;
    size_t at = piece * 8;
    for (size_t k = 0; k < 8; ++k, ++at) {
        // The first byte is the most significant, so comparing words equals comparing bytes as
        // unsigned.
        word = (word << 8) | (at < length ? uint64_t(key[at]) : 0);
    }
    return word;
}

size_t BytePieces(size_t length) {
    return length == 0 ? 1 : (length + 7) / 8;
}

bool IsPrintableAscii(const char16_t* s, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (s[i] < 0x20 || s[i] > 0x7E) return false;
    }
    return true;
}

// The bytes run: primary weights, one zero, case weights, then zero padding. For "aB" that is p(a)
// p(B) 0 c(a) c(B) 0 0 0. Primary ranks start at 1, so the zero puts "a" before "ab" ahead of any
// case difference. The 0x7F mask only keeps the index in range; the text must satisfy
// IsPrintableAscii.
uint64_t AsciiCollationPiece(const AsciiCollation& weights, const char16_t* s, size_t length, size_t piece) {
    uint64_t word = 0;
    size_t at = piece * 8;
    for (size_t k = 0; k < 8; ++k, ++at) {
        uint64_t b = 0;
        if (at < length) {
            b = weights.primary[s[at] & 0x7F];
        } else if (at > length && at <= 2 * length) {
            b = weights.caseWeight[s[at - length - 1] & 0x7F];
        }
        word = (word << 8) | b;
    }
    return word;
}

size_t AsciiCollationPieces(size_t length) {
    // Two weights per character and the zero between them, rounded up: length 3 makes 7 bytes and
    // 1 word, length 4 makes 9 bytes and 2.
    return (2 * length + 1 + 7) / 8;
}

namespace {

constexpr char16_t kFirst = 0x20;
constexpr char16_t kLast = 0x7E;

int Sign(int v) { return (v > 0) - (v < 0); }

// The order the weights give two texts of the range.
int WeightOrder(const AsciiCollation& w, std::u16string_view a, std::u16string_view b) {
    // Must rank as the words of AsciiCollationPiece do: primaries, then length, then case.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = int(w.primary[a[i]]) - int(w.primary[b[i]]);
        if (d != 0) return Sign(d);
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < n; ++i) {
        int d = int(w.caseWeight[a[i]]) - int(w.caseWeight[b[i]]);
        if (d != 0) return Sign(d);
    }
    return 0;
}

// Texts on which the weights must agree with the collator: every character
// alone and after and before every other, and mixed-case words with
// punctuation and blanks.
std::vector<std::u16string> ProbeTexts() {
    std::vector<std::u16string> texts;
    // 95 characters alone and 9025 pairs.
    for (char16_t a = kFirst; a <= kLast; ++a) {
        texts.emplace_back(1, a);
        for (char16_t b = kFirst; b <= kLast; ++b) texts.push_back(std::u16string{a, b});
    }
    for (const char16_t* t : {u"a-b", u"ab", u"a b", u"A-b", u"aB", u"Ab", u"AB", u"a'b", u"a_b", u"a.b", u"a1",
                              u"A1", u"10", u"9", u"1-0", u"co-op", u"coop", u"Co-op", u"COOP", u"a  b", u"a b c"}) {
        texts.emplace_back(t);
    }
    return texts;
}

bool AgreesWithCollator(const AsciiCollation& w) {
    std::vector<std::u16string> texts = ProbeTexts();
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const std::u16string& a, const std::u16string& b) { return WeightOrder(w, a, b) < 0; });
    // Both orders are total preorders: agreeing on neighbours is agreeing.
    for (size_t i = 1; i < texts.size(); ++i) {
        // Equality must match too, so the signs are compared and not just "less".
        if (Sign(Collate(texts[i - 1], texts[i])) != WeightOrder(w, texts[i - 1], texts[i])) return false;
    }
    return true;
}

// Derives the weights: the characters ranked by a primary-strength collator
// of the same locale, and within a primary rank by text16::Collate.
bool DeriveWeights(AsciiCollation* w) {
    UErrorCode err = U_ZERO_ERROR;
    UCollator* primary = ucol_open("", &err);
    if (U_FAILURE(err) || primary == nullptr) return false;
    // At this strength 'a' and 'A' are equal, so they fall into one group below.
    ucol_setStrength(primary, UCOL_PRIMARY);
    auto primaryOrder = [&](char16_t a, char16_t b) {
        return ucol_strcoll(primary, reinterpret_cast<const UChar*>(&a), 1, reinterpret_cast<const UChar*>(&b), 1);
    };
    std::vector<char16_t> chars;
    for (char16_t c = kFirst; c <= kLast; ++c) chars.push_back(c);
    std::stable_sort(chars.begin(), chars.end(),
                     [&](char16_t a, char16_t b) { return primaryOrder(a, b) == UCOL_LESS; });
    *w = AsciiCollation{};
    int rank = 0;
    bool ok = true;
    for (size_t i = 0; i < chars.size();) {
        size_t end = i + 1;
        while (end < chars.size() && primaryOrder(chars[i], chars[end]) == UCOL_EQUAL) ++end;
        // Counting from 1 keeps 0 free for the separator and padding.
        if (++rank > 255) ok = false;
        std::vector<char16_t> group(chars.begin() + long(i), chars.begin() + long(end));
        std::stable_sort(group.begin(), group.end(), [](char16_t a, char16_t b) {
            return Collate(std::u16string_view(&a, 1), std::u16string_view(&b, 1)) < 0;
        });
        int caseRank = 0;
        for (size_t k = 0; k < group.size(); ++k) {
            // Characters that Collate finds equal share a case rank; otherwise it rises by one, as
            // from 'a' with 0 to 'A' with 1.
            if (k > 0 && Collate(std::u16string_view(&group[k - 1], 1), std::u16string_view(&group[k], 1)) != 0)
                ++caseRank;
            w->primary[group[k]] = uint8_t(rank);
            w->caseWeight[group[k]] = uint8_t(caseRank);
        }
        i = end;
    }
    ucol_close(primary);
    return ok;
}

}  // namespace

const AsciiCollation* AsciiCollationWeights() {
    // Computed once, and a null outcome is kept as well. The tables are static, so the pointer
    // stays valid.
    static const AsciiCollation* weights = [] {
        static AsciiCollation w;
        return DeriveWeights(&w) && AgreesWithCollator(w) ? &w : nullptr;
    }();
    return weights;
}

}  // namespace text16
