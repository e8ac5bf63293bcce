/*
 * Paints and opens the OLE objects held in table blob cells, making a site for each visit and
 * releasing it at the end. LoadOleBlobCell turns a row's bytes into a site with an object;
 * DrawBlobCell draws it, and ShowOleBlobItem runs a verb on it or first inserts a new object. The
 * cell record lives on the stack of the drawing or opening function and the site is wired to it,
 * so the site has to be released before that function returns. InstallBlobCellSites registers the
 * two entry points.
 */
#include "ole/ole_blob_cells.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance.h"
#include "data/eval_row_scope.h"
#include "data/item_edit.h"
#include "expression/attr_eval.h"
#include "objects/blob_io.h"
#include "ole/ole_codes.h"
#include "ole/ole_control_site_owners.h"
#include "ole/ole_report_site.h"
#include "ole/ole_site_api.h"
#include "ole/ole_stored_object.h"
#include "paint/report_geometry.h"
#include "platform/win/paint.h"
#include "styles/nested_child.h"

namespace {

// The first bytes of every compound file.
constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The target needs room for 128 units: a name of 200 is cut to 127 and the terminator follows.
void CopyName(char16_t* to, std::u16string_view name) {
    size_t n = name.size() < 127 ? name.size() : 127;
    std::memcpy(to, name.data(), n * sizeof(char16_t));
    to[n] = 0;
}

// The object's name for the row: clientname's value, else its source text,
// else "No Name".
std::u16string CellObjectName(LXInstance* instance, TableBlobDefinition* record, int32_t row) {
    if (record->clientName == nullptr) return u"No Name";
    // The expression is evaluated for this row while the scope lives. The returned string is built
    // before the scope ends, so the caller does not depend on the evaluator's pointer.
    EvalRowScope scope(instance, row);
    const char16_t* value = EvalAttrString(instance, record->clientName);
    if (value != nullptr && *value != 0) return value;
    return u"No Name";
}

}  // namespace

OleSite* CreateBlobCellSite(OleCellRecord* cell, const char16_t* objectName) {
    // The cell's instance must be filled in before this call; both callers here do so first.
    if (cell == nullptr || cell->instance == nullptr) return nullptr;
    OleReportSiteSettings settings;
    settings.dropTarget = 0;
    OleSite* site = CreateReportSite(cell->instance, objectName != nullptr && *objectName != 0 ? objectName : u"No Name",
                                     OleCreateBlobControlSite(cell), OleBlobOwnerCallback, settings);
    cell->site = site;
    return site;
}

OleSite* LoadOleBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, OleCellRecord* cell,
                         int32_t* code) {
    // Preset so that leaving before the load reads as "no object". DrawBlobCell relies on this to
    // tell a cell without an object from an object that failed to load.
    if (code != nullptr) *code = oleNoObject;
    if (instance == nullptr || record == nullptr || cell == nullptr) return nullptr;
    std::vector<uint8_t> bytes;
    if (!GetRowBlob(instance, row, record->column, &bytes)) return nullptr;
    // Only an object's compound file is loaded: other bytes (an old object
    // of the first OLE version, a picture file) would be tried as an object
    // to convert through a temporary file on every painting, and no
    // converter exists here. The bytes stay in the row either way.
    if (bytes.size() < sizeof kCompoundSignature || bytes.size() > size_t(INT32_MAX) - 4 ||
        std::memcmp(bytes.data(), kCompoundSignature, sizeof kCompoundSignature) != 0)
        return nullptr;
    cell->instance = instance;
    cell->row = row;
    cell->column = record->column;
    std::u16string name = CellObjectName(instance, record, row);
    OleSite* site = CreateBlobCellSite(cell, name.c_str());
    if (site == nullptr) return nullptr;
    // The site expects a four-byte length before the data, so 1000 bytes become a block of 1004
    // that starts with the count 1000. The size limit above leaves room for these four bytes
    // within a signed 32-bit length.
    std::vector<uint8_t> block(4 + bytes.size());
    const uint32_t count = uint32_t(bytes.size());
    std::memcpy(block.data(), &count, 4);
    std::memcpy(block.data() + 4, bytes.data(), bytes.size());
    int32_t loaded = OleSiteLoad(site, reinterpret_cast<const OleSiteBlock*>(block.data()));
    if (code != nullptr) *code = loaded;
    int32_t has = 0;
    // A load can succeed and still leave the site without an object, so both are checked. The
    // cell's pointer is cleared along with the release, or it would refer to a site already given
    // up.
    if (loaded != 0 || OleSiteHasObject(site, &has) != 0 || has == 0) {
        OleSiteRelease(site);
        cell->site = nullptr;
        return nullptr;
    }
    return site;
}

bool DrawBlobCell(LXInstance* instance, TableBlobDefinition* record, int32_t row, const RECT& rc, HDC dc) {
    OleCellRecord cell{};
    cell.rect = rc;
    cell.painting = 1;  // the owner's repaint answers stay quiet meanwhile
    int32_t code = oleNoObject;
    OleSite* site = LoadOleBlobCell(instance, record, row, &cell, &code);
    if (site == nullptr) {
        // False means nothing was drawn. A failed load counts as drawn, since a frame is put in
        // the object's place.
        if (code == oleNoObject) return false;
        // A compound file that did not load: its frame, and why.
        DrawOleFrame(dc, rc, oleUnknownTypeName);
        WarnUnloadableObject(record->name, row, true);
        return true;
    }
    OleDrawRequest request{dc, rc, instance->window, instance->window};
    bool drawn = OleSiteDraw(site, &request) == 0;
    // Streams that do not read: what shows is what could be read.
    if (site->Stored() != nullptr && site->Stored()->damaged()) WarnUnloadableObject(record->name, row, false);
    // Must come after the damage check, which still reads the site's stored object, and before the
    // local cell goes out of scope.
    OleSiteRelease(site);
    return drawn;
}

OleSite* InsertOleBlobItem(LXInstance* instance, TableBlobDefinition* record, int32_t row, OleCellRecord* cell,
                           int32_t* code) {
    *code = oleNoObject;
    if (instance == nullptr || record == nullptr || cell == nullptr) return nullptr;
    if (instance->window != nullptr) UpdateWindow(instance->window);
    cell->instance = instance;
    cell->row = row;
    cell->column = record->column;
    std::u16string templateFile, className;
    {
        // Both values are evaluated for the row and copied into strings that outlive this block.
        // The scope closes before CellObjectName opens its own.
        EvalRowScope scope(instance, row);
        if (record->templateValue != nullptr) {
            const char16_t* v = EvalAttrString(instance, record->templateValue);
            if (v != nullptr) templateFile = v;
        }
        if (record->oleClass != nullptr) {
            const char16_t* v = EvalAttrString(instance, record->oleClass);
            if (v != nullptr) className = v;
        }
    }
    std::u16string name = CellObjectName(instance, record, row);
    OleSite* site = CreateBlobCellSite(cell, name.c_str());
    if (site == nullptr) return nullptr;
    // A template file takes precedence; the class is used only when no file name came out.
    if (!templateFile.empty()) {
        // The site takes the file's name and makes nothing of it: an object
        // from a file needs its server.
        std::vector<char16_t> request(398, 0);
        // At most 259 units go into a zero-filled buffer of 398, so the name stays terminated
        // whatever its length.
        std::copy_n(templateFile.begin(), std::min<size_t>(templateFile.size(), 259), request.begin());
        *code = OleSiteInsertFromFile(site, request.data());
    } else {
        OleNewObjectRecord request{};
        CopyName(request.progId, className);
        *code = OleSiteInsertNew(site, &request);
    }
    // The site is returned even when the insertion failed, so the caller has to look at the code
    // and release the site itself.
    return site;
}

int32_t ShowOleBlobItem(LXInstance* instance, TableBlobDefinition* record, int32_t row, int32_t) {
    if (instance == nullptr || record == nullptr || IsNestedChildReport(instance)) return -5;
    // Pending text is accepted before the row is read; a refusal ends the opening with nothing
    // changed here.
    if (AcceptTextCore(instance, nullptr) == 0) return -5;
    if (instance->window != nullptr) UpdateWindow(instance->window);
    OleCellRecord cell{};
    int32_t code = 0;
    OleSite* site = LoadOleBlobCell(instance, record, row, &cell, &code);
    // Whatever the reason for the null, the next step is an insertion, which sets the code afresh.
    if (site == nullptr) {
        site = InsertOleBlobItem(instance, record, row, &cell, &code);
        if (site == nullptr) return -5;
        // A site code travels in the high word of the packed answer.
        if (code != 0) {
            OleSiteRelease(site);
            return int16_t(uint32_t(code) >> 16);
        }
    }
    int32_t has = 0;
    // Asked again because an insertion may return 0 without having made an object.
    if (OleSiteHasObject(site, &has) != 0 || has == 0) {
        OleSiteRelease(site);
        return -5;
    }
    RECT rc = ObjectRect(instance, record, 0);
    cell.rect = rc;
    // Converts pixels at 96 per inch to tenths of a millimetre: 96 becomes 254, and 100 becomes
    // 264 after truncation. The 64-bit product keeps large coordinates from overflowing.
    auto tenths = [](int32_t pixels) { return int32_t(int64_t(pixels) * 254 / 96); };
    OleDoVerbRequest request{0, 0, instance->window,
                             {tenths(rc.left), tenths(rc.top), tenths(rc.right), tenths(rc.bottom)}, nullptr};
    const int32_t packed = OleSiteDoObjectVerb(site, &request);
    OleSiteRelease(site);
    // The high word is read as a signed 16-bit number, so 0xFFFB0000 gives -5. The unsigned cast
    // keeps the shift from dragging in sign bits.
    if (packed != 0) return int16_t(uint32_t(packed) >> 16);
    // After a successful verb the whole window is repainted at once, so the cell is drawn again
    // from the row.
    if (instance->window != nullptr) {
        InvalidateRect(instance->window, nullptr, TRUE);
        UpdateWindow(instance->window);
    }
    return 0;
}

// Until this has run, the table blob code does not reach the painter and opener defined here.
void InstallBlobCellSites() {
    InstallTableBlobPainter(DrawBlobCell);
    InstallTableBlobOpener(ShowOleBlobItem);
}
