// The report's select text for the host: read out as SQL (with the current
// query criteria and the argument names in place), and replaced by a new
// select after the database prepared it and its result columns fit the
// report's columns.
#pragma once

struct LXInstance;

// 0 and *text a new text of the report's pool (the caller frees it; null
// when the report has no select text) for a report whose data comes from
// an SQL select; a query form comes back converted to SQL. -1 and a null
// text for other data sources.
int GetSelectAsSQL(LXInstance* instance, char16_t** text);

// Replaces the select text: 1 when replaced; -1 when it cannot be (no SQL
// select source, the current text takes retrieval arguments, no new text,
// or a new text holding U+0001); 0 after a database error report (message
// 48 when the database refused the text, 49 when its result columns do not
// match the report's columns), the old text kept. With an update table, a
// new select over exactly one other table makes that the update table, one
// over none or several tables removes it.
int SetSQLSelectWorker(LXInstance* instance, const char16_t* text);
