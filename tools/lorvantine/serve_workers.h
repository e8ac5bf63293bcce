// The threads that make the web host's answers: a page's call runs on one
// of them while its connection's thread waits for it, so that a connection
// never waits past its deadline whatever the call does, and the server can
// end while a call still runs. A free thread takes the next call; another
// is started while fewer than the most run, so that calls that do not end
// hold a thread each and nothing more.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace lvcli {

class ServeWorkers {
public:
    explicit ServeWorkers(size_t most);
    ~ServeWorkers();
    ServeWorkers(const ServeWorkers&) = delete;
    ServeWorkers& operator=(const ServeWorkers&) = delete;

    // Runs work on a free thread: false when the most threads are all busy.
    bool Run(std::function<void()> work);
    // Takes no more work and waits up to ms for the work running: true when
    // it all ended (and the threads with it), false when some still runs
    // (its threads are left to it).
    bool Finish(int ms);

private:
    struct State;  // shared with the threads, which outlive this object while their work runs
    std::shared_ptr<State> state_;
};

}  // namespace lvcli
