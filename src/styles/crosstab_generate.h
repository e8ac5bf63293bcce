// A crosstab definition turned into a new crosstab report: the columns the
// crosstab needs are computed from the source report's rows (a static
// crosstab) or made as one template group (a dynamic one), the report
// source is generated from their description and compiled, and the
// settings the generator cannot express (sort, sparse columns, header data,
// the header texts over the value columns) are applied to the new report.
#pragma once

#include <string>

class CrosstabAppearance;
struct CrosstabCalc;
struct LXInstance;

// A static crosstab of the source report: its crosstab object with all
// three lists, and rows in its primary buffer. The new report (set up
// without a window), or null with the reason in *why (may be null). More than 300
// columns give a report with the columns that fit and the warning 102
// unless the source report suppresses message boxes.
LXInstance* CrossTabDef(LXInstance* source, std::u16string* why);

// A dynamic crosstab of the source report: one template group of value
// columns whose header texts name the column keys ("@quarter"); the groups
// of the data replace it whenever the report calculates. No rows needed.
LXInstance* CrossTabDefDynamic(LXInstance* source, std::u16string* why);

// What the generator cannot write, applied to a report made from the
// calc's description: the sort and sparse texts, the header data (or, for
// a template group, the dynamic flag and "@" header texts), the header
// texts over the value groups and totals, and no blank headings left in
// the last header band.
void FinishCrosstabReport(LXInstance* report, CrosstabCalc* calc, LXInstance* source, bool templateGroup);

// The report source of a prepared calculation (what the generator writes
// before the new report is compiled): exposed for tests.
// With look, the columns keep the look that a report being built again had.
std::u16string CrosstabReportSource(CrosstabCalc* calc, LXInstance* source, bool dynamic, std::u16string* why,
                                   const CrosstabAppearance* look = nullptr);
