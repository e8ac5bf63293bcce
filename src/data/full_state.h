// The full state of a report: its compiled definition and all its rows (the
// primary, filter and delete buffers, each row's status, every value and
// saved original in its exact stored form) in one byte block, written by
// one report and loaded into a new one (the print proxy and the host move a
// running report this way); an Update of the loaded report sends what the
// writer's would have sent. The bytes come from outside: a checksum and
// every count and length are checked before anything is built, and a
// damaged block gives nothing back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LXInstance;
struct LXHostContext;

// Results of LoadFullState.
enum : int32_t {
    fullStateSame = 1,          // same columns and presentation style as the existing report
    fullStateOther = 2,         // other columns or style (or no existing report)
    fullStateNowNested = 3,     // the new report is nested, the existing one is not
    fullStateBad = -1,          // the bytes are not a full state
    fullStateRowsUnreadable = -8,  // LoadFullStateRows: the rows do not fit the report
};

// The report's full state; empty when it could not be written.
std::vector<uint8_t> GetFullState(LXInstance* instance);

// The full state in a new block of the report's pool (the caller frees it):
// its length, or -1 (*data null) when it could not be written.
int32_t GetFullStateBlock(LXInstance* instance, uint8_t** data);

// A new report from full-state bytes in *created (null on -1). existing,
// when given, is compared with the new report for the result code and hands
// over its creation style; with the same columns and style (result 1) the
// new report also takes over its state words, scroll and layout words,
// current row and item and visible rows. The new report has no host
// callback and redraw on.
int32_t LoadFullState(LXInstance* existing, const uint8_t* bytes, size_t length, LXHostContext* hostContext,
                      LXInstance** created);

// Replaces the rows of an existing report by the rows of full-state bytes,
// with their buffers, status and originals (the definition in the bytes is
// not used): 0 done; -1 the bytes are not a full state; -8 the report's
// columns differ from the state's (date and datetime match; the computed
// columns must be the same) or a row could not be made. Only a row failure
// leaves the report changed.
int32_t LoadFullStateRows(LXInstance* instance, const uint8_t* bytes, size_t length);
