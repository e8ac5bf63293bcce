// Reading report files for the host's commands: regular files only, with a
// size cap, so that a directory, a device or a pipe named as a report gives
// a message instead of an abort, an endless read or a read that never ends.
#pragma once

#include <cstddef>
#include <string>

namespace lvcli {

// Report source text larger than this is refused; a stored report (a
// compiled report or a saved-report file, told by its first bytes) is read
// up to the bound of what save writes (LV_MAX_STORED_REPORT_BYTES).
constexpr size_t kMaxSourceBytes = 16u * 1024u * 1024u;

// Reads the whole file into *source. A path that names no file and has the
// shape "LIB(NAME)" reads the entry NAME (NAME.lxo when it holds no ".") of
// the object library LIB. False with the reason in *why ("is a directory",
// "is not a regular file", "is larger than 16 MiB", "is larger than 2 GiB",
// "does not fit in memory", the library's message, or the system's message)
// when the file cannot be used.
bool ReadSourceFile(const char* path, std::string* source, std::string* why);
// The report's name: the file's name without its extension, or the entry's
// for "LIB(NAME)" ("employee_list" for "reports.lib(employee_list.lxo)").
std::string ReportName(const char* path);

}  // namespace lvcli
