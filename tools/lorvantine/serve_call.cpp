/*
 * Runs a report call on a worker thread and lets the asking thread wait for it for a limited time.
 * MakeServeCall moves the call into a Shared that both threads own, Make fills in the answer and
 * signals, and whichever side finishes last frees it.
 */
#include "serve_call.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "db_option.h"
#include "serve_workers.h"

namespace lvcli {

namespace {

// What the worker and the waiting connection share: the call's answer
// once made; the waiting side may have gone by then.
struct Shared {
    ServeCall call;
    // Guards done and answer. The call needs no lock: it is filled in before the worker gets it
    // and only read afterwards.
    std::mutex lock;
    std::condition_variable made;
    bool done = false;
    ServeAnswer answer;
};

void Make(Shared& s) {
    const ServeCall& c = s.call;
    lvWebAnswer answer{};
    if (c.kind == ServeCall::File) {
        lvWebFile(c.report, c.path.c_str(), &answer);
    } else {
        // The request r borrows the arrays of q and fields, so both have to live until the library
        // call returns.
        const ArgPointers q = PointersOf(c.queryNames, c.queryValues);
        const ArgPointers fields = PointersOf(c.fieldNames, c.fieldValues);
        const lvWebRequest r{q.names.data(),      q.values.data(),      q.names.size(), fields.names.data(),
                             fields.values.data(), fields.names.size(), c.client.c_str()};
        if (c.kind == ServeCall::Post)
            lvWebPost(c.report, &r, &answer);
        else
            lvWebGet(c.report, &r, &answer);
    }
    ServeAnswer made;
    made.status = unsigned(answer.status);
    made.body.assign(answer.body != nullptr ? answer.body : "", answer.length);
    made.type = answer.type != nullptr ? answer.type : "text/plain; charset=utf-8";
    made.log = answer.log != nullptr ? answer.log : "";
    made.policy = answer.policy != nullptr ? answer.policy : "";
    lvWebAnswerFree(&answer);
    // Taken only once the answer is complete, so a slow page never keeps the waiting side from
    // noticing its deadline or the stop.
    std::lock_guard<std::mutex> hold(s.lock);
    s.answer = std::move(made);
    s.done = true;
    s.made.notify_all();
}

}  // namespace

ServeWait MakeServeCall(ServeWorkers& workers, ServeCall call, std::chrono::milliseconds wait,
                        const std::atomic<bool>& stopping, ServeAnswer* answer) {
    auto shared = std::make_shared<Shared>();
    shared->call = std::move(call);
    // The lambda's own shared_ptr keeps the call and its strings alive after a Late or Stopping
    // return.
    if (!workers.Run([shared] { Make(*shared); })) return ServeWait::Busy;
    const auto until = std::chrono::steady_clock::now() + wait;
    std::unique_lock<std::mutex> hold(shared->lock);
    // Checking done first means that a finished answer wins over a stop or a passed deadline.
    while (!shared->done) {
        if (stopping.load()) return ServeWait::Stopping;
        if (std::chrono::steady_clock::now() >= until) return ServeWait::Late;
        // Looked at again now and then, for the stop.
        shared->made.wait_for(hold, std::chrono::milliseconds(100));
    }
    *answer = std::move(shared->answer);
    return ServeWait::Answered;
}

}  // namespace lvcli
