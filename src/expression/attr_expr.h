// AttrExpr: the value record of an attribute that may be computed per row.
// It holds the attribute's source text, its compiled tree (null for a plain
// constant) and its cached values. A holder is itself a valid tree root.
//
// One record serves every holder kind; each kind uses the fields its comment
// names:
//   34 boolean   boolCurrent, boolConstant
//   35 number    numberCurrent, numberConstant
//   36 long      longCurrent, longConstant, unitKind, sharedMark
//   37 string    textCurrent, textConstant, sharedMark
//   38 string    as 37, plus dataType (display formats)
//   43 pointer   as 37, plus cursorEntry
//   39, 40, 41   dateCurrent, dateConstant (date, time, date or datetime)
//   42 bitmap    ownedText
//   299 decimal  decimalCurrent (zero), decimalConstant
//   247          source text only
#pragma once

#include <cstdint>

#include "expression/expr_node.h"

struct ExprNameTable;
struct LXInstance;

// Unit kinds of long holders.
enum : int16_t { exprUnitNone = 0, exprUnitX = 1, exprUnitY = 2 };

struct AttrExpr : ExprNode {
    char16_t* text;      // the whole attribute text as compiled
    ExprNode* tree;      // null: a plain constant
    int16_t reevaluate;  // 1: a read evaluates (again)
    int16_t sharedMark;  // several attributes share this holder: never freed alone

    int16_t boolCurrent;
    int16_t boolConstant;
    int16_t unitKind;
    uint8_t dataType;
    int32_t longCurrent;
    int32_t longConstant;
    double numberCurrent;
    double numberConstant;
    char16_t* textCurrent;
    char16_t* textConstant;
    void* cursorEntry;
    char16_t* ownedText;
    shDateTime dateCurrent;
    shDateTime dateConstant;
    shDecimal decimalCurrent;
    shDecimal decimalConstant;
};

// List holder (kind 182): the whole text and one typed holder per item; the
// item pointers follow the record.
struct alignas(8) AttrExprList : ExprNode {
    char16_t* text;
    uint16_t count;
};
inline AttrExpr** AttrExprListItems(AttrExprList* l) { return reinterpret_cast<AttrExpr**>(l + 1); }
inline AttrExpr* const* AttrExprListItems(const AttrExprList* l) {
    return reinterpret_cast<AttrExpr* const*>(l + 1);
}

// The items of a compiled list holder: 0 for null, for a list kept as a
// plain constant (its text did not compile) and for any other holder; an
// item past the end is null.
uint16_t ListHolderCount(const AttrExpr* list);
AttrExpr* ListHolderItem(const AttrExpr* list, int index);

// Copy on write of a long holder that other attributes may share: a new
// zeroed holder of the instance's pool with the same kind, a copy of the
// text and the same current and constant values, and the unit kind given;
// *holder then points at the copy. The holder it replaced is not freed (it
// may be shared). Nothing when *holder is null or memory is short.
void CopyValueRecordOnWrite(LXInstance* instance, AttrExpr** holder, int16_t unitKind);

// True for the holder opcodes (34-43, 299, 247 and the list holder 182).
bool IsHolderOpcode(int opcode);

// A holder of the kind with no tree and the name table's current text as its
// source text: kind 34 is true, 37, 38 and 43 are marked for re-evaluation,
// 175 is stored as 247. Records the result data type code and display width
// in the name table. Null when memory is short.
AttrExpr* NewConstantAttrExpr(ExprNameTable* names, int kind);
