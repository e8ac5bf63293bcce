// The --db option of the host's commands: which databases it may name. The
// library opens them (one place: the run entry's database texts).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace lvcli {

// The forms --help and usage messages show.
inline constexpr const char* kDbSynopsis = "sqlite:PATH|postgresql:CONNINFO";

// True when text names a database in a known form; else *why says what is
// wrong ("expects sqlite:PATH|postgresql:CONNINFO").
bool CheckDbOption(const char* text, std::string* why);

// Takes "--db DB" or "--arg NAME=VALUE" at args[*i], moving *i past the
// option's value. Answers 1 when taken, 0 when args[*i] is neither (or has
// no value), -1 after printing why the option is wrong ("lorvantine
// COMMAND: ...").
int TakeDbOrArgOption(const char* command, std::span<char*> args, size_t* i, const char** database,
                      std::vector<std::string>* names, std::vector<std::string>* values);

// The texts of the --arg pairs as the library's entries take them (valid
// while names and values live).
struct ArgPointers {
    std::vector<const char*> names;
    std::vector<const char*> values;
};
ArgPointers PointersOf(const std::vector<std::string>& names, const std::vector<std::string>& values);

}  // namespace lvcli
