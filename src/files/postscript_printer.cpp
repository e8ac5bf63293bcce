/*
 * Keeps one process-wide print function and passes each finished PostScript file to it, failing
 * with a fixed reason while none is installed.
 */
#include "files/postscript_printer.h"

namespace {

PostScriptPrinter gPrinter = nullptr;

}  // namespace

void SetPostScriptPrinter(PostScriptPrinter printer) {
    gPrinter = printer;
}

bool PrintPostScriptFile(LXInstance* instance, const std::string& file, const std::string& title, std::string* why) {
    if (gPrinter != nullptr) return gPrinter(instance, file, title, why);
    if (why != nullptr) *why = "no print queue is available";
    return false;
}
