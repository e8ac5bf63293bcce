// A rich-text control module for tests: it takes the creation of a rich-text
// report window as the real control would, puts its record into the
// window's property, answers one private message, and logs what it saw
// (read through FakeRtcLog).
#include <string>

#include "core/richtext_control.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

// Turns a window's creation into a log line plus a heap record stored under the window's property;
// the record carries the procedure that takes the other messages. RTC_WndProc saves the host's
// call table in gHost, which ControlProc reads, so creation has to come first. Both append to the
// one gLog until it is reset.
#define FAKE_RTC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string gLog;
const RichTextHostCalls* gHost = nullptr;

std::string Ascii(const char16_t* text) {
    std::string out;
    // A null pointer gives an empty string, and each UTF-16 unit from 128 up becomes one '?'.
    for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out.push_back(*p < 128 ? char(*p) : '?');
    return out;
}

void Log(const std::string& line) { gLog += line + ";"; }

LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kRichTextFieldMessage: {
        auto* notice = reinterpret_cast<const RichTextFieldNotice*>(lParam);
        Log("field " + Ascii(notice->name) + "=" + Ascii(notice->expression) + "|" + Ascii(notice->format));
        return 0;
    }
    case kRichTextRefreshMessage:
        Log("refresh");
        return 0;
    case WM_USER + 7:
        Log("asked " + std::to_string(wParam));
        return 42;
    case WM_DESTROY: {
        Log("destroy");
        // Taking the property off hands back the record that RTC_WndProc allocated with new, so it
        // is deleted here.
        auto* record = static_cast<RichTextControlRecord*>(gHost->removeProperty(window, kRichTextControlProperty));
        delete record;
        return 0;
    }
    default:
        return gHost->defaultProc(window, message, wParam, lParam);
    }
}

}  // namespace

FAKE_RTC_EXPORT LRESULT RTC_WndProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_CREATE) return 0;
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* block = static_cast<const RichTextCreateBlock*>(create->lpCreateParams);
    gHost = block->host;
    // The style is masked to two bits and logged in decimal: with both set it reads 3145728.
    Log("create hbar=" + std::to_string(block->horizontalScrollBar) +
        " vbar=" + std::to_string(block->verticalScrollBar) + " toolbar=" + std::to_string(block->toolBar) +
        " scale=" + std::to_string(block->unitScale) + " style=" + std::to_string(create->style & 0x300000));
    gHost->setProperty(window, kRichTextControlProperty, new RichTextControlRecord{ControlProc});
    return 0;
}

// The pointer refers to gLog's own buffer, so copy the text before more is logged or the log is
// reset.
FAKE_RTC_EXPORT const char* FakeRtcLog() { return gLog.c_str(); }
FAKE_RTC_EXPORT void FakeRtcReset() { gLog.clear(); }
