// LXPainter: the visitor that draws a whole report into one device context:
// the header bands, then for every row from the first visible one to the
// last (n-up rows a line at a time) the headers of the groups that start
// above it, the row clipped to its rectangle (highlighted when selected)
// and the trailers below it, a page separator where a screen page begins,
// the summary after the last row (also without rows), the tree's lines and
// expand boxes, and the footer. Repeating values
// of the sparse list are left out. Text, compute and column objects draw
// their text, lines and shapes their outline and fill, buttons their face
// and caption, group boxes their frame and caption, bitmaps their picture;
// table blobs and ink pictures (whose OLE server and ink control do not
// exist here) draw their frame, as do the kinds whose own drawing does not
// exist yet.
#pragma once

#include <cstdint>
#include <string>

#include "definition/visitor.h"
#include "platform/win/types.h"

struct AttrExpr;
struct GroupBreakRecord;
struct GroupDefinition;
struct RowGeometry;
struct BandDefinition;
struct FontRecord;
struct GobDefinition;
struct LXInstance;
struct PaintRecord;
struct RectDefinition;
class SuppressedValues;

class LXPainter : public LXVisitor {
public:
    LXPainter(LXInstance* instance, PaintRecord* paint) : in_(instance), paint_(paint) {}

    int VisitReport(LXLorvantine* report) override;
    int VisitHeaderBand(LXBand* band) override;
    int VisitFooterBand(LXBand* band) override;
    int VisitDetailBand(LXBand* band) override;
    int VisitSummaryBand(LXBand*) override { return 1; }  // painted after the last row

    int VisitText(LXTextGob* gob) override;
    int VisitCompute(LXComputeGob* gob) override;
    int VisitColumn(LXColumnGob* gob) override;
    int VisitBitmap(LXBitmapGob* gob) override;
    int VisitEllipse(LXEllipseGob* gob) override;
    int VisitLine(LXLineGob* gob) override;
    int VisitRect(LXRectGob* gob) override;
    int VisitRoundRect(LXRoundRectGob* gob) override;
    int VisitTableBlob(LXTableBlobGob*) override { return Frame(); }
    int VisitGraph(LXGraphGob*) override { return Frame(); }
    int VisitReportGob(LXReportGob*) override { return Frame(); }
    int VisitOle(LXOleGob*) override { return Frame(); }
    int VisitButton(LXButtonGob* gob) override;
    int VisitGroupBox(LXGroupBoxGob* gob) override;
    int VisitInkPic(LXInkPicGob*) override { return Frame(); }
    int VisitCrosstab(LXCrosstabGob*) override { return 1; }

private:
    // Paints the band's visible objects for a row, bandY pixels down the
    // band (window y through windowBand, the band whose position it shares).
    void PaintBandRow(BandDefinition* band, BandDefinition* windowBand, int32_t row, int32_t bandY);
    // Selects the band's clip region for the paint's pane (none for a band
    // without a window rectangle, or for null).
    void SelectBandClip(BandDefinition* band);

    // The detail band's parts (painter_rows.cpp).
    bool HeaderShown(const GroupDefinition* group, const GroupBreakRecord* brk, int32_t row) const;
    int32_t PaneLeft() const;
    int32_t PaneRight() const;
    // Clips to a rectangle within the detail band's region, until
    // EndRowClip.
    void ClipToRect(const RECT& rc);
    void EndRowClip();
    bool MeetsUpdate(const RECT& rc) const;
    // Fills a band occurrence (the paint's clip) with the band's colour as
    // the row gives it, or the highlight colour.
    void FillRowBand(BandDefinition* band, int32_t row, bool highlight);
    void PaintGroupHeaders(GroupDefinition* from, GroupBreakRecord* brk, int32_t row, int32_t headerY,
                           bool separator);
    void PaintDetailRow(int32_t row, RowGeometry* g, bool separatorPending, int32_t across);
    void PaintGroupTrailers(GroupBreakRecord* brk, int32_t row);
    void PaintSummary(int32_t lastRow);
    void PaintEmptySummary();
    void PaintSummaryAt(int32_t y, int32_t row);

    RECT ObjectWindowRect() const;
    int DrawObjectText(const std::u16string& text, FontRecord* font, AttrExpr* color, AttrExpr* alignment);
    int Frame();
    // Rectangle and round rectangle: pen, background, brush and the shape.
    int DrawShape(RectDefinition* r, bool round);
    int32_t WindowX(int32_t x) const;
    int32_t WindowY(int32_t y) const;
    void PageSeparator(int32_t windowY);

    LXInstance* in_;
    PaintRecord* paint_;
    GobDefinition* object_ = nullptr;  // the object being visited
    BandDefinition* windowBand_ = nullptr;
    int32_t row_ = 0;
    bool selected_ = false;
    SuppressedValues* suppress_ = nullptr;  // while the rows are painted
    HRGN detailClip_ = nullptr;  // the detail band's region of the pane, while the rows are painted
    HRGN rowClip_ = nullptr;     // the working region of a row or group band
};
