#include "commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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

bool ReadSource(const char* command, std::span<char*> args, std::string* source) {
    if (args.size() != 1) {
        std::fprintf(stderr, "lorvantine %s: expects one FILE\n", command);
        return false;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lorvantine %s: cannot read '%s'\n", command, args[0]);
        return false;
    }
    source->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A refusal as "line:column: message (number)".
int ReportRefusal(const char* command, int id, const char* message, int line, int column) {
    if (id < 0) {
        std::fprintf(stderr, "lorvantine %s: %s\n", command, message);
        return kExitRefused;
    }
    std::printf("%d:%d: %s (%d)\n", line, column, message, id);
    return kExitRefused;
}

int RunCheck(std::span<char*> args) {
    std::string source;
    if (!ReadSource("check", args, &source)) {
        return kExitUsage;
    }
    char message[1024];
    int line = 0;
    int column = 0;
    int id = lvCheckSourceAt(source.data(), source.size(), message, sizeof message, &line, &column);
    if (id == 0) {
        std::printf("%s: compiled\n", args[0]);
        return kExitOk;
    }
    return ReportRefusal("check", id, message, line, column);
}

int RunSyntax(std::span<char*> args) {
    std::string source;
    if (!ReadSource("syntax", args, &source)) {
        return kExitUsage;
    }
    char message[1024];
    int line = 0;
    int column = 0;
    char* text = nullptr;
    int id = lvSyntaxSource(source.data(), source.size(), &text, message, sizeof message, &line, &column);
    if (id != 0) {
        return ReportRefusal("syntax", id, message, line, column);
    }
    std::fputs(text, stdout);
    lvFreeText(text);
    return kExitOk;
}

const Command kCommands[] = {
    {"version", "", "print the engine's version", RunVersion},
    {"check", "FILE", "compile a report source and report its refusal", RunCheck},
    {"syntax", "FILE", "compile a report source and print it as the engine writes it back", RunSyntax},
};

}  // namespace

std::span<const Command> AllCommands() {
    return kCommands;
}

}  // namespace lvcli
