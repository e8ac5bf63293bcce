#include "data/filter_text.h"

#include "data/buffer.h"
#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

namespace {

// The new expression goes to the table record and, once the rows exist, to
// the filter buffer, which then filters anew on its next run. The old one is
// freed unless reports sharing this one's rows may still hold it in their
// copies of the filter buffer; it then stays in the pool with the report.
void StoreFilter(LXInstance* instance, TableData* table, AttrExpr* filter) {
    ExprNode* old = table->filterExpression;
    table->filterExpression = filter;
    if (table->filterBuffer != nullptr) {
        table->filterBuffer->filterExpression = filter;
        table->filterBuffer->refilter = 1;
    }
    if (table->sharers == nullptr) {
        FreeExprTree(instance, old);
    }
}

}  // namespace

int SetFilterText(LXInstance* instance, const char16_t* text, std::u16string* why) {
    if (instance == nullptr || instance->tableData == nullptr) {
        return -1;
    }
    TableData* table = instance->tableData;
    if (text == nullptr || text16::IsAllSpace(text)) {
        StoreFilter(instance, table, nullptr);
        return 0;
    }
    AttrExpr* filter = CompileReportExpression(instance, text, opHolderBoolean, why);
    if (filter == nullptr) {
        return -1;
    }
    // An aggregate's value depends on the rows the filter keeps, and it is
    // computed only after them: the filter's verifier refuses it too.
    if (ExprHasAggregate(filter)) {
        FreeExprTree(instance, filter);
        return filterHasAggregate;
    }
    StoreFilter(instance, table, filter);
    return 1;
}

std::string FilterRefusal(int result, const std::u16string& why) {
    std::string text = result == filterHasAggregate ? "the filter cannot contain an aggregate function"
                                                    : "the filter is not a true/false expression";
    if (!why.empty()) text += ": " + text16::ToUtf8(why);
    return text;
}
