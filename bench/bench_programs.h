// Programs timed side by side: the command-line host beside a baseline doing
// the same work (the database's own shell, sqlite3 or psql, or another
// command of the host), each run as a program with its output going to
// /dev/null. A round runs the baseline and then the host, so that a ratio
// compares runs under the same load. Counters: rows per second; the host's
// peak memory in MiB and per row, the kernel's accounting (maximum resident
// set) of the program alone: it runs from a small launcher, since a program
// spawned by the bench would start with the bench's own peak; the
// baseline's median time and peak; the median of the rounds' wall-time
// ratios (time_vs_NAME, NAME the baseline's) and of their CPU-time ratios
// (cpu_vs_NAME: user plus system time of each program), which holds
// steadier than the wall clock while other work shares the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

struct ProgramOutcome {
    double seconds = -1;  // wall time; -1: the program failed
    double cpuSeconds = 0;
    long peakKb = 0;
};

// Runs a program (argv[0] a path) with its output to /dev/null, from the
// launcher.
ProgramOutcome RunProgram(const std::vector<std::string>& args);

// The iteration time is the host's.
void CompareWithShell(benchmark::State& state, const std::string& shellName, const std::vector<std::string>& shell,
                      const std::vector<std::string>& host, long rows);

// A baseline by its name (for the counters) and its command.
struct NamedProgram {
    std::string name;
    std::vector<std::string> args;
};

// The same beside several baselines, each run before the host in a round;
// the counters of each baseline are named by it.
void CompareWithBaselines(benchmark::State& state, const std::vector<NamedProgram>& baselines,
                          const std::vector<std::string>& host, long rows);
