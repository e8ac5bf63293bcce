// The sites of a report's OLE objects: made on the first painting that has
// object data to show (or when a saved report's stream loads into the
// object), placed on every painting, closed when the object goes, when the
// report closes its OLE objects, or after every painting of an object that
// sends rows to a target. The painter and the definition reach these through
// the entries InstallOleGobSites puts in OleGobServices.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/ole_gob.h"
#include "platform/win/types.h"

class OleSite;

// A new site for the object, configured from its definition and attached
// to the object's owner answers; null when none could be made.
OleSite* CreateOleGobSite(LXInstance* instance, OleGobDefinition* record);
// Places the object for one painting (row: the row being drawn, -1 for a
// band outside the rows): its site, made and loaded when needed, or null.
OleSite* DrawOleGobObject(LXInstance* instance, OleGobDefinition* record, int32_t row, const RECT& rc);
// Flag 0 marks the object for a refresh; flag 1 releases every site.
void CloseOleGobObjects(LXInstance* instance, OleGobDefinition* record, int flag);
// Every OLE object of the report.
void CloseReportOleObjects(LXInstance* instance, int flag);
// The same for a report window whose OLE objects are open: a non-zero flag
// closes their sites at once and then clears the report's open flag, 0 only
// marks each object for a later close. Nothing for another window.
void CloseOleObjects(HWND window, int flag);
// In-place activation of the object on a double click (event 0x930 first):
// its site runs the in-place verb in the rectangle of the current row, in
// the coordinates of the report window's parent. False when nothing was
// activated (no site, or its object does not run: none does here).
bool ActivateOleObject(LXInstance* instance, OleGobDefinition* record, const RECT& rowRect);
// 1 when the report has an in-place active object and the point lies
// outside it, else 0.
int32_t IsPointOutsideActiveOle(LXInstance* instance, int32_t x, int32_t y);
// The painter's visit: places the object and draws its site into the
// device context. False when nothing was drawn.
bool PaintOleGobObject(LXInstance* instance, OleGobDefinition* record, int32_t row, const RECT& rc, HDC dc);
// The rows [first, end) whose values the object sends to its target for a
// painting of the row: all rows (range 0), the visible rows (-1), the row
// itself (-2) or the rows of its group of level n around the evaluation row.
void OleGobRowRange(LXInstance* instance, const OleGobDefinition* record, int32_t row, int32_t* first,
                    int32_t* end);

// The object's data loaded from a saved report goes into its site (made when
// it has none): the site code of the load.
int32_t LoadOleGobSite(LXInstance* instance, OleGobDefinition* record);
// The bytes a save writes for the object: those of its site's object when a
// site holds one, else the data it keeps since loading. False when it has
// neither.
bool OleGobSavedBytes(OleGobDefinition* record, std::vector<uint8_t>* out);
// The first site of the object, or null.
OleSite* OleGobFirstSite(const OleGobDefinition* record);

// Puts the entries above into the definition's OleGobServices.
void InstallOleGobSites();
