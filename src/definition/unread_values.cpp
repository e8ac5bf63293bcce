#include "definition/unread_values.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/report_walk.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "objects/compute.h"
#include "objects/crosstab.h"
#include "objects/gob.h"
#include "objects/graph.h"
#include "platform/shr/hash.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// A holder that stayed the text it was written as (a value that did not
// compile), unless the text is blank.
bool StayedText(const AttrExpr* holder) {
    return holder != nullptr && (holder->flags & exprFlagPlainValue) != 0 && holder->text != nullptr &&
           !text16::IsAllSpace(holder->text);
}

// A graph's lists are compiled again once every name is known (a dynamic
// crosstab's when it is calculated): one that still does not compile would
// draw an empty chart.
int NoteGraphLists(LXInstance* instance, GobDefinition* object, void* value) {
    auto* ctx = static_cast<SyntaxContext*>(value);
    auto* graph = static_cast<GraphDefinition*>(object);
    for (AttrExpr* list : {graph->series, graph->category, graph->values}) {
        if (!StayedText(list)) continue;
        if (AttrExpr* fresh = CompileReportExpression(instance, list->text, opHolderList))
            FreeExprTree(instance->pool, fresh);
        else
            NoteUnreadValue(ctx, list, opHolderList);
    }
    return 0;
}

bool IsWordStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 0x7F;
}

bool IsWordPart(char16_t c) {
    return IsWordStart(c) || (c >= u'0' && c <= u'9') || c == u'$' || c == u'#';
}

// The names a select's result columns can have: every word of its text and
// every quoted name, since a result column is named after the column it
// reads or after its alias. False for a select whose names its text does not
// tell: a "*" outside parentheses (all the columns of a table).
bool SelectWords(std::u16string_view select, std::vector<std::u16string>* words) {
    int depth = 0;
    for (size_t i = 0; i < select.size();) {
        const char16_t c = select[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const char16_t close = c == u'[' ? u']' : c;
            const size_t end = select.find(close, i + 1);
            if (end == std::u16string_view::npos) return false;
            if (c != u'\'') words->emplace_back(select.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (IsWordStart(c)) {
            size_t end = i + 1;
            while (end < select.size() && IsWordPart(select[end])) ++end;
            words->emplace_back(select.substr(i, end - i));
            i = end;
        } else {
            if (c == u'(') ++depth;
            if (c == u')') --depth;
            if (c == u'*' && depth <= 0) return false;
            ++i;
        }
    }
    return true;
}

// The report's name table with the names the crosstab's source may have
// added as columns of the type given: the table's own columns keep theirs.
// Null when memory is short.
ExprNameTable* SourceNameTable(LXInstance* instance, shPoolOwner* owner, const std::vector<std::u16string>& extra,
                               uint8_t type) {
    const TableData* table = instance->tableData;
    std::vector<ExprColumnSource> sources(1, ExprColumnSource{0, nullptr, 0});
    std::vector<std::u16string> seen;
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        sources.push_back(ExprColumnSource{column.type, column.name, column.width});
        if (column.name != nullptr) seen.push_back(text16::ToLower(column.name));
    }
    for (const std::u16string& name : extra) {
        const std::u16string lower = text16::ToLower(name);
        bool known = false;
        for (const std::u16string& s : seen) known = known || s == lower;
        if (known) continue;
        seen.push_back(lower);
        sources.push_back(ExprColumnSource{type, name.c_str(), 20});
    }
    if (sources.size() > 0xFFFF) return nullptr;
    ExprNameTable* names = NewExprNameTable(instance->pool, owner, sources.data(), uint16_t(sources.size()));
    if (names == nullptr) return nullptr;
    if (const ExprNameTable* own = instance->exprNames) {
        names->computedNames = own->computedNames;
        names->computedField = own->computedField;
        names->namedValues = own->namedValues;
        names->arguments = own->arguments;
        names->argumentCount = own->argumentCount;
        names->groupCount = own->groupCount;
    }
    return names;
}

// Whether the list names a column that none of the names can be: compiled
// over them typed as numbers, then as texts (their types are not known
// before the select runs), a compile that meets such a word says so.
bool NamesUnknownColumn(LXInstance* instance, const char16_t* text, const std::vector<std::u16string>& extra) {
    shPoolOwner* owner = shPoolOwnerCreate(instance->pool, "lxCrosstabListCheck");
    if (owner == nullptr) return false;
    bool unknown = false;
    for (uint8_t type : {colTypeNumber, colTypeString}) {
        ExprNameTable* names = SourceNameTable(instance, owner, extra, type);
        if (names == nullptr) break;
        names->text = text;
        AttrExpr* list = CompileExpression(names, opHolderList, false, nullptr);
        const bool compiled = list != nullptr;
        unknown = !compiled && names->lastUnknownName;
        FreeExprNameTable(names);
        if (compiled || unknown) break;
    }
    shPoolOwnerDestroy(instance->pool, owner);
    return unknown;
}

// The crosstab's lists that stayed their text, when the names its select can
// give are known: its source names and the words of its select text.
void NoteCrosstabLists(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    CrosstabDefinition* crosstab = FindCrosstabObject(instance);
    const TableData* table = instance->tableData;
    if (crosstab == nullptr || table == nullptr || table->dataSource != 2 || table->selectText == nullptr) return;
    std::vector<std::u16string> names;
    if (!SelectWords(table->selectText, &names)) return;
    std::vector<std::u16string> sourceNames;
    if (CollectCrosstabSourceNames(instance, &sourceNames)) names.insert(names.end(), sourceNames.begin(), sourceNames.end());
    for (AttrExpr* list : {crosstab->columns, crosstab->rows, crosstab->values})
        if (StayedText(list) && NamesUnknownColumn(instance, list->text, names))
            NoteUnreadValue(ctx, list, opHolderList);
}

// Whether the expression holds an aggregate, or names a computed field whose
// expression holds one (through the fields that names, each looked at once):
// a filter reading such a field reads it before its aggregate is worked out.
bool ReachesAggregate(SyntaxContext* ctx, const ExprNode* tree, std::vector<const void*>* seen) {
    if (tree == nullptr) return false;
    if (ExprHasAggregate(tree) != 0) return true;
    LXInstance* instance = ctx->instance;
    if (ctx->objectNames == nullptr) return false;
    shPoolOwner* owner = shPoolOwnerCreate(instance->pool, "lxFilterFields");
    if (owner == nullptr) return false;
    ExprCollector collector{instance->pool, owner, shListCreate(instance->pool, owner)};
    std::vector<const AttrExpr*> fields;
    if (collector.list != nullptr) {
        CollectNamedValueRefs(&collector, const_cast<ExprNode*>(tree));
        for (void* item = shListFirst(collector.list); !shListAtEnd(collector.list); item = shListNext(collector.list)) {
            const auto* ref = static_cast<const ExprNamedRef*>(item);
            const auto* object = static_cast<const GobDefinition*>(
                ref != nullptr && ref->name != nullptr ? shHashFind(ctx->objectNames, ref->name) : nullptr);
            if (object == nullptr || object->kind != gobCompute ||
                std::find(seen->begin(), seen->end(), object) != seen->end())
                continue;
            seen->push_back(object);
            fields.push_back(static_cast<const ComputeDefinition*>(object)->expression);
        }
        shListDestroy(collector.list);
    }
    shPoolOwnerDestroy(instance->pool, owner);
    for (const AttrExpr* field : fields) {
        if (field != nullptr && (field->flags & exprFlagPlainValue) == 0 && ReachesAggregate(ctx, field, seen))
            return true;
    }
    return false;
}

}  // namespace

void NoteUnreadValue(SyntaxContext* ctx, AttrExpr* holder, int kind) {
    if (holder == nullptr || holder->text == nullptr || ctx->deferred == nullptr) return;
    auto* entry = static_cast<DeferredValue*>(shPoolAlloc(ctx->pool, sizeof(DeferredValue), ctx->owner));
    if (entry == nullptr) return;
    *entry = DeferredValue{holder, kind, 0, 0};
    shListAppend(ctx->deferred, entry);
}

void NoteUnreadValues(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    const TableData* table = instance->tableData;
    std::vector<const void*> seen;
    if (table != nullptr && table->filterExpression != nullptr &&
        (table->filterExpression->flags & exprFlagPlainValue) == 0 &&
        ReachesAggregate(ctx, table->filterExpression, &seen))
        NoteUnreadValue(ctx, static_cast<AttrExpr*>(table->filterExpression), kDeferredFilterAggregate);
    ForEachBandObject(instance, ctx, NoteGraphLists, gobGraph);
    if (table != nullptr) NoteCrosstabLists(ctx);
}
