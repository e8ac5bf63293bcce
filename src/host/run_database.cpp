#include "host/run_database.h"

#include <string_view>

#include "data/db_context.h"
#include "platform/shr/text16.h"

bool SetRunDatabase(LXInstance* instance, const char* database, bool readOnly, std::string* why) {
    std::string_view text = database != nullptr ? database : "";
    constexpr std::string_view kSqlite = "sqlite:";
    constexpr std::string_view kPostgres = "postgresql:";
    const char16_t* dbms = nullptr;
    if (text.starts_with(kSqlite) && text.size() > kSqlite.size()) {
        dbms = u"SQLite";
        text.remove_prefix(kSqlite.size());
    } else if (text.starts_with(kPostgres)) {
        dbms = u"PostgreSQL";
        text.remove_prefix(kPostgres.size());  // the libpq connection text
    } else {
        *why = "the database must be given as sqlite:PATH or postgresql:CONNINFO";
        return false;
    }
    std::u16string target = text16::FromUtf8(text);
    // Connection texts: interface, server, login, password, database,
    // user, password, options.
    const char16_t* params[8] = {dbms, u"", u"", u"", target.c_str(), u"", u"",
                                 readOnly ? u"ReadOnly=yes" : u""};
    for (int i = 0; i < 8; ++i) {
        if (SetTransParam(instance, i + 1, params[i]) != 1) {
            *why = "the report has no table to connect";
            return false;
        }
    }
    return true;
}
