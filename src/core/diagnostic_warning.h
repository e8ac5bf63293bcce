// Warnings the engine sends through the host's diagnostic service, under the
// engine's diagnostic caption (message 133).
#pragma once

#include <string_view>

// The string-table id of the caption every diagnostic warning carries.
constexpr unsigned kDiagnosticCaptionMessage = 133;

// Sends the text with the diagnostic caption while the host's diagnostic
// service is active; true when it was sent, false (nothing shown) otherwise.
bool SendDiagnosticWarning(std::u16string_view text);
