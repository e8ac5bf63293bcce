// Group computation: where each group of the report begins and ends in the
// primary buffer (break records on the rows), the group aggregates handed to
// every row of their group, the reordering of whole groups by their sort
// lists, and the follow-ups of item and attribute changes.
#pragma once

#include <cstdint>

struct LXInstance;
struct GroupDefinition;
struct AggregateValues;
struct EvalContext;
struct ExprNode;

// Kept on a row where some group begins or ends (and on the first and last
// rows). Every group from firstBegins on begins at the row; every group
// from firstEnds on ends there. The row layout fills the rest: where the
// header block above the row and the trailer block below it start (pixels,
// as stored in the row's geometry), the headers' total height and the
// header and trailer height of every group level (report units).
struct GroupBreakRecord {
    GroupDefinition* firstBegins;
    int32_t headerY;
    int32_t headerTotal;
    int32_t* layoutFirst;   // header heights per level
    GroupDefinition* firstEnds;
    int32_t trailerY;
    int32_t* layoutSecond;  // trailer heights per level
};

// The break record of a row of the primary buffer in this report's view;
// null when none.
GroupBreakRecord* RowGroupBreaks(LXInstance* instance, int32_t row);
// The rows [first, end) of the group of level n (1-based) around the
// current row of the primary buffer's `rows` rows; a current row outside the
// buffer is clamped into it.
void GroupRowsAroundCurrent(LXInstance* instance, int n, int32_t rows, int32_t* first, int32_t* end);
// The values of group level at a row (this report's view); null when none.
AggregateValues* RowGroupValuesAt(LXInstance* instance, int32_t row, int level);

// Non-zero when the expression differs between rows a and b (by its holder
// kind: booleans and longs never differ, unknown kinds always do).
int GroupKeyDiffers(int32_t a, const ExprNode* expression, EvalContext& ctx, int32_t b);
// Finds the breaks, computes the group aggregates and, with applySorts,
// reorders the groups that have a sort list.
void ComputeGroups(LXInstance* instance, bool applySorts);
void RecalcGroups(LXInstance* instance);
// The aggregates of group and every group after it over [its start row,
// end), handed to every row of those groups.
void ComputeGroupAggregates(LXInstance* instance, GroupDefinition* group, int32_t end);
// Recomputes every group's aggregates from the existing break records.
void RecomputeGroupAggregates(LXInstance* instance);
// Reorders whole groups by the sort lists of the groups (stable), then
// computes the groups again.
void SortGroups(LXInstance* instance);
// After an item or report attribute change: recomputes the report, page and
// group values (marked pending while the report does not redraw or is not
// shown) and repaints.
void RegroupAndRefresh(LXInstance* instance);
// After a Modify: recomputes aggregates and groups unless redraw is off.
void RecalcAllAndRegroup(LXInstance* instance);
