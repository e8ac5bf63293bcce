// The label style's layout: a block of labels (columns across, rows down)
// per detail of the row layout. Every object of the detail band is copied
// once per label of the block, shifted to its label and to the data row it
// shows (the block's first row plus the label's slot), and cut at the
// label's edges; the objects the copies were made from stay in the band,
// hidden. In print preview the outlines of the labels are drawn.
#include "styles/label_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "expression/position_value.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "objects/graph.h"
#include "objects/ole_gob.h"
#include "objects/line.h"
#include "platform/shr/image_cache.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"

// The label root's own state: the two expressions every copy is made with
// and the visible values of the hidden source objects.
struct LabelLayoutState {
    AttrExpr* slotVisible = nullptr;  // "1\tif(getrow()>rowcount(),0,1)"
    AttrExpr* hidden = nullptr;       // "0"
    struct Source {
        GobDefinition* object;
        AttrExpr* visible;  // as given (null: always visible)
    };
    std::vector<Source> sources;
    LabelFit fit;  // the block fitted to a page (0: the sheet's)
};

namespace {

constexpr const char16_t* kSlotVisibleText = u"1\tif(getrow()>rowcount(),0,1)";

int32_t Clamp16(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

bool IsLine(const GobDefinition* object) {
    return object->kind == gobLine;
}

// The kinds that are copied. A chart copy draws a chart of its own; a
// nested report's copy draws its source's child for its own label's row; a
// table blob's or an ink picture's copy draws its frame and border for its
// own label's row; an OLE object's copy shows its source's stored object
// through a site of its own. The crosstab object is the report's crosstab
// definition and is never drawn.
bool CopiedKind(int kind) {
    switch (kind) {
    case gobCrosstab: return false;
    default: return kind >= gobBitmap && kind <= gobInkPicture;
    }
}

// The border holder of a blob object (a table blob or an ink picture);
// null for other kinds.
AttrExpr** BlobBorderOf(GobDefinition* record) {
    if (record->kind == gobTableBlob) return &static_cast<TableBlobDefinition*>(record)->border;
    if (record->kind == gobInkPicture) return &static_cast<InkPicDefinition*>(record)->border;
    return nullptr;
}

// The four position holders of a record: x, y, width, height (a line's x1,
// y1, x2, y2). Null slots for a kind without them.
struct PositionSlots {
    AttrExpr** at[4] = {nullptr, nullptr, nullptr, nullptr};
    int16_t units[4] = {exprUnitX, exprUnitY, exprUnitX, exprUnitY};
};

PositionSlots PositionsOf(LXGob* gob) {
    PositionSlots p;
    GobDefinition* d = gob->definition;
    if (IsLine(d)) {
        auto* line = static_cast<LineDefinition*>(d);
        p.at[0] = &line->x1;
        p.at[1] = &line->y1;
        p.at[2] = &line->x2;
        p.at[3] = &line->y2;
        return p;
    }
    if (d->kind == gobGraph) {
        auto* graph = static_cast<GraphDefinition*>(d);
        p.at[0] = &graph->x;
        p.at[1] = &graph->y;
        p.at[2] = &graph->width;
        p.at[3] = &graph->height;
        return p;
    }
    GobAttrSlots s = gob->Slots();
    p.at[0] = s.x;
    p.at[1] = s.y;
    p.at[2] = s.width;
    p.at[3] = s.height;
    return p;
}

AttrExpr* CopyHolder(LXInstance* in, const AttrExpr* holder, int32_t slot) {
    if (holder == nullptr) return nullptr;
    auto* copy = static_cast<AttrExpr*>(CopyExprTree(in, holder));
    if (copy != nullptr) ExprSetColumnRefArg(copy, int16_t(slot));
    return copy;
}

void AppendRecord(BandDefinition* band, GobDefinition* record) {
    record->band = band;
    record->next = nullptr;
    record->previous = band->lastGob;
    if (band->lastGob != nullptr)
        band->lastGob->next = record;
    else
        band->firstGob = record;
    band->lastGob = record;
}

}  // namespace

LabelGrid LabelBlockGrid(const LXInstance* in) {
    LabelGrid grid;
    grid.columns = std::max<int32_t>(in->labelColumns, 1);
    grid.rows = std::max<int32_t>(in->labelRows, 1);
    const LabelFit fit = CurrentLabelFit(in);
    if (fit.columns > 0) grid.columns = std::min(grid.columns, fit.columns);
    if (fit.rows > 0) grid.rows = std::min(grid.rows, fit.rows);
    return grid;
}

LabelFit CurrentLabelFit(const LXInstance* in) {
    const auto* root = in != nullptr ? dynamic_cast<const LXLabelLX*>(in->root) : nullptr;
    return root != nullptr && root->labels != nullptr ? root->labels->fit : LabelFit{};
}

LabelFit LabelFitForPage(const LXInstance* in, int32_t width, int32_t height) {
    LabelFit fit;
    // The most labels of size `size` a step apart whose last ends within
    // room, when the sheet's `count` labels (`all` long) do not fit; 0 when
    // they do.
    auto most = [](int32_t count, int64_t all, int32_t size, int32_t step, int32_t room, auto pixels) {
        auto clamp = [](int64_t v) { return int32_t(std::min<int64_t>(v, INT32_MAX)); };
        if (room <= 0 || pixels(clamp(all)) <= room) return 0;
        int32_t n = 1;
        while (n < count && pixels(clamp(int64_t(n) * step + size)) <= room) ++n;
        return n;
    };
    auto across = [in](int32_t v) { return UnitsToPixelsX(in, v); };
    auto down = [in](int32_t v) { return UnitsToPixelsY(in, v); };
    const int32_t columns = std::max<int32_t>(in->labelColumns, 1), rows = std::max<int32_t>(in->labelRows, 1);
    const int32_t stepX = int32_t(in->labelWidth) + in->labelColumnSpacing;
    const int32_t stepY = int32_t(in->labelHeight) + in->labelRowSpacing;
    // A sheet's block is as wide as its labels, as high as its rows with
    // the spacing below each.
    fit.columns = most(columns, int64_t(columns - 1) * stepX + in->labelWidth, in->labelWidth, stepX, width, across);
    fit.rows = most(rows, int64_t(rows) * stepY, in->labelHeight, stepY, height, down);
    if (fit.rows > 0) {
        // Down to the last label's outline, one unit below it, where the
        // page has that unit.
        const int32_t bottom = (fit.rows - 1) * stepY + in->labelHeight;
        fit.height = down(bottom + 1) <= height ? bottom + 1 : bottom;
    }
    return fit;
}

void ApplyLabelFit(LXInstance* in, LabelFit fit) {
    auto* root = in != nullptr ? dynamic_cast<LXLabelLX*>(in->root) : nullptr;
    if (root == nullptr || root->labels == nullptr || root->labels->fit == fit) return;
    root->labels->fit = fit;
    // Made again for the new block; the report stays in the mode it is in.
    const uint32_t flags2 = in->flags2;
    root->LabelSlot18();
    root->BuildLabelLayout();
    in->flags2 = flags2;
}

LabelSlot LabelSlotPlace(const LXInstance* in, int32_t slot) {
    const LabelGrid grid = LabelBlockGrid(in);
    const int32_t columns = grid.columns, rows = grid.rows;
    LabelSlot place;
    if (in->labelTopDown != 0) {
        place.column = slot / rows;
        place.row = slot % rows;
    } else {
        place.column = slot % columns;
        place.row = slot / columns;
    }
    place.x = place.column * (int32_t(in->labelWidth) + in->labelColumnSpacing);
    place.y = place.row * (int32_t(in->labelHeight) + in->labelRowSpacing);
    return place;
}

int32_t LabelsPerBlock(const LXInstance* in) {
    // A sheet given no columns or no rows holds one label a block.
    const LabelFit fit = CurrentLabelFit(in);
    const int32_t columns = fit.columns > 0 ? std::min<int32_t>(in->labelColumns, fit.columns) : in->labelColumns;
    const int32_t rows = fit.rows > 0 ? std::min<int32_t>(in->labelRows, fit.rows) : in->labelRows;
    return std::max<int32_t>(columns * rows, 1);
}

LXLabelLX::~LXLabelLX() {
    delete labels;
}

LabelSourcesShown::LabelSourcesShown(LXLabelLX* root) {
    LabelLayoutState* labels = root != nullptr ? root->labels : nullptr;
    BandDefinition* band = labels != nullptr && root->instance != nullptr ? root->instance->detailBand : nullptr;
    if (band == nullptr) return;
    // Only records still in the band are touched (a destroyed source stays
    // in the list until the next layout).
    for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
        if (r->visible != labels->hidden) continue;
        for (const auto& source : labels->sources) {
            if (source.object == r) {
                shown_.push_back({r, r->visible});
                r->visible = source.visible;
            }
        }
    }
}

LabelSourcesShown::~LabelSourcesShown() {
    for (const auto& s : shown_) s.object->visible = s.hidden;
}

int LXLabelLX::WriteSyntax(SyntaxContext* ctx) {
    LabelSourcesShown shown(this);
    return LXLorvantine::WriteSyntax(ctx);
}

int LXLabelLX::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    LabelSourcesShown shown(this);
    return LXLorvantine::Describe(ctx, attribute);
}

void LXLabelLX::BuildLabelLayout() {
    LXInstance* in = instance;
    if (in == nullptr || in->detailBand == nullptr) return;
    LabelSlot18();  // a layout built before goes first
    if (labels == nullptr) labels = new LabelLayoutState;
    // 1. Labels are always shown as pages.
    in->SetFlag2(lxFlag2PrintPreview, true);
    // 2. Only the detail band takes room.
    if (in->summaryBand != nullptr) in->summaryBand->height = 0;
    if (in->footerBand != nullptr) in->footerBand->height = 0;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) b->height = 0;
    for (GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        if (g->header != nullptr) g->header->height = 0;
        if (g->trailer != nullptr) g->trailer->height = 0;
    }
    // 3. A block of n labels per detail.
    const int32_t n = LabelsPerBlock(in);
    in->rowsPerDetail = n;
    // 4. The two expressions.
    if (labels->slotVisible == nullptr) labels->slotVisible = CompileReportExpression(in, kSlotVisibleText, opHolderLong);
    if (labels->hidden == nullptr) {
        labels->hidden = CompileReportExpression(in, u"0", opHolderLong);
        // Every source shares it: a Modify of one source's visible value
        // must not free it.
        if (labels->hidden != nullptr) labels->hidden->sharedMark = 1;
    }
    // 5. The copies of every source object.
    BandDefinition* band = in->detailBand;
    std::vector<GobDefinition*> sources;
    for (GobDefinition* r = band->firstGob; r != nullptr && (r->flags & gobFlagLabelCopy) == 0; r = r->next)
        if (CopiedKind(r->kind)) sources.push_back(r);
    for (GobDefinition* source : sources) {
        // (An earlier layout's hiding was undone above.)
        AttrExpr* visible = source->visible;
        for (int32_t s = 0; s < n; ++s) MakeLabelCopy(this, source, s);
        bool known = false;
        for (auto& kept : labels->sources) {
            if (kept.object == source) {
                kept.visible = visible;
                known = true;
            }
        }
        if (!known) labels->sources.push_back({source, visible});
        source->visible = labels->hidden;
    }
    // 6. The detail band holds one block (a block fitted to a page ends
    // just below its last label).
    const int32_t rows = LabelBlockGrid(in).rows;
    const int32_t step = int32_t(in->labelHeight) + in->labelRowSpacing;
    band->height = Clamp16(labels->fit.height > 0 ? labels->fit.height : int64_t(rows) * step);
}

GobDefinition* MakeLabelCopy(LXLabelLX* root, GobDefinition* source, int32_t slot) {
    LXInstance* in = root->instance;
    BandDefinition* band = source->band;
    LXBand* bandObject = root->FindBand(band);
    if (bandObject == nullptr) return nullptr;
    // 1. A byte copy of the record, marked, with a run-time record of its own.
    size_t bytes = shPoolBlockSize(source);
    auto* copy = static_cast<GobDefinition*>(shPoolAlloc(in->pool, bytes));
    std::copy_n(reinterpret_cast<const char*>(source), bytes, reinterpret_cast<char*>(copy));
    copy->flags |= gobFlagLabelCopy;
    copy->runtime = nullptr;
    if (copy->kind == gobBitmap) {
        auto* b = static_cast<BitmapDefinition*>(copy);
        b->image = nullptr;
        b->imageName = nullptr;
    } else if (copy->kind == gobButton) {
        static_cast<ButtonDefinition*>(copy)->cachedPicture = nullptr;
    } else if (copy->kind == gobGraph) {
        // Its chart is built for it when it is first drawn.
        auto* g = static_cast<GraphDefinition*>(copy);
        g->charts = nullptr;
        g->chartCount = 0;
        g->runtimeFlags = 0;
    } else if (copy->kind == gobReport) {
        // Kept to its label: the child is cut at the label's edges.
        copy->flags &= uint16_t(~gobFlagHeightAutosize);
    } else if (copy->kind == gobOle) {
        // Its own sites, made when it is first drawn; the stored data stays
        // its source's.
        auto* o = static_cast<OleGobDefinition*>(copy);
        o->sites = nullptr;
        o->siteCount = 0;
        o->oleFlags &= uint16_t(~(oleGobClosing | oleGobPainting | oleGobRefreshPending));
    }
    AppendRecord(band, copy);
    if (GobRuntime* runtime = root->EnsureObjectRuntime(copy)) {
        runtime->labelSource = source;
        runtime->labelSlot = slot + 1;
    }
    LXGob* gob = bandObject->CreateGob(in, copy);
    // 2 and 5. Its visibility follows its own data row: shifted to it, but
    // for a column, whose visibility is evaluated at the row it shows.
    const AttrExpr* visible = source->visible;
    if (visible == nullptr && copy->kind != gobColumn && root->labels != nullptr) visible = root->labels->slotVisible;
    if (copy->kind == gobColumn)
        copy->visible = visible != nullptr ? static_cast<AttrExpr*>(CopyExprTree(in, visible)) : nullptr;
    else
        copy->visible = CopyHolder(in, visible, slot);
    if (copy->kind == gobColumn) {
        static_cast<ColumnDefinition*>(copy)->rowInDetail = slot;
    } else if (copy->kind == gobCompute) {
        auto* c = static_cast<ComputeDefinition*>(copy);
        c->expression = CopyHolder(in, c->expression, slot);
    } else if (AttrExpr** border = BlobBorderOf(copy)) {
        *border = CopyHolder(in, *border, slot);
    }
    if (gob == nullptr) return copy;
    // 3 and 4. Private positions moved to the label's place.
    const LabelSlot place = LabelSlotPlace(in, slot);
    PositionSlots p = PositionsOf(gob);
    int32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (p.at[i] == nullptr || *p.at[i] == nullptr) continue;
        v[i] = PositionUnits(in, *p.at[i]);
        CopyValueRecordOnWrite(in, p.at[i], (*p.at[i])->unitKind != 0 ? (*p.at[i])->unitKind : p.units[i]);
    }
    const bool line = IsLine(copy);
    v[0] += place.x;
    v[1] += place.y;
    if (line) {
        v[2] += place.x;
        v[3] += place.y;
    }
    // 6. Cut at the label's cell (one unit past its edges).
    const int32_t left = place.x, top = place.y;
    const int32_t right = place.x + in->labelWidth + 1, bottom = place.y + in->labelHeight + 1;
    bool gone = false;
    if (line) {
        v[0] = std::clamp(v[0], left, right);
        v[2] = std::clamp(v[2], left, right);
        v[1] = std::clamp(v[1], top, bottom);
        v[3] = std::clamp(v[3], top, bottom);
    } else {
        v[0] = std::max(v[0], left);
        v[1] = std::max(v[1], top);
        v[2] = std::min(v[2], right - v[0]);
        v[3] = std::min(v[3], bottom - v[1]);
    }
    for (int i = 0; i < 4; ++i) {
        if (p.at[i] == nullptr || *p.at[i] == nullptr) continue;
        SetPositionUnits(in, p.at[i], v[i]);
        if (!line && i >= 2 && PositionPixels(in, *p.at[i]) <= 0) gone = true;
    }
    if (gone) {
        if (copy->visible != nullptr) FreeExprTree(in, copy->visible);
        copy->visible = CopyHolder(in, root->labels != nullptr ? root->labels->hidden : nullptr, slot);
    }
    return copy;
}

void LXLabelLX::LabelSlot18() {
    LXInstance* in = instance;
    if (in == nullptr || in->detailBand == nullptr) return;
    BandDefinition* band = in->detailBand;
    LXBand* bandObject = FindBand(band);
    GobDefinition* r = band->firstGob;
    // The copies follow the sources: skip to the first one.
    while (r != nullptr && (r->flags & gobFlagLabelCopy) == 0) r = r->next;
    while (r != nullptr && (r->flags & gobFlagLabelCopy) != 0) {
        GobDefinition* next = r->next;
        // The values the copy made its own.
        if (r->visible != nullptr) FreeExprTree(in, r->visible);
        if (LXGob* gob = bandObject != nullptr ? FindGob(r) : nullptr) {
            PositionSlots p = PositionsOf(gob);
            for (AttrExpr** slot : p.at)
                if (slot != nullptr && *slot != nullptr) FreeExprTree(in, *slot);
        }
        if (r->kind == gobCompute) {
            auto* c = static_cast<ComputeDefinition*>(r);
            if (c->expression != nullptr) FreeExprTree(in, c->expression);
        } else if (AttrExpr** border = BlobBorderOf(r)) {
            if (*border != nullptr) FreeExprTree(in, *border);
        } else if (r->kind == gobBitmap) {
            auto* b = static_cast<BitmapDefinition*>(r);
            shImageRelease(b->image);
            if (b->imageName != nullptr) shPoolFree(in->pool, b->imageName);
        } else if (r->kind == gobButton) {
            auto* b = static_cast<ButtonDefinition*>(r);
            shImageRelease(static_cast<shImageHandle>(b->cachedPicture));
        } else if (r->kind == gobGraph) {
            FreeGraphData(in, static_cast<GraphDefinition*>(r), true);
        } else if (r->kind == gobOle) {
            CloseOleGobSites(in, static_cast<OleGobDefinition*>(r), 1);
        }
        if (bandObject != nullptr) bandObject->RemoveGobByDefinition(r);
        UnlinkGobFromBand(r);
        if (r->runtime != nullptr) shPoolFree(in->pool, r->runtime);
        if (in->clickedObject == r) in->clickedObject = nullptr;
        if (in->pressedButton == r) in->pressedButton = nullptr;
        shPoolFree(in->pool, r);
        r = next;
    }
    // The sources show again until the next layout; sources no longer in
    // the band are forgotten.
    if (labels != nullptr) {
        std::vector<LabelLayoutState::Source> kept;
        for (GobDefinition* source = band->firstGob; source != nullptr; source = source->next) {
            for (const auto& k : labels->sources) {
                if (k.object != source) continue;
                if (source->visible == labels->hidden) source->visible = k.visible;
                kept.push_back(k);
            }
        }
        labels->sources = std::move(kept);
    }
}

void LXLabelLX::DrawLabelSheet(intptr_t rowArgument, intptr_t paintArgument) {
    LXInstance* in = instance;
    auto* paint = reinterpret_cast<const LabelSheetTarget*>(paintArgument);
    const int32_t row = int32_t(rowArgument);
    TableData* table = in != nullptr ? in->tableData : nullptr;
    if (paint == nullptr || paint->dc == nullptr || table == nullptr || table->primaryBuffer == nullptr ||
        row < 0 || row >= table->primaryBuffer->rowCount)
        return;
    const RowGeometry* g = RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot);
    if (g == nullptr) return;
    const bool metafile = in->Flag3(lxFlag3MetafileCopy);
    HGDIOBJ oldPen = SelectObject(paint->dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(paint->dc, GetStockObject(NULL_BRUSH));
    const int32_t n = LabelsPerBlock(in);
    const int32_t rows = LabelBlockGrid(in).rows;
    const int32_t width = UnitsToPixelsX(in, in->labelWidth);
    const int32_t height = UnitsToPixelsY(in, in->labelHeight);
    const int32_t ellipseW = UnitsToPixelsX(in, in->labelEllipseWidth);
    const int32_t ellipseH = UnitsToPixelsY(in, in->labelEllipseHeight);
    for (int32_t s = 0; s < n; ++s) {
        const LabelSlot place = LabelSlotPlace(in, s);
        RECT rc;
        rc.left = ObjectXToWindow(in, paint->pane != 0, UnitsToPixelsX(in, place.x), true);
        rc.right = rc.left + width + 1;
        rc.top = ObjectYToWindow(in, in->detailBand, g->y + UnitsToPixelsY(in, place.y), true);
        rc.bottom = rc.top + height + (place.row == rows - 1 ? 0 : 1);
        if (!metafile && paint->updateRegion != nullptr && !RectInRegion(paint->updateRegion, &rc)) continue;
        if (in->labelShape == gobEllipse)
            Ellipse(paint->dc, rc.left, rc.top, rc.right, rc.bottom);
        else if (in->labelShape == gobRectangle)
            Rectangle(paint->dc, rc.left, rc.top, rc.right, rc.bottom);
        else
            RoundRect(paint->dc, rc.left, rc.top, rc.right, rc.bottom, ellipseW, ellipseH);
    }
    SelectObject(paint->dc, oldBrush);
    SelectObject(paint->dc, oldPen);
}
