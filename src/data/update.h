// Update: writes every pending change of a report to the database in a
// fixed order of passes (deleted rows; rows whose key changed, deleted from
// the primary and the filter buffer; then inserts and updates of the
// primary and the filter buffer), one statement per row, each shown to the
// host first (SQL preview, 0x90f). A DELETE or UPDATE must change exactly
// the rows it names: none means the row changed underneath ("Row changed
// between retrieve and update."). The report's own connection commits at the
// end or rolls back on any failure, and then the rows, their values and
// their states are as they were before the run, so the user can retry.
#pragma once

#include <cstdint>

using ItemSlot = uintptr_t;
struct LXInstance;
struct UpdateContext;

// The host's Update entry: the driver under the entry pattern (run through
// the entry table, data/data_entries.cpp).
int UpdateEntry(LXInstance* instance, int skipAccept, int keepStates);
// 0 success, -1 failure, -9 cancelled at update-start.
int UpdateDriver(LXInstance* instance, int keepStates, int skipAccept);

// Runs the built statement (ctx->statement): 1 executed, 2 skipped by the
// host, 0 failure (also when the host stopped the run).
int ExecuteUpdateStatement(UpdateContext* ctx, char kind);

// Build and run the statement of one row (with the stored-procedure form
// and the checks of rows affected): 1 success, 0 failure.
int DeleteRowSql(UpdateContext* ctx, ItemSlot* row, bool* reusable);
int InsertRowSql(UpdateContext* ctx, ItemSlot* row);
int UpdateRowSql(UpdateContext* ctx, ItemSlot* row);

// Stored-procedure form (update_procedure.cpp). ProcedureRule answers -1
// when the statement is a plain SQL statement, else the procedure call's
// result (1, 2 skipped, 0 failure). method: 0 delete, 1 insert, 2 update.
int ProcedureRule(UpdateContext* ctx, int method, ItemSlot* row);
// Read-backs after an INSERT or UPDATE: 1 success, 0 failure.
int FetchIdentityValue(UpdateContext* ctx, ItemSlot* row);
int ReselectTimestamp(UpdateContext* ctx, ItemSlot* row);
// Replaces an item of a row by a value read back from the database; the
// old value is kept until the run ends, so that a failed run can put it back.
void StoreReadBack(UpdateContext* ctx, ItemSlot* row, int column, void* value);

// Forgets the pending changes after a successful update: the delete buffer
// is emptied, the originals freed, and modified rows lose their new,
// modified and key-changed marks. 0.
int ResetUpdate(LXInstance* instance);
