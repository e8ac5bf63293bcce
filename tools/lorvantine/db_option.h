// The --db option of the host's commands: which databases it may name. The
// library opens them (one place: the run entry's database texts).
#pragma once

#include <string>

namespace lvcli {

// The forms --help and usage messages show.
inline constexpr const char* kDbSynopsis = "sqlite:PATH|postgresql:CONNINFO";

// True when text names a database in a known form; else *why says what is
// wrong ("expects sqlite:PATH|postgresql:CONNINFO").
bool CheckDbOption(const char* text, std::string* why);

}  // namespace lvcli
