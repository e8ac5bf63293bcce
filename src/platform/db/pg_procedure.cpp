// Stored routines on PostgreSQL: a procedure runs with CALL, a function
// with SELECT * FROM; the arguments travel as parameters of unknown type so
// that the server takes them as the routine declares them, and the values
// the routine gives back (its OUT and INOUT arguments, in order) fill the
// output argument records. The routine's name is quoted part by part: a
// plain part folds to lower case as the server folds it, a quoted part
// keeps its case; anything else is no routine name.
#include "platform/db/pg_internal.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

using namespace lvdb;

namespace {

// The parts of "name" or "schema.name", plain or double-quoted; false for
// any other text.
bool RoutineParts(std::u16string_view text, std::vector<std::u16string>* parts) {
    parts->clear();
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    for (;;) {
        std::u16string part;
        if (i < text.size() && text[i] == u'"') {
            for (++i;; ++i) {
                if (i >= text.size()) return false;
                if (text[i] == u'"') {
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        part += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += text[i];
            }
        } else {
            while (i < text.size() && (text16::IsAlnum(text[i]) || text[i] == u'_' || text[i] == u'$'))
                part += text16::ToLower(std::u16string_view(&text[i++], 1));
            if (part.empty() || (part[0] >= u'0' && part[0] <= u'9') || part[0] == u'$') return false;
        }
        if (part.empty()) return false;
        parts->push_back(std::move(part));
        if (i < text.size() && text[i] == u'.' && parts->size() < 2) {
            ++i;
            continue;
        }
        while (i < text.size() && text[i] == u' ') ++i;
        return i == text.size();
    }
}

// The routine as the server knows it: its kind ('p' procedure, 'f'
// function) and the modes of its arguments ("i", "o", "b", "v", "t"; empty
// when all are IN). kind 0: not known (missing, or several of the name).
struct Routine {
    char kind = 0;
    std::string modes;
};

Routine LookUp(shTransaction* t, const std::string& qualified, const std::vector<std::u16string>& parts) {
    Routine r;
    PgParams p;
    p.values = {qualified};
    p.isNull = {0};
    p.types = {0};
    p.formats = {0};
    PGresult* res = PgTry(t,
                          "SELECT p.prokind, array_to_string(p.proargmodes, '') FROM pg_catalog.pg_proc p "
                          "WHERE p.oid = to_regproc($1)",
                          &p);
    if (res != nullptr && PQntuples(res) == 1) {
        r.kind = PQgetvalue(res, 0, 0)[0];
        if (!PQgetisnull(res, 0, 1)) r.modes = PQgetvalue(res, 0, 1);
    }
    PQclear(res);
    if (r.kind != 0) return r;
    // Overloaded: the kinds of every routine of the name on the search path.
    p.values = {ToUtf8(parts.back()), parts.size() > 1 ? ToUtf8(parts[0]) : std::string()};
    p.isNull = {0, char(parts.size() > 1 ? 0 : 1)};
    p.types = {0, 0};
    p.formats = {0, 0};
    res = PgTry(t,
                "SELECT DISTINCT p.prokind FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                "ON n.oid = p.pronamespace WHERE p.proname = $1 AND "
                "(CASE WHEN $2::text IS NULL THEN n.nspname = ANY (current_schemas(true)) ELSE n.nspname = $2 END)",
                &p);
    if (res != nullptr && PQntuples(res) == 1) r.kind = PQgetvalue(res, 0, 0)[0];
    PQclear(res);
    return r;
}

// The argument record as the parameter the server receives (null for a
// null value); false with the error set.
bool Parameter(shTransaction* t, int k, const ProcedureArgRecord* a, bool asNull, PgParams* out) {
    BoundParam p{};
    p.data = a->data;
    p.dbType = a->dbType;
    p.length = asNull || a->nullMark < 0 || a->length < 0 ? -1 : 0;
    if (p.length == 0 && (a->dbType == shDbTypeText || a->dbType == shDbTypeFixedText ||
                          a->dbType == shDbTypeTimestamp)) {
        // Text records carry their block's size: the text ends at its terminator.
        const auto* s = static_cast<const char16_t*>(a->data);
        size_t limit = a->length > 0 ? size_t(a->length) / 2 : 0;
        size_t n = 0;
        while (s != nullptr && n < limit && s[n] != 0) ++n;
        p.length = int32_t(n);
    }
    if (!PgBindValue(t, k, &p, out)) return false;
    if (out->types.back() != 17) out->types.back() = 0;  // the server takes the declared type
    return true;
}

// A value the routine gave back into an output record.
bool StoreOutput(shTransaction* t, const PGresult* res, int column, ProcedureArgRecord* a) {
    if (PQgetisnull(res, 0, column)) {
        a->nullMark = -1;
        a->length = -1;
        return true;
    }
    a->nullMark = 0;
    if (a->dbType == shDbTypeText || a->dbType == shDbTypeFixedText || a->dbType == shDbTypeTimestamp) {
        std::u16string text = FromUtf8(std::string_view(PQgetvalue(res, 0, column), size_t(PQgetlength(res, 0, column))));
        size_t bytes = (text.size() + 1) * sizeof(char16_t);
        auto* block = static_cast<char16_t*>(shPoolAllocZero(t->pool, bytes, t->owner));
        if (block == nullptr) {
            Fail(t, shDbErrUsage, u"Out of memory.");
            return false;
        }
        std::memcpy(block, text.c_str(), bytes);
        if (a->data != nullptr) shPoolFree(t->pool, a->data);
        a->data = block;
        a->length = int32_t(bytes);
        return true;
    }
    int32_t type = a->dbType == shDbTypeProcLong ? shDbTypeLong : a->dbType;
    int32_t size = type == shDbTypeDouble ? 8 : (type == shDbTypeDate || type == shDbTypeTime || type == shDbTypeDateTime) ? 12 : 4;
    if (a->data == nullptr) a->data = shPoolAllocZero(t->pool, size_t(size), t->owner);
    if (a->data == nullptr) {
        Fail(t, shDbErrUsage, u"Out of memory.");
        return false;
    }
    std::string area;
    shResultColumn c = FixedAreaColumn(column + 1, type, a->scale, size, &area);
    if (!PgFetchColumn(t, res, 0, column, &c)) return false;
    std::memcpy(a->data, c.value, size_t(size));
    a->length = size;
    return true;
}

}  // namespace

namespace lvdb {

void PgProcedureCall(shTransaction* t, const char16_t* name, shList* args) {
    if (!PgCheckConnected(t)) return;
    t->state->rowsAffected = 0;
    std::vector<std::u16string> parts;
    if (name == nullptr || !RoutineParts(name, &parts)) {
        Fail(t, shDbErrUsage, u"Stored procedure call: the name is not a routine name.");
        return;
    }
    std::u16string qualified, quoted;
    for (const std::u16string& part : parts) {
        if (PgQuoteName(t, part, &quoted) != 1) return;
        if (!qualified.empty()) qualified += u'.';
        qualified += quoted;
    }
    std::string routine = ToUtf8(qualified);
    Routine known = LookUp(t, routine, parts);
    bool function = known.kind == 'f';
    // The records, their modes ('o' out, 'b' in and out), and which of them
    // receive the returned columns in order.
    std::vector<ProcedureArgRecord*> records;
    for (void* v = args != nullptr ? shListFirst(args) : nullptr; v != nullptr && !shListAtEnd(args); v = shListNext(args))
        records.push_back(static_cast<ProcedureArgRecord*>(v));
    auto modeOf = [&](size_t i) {
        if (!known.modes.empty()) return i < known.modes.size() ? known.modes[i] : 'i';
        return records[i]->output != 0 ? 'b' : 'i';
    };
    PgParams params;
    std::string list;
    std::vector<ProcedureArgRecord*> outputs;
    for (size_t i = 0; i < records.size(); ++i) {
        char mode = modeOf(i);
        bool returned = mode == 'o' || mode == 'b' || mode == 't';
        if (returned) outputs.push_back(records[i]);
        // A function takes no OUT arguments; a procedure takes them as nulls.
        if (function && (mode == 'o' || mode == 't')) continue;
        if (!Parameter(t, int(i + 1), records[i], mode == 'o', &params)) return;
        list += (list.empty() ? "$" : ", $") + std::to_string(params.size());
    }
    std::string sql = function ? "SELECT * FROM " + routine + "(" + list + ")" : "CALL " + routine + "(" + list + ")";
    PGresult* res = PgRun(t, sql, params.size() > 0 ? &params : nullptr);
    ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        PgFail(t, res);
        PQclear(res);
        return;
    }
    if (st == PGRES_TUPLES_OK && PQntuples(res) > 0) {
        int columns = PQnfields(res);
        for (size_t k = 0; k < outputs.size() && int(k) < columns; ++k) {
            if (outputs[k]->output != 0 && !StoreOutput(t, res, int(k), outputs[k])) {
                PQclear(res);
                return;
            }
        }
    }
    PQclear(res);
    // The server counts no rows for a routine: one that completed changed its row.
    t->state->rowsAffected = 1;
}

}  // namespace lvdb
