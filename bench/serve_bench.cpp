// Serving pages: "lorvantine serve" answering GETs of a report's page (a new
// page of the example employee list for each request: its rows retrieved,
// the page made and signed) beside `python3 -m http.server` serving a static
// file of the same page (the same bytes), side by side in one run: four
// clients at once, and one client alone. Each client asks as a browser does:
// HTTP/1.1, keeping its connection open as long as the server keeps it. A
// round times the baseline and then the host over the same number of
// requests, so that the ratio compares them under the same load. Counters:
// gets_per_s (the host), python_gets_per_s, and gets_vs_python, the median
// of the rounds' ratios (above 1: the host answers more pages a second).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kRequests = 400;  // requests a round, for each server
constexpr int kRounds = 5;

// A server started as a program, with the port it says it listens on.
struct Program {
    pid_t pid = -1;
    int port = 0;
};

// Starts a program whose standard output names its port (the first match of
// pattern's group); -1 port when it does not say so in time.
Program Start(const std::vector<std::string>& args, const std::regex& pattern) {
    Program p;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return p;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string seen;
    char buffer[256];
    std::smatch m;
    while (p.pid > 0 && p.port == 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, size_t(n));
        if (std::regex_search(seen, m, pattern)) p.port = std::atoi(m[1].str().c_str());
    }
    close(out[0]);
    return p;
}

void Stop(Program& p) {
    if (p.pid <= 0) return;
    kill(p.pid, SIGTERM);
    int status = 0;
    waitpid(p.pid, &status, 0);
    p.pid = -1;
}

// A client as a browser asks: HTTP/1.1, the connection kept while the
// server keeps it.
class Client {
public:
    explicit Client(int port) : port_(port) {}
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The body of a GET, or false.
    bool Get(const std::string& path, std::string* body) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool fresh = fd_ < 0;
            if (fresh && !Connect()) return false;
            if (Exchange(path, body)) return true;
            Close();
            if (fresh) return false;  // a kept connection may have been closed meanwhile
        }
        return false;
    }

private:
    bool Connect() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            Close();
            return false;
        }
        pending_.clear();
        return true;
    }

    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    bool Exchange(const std::string& path, std::string* body) {
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\nAccept: text/html\r\n\r\n";
        if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return false;
        size_t end = std::string::npos;
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
            if (!Read()) return false;
        const std::string header = pending_.substr(0, end + 4);
        pending_.erase(0, end + 4);
        std::string lower = header;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const size_t length = lower.find("content-length:");
        if (header.compare(0, 12, "HTTP/1.1 200") != 0 && header.compare(0, 12, "HTTP/1.0 200") != 0) { std::fprintf(stderr, "DEBUG header %s\n", header.c_str()); return false; }
        if (length == std::string::npos) return false;
        const size_t bytes = size_t(std::atoll(header.c_str() + length + 15));
        while (pending_.size() < bytes)
            if (!Read()) return false;
        body->assign(pending_, 0, bytes);
        pending_.erase(0, bytes);
        // The server closes after its answer: HTTP/1.0, or said so.
        if (header.compare(0, 8, "HTTP/1.0") == 0 || lower.find("connection: close") != std::string::npos) Close();
        return true;
    }

    bool Read() {
        char buffer[65536];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending_.append(buffer, size_t(n));
        return true;
    }

    int port_;
    int fd_ = -1;
    std::string pending_;
};

// Pages a second over clients asking at once, requests in all; 0 when a
// request failed.
double Rate(int port, const std::string& path, int clients, int requests) {
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Client client(port);
            std::string body;
            for (int i = c; i < requests; i += clients)
                if (!client.Get(path, &body) || body.empty()) { ++failed; std::fprintf(stderr, "DEBUG failed %d %s\n", port, path.c_str()); }
        });
    }
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return failed == 0 && seconds > 0 ? requests / seconds : 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The two servers, started once: the host over the sample database, and
// the baseline over a folder holding one of the host's pages.
struct Servers {
    Program host, python;
    std::string error;

    Servers() {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lv-serve-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "static");
        const std::string db = (dir / "sample.db").string();
        std::ifstream in(std::string(LV_SOURCE_DIR) + "/examples/sample.sql");
        std::stringstream sql;
        sql << in.rdbuf();
        sqlite3* handle = nullptr;
        if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK ||
            sqlite3_exec(handle, sql.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = "the sample database could not be made";
        }
        sqlite3_close(handle);
        if (!error.empty()) return;
        host = Start({LV_CLI_PATH, "serve", std::string(LV_SOURCE_DIR) + "/examples/employee_list.lxs", "--db",
                      "sqlite:" + db, "--listen", "127.0.0.1:0"},
                     std::regex("listening on http://127\\.0\\.0\\.1:([0-9]+)/"));
        std::string page;
        if (host.port == 0 || !Client(host.port).Get("/employee_list", &page)) {
            error = "the host did not serve";
            return;
        }
        std::ofstream((dir / "static" / "page.html").string(), std::ios::binary) << page;
        python = Start({"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                        (dir / "static").string()},
                       std::regex("port ([0-9]+)"));
        if (python.port == 0) error = "python3 -m http.server did not start";
    }
    ~Servers() {
        Stop(host);
        Stop(python);
    }
};

Servers& TheServers() {
    static Servers servers;
    return servers;
}

void ServePages(benchmark::State& state, int clients) {
    Servers& s = TheServers();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<double> ours, theirs, ratios;
    for (auto _ : state) {
        const double baseline = Rate(s.python.port, "/page.html", clients, kRequests);
        const auto start = std::chrono::steady_clock::now();
        const double host = Rate(s.host.port, "/employee_list", clients, kRequests);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (host == 0 || baseline == 0) {
            state.SkipWithError("a request failed");
            return;
        }
        ours.push_back(host);
        theirs.push_back(baseline);
        ratios.push_back(host / baseline);
    }
    state.counters["gets_per_s"] = Median(ours);
    state.counters["python_gets_per_s"] = Median(theirs);
    state.counters["gets_vs_python"] = Median(ratios);
}

void BM_ServePage_FourClients(benchmark::State& state) { ServePages(state, 4); }
void BM_ServePage_OneClient(benchmark::State& state) { ServePages(state, 1); }

}  // namespace

BENCHMARK(BM_ServePage_FourClients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_ServePage_OneClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);
