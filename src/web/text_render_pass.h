// TextRenderPass: the fixed driver that walks a laid-out report band by band
// and row by row and calls a text renderer at each step.
#pragma once

#include <cstdint>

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
