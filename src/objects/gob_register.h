// Registration of what a graphic object's values need from the running
// report: the aggregates of its expressions (and, once the dependency lists
// exist, the columns it depends on).
#pragma once

struct ExprAggregateSite;
struct GobDefinition;
struct LXInstance;

// Enters the aggregates of the record's expression into the site's lists: a
// compute object's expression; a column object's column's compute
// expression, when its column is computed; a graph object's values list,
// whose object-range aggregates it notes in its record. Other kinds register
// nothing yet.
void RegisterGobAggregates(ExprAggregateSite* site, LXInstance* instance, GobDefinition* record);
// Registration of a record made in a running report (the Modify command
// "create"): its aggregates into the report's lists, then its dependencies.
// A compile registers every record when it finishes instead.
void RegisterGobForRunningReport(LXInstance* instance, GobDefinition* record);
