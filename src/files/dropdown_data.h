// The rows of drop-down report children in a saved-report file: each
// drop-down report column's child writes its primary rows as a "dataddlx"
// stream into the nested-data storage, and a report loaded from the file
// reads them back into the child it got from the file.
#pragma once

#include <cstdint>
#include <string>

struct DataStreamOptions;
struct ColumnDefinition;
struct LXInstance;
class LXStorage;

// "dataddlx_DEPTH_COLUMN_ROW": the nesting depth of the report (0 for one
// that is not nested), the column object's column number and its row in
// the detail (from 0); for a nested report "_" and its nested-instance path
// follow (the parent rows, innermost first).
std::u16string DropDownDataStreamName(LXInstance* instance, const ColumnDefinition* column);
// Writes every drop-down child's primary rows into the nested-data
// storage: 0, or -8 when a stream could not be written.
int16_t WriteDropDownData(LXStorage* nest, LXInstance* instance, const DataStreamOptions& options);
// Reads the children's rows from the root storage's nested-data storage
// ("neststg"); a child without a stream keeps its rows. 0, or -8 when a
// stream could not be read.
int16_t ReadDropDownData(LXStorage* root, LXInstance* instance, const DataStreamOptions& options);
// The same from a nested-data storage itself (a nested report's children).
int16_t ReadDropDownDataFrom(LXStorage* nest, LXInstance* instance, const DataStreamOptions& options);
