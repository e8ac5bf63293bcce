// LXPainter: the visitor that draws a whole report into one device context:
// the header bands, then for every row from the first visible one to the
// last (n-up rows a line at a time) the headers of the groups that start
// above it, the row clipped to its rectangle (highlighted when selected)
// and the trailers below it, a page separator where a screen page begins,
// the summary after the last row (also without rows), the tree's lines and
// expand boxes, and the footer. Repeating values of the sparse list are
// left out. Every object kind draws itself in its visit: texts, computed
// fields and columns their text (columns through their edit style's
// presenter), lines and shapes their outline and fill, buttons their face,
// picture and caption, group boxes their frame and caption, bitmaps their
// picture, graphs their chart, OLE objects what they stored to show, and
// the objects whose OLE server or ink control does not exist here (table
// blobs, ink pictures) an empty frame;
// each draws its border around its rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "definition/visitor.h"
#include "platform/win/types.h"

struct AttrExpr;
struct BackgroundPair;
struct BrushRecord;
struct PenRecord;
struct ColumnDefinition;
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

// Installs the nested-report style's answers (child heights, painting,
// the entry guard's activation) into the lower layers (painter_nested.cpp).
void InstallNestedReportServices();

class LXPainter : public LXVisitor {
public:
    LXPainter(LXInstance* instance, PaintRecord* paint) : in_(instance), paint_(paint) {}

    int VisitReport(LXLorvantine* report) override;
    int VisitHeaderBand(LXBand* band) override;
    int VisitFooterBand(LXBand* band) override;
    int VisitDetailBand(LXBand* band) override;
    int VisitSummaryBand(LXBand*) override { return 1; }  // painted after the last row
    // The background band under every other band, the foreground band over
    // them: 0 once printing was cancelled.
    int VisitBackgroundBand(LXBand* band) override;
    int VisitForegroundBand(LXBand* band) override;

    int VisitText(LXTextGob* gob) override;
    int VisitCompute(LXComputeGob* gob) override;
    int VisitColumn(LXColumnGob* gob) override;
    int VisitBitmap(LXBitmapGob* gob) override;
    int VisitEllipse(LXEllipseGob* gob) override;
    int VisitLine(LXLineGob* gob) override;
    int VisitRect(LXRectGob* gob) override;
    int VisitRoundRect(LXRoundRectGob* gob) override;
    int VisitTableBlob(LXTableBlobGob* gob) override;
    int VisitGraph(LXGraphGob* gob) override;
    // The child report of the row, drawn into the object (painter_nested.cpp).
    int VisitReportGob(LXReportGob* gob) override;
    // The object's stored presentation, drawn through its site.
    int VisitOle(LXOleGob* gob) override;
    int VisitButton(LXButtonGob* gob) override;
    int VisitGroupBox(LXGroupBoxGob* gob) override;
    int VisitInkPic(LXInkPicGob* gob) override;
    int VisitCrosstab(LXCrosstabGob*) override { return 1; }  // its report's columns show it

private:
    // The footer, foreground or background band: its clip, its colour and
    // its objects, evaluated for the last visible row.
    void PaintLastRowBand(BandDefinition* band);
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

    // What the object visits share (painter_objects.cpp).
    // The rectangle, grown by the border's reach, misses what is painted
    // (never while rendering a metafile).
    bool Culled(const RECT& rc, int border) const;
    void DrawBorderOf(const RECT& rc, int border, const RECT* exclusion = nullptr);
    // The object's background mode and colour; a pair without a mode is
    // transparent.
    void ApplyBackground(const BackgroundPair* background);
    // The text colour of the object (the highlight text colour on a
    // highlighted row, white for a marked item of the object selection,
    // else the colour value, or the format's colour when one is given) set
    // into the paint; marked answers whether the item is drawn white on
    // black.
    void ApplyTextColor(AttrExpr* color, uint32_t formatColor, bool* marked);
    // The line height of the font selected for the object.
    int32_t SelectedLineHeight(FontRecord* font);
    // Word break becomes one line below 1.5 line heights (centred
    // vertically while printing).
    UINT FitLines(UINT flags, const RECT& rc, int32_t lineHeight) const;
    // A number's text as it fits the rectangle in the selected font: the
    // text itself, or the overflow marks ("#" across the width) when it would
    // be cut, so that a number never shows with digits missing.
    std::u16string FitNumberText(const std::u16string& text, const RECT& rc, UINT flags) const;
    // An opaque background fills the rectangle first; the text is then drawn
    // transparently through the report's text output.
    void DrawObjectString(const std::u16string& text, RECT rc, UINT flags, bool fillFirst);
    // Kinds whose server does not exist here: the border, and an empty
    // frame where the server would draw.
    int EmptySite(int border);
    // Rectangles, round rectangles and ellipses: pen, background, brush and
    // the shape (a round rectangle's corners from the two values).
    enum { shapeRectangle, shapeRoundRect, shapeEllipse };
    int DrawShape(PenRecord* pen, BrushRecord* brush, const BackgroundPair* background, int shape,
                  AttrExpr* cornerWidth = nullptr, AttrExpr* cornerHeight = nullptr);
    int32_t WindowX(int32_t x) const;
    int32_t WindowY(int32_t y) const;
    void PageSeparator(int32_t windowY);

    LXInstance* in_;
    PaintRecord* paint_;
    GobDefinition* object_ = nullptr;  // the object being visited
    BandDefinition* windowBand_ = nullptr;
    int32_t row_ = 0;
    bool selected_ = false;  // the row is drawn highlighted
    SuppressedValues* suppress_ = nullptr;  // while the rows are painted
    HRGN detailClip_ = nullptr;  // the detail band's region of the pane, while the rows are painted
    HRGN rowClip_ = nullptr;     // the working region of a row or group band
};
