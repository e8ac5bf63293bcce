// Reading the engine's older full-state block (see full_state.h). Layout,
// little-endian: "LVFS", version byte 2, the definition image (32-bit length
// and bytes), the column count (32-bit) and per column its type byte and a
// byte saying whether its items travel (computed columns' do not), the rows
// of the three buffers (full_state_rows.h), and the CRC-32 of everything
// before it. A state whose checksum does not match is refused untouched.
#include "data/full_state.h"

#include <cstring>
#include <string>

#include "data/buffer.h"
#include "data/entry.h"
#include "data/full_state_rows.h"
#include "data/aggregate_values.h"
#include "data/row_delete.h"
#include "data/share_data.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/definition_image.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "platform/shr/byte_reader.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/checksum.h"
#include "platform/shr/pool.h"

namespace {

constexpr char kLabel[4] = {'L', 'V', 'F', 'S'};
constexpr uint8_t kVersion = 2;
constexpr uint32_t kMaxColumns = 4096;

// The parsed state, checked in full before a report is built from it.
struct Parsed {
    const uint8_t* image = nullptr;
    uint32_t imageLength = 0;
    std::vector<uint8_t> types;    // per column
    std::vector<uint8_t> carried;  // per column: 1 when its items travel
    StateRows rows;
};

std::vector<uint8_t> CarriedTypes(const Parsed& state) {
    std::vector<uint8_t> types;
    for (size_t c = 0; c < state.types.size(); ++c) {
        if (state.carried[c] != 0) types.push_back(state.types[c]);
    }
    return types;
}

bool Parse(const uint8_t* bytes, size_t length, Parsed* out) {
    if (bytes == nullptr || length < 9) return false;
    // The checksum first: a damaged state is never read further.
    if (shReadLE32(bytes + length - 4) != shCrc32(bytes, length - 4)) return false;
    shByteReader in{bytes, length - 4};
    const uint8_t* label = nullptr;
    uint8_t version = 0;
    if (!in.Bytes(4, &label) || std::memcmp(label, kLabel, 4) != 0 || !in.U8(&version) || version != kVersion) {
        return false;
    }
    if (!in.U32(&out->imageLength) || out->imageLength < lxImageHeaderBytes ||
        !in.Bytes(out->imageLength, &out->image)) {
        return false;
    }
    uint32_t columns = 0;
    if (!in.U32(&columns) || columns == 0 || columns > kMaxColumns || columns > in.left / 2) return false;
    out->types.resize(columns);
    out->carried.resize(columns);
    for (uint32_t c = 0; c < columns; ++c) {
        if (!in.U8(&out->types[c]) || !in.U8(&out->carried[c]) || out->carried[c] > 1) return false;
    }
    return ReadStateRows(in, CarriedTypes(*out), &out->rows) && in.left == 0;
}

// Date and datetime columns take each other's values.
bool SameType(uint8_t a, uint8_t b) {
    auto dateLike = [](uint8_t t) { return t == 3 || t == 4; };
    return a == b || (dateLike(a) && dateLike(b));
}

int32_t ColumnCount(const LXInstance* report) {
    return report->tableData != nullptr ? report->tableData->slotCount - 1 : 0;
}

// An existing report's columns against the state's: same count, types
// alike (date and datetime take each other's values).
bool SameColumns(const LXInstance* report, const std::vector<uint8_t>& types) {
    if (ColumnCount(report) != int32_t(types.size())) return false;
    for (int c = 1; c <= ColumnCount(report); ++c) {
        if (!SameType(report->tableData->columns[c].type, types[size_t(c - 1)])) return false;
    }
    return true;
}

// The state's columns against a report's: same count, types alike (date
// and datetime take each other's values) and the same columns carried.
bool ColumnsMatch(const LXInstance* report, const Parsed& state) {
    if (!SameColumns(report, state.types)) return false;
    for (int c = 1; c <= ColumnCount(report); ++c) {
        if (StateCarriesColumn(report->tableData, c) != (state.carried[size_t(c - 1)] != 0)) return false;
    }
    return true;
}

int32_t Clamped(int32_t value, int32_t count) {
    return value < 0 || count <= 0 ? -1 : (value < count ? value : count - 1);
}

// A compatible new report continues where the existing one stood: its
// creation style and state words, its scroll and layout words, the current
// row and item, and the visible rows (each row kept within the loaded rows).
void TakeOverRunState(const LXInstance* from, LXInstance* to) {
    to->flags2 = from->flags2;
    to->flags3 = from->flags3;
    to->stateFlags = from->stateFlags;
    to->hScrollPosition = from->hScrollPosition;
    to->hScrollPosition2 = from->hScrollPosition2;
    to->hSplitPosition = from->hSplitPosition;
    to->hColumnOffset = from->hColumnOffset;
    to->vScrollPosition = from->vScrollPosition;
    to->vColumnOffset = from->vColumnOffset;
    to->rowAreaOffset = from->rowAreaOffset;
    to->headerOffset = from->headerOffset;
    to->hScrollStep = from->hScrollStep;
    to->detailAreaHeight = from->detailAreaHeight;
    to->clientWidth = from->clientWidth;
    to->clientHeight = from->clientHeight;
    const TableData* old = from->tableData;
    TableData* table = to->tableData;
    if (old == nullptr || table == nullptr) return;
    int32_t rows = GetRowCount(table, bufferPrimary);
    table->currentRow = Clamped(old->currentRow, rows);
    table->currentColumn = old->currentColumn >= 1 && old->currentColumn < table->slotCount ? old->currentColumn : 0;
    table->firstVisibleRow = Clamped(old->firstVisibleRow, rows);
    table->lastVisibleRow = table->firstVisibleRow < 0 ? -1 : Clamped(old->lastVisibleRow, rows);
}

// The state's rows into a report whose columns match, then what depends
// on them: the blob items learn their rows, the aggregates are computed
// again and the views of shared rows follow.
bool LoadRows(LXInstance* report, const Parsed& state) {
    bool ok = InsertStateRows(report, state.rows);
    TableData* table = report->tableData;
    ++table->dataGeneration;
    RenumberBlobRows(table, table->primaryBuffer);
    RenumberBlobRows(table, table->deleteBuffer);
    RenumberBlobRows(table, table->filterBuffer);
    RecalcAggregates(report);
    ResyncSharedViews(report);
    return ok;
}

}  // namespace

bool IsLegacyFullState(const uint8_t* bytes, size_t length) {
    return bytes != nullptr && length >= 4 && std::memcmp(bytes, kLabel, 4) == 0;
}

bool FullStateColumnsFit(const LXInstance* report, const LXInstance* state) {
    int32_t columns = ColumnCount(state);
    if (columns <= 0 || ColumnCount(report) != columns) return false;
    for (int c = 1; c <= columns; ++c) {
        if (!SameType(report->tableData->columns[c].type, state->tableData->columns[c].type) ||
            StateCarriesColumn(report->tableData, c) != StateCarriesColumn(state->tableData, c)) {
            return false;
        }
    }
    return true;
}

int32_t SettleLoadedState(LXInstance* existing, LXInstance* report) {
    int32_t result = fullStateOther;
    if (existing != nullptr) {
        std::vector<uint8_t> types;
        for (int c = 1; c <= ColumnCount(report); ++c) types.push_back(report->tableData->columns[c].type);
        result = SameColumns(existing, types) ? fullStateSame : fullStateOther;
        if (existing->presentationStyle != report->presentationStyle) {
            result = report->presentationStyle == lxStyleNested ? fullStateNowNested : fullStateOther;
        }
        report->creationStyle = existing->creationStyle;
        if (result == fullStateSame) TakeOverRunState(existing, report);
    }
    // The host's callback is the existing report's host's to give; redraw is
    // on and no row-focus notification runs in the new report.
    report->notifyCallback = nullptr;
    report->SetFlag2(lxFlag2RedrawOff, false);
    report->rowFocusChangedRunning = false;
    return result;
}

int32_t LoadLegacyFullState(LXInstance* existing, const uint8_t* bytes, size_t length, LXHostContext* hostContext,
                            LXInstance** created) {
    if (created != nullptr) *created = nullptr;
    Parsed state;
    if (created == nullptr || !Parse(bytes, length, &state)) return fullStateBad;
    LXInstance* report = ReadDefinitionImage(state.image, state.imageLength, hostContext);
    if (report == nullptr) return fullStateBad;
    auto refuse = [&] {
        Services().destroyInstance(report);
        return fullStateBad;
    };
    int32_t columns = ColumnCount(report);
    if (columns != int32_t(state.types.size()) || !ColumnsMatch(report, state)) return refuse();
    for (int c = 1; c <= columns; ++c) {
        if (report->tableData->columns[c].type != state.types[size_t(c - 1)]) return refuse();
    }
    if (RunWindowlessSetup(report) == 0 || !LoadRows(report, state)) return refuse();
    *created = report;
    return SettleLoadedState(existing, report);
}

int32_t LoadLegacyFullStateRows(LXInstance* instance, const uint8_t* bytes, size_t length) {
    Parsed state;
    if (instance == nullptr || instance->tableData == nullptr || !Parse(bytes, length, &state)) return fullStateBad;
    // The rows are those of the report that owns them; the views that show
    // them follow.
    EntryOptions options;
    options.followShare = true;
    options.after = entryAfterRowsChanged;
    return RunDataEntry(instance, options, [&](LXInstance* target) {
        if (!ColumnsMatch(target, state)) return int(fullStateRowsUnreadable);
        ResetRows(target);
        return LoadRows(target, state) ? 0 : int(fullStateRowsUnreadable);
    });
}
