/*
 * Stores a report's group headers and rows as nodes and answers which are open, visible or at a
 * window position. Nodes are linked twice: rows_ and nextInRow hold the nodes each row starts,
 * while parent, firstChild and the sibling links form the tree. InsertNode takes its links from
 * the row before, so nodes go in row by row and from the shallowest level down. Visibility is not
 * stored but worked out from the ancestors' collapsed flags. Node pointers, the current one
 * included, are good only until Clear.
 */
#include "styles/tree.h"

#include <algorithm>

#include "definition/band_definition.h"
#include "core/instance.h"
#include "core/units.h"
#include "platform/win/gdi.h"

LXTree::LXTree(LXInstance* instance, TreeDefinition* definition) : instance_(instance), definition_(definition) {}

LXTree::~LXTree() {
    Clear();
}

int32_t LXTree::GetLevelCount() const {
    return instance_ != nullptr ? instance_->groupCount : 0;
}

// Looks at the ancestors alone, so a collapsed header is itself still visible and only what lies
// under it is hidden.
bool LXTree::Visible(const TreeLevelNode* node) {
    for (const TreeLevelNode* p = node != nullptr ? node->parent : nullptr; p != nullptr; p = p->parent) {
        if (p->collapsed != 0) {
            return false;
        }
    }
    return node != nullptr;
}

template <typename F>
void LXTree::ForEachNode(F f) const {
    // Reads nextInRow after f has run, so f may change flags but must not delete the node; Clear
    // collects the nodes first for that reason.
    for (TreeLevelNode* first : rows_) {
        for (TreeLevelNode* n = first; n != nullptr; n = n->nextInRow) {
            f(n);
        }
    }
}

// With two groups, row 0 gets levels 0, 1 and 2. If row 1 stays in both groups it gets only a leaf
// at level 2, the next sibling of row 0's leaf. If row 2 starts a new second group, its level 1
// node follows row 0's level 1 node as a sibling.
TreeLevelNode* LXTree::InsertNode(int32_t row, int32_t level, int32_t value, int32_t height) {
    int32_t levels = GetLevelCount();
    if (row < 0 || level < 0 || level > levels || row > int32_t(rows_.size())) {
        return nullptr;
    }
    bool newRow = row == int32_t(rows_.size());
    TreeLevelNode* parent = nullptr;
    TreeLevelNode* previousSibling = nullptr;
    TreeLevelNode* last = nullptr;
    if (!newRow && rows_[size_t(row)] != nullptr) {
        last = rows_[size_t(row)];
        while (last->nextInRow != nullptr) {
            last = last->nextInRow;
        }
        if (level != last->level + 1) {
            return nullptr;  // also refuses a level the row already has
        }
        parent = last;
    } else if (row > 0) {
        TreeLevelNode* reference = rows_[size_t(row) - 1];
        if (reference == nullptr) {
            return nullptr;
        }
        // The row before starts shallower: either that node is alone in its row and becomes the
        // parent, or the sibling is further along the same row.
        if (level > reference->level) {
            if (level == reference->level + 1 && reference->nextInRow == nullptr) {
                parent = reference;
                reference = nullptr;
            } else {
                while (reference != nullptr && reference->level != level) {
                    reference = reference->nextInRow;
                }
            }
        } else {
            while (reference != nullptr && reference->level != level) {
                reference = reference->parent;
            }
        }
        if (parent == nullptr) {
            if (reference == nullptr) {
                return nullptr;
            }
            previousSibling = reference;
            parent = reference->parent;
        }
    }

    // All refusals come before this point, so a null result leaves rows_ and the links unchanged.
    auto* node = new TreeLevelNode{};
    node->level = level;
    node->row = row;
    node->value = value;
    node->height = height;
    // A default expand level of 1 with three groups leaves level 0 open and starts levels 1 and 2
    // collapsed; the leaves at level 3 start with 0.
    node->collapsed =
        definition_ != nullptr && level >= definition_->defaultExpandLevel && level != levels ? 1 : 0;
    if (newRow) {
        rows_.push_back(nullptr);
    }
    node->parent = parent;
    if (last != nullptr) {
        last->nextInRow = node;
        last->firstChild = node;
        return node;
    }
    if (previousSibling != nullptr) {
        node->nextSibling = previousSibling->nextSibling;
        if (node->nextSibling != nullptr) {
            node->nextSibling->previousSibling = node;
        }
        previousSibling->nextSibling = node;
        node->previousSibling = previousSibling;
    } else if (parent != nullptr) {
        parent->firstChild = node;
    }
    rows_[size_t(row)] = node;
    return node;
}

TreeLevelNode* LXTree::FindNode(int32_t row, int32_t level) const {
    if (row < 0 || row >= int32_t(rows_.size())) {
        return nullptr;
    }
    for (TreeLevelNode* n = rows_[size_t(row)]; n != nullptr; n = n->nextInRow) {
        if (n->level == level) {
            return n;
        }
    }
    return nullptr;
}

TreeLevelNode* LXTree::NodeOfRow(int32_t row, int32_t level) const {
    if (row < 0 || row >= int32_t(rows_.size())) {
        return nullptr;
    }
    TreeLevelNode* n = rows_[size_t(row)];
    // Starts from the row's deepest node and climbs, so with two groups a row holding only a leaf
    // still reaches its level 0 header, where FindNode gives null. A level below the deepest node
    // gives null.
    while (n != nullptr && n->nextInRow != nullptr) {
        n = n->nextInRow;
    }
    while (n != nullptr && n->level > level) {
        n = n->parent;
    }
    return n != nullptr && n->level == level ? n : nullptr;
}

int LXTree::IsNodeVisible(int32_t row, int32_t level) const {
    return Visible(NodeOfRow(row, level)) ? 1 : 0;
}

int LXTree::IsShownAtLevel(int32_t row, int32_t level) const {
    int32_t levels = GetLevelCount();
    // A row without its own leaf answers 0. With three groups and level 1 the nearest collapsed
    // ancestor, levels 0 and 1 answer 1, levels 2 and 3 answer 0.
    TreeLevelNode* leaf = FindNode(row, levels);
    if (leaf == nullptr) {
        return 0;
    }
    int32_t deepest = levels;
    for (const TreeLevelNode* p = leaf->parent; p != nullptr; p = p->parent) {
        if (p->collapsed != 0) {
            deepest = p->level;
            break;  // walking up, the first collapsed one is the deepest
        }
    }
    return deepest >= level ? 1 : 0;
}

int32_t LXTree::GetVisibleHeight(int32_t row, bool withLeaf) const {
    if (row < 0 || row >= int32_t(rows_.size())) {
        return 0;
    }
    TreeLevelNode* first = rows_[size_t(row)];
    // Checking the first node is enough: the others in the row hang below it, and the loop stops
    // at a collapsed one. Heights of 20, 18 and a leaf of 16 give 54, or 38 without the leaf, or
    // 20 when the first is collapsed.
    if (first == nullptr || !Visible(first) || (IsLeaf(first) && !withLeaf)) {
        return 0;
    }
    int32_t sum = 0;
    for (TreeLevelNode* n = first; n != nullptr; n = n->nextInRow) {
        if (IsLeaf(n) && !withLeaf) {
            break;
        }
        sum += n->height;
        if (n->collapsed != 0) {
            break;
        }
    }
    return sum;
}

int LXTree::Expand(int32_t row, int32_t level) {
    return SetCollapsedFlag(row, level, false);
}

int LXTree::Collapse(int32_t row, int32_t level) {
    return SetCollapsedFlag(row, level, true);
}

int LXTree::SetCollapsedFlag(int32_t row, int32_t level, bool collapsed) {
    // Leaves are refused, as they have nothing to open. NodeOfRow lets any row of a group name its
    // header, not only the row that starts it.
    if (level < 0 || level >= GetLevelCount()) {
        return 0;
    }
    TreeLevelNode* node = NodeOfRow(row, level);
    if (node == nullptr) {
        return 0;
    }
    node->collapsed = collapsed ? 1 : 0;
    return 1;
}

int LXTree::ExpandAll() {
    ForEachNode([](TreeLevelNode* n) { n->collapsed = 0; });
    return 1;
}

int LXTree::CollapseAll() {
    int32_t leaves = GetLevelCount();
    ForEachNode([leaves](TreeLevelNode* n) { n->collapsed = n->level == leaves ? n->collapsed : 1; });
    return 1;
}

void LXTree::SetSubtree(TreeLevelNode* node, int16_t collapsed, int32_t leafLevel) {
    // Depth-first over the children without recursion: long sibling lists
    // and deep trees cannot overflow the stack.
    std::vector<TreeLevelNode*> pending{node};
    while (!pending.empty()) {
        TreeLevelNode* n = pending.back();
        pending.pop_back();
        if (n->level != leafLevel) {
            n->collapsed = collapsed;
        }
        // Only children are queued, so the starting node changes with its descendants but its own
        // siblings do not.
        for (TreeLevelNode* c = n->firstChild; c != nullptr; c = c->nextSibling) {
            pending.push_back(c);
        }
    }
}

int LXTree::ExpandAllChildren(int32_t row, int32_t level) {
    TreeLevelNode* node = level >= 0 && level < GetLevelCount() ? NodeOfRow(row, level) : nullptr;
    if (node == nullptr) {
        return 0;
    }
    SetSubtree(node, 0, GetLevelCount());
    return 1;
}

int LXTree::CollapseAllChildren(int32_t row, int32_t level) {
    TreeLevelNode* node = level >= 0 && level < GetLevelCount() ? NodeOfRow(row, level) : nullptr;
    if (node == nullptr) {
        return 0;
    }
    SetSubtree(node, 1, GetLevelCount());
    return 1;
}

int LXTree::ExpandLevel(int32_t level) {
    if (level < 0 || level >= GetLevelCount()) {
        return 0;
    }
    ForEachNode([level](TreeLevelNode* n) {
        if (n->level == level) n->collapsed = 0;
    });
    return 1;
}

int LXTree::CollapseLevel(int32_t level) {
    if (level < 0 || level >= GetLevelCount()) {
        return 0;
    }
    ForEachNode([level](TreeLevelNode* n) {
        if (n->level == level) n->collapsed = 1;
    });
    return 1;
}

int LXTree::IsExpanded(int32_t row, int32_t level, int* expanded) const {
    TreeLevelNode* node = NodeOfRow(row, level);
    if (expanded != nullptr) {
        *expanded = node != nullptr && node->collapsed == 0 ? 1 : 0;
    }
    return node != nullptr ? 1 : 0;
}

int LXTree::GetCollapsed(int32_t row, int32_t level) const {
    TreeLevelNode* node = FindNode(row, level);
    return node != nullptr ? node->collapsed : 0;
}

int LXTree::SetCollapsed(int32_t row, int32_t level, bool collapsed) {
    // Unlike Expand and Collapse this takes the leaf level too, and reaches only nodes the row
    // itself starts.
    TreeLevelNode* node = FindNode(row, level);
    if (node == nullptr) {
        return 0;
    }
    node->collapsed = collapsed ? 1 : 0;
    return 1;
}

int LXTree::SetNodeValue(int32_t row, int32_t level, int32_t value) {
    TreeLevelNode* node = FindNode(row, level);
    if (node == nullptr) {
        return 0;
    }
    // NodeAtY searches the rows by halving, so these values must not fall from one row to the
    // next.
    node->value = value;
    return 1;
}

int LXTree::SetCurrentNode(int32_t row, int32_t level, bool select) {
    if (level < 0 || level > GetLevelCount()) {
        return 0;
    }
    TreeLevelNode* node = NodeOfRow(row, level);
    if (node == nullptr) {
        return 0;
    }
    if (select) {
        current_ = node;
    } else if (current_ == node) {
        current_ = nullptr;
    }
    return 1;
}

TreeLevelNode* LXTree::NextVisibleNode(const TreeLevelNode* node) const {
    if (node == nullptr || !Visible(node)) {
        return nullptr;
    }
    if (node->firstChild != nullptr && node->collapsed == 0) {
        return node->firstChild;
    }
    // With no open child, the next sibling of the node or of its nearest ancestor that has one
    // follows.
    for (const TreeLevelNode* n = node; n != nullptr; n = n->parent) {
        if (n->nextSibling != nullptr) {
            return n->nextSibling;
        }
    }
    return nullptr;
}

TreeLevelNode* LXTree::PrevVisibleNode(const TreeLevelNode* node) const {
    if (node == nullptr || !Visible(node)) {
        return nullptr;
    }
    if (node->parent != nullptr && node->parent->row == node->row) {
        return node->parent;
    }
    if (node->row <= 0 || node->row > int32_t(rows_.size())) {
        return nullptr;
    }
    // Climbs from the row before to the nearest visible node, then goes along its row while nodes
    // show. With one group whose collapsed header covers rows 0 to 4, going back from row 5's
    // header starts at row 4's hidden leaf and ends at row 0's header.
    TreeLevelNode* n = rows_[size_t(node->row) - 1];
    while (n != nullptr && !Visible(n)) {
        n = n->parent;
    }
    while (n != nullptr && n->nextInRow != nullptr && Visible(n->nextInRow)) {
        n = n->nextInRow;
    }
    return n;
}

int LXTree::MoveNext() {
    if (current_ == nullptr) {
        return 0;
    }
    // At the last visible node the current one stays and the result is still 1; 0 means only that
    // nothing is current.
    if (TreeLevelNode* next = NextVisibleNode(current_)) {
        current_ = next;
    }
    return 1;
}

int LXTree::MovePrev() {
    if (current_ == nullptr) {
        return 0;
    }
    if (TreeLevelNode* previous = PrevVisibleNode(current_)) {
        current_ = previous;
    }
    return 1;
}

namespace {

int32_t WindowY(const LXInstance* instance, int32_t value) {
    return ObjectYToWindow(instance, instance->detailBand, value, false);
}

}  // namespace

TreeLevelNode* LXTree::NodeAtY(int32_t y) const {
    if (rows_.empty() || instance_ == nullptr) {
        return nullptr;
    }
    y = std::max<int32_t>(y, 0);
    // The last row whose first node starts at or above y.
    size_t low = 0, high = rows_.size();
    // Row 0 is the answer when no row passes the test. With rows starting at window y 0, 40, 90
    // and 150, a y of 100 moves low to 2, then high to 3, and row 2 is taken.
    while (high - low > 1) {
        size_t mid = low + (high - low) / 2;
        TreeLevelNode* first = rows_[mid];
        if (first != nullptr && WindowY(instance_, first->value) <= y) {
            low = mid;
        } else {
            high = mid;
        }
    }
    TreeLevelNode* n = rows_[low];
    while (n != nullptr && n->nextInRow != nullptr) {
        int32_t top = WindowY(instance_, n->value);
        if (y >= top && y < top + n->height) {
            return n;
        }
        n = n->nextInRow;
    }
    // The row's deepest node is returned without checking its height, so an exact hit needs a
    // further test.
    return n;
}

// The window x of a level's indent: in the second pane when the report is
// split.
static int32_t LevelWindowX(const LXInstance* instance, int32_t level) {
    const TreeDefinition* def = instance->tree;
    // Converted once and then multiplied, which keeps the levels evenly spaced. Without tree
    // settings the indent is 0 and all levels share one x.
    int32_t indent = def != nullptr ? UnitsToPixelsX(instance, def->indent) : 0;
    return ObjectXToWindow(instance, instance->hSplitPosition > 0, level * indent, false) +
           TreeIndentPixels(instance, 16);
}

POINT TreeExpandBoxPosition(const LXInstance* instance, const TreeLevelNode* node) {
    const TreeDefinition* def = instance->tree;
    POINT p{};
    p.x = LevelWindowX(instance, node->level);
    int32_t top = WindowY(instance, node->value);
    int32_t size = TreeIndentPixels(instance, 9);
    int32_t half = size / 2;
    int32_t margin = TreeIndentPixels(instance, 4);
    int mode = def != nullptr ? def->stateIconAlignMode : 0;
    // At box size 9 and margin 4 a header of 20 keeps its alignment, since (20 - 9) / 2 is 5: the
    // centre is top + 8 for mode 1 and top + 12 for mode 2. A header of 17 leaves 4 and is centred
    // at top + 8.
    if (mode != 0 && margin >= (node->height - size) / 2) {
        mode = 0;  // a header too low for the margin centres its box
    }
    if (mode == 1) {
        p.y = top + margin + half;
    } else if (mode == 2) {
        p.y = top + node->height - half - margin;
    } else {
        p.y = top + node->height / 2;
    }
    return p;
}

POINT TreeNextLevelPosition(const LXInstance* instance, const TreeLevelNode* node) {
    POINT p = TreeExpandBoxPosition(instance, node);
    p.x = LevelWindowX(instance, node->level + 1);
    return p;
}

int LXTree::HitTestExpandBox(int32_t x, int32_t y, int32_t* row, int32_t* level) const {
    TreeLevelNode* node = NodeAtY(y);
    if (node == nullptr || IsLeaf(node) || !Visible(node)) {
        return 0;
    }
    POINT centre = TreeExpandBoxPosition(instance_, node);
    int32_t size = TreeIndentPixels(instance_, 9);
    int32_t left = centre.x - size / 2, top = centre.y - size / 2;
    // Both edges count: with size 9 and a centre at 50, x from 46 to 55 hits.
    if (x < left || x > left + size || y < top || y > top + size) {
        return 0;
    }
    if (row != nullptr) *row = node->row;
    if (level != nullptr) *level = node->level;
    return 1;
}

void LXTree::Clear() {
    std::vector<TreeLevelNode*> all;
    ForEachNode([&all](TreeLevelNode* n) { all.push_back(n); });
    for (TreeLevelNode* n : all) {
        delete n;
    }
    rows_.clear();
    current_ = nullptr;
    for (HBITMAP& box : boxes_) {
        if (box != nullptr) {
            DeleteObject(box);
            box = nullptr;
        }
    }
}

HBITMAP LXTree::StateBitmap(bool collapsed) {
    // A reference to the cached slot; after a failure it is still null and the next call tries
    // again.
    HBITMAP& box = boxes_[collapsed ? 1 : 0];
    if (box != nullptr) {
        return box;
    }
    // A grey-framed white square with a minus, and for a collapsed node
    // the vertical stroke that makes it a plus.
    int32_t size = std::max<int32_t>(TreeIndentPixels(instance_, 9), 5);
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        return nullptr;
    }
    box = CreateBitmap(size, size, 1, 32, nullptr);
    if (box != nullptr) {
        HGDIOBJ old = SelectObject(dc, box);
        RECT all{0, 0, size, size};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FrameRect(dc, &all, grey);
        DeleteObject(grey);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        int32_t mid = size / 2;
        // FillRect leaves out the right and bottom edges: at size 9 the stroke covers x 2 to 6 on
        // row 4, and at the least size of 5 a single pixel.
        RECT across{2, mid, size - 2, mid + 1};
        FillRect(dc, &across, black);
        if (collapsed) {
            RECT down{mid, 2, mid + 1, size - 2};
            FillRect(dc, &down, black);
        }
        DeleteObject(black);
        // GDI cannot select a bitmap into two contexts at once, so the box is released here before
        // a caller draws with it.
        SelectObject(dc, old);
    }
    DeleteDC(dc);
    return box;
}

int32_t TreeIndentPixels(const LXInstance* instance, int32_t px) {
    if (instance == nullptr) {
        return px;
    }
    // The measure at 100 % on the screen, in report units ...
    LXInstance plain = *instance;
    // Only the copy is changed, so the report keeps its own zoom and printing flag. At 200 % on
    // the screen 16 comes back as about 32.
    plain.zoom = 100;
    plain.SetFlag2(lxFlag2Printing, false);
    int32_t units = PixelsToUnitsX(&plain, px);
    // ... and back at the real zoom and device.
    return UnitsToPixelsX(instance, units);
}

int32_t TreeLevelIndentX(const LXInstance* instance, int32_t level) {
    if (instance == nullptr || instance->tree == nullptr) {
        return 0;
    }
    const TreeDefinition* def = instance->tree;
    int32_t steps = level + (def->showNodeIcon != 0 ? 1 : 0);
    return steps * UnitsToPixelsX(instance, def->indent) + 2 * TreeIndentPixels(instance, 16);
}

int32_t TreeLevelIndentUnits(const LXInstance* instance, int32_t level) {
    if (instance == nullptr || instance->tree == nullptr) {
        return 0;
    }
    const TreeDefinition* def = instance->tree;
    int32_t steps = level + (def->showNodeIcon != 0 ? 1 : 0);
    // The indent is in report units already and only the two steps need converting, so the result
    // can differ by rounding from TreeLevelIndentX converted back.
    return steps * def->indent + PixelsToUnitsX(instance, 2 * TreeIndentPixels(instance, 16));
}
