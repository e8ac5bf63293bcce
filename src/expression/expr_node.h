// Expression trees: the node records the compiler builds and the evaluators,
// the aggregate engine and the definition image read.
//
// Every node starts with the common header (opcode, flags). Nodes are
// zero-filled blocks of the report's pool; a node is owned by its parent,
// the root by its holder (AttrExpr, attr_expr.h). The node family (which
// fields follow the header) is fixed per opcode: ExprFamilyOf.
//
// In memory the records are ordinary C++ types; ExprNodeSize answers the
// stored size of a node (the definition image writes each node as a block of
// that size with 32-bit operand slots).
#pragma once

#include <cstddef>
#include <cstdint>

#include "expression/expr_opcodes.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"

struct shPool;
struct shPoolOwner;
struct LXInstance;
struct TableData;

// Node flags (header byte 3).
enum : uint8_t {
    exprFlagComputed = 0x20,      // aggregate in a range list: value computed
    exprFlagComputeAgain = 0x40,  // aggregate in a range list: compute on the next pass
    exprFlagPlainValue = 0x80,    // holder: a plain value that was never compiled
};

struct ExprNode {
    int16_t opcode;
    uint8_t reserved;
    uint8_t flags;
};

// A shared, reference-counted text: {count; NUL-terminated text}. The
// lexer's string tokens have the same layout. A null pointer is the null
// string.
struct ExprString {
    int32_t count;
};
inline char16_t* ExprStringText(ExprString* s) { return reinterpret_cast<char16_t*>(s + 1); }
inline const char16_t* ExprStringText(const ExprString* s) {
    return reinterpret_cast<const char16_t*>(s + 1);
}
// A new string with count 1 and a copy of the text; null when memory is short.
ExprString* NewExprString(shPool* pool, shPoolOwner* owner, const char16_t* text, size_t length);
// Drops one reference; frees the block at zero. Null is ignored.
void ReleaseExprString(shPool* pool, ExprString* s);

// Node families.
enum class ExprFamily : uint8_t {
    NoOperand,
    RowArgument,
    ColumnRef,
    NumberLiteral,
    StringLiteral,
    DateTimeLiteral,
    DecimalLiteral,
    Unary,
    Binary,
    Ternary,
    Quaternary,
    Aggregate,
    LargeSmall,
    AggregateResult,
    CrosstabValue,
    CrosstabCell,
    NamedRef,
    HostCall,
    ValueList,
    Case,
    ListHolder,
    Holder,
    SortKey,
    Reserved,  // never built (stored size 52)
    Invalid,   // opcode outside 0-338
};

ExprFamily ExprFamilyOf(int opcode);

// GETROW and retrieval arguments: a row offset or a 0-based argument index.
struct ExprRowArgument : ExprNode {
    int16_t value;
};

struct ExprColumnRef : ExprNode {
    uint16_t column;    // 1-based
    uint16_t original;  // 1: the value as retrieved (".original")
    int16_t rowOffset;  // relative row
};

struct ExprNumberLiteral : ExprNode {
    double value;
};

struct ExprStringLiteral : ExprNode {
    ExprString* value;  // shared, reference-counted
};

struct ExprDateTimeLiteral : ExprNode {
    shDateTime value;
};

struct ExprDecimalLiteral : ExprNode {
    shDecimal value;
};

// Unary, binary, ternary and quaternary nodes: 1 to 4 operands, left first.
struct ExprOperator : ExprNode {
    ExprNode* operand[4];
};

// Distinct keys of an aggregate: {count; count x {expression, ExprType}}.
// Null when the call has no "distinct" clause; count 0 when "distinct" was
// written without keys (the aggregate's own argument is then the key).
struct ExprDistinctKey {
    ExprNode* expr;
    int16_t type;
};
struct alignas(8) ExprDistinctList {
    uint16_t count;
};
inline ExprDistinctKey* ExprDistinctKeys(ExprDistinctList* l) {
    return reinterpret_cast<ExprDistinctKey*>(l + 1);
}
inline const ExprDistinctKey* ExprDistinctKeys(const ExprDistinctList* l) {
    return reinterpret_cast<const ExprDistinctKey*>(l + 1);
}

// Aggregate ranges.
enum : int16_t {
    exprRangeAll = -1,
    exprRangePage = -2,
    exprRangeObject = -3,  // graph, crosstab or object
    // 0 and above: 0-based group level
};

// Aggregates and LARGE/SMALL (ranking and count are null for the others).
struct ExprAggregate : ExprNode {
    ExprNode* argument;  // LARGE/SMALL: the value returned
    ExprDistinctList* distinct;
    int16_t range;
    ExprNode* ranking;  // LARGE/SMALL only
    ExprNode* count;    // LARGE/SMALL only
};

// An aggregate entered into its range's list (aggregate registration).
struct ExprAggregateResult : ExprNode {
    int16_t range;
    int16_t index;  // in that range's AggregateList
};

struct ExprCrosstabValue : ExprNode {
    int16_t value;  // the value number as written
    int16_t slot;   // run-time slot
};

struct ExprCrosstabCell : ExprNode {
    int16_t column;
    int16_t row;
    char16_t* name;
    int16_t slot;
};

// A computed-field reference by lower-case name.
struct ExprNamedRef : ExprNode {
    char16_t* name;
    int16_t slot;
};

// Host function call: name and arguments (the arguments follow the record).
struct alignas(8) ExprHostCall : ExprNode {
    char16_t* name;
    uint16_t count;
};
inline ExprNode** ExprHostCallArgs(ExprHostCall* n) { return reinterpret_cast<ExprNode**>(n + 1); }

// Value list (IN lists, WHEN lists): the items follow the record.
struct alignas(8) ExprValueList : ExprNode {
    uint16_t count;
    int16_t type;  // ExprType of the items
};
inline ExprNode** ExprValueListItems(ExprValueList* n) { return reinterpret_cast<ExprNode**>(n + 1); }

// CASE: subject, ELSE value and pairs {WHEN value list, THEN value}.
struct ExprCasePair {
    ExprNode* when;  // an ExprValueList
    ExprNode* then;
};
struct alignas(8) ExprCase : ExprNode {
    ExprNode* subject;
    ExprNode* elseValue;  // may be null
    uint16_t pairCount;
    int16_t subjectType;
};
inline ExprCasePair* ExprCasePairs(ExprCase* n) { return reinterpret_cast<ExprCasePair*>(n + 1); }

// A plain column sort key (made by the sort compiler of the data layer).
struct ExprSortKey : ExprNode {
    ExprNode* column;  // an ExprColumnRef
};

// What an evaluation reads: the report, its table data and a 0-based row of
// the primary buffer.
struct EvalContext {
    LXInstance* instance;
    TableData* table;
    int32_t row;
};

// Null values of evaluated results.
constexpr double kExprNullNumber = 1.7976931348623157e308;

// A zero-filled node of the given byte count with the opcode stored; null
// when memory is short.
ExprNode* NewExprNode(shPool* pool, shPoolOwner* owner, size_t bytes, int opcode);
// The in-memory byte count of a node of this opcode (items counts for the
// families with items).
size_t ExprNodeBytes(int opcode, size_t items = 0);
// The stored size of the node: by family, 52 for an opcode of 339 or more.
uint32_t ExprNodeSize(const ExprNode* node);
// The ExprType of the node (8 for null and for invalid opcodes).
ExprType ExprResultType(const ExprNode* node);
// True for the aggregate and LARGE/SMALL families.
bool IsAggregateOpcode(int opcode);
bool IsAggregateResultOpcode(int opcode);

// Compares two string values, nulls first (*null, when given, is 1 when
// either is null): by the locale's collation, or by code units.
int16_t CompareStringValues(const ExprString* a, const ExprString* b, int* null);
int16_t CompareStringValuesByCode(const ExprString* a, const ExprString* b, int* null);
