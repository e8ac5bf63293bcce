// The host entries' common ground: report source given as UTF-8 compiled
// into an instance, and UTF-8 messages copied into the caller's buffer.
#pragma once

#include <cstddef>
#include <string>

struct LXInstance;

// Copies text into out (capacity bytes, always terminated when capacity > 0),
// cut on a character boundary.
void CopyOut(const std::string& text, char* out, size_t capacity);
// The message of an output file that could not be written: its path and
// the system's reason when a write failed since the last
// shFileClearLastError ("cannot write 'out.csv': No space left on
// device"), else what is given with the path.
std::string WriteFailure(const std::string& path, const std::string& otherwise);
// Why a save that would be larger than a stored report may be wrote
// nothing: "the saved report would be larger than 2 GiB, ...".
std::string SavedReportTooLarge();
// What an entry says when the system gave it no more memory.
inline constexpr const char* kMemoryRanOut = "memory ran out: the system gave the engine no more memory";

// Compiles UTF-8 source (refused at the first byte that is not UTF-8; a byte-order mark
// is dropped), or loads a report stored as a compiled object or a
// saved-report file (host/stored_report.h): the instance, or null with the
// refusal filled in: *id the refusing message number (-1 when the engine
// could not run or the stored report does not load), the message, and the
// position when line and column are given. A source in which a value
// meant as an expression does not compile (it would stay a constant: a
// filter that keeps no row, a computed field without a value, a sort key
// that sorts nothing) is refused there, so every command refuses what the
// check refuses.
LXInstance* CompileUtf8(const char* source, size_t length, char* message, size_t capacity, int* id,
                        int* line, int* column);
