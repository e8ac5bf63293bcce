// The table grid: column assignment over the report's cells, overlap
// resolution by a sweep with an interval tree, the rows of a band and the
// placement of its cells into slots.
#include "web/table_grid.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct Edge {
    int end;  // 0 left or top edge, 1 right or bottom edge
    TableCell* cell;
};

int32_t EdgeX(const Edge& e) { return e.end != 0 ? e.cell->right : e.cell->left; }
// The edge before it was snapped to the grid, thousandths of a unit: the
// grid's own where it has none, or where the overlap resolution moved it.
int64_t FineEdgeX(const Edge& e) {
    const TableCell* c = e.cell;
    const int64_t snapped = int64_t(EdgeX(e)) * 1000;
    const int64_t fine = e.end != 0 ? c->fineRight : c->fineLeft;
    if ((c->fineLeft == 0 && c->fineRight == 0) || fine < snapped || fine > snapped + 1000) return snapped;
    return fine;
}
int32_t EdgeY(const Edge& e) { return e.end != 0 ? e.cell->bottom : e.cell->top; }

// By x; at equal x end edges first; then the cell's top; then its sequence.
bool ColumnOrder(const Edge& a, const Edge& b) {
    if (EdgeX(a) != EdgeX(b)) return EdgeX(a) < EdgeX(b);
    if (a.end != b.end) return a.end > b.end;
    if (a.cell->top != b.cell->top) return a.cell->top < b.cell->top;
    return a.cell->sequence < b.cell->sequence;
}

// By y; at equal y end edges first; then the cell's left; then its sequence.
bool RowOrder(const Edge& a, const Edge& b) {
    if (EdgeY(a) != EdgeY(b)) return EdgeY(a) < EdgeY(b);
    if (a.end != b.end) return a.end > b.end;
    if (a.cell->left != b.cell->left) return a.cell->left < b.cell->left;
    return a.cell->sequence < b.cell->sequence;
}

std::vector<Edge> MakeEdges(const std::vector<TableCell*>& cells) {
    std::vector<Edge> edges;
    edges.reserve(cells.size() * 2);
    for (TableCell* c : cells) {
        edges.push_back({0, c});
        edges.push_back({1, c});
    }
    return edges;
}

bool OverlapsVertically(const TableCell* a, const TableCell* b) { return a->top < b->bottom && b->top < a->bottom; }

bool Within(const TableCell* inner, const TableCell* outer) {
    return inner->left >= outer->left && inner->right <= outer->right && inner->top >= outer->top &&
           inner->bottom <= outer->bottom;
}

// The cells the sweep line crosses, keyed by top, each node knowing the
// largest bottom below it.
class IntervalTree {
public:
    void Insert(TableCell* cell) {
        nodes_.push_back(std::make_unique<Node>());
        Node* n = nodes_.back().get();
        n->cell = cell;
        n->maxBottom = cell->bottom;
        Node** link = &root_;
        Node* parent = nullptr;
        while (*link != nullptr) {
            parent = *link;
            link = cell->top < parent->cell->top ? &parent->left : &parent->right;
        }
        n->parent = parent;
        *link = n;
        Update(parent);
    }

    TableCell* FindOverlap(const TableCell* c) const {
        Node* n = root_;
        while (n != nullptr) {
            if (OverlapsVertically(n->cell, c)) return n->cell;
            n = n->left != nullptr && n->left->maxBottom >= c->top ? n->left : n->right;
        }
        return nullptr;
    }

    void Remove(const TableCell* cell) {
        Node* n = root_;
        while (n != nullptr && n->cell != cell) n = cell->top < n->cell->top ? n->left : n->right;
        if (n == nullptr) return;
        if (n->left != nullptr && n->right != nullptr) {
            Node* s = n->right;
            while (s->left != nullptr) s = s->left;
            n->cell = s->cell;
            n = s;
        }
        Node* child = n->left != nullptr ? n->left : n->right;
        if (child != nullptr) child->parent = n->parent;
        if (n->parent == nullptr)
            root_ = child;
        else if (n->parent->left == n)
            n->parent->left = child;
        else
            n->parent->right = child;
        Update(n->parent);
    }

private:
    struct Node {
        Node* parent = nullptr;
        Node* left = nullptr;
        Node* right = nullptr;
        int32_t maxBottom = 0;
        TableCell* cell = nullptr;
    };

    static void Update(Node* n) {
        for (; n != nullptr; n = n->parent) {
            int32_t m = n->cell->bottom;
            if (n->left != nullptr) m = std::max(m, n->left->maxBottom);
            if (n->right != nullptr) m = std::max(m, n->right->maxBottom);
            n->maxBottom = m;
        }
    }

    Node* root_ = nullptr;
    std::vector<std::unique_ptr<Node>> nodes_;  // freed together after the sweep
};

// Rows 0-3 decide a cell starting at or below the other's top, rows 4-7 one
// starting above it and ending inside; columns by the horizontal index.
constexpr char kDecisions[] = "RRRR" "DRRR" "DDRR" "DDDR" "DDDR" "DDRR" "RRRR" "RRRR";

void ShiftRight(TableCell* c, int32_t x) {
    int32_t d = x - c->left;
    bool keepRight = d == 1 && c->right - c->left > 1;
    c->left = x;
    if (!keepRight) c->right += d;
}

void MoveDown(TableCell* c, int32_t y) {
    c->bottom += y - c->top;
    c->top = y;
}

int Index4(int32_t part, int32_t whole) { return std::clamp(whole > 0 ? int((4LL * part) / whole) : 0, 0, 3); }

// e is in the tree, n is being swept; e->left <= n->left.
void ResolvePair(TableCell* e, TableCell* n) {
    if (Within(n, e) || Within(e, n)) {
        if (e->left == n->left && e->right < n->right)
            e->active = 0;
        else
            n->active = 0;
        return;
    }
    int h = e->right - n->left == 1 ? 3 : Index4(n->left - e->left, e->right - e->left);
    if (n->top >= e->top) {
        int v;
        if (n->top - e->top == 1)
            v = 0;
        else if (e->bottom - n->top == 1)
            v = 3;
        else
            v = Index4(n->top - e->top, e->bottom - e->top);
        if (n->top == e->top && n->bottom == e->bottom) v = 0;
        if (kDecisions[v * 4 + h] == 'D')
            MoveDown(n, e->bottom);
        else
            ShiftRight(n, e->right);
    } else if (n->bottom >= e->bottom) {
        ShiftRight(n, e->right);
    } else {
        int v;
        if (n->bottom - e->top == 1)
            v = 0;
        else if (e->bottom - n->bottom == 1)
            v = 3;
        else
            v = Index4(n->bottom - e->top, e->bottom - e->top);
        if (kDecisions[16 + v * 4 + h] == 'D')
            MoveDown(e, n->bottom);
        else
            ShiftRight(n, e->right);
    }
}

// One sweep; true when it found and resolved an overlap.
bool SweepOnce(std::vector<Edge>& edges) {
    std::stable_sort(edges.begin(), edges.end(), ColumnOrder);
    IntervalTree tree;
    for (const Edge& e : edges) {
        if (e.end != 0) {
            tree.Remove(e.cell);
        } else if (e.cell->active != 0) {
            if (TableCell* other = tree.FindOverlap(e.cell)) {
                ResolvePair(other, e.cell);
                return true;
            }
            tree.Insert(e.cell);
        }
    }
    return false;
}

}  // namespace

ColumnLayout AssignColumns(std::vector<TableCell*>& cells, std::vector<TableColumn>& columns) {
    std::vector<Edge> edges = MakeEdges(cells);
    std::stable_sort(edges.begin(), edges.end(), ColumnOrder);
    columns.assign(1, TableColumn{});
    int32_t i = 0, p = 0;
    int64_t fineB = 0;  // the last column edge opened outside the footer
    for (const Edge& e : edges) {
        int32_t x = EdgeX(e);
        TableCell* c = e.cell;
        bool joins = x == p || (x == p + 1 && (e.end == 0 || c->right - c->left > 1));
        if (!joins) {
            columns[size_t(i)].right = x;
            columns[size_t(i)].fineRight = FineEdgeX(e);
            columns[size_t(i)].objectWidth = c->objectWidth;
            ++i;
            columns.resize(size_t(i) + 1, TableColumn{});
            columns[size_t(i)].left = x;
            columns[size_t(i)].fineLeft = FineEdgeX(e);
            p = x;
            if (c->inFooter == 0) fineB = FineEdgeX(e);
        }
        if (e.end == 0)
            c->firstColumn = i;
        else
            c->endColumn = i;
    }
    columns.resize(size_t(i));
    // Each column as wide as its edges were apart before they were snapped
    // to the grid: columns of equal width stay equal wherever they stand;
    // the table as wide as its columns.
    int32_t width = 0;
    for (TableColumn& col : columns) {
        col.width = int32_t((std::max<int64_t>(0, col.fineRight - col.fineLeft) * 11 + 500) / 1000);
        width += col.width;
    }
    return {i, width, int32_t((fineB * 11 + 500) / 1000)};
}

bool ResolveBandOverlaps(const std::vector<TableCell*>& band, bool* sweepsExhausted) {
    int32_t sequence = 0;
    for (TableCell* c : band) c->sequence = ++sequence;
    std::vector<Edge> edges = MakeEdges(band);
    // Every resolution drops a cell or moves one right or down, so the sweeps
    // end; the bound only guards against a cycle no case is known to make.
    const size_t bound = band.size() * band.size() * 4 + 16;
    bool changed = false;
    for (size_t sweep = 0;; ++sweep) {
        if (sweep == bound) {
            if (sweepsExhausted != nullptr) *sweepsExhausted = true;
            std::fprintf(stderr, "table grid: overlaps left unresolved after %zu sweeps\n", bound);
            break;
        }
        if (!SweepOnce(edges)) break;
        changed = true;
    }
    return changed;
}

int32_t BuildRows(const std::vector<TableCell*>& band) {
    std::vector<Edge> edges = MakeEdges(band);
    std::stable_sort(edges.begin(), edges.end(), RowOrder);
    int32_t r = 0, previous = 0;
    for (const Edge& e : edges) {
        int32_t y = EdgeY(e);
        if (y != previous) {
            ++r;
            previous = y;
        }
        if (e.end == 0)
            e.cell->firstRow = r;
        else
            e.cell->endRow = r;
    }
    return r;
}

namespace {

bool IsCell(uintptr_t slot) { return slot != 0 && slot != kGridColSpan && slot != kGridRowSpan && slot != kGridEmptyRow; }

void EraseCovering(std::vector<uintptr_t>& grid, int32_t columns, int32_t row, int32_t column) {
    while (row > 0 && grid[size_t(row) * size_t(columns) + size_t(column)] == kGridRowSpan) --row;
    while (column > 0 && grid[size_t(row) * size_t(columns) + size_t(column)] == kGridColSpan) --column;
    uintptr_t slot = grid[size_t(row) * size_t(columns) + size_t(column)];
    if (!IsCell(slot)) return;
    const TableCell* c = reinterpret_cast<const TableCell*>(slot);
    const int32_t rows = int32_t(grid.size() / size_t(columns));
    for (int32_t r = std::max(c->firstRow, 0); r < std::min(c->endRow, rows); ++r)
        for (int32_t k = std::max(c->firstColumn, 0); k < std::min(c->endColumn, columns); ++k)
            grid[size_t(r) * size_t(columns) + size_t(k)] = 0;
}

}  // namespace

std::vector<uintptr_t> PlaceCells(const std::vector<TableCell*>& band, int32_t rows, int32_t columns) {
    if (rows <= 0 || columns <= 0) return {};
    std::vector<uintptr_t> grid(size_t(rows) * size_t(columns), 0);
    for (TableCell* c : band) {
        // A cell reaching past the grid (columns of another range) is held to it.
        int32_t r0 = std::max(c->firstRow, 0), r1 = std::min(c->endRow, rows);
        int32_t k0 = std::max(c->firstColumn, 0), k1 = std::min(c->endColumn, columns);
        for (int32_t r = r0; r < r1; ++r) {
            for (int32_t k = k0; k < k1; ++k) {
                uintptr_t& slot = grid[size_t(r) * size_t(columns) + size_t(k)];
                if (slot != 0) EraseCovering(grid, columns, r, k);
                slot = r == r0 && k == k0 ? reinterpret_cast<uintptr_t>(c) : r == r0 ? kGridColSpan : kGridRowSpan;
            }
        }
    }
    for (int32_t r = 0; r < rows; ++r)
        if (grid[size_t(r) * size_t(columns)] == 0) grid[size_t(r) * size_t(columns)] = kGridEmptyRow;
    return grid;
}

void AssignHolders(const std::vector<TableCell*>& band, const std::vector<PixelBox>& boxes,
                   const std::function<bool(const TableCell*)>& canHold) {
    auto area = [](const PixelBox& b) { return int64_t(b.right - b.left) * int64_t(b.bottom - b.top); };
    auto holds = [](const PixelBox& outer, const PixelBox& inner) {
        return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
               inner.bottom <= outer.bottom;
    };
    std::vector<size_t> shapes;
    for (size_t i = 0; i < band.size(); ++i)
        if (canHold(band[i])) shapes.push_back(i);
    // Smallest first: the first that holds a cell is its holder.
    std::stable_sort(shapes.begin(), shapes.end(), [&](size_t a, size_t b) {
        const int64_t aa = area(boxes[a]), ab = area(boxes[b]);
        return aa != ab ? aa < ab : a > b;
    });
    for (size_t i = 0; i < band.size(); ++i) {
        band[i]->holder = nullptr;
        for (size_t h : shapes) {
            if (h == i || !holds(boxes[h], boxes[i])) continue;
            if (area(boxes[h]) == area(boxes[i]) && h > i) continue;
            band[i]->holder = band[h];
            break;
        }
    }
}

HeldGrid BuildHeldGrid(const PixelBox& inside, const std::vector<TableCell*>& held, const std::vector<PixelBox>& boxes,
                       bool resolveOverlaps) {
    HeldGrid grid;
    if (held.empty()) return grid;
    for (size_t i = 0; i < held.size(); ++i) {
        TableCell* c = held[i];
        c->left = boxes[i].left;
        c->top = boxes[i].top;
        c->right = std::max(boxes[i].right, boxes[i].left + 1);
        c->bottom = std::max(boxes[i].bottom, boxes[i].top + 1);
        c->fineLeft = c->fineRight = 0;
        c->active = 1;
    }
    if (resolveOverlaps) ResolveBandOverlaps(held);
    // The inside's edges open the grid's first and last rows and columns.
    TableCell frame{};
    frame.left = inside.left;
    frame.right = std::max(inside.right, inside.left + 1);
    frame.top = inside.top;
    frame.bottom = std::max(inside.bottom, inside.top + 1);
    frame.active = 1;
    frame.sequence = 0;
    std::vector<TableCell*> all;
    for (TableCell* c : held)
        if (c->active != 0) all.push_back(c);
    all.push_back(&frame);
    std::vector<TableColumn> columns;
    AssignColumns(all, columns);
    BuildRows(all);
    // Row edges: the y of each row boundary.
    int32_t rowEnd = frame.endRow, columnEnd = frame.endColumn;
    for (TableCell* c : all) {
        rowEnd = std::max(rowEnd, c->endRow);
        columnEnd = std::max(columnEnd, c->endColumn);
    }
    std::vector<int32_t> edges(size_t(rowEnd) + 1, 0);
    for (TableCell* c : all) {
        edges[size_t(c->firstRow)] = c->top;
        edges[size_t(c->endRow)] = c->bottom;
    }
    const int32_t firstRow = frame.firstRow, firstColumn = frame.firstColumn;
    for (int32_t r = firstRow; r < rowEnd; ++r) grid.heights.push_back(edges[size_t(r) + 1] - edges[size_t(r)]);
    for (int32_t k = firstColumn; k < columnEnd && size_t(k) < columns.size(); ++k)
        grid.widths.push_back(columns[size_t(k)].right - columns[size_t(k)].left);
    all.pop_back();
    for (TableCell* c : all) {
        c->firstRow -= firstRow;
        c->endRow -= firstRow;
        c->firstColumn -= firstColumn;
        c->endColumn -= firstColumn;
    }
    grid.slots = PlaceCells(all, int32_t(grid.heights.size()), int32_t(grid.widths.size()));
    return grid;
}
