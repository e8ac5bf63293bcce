// Running a helper program (the XSL-FO formatter, the PostScript
// distiller): started directly with its arguments as a vector, never
// through a shell, with no standard input and its output discarded; what it
// writes on its error stream is kept for the caller's message.
#pragma once

#include <string>
#include <vector>

// Runs program (an absolute path) with the arguments (argument 0 excluded)
// and waits for it. The exit status, or -1 when it could not be started or
// did not end normally. *errors (may be null) gets the last kilobytes of its
// error stream.
int shRunProgram(const std::string& program, const std::vector<std::string>& args, std::string* errors);

// A new folder of the temporary directory that only this user can enter
// (mkdtemp, mode 0700), named from the prefix; empty on failure.
std::string shPrivateTempFolder(const char* prefix);
// Removes a folder made by shPrivateTempFolder with the files in it.
void shRemoveTempFolder(const std::string& folder);
