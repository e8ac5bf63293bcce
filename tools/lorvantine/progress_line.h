// The progress of a long command on standard error when that is a
// terminal: one line, drawn at the engine's first note (some thousand rows
// in) and then a few times a second ("lorvantine export: 120000 rows
// retrieved", "lorvantine print: 3 of 12 pages printed"), and
// cleared once the work is done so that what the command says next stands
// alone. Nothing at all when standard error is not a terminal.
#pragma once

namespace lvcli {

class ProgressLine {
public:
    // Starts showing the progress of command's work (null: shows none).
    explicit ProgressLine(const char* command);
    // Ends it (End).
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The work is done: the line goes and no more progress is shown.
    void End();

private:
    static void Report(void* context, const char* what, long long done, long long total);

    const char* command_;
    bool active_ = false;
    bool shown_ = false;
    long long lastDrawn_ = 0;  // monotonic milliseconds of the last drawing (shown_)
};

}  // namespace lvcli
