// Sharing a report's rows with other reports: a secondary shows the owner's
// row blocks through its own buffers (copies of the owner's counts and row
// arrays) and keeps its own row positions in its geometry slot of every
// row. Changes made through any view are the same rows; structural changes
// are mirrored into every view.
#pragma once

struct LXInstance;

// Makes secondary show owner's rows (the topmost owner's when owner itself
// shows another's). 0, also when it already does; -5 for the owner itself
// or reports whose columns differ (datetime and date count as equal).
int ShareData(LXInstance* owner, LXInstance* secondary);

// Ends sharing: an owner lets all its secondaries go, a secondary leaves
// its owner. A report let go keeps no rows. 0.
int ShareDataOff(LXInstance* report);

// Lets one secondary go (every secondary when it is the owner itself); the
// remaining secondaries are renumbered in list order.
void DetachSharer(LXInstance* owner, LXInstance* secondary);

// Copies the owner's buffer states into every secondary (making their
// delete and filter buffers when missing) after rows were added, removed,
// filtered or moved. The secondaries' current rows go back to none unless
// keepPosition keeps those the rows still reach.
void ResyncSharedViews(LXInstance* owner, bool keepPosition = false);
// After the owner's buffers were emptied or replaced (an update or its
// reset let the deleted rows go): every secondary's buffers point at the
// owner's rows again, current rows kept where they still exist.
void SyncSharedBuffers(LXInstance* owner);
// True when other reports show this report's rows.
bool HasSharers(const LXInstance* owner);
