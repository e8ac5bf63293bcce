// The XSL-FO renderer: a report written as an XSL-FO document through the
// text render pass, every object of every band an absolutely positioned
// block container. It breaks pages itself once the next detail row would
// pass 10 inches, repeats the enclosing group headers after such a break,
// writes the first header band as the region-before and the footer band as
// the region-after, and counts the pages so that page counts in the text
// can be replaced once the pass is done. Pictures come only from the files
// the host's picture folders allow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "web/text_renderer.h"

class LXXSLFO;
struct BandDefinition;
struct GobDefinition;
struct LXInstance;

class LXXSLFORenderer : public LXTextRenderer {
public:
    // paging: the renderer breaks pages itself (the absolute-position form).
    explicit LXXSLFORenderer(bool paging = true);
    ~LXXSLFORenderer() override;

    void Attach(LXInstance* instance) override;
    void GetRowRange(int32_t* first, int32_t* end, int32_t* step) override;
    void BeginDocument() override;
    void BeginRow(int32_t row, int pageSection) override;
    void EndRow(int32_t, int) override {}
    bool RendersZeroHeightBands() override { return true; }
    void WriteRegionEvents(shTextBuffer*, BandDefinition*) override {}
    void RenderBand(BandDefinition* band, int32_t row, int headerCell) override;
    LXTextRegion* CreateRegion(BandDefinition* band) override;
    void EndDocument(shTextBuffer* out) override;
    void BeginDetailRow() override;

    // Whether the object is written at all (shapes, graphs, nested reports
    // and OLE objects are not).
    bool IsObjectRendered(GobDefinition* object);
    // Fills the style and text of the object at the current row.
    void PresentObject(GobDefinition* object, CellStyle* style, std::u16string* text);
    void RenderObject(GobDefinition* object, CellStyle* style, const std::u16string& text);
    // "%s_%d" with the name and row for detail objects, the name elsewhere,
    // "no_name" for an unnamed object.
    std::u16string GetObjectName(GobDefinition* object) const;
    // 0 detail, 1 header, background or foreground, 2 footer, 3 summary, 4 other.
    int GetBandKind(const BandDefinition* band) const;

    LXXSLFO* Writer() const { return writer_.get(); }
    LXInstance* Instance() const { return instance_; }
    int32_t CurrentRow() const { return currentRow_; }
    // The exclusive end of the pass's rows.
    int32_t EndRowOfPass() const { return endRow_; }
    int32_t PageCount() const { return pageCount_; }

    // Region bookkeeping (the regions are the renderer's friends).
    int32_t tallest = 0;
    int32_t pageWidth = 0;
    int32_t totalHeight = 0;
    int32_t position = 0;
    int32_t flowOffset = 0;  // in the body's region: where the last picture ended
    int32_t footerHeight = 0;
    int32_t headerHeight = 0;
    int32_t pageCount_ = 1;

    // The band's height in thousandths of an inch (its auto-size height
    // when it sizes itself).
    int32_t BandHeight(const BandDefinition* band) const;
    // Pages break and lengths are written in thousandths of an inch. A
    // position or size evaluated from the report (in thousandths already,
    // or in pixels for a report in pixels), and a vertical length in the
    // report's own units, in thousandths.
    int32_t FromPixels(int32_t value, bool horizontal) const;
    int32_t LengthY(int32_t value) const;

private:
    void WriteStaticText(GobDefinition* object, CellStyle* style, std::u16string text, bool ampersands);
    void WriteBitmap(GobDefinition* object, CellStyle* style, const std::u16string& file);
    void WriteGraph(GobDefinition* object, CellStyle* style);
    void PlacePicture(CellStyle* style, const std::u16string& source);
    void WriteButton(GobDefinition* object, CellStyle* style, const std::u16string& text);
    void WriteLine(CellStyle* style);
    // A column by its edit style: radio buttons, a check box, else text.
    void WriteColumn(GobDefinition* object, CellStyle* style, const std::u16string& text);
    void WriteRadioButtons(GobDefinition* object, CellStyle* style);
    void WriteCheckBox(GobDefinition* object, CellStyle* style);
    void FillFont(GobDefinition* object, CellStyle* style, const std::u16string& text);
    void EstimateWrappedHeight(CellStyle* style, const std::u16string& text);

    LXInstance* instance_ = nullptr;
    std::unique_ptr<LXXSLFO> writer_;
    int32_t currentRow_ = -1;
    int pageSection_ = 0;
    int32_t firstRow_ = 0;
    int32_t endRow_ = 0;
    bool paging_;
    int32_t characterWidth_ = 0;
};

// True when the text holds characters that code page 1252 cannot carry.
bool NeedsUnicodeOutput(std::u16string_view text);
// The report as XSL-FO text (appended to out), rendered with the
// instance's XSL-FO flag set. False for the presentation styles that are
// not written (graph, nested, OLE, rich text) and when nothing was made.
bool GenerateXSLFOText(LXInstance* instance, std::u16string* out);
// Save-as type 18: the text behind a UTF-16LE byte-order mark; the row
// count, or -1.
int32_t SaveAsXSLFO(LXInstance* instance, const std::u16string& fileName);
