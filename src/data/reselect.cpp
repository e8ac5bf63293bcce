#include "data/reselect.h"

#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/db_forms.h"
#include "data/group_compute.h"
#include "data/item_store.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/row_geometry.h"
#include "data/row_states.h"
#include "data/table_data.h"
#include "data/update_sql.h"
#include "definition/column_dependencies.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/win/paint.h"

namespace {

constexpr int kSelectError = 48;
constexpr int kColumnListsDiffer = 49;
constexpr int kRowChanged = 99;

// The columns the statement selects, in column order: timestamp columns and
// updatable columns that are stored values with a database name.
std::vector<int> ReselectColumns(const UpdateContext& ctx) {
    const TableData* table = ctx.table;
    std::vector<int> columns;
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& d = table->columns[c];
        bool wanted = d.type == itemTimestamp || (d.flags & colFlagUpdate) != 0;
        bool stored = d.compute == nullptr && d.computeText == nullptr && (d.flags & colFlagDeleted) == 0 &&
                      d.type != itemBlob && d.type != itemOle;
        if (wanted && stored && !ctx.columnNames[size_t(c)].empty()) columns.push_back(c);
    }
    return columns;
}

// True when the key value the WHERE clause uses (the original when saved,
// else the current value) is null.
bool KeyValueIsNull(const ItemSlot* row, int column) {
    return RowOriginalSaved(row, column) ? RowOriginal(row, column) == 0 : row[column] == 0;
}

// SELECT of the columns FROM the update table WHERE each key equals its
// bound value (or IS NULL). False with the transaction's error set.
bool BuildReselectSql(UpdateContext* ctx, const ItemSlot* row, const std::vector<int>& columns) {
    TableData* table = ctx->table;
    if (columns.empty()) {
        shDbSetError(ctx->t, shDbEngineText, u"The report has no updatable columns to read again.");
        return false;
    }
    if (table->keyCount == 0) {
        shDbSetError(ctx->t, shDbEngineText, u"The update table has no key columns to find the row by.");
        return false;
    }
    ctx->statement = u"SELECT ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) ctx->statement += u", ";
        ctx->statement += ctx->columnNames[size_t(columns[i])];
    }
    ctx->statement += u" FROM " + ctx->tableName + u" WHERE ";
    for (uint16_t k = 0; k < table->keyCount; ++k) {
        int column = table->keyColumns[k];
        if (column < 1 || column >= table->slotCount || ctx->columnNames[size_t(column)].empty()) {
            shDbSetError(ctx->t, shDbEngineText, u"A key column has no database name.");
            return false;
        }
        if (k > 0) ctx->statement += u" AND ";
        ctx->statement += ctx->columnNames[size_t(column)];
        if (KeyValueIsNull(row, column)) {
            ctx->statement += u" IS NULL";
            continue;
        }
        ctx->statement += u" = ";
        if (AppendValueLiteral(ctx, true, row, column, true) == 0) return false;
    }
    return true;
}

// Binds each result column for its column of the list; false (message 49)
// when the result does not have exactly those columns or a type takes no
// database value.
bool CheckReselectColumns(TableData* table, shTransaction* t, const std::vector<int>& columns) {
    size_t n = t->resultColumns != nullptr ? shListCount(t->resultColumns) : 0;
    if (n != columns.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        auto* r = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, i));
        if (!BindResultColumnForType(r, table->columns[columns[i]])) return false;
    }
    return true;
}

// Stores the fetched values as the row's items and makes the row not
// modified; false when memory ran out (the row keeps the values stored so
// far and its states).
bool ApplyReselectedRow(LXInstance* instance, int32_t index, shTransaction* t, const std::vector<int>& columns) {
    TableData* table = instance->tableData;
    LXDataBuffer* primary = table->primaryBuffer;
    ItemSlot* row = primary->rows[index];
    int mode = ItemOwnerTable(instance)->itemStoreMode;
    for (size_t i = 0; i < columns.size(); ++i) {
        int column = columns[i];
        const auto* r = static_cast<const shResultColumn*>(shListGetAt(t->resultColumns, i));
        int32_t indicator = shDbIndicator(*r);
        void* value = nullptr;
        if (indicator >= 0) {
            value = NewFetchedItemValue(instance, table->columns[column].type, r->value, indicator);
            if (value == nullptr) return false;
        }
        FreeStoredItem(instance, column, mode, row[column]);
        row[column] = 0;
        if (value != nullptr) StoreItem(instance, mode, row, column, value);
        if (!KeepFetchedForm(instance, row, column, r)) return false;
        if (!CountRowChange(row)) return false;
        NoteRowStateChange(table, row);
    }
    SetRowStatusBit(table, row, rowStatusModified, false);
    SetRowStatusBit(table, row, rowStatusKeyChanged, false);
    primary->FreeOriginalValues(index);
    return true;
}

// Reports a failure once (event 0x600 or a message box) with the statement
// shown; -1.
int ReportReselectError(DbContext* db, int messageId, const std::u16string& statement) {
    LXInstance* instance = db->instance;
    db->statement = shPoolStrDup(instance->pool, statement.c_str());
    db->statementLength = statement.size() + 1;
    ReportDatabaseError(db, messageId);
    if (db->statement != nullptr) shPoolFree(instance->pool, db->statement);
    db->statement = nullptr;
    return -1;
}

// Shows the statement to the host (0x90f: reselect, select, the text,
// primary buffer, the row); the host may replace the text, but its answer
// does not stop the reselect.
void PreviewStatement(LXInstance* instance, UpdateContext* ctx, int32_t row) {
    SetSqlPreviewForRow(instance, ctx->statement.c_str(), bufferPrimary, row);
    if (IsEventEnabled(instance, evSqlPreview)) {
        SetEventArgs(instance, {2, 1, reinterpret_cast<intptr_t>(GetSqlPreview(instance)), bufferPrimary, row});
        NotifyOwner(instance, evSqlPreview);
    }
    const char16_t* shown = GetSqlPreview(instance);
    ctx->statement = shown != nullptr ? shown : u"";
    SetSqlPreview(instance, nullptr);
}

int Reselect(LXInstance* instance, DbContext* db, int32_t row) {
    TableData* table = instance->tableData;
    shTransaction* t = db->transaction;
    UpdateContext ctx;
    ctx.db = db;
    // Key values always travel as parameters.
    ctx.traits.bindStyle = shDbAsk(t, shReqUpdateBindStyle);
    if (ctx.traits.bindStyle < 1 || ctx.traits.bindStyle > 3) ctx.traits.bindStyle = 2;
    t->status = shDbOk;
    InitUpdateContext(&ctx, instance, t);
    struct Binds {
        UpdateContext* ctx;
        ~Binds() { FreeBindList(ctx); }
    } binds{&ctx};
    ItemSlot* items = table->primaryBuffer->rows[row - 1];
    std::vector<int> columns;
    if (PrepareUpdateContext(&ctx) != 0) {
        columns = ReselectColumns(ctx);
        if (!BuildReselectSql(&ctx, items, columns)) return ReportReselectError(db, kSelectError, ctx.statement);
    } else {
        return ReportReselectError(db, kSelectError, ctx.statement);
    }
    PreviewStatement(instance, &ctx, row);
    if (ctx.binds != nullptr) {
        shDbPrepareWithParams(t, ctx.statement.c_str(), ctx.binds);
    } else {
        shDbPrepare(t, ctx.statement.c_str(), 1);
    }
    if (t->status != shDbOk) return ReportReselectError(db, kSelectError, ctx.statement);
    shDbDescribeResult(t, 0, nullptr);
    if (t->status != shDbOk) return ReportReselectError(db, kSelectError, ctx.statement);
    if (!CheckReselectColumns(table, t, columns)) {
        shDbCloseCursor(t);
        return ReportReselectError(db, kColumnListsDiffer, ctx.statement);
    }
    shDbExecute(t, 0, ctx.statement.c_str());
    if (t->status != shDbOk) return ReportReselectError(db, kSelectError, ctx.statement);
    shDbFetch(t);
    if (t->status == shDbNoRow) {
        char16_t* text = FormatMessageById(instance->pool, nullptr, kRowChanged);
        shDbSetError(t, shDbEngineText, text != nullptr ? text : u"");
        if (text != nullptr) shPoolFree(instance->pool, text);
        return ReportReselectError(db, kSelectError, ctx.statement);
    }
    if (t->status != shDbOk) return ReportReselectError(db, kSelectError, ctx.statement);
    bool applied = ApplyReselectedRow(instance, row - 1, t, columns);
    shDbCloseCursor(t);
    if (!applied) {
        shDbSetError(t, shDbErrMemory, u"Out of memory.");
        return ReportReselectError(db, kSelectError, ctx.statement);
    }
    RegroupAndRefresh(instance);
    RefreshComputedFields(instance);
    RECT rect{};
    if (instance->window != nullptr && GetRowRect(instance, &rect, row - 1) != 0 && rect.bottom > rect.top) {
        InvalidateRect(instance->window, &rect, 1);
    }
    return 1;
}

}  // namespace

int ReselectRowWorker(LXInstance* instance, int32_t row) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->dataSource != 2 || table->updateTable == nullptr ||
        !IsRowInBuffer(table, bufferPrimary, row)) {
        return -1;
    }
    DbContext db{};
    if (OpenDbContext(instance, &db) == nullptr) return -1;
    struct Close {
        DbContext* db;
        ~Close() { CloseDbContext(db); }
    } close{&db};
    return Reselect(instance, &db, row);
}

