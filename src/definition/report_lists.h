// The report attributes "bands", "objects" and "visualobjects": one
// TAB-separated answer each.
#pragma once

struct SyntaxContext;

// The report's band names: background, the headers (numbered when there are
// several), detail, summary, footer, each group's header and trailer, and
// foreground. 0 on success.
int DescribeBandList(SyntaxContext* ctx);
// The names of the table columns (unless visualOnly) and of the objects of
// every band; unnamed columns and objects get a new unique name first.
// 0 on success.
int DescribeObjectList(SyntaxContext* ctx, bool visualOnly);
// The rows of the primary buffer as text: rows separated by CR LF, the
// display texts of every column but blob and removed ones separated by
// TABs. 0 on success.
int DescribeDataText(SyntaxContext* ctx);
