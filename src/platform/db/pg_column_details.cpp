// The PostgreSQL catalog's word on described result columns and their
// tables: the table column each result reads, whether the server assigns its
// value (an identity column or a sequence default) or computes it and takes
// none written (a generated column, an identity always generated), and a
// table's primary key. Every name goes to the server as a bound value.
#include "platform/db/db_internal.h"
#include "platform/db/pg_internal.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"

#include <string>
#include <vector>

using namespace lvdb;

namespace {

enum : unsigned { kText = 25, kOid = 26, kInt2 = 21 };

PgParams Params(std::initializer_list<std::pair<std::string, unsigned>> values) {
    PgParams p;
    for (const auto& [value, type] : values) {
        p.values.push_back(value);
        p.isNull.push_back(0);
        p.types.push_back(type);
        p.formats.push_back(0);
    }
    return p;
}

}  // namespace

namespace lvdb {

bool PgColumnDetails(shTransaction* t) {
    const PGresult* d = t->state->pg->description;
    // A view's columns are never NOT NULL in the catalog; joins and unions
    // are seen in the text.
    const bool addsNulls = MayAddNulls(FromUtf8(t->state->pg->sql));
    int i = 0;
    for (void* v = shListFirst(t->resultColumns); !shListAtEnd(t->resultColumns); v = shListNext(t->resultColumns), ++i) {
        auto* c = static_cast<shResultColumn*>(v);
        c->notNull = 0;
        Oid table = PQftable(d, i);
        int number = PQftablecol(d, i);
        if (table == InvalidOid || number <= 0) continue;
        PgParams p = Params({{std::to_string(table), kOid}, {std::to_string(number), kInt2}});
        PGresult* r = PgTry(t,
                            "SELECT a.attname, a.attidentity <> '' OR "
                            "coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false), "
                            "a.attnotnull, a.attgenerated <> '' OR a.attidentity = 'a' "
                            "FROM pg_catalog.pg_attribute a LEFT JOIN pg_catalog.pg_attrdef d "
                            "ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                            "WHERE a.attrelid = $1 AND a.attnum = $2",
                            &p);
        if (r && PQntuples(r) == 1) {
            c->originName = shPoolStrDup(t->pool, FromUtf8(PQgetvalue(r, 0, 0)), t->owner);
            c->identity = PQgetvalue(r, 0, 1)[0] == 't' ? 1 : 0;
            if (PQgetvalue(r, 0, 2)[0] == 't' && !addsNulls) c->notNull = 1;
            c->readOnly = PQgetvalue(r, 0, 3)[0] == 't' ? 1 : 0;
        }
        PQclear(r);
        if (!c->originName) {
            if (r) {
                Fail(t, shDbErrMemory, u"Out of memory.");
                return false;
            }
        }
    }
    return true;
}

char16_t* PgKeyColumns(shTransaction* t, std::u16string_view owner, std::u16string_view table) {
    // The table's name as the select wrote it, quoted, so that the server
    // resolves it as the select did (search path for a bare name).
    std::u16string name, part;
    if (!owner.empty()) {
        if (PgQuoteName(t, owner, &part) == 0) return nullptr;
        name = part + u".";
    }
    if (PgQuoteName(t, table, &part) == 0) return nullptr;
    name += part;
    PgParams p = Params({{ToUtf8(name), kText}});
    PGresult* r = PgTry(t,
                        "SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a "
                        "ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                        "WHERE i.indisprimary AND i.indrelid = pg_catalog.to_regclass($1) "
                        "ORDER BY pg_catalog.array_position(i.indkey::int2[], a.attnum)",
                        &p);
    if (!r) return nullptr;  // an unknown table: no key
    std::vector<std::u16string> names;
    for (int k = 0; k < PQntuples(r); ++k) names.push_back(FromUtf8(PQgetvalue(r, k, 0)));
    PQclear(r);
    return NameList(t, names);
}

}  // namespace lvdb
