// The --modify option of run, syntax and describe: Modify texts applied to
// the compiled report before the command's own work.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace lvcli {

// What the library's entries answer when a Modify text was refused.
constexpr int kModifyRefused = -2;

// Takes every "--modify TEXT" pair out of args; the other arguments go to
// *rest in order. False (with a message printed) when --modify has no text.
bool TakeModifyOptions(const char* command, std::span<char*> args, std::vector<char*>* rest,
                       std::vector<const char*>* modifies);
// Prints a refused Modify text: "lorvantine COMMAND: --modify 'TEXT':
// line:column: message" on standard error. Returns the refusal exit code.
int ReportModifyRefusal(const char* command, const std::vector<const char*>& modifies, const char* message,
                        int line, int column);

// describe REPORT REQUEST... [--db ...] [--arg NAME=VALUE]... [--modify TEXT]...
int RunDescribe(std::span<char*> args);

}  // namespace lvcli
