/*
 * Turns a linked list of graphic object records into image blocks and back. Writing starts at
 * WriteImageGobList, which gives a new record a block, has the image write what the record points
 * at, and stores block numbers in place of pointers. Reading starts at ReadImageGobList, which
 * checks a block, gets its record and lets ReadRecord fill it before following the next link. Both
 * directions ask the image what it has already handled, so a list that joins earlier records is
 * linked to them and not repeated. Blocks are numbered before they are filled, and marked visited
 * before they are read, so that links can point at them early.
 */
#include "objects/gob_image.h"

#include "objects/gob.h"
#include "platform/shr/byteorder.h"

namespace {

// The kind and the flags are 16 bits wide and end the header: 34 + 2 gives the 36 bytes of
// gobImageHeaderBytes, where the kind's own fields begin.
enum : uint32_t {
    offNext = 0,
    offPrevious = 4,
    offName = 8,
    offVisible = 12,
    offBand = 16,
    offTag = 20,
    offPointer = 24,
    offRuntime = 28,
    offKind = 32,
    offFlags = 34,
};

// The bytes are taken as little-endian first, so a swap is asked for when the image is big-endian.
// Stored bytes 00 00 00 05 read as 0x05000000, and the swap makes them 5.
uint32_t Read32(const uint8_t* block, uint32_t offset, bool swap) {
    uint32_t v = shReadLE32(block + offset);
    return swap ? shByteSwap32(v) : v;
}

uint16_t Read16(const uint8_t* block, uint32_t offset, bool swap) {
    uint16_t v = shReadLE16(block + offset);
    return swap ? shByteSwap16(v) : v;
}

void Put32(uint8_t* block, uint32_t offset, uint32_t v, bool big) {
    big ? shWriteBE32(block + offset, v) : shWriteLE32(block + offset, v);
}

void Put16(uint8_t* block, uint32_t offset, uint16_t v, bool big) {
    big ? shWriteBE16(block + offset, v) : shWriteLE16(block + offset, v);
}

// The block of a record and its kind, checked: null when the block is
// missing or shorter than the kind's record.
const uint8_t* CheckedBlock(GobImageReader* image, uint32_t index, bool swap, uint16_t* kind, uint32_t* bytes) {
    const uint8_t* block = image->BlockBytes(index, bytes);
    // The header length is tested first because the kind at offset 32 cannot be read from a
    // shorter block. Only the kind then tells how long the whole record must be; a longer block
    // passes.
    if (block == nullptr || *bytes < gobImageHeaderBytes) {
        return nullptr;
    }
    *kind = Read16(block, offKind, swap);
    return *bytes >= GobRecordSize(*kind) ? block : nullptr;
}

// Fills one record from its block; false for a bad block.
bool ReadRecord(GobImageReader* image, GobDefinition* record, const uint8_t* block, bool swap) {
    uint32_t previous = Read32(block, offPrevious, swap);
    record->previous = nullptr;
    if (previous != 0) {
        uint32_t ignored = 0;
        uint16_t kind = 0;
        // The previous record was read on the way here.
        if (!image->IsVisited(previous) || CheckedBlock(image, previous, swap, &kind, &ignored) == nullptr) {
            return false;
        }
        // RecordOf is given the kind from the previous record's own block, not the kind of the
        // record being filled, since the two may differ.
        record->previous = image->RecordOf(previous, kind);
        if (record->previous == nullptr) {
            return false;
        }
    }
    // The readers below run only for a non-zero reference, so the pointers are cleared first to
    // leave null where the image holds 0.
    record->band = nullptr;
    record->name = nullptr;
    record->visible = record->tag = record->pointer = nullptr;
    uint32_t band = Read32(block, offBand, swap);
    uint32_t name = Read32(block, offName, swap);
    uint32_t visible = Read32(block, offVisible, swap);
    uint32_t tag = Read32(block, offTag, swap);
    uint32_t pointer = Read32(block, offPointer, swap);
    if ((band != 0 && !image->ReadBand(band, &record->band)) || (name != 0 && !image->ReadString(name, &record->name)) ||
        (visible != 0 && !image->ReadExpression(visible, &record->visible)) ||
        (tag != 0 && !image->ReadExpression(tag, &record->tag)) ||
        (pointer != 0 && !image->ReadExpression(pointer, &record->pointer))) {
        return false;
    }
    // The run-time link of the image means nothing here.
    record->runtime = nullptr;
    record->kind = Read16(block, offKind, swap);
    record->flags = Read16(block, offFlags, swap);
    // The length passed on is the kind's, not the block's, so bytes past the record in a longer
    // block are ignored.
    uint32_t size = GobRecordSize(record->kind);
    return image->ReadKindFields(record, block + gobImageHeaderBytes, size - gobImageHeaderBytes, swap);
}

}  // namespace

uint32_t WriteImageGobList(GobImageWriter* image, const GobDefinition* first) {
    if (image == nullptr || first == nullptr) {
        return 0;
    }
    if (uint32_t known = image->KnownBlock(first)) {
        return known;
    }
    // The first block's number is kept apart because it is the result, while index moves along the
    // list. When no block can be made, 0 skips the loop and is returned.
    uint32_t firstIndex = image->NewBlock(first, GobRecordSize(first->kind));
    uint32_t index = firstIndex;
    for (const GobDefinition* r = first; r != nullptr && index != 0;) {
        uint32_t size = GobRecordSize(r->kind);
        // Everything the header points at is written before the block is
        // filled: the writers may move the image's blocks.
        uint32_t previous = r->previous != nullptr ? image->KnownBlock(r->previous) : 0;
        uint32_t band = image->WriteBand(r->band);
        uint32_t name = r->name != nullptr ? image->WriteString(r->name) : 0;
        uint32_t visible = r->visible != nullptr ? image->WriteExpression(r->visible) : 0;
        uint32_t tag = r->tag != nullptr ? image->WriteExpression(r->tag) : 0;
        uint32_t pointer = r->pointer != nullptr ? image->WriteExpression(r->pointer) : 0;
        uint32_t next = 0;
        bool seen = false;
        // The next record's block is made now, still empty, because its number has to go into this
        // block; the next turn of the loop fills it.
        if (r->next != nullptr) {
            next = image->KnownBlock(r->next);
            seen = next != 0;
            if (!seen) {
                next = image->NewBlock(r->next, GobRecordSize(r->next->kind));
                if (next == 0) {
                    return 0;
                }
            }
        }
        uint8_t* block = image->BlockBytes(index);
        image->WriteKindFields(r, block + gobImageHeaderBytes, size - gobImageHeaderBytes);
        // The block's address is fetched again, since writing the kind's fields may have added
        // blocks and moved this one.
        block = image->BlockBytes(index);
        bool big = image->BigEndian();
        Put32(block, offNext, next, big);
        Put32(block, offPrevious, previous, big);
        Put32(block, offName, name, big);
        Put32(block, offVisible, visible, big);
        Put32(block, offBand, band, big);
        Put32(block, offTag, tag, big);
        Put32(block, offPointer, pointer, big);
        Put32(block, offRuntime, 0, big);
        Put16(block, offKind, r->kind, big);
        Put16(block, offFlags, r->flags, big);
        if (seen) {
            break;  // the list joins records written before
        }
        r = r->next;
        index = next;
    }
    return firstIndex;
}

GobDefinition* ReadImageGobList(GobImageReader* image, uint32_t index, bool* ok) {
    bool good = true;
    bool* result = ok != nullptr ? ok : &good;
    *result = true;
    if (image == nullptr || index == 0) {
        return nullptr;
    }
    bool swap = image->OtherByteOrder();
    if (swap) {
        // The caller passes the number just as it was stored: block 1 of an image in the other
        // byte order arrives as 0x01000000.
        index = shByteSwap32(index);
    }
    uint16_t kind = 0;
    uint32_t bytes = 0;
    const uint8_t* block = CheckedBlock(image, index, swap, &kind, &bytes);
    if (block == nullptr) {
        *result = false;
        return nullptr;
    }
    GobDefinition* first = image->RecordOf(index, kind);
    if (first == nullptr) {
        *result = false;
        return nullptr;
    }
    if (image->IsVisited(index)) {
        return first;
    }
    // Marking comes before reading, so that a reference leading back here finds the record
    // visited, and the following record's previous link passes the test in ReadRecord.
    image->MarkVisited(index);
    for (GobDefinition* record = first;;) {
        if (!ReadRecord(image, record, block, swap)) {
            *result = false;
            return nullptr;
        }
        uint32_t next = Read32(block, offNext, swap);
        record->next = nullptr;
        if (next == 0) {
            break;
        }
        block = CheckedBlock(image, next, swap, &kind, &bytes);
        GobDefinition* nextRecord = block != nullptr ? image->RecordOf(next, kind) : nullptr;
        if (nextRecord == nullptr) {
            *result = false;
            return nullptr;
        }
        record->next = nextRecord;
        // The link to a record visited before is kept, but the walk stops there; this also ends a
        // list that runs in a ring.
        if (image->IsVisited(next)) {
            break;
        }
        image->MarkVisited(next);
        record = nextRecord;
    }
    return first;
}
