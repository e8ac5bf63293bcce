// IN, BETWEEN and LIKE (with ESCAPE), and the conditionals CASE and IF.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expression/eval_internal.h"
#include "core/units.h"

namespace {

// Decides membership, range, pattern and branch-selection nodes for one row. The EvalConditional
// functions at the end switch on the opcode and either compute a boolean here or pick one branch
// node, which the evaluator of the result type then computes. Operands are read through the typed
// evaluators, so a nested expression can come back into this code. A null tested value makes a
// test 0 rather than null, and a list operand that is missing or of another opcode becomes a null
// pointer, treated as a list without values. Apart from the per-thread LIKE buffer, no state
// outlives a call.
const ExprValueList* AsList(const ExprNode* node) {
    return node && node->opcode == opValueList ? static_cast<const ExprValueList*>(node) : nullptr;
}
// Does no bounds check: i must be below list->count. The cast only satisfies the accessor, which
// takes a non-const list; the tree is not written to.
const ExprNode* ListItem(const ExprValueList* list, uint16_t i) {
    return ExprValueListItems(const_cast<ExprValueList*>(list))[i];
}

// ---- IN -----------------------------------------------------------------------------

int16_t InNumbers(const ExprNode* node, const EvalContext& ctx) {
    double v = EvalExprDouble(Operand(node, 0), ctx);
    const ExprValueList* list = AsList(Operand(node, 1));
    if (IsNullNumber(v) || !list) return 0;
    for (uint16_t i = 0; i < list->count; ++i) {
        double e = EvalExprDouble(ListItem(list, i), ctx);
        // Null entries are skipped, so a null in the list neither matches nor spoils the result.
        // The first match returns at once, and later entries are not evaluated.
        if (!IsNullNumber(e) && e == v) return 1;
    }
    return 0;
}

int16_t InDecimals(const ExprNode* node, const EvalContext& ctx) {
    shDecimal v;
    EvalExprDecimal(&v, Operand(node, 0), ctx);
    const ExprValueList* list = AsList(Operand(node, 1));
    if (shDecimalIsNull(v) || !list) return 0;
    for (uint16_t i = 0; i < list->count; ++i) {
        shDecimal e;
        EvalExprDecimal(&e, ListItem(list, i), ctx);
        if (!shDecimalIsNull(e) && CompareDecimalValues(&v, &e, nullptr) == 0) return 1;
    }
    return 0;
}

// Compares code unit by code unit, so case and trailing blanks count: "ab" is not found in a list
// holding "AB" and "ab ". Each entry's StrArg releases its text before the next one is read.
int16_t InStrings(const ExprNode* node, const EvalContext& ctx) {
    StrArg v(Operand(node, 0), ctx);
    const ExprValueList* list = AsList(Operand(node, 1));
    if (v.IsNull() || !list) return 0;
    for (uint16_t i = 0; i < list->count; ++i) {
        StrArg e(ListItem(list, i), ctx);
        if (!e.IsNull() && e.View() == v.View()) return 1;
    }
    return 0;
}

int16_t InDateTimes(const ExprNode* node, const EvalContext& ctx, bool time) {
    shDateTime v;
    EvalExprDateTime(&v, Operand(node, 0), ctx);
    const ExprValueList* list = AsList(Operand(node, 1));
    // The null test follows the part being compared: a datetime with a null date but a valid time
    // can still be looked up by time.
    if (!list || (time ? shTimeIsNull(v) : shDateIsNull(v))) return 0;
    for (uint16_t i = 0; i < list->count; ++i) {
        shDateTime e;
        EvalExprDateTime(&e, ListItem(list, i), ctx);
        // Unlike the other IN forms, list values get no null test of their own here; only a
        // comparison result of 0 counts as found.
        int16_t c = time ? CompareTimeParts(v, e, nullptr) : CompareDateTimes(v, e, nullptr);
        if (c == 0) return 1;
    }
    return 0;
}

// ---- BETWEEN ------------------------------------------------------------------------

int16_t Between(const ExprNode* node, const EvalContext& ctx) {
    const ExprNode* a = Operand(node, 0);
    const ExprNode* b = Operand(node, 1);
    const ExprNode* c = Operand(node, 2);
    switch (node->opcode) {
    case opBetween: {
        double v = EvalExprDouble(a, ctx), lo = EvalExprDouble(b, ctx), hi = EvalExprDouble(c, ctx);
        if (IsNullNumber(v) || IsNullNumber(lo) || IsNullNumber(hi)) return 0;
        // Both bounds are included, so 3 lies between 3 and 7. Swapped bounds match nothing: for 5
        // and 1, no number is both >= 5 and <= 1. A NaN anywhere fails the comparisons and gives
        // 0.
        return lo <= v && v <= hi;
    }
    case opBetweenDecimal: {
        shDecimal v, lo, hi;
        EvalExprDecimal(&v, a, ctx);
        EvalExprDecimal(&lo, b, ctx);
        EvalExprDecimal(&hi, c, ctx);
        if (shDecimalIsNull(v) || shDecimalIsNull(lo) || shDecimalIsNull(hi)) return 0;
        return CompareDecimalValues(&v, &lo, nullptr) >= 0 && CompareDecimalValues(&v, &hi, nullptr) <= 0;
    }
    case opBetweenString: {
        StrArg v(a, ctx), lo(b, ctx), hi(c, ctx);
        if (v.IsNull() || lo.IsNull() || hi.IsNull()) return 0;
        // The order is that of code unit values, not of numbers or a language: "10" lies between
        // "1" and "2", and "a" comes after "Z".
        return v.View().compare(lo.View()) >= 0 && v.View().compare(hi.View()) <= 0;
    }
    default: {  // dates and datetimes, times
        // Only opBetweenDate and opBetweenTime get here, because EvalConditionalBool passes no
        // other opcodes beyond the cases above. An opcode added there needs its own case, or it is
        // compared as a date.
        bool time = node->opcode == opBetweenTime;
        shDateTime v, lo, hi;
        EvalExprDateTime(&v, a, ctx);
        EvalExprDateTime(&lo, b, ctx);
        EvalExprDateTime(&hi, c, ctx);
        auto isNull = [time](const shDateTime& d) { return time ? shTimeIsNull(d) : shDateIsNull(d); };
        if (isNull(v) || isNull(lo) || isNull(hi)) return 0;
        if (time) return CompareTimeParts(v, lo, nullptr) >= 0 && CompareTimeParts(v, hi, nullptr) <= 0;
        return CompareDateTimes(v, lo, nullptr) >= 0 && CompareDateTimes(v, hi, nullptr) <= 0;
    }
    }
}

// ---- LIKE ---------------------------------------------------------------------------

// Codes of a compiled LIKE pattern; every other code is a literal character.
enum : char16_t {
    // Example: the pattern a%b_ becomes a, likeOpenRun, b, likeCloseRun, likeAnyOne, likeEnd.
    // MatchLike finds the end of the pattern by likeEnd, not by a length.
    likeEnd = 0,
    likeAnyOne = 1,     // "_"
    likeOpenRun = 2,    // a "%" that opens a run to search for
    likeCloseRun = 3,   // the end of that run
    likeRest = 4,       // a trailing "%": the rest of the value
};

// Compiles the pattern; false when it is invalid (two "%" in a row, or an
// escape character at its end).
bool CompileLike(std::u16string_view pattern, bool hasEscape, char16_t escape, std::u16string& out) {
    out.clear();
    // A pattern character adds at most two codes, so this reservation avoids regrowth while
    // compiling.
    out.reserve(pattern.size() * 2 + 1);
    bool afterPercent = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        if (hasEscape && c == escape) {
            if (i + 1 == pattern.size()) return false;
            out += pattern[++i];
            continue;
        }
        if (!afterPercent) {
            if (c == u'%') {
                out += likeOpenRun;
                afterPercent = true;
            } else if (c == u'_') {
                out += likeAnyOne;
            } else {
                out += c;
            }
            continue;
        }
        if (c == u'%') {
            // An open run with nothing in it yet means the previous character was also "%".
            // Otherwise this "%" ends the current run and opens the next: %a%b gives open, a,
            // close, open, b, close.
            if (!out.empty() && out.back() == likeOpenRun) return false;
            out += likeCloseRun;
            out += likeOpenRun;
        } else if (c == u'_') {
            out += likeCloseRun;
            out += likeAnyOne;
            afterPercent = false;
        } else {
            out += c;
        }
    }
    // The pattern ended inside a run. An empty run came from a final "%" and turns into likeRest;
    // a run with text is closed, which makes it the last run, the one that has to end the value.
    if (afterPercent) {
        if (!out.empty() && out.back() == likeOpenRun)
            out.back() = likeRest;
        else
            out += likeCloseRun;
    }
    out += likeEnd;
    return true;
}

// Matches the compiled pattern: literal runs after a "%" take their leftmost
// occurrence (the last run of the pattern the one that ends the value), and
// nothing is backtracked.
bool MatchLike(const char16_t* p, std::u16string_view text) {
    size_t t = 0;
    const size_t n = text.size();
    bool search = false;
    enum { running, failed, matchedRest } verdict = running;
    while (*p != likeEnd && t < n && verdict == running) {
        if (!search) {
            if (*p == likeAnyOne) {
                ++p;
                ++t;
            } else if (*p == likeOpenRun) {
                ++p;
                search = true;
            } else if (*p == likeRest) {
                verdict = matchedRest;
            } else if (*p == text[t]) {
                ++p;
                ++t;
            } else {
                verdict = failed;
            }
            continue;
        }
        // k counts how much of the run matches at t; reaching likeCloseRun means all of it does.
        // The run is compared afresh for each start position.
        size_t k = 0;
        while (p[k] != likeCloseRun && p[k] != likeEnd && t + k < n && p[k] == text[t + k]) ++k;
        if (p[k] == likeCloseRun) {
            // Example: %ab on abab matches at 0, but two characters remain, so the search moves on
            // and accepts the match at 2, where t + k is 4, the length.
            if (p[k + 1] == likeEnd && t + k < n) {
                ++t;  // the last run must end the value: look further on
                continue;
            }
            p += k + 1;
            t += k;
            search = false;
        } else if (t + k < n && p[k] != likeEnd) {
            // A mismatch with text left over: try the run one position later. When the text ran
            // out instead, a later start would have even less room, so the match fails.
            ++t;
        } else {
            verdict = failed;
        }
    }
    // The loop stops once the value is used up, which can leave a trailing "%" unread. It may
    // stand for nothing, so ab% matches ab, and % matches an empty value.
    if (*p == likeRest) ++p;
    return verdict == matchedRest || (verdict == running && *p == likeEnd && t == n);
}

int16_t Like(const ExprNode* node, const EvalContext& ctx) {
    StrArg value(Operand(node, 0), ctx);
    if (value.IsNull()) return 0;
    StrArg pattern(Operand(node, 1), ctx);
    if (pattern.IsNull()) return 0;
    bool hasEscape = false;
    char16_t escape = 0;
    // Without ESCAPE the third operand is null. An empty escape string counts as no escape, a null
    // one makes the whole test 0, and only the first code unit of a longer one is used.
    if (const ExprNode* e = Operand(node, 2)) {
        StrArg escapeText(e, ctx);
        if (escapeText.IsNull()) return 0;
        if (!escapeText.View().empty()) {
            hasEscape = true;
            escape = escapeText.View()[0];
        }
    }
    // Patterns are short; the buffer keeps its capacity for the thread.
    thread_local std::u16string compiled;
    // Compile only after all operands are evaluated: a LIKE nested in one of them uses the same
    // thread buffer. MatchLike evaluates nothing, so the buffer stays intact until the result is
    // known.
    if (!CompileLike(pattern.View(), hasEscape, escape, compiled)) return 0;
    return MatchLike(compiled.c_str(), value.View()) ? 1 : 0;
}

// ---- CASE ---------------------------------------------------------------------------

// The subject of a CASE, evaluated once by its type.
struct Subject {
    int16_t type;
    bool null = true;
    double number = 0;
    shDecimal decimal{};
    shDateTime dateTime{};
    const StrArg* text = nullptr;
};

// -1, 0, 1: subject against a value; 2 when the value is null.
int CompareWithSubject(const Subject& s, const ExprNode* value, const EvalContext& ctx) {
    switch (s.type) {
    case exprString: {
        StrArg v(value, ctx);
        if (v.IsNull()) return 2;
        int c = s.text->View().compare(v.View());
        // Reduced to -1, 0 or 1 because compare may return any positive number, and a 2 would be
        // taken for a null value.
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case exprDecimal: {
        shDecimal v;
        EvalExprDecimal(&v, value, ctx);
        if (shDecimalIsNull(v)) return 2;
        return shDecimalCompare(s.decimal, v);
    }
    case exprDate: {
        shDateTime v;
        EvalExprDateTime(&v, value, ctx);
        if (shDateIsNull(v)) return 2;
        return CompareDateTimes(s.dateTime, v, nullptr);
    }
    case exprTime: {
        shDateTime v;
        EvalExprDateTime(&v, value, ctx);
        if (shTimeIsNull(v)) return 2;
        return CompareTimeParts(s.dateTime, v, nullptr);
    }
    default: {
        double v = EvalExprDouble(value, ctx);
        if (IsNullNumber(v) || std::isnan(v)) return 2;  // NaN equals nothing, as under "="
        // Neither test holds for a NaN, so without the check above it would come out as 0, equal.
        return s.number < v ? -1 : s.number > v ? 1 : 0;
    }
    }
}

bool WhenMatches(const Subject& s, const ExprNode* item, const EvalContext& ctx) {
    if (!item) return false;
    switch (item->opcode) {
    // The upper bound is evaluated only when the subject is not below the lower one. Both ends
    // belong to the range: for subject 5 and the range 1 to 5, low is 1 and high is 0, a match.
    case opWhenRange: {
        int low = CompareWithSubject(s, Operand(item, 0), ctx);
        if (low == 2 || low < 0) return false;
        int high = CompareWithSubject(s, Operand(item, 1), ctx);
        return high != 2 && high <= 0;
    }
    case opWhenEqual: case opWhenGreaterEqual: case opWhenGreater: case opWhenLessEqual: case opWhenLess:
    case opWhenNotEqual: {
        int c = CompareWithSubject(s, Operand(item, 0), ctx);
        // Must precede the operators: read as an order, 2 would satisfy "greater", "greater or
        // equal" and "not equal".
        if (c == 2) return false;
        switch (item->opcode) {
        case opWhenEqual: return c == 0;
        case opWhenGreaterEqual: return c >= 0;
        case opWhenGreater: return c > 0;
        case opWhenLessEqual: return c <= 0;
        case opWhenLess: return c < 0;
        default: return c != 0;
        }
    }
    default:
        // A plain value in the list means equality; a null one gives 2 and so does not match.
        return CompareWithSubject(s, item, ctx) == 0;
    }
}

// The result node that a CASE selects; null when nothing is selected and
// there is no ELSE.
const ExprNode* SelectCase(const ExprNode* node, const EvalContext& ctx) {
    auto* c = static_cast<const ExprCase*>(node);
    Subject s;
    s.type = c->subjectType;
    std::optional<StrArg> text;  // a string subject lives as long as the selection
    switch (s.type) {
    case exprString:
        text.emplace(c->subject, ctx);
        s.text = &*text;
        s.null = text->IsNull();
        break;
    case exprDecimal:
        EvalExprDecimal(&s.decimal, c->subject, ctx);
        s.null = shDecimalIsNull(s.decimal);
        break;
    case exprDate:
        EvalExprDateTime(&s.dateTime, c->subject, ctx);
        s.null = shDateIsNull(s.dateTime);
        break;
    case exprTime:
        EvalExprDateTime(&s.dateTime, c->subject, ctx);
        s.null = shTimeIsNull(s.dateTime);
        break;
    default:
        s.number = EvalExprDouble(c->subject, ctx);
        s.null = IsNullNumber(s.number) || std::isnan(s.number);  // NaN matches no WHEN
        break;
    }
    // ELSE is the starting choice and stays when no WHEN hits. A null subject skips the whole
    // search, so even a "not equal" WHEN cannot select it.
    const ExprNode* chosen = c->elseValue;
    if (!s.null) {
        const ExprCasePair* pairs = ExprCasePairs(const_cast<ExprCase*>(c));
        for (uint16_t i = 0; i < c->pairCount; ++i) {
            const ExprValueList* list = AsList(pairs[i].when);
            bool hit = false;
            // A pair hits as soon as one value of its list does, and the first pair that hits
            // wins, so the order of pairs matters when ranges overlap. A pair without a list is
            // passed over.
            for (uint16_t j = 0; list && j < list->count && !hit; ++j) hit = WhenMatches(s, ListItem(list, j), ctx);
            if (hit) {
                chosen = pairs[i].then;
                break;
            }
        }
    }
    return chosen;
}

const ExprNode* SelectIf(const ExprNode* node, const EvalContext& ctx) {
    return EvalExprBool(Operand(node, 0), ctx) != 0 ? Operand(node, 1) : Operand(node, 2);
}

}  // namespace

bool EvalConditionalBool(const ExprNode* node, const EvalContext& ctx, int16_t* out) {
    switch (node->opcode) {
    case opIn: *out = InNumbers(node, ctx); return true;
    case opInDecimal: *out = InDecimals(node, ctx); return true;
    case opInString: *out = InStrings(node, ctx); return true;
    case opInDate: *out = InDateTimes(node, ctx, false); return true;
    case opInTime: *out = InDateTimes(node, ctx, true); return true;
    case opBetween: case opBetweenDecimal: case opBetweenString: case opBetweenDate: case opBetweenTime:
        *out = Between(node, ctx);
        return true;
    case opLike: *out = Like(node, ctx); return true;
    default: return false;
    }
}

// SelectCase and SelectIf may give a null node, for example a CASE without ELSE; the typed
// evaluator turns that into the null of its type, so no check is needed here.
bool EvalConditionalNumber(const ExprNode* node, const EvalContext& ctx, double* out) {
    switch (node->opcode) {
    case opCase: *out = EvalExprDouble(SelectCase(node, ctx), ctx); return true;
    case opIf: *out = EvalExprDouble(SelectIf(node, ctx), ctx); return true;
    default: return false;
    }
}

bool EvalConditionalString(const ExprNode* node, const EvalContext& ctx, ExprString** out) {
    switch (node->opcode) {
    case opCaseString: *out = EvalExprString(SelectCase(node, ctx), ctx); return true;
    case opIfString: *out = EvalExprString(SelectIf(node, ctx), ctx); return true;
    // Handled without evaluating the condition or a branch: as a string this opcode is null.
    case opIfBitmap: *out = nullptr; return true;
    default: return false;
    }
}

bool EvalConditionalDateTime(const ExprNode* node, const EvalContext& ctx, shDateTime* out) {
    switch (node->opcode) {
    case opCaseDate: EvalExprDateTime(out, SelectCase(node, ctx), ctx); return true;
    case opCaseTime:
        EvalExprDateTime(out, SelectCase(node, ctx), ctx);
        // Done after the evaluation, which fills the whole record. The selected branch may carry a
        // date as well; the null year leaves a result that is a time only.
        out->year = shDateNullYear;
        return true;
    case opIfDate: case opIfTime: EvalExprDateTime(out, SelectIf(node, ctx), ctx); return true;
    default: return false;
    }
}

bool EvalConditionalDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out) {
    switch (node->opcode) {
    case opCaseDecimal: EvalExprDecimal(out, SelectCase(node, ctx), ctx); return true;
    case opIfDecimal: EvalExprDecimal(out, SelectIf(node, ctx), ctx); return true;
    default: return false;
    }
}
