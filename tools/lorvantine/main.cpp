// lorvantine: the command-line host of the Lorvantine report engine.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "commands.h"
#include "help.h"
#include "refused_argument.h"
#include "platform/shr/nearest_names.h"
#include "lorvantine.h"

namespace {

// A command's own help: --help anywhere among its arguments, or -h first.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || (i == 2 && std::strcmp(argv[i], "-h") == 0)) return true;
    }
    return false;
}

// A settings file named by LORVANTINE_INI must be there: a misspelt name
// would otherwise run every command with no settings at all.
bool SettingsFileReadable() {
    const char* path = std::getenv("LORVANTINE_INI");
    if (path == nullptr || *path == '\0') return true;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "lorvantine: LORVANTINE_INI names '%s': %s\n", path, std::strerror(errno));
        return false;
    }
    // A folder opens but reads nothing.
    errno = 0;
    std::fgetc(file);
    const int error = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error != 0) {
        std::fprintf(stderr, "lorvantine: LORVANTINE_INI names '%s': %s\n", path, std::strerror(error));
        return false;
    }
    return true;
}

// Standard output written whole, whatever the command: what is left in its
// buffer goes out and it is closed. A write that failed on the way (a full
// disk, the file size limit, a closed descriptor) fails a command that
// would otherwise end with status 0 and its output cut short; the reason
// is the failed write's, which the flush meets again while the bytes it
// could not write are still in the buffer.
int OutputWritten(const char* command, int rc) {
    errno = 0;
    bool failed = std::ferror(stdout) != 0;
    if (std::fflush(stdout) != 0) failed = true;
    int error = errno;
    errno = 0;
    if (std::fclose(stdout) != 0) {
        failed = true;
        if (error == 0) error = errno;
    }
    if (!failed || rc != lvcli::kExitOk) return rc;
    const std::string said = std::string("lorvantine") + (command != nullptr ? std::string(" ") + command : "");
    if (error != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", said.c_str(), std::strerror(error));
    } else {
        std::fprintf(stderr, "%s: cannot write to standard output\n", said.c_str());
    }
    return lvcli::kExitRefused;
}

// A first argument lorvantine does not know: the nearest of the names it
// could be named ("unknown command 'prnt'; did you mean 'print'?"). Where
// an option may stand, a word after one or more dashes is held to
// lorvantine's own options.
int UnknownName(const char* name, bool optionMayStand) {
    const std::string_view given(name);
    const size_t dashes = given.find_first_not_of('-');
    const bool option = optionMayStand && given.size() > 1 && given[0] == '-';
    std::vector<std::string_view> names;
    if (option) {
        names = {"help", "version"};
    } else {
        for (const lvcli::Command& c : lvcli::AllCommands()) names.push_back(c.name);
    }
    const std::string_view nearest =
        dashes == std::string_view::npos ? std::string_view() : shNearestName(names, given.substr(option ? dashes : 0));
    const char* kind = option ? "option" : "command";
    if (!nearest.empty()) {
        std::fprintf(stderr, "lorvantine: unknown %s '%s'; did you mean '%s%.*s'?\n", kind, name, option ? "--" : "",
                     int(nearest.size()), nearest.data());
    } else {
        std::fprintf(stderr, "lorvantine: unknown %s '%s' (lorvantine --help lists them)\n", kind, name);
    }
    return lvcli::kExitUsage;
}

// lorvantine help COMMAND: the command's own help; help help the list.
int HelpOn(int argc, char** argv) {
    if (argc > 3) {
        std::fprintf(stderr, "lorvantine help: expects one COMMAND\n");
        return lvcli::kExitUsage;
    }
    if (std::strcmp(argv[2], "help") == 0) {
        lvcli::PrintMainHelp(stdout);
        return OutputWritten("help", lvcli::kExitOk);
    }
    for (const lvcli::Command& c : lvcli::AllCommands()) {
        if (c.name != argv[2]) continue;
        lvcli::PrintCommandHelp(stdout, c);
        return OutputWritten("help", lvcli::kExitOk);
    }
    return UnknownName(argv[2], false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        lvcli::PrintMainHelp(stderr);
        return lvcli::kExitUsage;
    }
    // A write past the file size limit fails with EFBIG, which the command
    // reports, instead of killing the process and leaving a file cut short.
    signal(SIGXFSZ, SIG_IGN);
    std::string_view first = argv[1];
    if (first == "help" && argc > 2) return HelpOn(argc, argv);
    if (first == "--help" || first == "-h" || first == "help") {
        lvcli::PrintMainHelp(stdout);
        return OutputWritten(nullptr, lvcli::kExitOk);
    }
    if (first == "--version") {
        std::printf("lorvantine %s\n", lvLibraryVersion());
        return OutputWritten(nullptr, lvcli::kExitOk);
    }
    for (const lvcli::Command& c : lvcli::AllCommands()) {
        if (c.name != first) continue;
        if (AsksForHelp(argc, argv)) {
            lvcli::PrintCommandHelp(stdout, c);
            return OutputWritten(argv[1], lvcli::kExitOk);
        }
        if (!SettingsFileReadable()) return lvcli::kExitUsage;
        // Rows go to a file or a pipe in large writes; a terminal sees each line.
        static char outBuffer[1 << 16];
        if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
        // Whatever a command cannot handle ends it with a message, not an abort.
        try {
            // "--db=VALUE" is read as "--db VALUE".
            std::vector<std::string> split =
                lvcli::SplitOptionValues(argv[1], std::span<char*>(argv + 2, size_t(argc - 2)));
            std::vector<char*> args;
            for (std::string& a : split) args.push_back(a.data());
            return OutputWritten(argv[1], c.run(std::span<char*>(args)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lorvantine %s: %s\n", argv[1], e.what());
        } catch (...) {
            std::fprintf(stderr, "lorvantine %s: internal error\n", argv[1]);
        }
        return lvcli::kExitRefused;
    }
    return UnknownName(argv[1], true);
}
