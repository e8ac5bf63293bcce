// Rows made from imported records as the records come: each record's values
// are read into a row block of the size its values need (the values in the
// block, as a retrieve lays them down), held in the free entries past the
// primary buffer's rows until every record was read and checked, then
// appended to the buffer together. A bad
// record adds no row; rows not appended are freed.
//
// While the report is in query mode the records fill its criteria rows
// instead, one record a row from the first criteria row (the import ends at
// the last one); each field goes in as the criterion of its column. A
// criterion that is no valid one for its column fails the import, and the
// cells filled until then get back what they held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/criteria.h"

#include "data/buffer.h"

struct LXInstance;
struct TableData;
struct ImportField;
struct ImportRecord;
struct ImportRequest;

// Whether an import into the report now fills its criteria rows (query
// mode is on).
bool ImportsIntoCriteria(const LXInstance* instance);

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
    // number appended (in query mode: the criteria rows filled).
    int Commit();
    // Whether the records go into criteria rows.
    bool IntoCriteria() const { return query_; }

private:
    struct Value {
        int column;
        void* value;
    };
    // The column a field of a record goes to (position: the positional
    // fields seen so far): 0 when it goes nowhere (outside the field range,
    // a column that takes no import, or dropped past the last column), -1
    // when it is one field too many.
    int ColumnOf(const ImportField& field, size_t* position) const;
    bool MakeRow();
    bool HoldRow(ItemSlot* row);
    // Frees the rows held from the from-th on (appended: the earlier ones).
    void FreeHeldRows(size_t from);
    void FreeValues(std::vector<Value>* values);
    // Query mode: the record's fields as criteria of the next criteria row.
    bool AddCriteria(const ImportRecord& record);
    bool SetCriterion(int32_t row, int column, const std::u16string& text);
    void UndoCriteria();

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
    // Query mode: the next criteria row, the end of them, and what the
    // cells filled held before (undone unless the import is committed).
    struct CellBefore {
        int32_t row;
        int column;
        CriteriaCell cell;
        bool itemNull;
        std::u16string item;
    };
    bool query_ = false;
    int32_t criteriaFirst_ = 0;
    int32_t criteriaRow_ = 0;
    int32_t criteriaEnd_ = 0;
    std::vector<CellBefore> before_;
    bool committed_ = false;
};
