// The operand slots of a node as the walkers visit them (internal to the
// expression module): unary to quaternary all operands; aggregates their
// argument (LARGE/SMALL also ranking and count; never the distinct keys);
// holders their tree (not 43); list holders, value lists and host calls
// their items; CASE subject, ELSE value, then each pair's list and result.
#pragma once

#include "expression/attr_expr.h"
#include "expression/expr_node.h"

template <typename F>
void ForEachOperandSlot(ExprNode* node, F&& visit) {
    if (!node) return;
    switch (ExprFamilyOf(node->opcode)) {
    case ExprFamily::Unary:
    case ExprFamily::Binary:
    case ExprFamily::Ternary:
    case ExprFamily::Quaternary: {
        auto* n = static_cast<ExprOperator*>(node);
        for (ExprNode*& slot : n->operand) visit(slot);
        break;
    }
    case ExprFamily::Aggregate:
        visit(static_cast<ExprAggregate*>(node)->argument);
        break;
    case ExprFamily::LargeSmall: {
        auto* n = static_cast<ExprAggregate*>(node);
        visit(n->argument);
        visit(n->ranking);
        visit(n->count);
        break;
    }
    case ExprFamily::Holder:
        if (node->opcode != opHolderPointer && node->opcode != opHolderConstant)
            visit(static_cast<AttrExpr*>(node)->tree);
        break;
    case ExprFamily::ListHolder: {
        auto* n = static_cast<AttrExprList*>(node);
        AttrExpr** items = AttrExprListItems(n);
        for (uint16_t i = 0; i < n->count; ++i) {
            ExprNode* item = items[i];
            visit(item);
            items[i] = static_cast<AttrExpr*>(item);
        }
        break;
    }
    case ExprFamily::HostCall: {
        auto* n = static_cast<ExprHostCall*>(node);
        for (uint16_t i = 0; i < n->count; ++i) visit(ExprHostCallArgs(n)[i]);
        break;
    }
    case ExprFamily::ValueList: {
        auto* n = static_cast<ExprValueList*>(node);
        for (uint16_t i = 0; i < n->count; ++i) visit(ExprValueListItems(n)[i]);
        break;
    }
    case ExprFamily::Case: {
        auto* n = static_cast<ExprCase*>(node);
        visit(n->subject);
        visit(n->elseValue);
        for (uint16_t i = 0; i < n->pairCount; ++i) {
            visit(ExprCasePairs(n)[i].when);
            visit(ExprCasePairs(n)[i].then);
        }
        break;
    }
    default:
        break;
    }
}

// The depth of the tree (a leaf is 1), measured without recursion; stops
// and answers limit + 1 as soon as the depth exceeds the limit.
int ExprTreeDepth(ExprNode* root, int limit);
