// LXHTMLAbsPositionRenderer: writes a report as positioned boxes that keep
// its own layout: every band row is a box stacked below the one before it,
// every object inside is placed by its style (the HTML 4.0 writer writes the
// positions), and the page is wrapped in a relatively positioned division
// sized to the content (an inline layer for Netscape before 6).
#pragma once

#include <cstdint>

#include "web/html_renderer.h"

class LXHTMLAbsPositionRenderer : public LXHTMLRenderer {
public:
    explicit LXHTMLAbsPositionRenderer(LXHTMLGenArgs* settings);

    void Attach(LXInstance* instance) override;
    void BeginDocument() override;
    bool RendersBackground() override;
    bool RendersForeground() override;
    bool RendersZeroHeightBands() override;
    void RenderBand(BandDefinition* band, int32_t row, int headerCell) override;
    LXTextRegion* CreateRegion(BandDefinition* band) override;
    void EndDocument(shTextBuffer* out) override;

    // The top of the next band row and the right edge of the widest object,
    // pixels (the drop-down frame sizes itself by the height).
    int32_t GetContentHeight() const { return contentHeight_; }
    int32_t GetContentWidth() const { return contentWidth_; }

private:
    friend class LXHTMLAbsPositionRegion;
    bool OldNetscape() const;

    int32_t contentHeight_ = 0;
    int32_t contentWidth_ = 0;
};
