// The field interface of the definition image: one listing per record kind
// names each stored field with its byte offset in the record's block, and the
// same listing serves the writer (record -> block) and the reader (block ->
// record). A record's block holds 32-bit block indexes (1-based, 0 for null)
// where the record holds pointers; integers are written in the image's byte
// order field by field, never as a copy of the in-memory record.
//
// A listing is a function void(ImageFields&, void* record). While reading,
// the record is a zero-filled block of the new report's pool and every
// primitive stores into it; while writing, the primitives only read it.
#pragma once

#include <cstddef>
#include <cstdint>

struct AttrExpr;
struct ExprNode;
struct ExprString;
struct GobDefinition;
struct shDateTime;
struct shDecimal;

class ImageFields;

using ImageFieldList = void (*)(ImageFields& f, void* record);

// A kind of record stored as a block of its own. Fixed-size records give
// imageBytes and memoryBytes; counted records (a 16-bit count in the block
// followed by items) give countOffset >= 0: their block holds
// imageBytes + count x itemImageBytes bytes and the record takes
// memoryOfCount(count) bytes of memory. writtenBytes, when given, answers the
// block size of a record being written (counted or inline arrays).
struct ImageRecordKind {
    const char* name;  // for messages and tests
    uint32_t imageBytes;
    size_t memoryBytes;
    ImageFieldList fields;
    int32_t countOffset = -1;
    uint32_t itemImageBytes = 0;
    size_t (*memoryOfCount)(uint32_t count) = nullptr;
    uint32_t (*writtenBytes)(const void* record) = nullptr;
};

class ImageFields {
public:
    virtual ~ImageFields() = default;
    virtual bool Reading() const = 0;
    // The block's bytes (the reader checks every offset against them).
    virtual uint32_t BlockSize() const = 0;

    virtual void U8(uint32_t offset, uint8_t& v) = 0;
    virtual void U16(uint32_t offset, uint16_t& v) = 0;
    virtual void U32(uint32_t offset, uint32_t& v) = 0;
    virtual void F64(uint32_t offset, double& v) = 0;
    virtual void DateTime(uint32_t offset, shDateTime& v) = 0;  // 12 bytes
    virtual void Decimal(uint32_t offset, shDecimal& v) = 0;    // 16 bytes
    void I16(uint32_t offset, int16_t& v) { U16(offset, reinterpret_cast<uint16_t&>(v)); }
    void I32(uint32_t offset, int32_t& v) { U32(offset, reinterpret_cast<uint32_t&>(v)); }
    void I8(uint32_t offset, int8_t& v) { U8(offset, reinterpret_cast<uint8_t&>(v)); }

    // A pool text: a block of UTF-16 characters and the terminating zero.
    virtual void Text(uint32_t offset, char16_t*& text) = 0;
    // An attribute value (holder kinds 34-43, 247, 299) with its tree.
    virtual void Value(uint32_t offset, AttrExpr*& value) = 0;
    // A list holder (kind 182), kept where a value field is declared.
    virtual void ValueList(uint32_t offset, AttrExpr*& value) = 0;
    // Any expression node (a tree below a holder, an aggregate list entry).
    virtual void Node(uint32_t offset, ExprNode*& node) = 0;
    // A record of the kind in its own block. A record reached twice is
    // written once and read back as one record. backLink: the reference may
    // name a record still being read (the previous record of a chain);
    // otherwise such a reference is a cycle and the image is refused.
    virtual void Record(uint32_t offset, void*& record, const ImageRecordKind& kind, bool backLink = false) = 0;
    // count records of the kind, laid out one after another: inline (from
    // offset of this block on) or, with inlineItems false, in a block of
    // their own whose index is stored at offset. The count must be read
    // before (a field of the same record).
    virtual void Array(uint32_t offset, void*& items, uint32_t count, const ImageRecordKind& item,
                       bool inlineItems) = 0;
    // A reference-counted text of a string constant: a 32-bit count, then
    // the characters and the terminating zero.
    virtual void SharedString(uint32_t offset, ExprString*& text) = 0;
    // A band's object list from its first record (the graphic-object walkers).
    virtual void GobList(uint32_t offset, GobDefinition*& first) = 0;
    // A reference to an object record of some band's list (the last record
    // of a band, the column object of a table column): resolved once every
    // band is read; a block that is no object record read from a band list
    // is refused.
    virtual void GobLink(uint32_t offset, GobDefinition*& record) = 0;
    // Reading: numbers that must fit the loaded report, checked once it is
    // whole: a 1-based table column number (16 bits; 0 allowed where
    // optional) and an aggregate result node's range and index.
    enum class Check { ColumnNumber, OptionalColumnNumber, AggregateResult };
    virtual void CheckLater(Check, const void*) {}
    // Reading: a value the record cannot hold; the image is refused.
    virtual void Refuse() = 0;

    template <typename T>
    void RecordOf(uint32_t offset, T*& record, const ImageRecordKind& kind, bool backLink = false) {
        void* p = record;
        Record(offset, p, kind, backLink);
        record = static_cast<T*>(p);
    }
    template <typename T>
    void ArrayOf(uint32_t offset, T*& items, uint32_t count, const ImageRecordKind& item, bool inlineItems) {
        void* p = items;
        Array(offset, p, count, item, inlineItems);
        items = static_cast<T*>(p);
    }
};

// A kind of fixed size whose listing takes the record type.
template <typename T, void (*List)(ImageFields&, T&)>
constexpr ImageRecordKind FixedImageKind(const char* name, uint32_t imageBytes) {
    return ImageRecordKind{name, imageBytes, sizeof(T),
                           [](ImageFields& f, void* r) { List(f, *static_cast<T*>(r)); }};
}
