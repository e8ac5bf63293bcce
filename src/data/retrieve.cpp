#include "data/retrieve.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/crosstab_retrieve.h"
#include "data/group_compute.h"
#include "data/data_services.h"
#include "data/db_context.h"
#include "data/db_forms.h"
#include "data/entry.h"
#include "data/item_store.h"
#include "data/notify.h"
#include "data/row_delete.h"
#include "data/row_show.h"
#include "data/select.h"
#include "data/query_mode.h"
#include "data/select_criteria.h"
#include "data/table_data.h"
#include "core/diagnostic_warning.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "core/recovery.h"
#include "core/report_workers.h"
#include "objects/blob_io.h"
#include "objects/graph.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/progress.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"

namespace {

// Creation style of a report that is the child (drop-down) of another.
constexpr uint32_t kChildReportStyle = 0x10;

bool IsNestedChild(const LXInstance* instance) {
    return instance->Flag3(lxFlag3NestedInstance);
}

int32_t RowsKept(const TableData* table) {
    return GetRowCount(table, bufferPrimary) + GetRowCount(table, bufferFilter);
}

void RaiseRetrieveEnd(LXInstance* instance) {
    // Graphs build their charts again from the new rows.
    FreeReportGraphData(instance, false);
    if (!IsNestedChild(instance) && IsEventEnabled(instance, evRetrieveEnd)) {
        SetEventArgs(instance, {intptr_t(RowsKept(instance->tableData))});
        NotifyOwner(instance, evRetrieveEnd);
    }
}

void FreeText(LXInstance* instance, char16_t*& text) {
    if (text != nullptr) {
        shPoolFree(instance->pool, text);
        text = nullptr;
    }
}

void SetPreview(LXInstance* instance, DbRunState* state, const char16_t* text) {
    // The copy first: the host may hand back the preview's own text.
    char16_t* copy = text != nullptr ? shPoolStrDup(instance->pool, text) : nullptr;
    FreeText(instance, state->sqlPreview);
    state->sqlPreviewCapacity = 0;
    if (text == nullptr) state->previewRow = state->previewBuffer = 0;
    if (copy != nullptr) {
        state->sqlPreview = copy;
        state->sqlPreviewCapacity = std::char_traits<char16_t>::length(copy) + 1;
    }
}

// A result column beyond the table's columns: fetched as text and dropped.
void BindLeftover(shResultColumn* r) {
    r->secondType = 0;
    r->bindType = r->dataKind == shDbKindBlob || r->longBinary ? shDbTypeBinary : shDbTypeFixedText;
    r->bufferLength = 64;
}

void FreePairing(LXInstance* instance, DbRunState* state) {
    if (state->boundColumns != nullptr) {
        shPoolFree(instance->pool, state->boundColumns);
        state->boundColumns = nullptr;
    }
    state->boundCount = 0;
}

// Pairs the result columns with the table's columns; false on a mismatch.
bool PairResultColumns(LXInstance* instance, DbRunState* state, shTransaction* t, bool engineBindings) {
    TableData* table = instance->tableData;
    shList* list = t->resultColumns;
    size_t n = list != nullptr ? shListCount(list) : 0;
    FreePairing(instance, state);
    if (n == 0) return true;
    state->boundColumns = static_cast<int16_t*>(shPoolAllocZero(instance->pool, n * sizeof(int16_t)));
    if (state->boundColumns == nullptr) return false;
    state->boundCount = int32_t(n);
    int column = 1;
    size_t i = 0;
    for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list), ++i) {
        auto* r = static_cast<shResultColumn*>(v);
        while (column < table->slotCount && !RetrieveFillsColumn(table->columns[column])) ++column;
        if (column < table->slotCount) {
            // The engine's own bindings already fit their columns.
            if (!engineBindings && !BindResultColumnForType(r, table->columns[column])) return false;
            state->boundColumns[i] = int16_t(column);
            ++column;
        } else {
            BindLeftover(r);
        }
    }
    return true;
}

}  // namespace

bool RetrieveFillsColumn(const ColumnDesc& c) {
    return c.compute == nullptr && c.computeText == nullptr && c.type != 7 && c.type != 8 &&
           (c.flags & colFlagDeleted) == 0;
}

// Sets the binding of a result column for a table column; false when the
// column's type takes no database value (message 49).
//
// The binding follows the report column's type, not the kind the database
// declares: an SQLite column holds values of any kind whatever its declared
// type (dates are usually ISO-8601 text, expressions and views have no type
// at all), so the layer converts each value to the column's type as it is
// fetched, and a value that does not convert fails the fetch with a message
// naming the column and the row. Text kinds keep their declared length as
// the first size of the value area, which grows when a longer text arrives.
bool BindResultColumnForType(shResultColumn* r, ColumnDesc& c) {
    int32_t kind = r->dataKind;
    int32_t len = r->dbLength;
    bool textKind = kind == shDbKindChar || kind == shDbKindVarChar || kind == shDbKindLongText;
    r->secondType = 0;
    // A value the database cannot compare is left out of where clauses.
    if (r->noEquality) c.flags |= colFlagNotInWhere;
    switch (c.type) {
    case 1:
        if (kind == shDbKindLongText) c.flags |= colFlagNotInWhere;
        r->bindType = shDbTypeFixedText;
        // Binary data reaches a binaryhex text column as hexadecimal digits.
        if ((c.flags & colFlagBinaryHex) && (kind == shDbKindBlob || r->longBinary)) {
            r->secondType = shDbSecondBinaryHex;
        }
        r->bufferLength = 2 * (textKind && len > 0 ? (len < 4096 ? len : 4096) : 64);
        return true;
    case 2:
        r->bindType = shDbTypeDouble;
        r->bufferLength = 80;
        return true;
    case 10:
        r->bindType = shDbTypeDecimal;
        r->decimals = DecimalFetchScale(c);
        r->bufferLength = 80;
        return true;
    case 11: case 12: case 13:
        r->bindType = c.type == 11 ? shDbTypeReal : c.type == 12 ? shDbTypeLong : shDbTypeULong;
        r->bufferLength = 80;
        return true;
    case 3: case 4: case 5:
        r->bindType = c.type == 3 ? shDbTypeDateTime : c.type == 4 ? shDbTypeDate : shDbTypeTime;
        r->bufferLength = 12;
        return true;
    case 6:
        r->bindType = shDbTypeTimestamp;
        r->bufferLength = 64;
        return true;
    default:
        return false;
    }
}

// A new item value of a column type from a fetched value area (bytes: the
// indicator's length).
void* NewFetchedItemValue(LXInstance* instance, int type, const void* value, int32_t bytes) {
    size_t size;
    switch (type) {
    case 1:
    case 6: {
        size_t units = bytes > 0 ? size_t(bytes) / 2 : 0;
        auto* text = static_cast<char16_t*>(NewItemValue(instance, (units + 1) * 2));
        if (text == nullptr) return nullptr;
        if (units > 0) std::memcpy(text, value, units * 2);
        text[units] = 0;
        return text;
    }
    case 2: size = 8; break;
    case 3: case 4: case 5: size = 12; break;
    case 10: size = 16; break;
    case 11: case 12: case 13: size = 4; break;
    default: return nullptr;
    }
    void* copy = NewItemValue(instance, size);
    if (copy != nullptr) std::memcpy(copy, value, size);
    return copy;
}

namespace {

// How the values of a result column are laid down in a row's block, found
// once a retrieve: a text's bytes follow from its length, other types have
// a fixed size (0: a type whose values a retrieve does not fill); group is
// the alignment's rank (0: 8 bytes, 1: 4, 2: 2).
struct PackedColumn {
    int type;
    uint32_t fixed;
    uint32_t group;
    bool text;
};

PackedColumn PackedColumnOf(int type) {
    switch (type) {
    case 1: case 6: return {type, 0, 2, true};
    case 2: return {type, 8, 0, false};
    case 3: case 4: case 5: return {type, 12, 1, false};
    case 10: return {type, 16, 0, false};
    case 11: case 12: case 13: return {type, 4, 1, false};
    default: return {type, 0, 3, false};
    }
}

std::vector<PackedColumn> PackedColumnsOf(const TableData* table,
                                          const std::vector<std::pair<shResultColumn*, int>>& columns) {
    std::vector<PackedColumn> packed;
    packed.reserve(columns.size());
    for (const auto& [r, column] : columns) packed.push_back(PackedColumnOf(table->columns[column].type));
    return packed;
}

// Appends the fetched row with its values in the row's block, as
// NewFetchedItemValue would have made them one by one. A row whose values
// do not fit a block gets them as separate values. False when memory ran
// out.
//
// Every value's size is a multiple of its alignment, so the values laid
// down widest alignment first from the room's start (an 8-byte boundary)
// take no padding between them. A text of a string column whose characters
// all fit in a byte is laid down narrow, last (item_store.h).
bool AppendPackedRow(LXDataBuffer* primary, TableData* table,
                     const std::vector<std::pair<shResultColumn*, int>>& columns,
                     const std::vector<PackedColumn>& packed) {
    // Each value's bytes (0 for a null value and an unfilled type), found
    // once, and the bytes of the values of each alignment.
    constexpr size_t kLocal = 32;
    uint32_t local[kLocal];
    std::vector<uint32_t> many;
    uint32_t* bytesOf = local;
    const size_t n = columns.size();
    if (n > kLocal) {
        many.resize(n);
        bytesOf = many.data();
    }
    constexpr uint32_t kNarrow = 0x80000000u;  // in bytesOf: the text goes narrow
    size_t byGroup[4] = {};
    for (size_t k = 0; k < n; ++k) {
        const int32_t indicator = shDbIndicator(*columns[k].first);
        const PackedColumn& p = packed[k];
        uint32_t bytes = indicator < 0 ? 0 : p.text ? (uint32_t(indicator) / 2 + 1) * 2 : p.fixed;
        if (bytes != 0 && p.type == itemString &&
            NarrowTextFits(static_cast<const char16_t*>(columns[k].first->value), uint32_t(indicator) / 2)) {
            bytes = uint32_t(indicator) / 2 + 1;
            byGroup[3] += bytes;
            bytesOf[k] = bytes | kNarrow;
            continue;
        }
        bytesOf[k] = bytes;
        byGroup[p.group] += bytes;
    }
    const size_t bytes = byGroup[0] + byGroup[1] + byGroup[2] + byGroup[3];
    const bool inBlock = bytes <= RowValueRoom(table);
    char* area = nullptr;
    ItemSlot* row = primary->AppendRowWithValues(inBlock ? bytes : 0, &area);
    if (row == nullptr) return false;
    size_t next[4] = {0, byGroup[0], byGroup[0] + byGroup[1], byGroup[0] + byGroup[1] + byGroup[2]};
    LXInstance* instance = primary->instance;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t size = bytesOf[k] & ~kNarrow;
        if (size == 0) continue;
        const auto& [r, column] = columns[k];
        const PackedColumn& p = packed[k];
        void* value;
        if (inBlock && (bytesOf[k] & kNarrow) != 0) {
            auto* at = reinterpret_cast<unsigned char*>(area + next[3]);
            next[3] += size;
            WriteNarrowText(static_cast<const char16_t*>(r->value), size - 1, at);
            row[column] = NarrowSlot(at);
            continue;
        }
        if (inBlock) {
            value = area + next[p.group];
            next[p.group] += size;
            // Sizes known here copy without a call; a text's zero
            // terminator is there already.
            switch (p.fixed) {
            case 4: std::memcpy(value, r->value, 4); break;
            case 8: std::memcpy(value, r->value, 8); break;
            case 12: std::memcpy(value, r->value, 12); break;
            case 16: std::memcpy(value, r->value, 16); break;
            default: std::memcpy(value, r->value, size - 2); break;
            }
        } else {
            value = NewFetchedItemValue(instance, p.type, r->value, shDbIndicator(*r));
            if (value == nullptr) return false;
        }
        row[column] = reinterpret_cast<ItemSlot>(value);
    }
    return true;
}

// Appends the fetched row item by item (a report whose items are in the
// disk store). False when memory ran out.
bool PutFetchedItems(LXDataBuffer* primary, TableData* table,
                     const std::vector<std::pair<shResultColumn*, int>>& columns) {
    int32_t row = primary->rowCount;
    bool appended = false;
    for (const auto& [r, column] : columns) {
        int32_t indicator = shDbIndicator(*r);
        void* value = nullptr;
        if (indicator >= 0) {
            value = NewFetchedItemValue(primary->instance, table->columns[column].type, r->value, indicator);
            if (value == nullptr) return false;
        }
        if (primary->PutItem(row, column, value) == 0) return false;
        appended = true;
    }
    return appended || table->slotCount <= 1 || primary->PutItem(row, 1, nullptr) != 0;
}

}  // namespace

const char16_t* GetSqlPreview(LXInstance* instance) {
    DbRunState* state = DbRunStateOf(instance);
    return state != nullptr ? state->sqlPreview : nullptr;
}

int SetSqlPreview(LXInstance* instance, const char16_t* text) {
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) return -5;
    SetPreview(instance, state, text);
    return 1;
}

void SetSqlPreviewForRow(LXInstance* instance, const char16_t* text, int buffer, int32_t row) {
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) return;
    SetPreview(instance, state, text);
    state->previewRow = text != nullptr ? row : 0;
    state->previewBuffer = text != nullptr ? buffer : 0;
}

int SetSqlPreviewEntry(LXInstance* instance, const char16_t* text) {
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr || IsNestedChild(instance) || state->sqlPreview == nullptr || text == nullptr) return -5;
    int32_t row = state->previewRow, buffer = state->previewBuffer;
    SetPreview(instance, state, text);
    state->previewRow = row;
    state->previewBuffer = buffer;
    return 0;
}

int32_t GetSqlPreviewRow(LXInstance* instance) {
    DbRunState* state = instance != nullptr && !IsNestedChild(instance) ? DbRunStateOf(instance) : nullptr;
    return state != nullptr && state->previewRow > 0 ? state->previewRow : -5;
}

int32_t GetSqlPreviewBuffer(LXInstance* instance) {
    DbRunState* state = instance != nullptr && !IsNestedChild(instance) ? DbRunStateOf(instance) : nullptr;
    return state != nullptr && state->previewRow > 0 ? state->previewBuffer : -5;
}

int32_t GetLastDbErrorCode(LXInstance* instance) {
    DbRunState* state = DbRunStateOf(instance);
    return state != nullptr ? state->lastErrorCode : 0;
}

const char16_t* GetLastDbErrorText(LXInstance* instance) {
    DbRunState* state = DbRunStateOf(instance);
    return state != nullptr ? state->lastErrorText : nullptr;
}

int PumpMessagesDuringRetrieve(LXInstance* instance) {
    int quit = 0;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The host's loop must still see it.
            PostQuitMessage(int(msg.wParam));
            quit = 1;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    VerifyInstanceAlive(instance);
    return quit;
}

int SetRowFetchedHook(LXInstance* instance, RowFetchedHook hook, void* context) {
    DbRunState* state = instance != nullptr && instance->tableData != nullptr ? DbRunStateOf(instance) : nullptr;
    if (state == nullptr) return -5;
    state->rowFetched = hook;
    state->rowFetchedContext = hook != nullptr ? context : nullptr;
    state->rowsReleased = 0;
    return 1;
}

int CancelRetrieve(LXInstance* instance) {
    if (instance == nullptr || instance->tableData == nullptr) return -5;
    SetTableFlag(instance->tableData, tableFlagCancelRetrieve, true);
    return 1;
}

LXInstance* DbErrorEventTarget(LXInstance* instance) {
    // A drop-down child reports to the report that owns it.
    if ((instance->creationStyle & kChildReportStyle) != 0 && instance->parentInstance != nullptr) {
        return instance->parentInstance;
    }
    return instance;
}

int ReportDatabaseError(DbContext* context, int messageId) {
    LXInstance* instance = context->instance;
    shTransaction* t = context->cursor != nullptr ? context->cursor : context->transaction;
    if (messageId == 48 && t != nullptr) {
        return ReportRetrieveError(context, t->status, FormatMessageById(instance->pool, nullptr, 48, {t->errorText}));
    }
    return ReportRetrieveError(context, 0, FormatMessageById(instance->pool, nullptr, uint16_t(messageId)));
}

int ReportRetrieveError(DbContext* context, int32_t code, char16_t* text) {
    LXInstance* instance = context->instance;
    DbRunState* state = DbRunStateOf(instance);
    shTransaction* t = context->cursor != nullptr ? context->cursor : context->transaction;
    SetLastDbError(instance, code, text);
    // The statement stands in the preview slot for the time of the event.
    char16_t* saved = state->sqlPreview;
    size_t savedCapacity = state->sqlPreviewCapacity;
    state->sqlPreview = nullptr;
    SetPreview(instance, state, context->statement);
    int32_t answer = 0;
    LXInstance* target = DbErrorEventTarget(instance);
    if (IsEventEnabled(target, evDbError)) {
        SetEventArgs(target, {intptr_t(code), reinterpret_cast<intptr_t>(text),
                              reinterpret_cast<intptr_t>(state->sqlPreview), 0, 0});
        answer = NotifyOwner(target, evDbError);
        // The owner's host may have ended this report as well.
        if (target != instance) VerifyInstanceAlive(instance);
    }
    if (t != nullptr) {
        t->fetching = 0;
        shDbCloseCursor(t);
    }
    if (answer == 0) {
        ShowDbErrorBox(instance, text, false);
    }
    FreeText(instance, state->sqlPreview);
    state->sqlPreview = saved;
    state->sqlPreviewCapacity = savedCapacity;
    FreeText(instance, text);
    return 0;
}

namespace {

// A value that did not convert to its column's type: the layer's text is
// rewritten to name the report's column and the row (1-based), so that the
// message says which value to look at.
// The column's name as messages give it: its name, its database name, or
// "#n".
std::u16string ColumnName(const TableData* table, int column, int32_t resultColumn) {
    if (column > 0 && table->columns[column].name != nullptr) return table->columns[column].name;
    if (column > 0 && table->columns[column].dbName != nullptr) return table->columns[column].dbName;
    return u"#" + text16::FromUtf8(std::to_string(column > 0 ? column : resultColumn));
}

void NameFailedValue(LXInstance* instance, DbRunState* state, shTransaction* t, int32_t row) {
    TableData* table = instance->tableData;
    int32_t index = t->errorColumn - 1;
    int column = index < state->boundCount ? state->boundColumns[index] : 0;
    std::u16string name = ColumnName(table, column, t->errorColumn);
    // The layer's text reads "Column n: what"; keep what.
    std::u16string_view detail(t->errorText);
    size_t colon = detail.find(u": ");
    if (colon != std::u16string_view::npos) detail.remove_prefix(colon + 2);
    std::u16string text = u"Column " + name + u", row " + text16::FromUtf8(std::to_string(row)) + u": ";
    text += detail;
    int32_t status = t->status;
    int32_t failed = t->errorColumn;
    shDbSetError(t, status, text);
    t->errorColumn = failed;
}

// A fetched date no report holds read as null: the warning names the
// column, the row and the database's value (once a column a fetch).
void WarnBeyondRange(const TableData* table, const shResultColumn* result, int column, int32_t row) {
    const int type = table->columns[column].type;
    const char16_t* kind = type == itemDate ? u"date" : type == itemTime ? u"time" : u"datetime";
    std::string shown(reinterpret_cast<const char*>(result->form), size_t(std::min(result->formLength, 40)));
    SendDiagnosticWarning(u"Column " + ColumnName(table, column, result->number) + u", row " +
                          text16::FromUtf8(std::to_string(row)) + u": '" + text16::FromUtf8(shown) + u"' is not a " +
                          kind + u" a report holds (years 1 to 32767): it reads as empty, as does any such value "
                                 u"of the column; an update finds the row by the database's value");
}

}  // namespace

void FetchRows(LXInstance* instance, shTransaction* t, int32_t maxRows, int interactive) {
    TableData* table = instance->tableData;
    DbRunState* state = DbRunStateOf(instance);
    SetTableFlag(table, tableFlagFetchLoop, true);
    t->status = shDbOk;
    t->fetching = 1;
    LXDataBuffer* primary = table->primaryBuffer;
    int32_t firstRow = primary->rowCount;
    // The result columns in order with the table column each fills.
    std::vector<std::pair<shResultColumn*, int>> columns;
    if (t->resultColumns != nullptr) {
        size_t i = 0;
        for (void* v = shListFirst(t->resultColumns); !shListAtEnd(t->resultColumns);
             v = shListNext(t->resultColumns), ++i) {
            int column = i < size_t(state->boundCount) ? state->boundColumns[i] : 0;
            if (column > 0) columns.emplace_back(static_cast<shResultColumn*>(v), column);
        }
    }
    // Rows of a report that keeps its items in memory hold their values in
    // their own block.
    const bool packed = ItemOwnerTable(instance)->itemStoreMode == 0;
    const std::vector<PackedColumn> plan = packed ? PackedColumnsOf(table, columns) : std::vector<PackedColumn>();
    std::vector<bool> warned(columns.size(), false);
    for (int32_t n = 0; n < maxRows; ++n) {
        shDbFetch(t);
        if (t->status == shDbErrConvert && t->errorColumn > 0) {
            NameFailedValue(instance, state, t, primary->rowCount + state->rowsReleased + 1);
        }
        if (t->status != shDbOk) break;
        int32_t row = primary->rowCount;
        // Grow the row array geometrically: a million rows cost a few
        // copies of it, not one per hundred rows.
        if (primary->rows != nullptr && row >= primary->capacity &&
            !primary->Grow(primary->capacity > 1000 ? primary->capacity : 1000)) {
            shDbSetError(t, shDbEngineText, u"Out of memory.");
            break;
        }
        bool stored = packed ? AppendPackedRow(primary, table, columns, plan) : PutFetchedItems(primary, table, columns);
        // A value whose conversion did not keep it exactly keeps the
        // database's own form beside the row.
        for (size_t k = 0; stored && k < columns.size(); ++k) {
            if (columns[k].first->beyondRange != 0 && !warned[k]) {
                warned[k] = true;
                WarnBeyondRange(table, columns[k].first, columns[k].second, row + state->rowsReleased + 1);
            }
            if (columns[k].first->formKind != shDbFormNone) {
                stored = KeepFetchedForm(instance, primary->rows[row], columns[k].second, columns[k].first);
            }
        }
        if (!stored) {
            shDbSetError(t, shDbEngineText, u"Out of memory.");
            break;
        }
        if (state->rowFetched != nullptr) {
            int answer = state->rowFetched(state->rowFetchedContext, instance, row);
            if (answer == rowHookStop) {
                shDbCloseCursor(t);
                shDbSetError(t, shDbEngineText, u"The host stopped the retrieve.");
                break;
            }
            if (answer == rowHookRelease && row == primary->rowCount - 1) {
                FreeRowCompletely(instance, primary->rows[row]);
                primary->rows[row] = nullptr;
                primary->rowCount = row;
                ++state->rowsReleased;
            } else if (answer == rowHookReleaseEarlier && row == primary->rowCount - 1 && row > 0) {
                for (int32_t earlier = 0; earlier < row; ++earlier) {
                    FreeRowCompletely(instance, primary->rows[earlier]);
                    primary->rows[earlier] = nullptr;
                }
                primary->rows[0] = primary->rows[row];
                primary->rows[row] = nullptr;
                primary->rowCount = 1;
                state->rowsReleased += row;
            }
        }
        if (const int64_t fetched = int64_t(primary->rowCount) + state->rowsReleased;
            fetched % shProgressRowStep == 0)
            shProgressNote("rows retrieved", fetched, -1);
        if (interactive != 0) {
            bool stop = PumpMessagesDuringRetrieve(instance) != 0 || TableFlag(table, tableFlagCancelRetrieve);
            if (!stop && IsEventEnabled(instance, evRetrieveRow)) {
                SetEventArgs(instance, {intptr_t(primary->rowCount)});
                stop = NotifyOwner(instance, evRetrieveRow) != 0;  // throws when the report went away
            }
            if (stop || TableFlag(table, tableFlagCancelRetrieve)) {
                shDbCloseCursor(t);
                t->status = shDbNoRow;
                break;
            }
        }
    }
    if (t->status != shDbOk && state->statementIsProcedure && t->status == shDbNoRow) {
        shDbCloseCursor(t);
    }
    // The blobs of the new rows come by their blob objects' key clauses (a
    // crosstab's source rows have no blob objects).
    if ((t->status == shDbOk || t->status == shDbNoRow) && instance->presentationStyle != lxStyleCrosstab)
        FetchNewRowBlobs(instance, t, firstRow);
    t->fetching = 0;
    SetTableFlag(table, tableFlagFetchLoop, false);
}

namespace {

// Ends the statement of the running retrieve and forgets its context.
void CloseRetrieveContext(LXInstance* instance, DbRunState* state) {
    DbContext& ctx = state->openedContext;
    if (ctx.cursor != nullptr) {
        shDbCloseCursor(ctx.cursor);
        shDbRelease(ctx.cursor);
        ctx.cursor = nullptr;
    }
    state->cursor = nullptr;
    if (ctx.transaction != nullptr) {
        shDbCloseCursor(ctx.transaction);
    }
    FreePairing(instance, state);
    if (ctx.ownConnection) {
        CloseDbContext(&ctx);
    }
    FreeText(instance, ctx.statement);
    std::memset(&ctx, 0, sizeof ctx);
    state->inUse = nullptr;
}

}  // namespace

void PrepareRetrieveStatement(shTransaction* t, const char16_t* statement, bool procedure, shList* params) {
    if (procedure) {
        const char16_t* p = statement;
        int number = 0, digits = 0;
        while (*p >= u'0' && *p <= u'9' && digits < 5) number = number * 10 + (*p++ - u'0'), ++digits;
        while (*p == u' ') ++p;
        shDbDeclareProcedure(t, p, digits > 0 ? number : 1);
    } else if (params != nullptr) {
        shDbPrepareWithParams(t, statement, params);
    } else {
        shDbPrepare(t, statement, 0);
    }
}

int ExecuteRetrieve(LXInstance* instance, const RetrievalArgList* args, int interactive) {
    TableData* table = instance->tableData;
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) return 0;
    if (TableFlag(table, tableFlagStatementOpen)) {
        EndRetrieve(instance);
        SetTableFlag(table, tableFlagInteractiveRetrieve, interactive != 0);
    }
    SetTableFlag(table, tableFlagCancelRetrieve, false);
    DbContext& ctx = state->openedContext;
    if (OpenDbContext(instance, &ctx) == nullptr || TableFlag(table, tableFlagCancelRetrieve)) {
        return 0;
    }
    shTransaction* t = ctx.transaction;
    state->inUse = t;
    int result = 0;
    bool keepOpen = false;
    shList* params = nullptr;
    std::u16string statement;
    // What lives outside the report, for the case that a notification
    // destroys it (then state and ctx are gone with the report's pool).
    shTransaction* const base = ctx.transaction;
    const bool ownConnection = ctx.ownConnection;
    shTransaction* cursor = nullptr;
    // A crosstab fetches into a table of the statement's columns and
    // calculates its own rows from it afterwards.
    const bool crosstab = RetrievesAsCrosstab(instance);
    TableData* source = nullptr;
    try {
        do {
            if (interactive != 0 &&
                (PumpMessagesDuringRetrieve(instance) != 0 || TableFlag(table, tableFlagCancelRetrieve))) {
                break;
            }
            if (table->dataSource == 4) {
                // Unbound: no statement. A nested-style report gets one
                // empty row to show.
                if (instance->presentationStyle == lxStyleNested && table->slotCount > 1 &&
                    table->primaryBuffer->PutItem(table->primaryBuffer->rowCount, 1, nullptr) == 0) {
                    break;
                }
                result = 1;
                break;
            }
            bool criteria = false;
            for (int c = 1; c < table->slotCount; ++c) {
                criteria = criteria || (table->columns[c].flags & colFlagCriteriaDialog) != 0;
            }
            state->statementIsProcedure = table->dataSource == 3;
            int style = state->statementIsProcedure || criteria ? 0 : shDbAsk(t, shReqRetrieveBindStyle);
            // An SQL text goes tidied (comments and line breaks out) when the
            // tidy form is not longer.
            const char16_t* text = table->selectText;
            std::u16string tidy;
            if (text != nullptr && !IsQueryForm(text) && shSqlPrepareText(text, &tidy) &&
                tidy.size() <= std::char_traits<char16_t>::length(text)) {
                text = tidy.c_str();
            }
            int built = BuildSelectStatement(instance, text, args, t, style, &statement, &params);
            if (built == selectCancelled) break;
            if (built != selectBuilt) {
                result = ReportDatabaseError(&ctx, 68);
                break;
            }
            if (table->dataSource == 2 && criteria && PromptStatementCriteria(instance, &statement) == 0) break;
            // The host sees the statement first and may replace it or skip it.
            SetPreview(instance, state, statement.c_str());
            if (!IsNestedChild(instance) && IsEventEnabled(instance, evSqlPreview)) {
                SetEventArgs(instance, {1, 1, reinterpret_cast<intptr_t>(state->sqlPreview), 0, 0});
                if (NotifyOwner(instance, evSqlPreview) != 0) {
                    SetPreview(instance, state, nullptr);
                    result = 1;
                    break;
                }
            }
            statement = state->sqlPreview != nullptr ? state->sqlPreview : u"";
            SetPreview(instance, state, nullptr);
            ctx.statement = shPoolStrDup(instance->pool, statement);
            ctx.statementLength = statement.size() + 1;
            if (table->retrieveAsNeeded != 0 && !statement.empty() && state->transaction != nullptr) {
                ctx.cursor = shDbOpenCursorContext(t);
                cursor = ctx.cursor;
                if (ctx.cursor != nullptr) t = ctx.cursor;
            }
            state->cursor = ctx.cursor;
            t->status = shDbOk;
            RetrieveDropDownChildren(instance);
            if (!statement.empty()) {
                PrepareRetrieveStatement(t, statement.c_str(), state->statementIsProcedure, params);
            }
            VerifyInstanceAlive(instance);
            if (t->status != shDbOk) {
                result = ReportDatabaseError(&ctx, 48);
                break;
            }
            // A retrieve reads: a statement that would change the database is
            // refused before it runs.
            if (!statement.empty() && !state->statementIsProcedure && shDbStatementWrites(t) > 0) {
                std::u16string why = u"A retrieve only reads. ";
                why += t->errorText;
                shDbSetError(t, shDbEngineText, why);
                result = ReportDatabaseError(&ctx, 48);
                break;
            }
            if (crosstab && !statement.empty()) {
                source = BeginCrosstabSource(instance, t);
                if (source == nullptr) {
                    result = ReportDatabaseError(&ctx, 48);
                    break;
                }
            }
            bool engineBindings = false;
            if (!statement.empty()) {
                engineBindings = BindResultColumns(instance, t, 1, instance->tableData->slotCount, 1) != 0;
                if (t->status != shDbOk) {
                    result = ReportDatabaseError(&ctx, 48);
                    break;
                }
            }
            if (!PairResultColumns(instance, state, t, engineBindings)) {
                result = ReportDatabaseError(&ctx, 49);
                break;
            }
            if (statement.empty()) {
                shDbExecuteWithoutText(t);
            } else {
                shDbExecute(t, 0, statement.c_str());
            }
            if (t->status != shDbOk) {
                result = ReportDatabaseError(&ctx, 48);
                break;
            }
            bool quit = interactive != 0 && PumpMessagesDuringRetrieve(instance) != 0;
            if (!quit && !TableFlag(table, tableFlagCancelRetrieve)) {
                bool asNeeded = table->retrieveAsNeeded != 0 && source == nullptr;
                FetchRows(instance, t, asNeeded ? GetRetrieveBatchSize(instance) : INT32_MAX, interactive);
                if (asNeeded && t->status == shDbOk) {
                    SetTableFlag(table, tableFlagStatementOpen, true);
                    keepOpen = true;
                    result = 1;
                    break;
                }
                if (t->status != shDbNoRow) {
                    result = ReportDatabaseError(&ctx, 48);
                    break;
                }
            }
            result = 1;
        } while (false);
    } catch (const LXReportDestroyed&) {
        FreeBoundParams(base, params);
        if (cursor != nullptr) {
            shDbCloseCursor(cursor);
            shDbRelease(cursor);
        }
        base->fetching = 0;
        shDbCloseCursor(base);
        if (ownConnection) shDbRelease(base);
        throw;
    }
    FreeBoundParams(ctx.transaction, params);
    if (!keepOpen) {
        SetTableFlag(table, tableFlagCancelRetrieve, false);
        SetTableFlag(table, tableFlagStatementOpen, false);
        CloseRetrieveContext(instance, state);
    }
    // A crosstab makes its rows from the fetched ones (a dynamic one makes
    // its table anew, so the statement's state is gone by then); a crosstab
    // that cannot is a failed retrieve.
    std::u16string failure = EndCrosstabSource(instance, table, source, result == 1);
    if (!failure.empty() && result == 1) {
        DbContext calculated{};
        calculated.instance = instance;
        result = ReportRetrieveError(&calculated, 0, shPoolStrDup(instance->pool, failure));
    }
    return result;
}

namespace {

// Whether the retrieved rows are laid out for a report window: not for a
// window-less report, query mode, rich text or a nested child.
bool LaysOutRetrievedRows(LXInstance* instance) {
    return instance->window != nullptr && !instance->Flag2(lxFlag2QueryMode) &&
           instance->presentationStyle != lxStyleRichText && !IsNestedChild(instance);
}

// A report window shows the retrieved rows laid out from the top, with the
// in-place editor on the first row.
void ShowRetrievedRows(LXInstance* instance) {
    if (!LaysOutRetrievedRows(instance)) return;
    ReportWorkers& workers = CurrentReportWorkers();
    LayOutRowsAgain(instance);
    TableData* table = instance->tableData;
    if (GetRowCount(table, bufferPrimary) > 0) {
        if (table->currentRow < 0) table->currentRow = 0;
        workers.ShowEditControl(instance);
    }
    SendMessageW(instance->window, WM_VSCROLL, SB_TOP, 0);
    InvalidateRect(instance->window, nullptr, TRUE);
    workers.UpdateWindow(instance);
}

}  // namespace

int RetrieveDriver(LXInstance* instance, int interactive, RetrievalArgList* args) {
    TableData* table = instance->tableData;
    if (table == nullptr || table->dataSource == 1) return -1;
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) return -1;
    state->promptFailed = 0;
    if (!EnsureBuffers(instance)) return -1;
    if (args != nullptr && BindRetrievalArgs(instance, args) == 0) return -1;
    // In query mode the retrieved rows go aside: the criteria rows stay shown.
    QueryModeLeave leave(instance);
    ++state->retrieveCounter;
    int32_t answer = 0;
    if (!IsNestedChild(instance) && IsEventEnabled(instance, evRetrieveStart)) {
        SetEventArgs(instance, {});
        answer = NotifyOwner(instance, evRetrieveStart);
    }
    if (answer == 1) return -9;
    if (table->arguments.count > 0 && args == nullptr) {
        RetrievalArgList* prompted = nullptr;
        if (state->promptFailed == 0) {
            int failed = 0;
            prompted = PromptRetrievalArgs(instance, &failed);
            state->promptFailed = failed;
        }
        bool bound = prompted != nullptr && BindRetrievalArgs(instance, prompted) != 0;
        FreeRetrievalArgs(instance, prompted);
        if (!bound) {
            RaiseRetrieveEnd(instance);
            return -1;
        }
    }
    ++table->dataGeneration;
    if (answer == 0) {
        FreeAllRows(instance, 1);
    }
    SetTableFlag(table, tableFlagInteractiveRetrieve, interactive != 0);
    int ok = 0;
    if (table->dataSource >= 2 && table->dataSource <= 4) {
        ok = ExecuteRetrieve(instance, table->arguments.count > 0 ? state->boundArgs : nullptr, interactive);
        // A dynamic crosstab has a new table now.
        table = instance->tableData;
        // Rows fetched before an error stay, sorted and filtered as usual.
        if (table->sort != nullptr) SortPrimaryRows(instance, nullptr);
        if (table->filterExpression != nullptr) ApplyFilter(instance, 0, 0);
    }
    RecalcAggregates(instance);
    RecalcGroups(instance);
    // The views that show this data follow the new rows.
    MirrorIntoSharingViews(instance);
    ShowRetrievedRows(instance);
    if (!TableFlag(table, tableFlagStatementOpen)) {
        RaiseRetrieveEnd(instance);
        SetTableFlag(table, tableFlagInteractiveRetrieve, false);
    }
    return ok != 0 ? GetRowCount(table, bufferPrimary) : -1;
}

void EndRetrieve(LXInstance* instance) {
    TableData* table = instance->tableData;
    DbRunState* state = DbRunStateOf(instance);
    if (table == nullptr || state == nullptr) return;
    SetTableFlag(table, tableFlagStatementOpen, false);
    CloseRetrieveContext(instance, state);
    if (!TableFlag(table, tableFlagFetchLoop)) {
        RaiseRetrieveEnd(instance);
        SetTableFlag(table, tableFlagInteractiveRetrieve, false);
    }
}

int FetchMoreRows(LXInstance* instance, int allRows) {
    TableData* table = instance->tableData;
    DbRunState* state = DbRunStateOf(instance);
    if (table == nullptr || state == nullptr || !TableFlag(table, tableFlagStatementOpen) ||
        state->inUse == nullptr || TableFlag(table, tableFlagFetchLoop)) {
        return 0;
    }
    DbContext& ctx = state->openedContext;
    shTransaction* t = ctx.cursor != nullptr ? ctx.cursor : ctx.transaction;
    bool interactive = TableFlag(table, tableFlagInteractiveRetrieve);
    FetchRows(instance, t, allRows != 0 ? INT32_MAX : GetRetrieveBatchSize(instance), interactive ? 1 : 0);
    if (table->filterExpression != nullptr) ApplyFilter(instance, 0, 0);
    RecalcAggregates(instance);
    RecalcGroups(instance);
    MirrorIntoSharingViews(instance);
    // The new rows get their places below the others (print preview lays
    // out its pages itself).
    if (LaysOutRetrievedRows(instance) && !instance->Flag2(lxFlag2PrintPreview)) LayOutRowsAgain(instance);
    if (t->status == shDbOk) return 1;
    int result = 1;
    if (t->status != shDbNoRow) {
        result = ReportDatabaseError(&ctx, 48);
    }
    SetTableFlag(table, tableFlagStatementOpen, false);
    CloseRetrieveContext(instance, state);
    RetrieveDropDownChildren(instance);
    RaiseRetrieveEnd(instance);
    SetTableFlag(table, tableFlagInteractiveRetrieve, false);
    return result;
}

void ReleaseRetrieveState(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->dbRun == nullptr) return;
    SetTableFlag(table, tableFlagStatementOpen, false);
    CloseRetrieveContext(instance, table->dbRun);
}
