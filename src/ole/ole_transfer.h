// Handing report rows to the server of an OLE object with a target: the
// rows of the object's range become lines (one per row, or one per group of
// the groupby list when a target expression aggregates), and the lines go to
// the server as tab-separated text, an RTF table (word processors) or by
// automation into a spreadsheet's cells. No object server runs on this
// platform, so only objects a caller supplies ever receive them.
#pragma once

#include <cstdint>
#include <vector>

#include "ole/ole_transfer_text.h"
#include "platform/com/dispatch.h"

class IDataObject;
class IOleObject;
class OleSite;
struct LXInstance;
struct OleGobDefinition;

// The interface through which an object tells whether it wants its text
// with a line of column headings (the target expressions' texts).
class IOleTransferHeadings : public IUnknown {
public:
    virtual int32_t WantsHeadings() = 0;

protected:
    ~IOleTransferHeadings() = default;
};
inline constexpr ComIid comIidTransferHeadings =
    MakeComIid(0x6c5e8a11, 0x3d2f, 0x4b7e, {0x9a, 0x41, 0x2e, 0x7c, 0x55, 0x10, 0x83, 0xd4});

// True when the lines are per group: the object has a groupby list and a
// target expression holds an aggregate.
bool OleTransferAggregateMode(const OleGobDefinition* record);
// The lines of the primary buffer's rows (which the caller made the
// range's rows): in aggregate mode the rows are first sorted by the groupby
// expressions (in place) and each run of rows equal in all of them gives one
// line, with the object's aggregates computed over the run; otherwise each
// row one line. Values are the target expressions' display texts, numbers
// and longs marked to be written bare.
std::vector<OleTransferLine> OleTransferLines(LXInstance* instance, OleGobDefinition* record);

// The class of the object names a spreadsheet ("Excel.Sheet...") or a word
// processor ("Word.Document...") by its programmatic name.
bool OleTransferIsSpreadsheet(IOleObject* object);
bool OleTransferIsWordProcessor(IOleObject* object);

// One transfer of the primary buffer's rows to the object behind data (the
// site's data object): 0, or -8 in the low 16 bits when the object failed
// (no embedded-object interface, no user type, no class, a refused block or
// sizing call). data is always released.
int32_t OleTransferData(LXInstance* instance, OleSite* site, OleGobDefinition* record, IDataObject* data);

// The spreadsheet automation: sizing touches the cell (min(rows, 1000),
// min(targets, 256)) through "Cells" and puts 99.0 into its "Value" (the
// last call's answer); filling puts 137 into that cell of the active sheet
// and then every line's values, as texts, into cells (line, i + 1); the
// first refused put ends it (no error).
HRESULT OleSizeSheet(IDispatch* object, int32_t rows, int32_t targets);
HRESULT OleFillSheet(IDispatch* object, LXInstance* instance, OleGobDefinition* record, int32_t rows);
