// ExprNameTable: what the expression compiler knows about a report (its
// columns, computed fields, retrieval arguments and group count) and where
// a compile allocates. One per report, kept by the instance.
#pragma once

#include <cstdint>

struct shPool;
struct shPoolOwner;
struct shHash;
struct AttrExpr;
struct LXInstance;

// Column data type codes of the table element.
enum : uint8_t {
    colTypeString = 1,
    colTypeNumber = 2,
    colTypeDateTime = 3,
    colTypeDate = 4,
    colTypeTime = 5,
    colTypeTimestamp = 6,
    colTypeBlob = 7,
    colTypeDecimal = 10,
    colTypeReal = 11,
    colTypeLong = 12,
    colTypeULong = 13,
};

// Result data type codes written into the table by a compile.
enum : uint8_t {
    exprCodeString = 1,  // also boolean, bitmap, untyped
    exprCodeNumber = 2,
    exprCodeDate = 3,    // date or datetime
    exprCodeTime = 5,
    exprCodeDecimal = 10,
};

struct ExprColumnEntry {
    uint8_t type;        // column data type code
    uint8_t referenced;  // set when a compile refers to the column
    char16_t* name;      // lower-case; may be null
    int32_t column;      // column number
    int32_t width;       // display width in characters
};

// A retrieval argument: type codes 1 string, 2 number, 3 datetime, 4 date,
// 5 time, 10 decimal; isList for the ...list forms.
struct ExprArgument {
    const char16_t* name;
    uint16_t type;
    uint16_t isList;
};

// A host variable of the host's script services: type codes 1 number,
// 2 number list, 3 string, 4 string list, 5 datetime, 6 datetime list,
// 7 date, 8 date list, 9 time, 10 time list, 11 decimal, 12 decimal list.
struct ExprHostVariable {
    const char16_t* name;
    uint16_t type;
};

// An entry of the second name hash (named typed values of the host's script
// services): kind 2 entries are values of the column data type code.
struct ExprNamedValue {
    uint16_t kind;
    uint8_t type;
};

// Answers the expression holder of the object a computed-field name stands
// for, or null when the object is not a computed field (object kind 2). The
// object model supplies it with the report's object-name hash.
using ExprComputedFieldFn = const AttrExpr* (*)(const void* object);

struct ExprNameTable {
    shPool* pool;
    shPoolOwner* owner;  // every node and text of a compile
    uint32_t hostContext;
    const char16_t* text;  // the text to compile
    int32_t width;         // display width estimate of the last compile
    uint16_t columnCount;  // including slot 0 (the row header)
    uint16_t groupCount;
    uint8_t resultType;    // result data type code of the last compile
    int16_t lastError;     // message id of the last failed compile, 0 none
    bool lastUnknownName;  // the last failed compile met a word naming no column
    // Where the last failed compile stopped in its text (ExprErrorPlace).
    int32_t lastErrorLine;
    int32_t lastErrorColumn;
    int32_t lastErrorToken;

    shHash* columnHash;             // lower-case column name -> ExprColumnEntry*
    ExprColumnEntry* columns;       // [columnSlots]; entry 0 unused
    uint16_t columnSlots;           // entries allocated (columnCount may be lowered, never raised)
    shHash* computedNames;          // the report's object-name hash, or null
    ExprComputedFieldFn computedField;
    shHash* namedValues;            // ExprNamedValue*, or null
    const ExprArgument* arguments;  // retrieval arguments, or null
    uint16_t argumentCount;
    const ExprHostVariable* hostVariables;
    uint16_t hostVariableCount;
    ExprArgument* ownedArguments;   // arguments made by BuildExprNameTable, freed with the table
};

// A column as the name table takes it from the table element.
struct ExprColumnSource {
    uint8_t type;
    const char16_t* name;  // may be null
    int32_t width;
};

// A new table in the pool and owner with columns 1..count (entries copied,
// names lower-cased and hashed). columns[0] is ignored (slot 0, the row
// header). Null when memory is short.
ExprNameTable* NewExprNameTable(shPool* pool, shPoolOwner* owner, const ExprColumnSource* columns,
                                uint16_t columnCount);
// Frees the table, its hash and its column names.
void FreeExprNameTable(ExprNameTable* names);

// Rebuilds the instance's name table (freeing the previous one) from the
// report's table data (columns, retrieval arguments) and group count; a
// report without table data gets a table without columns. The computed-field
// names and their answer function are carried over from the previous table;
// callers may fill the other fields (host variables) directly.
ExprNameTable* BuildExprNameTable(LXInstance* instance);
