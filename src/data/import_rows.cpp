/*
 * Collects the records of an import and adds them to the report in one go. The constructor turns
 * the request's ranges into limits and a column list, Add takes the records in file order, and
 * Commit makes the result last; destroying the object without Commit takes the work back. With
 * item store mode 0 each record becomes a finished row at once, held past the primary buffer's
 * last row; with other modes its values wait for Commit. In query mode the criteria cells are
 * written straight away and their former contents kept for undoing. Nothing else may change the
 * primary buffer's row count between Add and Commit, because the held rows are found by it.
 */
#include "data/import_rows.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "core/instance.h"
#include "data/changed_rows.h"
#include "data/item_store.h"
#include "data/items.h"
#include "data/row_insert.h"
#include "data/prepared_rows.h"
#include "data/query_mode.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "platform/shr/text16.h"

namespace {

// A field that names its column: the column's name, its database name, or
// the database name's last part, compared without case.
bool NamesColumn(const ColumnDesc& column, std::u16string_view field) {
    if (field.empty()) return false;
    if (column.name != nullptr && text16::EqualNoCase(field, column.name)) return true;
    if (column.dbName == nullptr) return false;
    std::u16string_view db(column.dbName);
    // For a database name "dbo.orders.id" both the full name and "id" match, but "orders.id" does
    // not.
    size_t dot = db.rfind(u'.');
    return text16::EqualNoCase(field, db) ||
           (dot != std::u16string_view::npos && text16::EqualNoCase(field, db.substr(dot + 1)));
}

// Every field must be positional and name the column at its own place. Fewer fields than columns
// will do, and a record without fields passes too. Field f is matched with columns[f] directly,
// which holds because Add asks only when no leading columns are skipped.
bool IsHeader(const TableData* table, const std::vector<int>& columns, const ImportRecord& record) {
    if (record.fields.size() > columns.size()) return false;
    for (size_t f = 0; f < record.fields.size(); ++f) {
        if (record.fields[f].column != 0 || !NamesColumn(table->columns[columns[f]], record.fields[f].text))
            return false;
    }
    return true;
}

// The bytes of a value of a type and its alignment's rank (0: 8 bytes, 1:
// 4, 2: 2, 3: a string column's text kept narrow, one byte a character), as
// a retrieve lays values down in a row's block.
size_t ValueBytes(int type, const void* value, int* group) {
    // Sizes of text include the terminator: "abc" takes 4 bytes as narrow text and 8 as wide. A
    // timestamp is text as well but is never narrowed.
    if (type == itemString || type == itemTimestamp) {
        const auto* text = static_cast<const char16_t*>(value);
        const size_t length = std::char_traits<char16_t>::length(text);
        if (type == itemString && NarrowTextFits(text, length)) {
            *group = 3;
            return length + 1;
        }
        *group = 2;
        return (length + 1) * sizeof(char16_t);
    }
    const size_t bytes = FixedItemBytes(type);
    *group = bytes % 8 == 0 ? 0 : bytes % 4 == 0 ? 1 : 2;
    return bytes;
}

}  // namespace

bool ImportsIntoCriteria(const LXInstance* instance) {
    return instance != nullptr && instance->Flag2(lxFlag2QueryMode) && instance->tableData != nullptr &&
           instance->tableData->queryArea != nullptr;
}

// The request counts from 1 with inclusive ends, the members from 0 with exclusive ends: startRow
// 3 and endRow 5 give first_ 2 and end_ 5, so records 2, 3 and 4 are taken. An end of 0 or less
// means no limit.
ImportedRows::ImportedRows(LXInstance* instance, const ImportRequest& ranges, int how)
    : instance_(instance), how_(how) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table != nullptr && table->primaryBuffer != nullptr) table_ = table;
    // End limits do not matter here, since they leave the first record and the first columns where
    // they are.
    wholeFile_ = ranges.startRow <= 1 && ranges.startColumn <= 1 && ranges.firstColumn <= 1;
    first_ = ranges.startRow > 1 ? size_t(ranges.startRow - 1) : 0;
    end_ = ranges.endRow > 0 ? size_t(ranges.endRow) : SIZE_MAX;
    skip_ = ranges.startColumn > 1 ? size_t(ranges.startColumn - 1) : 0;
    keep_ = ranges.endColumn > 0 ? size_t(ranges.endColumn) : SIZE_MAX;
    mode_ = 0;
    rowIdBefore_ = 0;
    // Without a primary buffer table_ stays null: Wanted is then false, Add ignores its records
    // and Commit returns 0.
    if (table_ == nullptr) return;
    // Positional fields are dealt out over this list, so a column that takes no import uses up no
    // field.
    for (int c = ranges.firstColumn > 1 ? ranges.firstColumn : 1; c < table_->slotCount; ++c) {
        if (TakesImport(table_->columns[c])) columns_.push_back(c);
    }
    mode_ = ItemOwnerTable(instance)->itemStoreMode;
    rowIdBefore_ = table_->lastRowId;
    valueOf_.assign(size_t(table_->slotCount), -1);
    if (ImportsIntoCriteria(instance)) {
        query_ = true;
        criteriaFirst_ = criteriaRow_ = FirstCriteriaRow(instance);
        criteriaEnd_ = std::min(CriteriaRowsEnd(instance), table_->primaryBuffer->rowCount);
    }
}

// After a full Commit nothing is left to free here, because it empties the held and pending rows
// and, for criteria, sets committed_.
ImportedRows::~ImportedRows() {
    if (!committed_) UndoCriteria();
    FreeHeldRows(0);
    for (std::vector<Value>& values : pending_) FreeValues(&values);
    FreeValues(&values_);
}

// The first `from` held rows have been appended already, which moved rowCount up by as many; hence
// the "- from". With 10 rows and three held at 10 to 12, one append makes rowCount 11, and held
// rows 1 and 2 are still found at 11 and 12.
void ImportedRows::FreeHeldRows(size_t from) {
    if (held_ <= from) return;
    LXDataBuffer* primary = table_->primaryBuffer;
    for (size_t k = from; k < held_; ++k) {
        ItemSlot*& entry = primary->rows[size_t(primary->rowCount) + k - from];
        FreeRowCompletely(instance_, entry);
        entry = nullptr;
    }
    // Rows never appended leave no row ids behind.
    if (from == 0) table_->lastRowId = rowIdBefore_;
    held_ = from;
}

bool ImportedRows::HoldRow(ItemSlot* row) {
    // Past the primary buffer's rows, in the entries its array has free
    // (grown as an append grows it, one entry always left free): no array
    // of their own, and the append finds each row where it goes.
    LXDataBuffer* primary = table_->primaryBuffer;
    if (primary->rows == nullptr) primary->AllocRowArray();
    if (primary->rows == nullptr) return false;
    const size_t at = size_t(primary->rowCount) + held_;
    // With capacity 100, 97 rows and 2 held, the new row goes to entry 99, which would fill the
    // array, so it grows first. On failure the row is not taken and the caller still owns it.
    if (at + 1 >= size_t(primary->capacity) && (at + 1 >= size_t(INT32_MAX) || !primary->GrowDefault())) return false;
    primary->rows[at] = row;
    ++held_;
    return true;
}

// A null value marks one that was replaced or handed over to a row, so it is not freed a second
// time.
void ImportedRows::FreeValues(std::vector<Value>* values) {
    for (Value& v : *values) {
        if (v.value != nullptr) FreeItemValue(instance_, v.value);
    }
    values->clear();
}

// Add lowers end_ when memory or the criteria rows run out, which turns this false and makes later
// records be ignored.
bool ImportedRows::Wanted() const { return table_ != nullptr && next_ < end_; }

// Gives the column, 0 for a field to drop, or -1 for one too many, which fails the record unless
// extras are dropped. A field with its own column number bypasses the column range and does not
// advance position. With startColumn 2 and endColumn 3, positional fields 1 and 2 (from 0) go to
// the first two columns of the list.
int ImportedRows::ColumnOf(const ImportField& field, size_t* position) const {
    if (field.column != 0) {
        const int column = field.column;
        return column >= 1 && column < table_->slotCount && TakesImport(table_->columns[column]) ? column : 0;
    }
    size_t index = (*position)++;
    if (index < skip_ || index >= keep_) return 0;
    index -= skip_;
    if (index < columns_.size()) return columns_[index];
    return (how_ & importDropExtra) != 0 ? 0 : -1;
}

bool ImportedRows::Add(const ImportRecord& record) {
    // Counted before any test, so skipped records and a header use up row numbers too: endRow 5
    // with a header yields at most 4 rows.
    const size_t r = next_++;
    if (table_ == nullptr || r < first_ || r >= end_) return true;
    if (r == 0 && (how_ & importHeaderRule) != 0 && wholeFile_ && IsHeader(table_, columns_, record)) return true;
    if (query_) return AddCriteria(record);
    size_t position = 0;  // positional fields seen
    for (const ImportField& field : record.fields) {
        const int column = ColumnOf(field, &position);
        if (column < 0) {
            FreeValues(&values_);
            badLine_ = record.line;
            return false;
        }
        // No value is made for an empty field, so the new row keeps the column's initial value.
        if (column == 0 || field.text.empty()) continue;
        void* value = nullptr;
        if (NewItemFromText(instance_, column, field.text.c_str(), &value) != 0) {
            FreeValues(&values_);
            badLine_ = record.line;
            return false;
        }
        values_.push_back({column, value});
    }
    if (mode_ != 0) {
        pending_.push_back(std::move(values_));
        values_.clear();
        return true;
    }
    if (!MakeRow()) {
        // Memory ran out: the rows made so far are the ones added.
        FreeValues(&values_);
        end_ = next_;
    }
    return true;
}

// Turns values_ into one held row. When it fails before a row exists the values are still in
// values_ for Add to free; later the row owns them and is freed here.
bool ImportedRows::MakeRow() {
    // A column given twice keeps its last value; a column given none (or a
    // null one) its initial value.
    for (size_t k = 0; k < values_.size(); ++k) {
        Value& v = values_[k];
        if (v.value == nullptr) continue;
        // valueOf_ maps a column to its latest index in values_. For column 3 given twice, the
        // first value is freed and nulled and the entry points to the second.
        int& at = valueOf_[size_t(v.column)];
        if (at >= 0) {
            FreeItemValue(instance_, values_[size_t(at)].value);
            values_[size_t(at)].value = nullptr;
        }
        at = int(k);
    }
    for (int c = 1; c < table_->slotCount; ++c) {
        const int at = valueOf_[size_t(c)];
        // Reset while reading, so that the map is all -1 again for the next record.
        valueOf_[size_t(c)] = -1;
        if (at >= 0) continue;
        if (void* initial = InitialItemValue(instance_, c)) values_.push_back({c, initial});
    }
    size_t byGroup[4] = {};
    for (const Value& v : values_) {
        if (v.value == nullptr) continue;
        int group = 0;
        const size_t bytes = ValueBytes(table_->columns[v.column].type, v.value, &group);
        byGroup[group] += bytes;
    }
    const size_t bytes = byGroup[0] + byGroup[1] + byGroup[2] + byGroup[3];
    // Values that fit share the row's block; otherwise the row is made without room for them and
    // each slot takes over its separately allocated value.
    const bool inBlock = bytes <= RowValueRoom(table_);
    char* area = nullptr;
    ItemSlot* row = NewRowWithValues(instance_, inBlock ? bytes : 0, &area);
    if (row == nullptr) return false;
    // Where each rank starts, widest alignment first, so the ranks need no padding between them.
    // Sums of 16, 4, 10 and 5 bytes start at 0, 16, 20 and 30.
    size_t next[4] = {0, byGroup[0], byGroup[0] + byGroup[1], byGroup[0] + byGroup[1] + byGroup[2]};
    for (Value& v : values_) {
        if (v.value == nullptr) continue;
        if (inBlock) {
            int group = 0;
            // Must give the same size and rank as in the summing pass, or values would overlap in
            // the block.
            const size_t size = ValueBytes(table_->columns[v.column].type, v.value, &group);
            char* at = area + next[group];
            next[group] += size;
            if (group == 3) {
                auto* bytes = reinterpret_cast<unsigned char*>(at);
                // A narrow size is the characters plus a terminator, so size - 1 is the text's
                // length.
                WriteNarrowText(static_cast<const char16_t*>(v.value), size - 1, bytes);
                row[v.column] = NarrowSlot(bytes);
            } else {
                std::memcpy(at, v.value, size);
                row[v.column] = reinterpret_cast<ItemSlot>(at);
            }
            FreeItemValue(instance_, v.value);
        } else {
            row[v.column] = reinterpret_cast<ItemSlot>(v.value);
        }
        v.value = nullptr;
    }
    values_.clear();
    if (!HoldRow(row)) {
        FreeRowCompletely(instance_, row);
        return false;
    }
    return true;
}

bool ImportedRows::AddCriteria(const ImportRecord& record) {
    if (criteriaRow_ >= criteriaEnd_) {
        end_ = next_ - 1;  // no criteria row is left: the import ends here
        return true;
    }
    size_t position = 0;
    for (const ImportField& field : record.fields) {
        const int column = ColumnOf(field, &position);
        if (column < 0) {
            // Cells this record has already set stay written for now; UndoCriteria restores them
            // if the import is not committed.
            badLine_ = record.line;
            return false;
        }
        if (column == 0 || field.text.empty()) continue;
        if (!SetCriterion(criteriaRow_, column, field.text)) {
            badLine_ = record.line;
            return false;
        }
    }
    // A record uses up its criteria row even when all its fields were empty or dropped, and Commit
    // counts it.
    ++criteriaRow_;
    return true;
}

bool ImportedRows::SetCriterion(int32_t row, int column, const std::u16string& text) {
    CriteriaCell* cell = CriteriaCellAt(instance_, column, row);
    if (cell == nullptr) return false;
    // The old cell and item are read before anything is written, but recorded only once the new
    // criterion has been accepted; a refused one leaves no entry to undo.
    CellBefore before{row, column, *cell, true, {}};
    LXDataBuffer* primary = table_->primaryBuffer;
    if (void* item = primary->GetItem(row, column)) {
        before.itemNull = false;
        before.item = static_cast<const char16_t*>(item);
        primary->ReleaseItemCopy(row, column, item);
    }
    if (SetCriteriaCell(instance_, column, row, text) != 0) return false;
    before_.push_back(std::move(before));
    StoreCriteriaItem(instance_, row, column, text);
    return true;
}

void ImportedRows::UndoCriteria() {
    // Newest first, so a cell set twice ends with its oldest contents: after "x" became "a" and
    // then "b", this puts back "a" and then "x".
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
        if (CriteriaCell* cell = CriteriaCellAt(instance_, it->column, it->row)) *cell = std::move(it->cell);
        StoreCriteriaItem(instance_, it->row, it->column, it->itemNull ? std::u16string_view() : it->item);
    }
    before_.clear();
}

// Returns the number of rows added or criteria rows filled. When an append fails, the rows before
// it stay and the rest are freed.
int ImportedRows::Commit() {
    if (table_ == nullptr) return 0;
    if (query_) {
        committed_ = true;
        before_.clear();
        return criteriaRow_ - criteriaFirst_;
    }
    int added = 0;
    LXDataBuffer* primary = table_->primaryBuffer;
    if (mode_ == 0) {
        // Each held row is appended where it stands: the next one is always
        // at the buffer's end.
        size_t k = 0;
        for (; k < held_; ++k) {
            // Read through rowCount on each pass, since every successful append moves it on to the
            // next held row.
            ItemSlot* row = primary->rows[primary->rowCount];
            const int32_t index = AppendPreparedRow(instance_, row);
            if (index < 0) break;
            RowMarkModified(row);
            NoteRowChanged(table_, row, bufferPrimary, index);
            ++added;
        }
        FreeHeldRows(k);
        // The appended rows now belong to the buffer; a count left here would make the destructor
        // free entries past its end.
        held_ = 0;
        return added;
    }
    // Each row is made as every new row is (initial values), then filled.
    for (std::vector<Value>& values : pending_) {
        int32_t index = AppendInitialRow(instance_, bufferPrimary);
        if (index < 0) break;
        ItemSlot* row = primary->rows[index];
        for (Value& v : values) {
            if (v.value == nullptr) continue;
            // The initial value makes way first. A column given twice goes through here twice, so
            // its last value wins, as in MakeRow.
            FreeStoredItem(instance_, v.column, mode_, row[v.column]);
            row[v.column] = 0;
            StoreItem(instance_, mode_, row, v.column, v.value);
            v.value = nullptr;
        }
        RowMarkModified(row);
        NoteRowChanged(table_, row, bufferPrimary, index);
        ++added;
    }
    // Frees what a failed append left over; stored values are null by now and are skipped.
    for (std::vector<Value>& values : pending_) FreeValues(&values);
    pending_.clear();
    return added;
}
