/*
 * Carries out 1-based tree requests from the host and the arrow keys on an LXTree that counts rows
 * and levels from 0. Expanding and collapsing run through Toggle, selecting through SelectTreeNode
 * or MoveSelection. On these paths the host is asked first, the tree changes next, and the closing
 * event comes after the change. A changed expansion lays the whole report out again, while a
 * changed selection just invalidates the old and new node.
 */
#include "styles/tree_entries.h"

#include "data/notify.h"
#include "definition/lorvantine.h"
#include "definition/report_relayout.h"
#include "core/instance.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "core/instance_services.h"
#include "styles/tree.h"

namespace {

constexpr int kNoTree = -16;
constexpr int kFailed = -5;

// Needs the tree settings as well as a root, so a report whose root is still null gets -16 just
// like one without settings.
LXTree* TreeOf(LXInstance* in) {
    if (in == nullptr || in->tree == nullptr || in->root == nullptr) {
        return nullptr;
    }
    return in->root->tree;
}

// Raises a tree event; true when the host let it happen.
bool Raise(LXInstance* in, uint16_t code, int32_t row, int32_t level) {
    // A disabled event counts as consent; otherwise a host that never enabled it could not expand
    // or select anything.
    if (!IsEventEnabled(in, code)) {
        return true;
    }
    SetEventArgs(in, {row, level});
    return NotifyOwner(in, code) == 0;
}

// Drops the host's answer, because the change it reports has already been made.
void Tell(LXInstance* in, uint16_t code, int32_t row, int32_t level) {
    if (IsEventEnabled(in, code)) {
        SetEventArgs(in, {row, level});
        NotifyOwner(in, code);
    }
}

// An expand or collapse: the "-ing" event, the change, a new layout and the
// "-ed" event.
template <typename Change>
int Toggle(LXInstance* in, bool expand, int32_t row, int32_t level, Change change) {
    // The row and level here feed the events alone; the change callback carries its own 0-based
    // pair.
    LXTree* tree = TreeOf(in);
    if (tree == nullptr) {
        return kNoTree;
    }
    if (!Raise(in, expand ? evTreeNodeExpanding : evTreeNodeCollapsing, row, level)) {
        return 0;
    }
    // The host has already seen the "-ing" event at this point, so a missing node shows up there
    // without a matching "-ed" event or a new layout.
    if (change(tree) == 0) {
        return kFailed;
    }
    // Runs before the "-ed" event so that a handler querying positions finds the new layout.
    RelayoutReport(in);
    Tell(in, expand ? evTreeNodeExpanded : evTreeNodeCollapsed, row, level);
    return 1;
}

void InvalidateNode(LXInstance* in, const TreeLevelNode* node) {
    if (node == nullptr || in->window == nullptr) {
        return;
    }
    // The node's value serves as its y position within the detail band; the rectangle spans the
    // client width plus 2 on either side.
    int32_t top = ObjectYToWindow(in, in->detailBand, node->value, true);
    RECT r{-2, top, in->clientWidth + 2, top + node->height};
    Services().invalidateReport(in, &r, TRUE);
}

int MoveSelection(LXInstance* in, bool next) {
    LXTree* tree = TreeOf(in);
    if (tree == nullptr) {
        return kNoTree;
    }
    TreeLevelNode* from = tree->CurrentNode();
    if (from == nullptr) {
        return 0;
    }
    TreeLevelNode* to = next ? tree->NextVisibleNode(from) : tree->PrevVisibleNode(from);
    if (to == nullptr) {
        return 0;
    }
    // Nodes hold 0-based positions: a target at row 4, level 0 is announced as row 5, level 1, yet
    // SetCurrentNode below takes 4 and 0.
    if (!Raise(in, evTreeLevelChanging, to->row + 1, to->level + 1)) {
        return 0;
    }
    tree->SetCurrentNode(to->row, to->level, true);
    Tell(in, evTreeLevelChanged, to->row + 1, to->level + 1);
    InvalidateNode(in, from);
    InvalidateNode(in, to);
    return 1;
}

}  // namespace

// Row 5, level 2 reaches the tree as 4 and 1, while the events keep 5 and 2.
int ExpandTreeNode(LXInstance* in, int32_t row, int32_t level) {
    return Toggle(in, true, row, level, [=](LXTree* t) { return t->Expand(row - 1, level - 1); });
}

int CollapseTreeNode(LXInstance* in, int32_t row, int32_t level) {
    return Toggle(in, false, row, level, [=](LXTree* t) { return t->Collapse(row - 1, level - 1); });
}

int ExpandAllTreeNodes(LXInstance* in) {
    return Toggle(in, true, -1, -1, [](LXTree* t) { return t->ExpandAll(); });
}

int CollapseAllTreeNodes(LXInstance* in) {
    return Toggle(in, false, -1, -1, [](LXTree* t) { return t->CollapseAll(); });
}

int ExpandTreeNodeWithChildren(LXInstance* in, int32_t row, int32_t level) {
    return Toggle(in, true, row, level, [=](LXTree* t) { return t->ExpandAllChildren(row - 1, level - 1); });
}

int CollapseTreeNodeWithChildren(LXInstance* in, int32_t row, int32_t level) {
    return Toggle(in, false, row, level, [=](LXTree* t) { return t->CollapseAllChildren(row - 1, level - 1); });
}

int ExpandTreeLevel(LXInstance* in, int32_t level) {
    return Toggle(in, true, -1, level, [=](LXTree* t) { return t->ExpandLevel(level - 1); });
}

int CollapseTreeLevel(LXInstance* in, int32_t level) {
    return Toggle(in, false, -1, level, [=](LXTree* t) { return t->CollapseLevel(level - 1); });
}

int IsTreeNodeExpanded(LXInstance* in, int32_t row, int32_t level, int* expanded) {
    LXTree* tree = TreeOf(in);
    if (tree == nullptr) {
        return kNoTree;
    }
    int value = 0;
    if (tree->IsExpanded(row - 1, level - 1, &value) == 0) {
        return kFailed;
    }
    if (expanded != nullptr) {
        *expanded = value;
    }
    return 1;
}

int SelectTreeNode(LXInstance* in, int32_t row, int32_t level, bool select) {
    LXTree* tree = TreeOf(in);
    if (tree == nullptr) {
        return kNoTree;
    }
    // Clearing a selection skips both events, so the host can't refuse it.
    if (select && !Raise(in, evTreeLevelChanging, row, level)) {
        return 0;
    }
    // Fetched before SetCurrentNode replaces it, since the old node must be repainted too.
    TreeLevelNode* previous = tree->CurrentNode();
    if (tree->SetCurrentNode(row - 1, level - 1, select) == 0) {
        return kFailed;
    }
    if (select) {
        Tell(in, evTreeLevelChanged, row, level);
    }
    InvalidateNode(in, previous);
    if (tree->CurrentNode() != previous) {
        InvalidateNode(in, tree->CurrentNode());
    }
    return 1;
}

int SelectNextTreeNode(LXInstance* in) {
    return MoveSelection(in, true);
}

int SelectPreviousTreeNode(LXInstance* in) {
    return MoveSelection(in, false);
}

bool TreeArrowKey(LXInstance* in, TreeArrow arrow) {
    LXTree* tree = TreeOf(in);
    TreeLevelNode* node = tree != nullptr ? tree->CurrentNode() : nullptr;
    if (node == nullptr) return false;
    // Group levels count from 0, so the detail level equals the level count: with two groups, 0
    // and 1 are groups and 2 is the leaf.
    const bool leaf = node->level == tree->GetLevelCount();
    switch (arrow) {
    case TreeArrow::up: SelectPreviousTreeNode(in); break;
    case TreeArrow::down: SelectNextTreeNode(in); break;
    case TreeArrow::right:
        if (!leaf && node->collapsed != 0)
            ExpandTreeNode(in, node->row + 1, node->level + 1);
        else
            SelectNextTreeNode(in);
        break;
    case TreeArrow::left:
        // A leaf or an already collapsed node moves to its parent instead; a top node without one
        // stays put.
        if (!leaf && node->collapsed == 0)
            CollapseTreeNode(in, node->row + 1, node->level + 1);
        else if (node->parent != nullptr)
            SelectTreeNode(in, node->parent->row + 1, node->parent->level + 1, true);
        break;
    }
    // The key counts as handled even when the host refused or there was no node to move to.
    return true;
}
