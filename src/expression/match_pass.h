// Passes of expression evaluations over many rows (a filter, a find, a sort
// key), each with one budget of matching steps for every match() in it
// (platform/shr/pattern.h). When a pass's budget runs out, the pass and its
// expression text are kept on the thread until the host takes them for its
// message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// A match() outside every pass (a computed field, an attribute, a
// validation rule) that ran out of the steps of one match: noted with its
// pattern and the row, e.g. `matching ran out of steps in match() with the
// pattern "\w+@" on row 3`, unless something ran out before. Inside a pass
// the pass tells.
void NoteMatchOutOfSteps(std::u16string_view pattern, int32_t row);

// The message about the first pass (or match outside a pass) on this thread
// that ran out since the last call, e.g. `matching ran out of steps in the
// filter match(s,"\w+@")`, and forgets it; empty when none ran out.
std::string TakeMatchOverrun();
// Whether a message waits for TakeMatchOverrun (for hosts that stop their
// output at the row where matching ran out).
bool MatchOverrunPending();
