#include "commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// run REPORT --db sqlite:PATH|postgresql:CONNINFO [--arg NAME=VALUE]...
int RunRun(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        if (a == "--db" && i + 1 < args.size()) {
            std::string db = args[++i];
            if (db.rfind("sqlite:", 0) == 0 && db.size() > 7) {
                database = args[i] + 7;
            } else if (db.rfind("postgresql:", 0) == 0) {
                database = args[i];  // the library reads the scheme
            } else {
                std::fprintf(stderr, "lorvantine run: --db expects sqlite:PATH or postgresql:CONNINFO\n");
                return kExitUsage;
            }
        } else if (a == "--arg" && i + 1 < args.size()) {
            std::string pair = args[++i];
            size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "lorvantine run: --arg expects NAME=VALUE\n");
                return kExitUsage;
            }
            names.push_back(pair.substr(0, eq));
            values.push_back(pair.substr(eq + 1));
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            std::fprintf(stderr, "lorvantine run: unexpected argument '%s'\n", args[i]);
            return kExitUsage;
        }
    }
    if (report == nullptr || database == nullptr) {
        std::fprintf(stderr, "lorvantine run: expects REPORT --db sqlite:PATH|postgresql:CONNINFO [--arg NAME=VALUE]...\n");
        return kExitUsage;
    }
    char* file[] = {const_cast<char*>(report)};
    std::string source;
    if (!ReadSource("run", std::span<char*>(file, 1), &source)) {
        return kExitUsage;
    }
    std::vector<const char*> n;
    std::vector<const char*> v;
    for (size_t i = 0; i < names.size(); ++i) {
        n.push_back(names[i].c_str());
        v.push_back(values[i].c_str());
    }
    char message[1024];
    char* rows = nullptr;
    int rc = lvRunReport(source.data(), source.size(), database, n.data(), v.data(), n.size(), &rows, message,
                         sizeof message);
    if (rc != 0) {
        std::fprintf(stderr, "lorvantine run: %s\n", message);
        return kExitRefused;
    }
    std::fputs(rows, stdout);
    lvFreeText(rows);
    return kExitOk;
}

const Command kCommands[] = {
    {"version", "", "print the engine's version", RunVersion},
    {"check", "FILE", "compile a report source and report its refusal", RunCheck},
    {"syntax", "FILE", "compile a report source and print it as the engine writes it back", RunSyntax},
    {"run", "REPORT --db sqlite:PATH|postgresql:CONNINFO [--arg NAME=VALUE]...",
     "retrieve a report's rows from a database and print them, tab-separated", RunRun},
};

}  // namespace

std::span<const Command> AllCommands() {
    return kCommands;
}

}  // namespace lvcli
