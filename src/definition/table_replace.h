// Changing the table of a running report: the Modify command "table", which
// replaces the whole table element, and "create tablecolumn", which adds
// one column.
#pragma once

struct SyntaxContext;
struct LXInstance;
struct TableData;
class LXLorvantine;

// "table" "(" table attributes ")": the new table replaces the old one. The
// column objects of columns whose names the new table keeps show those
// columns (renumbered); the others are destroyed; the primary rows keep the
// values of those columns; expressions are compiled again over the new
// table. 0 done; 1 refused with the old table left in place.
int ReplaceTableCommand(LXLorvantine* root, SyntaxContext* ctx);
// The column description of "create tablecolumn(" ... (before its closing
// parenthesis): a destroyed slot is reused, else the table grows by one
// column; existing rows get a null item. 0 added; 1 refused (a bad
// description, a name the table already has, rows in the delete or filter
// buffer while the table would grow) with the table unchanged.
int AddTableColumn(LXLorvantine* root, SyntaxContext* ctx);
// Frees a table record that is not the report's current one and what it
// owns (texts, compiled values, the column array).
void FreeTableRecord(SyntaxContext* ctx, TableData* table);
