// A crosstab report's retrieve: the statement's rows go into a table of the
// statement's own columns (the crosstab's source), and the crosstab
// calculates its own rows from them once the rows are in.
#pragma once

struct LXInstance;
struct TableData;
struct shTransaction;

// True for a report that retrieves as a crosstab: the crosstab style, a
// crosstab object and not a nested child.
bool RetrievesAsCrosstab(LXInstance* instance);

// Makes a table of the prepared statement's result columns the report's
// current table, with its buffers; it shares the report's own run state
// (transaction, arguments, result pairing). Null, with the own table still
// current, when the statement cannot be described or memory ran out.
TableData* BeginCrosstabSource(LXInstance* instance, shTransaction* t);

// With calculate, the report's root calculates the crosstab from the
// source's rows into own (a dynamic crosstab replaces own by a table of the
// data's columns); the crosstab's table is current afterwards. The source
// with its rows is kept as the report's crosstab snapshot after a
// calculation, else freed.
void EndCrosstabSource(LXInstance* instance, TableData* own, TableData* source, bool calculate);

// Calculates the crosstab again from the kept snapshot's rows into the
// report's current table (a change of the crosstab's lists). False, with
// nothing changed, without a snapshot that holds rows.
bool RecalculateCrosstabFromSnapshot(LXInstance* instance);

// The kept snapshot (the source table with its rows), or null.
TableData* CrosstabSnapshot(const LXInstance* instance);
// Frees the kept snapshot with its rows (nothing without one).
void ReleaseCrosstabSnapshot(LXInstance* instance);
