// The table element of a report generated from a result-set description:
// one column per entry that is not a computed field, named by a valid
// identifier made from its database name.
#include "styles/gen_table.h"

#include "core/units.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/gen_header.h"

namespace {

// Appends the table element to the context's output straight from the description's entries.
// WriteTableFromDesc first stores an identifier in each entry, computed ones included, because the
// layout written afterwards names its objects by them. Then come the column clauses, the statement
// text, the retrieval arguments and, for a crosstab-only style, a separate crosstab element.
constexpr size_t kMaxColumns = 1000;
constexpr size_t kIdentifierMax = 40;

std::u16string DescColumnType(const ResultSetDescEntry& e) {
    switch (e.type) {
    case 2: return u"number";
    case 3: return u"datetime";
    case 4: return u"date";
    case 5: return u"time";
    case 7: return u"blob";
    case 8: return u"blob";  // an OLE object's bytes
    case 10: return u"decimal(" + GenNumberText(e.decimals) + u")";
    case 11: return u"real";
    case 12: return u"long";
    case 13: return u"ulong";
    // An unlisted type code falls back to char instead of failing: length 20 gives char(20).
    default: return u"char(" + GenNumberText(e.length) + u")";
    }
}

// The made name replaces the database name only when the two differ, cut to 40 characters; when
// none is made, the database name stays. The pool string must be copied before it is freed.
void Identifier(SyntaxGenContext& ctx, ResultSetDescEntry& e, int column) {
    char16_t* name = MakeColumnName(ctx.pool, ctx.owner, false, -1, 1, e.dbName.empty() ? nullptr : e.dbName.c_str(),
                                    column);
    e.identifier = e.dbName;
    if (name != nullptr && e.dbName != name) e.identifier = std::u16string(name).substr(0, kIdentifierMax);
    if (name != nullptr) shPoolFree(ctx.pool, name);
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text16::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The closing quote of a list comes with the next piece, so an absent list still leaves a complete
// empty value.
void List(SyntaxGenContext& ctx, std::u16string_view before, const std::optional<std::u16string>& list) {
    ctx.Append(before);
    if (list) ctx.Escaped(*list);
}

}  // namespace

bool WriteTableFromDesc(SyntaxGenContext& ctx) {
    ctx.qualifyLevel = 1;
    std::vector<ResultSetDescEntry>& entries = ctx.description->entries;
    // Computed fields count towards the limit too, and the check precedes all output.
    if (entries.size() > kMaxColumns) {
        ctx.Fail(92, {u"1000"});
        return false;
    }
    ctx.columnCount = int32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) Identifier(ctx, entries[i], int(i + 1));
    ctx.Append(u"\r\ntable(");
    for (const ResultSetDescEntry& e : entries) {
        if (e.compute != nullptr) continue;
        ctx.Append(u"\r\n\tcolumn=(type=");
        ctx.Append(DescColumnType(e));
        if (e.key == 1) ctx.Append(u" key=yes");
        ctx.Append(u" name=");
        ctx.Append(e.identifier);
        ctx.Append(u" dbname=\"");
        ctx.Escaped(e.dbName);
        ctx.Append(u"\" dbalias=\"");
        ctx.Escaped(e.dbAlias);
        ctx.Append(u"\")");
    }
    if (ctx.source) {
        // Skipping blanks and brackets serves only the test below; the source is written whole.
        // "(SELECT a FROM t)" is tested as "SELECT a FROM t)" and becomes a retrieve.
        std::u16string_view rest = *ctx.source;
        while (!rest.empty() && (rest[0] == u' ' || rest[0] == u'\t' || rest[0] == u'(')) rest.remove_prefix(1);
        bool select = StartsWithNoCase(rest, u"QVSELECT") || StartsWithNoCase(rest, u"SELECT");
        ctx.Append(select ? u"\r\n\tretrieve=\"" : u"\r\n\tprocedure=\"");
        ctx.Escaped(*ctx.source);
        ctx.Append(u"\"");
    } else if (ctx.style.layoutType == 7) {
        ctx.Append(u"\r\n\tunbound=\"yes\"");
    }
    WriteRetrievalArguments(ctx);
    ctx.Append(u")");
    const GenStyle& s = ctx.style;
    if (s.crosstabOnly) {
        List(ctx, u"\r\ncrosstab(crosstabonly = yes band = foreground columns = \"", s.crosstabColumns);
        List(ctx, u"\" rows = \"", s.crosstabRows);
        List(ctx, u"\" values = \"", s.crosstabValues);
        List(ctx, u"\" sourcenames = \"", s.crosstabSourceNames);
        ctx.Append(u"\")");
    }
    return true;
}
