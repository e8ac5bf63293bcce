/*
 * Decides which connection a report's database work runs through, executes statements on it and
 * reports what goes wrong. SetTransObject and SetTransParam fill a run state that is made on first
 * use; OpenDbContext reads it, preferring the host's transaction and connecting by itself only
 * when there is none. The statement and unit-of-work functions use the context's transaction
 * unchecked, so they need a context that OpenDbContext has filled, and CloseDbContext ends its
 * use. Connection failures meet in ConnectFailed, which tells the host or the user and leaves the
 * context zeroed.
 */
#include "data/db_context.h"

#include <cstring>
#include <string>

#include "data/notify.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/msgtext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/win/dialog.h"

// Allocates the state on the first call and answers the same block afterwards. It comes
// zero-filled, so the transaction, connection texts and error text all start as null, which the
// tests in the other functions rely on.
DbRunState* DbRunStateOf(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) {
        return nullptr;
    }
    if (table->dbRun == nullptr) {
        table->dbRun = static_cast<DbRunState*>(shPoolAllocZero(instance->pool, sizeof(DbRunState)));
    }
    return table->dbRun;
}

int SetTransObject(LXInstance* instance, shTransaction* transaction) {
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) {
        return -5;
    }
    // The transaction is recorded twice, in the run state that OpenDbContext reads and through
    // SetInstanceConnection; change both together.
    state->transaction = transaction;
    SetInstanceConnection(instance, transaction);
    return 1;
}

int SetTransParam(LXInstance* instance, int index, const char16_t* text) {
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr || index < 1 || index > 8) {
        return -5;
    }
    // A reference to the array element, so the assignments below change the kept state itself.
    // Index 1 is element 0 and index 8 is element 7.
    char16_t*& slot = state->connectParams[index - 1];
    if (slot != nullptr) {
        // Connection texts may hold a password: wipe before freeing.
        std::memset(slot, 0, std::char_traits<char16_t>::length(slot) * sizeof(char16_t));
        shPoolFree(instance->pool, slot);
        slot = nullptr;
    }
    // A null text stops here with the slot emptied, which is how WipeTransParams clears it.
    if (text != nullptr) {
        slot = shPoolStrDup(instance->pool, text);
    }
    return 1;
}

void WipeTransParams(LXInstance* instance) {
    // Looks at dbRun directly instead of calling DbRunStateOf, so that wiping a report that never
    // touched the database does not allocate a state for it.
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->dbRun == nullptr) {
        return;
    }
    for (int index = 1; index <= 8; ++index) {
        SetTransParam(instance, index, nullptr);
    }
}

void SetLastDbError(LXInstance* instance, int32_t code, const char16_t* text) {
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) {
        return;
    }
    // The old text is freed before the new one is copied, so a caller must not pass lastErrorText
    // itself. Code 0 with a null text clears the error.
    if (state->lastErrorText != nullptr) {
        shPoolFree(instance->pool, state->lastErrorText);
        state->lastErrorText = nullptr;
    }
    state->lastErrorCode = code;
    if (text != nullptr) {
        state->lastErrorText = shPoolStrDup(instance->pool, text);
    }
}

void ShowDbErrorBox(LXInstance* instance, const char16_t* text, bool exclamation) {
    if (instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0)) {
        return;
    }
    // The default title is formatted only when the report has no message title of its own. Only
    // this pool copy is freed below; messageTitle stays with the instance.
    char16_t* title = instance->messageTitle != nullptr ? nullptr : FormatMessageById(instance->pool, nullptr, 158);
    MessageBoxW(nullptr, text, instance->messageTitle != nullptr ? instance->messageTitle : title,
                MB_OK | MB_TASKMODAL | (exclamation ? MB_ICONEXCLAMATION : MB_ICONWARNING));
    if (title != nullptr) {
        shPoolFree(instance->pool, title);
    }
}

void ShowReportWarning(LXInstance* instance, const char16_t* text) {
    if (instance == nullptr || text == nullptr) return;
    bool suppressed = instance->NoUserPrompts() ||
                      (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0);
    if (!suppressed) {
        ShowDbErrorBox(instance, text, false);
        return;
    }
    // The copy is made before the earlier warning is freed, so when memory runs out the earlier
    // one survives. Only the latest warning is kept.
    char16_t* kept = shPoolStrDup(instance->pool, std::u16string_view(text));
    if (kept == nullptr) return;
    shPoolFree(instance->pool, instance->pendingWarning);
    instance->pendingWarning = kept;
}

std::u16string TakeReportWarning(LXInstance* instance) {
    if (instance == nullptr || instance->pendingWarning == nullptr) return {};
    // Copied out before the pool block is freed. Clearing the pointer afterwards makes a second
    // take answer an empty text.
    std::u16string text = instance->pendingWarning;
    shPoolFree(instance->pool, instance->pendingWarning);
    instance->pendingWarning = nullptr;
    return text;
}

namespace {

bool Present(const char16_t* text) {
    return text != nullptr;
}

// Messages 81 and 50: kept as the table's error, offered to the host by
// event 0x600, then shown unless the host took it.
DbContext* ConnectFailed(DbContext* context, LXInstance* instance, int32_t code, char16_t* text) {
    // Takes over text, a pool block that is freed at the end. SetLastDbError keeps its own copy,
    // so the host can read the error while it handles the event.
    SetLastDbError(instance, code, text);
    bool raised = false;
    int32_t answer = 0;
    if (IsEventEnabled(instance, evDbError)) {
        SetEventArgs(instance, {intptr_t(code), reinterpret_cast<intptr_t>(text), 0, 0, 0});
        raised = true;
        answer = NotifyOwner(instance, evDbError);  // throws when the host destroyed the report
    }
    // The box appears when the event is not enabled or the host answers 0; a nonzero answer means
    // the host has dealt with the error.
    if (!raised || answer == 0) {
        ShowDbErrorBox(instance, text, true);
    }
    // The error is kept only while it is being reported; once the event and the box are done it is
    // cleared again.
    SetLastDbError(instance, 0, nullptr);
    if (text != nullptr) {
        shPoolFree(instance->pool, text);
    }
    // Zeroing the context drops whatever was filled in, and the null result lets OpenDbContext
    // return this call directly.
    std::memset(context, 0, sizeof *context);
    return nullptr;
}

}  // namespace

DbContext* OpenDbContext(LXInstance* instance, DbContext* out) {
    // Zeroed before any check, so a context that failed to open can still be handed to
    // CloseDbContext, which then finds nothing to release.
    std::memset(out, 0, sizeof *out);
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->dataSource < 2 || table->dataSource > 4) {
        return nullptr;
    }
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) {
        return nullptr;
    }
    // The host's transaction is only borrowed: ownConnection stays false, and CloseDbContext will
    // not release it.
    if (state->transaction != nullptr) {
        out->instance = instance;
        out->transaction = state->transaction;
        return out;
    }
    char16_t** p = state->connectParams;
    bool complete = true;
    // Checks elements 0 to 6, the texts with index 1 to 7. The eighth may be missing and is then
    // passed as an empty string.
    for (int i = 0; i < 7; ++i) {
        complete = complete && Present(p[i]);
    }
    if (!complete) {
        // The host may attach a transaction now.
        if (IsEventEnabled(instance, evTransactionNeeded)) {
            SetEventArgs(instance, {});
            NotifyOwner(instance, evTransactionNeeded);
        }
        // Read again because the host may have called SetTransObject while handling the event.
        if (state->transaction != nullptr) {
            out->instance = instance;
            out->transaction = state->transaction;
            return out;
        }
        return ConnectFailed(out, instance, -1, FormatMessageById(instance->pool, nullptr, 81));
    }
    shTransaction* t = nullptr;
    // The record lives in the layer's own pool, not the report's: when a
    // notification destroys the report, the connection can still be closed.
    shDbCreate(nullptr, p[0], p[3], p[1], p[2], p[7] != nullptr ? p[7] : u"", 0, &t);
    if (t == nullptr) {
        return ConnectFailed(out, instance, -1, FormatMessageById(instance->pool, nullptr, 50, {u"Out of memory."}));
    }
    if (t->status != shDbOk) {
        // Code and message are taken out of the record before it is freed, since errorText is read
        // through it.
        int32_t code = t->status;
        char16_t* text = FormatMessageById(instance->pool, nullptr, 50, {t->errorText});
        shDbFree(t);
        return ConnectFailed(out, instance, code, text);
    }
    shDbConnect(t, p[4], p[5], p[6], nullptr);
    if (t->status != shDbOk) {
        int32_t code = t->status;
        char16_t* text = FormatMessageById(instance->pool, nullptr, 50, {t->errorText});
        // How the record is given up depends on how far the connect got: with a connection it is
        // released, without one it is only freed.
        if (t->connection != nullptr) {
            shDbRelease(t);
        } else {
            shDbFree(t);
        }
        return ConnectFailed(out, instance, code, text);
    }
    out->instance = instance;
    out->transaction = t;
    // Set only after a successful connect; this flag makes CloseDbContext release the transaction.
    out->ownConnection = true;
    return out;
}

int CloseDbContext(DbContext* context) {
    if (context == nullptr) {
        return 1;
    }
    // The cursor goes first, while the transaction is still held, and it is released even when the
    // transaction belongs to the host.
    if (context->cursor != nullptr) {
        shDbCloseCursor(context->cursor);
        shDbRelease(context->cursor);
        context->cursor = nullptr;
    }
    if (context->ownConnection && context->transaction != nullptr) {
        shDbRelease(context->transaction);
    }
    // Cleared so that closing the same context twice releases nothing a second time.
    context->transaction = nullptr;
    context->ownConnection = false;
    return 1;
}

int ExecuteImmediate(DbContext* context, const char16_t* text) {
    shTransaction* t = context->transaction;
    shDbPrepare(t, text, 1);
    // Execution is skipped after a failed prepare, so the status tested below, and left for the
    // caller to read, is that of the step that failed.
    if (t->status == shDbOk) {
        shDbExecute(t, 0, text);
    }
    return t->status == shDbOk ? 1 : 0;
}

int BeginOwnTransaction(DbContext* context) {
    shDbBeginWork(context->transaction);
    return context->transaction->status == shDbOk ? 1 : 0;
}

int CommitOwnConnection(DbContext* context) {
    shDbCommit(context->transaction);
    return context->transaction->status == shDbOk ? 1 : 0;
}

int RollbackOwnConnection(DbContext* context) {
    shDbRollback(context->transaction);
    return context->transaction->status == shDbOk ? 1 : 0;
}

namespace {

// The engine's binding of a column type: DB type and buffer bytes; false
// for a type that cannot be bound.
bool EngineBinding(const ColumnDesc& c, int32_t* dbType, int32_t* bytes) {
    // Only text takes its buffer size from the column; the other types use a fixed size. A type
    // not listed, such as 7, answers false and leaves both outputs untouched.
    switch (c.type) {
    case 1: *dbType = shDbTypeFixedText; *bytes = c.width; return true;
    case 2: *dbType = shDbTypeDouble; *bytes = 80; return true;
    case 3: *dbType = shDbTypeDateTime; *bytes = 60; return true;
    case 4: *dbType = shDbTypeDate; *bytes = 60; return true;
    case 5: *dbType = shDbTypeTime; *bytes = 60; return true;
    case 6: *dbType = shDbTypeTimestamp; *bytes = 64; return true;
    case 10: *dbType = shDbTypeDecimal; *bytes = 160; return true;
    case 11: *dbType = shDbTypeReal; *bytes = 80; return true;
    case 12: *dbType = shDbTypeLong; *bytes = 80; return true;
    case 13: *dbType = shDbTypeULong; *bytes = 80; return true;
    default: return false;
    }
}

}  // namespace

int BindResultColumns(LXInstance* instance, shTransaction* t, int first, int limit, int engineBindings) {
    TableData* table = instance->tableData;
    // The engine's bindings are tried only outside crosstabs, when the caller wants them and the
    // layer asks for them. Otherwise the layer describes the result itself.
    if (instance->presentationStyle != lxStyleCrosstab && engineBindings != 0 &&
        shDbAsk(t, shReqEngineBindings) != 0) {
        shDbResetBindings(t);
        bool all = true;
        int made = 0;
        for (int i = first; i < limit && i < table->slotCount; ++i) {
            const ColumnDesc& c = table->columns[i];
            // Computed and deleted columns and those of type 7 get no binding and do not count as
            // failures. The result columns added are therefore numbered without gaps, and their
            // positions can differ from the table's column numbers.
            if (c.compute != nullptr || c.computeText != nullptr || c.type == 7 || (c.flags & colFlagDeleted)) {
                continue;
            }
            int32_t dbType = 0;
            int32_t bytes = 0;
            // It is all or nothing: one column that cannot be bound gives up the whole attempt and
            // falls through to the layer's description.
            if (!EngineBinding(c, &dbType, &bytes)) {
                all = false;
                break;
            }
            shResultColumn* r = shDbAddResultColumn(t, dbType, bytes);
            if (r == nullptr) {
                all = false;
                break;
            }
            if (dbType == shDbTypeDecimal) {
                r->decimals = DecimalFetchScale(c);
            }
            if (c.type == 1 && (c.flags & colFlagBinaryHex)) {
                r->secondType = shDbSecondBinaryHex;
                // Two characters of the width are left out and the rest halved: a width of 22
                // gives 10.
                r->halfWidth = (c.width - 2) / 2;
            }
            ++made;
        }
        // With no column bound, for instance when the range holds only computed ones, the
        // description is used as well.
        if (all && made > 0) {
            t->status = shDbOk;
            return 1;
        }
    }
    shDbDescribeArgs args{instance, t, first, limit, engineBindings};
    shDbDescribeResult(t, 1, &args);
    return 0;
}
