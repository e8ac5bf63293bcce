// Passes of expression evaluations over many rows (a filter, a find, a sort
// key), each with one budget of matching steps for every match() in it
// (platform/shr/pattern.h). When a pass's budget runs out, the pass and its
// expression text are kept on the thread until the host takes them for its
// message.
#pragma once

#include <string>

#include "platform/shr/pattern.h"

class MatchPass {
public:
    // what names the pass ("filter", "find", "sort"); text is its
    // expression, read only if the budget runs out.
    MatchPass(const char* what, const char16_t* text);
    ~MatchPass();
    MatchPass(const MatchPass&) = delete;
    MatchPass& operator=(const MatchPass&) = delete;

private:
    static void Record(const char* what, const char16_t* text);

    shPatternBudget budget_;
    const char* what_;
    const char16_t* text_;
};

// The message about the first pass on this thread that ran out since the
// last call, e.g. `matching ran out of steps in the filter match(s,"\w+@")`,
// and forgets it; empty when none ran out.
std::string TakeMatchOverrun();
