// The definition-image walkers over a band's list of graphic object
// records. The image is a sequence of blocks addressed by 1-based index
// (0 stands for null); a record's block holds its 36-byte header, then its
// kind's fields:
//   0 next  4 previous  8 name  12 visible  16 band  20 tag  24 pointer
//   (block indexes)  28 run-time link (written 0, never read)  32 kind (16 bits)
//   34 flags (16 bits)
// Integers are written in the image's byte order (little-endian unless the
// writer says otherwise); an image written in the other byte order is read
// with every header field swapped. The image itself
// (blocks, the address hash, bands, strings, values and each kind's fields)
// is the image code's; the walkers reach it through the interfaces below.
#pragma once

#include <cstdint>

struct AttrExpr;
struct BandDefinition;
struct GobDefinition;

constexpr uint32_t gobImageHeaderBytes = 36;

class GobImageWriter {
public:
    virtual ~GobImageWriter() = default;
    // The image is written big-endian (byte-order byte 1).
    virtual bool BigEndian() const { return false; }
    // The block already written for an address, or 0.
    virtual uint32_t KnownBlock(const void* address) = 0;
    // A new zeroed block of bytes entered for the address; 0 when the image
    // cannot grow.
    virtual uint32_t NewBlock(const void* address, uint32_t bytes) = 0;
    // The bytes of a block made by NewBlock.
    virtual uint8_t* BlockBytes(uint32_t index) = 0;
    virtual uint32_t WriteBand(const BandDefinition* band) = 0;
    virtual uint32_t WriteString(const char16_t* text) = 0;
    virtual uint32_t WriteExpression(const AttrExpr* value) = 0;
    // The kind's fields of the record into the block from byte 36 (bytes is
    // the kind's record size less the header).
    virtual void WriteKindFields(const GobDefinition* record, uint8_t* fields, uint32_t bytes) = 0;
};

class GobImageReader {
public:
    virtual ~GobImageReader() = default;
    // The image was written in the other byte order.
    virtual bool OtherByteOrder() = 0;
    virtual bool IsVisited(uint32_t index) = 0;
    virtual void MarkVisited(uint32_t index) = 0;
    // The bytes of a block and their count; null for an index the image does
    // not have.
    virtual const uint8_t* BlockBytes(uint32_t index, uint32_t* bytes) = 0;
    // The record loaded from a block: made zeroed for the kind on the first
    // call, the same record afterwards; null for a kind the reader cannot
    // make or when memory ran out.
    virtual GobDefinition* RecordOf(uint32_t index, uint16_t kind) = 0;
    // Readers of what the header points at; false when the index is bad.
    virtual bool ReadBand(uint32_t index, BandDefinition** band) = 0;
    virtual bool ReadString(uint32_t index, char16_t** text) = 0;
    virtual bool ReadExpression(uint32_t index, AttrExpr** value) = 0;
    // The kind's fields from byte 36 of the block into the record (swapping
    // them when the byte order differs); false when they are bad.
    virtual bool ReadKindFields(GobDefinition* record, const uint8_t* fields, uint32_t bytes, bool swap) = 0;
};

// Writes the list from its first record: the index of the first block (an
// address written before gives its known block), 0 for null or when the
// image could not grow.
uint32_t WriteImageGobList(GobImageWriter* image, const GobDefinition* first);
// Reads the list whose first block has the index (as stored: swapped first
// when the byte order differs). The first record, or null for index 0; a
// block that was read before gives its record without reading it again.
// *ok becomes false (and null is returned) for a bad image: an index the
// image lacks, a block shorter than its kind's record, a previous record
// that is not already read, or a failing reader.
GobDefinition* ReadImageGobList(GobImageReader* image, uint32_t index, bool* ok);
