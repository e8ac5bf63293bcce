// The library command: lists the entries of an object library, adds a
// report to it, takes an entry out into a file, deletes an entry.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "help.h"
#include "refused_argument.h"
#include "platform/shr/nearest_names.h"
#include "lorvantine.h"
#include "source_file.h"
#include "stdout_file.h"

namespace lvcli {
namespace {

void PrintLibraryUsage() {
    for (const Command& c : AllCommands())
        if (c.name == "library") PrintCommandUsage(stderr, c);
}

// Returns the exit code so that callers can print the reason and leave in one statement.
int Failed(const char* message) {
    std::fprintf(stderr, "lorvantine library: %s\n", message);
    return kExitRefused;
}

// The name a report is added under when none is given: its file's name
// without folder and extension ("LIB(NAME)": NAME).
std::string DefaultName(const std::string& report) {
    std::string name = report;
    // The entry in parentheses is cut out before folders and extensions are looked at:
    // "dir/LIB(NAME)" becomes "NAME)" and then "NAME".
    if (!name.empty() && name.back() == ')' && name.rfind('(') != std::string::npos) {
        name = name.substr(name.rfind('(') + 1);
        name.pop_back();
    }
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // The first dot counts, not the last: "reports/sales.v2.rep" gives "sales". A name without a
    // dot stays whole, and ".rep" gives an empty name, which Add refuses.
    size_t dot = name.find('.');
    return name.substr(0, dot);
}

int List(const char* library) {
    char message[1024];
    int failed = 0;
    // WriteRow is handed failed as its context, so an error met while writing rows comes back
    // beside the library's own result in rc.
    int rc = lvLibraryList(library, WriteRow, &failed, message, sizeof message);
    // Rows still in the buffer may fail only now. An error already recorded is kept, and EIO
    // stands in when errno is 0, so that failed cannot stay 0 after a failed flush.
    if (std::fflush(stdout) != 0 && failed == 0) failed = errno != 0 ? errno : EIO;
    // A write failure goes ahead of rc; message is used only when the output itself went well.
    if (failed != 0) return Failed((std::string("cannot write the list: ") + std::strerror(failed)).c_str());
    return rc == 0 ? kExitOk : Failed(message);
}

int Add(const char* library, const char* report, const std::string& name) {
    std::string source;
    std::string why;
    // The file is read before the name is checked, so an unreadable report is refused as such even
    // when it gives no name either.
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
    // Result 1 is reported by its message alone; other failures go on to ReportRefusal with the
    // line and column in the report source.
    if (rc == 1) return Failed(message);
    return ReportRefusal("library", report, rc, message, line, column);
}

int Extract(const char* library, const char* name, const char* out) {
    char message[1024];
    unsigned char* bytes = nullptr;
    size_t size = 0;
    if (lvLibraryExtract(library, name, &bytes, &size, message, sizeof message) != 0) return Failed(message);
    bool written = WriteWholeFile(out, bytes, size);
    // The library allocated the image, so it is given back through the library, whether or not the
    // file was written.
    lvFreeImage(bytes);
    if (!written) {
        std::fprintf(stderr, "lorvantine library: cannot write %s: %s\n", Shown(out).c_str(), std::strerror(errno));
        return kExitRefused;
    }
    return kExitOk;
}


// An action's arguments: those it needs (named for the message when
// missing) and how many more it may take.
struct Action {
    std::string_view name;
    std::vector<std::string_view> needed;
    size_t optional;
};

// The counts must agree with the tests in RunLibrary: add needs one argument and may take one
// more, which is its args.size() of 3 or 4 with LIB and the verb counted.
const Action kActions[] = {
    {"list", {}, 0},
    {"add", {"REPORT"}, 1},
    {"extract", {"NAME", "OUT"}, 0},
    {"delete", {"NAME"}, 0},
};

// Why the arguments after LIB do not make an action: an unknown action (the
// nearest one named), what it lacks, or an argument too many.
int RefuseAction(std::span<char*> args) {
    // Called only once RunLibrary has found no fitting action, so a known verb here has either too
    // many arguments or too few. That is why the subtraction further down cannot wrap below zero.
    if (args.size() < 2) return MissingArgument("library", "the action (list, add, extract or delete)");
    const std::string_view verb = args[1];
    for (const Action& a : kActions) {
        if (a.name != verb) continue;
        const size_t given = args.size() - 2;
        if (given > a.needed.size() + a.optional) {
            // Names the first argument too many: for list that is args[2], for add args[4].
            std::fprintf(stderr, "lorvantine library: %.*s: unexpected argument '%s'\n", int(verb.size()), verb.data(),
                         args[2 + a.needed.size() + a.optional]);
            PrintLibraryUsage();
            return kExitUsage;
        }
        std::string missing;
        // extract with nothing after it gives "extract: NAME and OUT are missing"; with the name
        // given, "extract: OUT is missing".
        for (size_t i = given; i < a.needed.size(); ++i)
            missing += std::string(missing.empty() ? "" : " and ") + std::string(a.needed[i]);
        const std::string what = std::string(verb) + ": " + missing + (a.needed.size() - given > 1 ? " are" : " is");
        std::fprintf(stderr, "lorvantine library: %s missing\n", what.c_str());
        PrintLibraryUsage();
        return kExitUsage;
    }
    std::vector<std::string_view> names;
    for (const Action& a : kActions) names.push_back(a.name);
    const std::string_view nearest = shNearestName(names, verb);
    if (!nearest.empty())
        std::fprintf(stderr, "lorvantine library: unknown action '%s'; did you mean '%.*s'?\n", args[1],
                     int(nearest.size()), nearest.data());
    else
        std::fprintf(stderr, "lorvantine library: unknown action '%s' (list, add, extract or delete)\n", args[1]);
    return kExitUsage;
}

}  // namespace

int RunLibrary(std::span<char*> args) {
    if (args.empty()) return MissingArgument("library", "LIB");
    const char* library = args[0];
    if (IsStdout(library)) {
        std::fprintf(stderr, "lorvantine library: LIB is a file read and changed in place, not standard output\n");
        return kExitUsage;
    }
    // Without an action the verb is empty, matches none of the tests and reaches RefuseAction,
    // which asks for it.
    std::string verb = args.size() > 1 ? args[1] : "";
    if (verb == "list" && args.size() == 2) return List(library);
    if (verb == "add" && (args.size() == 3 || args.size() == 4)) {
        return Add(library, args[2], args.size() == 4 ? std::string(args[3]) : DefaultName(args[2]));
    }
    if (verb == "extract" && args.size() == 4) return Extract(library, args[2], args[3]);
    if (verb == "delete" && args.size() == 3) {
        char message[1024];
        return lvLibraryDelete(library, args[2], message, sizeof message) == 0 ? kExitOk : Failed(message);
    }
    return RefuseAction(args);
}

}  // namespace lvcli
