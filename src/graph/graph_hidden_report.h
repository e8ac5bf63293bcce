// The hidden report in which a chart's texts are evaluated: report source
// with row 1's twenty columns and one computed field per graph text (its
// display expression and display format), compiled by the engine into a
// hidden report window with one inserted row. The chart writes row 1 and
// reads the computed fields back through the report's item operations, so
// a text's expression and format behave as in any other report.
#pragma once

#include <string>

#include "graph/graph_text_report.h"

// The source text of the hidden report. An expression (cut to 8192
// characters) and a display format are written escaped as the report
// writer escapes texts: a tilde before every double quote, tilde and
// backslash.
std::u16string GraphTextReportSource(const GraphTextReportSpec& spec);

// Compiles the source (a refusal is reported as for any report compiled
// without an error buffer: the owner instance's host context decides
// whether a message box shows), creates the hidden window and inserts row
// 1. Null when any step fails.
GraphTextReport* MakeHiddenTextReport(LXInstance* owner, const GraphTextReportSpec& spec);
