/*
 * Switches a report to a resolution of 1000 per inch and back, and adjusts cell styles for push
 * buttons and edits. Begin saves the values that End restores, so a second Begin without an End
 * between them would save the 1000s over the real ones. ButtonContentStyle calls End and then
 * Begin around one measurement, and so expects the fine units to be in force.
 */
#include "web/fine_units.h"

#include "core/instance.h"
#include "core/units.h"
#include "platform/shr/clock.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "web/html32_writer.h"

void FineUnits::Begin(LXInstance* instance) {
    if (instance == nullptr) return;
    saved_[0] = instance->pixelsPerInchX;
    saved_[1] = instance->screenPixelsPerInchX;
    saved_[2] = instance->pixelsPerInchY;
    saved_[3] = instance->screenPixelsPerInchY;
    instance->pixelsPerInchX = instance->screenPixelsPerInchX = 1000;
    instance->pixelsPerInchY = instance->screenPixelsPerInchY = 1000;
}

void FineUnits::End(LXInstance* instance) {
    if (instance == nullptr || saved_[0] == -1) return;
    instance->pixelsPerInchX = saved_[0];
    instance->screenPixelsPerInchX = saved_[1];
    instance->pixelsPerInchY = saved_[2];
    instance->screenPixelsPerInchY = saved_[3];
}

CellStyle ButtonContentStyle(const CellStyle& button, LXInstance* instance, FineUnits* units) {
    CellStyle content = button;
    content.styleId = shUniqueNumber();
    content.x = content.y = 0;
    content.cursor = 4;
    content.transparent = 1;
    int32_t fivePixels = 5;
    if (instance != nullptr) {
        units->End(instance);
        // At 96 pixels per inch, five screen pixels are 5/96 inch, which is about 52 at 1000 per
        // inch.
        const int32_t screen = PixelsToUnitsY(instance, 5);
        units->Begin(instance);
        fivePixels = UnitsToPixelsY(instance, screen);
    }
    // A size of -1 is left alone, so that it keeps its special value instead of becoming a smaller
    // negative number.
    if (content.width != -1) content.width -= fivePixels;
    if (content.height != -1) content.height -= fivePixels;
    return content;
}

void DropButtonFaceColor(CellStyle* style) {
    if (!style->transparent && style->backColor != 0xFFFFFFFFu &&
        ResolveColorCode(style->backColor) == GetSysColor(COLOR_BTNFACE))
        style->backColor = 0xFFFFFFFFu;
}

void DropWindowColorOf(CellStyle* style, bool isMSIE) {
    if (style->borderStyle == 5 && !style->transparent && style->backColor != 0xFFFFFFFFu &&
        ResolveColorCode(style->backColor) == GetSysColor(COLOR_WINDOW)) {
        style->backColor = 0xFFFFFFFFu;
        if (isMSIE) {
            style->borderWidthKind = 3;
            style->borderWidth = -1;
        }
    }
}
