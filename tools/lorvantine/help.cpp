/*
 * Lays out usage and help texts from the command table and writes them to the stream the caller
 * picks. PrintWrapped does the line breaking for the rest: a caller prints its own prefix first,
 * then passes the column that prefix ended at, so the two must agree.
 */
#include "help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"

namespace lvcli {
namespace {

constexpr size_t kColumns = 80;

// Writes text from the column `at`, breaking at blanks so that no line is
// wider than kColumns; lines after the first start at `indent`.
void PrintWrapped(std::FILE* out, std::string_view text, size_t at, size_t indent) {
    size_t column = at;
    bool lineStart = true;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (word.empty()) continue;
        // The 1 is the blank before the word: at column 74 a word of 5 ends at 80 and stays, one
        // of 6 moves down. A word too wide for any line is written whole, since a line start never
        // breaks.
        if (!lineStart && column + 1 + word.size() > kColumns) {
            std::fprintf(out, "\n%*s", int(indent), "");
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            std::fputc(' ', out);
            ++column;
        }
        std::fwrite(word.data(), 1, word.size(), out);
        column += word.size();
        lineStart = false;
    }
    std::fputc('\n', out);
}

}  // namespace

void PrintMainHelp(std::FILE* out) {
    std::fputs("usage: lorvantine --help | --version | help [COMMAND] | COMMAND [ARGS...]\n\ncommands:\n", out);
    for (const Command& c : AllCommands()) {
        // Two blanks, the name padded to 9 and one blank make the 12 columns passed below; a name
        // longer than 9 would upset the count.
        std::fprintf(out, "  %-9.*s ", int(c.name.size()), c.name.data());
        PrintWrapped(out, c.brief, 12, 12);
    }
    std::fputs("\n'lorvantine COMMAND --help' (or 'lorvantine help COMMAND') shows a command's\n"
               "arguments.\n"
               "exit codes: 0 success, 1 the report or the data was refused, 2 usage error\n",
               out);
}

void PrintCommandUsage(std::FILE* out, const Command& command) {
    const std::string usage = "usage: lorvantine " + std::string(command.name);
    std::fputs(usage.c_str(), out);
    if (command.args.empty()) {
        std::fputc('\n', out);
    } else {
        // This blank is the + 1 below: "usage: lorvantine print" is 23 characters, so the
        // arguments start at column 24.
        std::fputc(' ', out);
        PrintWrapped(out, command.args, usage.size() + 1, 4);
    }
}

void PrintCommandHelp(std::FILE* out, const Command& command) {
    PrintCommandUsage(out, command);
    std::fputc('\n', out);
    PrintWrapped(out, command.summary, 0, 0);
}

}  // namespace lvcli
