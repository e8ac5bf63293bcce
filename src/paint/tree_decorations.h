// The decorations of a tree-style report drawn over its rows: the lines
// that connect each node to its parent (dotted on the screen, solid on
// paper, grey 0x7A7A7A), the expand box of every node above the leaves,
// at the node's level times the tree's indent, and with showtreenodeicon the
// level's expanded or collapsed icon beside it.
#pragma once

#include <cstdint>

class LXTree;
struct LXInstance;
struct PaintRecord;

// The node store of a report with tree settings; null for other reports.
LXTree* TreeOf(const LXInstance* instance);
// Whether the tree's levels are the report's group levels (tree type 1).
bool TreeKindIsGroups(const LXInstance* instance);

// Draws the lines and boxes of the nodes of rows first to last within the
// detail area.
void PaintTreeDecorations(LXInstance* instance, PaintRecord* paint, LXTree* tree, int32_t first, int32_t last);
