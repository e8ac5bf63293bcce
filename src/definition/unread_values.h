// Values that read at compile but cannot do their work: noted at the end of
// the compile among the values that did not compile, so that the report is
// refused where their text stands (definition/uncompiled_values.h) instead
// of running with a filter that keeps no row or a chart without data.
#pragma once

struct AttrExpr;
struct SyntaxContext;

// Notes the holder with a deferred kind (an expression holder kind, or one
// of the negative kinds of definition/attr_values.h) after the retries.
void NoteUnreadValue(SyntaxContext* ctx, AttrExpr* holder, int kind);

// After the retries and the registration of the objects' aggregates: the
// table's filter when it holds an aggregate, itself or in a computed field
// it reads (through the fields those read); a graph's series, category or
// values list that stayed its text; a crosstab's columns, rows or values
// list that names a column neither the table, the crosstab's source names
// nor its select can give (a select whose columns cannot be told from its
// text, as "SELECT *", or a data source that is no select, is not judged).
void NoteUnreadValues(SyntaxContext* ctx);
