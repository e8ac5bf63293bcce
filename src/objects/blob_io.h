// The blobs of the table blob and ink picture columns, read from and written
// to the database row by row: the object's table, its key clause turned into
// "key" = ? terms whose values are bound from the row, and the blob column
// by its database name. No text of the report reaches the statements except
// as a quoted name or a bound value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GobDefinition;
struct LXInstance;
struct LXDataBuffer;
struct shTransaction;

// The blob of the row (0-based, primary buffer) for a blob object: 1 with
// the bytes (none for a null blob or no such row, *null then set when
// given), 0 when the statement failed (the transaction's status and error
// text tell why).
int SelectObjectBlob(LXInstance* instance, shTransaction* t, const GobDefinition* object, int32_t row,
                     std::vector<uint8_t>* out, bool* null = nullptr);
// The same for another column of the object's table (its database name),
// selected by the same key: an ink picture's background picture.
int SelectObjectColumnBlob(LXInstance* instance, shTransaction* t, const GobDefinition* object, int32_t row,
                           const std::u16string* column, std::vector<uint8_t>* out, bool* null = nullptr);
// Writes the bytes as the blob of the row. 1, or 0 when the statement failed
// or touched no row (status -4 and message 32 then: the row must be in the
// database before its blob).
// buffer: the buffer of the row (null: the primary buffer).
int UpdateObjectBlob(LXInstance* instance, shTransaction* t, const GobDefinition* object, LXDataBuffer* buffer,
                     int32_t row, const uint8_t* bytes, size_t size);

// Reads the blobs of every blob object column of the row (only the given
// column when it is not 0) into the row's items, with an ink picture's
// background picture from the column its backimage names. 1, or 0 at the
// first failure.
int FetchRowBlobs(LXInstance* instance, shTransaction* t, int32_t row, int column);
// The retrieve's blob reads after fetching: the blobs of the primary
// buffer's rows from firstRow on, read through a cursor context of the
// retrieve's transaction (whose cursor may stay open). Nothing happens for a
// table without blob objects. A failure becomes the transaction's error.
void FetchNewRowBlobs(LXInstance* instance, shTransaction* t, int32_t firstRow);
// The Update's blob writes after a row's INSERT or UPDATE: every changed
// blob of the row (every blob of a new row). 1, or 0 at the first failure,
// with the transaction's status not 0 and *failed the statement's
// description ("UPDATEBLOB column FROM table WHERE key clause").
int UpdateChangedBlobs(LXInstance* instance, shTransaction* t, LXDataBuffer* buffer, int32_t row, bool newRow,
                       std::u16string* failed);

// The bytes of a row's blob item (false when the row or column has none),
// and a new blob item of the bytes in place of the old one (a change that
// Update writes when change is set).
bool GetRowBlob(LXInstance* instance, int32_t row, int column, std::vector<uint8_t>* out);
bool SetRowBlob(LXInstance* instance, int32_t row, int column, const uint8_t* bytes, size_t size, bool change);

// An ink picture cell's background picture: the bytes of the row's picture
// (false when it has none), and new ones for the row's item (which must be
// there; false without it or when memory is short), which then stands for a
// null value when valueNull is set (GetRowBlob answers false for it).
bool GetRowBlobPicture(LXInstance* instance, int32_t row, int column, std::vector<uint8_t>* out);
bool SetRowBlobPicture(LXInstance* instance, int32_t row, int column, const uint8_t* bytes, size_t size,
                       bool valueNull = false);
