// serve REPORT... --db DB [--arg NAME=VALUE]... [--listen ADDR:PORT]: the
// reports as editable web pages over HTTP (libmicrohttpd). GET /NAME shows
// a new page of a report, with rows of its own (the address's other
// arguments are retrieval arguments; a missing one is asked for in a
// form); POST /NAME applies the posted context and action (paging, insert,
// delete, update through the report's update) to the page it came from and
// answers its next step. With ?form=xhtml the page shows the report's XHTML
// form, which the browser makes from its style sheet and data (GET
// /NAME/p/ID/files/FILE), or the server when the browser cannot (GET
// /NAME/p/ID/transformed). Listens on 127.0.0.1 by default; connections
// pass a door (serve_gate.h) that bounds them per client address and in all
// and lets none in before its request's header has arrived. Each
// connection has a thread of its own, and each page is made on a worker
// thread while the connection waits for it, up to --page-seconds: a page
// that takes longer is answered 503 and holds up nothing else (serve_call.h).
// Bounds request bodies, and writes one log line per request to standard
// error.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "lorvantine.h"
#include "refused_argument.h"
#include "mhd_library.h"
#include "platform/shr/text16.h"
#include "serve_call.h"
#include "serve_gate.h"
#include "serve_hosts.h"
#include "serve_workers.h"
#include "source_file.h"

namespace lvcli {

namespace {

constexpr size_t kMaxBody = 4u << 20;  // bytes of one posted form
// Idle seconds while an answer moves (the door bounds the requests).
constexpr unsigned kTimeoutSeconds = 30;

// A page's time: its database work is stopped past it (lvWebSetDeadline);
// its connection waits a little longer for the answer, then answers 503.
constexpr unsigned kPageSeconds = 30;
constexpr auto kAnswerGrace = std::chrono::seconds(2);
// How long a stopping server waits for the pages being made.
constexpr int kStopMs = 3000;

struct Server {
    std::map<std::string, lvWebReport*> reports;  // by page name
    ServeHosts* hosts = nullptr;                   // the sites answered
    ServeGate* gate = nullptr;                     // the door, which watches the connections
    ServeWorkers* workers = nullptr;               // the threads that make the answers
    std::chrono::milliseconds wait{0};             // how long a connection waits for its answer
    unsigned pageSeconds = kPageSeconds;
    std::atomic<bool> stopping{false};
};

// What one request gathers while its body arrives.
struct Request {
    Server* server = nullptr;
    std::string rawPath;  // the address's path as sent, its escapes not undone
    bool begun = false;   // its header was seen
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    MHD_PostProcessor* post = nullptr;
    std::vector<std::string> names, values;
    size_t bytes = 0;
    bool tooLarge = false;
    ~Request() {
        if (post != nullptr) MHD_destroy_post_processor(post);
    }
};

MHD_Result OnField(void* cls, MHD_ValueKind, const char* key, const char*, const char*, const char*, const char* data,
                   uint64_t offset, size_t size) {
    auto* r = static_cast<Request*>(cls);
    if (offset == 0 || r->names.empty() || r->names.back() != key) {
        r->names.emplace_back(key);
        r->values.emplace_back();
    }
    r->values.back().append(data, size);
    return MHD_YES;
}

int ConnectionFd(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info != nullptr ? info->connect_fd : -1;
}

// keep: the connection may take another request (HTTP/1.1 keep-alive), as
// far as the door lets it.
MHD_Result Reply(MHD_Connection* connection, Request* request, const char* method, const char* url, unsigned status,
                  const std::string& body, const char* type, const char* allow = nullptr, bool keep = true,
                  const char* policy = nullptr) {
    // What runs nothing and may be framed nowhere.
    static const char kNoPolicy[] = "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                                    "base-uri 'none'; frame-ancestors 'none'";
    Server* server = request->server;
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, "Content-Type", type);
    MHD_add_response_header(response, "Content-Security-Policy", policy != nullptr ? policy : kNoPolicy);
    MHD_add_response_header(response, "X-Frame-Options", "DENY");
    if (allow != nullptr) MHD_add_response_header(response, "Allow", allow);
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (!keep || !server->gate->KeepAfterAnswer(ConnectionFd(connection)))
        MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                          request->start)
                        .count() /
                    1000.0;
    // The path is the client's: only its printable ASCII is logged.
    std::string path;
    for (const char* p = url; *p != 0 && path.size() < 200; ++p) path.push_back(*p > 32 && *p < 127 ? *p : '?');
    std::fprintf(stderr, "%s %s %u %zu %.1fms\n", method, path.c_str(), status, body.size(), ms);
    std::fflush(stderr);
    return queued;
}

// A line of the log under the request's own: what it is, and text on one
// line.
void LogDetail(const char* what, const std::string& text) {
    std::string line;
    for (char c : text) line.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
    std::fprintf(stderr, "  %s: %s\n", what, line.c_str());
    std::fflush(stderr);
}

std::string Index(Server* server) {
    std::string s = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Reports</title></head><body><ul>\n";
    for (const auto& [name, report] : server->reports) s += "<li><a href=\"/" + name + "\">" + name + "</a></li>\n";
    return s + "</ul></body></html>\n";
}

// Text of the client as UTF-8 the reports can take: bytes that are not
// UTF-8, and NUL characters, become U+FFFD (so a value with them reads as
// no value of its type and is refused as such, never cut short).
std::string Utf8Text(std::string_view bytes) {
    std::u16string text = text16::FromUtf8(bytes);
    for (char16_t& c : text)
        if (c == 0) c = 0xFFFD;
    return text16::ToUtf8(text);
}

// True when text is UTF-8 without a NUL character.
bool PlainUtf8(std::string_view text) {
    return text.find('\0') == std::string_view::npos && text16::ToUtf8(text16::FromUtf8(text)) == text;
}

// Names and values of an address's arguments, decoded.
struct Values {
    std::vector<std::string> names, values;
};

MHD_Result OnQueryValue(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                        size_t valueSize) {
    auto* v = static_cast<Values*>(cls);
    v->names.push_back(Utf8Text(std::string_view(key != nullptr ? key : "", key != nullptr ? keySize : 0)));
    v->values.push_back(Utf8Text(std::string_view(value != nullptr ? value : "", value != nullptr ? valueSize : 0)));
    return MHD_YES;
}

std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info != nullptr ? ServeGate::AddressText(info->client_addr) : std::string();
}

// The request's state begins with its address as the client sent it, so
// that what decoding it hides (a NUL written as %00, which ends the decoded
// path) is still seen.
void* OnUri(void* cls, const char* uri, MHD_Connection*) {
    auto* request = new Request;
    request->server = static_cast<Server*>(cls);
    const std::string_view text = uri != nullptr ? uri : "";
    request->rawPath = text.substr(0, text.find('?'));
    return request;
}

MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char* upload, size_t* uploadSize, void** state) {
    auto* server = static_cast<Server*>(cls);
    auto* request = static_cast<Request*>(*state);
    const bool post = std::strcmp(method, "POST") == 0;
    // HEAD is answered as GET is, without the body.
    const bool get = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
    static const char kText[] = "text/plain; charset=utf-8";
    if (request == nullptr) {
        request = new Request;
        request->server = server;
        *state = request;
    }
    if (!request->begun) {
        // The request's header has arrived: its site is checked before its
        // body is read.
        request->begun = true;
        const int fd = ConnectionFd(connection);
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        const size_t bodyBytes = length != nullptr ? size_t(std::strtoull(length, nullptr, 10)) : 0;
        if (!server->gate->RequestBegun(fd, bodyBytes))
            return Reply(connection, request, method, url, MHD_HTTP_SERVICE_UNAVAILABLE,
                         "too many large posts are being read at once; try again in a while\n", kText, nullptr,
                         false);
        if (server->gate->Expired(fd)) return MHD_NO;
        const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
        if (host == nullptr || !server->hosts->Answers(host)) {
            const std::string name = host != nullptr ? ServeHosts::HostOf(host) : std::string();
            return Reply(connection, request, method, url, MHD_HTTP_FORBIDDEN,
                         "this server does not answer for the host '" + (name.empty() ? "?" : name) +
                             "' (serve --allow-host NAME allows a name)\n",
                         kText, nullptr, false);
        }
        if (post && !ServeHosts::SameOrigin(
                        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ORIGIN),
                        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_REFERER), host))
            return Reply(connection, request, method, url, MHD_HTTP_FORBIDDEN,
                         "a post from a page of another site is refused\n", kText, nullptr, false);
        if (post) request->post = MHD_create_post_processor(connection, 64 * 1024, OnField, request);
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        // Only a post's form is read; another method's body is passed over.
        request->bytes += *uploadSize;
        if (request->bytes > kMaxBody) request->tooLarge = true;
        if (post && !request->tooLarge && request->post != nullptr)
            MHD_post_process(request->post, upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    // The whole request has arrived: answered unless its deadline passed.
    if (!server->gate->RequestRead(ConnectionFd(connection))) return MHD_NO;
    static const char kHtml[] = "text/html; charset=utf-8";
    if (!post && !get)
        return Reply(connection, request, method, url, MHD_HTTP_METHOD_NOT_ALLOWED, "GET, HEAD or POST\n", kText,
                     "GET, HEAD, POST");
    if (request->tooLarge)
        return Reply(connection, request, method, url, 413, "the form is too large\n", kText);
    // A NUL ends the decoded path: the address is not one of the server's.
    if (request->rawPath.find("%00") != std::string::npos)
        return Reply(connection, request, method, url, MHD_HTTP_BAD_REQUEST, "the address holds a NUL character\n",
                     kText);
    if (std::strcmp(url, "/") == 0 && !post) return Reply(connection, request, method, url, MHD_HTTP_OK, Index(server), kHtml);
    // "/NAME", or "/NAME/PART" for what the XHTML form's page loads.
    const char* slash = url[0] == '/' ? std::strchr(url + 1, '/') : nullptr;
    const std::string page = url[0] != '/'      ? std::string()
                             : slash != nullptr ? std::string(url + 1, slash)
                                                : std::string(url + 1);
    auto found = server->reports.find(page);
    if (url[0] != '/' || found == server->reports.end())
        return Reply(connection, request, method, url, MHD_HTTP_NOT_FOUND, "no such report\n", kText);
    ServeCall call;
    call.report = found->second;
    if (slash != nullptr) {
        if (post)
            return Reply(connection, request, method, url, MHD_HTTP_METHOD_NOT_ALLOWED, "GET or HEAD only\n", kText,
                         "GET, HEAD");
        call.kind = ServeCall::File;
        call.path = slash + 1;
    } else {
        if (post && request->post == nullptr)
            return Reply(connection, request, method, url, MHD_HTTP_UNSUPPORTED_MEDIA_TYPE, "a form is expected\n",
                         kText);
        // A posted value is saved as sent, or not at all.
        for (size_t i = 0; i < request->names.size(); ++i) {
            if (!PlainUtf8(request->names[i]) || !PlainUtf8(request->values[i]))
                return Reply(connection, request, method, url, MHD_HTTP_BAD_REQUEST,
                             "a posted field holds a NUL character or bytes that are not UTF-8; nothing was "
                             "changed\n",
                             kText);
        }
        Values query;
        MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, OnQueryValue, &query);
        call.kind = post ? ServeCall::Post : ServeCall::Get;
        call.queryNames = std::move(query.names);
        call.queryValues = std::move(query.values);
        call.fieldNames = std::move(request->names);
        call.fieldValues = std::move(request->values);
        call.client = ClientAddress(connection);
    }
    ServeAnswer answer;
    switch (MakeServeCall(*server->workers, std::move(call), server->wait, server->stopping, &answer)) {
    case ServeWait::Answered: break;
    case ServeWait::Busy:
        return Reply(connection, request, method, url, MHD_HTTP_SERVICE_UNAVAILABLE,
                     "the server is busy making other pages; try again in a while\n", kText, nullptr, false);
    case ServeWait::Stopping:
        return Reply(connection, request, method, url, MHD_HTTP_SERVICE_UNAVAILABLE, "the server is stopping\n",
                     kText, nullptr, false);
    case ServeWait::Late: {
        const std::string why = "the page was not made within " + std::to_string(server->pageSeconds) + " seconds";
        const MHD_Result queued = Reply(connection, request, method, url, MHD_HTTP_SERVICE_UNAVAILABLE,
                                        why + "; try again in a while\n", kText, nullptr, false);
        LogDetail("stopped", why + ": its work goes on without an answer");
        return queued;
    }
    }
    const MHD_Result queued = Reply(connection, request, method, url, answer.status, answer.body,
                                    answer.type.c_str(), nullptr, true,
                                    answer.policy.empty() ? nullptr : answer.policy.c_str());
    // The database's whole error, with its statement.
    if (!answer.log.empty()) LogDetail("database", answer.log);
    return queued;
}

void OnCompleted(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Request*>(*state);
    *state = nullptr;
    // The connection waits for its next request (or closes).
    static_cast<Server*>(cls)->gate->Answered(ConnectionFd(connection));
}

// The server's connections as they open and close: the door counts them.
void OnConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    if (code != MHD_CONNECTION_NOTIFY_CLOSED) return;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info != nullptr) static_cast<ServeGate*>(cls)->Closed(info->connect_fd);
}

// The listening socket, or -1.
int Listen(const sockaddr_in& address) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1024) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool ParseListen(const std::string& text, sockaddr_in* address) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const long number = std::stol(port);
    if (number > 65535) return false;
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(uint16_t(number));
    return inet_pton(AF_INET, host.c_str(), &address->sin_addr) == 1;
}

}  // namespace

int RunServe(std::span<char*> args) {
    std::vector<const char*> files;
    const char* database = nullptr;
    std::string listen = "127.0.0.1:8080";
    std::vector<std::string> argNames, argValues, allowedHosts;
    unsigned pageSeconds = kPageSeconds;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string a = args[i];
        const int taken = TakeDbOrArgOption("serve", args, &i, &database, &argNames, &argValues);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if (a == "--listen" && i + 1 < args.size()) {
            listen = args[++i];
        } else if (a == "--allow-host" && i + 1 < args.size()) {
            allowedHosts.emplace_back(args[++i]);
        } else if (a == "--page-seconds" && i + 1 < args.size()) {
            const std::string n = args[++i];
            if (n.empty() || n.size() > 5 || n.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(n) == 0) {
                std::fprintf(stderr, "lorvantine serve: --page-seconds takes a whole number of seconds, 1 or more\n");
                return kExitUsage;
            }
            pageSeconds = unsigned(std::stoul(n));
        } else if (!a.starts_with("--")) {
            files.push_back(args[i]);
        } else {
            return RefuseArgument("serve", args, i);
        }
    }
    sockaddr_in address{};
    if (files.empty() || !ParseListen(listen, &address)) {
        std::fprintf(stderr,
                     "lorvantine serve: expects REPORT... [--db %s] [--arg NAME=VALUE]... [--listen ADDR:PORT]"
                     " [--allow-host NAME]... [--page-seconds N]\n",
                     kDbSynopsis);
        return kExitUsage;
    }
    ServeHosts hosts(listen.substr(0, listen.rfind(':')));
    for (const std::string& name : allowedHosts) {
        if (!hosts.Allow(name)) {
            std::fprintf(stderr, "lorvantine serve: --allow-host '%s' is not a host name\n", name.c_str());
            return kExitUsage;
        }
    }
    Server server;
    server.hosts = &hosts;
    server.pageSeconds = pageSeconds;
    server.wait = std::chrono::seconds(pageSeconds) + kAnswerGrace;
    struct Closer {
        Server* s;
        ~Closer() {
            for (auto& [name, report] : s->reports) lvWebClose(report);
        }
    } closer{&server};
    for (const char* file : files) {
        std::string source, why;
        if (!ReadSourceFile(file, &source, &why)) {
            std::fprintf(stderr, "lorvantine serve: cannot read '%s': %s\n", file, why.c_str());
            return kExitRefused;
        }
        const std::string stem = std::filesystem::path(file).stem().string();
        char message[1024] = {};
        int line = 0, column = 0;
        lvWebReport* report = nullptr;
        const ArgPointers given = PointersOf(argNames, argValues);
        const int rc = lvWebOpen(source.data(), source.size(), database, stem.c_str(), given.names.data(),
                                 given.values.data(), given.names.size(), &report, message, sizeof message, &line,
                                 &column);
        if (rc == 1) {
            std::fprintf(stderr, "lorvantine serve: %s: %s\n", file, message);
            return kExitRefused;
        }
        if (rc != 0) return ReportRefusal("serve", file, rc, message, line, column);
        SayWarning("serve", message);
        lvWebSetDeadline(report, pageSeconds * 1000);
        if (!server.reports.emplace(lvWebName(report), report).second) {
            lvWebClose(report);
            std::fprintf(stderr, "lorvantine serve: two reports are named '%s'\n", stem.c_str());
            return kExitUsage;
        }
    }
    // Each argument must be one that a report declares.
    for (const std::string& name : argNames) {
        bool declared = false;
        for (const auto& [page, report] : server.reports) declared = declared || lvWebDeclares(report, name.c_str()) != 0;
        if (!declared) {
            std::fprintf(stderr, "lorvantine serve: no report declares the retrieval argument '%s'\n", name.c_str());
            return kExitUsage;
        }
    }
    // The server's thread inherits the blocked signals; this thread waits for them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    const int listener = Listen(address);
    if (listener < 0) {
        std::fprintf(stderr, "lorvantine serve: cannot listen on %s\n", listen.c_str());
        return kExitRefused;
    }
    if (std::string why; !LoadHttpLibrary(&why)) {
        close(listener);
        std::fprintf(stderr, "lorvantine serve: the HTTP library cannot be loaded: %s\n", why.c_str());
        return kExitRefused;
    }
    GateLimits limits;
    limits.bodyBytes = kMaxBody;
    // A thread for each connection the server has, and as many again for
    // pages whose connection stopped waiting for them.
    ServeWorkers workers(limits.serving * 2);
    server.workers = &workers;
    MHD_Daemon* daemon = nullptr;
    ServeGate gate(
        listener, limits,
        [&](int fd, const sockaddr* a, unsigned length) {
            return MHD_add_connection(daemon, fd, a, socklen_t(length)) == MHD_YES;
        },
        [](const std::string& client, int status, const char* why) {
            std::fprintf(stderr, "- %s %d %s\n", client.c_str(), status, why);
            std::fflush(stderr);
        });
    server.gate = &gate;
    // The door counts the connections the server has; it never gives it more
    // than it takes. Each has a thread of its own, which waits for its
    // answers.
    daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC |
            MHD_USE_ERROR_LOG,
        0, nullptr, nullptr, OnRequest, &server, MHD_OPTION_CONNECTION_LIMIT, unsigned(limits.serving + 8),
        MHD_OPTION_CONNECTION_TIMEOUT, kTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(256 * 1024),
        MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, &server, MHD_OPTION_NOTIFY_CONNECTION, OnConnection, &gate,
        MHD_OPTION_URI_LOG_CALLBACK, OnUri, &server,
        MHD_OPTION_END);
    if (daemon == nullptr || !gate.Start()) {
        if (daemon != nullptr) MHD_stop_daemon(daemon);
        close(listener);
        std::fprintf(stderr, "lorvantine serve: cannot listen on %s\n", listen.c_str());
        return kExitRefused;
    }
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    std::printf("listening on http://%s:%u/\n", host, unsigned(ntohs(bound.sin_port)));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    // The pages being made are stopped where they can be, the connections
    // waiting for them answered and closed.
    server.stopping = true;
    for (auto& [name, report] : server.reports) lvWebStop(report);
    gate.Stop();
    MHD_stop_daemon(daemon);
    close(listener);
    if (!workers.Finish(kStopMs)) {
        // A page's work that does not stop (its drawing) keeps its thread:
        // the server ends without it.
        std::fprintf(stderr, "- stopping: a page still being made is left unfinished\n");
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(kExitOk);
    }
    return kExitOk;
}

}  // namespace lvcli
