// The door of the web host: accepts connections on the listening socket and
// hands each to the HTTP server only once its first request has arrived
// whole (its header, and its body when the socket can hold it), so that
// slow or idle clients never take the server's connections. A body too
// large to wait for in the socket is read by the server: only a few such
// connections are at the server at once, fewer still from one address, so
// that slow large posts never take the server from others. A request has
// one deadline for its header and body: a header not complete within a
// few seconds, or a request not complete within its deadline, is answered
// 408; a header too large 431, a body larger than the server takes 413, a
// body without a length 411; a client address with too many connections
// open, or a server with too many waiting, is answered 503. Connections
// ready while the server is busy wait their turn (a request that has
// arrived whole is never answered 408 for that wait), and one client
// address never has more than a few of the server's connections at once.
//
// The server keeps a connection open between requests (HTTP/1.1): the door
// watches the connections it handed over. The next request on one must
// arrive whole within the same deadlines, counted from the end of the
// answer before it; a connection idle for a few seconds is closed, and
// sooner when others wait for the server.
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
    int headerMs = 5000;          // from the accept (or the last answer) to the header's end
    int requestMs = 10000;        // from the accept (or the last answer) to the body's end
    int waitMs = 30000;           // longest wait for the server once the request is there
    int idleMs = 5000;            // a kept connection without a new request is closed
    size_t headerBytes = 16384;   // largest header
    size_t bodyBytes = 4u << 20;  // largest body
    size_t perClient = 256;       // connections of one client address open at once
    size_t perClientServing = 16; // of them, those the server has at once
    size_t waiting = 1024;        // connections accepted and not yet handed over
    size_t serving = 64;          // connections the server has at once
    size_t bodyReaders = 8;       // of them, those reading a body the door could not hold
    size_t perClientBodyReaders = 2;  // the same for one client address
    uint32_t requestsPerConnection = 1000;  // then the connection is closed after its answer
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

    // What the server tells of a connection it was handed (its thread):
    // a request's header arrived, with a body of so many bytes (false when
    // a later request on a kept connection brings a body too large for the
    // door and the connections reading such bodies are all taken: the
    // server answers 503 and closes it); its body was read (false when its
    // deadline passed first: the server drops the request); it was
    // answered (false when the connection is to close after the answer);
    // the connection closed.
    bool RequestBegun(int fd, size_t bodyBytes);
    bool RequestRead(int fd);
    bool KeepAfterAnswer(int fd);
    void Answered(int fd);
    void Closed(int fd);
    // True when the door closed the connection (a deadline passed).
    bool Expired(int fd);

    static std::string AddressText(const sockaddr* address);

private:
    struct Waiting {
        int fd;
        sockaddr_storage address;
        unsigned length;
        std::string client;
        int64_t accepted;  // ms of the accept
        int64_t since;     // ms of the request's arrival once ready
        size_t peeked;     // header bytes seen so far
        size_t need = 0;   // the whole request's bytes once the header is known (0: not yet)
        bool ready;        // the request has arrived (or the rest is the server's to read)
        bool whole = false;  // the whole request is in the socket
    };
    // A connection the server has.
    enum class Phase { Reading, Answering, Idle };
    struct Handed {
        std::string client;
        Phase phase = Phase::Reading;
        int64_t start = 0;  // ms the request began (the accept, or the end of the answer before it)
        uint32_t requests = 0;
        bool expired = false;
        bool readsBody = false;  // the server reads a body the door could not hold
    };
    void Run();
    void Accept(int64_t now);
    void Look(Waiting& w, int64_t now);
    void Refuse(Waiting& w, int status, const char* why);
    void HandOver(int64_t now);
    // Closes the server's connections whose deadline passed, and idle ones
    // that others wait for; the ms until the next deadline.
    int64_t Watch(int64_t now);
    void Wake();
    // Whether one more body the door cannot hold may be read by the server
    // for the client, and the counting of those (lock_ held).
    bool BodyReaderFree(const std::string& client) const;
    void CountBodyReader(Handed& h, bool reads);

    int listener_;
    GateLimits limits_;
    Hand hand_;
    Log log_;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<Waiting> waiting_;
    std::mutex lock_;                          // guards the maps below
    std::map<std::string, size_t> open_;       // connections per client, here and at the server
    std::map<std::string, size_t> serving_;    // connections per client at the server
    std::map<int, Handed> handed_;             // the server's connections
    std::map<std::string, size_t> bodyReaders_;  // connections per client reading a body at the server
    size_t bodyReaderCount_ = 0;
};

}  // namespace lvcli
