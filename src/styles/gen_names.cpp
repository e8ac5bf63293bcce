/*
 * Builds a name for a report object, checks it against the names already used in this generation
 * and appends it to the generated source. The hash table and the duplicate counter live in the
 * context, so the first name creates them and later calls share them. A name enters the table
 * before it is written.
 */
#include "styles/gen_names.h"

#include "core/hashsize.h"
#include "core/units.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"

namespace {

// The name as a string; the pool text is freed at once.
std::u16string Taken(SyntaxGenContext& ctx, char16_t* text) {
    // A null text becomes an empty string, which the caller reads as no name.
    std::u16string out = text != nullptr ? std::u16string(text) : std::u16string();
    if (text != nullptr) shPoolFree(ctx.pool, text);
    return out;
}

void Remember(SyntaxGenContext& ctx, const std::u16string& name) {
    // Just a marker: lookups compare the stored pointer with null. Being static, it outlives the
    // call.
    static int present = 1;
    shHashInsert(ctx.names, name, &present);
}

}  // namespace

void WriteObjectName(SyntaxGenContext& ctx, const DbResultColumn* column, bool isText, int rowIndex, int number,
                     bool keepDuplicates) {
    int qualify = ctx.qualifyLevel;
    // The style can raise the level to 2 but does not lower a higher one.
    if (ctx.style.qualifyNames && qualify < 2) qualify = 2;
    SelectColumnDescription d{};
    if (column != nullptr) {
        d.name = column->name.c_str();
        d.table = column->table.c_str();
        d.computed = column->computed ? 1 : 0;
        d.notComputed = column->hasDbColumn ? 1 : 0;
    }
    std::u16string name = Taken(ctx, MakeComputeName(ctx.pool, ctx.owner, isText, rowIndex, ctx.style.rowsPerDetail,
                                                     column != nullptr ? &d : nullptr, qualify, number));
    if (name.empty()) return;
    if (ctx.names == nullptr) {
        ctx.names = shHashCreate(ctx.pool, NextHashSize(uint32_t(3 * ctx.columnCount)), ctx.owner);
        ctx.duplicateCounter = 1;
        if (ctx.names == nullptr) return;
    }
    bool write = true;
    if (shHashFind(ctx.names, name) != nullptr) {
        bool crosstab = ctx.style.layoutType == 5;
        // A crosstab goes on even without keepDuplicates: the unique name is reserved in the
        // table, but nothing is written.
        if (!keepDuplicates && !crosstab) return;
        std::u16string unique = Taken(ctx, MakeUniqueName(ctx.pool, ctx.names, ctx.owner, name.c_str(), isText));
        // Fallback from the counter: a first repeated "city" becomes "city_1".
        if (unique.empty()) unique = name + u"_" + GenNumberText(ctx.duplicateCounter++);
        name = unique;
        write = !crosstab;
    }
    Remember(ctx, name);
    if (!write) return;
    ctx.Append(u" name=");
    ctx.Append(name);
    ctx.Append(u" ");
}
