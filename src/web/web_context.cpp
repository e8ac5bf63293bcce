// The posted context's parser: header, server section, client section and
// their elements, read token by token from the shared lexer. A read of one
// kind of token never takes a token of another kind, so a reading that stops
// leaves the rest for the element's closing check.
#include "web/web_context.h"

#include <array>

#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Must stay sorted in upper case and in step with the WebKeyword enum: FindWebKeyword searches it
// by halves and returns the position as the id. A new keyword goes into both at the same place.
constexpr std::array<const char16_t*, webKeywordCount> kKeywords = {
    u"APPENDROW", u"CURRENTCOL", u"CURRENTROW", u"DELETEROW",  u"INSERTROW",  u"MODIFYROW",   u"PAGEFIRST", u"PAGELAST",
    u"PAGENEXT",  u"PAGEPRIOR",  u"QUERY",      u"QUERYCLEAR", u"QUERYMODEON", u"QUERYSORT",  u"QUERYSORTON", u"RETRIEVE",
    u"ROW",       u"SELECTROW",  u"SORT",       u"SORTSTRING", u"UNMODIFYROW", u"UPDATE",
};

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = Upper(a[i]), y = Upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the start of the other, the shorter sorts first, which is how the table
    // places QUERY before QUERYCLEAR.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// One parse: the lexer over the text in a pool of its own that goes with it.
class ContextReader {
public:
    // The reader keeps only a view, so the text must outlive it. If the pool or the lexer cannot
    // be made, lexer_ stays null; check Ready before any read.
    explicit ContextReader(std::u16string_view text) : text_(text) {
        pool_ = shPoolCreateSized("LXHTMLLXContext");
        if (pool_ != nullptr) lexer_ = shLexerCreate(pool_, nullptr, text);
    }
    ~ContextReader() {
        if (pool_ != nullptr) shPoolDestroy(pool_);
    }
    // A copy would destroy the same pool a second time.
    ContextReader(const ContextReader&) = delete;
    ContextReader& operator=(const ContextReader&) = delete;

    bool Ready() const { return lexer_ != nullptr; }
    // Take consumes the token when its type matches, while Next only looks. ReadValueList relies
    // on the difference: it tests for an opening parenthesis with Next and leaves it for ReadItem
    // to take.
    bool Take(int type) { return shLexerPeekType(lexer_, type); }
    bool Next(int type) { return shLexerNextType(lexer_) == type; }
    size_t Consumed() const { return text_.size() - shLexerRemainder(lexer_).size(); }

    bool TakeWord(std::u16string* out) { return TakeText(shTokWord, out); }
    bool TakeString(std::u16string* out) { return TakeText(shTokString, out); }

    // An integer, with a leading minus sign when one is written; nothing is
    // taken when no integer in [low, high] follows.
    bool TakeInteger(int64_t low, int64_t high, int64_t* out) {
        shToken* sign = nullptr;
        if (Next(shTokPunct)) {
            int type = 0;
            sign = shLexerTakeAny(lexer_, &type);
            // Punctuation other than a minus sign goes back to the lexer, so the caller can still
            // try another kind of token.
            if (std::u16string_view(shTokenText(sign)) != u"-") {
                shLexerPushBack(lexer_, sign);
                return false;
            }
        }
        shToken* digits = shLexerTake(lexer_, shTokInteger);
        bool ok = digits != nullptr;
        int64_t value = 0;
        if (ok) {
            for (const char16_t* p = shTokenText(digits); *p != 0 && ok; ++p) {
                value = value * 10 + (*p - u'0');
                // Stopping past 2^40 keeps a long run of digits from overflowing int64_t. No
                // wanted number is lost, as the ranges asked for end at UINT32_MAX.
                ok = value <= (int64_t(1) << 40);
            }
            // The sign is applied before the range test, so that -2147483648 is accepted as an
            // int32_t although 2147483648 is not.
            if (sign != nullptr) value = -value;
            ok = ok && value >= low && value <= high;
        }
        if (!ok) {
            // Pushed back in reverse order of taking, digits and then sign, so the sign is the
            // next token read again.
            if (digits != nullptr) shLexerPushBack(lexer_, digits);
            if (sign != nullptr) shLexerPushBack(lexer_, sign);
            return false;
        }
        shTokenRelease(pool_, digits);
        shTokenRelease(pool_, sign);
        *out = value;
        return true;
    }

    // On failure *out is untouched, so fields such as currentRow keep their default of -1.
    bool TakeInt32(int32_t* out) {
        int64_t v = 0;
        if (!TakeInteger(INT32_MIN, INT32_MAX, &v)) return false;
        *out = int32_t(v);
        return true;
    }

private:
    bool TakeText(int type, std::u16string* out) {
        shToken* t = shLexerTake(lexer_, type);
        if (t == nullptr) return false;
        *out = shTokenText(t);
        shTokenRelease(pool_, t);
        return true;
    }

    std::u16string_view text_;
    shPool* pool_ = nullptr;
    shLexer* lexer_ = nullptr;
};

// "(" column null-flag [string] ")"; false when it stops short.
bool ReadItem(ContextReader& r, WebValueItem* item) {
    int64_t column = 0, nullFlag = 0;
    if (!r.Take(shTokOpen) || !r.TakeInteger(INT32_MIN, INT32_MAX, &column) ||
        !r.TakeInteger(INT32_MIN, INT32_MAX, &nullFlag))
        return false;
    // Flag 0 requires a string: column 3, flag 0 and "abc" set column 3 to abc. With any other
    // flag the value is null and a string must not follow, or the closing check fails.
    if (nullFlag == 0) {
        std::u16string text;
        if (!r.TakeString(&text)) return false;
        item->text = std::move(text);
    }
    if (!r.Take(shTokClose)) return false;
    // Tested on the 64-bit value before narrowing; 65537 cast to int16_t would otherwise pass as
    // column 1.
    if (column < 1 || column > INT16_MAX) return false;
    item->column = int16_t(column);
    return true;
}

// "(" items ")"; false when it or one of its items stops short, or it holds
// more items than a context may.
bool ReadValueList(ContextReader& r, std::vector<WebValueItem>* items) {
    if (!r.Take(shTokOpen)) return false;
    while (r.Next(shTokOpen)) {
        // The limit holds for each list separately; item 4097 fails the list before it is read.
        if (items->size() >= kWebContextMaxItems) return false;
        WebValueItem item;
        if (!ReadItem(r, &item)) return false;
        items->push_back(std::move(item));
    }
    return r.Take(shTokClose);
}

// The arguments of a known element: true when the row action is complete
// (it is then added); out-of-table or plain elements give false.
bool ReadArguments(ContextReader& r, int keyword, WebContext* c, WebRowAction* a) {
    // False covers two cases: the element only set a field of the context, or its arguments
    // stopped short. ReadElements treats both alike, adding no action and letting the closing
    // parenthesis decide whether the context still parses.
    switch (keyword) {
    case webCurrentCol: {
        int64_t v = 0;
        if (r.TakeInteger(INT16_MIN, INT16_MAX, &v)) c->currentColumn = int16_t(v);
        return false;
    }
    case webCurrentRow: r.TakeInt32(&c->currentRow); return false;
    case webRow: r.TakeInt32(&c->postedRow); return false;
    case webSortString: {
        std::u16string s;
        if (r.TakeString(&s)) c->sortString = std::move(s);
        return false;
    }
    case webDeleteRow: a->kind = webDeleteByKey; return ReadValueList(r, &a->keys);
    // The && chain is the grammar's order, row number first and then the values; swapping the
    // operands would change what is accepted.
    case webInsertRow: a->kind = webInsertAndFill; return r.TakeInt32(&a->row) && ReadValueList(r, &a->values);
    case webModifyRow:
    case webQuery:
    case webQuerySort:
        a->kind = keyword == webModifyRow ? webFillLocated : keyword == webQuery ? webQueryCriteria : webQuerySortCriteria;
        return r.TakeInt32(&a->row) && ReadValueList(r, &a->keys) && ReadValueList(r, &a->values);
    case webUnmodifyRow: a->kind = webClearModified; return r.TakeInt32(&a->row);
    case webSelectRow: {
        a->kind = webSelectLocated;
        int32_t flag = 0;
        if (!ReadValueList(r, &a->keys) || !r.TakeInt32(&a->row) || !r.TakeInt32(&a->rowId) || !r.TakeInt32(&flag))
            return false;
        a->select = flag != 0 ? 1 : 0;
        return true;
    }
    // Keywords that take no arguments here, such as PAGENEXT, are accepted when nothing follows
    // them and add no action.
    default: return false;
    }
}

// Elements up to the section's ")": false when the context fails.
bool ReadElements(ContextReader& r, WebContext* c, std::vector<WebRowAction>* actions) {
    while (r.Take(shTokOpen)) {
        std::u16string word;
        if (!r.TakeWord(&word)) return false;
        const int keyword = FindWebKeyword(word);
        if (keyword < 0) {
            // An unknown word is skipped only when it stands alone; with arguments it fails the
            // whole context.
            if (!r.Take(shTokClose)) return false;
            continue;
        }
        WebRowAction action;
        const bool complete = ReadArguments(r, keyword, c, &action);
        // Checked before the action is added, so leftover tokens in an element fail the context.
        if (!r.Take(shTokClose)) return false;
        if (complete) {
            // The limit counts the server's and the client's actions together.
            if (c->serverActions.size() + c->clientActions.size() >= kWebContextMaxActions) return false;
            actions->push_back(std::move(action));
        }
    }
    return r.Take(shTokClose);
}

}  // namespace

// Binary search over the half-open range [lo, hi). "row" probes positions 11 (QUERYCLEAR), 17
// (SELECTROW), 14 (QUERYSORTON) and 16 (ROW), and returns 16.
int FindWebKeyword(std::u16string_view text) {
    size_t lo = 0, hi = kKeywords.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = CompareNoCase(kKeywords[mid], text);
        if (c == 0) return int(mid);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

const char16_t* WebKeywordText(int id) { return id >= 0 && id < webKeywordCount ? kKeywords[size_t(id)] : u""; }

int ParseWebContext(std::u16string_view text, WebContext* out) {
    *out = WebContext();
    // By now *out has been reset, so every failure leaves it at its defaults; the parse fills the
    // local c, which is moved out only at the end.
    if (text.size() > kWebContextMaxText) return -5;
    ContextReader r(text);
    if (!r.Ready()) return -5;
    WebContext c;
    std::u16string name;
    int64_t first = 0;
    if (!r.Take(shTokOpen) || !r.TakeWord(&name) || !r.TakeInteger(INT32_MIN, INT32_MAX, &first) ||
        !r.Take(shTokClose))
        return -5;
    c.firstRow = int32_t(first);
    // Stands when no server section follows: the header alone is a complete context, with
    // hasServer false.
    c.serverTextLength = r.Consumed();
    if (r.Take(shTokOpen)) {
        int64_t stamp = 0;
        // A failed integer read takes nothing, so the optional word can be tried next. The word
        // xsl with 7, 2 and 123 gives styleStamp 7, pageCounter 2, xsltFlag 1 and generation stamp
        // 123; xml differs only in xsltFlag 0, and any other word is passed over.
        if (!r.TakeInteger(0, UINT32_MAX, &stamp)) {
            std::u16string word;
            if (!r.TakeWord(&word)) return -5;
            const bool xsl = CompareNoCase(word, u"xsl") == 0;
            if (xsl || CompareNoCase(word, u"xml") == 0) {
                int32_t styleStamp = 0, counter = 0;
                if (!r.TakeInt32(&styleStamp) || !r.TakeInt32(&counter)) return -5;
                c.styleStamp = styleStamp;
                c.pageCounter = counter;
                c.xsltFlag = xsl ? 1 : 0;
            }
            if (!r.TakeInteger(0, UINT32_MAX, &stamp)) return -5;
        }
        c.hasServer = true;
        c.generationStamp = uint32_t(stamp);
        if (!ReadElements(r, &c, &c.serverActions)) return -5;
        // Measured before the client section is read, so that what the browser added stays outside
        // the server's length.
        c.serverTextLength = r.Consumed();
        if (r.Take(shTokOpen) && !ReadElements(r, &c, &c.clientActions)) return -5;
    }
    *out = std::move(c);
    return 0;
}
