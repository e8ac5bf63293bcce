// The generate command: report source for a SELECT that the database
// describes, on standard output or into a file; with the style "crosstab"
// a crosstab report over the select's rows.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "lorvantine.h"
#include "progress_line.h"
#include "refused_argument.h"
#include "stdout_file.h"

namespace lvcli {

namespace {

// Lower-cases a copy of the style, so "Crosstab" and "CROSSTAB" both count; a null style, meaning
// none was given, does not. The cast matters because tolower is undefined for negative char
// values.
bool IsCrosstabStyle(const char* style) {
    if (style == nullptr) return false;
    std::string s = style;
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s == "crosstab";
}

}  // namespace

// generate --db DB --select SQL [--style TEXT] [--arg NAME=TYPE]... [--out FILE]
// generate --db DB --select SQL --style crosstab --columns LIST --rows LIST --values LIST [--dynamic]
//          [--out FILE]
int RunGenerate(std::span<char*> args) {
    const char* database = nullptr;
    const char* select = nullptr;
    const char* style = nullptr;
    const char* out = nullptr;
    const char* lists[3] = {nullptr, nullptr, nullptr};  // columns, rows, values
    bool dynamic = false;
    std::vector<std::string> names;
    std::vector<std::string> types;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // A negative answer ends the command as a usage error, a positive one means the argument
        // was taken; zero leaves it to the tests below.
        int taken = TakeDbOrArgOption("generate", args, &i, &database, &names, &types);
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        // An option standing last has no value, fails the i + 1 test and ends in RefuseArgument.
        // When an option is repeated, its last value holds.
        if ((a == "--select" || a == "--style" || a == "--out") && i + 1 < args.size()) {
            (a == "--select" ? select : a == "--style" ? style : out) = args[++i];
        } else if (a == "--dynamic") {
            dynamic = true;
        } else if ((a == "--columns" || a == "--rows" || a == "--values") && i + 1 < args.size()) {
            lists[a == "--columns" ? 0 : a == "--rows" ? 1 : 2] = args[++i];
        } else {
            return RefuseArgument("generate", args, i);
        }
    }
    if (database == nullptr) return MissingArgument("generate", "--db DB");
    if (select == nullptr) return MissingArgument("generate", "--select SQL");
    bool crosstab = IsCrosstabStyle(style);
    // The first comparison refuses crosstab options without the style, and the style without any
    // of them; the second part demands all three lists and no --arg. With --style crosstab,
    // --columns A and --rows B the comparison passes, but lists[2] is still null, so the command
    // is refused.
    if (crosstab != (lists[0] != nullptr || lists[1] != nullptr || lists[2] != nullptr || dynamic) ||
        (crosstab && (lists[0] == nullptr || lists[1] == nullptr || lists[2] == nullptr || !names.empty()))) {
        std::fprintf(stderr, "lorvantine generate: the crosstab style takes --columns, --rows and --values (and"
                             " --dynamic, no --arg); other styles take none of them\n");
        return kExitUsage;
    }
    // The library takes plain C arrays. These pointers reach into names and types, which must not
    // change until the call has returned; types needs an entry for each name.
    std::vector<const char*> argNames, argTypes;
    for (size_t i = 0; i < names.size(); ++i) {
        argNames.push_back(names[i].c_str());
        argTypes.push_back(types[i].c_str());
    }
    char message[1024];
    char* text = nullptr;
    ProgressLine progress("generate");
    int rc = crosstab ? lvGenerateCrosstab(database, select, lists[0], lists[1], lists[2], dynamic ? 1 : 0, &text,
                                           message, sizeof message)
                      : lvGenerateSource(database, select, style, argNames.data(), argTypes.data(), argNames.size(),
                                         &text, message, sizeof message);
    progress.End();
    if (rc != 0) {
        std::fprintf(stderr, "lorvantine generate: %s\n", message);
        return kExitRefused;
    }
    // message serves both outcomes: the reason when rc is not 0, a warning here.
    SayWarning("generate", message);
    size_t length = std::strlen(text);
    bool written = false;
    if (out != nullptr) {
        written = WriteWholeFile(out, text, length);
    } else {
        // fwrite may only fill the buffer, so it takes the flush to bring a full disk to light
        // here.
        written = std::fwrite(text, 1, length, stdout) == length && std::fflush(stdout) == 0;
    }
    lvFreeText(text);
    if (!written) {
        std::fprintf(stderr, "lorvantine generate: cannot write %s: %s\n", Shown(out != nullptr ? out : "-").c_str(),
                     std::strerror(errno));
        return kExitRefused;
    }
    return kExitOk;
}

}  // namespace lvcli
