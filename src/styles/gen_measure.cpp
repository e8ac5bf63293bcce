/*
 * Measures the screen and its fonts for the report generator through two implementations of one
 * interface. The first asks GDI, taking a screen device context for each question and giving it
 * back before it returns. The second answers every question with failure, so that callers do
 * without screen values. Failure is false or a width of -1, and the output values are then left
 * untouched.
 */
#include "styles/gen_measure.h"

#include <string>

#include "platform/win/gdiconst.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// The screen device context for the time of one question.
class ScreenDC {
public:
    // A null window asks for the whole screen. The result can be null, which each user of the
    // class tests.
    ScreenDC() : dc_(GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
    }
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// A font selected into a device context for the time of one question.
class SelectedFont {
public:
    // The old font is remembered only if the new one could be created; otherwise the context keeps
    // its font and ok() is false.
    SelectedFont(HDC dc, const LOGFONTW& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
        if (font_ != nullptr) old_ = SelectObject(dc_, font_);
    }
    ~SelectedFont() {
        if (font_ == nullptr) return;
        // The old font goes back first, because GDI must not delete an object that is still
        // selected.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    bool ok() const { return font_ != nullptr; }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_ = nullptr;
};

class ScreenMeasure : public GenMeasure {
public:
    bool Screen(int* charWidth, int* charHeight, int* dpiX, int* dpiY, int* screenWidth) override {
        // No font is selected here, so the character size is that of the context's default font.
        ScreenDC dc;
        TEXTMETRICW tm{};
        if (dc.get() == nullptr || !GetTextMetricsW(dc.get(), &tm)) return false;
        *charWidth = tm.tmAveCharWidth;
        *charHeight = tm.tmHeight;
        *dpiX = GetDeviceCaps(dc.get(), LOGPIXELSX);
        *dpiY = GetDeviceCaps(dc.get(), LOGPIXELSY);
        *screenWidth = GetSystemMetrics(SM_CXSCREEN);
        return true;
    }
    bool Font(const LOGFONTW& font, int* lineHeight, int* averageWidth, int* points) override {
        ScreenDC dc;
        if (dc.get() == nullptr) return false;
        // Declared after the device context and so destroyed before it: the font is deselected
        // while the context still exists.
        SelectedFont selected(dc.get(), font);
        TEXTMETRICW tm{};
        // The values are written only after this test. The point size leaves out the internal
        // leading: a height of 20 with a leading of 4 at 96 dpi gives 16 * 72 / 96 = 12.
        if (!selected.ok() || !GetTextMetricsW(dc.get(), &tm)) return false;
        *lineHeight = tm.tmHeight + tm.tmExternalLeading;
        *averageWidth = tm.tmAveCharWidth;
        *points = MulDiv(tm.tmHeight - tm.tmInternalLeading, 72, GetDeviceCaps(dc.get(), LOGPIXELSY));
        return true;
    }
    int LineWidth(const LOGFONTW& font, std::u16string_view line) override {
        ScreenDC dc;
        if (dc.get() == nullptr) return -1;
        SelectedFont selected(dc.get(), font);
        if (!selected.ok()) return -1;
        std::u16string text(line);
        SIZE size{};
        // Empty text skips the call and has width 0, which callers can tell from the -1 of a
        // failure.
        if (!text.empty() && !GetTextExtentPoint32W(dc.get(), text.c_str(), int(text.size()), &size)) return -1;
        return int(size.cx);
    }
};

class NoScreenMeasure : public GenMeasure {
public:
    bool Screen(int*, int*, int*, int*, int*) override { return false; }
    bool Font(const LOGFONTW&, int*, int*, int*) override { return false; }
    int LineWidth(const LOGFONTW&, std::u16string_view) override { return -1; }
};

}  // namespace

GenMeasure& ScreenGenMeasure() {
    // Created on the first call and shared by all callers, who don't own it; it has no state of
    // its own.
    static ScreenMeasure measure;
    return measure;
}

GenMeasure& FixedGenMeasure() {
    static NoScreenMeasure measure;
    return measure;
}
