// Match patterns: the first line of the input is the pattern, the rest the
// text. Compiles through both entries and matches; every call must end
// within its step budget and agree between the two entries, and short
// patterns on short texts must agree with a plain backtracking matcher of
// the same language.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/shr/pattern.h"
#include "platform/shr/text16.h"

namespace {

// The language of pattern.h read again, simply: items of a character test
// and a quantifier, matched by trying every way (fine for short inputs).
struct RefItem {
    int kind = 0;  // 0 a character test, 1 "^", 2 "$"
    // Zero means the item is taken exactly once; otherwise this holds '*', '+' or '?'.
    char quant = 0;
    bool any = false, negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool Takes(char32_t c) const {
        if (any) return true;
        bool in = false;
        for (const auto& r : ranges) in = in || (c >= r.first && c <= r.second);
        return in != negate;
    }
};

// Reads one character at *i, which must be inside s, and moves past it. A surrogate pair becomes
// one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired surrogate comes
// back as it is.
char32_t Next(const std::u16string& s, size_t* i) {
    char32_t c = s[(*i)++];
    if (c >= 0xD800 && c <= 0xDBFF && *i < s.size() && s[*i] >= 0xDC00 && s[*i] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[(*i)++] - 0xDC00);
    return c;
}

// A capital letter uses the same ranges as its small one, with negate set. For other characters
// the item stays untouched and the caller takes the character as a literal.
bool ClassItem(char16_t n, RefItem* item) {
    if (n == 'd' || n == 'D') item->ranges = {{'0', '9'}};
    else if (n == 'w' || n == 'W') item->ranges = {{'a', 'z'}, {'A', 'Z'}, {'0', '9'}, {'_', '_'}};
    else if (n == 's' || n == 'S') item->ranges = {{' ', ' '}, {'\t', '\r'}};
    else return false;
    item->negate = n == 'D' || n == 'W' || n == 'S';
    return true;
}

// Turns the pattern into items in order, and returns false for a malformed one. A quantifier is
// stored on the item before it rather than becoming an item itself.
bool RefParse(const std::u16string& p, std::vector<RefItem>* items) {
    size_t i = 0;
    bool atom = false, quantified = false;
    while (i < p.size()) {
        char16_t c = p[i];
        if (c == '*' || c == '+' || c == '?') {
            // A quantifier needs a character test directly before it, so "*a", "^*" and "a**" are
            // refused.
            if (!atom || quantified) return false;
            items->back().quant = char(c);
            quantified = true;
            ++i;
            continue;
        }
        quantified = false;
        RefItem item;
        if (c == '^' || c == '$') {
            item.kind = c == '^' ? 1 : 2;
            items->push_back(item);
            atom = false;
            ++i;
            continue;
        }
        if (c == '\\') {
            if (++i >= p.size()) return false;
            if (ClassItem(p[i], &item)) {
                ++i;
            } else {
                char32_t l = Next(p, &i);
                item.ranges = {{l, l}};
            }
        } else if (c == '[') {
            ++i;
            if (i < p.size() && p[i] == '^') item.negate = true, ++i;
            bool any = false, prev = false;
            char32_t last = 0;
            // A ']' in first place is a literal, because any is still false: "[]a]" takes ']' or
            // 'a'.
            while (i < p.size() && (p[i] != ']' || !any)) {
                // A '-' makes a range only after a single character and not just before ']'. In
                // "[a-c-e]" the first one gives a to c; prev is then false, so the second is a
                // literal.
                if (p[i] == '-' && prev && i + 1 < p.size() && p[i + 1] != ']') {
                    ++i;
                    if (p[i] == '\\' && ++i >= p.size()) return false;
                    char32_t hi = Next(p, &i);
                    if (hi < last) return false;
                    item.ranges.push_back({last, hi});
                    prev = false;
                    continue;
                }
                // Inside brackets a backslash only makes the next character literal, so "[\d]"
                // takes the letter d, not digits.
                if (p[i] == '\\' && ++i >= p.size()) return false;
                last = Next(p, &i);
                item.ranges.push_back({last, last});
                prev = any = true;
            }
            if (i >= p.size()) return false;
            ++i;
        } else if (c == '.') {
            item.any = true;
            ++i;
        } else {
            char32_t l = Next(p, &i);
            item.ranges = {{l, l}};
        }
        items->push_back(item);
        atom = true;
    }
    return true;
}

// Tells whether the items from k on match at position at, by trying each allowed repeat count and
// recursing for the rest. Running out of items is a match even with text left over, so only a "$"
// ties the match to the end.
bool RefAt(const std::vector<RefItem>& items, size_t k, const std::vector<char32_t>& t, size_t at) {
    if (k == items.size()) return true;
    const RefItem& it = items[k];
    if (it.kind == 1) return at == 0 && RefAt(items, k + 1, t, at);
    if (it.kind == 2) return at == t.size() && RefAt(items, k + 1, t, at);
    size_t most = it.quant == '*' || it.quant == '+' ? t.size() - at : 1;
    size_t least = it.quant == '*' || it.quant == '?' ? 0 : 1;
    size_t n = 0;
    while (n < most && at + n < t.size() && it.Takes(t[at + n])) ++n;
    // Tries the longest run first and gives back one character at a time: with n = 3 and least = 1
    // it takes 3, 2, 1. With n = 0 and least = 1 the body never runs and the item fails.
    for (size_t take = n + 1; take-- > least;)
        if (RefAt(items, k + 1, t, at + take)) return true;
    return false;
}

// Answers -1 for a malformed pattern, 1 for a match and 0 for none, to be compared directly with
// shPatternMatchText. The start positions include the end of the text, so "$" or an empty pattern
// matches empty text.
int RefMatch(const std::u16string& pattern, const std::u16string& text) {
    std::vector<RefItem> items;
    if (!RefParse(pattern, &items)) return -1;
    std::vector<char32_t> t;
    for (size_t i = 0; i < text.size();) t.push_back(Next(text, &i));
    for (size_t at = 0; at <= t.size(); ++at)
        if (RefAt(items, 0, t, at)) return 1;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t nl = bytes.find('\n');
    // Without a newline nl is npos, so the whole input is the pattern and the text is empty.
    std::u16string pattern = text16::FromUtf8(bytes.substr(0, nl));
    std::u16string text = nl == std::string_view::npos ? std::u16string() : text16::FromUtf8(bytes.substr(nl + 1));
    // The compiled entry reads the pattern up to a zero while the direct one takes a length; the
    // cut gives both the same pattern.
    if (pattern.find(u'\0') != std::u16string::npos) pattern.resize(pattern.find(u'\0'));
    const int direct = shPatternMatchText(pattern.data(), pattern.size(), text.data(), text.size());
    // The size limits keep the backtracking affordable, as its work can grow steeply with several
    // quantifiers.
    if (pattern.size() <= 12 && text.size() <= 24 && RefMatch(pattern, text) != direct) std::abort();
    const size_t need = shPatternCompiledSize(pattern.c_str());
    // A size of zero means the pattern was refused, which the direct entry must have reported as
    // -1.
    if (need == 0) {
        if (direct != -1) std::abort();
        return 0;
    }
    std::vector<char16_t> compiled(need);
    if (shPatternCompile(compiled.data(), need, pattern.c_str()) != shPatternOk) std::abort();
    // shPatternMatch gets no length, so a text with a zero inside could not be compared with the
    // direct result.
    if (text.find(u'\0') == std::u16string::npos) {
        const int viaCompiled = shPatternMatch(compiled.data(), text.c_str());
        if (viaCompiled != direct) std::abort();
    }
    return 0;
}
