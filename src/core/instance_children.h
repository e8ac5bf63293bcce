// The list of child reports (creation style 0x10) that a parent report keeps.
#pragma once

struct LXInstance;

// Links the child at the head of the parent's list and names the parent in
// the child. False for a null or self link, or when the child already has a
// parent.
bool AddChildInstance(LXInstance* parent, LXInstance* child);
// Unlinks the child from its parent's list and forgets the parent; nothing
// when the child has no parent or the parent is no longer alive.
void RemoveChildInstance(LXInstance* child);
// Forgets every child of the list (each child's parent link is cleared) and
// empties the list; used when the parent ends before its children.
void ReleaseChildInstances(LXInstance* parent);

// Records the name the report was loaded by (a copy in its pool; null
// forgets it). False when memory ran out (the old name stays).
bool SetReportName(LXInstance* instance, const char16_t* name);
// 1 when the name equals, in any case, the name of this report or of a
// report it is a child of (the parent link is followed while the creation
// style marks a child report); else 0. A drop-down report that names one of
// these would open itself again.
int IsAncestorReportName(LXInstance* instance, const char16_t* name);
