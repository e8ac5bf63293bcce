// Printing through the interface objects: the library's own printer has no
// paper, so a job whose printer would discard its pages goes to the
// report's allowed print file, else to a print queue, else is refused with
// the reason as the report's message.
#pragma once

#include <functional>

struct LXInstance;

// Runs the print job (the report's print workers) with the print queues
// lent to the report's print manager; the job's answer. A job refused for
// want of a place to print to answers -1 and leaves the reason as the
// report's message text.
int PrintOnPaper(LXInstance* instance, const std::function<int(LXInstance*)>& job);
