// The table element of a report generated from a select: the statement is
// described by the database (never run), its single table becomes the
// update table when the table's key columns are all in the result.
#include "styles/gen_table.h"

#include <algorithm>

#include "core/select_top.h"
#include "core/units.h"
#include "platform/db/sqltext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/gen_column_parts.h"
#include "styles/gen_database.h"
#include "styles/gen_edit_style.h"
#include "styles/gen_header.h"
#include "styles/gen_names.h"
#include "styles/gen_validation.h"

namespace {

constexpr int kMaxColumns = 1000;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text16::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsProcedureCall(std::u16string_view text) {
    return StartsWithNoCase(text, u"execute") || StartsWithNoCase(text, u"exec ") ||
           (!text.empty() && text[0] >= u'0' && text[0] <= u'9');
}

// The name after the last '.'.
std::u16string_view LastPart(std::u16string_view name) {
    size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? name : name.substr(dot + 1);
}

// The table column a result column reads: its origin, else its name.
std::u16string_view TableColumn(const DbResultColumn& c) {
    return c.origin.empty() ? LastPart(c.name) : std::u16string_view(c.origin);
}

// The select as the database can describe it: a query form converted, the
// text tidied, the retrieval arguments replaced by constants of their
// types. False with the message set.
bool DescribableText(SyntaxGenContext& ctx, const std::u16string& source, std::u16string* out) {
    std::u16string working;
    if (StartsWithNoCase(source, u"QVSELECT")) {
        if (!shQVSelectToSql(nullptr, source, &working)) {
            ctx.Fail(58, {u"The query form is not valid.", source});
            return false;
        }
    } else {
        working = source;
        std::u16string tidy;
        if (shSqlPrepareText(source, &tidy) && !tidy.empty() && tidy.size() <= working.size()) working = tidy;
    }
    std::vector<SelectArgument> items;
    for (const GenArgument& a : ctx.arguments) items.push_back({a.name.c_str(), a.type});
    SelectArgumentList list{uint16_t(items.size()), items.data()};
    int16_t index = 0;
    char16_t* text = ParseSelectTop(ctx.pool, working.c_str(), nullptr, items.empty() ? nullptr : &list, &index);
    if (text == nullptr) {
        ctx.Fail(68);
        return false;
    }
    *out = text;
    shPoolFree(ctx.pool, text);
    return true;
}

// Describes the statement: a procedure call through its declaration (an
// optional result-set number of up to five digits first), a select by a
// prepare that does not run it.
bool Describe(SyntaxGenContext& ctx, const std::u16string& text, bool procedure) {
    std::u16string error;
    bool ok;
    if (procedure) {
        size_t i = 0;
        int resultSet = 0;
        while (i < text.size() && i < 5 && text[i] >= u'0' && text[i] <= u'9') resultSet = resultSet * 10 + (text[i++] - u'0');
        if (i == 0) resultSet = 1;
        while (i < text.size() && text16::IsSpace(text[i])) ++i;
        ok = ctx.database->DescribeProcedure(resultSet, std::u16string_view(text).substr(i), &ctx.columns, &error);
    } else {
        ok = ctx.database->DescribeSelect(text, &ctx.columns, &error);
    }
    if (!ok) ctx.Fail(58, {error, text});
    return ok;
}

// The update table when the select reads one table whose primary key is
// in the result (no computed column, no timestamp key); empty otherwise.
// Marks the key columns.
std::u16string UpdateTable(SyntaxGenContext& ctx, const std::u16string& working, bool procedure) {
    bool candidate = !ctx.style.readOnly && !working.empty() && !procedure;
    if (procedure || working.empty()) return {};
    auto tables = ctx.database->SelectTables(working);
    ctx.qualifyLevel = tables.empty() ? 1 : int32_t(tables.size());
    if (!candidate || tables.size() != 1 || ctx.style.layoutType == 6) return {};
    auto [owner, table] = tables[0];
    std::vector<std::u16string> keys = ctx.database->KeyColumns(owner, table);
    if (keys.empty()) return {};
    if (!owner.empty() && owner != ctx.database->UserName()) table = owner + u"." + table;
    for (const DbResultColumn& c : ctx.columns)
        if (c.Computed()) return {};
    std::vector<size_t> marked;
    for (const std::u16string& key : keys) {
        bool found = false;
        for (size_t i = 0; i < ctx.columns.size(); ++i) {
            if (!text16::EqualNoCase(TableColumn(ctx.columns[i]), key)) continue;
            if (ctx.columns[i].type == 18) return {};
            marked.push_back(i);
            found = true;
        }
        if (!found) return {};
    }
    for (size_t i : marked) ctx.columns[i].key = true;
    return table;
}

void WriteColumn(SyntaxGenContext& ctx, DbResultColumn& c, int n, const std::u16string& type, bool update) {
    ctx.Append(u"\r\n\tcolumn=(type=");
    ctx.Append(type);
    if (!c.validationKey.empty()) {
        WriteValidation(ctx, c);
    } else if (c.Binary()) {
        ctx.Append(u"validation=\"isnull(gettext()) or len(gettext()) = 0 or (match(gettext(), "
                   u"~\"^0[xX][0-9a-fA-F]+[0-9a-fA-F]+$~\") and mod(len(gettext()), 2) = 0)\" "
                   u"validationmsg=\"'Item ~~'' +  gettext()  + '~~' must be binary hexadecimal data.'\"");
    }
    // A column the database computes is never written (an insert or an
    // update naming it fails); a key stays one.
    if (update && (!c.readOnly || c.key)) ctx.Append(u" update=yes");
    if (update && c.key) ctx.Append(u" key=yes");
    if (c.identity) ctx.Append(u" identity=yes");
    if (c.Binary()) {
        ctx.Append(u" binaryhex = yes");
        ctx.Append(ctx.database->BinaryComparable() ? u" updatewhereclause = yes" : u" updatewhereclause = no");
    } else {
        ctx.Append(c.type == 14 || c.noEquality ? u" updatewhereclause = no" : u" updatewhereclause = yes");
    }
    if (c.initial) {
        ctx.Append(u" initial=\"");
        ctx.Escaped(*c.initial);
        ctx.Append(u"\" ");
    }
    WriteCodeTable(ctx, c.editStyle);
    WriteObjectName(ctx, &c, false, -1, n, true);
    ctx.Append(u" dbname=\"");
    if (c.Computed()) {
        ctx.Append(u"compute_");
        ctx.Append(GenNumberText(n + 10000).substr(1));
    } else if (c.name.empty() && c.origin.empty()) {
        ctx.Append(u"column_");
        ctx.Append(GenNumberText(n + 10000).substr(1));
    } else {
        if (!c.table.empty()) {
            ctx.Escaped(c.table);
            ctx.Append(u".");
        }
        ctx.Escaped(TableColumn(c));
    }
    ctx.Append(u"\")");
}

// Groups name result columns by number: a number beyond them is dropped
// with the style string's warning, so the report written compiles; a group
// style left without a group is written tabular, as a style string without
// groups is.
void DropGroupsBeyondColumns(SyntaxGenContext& ctx) {
    std::vector<int32_t>& groups = ctx.style.groupColumns;
    auto beyond = [&](int32_t number) { return number > ctx.columnCount; };
    if (std::none_of(groups.begin(), groups.end(), beyond)) return;
    groups.erase(std::remove_if(groups.begin(), groups.end(), beyond), groups.end());
    if (ctx.error.empty()) ctx.Fail(98, {ctx.styleString});
    if (groups.empty() && ctx.style.layoutType == 6 && !ctx.style.tree) ctx.style.layoutType = 1;
}

void WriteGroupSort(SyntaxGenContext& ctx) {
    ctx.Append(u" sort=\"");
    for (int32_t number : ctx.style.groupColumns) {
        std::u16string name = GenResultColumnName(ctx, number);
        if (name.empty()) continue;
        ctx.Escaped(name);
        ctx.Append(u" a ");
    }
    ctx.Append(u"\"");
}

}  // namespace

std::optional<std::u16string> ResultColumnType(DbResultColumn& c) {
    std::u16string type;
    int32_t justify = 23;
    switch (c.type) {
    case 1: case 2: case 14: type = u"char(" + GenNumberText(c.length > 1 ? c.length - 1 : 1) + u")"; break;
    case 3: type = u"number"; justify = 24; break;
    // A 64-bit integer is kept whole as a decimal (a double rounds past 2^53).
    case 4: case 16: case 17: case 23: case 25: type = u"decimal(" + GenNumberText(c.decimals) + u")"; justify = 24; break;
    case 5: case 6: case 11: case 22: type = u"long"; justify = 24; break;
    case 19: case 20: type = u"ulong"; justify = 24; break;
    case 21: type = u"real"; justify = 24; break;
    case 7: type = u"date"; break;
    case 8: type = u"time"; break;
    case 9: type = u"datetime"; break;
    case 18: type = u"timestamp"; break;
    default: return std::nullopt;
    }
    if (c.justify != 23 && c.justify != 24 && c.justify != 25) c.justify = justify;
    return type;
}

bool WriteTableFromSQL(SyntaxGenContext& ctx) {
    ctx.qualifyLevel = 1;
    bool procedure = false;
    std::u16string working;
    if (ctx.source) {
        if (!DescribableText(ctx, *ctx.source, &working)) return false;
        procedure = IsProcedureCall(working);
        if (!Describe(ctx, working, procedure)) return false;
    } else {
        ctx.columns = ctx.database->CurrentColumns();
    }
    if (ctx.columns.size() > size_t(kMaxColumns)) {
        ctx.Fail(92, {u"1000"});
        return false;
    }
    ctx.columnCount = int32_t(ctx.columns.size());
    DropGroupsBeyondColumns(ctx);
    std::vector<std::u16string> types;
    for (DbResultColumn& c : ctx.columns) {
        std::optional<std::u16string> type = ResultColumnType(c);
        if (!type) {
            ctx.Fail(57, {c.name});
            return false;
        }
        types.push_back(*type);
    }
    ctx.Append(u"\r\ntable(");
    std::u16string updateTable = UpdateTable(ctx, working, procedure);
    for (size_t i = 0; i < ctx.columns.size(); ++i)
        WriteColumn(ctx, ctx.columns[i], int(i + 1), types[i], !updateTable.empty());
    ctx.Append(procedure ? u"\r\n\tprocedure=\"" : u"\r\n\tretrieve=\"");
    if (ctx.source) ctx.Escaped(*ctx.source);
    ctx.Append(u"\"");
    if (!updateTable.empty()) {
        ctx.Append(u"\r\n\tupdate=\"");
        ctx.Escaped(updateTable);
        ctx.Append(u"\" updatewhere=1");
        ctx.updatable = true;
    }
    WriteRetrievalArguments(ctx);
    if (ctx.style.layoutType == 6) WriteGroupSort(ctx);
    ctx.Append(u")");
    return true;
}
