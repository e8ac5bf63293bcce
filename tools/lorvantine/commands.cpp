#include "commands.h"

#include <cstdio>

#include "host/host_api.h"

namespace lvcli {
namespace {

int RunVersion(std::span<char*> args) {
    if (!args.empty()) {
        std::fprintf(stderr, "lorvantine version: takes no arguments\n");
        return kExitUsage;
    }
    std::printf("lorvantine %s\n", lvLibraryVersion());
    return kExitOk;
}

const Command kCommands[] = {
    {"version", "", "print the engine's version", RunVersion},
};

}  // namespace

std::span<const Command> AllCommands() {
    return kCommands;
}

}  // namespace lvcli
