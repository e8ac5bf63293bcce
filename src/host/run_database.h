// The database a host command names ("--db sqlite:PATH" or
// "--db postgresql:CONNINFO"): the one place that
// turns such a text into the report's own connection texts, so the report
// connects by itself when it first needs the database.
#pragma once

#include <string>

struct LXInstance;
struct shTransaction;

// Sets the report's connection texts for database: "sqlite:PATH" (an
// existing SQLite file; never created) or "postgresql:CONNINFO" (the server
// a libpq connection text names). readOnly opens it read-only. False
// with the reason in *why when the text names no database this build can
// open.
bool SetRunDatabase(LXInstance* instance, const char* database, bool readOnly, std::string* why);

// Opens the database itself, outside any report: a connection record the
// caller releases with shDbRelease, or null with the reason in *why.
shTransaction* OpenRunDatabase(const char* database, bool readOnly, std::string* why);
