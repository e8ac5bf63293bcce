// The import of a file the host's commands name: the reader chosen by the
// file's extension, or by its content when the extension names none, and
// the reason of a refusal in words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LXInstance;

// The import request flags for a file: its extension's kind, else what its
// first bytes look like (a dBASE header, XML markup, tab-separated or CSV
// text); 0 when the file cannot be read.
uint16_t ImportKindOfFile(std::string_view path);

// Why a file of the host's commands named by path was not read with at
// most limit bytes: "the NOUN holds 300,000,000 bytes, more than the NOUN
// limit of 256 MiB" when it is larger, else "the NOUN cannot be read".
std::string FileRefusal(std::string_view path, size_t limit, const std::string& noun);

// Imports the file's rows into the report: the number of rows added, or -1
// with the reason in *why.
int ImportFileRows(LXInstance* instance, std::string_view path, std::string* why);
