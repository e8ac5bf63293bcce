/*
 * Carries out several commands of the lorvantine tool and holds the table that ties command names
 * to the functions that run them. Apart from version, a command defined here parses its arguments,
 * loads the report text with ReadSource, hands it to an lv function of the engine and turns the
 * returned code into an exit code. Results go to standard output and messages to standard error,
 * so the output can be piped. Rows and page names arrive through a callback that records write
 * failures, which are looked at after the final flush. Compile refusals are printed in one place,
 * as file, line and column when a position is known.
 */
#include "commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "db_option.h"
#include "lorvantine.h"
#include "progress_line.h"
#include "refused_argument.h"
#include "modify_option.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "source_file.h"
#include "stale_pages.h"
#include "stdout_file.h"

namespace lvcli {
namespace {

// The arguments start after the command's name, so an empty span means the name stood alone.
int RunVersion(std::span<char*> args) {
    if (!args.empty()) {
        std::fprintf(stderr, "lorvantine version: takes no arguments\n");
        return kExitUsage;
    }
    std::printf("lorvantine %s\n", lvLibraryVersion());
    return kExitOk;
}

// The report of a command: 0 read; else the exit code after the message
// (usage for a wrong count of files, refused for a file that cannot be
// read).
int ReadSource(const char* command, std::span<char*> args, std::string* source) {
    // Options are looked for before the files are counted, so that 'check --fast a b' is refused
    // for --fast and not for its count of files. A file whose name starts with two dashes has to
    // be given with a path, as in ./--name.
    for (size_t i = 0; i < args.size(); ++i) {
        if (std::strncmp(args[i], "--", 2) == 0) return RefuseArgument(command, args, i);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "lorvantine %s: expects one FILE\n", command);
        return kExitUsage;
    }
    std::string why;
    if (!ReadSourceFile(args[0], source, &why)) {
        std::fprintf(stderr, "lorvantine %s: cannot read '%s': %s\n", command, args[0], why.c_str());
        return kExitRefused;
    }
    return 0;
}


int RunCheck(std::span<char*> args) {
    std::string source;
    // After a return of 0 the span is known to hold exactly one entry, which is what makes args[0]
    // below valid.
    if (int rc = ReadSource("check", args, &source); rc != 0) return rc;
    char message[1024];
    int line = 0;
    int column = 0;
    int id = lvCheckSourceAt(source.data(), source.size(), message, sizeof message, &line, &column);
    if (id == 0) {
        std::printf("%s: compiled\n", args[0]);
        // A compiled report can still come with a message. It goes to standard error as a warning
        // and leaves the exit code at success.
        if (message[0] != 0) std::fprintf(stderr, "lorvantine check: warning: %s\n", message);
        return kExitOk;
    }
    return ReportRefusal("check", args[0], id, message, line, column);
}

int RunSyntax(std::span<char*> args) {
    std::vector<char*> files;
    std::vector<const char*> modifies;
    // The --modify options are taken out first, so files holds what is left and ReadSource can
    // insist on a single name.
    if (!TakeModifyOptions("syntax", args, &files, &modifies)) {
        return kExitUsage;
    }
    std::string source;
    if (int rc = ReadSource("syntax", files, &source); rc != 0) return rc;
    char message[1024];
    int line = 0;
    int column = 0;
    char* text = nullptr;
    // A file that begins with the bytes QLX is loaded as a compiled report instead of being
    // compiled. With --modify this branch is skipped and the bytes go to the source compiler,
    // since lvSyntaxImage takes no modifications.
    if (source.compare(0, 3, "QLX") == 0 && modifies.empty()) {
        // A compiled report (written by the image command).
        if (lvSyntaxImage(reinterpret_cast<const unsigned char*>(source.data()), source.size(), &text, message,
                          sizeof message) != 0) {
            std::fprintf(stderr, "lorvantine syntax: %s: %s\n", files[0], message);
            return kExitRefused;
        }
        std::fputs(text, stdout);
        // The engine allocated the text, so it goes back through lvFreeText, and only after it has
        // been printed.
        lvFreeText(text);
        return kExitOk;
    }
    int id = lvSyntaxSourceModified(source.data(), source.size(), modifies.data(), modifies.size(), &text, message,
                                    sizeof message, &line, &column);
    // This code is tested before the general one because the message then concerns one of the
    // --modify texts and not the file, so it needs the list of modifies to be reported.
    if (id == kModifyRefused) {
        return ReportModifyRefusal("syntax", modifies, message, line, column);
    }
    if (id != 0) {
        return ReportRefusal("syntax", files[0], id, message, line, column);
    }
    std::fputs(text, stdout);
    lvFreeText(text);
    return kExitOk;
}

// image REPORT OUT [--big-endian]: the compiled form of the report.
int RunImage(std::span<char*> args) {
    std::vector<char*> files;
    bool bigEndian = false;
    // The loop variable has to stay a reference: the index given to RefuseArgument is the distance
    // of its address from the start of the span, which a copy would not give. With 'a --x b' the
    // refused index is 1.
    for (char* arg : args) {
        if (std::strcmp(arg, "--big-endian") == 0) {
            bigEndian = true;
        } else if (std::strncmp(arg, "--", 2) == 0) {
            return RefuseArgument("image", args, size_t(&arg - args.data()));
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "lorvantine image: expects REPORT OUT\n");
        return kExitUsage;
    }
    std::string source;
    // ReadSource expects one file, so it is handed a span over the first name only; the second is
    // the output.
    if (int rc = ReadSource("image", std::span<char*>(files.data(), 1), &source); rc != 0) return rc;
    char message[1024];
    int line = 0;
    int column = 0;
    unsigned char* image = nullptr;
    size_t size = 0;
    int id = lvCompileImage(source.data(), source.size(), bigEndian ? 1 : 0, &image, &size, message, sizeof message,
                            &line, &column);
    if (id != 0) {
        return ReportRefusal("image", files[0], id, message, line, column);
    }
    bool written = WriteWholeFile(files[1], image, size);
    // The image is released before the result of the write is looked at, so the success and the
    // failure path share this one call.
    lvFreeImage(image);
    if (!written) {
        std::fprintf(stderr, "lorvantine image: cannot write %s: %s\n", Shown(files[1]).c_str(), std::strerror(errno));
        return kExitRefused;
    }
    return kExitOk;
}


// Asks on the terminal for an argument the command line did not give.
int AskArgument(void*, const char* name, const char* type, const char* complaint, char* out, size_t capacity) {
    if (complaint != nullptr) std::fprintf(stderr, "lorvantine run: %s\n", complaint);
    // The question goes to standard error, because standard output carries the rows and may be a
    // pipe or a file.
    std::fprintf(stderr, "%s (%s): ", name, type);
    std::fflush(stderr);
    // End of input gives no answer and returns 0; the line feed ends the open prompt line. An
    // empty line is an answer: it returns 1 with an empty string.
    if (std::fgets(out, int(capacity), stdin) == nullptr) {
        std::fputc('\n', stderr);
        return 0;
    }
    // Both line-end characters are cut from the end, so '5\r\n' becomes '5'. Blanks inside or
    // around the answer stay.
    size_t n = std::strlen(out);
    while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) out[--n] = 0;
    return 1;
}

// run REPORT [--db sqlite:PATH|postgresql:CONNINFO] [--arg NAME=VALUE]... [--sort TEXT] [--filter TEXT]
//     [--find EXPR] [--criteria COLUMN=TEXT]... [--import FILE]
int RunRun(std::span<char*> all) {
    std::vector<char*> rest;
    std::vector<const char*> modifies;
    if (!TakeModifyOptions("run", all, &rest, &modifies)) {
        return kExitUsage;
    }
    // The span looks into rest, which must therefore stay unchanged while the arguments are read.
    std::span<char*> args(rest);
    const char* report = nullptr;
    const char* database = nullptr;
    const char* sortText = nullptr;
    const char* filterText = nullptr;
    const char* findText = nullptr;
    std::vector<const char*> criteria;
    const char* importFile = nullptr;
    std::vector<const char*> names;
    std::vector<std::string> values;
    std::vector<std::string> pairs;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // A negative result means the option was refused, a positive one that it was used up and
        // the index moved on, and zero that the argument is for the tests below.
        int taken = TakeDbOrArgOption("run", args, &i, &database, &pairs, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        // An option that stands last has no value, fails the bounds test and ends in
        // RefuseArgument, because the report name may not start with two dashes. When a value does
        // follow, it is taken as it stands, even if it begins with dashes. A repeated --sort,
        // --filter or --find replaces the earlier one.
        if ((a == "--sort" || a == "--filter" || a == "--find") && i + 1 < args.size()) {
            (a == "--sort" ? sortText : a == "--filter" ? filterText : findText) = args[++i];
        } else if (a == "--criteria" && i + 1 < args.size()) {
            criteria.push_back(args[++i]);
        } else if (a == "--import" && i + 1 < args.size()) {
            importFile = args[++i];
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            return RefuseArgument("run", args, i);
        }
    }
    // The search call has no parameters for criteria or an import file, so the combination is
    // refused rather than dropped in silence.
    if (findText != nullptr && (!criteria.empty() || importFile != nullptr)) {
        std::fprintf(stderr, "lorvantine run: --find goes without --criteria and --import\n");
        return kExitUsage;
    }
    if (report == nullptr) return MissingArgument("run", "REPORT");
    // ReadSource takes a span of char*, hence the cast; it reads the name and does not write to
    // it.
    char* file[] = {const_cast<char*>(report)};
    std::string source;
    if (int rc = ReadSource("run", std::span<char*>(file, 1), &source); rc != 0) return rc;
    std::vector<const char*> v;
    // The pointers are collected only now that parsing is over. While pairs and values were still
    // growing, a reallocation could have moved the strings and left earlier pointers dangling.
    // Entry i of one vector belongs to entry i of the other.
    for (size_t i = 0; i < pairs.size(); ++i) {
        names.push_back(pairs[i].c_str());
        v.push_back(values[i].c_str());
    }
    // The buffer starts empty so that SayWarning at the end stays silent when the engine writes
    // nothing into it.
    char message[1024] = {};
    int writeError = 0;
    int line = 0;
    int column = 0;
    int rc = 0;
    // Missing retrieval arguments are asked for when a person is there to
    // answer; otherwise they refuse the run.
    if (isatty(STDIN_FILENO)) lvSetArgumentPrompt(AskArgument, nullptr);
    if (findText != nullptr) {
        // The first row where the expression holds, instead of the rows.
        int32_t found = 0;
        rc = lvFindReportRow(source.data(), source.size(), database, names.data(), v.data(), names.size(),
                             modifies.data(), modifies.size(), sortText, filterText, findText, &found, message,
                             sizeof message, &line, &column);
        // The number is printed only after a successful search. A failed printf is kept in
        // writeError and reported with the other write failures below.
        if (rc == 0 && std::printf("%d\n", int(found)) < 0) writeError = errno != 0 ? errno : EIO;
    } else {
        // An import shows how far it got, unless the rows share the terminal.
        ProgressLine progress(importFile != nullptr && !isatty(STDOUT_FILENO) ? "run" : nullptr);
        // Rows are printed by WriteRow while the call runs, so some may already be out when it
        // fails. The progress object is destroyed at the end of this branch, before the messages
        // below are written.
        rc = lvRunReportCriteria(source.data(), source.size(), database, names.data(), v.data(), names.size(),
                                 modifies.data(), modifies.size(), sortText, filterText, criteria.data(),
                                 criteria.size(), importFile, WriteRow, &writeError, message, sizeof message, &line,
                                 &column);
    }
    if (rc == kModifyRefused) {
        return ReportModifyRefusal("run", modifies, message, line, column);
    }
    // Rows may still wait in the stdio buffer, so a full disk can show up only at this flush. An
    // error recorded earlier is kept, as it is the first cause.
    if (std::fflush(stdout) != 0 && writeError == 0) writeError = errno != 0 ? errno : EIO;
    // Write failures are reported before rc is examined, because a failing WriteRow also returns 1
    // to the engine and the engine's message would hide the real cause.
    if (writeError != 0) {
        std::fprintf(stderr, "lorvantine run: cannot write the rows: %s\n", std::strerror(writeError));
        return kExitRefused;
    }
    // Only a code above 1 with a known line is printed as a position in the report; other failures
    // get the plain message.
    if (rc > 1 && line > 0) return ReportRefusal("run", report, rc, message, line, column);
    if (rc != 0) {
        std::fprintf(stderr, "lorvantine run: %s\n", message);
        return kExitRefused;
    }
    SayWarning("run", message);
    return kExitOk;
}

// render REPORT [--db DB] [--arg NAME=VALUE]... --png DIR [--zoom N] [--preview]
int RunRender(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    const char* dir = nullptr;
    // Zero stands for no --zoom given and is passed on as such; the option itself cannot produce
    // it.
    int zoom = 0;
    bool preview = false;
    std::vector<std::string> pairs;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        int taken = TakeDbOrArgOption("render", args, &i, &database, &pairs, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if (a == "--preview") {
            preview = true;
        } else if (a == "--png" && i + 1 < args.size()) {
            dir = args[++i];
        } else if (a == "--zoom" && i + 1 < args.size()) {
            char* end = nullptr;
            long n = std::strtol(args[++i], &end, 10);
            // Text without digits leaves end at the start, and '150%' leaves it at the percent
            // sign, so both are refused. A number too large for a long comes back as the largest
            // long and fails the upper limit.
            if (end == args[i] || *end != 0 || n < 10 || n > 1000) {
                std::fprintf(stderr, "lorvantine render: --zoom expects a percent from 10 to 1000\n");
                return kExitUsage;
            }
            zoom = int(n);
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            return RefuseArgument("render", args, i);
        }
    }
    if (report == nullptr) return MissingArgument("render", "REPORT");
    if (dir == nullptr) return MissingArgument("render", "--png DIR (the folder of the pages)");
    if (IsStdout(dir)) {
        std::fprintf(stderr, "lorvantine render: --png writes a folder of PNG pages, not standard output\n");
        return kExitUsage;
    }
    char* file[] = {const_cast<char*>(report)};
    std::string source;
    if (int rc = ReadSource("render", std::span<char*>(file, 1), &source); rc != 0) return rc;
    ArgPointers a = PointersOf(pairs, values);
    char message[1024] = {};
    int writeError = 0;
    int line = 0;
    int column = 0;
    // Each page written is a line of the list; they are counted.
    struct Listed {
        // The callback receives a single context pointer, so the error and the page count travel
        // together in this struct.
        int writeError = 0;
        long pages = 0;
    } listed;
    // The lambda captures nothing, which lets it convert to the plain function pointer the engine
    // takes; its state comes in through context.
    auto list = [](void* context, const char* line, size_t bytes) {
        auto* l = static_cast<Listed*>(context);
        // The page is counted before its line is written. A failed line does no harm to the
        // count's use, since the command then returns before old pages are removed.
        ++l->pages;
        return WriteRow(&l->writeError, line, bytes);
    };
    // Both functions have the same signature, so the choice is made once and a single call serves
    // both.
    auto* render = preview ? lvRenderPreview : lvRenderReport;
    int rc = render(source.data(), source.size(), database, a.names.data(), a.values.data(), a.names.size(), dir, zoom,
                    list, &listed, message, sizeof message, &line, &column);
    writeError = listed.writeError;
    if (std::fflush(stdout) != 0 && writeError == 0) writeError = errno != 0 ? errno : EIO;
    if (writeError != 0) {
        std::fprintf(stderr, "lorvantine render: cannot write the list of files: %s\n", std::strerror(writeError));
        return kExitRefused;
    }
    if (rc == 1) {
        std::fprintf(stderr, "lorvantine render: %s\n", message);
        return kExitRefused;
    }
    if (rc != 0) return ReportRefusal("render", report, rc, message, line, column);
    // The folder holds this render's pages only.
    std::string why;
    // Removal comes after every failure return above, so a refused render leaves the older pages
    // alone. If five pages were there and three were drawn now, the count is 3 and pages 4 and 5
    // go.
    if (!RemovePagesBeyond(dir, listed.pages, &why)) {
        std::fprintf(stderr, "lorvantine render: %s\n", why.c_str());
        return kExitRefused;
    }
    SayWarning("render", message);
    return kExitOk;
}

// save REPORT [--db DB] [--arg NAME=VALUE]... --out FILE [--portable]
int RunSave(std::span<char*> args) {
    const char* report = nullptr;
    const char* database = nullptr;
    const char* out = nullptr;
    bool portable = false;
    std::vector<std::string> pairs;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        int taken = TakeDbOrArgOption("save", args, &i, &database, &pairs, &values);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if (a == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (a == "--portable") {
            portable = true;
        } else if (report == nullptr && !a.starts_with("--")) {
            report = args[i];
        } else {
            return RefuseArgument("save", args, i);
        }
    }
    if (report == nullptr) return MissingArgument("save", "REPORT");
    if (out == nullptr) return MissingArgument("save", "--out FILE|-");
    char* file[] = {const_cast<char*>(report)};
    std::string source;
    if (int rc = ReadSource("save", std::span<char*>(file, 1), &source); rc != 0) return rc;
    ArgPointers a = PointersOf(pairs, values);
    char message[1024];
    int line = 0;
    int column = 0;
    int32_t rows = 0;
    // --out -: written whole to a private file, then copied.
    StdoutFile toStdout;
    std::string why;
    const bool piped = IsStdout(out);
    // For standard output, out is redirected inside the condition to the path of the private file;
    // an empty path means it could not be opened and why says the reason. A named file skips the
    // assignment. toStdout has to live until CopyOut below.
    if (piped && *(out = toStdout.Open(&why).c_str()) == '\0') {
        std::fprintf(stderr, "lorvantine save: %s\n", why.c_str());
        return kExitRefused;
    }
    ProgressLine progress("save");
    int rc = lvSaveReport(source.data(), source.size(), database, a.names.data(), a.values.data(), a.names.size(),
                          out, portable ? 1 : 0, &rows, message, sizeof message, &line, &column);
    // The progress line is ended before any message is printed, so the two do not mix on the
    // terminal.
    progress.End();
    if (rc == 1) {
        std::fprintf(stderr, "lorvantine save: %s\n", message);
        return kExitRefused;
    }
    if (rc != 0) return ReportRefusal("save", file[0], rc, message, line, column);
    // Copying waits until the save has succeeded, so a refused save puts no partial file on
    // standard output.
    if (piped && !toStdout.CopyOut(&why)) {
        std::fprintf(stderr, "lorvantine save: %s\n", why.c_str());
        return kExitRefused;
    }
    return kExitOk;
}

// An entry gives the name, a short summary, the form of the arguments, a longer description and
// the function to run. The texts repeat options, limits and defaults by hand, so a change to a
// command's parsing has to be made here too.
const Command kCommands[] = {
    {"version", "print the engine's version",
     "", "print the engine's version", RunVersion},
    {"check", "compile a report source and say whether it compiles",
     "FILE", "compile a report source and report its refusal", RunCheck},
    {"syntax", "print a report as the engine writes it back",
     "FILE [--modify TEXT]...",
     "compile a report source (or load a compiled report) and print it as the engine writes it back", RunSyntax},
    {"image", "write a report's compiled form",
     "REPORT OUT|- [--big-endian]",
     "compile a report source and write its compiled form to OUT (-: standard output)", RunImage},
    {"run", "retrieve a report's rows and print them",
     "REPORT [--db sqlite:PATH|postgresql:CONNINFO] [--arg NAME=VALUE]... [--sort TEXT] [--filter TEXT]"
            " [--find EXPR] [--criteria COLUMN=TEXT]... [--import FILE] [--modify TEXT]...",
     "retrieve a report's rows from a database (read-only; without --db the report's inline data rows) and print"
     " them as they arrive, tab-separated; with --find the number of the first row where EXPR is true, or 0",
     RunRun},
    {"describe", "answer Describe requests about a report",
     "REPORT REQUEST... [--db DB] [--arg NAME=VALUE]... [--modify TEXT]...",
     "answer Describe requests, after retrieving when a database is given (--modify TEXT on run, syntax and"
     " describe applies Modify first)",
     RunDescribe},
    {"edit", "change a report's rows by a script and update the database",
     "REPORT [--db DB] [--arg NAME=VALUE]... --script FILE|-",
     "retrieve a report's rows, run an edit script (set ROW COLUMN VALUE, insert [COLUMN=VALUE]..., delete ROW,"
     " blob ROW COLUMN FILE, sort, filter, rows, import FILE, update, changes save|apply FILE, save FILE) and print"
     " what happened",
     RunEdit},
    {"view", "open a report in a desktop window",
     "REPORT [--db DB] [--arg NAME=VALUE]... [--size WIDTHxHEIGHT]",
     "open the report's window on the desktop (GTK): scroll, edit in place, Ctrl+S saves through the report's"
     " update; closing with unsaved changes asks whether to save",
     RunView},
    {"serve", "serve reports as editable web pages",
     "REPORT... [--db DB] [--arg NAME=VALUE]... [--listen ADDR:PORT] [--allow-host NAME]... [--page-seconds N]",
     "serve the reports as editable web pages over HTTP (127.0.0.1:8080 unless --listen says otherwise; port 0"
     " picks a free one): GET /NAME shows a page, its buttons page, insert, delete and save through the report's"
     " update, each post checked as the report's window checks typed values; --arg gives a retrieval argument"
     " (the page's address may give another); requests are answered for the listening address and loopback"
     " names, and for each NAME of --allow-host; a page not made within N seconds (30) is answered 503 while"
     " other pages are served; one log line per request on standard error",
     RunServe},
    {"render", "draw a report's pages as PNG images",
     "REPORT [--db DB] [--arg NAME=VALUE]... --png DIR [--zoom N] [--preview]",
     "retrieve a report's rows and draw each page of its screen view (800 x 600) as DIR/page-N.png; with --preview"
     " each printed page on its sheet of paper as the print preview shows it; pages of an earlier render in DIR"
     " beyond the new ones are removed once these are written",
     RunRender},
    {"print", "print a report to a PDF or PostScript file or a print queue",
     "REPORT [--db DB] [--arg NAME=VALUE]... (--pdf FILE|- | --ps FILE|- | --printer QUEUE) [--pages RANGE]"
              " [--copies N]",
     "retrieve a report's rows and print it on the report's paper (print.paper.size: A4, A3, A5, Legal, a custom"
     " size; US Letter when it names none) to a PDF or PostScript file (-: standard output) or to a CUPS print"
     " queue (--pages 1,3-4: those pages only)",
     RunPrint},
    {"save", "write a report with its rows as a saved-report file",
     "REPORT [--db DB] [--arg NAME=VALUE]... --out FILE|- [--portable]",
     "retrieve a report's rows and write the report with them as a saved-report file (a compound file; with"
     " --portable the engine's portable storage form)",
     RunSave},
    {"export", "write a report's rows (or a graph's data) in another format",
     "REPORT [--db DB] [--arg NAME=VALUE]... --as FORMAT --out FILE|- [--headers] [--encoding ENC] [--template NAME]"
               " [--separator TEXT] [--quote TEXT] [--line-end TEXT] [--keep-line-breaks] [--graph NAME]",
     "retrieve a report's rows and write them as FORMAT to FILE (-: standard output): text (the report's layout"
     " as lines of fields: --separator"
     " after each field, default a tab, --quote around each value, --line-end after each line, default \\r\\n,"
     " --keep-line-breaks keeps line breaks inside values), tsv (tab-separated data), csv, excel (.xls), excel5, xlsx,"
     " sylk, wks, wk1, dif, dbase2, dbase3, sql, report (a saved-report file), xml, xsd (the XML export's schema),"
     " dtd (its DTD), xslfo, pdf, html, htmlpage, xhtml (FILE is a folder for the page and its files), wmf or"
     " emf; --headers adds a row of"
     " column names, --encoding (utf8, ansi, utf16le, utf16be) that of the text formats, --template the XML"
     " export template to write by; with --graph NAME the data of the report's graph NAME instead, a row of"
     " series, category and value per point, as xlsx, excel (or xls), excel5, excel8, text (or tsv), csv, sylk"
     " (or slk), wks, wk1, dif, dbase2, dbase3 (or dbf), sql or xml",
     RunExport},
    {"generate", "write report source for a SELECT, or a crosstab report",
     "--db DB --select SQL [--style TEXT] [--arg NAME=TYPE]... [--out FILE|-]  |  --style crosstab"
                 " --columns LIST --rows LIST --values LIST [--dynamic]",
     "write report source for a SELECT the database describes (without running it): its columns, the table it"
     " updates through its key, and a layout; --style TEXT picks it with a style string such as"
     " 'style(type=group) group(1) title(\"Sales\")' (types tabular, the default, grid, spreadsheet, query, form,"
     " group, label, nested, graph, ole, tree, gridtree); or a crosstab report over the select's rows",
     RunGenerate},
    {"library", "list, add, extract or delete an object library's entries",
     "LIB (list | add REPORT [NAME] | extract NAME OUT|- | delete NAME)",
     "list the entries of an object library, add a report to it (as NAME.lxo; NAME defaults to the report's"
     " file name), write an entry's bytes to OUT (-: standard output), delete an entry",
     RunLibrary},
};

}  // namespace

// The row callback: context must point to an int that receives the error number. It returns 0 to
// go on and 1 after a short write.
int WriteRow(void* context, const char* line, size_t bytes) {
    // errno is cleared below because a successful call need not reset it; a leftover value would
    // otherwise be reported as the cause. When a short write sets none, EIO stands in, so the
    // caller never sees a failure as 0.
    auto* failed = static_cast<int*>(context);
    errno = 0;
    // The command writes from one thread: no lock a line.
    if (fwrite_unlocked(line, 1, bytes, stdout) != bytes) {
        *failed = errno != 0 ? errno : EIO;
        return 1;
    }
    return 0;
}

// True means that all bytes were accepted and that the flush or close succeeded as well. On
// failure errno is made nonzero, so that the caller can print a reason with strerror. Zero bytes
// count as written.
bool WriteWholeFile(const char* path, const void* bytes, size_t size) {
    errno = 0;
    if (IsStdout(path)) {
        bool written = std::fwrite(bytes, 1, size, stdout) == size;
        // Buffered bytes can fail as late as the flush, so its result counts as part of the write.
        if (std::fflush(stdout) != 0) written = false;
        if (!written && errno == 0) errno = EIO;
        return written;
    }
    shFile* out = shFileOpenWrite(text16::FromUtf8(path));
    bool written = out != nullptr && shFileWrite(out, bytes, size) == size;
    // The file is closed even after a short write, and a failing close turns a complete write into
    // a failure. Null means the open failed, and there is nothing to close.
    if (out != nullptr && !shFileClose(out)) written = false;
    if (!written && errno == 0) errno = EIO;
    return written;
}

// The result is a view into the given message, which must outlive it. A message that lacks any
// part of the prefix comes back whole.
std::string_view WithoutPosition(std::string_view message) {
    // "Line 7  Column 20: incorrect syntax." says where once more.
    if (!message.starts_with("Line ")) return message;
    const size_t column = message.find("Column ");
    // The colon is sought from 'Column ' onward, so an earlier one is not taken for the end of the
    // prefix. In the example above 'Column ' starts at 8 and the colon is at 17, so the text
    // starts at 19.
    const size_t colon = message.find(": ", column == std::string_view::npos ? 0 : column);
    if (column == std::string_view::npos || colon == std::string_view::npos) return message;
    return message.substr(colon + 2);
}

namespace {

// The position a refusal's "Line 7  Column 20: ..." gives, for the entries
// that say it only in their message.
void PositionInMessage(std::string_view message, int* line, int* column) {
    // An unchanged result from WithoutPosition shows that the prefix is incomplete, so line and
    // column keep their values.
    if (!message.starts_with("Line ") || WithoutPosition(message) == message) return;
    int l = 0;
    int c = 0;
    // The copy gives sscanf a terminated string. Forty characters hold the prefix even with two
    // ten-digit numbers, which takes 34. The single blank in the format matches the two blanks of
    // the message.
    if (std::sscanf(std::string(message.substr(0, 40)).c_str(), "Line %d Column %d", &l, &c) == 2 && l > 0) {
        *line = l;
        *column = c;
    }
}

}  // namespace

int ReportRefusal(const char* command, const char* file, int id, const char* message, int line, int column) {
    // A line given by the engine is trusted over the message; the text is parsed only when none
    // was given.
    if (line <= 0) PositionInMessage(message, &line, &column);
    // A negative id, or a message without a position, gets the plain form with the command's name
    // and the message uncut.
    if (id < 0 || line <= 0) {
        std::fprintf(stderr, "lorvantine %s: %s: %s\n", command, file, message);
        return kExitRefused;
    }
    const std::string_view text = WithoutPosition(message);
    std::fprintf(stderr, "%s:%d:%d: %.*s (%d)\n", file, line, column, int(text.size()), text.data(), id);
    return kExitRefused;
}

// Null and empty messages print nothing, so commands can call this after each success without a
// test of their own. The exit code is not affected.
void SayWarning(const char* command, const char* message) {
    if (message != nullptr && message[0] != '\0') std::fprintf(stderr, "lorvantine %s: warning: %s\n", command, message);
}

// The span looks at an array that lives as long as the program, so callers may keep it.
std::span<const Command> AllCommands() {
    return kCommands;
}

}  // namespace lvcli
