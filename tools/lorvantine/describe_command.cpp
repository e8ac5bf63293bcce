// The describe command and the --modify option shared by run, syntax and
// describe.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "lorvantine.h"
#include "refused_argument.h"
#include "modify_option.h"
#include "source_file.h"

namespace lvcli {

// Splits args in one pass: the --modify texts go to modifies, everything else to rest in its
// original order, so the command's own loop never meets the option. Both lists hold pointers into
// the argument texts, not copies.
bool TakeModifyOptions(const char* command, std::span<char*> args, std::vector<char*>* rest,
                       std::vector<const char*>* modifies) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (std::string(args[i]) != "--modify") {
            rest->push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "lorvantine %s: --modify expects a Modify text\n", command);
            return false;
        }
        // The next argument is taken as it stands, even if it starts with "--".
        modifies->push_back(args[++i]);
    }
    return true;
}

int ReportModifyRefusal(const char* command, const std::vector<const char*>& modifies, const char* message,
                        int line, int column) {
    // The message names its own position; the text it belongs to is the
    // first one that was refused, which the position alone cannot tell:
    // every text is named.
    std::string texts;
    // Two texts A and B come out as 'A', 'B'; the separator is left out before the first.
    for (const char* m : modifies) texts += std::string(texts.empty() ? "" : ", ") + "'" + m + "'";
    const std::string_view text = WithoutPosition(message);
    // The position is printed from line and column, so the message's own prefix is cut off first.
    // The view is printed with an explicit length because it need not end in a null.
    std::fprintf(stderr, "lorvantine %s: --modify %s refused: %d:%d: %.*s\n", command, texts.c_str(), line, column,
                 int(text.size()), text.data());
    return kExitRefused;
}

namespace {

int Usage() {
    std::fprintf(stderr, "lorvantine describe: expects REPORT REQUEST... [--db %s] [--arg NAME=VALUE]..."
                         " [--modify TEXT]...\n",
                 kDbSynopsis);
    return kExitUsage;
}

}  // namespace

// Works in stages: --modify is split off, then --db and --arg are taken, and of what remains the
// first argument is the report and the others are requests. Usage errors return before the report
// file is read.
int RunDescribe(std::span<char*> args) {
    std::vector<char*> rest;
    std::vector<const char*> modifies;
    if (!TakeModifyOptions("describe", args, &rest, &modifies)) return kExitUsage;
    const char* report = nullptr;
    const char* database = nullptr;
    std::vector<const char*> requests;
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (size_t i = 0; i < rest.size(); ++i) {
        std::string a = rest[i];
        int taken = TakeDbOrArgOption("describe", rest, &i, &database, &names, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        // A "--db" or "--arg" that lacks its value also ends here, since the taker answers 0 for
        // it.
        if (a.starts_with("--")) {
            return RefuseArgument("describe", rest, i);
        } else if (report == nullptr) {
            report = rest[i];
        } else {
            requests.push_back(rest[i]);
        }
    }
    if (report == nullptr || requests.empty()) return Usage();
    std::string source;
    std::string why;
    if (!ReadSourceFile(report, &source, &why)) {
        std::fprintf(stderr, "lorvantine describe: cannot read '%s': %s\n", report, why.c_str());
        return kExitRefused;
    }
    // These point into the strings of names and values, which must not change until the library
    // call returns. Both lists grow together, so one count serves for the two.
    std::vector<const char*> n;
    std::vector<const char*> v;
    for (size_t i = 0; i < names.size(); ++i) {
        n.push_back(names[i].c_str());
        v.push_back(values[i].c_str());
    }
    char message[1024] = {};
    int line = 0;
    int column = 0;
    char* answer = nullptr;
    int rc = lvDescribeReport(source.data(), source.size(), database, n.data(), v.data(), n.size(), modifies.data(),
                              modifies.size(), requests.data(), requests.size(), &answer, message, sizeof message,
                              &line, &column);
    // The answer is printed and given back before rc is looked at, so one that comes along with a
    // refusal is still shown and freed.
    if (answer != nullptr) {
        std::printf("%s\n", answer);
        lvFreeText(answer);
    }
    if (rc == 0) {
        SayWarning("describe", message);
        return kExitOk;
    }
    // Tested before the general case because this position lies in a --modify text, and
    // ReportRefusal would show it as a place in the report file.
    if (rc == kModifyRefused) return ReportModifyRefusal("describe", modifies, message, line, column);
    // Without a line there is no place to show, so such refusals fall through to the plain message
    // below, with the same exit code.
    if (rc > 1 && line > 0) return ReportRefusal("describe", report, rc, message, line, column);
    std::fprintf(stderr, "lorvantine describe: %s\n", message);
    return kExitRefused;
}

}  // namespace lvcli
