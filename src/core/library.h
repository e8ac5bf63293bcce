// Module state of the library: the module handle, the property atom, the
// decimal separator and the behaviour switches read from the settings.
//
// The state is written once by the start-up steps (host/startup.h) and by
// SwapWindowlessOption, and read everywhere afterwards.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win/types.h"

// Stores a new windowed-creation switch and returns the previous one. While
// it is 0, a create request with style bit 0x400 gets the windowless set-up.
int32_t SwapWindowlessOption(int32_t value);

// The state as the start-up steps fill it in.
struct ModuleState {
    HINSTANCE module = nullptr;
    HINSTANCE resources = nullptr;
    ATOM propAtom = 0;
    char16_t decimalSeparator = u'.';
    bool htmlGenOnKeyPress = true;
    bool htmlThinBorder = false;
    bool htmlEnhancedGrid = false;
    bool htmlClipText = false;
    bool rtlNoAlignment = false;
    std::atomic<int32_t> windowedCreation{1};
    HBRUSH scrollBarBrush = nullptr;
};
ModuleState& lxModuleState();

// Read access to the module state.
HINSTANCE lxModuleHandle();
HINSTANCE lxResourceHandle();
ATOM lxPropAtom();
char16_t lxDecimalSeparator();
int32_t lxWindowedCreation();
bool lxHTMLGenOnKeyPress();
bool lxHTMLThinBorder();
bool lxHTMLEnhancedGrid();
bool lxHTMLClipText();
bool lxRTLNoAlignment();
// The solid brush of the system scroll-bar colour, created on first use by
// the control window and deleted at detach.
HBRUSH lxScrollBarBrush();
void lxSetScrollBarBrush(HBRUSH brush);

// Window class names.
inline constexpr char16_t lxReportClass[] = u"qvlxnet105";
inline constexpr char16_t lxListPopupClass[] = u"qvlxlbnet105";
inline constexpr char16_t lxStaticChildClass[] = u"qvlxstnet105";
inline constexpr char16_t lxRichTextClass[] = u"QVRTC105LX";
