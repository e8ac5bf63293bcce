// The saved-report data streams: the rows of a report's buffers as they
// are kept in a saved-report file, in the data-only state and in the named
// streams other reports load rows from.
//
// A data stream, little endian:
//   header      12 bytes: "DAT", version digits "105", byte order (0),
//               1 when a retrieval-argument block follows the rows,
//               32-bit column count n (the pseudo column 0 counted)
//   columns     primary stream only: n records of 530 bytes (UTF-16 name
//               zero-padded to 524 bytes, 32-bit size, 8-bit type, 8-bit
//               decimals); record 0 is the pseudo column (size 26, type 16)
//   row count   32-bit
//   rows        per row: the row state (18 bytes: 16-bit status, 32-bit
//               row id, original row id, change counter, state entry + 1)
//               when the stream carries row states, then n values
//   arguments   primary stream with byte 7 set: 16-bit count; per argument
//               8-bit type, 16-bit list marker (-1 single), 32-bit length,
//               the value
// A value is a 32-bit length and that many bytes, -1 for none; column 0
// always -1. Bytes by column type: string UTF-16 with its terminator,
// number 8, date-time/date/time 12, timestamp 64 (UTF-16 text zero-padded),
// decimal 16, real/long/unsigned long 4; boolean never (-1); blob and OLE
// columns shown by a table-blob object one value of a 32-bit size and the
// bytes, by an ink picture two such values (picture, ink), otherwise -1.
//
// An original-values stream: the header (byte 7 unused), 32-bit row count,
// per row n values where -1 is "no original kept" and -2 "the original was
// null"; blob, OLE and boolean columns always -1.
//
// A crosstab report's primary stream holds the rows it is made from, in the
// columns of its select, and the crosstab is calculated again from them when
// they are read; one written before it kept them holds the crosstab's own
// rows in its own columns, and reads as any other report's.
//
// Whether a stream carries row states is not in the stream: its writer and
// its reader agree (the saved-report save-as writes none; the full state
// writes and reads them).
#pragma once

#include <cstdint>

#include "data/buffer.h"

struct LXInstance;
struct TableData;
class LXStorage;
class LXStream;
class IStorage;

constexpr uint32_t dataColumnRecordBytes = 530;
constexpr uint32_t dataRowStateBytes = 18;

// What one stream's reader or writer is told besides the stream.
struct DataStreamOptions {
    bool rowStates = false;  // the stream carries row states
    bool ansi = false;       // the 8-bit variant of older files (reading only)
    // Writing the primary rows: the nested-data storage that takes the rows
    // of each row's nested children (null: none written).
    LXStorage* nest = nullptr;
    // Writing the primary rows of describedReport: the definition saved
    // beside them, whose columns the column records give (null: the
    // report's own), so that the rows read back into what is loaded.
    const LXInstance* describedReport = nullptr;
    const LXInstance* savedDefinition = nullptr;
    // Reading: the column records' names (those that have one) must name
    // the report's columns too, case aside.
    bool namesMatch = false;
};

// Writes the rows of a buffer (code 0 primary, 1 delete, 2 filter): 0, or
// -8 when a write failed.
int16_t WriteData(LXStream* stream, LXInstance* instance, ItemSlot** rows, int32_t rowCount, int bufferCode,
                  const DataStreamOptions& options);
// Writes the report's primary rows; a crosstab that keeps the rows it is
// made from writes those (in the columns of its select) in their place: 0,
// or -8.
int16_t WritePrimaryRows(LXStream* stream, LXInstance* instance, const DataStreamOptions& options);
// Appends the stream's rows to a buffer: 0, or -8 when the stream is short
// or damaged or its columns differ from the report's (the rows read so far
// stay).
int16_t ReadData(LXStream* stream, LXInstance* instance, int bufferCode, const DataStreamOptions& options);
// A crosstab's primary stream that holds the rows it is made from (the
// columns of its select, not its own): a new table of the stream's
// columns with its rows, for the report to keep as its source rows; the
// retrieval arguments read become the report's. Null when the stream is
// short or damaged (nothing of the report changed but its arguments).
TableData* ReadCrosstabSourceTable(LXStream* stream, LXInstance* instance, const DataStreamOptions& options);
// Whether the stream holds rows of a buffer of this report, read as the
// options say, and nothing else: read through without changing anything.
bool DataFits(LXStream* stream, LXInstance* instance, int bufferCode, const DataStreamOptions& options);
// The stream, or, for a name longer than eight characters, the same name
// with every "_" after the eighth character taken out (streams named so by
// older writers); null when neither is there.
LXStream* OpenDataStream(LXStorage* storage, const char16_t* name);
int16_t WriteOriginalValues(LXStream* stream, LXInstance* instance, ItemSlot** rows, int32_t rowCount);
// Fills the originals of the rows of a buffer (at most as many rows as it
// holds): 0 or -8.
int16_t ReadOriginalValues(LXStream* stream, LXInstance* instance, ItemSlot** rows, int32_t rowCount,
                           const DataStreamOptions& options);

// Every data stream of a report into a root storage: "data" and the
// storage "neststg", "data_deleted" and "data_filtered" when those buffers
// hold rows, "original_data" and the filtered and deleted original values.
// 0, or -8 (the first failure ends it). With savedDefinition (the
// definition written beside the rows) the column records give its columns.
int16_t WriteAllData(LXStorage* root, LXInstance* instance, bool rowStates,
                     const LXInstance* savedDefinition = nullptr);
// Replaces the report's rows by those of a root storage and rebuilds what
// depends on them (sort, groups, filter, aggregates, layout). 0; -8 without
// "data" or when a stream does not read. The streams of the three buffers
// are read through first: when one of them does not hold rows of this
// report (other columns, rows written with or without row states where
// the other was asked for, a stream cut or damaged), the report's rows stay
// as they were.
int16_t LoadData(LXStorage* root, LXInstance* instance, bool rowStates, bool ansi);
// LoadData over a storage the caller keeps: 0, -5 without storage or
// report, -8 as LoadData.
int16_t lxLoadQMRData(IStorage* root, LXInstance* instance, int rowStates);
// The primary rows of a report from a stream of the storage, appended: a
// crosstab given the rows it is made from (see ReadCrosstabSourceTable) is
// made again from them in place of its rows, and then takes back the cells
// typed into it that the streams cellsName and originalsName keep (see
// crosstab_cells.h; null: none). 0, or -8 when the stream is missing or
// does not read.
int16_t ReadPrimaryRows(LXStorage* storage, const char16_t* name, LXInstance* instance,
                        const DataStreamOptions& options, const char16_t* cellsName = nullptr,
                        const char16_t* originalsName = nullptr);
// The primary rows of a report from one stream of a file (the crosstab's
// source rows, a saved report's "data"), appended, without row states; a
// crosstab given its source rows replaces its rows with the crosstab made
// from them. 0, -5 without file name, -8 when the file or stream does not
// read.
int16_t LoadNamedDataStream(LXInstance* instance, const char16_t* fileName, const char16_t* streamName);
// The primary rows of a report from one stream of a storage the caller
// keeps ("data" when no name is given), appended, without row states (a
// crosstab given its source rows is made again from them, its rows
// replaced); then sorted, grouped, filtered and shown as loaded rows are.
// 0, -5 without storage or report, -8 when the stream does not read.
int16_t LoadStorageDataStream(LXInstance* instance, IStorage* storage, const char16_t* streamName);
// Writes the primary rows into a new stream of an existing compound file:
// 0, -5 without file name, -8 on failure.
int16_t WriteDataToFileStream(const char16_t* fileName, LXInstance* instance, const char16_t* streamName);
// The rows of a saved-report file into a report (as lxLoadQMRData, without
// row states): 0 also when the file cannot be opened; -5 without name.
int16_t LoadQMRDataFromFile(LXInstance* instance, const char16_t* fileName);
