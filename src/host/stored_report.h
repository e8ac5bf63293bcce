// Reports handed to the host entries as bytes in a stored form instead of
// source text: a compiled object, or a saved-report file (a compound file or
// the portable storage form). These load without compiling.
#pragma once

#include <cstddef>
#include <string>

struct LXInstance;

// True when the bytes begin as one of the stored forms does.
bool IsStoredReport(const char* bytes, size_t length);
// The report of stored bytes, or null with the reason in *why.
LXInstance* LoadStoredReport(const char* bytes, size_t length, std::string* why);
