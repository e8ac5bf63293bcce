// The full state of a report: its definition and all its rows (the
// primary, filter and delete buffers, each row's status and id, every
// value and saved original) as the streams of a saved-report file
// (saved_report.h, data_stream.h) written with row states into a storage
// in memory and handed over in the portable storage form
// (portable_storage.h), as hosts exchange full states. One report writes
// it; a new report is built from it, or an existing one takes its rows.
//
// Beside the saved-report streams the root holds "lvcheck": the CRC-32 of
// every other element (names, sizes and bytes, in the tree's order), so
// that a state this engine wrote is refused whole when damaged. A state
// without it (written by another host) is read as it is. The engine's
// older block (data/full_state.h) is still read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/full_state.h"

struct LXInstance;
struct LXHostContext;

// The report's full state; empty when it could not be written.
std::vector<uint8_t> GetFullState(LXInstance* instance);
// The full state in a new block of the report's pool (the caller frees
// it): its length, or -1 (*data null) when it could not be written.
int32_t GetFullStateBlock(LXInstance* instance, uint8_t** data);
// A new report from full-state bytes in *created (null on -1): results and
// what an existing report hands over as LoadLegacyFullState gives them.
int32_t LoadFullState(LXInstance* existing, const uint8_t* bytes, size_t length, LXHostContext* hostContext,
                      LXInstance** created);
// Replaces the rows of an existing report by the rows of full-state bytes
// (the definition in the bytes is not used): 0 done; -1 the bytes are not
// a full state; -8 the report's columns differ from the state's (date and
// datetime match; the computed columns must be the same) or a row could
// not be made. Only a row failure leaves the report changed.
int32_t LoadFullStateRows(LXInstance* instance, const uint8_t* bytes, size_t length);
