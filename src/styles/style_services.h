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
void FreeGridColumns(LXInstance* instance);

// Creates the tree object over a tree definition; null when it cannot be made.
LXTree* CreateTreeObject(LXInstance* instance, TreeDefinition* definition, int16_t value);
// Deletes a tree object (null: nothing).
void DestroyTreeObject(LXTree* tree);

// Installs the answers of the tree and crosstab styles and of the current
// item to the report functions of the expression language (isexpanded(),
// the crosstab functions, gettext()); UninstallStyleStateSource puts the
// defaults back.
void InstallStyleStateSource();
void UninstallStyleStateSource();

// Renames the table's columns 1, 2, ... after the source names of the
// report's first crosstab object when there is one name per column: 1
// when they were renamed, 0 when not (no crosstab, no valid names, or
// another count).
int ApplySourceNamesToColumns(LXInstance* instance);
