/*
 * Builds a growable byte block with big-endian pushes and reads it back in the same order. Pushes
 * go through Reserve, which grows the buffer and raises the used length, before bytes are stored
 * at the write position. A block can also be filled from outside: StartRaw, then GetWritePointer
 * and Advance for each piece, then OpenReader, which takes version and flags from the bytes.
 * Iterators keep a position of their own and check the bytes left before they read. Nothing in the
 * stream marks a value's type, so writer and reader must agree on the sequence.
 */
#include "data/mi_blob.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/shr/byteorder.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"

namespace {

constexpr uint32_t kFirstCapacity = 4096;
constexpr uint32_t kGrowStep = 8192;
constexpr uint32_t kMaxBlobBytes = 0x7FFFFFFFu;

// malloc(0) may answer null, which the readers would take for exhausted memory, so an empty
// request asks for one byte. Without a pool the block is plain malloc memory, which the caller has
// to free.
void* AllocBlock(shPool* pool, size_t bytes, shPoolOwner* owner) {
    if (pool != nullptr) return shPoolAlloc(pool, bytes, owner);
    return std::malloc(bytes != 0 ? bytes : 1);
}

}  // namespace

// ---- The container ------------------------------------------------------------

LX_MI_DATA_BLOB* LX_MI_DATA_BLOB::Create() {
    auto* blob = new (std::nothrow) LX_MI_DATA_BLOB();
    if (blob == nullptr) return nullptr;
    blob->buffer_ = static_cast<uint8_t*>(std::malloc(kFirstCapacity));
    if (blob->buffer_ == nullptr) {
        delete blob;
        return nullptr;
    }
    blob->capacity_ = kFirstCapacity;
    static const uint8_t kMagic[8] = {0x00, 0x0A, 'M', 'I', 'B', 'L', 'O', 'B'};
    blob->PushBytes(kMagic, sizeof kMagic);
    blob->PushByte(0);  // version
    blob->PushByte(1);  // flags: texts are carried
    blob->writePosition_ = kMiBlobHeaderBytes;
    return blob;
}

LX_MI_DATA_BLOB::~LX_MI_DATA_BLOB() { std::free(buffer_); }

int32_t LX_MI_DATA_BLOB::QueryInterface(const void*, void** out) {
    if (out != nullptr) *out = nullptr;
    return kMiNoInterface;
}

uint32_t LX_MI_DATA_BLOB::AddRef() { return uint32_t(++references_); }

uint32_t LX_MI_DATA_BLOB::Release() {
    if (--references_ <= 0) delete this;
    return 0;
}

LX_IMI_BLOB_ITER* LX_MI_DATA_BLOB::NewIterator() {
    auto* iter = new (std::nothrow) LX_MI_DATA_BLOB_ITER(this);
    if (iter == nullptr) return nullptr;
    // Moves the position from behind the header to byte 0, so this iterator meets the magic bytes
    // first, unlike one from OpenReader.
    iter->Seek(0);
    iter->AddRef();
    return iter;
}

bool LX_MI_DATA_BLOB::ResetAndReserve(uint32_t n) {
    RewindToHeader();
    return Reserve(n);
}

void LX_MI_DATA_BLOB::StartRaw() {
    rawMark_ = 1;
    writePosition_ = 0;
}

uint8_t* LX_MI_DATA_BLOB::GetWritePointer(uint32_t n) {
    if (n != 0 && !Reserve(n)) return nullptr;
    // The pointer holds only until the next growth, as realloc may move the buffer. The write
    // position stays where it is until Advance is called.
    return buffer_ + writePosition_;
}

int32_t LX_MI_DATA_BLOB::Advance(uint32_t n) {
    if (!Reserve(n)) return -1;
    writePosition_ += n;
    if (writePosition_ > used_) used_ = writePosition_;
    return 0;
}

LX_IMI_BLOB_ITER* LX_MI_DATA_BLOB::OpenReader() {
    // Bytes filled in from outside may carry another version or flag byte than Create wrote. They
    // must be read before the iterator is made, because its constructor copies the flag that
    // allows text reads.
    if (used_ >= kMiBlobHeaderBytes) {
        version_ = buffer_[8];
        flags_ = buffer_[9];
    }
    auto* iter = new (std::nothrow) LX_MI_DATA_BLOB_ITER(this);
    if (iter == nullptr) return nullptr;
    iter->AddRef();
    return iter;
}

bool LX_MI_DATA_BLOB::Reserve(uint32_t n) {
    uint64_t end = uint64_t(writePosition_) + n;
    if (end > kMaxBlobBytes) return false;
    if (end > capacity_) {
        // Growth is rounded up to whole steps of 8192: at write position 4090 with n = 10, end is
        // 4100, 4 bytes over 4096, which makes one step and a capacity of 12288.
        uint64_t steps = (end - capacity_ + kGrowStep - 1) / kGrowStep;
        uint64_t grown = capacity_ + steps * kGrowStep;
        if (grown > kMaxBlobBytes) grown = kMaxBlobBytes;
        auto* bigger = static_cast<uint8_t*>(std::realloc(buffer_, size_t(grown)));
        // A failed realloc leaves the old block valid and buffer_ still points to it, so the blob
        // keeps its contents.
        if (bigger == nullptr) return false;
        std::memset(bigger + capacity_, 0, size_t(grown - capacity_));
        buffer_ = bigger;
        capacity_ = uint32_t(grown);
    }
    if (end > used_) used_ = uint32_t(end);
    return true;
}

// Reserving the whole run first is what lets StoreByte go without checks and keeps a failed push
// from leaving half a value.
bool LX_MI_DATA_BLOB::Put(const uint8_t* bytes, uint32_t n) {
    if (!Reserve(n)) return false;
    for (uint32_t i = 0; i < n; ++i) StoreByte(bytes[i]);
    return true;
}

bool LX_MI_DATA_BLOB::PushByte(uint8_t v) { return Put(&v, 1); }

bool LX_MI_DATA_BLOB::PushBool(int32_t v) { return PushByte(v != 0 ? 1 : 0); }

bool LX_MI_DATA_BLOB::PushInt16(int16_t v) {
    uint8_t b[2];
    shWriteBE16(b, uint16_t(v));
    return Put(b, 2);
}

bool LX_MI_DATA_BLOB::PushInt32(int32_t v) {
    uint8_t b[4];
    shWriteBE32(b, uint32_t(v));
    return Put(b, 4);
}

bool LX_MI_DATA_BLOB::PushDouble(double v) {
    uint8_t b[8];
    shWriteBEDouble(b, v);
    return Put(b, 8);
}

// The record travels as eight 16-bit words, each turned to big-endian on its own while the words
// keep their order. ReadDecimal undoes exactly this, so the two must change together.
bool LX_MI_DATA_BLOB::PushDecimal(const shDecimal& v) {
    static_assert(sizeof(shDecimal) == 16, "a decimal is 16 bytes");
    uint8_t record[16], b[16];
    std::memcpy(record, &v, 16);
    for (int i = 0; i < 8; ++i) {
        uint16_t word;
        std::memcpy(&word, record + 2 * i, 2);
        shWriteBE16(b + 2 * i, word);
    }
    return Put(b, 16);
}

// Splits the 12-byte record into a 32-bit field, a 16-bit field and five single bytes; only the
// first two depend on byte order. The twelfth byte stays behind, which gives 4 + 2 + 5 = 11.
bool LX_MI_DATA_BLOB::PushDateTime(const shDateTime& v) {
    uint8_t record[12], b[kMiBlobDateTimeBytes];
    std::memcpy(record, &v, 12);
    uint32_t first;
    uint16_t second;
    std::memcpy(&first, record, 4);
    std::memcpy(&second, record + 4, 2);
    shWriteBE32(b, first);
    shWriteBE16(b + 4, second);
    std::memcpy(b + 6, record + 6, 5);
    return Put(b, kMiBlobDateTimeBytes);
}

// The count includes the terminator: "AB" gives count 3 and 4 + 2 * 3 = 10 bytes. An empty text
// has count 1 and so stays distinct from null.
bool LX_MI_DATA_BLOB::PushString(const char16_t* text) {
    if (text == nullptr) return PushInt32(-1);
    size_t length = 0;
    while (text[length] != 0) ++length;
    uint64_t count = uint64_t(length) + 1;
    if (count > (kMaxBlobBytes - 4) / 2 || !Reserve(uint32_t(4 + 2 * count))) return false;
    uint8_t b[4];
    shWriteBE32(b, uint32_t(count));
    for (uint8_t c : b) StoreByte(c);
    for (uint64_t i = 0; i < count; ++i) {
        StoreByte(uint8_t(text[i] >> 8));
        StoreByte(uint8_t(text[i] & 0xFF));
    }
    return true;
}

bool LX_MI_DATA_BLOB::PushBytes(const void* bytes, uint32_t n) {
    if (bytes == nullptr || n == 0) return true;
    return Put(static_cast<const uint8_t*>(bytes), n);
}

bool LX_MI_DATA_BLOB::PushCountedBytes(const void* bytes, uint32_t n) {
    // Without this bound 4 + n could wrap in 32 bits and reserve too little.
    if (n > kMaxBlobBytes - 4) return false;
    if (!Reserve(4 + n)) return false;
    uint8_t b[4];
    shWriteBE32(b, n);
    for (uint8_t c : b) StoreByte(c);
    // Null with a length above zero writes that many zero bytes, so the count still matches what
    // follows it.
    for (uint32_t i = 0; i < n; ++i) StoreByte(bytes != nullptr ? static_cast<const uint8_t*>(bytes)[i] : 0);
    return true;
}

// ---- The iterator -------------------------------------------------------------

LX_MI_DATA_BLOB_ITER::LX_MI_DATA_BLOB_ITER(const LX_MI_DATA_BLOB* blob)
    : blob_(blob), end_(blob->GetLength()), formatFlag_(blob->HasFormatFlag()) {
    // The length and the format flag are copies taken at construction, so later pushes stay out of
    // this iterator's reach, while the buffer address is asked of the blob on each access and so
    // survives a growth. No reference is taken on the blob, which must outlive the iterator. With
    // a bare header Seek refuses offset 10 at length 10, and the position becomes the end.
    if (Seek(kMiBlobHeaderBytes) != kMiBlobOk) position_ = end_;
}

int32_t LX_MI_DATA_BLOB_ITER::QueryInterface(const void*, void** out) {
    if (out != nullptr) *out = nullptr;
    return kMiNoInterface;
}

uint32_t LX_MI_DATA_BLOB_ITER::Release() {
    if (references_ <= 1) {
        delete this;
        return 0;
    }
    --references_;
    return 0;
}

int32_t LX_MI_DATA_BLOB_ITER::Skip(uint32_t n) {
    uint64_t to = uint64_t(position_) + n;
    if (to >= end_) return kMiBlobShort;
    position_ = uint32_t(to);
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::Seek(uint32_t offset) {
    if (offset >= end_) return kMiBlobShort;
    position_ = offset;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadChar(char16_t* out) {
    if (!formatFlag_) return kMiBlobNoText;
    int16_t v;
    int32_t r = ReadInt16(&v);
    if (r == kMiBlobOk) *out = char16_t(uint16_t(v));
    return r;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadString(shPool* pool, char16_t** out, shPoolOwner* owner) {
    *out = nullptr;
    if (!formatFlag_) return kMiBlobNoText;
    // Kept so that a bad count or a failed allocation can put the position back before the count.
    uint32_t start = position_;
    int32_t count;
    int32_t r = ReadInt32(&count);
    if (r != kMiBlobOk) return r;
    if (count == -1) return kMiBlobOk;
    // The count comes from the stream, so it is checked against the bytes left before anything is
    // allocated, with a 64-bit product that can't overflow. This also makes each ReadChar below
    // certain to succeed.
    if (count < 0 || !Has(uint64_t(count) * 2)) {
        position_ = start;
        return kMiBlobShort;
    }
    auto* text = static_cast<char16_t*>(AllocBlock(pool, (size_t(count) + 1) * sizeof(char16_t), owner));
    if (text == nullptr) {
        position_ = start;
        return kMiBlobShort;
    }
    for (int32_t i = 0; i < count; ++i) ReadChar(&text[i]);
    text[count] = 0;  // whatever the last character read
    *out = text;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadByte(uint8_t* out) {
    if (!Has(1)) return kMiBlobShort;
    *out = At()[0];
    position_ += 1;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadBool(int32_t* out) {
    uint8_t b;
    int32_t r = ReadByte(&b);
    if (r == kMiBlobOk) *out = b == 1 ? 1 : 0;
    return r;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadInt16(int16_t* out) {
    if (!Has(2)) return kMiBlobShort;
    *out = int16_t(shReadBE16(At()));
    position_ += 2;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadInt32(int32_t* out) {
    if (!Has(4)) return kMiBlobShort;
    *out = int32_t(shReadBE32(At()));
    position_ += 4;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadReal(float* out) {
    int32_t bits;
    int32_t r = ReadInt32(&bits);
    if (r == kMiBlobOk) std::memcpy(out, &bits, 4);
    return r;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadDouble(double* out) {
    if (!Has(8)) return kMiBlobShort;
    *out = shReadBEDouble(At());
    position_ += 8;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadDecimal(shDecimal* out) {
    if (!Has(16)) return kMiBlobShort;
    uint8_t record[16];
    for (int i = 0; i < 8; ++i) {
        uint16_t word = shReadBE16(At() + 2 * i);
        std::memcpy(record + 2 * i, &word, 2);
    }
    std::memcpy(out, record, 16);
    position_ += 16;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadCountedBytes(shPool* pool, uint8_t** out, shPoolOwner* owner) {
    *out = nullptr;
    uint32_t start = position_;
    int32_t n;
    int32_t r = ReadInt32(&n);
    if (r != kMiBlobOk) return r;
    if (n < 0 || !Has(uint64_t(n))) {
        position_ = start;
        return kMiBlobShort;
    }
    // For n = 3 the block has 8 bytes: four of count, three of data and the closing zero at index
    // 7.
    auto* block = static_cast<uint8_t*>(AllocBlock(pool, size_t(n) + 5, owner));
    if (block == nullptr) {
        position_ = start;
        return kMiBlobShort;
    }
    std::memcpy(block, &n, 4);
    if (n > 0) std::memcpy(block + 4, At(), size_t(n));
    block[4 + n] = 0;
    position_ += uint32_t(n);
    *out = block;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadBytes(shPool* pool, uint8_t** out, shPoolOwner* owner, uint32_t n) {
    *out = nullptr;
    if (!Has(n)) return kMiBlobShort;
    auto* block = static_cast<uint8_t*>(AllocBlock(pool, n, owner));
    if (block == nullptr) return kMiBlobShort;
    if (n > 0) std::memcpy(block, At(), n);
    position_ += n;
    *out = block;
    return kMiBlobOk;
}

int32_t LX_MI_DATA_BLOB_ITER::ReadDateTime(shDateTime* out) {
    if (!Has(kMiBlobDateTimeBytes)) return kMiBlobShort;
    // Cleared first because the wire lacks the twelfth byte, which thus reaches the caller as 0.
    uint8_t record[12] = {};
    uint32_t first = shReadBE32(At());
    uint16_t second = shReadBE16(At() + 4);
    std::memcpy(record, &first, 4);
    std::memcpy(record + 4, &second, 2);
    std::memcpy(record + 6, At() + 6, 5);
    std::memcpy(out, record, 12);
    position_ += kMiBlobDateTimeBytes;
    return kMiBlobOk;
}
