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
// whose object-range aggregates it notes in its record; and the aggregates of
// the record's attribute values (RegisterGobValueAggregates).
void RegisterGobAggregates(ExprAggregateSite* site, LXInstance* instance, GobDefinition* record);
// Enters the aggregates of the record's attribute values (visibility,
// colours, geometry, font, format ...) into the site's lists, so that each is
// worked out for the row the value is read for: a group trailer's over its
// own group. Graph, crosstab and OLE objects range their values over their
// own data and enter them themselves.
void RegisterGobValueAggregates(ExprAggregateSite* site, GobDefinition* record);
// Registration of a record made in a running report (the Modify command
// "create"): its aggregates into the report's lists, then its dependencies.
// A compile registers every record when it finishes instead.
void RegisterGobForRunningReport(LXInstance* instance, GobDefinition* record);
