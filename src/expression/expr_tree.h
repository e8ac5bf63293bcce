// Expression tree utilities: free, copy, compare and search compiled trees.
// All of them dispatch on the node families and stop at a null operand or
// an opcode of 339 or more.
#pragma once

#include <cstdint>

struct shPool;
struct shPoolOwner;
struct shList;
struct ExprNode;
struct LXInstance;

// Releases a tree into the pool (null-safe). Shared long and string holders
// (sharedMark) are left alone; they go with the pool. The argument that
// percent() and cumulativepercent() share between their nodes is freed once.
void FreeExprTree(shPool* pool, ExprNode* node);
void FreeExprTree(LXInstance* instance, ExprNode* node);

// Rewrites texts while a tree is copied (the crosstab replaces its column
// placeholders): answers a new text in the pool and owner, or null to keep a
// plain copy.
struct ExprTextExpander {
    char16_t* (*expand)(void* context, shPool* pool, shPoolOwner* owner, const char16_t* text);
    void* context;
};

// A deep copy in the pool and owner, texts duplicated (string literals and
// the texts of string holders 37 through the expander when one is given);
// distinct key lists are shared with the source. Nodes that cannot be copied
// (aggregate results, reserved and request-only opcodes) give null in their
// place. Null for a null tree or when memory is short.
ExprNode* CopyExprTree(shPool* pool, shPoolOwner* owner, const ExprNode* node,
                       const ExprTextExpander* expander = nullptr);
ExprNode* CopyExprTree(LXInstance* instance, const ExprNode* node,
                       const ExprTextExpander* expander = nullptr);

// A copy of the node structure that shares texts, string literals and
// distinct lists with the source (a host call's name is duplicated). Release
// it with FreeShallowExprTree before the source is freed.
ExprNode* ShallowCopyExprTree(shPool* pool, shPoolOwner* owner, const ExprNode* node);
void FreeShallowExprTree(shPool* pool, ExprNode* node);

// 1 when the trees are structurally equal, else 0.
int CompareExprTrees(const ExprNode* a, const ExprNode* b);

// 1 when the tree holds an aggregate (or LARGE/SMALL) or an aggregate result.
int ExprHasAggregate(const ExprNode* node);

// Collectors append what they find to the list (in tree order, operands
// left to right).
struct ExprCollector {
    shPool* pool;
    shPoolOwner* owner;
    shList* list;
};
void CollectColumnRefs(ExprCollector* collector, ExprNode* tree);
void CollectNamedValueRefs(ExprCollector* collector, ExprNode* tree);
void CollectCrosstabFunctionRefs(ExprCollector* collector, ExprNode* tree);
// Appends a pool copy of each host function name followed by ".fun".
void CollectExternalFunctionNames(ExprCollector* collector, ExprNode* tree);

// Stores the value into every row-relative operand: the row offset of column
// references, the row of GETROW, the run-time slot of crosstab nodes.
void ExprSetColumnRefArg(ExprNode* tree, int16_t value);
