// The painter's graphs, OLE objects and the objects of blob columns: a
// graph draws its border and its chart built from the rows; an OLE object
// its border and what its site shows; a table blob its border and the
// object of the row's blob as that object cached it (an empty frame when
// the row holds none); an ink picture, because no ink control exists here,
// its border and a frame where the control would be, with the strokes of
// the ink the row stores drawn inside it.
#include "core/instance.h"
#include "expression/attr_eval.h"
#include "objects/blob_objects.h"
#include "objects/gob.h"
#include "objects/graph.h"
#include "objects/ole_gob.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "data/eval_row_scope.h"
#include "platform/win/gdi.h"

int LXPainter::VisitGraph(LXGraphGob* gob) {
    GraphDefinition* r = gob->record();
    if (r == nullptr) return 0;
    const bool fills = (r->flags & gobFlagSizeToDisplay) != 0;
    RECT rc = fills ? RECT{0, 0, in_->clientWidth, in_->clientHeight} : ObjectWindowRect();
    const int border = fills ? 0 : EvalAttrLong(in_, r->border);
    if (Culled(rc, border)) return 1;
    DrawBorderOf(rc, border);
    // A repaint that arrives while the chart is built is left out.
    if ((r->runtimeFlags & graphFlagBusy) != 0) return 1;
    r->runtimeFlags |= graphFlagBusy;
    const bool direct = in_->Flag2(lxFlag2Printing) || in_->Flag3(lxFlag3MetafileCopy);
    HDC measure = direct && paint_->referenceDC != nullptr ? paint_->referenceDC : paint_->dc;
    Graph* chart = gob->BuildGraphData(rc.bottom - rc.top, rc.right - rc.left, direct ? measure : nullptr);
    if (chart != nullptr) LXGraphGob::PaintChart(chart, measure, paint_->dc, rc, direct);
    r->runtimeFlags &= uint16_t(~graphFlagBusy);
    return 1;
}

int LXPainter::VisitOle(LXOleGob* gob) {
    OleGobDefinition* r = gob->record();
    if (r == nullptr || object_ == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    const int border = EvalAttrLong(in_, r->border);
    if (Culled(rc, border)) return 1;
    DrawBorderOf(rc, border);
    EvalRowScope scope(in_, row_);
    PaintOleGob(in_, r, row_, rc, paint_->dc);
    return 1;
}

int LXPainter::VisitTableBlob(LXTableBlobGob* gob) {
    TableBlobDefinition* r = gob->record();
    if (r == nullptr || object_ == nullptr) return 0;
    // In the label style the object's own row is the row of the visit.
    EvalRowScope scope(in_, row_);
    const int border = EvalAttrLong(in_, r->border);
    RECT rc = ObjectWindowRect();
    if (Culled(rc, border)) return 1;
    if (!PaintTableBlobCell(in_, r, row_, rc, paint_->dc)) return EmptySite(border);
    DrawBorderOf(rc, border);
    return 1;
}

int LXPainter::VisitInkPic(LXInkPicGob* gob) {
    InkPicDefinition* r = gob->record();
    if (r == nullptr || object_ == nullptr) return 0;
    EvalRowScope scope(in_, row_);
    const int border = EvalAttrLong(in_, r->border);
    RECT rc = ObjectWindowRect();
    if (Culled(rc, border)) return 1;
    EmptySite(border);
    PaintInkCell(in_, r, row_, rc, paint_->dc);
    return 1;
}
