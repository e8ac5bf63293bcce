// The item of a blob or OLE column: the value's bytes and the index of the
// row that holds it, which the row buffers keep current when rows move.
#pragma once

#include <cstdint>

struct LXInstance;

struct BlobItemRecord {
    int32_t row;     // 0-based index of the row in its buffer
    uint32_t size;   // bytes
    uint8_t* bytes;  // report pool; null when empty
    // An ink picture's background picture, read from the column its
    // backimage names (report pool; null when the row has none).
    uint32_t pictureSize;
    uint8_t* picture;
    // The value itself is null: the item is there for its picture only.
    bool valueNull;
};

// Closes what the item holds open and frees it with its bytes.
void FreeBlobItem(LXInstance* instance, BlobItemRecord* item);
