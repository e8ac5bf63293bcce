#include "paint/page_room.h"

#include <algorithm>

#include "core/instance.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "paint/band_regions.h"
#include "paint/print_manager.h"
#include "platform/shr/text16.h"

namespace {

// The report's units by name, for messages.
const char16_t* UnitsName(const LXInstance* in) {
    switch (in->units) {
    case 1: return u"pixels";
    case 2: return u"thousandths of an inch";
    case 3: return u"thousandths of a centimetre";
    default: return u"report units";
    }
}

std::u16string Number(int32_t v) { return text16::FromUtf8(std::to_string(v)); }

// Printer pixels in report units: the most units that fit in them (a
// room), or the fewest that cover them (a need).
int32_t UnitsIn(const LXInstance* in, int32_t pixels, bool across) {
    auto toPixels = [&](int32_t u) { return across ? UnitsToPixelsX(in, u) : UnitsToPixelsY(in, u); };
    int32_t u = across ? PixelsToUnitsX(in, pixels) : PixelsToUnitsY(in, pixels);
    // The conversion is off by a unit or two at most either way.
    for (int step = 0; step < 8 && u > 0 && toPixels(u) > pixels; ++step) --u;
    for (int step = 0; step < 8 && toPixels(u + 1) <= pixels; ++step) ++u;
    return u;
}
int32_t UnitsFor(const LXInstance* in, int32_t pixels, bool across) {
    int32_t u = UnitsIn(in, pixels, across);
    return (across ? UnitsToPixelsX(in, u) : UnitsToPixelsY(in, u)) < pixels ? u + 1 : u;
}

// What must share a page below the header bands and above the footer, in
// printer pixels, and its name.
struct Body {
    int32_t pixels = 0;
    const char16_t* what = u"";
};

Body BodyOfPage(const LXInstance* in) {
    // The group bands as the row layout places them: every group's header
    // above a row that begins the outermost group (at a page's top too),
    // every group's trailer below a row that ends it, each stack measured
    // whole.
    int32_t headers = 0, trailers = 0;
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        if (g->header != nullptr) headers += g->header->height;
        if (g->trailer != nullptr) trailers += g->trailer->height;
    }
    const int32_t groups = UnitsToPixelsY(in, headers) + UnitsToPixelsY(in, trailers);
    const int32_t row = BandPixelHeight(in, in->detailBand) + groups;
    const BandDefinition* summary = in->summaryBand;
    const int32_t total = summary != nullptr && summary->firstGob != nullptr ? BandPixelHeight(in, summary) : 0;
    if (total > row) return {total, u"the header, the footer and the summary need "};
    if (groups > 0)
        return {std::max(row, 1),
                u"the header, the footer and one detail row with its group headers and trailers need "};
    return {std::max(row, 1), u"the header, the footer and one detail row need "};
}

}  // namespace

void LabelRoom(const LXInstance* in, const PrintMargins& margins, const PrinterPage& page, int32_t* width,
               int32_t* height) {
    *width = page.printableWidth - margins.left - margins.right;
    *height = DetailAreaHeight(in, page.printableHeight - margins.top - margins.bottom);
}

std::u16string MarginsLeaveNoRoom(LXInstance* in, const PrintMargins& margins, const PrinterPage& page) {
    if ((in->creationStyle & 0x100) != 0) return std::u16string();
    int32_t frame = 0;
    for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next) frame += BandPixelHeight(in, b) + 1;
    frame += BandPixelHeight(in, in->footerBand);
    const bool labels = in->presentationStyle == lxStyleLabel;
    // A label report prints as many labels as a page holds, but one at least.
    Body body = labels ? Body{std::max(UnitsToPixelsY(in, in->labelHeight), 1), u"one label needs "} : BodyOfPage(in);
    const int32_t across = labels ? std::max(UnitsToPixelsX(in, in->labelWidth), 1) : 0;
    const int32_t roomAcross = page.printableWidth - margins.left - margins.right;
    const bool down = margins.roomDown < frame + body.pixels;
    if (!down && roomAcross >= across) return std::u16string();
    // In the report's units, as its margins are given.
    int16_t zoom = in->zoom;
    in->zoom = 0;
    std::u16string why;
    if (down) {
        const int32_t paper = UnitsIn(in, page.paperHeight, false);
        const int32_t room = UnitsIn(in, std::max(margins.roomDown, 0), false);
        const int32_t need = UnitsFor(in, frame + body.pixels, false);
        // A negative bottom margin gives the printed height below the top one.
        const std::u16string bottom = in->printMarginBottom >= 0
                                          ? u"bottom " + Number(in->printMarginBottom)
                                          : u"printed height " + Number(-in->printMarginBottom);
        why = u"the print margins (top " + Number(in->printMarginTop) + u", " + bottom + u", in " + UnitsName(in) +
              u") leave " + Number(room) + u" of the page's height of " + Number(paper) + u" to print on, and " +
              body.what + Number(need) + u" on every page";
    } else {
        const int32_t paper = UnitsIn(in, page.paperWidth, true);
        const int32_t room = UnitsIn(in, std::max(roomAcross, 0), true);
        const int32_t need = UnitsFor(in, across, true);
        const std::u16string right = in->printMarginRight >= 0 ? u"right " + Number(in->printMarginRight)
                                                               : u"printed width " + Number(-in->printMarginRight);
        why = u"the print margins (left " + Number(in->printMarginLeft) + u", " + right + u", in " + UnitsName(in) +
              u") leave " + Number(room) + u" of the page's width of " + Number(paper) +
              u" to print on, and one label needs " + Number(need) + u" across";
    }
    in->zoom = zoom;
    return why;
}
