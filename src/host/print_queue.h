// Print queues through libcups: whether a queue exists on the print
// server, and handing a finished PostScript file to it as one job.
#pragma once

#include <string>

// True when the print server answers and knows the queue; else false with
// the reason in *why.
bool PrintQueueExists(const std::string& queue, std::string* why);
// Sends the file as one job with the title; false with the reason when the
// server refused it (then no job was made).
bool SendToPrintQueue(const std::string& queue, const std::string& file, const std::string& title, std::string* why);
// The queue documents go to when none is named: the one the environment
// (LPDEST, PRINTER) or the user's print options name, else the server's
// default; empty when there is none or the server does not answer.
std::string DefaultPrintQueue();

struct LXInstance;
// The queue a report's documents go to: its printer when it names a queue
// of the print server, else the default queue; empty, with the reason, when
// there is none.
std::string PrintQueueFor(LXInstance* instance, std::string* why);
// The engine's PostScript print service: the report's printer when it names
// a queue of the print server, else the default queue; false with the
// reason when there is none or the job was refused.
bool PrintPostScriptToQueue(LXInstance* instance, const std::string& file, const std::string& title,
                            std::string* why);
