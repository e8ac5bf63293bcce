/*
 * Splits a database text at its scheme prefix into an interface name and a target, then uses the
 * pair in one of two ways: as connection texts stored in a report, or as a connection opened at
 * once and handed to the caller. Both ways parse first, so an unknown prefix fails before any
 * report or connection is touched.
 */
#include "host/run_database.h"

#include <string_view>

#include "data/db_context.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"

namespace {

// The interface name and the connection target of a database text.
bool ParseRunDatabase(const char* database, const char16_t** dbms, std::u16string* target, std::string* why) {
    // A null text reads as empty, matches neither prefix and ends in the refusal below.
    std::string_view text = database != nullptr ? database : "";
    constexpr std::string_view kSqlite = "sqlite:";
    constexpr std::string_view kPostgres = "postgresql:";
    // "sqlite:a.db" gives SQLite and the target "a.db"; a bare "sqlite:" is refused because it
    // names no file, while a bare "postgresql:" passes with an empty target.
    if (text.starts_with(kSqlite) && text.size() > kSqlite.size()) {
        *dbms = u"SQLite";
        text.remove_prefix(kSqlite.size());
    } else if (text.starts_with(kPostgres)) {
        *dbms = u"PostgreSQL";
        text.remove_prefix(kPostgres.size());  // the libpq connection text
    } else {
        *why = "the database must be given as sqlite:PATH or postgresql:CONNINFO";
        return false;
    }
    *target = text16::FromUtf8(text);
    return true;
}

}  // namespace

bool SetRunDatabase(LXInstance* instance, const char* database, bool readOnly, std::string* why) {
    const char16_t* dbms = nullptr;
    std::u16string target;
    if (!ParseRunDatabase(database, &dbms, &target, why)) return false;
    // Connection texts: interface, server, login, password, database,
    // user, password, options.
    const char16_t* params[8] = {dbms, u"", u"", u"", target.c_str(), u"", u"",
                                 readOnly ? u"ReadOnly=yes" : u""};
    // The parameters are numbered from 1, so the target at params[4] is set as number 5. The first
    // one not accepted ends the call.
    for (int i = 0; i < 8; ++i) {
        if (SetTransParam(instance, i + 1, params[i]) != 1) {
            *why = "the report has no table to connect";
            return false;
        }
    }
    return true;
}

shTransaction* OpenRunDatabase(const char* database, bool readOnly, std::string* why) {
    const char16_t* dbms = nullptr;
    std::u16string target;
    if (!ParseRunDatabase(database, &dbms, &target, why)) return nullptr;
    shTransaction* t = nullptr;
    if (shDbCreate(nullptr, dbms, u"", u"", u"", readOnly ? u"ReadOnly=yes" : u"", 0, &t) == 0 || t == nullptr) {
        *why = "out of memory";
        return nullptr;
    }
    // Connecting is tried only when the new record has no error yet, so the one status test below
    // covers a failed creation and a failed connect alike.
    if (t->status == shDbOk) shDbConnect(t, target.c_str(), u"", u"", nullptr);
    // The error text is read out of the record, so the message must be built before the release.
    if (t->status != shDbOk) {
        *why = "cannot connect: " + text16::ToUtf8(t->errorText);
        shDbRelease(t);
        return nullptr;
    }
    return t;
}
