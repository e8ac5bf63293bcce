/*
 * Explains arguments that a command cannot take, using the command's own help synopsis as the
 * table of its options. OptionsOf parses that synopsis afresh on each call; SplitOptionValues uses
 * the result to separate "--NAME=VALUE" into two arguments, and RefuseArgument to choose between a
 * missing value, a near miss and a plain refusal. An empty value in an Option is what marks it as
 * taking none, and both functions rest on that.
 */
#include "refused_argument.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "db_option.h"
#include "help.h"
#include "platform/shr/nearest_names.h"

namespace lvcli {
namespace {

// Both views point into the synopsis given to OptionsOf, so an Option must not outlive that text.
struct Option {
    std::string_view name;   // "--db"
    std::string_view value;  // "DB"; empty for an option that takes none
};

// Null for a name that no command has; the callers then go on with an empty option list or leave
// out the usage line.
const Command* CommandNamed(std::string_view name) {
    for (const Command& c : AllCommands()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// The options of a synopsis such as "REPORT [--db DB] --png DIR [--preview]":
// a word that starts with "--" names one, and the word after it is its value
// unless the option's bracket closes first or an option or alternative follows.
std::vector<Option> OptionsOf(std::string_view synopsis) {
    std::vector<std::string_view> words;
    for (size_t at = 0; at < synopsis.size();) {
        const size_t blank = synopsis.find(' ', at);
        const size_t end = blank == std::string_view::npos ? synopsis.size() : blank;
        // Runs of blanks yield no empty words.
        if (end > at) words.push_back(synopsis.substr(at, end - at));
        at = end + 1;
    }
    std::vector<Option> options;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string_view w = words[i];
        while (!w.empty() && (w.front() == '[' || w.front() == '(')) w.remove_prefix(1);
        if (!w.starts_with("--")) continue;
        // A bracket or bar inside the word ends the name and rules out a value: "[--preview]"
        // becomes "--preview" with none, while "[--db" has no closing mark and goes on to look at
        // the next word.
        const size_t close = w.find_first_of("])|");
        Option option{w.substr(0, close), {}};
        if (close == std::string_view::npos && i + 1 < words.size()) {
            // The dots go before the brackets because they stand outside them: "NAME=VALUE]..."
            // becomes "NAME=VALUE]" and then "NAME=VALUE".
            std::string_view v = words[i + 1];
            if (!v.empty() && v.front() != '[' && v.front() != '(' && v.front() != '|' && v.front() != '-') {
                while (v.ends_with("...")) v.remove_suffix(3);
                while (!v.empty() && (v.back() == ']' || v.back() == ')')) v.remove_suffix(1);
                option.value = v;
            }
        }
        // An option shown more than once, as in alternatives, keeps its first entry.
        bool known = false;
        for (const Option& o : options) known = known || o.name == option.name;
        if (!known) options.push_back(option);
    }
    return options;
}

// The option nearest to a misspelt name (compared without the dashes, so
// that a short name is held to a near miss); empty when none is near.
std::string_view NearestOption(const std::vector<Option>& options, std::string_view name) {
    std::vector<std::string_view> names;
    // Cutting two characters relies on OptionsOf keeping only names that start with "--". The
    // result has no dashes either, so the messages put them back.
    for (const Option& o : options) names.push_back(o.name.substr(2));
    return shNearestName(names, name);
}

}  // namespace

// For a command that is not found the arguments come back unchanged.
std::vector<std::string> SplitOptionValues(const char* command, std::span<char*> args) {
    const Command* c = CommandNamed(command);
    const std::vector<Option> options = c != nullptr ? OptionsOf(c->args) : std::vector<Option>();
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Added whole first; a split below replaces this entry with the name and adds the value
        // after it.
        out.emplace_back(arg);
        const size_t equals = arg.find('=');
        for (const Option& o : options) {
            // "--preview=x" therefore stays in one piece, which lets RefuseArgument say that the
            // option takes no value.
            if (o.value.empty()) continue;
            if (o.name == arg) {
                // Its value, whatever it looks like, is taken as it is.
                if (i + 1 < args.size()) out.emplace_back(args[++i]);
                break;
            }
            if (arg.starts_with("--") && equals != std::string_view::npos && o.name == arg.substr(0, equals)) {
                out.back() = std::string(o.name);
                // Only the first equals sign splits: "--db=sqlite:a=b" gives "--db" and
                // "sqlite:a=b", and "--db=" gives an empty value.
                out.emplace_back(arg.substr(equals + 1));
                break;
            }
        }
    }
    return out;
}

// The index i must lie within args. The checks run from the most specific message to the most
// general, and a check that finds no near name falls through to the next.
int RefuseArgument(const char* command, std::span<char*> args, size_t i) {
    const std::string_view arg = args[i];
    const Command* c = CommandNamed(command);
    const std::vector<Option> options = c != nullptr ? OptionsOf(c->args) : std::vector<Option>();
    if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
        // "--NAME=VALUE" of an option that takes no value, or of none.
        const std::string_view name = arg.substr(0, arg.find('='));
        for (const Option& o : options) {
            if (o.name != name) continue;
            std::fprintf(stderr, "lorvantine %s: %.*s takes no value ('%s')\n", command, int(name.size()),
                         name.data(), args[i]);
            return kExitUsage;
        }
        const std::string_view nearest = NearestOption(options, name.substr(2));
        if (!nearest.empty()) {
            std::fprintf(stderr, "lorvantine %s: unknown option '%.*s'; did you mean '--%.*s'?\n", command,
                         int(name.size()), name.data(), int(nearest.size()), nearest.data());
            return kExitUsage;
        }
    }
    // A lone "-" and anything with two dashes are passed over here. "-db" is compared as "db";
    // with no near name it ends as an unexpected argument.
    if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-') {
        // One dash where the options take two.
        const std::string_view nearest = NearestOption(options, arg.substr(1));
        if (!nearest.empty()) {
            std::fprintf(stderr, "lorvantine %s: unknown option '%s'; did you mean '--%.*s'?\n", command, args[i],
                         int(nearest.size()), nearest.data());
            return kExitUsage;
        }
    }
    if (arg.starts_with("--")) {
        for (const Option& o : options) {
            if (o.name != arg) continue;
            // A known option is short of its value only when it comes last; in any other place it
            // is reported as unexpected.
            if (!o.value.empty() && i + 1 >= args.size()) {
                // The synopsis says just "DB", so the message spells out the accepted forms
                // instead.
                const std::string_view value = o.value == "DB" ? std::string_view(kDbSynopsis) : o.value;
                std::fprintf(stderr, "lorvantine %s: %s is missing its value (%.*s)\n", command, args[i],
                             int(value.size()), value.data());
                return kExitUsage;
            }
            std::fprintf(stderr, "lorvantine %s: unexpected argument '%s'\n", command, args[i]);
            return kExitUsage;
        }
        const std::string_view nearest = NearestOption(options, arg.substr(2));
        if (!nearest.empty()) {
            std::fprintf(stderr, "lorvantine %s: unknown option '%s'; did you mean '--%.*s'?\n", command, args[i],
                         int(nearest.size()), nearest.data());
        } else {
            std::fprintf(stderr, "lorvantine %s: unknown option '%s' (lorvantine %s --help lists them)\n", command,
                         args[i], command);
        }
        return kExitUsage;
    }
    std::fprintf(stderr, "lorvantine %s: unexpected argument '%s'\n", command, args[i]);
    return kExitUsage;
}

int MissingArgument(const char* command, const char* what) {
    std::fprintf(stderr, "lorvantine %s: %s is missing\n", command, what);
    // The usage line follows only when the command is found; the exit code is the same either way.
    if (const Command* c = CommandNamed(command)) PrintCommandUsage(stderr, *c);
    return kExitUsage;
}

}  // namespace lvcli
