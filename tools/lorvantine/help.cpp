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

// Letters left out, added, changed or two neighbours swapped.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

void PrintMainHelp(std::FILE* out) {
    std::fputs("usage: lorvantine --help | --version | help [COMMAND] | COMMAND [ARGS...]\n\ncommands:\n", out);
    for (const Command& c : AllCommands()) {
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
        std::fputc(' ', out);
        PrintWrapped(out, command.args, usage.size() + 1, 4);
    }
}

void PrintCommandHelp(std::FILE* out, const Command& command) {
    PrintCommandUsage(out, command);
    std::fputc('\n', out);
    PrintWrapped(out, command.summary, 0, 0);
}

std::string_view NearestName(std::span<const std::string_view> names, std::string_view word) {
    const size_t allowed = word.size() <= 3 ? 1 : 2;
    std::string_view best;
    size_t bestDistance = allowed + 1;
    for (std::string_view name : names) {
        const size_t distance = EditDistance(name, word);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace lvcli
