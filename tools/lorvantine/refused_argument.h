// What the host says about a command line it cannot take: an option
// without its value, a misspelt option, an argument too many, a required
// option left out. The options a command knows are those its help shows.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace lvcli {

// Prints why command did not take args[i] on standard error: "--db is
// missing its value (sqlite:PATH|postgresql:CONNINFO)" for a known option
// given last, "unknown option '--dbb'; did you mean '--db'?" for one that
// is not known (also for "-db" and "--dbb=x"), "--headers takes no value" for
// "--headers=x", else "unexpected argument 'x'". Returns the usage exit code.
int RefuseArgument(const char* command, std::span<char*> args, size_t i);
// The arguments with each "--NAME=VALUE" of an option the command's help
// shows with a value made the two arguments "--NAME" "VALUE"; an argument
// after such an option is its value and stays as it is.
std::vector<std::string> SplitOptionValues(const char* command, std::span<char*> args);
// Prints "lorvantine COMMAND: WHAT is missing" and the command's usage line
// on standard error. Returns the usage exit code.
int MissingArgument(const char* command, const char* what);

}  // namespace lvcli
