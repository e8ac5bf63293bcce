/*
 * Runs calls on threads that are started on demand, up to a fixed most. Run puts a call in the
 * queue, each thread loops in Work taking calls from it, and Finish stops the loop. One lock
 * guards the queue and the counts, and one condition variable announces both new work and ended
 * threads. Each thread holds its own shared pointer to the state, so a detached one can still use
 * it after the owner is gone.
 */
#include "serve_workers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lvcli {

struct ServeWorkers::State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    std::vector<std::thread> threads;
    size_t most = 0;
    size_t idle = 0;     // threads waiting for work
    size_t running = 0;  // threads that have not ended
    bool finishing = false;

    static void Work(const std::shared_ptr<State>& state) {
        std::unique_lock<std::mutex> hold(state->lock);
        for (;;) {
            ++state->idle;
            state->changed.wait(hold, [&] { return !state->queue.empty() || state->finishing; });
            --state->idle;
            // The wait ends with an empty queue only when finishing is set, so this is the
            // thread's way out.
            if (state->queue.empty()) break;
            std::function<void()> work = std::move(state->queue.front());
            state->queue.pop_front();
            hold.unlock();
            work();
            // Destroys the call and what it captured while the lock is not held.
            work = nullptr;
            hold.lock();
        }
        --state->running;
        state->changed.notify_all();
    }
};

ServeWorkers::ServeWorkers(size_t most) : state_(std::make_shared<State>()) { state_->most = most; }

ServeWorkers::~ServeWorkers() { Finish(0); }

bool ServeWorkers::Run(std::function<void()> work) {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->finishing) return false;
    // A woken thread counts as idle until it has the lock again, so queued calls are set against
    // idle threads: with 2 idle and 2 queued, both are spoken for and another thread is needed.
    if (state_->idle <= state_->queue.size()) {
        if (state_->running >= state_->most) return false;
        ++state_->running;
        std::shared_ptr<State> state = state_;
        state_->threads.emplace_back([state] { State::Work(state); });
    }
    state_->queue.push_back(std::move(work));
    state_->changed.notify_one();
    return true;
}

bool ServeWorkers::Finish(int ms) {
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->finishing = true;
        state_->queue.clear();
        state_->changed.notify_all();
        const bool ended = state_->changed.wait_for(hold, std::chrono::milliseconds(ms),
                                                    [&] { return state_->running == 0; });
        // Taking the list leaves it empty, so the destructor's Finish(0) after an earlier Finish
        // does not join or detach a thread twice.
        threads.swap(state_->threads);
        if (!ended) {
            // Their work does not end: they keep the state alive themselves.
            for (std::thread& t : threads) t.detach();
            return false;
        }
    }
    for (std::thread& t : threads) t.join();
    return true;
}

}  // namespace lvcli
