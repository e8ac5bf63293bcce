/*
 * Turns an exhausted budget of matching steps into one message per thread. A MatchPass holds the
 * budget, and its destructor writes the message when that budget ran out; NoteMatchOutOfSteps
 * writes one for a match with no budget current. Both leave a waiting message alone, so the first
 * stands until TakeMatchOverrun empties it.
 */
#include "expression/match_pass.h"

#include "platform/shr/text16.h"

namespace {

thread_local std::string tOverrun;

constexpr size_t kShownUnits = 200;  // a longer expression is cut with "..."

}  // namespace

MatchPass::MatchPass(const char* what, const char16_t* text) : what_(what), text_(text) {}

MatchPass::~MatchPass() {
    if (!budget_.RanOut() || !tOverrun.empty()) return;
    // An exception leaving a destructor would end the program, so a short fixed text stands in.
    try {
        Record(what_, text_);
    } catch (...) {
        tOverrun = "matching ran out of steps";
    }
}

void MatchPass::Record(const char* what, const char16_t* text16) {
    std::u16string_view text = text16 != nullptr ? std::u16string_view(text16) : std::u16string_view();
    bool cut = text.size() > kShownUnits;
    if (cut) text = text.substr(0, kShownUnits);
    tOverrun = std::string("matching ran out of steps in the ") + what + " " + text16::ToUtf8(text) +
               (cut ? "..." : "");
}

void NoteMatchOutOfSteps(std::u16string_view pattern, int32_t row) {
    if (shPatternBudget::Current() != nullptr || !tOverrun.empty()) return;
    try {
        bool cut = pattern.size() > kShownUnits;
        if (cut) pattern = pattern.substr(0, kShownUnits);
        // Rows count from 0 here and from 1 in the message: row 2 gives "on row 3". A negative row
        // adds nothing.
        tOverrun = "matching ran out of steps in match() with the pattern \"" + text16::ToUtf8(pattern) +
                   (cut ? "...\"" : "\"") + (row >= 0 ? " on row " + std::to_string(int64_t(row) + 1) : std::string());
    } catch (...) {
        tOverrun = "matching ran out of steps";
    }
}

bool MatchOverrunPending() { return !tOverrun.empty(); }

std::string TakeMatchOverrun() {
    std::string message;
    message.swap(tOverrun);
    return message;
}
