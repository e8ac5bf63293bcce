// Services of the presentation styles that the host boundary and the report
// root call on.
#pragma once

#include <cstdint>

struct LXInstance;
struct TreeDefinition;
class LXTree;

// Rebuilds the grid column list of the grid-like styles and loads the
// column-resize cursor the instance keeps. 1 done, 0 failed.
int RebuildGridColumns(LXInstance* instance, int32_t flag);
// Creates the tree object over a tree definition; null when it cannot be made.
LXTree* CreateTreeObject(LXInstance* instance, TreeDefinition* definition, int16_t value);
// Deletes a tree object (null: nothing).
void DestroyTreeObject(LXTree* tree);
