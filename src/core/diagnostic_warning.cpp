/*
 * Formats the caption and copies the text only when diagnostics are active; the copy supplies the
 * terminator a view may lack.
 */
#include "core/diagnostic_warning.h"

#include <string>

#include "platform/shr/messages.h"
#include "platform/shr/services.h"

bool SendDiagnosticWarning(std::u16string_view text) {
    if (!shDiagnosticsActive()) return false;
    const std::u16string caption = shFormatMessage(kDiagnosticCaptionMessage);
    const std::u16string body(text);
    shReportWarning(caption.c_str(), body.c_str());
    return true;
}
