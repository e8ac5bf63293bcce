// Accept of the graphic object kinds: each calls the visitor operation of
// its kind with itself.
#include "definition/visitor.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/graph.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/rect.h"
#include "objects/text.h"

// Finishes the second half of a double dispatch: the virtual-style call on the object picks the
// kind, and the visitor then receives the object with its concrete type, so neither side needs a
// cast or a type test. The visitor's int goes back to the caller unchanged. A null visitor is not
// an error that stops the program: nothing is visited and the result is 1, which a caller cannot
// tell from a visit that itself returned 1. A new kind needs both a visitor operation and its
// Accept here.
int LXColumnGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitColumn(this) : 1;
}

int LXComputeGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitCompute(this) : 1;
}

int LXTextGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitText(this) : 1;
}

int LXGraphGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitGraph(this) : 1;
}

int LXLineGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitLine(this) : 1;
}

int LXRectGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitRect(this) : 1;
}

int LXRoundRectGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitRoundRect(this) : 1;
}

int LXButtonGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitButton(this) : 1;
}

int LXBitmapGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitBitmap(this) : 1;
}

int LXEllipseGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitEllipse(this) : 1;
}

int LXGroupBoxGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitGroupBox(this) : 1;
}

int LXTableBlobGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitTableBlob(this) : 1;
}

int LXInkPicGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitInkPic(this) : 1;
}
