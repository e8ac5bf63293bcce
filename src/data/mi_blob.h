// The MIBLOB container: a reference-counted, growable byte block with a
// 10-byte header (00 0A "MIBLOB", version byte, flag byte), written with
// typed big-endian pushes and read back through an iterator whose every
// read checks the bytes left. The changes blob travels in it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct shPool;
struct shPoolOwner;
struct shDateTime;
struct shDecimal;

// Results of the iterator's reads.
constexpr int32_t kMiBlobOk = 0;
constexpr int32_t kMiBlobShort = int32_t(0x80042801u);   // fewer bytes left than the read needs
constexpr int32_t kMiBlobNoText = int32_t(0x80042802u);  // text reads on a blob without the format flag
constexpr int32_t kMiNoInterface = int32_t(0x80004002u);

constexpr uint32_t kMiBlobHeaderBytes = 10;
// Bytes of a date-time on the wire (the record's last byte is not carried).
constexpr uint32_t kMiBlobDateTimeBytes = 11;

class LX_IMI_BLOB_ITER;

// The container's operations, in their slot order.
class LX_IMI_BLOB {
public:
    virtual int32_t QueryInterface(const void* iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ~LX_IMI_BLOB() = default;
    virtual uint32_t GetLength() const = 0;
    virtual LX_IMI_BLOB_ITER* NewIterator() = 0;
    virtual bool ResetAndReserve(uint32_t n) = 0;
    virtual void RewindToHeader() = 0;
    virtual void StartRaw() = 0;
    virtual int32_t IsRaw() const = 0;
    virtual uint8_t* GetWritePointer(uint32_t n) = 0;
    virtual int32_t Advance(uint32_t n) = 0;
    virtual LX_IMI_BLOB_ITER* OpenReader() = 0;
    virtual bool HasFormatFlag() const = 0;
    virtual bool Reserve(uint32_t n) = 0;
};

// The iterator's operations, in their slot order. Every read answers
// kMiBlobOk, or kMiBlobShort with the position unchanged and nothing
// written when fewer bytes remain than it needs.
class LX_IMI_BLOB_ITER {
public:
    virtual int32_t QueryInterface(const void* iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ~LX_IMI_BLOB_ITER() = default;
    virtual uint32_t GetLength() const = 0;
    virtual int32_t SkipHeader() = 0;
    virtual const uint8_t* GetCurrentPointer() const = 0;
    virtual int32_t Skip(uint32_t n) = 0;
    virtual int32_t Seek(uint32_t offset) = 0;
    virtual uint32_t GetPosition() const = 0;
    virtual int32_t ReadChar(char16_t* out) = 0;
    // A string: null for the count -1; otherwise a block of count + 1
    // characters (from the pool with the owner, else from malloc) that is
    // always terminated, whatever the last character read.
    virtual int32_t ReadString(shPool* pool, char16_t** out, shPoolOwner* owner) = 0;
    virtual int32_t ReadByte(uint8_t* out) = 0;
    virtual int32_t ReadBool(int32_t* out) = 0;
    virtual int32_t ReadShort(int16_t* out) = 0;
    virtual int32_t ReadInt16(int16_t* out) = 0;
    virtual int32_t ReadLong(int32_t* out) = 0;
    virtual int32_t ReadInt32(int32_t* out) = 0;
    virtual int32_t ReadReal(float* out) = 0;
    virtual int32_t ReadDouble(double* out) = 0;
    virtual int32_t ReadDecimal(shDecimal* out) = 0;
    // int32 n, then n bytes into a block of n + 5 bytes: n as a 32-bit value
    // in machine order, the bytes, one zero byte.
    virtual int32_t ReadCountedBytes(shPool* pool, uint8_t** out, shPoolOwner* owner) = 0;
    virtual int32_t ReadBytes(shPool* pool, uint8_t** out, shPoolOwner* owner, uint32_t n) = 0;
    virtual int32_t ReadDateTime(shDateTime* out) = 0;
};

class LX_MI_DATA_BLOB final : public LX_IMI_BLOB {
public:
    // A blob with its header written and no reference yet; null when memory
    // ran out.
    static LX_MI_DATA_BLOB* Create();

    int32_t QueryInterface(const void* iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    ~LX_MI_DATA_BLOB() override;
    uint32_t GetLength() const override { return used_; }
    LX_IMI_BLOB_ITER* NewIterator() override;
    bool ResetAndReserve(uint32_t n) override;
    void RewindToHeader() override { writePosition_ = kMiBlobHeaderBytes; }
    void StartRaw() override;
    int32_t IsRaw() const override { return rawMark_; }
    uint8_t* GetWritePointer(uint32_t n) override;
    int32_t Advance(uint32_t n) override;
    LX_IMI_BLOB_ITER* OpenReader() override;
    bool HasFormatFlag() const override { return (flags_ & 1) != 0; }
    // Room for n bytes at the write position; raises the used length to
    // their end. False when memory ran out or the blob would pass 2 GB.
    bool Reserve(uint32_t n) override;

    // Pushes: false when memory ran out (nothing written).
    bool PushByte(uint8_t v);
    bool PushBool(int32_t v);
    bool PushInt16(int16_t v);
    bool PushInt32(int32_t v);
    bool PushDouble(double v);
    bool PushDecimal(const shDecimal& v);
    bool PushDateTime(const shDateTime& v);
    bool PushString(const char16_t* text);  // null: the count -1
    bool PushBytes(const void* bytes, uint32_t n);
    bool PushCountedBytes(const void* bytes, uint32_t n);

    const uint8_t* Data() const { return buffer_; }
    uint32_t Capacity() const { return capacity_; }
    uint8_t FlagByte() const { return flags_; }
    uint8_t VersionByte() const { return version_; }

private:
    LX_MI_DATA_BLOB() = default;
    // Stores a byte at the write position without reserving (the caller
    // reserved it).
    void StoreByte(uint8_t v) { buffer_[writePosition_++] = v; }
    bool Put(const uint8_t* bytes, uint32_t n);

    std::atomic<int32_t> references_{0};
    uint8_t* buffer_ = nullptr;
    uint32_t used_ = 0;
    uint32_t capacity_ = 0;
    uint32_t writePosition_ = 0;
    int32_t rawMark_ = 0;
    uint8_t flags_ = 1;
    uint8_t version_ = 0;
};

class LX_MI_DATA_BLOB_ITER final : public LX_IMI_BLOB_ITER {
public:
    // An iterator over the blob as it is now, positioned after the header
    // (or at the end when the blob is shorter); no reference yet.
    explicit LX_MI_DATA_BLOB_ITER(const LX_MI_DATA_BLOB* blob);

    int32_t QueryInterface(const void* iid, void** out) override;
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override;
    uint32_t GetLength() const override { return end_; }
    int32_t SkipHeader() override { return Seek(kMiBlobHeaderBytes); }
    const uint8_t* GetCurrentPointer() const override { return blob_->Data() + position_; }
    int32_t Skip(uint32_t n) override;
    int32_t Seek(uint32_t offset) override;
    uint32_t GetPosition() const override { return position_; }
    int32_t ReadChar(char16_t* out) override;
    int32_t ReadString(shPool* pool, char16_t** out, shPoolOwner* owner) override;
    int32_t ReadByte(uint8_t* out) override;
    int32_t ReadBool(int32_t* out) override;
    int32_t ReadShort(int16_t* out) override { return ReadInt16(out); }
    int32_t ReadInt16(int16_t* out) override;
    int32_t ReadLong(int32_t* out) override { return ReadInt32(out); }
    int32_t ReadInt32(int32_t* out) override;
    int32_t ReadReal(float* out) override;
    int32_t ReadDouble(double* out) override;
    int32_t ReadDecimal(shDecimal* out) override;
    int32_t ReadCountedBytes(shPool* pool, uint8_t** out, shPoolOwner* owner) override;
    int32_t ReadBytes(shPool* pool, uint8_t** out, shPoolOwner* owner, uint32_t n) override;
    int32_t ReadDateTime(shDateTime* out) override;

    uint32_t Remaining() const { return end_ - position_; }

private:
    bool Has(uint64_t n) const { return n <= Remaining(); }

    const uint8_t* At() const { return blob_->Data() + position_; }

    uint32_t references_ = 0;
    const LX_MI_DATA_BLOB* blob_;
    uint32_t end_;
    uint32_t position_ = 0;
    bool formatFlag_;
};
