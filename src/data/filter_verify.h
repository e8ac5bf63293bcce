// Checking a filter text against the columns of a report before it is
// applied: the name table it compiles against and the verdict with its
// message.
#pragma once

struct ExprNameTable;
struct LXInstance;
struct shPool;
struct shPoolOwner;

// Checks a filter text (names->text) against the columns of the name table:
// 1 for a true/false expression without aggregates, else 0 with the message
// in errorText (256 characters): the compiler's own, or 8 "Expression is
// not valid.", 96 "Expression does not evaluate to true/false.", 9
// "Expression cannot contain an aggregate function.". Allocations are made
// under an owner of the name table's pool that is freed before returning.
int VerifyFilterExpression(ExprNameTable* names, char16_t* errorText);

// A name table for verifying a filter of the report: a column entry for
// each column without a compute expression that is not a blob (type 7 for
// columns with flag 0x20), the report's object names and retrieval
// arguments. Null without table data or when memory is short.
ExprNameTable* BuildVerifyNameTable(LXInstance* instance, shPool* pool, shPoolOwner* owner);
