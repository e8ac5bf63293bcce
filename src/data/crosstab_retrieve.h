// A crosstab report's retrieve: the statement's rows go into a table of the
// statement's own columns (the crosstab's source), and the crosstab
// calculates its own rows from them once the rows are in.
#pragma once

#include <string>
#include <string_view>

struct LXInstance;
struct TableData;
struct shTransaction;

// True for a report that retrieves as a crosstab: the crosstab style and a
// crosstab object (a nested child too: it keeps the source rows of each
// parent row, see ParkCrosstabSnapshot).
bool RetrievesAsCrosstab(LXInstance* instance);

// Makes a table of the prepared statement's result columns the report's
// current table, with its buffers; it shares the report's own run state
// (transaction, arguments, result pairing). Null, with the own table still
// current, when the statement cannot be described or memory ran out.
TableData* BeginCrosstabSource(LXInstance* instance, shTransaction* t);

// Names the columns of a table of the select's result (not the report's
// own table) as the crosstab's lists know them: by the source names when
// there is one for every column, else each column's database name made a
// valid report name ("the k" becomes the_k), repeated names numbered.
void NameCrosstabSourceColumns(LXInstance* instance, TableData* source);

// With calculate, the report's root calculates the crosstab from the
// source's rows into own (a dynamic crosstab replaces own by a table of the
// data's columns); the crosstab's table is current afterwards. The source
// with its rows is kept as the report's crosstab snapshot after a
// calculation, else freed. Empty, or why the calculation could not make the
// crosstab's rows (the retrieve then fails with that text).
std::u16string EndCrosstabSource(LXInstance* instance, TableData* own, TableData* source, bool calculate);

// The calculation's word that it could not make the crosstab's rows from
// the retrieved ones (its lists do not fit the select's columns, or the
// report's columns do not fit the data); the last word counts.
void SetCrosstabFailure(LXInstance* instance, std::u16string_view why);
// The word left by the last calculation (empty: none), taken.
std::u16string TakeCrosstabFailure(LXInstance* instance);

// Calculates the crosstab again from the kept snapshot's rows into the
// report's current table (a change of the crosstab's lists), sorted,
// filtered and summed as a retrieve leaves them, and laid out again (a
// report drawn inside a parent is laid out by the parent). False, with
// nothing changed, without a snapshot that holds rows; a calculation that
// could not make the rows says why in a message box, unless prompts are
// off.
bool RecalculateCrosstabFromSnapshot(LXInstance* instance);

// Keeps a source table with its rows (read back from a saved report) as
// the snapshot, in place of the one kept before, and calculates the
// crosstab's rows from it as RecalculateCrosstabFromSnapshot does; false
// when nothing was calculated (no rows).
bool KeepCrosstabSourceRows(LXInstance* instance, TableData* source);

// The kept snapshot (the source table with its rows), or null.
TableData* CrosstabSnapshot(const LXInstance* instance);
// Frees the kept snapshot with its rows (nothing without one).
void ReleaseCrosstabSnapshot(LXInstance* instance);
// A nested crosstab child keeps a snapshot for each parent row: while the
// child stands for a row the row's snapshot is the kept one; when it leaves
// the row the snapshot is parked under the row's key (a record), replacing
// one parked there before, and taken back when the child stands for that
// row again (the one kept meanwhile is freed): when the row's rows were
// made in another layout than the crosstab's table has now (its lists
// changed since, or another row's data gave it other columns), they are
// let go and made again from the row's source rows. Parked snapshots end
// with ReleaseAllCrosstabSnapshots, at the report's end.
void ParkCrosstabSnapshot(LXInstance* instance, const void* key);
void UnparkCrosstabSnapshot(LXInstance* instance, const void* key);
void ReleaseAllCrosstabSnapshots(LXInstance* instance);
