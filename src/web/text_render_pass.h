// TextRenderPass: the fixed driver that walks a laid-out report band by band
// and row by row and calls a text renderer at each step.
#pragma once

#include <cstdint>

class LXTextRegion;
class LXTextRenderer;
struct LXInstance;
struct shTextBuffer;

class TextRenderPass {
public:
    // Binds the two for one run; owns neither.
    TextRenderPass(LXTextRenderer* renderer, LXInstance* instance) : renderer_(renderer), instance_(instance) {}
    // Runs the whole protocol once. closingHeaderCell is the header-cell flag
    // of the summary and footer bands (1 for plain text, else 0).
    void Run(shTextBuffer* out, int closingHeaderCell);

private:
    LXTextRenderer* renderer_;
    LXInstance* instance_;
};

// The same pass a row at a time, for a report without groups whose rows are
// handed over as they are fetched (each earlier row let go, the latest kept
// at the buffer's start): the opening bands once the first row is in, a
// detail step per row, the closing bands at the latest row once all came.
// What it renders is what Run renders over the same rows kept.
class TextRenderSteps {
public:
    TextRenderSteps(LXTextRenderer* renderer, LXInstance* instance) : renderer_(renderer), instance_(instance) {}
    ~TextRenderSteps();
    TextRenderSteps(const TextRenderSteps&) = delete;
    TextRenderSteps& operator=(const TextRenderSteps&) = delete;
    // A fetched row: its place in the buffer now.
    void Row(int32_t row);
    // Every row came: the latest is at last (-1 when none came).
    void Finish(int32_t last, shTextBuffer* out, int closingHeaderCell);

private:
    void Open(int32_t first);
    void SetRow(int32_t row);

    LXTextRenderer* renderer_;
    LXInstance* instance_;
    LXTextRegion* detail_ = nullptr;
    bool opened_ = false;
    bool savedRow_ = false;
    int32_t saved_ = 0;  // the table's current row before the pass
};
