// The rows of nested reports in a saved-report file: each parent row's
// children write their rows as "datanest" streams into the nested-data
// storage, and a report loaded from such a file gives its nested objects
// their child reports and rows from the file instead of the database.
#pragma once

#include <cstdint>
#include <string>

struct DataStreamOptions;
struct LXInstance;
struct ReportGobDefinition;
class LXStorage;

// The stream name of the child of the object for the parent row (0-based):
// "datanest_KEY_N" with KEY the row's id (rows with states, outside a
// composite report) or its number, plus 1, and N the object's number among
// the report objects of its band kind; then "_" and the parent-row path
// and, for a child of a nested child, "_" and the nested-instance path.
std::u16string NestedDataStreamName(LXInstance* parent, LXInstance* child, ReportGobDefinition* object, int32_t row,
                                    bool rowStates);
// Writes the rows of every child of the primary row (0-based) into the
// nested-data storage: true, or false when a stream could not be written.
bool WriteNestedChildData(LXStorage* nest, LXInstance* parent, int32_t row, const DataStreamOptions& options);
// Installs the nested-report services that read children from a saved-report
// file.
void InstallNestedFileServices();
