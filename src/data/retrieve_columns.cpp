#include "data/retrieve_columns.h"

#include "core/instance.h"
#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/select.h"
#include "data/table_data.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/shr/list.h"

namespace {

std::u16string Trimmed(std::u16string_view text) {
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    const size_t last = text.find_last_not_of(u' ');
    return std::u16string(text.substr(first, last - first + 1));
}

// Whether a connection can be had without asking anyone: the host's
// transaction, or the connection texts the report connects with itself.
bool HasDatabase(LXInstance* instance) {
    DbRunState* state = DbRunStateOf(instance);
    if (state == nullptr) return false;
    if (state->transaction != nullptr) return state->transaction->connection != nullptr;
    for (int i = 0; i < 7; ++i)
        if (state->connectParams[i] == nullptr) return false;
    return true;
}

// Prepares the retrieve's statement (or declares its procedure) on t;
// false when it cannot be made.
bool PrepareRetrieve(LXInstance* instance, shTransaction* t) {
    TableData* table = instance->tableData;
    DbRunState* state = DbRunStateOf(instance);
    const bool procedure = table->dataSource == 3;
    const int style = procedure ? 0 : shDbAsk(t, shReqRetrieveBindStyle);
    const char16_t* text = table->selectText;
    std::u16string tidy;
    if (!IsQueryForm(text) && shSqlPrepareText(text, &tidy) && tidy.size() <= std::char_traits<char16_t>::length(text))
        text = tidy.c_str();
    std::u16string statement;
    shList* params = nullptr;
    if (BuildSelectStatement(instance, text, state->boundArgs, t, style, &statement, &params) != selectBuilt ||
        statement.empty()) {
        FreeBoundParams(t, params);
        return false;
    }
    t->status = shDbOk;
    PrepareRetrieveStatement(t, statement.c_str(), procedure, params);
    FreeBoundParams(t, params);
    return t->status == shDbOk;
}

void Collect(LXInstance* instance, shList* list, std::vector<RetrieveColumn>* out) {
    TableData* table = instance->tableData;
    // The retrieve pairs result columns with the table columns it fills, in
    // order; a crosstab makes its own columns of the rows.
    const bool paired = instance->presentationStyle != lxStyleCrosstab;
    int column = 1;
    for (void* v = shListFirst(list); !shListAtEnd(list); v = shListNext(list)) {
        auto* c = static_cast<shResultColumn*>(v);
        if (c == nullptr) continue;
        RetrieveColumn d;
        d.name = c->name != nullptr ? c->name : u"";
        d.dataKind = c->dataKind;
        d.nullability = c->notNull != 0 ? retrieveColumnNoNulls : retrieveColumnNullable;
        if (paired) {
            while (column < table->slotCount && !RetrieveFillsColumn(table->columns[column])) ++column;
            if (column < table->slotCount) d.tableColumn = column++;
        }
        out->push_back(std::move(d));
    }
}

}  // namespace

bool DescribeRetrieveColumns(LXInstance* instance, std::vector<RetrieveColumn>* out) {
    out->clear();
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || (table->dataSource != 2 && table->dataSource != 3)) return false;
    if (table->selectText == nullptr || table->selectText[0] == 0) return false;
    DbRunState* state = DbRunStateOf(instance);
    // Without argument values the statement cannot be made (and nobody is
    // asked for them here).
    if (state == nullptr || (table->sqlParameters.count > 0 && state->boundArgs == nullptr)) return false;
    if (table->arguments.count > 0 && state->boundArgs == nullptr) return false;
    if (!HasDatabase(instance)) return false;
    DbContext context{};
    if (OpenDbContext(instance, &context) == nullptr) return false;
    // A statement context of its own: the transaction's open statement and
    // its result bindings stay as they are.
    shTransaction* t = shDbOpenCursorContext(context.transaction);
    bool described = false;
    if (t != nullptr) {
        if (PrepareRetrieve(instance, t)) {
            shList* list = nullptr;
            shDbDescribeOnly(t, &list);
            if (t->status == shDbOk && list != nullptr) {
                Collect(instance, list, out);
                described = true;
            }
        }
        shDbCloseCursor(t);
        shDbRelease(t);
    }
    CloseDbContext(&context);
    if (!described) out->clear();
    return described;
}

const RetrieveColumn* FindDescribedColumn(const std::vector<RetrieveColumn>& columns, int tableColumn) {
    if (tableColumn < 1) return nullptr;
    for (const RetrieveColumn& c : columns)
        if (c.tableColumn == tableColumn) return &c;
    return nullptr;
}

const RetrieveColumn* FindDescribedColumnByName(const std::vector<RetrieveColumn>& columns, std::u16string_view name) {
    const std::u16string trimmed = Trimmed(name);
    if (trimmed.empty()) return nullptr;
    for (const RetrieveColumn& c : columns)
        if (c.name == trimmed) return &c;
    return nullptr;
}
