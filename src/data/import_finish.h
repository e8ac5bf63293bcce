// What follows an import once its rows are in: the report's values, order,
// groups and layout catch up with the new rows, a nested child's rows go
// back to its parent, and the window (or the rich-text control) shows them.
#pragma once

struct LXInstance;

// Whether the report had no primary rows before the import (its editor goes
// to the first row afterwards).
bool ImportIntoEmptyReport(const LXInstance* instance);

// After an import whose result was result (rows or criteria rows filled, or
// a negative error: then nothing was changed and nothing is done).
// intoCriteria: the records filled query mode's criteria rows, which have
// no aggregates, order or groups of their own.
void FinishImport(LXInstance* instance, int result, bool intoCriteria, bool wasEmpty);
