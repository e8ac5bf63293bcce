// The visitor of the report walkers: one operation per thing a walk meets.
// Every operation answers 1 (go on) unless a walker overrides it.
#pragma once

// Declares the operations through which report walkers hand over what they meet: the report, its
// bands and its graphic objects. A walker derives from the visitor, overrides the operations for
// the kinds it handles and inherits the answer 1 for the rest. The classes are only named here
// because the operations take pointers and the defaults do not look at them; an override that
// reads its object needs the full class.
class LXLorvantine;
class LXBand;
class LXBitmapGob;
class LXColumnGob;
class LXComputeGob;
class LXEllipseGob;
class LXLineGob;
class LXRectGob;
class LXRoundRectGob;
class LXTextGob;
class LXTableBlobGob;
class LXGraphGob;
class LXCrosstabGob;
class LXReportGob;
class LXOleGob;
class LXButtonGob;
class LXGroupBoxGob;
class LXInkPicGob;

class LXVisitor {
public:
    // Virtual so that a derived walker deleted through a pointer to this base runs its own
    // destructor.
    virtual ~LXVisitor() = default;
    virtual int VisitReport(LXLorvantine*) { return 1; }
    virtual int VisitHeaderBand(LXBand*) { return 1; }
    virtual int VisitDetailBand(LXBand*) { return 1; }
    virtual int VisitFooterBand(LXBand*) { return 1; }
    virtual int VisitSummaryBand(LXBand*) { return 1; }
    virtual int VisitForegroundBand(LXBand*) { return 1; }
    virtual int VisitBackgroundBand(LXBand*) { return 1; }

    // Graphic objects, one operation per kind.
    virtual int VisitBitmap(LXBitmapGob*) { return 1; }
    // An override must repeat the exact parameter type, otherwise it becomes a separate overload
    // and the default 1 still answers.
    virtual int VisitColumn(LXColumnGob*) { return 1; }
    virtual int VisitCompute(LXComputeGob*) { return 1; }
    virtual int VisitEllipse(LXEllipseGob*) { return 1; }
    virtual int VisitLine(LXLineGob*) { return 1; }
    virtual int VisitRect(LXRectGob*) { return 1; }
    virtual int VisitRoundRect(LXRoundRectGob*) { return 1; }
    virtual int VisitText(LXTextGob*) { return 1; }
    virtual int VisitTableBlob(LXTableBlobGob*) { return 1; }
    virtual int VisitGraph(LXGraphGob*) { return 1; }
    virtual int VisitCrosstab(LXCrosstabGob*) { return 1; }
    virtual int VisitReportGob(LXReportGob*) { return 1; }
    virtual int VisitOle(LXOleGob*) { return 1; }
    virtual int VisitButton(LXButtonGob*) { return 1; }
    virtual int VisitGroupBox(LXGroupBoxGob*) { return 1; }
    virtual int VisitInkPic(LXInkPicGob*) { return 1; }
};
