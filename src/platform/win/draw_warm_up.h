// Loading the drawing libraries and reading fontconfig's configuration take
// a good part of a short command's time; a command that will draw once its
// rows are retrieved (render, print) has both done on a thread of their own
// while it retrieves.
#pragma once

#include <memory>

namespace lvwin {

// Reads fontconfig's configuration and font caches once for the process
// (the drawing libraries loaded first): every thread's first use of
// fontconfig comes through here, so that threads that start drawing at once
// find it read, in an order a thread checker sees.
void ReadFontConfiguration();

// Starts the loading; the destructor waits for it to end. Where no thread
// can be started, or the process's memory is held to a limit, the first
// drawing loads the libraries as it always does; a failure to load them
// on the thread is left for that drawing to meet and report.
class DrawWarmUp {
public:
    DrawWarmUp();
    ~DrawWarmUp();
    DrawWarmUp(const DrawWarmUp&) = delete;
    DrawWarmUp& operator=(const DrawWarmUp&) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace lvwin
