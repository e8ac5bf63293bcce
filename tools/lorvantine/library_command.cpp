// The library command: lists the entries of an object library, adds a
// report to it, takes an entry out into a file, deletes an entry.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "lorvantine.h"
#include "source_file.h"
#include "stdout_file.h"

namespace lvcli {
namespace {

int Usage() {
    std::fprintf(stderr, "lorvantine library: expects LIB (list | add REPORT [NAME] | extract NAME OUT | delete NAME)\n");
    return kExitUsage;
}

int Failed(const char* message) {
    std::fprintf(stderr, "lorvantine library: %s\n", message);
    return kExitRefused;
}

// The name a report is added under when none is given: its file's name
// without folder and extension ("LIB(NAME)": NAME).
std::string DefaultName(const std::string& report) {
    std::string name = report;
    if (!name.empty() && name.back() == ')' && name.rfind('(') != std::string::npos) {
        name = name.substr(name.rfind('(') + 1);
        name.pop_back();
    }
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.find('.');
    return name.substr(0, dot);
}

int List(const char* library) {
    char message[1024];
    int failed = 0;
    int rc = lvLibraryList(library, WriteRow, &failed, message, sizeof message);
    if (std::fflush(stdout) != 0 && failed == 0) failed = errno != 0 ? errno : EIO;
    if (failed != 0) return Failed(std::strerror(failed));
    return rc == 0 ? kExitOk : Failed(message);
}

int Add(const char* library, const char* report, const std::string& name) {
    std::string source;
    std::string why;
    if (!ReadSourceFile(report, &source, &why)) {
        std::fprintf(stderr, "lorvantine library: cannot read '%s': %s\n", report, why.c_str());
        return kExitRefused;
    }
    if (name.empty()) {
        std::fprintf(stderr, "lorvantine library: '%s' gives no name: name the entry\n", report);
        return kExitUsage;
    }
    char message[1024];
    int line = 0;
    int column = 0;
    int rc = lvLibraryAdd(library, source.data(), source.size(), name.c_str(), message, sizeof message, &line,
                          &column);
    if (rc == 0) return kExitOk;
    if (rc == 1) return Failed(message);
    return ReportRefusal("library", report, rc, message, line, column);
}

int Extract(const char* library, const char* name, const char* out) {
    char message[1024];
    unsigned char* bytes = nullptr;
    size_t size = 0;
    if (lvLibraryExtract(library, name, &bytes, &size, message, sizeof message) != 0) return Failed(message);
    bool written = WriteWholeFile(out, bytes, size);
    lvFreeImage(bytes);
    if (!written) {
        std::fprintf(stderr, "lorvantine library: cannot write %s: %s\n", Shown(out).c_str(), std::strerror(errno));
        return kExitRefused;
    }
    return kExitOk;
}

}  // namespace

int RunLibrary(std::span<char*> args) {
    if (args.size() < 2) return Usage();
    const char* library = args[0];
    if (IsStdout(library)) {
        std::fprintf(stderr, "lorvantine library: LIB is a file read and changed in place, not standard output\n");
        return kExitUsage;
    }
    std::string verb = args[1];
    if (verb == "list" && args.size() == 2) return List(library);
    if (verb == "add" && (args.size() == 3 || args.size() == 4)) {
        return Add(library, args[2], args.size() == 4 ? std::string(args[3]) : DefaultName(args[2]));
    }
    if (verb == "extract" && args.size() == 4) return Extract(library, args[2], args[3]);
    if (verb == "delete" && args.size() == 3) {
        char message[1024];
        return lvLibraryDelete(library, args[2], message, sizeof message) == 0 ? kExitOk : Failed(message);
    }
    return Usage();
}

}  // namespace lvcli
