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

// Imports the file's rows into the report: the number of rows added, or -1
// with the reason in *why.
int ImportFileRows(LXInstance* instance, std::string_view path, std::string* why);
