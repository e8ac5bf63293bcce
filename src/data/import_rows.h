// Rows made from imported records as the records come: each record's values
// are read into a row block of the size its values need (the values in the
// block, as a retrieve lays them down), held in the free entries past the
// primary buffer's rows until every record was read and checked, then
// appended to the buffer together. A bad
// record adds no row; rows not appended are freed.
#pragma once

#include <cstdint>
#include <vector>

#include "data/buffer.h"

struct LXInstance;
struct TableData;
struct ImportRecord;
struct ImportRequest;

class ImportedRows {
public:
    // The ranges and rules of ImportRecords (text_import.h).
    ImportedRows(LXInstance* instance, const ImportRequest& ranges, int how);
    ~ImportedRows();
    ImportedRows(const ImportedRows&) = delete;
    ImportedRows& operator=(const ImportedRows&) = delete;

    // False when the report has no primary buffer to import into.
    bool Ready() const { return table_ != nullptr; }
    // False once no later record is taken (past the ranges' last record).
    bool Wanted() const;
    // Takes the next record (the first is record 0): nothing for a record
    // outside the ranges or a header; false when one of its values is no
    // value of its column or it has too many fields (BadLine() its line).
    bool Add(const ImportRecord& record);
    int32_t BadLine() const { return badLine_; }
    // Appends the rows held to the primary buffer as new, changed rows; the
    // number appended.
    int Commit();

private:
    struct Value {
        int column;
        void* value;
    };
    bool MakeRow();
    bool HoldRow(ItemSlot* row);
    // Frees the rows held from the from-th on (appended: the earlier ones).
    void FreeHeldRows(size_t from);
    void FreeValues(std::vector<Value>* values);

    LXInstance* instance_;
    TableData* table_ = nullptr;
    int how_;
    std::vector<int> columns_;  // the columns positional fields go to
    bool wholeFile_;
    size_t first_;
    size_t end_;  // records from this index on are not taken (SIZE_MAX: none)
    size_t skip_;
    size_t keep_;
    size_t next_ = 0;  // the index of the next record
    int mode_;         // the item store mode
    int32_t rowIdBefore_;
    int32_t badLine_ = 0;
    std::vector<Value> values_;       // the record being read
    std::vector<int> valueOf_;        // by column: its entry in values_, or -1
    size_t held_ = 0;  // rows made, not yet appended (memory mode): past the primary buffer's last row
    std::vector<std::vector<Value>> pending_;  // the values of each record (disk store mode)
};
