// The stored-procedure form of the update statements (a table's delete,
// insert and update methods name a procedure and its arguments) and the
// read-backs after an INSERT or UPDATE: the identity value of a new row and
// a row's new timestamp.
#include <cstring>
#include <string>

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/entry.h"
#include "data/item_store.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/table_data.h"
#include "data/update.h"
#include "data/update_sql.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "core/recovery.h"
#include "definition/report_walk.h"
#include "objects/gob.h"
#include "platform/db/transaction.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Messages of a missing method while the update table is "Stored Procedure".
constexpr uint16_t kMissingMethodMessage[3] = {111, 112, 110};

// The error goes into the transaction first. The host then gets the database-error event, and the
// message box appears only when that event is off or its answer is 0. method indexes the message
// table and so must be 0, 1 or 2: a missing delete (0) picks message 111.
void MissingMethod(UpdateContext* ctx, int method) {
    LXInstance* instance = ctx->instance;
    char16_t* text = FormatMessageById(instance->pool, nullptr, kMissingMethodMessage[method]);
    shDbSetError(ctx->t, shDbEngineText, text != nullptr ? text : u"");
    int32_t answer = 0;
    bool raised = false;
    if (IsEventEnabled(instance, evDbError)) {
        SetEventArgs(instance, {-5, reinterpret_cast<intptr_t>(text), 0, ctx->eventBuffer, ctx->eventRow});
        answer = NotifyOwner(instance, evDbError);
        raised = true;
    }
    if (!raised || answer == 0) {
        ShowDbErrorBox(instance, text, false);
        VerifyInstanceAlive(instance);
    }
    if (text != nullptr) shPoolFree(instance->pool, text);
}

// Blocks come zeroed from the transaction's pool, and FreeArgs gives them back to the same pool.
// Callers rely on the zeros for text terminators and for the content of null values.
void* NewBlock(shTransaction* t, size_t bytes) {
    return shPoolAllocZero(t->pool, bytes, t->owner);
}

// The argument record of a column value, converted as for bound parameters.
bool ColumnArgument(UpdateContext* ctx, ProcedureArgRecord* a, const ItemSlot* row, int column, bool original) {
    shTransaction* t = ctx->t;
    LXInstance* instance = ctx->instance;
    const ColumnDesc& c = ctx->table->columns[column];
    int mode = ItemOwnerTable(instance)->itemStoreMode;
    const void* value;
    void* fetched = nullptr;
    const ItemSlot slot = row[column];
    // A saved original is read in place. Otherwise the current item is fetched from the item
    // store, and fetched remembers it so that it is released after the value has been copied.
    if (original && RowOriginalSaved(row, column)) {
        value = reinterpret_cast<const void*>(RowOriginal(row, column));
    } else {
        fetched = FetchStoredItem(instance, column, mode, slot);
        value = fetched;
    }
    bool ok = true;
    // Allocates block bytes and copies the leading part from the value; a bytes of 0 means the
    // caller fills the block itself. A date-time, for example, gets a block of 60 with 12 bytes
    // copied, and length 60.
    auto fixed = [&](int32_t type, size_t block, size_t bytes) {
        a->dbType = type;
        a->data = NewBlock(t, block);
        if (a->data == nullptr) return false;
        if (value != nullptr) std::memcpy(a->data, value, bytes);
        a->length = int32_t(block);
        return true;
    };
    switch (c.type) {
    case itemString:
    case itemTimestamp: {
        const auto* text = value != nullptr ? static_cast<const char16_t*>(value) : u"";
        size_t n = text16::Length(text);
        // A timestamp gets at least 64 bytes, a string just its text and terminator. A string of 5
        // characters takes 12 bytes; a timestamp of 16 characters needs 34 and gets 64, one of 40
        // needs and gets 82.
        size_t block = c.type == itemTimestamp ? 64 : 2 * n + 2;
        ok = fixed(c.type == itemTimestamp ? shDbTypeTimestamp : shDbTypeText, block < 2 * n + 2 ? 2 * n + 2 : block,
                   0);
        if (ok) std::memcpy(a->data, text, 2 * n);
        a->length = int32_t(2 * n + 2);
        break;
    }
    case itemNumber: ok = fixed(shDbTypeDouble, 8, 8); break;
    case itemDateTime: ok = fixed(shDbTypeDateTime, 60, 12); break;
    case itemDate: ok = fixed(shDbTypeDate, 60, 12); break;
    case itemTime: ok = fixed(shDbTypeTime, 60, 12); break;
    case itemLong: ok = fixed(shDbTypeProcLong, 4, 4); break;
    case itemULong: ok = fixed(shDbTypeULong, 4, 4); break;
    case itemReal:
        if (ctx->traits.numbersAsText != 0) {
            char16_t buf[40] = {};
            if (value != nullptr) shFormatReal(buf, 36, instance->numberFormat, *static_cast<const float*>(value), 0);
            ok = fixed(shDbTypeText, 72, 0);
            if (ok) std::memcpy(a->data, buf, 2 * text16::Length(buf));
            a->textCapacity = 72;
        } else {
            ok = fixed(shDbTypeReal, 4, 4);
        }
        break;
    case itemDecimal: {
        char16_t buf[80] = {};
        if (value != nullptr) shDecimalToText(*static_cast<const shDecimal*>(value), buf, 80);
        ok = fixed(shDbTypeText, 80, 0);
        if (ok) std::memcpy(a->data, buf, 2 * text16::Length(buf));
        a->scale = c.decimals;
        a->decimalText = 1;
        break;
    }
    default:
        shDbSetError(t, shDbEngineText, u"A value of this column type cannot be passed to a procedure.");
        ok = false;
    }
    // Done after the switch because the cases set length themselves. A null keeps its type and is
    // told apart by the two marks of -1.
    if (value == nullptr) {
        a->nullMark = -1;
        a->length = -1;
    }
    if (fetched != nullptr) ReleaseFetchedItem(instance, column, mode, slot, fetched);
    return ok;
}

// Null and empty text both get a two-byte block holding a terminator; the null mark alone tells
// them apart. The length is in bytes and counts the terminator, so "ab" gives 6.
bool TextArgument(UpdateContext* ctx, ProcedureArgRecord* a, const char16_t* text) {
    size_t n = text != nullptr ? text16::Length(text) : 0;
    a->dbType = shDbTypeText;
    a->data = NewBlock(ctx->t, 2 * n + 2);
    if (a->data == nullptr) return false;
    if (n > 0) std::memcpy(a->data, text, 2 * n);
    a->length = int32_t(2 * n + 2);
    if (text == nullptr) a->nullMark = -1;
    return true;
}

// Compares names without regard to case. The name passes through the walk's untyped value pointer,
// hence the const_cast; the callback just reads it.
GobDefinition* FindComputeObject(LXInstance* instance, const char16_t* name) {
    if (name == nullptr) return nullptr;
    return ForEachBandObject(
        instance, const_cast<char16_t*>(name),
        [](LXInstance*, GobDefinition* g, void* value) {
            return g->name != nullptr && text16::EqualNoCase(g->name, static_cast<const char16_t*>(value)) ? 1 : 0;
        },
        gobCompute);
}

void FreeArgs(shTransaction* t, shList* list) {
    if (list == nullptr) return;
    for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list)) {
        auto* a = static_cast<ProcedureArgRecord*>(v);
        if (a->data != nullptr) shPoolFree(t->pool, a->data);
        shPoolFree(t->pool, a);
    }
    shListDestroy(list);
}

// A value the procedure gave back into a row's item.
void* OutputValue(UpdateContext* ctx, const ColumnDesc& c, const ProcedureArgRecord* a) {
    LXInstance* instance = ctx->instance;
    // One of these signs is enough to make the row's item null, whatever the block holds.
    if (a->nullMark < 0 || a->length < 0 || a->data == nullptr) return nullptr;
    switch (c.type) {
    case itemString:
    case itemTimestamp: return NewItemText(instance, static_cast<const char16_t*>(a->data));
    case itemDecimal: {
        shDecimal d{};
        if (shDecimalFromTextScaled(&d, static_cast<const char16_t*>(a->data), c.decimals) != shDecimalOk) {
            return nullptr;
        }
        return CopyItemValue(instance, itemDecimal, &d);
    }
    case itemReal:
        // The argument's type tells how the real was sent: as text when the database takes numbers
        // as text, else as a four-byte float.
        if (a->dbType == shDbTypeText) {
            float f = float(text16::ToDouble(static_cast<const char16_t*>(a->data)));
            return CopyItemValue(instance, itemReal, &f);
        }
        return CopyItemValue(instance, itemReal, a->data);
    default: return CopyItemValue(instance, c.type, a->data);
    }
}

// Asks whether the database runs procedures, shows the call to the host, builds the arguments,
// runs the call, stores its outputs in the row and checks the rows affected. Answers 1, 2 when the
// host skipped the call, or 0 for a failure or a stop.
int BuildProcedureCall(UpdateContext* ctx, const UpdateMethod* method, ItemSlot* row, int kind) {
    shTransaction* t = ctx->t;
    LXInstance* instance = ctx->instance;
    TableData* table = ctx->table;
    int32_t work = 0;
    t->status = shDbOk;
    t->argThird = &work;
    t->request = shReqProcedureAllowed;
    shDbRequest(t);
    // work is a local variable, so its address must not stay in the transaction after the request.
    t->argThird = nullptr;
    if (t->answer == 0) {
        if (t->status == shDbOk) shDbSetError(t, shDbEngineText, u"The database does not run stored procedures.");
        return 0;
    }
    // This text serves the preview. The call itself is made from method->text and the argument
    // list, so the arguments do not appear here: a method named add_order shows as "execute
    // add_order ".
    ctx->statement = u"execute " + std::u16string(method->text != nullptr ? method->text : u"") + u" ";
    SetSqlPreviewForRow(instance, ctx->statement.c_str(), ctx->eventBuffer, ctx->eventRow);
    if (IsEventEnabled(instance, evSqlPreview)) {
        int statementKind = kind == 'D' ? 3 : kind == 'I' ? 2 : 4;
        SetEventArgs(instance, {3, statementKind, reinterpret_cast<intptr_t>(GetSqlPreview(instance)),
                                ctx->eventBuffer, ctx->eventRow});
        int32_t answer = NotifyOwner(instance, evSqlPreview);
        // Answer 1 ends the whole run through ctx->stop and counts as a failure, while 2 skips
        // this call. Both leave before the argument list exists, so there is nothing to free.
        if (answer == 1) {
            ctx->stop = true;
            shDbSetError(t, shDbEngineText, u"The host stopped the update.");
            return 0;
        }
        if (answer == 2) return 2;
    }
    shList* args = shListCreate(t->pool, t->owner);
    if (args == nullptr) return 0;
    bool ok = true;
    int32_t savedRow = table->currentRow;
    const MethodArgumentList* list = method->arguments;
    for (uint16_t i = 0; ok && list != nullptr && i < list->count; ++i) {
        const MethodArgument& m = list->items[i];
        auto* a = static_cast<ProcedureArgRecord*>(NewBlock(t, sizeof(ProcedureArgRecord)));
        // The record joins the list before it is filled, so that FreeArgs reaches it when building
        // its value fails.
        if (a == nullptr || !shListAppend(args, a)) {
            ok = false;
            break;
        }
        a->output = m.direction == 2 || m.direction == 3 ? 1 : 0;
        switch (m.kind) {
        case 1:
            // The range test comes first and stops a bad column number before it indexes the row.
            // Value source 4 asks for the saved original, any other for the current item.
            ok = m.column >= 1 && m.column < table->slotCount &&
                 ColumnArgument(ctx, a, row, m.column, m.valueSource == 4);
            break;
        case 2: {
            GobDefinition* object = FindComputeObject(instance, m.text);
            uint32_t colour = 0;
            char16_t* text = nullptr;
            if (object != nullptr) {
                // The value is computed at table->currentRow, which counts from 0 while eventRow
                // counts from 1: row 5 of the primary buffer sets 4. For another buffer the
                // current row stays. The saved row is put back right after the evaluation.
                table->currentRow = ctx->eventBuffer == bufferPrimary ? ctx->eventRow - 1 : savedRow;
                text = FormatComputeValue(instance, object, &colour);
                table->currentRow = savedRow;
            }
            // An object that was not found leaves text null, which is passed as a null argument
            // and is no error.
            ok = TextArgument(ctx, a, text);
            if (text != nullptr) shPoolFree(instance->pool, text);
            break;
        }
        case 3: {
            table->currentRow = ctx->eventBuffer == bufferPrimary ? ctx->eventRow - 1 : savedRow;
            char16_t* text = m.expression != nullptr ? EvalExprAsText(instance, m.expression) : nullptr;
            table->currentRow = savedRow;
            ok = TextArgument(ctx, a, text);
            if (text != nullptr) shPoolFree(instance->pool, text);
            break;
        }
        // Any other kind still adds an argument, so positions keep matching the method's list.
        default: {
            double zero = 0;
            a->dbType = shDbTypeULong;
            a->data = NewBlock(t, 8);
            ok = a->data != nullptr;
            if (ok) std::memcpy(a->data, &zero, 8);
            a->length = -1;
            break;
        }
        }
    }
    if (!ok) {
        if (t->status == shDbOk) shDbSetError(t, shDbEngineText, u"The procedure's arguments cannot be built.");
        FreeArgs(t, args);
        return 0;
    }
    shDbProcedureCall(t, method->text, args, 0, &work, 0);
    if (t->status == shDbOk) {
        size_t i = 0;
        // One record was appended per item, so record i belongs to items[i] and both can be walked
        // in step. Column arguments marked as output go back to the row; outputs of other kinds
        // are dropped.
        for (void* v = shListFirst(args); !shListAtEnd(args) && list != nullptr; v = shListNext(args), ++i) {
            const MethodArgument& m = list->items[i];
            auto* a = static_cast<ProcedureArgRecord*>(v);
            if (a->output == 0 || m.kind != 1 || m.column < 1 || m.column >= table->slotCount) continue;
            StoreReadBack(ctx, row, m.column, OutputValue(ctx, table->columns[m.column], a));
        }
    }
    FreeArgs(t, args);
    if (t->status != shDbOk) return 0;
    // A call that ran without error must also report at least one affected row. None gives message
    // 88, a negative count message 89, and either one fails the row.
    int32_t n = shDbRowsAffected(t);
    if (n > 0) return 1;
    char16_t* text = FormatMessageById(instance->pool, nullptr, n == 0 ? 88 : 89);
    shDbSetError(t, shDbEngineText, text != nullptr ? text : u"");
    if (text != nullptr) shPoolFree(instance->pool, text);
    return 0;
}

}  // namespace

// A method of type 1 is run as a call. Without one, a table named "Stored Procedure" is an error;
// any other table answers -1 and the caller goes on with plain SQL.
int ProcedureRule(UpdateContext* ctx, int method, ItemSlot* row) {
    TableData* table = ctx->table;
    const UpdateMethod* m = table->methods != nullptr ? table->methods->method[method] : nullptr;
    if (m != nullptr && m->type == 1) return BuildProcedureCall(ctx, m, row, method == 0 ? 'D' : method == 1 ? 'I' : 'U');
    if (table->updateTable != nullptr && text16::EqualNoCase(table->updateTable, u"Stored Procedure")) {
        MissingMethod(ctx, method);
        return 0;
    }
    return -1;
}

int FetchIdentityValue(UpdateContext* ctx, ItemSlot* row) {
    int column = ctx->identityColumn;
    // Nothing to do without an identity column (0), or when the row's item already holds a value,
    // which is then kept.
    if (column == 0 || row[column] != 0) return 1;
    shTransaction* t = ctx->t;
    // One buffer serves the rows of the run and is cleared before each read, so that nothing of an
    // earlier row remains. The two bytes beyond the size given to the read end a text that fills
    // it.
    if (ctx->identityBuffer.empty()) ctx->identityBuffer.assign(size_t(ctx->identitySize) + 2, 0);
    std::memset(ctx->identityBuffer.data(), 0, ctx->identityBuffer.size());
    int32_t found = 0;
    t->status = shDbOk;
    shDbFetchIdentity(t, ctx->identityBuffer.data(), ctx->identitySize, ctx->identityType, ctx->tableName.c_str(),
                      ctx->columnNames[size_t(column)].c_str(), ctx->identityDecimals, &found);
    if (t->status != shDbOk) return 0;
    if (found == 0) return 1;
    const ColumnDesc& c = ctx->table->columns[column];
    void* value = c.type == itemString || c.type == itemTimestamp
                      ? NewItemText(ctx->instance, reinterpret_cast<const char16_t*>(ctx->identityBuffer.data()))
                      : CopyItemValue(ctx->instance, c.type, ctx->identityBuffer.data());
    if (value == nullptr) {
        shDbSetError(t, shDbEngineText, u"Out of memory.");
        return 0;
    }
    StoreReadBack(ctx, row, column, value);
    return 1;
}

// Runs the select from BuildTimestampSelect and stores the result in the row. The order matters:
// the describe comes before the result column is used, and its binding is set before the execute
// and fetch fill it.
int ReselectTimestamp(UpdateContext* ctx, ItemSlot* row) {
    shTransaction* t = ctx->t;
    if (BuildTimestampSelect(ctx, row) == 0) return 0;
    shDbPrepare(t, ctx->statement.c_str(), 1);
    if (t->status != shDbOk) return 0;
    shDbDescribeResult(t, 0, nullptr);
    if (t->status != shDbOk) return 0;
    if (t->resultColumns != nullptr && shListCount(t->resultColumns) > 0) {
        auto* r = static_cast<shResultColumn*>(shListGetAt(t->resultColumns, 0));
        r->bindType = shDbTypeTimestamp;
        r->secondType = 0;
        r->bufferLength = 64;
    }
    shDbExecute(t, 0, ctx->statement.c_str());
    if (t->status != shDbOk) return 0;
    shDbFetch(t);
    if (t->status != shDbOk) {
        if (t->status == shDbNoRow) shDbSetError(t, shDbEngineText, u"The row's new timestamp cannot be read.");
        shDbCloseCursor(t);
        return 0;
    }
    std::u16string text;
    if (t->resultColumns != nullptr && shListCount(t->resultColumns) > 0) {
        const auto* r = static_cast<const shResultColumn*>(shListGetAt(t->resultColumns, 0));
        int32_t indicator = shDbIndicator(*r);
        if (indicator >= 0 && r->value != nullptr) {
            // The indicator is a length in bytes, so 16 means 8 characters. A null value leaves
            // the text empty. The copy is made before the cursor is closed.
            text.assign(static_cast<const char16_t*>(r->value), size_t(indicator) / 2);
        }
    }
    shDbCloseCursor(t);
    StoreReadBack(ctx, row, ctx->timestampColumn, NewItemText(ctx->instance, text.c_str()));
    return t->status == shDbOk ? 1 : 0;
}
