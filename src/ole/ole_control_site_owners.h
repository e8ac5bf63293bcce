// The report side's answers to an OLE site: one owner for an OLE graphic
// object, one for an ink picture cell, one for a table blob cell. Each is
// made by the code that creates the site and attached to it right away; the
// site holds the first reference.
#pragma once

#include <cstdint>

#include "ole/ole_control_site.h"

// What the owner of an OLE graphic object reads of it.
struct OleGobBinding {
    void* definition;       // the object's definition record
    OleSite* firstSite;     // the site of its first site record
    RECT firstRect;         // that record's rectangle, report window client coordinates
    int32_t sizeToDisplay;  // the object's size-to-display flag
    int32_t painting;       // the painter is drawing the object
    int32_t refreshPending;
};

// What the owners of ink and blob cells read of a cell.
struct OleCellRecord;
using OleCellInkStore = void (*)(OleCellRecord* cell, const OleInkChange* change);
struct OleCellRecord {
    LXInstance* instance;
    int32_t row;
    int32_t column;
    RECT rect;        // the cell rectangle, report window client coordinates
    int32_t painting; // the painter is drawing the cell
    OleSite* site;
    OleCellInkStore storeInk;  // ink cells: keeps reported ink in the cell's item
};

// New owners with no reference yet; null when memory is short.
IROIControlSite* OleCreateGobControlSite(OleGobBinding* gob, LXInstance* instance);
IROIControlSite* OleCreateInkControlSite(OleCellRecord* cell, LXInstance* instance);
IROIControlSite* OleCreateBlobControlSite(OleCellRecord* cell);

// The report's container record, made in the report pool on first use;
// null without an instance or when the pool is exhausted.
OleContainerRecord* OleReportContainer(LXInstance* instance);
// The frame window of a report window: its parent, or with the MDI flag
// the top-level ancestor.
HWND OleFrameWindow(HWND reportWindow, bool mdi);

// Takes the report's UI-active object out of in-place activation: 0 when
// there is nothing to do or the object refused (with flag 0 the window is
// asked to retry, message 1360), 1 when it was done or failed otherwise.
int32_t OleReportDeactivateInPlace(HWND window, int32_t flag, intptr_t lParam);

// The older owner callback of an OLE graphic object and of a blob cell:
// (site, request record {code, rectangle}, owner data: the owner made by
// OleCreateGobControlSite or OleCreateBlobControlSite) -> the answer.
struct OleOwnerRequest {
    int32_t code;
    RECT rect;  // left also carries single values
};
using OleOwnerCallback = intptr_t (*)(OleSite* site, OleOwnerRequest* request, intptr_t ownerData);
intptr_t OleGobOwnerCallback(OleSite* site, OleOwnerRequest* request, intptr_t ownerData);
intptr_t OleBlobOwnerCallback(OleSite* site, OleOwnerRequest* request, intptr_t ownerData);
