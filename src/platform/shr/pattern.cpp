// Patterns: the language of pattern.h parsed into a row of items (a
// character set with its quantifier, or an anchor) and matched by running
// the items' automaton over the text once, the set of reached places kept
// as bits (place i: the first i items matched). The compiled form is the
// checked pattern text behind a marker unit; the parsed automata are kept in
// a small per-thread cache keyed by that text.
#include "platform/shr/pattern.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The bound of a match outside any pass (tests make it small).
std::atomic<uint64_t> gCallSteps{shPatternCallSteps};

constexpr char16_t kMarker = 0x0001;
using Word = uint64_t;

enum Quant : uint8_t { qOne, qOpt, qStar, qPlus };
enum Kind : uint8_t { kSet, kStart, kEnd };

struct Range {
    char32_t lo, hi;
};

// A set of characters: the ASCII members as bits; beyond ASCII one answer
// for every character and the ranges where the answer is the other one.
struct CharSet {
    Word ascii[2] = {0, 0};
    bool wide = false;
    std::vector<Range> flips;

    void Add(char32_t lo, char32_t hi) {
        for (char32_t c = lo; c <= hi && c < 0x80; ++c) ascii[c >> 6] |= Word(1) << (c & 63);
        if (hi >= 0x80) flips.push_back({std::max<char32_t>(lo, 0x80), hi});
    }
    void AddAscii(const char* members) {
        for (; *members; ++members) Add(char32_t(*members), char32_t(*members));
    }
    void Negate() {
        ascii[0] = ~ascii[0];
        ascii[1] = ~ascii[1];
        wide = !wide;
    }
    bool HasAscii(unsigned c) const { return (ascii[c >> 6] >> (c & 63)) & 1; }
    bool HasWide(char32_t c) const {
        for (const Range& r : flips)
            if (c >= r.lo && c <= r.hi) return !wide;
        return wide;
    }
};

struct Item {
    Kind kind = kSet;
    Quant quant = qOne;
    CharSet set;
};

// The next character of a pattern, a surrogate pair as one.
char32_t TakeChar(const char16_t*& p) {
    char32_t c = *p++;
    if (c >= 0xD800 && c <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
    return c;
}

// The ASCII classes of \d \w \s and their complements; false for any other
// letter.
bool ClassOf(char16_t n, CharSet* set) {
    static const char kDigits[] = "0123456789";
    static const char kWord[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    static const char kBlank[] = " \t\n\r\f\v";
    switch (n) {
    case u'd': case u'D': set->AddAscii(kDigits); break;
    case u'w': case u'W': set->AddAscii(kWord); break;
    case u's': case u'S': set->AddAscii(kBlank); break;
    default: return false;
    }
    if (n == u'D' || n == u'W' || n == u'S') set->Negate();
    return true;
}

bool IsQuantifier(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

// "[...]" from just after the "[": members, ranges and "^" for none of
// them; a "\" takes the next character as it is.
bool ParseBracket(const char16_t*& p, CharSet* set) {
    bool negate = false;
    if (*p == u'^') {
        negate = true;
        ++p;
    }
    bool any = false, havePrev = false;
    char32_t prev = 0;
    while (*p && (*p != u']' || !any)) {
        if (*p == u'-' && havePrev && p[1] && p[1] != u']') {
            ++p;
            if (*p == u'\\' && !*++p) return false;
            const char32_t hi = TakeChar(p);
            if (hi < prev) return false;
            set->Add(prev, hi);
            havePrev = false;
            continue;
        }
        if (*p == u'\\' && !*++p) return false;
        prev = TakeChar(p);
        set->Add(prev, prev);
        havePrev = any = true;
    }
    if (*p != u']' || !any) return false;
    ++p;
    if (negate) set->Negate();
    return true;
}

thread_local size_t tParses = 0;  // what shPatternParses answers

bool Parse(const char16_t* p, std::vector<Item>* items) {
    ++tParses;
    bool haveAtom = false;  // an item a quantifier may follow
    bool afterQuant = false;
    while (*p) {
        const char16_t c = *p;
        if (IsQuantifier(c)) {
            if (!haveAtom || afterQuant) return false;
            items->back().quant = c == u'*' ? qStar : c == u'+' ? qPlus : qOpt;
            afterQuant = true;
            ++p;
            continue;
        }
        afterQuant = false;
        Item item;
        if (c == u'^' || c == u'$') {
            item.kind = c == u'^' ? kStart : kEnd;
            items->push_back(std::move(item));
            haveAtom = false;
            ++p;
            continue;
        }
        if (c == u'\\') {
            if (!p[1]) return false;
            ++p;
            if (ClassOf(*p, &item.set)) {
                ++p;
            } else {
                const char32_t l = TakeChar(p);
                item.set.Add(l, l);
            }
        } else if (c == u'[') {
            ++p;
            if (!ParseBracket(p, &item.set)) return false;
        } else if (c == u'.') {
            item.set.Negate();
            ++p;
        } else {
            const char32_t l = TakeChar(p);
            item.set.Add(l, l);
        }
        items->push_back(std::move(item));
        haveAtom = true;
    }
    return true;
}

// The places an empty step may pass in one of four situations (inside the
// text, at its start, at its end, in an empty text): runs of items that may
// be passed over, each as its first place, its last place and all of it,
// for the carry trick of Close.
struct Closure {
    std::vector<Word> first, last, all;
    bool any = false;
};

// A parsed pattern: place i (0..m) is "the first i items matched".
struct Program {
    size_t places = 0;  // m + 1
    size_t words = 0;
    bool anchored = false;       // starts with "^": no match starts later
    std::vector<Word> ascii;     // 128 x words: places reached by taking the character
    std::vector<Word> wide;      // the same for characters beyond ASCII, before flips
    std::vector<std::pair<size_t, const CharSet*>> flipped;  // place, set
    std::vector<Item> items;
    std::vector<Word> repeat;    // places whose item may take another character
    Closure closure[4];          // inside, start, end, start and end
    uint64_t wideSteps = 0;      // extra steps of a character beyond ASCII
};

void SetBit(std::vector<Word>& v, size_t bit) { v[bit >> 6] |= Word(1) << (bit & 63); }

Closure MakeClosure(const std::vector<Item>& items, size_t words, bool atStart, bool atEnd) {
    Closure c;
    c.first.assign(words, 0);
    c.last.assign(words, 0);
    c.all.assign(words, 0);
    auto passes = [&](const Item& it) {
        return it.kind == kSet ? (it.quant == qOpt || it.quant == qStar)
                               : it.kind == kStart ? atStart : atEnd;
    };
    for (size_t j = 0; j < items.size();) {
        if (!passes(items[j])) {
            ++j;
            continue;
        }
        size_t k = j;
        while (k < items.size() && passes(items[k])) ++k;
        // Items j..k-1 may be passed: from place j up to place k.
        SetBit(c.first, j);
        SetBit(c.last, k);
        for (size_t b = j; b <= k; ++b) SetBit(c.all, b);
        c.any = true;
        j = k;
    }
    return c;
}

std::unique_ptr<Program> Build(std::vector<Item> items) {
    auto prog = std::make_unique<Program>();
    Program& p = *prog;
    p.places = items.size() + 1;
    p.words = (p.places + 63) / 64;
    p.anchored = !items.empty() && items[0].kind == kStart;
    p.ascii.assign(128 * p.words, 0);
    p.wide.assign(p.words, 0);
    p.repeat.assign(p.words, 0);
    size_t flips = 0;
    for (size_t j = 0; j < items.size(); ++j) {
        const Item& it = items[j];
        if (it.kind != kSet) continue;
        const size_t bit = j + 1;
        for (unsigned ch = 0; ch < 128; ++ch)
            if (it.set.HasAscii(ch)) p.ascii[ch * p.words + (bit >> 6)] |= Word(1) << (bit & 63);
        if (it.set.wide) SetBit(p.wide, bit);
        if (it.quant == qStar || it.quant == qPlus) SetBit(p.repeat, bit);
        flips += it.set.flips.size();
    }
    p.items = std::move(items);
    for (size_t j = 0; j < p.items.size(); ++j)
        if (!p.items[j].set.flips.empty()) p.flipped.emplace_back(j + 1, &p.items[j].set);
    p.wideSteps = (flips + 63) / 64;
    for (int v = 0; v < 4; ++v) p.closure[v] = MakeClosure(p.items, p.words, (v & 1) != 0, (v & 2) != 0);
    return prog;
}

// Adds every place reachable by empty steps: within each run of passable
// items, all places from the lowest one reached up to the run's end. With
// the run's last place set, subtracting its first place borrows up to the
// lowest place reached, so ~(d - first) ^ d has exactly the places above it.
void Close(Word* d, const Closure& c, size_t words) {
    if (!c.any) return;
    Word borrow = 0;
    for (size_t w = 0; w < words; ++w) {
        const Word df = d[w] | c.last[w];
        const Word sub = df - c.first[w] - borrow;
        borrow = (df < c.first[w]) || (df - c.first[w] < borrow) ? 1 : 0;
        d[w] |= c.all[w] & (~sub ^ df);
    }
}

// The places items taking c lead to (place 0 is never among them).
const Word* MaskOf(const Program& p, char32_t c, std::vector<Word>& scratch) {
    if (c < 0x80) return &p.ascii[c * p.words];
    scratch = p.wide;
    for (const auto& [bit, set] : p.flipped)
        if (set->HasWide(c) != set->wide) scratch[bit >> 6] ^= Word(1) << (bit & 63);
    return scratch.data();
}

// Draws steps from the thread's pass budget, or from the call's own bound.
struct Meter {
    shPatternBudget* pass = shPatternBudget::Current();
    uint64_t left = gCallSteps.load();
    bool Spend(uint64_t steps) {
        if (pass) return pass->Spend(steps);
        if (steps > left) return false;
        left -= steps;
        return true;
    }
};

constexpr size_t kChunk = 256;  // characters paid for at a time

// 1 match, 0 none, shPatternOutOfSteps out of steps.
int Run(const Program& p, const char16_t* text, size_t length) {
    const size_t W = p.words;
    const size_t m = p.places - 1;
    const Word accept = Word(1) << (m & 63);
    const size_t acceptWord = m >> 6;
    std::vector<Word> d(W, 0), next(W, 0), scratch;
    d[0] = 1;
    Close(d.data(), p.closure[length == 0 ? 3 : 1], W);
    if (d[acceptWord] & accept) return 1;
    Meter meter;
    size_t paidUntil = 0;
    for (size_t i = 0; i < length;) {
        if (i >= paidUntil) {
            const size_t n = std::min(kChunk, length - i);
            if (!meter.Spend(uint64_t(n) * (W + p.wideSteps))) return shPatternOutOfSteps;
            paidUntil = i + n;
        }
        char32_t c = text[i++];
        if (c >= 0xD800 && c <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        const Word* mask = MaskOf(p, c, scratch);
        Word carry = 0, live = 0;
        for (size_t w = 0; w < W; ++w) {
            const Word shifted = (d[w] << 1) | carry;
            carry = d[w] >> 63;
            next[w] = (shifted | (d[w] & p.repeat[w])) & mask[w];
            live |= next[w];
        }
        if (!p.anchored) {
            next[0] |= 1;  // a match may start here
        } else if (!live) {
            return 0;
        }
        Close(next.data(), p.closure[i == length ? 2 : 0], W);
        if (next[acceptWord] & accept) return 1;
        d.swap(next);
    }
    return 0;
}

// A few parsed patterns per thread, most recently used first. A null
// program under a key records an invalid pattern.
struct Cache {
    static constexpr size_t kSize = 16;
    std::u16string key[kSize];
    std::shared_ptr<const Program> prog[kSize];
    bool used[kSize] = {};

    // The program of source (parsed on a miss); null when invalid.
    std::shared_ptr<const Program> Get(std::u16string_view source) {
        for (size_t i = 0; i < kSize; ++i) {
            if (used[i] && key[i] == source) {
                std::rotate(key, key + i, key + i + 1);
                std::rotate(prog, prog + i, prog + i + 1);
                std::rotate(used, used + i, used + i + 1);
                return prog[0];
            }
        }
        std::shared_ptr<const Program> built;
        std::vector<Item> items;
        // A pattern with a zero unit inside is not one.
        const std::u16string text(source);
        if (source.find(u'\0') == std::u16string_view::npos && Parse(text.c_str(), &items))
            built = Build(std::move(items));
        std::rotate(key, key + kSize - 1, key + kSize);
        std::rotate(prog, prog + kSize - 1, prog + kSize);
        std::rotate(used, used + kSize - 1, used + kSize);
        key[0] = text;
        prog[0] = built;
        used[0] = true;
        return built;
    }
};

Cache& ThreadCache() {
    thread_local Cache cache;
    return cache;
}

bool Valid(const char16_t* pattern) {
    std::vector<Item> items;
    return pattern && Parse(pattern, &items);
}

size_t Length(const char16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

thread_local shPatternBudget* tCurrentBudget = nullptr;
std::atomic<uint64_t> gPassSteps{shPatternPassSteps};

}  // namespace

uint64_t shPatternSetPassSteps(uint64_t steps) { return gPassSteps.exchange(steps); }

uint64_t shPatternSetCallSteps(uint64_t steps) { return gCallSteps.exchange(steps); }

shPatternBudget::shPatternBudget() : shPatternBudget(gPassSteps.load()) {}

shPatternBudget::shPatternBudget(uint64_t steps) : steps_(steps), left_(steps), outer_(tCurrentBudget) {
    tCurrentBudget = this;
}

shPatternBudget::~shPatternBudget() { tCurrentBudget = outer_; }

bool shPatternBudget::Spend(uint64_t steps) {
    if (ranOut_) return false;
    if (steps > left_) {
        left_ = 0;
        ranOut_ = true;
        return false;
    }
    left_ -= steps;
    return true;
}

shPatternBudget* shPatternBudget::Current() { return tCurrentBudget; }

size_t shPatternParses() { return tParses; }

size_t shPatternCompiledSize(const char16_t* pattern) {
    return Valid(pattern) ? Length(pattern) + 2 : 0;
}

int shPatternCompile(char16_t* out, size_t capacity, const char16_t* pattern) {
    if (!Valid(pattern)) return shPatternInvalid;
    const size_t n = Length(pattern);
    if (!out || n + 2 > capacity) return shPatternTooSmall;
    out[0] = kMarker;
    std::memcpy(out + 1, pattern, n * sizeof(char16_t));
    out[n + 1] = 0;
    return shPatternOk;
}

int shPatternMatch(const char16_t* compiled, const char16_t* text) {
    if (!compiled || compiled[0] != kMarker) return -1;
    std::shared_ptr<const Program> prog = ThreadCache().Get(compiled + 1);
    if (!prog) return -1;
    return Run(*prog, text ? text : u"", Length(text));
}

int shPatternMatchText(const char16_t* pattern, size_t patternLength, const char16_t* text,
                       size_t textLength) {
    if (!pattern) {
        if (patternLength) return -1;
        pattern = u"";
    }
    std::shared_ptr<const Program> prog = ThreadCache().Get(std::u16string_view(pattern, patternLength));
    if (!prog) return -1;
    if (!text) {
        text = u"";
        textLength = 0;
    }
    return Run(*prog, text, textLength);
}
