// Aggregate registration: aggregate nodes move into their range's list and
// the tree keeps an aggregate result node {range, index}.
#include "expression/expr_aggregates.h"

#include "expression/expr_node.h"
#include "expression/expr_tree.h"
#include "expression/expr_walk.h"
#include "platform/shr/pool.h"

// Stores an aggregate in a range's list, or shares an equal one already there. On a match the new
// node is freed, so the caller must drop it: with three entries and an equal one at index 1,
// *index becomes 1 and the count stays 3. Otherwise the list grows and *index is 3. On null the
// node is neither stored nor freed.
AggregateList* RegisterAggregateNode(ExprAggregateSite* site, ExprNode* node, AggregateList* list,
                                     int16_t* index, bool alwaysAdd, bool allRows) {
    if (!site || !node) return nullptr;
    bool cumulative = node->opcode == opCumulativeSum || node->opcode == opCumulativeSumDecimal;
    if (list && !alwaysAdd && !list->cumulative) {
        ExprNode** nodes = AggregateListNodes(list);
        for (uint16_t i = 0; i < list->count; ++i) {
            if (nodes[i] != node && !CompareExprTrees(nodes[i], node)) continue;
            if (nodes[i] != node) FreeExprTree(site->pool, node);
            if (allRows) {
                uint8_t& flags = nodes[i]->flags;
                // With describeEvaluate a finished result is marked to be computed again, and an
                // unfinished one keeps its flags; otherwise both marks are cleared.
                if (site->describeEvaluate) {
                    if (flags & exprFlagComputed) flags = static_cast<uint8_t>((flags | exprFlagComputeAgain) & ~exprFlagComputed);
                } else {
                    flags = static_cast<uint8_t>(flags & ~(exprFlagComputed | exprFlagComputeAgain));
                }
            }
            *index = static_cast<int16_t>(i);
            return list;
        }
    }
    uint16_t count = list ? list->count : 0;
    // The index must fit an int16_t, so the last one given out is 32766.
    if (count >= 0x7FFF) return nullptr;
    size_t bytes = sizeof(AggregateList) + (count + 1u) * sizeof(ExprNode*);
    auto* grown = static_cast<AggregateList*>(list ? shPoolRealloc(site->pool, list, bytes)
                                                   : shPoolAllocZero(site->pool, bytes, site->owner));
    if (!grown) return nullptr;
    AggregateListNodes(grown)[count] = node;
    grown->count = static_cast<uint16_t>(count + 1);
    // Once set, this flag turns off the duplicate search above for the whole list, so later nodes
    // get entries of their own even when equal.
    if (cumulative) grown->cumulative = 1;
    if (allRows && site->describeEvaluate)
        node->flags = static_cast<uint8_t>((node->flags | exprFlagComputeAgain) & ~exprFlagComputed);
    *index = static_cast<int16_t>(count);
    return grown;
}

namespace {

int ResultOpcodeFor(const ExprNode* node) {
    switch (node->opcode) {
    case opCumulativeSum: return opCumulativeSumResult;
    case opCumulativeSumDecimal: return opCumulativeSumDecimalResult;
    }
    return ExprResultType(node) == exprDecimal ? opDecimalAggregateResult : opAggregateResult;
}

// Operands go first, so a nested aggregate is already a result node when the outer one is compared
// and stored. A node whose range has no list stays in the tree as it is.
ExprNode* Register(ExprAggregateSite* site, ExprNode* node) {
    if (!node || ExprFamilyOf(node->opcode) == ExprFamily::Invalid) return node;
    ForEachOperandSlot(node, [&](ExprNode*& slot) { slot = Register(site, slot); });
    ExprFamily family = ExprFamilyOf(node->opcode);
    if (family != ExprFamily::Aggregate && family != ExprFamily::LargeSmall) return node;

    int16_t range = static_cast<ExprAggregate*>(node)->range;
    AggregateList** slot = nullptr;
    if (range == exprRangeAll) slot = site->allRows;
    else if (range == exprRangePage) slot = site->page;
    else if (range == exprRangeObject) slot = site->objects;
    else if (range >= 0 && site->groupList) slot = site->groupList(site->context, range);
    if (!slot) return node;

    // The result node is made before registering, because registering may free the aggregate, and
    // then there would be no node left to return on failure.
    auto* result = static_cast<ExprAggregateResult*>(
        NewExprNode(site->pool, site->owner, sizeof(ExprAggregateResult), ResultOpcodeFor(node)));
    if (!result) return node;
    bool alwaysAdd = range == exprRangeObject || family == ExprFamily::LargeSmall;
    int16_t index = 0;
    AggregateList* list = RegisterAggregateNode(site, node, *slot, &index, alwaysAdd, range == exprRangeAll);
    if (!list) {
        shPoolFree(site->pool, result);
        return node;
    }
    *slot = list;
    result->range = range;
    result->index = index;
    return result;
}

}  // namespace

// Shifts the indexes of one range that lie in [first, end), to follow entries moved within the
// list. With first 2, end 5 and by -1, indexes 2 to 4 become 1 to 3, and 5 stays.
void MoveAggregateReferences(ExprNode* tree, int16_t range, int first, int end, int by) {
    if (tree == nullptr || ExprFamilyOf(tree->opcode) == ExprFamily::Invalid) return;
    ForEachOperandSlot(tree, [&](ExprNode*& slot) { MoveAggregateReferences(slot, range, first, end, by); });
    if (tree->opcode != opAggregateResult && tree->opcode != opDecimalAggregateResult &&
        tree->opcode != opCumulativeSumResult && tree->opcode != opCumulativeSumDecimalResult)
        return;
    auto* result = static_cast<ExprAggregateResult*>(tree);
    if (result->range == range && result->index >= first && result->index < end)
        result->index = static_cast<int16_t>(result->index + by);
}

// The root itself may be replaced and freed, so the caller must go on with the returned pointer.
ExprNode* RegisterExprAggregates(ExprAggregateSite* site, ExprNode* tree) {
    if (!site || !tree) return tree;
    return Register(site, tree);
}
