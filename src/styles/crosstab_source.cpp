/*
 * Works out which columns a crosstab's source select delivers. One path turns the report's
 * retrieve text into a statement, has the database describe it and builds a table record from the
 * description; the other gathers names only, from the crosstab object or else from the report's
 * own table. Describing needs a transaction already attached to the table's run state, and it
 * overwrites that transaction's status and closes its cursor before returning.
 */
#include "styles/crosstab_source.h"

#include <string>
#include <vector>

#include "core/instance.h"
#include "core/select_top.h"
#include "data/crosstab_retrieve.h"
#include "data/db_context.h"
#include "data/result_table.h"
#include "data/table_data.h"
#include "definition/describe_helpers.h"
#include "objects/crosstab.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text16::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Relies on the list code of a type being one above its single code. A type without a case of its
// own counts as a string.
uint8_t SelectTypeOf(const TableArgument& a) {
    uint8_t single = 0;
    switch (a.type) {
    case 2: single = selArgNumber; break;
    case 3: single = selArgDateTime; break;
    case 4: single = selArgDate; break;
    case 5: single = selArgTime; break;
    case 10: single = selArgDecimal; break;
    default: single = selArgString; break;
    }
    return uint8_t(single + (a.isList != 0 ? 1 : 0));
}

}  // namespace

TableData* GetCrosstabSourceColumns(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // Only a transaction already set: asking makes no run state.
    DbRunState* state = table != nullptr ? table->dbRun : nullptr;
    shTransaction* t = state != nullptr ? state->transaction : nullptr;
    if (t == nullptr || table->selectText == nullptr) return nullptr;
    // The text with its argument names, as written: line ends stay (a "--"
    // comment ends at its line), and the table's own text is left alone.
    std::u16string text = SelectTextWithNames(instance, false);
    if (StartsNoCase(text, u"QVSELECT")) {
        // The converted SQL replaces the text before anything else looks at it, so the procedure
        // test below sees the SQL too.
        std::u16string sql;
        if (!shQVSelectToSql(t, text, &sql)) return nullptr;
        text = sql;
    }
    std::vector<SelectArgument> items;
    for (uint16_t i = 0; i < table->arguments.count && table->arguments.items != nullptr; ++i)
        items.push_back({table->arguments.items[i].name, SelectTypeOf(table->arguments.items[i])});
    // The list points into items, so the vector must stay alive and must not grow until the parse
    // is done.
    SelectArgumentList arguments{uint16_t(items.size()), items.data()};
    int16_t unused = 0;
    char16_t* prepared = ParseSelectTop(instance->pool, text.c_str(), nullptr, &arguments, &unused);
    if (prepared == nullptr) return nullptr;
    bool procedure = StartsNoCase(text, u"execute") || StartsNoCase(text, u"exec ") ||
                     (!text.empty() && text[0] >= u'0' && text[0] <= u'9');
    // Cleared first, so that an error left by an earlier statement is not taken for a failure of
    // this one.
    t->status = shDbOk;
    if (procedure) {
        const char16_t* p = prepared;
        // At most five digits are read, which keeps the number within an int; without digits it is
        // 1. A prepared text of "2 execute p" gives the number 2 and the text "execute p".
        int number = 0, digits = 0;
        while (*p >= u'0' && *p <= u'9' && digits < 5) number = number * 10 + (*p++ - u'0'), ++digits;
        while (*p == u' ') ++p;
        shDbDeclareProcedure(t, p, digits > 0 ? number : 1);
    } else {
        shDbPrepare(t, prepared, 0);
    }
    shPoolFree(instance->pool, prepared);
    TableData* columns = t->status == shDbOk ? BuildResultSetTableData(instance, t, 1) : nullptr;
    // The cursor is closed after a failed prepare too, and only once the table has been built from
    // its description.
    shDbCloseCursor(t);
    NameCrosstabSourceColumns(instance, columns);
    return columns;
}

std::vector<std::u16string> CrosstabSourceNames(LXInstance* instance) {
    std::vector<std::u16string> names;
    if (CollectCrosstabSourceNames(instance, &names)) return names;
    // A report that reads the select itself (not a crosstab report, whose
    // own columns are the crosstab's) names its columns.
    const CrosstabDefinition* crosstab = FindCrosstabObject(instance);
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (crosstab == nullptr || crosstab->crosstabOnly != 0 || table == nullptr || table->selectText == nullptr)
        return {};
    // Slot 0 is passed over, as are deleted and computed columns, so the names line up with what
    // the select itself delivers.
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        if ((column.flags & colFlagDeleted) != 0 || column.computeText != nullptr || column.compute != nullptr)
            continue;
        // A missing name goes in as an empty one, which keeps the positions right and lets the
        // check below see it. One refused list is dropped whole, never returned in part.
        names.emplace_back(column.name != nullptr ? column.name : u"");
    }
    if (!AreCrosstabSourceNames(names)) names.clear();
    return names;
}
