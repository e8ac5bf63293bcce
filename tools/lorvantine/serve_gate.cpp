#include "serve_gate.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace lvcli {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* Reason(int status) {
    switch (status) {
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    default: return "Service Unavailable";
    }
}

// Answers and closes a connection whose request is not read: what the
// client sent so far is read away first, so that the close does not reset
// the connection before the answer arrives.
void AnswerAndClose(int fd, int status, const char* why) {
    const std::string body = std::string(why) + "\n";
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n";
    if (status == 503) text += "Retry-After: 5\r\n";
    text += "\r\n" + body;
    (void)send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_WR);
    char sink[4096];
    for (int i = 0; i < 16 && recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    close(fd);
}

}  // namespace

ServeGate::ServeGate(int listener, GateLimits limits, Hand hand, Log log)
    : listener_(listener), limits_(limits), hand_(std::move(hand)), log_(std::move(log)) {}

ServeGate::~ServeGate() { Stop(); }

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
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ServeGate::Stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    Wake();
    thread_.join();
    close(wake_);
    wake_ = -1;
}

void ServeGate::Wake() {
    const uint64_t one = 1;
    if (wake_ >= 0) (void)write(wake_, &one, sizeof one);
}

void ServeGate::Closed(int fd) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = handed_.find(fd);
        if (it == handed_.end()) return;
        if (--open_[it->second] == 0) open_.erase(it->second);
        handed_.erase(it);
    }
    Wake();
}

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
    for (int i = 0; i < 64; ++i) {
        Waiting w{};
        socklen_t length = sizeof w.address;
        w.fd = accept4(listener_, reinterpret_cast<sockaddr*>(&w.address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (w.fd < 0) return;
        w.length = length;
        w.client = AddressText(reinterpret_cast<sockaddr*>(&w.address));
        w.since = now;
        size_t mine = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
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

void ServeGate::Look(Waiting& w, int64_t now) {
    std::string seen(limits_.headerBytes, '\0');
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
    if (seen.find("\r\n\r\n") != std::string::npos || seen.find("\n\n") != std::string::npos) {
        w.ready = true;
        w.since = now;
        const int one = 1;
        setsockopt(w.fd, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
        return;
    }
    if (seen.size() >= limits_.headerBytes) {
        Refuse(w, 431, "the request's header is too large");
        return;
    }
    // The socket stays readable while these bytes wait: poll only for more.
    w.peeked = seen.size();
    const int more = int(w.peeked + 1);
    setsockopt(w.fd, SOL_SOCKET, SO_RCVLOWAT, &more, sizeof more);
}

void ServeGate::HandOver(int64_t) {
    for (;;) {
        Waiting* next = nullptr;
        for (Waiting& w : waiting_)
            if (w.fd >= 0 && w.ready && (next == nullptr || w.since < next->since)) next = &w;
        if (next == nullptr) return;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (handed_.size() >= limits_.serving) return;
            handed_[next->fd] = next->client;
        }
        const int fd = next->fd;
        next->fd = -1;
        if (!hand_(fd, reinterpret_cast<const sockaddr*>(&next->address), next->length)) {
            // The server closed it without taking it.
            std::lock_guard<std::mutex> hold(lock_);
            auto it = handed_.find(fd);
            if (it != handed_.end()) {
                if (--open_[it->second] == 0) open_.erase(it->second);
                handed_.erase(it);
            }
        }
    }
}

void ServeGate::Run() {
    std::vector<pollfd> fds;
    while (!stopping_) {
        int64_t now = NowMs();
        fds.clear();
        fds.push_back({listener_, POLLIN, 0});
        fds.push_back({wake_, POLLIN, 0});
        int64_t next = now + 1000;
        for (const Waiting& w : waiting_) {
            fds.push_back({w.fd, short(w.ready ? 0 : POLLIN), 0});
            next = std::min(next, w.since + (w.ready ? limits_.waitMs : limits_.headerMs));
        }
        const int timeout = int(std::clamp<int64_t>(next - now, 0, 1000));
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        now = NowMs();
        if (fds[1].revents != 0) {
            uint64_t count = 0;
            (void)read(wake_, &count, sizeof count);
        }
        // The waiting connections polled are the first ones of the list;
        // those accepted now follow them.
        const size_t polled = fds.size() - 2;
        for (size_t i = 0; i < polled; ++i) {
            Waiting& w = waiting_[i];
            if (w.fd >= 0 && !w.ready && (fds[i + 2].revents & (POLLIN | POLLERR | POLLHUP)) != 0) Look(w, now);
        }
        if ((fds[0].revents & POLLIN) != 0) Accept(now);
        for (Waiting& w : waiting_) {
            if (w.fd < 0) continue;
            if (!w.ready && now - w.since >= limits_.headerMs)
                Refuse(w, 408, "the request's header did not arrive in time");
            else if (w.ready && now - w.since >= limits_.waitMs)
                Refuse(w, 503, "the server was busy for too long");
        }
        HandOver(now);
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.fd < 0; }),
                       waiting_.end());
    }
    for (Waiting& w : waiting_)
        if (w.fd >= 0) close(w.fd);
    waiting_.clear();
}

}  // namespace lvcli
