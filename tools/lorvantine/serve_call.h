// A call on a served report (a page's GET or post, or one of its files)
// made on one of the server's worker threads for the connection that asked
// for it, which waits for the answer only so long: a page that takes longer
// (its drawing or its database work) is answered 503 while its call runs
// on, and a server that stops answers at once. Others are served meanwhile
// (serve_workers.h).
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "lorvantine.h"

namespace lvcli {

class ServeWorkers;

struct ServeCall {
    enum Kind { Get, Post, File };
    lvWebReport* report = nullptr;
    Kind kind = Get;
    std::string path;  // File: the path below the report's name
    std::vector<std::string> queryNames, queryValues, fieldNames, fieldValues;
    std::string client;
};

// What the call answered.
struct ServeAnswer {
    unsigned status = 500;
    std::string body, type, log, policy;
};

enum class ServeWait {
    Answered,  // answer holds the call's answer
    Late,      // not answered within the wait: the call runs on, its answer is dropped
    Busy,      // every worker is busy: the call was not made
    Stopping,  // the server stops: the call runs on, its answer is dropped
};

// Makes the call on a worker and waits for its answer up to wait, or until
// stopping is set.
ServeWait MakeServeCall(ServeWorkers& workers, ServeCall call, std::chrono::milliseconds wait,
                        const std::atomic<bool>& stopping, ServeAnswer* answer);

}  // namespace lvcli
