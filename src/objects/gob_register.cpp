/*
 * Enters the aggregates that an object's expressions use into the lists where they are worked out.
 * RegisterGobAggregates first handles what is special to the object's kind, then hands over to
 * RegisterGobValueAggregates for the attribute values. The latter turns graph, crosstab and OLE
 * objects away, so for graphs and OLE objects the work ends with their own functions.
 * RegisterGobForRunningReport does this for a single record and then renews its dependencies.
 */
#include "objects/gob_register.h"

#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "definition/object_aggregates.h"
#include "expression/attr_expr.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob_values.h"
#include "objects/graph.h"
#include "objects/ole_gob.h"

namespace {

void RegisterValue(ExprAggregateSite* site, AttrExpr* value) {
    if (value != nullptr) {
        // A holder is never itself an aggregate: the root stays.
        RegisterExprAggregates(site, value);
    }
}

}  // namespace

void RegisterGobAggregates(ExprAggregateSite* site, LXInstance* instance, GobDefinition* record) {
    if (site == nullptr || record == nullptr) {
        return;
    }
    switch (record->kind) {
    case gobCompute:
        RegisterValue(site, static_cast<ComputeDefinition*>(record)->expression);
        break;
    case gobColumn: {
        TableData* table = instance != nullptr ? instance->tableData : nullptr;
        int column = static_cast<ColumnDefinition*>(record)->column;
        // Column numbers start at 1 and slotCount is an exclusive bound: with slotCount 5, columns
        // 1 to 4 pass, while 0 and 5 register no compute expression.
        if (table != nullptr && column >= 1 && column < table->slotCount) {
            RegisterValue(site, table->columns[column].compute);
        }
        break;
    }
    case gobGraph:
        RegisterGraphAggregates(instance, static_cast<GraphDefinition*>(record));
        break;
    case gobOle:
        RegisterOleTargetAggregates(instance, static_cast<OleGobDefinition*>(record));
        break;
    default:
        break;
    }
    RegisterGobValueAggregates(site, record);
}

void RegisterGobValueAggregates(ExprAggregateSite* site, GobDefinition* record) {
    if (site == nullptr || record == nullptr || record->kind == gobGraph || record->kind == gobCrosstab ||
        record->kind == gobOle)
        return;
    ForEachGobValue(record, [site](AttrExpr*& value) {
        // The walk also delivers null slots, so the null test must come before ExprHasAggregate.
        if (value != nullptr && ExprHasAggregate(value) != 0) RegisterValue(site, value);
    });
}

void RegisterGobForRunningReport(LXInstance* instance, GobDefinition* record) {
    if (instance == nullptr || record == nullptr) {
        return;
    }
    ExprAggregateSite site = ReportAggregateSite(instance);
    RegisterGobAggregates(&site, instance, record);
    // Removal goes first: after the registration it would take the new entries out as well.
    UnregisterObjectDependencies(instance, record);
    RegisterObjectDependencies(instance, record);
}
