/*
 * Passes load requests on to one process-wide loader function, which must be set before the first
 * request can succeed.
 */
#include "core/stream_request.h"

namespace {
StreamDataLoader installedLoader = nullptr;
}

void SetStreamDataLoader(StreamDataLoader loader) {
    installedLoader = loader;
}

int LoadRequestedStreamData(LXInstance* instance, const LXStreamRequest* request) {
    if (request == nullptr) return -5;
    if (installedLoader == nullptr) return -1;
    return installedLoader(instance, request->storage, request->streamName);
}
