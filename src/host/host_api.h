// Entries of liblorvantine.so that serve the command-line host on this
// platform, beside the engine's own factories.
#pragma once

#include <cstddef>

#include "host/export.h"

extern "C" {

// The library's version text, e.g. "0.1.0".
LV_EXPORT const char* lvLibraryVersion();

// Compiles report source text given as UTF-8 (length bytes; invalid UTF-8
// becomes U+FFFD; UTF-16 little- or big-endian when it begins with that
// byte-order mark) and destroys the report again. A NUL character is
// refused as a syntax error at its position (93). Returns 0 when it compiled;
// otherwise the number of the message that refused it (104, 93, ...) or -1
// when the engine could not run, with the message text as UTF-8 in message
// (capacity bytes, always terminated when capacity > 0). No message box is
// shown.
LV_EXPORT int lvCheckSource(const char* source, size_t length, char* message, size_t capacity);

// lvCheckSource that also gives the position of the refusal: the line and
// column of a syntax error, 1 and 1 for a refused release line, 0 and 0
// when it compiled (line and column may be null).
LV_EXPORT int lvCheckSourceAt(const char* source, size_t length, char* message, size_t capacity,
                              int* line, int* column);

// Compiles the source and writes the report back as source text: 0 and
// *text a new UTF-8 text (free it with lvFreeText), or the refusal as
// lvCheckSourceAt gives it (*text null).
LV_EXPORT int lvSyntaxSource(const char* source, size_t length, char** text, char* message,
                             size_t capacity, int* line, int* column);
LV_EXPORT void lvFreeText(char* text);

// Compiles the report source (UTF-8), connects to the SQLite database file
// databasePath (never created) or, when it reads "postgresql:CONNINFO", to
// the PostgreSQL server the libpq connection text names, retrieves with the named retrieval
// arguments (argCount NAME and VALUE texts; a list argument takes values
// separated by ",") and writes the rows into *rows: one line a row, the
// items as display text separated by tabs (free it with lvFreeText). Values
// are bound as parameters, never pasted into the SQL. Returns 0 with the
// rows; otherwise 1 (or the refusing message number of the compile, or -1)
// with the message as UTF-8 in message.
LV_EXPORT int lvRunReport(const char* source, size_t length, const char* databasePath, const char* const* argNames,
                          const char* const* argValues, size_t argCount, char** rows, char* message,
                          size_t capacity);

}
