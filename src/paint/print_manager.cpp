// The print manager's printer: the device context with its device mode,
// the margins in printer pixels, the page range and the output file.
#include "paint/print_manager.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/instance.h"
#include "core/units.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"

namespace {

// Turns the report's print settings into what a print job works with: page pairs, output file,
// printer device context and margins. CreatePrinterDC settles on a printer name, then
// CreateDeviceContext opens it with the device mode that BuildDevMode fills from the instance. Two
// fields carry results past these calls: printerCopies_ says whether the device mode asks the
// printer for the copies, and destinationRefusal_ says why no context could be had. ComputeMargins
// needs an open context, because it subtracts the strips that the printer cannot reach. The page
// range functions use no manager state.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The terminating zero is no blank, so the loop stops at the end of the text.
void SkipBlanks(const char16_t*& p) {
    while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n') ++p;
}

// An unsigned integer at p (moved past it); false when none is there or it
// does not fit.
bool ReadInteger(const char16_t*& p, int32_t* out) {
    SkipBlanks(p);
    if (!IsDigit(*p)) return false;
    int64_t v = 0;
    while (IsDigit(*p)) {
        v = v * 10 + (*p - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however many digits follow;
        // 2147483648 is refused.
        if (v > INT32_MAX) return false;
        ++p;
    }
    *out = int32_t(v);
    return true;
}

}  // namespace

std::vector<PrintPageRange> ParsePageRange(const char16_t* text) {
    std::vector<PrintPageRange> ranges;
    if (text == nullptr) return ranges;
    const char16_t* p = text;
    for (;;) {
        int32_t from = 0;
        if (!ReadInteger(p, &from)) break;
        int32_t to = from;
        SkipBlanks(p);
        if (*p == u'-') {
            ++p;
            if (!ReadInteger(p, &to)) break;
            SkipBlanks(p);
        }
        // Tested before the pair is stored: "1-3,5 6" keeps 1 to 3 and drops the 5, because a 6
        // follows it where a comma or the end must stand.
        if (*p != u',' && *p != 0) break;
        // A reversed pair such as 5-2 is stored as it stands. No page lies in it, yet the list is
        // no longer empty, so on its own it selects no page.
        ranges.push_back(PrintPageRange{from, to});
        if (*p == 0) break;
        ++p;
    }
    return ranges;
}

bool PagePrinted(const std::vector<PrintPageRange>& ranges, int include, int32_t page) {
    if (!ranges.empty() &&
        std::none_of(ranges.begin(), ranges.end(), [page](const PrintPageRange& r) { return page >= r.from && page <= r.to; }))
        return false;
    // The parity test narrows what the pairs let through: with the pair 2-5 and include 1, pages 2
    // and 4 print.
    if (include == 1 && page % 2 != 0) return false;
    if (include == 2 && page % 2 == 0) return false;
    return true;
}

std::u16string PrintManager::OutputFile() const {
    if (!outputFile_.empty()) return outputFile_;
    const char16_t* named = instance_ != nullptr ? instance_->printFileName : nullptr;
    if (named == nullptr || named[0] == 0) return {};
    // The report's own file name only inside a folder the settings allow.
    std::string allowed = shAllowedOutputPath(shPathUse::PrintFile, named);
    return allowed.empty() ? std::u16string() : text16::FromUtf8(allowed);
}

bool PrintManager::BuildDevMode(const char16_t* device, DEVMODEW* mode) {
    LXInstance* in = instance_;
    std::memset(mode, 0, sizeof *mode);
    std::u16string name = device != nullptr ? device : u"";
    // At most 31 characters, so the zeroed 32-character field keeps its terminator.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), mode->dmDeviceName);
    // Cleared on each build, so that an answer for an earlier printer does not carry over to this
    // one.
    printerCopies_ = false;
    bool collate = in->Flag3(lxFlag3CollateCopies);
    if (in->printCopies >= 2 && !collate && in->presentationStyle != lxStyleRichText) {
        // The printer makes the copies when its driver can make that many.
        int most = DeviceCapabilitiesW(device, nullptr, DC_COPIES, nullptr, nullptr);
        // DeviceCapabilitiesW answers -1 on failure, which is below the two or more copies wanted
        // here, so a failed query leaves the copies out of the device mode.
        if (most >= in->printCopies) {
            printerCopies_ = true;
            mode->dmFields |= DM_COPIES;
            mode->dmCopies = in->printCopies;
        }
    }
    if (in->printDuplex != 0) {
        mode->dmFields |= DM_DUPLEX;
        // The device mode numbers the two double-sided kinds the other way round, hence 2 becomes
        // 3 and 3 becomes 2; other nonzero values ask for single-sided.
        mode->dmDuplex = short(in->printDuplex == 2 ? 3 : in->printDuplex == 3 ? 2 : 1);
    }
    if (in->printPaperSize == 256 && in->customPageWidth > 0 && in->customPageLength > 0) {
        // Millimetres.
        mode->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        // The device mode counts tenths of a millimetre, so 210 becomes 2100; the cap keeps the
        // value within a short.
        mode->dmPaperWidth = short(std::min<int32_t>(in->customPageWidth * 10, SHRT_MAX));
        mode->dmPaperLength = short(std::min<int32_t>(in->customPageLength * 10, SHRT_MAX));
    } else if (in->printPaperSize == 255 && in->customPageWidth > 0 && in->customPageLength > 0) {
        // Report units, at the screen's resolution.
        int32_t dpiX = in->screenPixelsPerInchX > 0 ? in->screenPixelsPerInchX : 96;
        int32_t dpiY = in->screenPixelsPerInchY > 0 ? in->screenPixelsPerInchY : 96;
        // With printing on, units convert at the printer's resolution, which would not match the
        // screen dpi divided by below. The flag is put back once both sizes are converted.
        bool printing = in->Flag2(lxFlag2Printing);
        in->SetFlag2(lxFlag2Printing, false);
        // Pixels to tenths of a millimetre, 254 to the inch: 816 pixels at 96 dpi give 2159.
        int64_t w = int64_t(UnitsToPixelsX(in, in->customPageWidth)) * 254 / dpiX;
        int64_t h = int64_t(UnitsToPixelsY(in, in->customPageLength)) * 254 / dpiY;
        in->SetFlag2(lxFlag2Printing, printing);
        mode->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        mode->dmPaperWidth = short(std::clamp<int64_t>(w, 1, SHRT_MAX));
        mode->dmPaperLength = short(std::clamp<int64_t>(h, 1, SHRT_MAX));
    } else if (in->printPaperSize > 0 && in->printPaperSize < 255) {
        mode->dmFields |= DM_PAPERSIZE;
        mode->dmPaperSize = in->printPaperSize;
    }
    if (in->printPaperSource != 0) {
        mode->dmFields |= DM_DEFAULTSOURCE;
        mode->dmDefaultSource = in->printPaperSource;
    }
    if (in->printColorMode == 1 || in->printColorMode == 2) {
        mode->dmFields |= DM_COLOR;
        mode->dmColor = in->printColorMode == 1 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    }
    if (in->printQuality != 0) {
        mode->dmFields |= DM_PRINTQUALITY;
        // Negative values are the device mode's named qualities, from -4 for high to -1 for draft;
        // a positive one would be read as dots per inch.
        mode->dmPrintQuality = short(in->printQuality == 2 ? -3 : in->printQuality == 3 ? -2 : in->printQuality == 4 ? -1 : -4);
    }
    if (in->printScale != 0) {
        mode->dmFields |= DM_SCALE;
        mode->dmScale = in->printScale;
    }
    if (in->printOrientation == 1 || in->printOrientation == 2) {
        mode->dmFields |= DM_ORIENTATION;
        mode->dmOrientation = in->printOrientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    return mode->dmFields != 0;
}

HDC PrintManager::CreatePrinterDC(bool) {
    LXInstance* in = instance_;
    if (in == nullptr) return nullptr;
    // The printer the report names, else the default one.
    std::u16string device;
    PrinterConfig config;
    const char16_t* named = in->printerName;
    if (named != nullptr && named[0] != 0) {
        // The name found must equal the name asked for exactly; otherwise the printer counts as
        // not found and the default printer is considered.
        if (lvGdiGetPrinter(named, &config) && config.name == named) {
            device = named;
        } else if (in->Flag1(lxFlag1CanUseDefaultPrinter) && lvGdiGetPrinter(u"", &config)) {
            device = config.name;
        } else {
            destinationRefusal_ = "the printer '" + text16::ToUtf8(named) + "' that print.printername names was not found" +
                                  (in->Flag1(lxFlag1CanUseDefaultPrinter) ? " and there is no default printer"
                                                                          : " (print.canusedefaultprinter is not set)") +
                                  "; nothing was printed";
            return nullptr;
        }
    } else if (lvGdiGetPrinter(u"", &config)) {
        device = config.name;
    } else {
        destinationRefusal_ = "the report names no printer and there is no default printer; nothing was printed";
        return nullptr;
    }
    HDC dc = CreateDeviceContext(device);
    if (dc == nullptr) destinationRefusal_ = "the printer '" + text16::ToUtf8(device) + "' could not be opened; nothing was printed";
    return dc;
}

HDC PrintManager::CreateDeviceContext(const std::u16string& device) {
    device_ = device;
    // The device mode is never prompted for: the print dialog asks first.
    DEVMODEW mode;
    HDC dc = nullptr;
    if (BuildDevMode(device.c_str(), &mode)) dc = CreateDCW(u"WINSPOOL", device.c_str(), nullptr, &mode);
    if (dc == nullptr) {
        // The second attempt passes no device mode, so no copy count reaches the printer and the
        // flag must not claim one did.
        printerCopies_ = false;
        dc = CreateDCW(u"WINSPOOL", device.c_str(), nullptr, nullptr);
    }
    return dc;
}

PrintMargins PrintManager::ComputeMargins(HDC dc, int32_t vertRes, int32_t horzRes) {
    LXInstance* in = instance_;
    PrintMargins m;
    m.roomDown = vertRes;
    if (in == nullptr || (in->creationStyle & 0x100) != 0) return m;
    // The report's zoom must not scale the margins on paper, so it is set to 0 for the conversions
    // and put back after them.
    int16_t zoom = in->zoom;
    in->zoom = 0;
    m.left = UnitsToPixelsX(in, in->printMarginLeft);
    m.top = UnitsToPixelsY(in, in->printMarginTop);
    if (in->printMarginRight >= 0) {
        m.right = UnitsToPixelsX(in, in->printMarginRight);
    } else {
        // The printed width measured from the left margin.
        m.right = std::max(horzRes - m.left - UnitsToPixelsX(in, -in->printMarginRight), 0);
    }
    if (in->printMarginBottom >= 0) {
        m.bottom = UnitsToPixelsY(in, in->printMarginBottom);
    } else {
        m.bottom = std::max(vertRes - m.top - UnitsToPixelsY(in, -in->printMarginBottom), 0);
    }
    in->zoom = zoom;
    // The paper's unprintable strips are margin already.
    int32_t offX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    int32_t offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    int32_t stripRight = GetDeviceCaps(dc, PHYSICALWIDTH) - offX - horzRes;
    int32_t stripBottom = GetDeviceCaps(dc, PHYSICALHEIGHT) - offY - vertRes;
    // From here the margins count from the printable area's edge instead of the paper's: 300
    // pixels with a 100-pixel strip leave 200, and a margin narrower than its strip becomes 0.
    m.left = std::max(m.left - offX, 0);
    m.top = std::max(m.top - offY, 0);
    m.right = std::max(m.right - stripRight, 0);
    m.bottom = std::max(m.bottom - stripBottom, 0);
    // Taken before the margins are reset below, so the caller can still see that they did not fit:
    // 3000 pixels with margins of 1800 and 1500 give -300.
    m.roomDown = vertRes - m.top - m.bottom;
    // Margins that use up the whole width are both dropped, so the printable width stays usable.
    if (m.left + m.right >= horzRes) m.left = m.right = 0;
    if (m.top + m.bottom >= vertRes) m.top = m.bottom = 0;
    return m;
}
