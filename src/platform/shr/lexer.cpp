// The token stream. The stream itself is one pool block with no heap members,
// so that destroying its owner frees it completely; the text is a second
// block. One token of look-ahead is kept; push-back rewinds to a token's start
// and the text is read again from there.
#include "platform/shr/lexer.h"

#include <cstring>
#include <new>

#include "platform/shr/datetime.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// A token can be pushed back only while its entry is among the last 32 consumed; each newer one
// overwrites the oldest.
constexpr int kHistory = 32;  // tokens remembered for push-back

// The source range of one consumed token. The type and end also serve the scanner, which must know
// whether a period touches a column number before it.
struct Taken {
    shToken* token;  // identity only (never read); null when dropped by the stream
    int type;
    uint32_t start;
    uint32_t end;
};

}  // namespace

struct shLexer {
    shPool* pool;
    shPoolOwner* owner;
    char16_t* text;  // NUL-terminated copy
    uint32_t length;
    uint32_t pos;  // where the next scan starts (after the look-ahead, if any)

    // The look fields mean something only while this is true; lookToken may still be null then,
    // when its allocation failed.
    bool hasLook;
    int lookType;
    shToken* lookToken;
    uint32_t lookStart;
    uint32_t lookEnd;

    uint32_t current;      // start of the current token, for line and column
    // Stays behind pos while a look-ahead is held, since that token is scanned but not consumed.
    uint32_t consumedEnd;  // end of the last consumed token

    Taken history[kHistory];  // ring, newest at (historyHead - 1)
    int historyHead;
    int historyCount;

    // Line and column of cacheOffset, so that repeated queries move forward.
    uint32_t cacheOffset;
    int cacheLine;
    int cacheColumn;
};

namespace {

// ASCII is decided by the first line alone, so a control character such as 0x01 is no blank and
// ends up as punctuation.
bool IsBlank(char16_t c) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f') return true;
    return c >= 0x80 && text16::IsSpace(c);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Either half of a surrogate pair counts, so a character beyond 16 bits never breaks a word in
// two.
bool IsLetter(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return IsSurrogate(c) || text16::IsAlpha(c);
}

bool IsWordStart(char16_t c) { return IsLetter(c) || c == u'_' || c == u'$'; }

// "#" may continue a word but not start one; at the start of a token it introduces a column
// number. Periods are left to SkipWordRun, which has to look one character further.
bool IsWordPart(char16_t c) { return IsWordStart(c) || IsDigit(c) || c == u'#'; }

// Copies n characters into a new block with one reference and a closing NUL; n may be 0. Null when
// the pool gives no memory, so callers pass a null token on with its type and range intact.
shToken* NewToken(shLexer* lx, const char16_t* text, size_t n) {
    size_t bytes = sizeof(int32_t) + (n + 1) * sizeof(char16_t);
    auto* tok = static_cast<shToken*>(shPoolAlloc(lx->pool, bytes, lx->owner));
    if (!tok) return nullptr;
    tok->count = 1;
    char16_t* out = shTokenText(tok);
    if (n) std::memcpy(out, text, n * sizeof(char16_t));
    out[n] = 0;
    return tok;
}

// Stops at the text's length and gives 0 for a p at or past it, so callers may ask about q + 1
// without a check of their own.
uint32_t CountDigits(const shLexer* lx, uint32_t p) {
    uint32_t n = 0;
    while (p + n < lx->length && IsDigit(lx->text[p + n])) ++n;
    return n;
}

// A time h[h]:mm[:ss[(:|.)f...]] at p; returns its length or 0.
uint32_t MatchTime(const shLexer* lx, uint32_t p) {
    const char16_t* t = lx->text;
    uint32_t h = CountDigits(lx, p);
    // Reading t[p + h] at the very end of the text meets the closing NUL, which matches nothing;
    // the unchecked reads in these matchers rely on that terminator.
    if (h < 1 || h > 2 || t[p + h] != u':') return 0;
    uint32_t q = p + h + 1;
    if (CountDigits(lx, q) != 2) return 0;
    q += 2;
    // Seconds need exactly two digits. In "12:30:5" the match stops after "12:30" and returns 5;
    // the second colon and the 5 become tokens of their own.
    if (t[q] == u':' && CountDigits(lx, q + 1) == 2) {
        q += 3;
        if ((t[q] == u':' || t[q] == u'.')) {
            uint32_t f = CountDigits(lx, q + 1);
            // With no digits or more than six, the fraction is left out and the time ends after
            // the seconds.
            if (f >= 1 && f <= 6) q += 1 + f;
        }
    }
    if (IsDigit(t[q])) return 0;
    return q - p;
}

// A date yyyy-mm-dd at p that exists in the calendar; returns its length
// or 0 (then the digits and dashes read as numbers and minus signs, so
// "2024-1-1" and "1000-20-30" are arithmetic).
uint32_t MatchDate(const shLexer* lx, uint32_t p) {
    const char16_t* t = lx->text;
    // The tests run left to right, so each fixed offset is read only after the characters before
    // it have matched and cannot pass the terminator.
    if (CountDigits(lx, p) != 4 || t[p + 4] != u'-' || CountDigits(lx, p + 5) != 2 || t[p + 7] != u'-' ||
        CountDigits(lx, p + 8) != 2)
        return 0;
    auto number = [t](uint32_t at, int digits) {
        int v = 0;
        for (int i = 0; i < digits; ++i) v = v * 10 + (t[at + i] - u'0');
        return v;
    };
    int year = number(p, 4), month = number(p + 5, 2), day = number(p + 8, 2);
    // shDaysInMonth is given the month counted from 0. For 2023-02-29 it is asked about month 1,
    // and day 29 is over the limit, so the text is no date.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > shDaysInMonth(year, month - 1)) return 0;
    return 10;
}

// The range covers the source characters, the token the resolved text; they differ for strings
// (quotes, escapes) and column numbers ("#"). Push-back depends on the range.
struct Scanned {
    int type;
    uint32_t start;
    uint32_t end;  // end in the source text
    shToken* token;
};

// Runs over letters, digits, "_", "$", "#" and inner periods (the malformed
// tail of a number).
uint32_t SkipWordRun(const shLexer* lx, uint32_t q) {
    while (q < lx->length) {
        char16_t c = lx->text[q];
        // A period is taken only with a word character behind it, so in "a.b." the last period
        // stays outside.
        if (IsWordPart(c) || (c == u'.' && q + 1 < lx->length && IsWordPart(lx->text[q + 1])))
            ++q;
        else
            break;
    }
    return q;
}

// Number, date, time or datetime starting at p (a digit, or "." and a digit).
Scanned ScanNumber(shLexer* lx, uint32_t p) {
    const char16_t* t = lx->text;
    Scanned s{shTokInteger, p, p, nullptr};
    uint32_t q;
    // The longest forms are tried first, because a plain number would match the leading digits of
    // a date or time. "2024-02-29 12:30" matches 10 characters, then the blank and 5 more, giving
    // a datetime of 16.
    if (uint32_t d = MatchDate(lx, p)) {
        q = p + d;
        s.type = shTokDate;
        if (t[q] == u' ' || t[q] == u'T') {
            // Without a valid time behind it the separator is not consumed and the token stays a
            // date.
            if (uint32_t tm = MatchTime(lx, q + 1)) {
                q += 1 + tm;
                s.type = shTokDateTime;
            }
        }
    } else if (uint32_t tm = MatchTime(lx, p)) {
        q = p + tm;
        s.type = shTokTime;
    } else {
        q = p + CountDigits(lx, p);
        // For ".5" no digits were counted, so q is still at the period and this step makes it a
        // real. For "1." no digit follows, so the period is left for the next token.
        if (t[q] == u'.' && IsDigit(t[q + 1])) {
            q += 1 + CountDigits(lx, q + 1);
            s.type = shTokReal;
        }
        bool exponent = false;
        if (t[q] == u'e' || t[q] == u'E') {
            uint32_t e = q + 1;
            if (t[e] == u'+' || t[e] == u'-') ++e;
            // q moves only when digits follow the e and its sign. In "2E-4" e ends at the 4 and q
            // after it; in "2e" q stays on the letter and the check below makes it an error.
            if (uint32_t n = CountDigits(lx, e)) {
                q = e + n;
                s.type = shTokReal;
                exponent = true;
            }
        }
        // A "d" after an exponent is not accepted as a suffix, nor one that a word character
        // follows; "1e3d" and "12dx" both end as errors.
        if (!exponent && (t[q] == u'd' || t[q] == u'D') && !IsWordPart(t[q + 1])) {
            ++q;
            s.type = shTokDecimal;
        }
    }
    // A number that runs straight into a word is one bad token: "12ab" gives a single error with
    // that text, not an integer and a word.
    if (q < lx->length && (IsWordStart(t[q]) || (s.type != shTokInteger && s.type != shTokReal &&
                                                  s.type != shTokDecimal && IsDigit(t[q])))) {
        q = SkipWordRun(lx, q);
        s.type = shTokError;
    }
    s.end = q;
    s.token = NewToken(lx, t + p, q - p);
    return s;
}

// Works in two passes: the first finds the closing quote while stepping over escaped characters,
// the second resolves the escapes into the token.
Scanned ScanString(shLexer* lx, uint32_t p) {
    const char16_t* t = lx->text;
    char16_t quote = t[p];
    Scanned s{shTokString, p, p, nullptr};
    // The resolved text is never longer than the source.
    uint32_t q = p + 1;
    // The length stands for "no closing quote found"; a real quote is always at a smaller offset.
    uint32_t close = lx->length;
    for (uint32_t i = q; i < lx->length; ++i) {
        if (t[i] == u'~') {
            // Steps over the escaped character so that an escaped quote does not close the string.
            // A "~" as the last character leaves close unset.
            if (++i >= lx->length) break;
        } else if (t[i] == quote) {
            close = i;
            break;
        }
    }
    if (close == lx->length) {
        s.type = shTokError;
        s.end = lx->length;
        // The error token keeps the opening quote and the escapes as written.
        s.token = NewToken(lx, t + p, lx->length - p);
        return s;
    }
    s.end = close + 1;
    // Sized for the raw text between the quotes, then overwritten with the resolved text, which
    // may be shorter: a~tb takes 4 characters here and ends as 3.
    s.token = NewToken(lx, t + q, close - q);
    if (!s.token) return s;
    char16_t* out = shTokenText(s.token);
    size_t n = 0;
    for (uint32_t i = q; i < close; ++i) {
        char16_t c = t[i];
        if (c == u'~') {
            // Stays below close, since the first pass skipped the same pairs and so no "~" can
            // stand unpaired just before the closing quote.
            c = t[++i];
            if (c == u't') c = u'\t';
            else if (c == u'n') c = u'\n';
            else if (c == u'r') c = u'\r';
        }
        out[n++] = c;
    }
    out[n] = 0;
    return s;
}

// The result points into the ring, so it holds only until the next Remember. Adding kHistory - 1
// steps back one entry without a negative index.
const Taken* LastTaken(const shLexer* lx) {
    if (lx->historyCount == 0) return nullptr;
    return &lx->history[(lx->historyHead + kHistory - 1) % kHistory];
}

// Only reads the state; Fill moves pos afterwards. It relies on the history ending with the token
// just before pos, which holds because Fill scans only when no look-ahead is waiting.
Scanned ScanToken(shLexer* lx) {
    const char16_t* t = lx->text;
    uint32_t p = lx->pos;
    while (p < lx->length && IsBlank(t[p])) ++p;
    // Start and end are both the length, so pos stays there and the next scan gives the end again.
    if (p >= lx->length) return Scanned{shTokEnd, lx->length, lx->length, NewToken(lx, t, 0)};
    char16_t c = t[p];
    if (IsWordStart(c)) {
        uint32_t q = SkipWordRun(lx, p + 1);
        return Scanned{shTokWord, p, q, NewToken(lx, t + p, q - p)};
    }
    if (IsDigit(c) || (c == u'.' && p + 1 < lx->length && IsDigit(t[p + 1]))) {
        // A period right after a column number is its own token.
        const Taken* prev = LastTaken(lx);
        // In "#1.5" the period touches the column number, so it is not read as ".5" but falls
        // through to the period test below, and 5 follows as an integer. With a blank between,
        // ".5" is a real.
        if (!(c == u'.' && prev && prev->type == shTokColumn && prev->end == p))
            return ScanNumber(lx, p);
    }
    if (c == u'"' || c == u'\'') return ScanString(lx, p);
    if (c == u'#' && p + 1 < lx->length && IsDigit(t[p + 1])) {
        uint32_t q = p + 1 + CountDigits(lx, p + 1);
        if (q < lx->length && IsWordStart(t[q])) {
            q = SkipWordRun(lx, q);
            return Scanned{shTokError, p, q, NewToken(lx, t + p, q - p)};
        }
        // The text leaves out the "#", but the range starts at it, so push-back reads the column
        // number again whole.
        return Scanned{shTokColumn, p, q, NewToken(lx, t + p + 1, q - p - 1)};
    }
    if (c == u'.') {
        const Taken* prev = LastTaken(lx);
        if (prev && prev->type == shTokColumn && prev->end == p)
            return Scanned{shTokPeriod, p, p + 1, NewToken(lx, t + p, 1)};
    }
    if (c == u'(') return Scanned{shTokOpen, p, p + 1, NewToken(lx, t + p, 1)};
    if (c == u')') return Scanned{shTokClose, p, p + 1, NewToken(lx, t + p, 1)};
    uint32_t n = 1;
    if (p + 1 < lx->length) {
        char16_t d = t[p + 1];
        if ((c == u'<' && (d == u'=' || d == u'>')) || (c == u'>' && d == u'=')) n = 2;
    }
    return Scanned{shTokPunct, p, p + n, NewToken(lx, t + p, n)};
}

// Makes sure the look-ahead holds the next token.
void Fill(shLexer* lx) {
    // Repeated calls are free: the waiting token is kept until it is consumed or dropped.
    if (lx->hasLook) return;
    Scanned s = ScanToken(lx);
    lx->hasLook = true;
    lx->lookType = s.type;
    lx->lookToken = s.token;
    lx->lookStart = s.start;
    lx->lookEnd = s.end;
    lx->pos = s.end;
    // Set on reading, not on consuming, so that a failed take can report the position of the token
    // it met.
    lx->current = s.start;
}

void Remember(shLexer* lx, shToken* token, int type, uint32_t start, uint32_t end) {
    lx->history[lx->historyHead] = Taken{token, type, start, end};
    lx->historyHead = (lx->historyHead + 1) % kHistory;
    if (lx->historyCount < kHistory) ++lx->historyCount;
    lx->consumedEnd = end;
}

// Consumes the look-ahead; returns its token (the caller's reference).
shToken* Consume(shLexer* lx, bool keep) {
    shToken* tok = lx->lookToken;
    // A dropped token is recorded too, with a null identity: push-back can't match it, but its
    // type and end are still needed for the period rule.
    Remember(lx, keep ? tok : nullptr, lx->lookType, lx->lookStart, lx->lookEnd);
    lx->hasLook = false;
    lx->lookToken = nullptr;
    if (!keep) {
        shTokenRelease(lx->pool, tok);
        tok = nullptr;
    }
    return tok;
}

// Leaves pos behind the dropped token; a caller that goes on reading must set pos itself.
void DropLook(shLexer* lx) {
    if (!lx->hasLook) return;
    shTokenRelease(lx->pool, lx->lookToken);
    lx->hasLook = false;
    lx->lookToken = nullptr;
}

}  // namespace

const char16_t* shTokenText(const shToken* token) {
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(token) + sizeof(int32_t));
}

char16_t* shTokenText(shToken* token) {
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(token) + sizeof(int32_t));
}

void shTokenAddRef(shToken* token) {
    if (token) ++token->count;
}

void shTokenRelease(shPool* pool, shToken* token) {
    if (token && --token->count <= 0) shPoolFree(pool, token);
}

shLexer* shLexerCreate(shPool* pool, shPoolOwner* owner, std::u16string_view text) {
    size_t n = text.find(u'\0');
    if (n == std::u16string_view::npos) n = text.size();
    // Offsets are 32 bits wide; the margin below the maximum keeps sums such as p + 1 from
    // wrapping.
    if (n > 0xFFFFFFF0u) return nullptr;
    void* mem = shPoolAlloc(pool, sizeof(shLexer), owner);
    if (!mem) return nullptr;
    auto* copy = static_cast<char16_t*>(shPoolAlloc(pool, (n + 1) * sizeof(char16_t), owner));
    if (!copy) {
        shPoolFree(pool, mem);
        return nullptr;
    }
    if (n) std::memcpy(copy, text.data(), n * sizeof(char16_t));
    copy[n] = 0;
    // The braces zero every field, so there is no look-ahead and no history; only line and column
    // have to start at 1.
    auto* lx = new (mem) shLexer{};
    lx->pool = pool;
    lx->owner = owner;
    lx->text = copy;
    lx->length = static_cast<uint32_t>(n);
    lx->cacheLine = 1;
    lx->cacheColumn = 1;
    return lx;
}

shLexer* shLexerCreate(shPool* pool, shPoolOwner* owner, const char16_t* text) {
    // A null text opens an empty stream, which gives end tokens at once.
    return shLexerCreate(pool, owner, text ? std::u16string_view(text) : std::u16string_view());
}

// Frees the waiting look-ahead with the stream, but not tokens already handed out; those still
// belong to their callers.
void shLexerDestroy(shLexer* lexer) {
    if (!lexer) return;
    DropLook(lexer);
    shPool* pool = lexer->pool;
    shPoolFree(pool, lexer->text);
    shPoolFree(pool, lexer);
}

shToken* shLexerTake(shLexer* lexer, int type) {
    if (!lexer) return nullptr;
    Fill(lexer);
    // A null token of the right type means its allocation failed; it is left in place like a
    // mismatch.
    if (lexer->lookType != type || !lexer->lookToken) return nullptr;
    return Consume(lexer, true);
}

shToken* shLexerTakeAny(shLexer* lexer, int* type) {
    if (!lexer) return nullptr;
    Fill(lexer);
    // Set even when null is returned. The end of the text gives an empty token, so null with a
    // valid stream means memory ran out.
    if (type) *type = lexer->lookType;
    if (!lexer->lookToken) return nullptr;
    return Consume(lexer, true);
}

bool shLexerPeekType(shLexer* lexer, int type) {
    if (!lexer) return false;
    Fill(lexer);
    // Only the type is compared, so a match succeeds even when the token's text could not be
    // allocated.
    if (lexer->lookType != type) return false;
    Consume(lexer, false);
    return true;
}

int shLexerNextType(shLexer* lexer) {
    if (!lexer) return shTokEnd;
    Fill(lexer);
    return lexer->lookType;
}

bool shLexerPushBack(shLexer* lexer, shToken* token) {
    if (!lexer || !token) return false;
    int n = lexer->historyCount;
    // Searches from the newest entry, because a freed token's address may be used again by a later
    // one, and the later one is the one meant.
    for (int i = 1; i <= n; ++i) {
        Taken& e = lexer->history[(lexer->historyHead + kHistory - i) % kHistory];
        if (e.token != token) continue;
        uint32_t start = e.start;
        // Forget this token and everything taken after it.
        lexer->historyHead = (lexer->historyHead + kHistory - i) % kHistory;
        // With 5 entries and a match at i = 2, the head moves back by 2 and 3 entries remain.
        // Tokens taken later stay with their callers but can no longer be pushed back.
        lexer->historyCount -= i;
        const Taken* prev = LastTaken(lexer);
        lexer->consumedEnd = prev ? prev->end : start;
        // A look-ahead left in place would be returned by the next Fill in spite of the new pos.
        DropLook(lexer);
        lexer->pos = start;
        lexer->current = start;
        shTokenRelease(lexer->pool, token);
        return true;
    }
    return false;
}

shToken* shLexerTakeRest(shLexer* lexer) {
    if (!lexer) return nullptr;
    // Run for its start offset, which lies past the blanks; the token itself is dropped and the
    // raw text copied instead.
    Fill(lexer);
    uint32_t start = lexer->lookStart;
    DropLook(lexer);
    shToken* tok = NewToken(lexer, lexer->text + start, lexer->length - start);
    if (!tok) {
        // Back to the dropped token's start, so that the next read scans it again.
        lexer->pos = start;
        return nullptr;
    }
    lexer->pos = lexer->length;
    lexer->current = start;
    Remember(lexer, tok, shTokRest, start, lexer->length);
    return tok;
}

std::u16string_view shLexerRemainder(const shLexer* lexer) {
    if (!lexer) return {};
    // Measured from consumedEnd, not pos, so a token only looked at is still part of the
    // remainder.
    return std::u16string_view(lexer->text + lexer->consumedEnd, lexer->length - lexer->consumedEnd);
}

namespace {

void Locate(shLexer* lx) {
    uint32_t target = lx->current;
    // After a push-back the target can lie before the cached offset; columns can't be counted
    // backwards, so the count starts over.
    if (target < lx->cacheOffset) {
        lx->cacheOffset = 0;
        lx->cacheLine = 1;
        lx->cacheColumn = 1;
    }
    const char16_t* t = lx->text;
    for (uint32_t i = lx->cacheOffset; i < target; ++i) {
        char16_t c = t[i];
        if (c == u'\n' || (c == u'\r' && t[i + 1] != u'\n')) {
            ++lx->cacheLine;
            lx->cacheColumn = 1;
        } else if (c == u'\r') {
            // CR LF: the LF ends the line.
        } else if (!(c >= 0xDC00 && c <= 0xDFFF && i > 0 && t[i - 1] >= 0xD800 && t[i - 1] <= 0xDBFF)) {
            // Reached by all but the low half of a surrogate pair; a tab counts as one column.
            ++lx->cacheColumn;
        }
    }
    lx->cacheOffset = target;
}

}  // namespace

int shLexerLine(shLexer* lexer) {
    if (!lexer) return 1;
    Locate(lexer);
    return lexer->cacheLine;
}

int shLexerColumn(shLexer* lexer) {
    if (!lexer) return 1;
    Locate(lexer);
    return lexer->cacheColumn;
}
