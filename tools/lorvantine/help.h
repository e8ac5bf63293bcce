// The host's help texts (its guesses at misspelt names are the shared
// run-time's, platform/shr/nearest_names.h).
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace lvcli {

struct Command;

// "usage: lorvantine --help | --version | help [COMMAND] | COMMAND [ARGS...]"
// and a line a
// command, each within 80 columns.
void PrintMainHelp(std::FILE* out);
// "usage: lorvantine COMMAND ARGS", wrapped at 80 columns.
void PrintCommandUsage(std::FILE* out, const Command& command);
// A command's arguments and what it does, wrapped at 80 columns.
void PrintCommandHelp(std::FILE* out, const Command& command);

}  // namespace lvcli
