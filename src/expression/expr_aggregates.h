// Registration of the aggregates of compiled trees into the report's
// per-range aggregate lists (their computation is the aggregate engine's).
#pragma once

#include <cstdint>

struct shPool;
struct shPoolOwner;
struct ExprNode;

// One range's aggregates: {count; cumulative mark; count node pointers}
// (the pointers follow the record). The list shares nothing once it holds
// a cumulative sum.
struct alignas(8) AggregateList {
    uint16_t count;
    uint16_t cumulative;
};
inline ExprNode** AggregateListNodes(AggregateList* l) { return reinterpret_cast<ExprNode**>(l + 1); }

// Where the lists of a report live. groupList answers the list slot of a
// 0-based group level, or null when the report has no such level.
struct ExprAggregateSite {
    shPool* pool;
    shPoolOwner* owner;
    AggregateList** allRows;  // the table data's list
    AggregateList** page;
    AggregateList** objects;  // graph, crosstab and object ranges
    AggregateList** (*groupList)(void* context, int level);
    void* context;
    bool describeEvaluate;  // a Describe "evaluate" request is being served
};

// Enters every aggregate of the tree into the list of its range and puts an
// aggregate result node {range, index} in its place (children first). Returns
// the root to keep: it differs from the input when the root was an
// aggregate. Aggregates whose range has no list, or that cannot be entered
// for want of memory, stay in the tree.
ExprNode* RegisterExprAggregates(ExprAggregateSite* site, ExprNode* tree);

// Enters one aggregate node into a list (created when null) and returns the
// list (possibly moved); the entry's index goes to *index. Unless alwaysAdd
// is set or the list is cumulative, an equal entry is reused and the new node
// freed. allRows selects the compute-mark rules of the all-rows list. Null
// (the list unchanged) when memory is short.
AggregateList* RegisterAggregateNode(ExprAggregateSite* site, ExprNode* node, AggregateList* list,
                                     int16_t* index, bool alwaysAdd, bool allRows);

// Moves the tree's references to the entries first .. end-1 of a range's
// list by `by` entries (null-safe).
void MoveAggregateReferences(ExprNode* tree, int16_t range, int first, int end, int by);
