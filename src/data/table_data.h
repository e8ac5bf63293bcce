// TableData: the run-time record of a report's table element, and its column
// descriptors. The table element fills the definition fields; the data
// layer owns the run-time fields (marked "run time").
#pragma once

#include <cstdint>

struct LXFilterBuffer;
struct LXDataBuffer;
struct LXDeleteBuffer;
struct LXItemStore;
struct ItemHeap;
struct SharerList;
struct ChangedRowSet;
struct LXInstance;
struct ExprNode;
struct AttrExpr;
struct GobDefinition;
struct ExprSortList;
struct DbRunState;
struct AggregateList;
struct AggregateValues;
struct ColumnDependency;
struct RowStateTable;
struct DbFormStore;
struct QueryArea;

// Column descriptor flag bits.
enum : uint16_t {
    colFlagHasAggregate = 0x0010,  // the computed expression holds an aggregate
    colFlagBinaryHex = 0x0080,
    colFlagIdentity = 0x0200,
    colFlagCriteriaDialog = 0x0400,
    colFlagNotInWhere = 0x0800,
    colFlagDeleted = 0x2000,  // a removed column whose slot may be reused
    colFlagUpdate = 0x4000,
    colFlagKey = 0x8000,
};

struct ColumnDesc {
    ColumnDependency* displayObjects;  // run time: the objects that read this column
    void* runtimeList;     // run time
    GobDefinition* object; // the column object showing this column
    char16_t* name;
    char16_t* dbName;
    char16_t* dbAlias;
    char16_t* computeText;  // source text until compiled
    AttrExpr* compute;      // compiled compute value
    char16_t* initial;
    char16_t* values;       // code table as written
    void* codeTable;        // run time
    char16_t* validationText;
    char16_t* validationMsgText;
    AttrExpr* validation;     // boolean
    AttrExpr* validationMsg;  // string
    void* runtimePointer;     // run time
    int32_t id;               // 1-based position among the columns
    int32_t width;            // storage width of a value
    int16_t runtimeValue;     // run time
    uint8_t type;             // column data type code (0: computed, untyped)
    uint8_t decimals;         // at most 30
    uint16_t flags;
    // Run time, crosstab reports: the value (from 1) a value column shows,
    // 0 for other columns; and the header texts of its column group, one per
    // column key, outermost first (report pool; null: none).
    int16_t crosstabValue;
    uint16_t crosstabHeaderCount;
    char16_t** crosstabHeaders;
};

// The places a decimal column's fetched values are rounded to: its decimals,
// or -1 (each value as the database holds it) when they reach the most a
// decimal keeps, so that a column of a numeric without a fixed scale keeps
// every value exactly and refuses one it cannot hold instead of rounding it.
inline int32_t DecimalFetchScale(const ColumnDesc& c) { return c.decimals >= 28 ? -1 : c.decimals; }

// A retrieval argument or an SQL parameter of the select text.
struct TableArgument {
    char16_t* name;
    uint16_t type;    // 1 string, 2 number, 3 datetime, 4 date, 5 time, 10 decimal
    uint16_t isList;  // retrieval arguments: the ...list forms; parameters: argument index
};

struct TableArgumentList {
    uint16_t count;
    TableArgument* items;
};

// An argument of an update method.
struct MethodArgument {
    uint8_t kind;       // 1 column, 2 compute, 3 expression, 6 unused
    uint8_t direction;  // 1 in, 2 out, 3 inout
    uint16_t column;    // resolved column number
    uint16_t valueSource;  // 4 original, 5 new
    char16_t* text;        // column name or compute text
    char16_t* name;        // argument name
    AttrExpr* expression;  // kind any
};

struct MethodArgumentList {
    uint16_t count;
    MethodArgument* items;
};

struct UpdateMethod {
    int16_t type;  // 0 SQL statement, 1 stored procedure
    char16_t* text;
    MethodArgumentList* arguments;
};

// Delete, insert and update, in that order.
struct UpdateMethods {
    UpdateMethod* method[3];
};

struct TableData {
    int16_t itemStoreMode;   // 0 memory, 1 disk
    int16_t slotCount;       // column count plus one; slot 0 holds no column
    int32_t largestItemWidth;
    int32_t currentRow;
    int32_t currentColumn;
    int32_t firstVisibleRow;
    int32_t lastVisibleRow;
    // Inline data rows of the source, taken over by the run-time set-up.
    int32_t pendingRowCount;
    void** pendingRows;
    LXFilterBuffer* filterBuffer;  // run time
    ExprNode* filterExpression;    // compiled filter (boolean holder)

    ColumnDesc* columns;           // [slotCount]
    int16_t computedCount;         // columns declared with a compute expression
    int16_t blobCount;             // blob and OLE columns
    ExprSortList* sort;            // sort entries; null without a sort
    TableArgumentList sqlParameters;
    TableArgumentList arguments;   // retrieval arguments
    uint16_t keyCount;
    uint16_t* keyColumns;          // 1-based numbers of the key columns
    char16_t* updateTable;
    UpdateMethods* methods;
    uint16_t crosstabDataCount;
    char16_t** crosstabData;
    char16_t* selectText;          // parameters replaced by U+0001
    char16_t* language;
    char16_t* sortSequence;
    char16_t* sortText;            // pending sort text until compile completion
    char16_t* oleClientClass;
    char16_t* oleClientName;
    int16_t dataSource;            // 1 none, 2 select, 3 procedure, 4 unbound
    int16_t updateWhere;           // 0, 1, 2
    int16_t updateKeyInPlace;
    int16_t retrieveAsNeeded;

    // Run time: the rows and their stores (data layer).
    LXInstance* instance;            // owning instance, set by the run-time set-up
    LXDataBuffer* primaryBuffer;
    LXDeleteBuffer* deleteBuffer;
    LXItemStore* itemStore;          // the disk item store while itemStoreMode is 1
    ItemHeap* itemHeap;              // compact blocks of rows and item values
    LXInstance* shareOwner;          // the report whose data this one shows
    SharerList* sharers;             // the reports that show this report's data
    uint32_t runtimeFlags;           // tableFlag... bits
    int32_t lastRowId;               // highest row id handed out
    uint32_t dataGeneration;         // changed by retrieve, reset, sort, filter, insert, delete
    int16_t geometrySlotCount;       // views per row (0 counts as 1)
    int16_t geometrySlot;            // this report's view slot
    int16_t runtimeReady;            // the windowless set-up ran
    DbRunState* dbRun;               // database state: transaction, kept arguments, last error (data/db_context.h)
    // Run time: the column objects in tab order (tabObjectCount entries and a
    // null one, sorted by SortTabOrder) and the column object that the
    // in-place editor works on (null when none).
    GobDefinition** tabObjects;
    int16_t tabObjectCount;
    GobDefinition* editObject;
    AggregateList* aggregates;       // the aggregates over all rows; null: none
    AggregateValues* aggregateValues;  // run time: their values; null until computed
    ColumnDependency* rowSetDependents;  // run time: objects that depend on the set of rows
    RowStateTable* rowStates;        // run time: the table of row states (data/row_states.h); null until needed
    DbFormStore* dbForms;            // run time: values as the database gave them (data/db_forms.h); null: none
    // Run time: the last row-search expression and its text (data/row_search.h).
    AttrExpr* findExpression;
    char16_t* findText;
    // Run time: the criteria and the rows kept aside of query mode
    // (data/query_mode.h); null until query mode is first used.
    QueryArea* queryArea;
    // Run time: the rows with change marks and the selected rows, as they
    // were reported (data/changed_rows.h); null until first asked.
    ChangedRowSet* changedRows;

    // True when the filter exists.
    bool HasFilterExpression() const { return filterExpression != nullptr; }
};
