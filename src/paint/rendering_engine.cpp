/*
 * Carries out a report's window calls and output writes for an instance and settings it borrows
 * and does not free. BindOutput sets up the state the rest relies on: it copies the output handle
 * out of the settings, keeps the settings pointer for the encoding and replaces the theme object
 * it owns. DrawText, InvalidateRect and UpdateWindow note their outcome in calls_, while a short
 * write is thrown as an exception. LXScreenRenderer filters the window calls before passing them
 * to the base class.
 */
#include "paint/rendering_engine.h"

#include <cstdio>

#include "core/instance.h"
#include "paint/ctrl_draw_service.h"
#include "platform/shr/datetime.h"
#include "platform/shr/files.h"
#include "platform/win/paint.h"

LXRenderingEngine::LXRenderingEngine(LXInstance* instance, const LXOutputSettings* settings) {
    BindOutput(instance, settings);
}

LXRenderingEngine::~LXRenderingEngine() {
    delete theme_;
}

void LXRenderingEngine::BindOutput(LXInstance* instance, const LXOutputSettings* settings) {
    instance_ = instance;
    settings_ = settings;
    output_ = settings != nullptr ? settings->output : nullptr;
    // On the constructor's call theme_ is still null from its member initializer, so the delete
    // does nothing; on a later call it frees the previous theme.
    delete theme_;
    theme_ = nullptr;
    // Themed drawing only for a report window, and only while every theme
    // class opens and visual styles are supported.
    if (instance != nullptr && instance->window != nullptr) theme_ = CreateCtrlDrawService(instance->window);
}

int LXRenderingEngine::DrawText(HDC dc, const char16_t* text, int length, RECT* rect, UINT format) {
    return DrawTextChecked(&calls_, dc, text, length, rect, format);
}

int LXRenderingEngine::Render() {
    return 0;
}

BOOL LXRenderingEngine::InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    return InvalidateRectChecked(&calls_, window, rect, erase);
}

void LXRenderingEngine::ResetTheme() {
    BindOutput(instance_, settings_);
    // Drawn again in the new look (or plainly, when themes went away).
    if (instance_ != nullptr && instance_->window != nullptr) ::InvalidateRect(instance_->window, nullptr, TRUE);
}

BOOL LXRenderingEngine::UpdateWindow(HWND window) {
    // The :: is needed: the plain name would find this method and recurse.
    BOOL ok = ::UpdateWindow(window);
    calls_.Record(ok != 0);
    return ok;
}

void LXRenderingEngine::WriteBytes(const void* data, size_t length) {
    size_t written = output_ != nullptr ? shFileWrite(output_, data, length) : 0;
    if (written < length) {
        throw LXSaveAsWriteException();
    }
}

void LXRenderingEngine::WriteString(std::u16string_view text) {
    int encoding = settings_ != nullptr ? settings_->encoding : 0;
    size_t written = output_ != nullptr ? shFileWriteEncoded(output_, text, encoding) : 0;
    // The measure is UTF-16 bytes whatever the encoding: 5 code units count as short below 10.
    // Empty text passes even without an output, since 0 < 0 is false.
    if (written < 2 * text.size()) {
        throw LXSaveAsWriteException();
    }
}

void LXRenderingEngine::FormatFractionalTime(std::u16string* destination, const shDateTime& value,
                                             char16_t decimalSeparator) {
    if (destination == nullptr || value.fraction == 0) {
        return;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%6.6ld", long(value.fraction));
    std::u16string text(1, decimalSeparator);
    for (const char* p = digits; *p != 0; ++p) {
        text += char16_t(*p);
    }
    // Stops at the last nonzero digit, which exists because a zero fraction has already returned:
    // 120000 leaves the separator and 12, 5000 leaves it and 005.
    while (!text.empty() && text.back() == u'0') {
        text.pop_back();
    }
    *destination += text;
}

namespace {

// The report whose window shows a nested child: the outermost parent.
LXInstance* OutermostReport(LXInstance* instance) {
    while (instance->HasNestedParent() && instance->parentInstance != nullptr) {
        instance = instance->parentInstance;
    }
    return instance;
}

}  // namespace

BOOL LXScreenRenderer::InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    LXInstance* in = instance();
    if (in == nullptr || (in->creationStyle & lxCreateWindowless) != 0) {
        return 1;
    }
    // Only the report's own window is redirected; a call for another window keeps its target.
    if (window == in->window && in->HasNestedParent()) {
        LXInstance* outer = OutermostReport(in);
        if (outer != in && outer->window != nullptr) {
            window = outer->window;
        }
    }
    return LXRenderingEngine::InvalidateRect(window, rect, erase);
}

BOOL LXScreenRenderer::UpdateWindow(HWND window) {
    LXInstance* in = instance();
    if (in == nullptr || (in->creationStyle & lxCreateWindowless) != 0) {
        return 1;
    }
    return LXRenderingEngine::UpdateWindow(window);
}
