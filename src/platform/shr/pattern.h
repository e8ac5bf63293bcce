// Patterns for the match function: a small regular-expression language,
// compiled once and matched many times.
//
// The language:
//   c        a character matches itself
//   .        any character, a line break too
//   ^  $     the very start and the very end of the text ("$" does not
//            match before a final line break)
//   [abc]    one of the characters; ranges "a-z"; "[^...]" none of them
//   *  +  ?  zero or more, one or more, zero or one of the item before
//   \c       the character c itself; \d \D ASCII digits, \w \W ASCII
//            letters, digits and "_", \s \S ASCII blanks (space, tab, line
//            feed, carriage return, form feed, vertical tab)
// Every other character, also ( ) { } |, is an ordinary character. A match
// may start anywhere in the text (use ^ and $ to anchor it). Characters
// outside the basic plane (surrogate pairs) are one character.
// Invalid: a quantifier with nothing before it or after another quantifier,
// an unclosed "[", an empty "[]", a reversed range, a "\" at the end.
//
// The language has no groups, alternatives or back references, so a match
// never backtracks: it runs through the text once, keeping the set of
// pattern places reached so far, in time proportional to the text's length
// times the pattern's length in 64-item words.
//
// Patterns and texts come from report sources and row data, so matching is
// bounded by steps (one step: one character against one word of the
// pattern). A pass that matches over many rows (a filter, a find, a sort)
// opens a shPatternBudget: every match in it draws from that one budget, and
// once it is spent every further match of the pass runs out at once and the
// budget reports that it ran out. A match outside any budget has a bound of
// its own. A match that runs out of steps answers shPatternOutOfSteps, never
// a match or no match.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int { shPatternOk = 0, shPatternTooSmall = 1, shPatternInvalid = 2 };
// The answer of a match that ran out of steps.
constexpr int shPatternOutOfSteps = -2;

// The capacity (units with the terminator) the compiled form of pattern
// needs; 0 when the pattern is invalid. Linear in the pattern's length.
size_t shPatternCompiledSize(const char16_t* pattern);
// Compiles into out (capacity units with the terminator). On
// shPatternTooSmall the caller asks shPatternCompiledSize and calls again.
int shPatternCompile(char16_t* out, size_t capacity, const char16_t* pattern);
// 1 when the compiled pattern matches somewhere in text, 0 when not,
// shPatternOutOfSteps when the match ran out of steps, -1 when the compiled
// form is not one (null or damaged).
int shPatternMatch(const char16_t* compiled, const char16_t* text);

// Compiles pattern (patternLength units) through a per-thread cache of
// compiled patterns keyed by the pattern text, and matches text
// (textLength units) with it: 1 match, 0 no match, shPatternOutOfSteps out
// of steps, -1 an invalid pattern. For callers that match one pattern against many rows.
int shPatternMatchText(const char16_t* pattern, size_t patternLength, const char16_t* text,
                       size_t textLength);

// The patterns parsed on this thread so far (to size, to compile, and for
// a match whose pattern the cache does not hold). Tests read it to see that
// a pattern matched against many rows is parsed once.
size_t shPatternParses();

// Steps of one pass's budget (about a second of matching) and of a match
// outside any pass.
constexpr uint64_t shPatternPassSteps = uint64_t(1) << 29;
constexpr uint64_t shPatternCallSteps = uint64_t(1) << 26;
// The steps of the budgets passes open from now on (shPatternPassSteps at
// start; tests make it small); answers the previous value.
uint64_t shPatternSetPassSteps(uint64_t steps);
// The same for the bound of a match outside any pass (shPatternCallSteps at
// start).
uint64_t shPatternSetCallSteps(uint64_t steps);

// The matching budget of one pass on this thread, from construction to
// destruction. Passes nest: an inner pass has its own budget while it runs.
class shPatternBudget {
public:
    shPatternBudget();  // the steps shPatternSetPassSteps set
    explicit shPatternBudget(uint64_t steps);
    ~shPatternBudget();
    shPatternBudget(const shPatternBudget&) = delete;
    shPatternBudget& operator=(const shPatternBudget&) = delete;

    // True once a match of the pass found the budget spent.
    bool RanOut() const { return ranOut_; }
    // The steps taken from the budget so far (all of them once it ran out).
    uint64_t Spent() const { return steps_ - left_; }

    // Takes steps from the budget; false, and the budget marked spent, when
    // it has fewer left.
    bool Spend(uint64_t steps);
    // The thread's innermost budget; null outside every pass.
    static shPatternBudget* Current();

private:
    uint64_t steps_;
    uint64_t left_;
    bool ranOut_ = false;
    shPatternBudget* outer_;
};
