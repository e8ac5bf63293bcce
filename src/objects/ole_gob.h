// The OLE object (kind 12, element "ole"): an embedded object placed in a
// band, whose content is the object it stored (its saved compound file) or
// the report's rows sent to it (target, groupby and range). This is its
// definition side: the record, the element parser, Describe, Modify, the
// syntax and the definition-image form. The sites that show the object in
// a report live in the OLE layer (ole/ole_gob_sites.h), which installs the
// few entries this layer calls (OleGobServices).
#pragma once

#include <cstdint>
#include <vector>

#include "objects/gob.h"
#include "platform/win/types.h"

class OleSite;

// The object's saved form: a 32-bit count and that many bytes (a compound
// file), one block of the report's pool.
struct OleObjectData {
    int32_t count;
    uint8_t bytes[1];
};

// Where one site of the object shows it.
struct OleGobSiteRecord {
    int32_t reserved;
    OleSite* site;
    RECT rect;  // report window coordinates of the last placing
};

// The link of a linked object: carried through the image, filled by nothing.
struct OleLinkRecord {
    char16_t* text1;
    char16_t* text2;
    char16_t* text3;
    int32_t value;
};

// Bits of the OLE flag word.
enum : uint16_t {
    oleGobClosing = 0x0100,
    oleGobRefreshPending = 0x1000,
    oleGobPainting = 0x2000,
    oleGobBinaryIndexSet = 0x4000,
};

struct OleGobDefinition : GobDefinition {
    AttrExpr* x;       // x units
    AttrExpr* y;       // y units
    AttrExpr* height;  // y units
    AttrExpr* width;   // x units
    AttrExpr* border;
    AttrExpr* groupBy;  // list
    AttrExpr* target;   // list: the values sent to the object
    OleObjectData* objectData;  // null when the object stored nothing
    int32_t activation;         // 0, 1 (default 1)
    int32_t displayType;        // 0 icon, 1 content (default)
    int32_t contentsAllowed;    // 0 embedded, 1 linked, 2 either (default)
    int32_t linkUpdateOptions;  // 0 automatic, 1 manual
    int32_t binaryIndex;        // the number of the object's stored data, 0 none
    int32_t siteCount;
    OleGobSiteRecord** sites;
    int16_t range;  // 0 all rows, -1 visible rows, -2 current row, n the group of level n
    uint16_t oleFlags;
    char16_t* clientName;
    OleLinkRecord* link;
    int16_t type;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
    // The object aggregates [first, last) of the target, computed over each
    // line's rows when the rows are handed to the server (not stored).
    int32_t firstAggregate;
    int32_t lastAggregate;
};

// The instance state bit of a report that holds OLE objects.
enum : uint32_t { lxStateHasOleObjects = 0x400 };

// The element parser: the lexer stands after "ole(". 0 with the linked
// record (when out is given), or 1.
int ParseOleElement(SyntaxContext* ctx, GobDefinition** out);

// What the OLE layer lends the definition and the painter: closing an
// object's sites (flag 1 releases them, 0 only marks the object for a
// refresh), giving a new site the object's name, and painting the object
// for a row into its rectangle (false when nothing was drawn).
struct OleGobServices {
    void (*closeSites)(LXInstance* instance, OleGobDefinition* record, int flag);
    void (*siteNameChanged)(OleGobDefinition* record);
    bool (*paint)(LXInstance* instance, OleGobDefinition* record, int32_t row, const RECT& rc, HDC dc);
    bool (*activate)(LXInstance* instance, OleGobDefinition* record, const RECT& rc);
};
void InstallOleGobServices(const OleGobServices& services);
void CloseOleGobSites(LXInstance* instance, OleGobDefinition* record, int flag);
// A double click's call: the object activated in place over the rectangle
// (report-window coordinates); false when it was not (always here: no
// object runs) or without the OLE layer.
bool ActivateOleGob(LXInstance* instance, OleGobDefinition* record, const RECT& rc);
// The painter's call: false without the OLE layer or when nothing was drawn.
bool PaintOleGob(LXInstance* instance, OleGobDefinition* record, int32_t row, const RECT& rc, HDC dc);

// Gives every OLE object of the report whose binary index is set its stored
// data from a chain of blobs (each a 32-bit length in the chain's byte
// order, swapped when asked, and that many bytes; the index counts from 1).
// An index past the chain leaves the object without data. False when the
// chain is damaged or memory ran out.
bool AttachOleImageData(LXInstance* instance, const uint8_t* chain, size_t size, bool swap);
// A new pool block holding the bytes; null when memory is short.
OleObjectData* NewOleObjectData(LXInstance* instance, const uint8_t* bytes, size_t size);
// Replaces the object's data by a copy of the bytes (empty: none).
bool SetOleObjectData(LXInstance* instance, OleGobDefinition* record, const uint8_t* bytes, size_t size);
// Notes the object-aggregate range of the object's target.
void RegisterOleTargetAggregates(LXInstance* instance, OleGobDefinition* record);
// Every OLE object record of the report, in band order.
std::vector<OleGobDefinition*> ReportOleObjects(const LXInstance* instance);

class LXOleGob final : public LXGob {
public:
    LXOleGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    void InvalidateGeometry() override { InvalidateGobGeometry(Slots()); }

    OleGobDefinition* record() const { return static_cast<OleGobDefinition*>(definition); }
};
