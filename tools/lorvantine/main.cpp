// lorvantine: the command-line host of the Lorvantine report engine.
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "commands.h"
#include "lorvantine.h"

namespace {

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: lorvantine [--help | --version] COMMAND [ARGS...]\n"
                 "\n"
                 "commands:\n");
    for (const lvcli::Command& c : lvcli::AllCommands()) {
        std::fprintf(out, "  %-10.*s %-28.*s %.*s\n", int(c.name.size()), c.name.data(),
                     int(c.args.size()), c.args.data(), int(c.summary.size()), c.summary.data());
    }
    std::fprintf(out,
                 "\n"
                 "exit codes: 0 success, 1 the report or the data was refused, 2 usage error\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(stderr);
        return lvcli::kExitUsage;
    }
    // A write past the file size limit fails with EFBIG, which the command
    // reports, instead of killing the process and leaving a file cut short.
    signal(SIGXFSZ, SIG_IGN);
    std::string_view first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp(stdout);
        return lvcli::kExitOk;
    }
    if (first == "--version") {
        std::printf("lorvantine %s\n", lvLibraryVersion());
        return lvcli::kExitOk;
    }
    for (const lvcli::Command& c : lvcli::AllCommands()) {
        if (c.name != first) continue;
        // Rows go to a file or a pipe in large writes; a terminal sees each line.
        static char outBuffer[1 << 16];
        if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
        // Whatever a command cannot handle ends it with a message, not an abort.
        try {
            return c.run(std::span<char*>(argv + 2, size_t(argc - 2)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lorvantine %s: %s\n", argv[1], e.what());
        } catch (...) {
            std::fprintf(stderr, "lorvantine %s: internal error\n", argv[1]);
        }
        return lvcli::kExitRefused;
    }
    std::fprintf(stderr, "lorvantine: unknown command '%s' (try --help)\n", argv[1]);
    return lvcli::kExitUsage;
}
