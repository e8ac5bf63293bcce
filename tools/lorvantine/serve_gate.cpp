/*
 * Runs one thread that polls the listener, an eventfd and the connections not yet handed over, and
 * takes each connection from accept, through a peek at its header, to the server's callback or a
 * refusal. That thread alone uses waiting_, so the list needs no lock; the per-client counts and
 * handed_ are shared with callers on the server's side under lock_. The server reports back
 * through RequestBegun, RequestRead, Answered and Closed, which move the phase whose deadlines
 * Watch checks. For a connection the server took, Closed gives its places back and wakes the
 * thread. A refused or handed-over entry gets fd -1 and leaves the list at the end of the round.
 */
#include "serve_gate.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string_view>

namespace lvcli {

namespace {

// The largest request whose body the door waits for in the socket; the
// server reads the rest of a larger one under the request's deadline.
constexpr size_t kHeldRequest = 256 * 1024;

// The steady clock does not jump when the wall clock is set, so differences between two readings
// can serve as deadlines; a single reading means nothing on its own.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Any status without a case gets the phrase of 503, so a new refusal status needs its own case
// here.
const char* Reason(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Service Unavailable";
    }
}

// The door's own answers carry the headers every answer of the server
// does: nothing runs, nothing frames them, nothing guesses their type.
std::string AnswerText(int status, const char* why) {
    // The newline counts towards Content-Length: "the request is too large" has 24 characters and
    // is announced as 25.
    const std::string body = std::string(why) + "\n";
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) +
                       "\r\nContent-Security-Policy: default-src 'none'; frame-ancestors 'none'\r\n"
                       "X-Frame-Options: DENY\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n"
                       "Connection: close\r\n";
    if (status == 503) text += "Retry-After: 5\r\n";
    return text + "\r\n" + body;
}

// Answers and closes a connection whose request is not read: what the
// client sent so far is read away first, so that the close does not reset
// the connection before the answer arrives.
void AnswerAndClose(int fd, int status, const char* why) {
    // The send does not block, because one slow client would otherwise stall the thread that
    // serves all waiting connections; MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
    const std::string text = AnswerText(status, why);
    (void)send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_WR);
    char sink[4096];
    // Reads at most 16 times 4096 bytes, 65536 in all, so a client that keeps sending cannot hold
    // the thread here.
    for (int i = 0; i < 16 && recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    close(fd);
}

// Header names compare without regard to case. The sizes are compared first because std::equal
// reads as many characters of b as a has; the casts are there because tolower is undefined for
// negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// What a request's header says of its body.
struct BodyLength {
    int refusal = 0;     // the status to answer instead, or 0
    const char* why = "";
    size_t bytes = 0;
};

// Walks the header line by line, taking both CRLF and bare LF as line ends. Without a
// Content-Length the body counts as 0 bytes. The size limit is checked after the loop, so an
// unreadable length or a Transfer-Encoding anywhere in the header is answered before 413 is
// considered.
BodyLength ReadBodyLength(std::string_view header, size_t largest) {
    BodyLength b;
    bool counted = false;
    size_t at = header.find('\n');  // after the request line
    // at stands on the newline before the line to be read; it becomes npos after a last line
    // without a newline, which ends the loop.
    while (at != std::string_view::npos && at + 1 < header.size()) {
        const size_t end = header.find('\n', at + 1);
        std::string_view line = header.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
        at = end;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        // Refuses at once, even when a Content-Length came before: the door must know the
        // request's full size to wait for it, and an encoded body does not state it up front.
        if (SameName(name, "Transfer-Encoding")) {
            b.refusal = 411;
            b.why = "a request body must come with its length";
            return b;
        }
        if (!SameName(name, "Content-Length")) continue;
        size_t n = 0;
        // Twelve digits at most keep n at or below 999999999999, so the sum cannot overflow a
        // 64-bit size_t. An empty value, a sign or a list such as "5, 5" fails the digit test.
        bool digits = !value.empty() && value.size() <= 12;
        for (char c : value) {
            digits = digits && c >= '0' && c <= '9';
            if (digits) n = n * 10 + size_t(c - '0');
        }
        // A repeated Content-Length passes when it gives the same number; 10 followed by 20 is
        // answered 400, since the end of the body would be ambiguous.
        if (!digits || (counted && n != b.bytes)) {
            b.refusal = 400;
            b.why = "the request's length does not read";
            return b;
        }
        counted = true;
        b.bytes = n;
    }
    if (b.bytes > largest) {
        b.refusal = 413;
        b.why = "the request is too large";
    }
    return b;
}

}  // namespace

ServeGate::ServeGate(int listener, GateLimits limits, Hand hand, Log log)
    : listener_(listener), limits_(limits), hand_(std::move(hand)), log_(std::move(log)) {}

ServeGate::~ServeGate() { Stop(); }

// Gives the address without its port, so that all connections from one host share a key in the
// per-client maps. A null pointer or another address family gives an empty text.
std::string ServeGate::AddressText(const sockaddr* a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a == nullptr) return std::string();
    if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    return text;
}

bool ServeGate::Start() {
    // The eventfd must exist before the thread starts, because Run polls it from its first round.
    // When it cannot be made no thread runs, and a later Stop returns at once.
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Sets the flag before waking, so that the woken thread finds it set, and closes the eventfd only
// after the join, since Run polls it until then. A second call finds nothing to join, which lets
// the destructor follow an explicit Stop. stopping_ stays set, so a gate runs only once.
void ServeGate::Stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    Wake();
    thread_.join();
    close(wake_);
    wake_ = -1;
}

// Ends the thread's poll early. An eventfd adds up its writes, so several wakes before the next
// round cost a single read.
void ServeGate::Wake() {
    const uint64_t one = 1;
    if (wake_ >= 0) (void)write(wake_, &one, sizeof one);
}

// Both limits must have room: with the defaults, a client with 2 such bodies under way is held
// back even when only 2 of the 8 places are taken.
bool ServeGate::BodyReaderFree(const std::string& client) const {
    auto mine = bodyReaders_.find(client);
    return bodyReaderCount_ < limits_.bodyReaders &&
           (mine == bodyReaders_.end() || mine->second < limits_.perClientBodyReaders);
}

void ServeGate::CountBodyReader(Handed& h, bool reads) {
    // The flag in the entry makes repeated calls harmless: RequestRead and Closed both give the
    // place back, and only the first of them changes the counts.
    if (h.readsBody == reads) return;
    h.readsBody = reads;
    if (reads) {
        ++bodyReaderCount_;
        ++bodyReaders_[h.client];
    } else {
        --bodyReaderCount_;
        if (--bodyReaders_[h.client] == 0) bodyReaders_.erase(h.client);
    }
}

bool ServeGate::RequestBegun(int fd, size_t bodyBytes) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = handed_.find(fd);
    if (it == handed_.end()) return true;
    Handed& h = it->second;
    // The deadline still counts from the accept or the last answer.
    h.phase = Phase::Reading;
    // The first request's place was settled in HandOver, so only later ones go through the check
    // below. A refusal there leaves nothing counted.
    ++h.requests;
    // A later request on a kept connection whose body the door would not
    // have held takes a reader's place, as the first one did.
    if (h.requests > 1 && bodyBytes > kHeldRequest) {
        if (!BodyReaderFree(h.client)) return false;
        CountBodyReader(h, true);
    }
    return true;
}

bool ServeGate::RequestRead(int fd) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = handed_.find(fd);
    if (it == handed_.end()) return true;
    // The place is given back before the deadline is looked at, so an expired request does not
    // keep it.
    CountBodyReader(it->second, false);
    if (it->second.expired) return false;
    it->second.phase = Phase::Answering;
    return true;
}

bool ServeGate::KeepAfterAnswer(int fd) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = handed_.find(fd);
    // With a limit of 1000, the 1000th request has already raised the count to 1000 and its answer
    // is the last. A descriptor the door does not know is not kept either.
    return it != handed_.end() && !it->second.expired && it->second.requests < limits_.requestsPerConnection;
}

void ServeGate::Answered(int fd) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = handed_.find(fd);
    if (it == handed_.end()) return;
    it->second.phase = Phase::Idle;
    // This one time serves as the start of the idle limit and of the next request's deadline,
    // since RequestBegun leaves it alone.
    it->second.start = NowMs();
}

bool ServeGate::Expired(int fd) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = handed_.find(fd);
    return it != handed_.end() && it->second.expired;
}

// Undoes everything HandOver and Accept counted for the connection. The entry is keyed by
// descriptor number, so it has to go before that number can belong to a new connection.
void ServeGate::Closed(int fd) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = handed_.find(fd);
        if (it == handed_.end()) return;
        CountBodyReader(it->second, false);
        // The reference points into the entry, so the entry is erased last.
        const std::string& client = it->second.client;
        if (--open_[client] == 0) open_.erase(client);
        if (--serving_[client] == 0) serving_.erase(client);
        handed_.erase(it);
    }
    // A place at the server came free: without the wake, a ready connection could wait until the
    // poll's timeout.
    Wake();
}

// Ends a connection still at the door; status 0 closes it without an answer or a log line. The
// entry stays in waiting_ with fd -1, because callers are walking the list. lock_ must not be held
// on entry, and it is released before log_ is called.
void ServeGate::Refuse(Waiting& w, int status, const char* why) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (--open_[w.client] == 0) open_.erase(w.client);
    }
    if (status != 0) {
        AnswerAndClose(w.fd, status, why);
        log_(w.client, status, why);
    } else {
        close(w.fd);
    }
    w.fd = -1;
}

void ServeGate::Accept(int64_t now) {
    // Takes at most 64 a round, so a burst of connects does not keep the waiting ones from being
    // looked at. The loop ends when accept4 fails, so the listener has to be non-blocking;
    // otherwise the thread would stall here once the queue is empty.
    for (int i = 0; i < 64; ++i) {
        Waiting w{};
        socklen_t length = sizeof w.address;
        w.fd = accept4(listener_, reinterpret_cast<sockaddr*>(&w.address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (w.fd < 0) return;
        w.length = length;
        w.client = AddressText(reinterpret_cast<sockaddr*>(&w.address));
        w.accepted = w.since = now;
        size_t mine = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Counts the connection before judging it, because Refuse takes one off again. With a
            // limit of 256, the 257th is refused.
            mine = ++open_[w.client];
        }
        if (mine > limits_.perClient) {
            Refuse(w, 503, "too many connections from this address");
        } else if (waiting_.size() >= limits_.waiting) {
            Refuse(w, 503, "too many connections are waiting");
        } else {
            waiting_.push_back(w);
        }
    }
}

// Called when poll reports something on a connection that is not ready. The first part runs until
// the header's end is found and sets need; later calls only compare the bytes in the socket with
// need. It leaves the connection refused, ready, or with a new wake-up threshold.
void ServeGate::Look(Waiting& w, int64_t now) {
    if (w.need == 0) {
        std::string seen(limits_.headerBytes, '\0');
        // Peeking leaves the bytes in the socket, so the server later reads the request from its
        // first byte.
        const ssize_t n = recv(w.fd, seen.data(), seen.size(), MSG_PEEK);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Refuse(w, 0, "");
            return;
        }
        if (n == 0) {
            Refuse(w, 0, "");
            return;
        }
        seen.resize(size_t(n));
        size_t end = seen.find("\r\n\r\n");
        if (end != std::string::npos) {
            end += 4;
        } else if ((end = seen.find("\n\n")) != std::string::npos) {
            end += 2;
        }
        if (end == std::string::npos) {
            if (seen.size() >= limits_.headerBytes) {
                Refuse(w, 431, "the request's header is too large");
                return;
            }
            // The socket stays readable while these bytes wait: poll only for more.
            w.peeked = seen.size();
            // With 300 header bytes seen, the threshold becomes 301; at 1, poll would return at
            // once, over and over, for bytes already looked at.
            const int more = int(w.peeked + 1);
            setsockopt(w.fd, SOL_SOCKET, SO_RCVLOWAT, &more, sizeof more);
            return;
        }
        const BodyLength body = ReadBodyLength(std::string_view(seen).substr(0, end), limits_.bodyBytes);
        if (body.refusal != 0) {
            Refuse(w, body.refusal, body.why);
            return;
        }
        // A header of 500 bytes with a body of 1000 gives 1500. A found header has at least the
        // two bytes of its blank line, so need cannot be 0 here and 0 can mean "not known yet".
        w.need = end + body.bytes;
        w.whole = false;
        if (w.need > kHeldRequest) {
            // Too large to wait for here: the server reads the body, under
            // the request's deadline.
            w.ready = true;
            w.since = now;
            return;
        }
        // The socket must hold the whole request to wake once it is there.
        int size = 0;
        socklen_t size_length = sizeof size;
        getsockopt(w.fd, SOL_SOCKET, SO_RCVBUF, &size, &size_length);
        // The kernel charges its own overhead to this buffer, so only half is counted on for data.
        // A need of 200000 against a size of 131072 asks for 400000; the kernel may grant less,
        // which is why the size is read again further down.
        if (size_t(size) / 2 < w.need) {
            const int wanted = int(w.need * 2);
            setsockopt(w.fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
        }
    }
    int available = 0;
    // FIONREAD tells how many bytes wait unread without taking them; there may be more than need
    // when the client has already sent its next request.
    if (ioctl(w.fd, FIONREAD, &available) < 0) {
        Refuse(w, 0, "");
        return;
    }
    if (size_t(available) >= w.need) {
        w.ready = true;
        w.whole = true;
        w.since = now;
        // The threshold goes back to 1 before the server gets the socket: with the old one, a
        // shorter next request on a kept connection would not wake its reader.
        const int one = 1;
        setsockopt(w.fd, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
        return;
    }
    int size = 0;
    socklen_t size_length = sizeof size;
    getsockopt(w.fd, SOL_SOCKET, SO_RCVBUF, &size, &size_length);
    if (size_t(size) / 2 < w.need) {
        // The socket cannot hold it all: the server reads the rest.
        w.ready = true;
        w.since = now;
        const int one = 1;
        setsockopt(w.fd, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
        return;
    }
    // Woken once the whole request is there (or the client went).
    const int whole = int(w.need);
    setsockopt(w.fd, SOL_SOCKET, SO_RCVLOWAT, &whole, sizeof whole);
}

// Hands over one connection per turn, the one ready longest among those whose client has room, and
// chooses afresh each time because every hand-over changes the counts. A client at its limit is
// passed over and does not block those behind it. Run drops overdue entries first, so none is
// handed over past its deadline.
void ServeGate::HandOver(int64_t now) {
    for (;;) {
        Waiting* next = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Connections that Watch has shut down still count until the server reports them
            // closed.
            if (handed_.size() >= limits_.serving) return;
            for (Waiting& w : waiting_) {
                if (w.fd < 0 || !w.ready || (next != nullptr && w.since >= next->since)) continue;
                auto mine = serving_.find(w.client);
                if (mine != serving_.end() && mine->second >= limits_.perClientServing) continue;
                // A body still to be read by the server also needs a reader's place; whole
                // requests may overtake it meanwhile.
                if (!w.whole && !BodyReaderFree(w.client)) continue;
                next = &w;
            }
            if (next == nullptr) return;
            Handed h;
            h.client = next->client;
            // A request that has arrived whole is only read from the socket
            // now: the time it waited for the server is not held against it.
            h.start = next->whole ? now : next->accepted;
            CountBodyReader(h, !next->whole);
            // Recorded before hand_ runs, because the server may call RequestBegun or even Closed
            // before hand_ returns.
            handed_[next->fd] = h;
            ++serving_[next->client];
        }
        const int fd = next->fd;
        next->fd = -1;
        // lock_ is free during the call, since the server's reports take it and it is not
        // recursive.
        if (!hand_(fd, reinterpret_cast<const sockaddr*>(&next->address), next->length)) {
            // The server closed it without taking it.
            std::lock_guard<std::mutex> hold(lock_);
            auto it = handed_.find(fd);
            // The entry is gone already if Closed was called for it; undoing the counts twice
            // would take them below zero.
            if (it != handed_.end()) {
                CountBodyReader(it->second, false);
                const std::string& client = it->second.client;
                if (--open_[client] == 0) open_.erase(client);
                if (--serving_[client] == 0) serving_.erase(client);
                handed_.erase(it);
            }
        }
    }
}

int64_t ServeGate::Watch(int64_t now) {
    // Clients of ready connections that wait: an idle connection makes room.
    std::map<std::string, size_t> waitingFor;
    size_t waitingReady = 0;
    for (const Waiting& w : waiting_) {
        if (w.fd < 0 || !w.ready) continue;
        ++waitingReady;
        ++waitingFor[w.client];
    }
    int64_t next = 1000;
    std::lock_guard<std::mutex> hold(lock_);
    // With 62 of 64 places taken, room is 2, so idle connections are closed to make room only when
    // more than 2 ready ones wait, or when their own client's share is full.
    size_t room = handed_.size() < limits_.serving ? limits_.serving - handed_.size() : 0;
    for (auto& [fd, h] : handed_) {
        if (h.expired) continue;
        bool close = false;
        bool late = false;
        // With a start of 1000 and a limit of 10000, a request still being read at 11000 is late;
        // at 10600 the poll may sleep 400 ms at most. The Answering phase has no deadline here.
        if (h.phase == Phase::Reading) {
            late = now - h.start >= limits_.requestMs;
            close = late;
            if (!late) next = std::min<int64_t>(next, h.start + limits_.requestMs - now);
        } else if (h.phase == Phase::Idle) {
            close = now - h.start >= limits_.idleMs;
            // Others wait for the server, or for this client's share of it.
            auto mine = serving_.find(h.client);
            const bool clientFull = mine != serving_.end() && mine->second >= limits_.perClientServing &&
                                    waitingFor.count(h.client) != 0;
            if (!close && (clientFull || waitingReady > room)) {
                close = true;
                if (clientFull && waitingFor[h.client] > 0) --waitingFor[h.client];
                if (waitingReady > 0) --waitingReady;
            }
            if (!close) next = std::min<int64_t>(next, h.start + limits_.idleMs - now);
        }
        if (!close) continue;
        // Only marks the entry: the server owns the socket, so its counts and descriptor stay
        // until Closed. The mark tells RequestRead, KeepAfterAnswer and Expired why the connection
        // ended.
        h.expired = true;
        if (late) {
            const std::string text = AnswerText(408, "the request did not arrive in time");
            (void)send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            // Runs with lock_ held, so the log callback must not call back into the gate's
            // reporting methods.
            log_(h.client, 408, "the request did not arrive in time");
        }
        // The server sees the connection end and closes it.
        shutdown(fd, SHUT_RDWR);
    }
    return std::max<int64_t>(next, 0);
}

// Each round checks the server's connections, sleeps until the nearest deadline or event, looks at
// what arrived, accepts, drops what is overdue and then hands over.
void ServeGate::Run() {
    std::vector<pollfd> fds;
    while (!stopping_) {
        int64_t now = NowMs();
        int64_t next = now + Watch(now);
        fds.clear();
        fds.push_back({listener_, POLLIN, 0});
        fds.push_back({wake_, POLLIN, 0});
        for (const Waiting& w : waiting_) {
            // A ready connection asks for no events: its unread request would otherwise make every
            // poll return at once. Entry i of waiting_ sits at i + 2, after the listener and the
            // eventfd.
            fds.push_back({w.fd, short(w.ready ? 0 : POLLIN | POLLRDHUP), 0});
            if (w.ready)
                next = std::min(next, w.whole ? w.since + limits_.waitMs
                                              : std::min(w.since + limits_.waitMs, w.accepted + limits_.requestMs));
            else
                next = std::min(next, w.accepted + (w.need == 0 ? limits_.headerMs : limits_.requestMs));
        }
        const int timeout = int(std::clamp<int64_t>(next - now, 0, 1000));
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        now = NowMs();
        // Reading sets the eventfd's counter back to 0; left alone, it would keep poll from
        // sleeping.
        if (fds[1].revents != 0) {
            uint64_t count = 0;
            (void)read(wake_, &count, sizeof count);
        }
        // The waiting connections polled are the first ones of the list;
        // those accepted now follow them.
        const size_t polled = fds.size() - 2;
        for (size_t i = 0; i < polled; ++i) {
            Waiting& w = waiting_[i];
            const short revents = fds[i + 2].revents;
            if (w.fd < 0 || w.ready || (revents & (POLLIN | POLLERR | POLLHUP | POLLRDHUP)) == 0) continue;
            Look(w, now);
            // The client stopped sending before its request was whole.
            if (w.fd >= 0 && !w.ready && (revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
                Refuse(w, 0, "");
        }
        // Accept comes after the loop above because it may grow waiting_ and move its elements. A
        // new connection is first looked at in the next round.
        if ((fds[0].revents & POLLIN) != 0) Accept(now);
        for (Waiting& w : waiting_) {
            if (w.fd < 0) continue;
            // A whole request falls only under the last test. Accepted at 0 and ready at 200, it
            // waits until 30200 with the defaults, while one whose body is still coming ends at
            // 10000.
            if (!w.ready && w.need == 0 && now - w.accepted >= limits_.headerMs)
                Refuse(w, 408, "the request's header did not arrive in time");
            else if ((!w.ready || !w.whole) && now - w.accepted >= limits_.requestMs)
                Refuse(w, 408, "the request did not arrive in time");
            else if (w.ready && now - w.since >= limits_.waitMs)
                Refuse(w, 503, "the server was busy for too long");
        }
        HandOver(now);
        // Entries are removed only here, so positions and references into the list hold throughout
        // the round.
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.fd < 0; }),
                       waiting_.end());
    }
    // Connections still waiting when the loop ends are closed without an answer.
    for (Waiting& w : waiting_)
        if (w.fd >= 0) close(w.fd);
    waiting_.clear();
}

}  // namespace lvcli
