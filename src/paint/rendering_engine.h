// The rendering engines: LXRenderingEngine, the base through which a report
// draws text, invalidates and updates windows and writes output files (the
// save-as data renderers extend it), and LXScreenRenderer, the one every
// report window owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "paint/draw_helpers.h"
#include "platform/win/types.h"

struct LXInstance;
struct shDateTime;
struct shFile;
class LXCtrlDrawService;

// What a data renderer writes to: the open output and its text encoding
// (the codes of shFileWriteText).
struct LXOutputSettings {
    shFile* output = nullptr;
    int encoding = 0;
};

// A write that put fewer bytes into the output than asked; only the data
// renderers' Render catches it (it closes the output and answers -1).
class LXSaveAsWriteException : public std::exception {
public:
    const char* what() const noexcept override { return "short write to the output file"; }
};

class LXRenderingEngine {
public:
    LXRenderingEngine(LXInstance* instance, const LXOutputSettings* settings);
    virtual ~LXRenderingEngine();
    LXRenderingEngine(const LXRenderingEngine&) = delete;
    LXRenderingEngine& operator=(const LXRenderingEngine&) = delete;

    // DrawTextExW with a tab length of 1; the error is recorded.
    virtual int DrawText(HDC dc, const char16_t* text, int length, RECT* rect, UINT format);
    // The data renderers write the whole report here; 0.
    virtual int Render();
    virtual BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
    // Drops the theme object and binds again (the system theme changed).
    virtual void ResetTheme();
    virtual BOOL UpdateWindow(HWND window);

    // Keeps the instance and settings, forgets the output file and binds the
    // theme object: a report window keeps one only while visual-style
    // themes are available (by default there are none, and controls draw
    // plainly).
    void BindOutput(LXInstance* instance, const LXOutputSettings* settings);
    // Write to the settings' output; a short write throws
    // LXSaveAsWriteException.
    void WriteBytes(const void* data, size_t length);
    void WriteString(std::u16string_view text);

    // Appends the microseconds of a time ("%s%6.6ld" with the decimal
    // separator, trailing zeros removed); nothing when they are 0.
    static void FormatFractionalTime(std::u16string* destination, const shDateTime& value,
                                     char16_t decimalSeparator);

    LXCtrlDrawService* theme() const { return theme_; }
    LXInstance* instance() const { return instance_; }
    const Win32ErrorHolder& lastCall() const { return calls_; }

protected:
    Win32ErrorHolder calls_;

private:
    LXCtrlDrawService* theme_ = nullptr;
    LXInstance* instance_ = nullptr;
    const LXOutputSettings* settings_ = nullptr;
    shFile* output_ = nullptr;
};

class LXScreenRenderer final : public LXRenderingEngine {
public:
    explicit LXScreenRenderer(LXInstance* instance) : LXRenderingEngine(instance, nullptr) {}

    // A report without a window does nothing and answers 1; a nested
    // child invalidates the outermost report's window instead of its own.
    BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) override;
    BOOL UpdateWindow(HWND window) override;
};
