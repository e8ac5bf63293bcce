// The edit command: retrieves a report's rows from a database (without one:
// its own rows, or those of a saved-report file), runs an edit script
// against them and prints what happened, line by line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "lorvantine.h"
#include "refused_argument.h"
#include "source_file.h"

namespace lvcli {

namespace {

// The lines of the edit go to standard output, or, when the script writes
// a file there, to standard error.
struct Said {
    std::FILE* to;
    int failed = 0;
};

int WriteLine(void* context, const char* line, size_t bytes) {
    auto* said = static_cast<Said*>(context);
    errno = 0;
    if (std::fwrite(line, 1, bytes, said->to) != bytes) {
        said->failed = errno != 0 ? errno : EIO;
        return 1;
    }
    return 0;
}

// The bytes of a file the script writes to standard output, written
// through at once, so that the script's line after them says whether they
// went.
int WriteOut(void* context, const char* bytes, size_t size) {
    auto* failed = static_cast<int*>(context);
    errno = 0;
    if (std::fwrite(bytes, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        *failed = errno != 0 ? errno : EIO;
        return 1;
    }
    return 0;
}

bool ReadScript(const char* name, std::string* script, std::string* why) {
    if (std::string(name) != "-") return ReadSourceFile(name, script, why);
    script->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int RunEdit(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    const char* scriptName = nullptr;
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        int taken = TakeDbOrArgOption("edit", args, &i, &database, &names, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if (a == "--script" && i + 1 < args.size()) {
            scriptName = args[++i];
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            return RefuseArgument("edit", args, i);
        }
    }
    if (report == nullptr) return MissingArgument("edit", "REPORT");
    if (scriptName == nullptr) return MissingArgument("edit", "--script FILE|-");
    std::string source;
    std::string script;
    std::string why;
    if (!ReadSourceFile(report, &source, &why)) {
        std::fprintf(stderr, "lorvantine edit: cannot read '%s': %s\n", report, why.c_str());
        return kExitRefused;
    }
    if (!ReadScript(scriptName, &script, &why)) {
        std::fprintf(stderr, "lorvantine edit: cannot read the script '%s': %s\n", scriptName, why.c_str());
        return kExitRefused;
    }
    std::vector<const char*> n;
    std::vector<const char*> v;
    for (size_t i = 0; i < names.size(); ++i) {
        n.push_back(names[i].c_str());
        v.push_back(values[i].c_str());
    }
    char message[1024];
    Said said{lvEditScriptWritesOut(script.data(), script.size()) != 0 ? stderr : stdout};
    int writeError = 0;
    int rc = lvEditReportOut(source.data(), source.size(), database, n.data(), v.data(), n.size(), script.data(),
                             script.size(), WriteLine, &said, WriteOut, &writeError, message, sizeof message);
    if (writeError == 0 && said.to == stdout) writeError = said.failed;
    if (std::fflush(stdout) != 0 && writeError == 0) writeError = errno != 0 ? errno : EIO;
    if (writeError != 0) {
        std::fprintf(stderr, "lorvantine edit: cannot write the output: %s\n", std::strerror(writeError));
        return kExitRefused;
    }
    if (rc == LV_EDIT_SCRIPT_REFUSED) {
        std::fprintf(stderr, "lorvantine edit: %s\n", message);
        return kExitUsage;
    }
    if (rc > 1) return ReportRefusal("edit", report, rc, message, 0, 0);
    if (rc != 0) {
        std::fprintf(stderr, "lorvantine edit: %s\n", message);
        return kExitRefused;
    }
    SayWarning("edit", message);
    return kExitOk;
}

}  // namespace lvcli
