/*
 * Connects compiled expressions to the report's aggregate lists. ReportAggregateSite gathers the
 * pool, the lists and the group lookup into a site, which RegisterExprAggregates receives together
 * with a tree. RegisterObjectAggregates does this for a band's own values and for the objects in
 * it, while RegisterRunTimeAggregates also has the aggregates recomputed at once.
 */
#include "definition/object_aggregates.h"

#include "data/aggregate_values.h"
#include "data/group_compute.h"
#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_expr.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_register.h"
#include "objects/graph.h"
#include "objects/ole_gob.h"

namespace {

// Called back through the site with the instance as its context; a level that no group has gives
// null.
AggregateList** GroupList(void* context, int level) {
    auto* instance = static_cast<LXInstance*>(context);
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        if (g->level == level) {
            return &g->aggregates;
        }
    }
    return nullptr;
}

}  // namespace

ExprAggregateSite ReportAggregateSite(LXInstance* instance) {
    ExprAggregateSite site{};
    site.pool = instance->pool;
    site.owner = instance->blockOwner;
    // Without table data there is no all-rows list, so the site carries null for it. The page and
    // object pointers lead into the instance itself, so the site must not outlive it.
    site.allRows = instance->tableData != nullptr ? &instance->tableData->aggregates : nullptr;
    site.page = &instance->pageAggregates;
    site.objects = &instance->objectAggregates;
    site.groupList = GroupList;
    site.context = instance;
    site.describeEvaluate = instance->Flag4(lxFlag4DescribeEvaluate);
    return site;
}

ExprNode* RegisterReportAggregates(LXInstance* instance, ExprNode* tree) {
    if (instance == nullptr || tree == nullptr) {
        return tree;
    }
    ExprAggregateSite site = ReportAggregateSite(instance);
    return RegisterExprAggregates(&site, tree);
}

void RegisterRunTimeAggregates(LXInstance* instance, ExprNode* holder) {
    if (instance == nullptr || holder == nullptr || !ExprHasAggregate(holder)) {
        return;
    }
    // Must precede the registration, because ReportAggregateSite copies this flag into the site;
    // it is cleared again only after both recalculations.
    instance->SetFlag4(lxFlag4DescribeEvaluate, true);
    RegisterReportAggregates(instance, holder);
    RecalcAggregates(instance);
    RecomputeGroupAggregates(instance);
    instance->SetFlag4(lxFlag4DescribeEvaluate, false);
}

void RegisterObjectAggregates(LXInstance* instance, const BandDefinition* band) {
    if (instance == nullptr || band == nullptr) {
        return;
    }
    ExprAggregateSite site = ReportAggregateSite(instance);
    // The band's colour and pointer are read for the row of each strip of it.
    for (AttrExpr* value : {band->color, band->pointer})
        if (value != nullptr && ExprHasAggregate(value) != 0) RegisterExprAggregates(&site, value);
    // Graph and OLE objects note the object-aggregate range of their values
    // list and target.
    for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
        if (r->kind == gobGraph) {
            RegisterGraphAggregates(instance, static_cast<GraphDefinition*>(r));
        } else if (r->kind == gobOle) {
            RegisterOleTargetAggregates(instance, static_cast<OleGobDefinition*>(r));
        } else if (r->kind == gobCompute) {
            auto* compute = static_cast<ComputeDefinition*>(r);
            compute->expression =
                static_cast<AttrExpr*>(RegisterReportAggregates(instance, compute->expression));
        }
        // This and the dependency step run for every object, after the registration that depends
        // on its kind.
        RegisterGobValueAggregates(&site, r);
        RegisterObjectDependencies(instance, r);
    }
}
