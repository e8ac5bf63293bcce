// Run-time set-up and teardown of a report's data.
#pragma once

#include <cstdint>

struct LXInstance;

// The set-up of a report without a window (the report root's InitRuntime):
// buffers, recovery frame, text metrics, event masks, item store, initial
// rows and the report timer. 1 done; 0 for an invalid instance or when it
// ran before.
int RunWindowlessSetup(LXInstance* instance);
// Loads the source's initial rows into the primary buffer; the primary row
// count.
int32_t LoadInitialRows(LXInstance* instance);
// The data part of the teardown: closes the item store and frees every row
// and the three buffers (a report sharing another's data frees no rows).
void DestroyReportData(LXInstance* instance);
// Destroys the report: its data, then the instance and its pool
// (lxDestroyInstance). Every pointer into the report is invalid afterwards.
void DestroyRuntime(LXInstance* instance);
