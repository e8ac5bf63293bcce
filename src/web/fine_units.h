// What the HTML 4.0 and XHTML writers share about measures and looks: the
// report's resolution at 1000 per inch while such a writer lives, the look
// of a push button's content, and the two colour adjustments of push
// buttons and edits.
#pragma once

#include <cstdint>

#include "web/text_renderer.h"

struct LXInstance;

// The report's four resolution words set to 1000 per inch (the old values
// kept) and put back.
class FineUnits {
public:
    void Begin(LXInstance* instance);
    void End(LXInstance* instance);

private:
    int16_t saved_[4] = {-1, -1, -1, -1};
};

// The look of a push button's content: the button's, with a new style id,
// at the button's corner, the hand cursor, transparent, and five screen
// pixels (measured with the fine units set aside) smaller each way.
CellStyle ButtonContentStyle(const CellStyle& button, LXInstance* instance, FineUnits* units);
// Push buttons: an opaque style on the button face writes no background.
void DropButtonFaceColor(CellStyle* style);
// Edits: a lowered, opaque style on the window colour writes no background
// (and, for Internet Explorer, no border width).
void DropWindowColorOf(CellStyle* style, bool isMSIE);
