// ScrollManager: the report window's scroll service object, made with the
// report root's run-time objects when a window is created. Scrolling itself
// (scroll bars, row moves, split panes) is done through the report
// operations table (control/report_workers.h) until the scroll manager
// takes it over.
#pragma once

struct LXInstance;

class ScrollManager {
public:
    explicit ScrollManager(LXInstance* owner) : instance(owner) {}
    ScrollManager(const ScrollManager&) = delete;
    ScrollManager& operator=(const ScrollManager&) = delete;

    LXInstance* instance;
};
