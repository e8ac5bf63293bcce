// String functions: character codes, lengths, substrings, search,
// replacement, padding, trimming, case and match(). The character forms
// count UTF-16 code units; the "A" forms count bytes of the text in the
// ANSI code page and convert their result back.
#include <algorithm>
#include <string>
#include <string_view>

#include "expression/eval_internal.h"
#include "expression/match_pass.h"
#include "platform/shr/pattern.h"
#include "platform/shr/text16.h"

namespace {

constexpr double kSearchLimit = 32767;
// space() of more blanks than this is null rather than a block of gigabytes.
constexpr int64_t kSpaceLimit = 0xFFFFFF;

// ---- Positions and counts, shared by the character and byte forms -------------

// left(): the number of units kept (n already known not null).
size_t LeftCount(size_t size, double n) {
    if (n < 1 || std::isnan(n)) return 0;
    return n >= double(size) ? size : size_t(TruncCount(n));
}

// right(): n truncated toward zero is an unsigned count, so a negative n
// takes everything.
size_t RightCount(size_t size, double n) {
    int64_t c = TruncCount(n);
    if (c < 0 || uint64_t(c) >= size) return size;
    return size_t(c);
}

struct Range {
    size_t offset;
    size_t count;
};

// mid(): skip start - 1 units (none for start <= 1), take length (none for
// length <= 0).
Range MidRange(size_t size, double start, double length) {
    size_t skip = start <= 1 || std::isnan(start) ? 0 : size_t(TruncCount(start - 1));
    if (skip >= size) return {size, 0};
    size_t take = length <= 0 || std::isnan(length) ? 0 : size_t(std::max<int64_t>(TruncCount(length), 0));
    return {skip, std::min(take, size - skip)};
}

// pos(): the 1-based position of t in s at or after start, or 0.
template <typename View>
size_t FindFrom(View s, View t, double start) {
    if (start > kSearchLimit) start = kSearchLimit;
    size_t from = start <= 1 || std::isnan(start) ? 0 : size_t(TruncCount(start) - 1);
    if (s.empty() || t.empty() || from >= s.size()) return 0;
    size_t at = s.find(t, from);
    return at == View::npos ? 0 : at + 1;
}

// replace(): keep start - 1 units (at most all), then skip n of the rest
// (none for n < 0); the replacement goes between.
Range ReplaceSpan(size_t size, double start, double n) {
    size_t keep = start <= 1 || std::isnan(start) ? 0 : size_t(TruncCount(start - 1));
    keep = std::min(keep, size);
    size_t skip = 0;
    if (keep < size && n > 0) {
        int64_t c = TruncCount(n);
        skip = uint64_t(c) >= size - keep ? size - keep : size_t(c);
    }
    return {keep, skip};
}

std::string ReplaceBytes(std::string_view s, double start, double n, std::string_view t) {
    Range r = ReplaceSpan(s.size(), start, n);
    std::string out;
    out.reserve(s.size() - r.count + t.size());
    out.append(s.substr(0, r.offset));
    out.append(t);
    out.append(s.substr(r.offset + r.count));
    return out;
}

// ---- Results --------------------------------------------------------------------------

ExprString* FromBytes(const EvalContext& ctx, std::string_view bytes) {
    return MakeEvalString(ctx, text16::FromAnsi(bytes));
}

double Number(const ExprNode* node, const EvalContext& ctx) { return EvalExprDouble(node, ctx); }

ExprString* Trim(const EvalContext& ctx, std::u16string_view s, bool left, bool right) {
    size_t begin = 0, end = s.size();
    if (left)
        while (begin < end && s[begin] == u' ') ++begin;
    if (right)
        while (end > begin && s[end - 1] == u' ') --end;
    return MakeEvalString(ctx, s.substr(begin, end - begin));
}

// upper() and lower(): one character for one character (the simple case
// mappings), so positions found in the original text stay valid in the
// result ("ß" stays "ß", "İ" lowers to "i").
ExprString* MapCase(const EvalContext& ctx, std::u16string_view s, bool upper) {
    ExprString* out = NewEvalStringBuffer(ctx, s.size());
    if (!out) return nullptr;
    char16_t* text = ExprStringText(out);
    for (size_t i = 0; i < s.size(); ++i) text[i] = upper ? text16::ToUpper(s[i]) : text16::ToLower(s[i]);
    return out;
}

ExprString* WordCap(const EvalContext& ctx, std::u16string_view s) {
    ExprString* out = NewEvalStringBuffer(ctx, s.size());
    if (!out) return nullptr;
    char16_t* text = ExprStringText(out);
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (i == 0 || s[i - 1] == u' ')
            text[i] = text16::ToUpper(c);
        else
            text[i] = c == u' ' ? c : text16::ToLower(c);
    }
    return out;
}

ExprString* Space(const EvalContext& ctx, double n) {
    if (IsNullNumber(n)) return nullptr;
    int64_t count = TruncCount(n);
    if (count < 0) return MakeEvalString(ctx, u"", 0);  // a negative count: empty
    if (count == 0) count = 1;
    if (count > kSpaceLimit) return nullptr;
    ExprString* out = NewEvalStringBuffer(ctx, size_t(count));
    if (out) std::fill_n(ExprStringText(out), size_t(count), u' ');
    return out;
}

ExprString* Char(const EvalContext& ctx, double n, bool ansi) {
    if (IsNullNumber(n)) return nullptr;
    if (ansi) {
        char byte = char(LowBits(n, 8));
        if (byte == 0) return MakeEvalString(ctx, u"", 0);
        return FromBytes(ctx, std::string_view(&byte, 1));
    }
    char16_t c = char16_t(LowBits(n, 16));
    return MakeEvalString(ctx, &c, c ? 1 : 0);
}

ExprString* StringResult(const ExprNode* node, const EvalContext& ctx) {
    const ExprNode* a = Operand(node, 0);
    switch (node->opcode) {
    case 93: return Char(ctx, Number(a, ctx), false);   // char
    case 297: return Char(ctx, Number(a, ctx), true);   // charA
    case 105: return Space(ctx, Number(a, ctx));        // space
    default: break;
    }
    StrArg s(a, ctx);
    if (s.IsNull()) return nullptr;
    std::u16string_view v = s.View();
    switch (node->opcode) {
    case 98: return MapCase(ctx, v, false);                    // lower
    case 107: return MapCase(ctx, v, true);                    // upper
    case 99: return Trim(ctx, v, true, false);                 // lefttrim
    case 104: return Trim(ctx, v, false, true);                // righttrim
    case 106: return Trim(ctx, v, true, true);                 // trim
    case 188: return WordCap(ctx, v);                          // wordcap
    case opLeft: case opRight: {
        double n = Number(Operand(node, 1), ctx);
        if (IsNullNumber(n)) return nullptr;
        if (node->opcode == opLeft) return MakeEvalString(ctx, v.substr(0, LeftCount(v.size(), n)));
        return MakeEvalString(ctx, v.substr(v.size() - RightCount(v.size(), n)));
    }
    case opLeftA: case opRightA: {
        double n = Number(Operand(node, 1), ctx);
        if (IsNullNumber(n)) return nullptr;
        std::string bytes = text16::ToAnsi(v);
        std::string_view b = bytes;
        if (node->opcode == opLeftA) return FromBytes(ctx, b.substr(0, LeftCount(b.size(), n)));
        return FromBytes(ctx, b.substr(b.size() - RightCount(b.size(), n)));
    }
    case opMid: case opMidA: {
        double start = Number(Operand(node, 1), ctx);
        if (IsNullNumber(start)) return nullptr;
        bool bytesForm = node->opcode == opMidA;
        double length = bytesForm ? 2.0 * double(v.size()) : double(v.size());
        if (const ExprNode* l = Operand(node, 2)) {
            length = Number(l, ctx);
            if (IsNullNumber(length)) return nullptr;
        }
        if (v.empty()) return MakeEvalString(ctx, u"", 0);
        if (!bytesForm) {
            Range r = MidRange(v.size(), start, length);
            return MakeEvalString(ctx, v.substr(r.offset, r.count));
        }
        std::string bytes = text16::ToAnsi(v);
        Range r = MidRange(bytes.size(), start, length);
        return FromBytes(ctx, std::string_view(bytes).substr(r.offset, r.count));
    }
    case opReplace: case opReplaceA: {
        double start = Number(Operand(node, 1), ctx);
        double n = Number(Operand(node, 2), ctx);
        StrArg t(Operand(node, 3), ctx);
        if (IsNullNumber(start) || IsNullNumber(n) || t.IsNull()) return nullptr;
        if (node->opcode == opReplaceA) {
            std::string sb = text16::ToAnsi(v), tb = text16::ToAnsi(t.View());
            return FromBytes(ctx, ReplaceBytes(sb, start, n, tb));
        }
        Range r = ReplaceSpan(v.size(), start, n);
        std::u16string_view tv = t.View();
        ExprString* out = NewEvalStringBuffer(ctx, v.size() - r.count + tv.size());
        if (!out) return nullptr;
        char16_t* p = ExprStringText(out);
        p = std::copy_n(v.data(), r.offset, p);
        p = std::copy(tv.begin(), tv.end(), p);
        std::copy(v.begin() + std::ptrdiff_t(r.offset + r.count), v.end(), p);
        return out;
    }
    case opFill: case opFillA: {
        double n = Number(Operand(node, 1), ctx);
        bool bytesForm = node->opcode == opFillA;
        if (IsNullNumber(n) || n < 0 || n > (bytesForm ? 64000 : 32000) || std::isnan(n)) return nullptr;
        size_t count = size_t(TruncCount(n));
        if (bytesForm) {
            std::string bytes = text16::ToAnsi(v);
            std::string filled;
            if (!bytes.empty())
                for (size_t i = 0; i < count; ++i) filled += bytes[i % bytes.size()];
            return FromBytes(ctx, filled);
        }
        if (v.empty()) count = 0;
        ExprString* out = NewEvalStringBuffer(ctx, count);
        if (!out) return nullptr;
        char16_t* p = ExprStringText(out);
        for (size_t i = 0; i < count; ++i) p[i] = v[i % v.size()];
        return out;
    }
    default:
        return nullptr;
    }
}

double NumberResult(const ExprNode* node, const EvalContext& ctx) {
    StrArg s(Operand(node, 0), ctx);
    if (s.IsNull()) return NullNumber();
    std::u16string_view v = s.View();
    switch (node->opcode) {
    case 92:  // asc
        return v.empty() ? 0 : double(uint16_t(v[0]));
    case 298: {  // ascA: the first byte of the first character
        if (v.empty()) return 0;
        std::string bytes = text16::ToAnsi(v.substr(0, 1));
        return bytes.empty() ? -1 : double(static_cast<unsigned char>(bytes[0]));
    }
    case 97: return double(v.size());                    // len
    case 277: return double(text16::AnsiLength(v));      // lenA
    case 101: case 282: {                                // pos, posA
        StrArg t(Operand(node, 1), ctx);
        if (t.IsNull()) return NullNumber();
        double start = 1;
        if (const ExprNode* n = Operand(node, 2)) {
            start = Number(n, ctx);
            if (IsNullNumber(start)) return NullNumber();
        }
        if (node->opcode == 101) return double(FindFrom(v, t.View(), start));
        std::string sb = text16::ToAnsi(v), tb = text16::ToAnsi(t.View());
        return double(FindFrom(std::string_view(sb), std::string_view(tb), start));
    }
    case 272: {  // lastpos: the last occurrence inside the first n characters
        StrArg t(Operand(node, 1), ctx);
        if (t.IsNull()) return NullNumber();
        size_t prefix = v.size();
        if (const ExprNode* n = Operand(node, 2)) {
            double limit = Number(n, ctx);
            if (IsNullNumber(limit)) return NullNumber();
            if (limit > kSearchLimit) limit = kSearchLimit;
            if (limit <= 0 || std::isnan(limit)) return 0;
            prefix = std::min(prefix, size_t(TruncCount(limit)));
        }
        std::u16string_view tv = t.View();
        if (v.empty() || tv.empty() || tv.size() > prefix) return 0;
        for (size_t at = prefix - tv.size() + 1; at-- > 0;)
            if (v.compare(at, tv.size(), tv) == 0) return double(at + 1);
        return 0;
    }
    default:
        return NullNumber();
    }
}

int16_t Match(const ExprNode* node, const EvalContext& ctx) {
    StrArg s(Operand(node, 0), ctx);
    StrArg pattern(Operand(node, 1), ctx);
    if (s.IsNull() || pattern.IsNull()) return 0;
    // Compiled once per pattern text (a per-thread cache), not once per row;
    // an invalid pattern is false. A match that runs out of steps has no
    // answer: null, and noted for the host to report.
    std::u16string_view p = pattern.View(), t = s.View();
    const int matched = shPatternMatchText(p.data(), p.size(), t.data(), t.size());
    if (matched == shPatternOutOfSteps) {
        NoteMatchOutOfSteps(p, ctx.row);
        return -1;
    }
    return matched > 0 ? 1 : 0;
}

}  // namespace

bool EvalStringFunctionString(const ExprNode* node, const EvalContext& ctx, ExprString** out) {
    switch (node->opcode) {
    case 93: case 95: case 96: case 98: case 99: case 100: case 102: case 103: case 104: case 105:
    case 106: case 107: case 188: case 278: case 279: case 280: case 281: case 283: case 297:
        *out = StringResult(node, ctx);
        return true;
    default:
        return false;
    }
}

bool EvalStringFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out) {
    switch (node->opcode) {
    case 92: case 97: case 101: case 272: case 277: case 282: case 298:
        *out = NumberResult(node, ctx);
        return true;
    default:
        return false;
    }
}

bool EvalStringFunctionBool(const ExprNode* node, const EvalContext& ctx, int16_t* out) {
    if (node->opcode != 146) return false;
    *out = Match(node, ctx);
    return true;
}
