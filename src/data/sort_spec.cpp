#include "data/sort_spec.h"

#include "data/table_data.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "host/instance.h"
#include "platform/shr/text16.h"

namespace {

ExprNameTable* NamesOf(LXInstance* instance) {
    return instance->exprNames != nullptr ? instance->exprNames : BuildExprNameTable(instance);
}

}  // namespace

int ParseSortSpec(LXInstance* instance, const char16_t* text, ExprSortList** out) {
    if (instance == nullptr || out == nullptr) {
        return 0;
    }
    if (text == nullptr || text16::IsAllSpace(text)) {
        *out = nullptr;
        return 1;
    }
    ExprNameTable* names = NamesOf(instance);
    if (names == nullptr) {
        return 0;
    }
    const char16_t* saved = names->text;
    names->text = text;
    ExprSortList* list = CompileSortList(names, true);
    names->text = saved;
    if (list == nullptr) {
        return 0;
    }
    *out = list;
    return 1;
}

int SetSortSpec(LXInstance* instance, const char16_t* text) {
    if (instance == nullptr || instance->tableData == nullptr) {
        return 0;
    }
    ExprSortList* list = nullptr;
    if (ParseSortSpec(instance, text, &list) != 1) {
        return 0;
    }
    TableData* table = instance->tableData;
    FreeSortSpec(instance, table->sort);
    table->sort = list;
    return 1;
}

void FreeSortSpec(LXInstance* instance, ExprSortList* list) {
    if (instance == nullptr || list == nullptr) {
        return;
    }
    ExprNameTable* names = NamesOf(instance);
    if (names != nullptr) {
        FreeSortList(names, list);
    }
}
