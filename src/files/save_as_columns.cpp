// The column cursor of a save-as call: which columns are written, their
// kind, width and header name, and the value of one item, with query mode
// left for the writing and entered again afterwards.
#include <cstring>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_edit.h"
#include "data/item_store.h"
#include "data/query_mode.h"
#include "data/table_data.h"
#include "files/save_as.h"
#include "platform/out/data_writer.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

// An empty database name counts as missing, the same as a null one, so the search falls through to
// the column's name and then to the generated one.
std::u16string SaveAsHeaderName(const ColumnDesc& column, int32_t number) {
    const char16_t* given = column.dbName != nullptr && column.dbName[0] != 0 ? column.dbName
                            : column.name != nullptr && column.name[0] != 0   ? column.name
                                                                              : nullptr;
    if (given == nullptr) {
        std::string digits = "col_" + std::to_string(number);
        return std::u16string(digits.begin(), digits.end());
    }
    std::u16string name = given;
    // The last dot decides: "sales.orders.id" gives "id", and a name without a dot is returned
    // whole.
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(dot + 1);
}

// The four numeric types share one kind. SelectColumn turns the 0 of an unlisted type into a
// column exception.
int SaveAsColumnKind(int type) {
    switch (type) {
    case itemString: return dataKindText;
    case itemNumber: case itemReal: case itemLong: case itemULong: return dataKindNumber;
    case itemDateTime: return dataKindDateTime;
    case itemDate: return dataKindDate;
    case itemTime: return dataKindTime;
    case itemDecimal: return dataKindDecimal;
    default: return 0;
    }
}

// Query mode is left before the pending edit is accepted. When the edit is refused, the mode is
// entered again and the flag cleared before the throw, so a caller that catches either exception
// must not call EndWrite.
void SaveAsOptions::BeginWrite() {
    queryModeWasOn = instance->Flag2(lxFlag2QueryMode);
    if (queryModeWasOn && ToggleQueryMode(instance, 0) != 1) throw LXSaveAsQueryException();
    if (AcceptTextCore(instance, nullptr) == 0) {
        if (queryModeWasOn) ToggleQueryMode(instance, 0);
        queryModeWasOn = false;
        throw LXSaveAsEditException();
    }
}

void SaveAsOptions::EndWrite() {
    if (queryModeWasOn) ToggleQueryMode(instance, 0);
    // Clearing the flag makes a second EndWrite do nothing instead of toggling the mode once more.
    queryModeWasOn = false;
}

int32_t SaveAsOptions::BuildColumnMap() {
    const TableData* table = instance->tableData;
    columnMap.clear();
    // Report columns count from 1, so slot 0 is skipped and slotCount is an exclusive bound. With
    // slotCount 5, column 2 deleted and column 4 a blob, the map becomes {1, 3} and the result 2.
    // A null table leaves the map empty and ends in the content exception.
    for (int c = 1; table != nullptr && c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        if ((column.flags & colFlagDeleted) != 0) continue;
        if (column.type == itemTimestamp || column.type == itemBlob || column.type == itemOle) continue;
        columnMap.push_back(c);
    }
    if (columnMap.empty()) throw LXSaveAsContentException();
    return int32_t(columnMap.size());
}

void SaveAsOptions::SelectColumn(int32_t i) {
    const TableData* table = instance->tableData;
    // i is a position in columnMap, counted from 0, not a report column number. The mapped number
    // is then checked against the present table too, so an outdated map throws instead of reading
    // past the columns.
    if (i < 0 || size_t(i) >= columnMap.size()) throw LXSaveAsColumnException();
    column = columnMap[size_t(i)];
    if (column < 1 || column >= table->slotCount) throw LXSaveAsColumnException();
    const ColumnDesc& desc = table->columns[column];
    kind = SaveAsColumnKind(desc.type);
    switch (kind) {
    case dataKindText: width = desc.width - 1; break;
    // The width's meaning depends on the kind: numbers get 8 whatever their stored size, and
    // decimals carry their count of decimals here.
    case dataKindNumber: width = 8; break;
    case dataKindDecimal: width = desc.decimals; break;
    case 0: throw LXSaveAsColumnException();
    default: width = desc.width; break;
    }
    headerName = SaveAsHeaderName(desc, column);
}

void SaveAsOptions::FetchValue(int32_t row, int32_t i) {
    const TableData* table = instance->tableData;
    if (i < 0 || size_t(i) >= columnMap.size()) throw LXSaveAsColumnException();
    int c = columnMap[size_t(i)];
    LXDataBuffer* primary = table->primaryBuffer;
    // The item is kept with its row and column because ReleaseValue needs all three. Each fetch
    // overwrites them, so the previous value must be released first.
    fetched = primary->GetItem(row, c);
    fetchedColumn = c;
    fetchedRow = row;
    value = fetched;
    // A null item leaves value null, which the writers take as a null value.
    if (fetched == nullptr) return;
    switch (table->columns[c].type) {
    case itemReal: {
        float v = 0;
        // The bytes are copied rather than read through a cast pointer, so the item's alignment
        // does not matter. value then points into this record and holds only until the next
        // conversion.
        std::memcpy(&v, fetched, 4);
        converted = v;
        value = &converted;
        break;
    }
    case itemLong: {
        int32_t v = 0;
        std::memcpy(&v, fetched, 4);
        converted = v;
        value = &converted;
        break;
    }
    case itemULong: {
        // Read as unsigned, so 4294967295 stays positive; a double holds every 32-bit integer
        // exactly.
        uint32_t v = 0;
        std::memcpy(&v, fetched, 4);
        converted = v;
        value = &converted;
        break;
    }
    default:
        break;
    }
}

void SaveAsOptions::ReleaseValue() {
    // The pointer from the buffer is handed back, not value, which may point at converted. Nulling
    // both afterwards makes repeated calls harmless.
    if (fetched != nullptr) instance->tableData->primaryBuffer->ReleaseItemCopy(fetchedRow, fetchedColumn, fetched);
    fetched = nullptr;
    value = nullptr;
}

void SaveAsOptions::CountAnsiLoss(std::u16string_view text, int32_t row, int32_t i) {
    const size_t lost = text16::AnsiLostCharacters(text);
    if (lost == 0) return;
    // Only the first loss sets the place; later ones just add up. Three characters lost in row 4
    // and two in row 9 give a count of 5 with lostRow 4.
    if (lostCharacters == 0) {
        lostRow = row;
        const TableData* table = instance->tableData;
        // The name is looked up through the map because FetchValue does not set headerName, which
        // may still belong to another column.
        const int c = i >= 0 && size_t(i) < columnMap.size() ? columnMap[size_t(i)] : 0;
        lostColumn = c > 0 && c < table->slotCount ? SaveAsHeaderName(table->columns[c], c) : std::u16string();
    }
    lostCharacters += int64_t(lost);
}

std::u16string SaveAsOptions::LossWarning(const std::u16string& format) const {
    // Adding 1 turns the header row's -1 into 0 and data row 0 into 1, the numbering the warning
    // uses.
    return CodePageLossWarning(lostCharacters, lostRow + 1, lostColumn, format);
}

std::u16string CodePageLossWarning(int64_t characters, int32_t row, const std::u16string& column,
                                   const std::u16string& format) {
    if (characters == 0) return {};
    auto number = [](int64_t n) { return text16::FromUtf8(std::to_string(n)); };
    std::u16string where = row <= 0 ? u"the header row" : u"row " + number(row);
    return number(characters) + (characters == 1 ? u" character" : u" characters") + u" that the " + format +
           u" file cannot carry " + (characters == 1 ? u"was" : u"were") + u" written as '?'; the first in column " +
           column + u", " + where;
}

int32_t RunEngineWriter(SaveAsOptions& options, const std::function<int32_t(shFile** file)>& body) {
    if (options.instance->tableData == nullptr) return -1;  // a report without a table has no rows
    try {
        options.BeginWrite();
    } catch (const LXSaveAsQueryException&) {
        // Nothing is open yet and BeginWrite has done its own restoring, so EndWrite is skipped.
        return -1;
    } catch (const LXSaveAsEditException&) {
        return -1;
    }
    shFile* file = nullptr;
    // Stays -1 when body throws one of the writer exceptions caught below.
    int32_t result = -1;
    try {
        result = body(&file);
        shFile* done = file;
        // Cleared before the close, so the discard below cannot touch a file that was already
        // handed to shFileClose. A failed close turns the row count into -1.
        file = nullptr;
        if (!shFileClose(done)) result = -1;
    } catch (const LXSaveAsContentException&) {
    } catch (const LXSaveAsOpenException&) {
    } catch (const LXSaveAsColumnException&) {
    } catch (const LXSaveAsWriteException&) {
    } catch (...) {
        // Exceptions of other kinds get the same cleanup and then travel on to the caller.
        options.ReleaseValue();
        shFileDiscard(file);
        options.EndWrite();
        throw;
    }
    options.ReleaseValue();
    shFileDiscard(file);
    options.EndWrite();
    return result;
}
