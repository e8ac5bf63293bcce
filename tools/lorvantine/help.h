// The host's help texts and its guesses at misspelt names.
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
// The name of names nearest to word (one or two letters left out, added,
// changed or swapped, fewer for short words), or empty when none is near.
std::string_view NearestName(std::span<const std::string_view> names, std::string_view word);

}  // namespace lvcli
