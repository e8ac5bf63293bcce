// The columns of a crosstab's source as the database describes them: the
// report's select (or procedure call) prepared with its arguments replaced
// by typed stand-ins and described without running it.
#pragma once

struct LXInstance;
struct TableData;

// A new table record (the report's pool) with one column per result column
// of the report's retrieve text, or null without a transaction, when the
// text cannot be prepared or nothing is described. The report's own
// retrieve text is never changed.
TableData* GetCrosstabSourceColumns(LXInstance* instance);
