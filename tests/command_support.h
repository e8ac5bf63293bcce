// Runs a test's command line (node, tidy, pdftotext, olefile) and collects
// what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// The exit code (-1 when the command could not run or did not exit).
inline int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the command prints, whatever its exit code.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    RunCommand(command, &out);
    return out;
}

// Whether the named program is on the path.
inline bool HaveCommand(const std::string& name) {
    std::string out;
    return RunCommand("command -v '" + name + "' >/dev/null 2>&1", &out) == 0;
}
