// The pages a web report has handed out, each with rows of its own: found by
// an id nobody can guess, ended once idle for longer than the idle time,
// at most so many for one client address (its page idle longest ends to
// make room) and so many in all (then no page is made until one ends).
// Calls of several threads use it at once; a page ended here goes once the
// last call holding it lets go.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/shr/clock.h"

struct WebPageLimits {
    uint32_t idleMs = 30u * 60u * 1000u;
    size_t perClient = 100;
    size_t total = 1000;
};

// 32 hexadecimal digits of the operating system's random bytes; empty when
// it has none to give.
std::string NewWebPageId();

template <typename Page>
class WebPageStore {
public:
    explicit WebPageStore(WebPageLimits limits) : limits_(limits) {}
    ~WebPageStore() { Clear(); }

    const WebPageLimits& Limits() const { return limits_; }

    // The page of the id, its idle time restarted; null when there is none
    // (never made, or ended). A page found stays whole while the caller
    // holds it, even once it ended here.
    std::shared_ptr<Page> Find(const std::string& id) {
        std::vector<std::shared_ptr<Page>> ended;
        std::lock_guard<std::mutex> hold(lock_);
        EndIdle(&ended);
        auto it = pages_.find(id);
        if (it == pages_.end()) return nullptr;
        it->second.used = shGetTickCount();
        return it->second.page;
    }

    // Keeps a new page for the client; its id, or empty when all pages are
    // taken (or no id could be drawn), and then the page is not kept.
    std::string Add(const std::string& client, std::shared_ptr<Page> page) {
        std::vector<std::shared_ptr<Page>> ended;
        std::lock_guard<std::mutex> hold(lock_);
        EndIdle(&ended);
        size_t mine = 0;
        auto oldest = pages_.end();
        for (auto it = pages_.begin(); it != pages_.end(); ++it) {
            if (it->second.client != client) continue;
            ++mine;
            if (oldest == pages_.end() || Idle(it->second) > Idle(oldest->second)) oldest = it;
        }
        if (mine >= limits_.perClient && oldest != pages_.end()) {
            NoteEndedForRoom(oldest->first);
            ended.push_back(std::move(oldest->second.page));
            pages_.erase(oldest);
        }
        if (pages_.size() >= limits_.total) return std::string();
        std::string id = NewWebPageId();
        if (id.empty() || pages_.count(id) != 0) return std::string();
        pages_.emplace(id, Entry{client, shGetTickCount(), std::move(page)});
        return id;
    }

    void Remove(const std::string& id) {
        std::shared_ptr<Page> ended;
        std::lock_guard<std::mutex> hold(lock_);
        auto it = pages_.find(id);
        if (it == pages_.end()) return;
        ended = std::move(it->second.page);
        pages_.erase(it);
    }
    // True when the page of the id ended to make room for a newer page of
    // its client (the last few such ids are remembered), not by its idle
    // time.
    bool EndedForRoom(const std::string& id) const {
        std::lock_guard<std::mutex> hold(lock_);
        return endedForRoom_.count(id) != 0;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> hold(lock_);
        return pages_.size();
    }
    void Clear() {
        std::map<std::string, Entry> ended;
        std::lock_guard<std::mutex> hold(lock_);
        ended.swap(pages_);
    }

private:
    struct Entry {
        std::string client;
        uint32_t used;  // tick count of the last use
        std::shared_ptr<Page> page;
    };
    static uint32_t Idle(const Entry& e) { return shGetTickCount() - e.used; }

    // Ends every page idle for longer than the idle time; they go once the
    // caller lets go of ended, after the lock (lock_ held).
    void EndIdle(std::vector<std::shared_ptr<Page>>* ended) {
        for (auto it = pages_.begin(); it != pages_.end();) {
            if (Idle(it->second) > limits_.idleMs) {
                ended->push_back(std::move(it->second.page));
                it = pages_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void NoteEndedForRoom(const std::string& id) {
        endedForRoom_.insert(id);
        endedOrder_.push_back(id);
        while (endedOrder_.size() > limits_.total) {
            endedForRoom_.erase(endedOrder_.front());
            endedOrder_.pop_front();
        }
    }

    WebPageLimits limits_;
    mutable std::mutex lock_;  // guards what follows: the calls of several threads use the store at once
    std::map<std::string, Entry> pages_;
    std::set<std::string> endedForRoom_;
    std::deque<std::string> endedOrder_;  // the same, oldest first
};
