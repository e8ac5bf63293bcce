// The absolute-position layout: band boxes stacked by their heights, the
// objects placed inside them, the wrapper division sized to the content.
#include "web/html_abs_renderer.h"

#include <algorithm>
#include <memory>

#include "core/instance.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "objects/gob.h"
#include "platform/shr/textbuffer.h"
#include "web/detail_line_rows.h"
#include "web/html32_writer.h"
#include "web/html_escape.h"
#include "web/html_gen_args.h"
#include "web/html_stylesheet_writer.h"

namespace {

// EvalAttrLong results and the instance's background colour are both tested for this bit. A band
// without a colour expression gets 0xFFFFFFFF, which has the bit set, so it needs no separate test
// to come out transparent.
constexpr uint32_t kTransparentBit = 0x20000000u;

// The height of a graph report's picture, pixels: the view's client height
// (the graph is drawn to fill the view).
int32_t GraphImageHeight(const LXInstance* instance) { return instance->clientHeight; }

}  // namespace

// One region is made for each RenderBand call and holds only borrowed pointers. The running height
// and width stay in the renderer, which names this class a friend, so they survive when the region
// is deleted.
class LXHTMLAbsPositionRegion : public LXTextRegion {
public:
    LXHTMLAbsPositionRegion(LXHTMLAbsPositionRenderer* renderer, LXInstance* instance, BandDefinition* band)
        : renderer_(renderer), instance_(instance), band_(band) {}

    void Render(int32_t row, int headerCell, int32_t endRow) override;

private:
    LXHTMLAbsPositionRenderer* renderer_;
    LXInstance* instance_;
    BandDefinition* band_;
};

void LXHTMLAbsPositionRegion::Render(int32_t row, int headerCell, int32_t endRow) {
    LXHTMLAbsPositionRenderer& r = *renderer_;
    LXHTML32* w = r.Writer();
    if (w == nullptr) return;
    const bool graph = instance_->presentationStyle == lxStyleGraph;
    // A band without height is skipped unless the settings ask for it. Graph reports are exempt
    // because their picture may sit in a band that has no height of its own.
    if (!graph && !r.RendersZeroHeightBands() && band_->height == 0) return;
    // Leaving here, before contentHeight_ is touched, means that an empty band or a page break row
    // moves nothing below it.
    if ((band_->firstGob == nullptr && band_->height == 0) || row == kPageBreakRow) return;
    const uint32_t color =
        band_->color != nullptr ? uint32_t(EvalAttrLong(instance_, band_->color)) : 0xFFFFFFFFu;
    CellStyle box;
    box.Reset();
    box.backColor = color;
    box.transparent = band_->height <= 0 || (color & kTransparentBit) != 0;
    const bool layer = band_ == instance_->backgroundBand || band_ == instance_->foregroundBand;
    int32_t top = 0, height = 0;
    // An ordinary band takes the running height as its top and pushes the next one down: with
    // contentHeight_ at 40 and a band of 20 pixels, top is 40 and the next band starts at 60. A
    // background or foreground band without height instead lies at top 0 with the graph's height
    // and leaves the running height alone, so the other bands are placed as if it were absent.
    if (band_->height > 0 || !layer) {
        top = r.contentHeight_;
        height = UnitsToPixelsY(instance_, band_->height);
        r.contentHeight_ += height;
    } else {
        height = GraphImageHeight(instance_);
    }
    box.x = 0;
    box.y = top;
    box.height = height;
    // With widthPercent set this is a percentage, so the box spans the wrapper division whose
    // width EndDocument works out later.
    box.width = 100;
    box.widthPercent = 1;
    const LXHTMLGenArgs* settings = r.Settings();
    std::u16string id;
    if (settings->htmlLX || settings->dropDownChild) id = r.GetBandName(band_, row);
    shTextBuffer events{};
    r.WriteRegionEvents(&events, band_);
    // The text is copied before the buffer is freed, as SpanBegin below still needs it.
    const std::u16string attrs(shTextBufferView(&events));
    shTextBufferFree(&events);
    w->SpanBegin(attrs.empty() ? nullptr : attrs.c_str(), &box, nullptr, id.empty() ? nullptr : id.c_str());
    // Cleared for each band row, so that the amount added after the loop belongs to this row
    // alone.
    r.autoHeight_ = 0;
    // A detail line of several rows: each column belongs to the row of its
    // offset in the line; a row past the page's end is not written.
    DetailLineRows lineRows(instance_, band_, row, endRow, false);
    const int32_t passRow = r.currentRow_;
    for (GobDefinition* object = band_->firstGob; object != nullptr; object = object->next) {
        bool starts = false;
        const int32_t objectRow = lineRows.RowOf(object, &starts);
        // Skipping here is harmless to currentRow_, which has not been changed yet for this
        // object.
        if (objectRow < 0) continue;
        if (starts) r.BeginRow(objectRow, 0);
        // The object is evaluated with its own row as the current one. The end of the loop body
        // puts passRow back, so the next object starts from the same state.
        if (objectRow != row) r.currentRow_ = objectRow;
        CellStyle style;
        style.Reset();
        std::u16string text;
        r.ComputePresentation(object, &style, &text, row, color);
        const bool rendered = r.IsObjectRendered(object, &style, &box) != 0;
        // Raises contentWidth_ to the object's right edge: x 30 and width 100 give 130, which
        // replaces 120 but not 150. Objects that are not rendered, start left of the box or have
        // no width do not count.
        auto widen = [&] {
            if (rendered && style.x >= 0 && style.width > 0)
                r.contentWidth_ = std::max(r.contentWidth_, style.x + style.width);
        };
        widen();
        const int32_t x = style.x;
        w->AddText(u"     ", false, false);
        style.headerText = headerCell && (object->kind & 0xFF) == gobText;
        r.RenderObjectIfRendered(object, &style, &box, text.c_str());
        w->NewLine();
        // Rendering may change style.x. The lambda reads style by reference, so this second call
        // measures the new position, and the maximum can only grow.
        if (style.x != x) widen();
        r.currentRow_ = passRow;
    }
    // The box was opened with its height before the objects were rendered, so extra height shows
    // up only as a lower start for the following bands. Header cells do not add it.
    if (!headerCell) r.contentHeight_ += r.autoHeight_;
    w->SpanEnd();
}

LXHTMLAbsPositionRenderer::LXHTMLAbsPositionRenderer(LXHTMLGenArgs* settings) : LXHTMLRenderer(settings) {
    if (settings != nullptr) settings->positionedLayout = 1;
}

void LXHTMLAbsPositionRenderer::Attach(LXInstance* instance) {
    LXHTMLRenderer::Attach(instance);
    // Repeated after the base class has attached, so the flag is set on whatever settings_ holds
    // by then.
    if (settings_ != nullptr) settings_->positionedLayout = 1;
}

bool LXHTMLAbsPositionRenderer::OldNetscape() const {
    // Without settings the answer is false, which selects the division wrapper rather than the
    // layer.
    return settings_ != nullptr && settings_->browser.isNetscape && settings_->browser.version < 6;
}

bool LXHTMLAbsPositionRenderer::RendersBackground() { return settings_ != nullptr && settings_->renderBackground; }
bool LXHTMLAbsPositionRenderer::RendersForeground() { return settings_ != nullptr && settings_->renderForeground; }
bool LXHTMLAbsPositionRenderer::RendersZeroHeightBands() {
    return settings_ != nullptr && settings_->renderGobsInZeroHeightBand;
}

void LXHTMLAbsPositionRenderer::BeginDocument() {
    LXHTML32* w = Writer();
    if (w != nullptr && OldNetscape()) {
        // Starts out empty, so a transparent background hands LayerBegin an empty colour text.
        char16_t color[64] = {};
        if ((instance_->backgroundColor & kTransparentBit) == 0) w->FormatColor(instance_->backgroundColor, color);
        w->LayerBegin(color);
        if (WebControlMode()) {
            // This branch does not call the base BeginDocument, so it writes the page script
            // itself, with -1 standing for no row.
            currentRow_ = -1;
            if (ClientScript()) WritePageScript();
        }
    } else {
        LXHTMLRenderer::BeginDocument();
    }
    // Both measures start from zero on either path, since the bands add to them and EndDocument
    // sizes the wrapper by them.
    contentHeight_ = 0;
    contentWidth_ = 0;
}

void LXHTMLAbsPositionRenderer::RenderBand(BandDefinition* band, int32_t row, int headerCell) {
    std::unique_ptr<LXTextRegion> region(CreateRegion(band));
    region->Render(row, headerCell, kNoEndRow);
}

LXTextRegion* LXHTMLAbsPositionRenderer::CreateRegion(BandDefinition* band) {
    // The caller owns the region. It keeps the present instance_, so Attach has to come first.
    return new LXHTMLAbsPositionRegion(this, instance_, band);
}

void LXHTMLAbsPositionRenderer::EndDocument(shTextBuffer* out) {
    LXHTML32* w = Writer();
    if (out != nullptr) shTextBufferAppend(out, u"\r\n");
    if (w == nullptr) return;
    if (!OldNetscape()) {
        // The wrapper can be written only now, when all bands have been measured. It still ends up
        // ahead of them because it goes to the prefix section, not the body.
        int32_t height = contentHeight_;
        if (instance_->presentationStyle == lxStyleGraph) {
            height = GraphImageHeight(instance_);
        }
        std::u16string div = u"<DIV STYLE=\"position:relative; height:" + FormatLength(height, 1) + u"; width:" +
                             (contentWidth_ == 0 ? std::u16string(u"100%") : FormatLength(contentWidth_, 1));
        if ((instance_->backgroundColor & kTransparentBit) == 0) {
            char16_t color[64] = {};
            w->FormatColor(instance_->backgroundColor, color);
            div += std::u16string(u";background-color:") + color;
        } else if (settings_->browser.isMSIE) {
            div += u";background-color:transparent";
        }
        div += u"\"";
        if (WebControlMode()) {
            div += u" ID=\"";
            EscapeHtmlText(&div, GetControlObjectName(), false, false);
            div += u"\"";
        }
        div += u" >\r\n";
        w->AddToPrefix(div.c_str(), false);
        // Prepending puts the end tag directly after the body, ahead of anything already in the
        // suffix, just as appending to the prefix puts the opening tag directly before the body.
        w->AddToSuffix(u"</DIV>\r\n", true);
        LXHTMLRenderer::EndDocument(out);
    } else {
        // The completion script has to be in the writer before Assemble. The closing layer tag
        // goes straight to out, after the assembled page.
        if (WebControlMode() && ClientScript()) WriteControlCompletion();
        if (out != nullptr) {
            w->Assemble(out);
            shTextBufferAppend(out, u"</ILAYER>");
        }
    }
    if (out != nullptr) shTextBufferAppend(out, u"\r\n");
}
