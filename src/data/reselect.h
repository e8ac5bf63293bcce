// Reselect: reads one row of the primary buffer again from the database by
// its key and makes what was read the row's values, with the row no longer
// modified. The statement selects the row's updatable and timestamp columns
// from the update table; the key values travel as bound parameters, and the
// fetched values are paired with exactly the columns the statement names.
#pragma once

#include <cstdint>

struct LXInstance;

// 1 reselected; -1 for a bad row, a report whose data does not come from
// an SQL select, one without an update table, or any database error (which
// is reported once: event 0x600 or a message box). A row that is no longer
// in the database reports "Row changed between retrieve and reselect."
int ReselectRowWorker(LXInstance* instance, int32_t row);

// The host's ReselectRow entry: the worker under the entry pattern (run
// through the entry table, data/data_entries.cpp).
int ReselectRowEntry(LXInstance* instance, int32_t row);
