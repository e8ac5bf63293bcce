// The tree presentation styles (tree and grid tree): the tree settings of
// the report source and LXTree's node store. Every group level is a tree
// level whose group header is a node that expands and collapses; the
// detail rows are the leaves. The row layout inserts the nodes row by row;
// painting, hit testing and the mouse and keyboard handlers read and change
// them. Rows and levels are 0-based here; the level count (the number of
// groups) is also the level of the leaves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "definition/object.h"
#include "platform/win/types.h"

struct AttrExpr;
struct KeywordEntry;
struct LXInstance;

// One level's icons (a tree() element's level=(...) record), in level order.
struct TreeLevelSettings {
    AttrExpr* expandedIcon;   // expandedtreenodeiconname (treenodeiconname)
    AttrExpr* collapsedIcon;  // collapsedtreenodeiconname
    AttrExpr* expandedTransparentColor;
    AttrExpr* collapsedTransparentColor;
    TreeLevelSettings* next;
    TreeLevelSettings* previous;
};

// Made on first use of selectnodebymouse or rtollayout.
struct TreeSelectionSettings {
    int16_t selectNodeByMouse;
    int16_t rightToLeft;
};

// The tree() element's settings, in the report's pool; absent without one.
struct TreeDefinition {
    int32_t levelRecordCount;
    int16_t showConnectLines;
    int16_t showLeafConnectLines;
    int32_t indent;  // report units per level
    int16_t showNodeIcon;
    TreeLevelSettings* firstLevel;
    TreeLevelSettings* lastLevel;
    int32_t type;  // 1: the group levels are the tree levels
    TreeSelectionSettings* selection;
    int32_t defaultExpandLevel;  // defaultexpandtolevel - 1, never below 0
    int16_t stateIconAlignMode;  // 0 centre, 1 top, 2 bottom
};

struct TreeLevelNode {
    TreeLevelNode* parent;
    TreeLevelNode* nextSibling;
    TreeLevelNode* firstChild;
    TreeLevelNode* nextInRow;  // one level deeper, same row
    TreeLevelNode* previousSibling;
    int32_t value;  // the header's y, report pixels (written by the row layout)
    int32_t level;
    int16_t collapsed;
    int32_t height;  // the header's height, pixels
    int32_t row;
};

class LXTree final : public LXVisualObject {
public:
    LXTree(LXInstance* instance, TreeDefinition* definition);
    ~LXTree() override;
    LXTree(const LXTree&) = delete;
    LXTree& operator=(const LXTree&) = delete;

    // The tree settings (styles/tree_settings.cpp): the attribute text after
    // "tree."; 1 answered or changed, 0 refused, -1 not a tree attribute.
    // "level.n.name" and "leaf.name" reach a level's icons, or the header of
    // that level's group for other names.
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    // The tree() element; nothing without tree settings.
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor*) override { return 1; }

    int32_t GetLevelCount() const;
    // Adds the node of a row at a level: the row's next level down, or the
    // first node of a row continuing or starting groups after the row
    // before it. Null (nothing added) when the row already has the level,
    // the level is deeper than the leaves, the row is negative or more than
    // one past the last row, or the level does not follow on.
    TreeLevelNode* InsertNode(int32_t row, int32_t level, int32_t value, int32_t height);
    // The node of the row's own chain at the level.
    TreeLevelNode* FindNode(int32_t row, int32_t level) const;
    // The node at the level above the row's deepest node, which may have
    // been started by an earlier row.
    TreeLevelNode* NodeOfRow(int32_t row, int32_t level) const;
    int IsNodeVisible(int32_t row, int32_t level) const;
    int IsShownAtLevel(int32_t row, int32_t level) const;
    int32_t GetVisibleHeight(int32_t row, bool withLeaf) const;
    int Expand(int32_t row, int32_t level);
    int Collapse(int32_t row, int32_t level);
    int ExpandAll();
    int CollapseAll();
    int ExpandAllChildren(int32_t row, int32_t level);
    int CollapseAllChildren(int32_t row, int32_t level);
    int ExpandLevel(int32_t level);
    int CollapseLevel(int32_t level);
    int IsExpanded(int32_t row, int32_t level, int* expanded) const;
    int GetCollapsed(int32_t row, int32_t level) const;
    int SetCollapsed(int32_t row, int32_t level, bool collapsed);
    int SetNodeValue(int32_t row, int32_t level, int32_t value);
    // Select makes the node current; otherwise the node stops being current.
    int SetCurrentNode(int32_t row, int32_t level, bool select);
    TreeLevelNode* CurrentNode() const { return current_; }
    TreeLevelNode* NextVisibleNode(const TreeLevelNode* node) const;
    TreeLevelNode* PrevVisibleNode(const TreeLevelNode* node) const;
    int MoveNext();
    int MovePrev();
    // The node whose header holds a window y.
    TreeLevelNode* NodeAtY(int32_t y) const;
    // 1 with the node's row and level when the point is on the expand box of
    // a visible node that is not a leaf.
    int HitTestExpandBox(int32_t x, int32_t y, int32_t* row, int32_t* level) const;
    // The expand box drawn for an expanded (false) or collapsed (true) node,
    // made at the report's scaled 9-pixel size on first use and kept until
    // Clear.
    HBITMAP StateBitmap(bool collapsed);
    // Frees every node and both box bitmaps; the row layout calls it when
    // the row count changed.
    void Clear();

    TreeDefinition* definition() const { return definition_; }
    int32_t RowCount() const { return int32_t(rows_.size()); }

private:
    static bool Visible(const TreeLevelNode* node);
    int SetCollapsedFlag(int32_t row, int32_t level, bool collapsed);
    bool IsLeaf(const TreeLevelNode* node) const { return node->level == GetLevelCount(); }
    template <typename F>
    void ForEachNode(F f) const;
    static void SetSubtree(TreeLevelNode* node, int16_t collapsed, int32_t leafLevel);
    int DescribeLevel(SyntaxContext* ctx, std::u16string_view path);
    int ModifyLevel(SyntaxContext* ctx, std::u16string_view path);

    LXInstance* instance_;
    TreeDefinition* definition_;
    std::vector<TreeLevelNode*> rows_;  // each row's first node
    TreeLevelNode* current_ = nullptr;
    HBITMAP boxes_[2] = {nullptr, nullptr};  // expanded, collapsed
};

// Reads a tree() element after its "(" into the instance's tree settings
// (made when missing): 0, or 1 for a syntax error.
int ParseTreeElement(SyntaxContext* ctx);
// The tree() and level attribute tables (for Describe "attributes").
const KeywordEntry* TreeAttributeTable(uint16_t* count);
const KeywordEntry* TreeLevelAttributeTable(uint16_t* count);

// Pixels that measure px at 100 % on the screen, at the report's current
// zoom and device.
int32_t TreeIndentPixels(const LXInstance* instance, int32_t px);
// The x of a level's contents: (level, plus one with node icons) indents
// and two 16-pixel steps; 0 without tree settings. In pixels and in report
// units.
int32_t TreeLevelIndentX(const LXInstance* instance, int32_t level);
int32_t TreeLevelIndentUnits(const LXInstance* instance, int32_t level);
// The centre of a node's expand box in window pixels: at the node's level
// indent plus 16 tree pixels (in the second pane of a split report); the
// y by the state icon alignment (top, bottom, centre), centred when the
// margin is at least half the room the box leaves.
POINT TreeExpandBoxPosition(const LXInstance* instance, const TreeLevelNode* node);
// Where the next level's connect line starts: the x of the next level's
// box, the y of this node's box.
POINT TreeNextLevelPosition(const LXInstance* instance, const TreeLevelNode* node);
