/*
 * Tests a boolean expression against many primary rows at once. The constructor turns the
 * expression tree into a flat list of nodes, children before their parent, and evaluation runs
 * down from the root, filling one result per row. Comparisons of a column with a constant read the
 * stored items directly; whatever has no such form is handed to the general expression evaluator
 * row by row. The logical nodes combine these results and pass the right side only the rows still
 * undecided. The expression tree has to outlive the predicate, because nodes keep pointers into
 * it.
 */
#include "data/row_predicate.h"

#include <string>
#include <string_view>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/eval_compare.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

// One step of the compiled test. The kind decides which fields count: the tests use op, column,
// type and a constant, the logical kinds use left and right.
struct RowPredicate::Node {
    enum Kind : uint8_t { kEvaluate, kNumberTest, kTextTest, kAnd, kOr, kNot };
    Kind kind = kEvaluate;
    int op = 0;        // comparison operator (opLess .. opGreaterEqual), column on the left
    int column = 0;
    int type = 0;      // the column's item type
    double number = 0;
    std::u16string text;  // right-trimmed
    // Indexes into nodes_, not pointers, since the list may move in memory as it grows. -1 means
    // no child.
    int left = -1, right = -1;
    const ExprNode* expression = nullptr;  // kEvaluate
};

namespace {

const ExprNode* Operand(const ExprNode* node, int i) {
    return static_cast<const ExprOperator*>(node)->operand[i];
}

// The operator that compares b with a as op compares a with b.
int Swapped(int op) {
    // Turning 5 < x round gives x > 5. Equality and inequality read the same both ways and fall to
    // the default.
    switch (op) {
    case opLess: return opGreater;
    case opLessEqual: return opGreaterEqual;
    case opGreater: return opLess;
    case opGreaterEqual: return opLessEqual;
    default: return op;
    }
}

// A number constant: a literal, or a negated one.
bool NumberConstant(const ExprNode* node, double* value) {
    if (node == nullptr) return false;
    if (node->opcode == opNumberLiteral) {
        *value = static_cast<const ExprNumberLiteral*>(node)->value;
        // A null literal is refused as a constant, so its comparison is left to the general
        // evaluator.
        return !IsNullNumber(*value);
    }
    // Recursion lets repeated signs through: -(-3) gives 3.
    if (node->opcode == opNegate && NumberConstant(Operand(node, 0), value)) {
        *value = -*value;
        return true;
    }
    return false;
}

// Drops trailing blanks only, not tabs or other space. The result is a view into the caller's
// text, so that text must stay alive.
std::u16string_view TrimRight(std::u16string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.substr(0, n);
}

}  // namespace

RowPredicate::RowPredicate(LXInstance* instance, TableData* table, const ExprNode* expression)
    : instance_(instance), table_(table) {
    // A holder node wraps the real tree. An empty tree inside it is treated like no expression at
    // all.
    if (expression != nullptr && expression->opcode == opHolderBoolean) {
        expression = static_cast<const AttrExpr*>(expression)->tree;
    }
    root_ = expression != nullptr ? Compile(expression) : -1;
}

// Defined here because destroying nodes_ needs the complete Node type.
RowPredicate::~RowPredicate() = default;

// One node left to the general evaluator, at any depth, makes this false. With no expression there
// are no nodes and the answer is true.
bool RowPredicate::FullyCompiled() const {
    for (const Node& n : nodes_) {
        if (n.kind == Node::kEvaluate) return false;
    }
    return true;
}

// Returns the node's index in nodes_. The kind stays kEvaluate unless a case below recognises the
// form, so an unfamiliar expression still gets evaluated, just more slowly.
int RowPredicate::Compile(const ExprNode* node) {
    Node n;
    n.expression = node;
    int op = node->opcode;
    const TableData* owner = ItemOwnerTable(instance_);
    auto columnOf = [&](const ExprNode* ref, int opcode) { return DirectColumnOf(instance_, ref, opcode); };
    if (op == opAnd || op == opOr) {
        n.kind = op == opAnd ? Node::kAnd : Node::kOr;
        n.left = Compile(Operand(node, 0));
        n.right = Compile(Operand(node, 1));
    } else if (op == opNot) {
        n.kind = Node::kNot;
        n.left = Compile(Operand(node, 0));
    } else if (op >= opLess && op <= opGreaterEqual) {
        const ExprNode* a = Operand(node, 0);
        const ExprNode* b = Operand(node, 1);
        double constant = 0;
        int column = columnOf(a, opColumnNumber);
        // First try column on the left and constant on the right, then the reverse: 100 >= x is
        // stored as x <= 100. If neither fits, as with two columns, column ends as 0 and the node
        // stays kEvaluate.
        if (column == 0 || !NumberConstant(b, &constant)) {
            column = columnOf(b, opColumnNumber);
            op = Swapped(op);
            if (column == 0 || !NumberConstant(a, &constant)) column = 0;
        }
        if (column != 0) {
            n.kind = Node::kNumberTest;
            n.op = op;
            n.column = column;
            n.type = owner->columns[column].type;
            n.number = constant;
        }
    } else if (op >= opStringCompareBase && op < opStringCompareBase + 6) {
        const ExprNode* a = Operand(node, 0);
        const ExprNode* b = Operand(node, 1);
        // The operator becomes an offset from 0 to 5, which Swapped and CompareByOrder then take
        // as an operator; this relies on both groups of operators having the same order.
        int compare = op - opStringCompareBase;
        auto literal = [](const ExprNode* x) {
            return x != nullptr && x->opcode == opStringLiteral &&
                   static_cast<const ExprStringLiteral*>(x)->value != nullptr;
        };
        int column = columnOf(a, opColumnString);
        const ExprNode* constant = b;
        if (column == 0 || !literal(b)) {
            column = columnOf(b, opColumnString);
            constant = a;
            compare = Swapped(compare);
        }
        int type = column != 0 ? owner->columns[column].type : 0;
        if (column != 0 && literal(constant) && (type == itemString || type == itemTimestamp)) {
            n.kind = Node::kTextTest;
            n.op = compare;
            n.column = column;
            n.type = type;
            // Trimmed once here, while each row's text is trimmed when it is compared, so "ab" and
            // "ab  " count as equal.
            n.text = TrimRight(ExprStringText(static_cast<const ExprStringLiteral*>(constant)->value));
        }
    }
    // Added only after its children, whose own calls have already extended the list, so the root
    // is the last node.
    nodes_.push_back(std::move(n));
    return int(nodes_.size() - 1);
}

// rows holds 0-based primary row indexes, which are not checked against the buffer, and results
// needs room for count values. Without an expression each row gets 0.
void RowPredicate::Evaluate(const int32_t* rows, int32_t count, int16_t* results) {
    if (root_ < 0) {
        for (int32_t i = 0; i < count; ++i) results[i] = 0;
        return;
    }
    Run(root_, rows, count, results);
}

void RowPredicate::Run(int index, const int32_t* rows, int32_t count, int16_t* results) {
    // This reference survives the recursion because running adds no nodes.
    const Node& n = nodes_[size_t(index)];
    ItemSlot* const* slots = table_->primaryBuffer->rows;
    switch (n.kind) {
    case Node::kNumberTest:
        for (int32_t i = 0; i < count; ++i) {
            ItemSlot slot = slots[rows[i]][n.column];
            results[i] = CompareNumbers(n.op, StoredItemNumber(n.type, reinterpret_cast<const void*>(slot)), n.number);
        }
        return;
    case Node::kTextTest: {
        // Kept outside the loop so that its memory is reused from row to row.
        std::vector<char16_t> wide;  // a narrow text widened
        for (int32_t i = 0; i < count; ++i) {
            const ItemSlot slot = slots[rows[i]][n.column];
            auto* text = reinterpret_cast<const char16_t*>(slot);
            if (SlotIsNarrow(slot)) {
                wide.resize(NarrowTextLength(slot) + 1);
                WidenNarrowText(slot, wide.data());
                text = wide.data();
            }
            // A null text gives 0 whatever the operator, even for inequality.
            results[i] = text == nullptr ? 0
                                         : CompareByOrder(n.op, text16::Collate(TrimRight(text), n.text));
        }
        return;
    }
    case Node::kNot:
        Run(n.left, rows, count, results);
        // Only 0 and 1 are exchanged; another result value passes through unchanged.
        for (int32_t i = 0; i < count; ++i) results[i] = results[i] == 0 ? 1 : results[i] == 1 ? 0 : results[i];
        return;
    case Node::kAnd:
    case Node::kOr: {
        Run(n.left, rows, count, results);
        // The right side only for the rows the left side leaves open: true
        // for and, anything but true for or.
        std::vector<int32_t> open;
        // Remembers where each open row's answer belongs. For an "and" over rows 4, 7, 9 with left
        // results 1, 0, 1, open is 4, 9 and at is 0, 2; right results 0, 1 then make the answer 0,
        // 0, 1.
        std::vector<int32_t> at;
        for (int32_t i = 0; i < count; ++i) {
            bool needed = n.kind == Node::kAnd ? results[i] == 1 : results[i] != 1;
            if (needed) {
                open.push_back(rows[i]);
                at.push_back(i);
            }
        }
        // Every row is settled by the left side, so the right side is not run.
        if (open.empty()) return;
        std::vector<int16_t> right(open.size());
        Run(n.right, open.data(), int32_t(open.size()), right.data());
        for (size_t k = 0; k < open.size(); ++k) results[at[k]] = right[k];
        return;
    }
    case Node::kEvaluate:
        for (int32_t i = 0; i < count; ++i) {
            // The general evaluator works on one row at a time, so it gets a new context for each.
            EvalContext ctx{instance_, table_, rows[i]};
            results[i] = EvalExprBool(n.expression, ctx);
        }
        return;
    }
}
