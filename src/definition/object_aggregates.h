// Registration of the aggregates of a report's expressions into the
// report's aggregate lists: all rows (table record), page and objects
// (instance), and one per group (group definition).
#pragma once

#include "expression/expr_aggregates.h"

struct LXInstance;
struct BandDefinition;
struct GobDefinition;
struct ExprNode;

// The report's lists as a registration site (its pool; the lists of the
// groups found by level).
ExprAggregateSite ReportAggregateSite(LXInstance* instance);
// Registers the aggregates of a tree and answers the root to keep
// (null-safe).
ExprNode* RegisterReportAggregates(LXInstance* instance, ExprNode* tree);
// Registers the aggregates of every object of the band's list: the
// expression of each compute object, the values list of each graph. Null-safe.
void RegisterObjectAggregates(LXInstance* instance, const BandDefinition* band);
// For an expression compiled while the report runs (a Describe "evaluate",
// a find): registers its aggregates and computes the report's aggregates
// again, so that they have values over the rows now held. Null-safe.
void RegisterRunTimeAggregates(LXInstance* instance, ExprNode* holder);
