// The engine's older full-state block: a report's compiled definition and
// all its rows (the primary, filter and delete buffers, each row's status,
// every value and saved original in its exact stored form) in one byte
// block sealed with a checksum. States are written in the portable storage
// form now (files/full_state_form.h); blocks saved before still load. The
// bytes come from outside: the checksum and every count and length are
// checked before anything is built, and a damaged block gives nothing back.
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

// True when the bytes begin as the engine's older block ("LVFS").
bool IsLegacyFullState(const uint8_t* bytes, size_t length);

// A new report from an older block in *created (null on -1). existing,
// when given, is compared with the new report for the result code and hands
// over its creation style; with the same columns and style (result 1) the
// new report also takes over its state words, scroll and layout words,
// current row and item and visible rows. The new report has no host
// callback and redraw on.
int32_t LoadLegacyFullState(LXInstance* existing, const uint8_t* bytes, size_t length, LXHostContext* hostContext,
                            LXInstance** created);

// Replaces the rows of an existing report by the rows of an older block,
// with their buffers, status and originals (the definition in the bytes is
// not used): 0 done; -1 the bytes are not a full state; -8 the report's
// columns differ from the state's (date and datetime match; the computed
// columns must be the same) or a row could not be made. Only a row failure
// leaves the report changed.
int32_t LoadLegacyFullStateRows(LXInstance* instance, const uint8_t* bytes, size_t length);

// What a report newly built from a full state takes from the existing one
// (null: none), as LoadLegacyFullState says, and the result code (1, 2 or
// 3).
int32_t SettleLoadedState(LXInstance* existing, LXInstance* report);

// True when the rows of a report built from a state (state) fit the
// report's columns: as many, types alike (date and datetime match), the
// same columns computed.
bool FullStateColumnsFit(const LXInstance* report, const LXInstance* state);
