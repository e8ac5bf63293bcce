/*
 * Records which data each graphic object's expressions read, and uses those records to repaint the
 * objects a change touches. Registration walks the expression trees of an object and enters the
 * object in lists kept by the table columns, the table and the report instance. A change then
 * hands one of these lists and a row to RefreshColumnDependents, which turns each entry into
 * invalidated window areas through RefreshObjectForRow. The entries come from the report's pool
 * and point at the object without owning it, so an object has to be unregistered before its
 * definition goes away.
 */
#include "definition/column_dependencies.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "expression/eval_items.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_tree.h"
#include "expression/expr_walk.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/ole_gob.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_groups.h"
#include "objects/graph.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/rect.h"
#include "objects/text.h"
#include "platform/shr/pool.h"
#include "platform/win/paint.h"

namespace {

// Function opcodes the lists care about.
enum : int16_t {
    opToday = 130, opNow = 134, opGetRow = 148, opIsSelected = 156, opPage = 168, opPageCount = 169,
    opDescribe = 181, opRowCount = 190, opIsRowModified = 245, opCurrentRow = 270, opPageAbs = 276,
};

// The walk treats both crosstab families as reading every table column, because the columns behind
// them are not looked up here.
bool IsCrosstabFunction(int op) {
    ExprFamily f = ExprFamilyOf(op);
    return f == ExprFamily::CrosstabValue || f == ExprFamily::CrosstabCell;
}

bool InHeaderBand(const LXInstance* instance, const BandDefinition* band) {
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next)
        if (b == band) return true;
    return false;
}

// An object without a band is in neither. Values shown in these bands follow the rows on the
// visible page, which is why column readers found here also go into pageRefreshDependents.
bool InHeaderOrFooter(const LXInstance* instance, const GobDefinition* object) {
    return object->band != nullptr && (InHeaderBand(instance, object->band) || object->band == instance->footerBand);
}

// One registration walk of an object's expression.
class DependencyWalk {
public:
    DependencyWalk(LXInstance* instance, GobDefinition* object, int16_t ownColumn)
        : instance_(instance), object_(object), ownColumn_(ownColumn) {}

    // Set when an aggregate node is reached, also through a named field or a stored aggregate
    // result. RegisterObjectDependencies reads it once the walk is over.
    bool sawAggregate = false;

    void Walk(const ExprNode* node) {
        if (node == nullptr || ++depth_ > kMaxDepth) {
            --depth_;
            return;
        }
        Visit(node);
        --depth_;
    }

private:
    static constexpr int kMaxDepth = 2000;

    // A null head is skipped, so callers can pass the result of ColumnDependents without checking
    // the column number first.
    void Add(ColumnDependency** head, uint16_t flags = 0) {
        if (head != nullptr) AddDependency(head, object_, instance_, flags, ownColumn_);
    }

    // Cases that return have dealt with the whole node; those that break go on to the operand walk
    // at the end, so that column references inside function arguments are registered too.
    void Visit(const ExprNode* node) {
        int op = node->opcode;
        TableData* table = instance_->tableData;
        switch (ExprFamilyOf(op)) {
        case ExprFamily::ColumnRef: {
            auto* ref = static_cast<const ExprColumnRef*>(node);
            // A reference with a row offset shows data of a different row than the one being
            // drawn. The flag makes a change in the column repaint the whole window, as repainting
            // the changed row alone would miss the row that displays it.
            Add(ColumnDependents(instance_, ref->column), ref->rowOffset != 0 ? colDependencyOtherRow : 0);
            if (InHeaderOrFooter(instance_, object_) && object_->kind != gobGraph)
                Add(&instance_->pageRefreshDependents);
            return;
        }
        // The node holds only a range and an index into a stored list. The list is chosen by
        // range, and the aggregate found there is walked so that the columns it reads are
        // registered for this object.
        case ExprFamily::AggregateResult: {
            if (table != nullptr) Add(&table->rowSetDependents);
            auto* ref = static_cast<const ExprAggregateResult*>(node);
            AggregateList* list = nullptr;
            if (ref->range == exprRangeAll) {
                list = table != nullptr ? table->aggregates : nullptr;
            } else if (ref->range == exprRangePage) {
                list = instance_->pageAggregates;
                Add(&instance_->pageRefreshDependents);
            } else if (ref->range == exprRangeObject) {
                list = instance_->objectAggregates;
            } else {
                // Any other range value is taken as a group level. If no group has that level,
                // list stays null and only the row set dependency is recorded.
                for (GroupDefinition* g = instance_->groups; g != nullptr; g = g->next)
                    if (g->level == ref->range) list = g->aggregates;
            }
            // The index counts from 0, so a list with count 3 accepts 0 to 2; anything else is
            // ignored.
            if (list != nullptr && ref->index >= 0 && ref->index < list->count)
                Walk(AggregateListNodes(list)[ref->index]);
            return;
        }
        case ExprFamily::Aggregate: case ExprFamily::LargeSmall: {
            sawAggregate = true;
            auto* a = static_cast<const ExprAggregate*>(node);
            Walk(a->argument);
            Walk(a->ranking);
            Walk(a->count);
            // The keys of a distinct clause are expressions as well, and a change in one of their
            // columns can alter the result even if the argument stays the same.
            if (a->distinct != nullptr)
                for (uint16_t i = 0; i < a->distinct->count; ++i) Walk(ExprDistinctKeys(a->distinct)[i].expr);
            return;
        }
        case ExprFamily::NamedRef: {
            // A computed field: what its expression reads (each field once,
            // so that fields referring to each other end).
            const char16_t* name = static_cast<const ExprNamedRef*>(node)->name;
            if (name == nullptr) return;
            std::u16string key(name);
            if (std::find(visited_.begin(), visited_.end(), key) != visited_.end()) return;
            // The name is noted before its expression is walked; noting it afterwards would let
            // two fields that refer to each other recurse.
            visited_.push_back(key);
            EvalContext ctx{instance_, table, 0};
            Walk(GetEvalItemSource().FindNamedValue(ctx, name));
            return;
        }
        default: break;
        }
        if (IsCrosstabFunction(op)) {
            // Slot 0 is no column, so the loop starts at 1: with slotCount 5 the object enters the
            // lists of columns 1 to 4.
            for (int c = 1; table != nullptr && c < table->slotCount; ++c) Add(ColumnDependents(instance_, c));
            return;
        }
        switch (op) {
        case opPageCount: case opRowCount:
            if (table != nullptr) Add(&table->rowSetDependents);
            break;
        // These values depend on the rows present and also on the scroll position, hence the two
        // lists.
        case opPage: case opPageAbs: case opGetRow:
            if (table != nullptr) Add(&table->rowSetDependents);
            Add(&instance_->pageRefreshDependents);
            break;
        case opDescribe:
            if (table != nullptr) Add(&table->rowSetDependents);
            Add(&instance_->pageRefreshDependents);
            break;
        // The node needs no operand walk, so it returns at once, as do the two time functions
        // below.
        case opCurrentRow: Add(&instance_->currentRowDependents); return;
        case opToday: case opNow:
            // The report window runs its timer for these objects.
            Add(&instance_->timerDependents);
            instance_->timerWanted = 1;
            return;
        // Editing any column can change the modified state of a row, so the object has to be in
        // the list of every column.
        case opIsRowModified:
            for (int c = 1; table != nullptr && c < table->slotCount; ++c) Add(ColumnDependents(instance_, c));
            break;
        // There is no list for selection. The table only gets a flag, which does not tell which
        // object asked for it.
        case opIsSelected:
            if (table != nullptr) table->runtimeFlags |= tableFlagSelectionDependent;
            break;
        default: break;
        }
        // The helper hands out writable slots, hence the const_cast; the walk itself only reads
        // them.
        ForEachOperandSlot(const_cast<ExprNode*>(node), [&](ExprNode*& slot) { Walk(slot); });
    }

    LXInstance* instance_;
    GobDefinition* object_;
    int16_t ownColumn_;
    int depth_ = 0;
    // Names of computed fields already followed. The list is never emptied during the life of the
    // walk, so a field used by two attributes of the object is followed only once, which is enough
    // because its dependencies are the same.
    std::vector<std::u16string> visited_;
};

// The font may be null, unlike the background, pen and brush records, which are part of the
// definition itself.
void WalkFont(DependencyWalk& walk, const FontRecord* font) {
    if (font == nullptr) return;
    // Orientation and escapement are not walked.
    for (const AttrExpr* v : {font->charset, font->face, font->family, font->height, font->italic, font->pitch,
                              font->strikethrough, font->weight, font->width, font->underline})
        walk.Walk(v);
}

void WalkBackground(DependencyWalk& walk, const BackgroundPair& background) {
    walk.Walk(background.mode);
    walk.Walk(background.color);
}

void WalkPen(DependencyWalk& walk, const PenRecord& pen) {
    walk.Walk(pen.style);
    walk.Walk(pen.width);
    walk.Walk(pen.color);
}

// The attribute values of each object kind.
void WalkKindValues(DependencyWalk& walk, const GobDefinition* object) {
    switch (object->kind) {
    case gobText: {
        auto* r = static_cast<const TextDefinition*>(object);
        WalkFont(walk, r->font);
        WalkBackground(walk, r->background);
        for (const AttrExpr* v : {r->color, r->alignment, r->border, r->x, r->y, r->height, r->width, r->text,
                                  r->htmlValueIsHtml, r->htmlAppendedHtml, r->accessibleName,
                                  r->accessibleDescription})
            walk.Walk(v);
        break;
    }
    case gobCompute: {
        auto* r = static_cast<const ComputeDefinition*>(object);
        WalkFont(walk, r->font);
        WalkBackground(walk, r->background);
        for (const AttrExpr* v : {r->color, r->x, r->y, r->height, r->width, r->format, r->expression, r->alignment,
                                  r->border, r->htmlValueIsHtml, r->htmlAppendedHtml, r->accessibleName,
                                  r->accessibleDescription})
            walk.Walk(v);
        break;
    }
    case gobGraph: {
        auto* r = static_cast<const GraphDefinition*>(object);
        for (const AttrExpr* v : {r->graphType, r->color, r->backColor, r->shadeColor, r->seriesSort,
                                  r->categorySort, r->title, r->plotNullData, r->x, r->y, r->height, r->width,
                                  r->border, r->legend})
            walk.Walk(v);
        // A list that did not compile has no items to walk.
        for (const AttrExpr* list : {r->series, r->category, r->values})
            if (GraphListCount(list) > 0) walk.Walk(list);
        break;
    }
    case gobLine: {
        auto* r = static_cast<const LineDefinition*>(object);
        WalkBackground(walk, r->background);
        WalkPen(walk, r->pen);
        for (const AttrExpr* v : {r->x1, r->y1, r->x2, r->y2}) walk.Walk(v);
        break;
    }
    // Both rectangle kinds share one definition type, so the ellipse sizes are walked for the
    // plain rectangle too.
    case gobRectangle:
    case gobRoundRectangle: {
        auto* r = static_cast<const RectDefinition*>(object);
        WalkBackground(walk, r->background);
        WalkPen(walk, r->pen);
        walk.Walk(r->brush.hatch);
        walk.Walk(r->brush.color);
        for (const AttrExpr* v : {r->x, r->y, r->height, r->width, r->ellipseHeight, r->ellipseWidth}) walk.Walk(v);
        break;
    }
    case gobButton: {
        auto* r = static_cast<const ButtonDefinition*>(object);
        WalkFont(walk, r->font);
        WalkBackground(walk, r->background);
        for (const AttrExpr* v : {r->color, r->action, r->vtextalign, r->htextalign, r->filename, r->x, r->y,
                                  r->height, r->width, r->text, r->transparentColor, r->rotation, r->page})
            walk.Walk(v);
        break;
    }
    case gobBitmap: {
        auto* r = static_cast<const BitmapDefinition*>(object);
        for (const AttrExpr* v : {r->filename, r->x, r->y, r->height, r->width, r->stretch, r->invert, r->border,
                                  r->transparentColor, r->rotation, r->page})
            walk.Walk(v);
        break;
    }
    case gobEllipse: {
        auto* r = static_cast<const EllipseDefinition*>(object);
        WalkBackground(walk, r->background);
        WalkPen(walk, r->pen);
        walk.Walk(r->brush.hatch);
        walk.Walk(r->brush.color);
        for (const AttrExpr* v : {r->x, r->y, r->height, r->width}) walk.Walk(v);
        break;
    }
    case gobGroupBox: {
        auto* r = static_cast<const GroupBoxDefinition*>(object);
        WalkFont(walk, r->font);
        WalkBackground(walk, r->background);
        for (const AttrExpr* v : {r->color, r->border, r->x, r->y, r->height, r->width, r->text}) walk.Walk(v);
        break;
    }
    case gobTableBlob: {
        auto* r = static_cast<const TableBlobDefinition*>(object);
        for (const AttrExpr* v : {r->x, r->y, r->height, r->width, r->border, r->templateValue, r->oleClass,
                                  r->clientName})
            walk.Walk(v);
        break;
    }
    case gobInkPicture: {
        auto* r = static_cast<const InkPicDefinition*>(object);
        for (const AttrExpr* v : {r->x, r->y, r->height, r->width, r->border, r->backImage}) walk.Walk(v);
        break;
    }
    case gobOle: {
        auto* r = static_cast<const OleGobDefinition*>(object);
        for (const AttrExpr* v : {r->x, r->y, r->height, r->width, r->border, r->groupBy, r->target}) walk.Walk(v);
        break;
    }
    case gobColumn: {
        auto* r = static_cast<const ColumnDefinition*>(object);
        WalkFont(walk, r->font);
        WalkBackground(walk, r->background);
        for (const AttrExpr* v : {r->color, r->x, r->y, r->height, r->width, r->alignment, r->border, r->format,
                                  r->protect, r->htmlValueIsHtml, r->htmlAppendedHtml, r->accessibleName,
                                  r->accessibleDescription})
            walk.Walk(v);
        break;
    }
    default: break;
    }
}

// Goes through the whole list instead of stopping at the first hit, since an object can have
// several entries: AddDependency compares only with the head.
void Unlink(LXInstance* instance, ColumnDependency** head, GobDefinition* object) {
    ColumnDependency* d = *head;
    while (d != nullptr) {
        // The successor is read first because the entry may be freed below.
        ColumnDependency* next = d->next;
        if (d->object == object) {
            if (d->previous != nullptr) d->previous->next = next;
            else *head = next;
            if (next != nullptr) next->previous = d->previous;
            shPoolFree(instance->pool, d);
        }
        d = next;
    }
}

}  // namespace

ColumnDependency* AddDependency(ColumnDependency** head, GobDefinition* object, LXInstance* instance,
                                uint16_t flags, int16_t column) {
    if (head == nullptr || instance == nullptr) return nullptr;
    // Only the head is compared, which keeps the check cheap. While one object is being registered
    // its entry stays at the head of each list it enters, so ten references to the same column
    // still give one entry.
    if (*head != nullptr && (*head)->object == object) {
        (*head)->flags |= flags;
        // A walk with column 0 leaves an own column recorded earlier in place.
        if (column != 0) (*head)->column = column;
        return *head;
    }
    // The pool hands out zeroed memory, so previous is already null, as the new head requires.
    auto* d = static_cast<ColumnDependency*>(shPoolAllocZero(instance->pool, sizeof(ColumnDependency)));
    if (d == nullptr) return nullptr;
    d->object = object;
    d->flags = flags;
    d->column = column;
    d->next = *head;
    if (*head != nullptr) (*head)->previous = d;
    *head = d;
    return d;
}

// Returns the address of the head rather than the first entry, so that entries can be added or
// removed through it. A column with no dependents gives a valid address holding null; a null
// result means there is no such column.
ColumnDependency** ColumnDependents(LXInstance* instance, int column) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->columns == nullptr || column < 1 || column >= table->slotCount) return nullptr;
    return &table->columns[column].displayObjects;
}

// Only adds entries; what the object registered before stays in the lists.
void RegisterExprDependencies(LXInstance* instance, GobDefinition* object, const ExprNode* tree) {
    if (instance == nullptr || object == nullptr) return;
    DependencyWalk walk(instance, object, 0);
    walk.Walk(tree);
}

// Registers visible and tag first, then what a column object takes from its table column, then the
// attributes of its kind. To register an object again after its expressions change, call
// UnregisterObjectDependencies first, or entries for expressions it no longer has remain.
void RegisterObjectDependencies(LXInstance* instance, GobDefinition* object) {
    if (instance == nullptr || object == nullptr) return;
    DependencyWalk walk(instance, object, 0);
    walk.Walk(object->visible);
    walk.Walk(object->tag);
    if (object->kind == gobColumn) {
        int column = static_cast<ColumnDefinition*>(object)->column;
        if (InHeaderOrFooter(instance, object)) AddDependency(&instance->pageRefreshDependents, object, instance, 0);
        // The object displays this column directly, without any expression that would name it.
        AddDependency(ColumnDependents(instance, column), object, instance, 0);
        TableData* table = instance->tableData;
        if (table != nullptr && column >= 1 && column < table->slotCount) {
            ColumnDesc& desc = table->columns[column];
            if (desc.compute != nullptr) {
                // A second walk carries the column number into its entries, and its sawAggregate
                // speaks only for the computed expression, not for aggregates in visible, tag or
                // the validation rule.
                DependencyWalk own(instance, object, int16_t(column));
                own.Walk(desc.compute);
                if (own.sawAggregate) desc.flags |= colFlagHasAggregate;
            }
            walk.Walk(desc.validation);
        }
    }
    WalkKindValues(walk, object);
    // Background objects are entered whatever their expressions read, since RefreshObjectForRow
    // ties them to the first visible row.
    if (object->band != nullptr && object->band == instance->backgroundBand)
        AddDependency(&instance->pageRefreshDependents, object, instance, 0);
}

// Every list a registration can add to must be visited here. A list missed would keep a pointer to
// the object, which a later refresh would follow.
void UnregisterObjectDependencies(LXInstance* instance, GobDefinition* object) {
    if (instance == nullptr || object == nullptr) return;
    TableData* table = instance->tableData;
    for (int c = 1; table != nullptr && table->columns != nullptr && c < table->slotCount; ++c)
        Unlink(instance, &table->columns[c].displayObjects, object);
    Unlink(instance, &instance->pageRefreshDependents, object);
    Unlink(instance, &instance->timerDependents, object);
    if (table != nullptr) Unlink(instance, &table->rowSetDependents, object);
    Unlink(instance, &instance->currentRowDependents, object);
}

namespace {

void InvalidateAll(LXInstance* instance) {
    // The window check matters: Windows takes a null window handle as a request to invalidate all
    // windows on the screen.
    if (instance->window != nullptr) InvalidateRect(instance->window, nullptr, TRUE);
}

// An aggregate shows a value drawn from many rows, so a change in one row can alter it on all of
// them. RefreshObjectForRow then ignores the row it was given.
bool ComputeHasAggregate(const GobDefinition* object) {
    if (object->kind != gobCompute) return false;
    auto* r = static_cast<const ComputeDefinition*>(object);
    return r->expression != nullptr && ExprHasAggregate(r->expression) != 0;
}

const FontRecord* FontOf(const GobDefinition* object) {
    switch (object->kind) {
    case gobText: return static_cast<const TextDefinition*>(object)->font;
    case gobCompute: return static_cast<const ComputeDefinition*>(object)->font;
    case gobColumn: return static_cast<const ColumnDefinition*>(object)->font;
    case gobButton: return static_cast<const ButtonDefinition*>(object)->font;
    case gobGroupBox: return static_cast<const GroupBoxDefinition*>(object)->font;
    default: return nullptr;
    }
}

// An escapement given as an expression counts as rotated whatever it evaluates to; a constant
// counts only when it is not 0.
bool IsRotated(const GobDefinition* object) {
    const FontRecord* font = FontOf(object);
    return font != nullptr && font->escapement != nullptr &&
           (font->escapement->tree != nullptr || font->escapement->longConstant != 0);
}

}  // namespace

// First picks a range of rows from the object's band, then invalidates one rectangle for each. The
// early exits answer row + 1, the others the row after the last one handled, so a caller stepping
// through rows can go on from the result.
int32_t RefreshObjectForRow(LXInstance* instance, GobDefinition* object, int32_t row, bool border) {
    if (instance == nullptr || object == nullptr || instance->presentationStyle == lxStyleRichText) return row + 1;
    // A graph's chart is built again from the changed data.
    if (object->kind == gobGraph) FreeGraphData(instance, static_cast<GraphDefinition*>(object));
    TableData* table = instance->tableData;
    LXDataBuffer* b = table != nullptr ? table->primaryBuffer : nullptr;
    int32_t rows = b != nullptr ? b->rowCount : 0;
    const BandDefinition* band = object->band;
    int32_t first = 0, last = -1;
    if (band != nullptr && band == instance->detailBand) {
        if (row >= 0 && !ComputeHasAggregate(object)) {
            if (rows == 0) return row + 1;
            // A row past the end falls back to the last one: row 12 of 10 rows refreshes row 9 and
            // answers 10.
            first = last = std::min(row, rows - 1);
        } else {
            // Rows can only be non-zero when there is a buffer, and so a table, which makes the
            // table access on this path valid.
            if (rows == 0 || table->lastVisibleRow < 0) return row + 1;
            first = std::max(table->firstVisibleRow, 0);
            // With rows 4 to 9 visible out of 30 the range is 4 to 10; with only 10 rows in the
            // buffer it ends at 9.
            last = std::min(table->lastVisibleRow + 1, rows - 1);  // the next row may show in part
        }
    } else if (band != nullptr && (InHeaderBand(instance, band) || band == instance->backgroundBand ||
                                   band == instance->foregroundBand)) {
        // These bands appear once per page and take their values from its first visible row, the
        // footer below from the last. A negative row number, as with no visible rows, becomes 0.
        first = last = std::max(table != nullptr ? table->firstVisibleRow : 0, 0);
    } else if (band != nullptr && band == instance->footerBand) {
        first = last = std::max(table != nullptr ? table->lastVisibleRow : 0, 0);
    } else {
        // Summary and group bands, and objects without a band, get no rectangle of their own here,
        // so the whole window is repainted.
        InvalidateAll(instance);
        return row + 1;
    }
    // Rotated text can reach outside the object's box, so a rectangle made from its bounds might
    // leave parts of it stale.
    if (IsRotated(object)) {
        InvalidateAll(instance);
        return last + 1;
    }
    LXGob* gob = instance->root != nullptr ? instance->root->FindGob(object) : nullptr;
    for (int32_t r = first; r <= last; ++r) {
        if (gob == nullptr || instance->window == nullptr) continue;
        int32_t saved = table != nullptr ? table->currentRow : 0;
        // GetBounds takes no row number, so the row is passed through the table's currentRow. It
        // is put back right after the call, because other code would otherwise see the cursor move
        // during a repaint.
        if (table != nullptr) table->currentRow = r;
        int32_t bounds[4] = {};
        gob->GetBounds(instance, bounds);
        if (table != nullptr) table->currentRow = saved;
        int32_t rowTop = 0;
        // Only detail objects repeat per row and need the row's own y added. Elsewhere, or when
        // the row has no geometry, rowTop stays 0.
        if (b != nullptr && band == instance->detailBand && r < rows)
            if (const RowGeometry* g = RowGeometryOf(b->rows[r], table->geometrySlot)) rowTop = g->y;
        // A border is drawn around the object's box, so the area grows by two pixels on each side.
        int32_t inset = border ? 2 : 0;
        RECT rc;
        rc.left = ObjectXToWindow(instance, false, UnitsToPixelsX(instance, bounds[0]), true) - inset;
        rc.right = ObjectXToWindow(instance, false, UnitsToPixelsX(instance, bounds[2]), true) + inset;
        int32_t top = rowTop + UnitsToPixelsY(instance, bounds[1]);
        rc.top = ObjectYToWindow(instance, band, top, true) - inset;
        rc.bottom = ObjectYToWindow(instance, band, top + UnitsToPixelsY(instance, bounds[3]), true) + inset;
        InvalidateRect(instance->window, &rc, TRUE);
    }
    return last + 1;
}

// The count is one per entry, so an object entered twice counts twice. Redraw being off gives 0
// and nothing is remembered for later.
int RefreshColumnDependents(LXInstance* instance, ColumnDependency* list, int32_t row) {
    if (instance == nullptr || instance->Flag2(lxFlag2RedrawOff)) return 0;
    int refreshed = 0;
    for (ColumnDependency* d = list; d != nullptr; d = d->next) {
        if (d->flags & colDependencyOtherRow) InvalidateAll(instance);  // another row may show the change
        // Still needed after the whole window was invalidated: for a graph this call also drops
        // the chart data.
        RefreshObjectForRow(instance, d->object, row, true);
        ++refreshed;
    }
    return refreshed;
}

void RefreshComputedFields(LXInstance* instance) {
    if (instance == nullptr) return;
    // Accepts a null band, so bands the report lacks can be passed without a check.
    auto refreshBand = [&](BandDefinition* band) {
        for (GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next)
            if (r->kind == gobCompute) RefreshObjectForRow(instance, r, -1, true);
    };
    for (BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) refreshBand(b);
    for (BandDefinition* b : {instance->detailBand, instance->summaryBand, instance->footerBand,
                              instance->backgroundBand, instance->foregroundBand})
        refreshBand(b);
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        refreshBand(g->header);
        refreshBand(g->trailer);
    }
}
