/*
 * Draws a single status line on standard error that overwrites itself, fed by the counts that the
 * engine's reporter hook passes to Report. The constructor registers Report with the object itself
 * as context, so the object has to stay where it is until End, which the destructor also runs,
 * takes the reporter away and erases the line.
 */
#include "progress_line.h"

#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "lorvantine.h"

namespace lvcli {

namespace {

// Milliseconds between two drawings of the line.
constexpr long long kRedrawMs = 200;

long long NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

ProgressLine::ProgressLine(const char* command) : command_(command) {
    if (command == nullptr || isatty(STDERR_FILENO) == 0) return;
    active_ = true;
    lvSetProgressReporter(Report, this);
}

ProgressLine::~ProgressLine() { End(); }

void ProgressLine::End() {
    // A second call stops here, so the destructor after an explicit End neither erases newer text
    // nor removes a reporter set since.
    if (!active_) return;
    active_ = false;
    lvSetProgressReporter(nullptr, nullptr);
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void ProgressLine::Report(void* context, const char* what, long long done, long long total) {
    auto* line = static_cast<ProgressLine*>(context);
    // The first and the last count are always drawn; the others a few
    // times a second.
    const long long now = NowMs();
    // With the last drawing at 1000 ms, a count at 1150 is dropped and one at 1200 is drawn. A
    // dropped count leaves lastDrawn_ alone, so frequent counts cannot put off the next drawing.
    if (line->shown_ && done != total && now - line->lastDrawn_ < kRedrawMs) return;
    line->lastDrawn_ = now;
    if (total >= 0)
        std::fprintf(stderr, "\rlorvantine %s: %lld of %lld %s\033[K", line->command_, done, total, what);
    else
        std::fprintf(stderr, "\rlorvantine %s: %lld %s\033[K", line->command_, done, what);
    std::fflush(stderr);
    line->shown_ = true;
}

}  // namespace lvcli
