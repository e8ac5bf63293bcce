// The subcommands of the lorvantine command-line host.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace lvcli {

// Exit codes of every subcommand.
enum Exit : int {
    kExitOk = 0,       // success
    kExitRefused = 1,  // the report or the data was refused; a message was printed
    kExitUsage = 2,    // the command line was wrong
};

struct Command {
    std::string_view name;
    std::string_view brief;    // what it does, in a few words (lorvantine --help)
    std::string_view args;     // argument synopsis (lorvantine COMMAND --help)
    std::string_view summary;  // what it does and how (lorvantine COMMAND --help)
    int (*run)(std::span<char*> args);
};

// Every subcommand the host knows, in the order --help lists them.
std::span<const Command> AllCommands();

// The edit command (edit_command.cpp).
int RunEdit(std::span<char*> args);
// The library command (library_command.cpp).
int RunLibrary(std::span<char*> args);
// Writes a line the library hands over to standard output; on failure
// *context (an int) gets the error number and the answer stops the entry.
int WriteRow(void* context, const char* line, size_t bytes);
// The export command (export_command.cpp).
int RunExport(std::span<char*> args);
// The print command (print_command.cpp).
int RunPrint(std::span<char*> args);
// The view command (view_command.cpp).
int RunView(std::span<char*> args);
// The serve command (serve_command.cpp).
int RunServe(std::span<char*> args);
// The generate command (generate_command.cpp).
int RunGenerate(std::span<char*> args);
// Writes an output file whole: the bytes go to a new file beside path that
// replaces it once complete, so a failed write (a full disk) leaves a file
// already there as it was; "-" writes them to standard output. False with
// errno set on failure.
bool WriteWholeFile(const char* path, const void* bytes, size_t size);
// A compiler message without the "Line N  Column M: " it starts with.
std::string_view WithoutPosition(std::string_view message);
// Prints a refusal on standard error: "FILE:LINE:COLUMN: message (number)"
// for a refusal at a place of the source (line 0: the place the message
// itself names as "Line 7  Column 20: ", for the entries that give no
// position), else "lorvantine COMMAND: FILE: message". Returns the refusal
// exit code.
int ReportRefusal(const char* command, const char* file, int id, const char* message, int line, int column);
// Prints "lorvantine COMMAND: warning: message" on standard error when a
// command that succeeded handed back a message (a crosstab's columns left
// out, a style string that did not parse, ...).
void SayWarning(const char* command, const char* message);

}  // namespace lvcli
