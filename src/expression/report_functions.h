// The report, row, page and crosstab functions of the expression language:
// the functions that read the state of the running report (its rows, their
// state and geometry, the paging state, the crosstab, Describe and profile
// files) rather than their arguments. The evaluators reach them through the
// handlers of eval_internal.h; the page numbers are also read directly by
// the layout and output code.
#pragma once

#include <cstdint>

struct EvalContext;

// page(), pagecount(), pageabs(), pageacross() and pagecountacross() for the
// context's row; every answer is at least 1.
int32_t ReportPage(const EvalContext& ctx);
int32_t ReportPageCount(const EvalContext& ctx);
int32_t ReportPageAbs(const EvalContext& ctx);
int32_t ReportPageAcross(const EvalContext& ctx);
int32_t ReportPageCountAcross(const EvalContext& ctx);

// rowheight(): the height of the context row in report units; false (null)
// for a row outside the primary buffer. The report's stored printer
// resolution may change; its screen resolution and printing state do not.
bool ReportRowHeight(const EvalContext& ctx, double* out);

// How deeply describe() calls may nest (a Describe that evaluates an
// expression calling describe() again); deeper calls give null.
constexpr int kDescribeDepthLimit = 4;
