// Where the groups of each level begin in a report's rows. A group's values
// are kept on its first row only; a row finds them through the start of its
// group, looked up here. The starts are found by the group computation and
// stamped with the rows they were found over; once the rows have changed
// (an insert, a copy, a sort or a filter without regrouping) they are found
// again from the break records the rows carry, so that every row reads the
// values of the group it is shown in.
#pragma once

#include <cstddef>
#include <cstdint>

struct GroupDefinition;
struct LXInstance;

// Takes the start rows of a group level (ascending) found over the current
// rows of the report's primary buffer. False when memory ran out (the starts
// are then found again when asked for).
bool SetGroupStarts(LXInstance* instance, GroupDefinition* group, const int32_t* rows, size_t count);
// The row where the group of the level that holds row begins; -1 when no
// group of the level begins at or before it.
int32_t GroupStartOf(LXInstance* instance, GroupDefinition* group, int32_t row);
