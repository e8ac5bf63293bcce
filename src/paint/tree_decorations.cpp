/*
 * Draws the connecting lines, expand boxes and node icons of a tree for a range of rows.
 * PaintTreeDecorations narrows the clip region to the detail area, lets a TreeDrawer walk the rows
 * from first to last, both included, and then sets the clip to the paint record's bounds. The
 * parts of a node are placed around one centre, which comes from TreeExpandBoxPosition.
 */
#include "paint/tree_decorations.h"

#include <algorithm>
#include <string>

#include "core/instance.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "data/eval_row_scope.h"
#include "expression/attr_eval.h"
#include "paint/paint_record.h"
#include "paint/picture_draw.h"
#include "platform/shr/image_cache.h"
#include "platform/win/gdi.h"
#include "styles/tree.h"

namespace {

constexpr COLORREF kLineColor = RGB(0x7A, 0x7A, 0x7A);

// Made for one pass over borrowed pointers. Without a tree definition it draws boxes only;
// printing selects solid lines in place of dots.
class TreeDrawer {
public:
    TreeDrawer(LXInstance* in, PaintRecord* paint, LXTree* tree)
        : in_(in), dc_(paint->dc), tree_(tree), def_(in->tree),
          printing_(in->Flag2(lxFlag2Printing)), box_(TreeIndentPixels(in, 9)) {}

    void Draw(int32_t first, int32_t last) {
        const int32_t leaves = tree_->GetLevelCount();
        for (int32_t r = first; r <= last && r < tree_->RowCount(); ++r) {
            for (const TreeLevelNode* n = FirstNode(r); n != nullptr; n = n->nextInRow) {
                // The first hidden node ends the row: the nodes chained after it are not looked
                // at.
                if (!tree_->IsNodeVisible(r, n->level)) break;
                if (n->level == leaves && n->height == 0) break;
                Lines(n);
                if (n->level < leaves) Box(n);
                if (def_ != nullptr && def_->showNodeIcon != 0) Icon(n);
            }
        }
        // A node above the painted rows whose next sibling comes after them
        // hangs on a line that runs through the whole area.
        for (int32_t level = 1; level <= leaves; ++level) {
            // With rows 10 to 20 painted, a node at row 5 whose next sibling is at row 30 has
            // neither end handled by the loop above, so its line is drawn here. A sibling at or
            // before last is left to Lines.
            const TreeLevelNode* a = tree_->NodeOfRow(first, level);
            if (a == nullptr || a->parent == nullptr || a->nextSibling == nullptr || a->nextSibling->row <= last)
                continue;
            if (!Connects(a)) continue;
            int32_t x = Centre(a->parent).x;
            Vertical(x, -32767, 32767);
        }
    }

private:
    const TreeLevelNode* FirstNode(int32_t row) const {
        for (int32_t level = 0; level <= tree_->GetLevelCount(); ++level)
            if (const TreeLevelNode* n = tree_->FindNode(row, level)) return n;
        return nullptr;
    }

    // Leaves need both settings, other levels only showConnectLines.
    bool Connects(const TreeLevelNode* n) const {
        if (def_ == nullptr || def_->showConnectLines == 0) return false;
        return n->level < tree_->GetLevelCount() || def_->showLeafConnectLines != 0;
    }

    POINT Centre(const TreeLevelNode* n) const { return TreeExpandBoxPosition(in_, n); }

    // The vertical line from the node's previous sibling (or its parent's
    // box) down to the node, and the horizontal line over to the node.
    void Lines(const TreeLevelNode* n) {
        if (n->parent == nullptr || !Connects(n)) return;
        POINT p = Centre(n->parent);
        POINT c = Centre(n);
        // The previous sibling's own line already leads up towards the parent, so only the stretch
        // between the two is missing. Parent centred at y 10 with a box of 9, children at 30 and
        // 50: the first line runs from 14 to 30, the second from 30 to 50.
        int32_t from = n->previousSibling != nullptr ? Centre(n->previousSibling).y : p.y + box_ / 2;
        Vertical(p.x, from, c.y);
        // A node with a box gets its line up to the box's left edge; a leaf has no box, so the
        // line runs to its centre.
        int32_t to = n->level < tree_->GetLevelCount() ? c.x - box_ / 2 : c.x;
        Horizontal(p.x, to, c.y);
    }

    void Box(const TreeLevelNode* n) {
        HBITMAP bitmap = tree_->StateBitmap(n->collapsed != 0);
        if (bitmap == nullptr) return;
        BITMAP info{};
        if (GetObjectW(bitmap, sizeof info, &info) == 0) return;
        POINT c = Centre(n);
        HDC source = CreateCompatibleDC(dc_);
        if (source == nullptr) return;
        HGDIOBJ old = SelectObject(source, bitmap);
        StretchBlt(dc_, c.x - box_ / 2, c.y - box_ / 2, box_, box_, source, 0, 0, info.bmWidth, info.bmHeight,
                   SRCCOPY);
        // The bitmap has to leave the memory DC before the DC is deleted; it came from the tree
        // and is not freed here.
        SelectObject(source, old);
        DeleteDC(source);
    }

    // The level's icon for the node's state (its name evaluated at the
    // node's row), in the 16-pixel box right of the expand box; its key
    // colour, when the level sets one, is left out.
    void Icon(const TreeLevelNode* n) {
        const TreeLevelSettings* level = def_->firstLevel;
        // The settings form a chain in level order from 0, so level 2 takes two steps. A chain
        // that ends early means no icon.
        for (int32_t i = 0; level != nullptr && i < n->level; ++i) level = level->next;
        if (level == nullptr) return;
        const bool collapsed = n->collapsed != 0 && n->level < tree_->GetLevelCount();
        // A collapsed node without an icon of its own falls back to the expanded one, yet keeps
        // the collapsed key colour.
        AttrExpr* nameExpr = collapsed && level->collapsedIcon != nullptr ? level->collapsedIcon : level->expandedIcon;
        AttrExpr* keyExpr = collapsed ? level->collapsedTransparentColor : level->expandedTransparentColor;
        if (nameExpr == nullptr) return;
        std::u16string name;
        // Black is 0 and can be a key, so a negative value stands for no key.
        int32_t key = -1;
        {
            EvalRowScope scope(in_, n->row);
            const char16_t* text = EvalAttrString(in_, nameExpr);
            if (text == nullptr || text[0] == 0) return;
            name = text;
            if (keyExpr != nullptr) key = EvalAttrLongRaw(in_, keyExpr);
        }
        shImageHandle image = shImageLoad(name);
        if (image == nullptr) return;
        const int32_t size = TreeIndentPixels(in_, 16);
        POINT c = Centre(n);
        const int32_t left = c.x + box_ / 2 + TreeIndentPixels(in_, 4);
        // Taking off size / 2 and then adding size keeps odd sizes whole: 17 runs from 8 above the
        // centre to 9 below it.
        RECT rect{left, c.y - size / 2, left + size, c.y - size / 2 + size};
        PictureLook look;
        look.keyed = key >= 0;
        look.key = COLORREF(key >= 0 ? key : 0);
        DrawPicture(dc_, *image, rect, look);
        shImageRelease(image);
    }

    void Vertical(int32_t x, int32_t y0, int32_t y1) {
        if (y1 < y0) std::swap(y0, y1);
        if (printing_) {
            // FillRect leaves out the right and bottom edges, so 1 is added to include y1.
            Solid(RECT{x, y0, x + 1, y1 + 1});
            return;
        }
        // Every second pixel, from the smaller coordinate; only what the
        // window shows.
        y0 = std::max(y0, -1);
        // Without these limits the line from -32767 to 32767 that Draw asks for would take over
        // thirty thousand SetPixel calls.
        y1 = std::min(y1, in_->clientHeight + 1);
        for (int32_t y = y0; y <= y1; y += 2) SetPixel(dc_, x, y, kLineColor);
    }

    void Horizontal(int32_t x0, int32_t x1, int32_t y) {
        if (x1 < x0) std::swap(x0, x1);
        if (printing_) {
            Solid(RECT{x0, y, x1 + 1, y + 1});
            return;
        }
        for (int32_t x = x0; x <= x1; x += 2) SetPixel(dc_, x, y, kLineColor);
    }

    void Solid(const RECT& rc) {
        HBRUSH brush = CreateSolidBrush(kLineColor);
        FillRect(dc_, &rc, brush);
        DeleteObject(brush);
    }

    LXInstance* in_;
    HDC dc_;
    LXTree* tree_;
    const TreeDefinition* def_;
    bool printing_;
    int32_t box_;
};

}  // namespace

LXTree* TreeOf(const LXInstance* instance) {
    if (instance == nullptr || instance->tree == nullptr || instance->root == nullptr) return nullptr;
    return instance->root->tree;
}

bool TreeKindIsGroups(const LXInstance* instance) {
    return instance != nullptr && instance->tree != nullptr && instance->tree->type == 1;
}

void PaintTreeDecorations(LXInstance* instance, PaintRecord* paint, LXTree* tree, int32_t first, int32_t last) {
    if (instance == nullptr || paint == nullptr || paint->dc == nullptr || tree == nullptr || tree->RowCount() == 0)
        return;
    // Within the detail area of the pane.
    const BandDefinition* detail = instance->detailBand;
    HRGN area = nullptr;
    if (detail != nullptr && detail->windowBottom > detail->windowTop) {
        area = CreateRectRgn(0, detail->windowTop - 1, instance->clientWidth, detail->windowBottom + 1);
        if (paint->bounds != nullptr) CombineRgn(area, area, paint->bounds, RGN_AND);
        // SelectClipRgn works on a copy of the region, so area still has to be deleted at the end.
        SelectClipRgn(paint->dc, area);
    }
    TreeDrawer(instance, paint, tree).Draw(first, last);
    // When bounds is null this removes the clip region altogether.
    SelectClipRgn(paint->dc, paint->bounds);
    if (area != nullptr) DeleteObject(area);
}
