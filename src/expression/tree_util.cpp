// Freeing, copying, comparing and searching expression trees.
#include "expression/expr_tree.h"

#include <cstring>
#include <string>
#include <vector>

#include "expression/attr_expr.h"
#include "expression/expr_walk.h"
#include "core/instance.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// The holders whose textCurrent and textConstant the deep copy duplicates.
bool IsStringHolder(int op) { return op == opHolderString || op == opHolderFormat || op == opHolderPointer; }

// Only a long, string, format or pointer holder can count as shared. The opcode is tested before
// the cast because other nodes need not have the sharedMark field. FreeExprTree leaves a marked
// holder, with everything under it, untouched.
bool IsSharedHolder(const ExprNode* node) {
    int op = node->opcode;
    if (op != opHolderLong && !IsStringHolder(op)) return false;
    return static_cast<const AttrExpr*>(node)->sharedMark != 0;
}

// Takes the field by reference and nulls it, so a second call on the same field does nothing.
void FreeText(shPool* pool, char16_t*& text) {
    if (text) shPoolFree(pool, text);
    text = nullptr;
}

// Walks the tree in pre-order without recursion; visit answers false to skip
// the node's operands.
template <typename F>
void Walk(ExprNode* root, F&& visit) {
    if (!root) return;
    std::vector<ExprNode*> stack{root};
    std::vector<ExprNode*> children;
    while (!stack.empty()) {
        ExprNode* node = stack.back();
        stack.pop_back();
        // Null entries and nodes with an unknown opcode are dropped before visit sees them, so a
        // visitor may read the opcode without checks.
        if (!node || ExprFamilyOf(node->opcode) == ExprFamily::Invalid) continue;
        if (!visit(node)) continue;
        children.clear();
        ForEachOperandSlot(node, [&](ExprNode*& slot) { children.push_back(slot); });
        // Pushed in reverse so that the first operand is popped first: for operands a and b the
        // stack gets b, then a, and the whole subtree of a is visited before b.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it) stack.push_back(*it);
    }
}

}  // namespace

// Depth is counted in nodes: 0 for an empty tree, 1 for a single node. The explicit stack keeps a
// very deep tree from exhausting the call stack. The count stops at the first node deeper than
// limit: with limit 100, a chain of 5000 nodes answers 101 after looking at 101 of them.
int ExprTreeDepth(ExprNode* root, int limit) {
    if (!root) return 0;
    std::vector<std::pair<ExprNode*, int>> stack{{root, 1}};
    int deepest = 0;
    while (!stack.empty()) {
        ExprNode* node = stack.back().first;
        int depth = stack.back().second;
        stack.pop_back();
        if (depth > deepest) deepest = depth;
        if (deepest > limit) return limit + 1;
        // An unknown node still counts for the depth, but its operands cannot be found and are not
        // followed.
        if (ExprFamilyOf(node->opcode) == ExprFamily::Invalid) continue;
        ForEachOperandSlot(node, [&](ExprNode*& slot) {
            if (slot) stack.push_back({slot, depth + 1});
        });
    }
    return deepest;
}

// ---- Free ---------------------------------------------------------------------------

void FreeExprTree(shPool* pool, ExprNode* node) {
    if (!node) return;
    // The check sits here rather than in the callers, so a parent can free its operands without
    // asking whether one of them is shared. The parent then only drops its pointer.
    if (IsSharedHolder(node)) return;
    int op = node->opcode;
    switch (ExprFamilyOf(op)) {
    case ExprFamily::StringLiteral: {
        auto* n = static_cast<ExprStringLiteral*>(node);
        // The value is an ExprString and not plain text, so it has its own release call instead of
        // FreeText.
        ReleaseExprString(pool, n->value);
        n->value = nullptr;
        break;
    }
    case ExprFamily::NamedRef:
        FreeText(pool, static_cast<ExprNamedRef*>(node)->name);
        break;
    case ExprFamily::CrosstabCell:
        FreeText(pool, static_cast<ExprCrosstabCell*>(node)->name);
        break;
    case ExprFamily::Holder: {
        auto* h = static_cast<AttrExpr*>(node);
        FreeText(pool, h->text);
        // The tree is freed by name and not through ForEachOperandSlot, because the walkers take
        // the pointer holder for a leaf and would miss its tree.
        FreeExprTree(pool, h->tree);
        h->tree = nullptr;
        if (op == opHolderString || op == opHolderPointer) FreeText(pool, h->textCurrent);
        if (IsStringHolder(op)) FreeText(pool, h->textConstant);
        if (op == opHolderBitmap) FreeText(pool, h->ownedText);
        break;
    }
    case ExprFamily::ListHolder: {
        auto* l = static_cast<AttrExprList*>(node);
        FreeText(pool, l->text);
        // The items are freed one by one while count is still intact; the clearing of the block at
        // the end wipes it.
        for (uint16_t i = 0; i < l->count; ++i) {
            FreeExprTree(pool, AttrExprListItems(l)[i]);
            AttrExprListItems(l)[i] = nullptr;
        }
        break;
    }
    case ExprFamily::HostCall:
        FreeText(pool, static_cast<ExprHostCall*>(node)->name);
        ForEachOperandSlot(node, [&](ExprNode*& slot) {
            FreeExprTree(pool, slot);
            slot = nullptr;
        });
        break;
    case ExprFamily::Binary: {
        // percent(x) is x / sum(x) and cumulativepercent(x) is
        // cumulativesum(x) / sum(x): when they share x, it is freed once.
        auto* n = static_cast<ExprOperator*>(node);
        // Traced for percent(x): left is x, right is the sum, and the sum's argument is the same
        // block x. The argument is nulled, so x goes with left and the sum frees only itself. For
        // cumulativepercent(x) the shared x hangs one level lower on the left, under the
        // cumulative sum. The test has to come before either side is freed, since it reads inside
        // both.
        ExprNode* left = n->operand[0];
        ExprNode* right = n->operand[1];
        if (right && (right->opcode == opSum || right->opcode == opSumDecimal)) {
            auto* sum = static_cast<ExprAggregate*>(right);
            bool sharedWithLeft = sum->argument && sum->argument == left;
            if (!sharedWithLeft && left &&
                (left->opcode == opCumulativeSum || left->opcode == opCumulativeSumDecimal))
                sharedWithLeft = static_cast<ExprAggregate*>(left)->argument == sum->argument;
            if (sharedWithLeft) sum->argument = nullptr;
        }
        FreeExprTree(pool, left);
        FreeExprTree(pool, right);
        n->operand[0] = n->operand[1] = nullptr;
        break;
    }
    case ExprFamily::Invalid:
        return;  // not a node of ours: left alone
    default:
        ForEachOperandSlot(node, [&](ExprNode*& slot) {
            FreeExprTree(pool, slot);
            slot = nullptr;
        });
        break;
    }
    // The size is asked from the pool because node sizes differ by opcode. Owned texts and
    // operands must be released before this point, as it wipes the pointers to them.
    std::memset(static_cast<void*>(node), 0, shPoolBlockSize(node));
    shPoolFree(pool, node);
}

void FreeExprTree(LXInstance* instance, ExprNode* node) {
    if (instance) FreeExprTree(instance->pool, node);
}

// ---- Copy ---------------------------------------------------------------------------

namespace {

// Opcodes that a deep copy leaves out. Copy answers null for them without setting failed, so the
// parent gets an empty slot and the rest of the tree is still copied.
bool IsUncopyable(int op) {
    if (op == 52 || (op >= 60 && op <= 70) || (op >= 79 && op <= 82)) return true;
    switch (op) {
    case 91: case 170: case 175: case 200: case 201: case 304: case 305: case 322: case 323: case 336:
        return true;
    }
    return op >= 219 && op <= 227;
}

// The shallow copy also leaves out the pointer and constant holders, but keeps 200 and 201, which
// the deep copy drops. Their exception must stand before the general test, because IsUncopyable
// lists them.
bool IsShallowUncopyable(int op) {
    if (op == opHolderPointer || op == opHolderConstant) return true;
    if (op == 200 || op == 201) return false;
    return IsUncopyable(op);
}

// One copying run. With deep set, texts are duplicated; without it, the new nodes keep pointing at
// the source's texts, apart from the name of a host call, which is duplicated either way. Once an
// allocation fails, failed stays set and every further Copy answers null at once, leaving the
// caller to free what was built.
struct Copier {
    shPool* pool;
    shPoolOwner* owner;
    const ExprTextExpander* expander;
    bool deep;
    bool failed = false;

    char16_t* Dup(const char16_t* text) {
        // A missing text is copied as missing and is not a failure; only a failed allocation sets
        // the flag.
        if (!text) return nullptr;
        char16_t* copy = shPoolStrDup(pool, text, owner);
        if (!copy) failed = true;
        return copy;
    }
    char16_t* DupExpanded(const char16_t* text) {
        if (!text) return nullptr;
        // The expander has the first say. When it is absent or answers null, the text is copied as
        // it stands, so a null from it does not fail the copy.
        if (expander && expander->expand) {
            if (char16_t* t = expander->expand(expander->context, pool, owner, text)) return t;
        }
        return Dup(text);
    }

    ExprNode* Copy(const ExprNode* src) {
        if (!src || failed) return nullptr;
        int op = src->opcode;
        ExprFamily family = ExprFamilyOf(op);
        if (family == ExprFamily::Invalid) return nullptr;
        if (deep ? IsUncopyable(op) : IsShallowUncopyable(op)) return nullptr;
        size_t bytes = shPoolBlockSize(src);
        auto* node = static_cast<ExprNode*>(shPoolAlloc(pool, bytes, owner));
        if (!node) {
            failed = true;
            return nullptr;
        }
        // Brings over the scalar fields and whatever else the block holds. It also brings the
        // source's text pointers, which the deep branches below must replace, or both trees would
        // free the same texts.
        std::memcpy(static_cast<void*>(node), src, bytes);
        // Links of the copy start empty, so that a failed copy can be freed.
        ForEachOperandSlot(node, [](ExprNode*& slot) { slot = nullptr; });
        // This tree is no operand slot, so the loop above did not clear it. Left as copied,
        // freeing a failed copy would free the source's tree.
        if (op == opHolderPointer) static_cast<AttrExpr*>(node)->tree = nullptr;
        switch (family) {
        case ExprFamily::StringLiteral: {
            auto* n = static_cast<ExprStringLiteral*>(node);
            if (deep) {
                // Cleared first, so that a text that could not be made leaves the literal empty
                // instead of pointing at the source's string.
                n->value = nullptr;
                if (const ExprString* s = static_cast<const ExprStringLiteral*>(src)->value) {
                    char16_t* text = DupExpanded(ExprStringText(s));
                    if (text) {
                        n->value = NewExprString(pool, owner, text, text16::Length(text));
                        // The expanded text is only a step on the way to the ExprString and goes
                        // back to the pool whether or not that was made.
                        shPoolFree(pool, text);
                        if (!n->value) failed = true;
                    }
                }
            }
            break;
        }
        case ExprFamily::NamedRef:
            if (deep) {
                auto* n = static_cast<ExprNamedRef*>(node);
                // The field still holds the source's pointer from the byte copy; Dup reads through
                // it and the result takes its place. If the duplicate fails, the field becomes
                // null, so cleaning up cannot free the source's name.
                n->name = Dup(n->name);
            }
            break;
        case ExprFamily::CrosstabCell:
            if (deep) {
                auto* n = static_cast<ExprCrosstabCell*>(node);
                n->name = Dup(n->name);
            }
            break;
        case ExprFamily::HostCall: {
            auto* n = static_cast<ExprHostCall*>(node);
            // Duplicated in a shallow copy too, because FreeShallowExprTree frees this name.
            n->name = Dup(n->name);
            break;
        }
        case ExprFamily::Holder:
            if (deep) {
                auto* h = static_cast<AttrExpr*>(node);
                h->text = Dup(h->text);
                if (IsStringHolder(op)) {
                    // Among the holders, only the string holder has its texts expanded; format and
                    // pointer texts are copied unchanged.
                    h->textCurrent = op == opHolderString ? DupExpanded(h->textCurrent) : Dup(h->textCurrent);
                    h->textConstant = op == opHolderString ? DupExpanded(h->textConstant) : Dup(h->textConstant);
                }
                // The bitmap holder owns its further text: the copy gets its own.
                if (op == opHolderBitmap) h->ownedText = Dup(h->ownedText);
            }
            break;
        case ExprFamily::ListHolder:
            if (deep) {
                auto* l = static_cast<AttrExprList*>(node);
                l->text = Dup(l->text);
            }
            break;
        default:
            break;
        }
        // Operands, by family, from the source's slots into the copy's.
        std::vector<ExprNode*> sources;
        // Slots are paired by position, which works because the byte copy gave both nodes the same
        // opcode and counts. An operand that two parents share, such as the x of percent(x), is
        // copied once for each parent, so the copy holds two separate blocks.
        ForEachOperandSlot(const_cast<ExprNode*>(src), [&](ExprNode*& slot) { sources.push_back(slot); });
        size_t i = 0;
        ForEachOperandSlot(node, [&](ExprNode*& slot) { slot = Copy(sources[i++]); });
        // The pointer holder is a leaf for the walkers but owns its tree.
        if (op == opHolderPointer) {
            auto* h = static_cast<AttrExpr*>(node);
            h->tree = Copy(static_cast<const AttrExpr*>(src)->tree);
        }
        return node;
    }
};

}  // namespace

// Null does not always mean that memory ran out: a null, unknown or uncopyable root also gives
// null.
ExprNode* CopyExprTree(shPool* pool, shPoolOwner* owner, const ExprNode* node,
                       const ExprTextExpander* expander) {
    Copier copier{pool, owner, expander, true};
    ExprNode* copy = copier.Copy(node);
    if (copier.failed) {
        // After a failure Copy still hands back the nodes built so far, with unfilled links empty,
        // so that they can be released here.
        FreeExprTree(pool, copy);
        return nullptr;
    }
    return copy;
}

ExprNode* CopyExprTree(LXInstance* instance, const ExprNode* node, const ExprTextExpander* expander) {
    if (!instance) return nullptr;
    return CopyExprTree(instance->pool, instance->blockOwner, node, expander);
}

// The copy borrows its texts from the source, so it must not be used after they are freed. Release
// it with FreeShallowExprTree; FreeExprTree would free the borrowed texts as well.
ExprNode* ShallowCopyExprTree(shPool* pool, shPoolOwner* owner, const ExprNode* node) {
    Copier copier{pool, owner, nullptr, false};
    ExprNode* copy = copier.Copy(node);
    if (copier.failed) {
        FreeShallowExprTree(pool, copy);
        return nullptr;
    }
    return copy;
}

// Frees the node blocks and the host call names, the only text a shallow copy owns. The shared
// mark is not looked at, since a marked node here is the copy's own block.
void FreeShallowExprTree(shPool* pool, ExprNode* node) {
    if (!node || ExprFamilyOf(node->opcode) == ExprFamily::Invalid) return;
    ForEachOperandSlot(node, [&](ExprNode*& slot) {
        FreeShallowExprTree(pool, slot);
        slot = nullptr;
    });
    if (node->opcode >= 0 && ExprFamilyOf(node->opcode) == ExprFamily::HostCall)
        FreeText(pool, static_cast<ExprHostCall*>(node)->name);
    shPoolFree(pool, node);
}

// ---- Compare ------------------------------------------------------------------------

namespace {

bool SameText(const char16_t* a, const char16_t* b) {
    // Two missing texts match; a missing text and an empty one do not.
    if (!a || !b) return a == b;
    return text16::Compare(a, b) == 0;
}

// Keys must agree in number, order, type and expression, so the same keys in another order count
// as different.
bool SameDistinct(const ExprDistinctList* a, const ExprDistinctList* b) {
    if (!a || !b) return a == b;
    if (a->count != b->count) return false;
    for (uint16_t i = 0; i < a->count; ++i) {
        const ExprDistinctKey& ka = ExprDistinctKeys(a)[i];
        const ExprDistinctKey& kb = ExprDistinctKeys(b)[i];
        if (ka.type != kb.type || !CompareExprTrees(ka.expr, kb.expr)) return false;
    }
    return true;
}

bool SameDateTime(const shDateTime& a, const shDateTime& b) {
    return a.fraction == b.fraction && a.year == b.year && a.month == b.month && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

// Null slots go into the lists too, which keeps positions aligned: operands (null, x) and (x,
// null) have equal counts but differ at the first pair. The const_cast is only for the walker's
// signature; nothing is written.
bool SameOperands(const ExprNode* a, const ExprNode* b) {
    std::vector<ExprNode*> la, lb;
    ForEachOperandSlot(const_cast<ExprNode*>(a), [&](ExprNode*& s) { la.push_back(s); });
    ForEachOperandSlot(const_cast<ExprNode*>(b), [&](ExprNode*& s) { lb.push_back(s); });
    if (la.size() != lb.size()) return false;
    for (size_t i = 0; i < la.size(); ++i)
        if (!CompareExprTrees(la[i], lb[i])) return false;
    return true;
}

}  // namespace

// Answers 1 for equal and 0 for different, the reverse of a text comparison. The comparison is by
// structure, operand by operand in order, so a + b does not match b + a.
int CompareExprTrees(const ExprNode* a, const ExprNode* b) {
    if (!a && !b) return 1;
    if (!a || !b || a->opcode != b->opcode) return 0;
    int op = a->opcode;
    switch (op) {
    // Nodes with these opcodes match nothing, not even themselves, and a parent that compares them
    // as operands answers 0 as well.
    case 52: case 175: case 247: case 304: case 305: case 322: return 0;
    }
    switch (ExprFamilyOf(op)) {
    case ExprFamily::Invalid: return 0;
    case ExprFamily::ColumnRef: {
        auto* x = static_cast<const ExprColumnRef*>(a);
        auto* y = static_cast<const ExprColumnRef*>(b);
        return x->column == y->column && x->original == y->original && x->rowOffset == y->rowOffset;
    }
    case ExprFamily::NumberLiteral:
        return static_cast<const ExprNumberLiteral*>(a)->value == static_cast<const ExprNumberLiteral*>(b)->value;
    case ExprFamily::StringLiteral: {
        const ExprString* x = static_cast<const ExprStringLiteral*>(a)->value;
        const ExprString* y = static_cast<const ExprStringLiteral*>(b)->value;
        // A literal without a value matches nothing, not even another such literal, whereas
        // SameText lets two nulls match.
        return x && y && text16::Compare(ExprStringText(x), ExprStringText(y)) == 0;
    }
    case ExprFamily::DateTimeLiteral:
        return SameDateTime(static_cast<const ExprDateTimeLiteral*>(a)->value,
                            static_cast<const ExprDateTimeLiteral*>(b)->value);
    case ExprFamily::DecimalLiteral:
        return shDecimalCompare(static_cast<const ExprDecimalLiteral*>(a)->value,
                                static_cast<const ExprDecimalLiteral*>(b)->value) == 0;
    case ExprFamily::Holder: {
        auto* x = static_cast<const AttrExpr*>(a);
        auto* y = static_cast<const AttrExpr*>(b);
        if (op == opHolderLong && x->unitKind != y->unitKind) return 0;
        if (op == opHolderFormat && x->dataType != y->dataType) return 0;
        // Holders are compared by what they compute: their texts are not looked at, and two
        // holders of one opcode that both lack a tree match, given the same unit or data type
        // where that is checked.
        return CompareExprTrees(x->tree, y->tree);
    }
    case ExprFamily::SortKey:
        return CompareExprTrees(static_cast<const ExprSortKey*>(a)->column,
                                static_cast<const ExprSortKey*>(b)->column);
    case ExprFamily::Aggregate:
    case ExprFamily::LargeSmall: {
        auto* x = static_cast<const ExprAggregate*>(a);
        auto* y = static_cast<const ExprAggregate*>(b);
        // The range and the distinct keys are compared apart from the operands, so sums of one
        // column over different ranges stay different.
        return x->range == y->range && SameDistinct(x->distinct, y->distinct) && SameOperands(a, b);
    }
    case ExprFamily::AggregateResult: {
        auto* x = static_cast<const ExprAggregateResult*>(a);
        auto* y = static_cast<const ExprAggregateResult*>(b);
        return x->range == y->range && x->index == y->index;
    }
    case ExprFamily::CrosstabValue: {
        auto* x = static_cast<const ExprCrosstabValue*>(a);
        auto* y = static_cast<const ExprCrosstabValue*>(b);
        return x->value == y->value && x->slot == y->slot;
    }
    case ExprFamily::CrosstabCell: {
        auto* x = static_cast<const ExprCrosstabCell*>(a);
        auto* y = static_cast<const ExprCrosstabCell*>(b);
        return x->column == y->column && x->row == y->row && x->slot == y->slot;
    }
    case ExprFamily::RowArgument:
        return static_cast<const ExprRowArgument*>(a)->value == static_cast<const ExprRowArgument*>(b)->value;
    case ExprFamily::NamedRef: {
        auto* x = static_cast<const ExprNamedRef*>(a);
        auto* y = static_cast<const ExprNamedRef*>(b);
        return SameText(x->name, y->name) && x->slot == y->slot;
    }
    case ExprFamily::HostCall: {
        auto* x = static_cast<const ExprHostCall*>(a);
        auto* y = static_cast<const ExprHostCall*>(b);
        return SameText(x->name, y->name) && x->count == y->count && SameOperands(a, b);
    }
    case ExprFamily::ValueList:
        return static_cast<const ExprValueList*>(a)->count == static_cast<const ExprValueList*>(b)->count &&
               SameOperands(a, b);
    case ExprFamily::ListHolder:
        return static_cast<const AttrExprList*>(a)->count == static_cast<const AttrExprList*>(b)->count &&
               SameOperands(a, b);
    case ExprFamily::Case:
        return static_cast<const ExprCase*>(a)->pairCount == static_cast<const ExprCase*>(b)->pairCount &&
               SameOperands(a, b);
    default:
        // The opcodes were matched at the top, so for the remaining families equal operands are
        // enough.
        return SameOperands(a, b);
    }
}

// ---- Searches -----------------------------------------------------------------------

int ExprHasAggregate(const ExprNode* node) {
    bool found = false;
    Walk(const_cast<ExprNode*>(node), [&](ExprNode* n) {
        if (IsAggregateOpcode(n->opcode) || IsAggregateResultOpcode(n->opcode)) found = true;
        // Once something is found, no node's operands are entered any more. Nodes already waiting
        // on the stack are still visited, but the walk ends with them.
        return !found;
    });
    return found ? 1 : 0;
}

namespace {

template <typename Match>
void Collect(ExprCollector* collector, ExprNode* tree, Match match) {
    if (!collector || !collector->list) return;
    Walk(tree, [&](ExprNode* n) {
        // The list gets pointers into the tree, in pre-order, and not copies, so it is good only
        // while the tree lives. An operand shared by two parents is reached twice and listed
        // twice.
        if (match(n->opcode)) shListAppend(collector->list, n);
        return true;
    });
}

}  // namespace

// Like the other searches built on Walk, this does not see inside the tree of a pointer holder,
// which the walker takes for a leaf.
void CollectColumnRefs(ExprCollector* collector, ExprNode* tree) {
    Collect(collector, tree, [](int op) { return (op >= 24 && op <= 28) || op == 285; });
}

void CollectNamedValueRefs(ExprCollector* collector, ExprNode* tree) {
    Collect(collector, tree, [](int op) { return (op >= 204 && op <= 207) || op == 301; });
}

void CollectCrosstabFunctionRefs(ExprCollector* collector, ExprNode* tree) {
    Collect(collector, tree, [](int op) {
        return (op >= 191 && op <= 201) || (op >= 228 && op <= 238) || (op >= 311 && op <= 314) ||
               (op >= 327 && op <= 330);
    });
}

// Unlike the other collectors, this one lists new texts from the collector's pool and not nodes,
// so the list does not depend on the tree. A function called twice is listed twice.
void CollectExternalFunctionNames(ExprCollector* collector, ExprNode* tree) {
    if (!collector || !collector->list) return;
    Walk(tree, [&](ExprNode* n) {
        if (ExprFamilyOf(n->opcode) == ExprFamily::HostCall) {
            auto* call = static_cast<ExprHostCall*>(n);
            if (call->name) {
                // Built in a 256-character buffer: the name is cut so that
                // ".fun" and the terminator fit.
                std::u16string text(call->name);
                // 251 characters, four for the suffix and one for the terminator make 256; a name
                // of 300 characters ends up as 255 with the suffix.
                if (text.size() > 251) text.resize(251);
                text += u".fun";
                // A name that cannot be duplicated is left out, and the walk goes on.
                if (char16_t* copy = shPoolStrDup(collector->pool, text, collector->owner))
                    shListAppend(collector->list, copy);
            }
        }
        return true;
    });
}

// Writes the value into the tree itself, in the field each family keeps it in. The walk enters
// every operand, so references inside aggregates and function arguments change too.
// CompareExprTrees looks at these fields, so a changed tree may no longer match an unchanged copy.
void ExprSetColumnRefArg(ExprNode* tree, int16_t value) {
    Walk(tree, [&](ExprNode* n) {
        switch (ExprFamilyOf(n->opcode)) {
        case ExprFamily::ColumnRef: static_cast<ExprColumnRef*>(n)->rowOffset = value; break;
        case ExprFamily::RowArgument:
            // Other opcodes of this family keep their value.
            if (n->opcode == opGetRow) static_cast<ExprRowArgument*>(n)->value = value;
            break;
        case ExprFamily::CrosstabValue: static_cast<ExprCrosstabValue*>(n)->slot = value; break;
        case ExprFamily::CrosstabCell: static_cast<ExprCrosstabCell*>(n)->slot = value; break;
        default: break;
        }
        return true;
    });
}
