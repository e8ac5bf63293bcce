// Run-time set-up and teardown of a report's data.
#pragma once

#include <cstdint>

struct LXInstance;
struct GobDefinition;
struct GobRuntime;

// The decimal separator of the user's settings ([intl] "sDecimal", first
// character; "." when unset).
char16_t ReadDecimalSeparator();
// The set-up of a report without a window (the report root's InitRuntime):
// buffers, recovery frame, text metrics, event masks, item store, initial
// rows and the report timer. 1 done; 0 for an invalid instance or when it
// ran before.
int RunWindowlessSetup(LXInstance* instance);
// The source's initial rows wait in TableData::pendingRows until the set-up
// loads them: pendingRowCount entries, each an array of slotCount item texts
// in the report's pool (entry 0 unused; a null text is a null item).
// The list is built only through AddInitialRow, which appends one row of
// texts (count texts for columns 1 .. count; missing columns are null) and
// grows the list by doubling. False when the pool ran out (nothing is
// added).
bool AddInitialRow(LXInstance* instance, const char16_t* const* texts, int count);
// Loads the initial rows into the primary buffer: every column that is not
// computed and holds no blobs gets its item from its text (a text that is
// no value of the column's type gives a null item), stored in memory whatever
// the item-store mode; the rows' texts are freed and the list emptied. The
// primary row count.
int32_t LoadInitialRows(LXInstance* instance);
// The object's run-time record, made zeroed in the report's pool when the
// object has none; null when the pool ran out.
GobRuntime* EnsureObjectRuntime(LXInstance* instance, GobDefinition* object);
// True when the report has table data and at least one column object that
// the tab key stops at (tab sequence neither 0 nor colNoTabStop).
bool HasColumnObjects(const LXInstance* instance);
// The data part of the teardown: ends sharing, kills the report's timers,
// ends an open retrieve, closes the item store, frees the kept retrieval
// arguments, every row and the three buffers (a report sharing another's
// data frees no rows).
void DestroyReportData(LXInstance* instance);
// Destroys the report: its data, the cursors, bitmaps and temporary files it
// keeps, its place in its parent's child list (creation style 0x10), then
// marks it invalid, invalidates its objects' geometry and releases the
// screen renderer, the saved-report file and the template lists before the
// root, the control object and the pool (lxDestroyInstance). Every pointer
// into the report is invalid afterwards; a copy of it fails the validity
// check.
void DestroyRuntime(LXInstance* instance);
