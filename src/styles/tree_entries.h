// The report's tree entries for the host and the mouse and keyboard
// handlers: expand, collapse and select nodes with the tree events (0xc01
// expanding and 0xc02 collapsing, which the host may refuse, then 0xc03 and
// 0xc04; 0xc05 selection changing, which it may refuse, then 0xc06), each
// with the 1-based row and level as its arguments. Rows and levels are
// 1-based; -1 stands for all of them in the events of the whole-tree and
// level operations. Results: 1 done, 0 refused by the host, -5 no such node
// or level, -16 the report has no tree settings.
#pragma once

#include <cstdint>

struct LXInstance;

int ExpandTreeNode(LXInstance* instance, int32_t row, int32_t level);
int CollapseTreeNode(LXInstance* instance, int32_t row, int32_t level);
int ExpandAllTreeNodes(LXInstance* instance);
int CollapseAllTreeNodes(LXInstance* instance);
int ExpandTreeNodeWithChildren(LXInstance* instance, int32_t row, int32_t level);
int CollapseTreeNodeWithChildren(LXInstance* instance, int32_t row, int32_t level);
int ExpandTreeLevel(LXInstance* instance, int32_t level);
int CollapseTreeLevel(LXInstance* instance, int32_t level);
// 1 with *expanded set; -5 when there is no such node.
int IsTreeNodeExpanded(LXInstance* instance, int32_t row, int32_t level, int* expanded);
// Selecting asks the host first; both the old and the new current node are
// painted again.
int SelectTreeNode(LXInstance* instance, int32_t row, int32_t level, bool select);
// The next or previous visible node becomes current (keyboard); 0 when
// there is no current node, no such node, or the host refused.
int SelectNextTreeNode(LXInstance* instance);
int SelectPreviousTreeNode(LXInstance* instance);

// The arrow keys on a tree with a current node (selected by the mouse or
// the host): Up and Down select the previous and next visible node; Right
// expands the current node when it is collapsed, else moves to the next
// node; Left collapses it when it is expanded, else selects its parent.
// False when the report has no tree or no node is current (the key then
// moves as in any report).
enum class TreeArrow { up, down, left, right };
bool TreeArrowKey(LXInstance* instance, TreeArrow arrow);
