/*
 * Turns a report into a flat image of numbered blocks and back into a live instance. Both
 * directions run the same field listings of the record kinds through the ImageFields interface:
 * BlockWriter puts each field at its offset and BlockReader takes it from there, so one listing
 * fixes the layout for both. A reference between records is a block number, with 0 for null, and
 * links to objects are filled in after the records they lie in. The first error is kept and ends
 * the work. A loaded report is registered after its links, lists and numbers have been checked and
 * the source it writes has compiled.
 */
#include "definition/definition_image.h"

#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "definition/group.h"
#include "definition/image_records.h"
#include "definition/lorvantine.h"
#include "definition/report_syntax.h"
#include "definition/richtext_settings.h"
#include "definition/web_settings.h"
#include "expression/attr_expr.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/instance_services.h"
#include "definition/template_release.h"
#include "objects/gob.h"
#include "objects/gob_image.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/grid_columns.h"

namespace {

// Records nest at most this deep (expression trees are the deep ones); a
// deeper image is refused rather than read on an exhausted stack.
constexpr int kMaxDepth = 2000;

// Keys of the blocks that are not records of a kind.
const char kTextKey = 0;
// The addresses of these keys count, not their values. Each is a separate object, so a text, a
// string constant and an object record stay distinct in the writer's map and in the reader's
// table.
const char kSharedKey = 0;
const char kGobKey = 0;

// ---------------------------------------------------------------- writing

class ImageWriter final : public GobImageWriter {
public:
    explicit ImageWriter(bool big) : big_(big) {}

    std::vector<std::vector<uint8_t>> blocks;  // block n at n - 1
    std::string error;

    bool Failed() const { return !error.empty(); }
    // Keeps the first reason. Later failures usually follow from it and would hide the cause.
    void Fail(const std::string& why) {
        if (error.empty()) {
            error = why;
        }
    }
    bool Big() const { return big_; }

    // The key goes with the address because one address can stand for two things, such as an array
    // and its first item. 0 means not written yet, which works because block numbers start at 1.
    uint32_t Known(const void* address, const void* key) const {
        auto it = known_.find({address, key});
        return it != known_.end() ? it->second : 0;
    }
    // The block is entered in known_ before its fields are written. A record that refers back to
    // this one while it is being written then finds the number here, where it would otherwise be
    // written again without end.
    uint32_t NewBlockFor(const void* address, const void* key, uint32_t bytes) {
        if (blocks.size() >= 0x7FFFFFFF) {
            Fail("too many blocks");
            return 0;
        }
        blocks.emplace_back(bytes, uint8_t(0));
        used_.emplace_back(bytes, false);
        auto index = uint32_t(blocks.size());
        known_[{address, key}] = index;
        return index;
    }
    // The index must be a block number of 1 or more; the Put methods have Fits test that before
    // they come here.
    uint8_t* Bytes(uint32_t index) { return blocks[index - 1].data(); }
    uint32_t Size(uint32_t index) const { return uint32_t(blocks[index - 1].size()); }

    // This claims the bytes as well as testing them, so it may be called once for each field: a
    // second Put to the same place fails. An index of 0, from a block that could not be made, is
    // refused here too. The sum is made in 64 bits so that a large offset cannot wrap round.
    bool Fits(uint32_t index, uint32_t offset, uint32_t width) {
        if (index == 0 || index > blocks.size() || uint64_t(offset) + width > Size(index)) {
            Fail("a field lies past its block");
            return false;
        }
        // Each byte belongs to one field: a listing whose fields overlap is
        // a fault of the layout, not of the report.
        std::vector<bool>& used = used_[index - 1];
        for (uint32_t i = offset; i < offset + width; ++i) {
            if (used[i]) {
                Fail("two fields of a record share bytes");
                return false;
            }
            used[i] = true;
        }
        return true;
    }
    // big_ is the byte order asked for the image, not that of the machine. BlockReader has to read
    // each width back in the same order.
    void Put16(uint32_t index, uint32_t offset, uint16_t v) {
        if (Fits(index, offset, 2)) {
            big_ ? shWriteBE16(Bytes(index) + offset, v) : shWriteLE16(Bytes(index) + offset, v);
        }
    }
    void Put32(uint32_t index, uint32_t offset, uint32_t v) {
        if (Fits(index, offset, 4)) {
            big_ ? shWriteBE32(Bytes(index) + offset, v) : shWriteLE32(Bytes(index) + offset, v);
        }
    }
    void Put64(uint32_t index, uint32_t offset, uint64_t v) {
        if (Fits(index, offset, 8)) {
            big_ ? shWriteBE64(Bytes(index) + offset, v) : shWriteLE64(Bytes(index) + offset, v);
        }
    }
    void Put8(uint32_t index, uint32_t offset, uint8_t v) {
        if (Fits(index, offset, 1)) {
            Bytes(index)[offset] = v;
        }
    }

    uint32_t WriteRecord(const void* record, const ImageRecordKind& kind);
    uint32_t WriteArray(const void* items, uint32_t count, const ImageRecordKind& item);
    void FillItems(uint32_t index, uint32_t offset, const void* items, uint32_t count, const ImageRecordKind& item);
    uint32_t WriteText(const char16_t* text);
    uint32_t WriteShared(const ExprString* text);
    uint32_t WriteNode(const ExprNode* node);
    uint32_t WriteGobList(const GobDefinition* first) { return WriteImageGobList(this, first); }

    // References to object records, filled in once every band is written.
    struct GobPatch {
        uint32_t index;
        uint32_t offset;
        const GobDefinition* record;
    };
    std::vector<GobPatch> gobPatches;

    // GobImageWriter.
    bool BigEndian() const override { return big_; }
    // Object records share kGobKey whatever their kind, so a link can be resolved from the address
    // alone, without knowing what kind of object it names.
    uint32_t KnownBlock(const void* address) override { return Known(address, &kGobKey); }
    uint32_t NewBlock(const void* address, uint32_t bytes) override { return NewBlockFor(address, &kGobKey, bytes); }
    uint8_t* BlockBytes(uint32_t index) override { return Bytes(index); }
    uint32_t WriteBand(const BandDefinition* band) override;
    uint32_t WriteString(const char16_t* text) override { return WriteText(text); }
    uint32_t WriteExpression(const AttrExpr* value) override { return WriteNode(value); }
    void WriteKindFields(const GobDefinition* record, uint8_t* fields, uint32_t bytes) override;

private:
    bool big_;
    std::map<std::pair<const void*, const void*>, uint32_t> known_;
    // One flag for each byte of each block, in step with blocks, for the overlap test in Fits.
    std::vector<std::vector<bool>> used_;
    int depth_ = 0;
    friend class DepthGuard;
    friend class BlockWriter;
};

// Writes the fields of one record into one block. base_ shifts the listing's offsets for items
// that lie inside a larger block: with items of 8 bytes from offset 16 on, item 2 has base 32. It
// holds a block number and not a pointer, since writing a field can add blocks.
class BlockWriter final : public ImageFields {
public:
    BlockWriter(ImageWriter& w, uint32_t index, uint32_t base = 0) : w_(w), index_(index), base_(base) {}

    bool Reading() const override { return false; }
    uint32_t BlockSize() const override { return w_.Size(index_); }
    void U8(uint32_t offset, uint8_t& v) override { w_.Put8(index_, base_ + offset, v); }
    void U16(uint32_t offset, uint16_t& v) override { w_.Put16(index_, base_ + offset, v); }
    void U32(uint32_t offset, uint32_t& v) override { w_.Put32(index_, base_ + offset, v); }
    // The bits are carried over as an integer so that Put64 can place them in the image's byte
    // order.
    void F64(uint32_t offset, double& v) override {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        w_.Put64(index_, base_ + offset, bits);
    }
    // Twelve bytes: the fraction in four, the year in two, then six single bytes.
    // BlockReader::DateTime has to use the same places. Field by field, the byte order reaches the
    // two wide ones.
    void DateTime(uint32_t offset, shDateTime& v) override {
        w_.Put32(index_, base_ + offset, uint32_t(v.fraction));
        w_.Put16(index_, base_ + offset + 4, uint16_t(v.year));
        w_.Put8(index_, base_ + offset + 6, v.month);
        w_.Put8(index_, base_ + offset + 7, v.day);
        w_.Put8(index_, base_ + offset + 8, v.hour);
        w_.Put8(index_, base_ + offset + 9, v.minute);
        w_.Put8(index_, base_ + offset + 10, v.second);
        w_.Put8(index_, base_ + offset + 11, v.pad);
    }
    // Sixteen bytes: three words of four bytes and then four single bytes, matched by
    // BlockReader::Decimal.
    void Decimal(uint32_t offset, shDecimal& v) override {
        w_.Put32(index_, base_ + offset, v.lo);
        w_.Put32(index_, base_ + offset + 4, v.mid);
        w_.Put32(index_, base_ + offset + 8, v.hi);
        w_.Put8(index_, base_ + offset + 12, v.scale);
        w_.Put8(index_, base_ + offset + 13, v.sign);
        w_.Put8(index_, base_ + offset + 14, v.flags);
        w_.Put8(index_, base_ + offset + 15, v.reserved);
    }
    void Text(uint32_t offset, char16_t*& text) override { Index(offset, w_.WriteText(text)); }
    void Value(uint32_t offset, AttrExpr*& value) override { Index(offset, w_.WriteNode(value)); }
    void ValueList(uint32_t offset, AttrExpr*& value) override { Index(offset, w_.WriteNode(value)); }
    void Node(uint32_t offset, ExprNode*& node) override { Index(offset, w_.WriteNode(node)); }
    void SharedString(uint32_t offset, ExprString*& text) override { Index(offset, w_.WriteShared(text)); }
    // The back link flag has no use in writing: a record already begun is found by Known, and its
    // number is returned without going into it again.
    void Record(uint32_t offset, void*& record, const ImageRecordKind& kind, bool) override {
        Index(offset, w_.WriteRecord(record, kind));
    }
    void Array(uint32_t offset, void*& items, uint32_t count, const ImageRecordKind& item, bool inlineItems) override {
        // The reader refuses a nonzero count without items, so such an image is not written in the
        // first place. A count of 0 with null items is fine.
        if (count != 0 && items == nullptr) {
            w_.Fail(std::string("a count has no items (") + item.name + ")");
        } else if (inlineItems) {
            w_.FillItems(index_, base_ + offset, items, count, item);
        } else {
            Index(offset, w_.WriteArray(items, count, item));
        }
    }
    void GobList(uint32_t offset, GobDefinition*& first) override { Index(offset, w_.WriteGobList(first)); }
    void GobLink(uint32_t offset, GobDefinition*& record) override {
        // A null link leaves the field's bytes at the zero the block was made with. Other links
        // wait in gobPatches, because the object may lie in a band not written yet and has no
        // number until then.
        if (record != nullptr) {
            w_.gobPatches.push_back({index_, base_ + offset, record});
        }
    }
    void Refuse() override { w_.Fail("a record holds a value that has no image form"); }

private:
    void Index(uint32_t offset, uint32_t index) { w_.Put32(index_, base_ + offset, index); }

    ImageWriter& w_;
    uint32_t index_;
    uint32_t base_;
};

// Counts one level for as long as it lives, so that each early return gives the level back as
// well. Writer and reader share it, each with a counter of its own.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    bool Deep() const { return depth_ > kMaxDepth; }

private:
    int& depth_;
};

// Writes a record once and returns its block number on each later call. The address of kind is
// part of the key, so a kind has to be passed as the same object each time; a copy of it would
// give the record a second block.
uint32_t ImageWriter::WriteRecord(const void* record, const ImageRecordKind& kind) {
    if (record == nullptr || Failed()) {
        return 0;
    }
    if (uint32_t known = Known(record, &kind)) {
        return known;
    }
    DepthGuard guard(depth_);
    if (guard.Deep()) {
        Fail("records nest too deep");
        return 0;
    }
    // Kinds of varying length work out their size from the record itself; the others have a fixed
    // size.
    uint32_t bytes = kind.writtenBytes != nullptr ? kind.writtenBytes(record) : kind.imageBytes;
    uint32_t index = NewBlockFor(record, &kind, bytes);
    if (index != 0) {
        BlockWriter fields(*this, index);
        // The listing takes a record it may change because reading uses it too. BlockWriter only
        // reads the fields, so the cast does not alter the report.
        kind.fields(fields, const_cast<void*>(record));
    }
    return index;
}

// Items advance by two different steps: memoryBytes in the report and imageBytes in the block.
// With 24 and 16 bytes, item 2 is read at 48 and written at 32.
void ImageWriter::FillItems(uint32_t index, uint32_t offset, const void* items, uint32_t count,
                            const ImageRecordKind& item) {
    auto* p = static_cast<const uint8_t*>(items);
    for (uint32_t i = 0; i < count && p != nullptr && !Failed(); ++i) {
        BlockWriter fields(*this, index, offset + i * item.imageBytes);
        item.fields(fields, const_cast<uint8_t*>(p + i * item.memoryBytes));
    }
}

// The array is known by the address of its items, so two records that point at the same items
// share one block.
uint32_t ImageWriter::WriteArray(const void* items, uint32_t count, const ImageRecordKind& item) {
    if (items == nullptr || count == 0 || Failed()) {
        return 0;
    }
    if (uint32_t known = Known(items, &item)) {
        return known;
    }
    uint32_t index = NewBlockFor(items, &item, count * item.imageBytes);
    if (index != 0) {
        FillItems(index, 0, items, count, item);
    }
    return index;
}

uint32_t ImageWriter::WriteText(const char16_t* text) {
    if (text == nullptr || Failed()) {
        return 0;
    }
    if (uint32_t known = Known(text, &kTextKey)) {
        return known;
    }
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    // The block starts out zeroed and has room for one character more than the text, so the
    // terminator needs no write: a text of two characters takes 6 bytes, the last two left at 0.
    uint32_t index = NewBlockFor(text, &kTextKey, uint32_t(2 * (length + 1)));
    for (size_t i = 0; index != 0 && i < length; ++i) {
        Put16(index, uint32_t(2 * i), uint16_t(text[i]));
    }
    return index;
}

uint32_t ImageWriter::WriteShared(const ExprString* text) {
    if (text == nullptr || Failed()) {
        return 0;
    }
    if (uint32_t known = Known(text, &kSharedKey)) {
        return known;
    }
    const char16_t* chars = ExprStringText(text);
    size_t length = 0;
    while (chars[length] != 0) {
        ++length;
    }
    // Four bytes of count, the characters and a zero: two characters make 2 * 2 + 6 = 10 bytes,
    // with the characters at 4 and 6 and the zero at 8.
    uint32_t index = NewBlockFor(text, &kSharedKey, uint32_t(2 * length + 6));
    if (index != 0) {
        Put32(index, 0, uint32_t(text->count));
        for (size_t i = 0; i < length; ++i) {
            Put16(index, uint32_t(4 + 2 * i), uint16_t(chars[i]));
        }
    }
    return index;
}

// The opcode chooses the kind and so the layout. ReadNode makes the same choice from the opcode in
// the block.
uint32_t ImageWriter::WriteNode(const ExprNode* node) {
    if (node == nullptr || Failed()) {
        return 0;
    }
    const ImageRecordKind* kind = ExprImageKind(node->opcode);
    if (kind == nullptr) {
        Fail("an expression node has no image form");
        return 0;
    }
    return WriteRecord(node, *kind);
}

void ImageWriter::WriteKindFields(const GobDefinition* record, uint8_t*, uint32_t) {
    const ImageRecordKind* kind = GobImageKind(record->kind);
    if (kind == nullptr) {
        Fail(std::string("an object of kind ") + std::to_string(record->kind) + " has no image form");
        return;
    }
    // The object's block must have been made by NewBlock before this. The fields go through a
    // BlockWriter from the start of that block, because the listing counts its offsets from the
    // start of the record; the pointer and size passed in are not needed for that.
    uint32_t index = KnownBlock(record);
    BlockWriter fields(*this, index);
    kind->fields(fields, const_cast<GobDefinition*>(record));
}

// ---------------------------------------------------------------- reading

struct BlockEntry {
    // Points into the copies held by ReadDefinitionImage, which have to outlive the reading.
    const uint8_t* data;
    uint32_t size;
    uint8_t state;     // 0 not read, 1 being read, 2 read
    bool gob;          // an object record of a band list
    const void* kind;  // what the block was read as
    // Set as soon as the memory is made and before the fields are read, so that a link back to a
    // record in progress has an address to take.
    void* record;
    uint32_t count;    // arrays: their item count
};

// Reads blocks as they are referred to, each into memory once. The table entry keeps what the
// block was read as and where, so a second reference gets the same record, or is refused when it
// expects another kind. Nothing is released one by one on a failure: the memory comes from the
// pool, which the caller destroys.
class ImageReader final : public GobImageReader {
public:
    ImageReader(shPool* pool, bool swap) : pool(pool), swap_(swap) {}

    shPool* pool;
    // Block n is at n - 1. The table must keep its size once reading begins, because BlockEntry
    // pointers are held across nested reads.
    std::vector<BlockEntry> table;
    std::string error;

    bool Failed() const { return !error.empty(); }
    // Returns false in each case, so that a check can end with it in one line. The first reason is
    // kept, as in ImageWriter::Fail.
    bool Refuse(const std::string& why) {
        if (error.empty()) {
            error = why;
        }
        return false;
    }
    bool Swap() const { return swap_; }
    // swap_ means that the image is big-endian; otherwise it is little-endian.
    uint16_t Get16(const uint8_t* p) const { return swap_ ? shReadBE16(p) : shReadLE16(p); }
    uint32_t Get32(const uint8_t* p) const { return swap_ ? shReadBE32(p) : shReadLE32(p); }
    uint64_t Get64(const uint8_t* p) const { return swap_ ? shReadBE64(p) : shReadLE64(p); }

    // Refuses 0 as well. The callers for which 0 means null test for it before they come here.
    BlockEntry* EntryAt(uint32_t index) {
        if (index == 0 || index > table.size()) {
            Refuse("a block index lies past the block table");
            return nullptr;
        }
        return &table[index - 1];
    }

    void* ReadRecord(uint32_t index, const ImageRecordKind& kind, bool backLink);
    void* ReadArray(uint32_t index, uint32_t count, const ImageRecordKind& item);
    // False (refused) when count items from offset run past the block's
    // size: checked before the items are made, so a small image cannot ask
    // for gigabytes.
    bool CountFits(uint32_t size, uint32_t offset, uint32_t count, const ImageRecordKind& item);
    bool FillItems(const uint8_t* data, uint32_t size, uint32_t offset, void* items, uint32_t count,
                   const ImageRecordKind& item);
    char16_t* ReadText(uint32_t index);
    ExprString* ReadShared(uint32_t index);
    ExprNode* ReadNode(uint32_t index);

    // The slot is a field inside a record already made. Pool memory stays in place, so the address
    // still holds when LoadCheck fills the slot.
    struct GobLinkSlot {
        GobDefinition** slot;
        uint32_t index;
    };
    std::vector<GobLinkSlot> gobLinks;
    // Fields whose value can be judged only against the whole report, such as a column number
    // while the table may not be read yet. LoadCheck goes through them at the end.
    std::vector<std::pair<ImageFields::Check, const void*>> checks;

    // GobImageReader.
    bool OtherByteOrder() override { return swap_; }
    bool IsVisited(uint32_t index) override {
        // A number outside the table counts as not visited, so the read that follows gets to
        // refuse it with a reason.
        return index != 0 && index <= table.size() && table[index - 1].state != 0;
    }
    void MarkVisited(uint32_t index) override {
        if (index != 0 && index <= table.size()) {
            // Goes straight to 2, the state ResolveGobLinks asks for before it accepts an object
            // as the target of a link.
            table[index - 1].state = 2;
        }
    }
    const uint8_t* BlockBytes(uint32_t index, uint32_t* bytes) override {
        BlockEntry* e = EntryAt(index);
        if (e == nullptr) {
            return nullptr;
        }
        *bytes = e->size;
        return e->data;
    }
    GobDefinition* RecordOf(uint32_t index, uint16_t kind) override;
    bool ReadBand(uint32_t index, BandDefinition** band) override;
    // Success is told by the error and not by the pointer, because a null text is a proper value.
    bool ReadString(uint32_t index, char16_t** text) override {
        *text = ReadText(index);
        return !Failed();
    }
    bool ReadExpression(uint32_t index, AttrExpr** value) override;
    bool ReadKindFields(GobDefinition* record, const uint8_t* fields, uint32_t bytes, bool swap) override;

private:
    bool swap_;
    int depth_ = 0;
};

// The counterpart of BlockWriter: the same listing fills a record from its block. After a failure
// the remaining calls of the listing still run, but At gives them no bytes, so plain fields keep
// the zero the record was allocated with.
class BlockReader final : public ImageFields {
public:
    BlockReader(ImageReader& r, const uint8_t* data, uint32_t size, uint32_t base = 0)
        : r_(r), data_(data), size_(size), base_(base) {}

    bool Reading() const override { return true; }
    uint32_t BlockSize() const override { return size_; }
    void U8(uint32_t offset, uint8_t& v) override {
        if (const uint8_t* p = At(offset, 1)) {
            v = *p;
        }
    }
    void U16(uint32_t offset, uint16_t& v) override {
        if (const uint8_t* p = At(offset, 2)) {
            v = r_.Get16(p);
        }
    }
    void U32(uint32_t offset, uint32_t& v) override {
        if (const uint8_t* p = At(offset, 4)) {
            v = r_.Get32(p);
        }
    }
    void F64(uint32_t offset, double& v) override {
        if (const uint8_t* p = At(offset, 8)) {
            uint64_t bits = r_.Get64(p);
            std::memcpy(&v, &bits, 8);
        }
    }
    void DateTime(uint32_t offset, shDateTime& v) override {
        if (const uint8_t* p = At(offset, 12)) {
            v.fraction = int32_t(r_.Get32(p));
            v.year = int16_t(r_.Get16(p + 4));
            v.month = p[6];
            v.day = p[7];
            v.hour = p[8];
            v.minute = p[9];
            v.second = p[10];
            v.pad = p[11];
        }
    }
    void Decimal(uint32_t offset, shDecimal& v) override {
        if (const uint8_t* p = At(offset, 16)) {
            v.lo = r_.Get32(p);
            v.mid = r_.Get32(p + 4);
            v.hi = r_.Get32(p + 8);
            v.scale = p[12];
            v.sign = p[13];
            v.flags = p[14];
            v.reserved = p[15];
        }
    }
    void Text(uint32_t offset, char16_t*& text) override { text = r_.ReadText(Index(offset)); }
    void Value(uint32_t offset, AttrExpr*& value) override {
        ExprNode* node = r_.ReadNode(Index(offset));
        // The node's own opcode decides what it is. Without this test another kind of node would
        // be used as an AttrExpr through the cast below.
        if (node != nullptr && ExprFamilyOf(node->opcode) != ExprFamily::Holder) {
            Refuse();
            return;
        }
        value = static_cast<AttrExpr*>(node);
    }
    void ValueList(uint32_t offset, AttrExpr*& value) override {
        ExprNode* node = r_.ReadNode(Index(offset));
        // A list holder is wanted here where Value wants a single holder; each refuses the other's
        // kind.
        if (node != nullptr && ExprFamilyOf(node->opcode) != ExprFamily::ListHolder) {
            Refuse();
            return;
        }
        value = reinterpret_cast<AttrExpr*>(node);
    }
    void Node(uint32_t offset, ExprNode*& node) override { node = r_.ReadNode(Index(offset)); }
    void SharedString(uint32_t offset, ExprString*& text) override { text = r_.ReadShared(Index(offset)); }
    void Record(uint32_t offset, void*& record, const ImageRecordKind& kind, bool backLink) override {
        record = r_.ReadRecord(Index(offset), kind, backLink);
    }
    void Array(uint32_t offset, void*& items, uint32_t count, const ImageRecordKind& item, bool inlineItems) override {
        // Cleared first so that no refusal below leaves a pointer to items that were not read.
        items = nullptr;
        if (count == 0) {
            return;
        }
        if (!inlineItems) {
            uint32_t index = Index(offset);
            if (index == 0) {
                r_.Refuse(std::string("a count has no items (") + item.name + ")");
                return;
            }
            items = r_.ReadArray(index, count, item);
            return;
        }
        if (!r_.CountFits(size_, base_ + offset, count, item)) {
            return;
        }
        void* made = shPoolAllocZero(r_.pool, size_t(count) * item.memoryBytes);
        if (made == nullptr) {
            r_.Refuse("out of memory");
            return;
        }
        // The pointer is stored after all the items have been read, so a record does not show a
        // half filled array.
        if (r_.FillItems(data_, size_, base_ + offset, made, count, item)) {
            items = made;
        }
    }
    void GobList(uint32_t offset, GobDefinition*& first) override {
        uint32_t index = Index(offset);
        bool ok = true;
        // The walker takes the index as a little-endian read would give it.
        first = ReadImageGobList(&r_, r_.Swap() ? shByteSwap32(index) : index, &ok);
        if (!ok) {
            r_.Refuse("a band's object list is damaged");
        }
    }
    void GobLink(uint32_t offset, GobDefinition*& record) override {
        // Null until ResolveGobLinks runs: the object may not have been read yet. An index of 0
        // stays null for good.
        record = nullptr;
        if (uint32_t index = Index(offset)) {
            r_.gobLinks.push_back({&record, index});
        }
    }
    void Refuse() override { r_.Refuse("a record holds a value it cannot have"); }
    void CheckLater(Check what, const void* field) override { r_.checks.emplace_back(what, field); }

private:
    const uint8_t* At(uint32_t offset, uint32_t width) {
        if (r_.Failed()) {
            return nullptr;
        }
        // size_ is the size of the whole block, so base_ has to be part of the sum. For an item
        // with base 32, a field of 4 bytes at offset 8 needs a block of at least 44. The 64-bit
        // sum cannot wrap.
        if (uint64_t(base_) + offset + width > size_) {
            r_.Refuse("a field lies past the end of its block");
            return nullptr;
        }
        return data_ + base_ + offset;
    }
    uint32_t Index(uint32_t offset) {
        // Stays 0 when the field cannot be read, and the Read methods take 0 as null, so a refused
        // index leads nowhere.
        uint32_t v = 0;
        U32(offset, v);
        return v;
    }

    ImageReader& r_;
    const uint8_t* data_;
    uint32_t size_;
    uint32_t base_;
};

// Gives the record of a block, reading it at the first reference. A plain reference must not meet
// a record still being read, which would be a cycle. A back link may, as with an object that names
// the band it lies in, but it cannot be the first to reach a record.
void* ImageReader::ReadRecord(uint32_t index, const ImageRecordKind& kind, bool backLink) {
    if (index == 0 || Failed()) {
        return nullptr;
    }
    BlockEntry* e = EntryAt(index);
    if (e == nullptr) {
        return nullptr;
    }
    // A record with state 0 occurs too: RecordOf makes object records before their fields are
    // read.
    if (e->state != 0 || e->record != nullptr) {
        // Kinds are compared by address, so one block cannot be filled by one layout and then used
        // as another type.
        if (e->kind != &kind) {
            Refuse(std::string("a block is read as two kinds of record (") + kind.name + ")");
            return nullptr;
        }
        if (e->state == 1 && !backLink) {
            Refuse(std::string("the records form a cycle (") + kind.name + ")");
            return nullptr;
        }
        return e->record;
    }
    if (backLink) {
        Refuse(std::string("a back link names a record not read before (") + kind.name + ")");
        return nullptr;
    }
    DepthGuard guard(depth_);
    if (guard.Deep()) {
        Refuse("records nest too deep");
        return nullptr;
    }
    size_t memory = kind.memoryBytes;
    uint64_t need = kind.imageBytes;
    // A kind with a countOffset ends in a varying number of items. The 16-bit count is read ahead
    // of the fields because the memory depends on it. With 20 fixed bytes, items of 4 and a count
    // of 3, the block needs 32 bytes.
    if (kind.countOffset >= 0) {
        if (uint64_t(kind.countOffset) + 2 > e->size) {
            Refuse(std::string("a block is shorter than its record (") + kind.name + ")");
            return nullptr;
        }
        uint32_t count = Get16(e->data + kind.countOffset);
        need += uint64_t(count) * kind.itemImageBytes;
        memory = kind.memoryOfCount(count);
    }
    // A block longer than its record is accepted; the bytes left over are not looked at here.
    if (e->size < need) {
        Refuse(std::string("a block is shorter than its record (") + kind.name + ")");
        return nullptr;
    }
    // Zeroed memory, so that fields the listing does not name start at 0 or null.
    void* record = shPoolAllocZero(pool, memory);
    if (record == nullptr) {
        Refuse("out of memory");
        return nullptr;
    }
    // The entry has to be complete before the listing runs: fields below may refer to this very
    // block, and state 1 tells them it is in progress.
    e->state = 1;
    e->kind = &kind;
    e->record = record;
    BlockReader fields(*this, e->data, e->size);
    kind.fields(fields, record);
    table[index - 1].state = 2;  // the entry may not move, but be plain about it
    return Failed() ? nullptr : record;
}

bool ImageReader::CountFits(uint32_t size, uint32_t offset, uint32_t count, const ImageRecordKind& item) {
    if (uint64_t(offset) + uint64_t(count) * item.imageBytes > size) {
        return Refuse(std::string("a count runs past the end of its block (") + item.name + ")");
    }
    return true;
}

// The reverse of ImageWriter::FillItems, with the same two steps: imageBytes through the block and
// memoryBytes through the memory. It stops at the first refused item.
bool ImageReader::FillItems(const uint8_t* data, uint32_t size, uint32_t offset, void* items, uint32_t count,
                            const ImageRecordKind& item) {
    if (!CountFits(size, offset, count, item)) {
        return false;
    }
    auto* p = static_cast<uint8_t*>(items);
    for (uint32_t i = 0; i < count && !Failed(); ++i) {
        BlockReader fields(*this, data, size, offset + i * item.imageBytes);
        item.fields(fields, p + size_t(i) * item.memoryBytes);
    }
    return !Failed();
}

void* ImageReader::ReadArray(uint32_t index, uint32_t count, const ImageRecordKind& item) {
    if (index == 0 || Failed()) {
        return nullptr;
    }
    BlockEntry* e = EntryAt(index);
    if (e == nullptr) {
        return nullptr;
    }
    if (e->state != 0 || e->record != nullptr) {
        // A second reference must agree on the kind and the count, since the memory was sized for
        // the first count. State 2 is required, so an array cannot be referred to from inside its
        // own items.
        if (e->kind != &item || e->count != count || e->state != 2) {
            Refuse(std::string("an array block is read twice as different arrays (") + item.name + ")");
            return nullptr;
        }
        return e->record;
    }
    if (!CountFits(e->size, 0, count, item)) {
        return nullptr;
    }
    void* items = shPoolAllocZero(pool, size_t(count) * item.memoryBytes);
    if (items == nullptr) {
        Refuse("out of memory");
        return nullptr;
    }
    // Entered before the items are read, for an item may lead back to this block and has to be
    // refused by the test above.
    e->state = 1;
    e->kind = &item;
    e->record = items;
    e->count = count;
    DepthGuard guard(depth_);
    if (guard.Deep()) {
        Refuse("records nest too deep");
        return nullptr;
    }
    if (!FillItems(e->data, e->size, 0, items, count, item)) {
        return nullptr;
    }
    table[index - 1].state = 2;
    return items;
}

char16_t* ImageReader::ReadText(uint32_t index) {
    if (index == 0 || Failed()) {
        return nullptr;
    }
    BlockEntry* e = EntryAt(index);
    if (e == nullptr) {
        return nullptr;
    }
    // A text has no state of being read: it refers to nothing, so it goes from 0 to 2 in one step.
    if (e->state != 0 || e->record != nullptr) {
        if (e->kind != &kTextKey) {
            Refuse("a block is read as a text and as a record");
            return nullptr;
        }
        return static_cast<char16_t*>(e->record);
    }
    // The characters and the terminating zero, which must be the block's last.
    if (e->size < 2 || e->size % 2 != 0 || Get16(e->data + e->size - 2) != 0) {
        Refuse("a text block has no terminating zero");
        return nullptr;
    }
    // The terminator is part of this number: a block of 6 bytes gives 3 characters, the third
    // being the zero just tested. The loop below writes them all, so the memory need not be
    // zeroed.
    uint32_t chars = e->size / 2;
    auto* text = static_cast<char16_t*>(shPoolAlloc(pool, size_t(chars) * 2));
    if (text == nullptr) {
        Refuse("out of memory");
        return nullptr;
    }
    for (uint32_t i = 0; i < chars; ++i) {
        text[i] = char16_t(Get16(e->data + 2 * i));
    }
    e->state = 2;
    e->kind = &kTextKey;
    e->record = text;
    return text;
}

ExprString* ImageReader::ReadShared(uint32_t index) {
    if (index == 0 || Failed()) {
        return nullptr;
    }
    BlockEntry* e = EntryAt(index);
    if (e == nullptr) {
        return nullptr;
    }
    if (e->state != 0 || e->record != nullptr) {
        if (e->kind != &kSharedKey) {
            Refuse("a block is read as a string constant and as something else");
            return nullptr;
        }
        auto* s = static_cast<ExprString*>(e->record);
        ++s->count;  // one reference per node that holds it
        return s;
    }
    if (e->size < 6 || e->size % 2 != 0 || Get16(e->data + e->size - 2) != 0) {
        Refuse("a string constant block has no terminating zero");
        return nullptr;
    }
    // The first four bytes are the count field. A block of 10 bytes leaves 3 characters, two of
    // text and the zero.
    uint32_t chars = (e->size - 4) / 2;
    auto* s = static_cast<ExprString*>(shPoolAlloc(pool, sizeof(ExprString) + size_t(chars) * 2));
    if (s == nullptr) {
        Refuse("out of memory");
        return nullptr;
    }
    // The count stored in the image is not used. It starts at 1 for this reference and rises with
    // each later one, so it matches the references of the loaded report.
    s->count = 1;
    char16_t* text = ExprStringText(s);
    for (uint32_t i = 0; i < chars; ++i) {
        text[i] = char16_t(Get16(e->data + 4 + 2 * i));
    }
    e->state = 2;
    e->kind = &kSharedKey;
    e->record = s;
    return s;
}

// The first two bytes of a node's block are its opcode, which picks the kind before anything is
// allocated. Each node kind must therefore keep the opcode at offset 0. A node shared by two
// holders is read once, while one that contains itself is refused as a cycle.
ExprNode* ImageReader::ReadNode(uint32_t index) {
    if (index == 0 || Failed()) {
        return nullptr;
    }
    BlockEntry* e = EntryAt(index);
    if (e == nullptr) {
        return nullptr;
    }
    if (e->size < 4) {
        Refuse("an expression node block is shorter than its header");
        return nullptr;
    }
    const ImageRecordKind* kind = ExprImageKind(int16_t(Get16(e->data)));
    if (kind == nullptr) {
        Refuse("an expression node has an unknown opcode");
        return nullptr;
    }
    return static_cast<ExprNode*>(ReadRecord(index, *kind, false));
}

// Makes the zeroed object for a block, or returns the one made before. The fields are not read
// here and the state stays 0: ReadKindFields fills the object, and MarkVisited records that the
// block is done.
GobDefinition* ImageReader::RecordOf(uint32_t index, uint16_t kindCode) {
    BlockEntry* e = EntryAt(index);
    const ImageRecordKind* kind = GobImageKind(kindCode);
    if (e == nullptr || kind == nullptr) {
        if (kind == nullptr) {
            Refuse("an object record of a kind without an image form");
        }
        return nullptr;
    }
    if (e->record != nullptr) {
        if (e->kind != kind || !e->gob) {
            Refuse("a block is read as an object record and as something else");
            return nullptr;
        }
        return static_cast<GobDefinition*>(e->record);
    }
    // Visited but without a record, so something other than an object was seen here.
    if (e->state != 0) {
        Refuse("a block is read as an object record and as something else");
        return nullptr;
    }
    auto* record = static_cast<GobDefinition*>(shPoolAllocZero(pool, kind->memoryBytes));
    if (record == nullptr) {
        Refuse("out of memory");
        return nullptr;
    }
    e->kind = kind;
    // ResolveGobLinks accepts just the blocks with this mark as the target of a link.
    e->gob = true;
    e->record = record;
    return record;
}

bool ImageReader::ReadExpression(uint32_t index, AttrExpr** value) {
    ExprNode* node = ReadNode(index);
    // The same test as in BlockReader::Value, for the values the object list reader asks for
    // itself.
    if (node != nullptr && ExprFamilyOf(node->opcode) != ExprFamily::Holder) {
        return Refuse("an object value is not an attribute value");
    }
    *value = static_cast<AttrExpr*>(node);
    return !Failed();
}

bool ImageReader::ReadKindFields(GobDefinition* record, const uint8_t* fields, uint32_t bytes, bool) {
    // The object's kind must be set before this call, since RecordOf leaves it zero and the
    // listing is chosen by it.
    const ImageRecordKind* kind = GobImageKind(record->kind);
    if (kind == nullptr) {
        return Refuse("an object record of a kind without an image form");
    }
    DepthGuard guard(depth_);
    if (guard.Deep()) {
        return Refuse("records nest too deep");
    }
    // The listing counts offsets from the start of the record.
    BlockReader reader(*this, fields - gobImageHeaderBytes, bytes + gobImageHeaderBytes);
    kind->fields(reader, record);
    return !Failed();
}

}  // namespace

namespace {

// For an object the band is as a rule the one being written, so this finds its number without
// going into the band again.
uint32_t ImageWriter::WriteBand(const BandDefinition* band) { return WriteRecord(band, lxImageBandKind); }

// A visited band is asked for as a back link, the one form that may name a record still being
// read. Other bands are read in full. An index of 0 gives a null band and is no failure.
bool ImageReader::ReadBand(uint32_t index, BandDefinition** band) {
    // An object's band is usually the band whose list is being read.
    *band = static_cast<BandDefinition*>(
        index != 0 && IsVisited(index) ? ReadRecord(index, lxImageBandKind, true)
                                       : ReadRecord(index, lxImageBandKind, false));
    return !Failed();
}

// ------------------------------------------------- checks of a loaded report

class LoadCheck {
public:
    LoadCheck(ImageReader& r, LXInstance* instance) : r_(r), instance_(instance) {}

    bool Run() {
        // First of all, because the slots of links to objects are null until this is done and the
        // list checks below would take them as they stand.
        if (!ResolveGobLinks()) {
            return false;
        }
        LXInstance* in = instance_;
        // Every compiled report has these; a report without them is no
        // report the compiler would make.
        if (in->headerBands == nullptr || in->detailBand == nullptr || in->footerBand == nullptr ||
            in->summaryBand == nullptr) {
            return r_.Refuse("a header, detail, footer or summary band is missing");
        }
        if (in->tableData == nullptr) {
            return r_.Refuse("the report has no table");
        }
        // The order matters: HeaderNumbers follows next and prev, which BandChain has to prove
        // sound first.
        if (!BandChain(in->headerBands) || !HeaderNumbers(in->headerBands)) {
            return false;
        }
        for (BandDefinition* b : {in->footerBand, in->detailBand, in->summaryBand, in->backgroundBand,
                                  in->foregroundBand}) {
            if (!BandChain(b)) {
                return false;
            }
        }
        if (!Groups()) {
            return false;
        }
        if (const RichTextSettings* rt = in->richText) {
            if (!GobChain(rt->firstColumnField, rt->lastColumnField, nullptr) ||
                !GobChain(rt->firstComputeField, rt->lastComputeField, nullptr)) {
                return false;
            }
        }
        // Last, because CheckOne walks the groups without a limit of its own. Groups has shown by
        // now that the list ends, and the table is known to be there.
        for (auto& [what, field] : r_.checks) {
            if (!CheckOne(what, field)) {
                return false;
            }
        }
        return true;
    }

private:
    bool ResolveGobLinks() {
        for (auto& link : r_.gobLinks) {
            BlockEntry* e = r_.EntryAt(link.index);
            // The target must be an object made by RecordOf and read to its end. Its address would
            // otherwise be used as an object although it is some other record or has no fields
            // yet.
            if (e == nullptr || !e->gob || e->state != 2) {
                return r_.Refuse("a link to an object names no object of a band");
            }
            *link.slot = static_cast<GobDefinition*>(e->record);
        }
        return true;
    }

    // Walks one list of bands and the objects of each. An absent list passes, which the background
    // and foreground bands make use of.
    bool BandChain(BandDefinition* first) {
        if (first == nullptr) {
            return true;
        }
        if (first->prev != nullptr) {
            return r_.Refuse("a band list does not start at its first band");
        }
        size_t steps = 0;
        for (BandDefinition* b = first; b != nullptr; b = b->next) {
            // A list cannot have more bands than the image has blocks. bands_ is shared by all the
            // lists of the report, so a band that stands in two of them is refused as well as one
            // met twice in a loop.
            if (++steps > r_.table.size() || !bands_.insert(b).second) {
                return r_.Refuse("a band is reached twice");
            }
            if (b->next != nullptr && b->next->prev != b) {
                return r_.Refuse("a band list is not linked both ways");
            }
            if (!GobChain(b)) {
                return false;
            }
        }
        return true;
    }

    // The header bands as the compiler keeps them: the report's own header
    // first (numbered 1 or less), then the numbered ones ("header[N]", N of
    // 2 or more) in the order of their numbers. No source makes another
    // order, so a report loaded with one would not be what it writes.
    bool HeaderNumbers(const BandDefinition* first) {
        if (first->headerNumber > 0) return r_.Refuse("the first header band is a numbered one");
        for (const BandDefinition* b = first->next; b != nullptr; b = b->next) {
            // Equal numbers may follow each other: 0, 2, 2, 3 passes, while 0, 3, 2 is refused at
            // the 2.
            if (b->headerNumber < 1 || b->headerNumber < b->prev->headerNumber)
                return r_.Refuse("the header bands are not in the order of their numbers");
        }
        return true;
    }

    bool GobChain(BandDefinition* band) { return GobChain(band->firstGob, band->lastGob, band); }

    // An object list (a band's, or the rich-text fields without a band).
    bool GobChain(GobDefinition* first, GobDefinition* lastOfList, const BandDefinition* band) {
        // Trails one step behind g. Each object has to name it as its previous one, and after the
        // loop it has to be the end the list claims; for an empty list both are null.
        GobDefinition* last = nullptr;
        size_t steps = 0;
        for (GobDefinition* g = first; g != nullptr; g = g->next) {
            // As with the bands, gobs_ spans all the lists, so an object belongs to one list and
            // stands in it once.
            if (++steps > r_.table.size() || !gobs_.insert(g).second) {
                return r_.Refuse("an object is reached twice");
            }
            if (g->previous != last || g->band != band) {
                return r_.Refuse("a band's object list is not linked both ways");
            }
            last = g;
        }
        if (lastOfList != last) {
            return r_.Refuse("a band's last object is not the end of its list");
        }
        return true;
    }

    bool Groups() {
        size_t steps = 0;
        GroupDefinition* previous = nullptr;
        for (GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) {
            if (++steps > r_.table.size() || g->prev != previous) {
                return r_.Refuse("the group list is not linked both ways");
            }
            // Levels count from 0 in list order: the third group has to have level 2. CheckOne
            // finds a group's aggregates by this number.
            if (g->level != int16_t(steps - 1)) {
                return r_.Refuse("a group is out of its level");
            }
            if (!BandChain(g->header) || !BandChain(g->trailer)) {
                return false;
            }
            previous = g;
        }
        if (instance_->groupCount != int16_t(steps)) {
            return r_.Refuse("the group count differs from the group list");
        }
        return true;
    }

    bool CheckOne(ImageFields::Check what, const void* field) {
        const TableData* table = instance_->tableData;
        // Slot 0 is no column: with a slotCount of 5 the columns are 1 to 4.
        int columns = table != nullptr ? table->slotCount - 1 : 0;
        switch (what) {
        case ImageFields::Check::ColumnNumber:
        case ImageFields::Check::OptionalColumnNumber: {
            int16_t column = 0;
            // The field comes as an untyped address, so its two bytes are copied out.
            std::memcpy(&column, field, 2);
            // Where the column is optional, 0 stands for none; for a plain column number it is
            // refused by the range test.
            if (column == 0 && what == ImageFields::Check::OptionalColumnNumber) {
                return true;
            }
            if (column < 1 || column > columns) {
                return r_.Refuse("a column number lies outside the table");
            }
            return true;
        }
        case ImageFields::Check::AggregateResult: {
            // For this check the address is that of the whole node, since its range and its index
            // are judged together.
            auto* node = static_cast<const ExprAggregateResult*>(field);
            const AggregateList* list = nullptr;
            if (node->range == exprRangeAll) {
                list = table != nullptr ? table->aggregates : nullptr;
            } else if (node->range == exprRangePage) {
                list = instance_->pageAggregates;
            } else if (node->range == exprRangeObject) {
                list = instance_->objectAggregates;
            } else {
                // Another range is the level of a group. When no group has it, the list stays null
                // and the reference is refused.
                for (const GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) {
                    if (g->level == node->range) {
                        list = g->aggregates;
                    }
                }
            }
            if (list == nullptr || node->index < 0 || node->index >= list->count) {
                return r_.Refuse("an aggregate reference names no aggregate of the report");
            }
            return true;
        }
        }
        return true;
    }

    ImageReader& r_;
    LXInstance* instance_;
    // Filled over a whole run and not cleared between lists, so a LoadCheck serves one run.
    std::set<const BandDefinition*> bands_;
    std::set<const GobDefinition*> gobs_;
};

// True when the source the report writes compiles; *why the compiler's
// message otherwise.
bool WrittenSourceCompiles(LXInstance* instance, std::string* why) {
    std::u16string source;
    try {
        source = WriteReportSyntax(instance);
    } catch (const std::bad_alloc&) {
        *why = "out of memory";
        return false;
    }
    char16_t error[lxErrorTextCapacity] = {};
    // The compiled copy is only a test: it is destroyed below and the instance from the image is
    // the one kept.
    LXInstance* compiled = CompileReport(source.c_str(), error, nullptr, nullptr, nullptr, nullptr);
    if (compiled == nullptr) {
        *why = text16::ToUtf8(error);
        return false;
    }
    Services().destroyInstance(compiled);
    return true;
}

}  // namespace

// Writes the instance first, so that it becomes block 1, where ReadDefinitionImage looks for it.
// The image is a header with the order flag at 7 and the block count at 8, followed by the length
// and the bytes of each block. On a failure the result is empty.
std::vector<uint8_t> WriteDefinitionImage(const LXInstance* instance, bool bigEndian, std::string* error) {
    std::vector<uint8_t> out;
    ImageWriter w(bigEndian);
    if (instance == nullptr) {
        w.Fail("no report");
    } else {
        w.WriteRecord(instance, lxImageInstanceKind);
    }
    // All bands are written by now, so an object that still has no block lies in no list of the
    // report. Its link could not be restored and the writing fails.
    for (const auto& patch : w.gobPatches) {
        uint32_t index = w.KnownBlock(patch.record);
        if (index == 0) {
            w.Fail("a linked object is in no band");
            break;
        }
        w.Put32(patch.index, patch.offset, index);
    }
    if (w.Failed()) {
        if (error != nullptr) {
            *error = w.error;
        }
        return out;
    }
    size_t total = lxImageHeaderBytes;
    for (const auto& b : w.blocks) {
        // Each block takes four bytes for its length besides its own: blocks of 10 and 6 bytes add
        // 14 and 10.
        total += 4 + b.size();
    }
    out.resize(total);
    std::memcpy(out.data(), "QLX1050", 7);
    out[7] = bigEndian ? 1 : 0;
    uint8_t* p = out.data() + 8;
    auto put32 = [&](uint32_t v) {
        bigEndian ? shWriteBE32(p, v) : shWriteLE32(p, v);
        p += 4;
    };
    put32(uint32_t(w.blocks.size()));
    for (const auto& b : w.blocks) {
        put32(uint32_t(b.size()));
        // An empty vector may have a null data pointer, which memcpy must not get even for a
        // length of 0.
        if (!b.empty()) {
            std::memcpy(p, b.data(), b.size());
        }
        p += b.size();
    }
    return out;
}

// Checks the header, cuts the bytes into blocks, reads from block 1 on, checks the whole and then
// makes the objects that are not in the pool. On a refusal it returns null with the reason, and
// what was made up to then is released.
LXInstance* ReadDefinitionImage(const uint8_t* bytes, size_t size, LXHostContext* hostContext, std::string* error) {
    auto refuse = [&](const std::string& why) -> LXInstance* {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    // The size is tested ahead of the bytes, so the reads at 3 to 11 below stay inside the header.
    if (bytes == nullptr || size < lxImageHeaderBytes || std::memcmp(bytes, "QLX", 3) != 0) {
        return refuse("not a compiled report");
    }
    // The version: four digits, 1050 or later.
    int version = 0;
    // Built digit by digit: 1, 10, 105, 1050. Any other character makes it no compiled report and
    // not one of a wrong version.
    for (int i = 3; i < 7; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') {
            return refuse("not a compiled report");
        }
        version = version * 10 + (bytes[i] - '0');
    }
    if (version < 1050) {
        return refuse("a compiled report of an earlier version");
    }
    // The flag written at byte 7. It covers the block count and the lengths as well as the fields
    // inside the blocks.
    bool swap = bytes[7] != 0;
    auto get32 = [&](const uint8_t* p) { return swap ? shReadBE32(p) : shReadLE32(p); };
    uint32_t count = get32(bytes + 8);
    // Every block takes at least its 4-byte length.
    if (count == 0 || count > (size - lxImageHeaderBytes) / 4) {
        return refuse("the block count runs past the bytes present");
    }
    ForgetLoadedTemplateLists();
    // The records come from this one pool, so destroying it undoes a refused load. On success the
    // instance keeps it.
    shPool* pool = shPoolCreateSized("lxLoadMemory");
    if (pool == nullptr) {
        return refuse("out of memory");
    }
    ImageReader r(pool, swap);
    r.table.resize(count);
    // Each block gets its own copy of exactly its length, so that no reader
    // of a block can reach the bytes of the next one.
    std::vector<std::vector<uint8_t>> copies(count);
    size_t at = lxImageHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 4) {
            shPoolDestroy(pool);
            return refuse("a block length runs past the bytes present");
        }
        uint32_t length = get32(bytes + at);
        at += 4;
        // The length is compared with what is left and not added to at, so a huge length cannot
        // wrap round. at stays within size for the same reason, which keeps size - at from going
        // below 0.
        if (length > size - at) {
            shPoolDestroy(pool);
            return refuse("a block runs past the bytes present");
        }
        copies[i].assign(bytes + at, bytes + at + length);
        r.table[i] = BlockEntry{copies[i].data(), length, 0, false, nullptr, nullptr, 0};
        at += length;
    }
    auto* instance = static_cast<LXInstance*>(r.ReadRecord(1, lxImageInstanceKind, false));
    if (instance != nullptr && !r.Failed()) {
        // The pool and the host context belong to this load and not to the image, so they are set
        // by hand after the record has been read.
        instance->pool = pool;
        instance->hostContext = hostContext;
        if (hostContext != nullptr && hostContext->noUserPrompts != 0) {
            instance->SetFlag3(lxFlag3NoUserPrompts, true);
        }
        LoadCheck check(r, instance);
        // The name table that compiles expressions of the loaded report,
        // and the htmlgen page state, which the image does not carry.
        if (check.Run() && BuildExprNameTable(instance) == nullptr) {
            r.Refuse("out of memory");
        }
        // Needed just for reports with htmlGen settings. The memory comes zeroed, and the two row
        // fields start at -1 instead.
        if (!r.Failed() && instance->htmlGen != nullptr) {
            auto* state = static_cast<HTMLGenRuntime*>(shPoolAllocZero(pool, sizeof(HTMLGenRuntime)));
            if (state == nullptr) {
                r.Refuse("out of memory");
            } else {
                state->firstRow = -1;
                state->pageRows = -1;
                instance->htmlGen->runtime = state;
            }
        }
    }
    // The template lists are objects of their own: made only once the whole
    // image has been checked.
    if (instance != nullptr && !r.Failed() && !MakeLoadedTemplateLists(instance)) {
        r.Refuse("out of memory");
    }
    LXLorvantine* root = nullptr;
    if (instance != nullptr && !r.Failed()) {
        try {
            // A nonzero result and a null root are both refusals; in either case root is left for
            // the clean-up below.
            if (CreateLorvantine(instance, &root) == 0 || root == nullptr) {
                r.Refuse("the report could not be made");
            }
        } catch (const std::bad_alloc&) {
            r.Refuse("out of memory");
        }
    }
    // Values each field may hold on its own can still make a report the
    // compiler refuses (units past their range, attributes that do not go
    // together): the image is refused as its source would be.
    if (instance != nullptr && !r.Failed()) {
        // Attached for the time the source is written and compiled, then taken off again, so that
        // until the load has succeeded the local variable alone stands for the root.
        instance->root = root;
        std::string why;
        if (!WrittenSourceCompiles(instance, &why)) r.Refuse("the report's source does not compile: " + why);
        instance->root = nullptr;
    }
    if (instance == nullptr || r.Failed()) {
        // The template lists do not go with the pool and are reached through the instance, which
        // does. They have to be released before the pool is destroyed.
        if (instance != nullptr) {
            ReleaseExportTemplates(instance);
            ReleaseImportTemplates(instance);
        }
        // The root may still be null here, which delete accepts.
        delete root;
        shPoolDestroy(pool);
        return refuse(r.error.empty() ? "the image has no report" : r.error);
    }
    // From here on nothing can refuse the load, so the root is attached for good.
    instance->root = root;
    if (instance->presentationStyle == lxStyleGridTree) {
        RebuildGridColumns(instance, 0);
    }
    // Done at the end, so that a report that was refused does not get registered.
    RegisterLiveInstance(instance);
    return instance;
}
