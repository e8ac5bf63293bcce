// The door of the web host: accepts connections on the listening socket and
// hands each to the HTTP server only once its request's header has arrived
// whole, so that slow or idle clients never take the server's connections.
// A header not complete within a few seconds is answered 408, one too large
// 431; a client address with too many connections open, or a server with
// too many waiting, is answered 503. Connections ready while the server is
// busy wait their turn.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lvcli {

struct GateLimits {
    int headerMs = 5000;        // from the accept to the header's end
    int waitMs = 30000;         // longest wait for the server once ready
    size_t headerBytes = 16384;  // largest header
    size_t perClient = 256;      // connections of one client address open at once
    size_t waiting = 1024;       // connections accepted and not yet handed over
    size_t serving = 64;         // connections the server has at once
};

class ServeGate {
public:
    // hand gives a ready connection to the server (which then owns the
    // socket): false when the server refused it (it has closed it then).
    // log writes one line for a connection answered here.
    using Hand = std::function<bool(int fd, const sockaddr* address, unsigned length)>;
    using Log = std::function<void(const std::string& client, int status, const char* why)>;

    ServeGate(int listener, GateLimits limits, Hand hand, Log log);
    ~ServeGate();
    ServeGate(const ServeGate&) = delete;
    ServeGate& operator=(const ServeGate&) = delete;

    bool Start();
    void Stop();
    // The server closes a connection it was handed (any thread).
    void Closed(int fd);

    static std::string AddressText(const sockaddr* address);

private:
    struct Waiting {
        int fd;
        sockaddr_storage address;
        unsigned length;
        std::string client;
        int64_t since;   // ms of the accept, then of the header's end
        size_t peeked;   // header bytes seen so far
        bool ready;      // the header has arrived whole
    };
    void Run();
    void Accept(int64_t now);
    void Look(Waiting& w, int64_t now);
    void Refuse(Waiting& w, int status, const char* why);
    void HandOver(int64_t now);
    void Wake();

    int listener_;
    GateLimits limits_;
    Hand hand_;
    Log log_;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<Waiting> waiting_;
    std::mutex lock_;                     // guards the two maps below
    std::map<std::string, size_t> open_;  // connections per client, here and at the server
    std::map<int, std::string> handed_;   // the server's connections and their clients
};

}  // namespace lvcli
