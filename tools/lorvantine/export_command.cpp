// export REPORT [--db DB] [--arg NAME=VALUE]... --as FORMAT --out FILE [--headers] [--encoding ENC]
//        [--template NAME] [--separator TEXT] [--quote TEXT] [--line-end TEXT] [--keep-line-breaks]
//        [--graph NAME]
// With --as xhtml, FILE is a folder that receives the page and its side files.
// With --graph, FILE receives the data of the report's graph NAME.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "help.h"
#include "platform/shr/nearest_names.h"
#include "lorvantine.h"
#include "progress_line.h"
#include "refused_argument.h"
#include "source_file.h"
#include "stdout_file.h"

namespace lvcli {

namespace {

// Maps an --encoding name to the code handed to the library. No entry may use code 0, which the
// option parsing takes to mean that no name matched.
struct EncodingName {
    const char* name;
    int code;
};
constexpr EncodingName kEncodings[] = {{"utf8", 4}, {"ansi", 2}, {"utf16le", 8}, {"utf16be", 9}};

// A layout text as typed: \t, \r, \n and \\ stand for tab, carriage
// return, line feed and backslash.
std::string Unescaped(const char* text) {
    // Goes left to right and consumes the character after each backslash, so an escaped backslash
    // followed by t gives a backslash and a t, not a tab. Other escaped characters lose their
    // backslash, and a single backslash at the very end is kept.
    std::string out;
    for (const char* p = text; *p != 0; ++p) {
        if (*p != '\\' || p[1] == 0) {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p) {
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        default: out.push_back(*p);
        }
    }
    return out;
}

// A format the library writes; otherwise a usage error that names the
// nearest one.
bool KnownFormat(const char* format, bool graph) {
    // The library's list is walked by index until it answers null. The names passed on the way are
    // kept, so that a failed search can suggest the nearest one.
    std::vector<std::string_view> names;
    for (size_t i = 0;; ++i) {
        const char* name = graph ? lvExportGraphFormatName(i) : lvExportFormatName(i);
        if (name == nullptr) break;
        if (std::strcmp(name, format) == 0) return true;
        names.push_back(name);
    }
    const char* what = graph ? "graph data format" : "format";
    const std::string_view nearest = shNearestName(names, format);
    if (!nearest.empty()) {
        std::fprintf(stderr, "lorvantine export: unknown %s '%s'; did you mean '%.*s'?\n", what, format,
                     int(nearest.size()), nearest.data());
    } else {
        std::fprintf(stderr, "lorvantine export: unknown %s '%s' (lorvantine export --help lists them)\n", what,
                     format);
    }
    return false;
}

}  // namespace

// Parses the options, checks the combinations that depend on one another, then exports through one
// of three library entries: graph data, plain text, or the other formats. Each path ends alike:
// the progress line is ended, a refusal reported, a warning shown, the output copied if it goes to
// standard output, and only then success announced.
int RunExport(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    const char* format = nullptr;
    const char* out = nullptr;
    const char* xmlTemplate = nullptr;
    const char* graph = nullptr;
    bool headers = false;
    // The plain-text layout: a tab after each field, CR LF after each line.
    std::string separator = "\t", quote, lineEnd = "\r\n";
    bool hasQuote = false;
    // Set by each of the four layout options, since the values alone cannot tell a default from
    // the same text typed by the user.
    bool layoutGiven = false;
    lvTextLayout layout{};
    int encoding = -1;  // the format's own: UTF-8, but the ANSI code page for DIF
    std::vector<std::string> pairs;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        int taken = TakeDbOrArgOption("export", args, &i, &database, &pairs, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if (a == "--as" && i + 1 < args.size()) {
            format = args[++i];
        } else if (a == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (a == "--graph" && i + 1 < args.size()) {
            graph = args[++i];
        } else if (a == "--template" && i + 1 < args.size()) {
            xmlTemplate = args[++i];
        } else if (a == "--separator" && i + 1 < args.size()) {
            separator = Unescaped(args[++i]);
            layoutGiven = true;
        } else if (a == "--quote" && i + 1 < args.size()) {
            quote = Unescaped(args[++i]);
            hasQuote = layoutGiven = true;
        } else if (a == "--line-end" && i + 1 < args.size()) {
            lineEnd = Unescaped(args[++i]);
            layoutGiven = true;
        } else if (a == "--keep-line-breaks") {
            layout.keepLineBreaks = 1;
            layoutGiven = true;
        } else if (a == "--headers") {
            headers = true;
        } else if (a == "--encoding" && i + 1 < args.size()) {
            const char* name = args[++i];
            // 0 marks "no match yet" while the table is searched; -1 stays reserved for an option
            // that was not given.
            encoding = 0;
            for (const EncodingName& e : kEncodings) {
                if (std::strcmp(name, e.name) == 0) encoding = e.code;
            }
            if (encoding == 0) {
                std::fprintf(stderr, "lorvantine export: --encoding expects utf8, ansi, utf16le or utf16be\n");
                return kExitUsage;
            }
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            // Reached by unknown options, by a second report name, and by an option whose value is
            // missing, because the tests above require a following argument.
            return RefuseArgument("export", args, i);
        }
    }
    if (report == nullptr) return MissingArgument("export", "REPORT");
    if (format == nullptr) return MissingArgument("export", "--as FORMAT");
    if (out == nullptr) return MissingArgument("export", "--out FILE|-");
    // Has to wait until all the options are read: --graph may come after --as, and it decides
    // which list of formats applies.
    if (!KnownFormat(format, graph != nullptr)) return kExitUsage;
    std::string source;
    std::string why;
    if (!ReadSourceFile(report, &source, &why)) {
        std::fprintf(stderr, "lorvantine export: cannot read '%s': %s\n", report, why.c_str());
        return kExitRefused;
    }
    // Holds pointers into pairs and values, so neither may change from here on.
    ArgPointers a = PointersOf(pairs, values);
    char message[1024] = {};
    int line = 0;
    int column = 0;
    int32_t rows = 0;
    if (layoutGiven && std::strcmp(format, "text") != 0) {
        std::fprintf(stderr, "lorvantine export: --separator, --quote, --line-end and --keep-line-breaks are for --as text\n");
        return kExitUsage;
    }
    if (graph != nullptr && (layoutGiven || xmlTemplate != nullptr)) {
        std::fprintf(stderr, "lorvantine export: --graph takes no text layout and no --template\n");
        return kExitUsage;
    }
    // --out -: written whole to a private file, then copied to standard
    // output; what the command says goes to standard error then.
    StdoutFile toStdout;
    // From here out names the private file when piped, so messages use shownOut instead.
    const bool piped = IsStdout(out);
    if (piped) {
        // Refused before the private file is opened, as a folder cannot be sent down one stream.
        if (std::strcmp(format, "xhtml") == 0) {
            std::fprintf(stderr, "lorvantine export: --as xhtml writes a folder, not standard output\n");
            return kExitUsage;
        }
        std::string why;
        out = toStdout.Open(&why, ReportName(report)).c_str();
        // An empty path is how Open reports failure, with the reason in why.
        if (*out == '\0') {
            std::fprintf(stderr, "lorvantine export: %s\n", why.c_str());
            return kExitRefused;
        }
    }
    // Keeps the closing line out of the exported bytes when those go to standard output.
    std::FILE* said = piped ? stderr : stdout;
    const char* shownOut = piped ? "standard output" : out;
    // 0 once what was written is on standard output, else the exit code.
    auto copied = [&]() {
        std::string why;
        if (!piped) return 0;
        // Checked before anything is copied, so a document whose side files would be lost puts
        // nothing on standard output.
        if (toStdout.WroteBeside()) {
            std::fprintf(stderr, "lorvantine export: --as %s wrote files beside the document (its pictures),"
                                 " which standard output cannot take: give --out FILE\n", format);
            // The casts give every return of the lambda the type int, which its deduced return
            // type needs.
            return int(kExitUsage);
        }
        if (toStdout.CopyOut(&why)) return 0;
        std::fprintf(stderr, "lorvantine export: %s\n", why.c_str());
        return int(kExitRefused);
    };
    int rc = 0;
    ProgressLine progress("export");
    if (graph != nullptr) {
        rc = lvExportGraph(source.data(), source.size(), database, a.names.data(), a.values.data(), a.names.size(),
                           graph, format, out, headers ? 1 : 0, encoding, message, sizeof message, &line, &column);
        // Ended before any message is printed, so that the two do not mix on the terminal.
        progress.End();
        // Code 1 is reported as a bare message; other nonzero codes go through ReportRefusal with
        // their position.
        if (rc == 1) {
            std::fprintf(stderr, "lorvantine export: %s\n", message);
            return kExitRefused;
        }
        if (rc != 0) return ReportRefusal("export", report, rc, message, line, column);
        SayWarning("export", message);
        // Comes before the closing line, so "written to" is never printed for output that failed
        // to arrive.
        if (int failed = copied(); failed != 0) return failed;
        std::fprintf(said, "graph %s written to %s\n", graph, shownOut);
        return kExitOk;
    }
    if (std::strcmp(format, "text") == 0) {
        // An empty text is passed as null, so --separator "" hands over no separator while leaving
        // the option out hands over a tab. The pointers refer to the local strings, which outlive
        // the call.
        layout.separator = separator.empty() ? nullptr : separator.c_str();
        layout.quote = hasQuote && !quote.empty() ? quote.c_str() : nullptr;
        layout.lineEnd = lineEnd.empty() ? nullptr : lineEnd.c_str();
        rc = lvExportPlainText(source.data(), source.size(), database, a.names.data(), a.values.data(),
                               a.names.size(), out, &layout, encoding, &rows, message, sizeof message, &line, &column);
    } else {
        // Kept in a local so that the pointer from c_str() stays valid throughout the call.
        const std::string name = ReportName(report);
        rc = lvExportReportNamed(source.data(), source.size(), name.c_str(), database, a.names.data(),
                                 a.values.data(), a.names.size(), format, out, headers ? 1 : 0, encoding, xmlTemplate,
                                 &rows, message, sizeof message, &line, &column);
    }
    progress.End();
    if (rc == 1) {
        std::fprintf(stderr, "lorvantine export: %s\n", message);
        return kExitRefused;
    }
    if (rc != 0) return ReportRefusal("export", report, rc, message, line, column);
    SayWarning("export", message);
    if (int failed = copied(); failed != 0) return failed;
    std::fprintf(said, "%d rows written to %s\n", int(rows), shownOut);
    return kExitOk;
}

}  // namespace lvcli
