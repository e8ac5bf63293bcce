// The rows of nested reports in a saved-report file: each parent row's
// children write their rows as "datanest" streams into the nested-data
// storage, and a report loaded from such a file gives its nested objects
// their child reports and rows from the file instead of the database.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct DataStreamOptions;
struct LXInstance;
struct NestedChildRecord;
struct ReportGobDefinition;
class LXStorage;

// The stream name of the child of the object for the parent row (0-based):
// "datanest_KEY_N" with KEY the row's id (rows with states, outside a
// composite report) or its number, plus 1, and N the object's number among
// the report objects of its band kind; then "_" and the parent-row path
// and, for a child of a nested child, "_" and the nested-instance path.
std::u16string NestedDataStreamName(LXInstance* parent, LXInstance* child, ReportGobDefinition* object, int32_t row,
                                    bool rowStates);
// The streams beside a nested crosstab child's "datanest" stream (which
// holds the rows it is made from) that keep its cells as shown
// ("crosscel...") and their originals ("crossorg..."), named as it is.
std::u16string CrosstabCellsName(const std::u16string& dataName, bool originals);
// Writes the rows of every child of the primary row (0-based) into the
// nested-data storage: true, or false when a stream could not be written.
bool WriteNestedChildData(LXStorage* nest, LXInstance* parent, int32_t row, const DataStreamOptions& options);
// Installs the nested-report services that read children from a saved-report
// file.
void InstallNestedFileServices();

// The rows of the delete or filter buffer stand in the primary buffer's
// place while the nested data of those rows is written or read: the nested
// children hang in the rows themselves and are found by the row's place in
// the primary buffer. Only the row array moves; the two are put back at
// the end of the scope.
class BufferAsPrimary {
public:
    BufferAsPrimary(LXInstance* instance, int bufferCode);
    ~BufferAsPrimary();
    BufferAsPrimary(const BufferAsPrimary&) = delete;
    BufferAsPrimary& operator=(const BufferAsPrimary&) = delete;

private:
    void Swap();
    struct LXDataBuffer* primary_ = nullptr;
    struct LXDataBuffer* other_ = nullptr;
};

// The nested-data storage of the rows of a buffer: "neststg" (primary),
// "nestdata_deleted", "nestdata_filtered".
const char16_t* NestedStorageName(int bufferCode);
// A report read from a saved-report file takes the nested children of every
// row of its three buffers, with their rows and their own children, from
// the file at once, so that rows that were deleted or filtered keep theirs
// wherever they move and a later save writes every one of them again.
void LoadNestedDataOfAllRows(LXInstance* instance);
// Before a save: every row of the three buffers gets the children of its
// nested report objects, with their rows (from the file the report came
// from, else retrieved) and their own children, whether or not they were
// ever shown, so that the save writes every one of them.
void FillNestedChildrenForSave(LXInstance* instance);

// Every record of a nested report object in the rows of the report's three
// buffers, and, while its child stands for that row, the records in the
// child's rows in turn (depth first): visit gets the report, the object,
// the record and the child made active for the row (null when it could not
// be), before the child's own records.
using NestedRecordVisit =
    std::function<void(LXInstance* parent, ReportGobDefinition* object, NestedChildRecord* record, LXInstance* child)>;
void ForEachNestedRecord(LXInstance* instance, const NestedRecordVisit& visit);
// Before a save: every row's nested children made (FillNestedChildrenForSave);
// then the words naming each nested report that could not be made (found
// nowhere, or not compiling), one a line, or empty when every one was made.
// A save of a report that cannot show all its children is refused, so
// that no file holds a report without them.
std::u16string NestedChildrenNotMade(LXInstance* instance);
