/*
 * Checks and collects the --db and --arg options for the host's commands. A command's parsing loop
 * offers each argument to the taker first, handles it itself on an answer of 0, and later turns
 * the collected pairs into the pointer arrays the library takes.
 */
#include "db_option.h"

#include <cstdio>
#include <string_view>

namespace lvcli {

bool CheckDbOption(const char* text, std::string* why) {
    std::string_view s = text != nullptr ? text : "";
    constexpr std::string_view kSqlite = "sqlite:";
    if (s.starts_with(kSqlite) && s.size() > kSqlite.size()) return true;
    // Unlike "sqlite:", which is refused without a path, "postgresql:" alone passes.
    if (s.starts_with("postgresql:")) return true;  // the library reads the connection text
    *why = std::string("expects ") + kDbSynopsis;
    return false;
}

int TakeDbOrArgOption(const char* command, std::span<char*> args, size_t* i, const char** database,
                      std::vector<std::string>* names, std::vector<std::string>* values) {
    std::string_view a = args[*i];
    // A last "--db" with no value also answers 0 with *i unmoved, so the caller has to deal with
    // it.
    if ((a != "--db" && a != "--arg") || *i + 1 >= args.size()) return 0;
    const char* value = args[++*i];
    if (a == "--db") {
        std::string why;
        if (!CheckDbOption(value, &why)) {
            std::fprintf(stderr, "lorvantine %s: --db %s\n", command, why.c_str());
            return -1;
        }
        *database = value;
        return 1;
    }
    std::string_view pair = value;
    size_t eq = pair.find('=');
    // Only the first '=' splits: "a=b=c" gives name "a" and value "b=c", "x=" gives an empty
    // value, and "=5" is refused.
    if (eq == std::string_view::npos || eq == 0) {
        std::fprintf(stderr, "lorvantine %s: --arg expects NAME=VALUE\n", command);
        return -1;
    }
    names->emplace_back(pair.substr(0, eq));
    values->emplace_back(pair.substr(eq + 1));
    return 1;
}

ArgPointers PointersOf(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    ArgPointers p;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        p.names.push_back(names[i].c_str());
        p.values.push_back(values[i].c_str());
    }
    return p;
}

}  // namespace lvcli
