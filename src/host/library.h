// Module state of the library and its load and unload steps.
//
// The state is written by OnProcessAttach (and the windowed-creation switch
// by SwapWindowlessOption) and read everywhere afterwards.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// Process attach: registers the window classes and the "lxprop" atom, reads
// the settings and the decimal separator, sets up the neighbouring services.
// Always returns 1.
int OnProcessAttach(HINSTANCE module);
// Process detach: unregisters the window classes and deletes the cached
// scroll-bar brush. The atom stays.
void OnProcessDetach();

// Registers "qvlxnet105", "qvlxlbnet105", "qvlxstnet105" and "QVRTC105LX"
// and adds the "lxprop" atom; registration failures are ignored. Returns 1.
int RegisterControlClasses(HINSTANCE module);
// The switches of the settings (see OnProcessAttach).
void ReadWebSettings();
void ReadLayoutSettings();

// Stores a new windowed-creation switch and returns the previous one. While
// it is 0, a create request with style bit 0x400 gets the windowless set-up.
int32_t SwapWindowlessOption(int32_t value);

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
