#include "data/update.h"

#include <cstring>

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/db_forms.h"
#include "data/entry.h"
#include "data/item_edit.h"
#include "data/item_store.h"
#include "data/modified_rows.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/row_delete.h"
#include "data/table_data.h"
#include "data/update_sql.h"
#include "definition/column_dependencies.h"
#include "objects/blob_io.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "core/recovery.h"
#include "platform/db/transaction.h"
#include "platform/shr/format.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

bool Binds(const UpdateContext* ctx) {
    return ctx->traits.bindStyle >= 1 && ctx->traits.bindStyle <= 3;
}

void EndReuse(UpdateContext* ctx) {
    ctx->t->request = shReqReuseEnd;
    shDbRequest(ctx->t);
    ctx->reuse = false;
    ctx->preparedText.clear();
}

// The rows-affected check after an executed DELETE or UPDATE. A row found
// by a null key was most likely inserted without its key, which the
// database chose and the report never read back: the message says so.
int CheckRowsAffected(UpdateContext* ctx) {
    int32_t n = shDbRowsAffected(ctx->t);
    if (n > 0) return 1;
    char16_t* text = FormatMessageById(ctx->instance->pool, nullptr, n == 0 ? 88 : 89);
    std::u16string message = text != nullptr ? text : u"";
    if (text != nullptr) shPoolFree(ctx->instance->pool, text);
    if (n == 0 && !ctx->nullKey.empty())
        message += u" The row's key column " + ctx->nullKey +
                   u" is unknown (null): a key the database chooses for a new row is read back only into a "
                   u"column with identity=yes.";
    shDbSetError(ctx->t, shDbEngineText, message);
    return 0;
}

// A DELETE or UPDATE must name its row: one whose WHERE clause has no term
// would change every row of the table.
bool HasWhereTerms(UpdateContext* ctx) {
    if (ctx->whereTerms > 0) return true;
    shDbSetError(ctx->t, shDbEngineText,
                 u"The update table has no key columns: a statement without a WHERE term would change every row.");
    return false;
}

// Says why an update wrote nothing (the report's last database error
// already holds the text): the database-error event to the report, or its
// nested parent, with the statement and the row it ran for; a box unless
// the host answered it.
void SayUpdateError(LXInstance* instance, char16_t* text, const char16_t* statement, int buffer, int32_t row) {
    SetSqlPreviewForRow(instance, statement, buffer, row);
    int32_t answer = 0;
    bool raised = false;
    LXInstance* target = DbErrorEventTarget(instance);
    if (IsEventEnabled(target, evDbError)) {
        SetEventArgs(target, {intptr_t(GetLastDbErrorCode(instance)), reinterpret_cast<intptr_t>(text),
                              reinterpret_cast<intptr_t>(GetSqlPreview(instance)), buffer, row});
        answer = NotifyOwner(target, evDbError);
        raised = true;
        if (target != instance) VerifyInstanceAlive(instance);
    }
    if (!raised || answer == 0) {
        ShowDbErrorBox(instance, text, false);
        VerifyInstanceAlive(instance);
    }
    SetSqlPreview(instance, nullptr);
    SetLastDbError(instance, 0, nullptr);
}

void ReportUpdateFailure(UpdateContext* ctx) {
    LXInstance* instance = ctx->instance;
    shTransaction* t = ctx->t;
    char16_t* text = FormatMessageById(instance->pool, nullptr, 55, {t->errorText, ctx->statement.c_str()});
    SetLastDbError(instance, t->status, text);
    if (ctx->db->ownConnection) {
        RollbackOwnConnection(ctx->db);
    } else {
        shDbCloseCursor(t);  // the host ends its own unit of work
    }
    SayUpdateError(instance, text, ctx->statement.c_str(), ctx->eventBuffer, ctx->eventRow);
    if (text != nullptr) shPoolFree(instance->pool, text);
}

// True when the report holds a change to write: a modified row of the
// primary or filter buffer, or a deleted row that came from the database.
bool HoldsChanges(LXInstance* instance) {
    if (ModifiedRowCount(instance) > 0) return true;
    const LXDataBuffer* deleted = GetBuffer(instance->tableData, bufferDelete);
    for (int32_t i = 0; deleted != nullptr && i < deleted->rowCount; ++i)
        if ((RowHeaderOf(deleted->rows[i])->status & rowStatusNew) == 0) return true;
    return false;
}

void ClearProcessed(TableData* table) {
    for (int code : {bufferDelete, bufferPrimary, bufferFilter}) {
        LXDataBuffer* b = GetBuffer(table, code);
        if (b == nullptr) continue;
        for (int32_t i = 0; i < b->rowCount; ++i) RowHeaderOf(b->rows[i])->status &= uint16_t(~rowStatusProcessed);
    }
}

// The values read back during the run: kept (the replaced ones freed) or
// taken back (the replaced ones restored).
void SettleReadBacks(UpdateContext* ctx, bool keep) {
    LXInstance* instance = ctx->instance;
    int mode = ItemOwnerTable(instance)->itemStoreMode;
    for (auto it = ctx->readBacks.rbegin(); it != ctx->readBacks.rend(); ++it) {
        if (keep) {
            FreeStoredItem(instance, it->column, mode, it->replaced);
        } else {
            FreeStoredItem(instance, it->column, mode, it->row[it->column]);
            it->row[it->column] = it->replaced;
        }
    }
    ctx->readBacks.clear();
}

void RaiseUpdateEnd(LXInstance* instance, int32_t inserted, int32_t updated, int32_t deleted) {
    if (IsEventEnabled(instance, evUpdateEnd)) {
        SetEventArgs(instance, {intptr_t(inserted), intptr_t(updated), intptr_t(deleted)});
        NotifyOwner(instance, evUpdateEnd);
    }
}

bool AcceptPending(LXInstance* instance) {
    if (AcceptTextCore(instance, nullptr) == 0) return false;
    const SharerList* sharers = instance->tableData->sharers;
    for (int32_t i = 0; sharers != nullptr && i < sharers->count; ++i) {
        if (AcceptTextCore(sharers->items[i], nullptr) == 0) return false;
    }
    return true;
}

struct Counts {
    int32_t inserted = 0;
    int32_t updated = 0;
    int32_t deleted = 0;
};

// A row whose key changed is written in place: an UPDATE that sets the new
// key where the old one was. (Deleting the row and inserting it again
// would write only the columns the report holds, losing the table's
// others.) A key column the report does not update cannot be set, so such
// a change is refused before anything is written.
bool CheckKeyChanges(UpdateContext* ctx) {
    TableData* table = ctx->table;
    for (int code : {bufferPrimary, bufferFilter}) {
        LXDataBuffer* b = GetBuffer(table, code);
        for (int32_t i = 0; b != nullptr && i < b->rowCount; ++i) {
            ItemSlot* row = b->rows[i];
            const uint16_t status = RowHeaderOf(row)->status;
            if (RowIsNew(row) || (status & rowStatusModified) == 0 || (status & rowStatusKeyChanged) == 0) continue;
            for (uint16_t k = 0; k < table->keyCount; ++k) {
                const int column = table->keyColumns[k];
                if (column < 1 || column >= table->slotCount || !RowOriginalSaved(row, column)) continue;
                const ColumnDesc& c = table->columns[column];
                if ((c.flags & colFlagUpdate) != 0 && !ctx->columnNames[size_t(column)].empty()) continue;
                ctx->eventBuffer = code;
                ctx->eventRow = i + 1;
                ctx->statement.clear();
                shDbSetError(ctx->t, shDbEngineText,
                             u"The key column " + std::u16string(c.name != nullptr ? c.name : u"") + u" of row " +
                                 text16::FromUtf8(std::to_string(i + 1)) +
                                 u" was changed, but the report does not update that column.");
                return false;
            }
        }
    }
    return true;
}

bool HoldsValue(LXInstance* instance, const ItemSlot* row, int column) {
    const int mode = ItemOwnerTable(instance)->itemStoreMode;
    void* value = FetchStoredItem(instance, column, mode, row[column]);
    if (value == nullptr) return false;
    ReleaseFetchedItem(instance, column, mode, row[column], value);
    return true;
}

// A new row is written by an INSERT of the columns the report updates; a
// key column left out of it (one the report does not update, other than an
// identity column, which is read back) would get the database's own value
// while the row kept the one it was given, and the report would show a key
// the database does not hold. Such a row is refused before anything is
// written. Rows that a stored procedure inserts are the procedure's.
bool CheckNewRowKeys(UpdateContext* ctx) {
    TableData* table = ctx->table;
    const UpdateMethod* insert = table->methods != nullptr ? table->methods->method[1] : nullptr;
    if (insert != nullptr && insert->type == 1) return true;
    for (int code : {bufferPrimary, bufferFilter}) {
        LXDataBuffer* b = GetBuffer(table, code);
        for (int32_t i = 0; b != nullptr && i < b->rowCount; ++i) {
            ItemSlot* row = b->rows[i];
            const uint16_t status = RowHeaderOf(row)->status;
            if (!RowIsNew(row) || (status & rowStatusModified) == 0) continue;
            for (uint16_t k = 0; k < table->keyCount; ++k) {
                const int column = table->keyColumns[k];
                if (column < 1 || column >= table->slotCount) continue;
                const ColumnDesc& c = table->columns[column];
                if ((c.flags & colFlagIdentity) != 0 || column == ctx->identityColumn) continue;
                if ((c.flags & colFlagUpdate) != 0 && !ctx->columnNames[size_t(column)].empty()) continue;
                if (!HoldsValue(ctx->instance, row, column)) continue;
                ctx->eventBuffer = code;
                ctx->eventRow = i + 1;
                ctx->statement.clear();
                shDbSetError(ctx->t, shDbEngineText,
                             u"The key column " + std::u16string(c.name != nullptr ? c.name : u"") +
                                 u" of the new row " + text16::FromUtf8(std::to_string(i + 1)) +
                                 u" has a value, but the report does not insert that column.");
                return false;
            }
        }
    }
    return true;
}

// Pass 1: the rows of the delete buffer.
bool DeletePass(UpdateContext* ctx, Counts* counts, int* statements) {
    LXDataBuffer* b = GetBuffer(ctx->table, bufferDelete);
    ctx->eventBuffer = bufferDelete;
    for (int32_t i = 0; b != nullptr && i < b->rowCount; ++i) {
        ItemSlot* row = b->rows[i];
        if (RowIsNew(row)) continue;
        ctx->eventRow = i + 1;
        bool reusable = false;
        ++*statements;
        if (DeleteRowSql(ctx, row, &reusable) == 0) return false;
        ++counts->deleted;
        RowHeaderOf(row)->status |= rowStatusProcessed;
        if (Binds(ctx) && reusable) ctx->reuse = true;
    }
    return true;
}

// Passes 2 and 3: inserts and updates.
bool ChangePass(UpdateContext* ctx, int code, Counts* counts, int* statements) {
    LXDataBuffer* b = GetBuffer(ctx->table, code);
    ctx->eventBuffer = code;
    ctx->reuse = false;
    bool lastWasInsert = false;
    for (int32_t i = 0; b != nullptr && i < b->rowCount; ++i) {
        ItemSlot* row = b->rows[i];
        uint16_t status = RowHeaderOf(row)->status;
        if ((status & rowStatusModified) == 0) continue;
        ctx->eventRow = i + 1;
        ++*statements;
        bool isNew = (status & rowStatusNew) != 0;
        if (isNew) {
            if (lastWasInsert && Binds(ctx) && ctx->timestampColumn == 0) {
                ctx->reuse = true;
            } else if (ctx->reuse) {
                EndReuse(ctx);
            }
            if (InsertRowSql(ctx, row) == 0) return false;
            ++counts->inserted;
            lastWasInsert = true;
        } else {
            if (ctx->reuse) EndReuse(ctx);
            if (UpdateRowSql(ctx, row) == 0) return false;
            ++counts->updated;
            lastWasInsert = false;
        }
        // The row's changed blobs follow its statement.
        std::u16string blobStatement;
        if (UpdateChangedBlobs(ctx->instance, ctx->t, b, i, isNew, &blobStatement) == 0) {
            ctx->statement = blobStatement;
            return false;
        }
        RowHeaderOf(row)->status |= rowStatusProcessed;
    }
    return true;
}

}  // namespace

int ExecuteUpdateStatement(UpdateContext* ctx, char kind) {
    LXInstance* instance = ctx->instance;
    shTransaction* t = ctx->t;
    SetSqlPreviewForRow(instance, ctx->statement.c_str(), ctx->eventBuffer, ctx->eventRow);
    int32_t answer = 0;
    if (IsEventEnabled(instance, evSqlPreview)) {
        int statementKind = kind == 'D' ? 3 : kind == 'I' ? 2 : kind == 'S' ? 1 : 4;
        SetEventArgs(instance, {3, statementKind, reinterpret_cast<intptr_t>(GetSqlPreview(instance)),
                                ctx->eventBuffer, ctx->eventRow});
        answer = NotifyOwner(instance, evSqlPreview);
    }
    // The host may have replaced the text.
    const char16_t* shown = GetSqlPreview(instance);
    ctx->statement = shown != nullptr ? shown : u"";
    SetSqlPreview(instance, nullptr);
    if (answer == 1) {
        ctx->stop = true;
        shDbSetError(t, shDbEngineText, u"The host stopped the update.");
        return 0;
    }
    if (answer != 0) {
        if (Binds(ctx) && ctx->binds != nullptr) ctx->nextParam = 1;
        return 2;
    }
    if (!Binds(ctx) || ctx->binds == nullptr) {
        int done = ExecuteImmediate(ctx->db, ctx->statement.c_str());
        if (Binds(ctx)) ctx->nextParam = 1;
        ctx->preparedText.clear();
        ctx->reuse = false;
        return done;
    }
    t->status = shDbOk;
    TrimBindList(ctx);
    // A prepared statement runs again only with the very same text: the
    // text of a statement may depend on the row (nulls, where mode 2).
    if (!ctx->reuse || ctx->preparedText != ctx->statement) {
        ctx->preparedText.clear();
        t->argText = ctx->statement.c_str();
        t->request = shReqReusePrepare;
        shDbRequest(t);
        t->argText = nullptr;
        if (t->status == shDbOk) ctx->preparedText = ctx->statement;
    }
    if (t->status == shDbOk) {
        t->argThird = ctx->binds;
        t->request = shReqReuseBind;
        shDbRequest(t);
        t->argThird = nullptr;
    }
    if (t->status == shDbOk) {
        t->request = shReqReuseExecute;
        shDbRequest(t);
    }
    ctx->nextParam = 1;
    return t->status == shDbOk ? 1 : 0;
}

int DeleteRowSql(UpdateContext* ctx, ItemSlot* row, bool* reusable) {
    *reusable = false;
    if (int procedure = ProcedureRule(ctx, 0, row); procedure >= 0) return procedure != 0 ? 1 : 0;
    if (BuildDeleteSql(ctx, row, reusable) == 0 || !HasWhereTerms(ctx)) return 0;
    int done = ExecuteUpdateStatement(ctx, 'D');
    if (done == 2) return 1;
    return done == 1 ? CheckRowsAffected(ctx) : 0;
}

int InsertRowSql(UpdateContext* ctx, ItemSlot* row) {
    if (int procedure = ProcedureRule(ctx, 1, row); procedure >= 0) return procedure != 0 ? 1 : 0;
    int built = BuildInsertSql(ctx, row);
    if (built != 1) return built == 2 ? 1 : 0;
    int done = ExecuteUpdateStatement(ctx, 'I');
    if (done != 1) return done == 2 ? 1 : 0;
    if (ctx->identityColumn != 0 && FetchIdentityValue(ctx, row) == 0) return 0;
    if (ctx->timestampColumn != 0 && ReselectTimestamp(ctx, row) == 0) return 0;
    return 1;
}

int UpdateRowSql(UpdateContext* ctx, ItemSlot* row) {
    if (int procedure = ProcedureRule(ctx, 2, row); procedure >= 0) return procedure != 0 ? 1 : 0;
    bool reusable = false;
    int built = BuildUpdateSql(ctx, row, &reusable);
    if (built != 1) return built == 2 ? 1 : 0;
    if (!HasWhereTerms(ctx)) return 0;
    int done = ExecuteUpdateStatement(ctx, 'U');
    if (done != 1) return done == 2 ? 1 : 0;
    if (CheckRowsAffected(ctx) == 0) return 0;
    if (ctx->timestampColumn != 0) {
        ctx->t->returnText = nullptr;
        shDbNextTimestamp(ctx->t);
        if (ctx->t->answer == 0 || ctx->t->returnText == nullptr) return ReselectTimestamp(ctx, row);
        LXInstance* instance = ctx->instance;
        StoreReadBack(ctx, row, ctx->timestampColumn, NewItemText(instance, ctx->t->returnText));
    }
    return 1;
}

void StoreReadBack(UpdateContext* ctx, ItemSlot* row, int column, void* value) {
    LXInstance* instance = ctx->instance;
    int mode = ItemOwnerTable(instance)->itemStoreMode;
    ctx->readBacks.push_back(UpdateReadBack{row, column, row[column]});
    row[column] = 0;
    StoreItem(instance, mode, row, column, value);
    CountRowChange(row);
}

namespace {

// A report that names no table to update (nor update methods) writes
// nothing: with nothing to write its update is done at once (its nested
// children's changes go on to be written); a change is refused, and the
// refusal says why.
int UpdateWithoutTable(LXInstance* instance, int keepStates) {
    if (HoldsChanges(instance)) {
        std::u16string why = MessageString(87);
        char16_t* text = FormatMessageById(instance->pool, nullptr, 55, {why.c_str(), u""});
        SetLastDbError(instance, shDbEngineText, text);
        SayUpdateError(instance, text, u"", 0, 0);
        if (text != nullptr) shPoolFree(instance->pool, text);
        return -1;
    }
    if (IsEventEnabled(instance, evUpdateStart) && NotifyOwner(instance, evUpdateStart) != 0) return -9;
    if (keepStates == 0) ResetUpdate(instance);
    RaiseUpdateEnd(instance, 0, 0, 0);
    return 0;
}

}  // namespace

int UpdateDriver(LXInstance* instance, int keepStates, int skipAccept) {
    TableData* table = instance->tableData;
    if (table == nullptr) return -1;
    if (skipAccept == 0 && !AcceptPending(instance)) return -1;
    if (table->updateTable == nullptr && table->methods == nullptr) return UpdateWithoutTable(instance, keepStates);
    if (IsEventEnabled(instance, evUpdateStart) && NotifyOwner(instance, evUpdateStart) != 0) return -9;
    DbContext db{};
    if (OpenDbContext(instance, &db) == nullptr) return -1;
    DbRunState* state = DbRunStateOf(instance);
    UpdateContext ctx;
    ctx.db = &db;
    Counts counts;
    bool ok = !db.ownConnection || BeginOwnTransaction(&db) != 0;
    if (!ok) {
        CloseDbContext(&db);
        RaiseUpdateEnd(instance, 0, 0, 0);
        return -1;
    }
    shTransaction* t = db.transaction;
    if (state != nullptr) state->inUse = t;
    ctx.whereMode = table->updateWhere;
    ctx.traits.dateTimeNotInWhere = shDbAsk(t, shReqDateTimeNotInWhere);
    ctx.traits.timeNotInWhere = shDbAsk(t, shReqTimeNotInWhere);
    ctx.traits.decimalLiteral = shDbAsk(t, shReqDecimalLiteral);
    ctx.traits.numberText = shDbAsk(t, shReqNumberText);
    ctx.traits.numbersAsText = shDbAsk(t, shReqNumbersAsText);
    ctx.traits.bindStyle = shDbAsk(t, shReqUpdateBindStyle);
    t->answer = 0;
    ctx.traits.quotedTimestamps = shDbAsk(t, shReqQuotedTimestamps);
    shDbRequestAlt(t);
    ctx.traits.timestampCheck = t->answer;
    t->answer = 0;
    t->status = shDbOk;
    InitUpdateContext(&ctx, instance, t);
    if (table->updateTable == nullptr) table->updateTable = shPoolStrDup(instance->pool, u"Procedure");
    ok = PrepareUpdateContext(&ctx) != 0;
    ok = ok && CheckKeyChanges(&ctx) && CheckNewRowKeys(&ctx);
    // Passes 1 to 3; after each, a statement kept prepared for reuse ends.
    auto pass = [&](auto&& run) {
        if (!ok) return;
        int statements = 0;
        ok = run(&statements);
        if (statements > 0 && Binds(&ctx)) {
            // The failure's text must survive the end of the reuse.
            std::u16string error = t->errorText;
            int32_t status = t->status;
            EndReuse(&ctx);
            if (!ok) shDbSetError(t, status, error);
        }
    };
    pass([&](int* n) { return DeletePass(&ctx, &counts, n); });
    pass([&](int* n) { return ChangePass(&ctx, bufferPrimary, &counts, n); });
    pass([&](int* n) { return ChangePass(&ctx, bufferFilter, &counts, n); });
    if (ok && db.ownConnection) ok = CommitOwnConnection(&db) != 0;
    int result = 0;
    if (ok) {
        SettleReadBacks(&ctx, true);
        if (keepStates == 0) ResetUpdate(instance);
    } else {
        SettleReadBacks(&ctx, false);
        ReportUpdateFailure(&ctx);
        ClearProcessed(table);
        counts = Counts();
        result = -1;
    }
    FreeBindList(&ctx);
    if (state != nullptr) state->inUse = nullptr;
    if (db.ownConnection) CloseDbContext(&db);
    if (db.statement != nullptr) shPoolFree(instance->pool, db.statement);
    RaiseUpdateEnd(instance, counts.inserted, counts.updated, counts.deleted);
    // Values read back (identity, timestamps) reach the objects that show them.
    for (int column = 1; result == 0 && column < table->slotCount; ++column) {
        if (table->columns[column].displayObjects != nullptr) {
            RefreshColumnDependents(instance, table->columns[column].displayObjects, -1);
        }
    }
    return result;
}

int ResetUpdate(LXInstance* instance) {
    TableData* table = ItemOwnerTable(instance);
    if (table == nullptr) return 0;
    LXDataBuffer* deleted = GetBuffer(table, bufferDelete);
    if (deleted != nullptr && deleted->rowCount > 0) {
        FreeRows(instance, deleted->rows, 0, deleted->rowCount - 1);
        deleted->Clear();
    }
    for (int code : {bufferPrimary, bufferFilter}) {
        LXDataBuffer* b = GetBuffer(table, code);
        for (int32_t i = 0; b != nullptr && i < b->rowCount; ++i) {
            ItemSlot* row = b->rows[i];
            // The database now holds what the row wrote: the engine's values
            // of a row inserted, of each column set otherwise.
            uint16_t status = RowHeaderOf(row)->status;
            if ((status & rowStatusModified) != 0 && (status & rowStatusNew) != 0) {
                DropDbForms(table, row);
            } else {
                for (int c = 1; RowHasOriginals(row) && c < table->slotCount; ++c) {
                    if (RowOriginalSaved(row, c)) DropDbForms(table, row, c);
                }
            }
            b->FreeOriginalValues(i);
            RowHeader* header = RowHeaderOf(b->rows[i]);
            if ((header->status & rowStatusModified) != 0) {
                header->status &= uint16_t(~(rowStatusNew | rowStatusModified | rowStatusKeyChanged));
                SetTableFlag(table, tableFlagRowsChanged, true);
            }
        }
    }
    return 0;
}
