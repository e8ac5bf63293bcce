// print REPORT [--db DB] [--arg NAME=VALUE]... (--pdf FILE|- | --ps FILE|- | --printer QUEUE) [--pages RANGE]
//       [--copies N]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "lorvantine.h"
#include "progress_line.h"
#include "refused_argument.h"
#include "source_file.h"
#include "stdout_file.h"

namespace lvcli {

int RunPrint(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    const char* destination = nullptr;
    const char* pages = nullptr;
    // -1 means no destination yet; the tests below rely on the LV_PRINT_TO_ values not being
    // negative.
    int target = -1;
    // 0 stands for --copies not given and is passed on as it is, since the option itself accepts
    // only 1 to 999.
    int copies = 0;
    std::vector<std::string> pairs;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        int taken = TakeDbOrArgOption("print", args, &i, &database, &pairs, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if ((a == "--pdf" || a == "--ps" || a == "--printer") && i + 1 < args.size()) {
            // A second destination is refused even if it repeats the same option, unlike --pages
            // and --copies, where the last one holds.
            if (target >= 0) {
                std::fprintf(stderr, "lorvantine print: give one of --pdf, --ps and --printer\n");
                return kExitUsage;
            }
            target = a == "--pdf" ? LV_PRINT_TO_PDF : a == "--ps" ? LV_PRINT_TO_POSTSCRIPT : LV_PRINT_TO_QUEUE;
            destination = args[++i];
        } else if (a == "--pages" && i + 1 < args.size()) {
            pages = args[++i];
        } else if (a == "--copies" && i + 1 < args.size()) {
            char* end = nullptr;
            long n = std::strtol(args[++i], &end, 10);
            // Refuses text without digits, trailing characters as in "3x", and numbers out of
            // range; a number too big for long comes back from strtol as its limit and fails the
            // 999 test.
            if (end == args[i] || *end != 0 || n < 1 || n > 999) {
                std::fprintf(stderr, "lorvantine print: --copies expects a number from 1 to 999\n");
                return kExitUsage;
            }
            copies = int(n);
        } else if (report == nullptr && !a.starts_with("--")) {
            // The first argument not starting with "--" is the report; a second one goes to
            // RefuseArgument, as does an option whose value is missing.
            report = args[i];
        } else {
            return RefuseArgument("print", args, i);
        }
    }
    if (report == nullptr) return MissingArgument("print", "REPORT");
    if (target < 0) return MissingArgument("print", "where to print (--pdf FILE|-, --ps FILE|- or --printer QUEUE)");
    // destination cannot be null here, because target and destination are set together.
    if (destination[0] == 0) {
        std::fprintf(stderr, "lorvantine print: the file or queue to print to is empty\n");
        return kExitUsage;
    }
    std::string source;
    std::string why;
    if (!ReadSourceFile(report, &source, &why)) {
        std::fprintf(stderr, "lorvantine print: cannot read '%s': %s\n", report, why.c_str());
        return kExitRefused;
    }
    ArgPointers a = PointersOf(pairs, values);
    char message[1024] = {};
    int line = 0;
    int column = 0;
    int32_t printed = 0;
    int32_t sheets = 0;
    // --pdf - and --ps -: printed whole to a private file, then copied to
    // standard output; what the command says goes to standard error then.
    StdoutFile toStdout;
    const bool piped = target != LV_PRINT_TO_QUEUE && IsStdout(destination);
    // From here on destination names the private file, so the library prints to a path in either
    // case. An empty path means it could not be opened, with the reason in why.
    if (piped && *(destination = toStdout.Open(&why).c_str()) == '\0') {
        std::fprintf(stderr, "lorvantine print: %s\n", why.c_str());
        return kExitRefused;
    }
    ProgressLine progress("print");
    int rc = lvPrintReport(source.data(), source.size(), database, a.names.data(), a.values.data(), a.names.size(),
                           target, destination, pages, copies, &printed, &sheets, message, sizeof message, &line,
                           &column);
    progress.End();
    // Both results carry a message without a place in the source. A refused page range counts as a
    // usage error, because the command line was wrong and not the report.
    if (rc == 1 || rc == LV_PRINT_PAGES_REFUSED) {
        std::fprintf(stderr, "lorvantine print: %s%s\n", rc == LV_PRINT_PAGES_REFUSED ? "--pages: " : "", message);
        return rc == 1 ? kExitRefused : kExitUsage;
    }
    if (rc != 0) return ReportRefusal("print", report, rc, message, line, column);
    SayWarning("print", message);
    // Copied only after the whole report was printed, so a refused one puts no partial document on
    // standard output.
    if (piped && !toStdout.CopyOut(&why)) {
        std::fprintf(stderr, "lorvantine print: %s\n", why.c_str());
        return kExitRefused;
    }
    // The report's pages, and the sheets where a page took several.
    std::FILE* said = piped ? stderr : stdout;
    // With piped output destination holds the private file's name, so the words "standard output"
    // are shown instead.
    std::fprintf(said, "%s: %d page%s", piped ? "standard output" : destination, int(printed),
                 printed == 1 ? "" : "s");
    // Three pages on five sheets read "out.pdf: 3 pages (5 sheets)"; with equal counts the bracket
    // is left out.
    if (sheets != printed) std::fprintf(said, " (%d sheet%s)", int(sheets), sheets == 1 ? "" : "s");
    std::fprintf(said, "\n");
    return kExitOk;
}

}  // namespace lvcli
