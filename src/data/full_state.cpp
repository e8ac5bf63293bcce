// Writing and loading a report's full state (see full_state.h). Layout,
// little-endian: "LVFS", version byte 1, the definition image (32-bit length
// and bytes), the column count (32-bit) and one type byte per column, the
// row count (32-bit), then per row and column a flag byte (0 null, 1 text)
// and for text a 32-bit character count and the UTF-16 characters.
#include "data/full_state.h"

#include <cstring>
#include <string>

#include "data/buffer.h"
#include "data/entry.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/row_delete.h"
#include "data/row_insert.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "data/update.h"
#include "definition/definition_image.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "platform/shr/byte_reader.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/pool.h"

namespace {

constexpr char kLabel[4] = {'L', 'V', 'F', 'S'};
constexpr uint8_t kVersion = 1;
constexpr uint32_t kMaxColumns = 4096;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    shWriteLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

struct Item {
    bool isNull = true;
    std::u16string text;
};

// The parsed state, checked in full before a report is built from it.
struct Parsed {
    const uint8_t* image = nullptr;
    uint32_t imageLength = 0;
    std::vector<uint8_t> types;
    uint32_t rows = 0;
    std::vector<Item> items;  // rows * columns
};

bool Parse(const uint8_t* bytes, size_t length, Parsed* out) {
    if (bytes == nullptr) return false;
    shByteReader in{bytes, length};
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
    if (!in.U32(&columns) || columns == 0 || columns > kMaxColumns || columns > in.left) return false;
    const uint8_t* types = nullptr;
    in.Bytes(columns, &types);
    out->types.assign(types, types + columns);
    if (!in.U32(&out->rows)) return false;
    // Every item takes at least its flag byte: a count the bytes cannot hold is refused before any allocation.
    uint64_t itemCount = uint64_t(out->rows) * columns;
    if (itemCount > in.left || out->rows > uint32_t(INT32_MAX)) return false;
    out->items.resize(size_t(itemCount));
    for (Item& item : out->items) {
        uint8_t flag = 0;
        if (!in.U8(&flag) || flag > 1) return false;
        if (flag == 0) continue;
        uint32_t count = 0;
        const uint8_t* chars = nullptr;
        if (!in.U32(&count) || count > in.left / 2 || !in.Bytes(size_t(count) * 2, &chars)) return false;
        item.isNull = false;
        item.text.resize(count);
        for (uint32_t i = 0; i < count; ++i) item.text[i] = char16_t(chars[2 * i] | (chars[2 * i + 1] << 8));
        if (item.text.find(u'\0') != std::u16string::npos) return false;
    }
    return in.left == 0;
}

// Date and datetime columns take each other's values.
bool SameType(uint8_t a, uint8_t b) {
    auto dateLike = [](uint8_t t) { return t == 3 || t == 4; };
    return a == b || (dateLike(a) && dateLike(b));
}

// Computed and blob columns are not carried: their items travel as nulls
// and are left alone when loading.
bool Carried(const ColumnDesc& column) {
    return column.computeText == nullptr && column.compute == nullptr && column.type != itemBlob;
}

int32_t ColumnCount(const LXInstance* report) {
    return report->tableData != nullptr ? report->tableData->slotCount - 1 : 0;
}

// The state's columns against a report's: same count, types alike.
bool ColumnsMatch(const LXInstance* report, const std::vector<uint8_t>& types) {
    if (ColumnCount(report) != int32_t(types.size())) return false;
    for (int c = 1; c <= ColumnCount(report); ++c) {
        if (!SameType(report->tableData->columns[c].type, types[size_t(c - 1)])) return false;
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

// Puts the state's rows into a report whose columns match (after its own
// rows went): false when a row could not be made or a value not set.
bool InsertStateRows(LXInstance* report, const Parsed& state) {
    int32_t columns = ColumnCount(report);
    for (uint32_t row = 1; row <= state.rows; ++row) {
        if (InsertRowWorker(report, 0, bufferPrimary) != int32_t(row)) return false;
        for (int c = 1; c <= columns; ++c) {
            const Item& item = state.items[size_t(row - 1) * size_t(columns) + size_t(c - 1)];
            if (item.isNull || !Carried(report->tableData->columns[c])) continue;
            if (SetItemFromText(report, bufferPrimary, int32_t(row), c, item.text.c_str()) != 0) return false;
        }
    }
    return state.rows == 0 || ResetUpdate(report) >= 0;
}

// Every value of the state reads as a value of its column in the report.
bool ValuesFit(LXInstance* report, const Parsed& state) {
    int32_t columns = ColumnCount(report);
    for (size_t i = 0; i < state.items.size(); ++i) {
        int c = int(i % size_t(columns)) + 1;
        if (state.items[i].isNull || !Carried(report->tableData->columns[c])) continue;
        void* value = nullptr;
        if (NewItemFromText(report, c, state.items[i].text.c_str(), &value) != 0) return false;
        if (value != nullptr) FreeItemValue(report, value);
    }
    return true;
}

}  // namespace

std::vector<uint8_t> GetFullState(LXInstance* instance) {
    std::vector<uint8_t> image = WriteDefinitionImage(instance);
    TableData* table = instance->tableData;
    if (image.empty() || table == nullptr || ColumnCount(instance) <= 0) return {};
    std::vector<uint8_t> out(kLabel, kLabel + 4);
    out.push_back(kVersion);
    Put32(out, uint32_t(image.size()));
    out.insert(out.end(), image.begin(), image.end());
    int32_t columns = ColumnCount(instance);
    Put32(out, uint32_t(columns));
    for (int c = 1; c <= columns; ++c) out.push_back(table->columns[c].type);
    int32_t rows = GetRowCount(table, bufferPrimary);
    Put32(out, uint32_t(rows));
    for (int32_t row = 1; row <= rows; ++row) {
        for (int c = 1; c <= columns; ++c) {
            int isNull = 1;
            IsItemNull(instance, bufferPrimary, row, c, 0, &isNull);
            char16_t* text = nullptr;
            int32_t got = 0;
            if (isNull == 0 && Carried(table->columns[c]) &&
                GetItemString(instance, bufferPrimary, row, c, &text, 0, 0, &got, instance->pool, nullptr) == 0 &&
                text != nullptr) {
                uint32_t n = uint32_t(std::char_traits<char16_t>::length(text));
                out.push_back(1);
                Put32(out, n);
                for (uint32_t i = 0; i < n; ++i) {
                    out.push_back(uint8_t(text[i] & 0xff));
                    out.push_back(uint8_t(text[i] >> 8));
                }
            } else {
                out.push_back(0);
            }
            if (text != nullptr) shPoolFree(instance->pool, text);
        }
    }
    return out;
}

int32_t GetFullStateBlock(LXInstance* instance, uint8_t** data) {
    *data = nullptr;
    std::vector<uint8_t> state = GetFullState(instance);
    if (state.empty() || state.size() > size_t(INT32_MAX)) return -1;
    *data = static_cast<uint8_t*>(shPoolAlloc(instance->pool, state.size()));
    if (*data == nullptr) return -1;
    std::memcpy(*data, state.data(), state.size());
    return int32_t(state.size());
}

int32_t LoadFullState(LXInstance* existing, const uint8_t* bytes, size_t length, LXHostContext* hostContext,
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
    if (columns != int32_t(state.types.size())) return refuse();
    for (int c = 1; c <= columns; ++c) {
        if (report->tableData->columns[c].type != state.types[size_t(c - 1)]) return refuse();
    }
    if (RunWindowlessSetup(report) == 0 || !InsertStateRows(report, state)) return refuse();
    int32_t result = fullStateOther;
    if (existing != nullptr) {
        result = ColumnsMatch(existing, state.types) ? fullStateSame : fullStateOther;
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
    *created = report;
    return result;
}

int32_t LoadFullStateRows(LXInstance* instance, const uint8_t* bytes, size_t length) {
    Parsed state;
    if (instance == nullptr || instance->tableData == nullptr || !Parse(bytes, length, &state)) return fullStateBad;
    // The rows are those of the report that owns them; the views that show
    // them follow.
    EntryOptions options;
    options.followShare = true;
    options.after = entryAfterRowsChanged;
    return RunDataEntry(instance, options, [&](LXInstance* target) {
        if (!ColumnsMatch(target, state.types) || !ValuesFit(target, state)) return int(fullStateRowsUnreadable);
        ResetRows(target);
        return InsertStateRows(target, state) ? 0 : int(fullStateRowsUnreadable);
    });
}
