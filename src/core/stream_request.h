// What the load-stream-data message (LXM_LOADSTREAMDATA) carries in its
// lparam: the storage the sender keeps and the name of the data stream in
// it whose rows the report takes; and the loader that does it, installed
// by the library at start.
#pragma once

#include <cstdint>

struct LXInstance;
class IStorage;

struct LXStreamRequest {
    IStorage* storage;           // not taken over; the sender releases it
    const char16_t* streamName;  // null or empty: "data"
};

using StreamDataLoader = int16_t (*)(LXInstance* instance, IStorage* storage, const char16_t* streamName);
void SetStreamDataLoader(StreamDataLoader loader);
// The rows of the request's stream appended to the report: the loader's
// answer; -5 without a request, -1 when no loader is installed.
int LoadRequestedStreamData(LXInstance* instance, const LXStreamRequest* request);
