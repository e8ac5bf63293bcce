// The desktop view's way into a child report's rows: a double-click on the
// rows a report object shows for a parent row opens them in a report window
// of their own, in a modal dialog over the view, where they are edited as
// any rows are. That window shows the child's own rows, so what is changed
// there is the child's pending change for that parent row; the view writes
// it with the parent's changes when it saves.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;
struct ReportGobDefinition;
struct shTransaction;

// The detail band's report object of that name (any case), or null.
ReportGobDefinition* DetailReportObjectNamed(LXInstance* parent, const char16_t* name);
// Shows the child's rows for the parent row (0-based) in their dialog until
// the user closes it; the parent is laid out and drawn again afterwards.
// False when the row has no child to show.
bool EditChildRows(LXInstance* parent, ReportGobDefinition* object, int32_t row);
// The rows with changes not written yet in the children of every parent row
// (changed, new or deleted rows), down every level.
int32_t PendingChildChanges(LXInstance* parent);
// Writes the children's pending changes through the connection, keeping
// their states (the caller resets them once everything is committed):
// false with the database's reason when it refused one.
bool UpdateChildren(LXInstance* parent, shTransaction* connection, std::string* why);
// Forgets the children's pending changes after a commit.
void ResetChildUpdates(LXInstance* parent);
