// The visitor of the report walkers: one operation per thing a walk meets.
// Every operation answers 1 (go on) unless a walker overrides it.
#pragma once

class LXLorvantine;
class LXBand;

class LXVisitor {
public:
    virtual ~LXVisitor() = default;
    virtual int VisitReport(LXLorvantine*) { return 1; }
    virtual int VisitHeaderBand(LXBand*) { return 1; }
    virtual int VisitDetailBand(LXBand*) { return 1; }
    virtual int VisitFooterBand(LXBand*) { return 1; }
    virtual int VisitSummaryBand(LXBand*) { return 1; }
    virtual int VisitForegroundBand(LXBand*) { return 1; }
    virtual int VisitBackgroundBand(LXBand*) { return 1; }
};
