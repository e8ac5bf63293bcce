/*
 * Runs whole programs as child processes and compares their time, CPU use and peak memory. Each
 * benchmark iteration is one round: every baseline runs once, then the host, and the round's
 * ratios are kept for a median at the end. RunProgram starts the launcher with the real command as
 * its arguments, waits for it and then reads the peak from a pipe. A failure shows as negative
 * seconds, which ends the comparison before any counter is set.
 */
#include "bench_programs.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Takes a copy because sorting reorders it. An even count averages the two middle values, so 1, 2,
// 3, 10 gives 2.5; an empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

ProgramOutcome RunProgram(const std::vector<std::string>& args) {
    // The launcher reports the program's peak on a pipe (launcher/launch.c).
    int report[2];
    // With O_CLOEXEC neither original end stays open in the launched program; it sees the pipe
    // only through the duplicate made below.
    if (pipe2(report, O_CLOEXEC) != 0) return {};
    // The "3" names the descriptor the launcher writes to and must match the number given to
    // adddup2.
    std::vector<std::string> launched = {LV_LAUNCH_PATH, "3"};
    launched.insert(launched.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer to the strings in launched, so that vector must stay unchanged until
    // the spawn is done.
    for (const std::string& a : launched) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ProgramOutcome out;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    // The parent has to close its own write end; otherwise the read below would wait forever if
    // the launcher wrote nothing.
    close(report[1]);
    if (spawned) {
        int status = 0;
        rusage usage{};
        // Just a normal exit with code 0 fills in the outcome. A failed spawn, a signal or another
        // exit code leaves seconds at -1.
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The launcher's children's time counts with its own.
            out.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
            char text[32] = {};
            // One byte is held back so that the zero-filled buffer stays terminated for atol.
            const ssize_t n = read(report[0], text, sizeof text - 1);
            out.peakKb = n > 0 ? std::atol(text) : 0;
        }
    }
    close(report[0]);
    posix_spawn_file_actions_destroy(&actions);
    return out;
}

void CompareWithShell(benchmark::State& state, const std::string& shellName, const std::vector<std::string>& shell,
                      const std::vector<std::string>& host, long rows) {
    CompareWithBaselines(state, {{shellName, shell}}, host, rows);
}

void CompareWithBaselines(benchmark::State& state, const std::vector<NamedProgram>& baselines,
                          const std::vector<std::string>& host, long rows) {
    const size_t n = baselines.size();
    long peak = 0;
    std::vector<long> basePeak(n, 0);
    std::vector<std::vector<double>> ratios(n), cpuRatios(n), baseSeconds(n);
    for (auto _ : state) {
        std::vector<ProgramOutcome> base;
        for (const NamedProgram& b : baselines) base.push_back(RunProgram(b.args));
        ProgramOutcome h = RunProgram(host);
        for (const ProgramOutcome& s : base) {
            // A baseline's time is a divisor below, so zero is refused as well; the host's time
            // just must not be the failure mark.
            if (s.seconds <= 0 || h.seconds < 0) {
                state.SkipWithError("a program failed");
                return;
            }
        }
        // The library uses this time when the benchmark is registered with UseManualTime.
        state.SetIterationTime(h.seconds);
        peak = std::max(peak, h.peakKb);
        for (size_t i = 0; i < n; ++i) {
            basePeak[i] = std::max(basePeak[i], base[i].peakKb);
            // Below 1 the host was faster: 1.5 s against 3 s gives 0.5.
            ratios[i].push_back(h.seconds / base[i].seconds);
            // A very short program can report no CPU time, and such a round is left out of the CPU
            // ratios instead of dividing by zero.
            if (base[i].cpuSeconds > 0) cpuRatios[i].push_back(h.cpuSeconds / base[i].cpuSeconds);
            baseSeconds[i].push_back(base[i].seconds);
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    // The peak is in KiB: 204800 becomes 200 MiB, or about 209.7 bytes per row over 1,000,000
    // rows.
    state.counters["peak_MiB"] = double(peak) / 1024.0;
    state.counters["peak_bytes_per_row"] = rows > 0 ? double(peak) * 1024.0 / double(rows) : 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = baselines[i].name;
        state.counters[name + "_ms"] = Median(baseSeconds[i]) * 1000;
        state.counters[name + "_peak_MiB"] = double(basePeak[i]) / 1024.0;
        state.counters["time_vs_" + name] = Median(ratios[i]);
        state.counters["cpu_vs_" + name] = Median(cpuRatios[i]);
    }
}
