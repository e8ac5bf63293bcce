// Describe answers of report attributes that read the report's run-time
// state rather than its definition.
#pragma once

#include <cstdint>

class LXLorvantine;
struct LXInstance;
struct SyntaxContext;

// Answers attribute id (a report attribute table id) into ctx's output:
// 0 answered, 1 not answerable.
int DescribeReportState(LXLorvantine* root, SyntaxContext* ctx, int32_t id);

// FIRSTROWONPAGE and LASTROWONPAGE of the rich-text style: the rich-text
// window's page answer. 1 until that window exists.
int RichTextPageRow(const LXInstance* instance, SyntaxContext* ctx, bool first);

// The printer name that making a printer device context sets; null when no
// printer device context can be had.
const char16_t* PrinterNameForDescribe(LXInstance* instance);
