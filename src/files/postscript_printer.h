// Where the engine's finished PostScript goes to be printed: the host's
// print queue service, installed at start-up. Until then nothing can be
// printed this way.
#pragma once

#include <string>

struct LXInstance;

// Hands the file to the print queue documents go to as one job with the
// title; false with the reason (*why) when there is no queue or the server
// refused the job.
using PostScriptPrinter = bool (*)(LXInstance* instance, const std::string& file, const std::string& title,
                                   std::string* why);
void SetPostScriptPrinter(PostScriptPrinter printer);
bool PrintPostScriptFile(LXInstance* instance, const std::string& file, const std::string& title, std::string* why);
