// The print dialog of a print job: the report's print settings and its
// page count (as its print preview lays it out) shown in the window
// system's print dialog, and the user's choice applied to the report.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/instance.h"
#include "core/instance_registry.h"
#include "definition/describe_entry.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "paint/print_manager.h"
#include "platform/shr/pool.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

// A described value as text (empty when there is none); the pool string
// is freed.
std::u16string Described(LXInstance* in, const char16_t* request) {
    char16_t* text = DescribeInstance(in, request);
    std::u16string out = text != nullptr ? text : u"";
    if (text != nullptr) shPoolFree(in->pool, text);
    return out;
}

bool ModifyKeepingState(LXInstance* in, const std::u16string& request) {
    return ModifyKeepingSyntaxState(in, request.c_str());
}

std::u16string Number(int32_t v) {
    std::string digits = std::to_string(v);
    return std::u16string(digits.begin(), digits.end());
}

int16_t Short(int v) { return int16_t(std::clamp(v, 0, 32767)); }

}  // namespace

int32_t PrintManager::CountPages() {
    LXInstance* in = instance_;
    // A report that previews already has its pages; one that does not goes
    // into preview for the count and comes back out of it.
    bool previewing = in->Flag2(lxFlag2PrintPreview);
    // The window's own print manager follows the Modify; a passing one (a
    // report without a window) lays the preview out itself.
    bool passing = in->root == nullptr || in->root->printManager != this;
    GroupDefinition* first = in->groups;
    uint8_t reset = first != nullptr ? first->resetPageCount : 0;
    if (first != nullptr) first->resetPageCount = 0;
    if (!previewing) {
        ModifyKeepingState(in, u"lorvantine.print.preview=yes");
        if (passing && IsLiveInstance(in)) UpdatePreviewMetrics();
    }
    std::u16string count = IsLiveInstance(in) ? Described(in, u"evaluate('pagecount()', 1)") : u"";
    if (!previewing && IsLiveInstance(in)) {
        ModifyKeepingState(in, u"lorvantine.print.preview=no");
        if (passing && IsLiveInstance(in)) UpdatePreviewMetrics();
    }
    if (!IsLiveInstance(in)) return 0;
    if (first != nullptr) first->resetPageCount = reset;
    int32_t pages = 0;
    for (char16_t c : count) {
        if (c < u'0' || c > u'9' || pages > 100000000) return 0;
        pages = pages * 10 + (c - u'0');
    }
    return pages;
}

void PrintManager::PaperOfReport(int* width, int* height) {
    LXInstance* in = instance_;
    *width = *height = 0;
    HDC dc = CreatePrinterDC(false);
    if (dc == nullptr) return;
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX > 0 && dpiY > 0) {
        *width = int(int64_t(GetDeviceCaps(dc, PHYSICALWIDTH)) * 254 / dpiX);
        *height = int(int64_t(GetDeviceCaps(dc, PHYSICALHEIGHT)) * 254 / dpiY);
    }
    DeleteDC(dc);
    // The device stands as the report turns it: the paper's own sides are
    // the other way round in landscape.
    PrinterConfig config;
    const bool named = in->printerName != nullptr && in->printerName[0] != 0;
    const bool printerLandscape = lvGdiGetPrinter(named ? in->printerName : u"", &config) && config.landscape;
    if (in->printOrientation == 1 || (in->printOrientation == 0 && printerLandscape)) std::swap(*width, *height);
}

HDC PrintManager::RunPrintDialog() {
    LXInstance* in = instance_;
    bool richText = in->presentationStyle == lxStyleRichText;
    lvPrintChoice choice;
    choice.collate = in->Flag3(lxFlag3CollateCopies);
    choice.copies = std::max<int>(in->printCopies, 1);
    choice.orientation = in->printOrientation;
    choice.color = in->printColorMode;
    choice.duplex = in->printDuplex;
    choice.paperSize = in->printPaperSize;
    choice.paperSource = in->printPaperSource;
    choice.scale = in->printScale;
    choice.quality = in->printQuality;
    if (in->printerName != nullptr) choice.printerName = in->printerName;
    // The dialog starts on the paper the report's pages are laid out on, so
    // that what it prints is what the preview shows.
    PaperOfReport(&choice.paperWidth, &choice.paperHeight);
    if (!richText) {
        int32_t pages = CountPages();
        if (!IsLiveInstance(in)) return nullptr;
        if (pages > 0) {
            choice.maxPage = choice.toPage = pages;
        }
        // And on the report's own range of pages.
        const std::vector<PrintPageRange> range = ParsePageRange(in->printPageRange);
        if (!range.empty()) {
            choice.pageChoice = true;
            choice.fromPage = range.front().from;
            choice.toPage = range.front().to;
            if (range.size() > 1) choice.pages = in->printPageRange;
        }
    }
    HDC dc = lvShowPrintDialog(in->window, &choice);
    if (dc == nullptr) return nullptr;
    // The context the report's own settings give replaces the dialog's.
    DeleteDC(dc);
    if (!IsLiveInstance(in)) return nullptr;
    if (!richText) {
        // The range from numbers only (a list of ranges read and written
        // again).
        std::u16string pages;
        if (choice.pageChoice && !choice.pages.empty()) {
            for (const PrintPageRange& r : ParsePageRange(choice.pages.c_str())) {
                if (!pages.empty()) pages += u",";
                pages += Number(r.from) + u"-" + Number(r.to);
            }
        } else if (choice.pageChoice) {
            pages = Number(choice.fromPage) + u"-" + Number(choice.toPage);
        }
        ModifyKeepingState(in, u"lorvantine.print.page.range='" + pages + u"'");
        if (!IsLiveInstance(in)) return nullptr;
    }
    in->SetFlag3(lxFlag3CollateCopies, choice.collate);
    in->printCopies = Short(std::max(choice.copies, 1));
    in->printOrientation = Short(choice.orientation);
    in->printColorMode = Short(choice.color);
    in->printDuplex = Short(choice.duplex);
    in->printPaperSize = Short(choice.paperSize);
    in->printPaperSource = Short(choice.paperSource);
    in->printScale = Short(choice.scale);
    in->printQuality = Short(choice.quality);
    // The chosen printer when the window system knows it, else the one the
    // report names.
    PrinterConfig config;
    if (!choice.printerName.empty() && lvGdiGetPrinter(choice.printerName, &config) &&
        config.name == choice.printerName)
        return CreateDeviceContext(choice.printerName);
    return CreatePrinterDC(false);
}
