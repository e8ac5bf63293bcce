// Services of the presentation styles that the host boundary and the report
// root call on.
#pragma once

#include <cstdint>

struct LXInstance;
struct TreeDefinition;
struct GridColumnList;
class LXTree;

// RebuildGridColumns and the grid column list: styles/grid_columns.h.
int16_t RebuildGridColumns(LXInstance* instance, GridColumnList* previous);

// Creates the tree object over a tree definition; null when it cannot be made.
LXTree* CreateTreeObject(LXInstance* instance, TreeDefinition* definition, int16_t value);
// Deletes a tree object (null: nothing).
void DestroyTreeObject(LXTree* tree);
