// Shared ground of the HTML writer tests: the assembled page as UTF-8.
#pragma once

#include <string>

#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/html_writer.h"

inline std::string AssembledPage(HtmlDialectWriter& w) {
    shTextBuffer out{};
    w.Assemble(&out);
    std::string page = text16::ToUtf8(shTextBufferView(&out));
    shTextBufferFree(&out);
    return page;
}
