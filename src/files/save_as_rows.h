// The rows of a report written through the data-format writer one at a
// time: the save-as of the data formats writes the primary buffer with it,
// and an export that streams writes each row as the retrieve fetches it,
// so that the rows need not all be held at once.
#pragma once

#include <cstdint>
#include <vector>

#include "files/save_as.h"

struct shDataWriter;
struct shDataOutput;

class SaveAsRowWriter {
public:
    // Writes in the format of options.type to options.fileName; options
    // outlives the writer.
    explicit SaveAsRowWriter(SaveAsOptions& options);
    // A writer not closed leaves no file (an older one stays as it was).
    ~SaveAsRowWriter();
    SaveAsRowWriter(const SaveAsRowWriter&) = delete;
    SaveAsRowWriter& operator=(const SaveAsRowWriter&) = delete;

    // Opens the output and writes the header: rows is the count to come,
    // or dataRowsUnknown when they are written as they are fetched (the
    // types SaveAsTypeStreams names). False when it cannot be written.
    bool Open(int32_t rows);
    // Writes a primary-buffer row (0-based); a refused value leaves its
    // reason in options.failure, its row numbered by the rows written
    // before it.
    bool Row(int32_t row);
    // The whole rows written so far.
    int32_t Written() const;
    // Ends the output: the rows written when the file is complete and in
    // place, else -1.
    int32_t Close();

private:
    SaveAsOptions& options_;
    shDataWriter* writer_ = nullptr;
    shDataOutput* out_ = nullptr;
    std::vector<int> kinds_;
    bool ansi_ = false;
    bool sql_ = false;
    bool ok_ = false;
    int32_t written_ = 0;
    int32_t rows_ = 0;  // to come, or dataRowsUnknown
};

// True for the save-as types whose files can be written one row at a time
// as the rows are fetched, without knowing how many come: tab-separated
// text, CSV, SYLK, Lotus WKS and WK1, DIF, dBASE II and III, SQL
// statements and the Excel workbook (the formats that state the count
// first get it patched in, or their rows spooled, at the end).
bool SaveAsTypeStreams(int32_t type);
