#include "data/select_text.h"

#include <string>
#include <string_view>

#include "data/db_context.h"
#include "data/entry.h"
#include "data/retrieve.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/describe_helpers.h"
#include "core/instance.h"
#include "core/recovery.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

constexpr int kSelectSource = 2;

bool Blank(const char16_t* text) {
    if (text == nullptr) return true;
    for (const char16_t* p = text; *p != 0; ++p)
        if (!text16::IsSpace(*p)) return false;
    return true;
}

bool TakesArguments(const TableData* table) {
    return table->sqlParameters.count > 0 ||
           (table->selectText != nullptr &&
            std::u16string_view(table->selectText).find(char16_t(1)) != std::u16string_view::npos);
}

// What the check decided about the update table.
struct UpdateTableChange {
    bool change = false;
    std::u16string name;  // empty: removed
};

// The update table that a new select leaves: the one table it reads from
// (kept when it is the old one), or none.
UpdateTableChange NewUpdateTable(shTransaction* t, const TableData* table, const char16_t* text) {
    UpdateTableChange out;
    int32_t status = t->status;
    shDbDescription* description = shDbDescribe(t, text);
    if (description != nullptr && description->tableCount == 1 && description->tables[0] != nullptr) {
        std::u16string_view name(description->tables[0]);
        if (!text16::EqualNoCase(name, table->updateTable)) {
            out.change = true;
            out.name = name;
        }
    } else {
        out.change = true;
    }
    shDbDescribeFree(t, description);
    // A select the database took is not made an error by the FROM reader.
    t->status = status;
    return out;
}

// The database's word on the new text: 1 when it prepares, only reads and
// its result columns pair with the report's columns as the retrieve pairs
// them; else 0 after the database-error report.
int CheckAgainstDatabase(DbContext* ctx, const char16_t* text, bool withUpdateTable, UpdateTableChange* update) {
    LXInstance* instance = ctx->instance;
    TableData* table = instance->tableData;
    shTransaction* t = ctx->transaction;
    shDbPrepare(t, text, 0);
    VerifyInstanceAlive(instance);
    if (t->status != shDbOk) return ReportDatabaseError(ctx, 48);
    if (shDbStatementWrites(t) > 0) {
        std::u16string why = u"A retrieve only reads. ";
        why += t->errorText;
        shDbSetError(t, shDbEngineText, why);
        return ReportDatabaseError(ctx, 48);
    }
    shList* described = nullptr;
    shDbFetchValue(t, 0, &described);
    if (t->status != shDbOk) return ReportDatabaseError(ctx, 48);
    size_t filled = 0;
    for (int c = 1; c < table->slotCount; ++c)
        if (RetrieveFillsColumn(table->columns[c])) ++filled;
    size_t count = described != nullptr ? shListCount(described) : 0;
    if (count != filled) return ReportDatabaseError(ctx, 49);
    if (withUpdateTable) *update = NewUpdateTable(t, table, text);
    int column = 1;
    for (void* v = count > 0 ? shListFirst(described) : nullptr; count > 0 && !shListAtEnd(described);
         v = shListNext(described)) {
        while (!RetrieveFillsColumn(table->columns[column])) ++column;
        // The pairing rule of the retrieve, tried on copies: nothing of the
        // report or of the statement changes.
        shResultColumn result = *static_cast<shResultColumn*>(v);
        ColumnDesc desc = table->columns[column];
        if (!BindResultColumnForType(&result, desc)) return ReportDatabaseError(ctx, 49);
        ++column;
    }
    shDbCloseCursor(t);
    return 1;
}

void Replace(LXInstance* instance, char16_t** field, char16_t* copy) {
    if (*field != nullptr) shPoolFree(instance->pool, *field);
    *field = copy;
}

}  // namespace

int GetSelectAsSQL(LXInstance* instance, char16_t** text) {
    if (text != nullptr) *text = nullptr;
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->dataSource != kSelectSource) return -1;
    bool present = false;
    std::u16string select = SelectTextWithNames(instance, true, &present);
    if (!present) return 0;
    if (IsQueryForm(select.c_str())) {
        std::u16string sql;
        if (shQVSelectToSql(nullptr, select, &sql)) select = std::move(sql);
    }
    if (text != nullptr) *text = shPoolStrDup(instance->pool, select);
    return 0;
}

int SetSQLSelectWorker(LXInstance* instance, const char16_t* text) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->dataSource != kSelectSource || TakesArguments(table) || Blank(text)) return -1;
    // U+0001 marks argument places in a kept select text.
    if (std::u16string_view(text).find(char16_t(1)) != std::u16string_view::npos) return -1;
    bool withUpdateTable = table->updateTable != nullptr;
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) return -1;
    // A report that reads only is checked against the host's connection when
    // it has one; before it has one the text is kept and the retrieve checks it.
    if (!withUpdateTable && state->transaction == nullptr) {
        char16_t* copy = shPoolStrDup(instance->pool, text);
        if (copy == nullptr) return -1;
        Replace(instance, &table->selectText, copy);
        return 1;
    }
    DbContext ctx;
    if (OpenDbContext(instance, &ctx) == nullptr) return 0;
    VerifyInstanceAlive(instance);
    shTransaction* const base = ctx.transaction;
    const bool own = ctx.ownConnection;
    int result = 0;
    UpdateTableChange update;
    try {
        ctx.statement = shPoolStrDup(instance->pool, text);
        ctx.statementLength = std::char_traits<char16_t>::length(text) + 1;
        result = CheckAgainstDatabase(&ctx, text, withUpdateTable, &update);
    } catch (const LXReportDestroyed&) {
        // The report went with its pool; the connection it opened has not.
        base->fetching = 0;
        shDbCloseCursor(base);
        if (own) shDbRelease(base);
        throw;
    }
    if (ctx.statement != nullptr) shPoolFree(instance->pool, ctx.statement);
    ctx.statement = nullptr;
    CloseDbContext(&ctx);
    if (result != 1) return 0;
    // Both new texts are made before either changes: short memory changes
    // nothing.
    char16_t* select = shPoolStrDup(instance->pool, text);
    char16_t* name = update.change && !update.name.empty() ? shPoolStrDup(instance->pool, update.name) : nullptr;
    if (select == nullptr || (update.change && !update.name.empty() && name == nullptr)) {
        if (select != nullptr) shPoolFree(instance->pool, select);
        if (name != nullptr) shPoolFree(instance->pool, name);
        return -1;
    }
    if (update.change) Replace(instance, &table->updateTable, name);
    Replace(instance, &table->selectText, select);
    return 1;
}
