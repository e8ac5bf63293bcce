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
// A report loaded from a saved-report file takes the rows the file holds in
// place of its own inline rows, for commands that have no database to
// retrieve from: the primary, filtered and deleted rows with their original
// values, sorted, filtered and grouped as saved. The report's rows must be
// set up (its buffers made). 1 when rows were loaded, 0 when the bytes are
// no saved-report file or it holds no rows (the report keeps its own), -1
// with the reason in *why when the file's rows do not read.
int LoadStoredRows(LXInstance* instance, const char* bytes, size_t length, std::string* why);
