/*
 * Keeps one process-wide ModuleState and serves its fields through small functions. Of these
 * fields only windowedCreation is atomic; the others have no lock, so they must be set before
 * other threads read them.
 */
#include "core/library.h"

ModuleState& lxModuleState() {
    static ModuleState state;
    return state;
}

// The exchange stores and fetches in one atomic step: with the initial 1, a call with 0 returns 1,
// which the caller can pass back later to restore it.
int32_t SwapWindowlessOption(int32_t value) {
    return lxModuleState().windowedCreation.exchange(value);
}

HINSTANCE lxModuleHandle() {
    return lxModuleState().module;
}
HINSTANCE lxResourceHandle() {
    return lxModuleState().resources;
}
ATOM lxPropAtom() {
    return lxModuleState().propAtom;
}
char16_t lxDecimalSeparator() {
    return lxModuleState().decimalSeparator;
}
int32_t lxWindowedCreation() {
    return lxModuleState().windowedCreation.load();
}
bool lxHTMLGenOnKeyPress() {
    return lxModuleState().htmlGenOnKeyPress;
}
bool lxHTMLThinBorder() {
    return lxModuleState().htmlThinBorder;
}
bool lxHTMLEnhancedGrid() {
    return lxModuleState().htmlEnhancedGrid;
}
bool lxHTMLClipText() {
    return lxModuleState().htmlClipText;
}
bool lxRTLNoAlignment() {
    return lxModuleState().rtlNoAlignment;
}
HBRUSH lxScrollBarBrush() {
    return lxModuleState().scrollBarBrush;
}
// Stores the handle only; a brush held before is not deleted here.
void lxSetScrollBarBrush(HBRUSH brush) {
    lxModuleState().scrollBarBrush = brush;
}

