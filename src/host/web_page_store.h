// The pages a web report has handed out, each with rows of its own: found by
// an id nobody can guess, ended once idle for longer than the idle time,
// at most so many for one client address (its page idle longest ends to
// make room) and so many in all (then no page is made until one ends).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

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

    const WebPageLimits& Limits() const { return limits_; }

    // The page of the id, its idle time restarted; null when there is none
    // (never made, or ended).
    Page* Find(const std::string& id) {
        EndIdle();
        auto it = pages_.find(id);
        if (it == pages_.end()) return nullptr;
        it->second.used = shGetTickCount();
        return it->second.page.get();
    }

    // Keeps a new page for the client; its id, or empty when all pages are
    // taken (or no id could be drawn), and then the page is dropped.
    std::string Add(const std::string& client, std::unique_ptr<Page> page) {
        EndIdle();
        size_t mine = 0;
        auto oldest = pages_.end();
        for (auto it = pages_.begin(); it != pages_.end(); ++it) {
            if (it->second.client != client) continue;
            ++mine;
            if (oldest == pages_.end() || Idle(it->second) > Idle(oldest->second)) oldest = it;
        }
        if (mine >= limits_.perClient && oldest != pages_.end()) {
            NoteEndedForRoom(oldest->first);
            pages_.erase(oldest);
        }
        if (pages_.size() >= limits_.total) return std::string();
        std::string id = NewWebPageId();
        if (id.empty() || pages_.count(id) != 0) return std::string();
        pages_.emplace(id, Entry{client, shGetTickCount(), std::move(page)});
        return id;
    }

    void Remove(const std::string& id) { pages_.erase(id); }
    // True when the page of the id ended to make room for a newer page of
    // its client (the last few such ids are remembered), not by its idle
    // time.
    bool EndedForRoom(const std::string& id) const { return endedForRoom_.count(id) != 0; }
    size_t Count() const { return pages_.size(); }
    void Clear() { pages_.clear(); }

    // Ends every page idle for longer than the idle time.
    void EndIdle() {
        for (auto it = pages_.begin(); it != pages_.end();) {
            if (Idle(it->second) > limits_.idleMs)
                it = pages_.erase(it);
            else
                ++it;
        }
    }

private:
    struct Entry {
        std::string client;
        uint32_t used;  // tick count of the last use
        std::unique_ptr<Page> page;
    };
    static uint32_t Idle(const Entry& e) { return shGetTickCount() - e.used; }

    void NoteEndedForRoom(const std::string& id) {
        endedForRoom_.insert(id);
        endedOrder_.push_back(id);
        while (endedOrder_.size() > limits_.total) {
            endedForRoom_.erase(endedOrder_.front());
            endedOrder_.pop_front();
        }
    }

    WebPageLimits limits_;
    std::map<std::string, Entry> pages_;
    std::set<std::string> endedForRoom_;
    std::deque<std::string> endedOrder_;  // the same, oldest first
};
