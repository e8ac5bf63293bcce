// Storage handles: an in-memory storage of named streams and sub-storages,
// reference counted. Element names compare without case, as in compound
// files, and are at most 31 characters. The byte form that such a storage
// takes in a file belongs to the files subsystem; this is the live object
// the engine passes around and releases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

inline constexpr ComIid comIidStream =
    MakeComIid(0x4c560001, 0x7a1e, 0x4e10, {0x9b, 0x31, 0x52, 0x54, 0x52, 0x45, 0x41, 0x4d});
inline constexpr ComIid comIidStorage =
    MakeComIid(0x4c560002, 0x7a1e, 0x4e10, {0x9b, 0x31, 0x53, 0x54, 0x4f, 0x52, 0x41, 0x47});

// Longest element name, in characters.
constexpr size_t comMaxElementName = 31;

// Seek origins.
enum ComSeekOrigin { comSeekSet = 0, comSeekCurrent = 1, comSeekEnd = 2 };

class ComStream final : public ComObject {
public:
    // Reads up to count bytes at the position; *read (may be null) gets the
    // number read.
    HRESULT Read(void* buffer, uint32_t count, uint32_t* read);
    HRESULT Write(const void* buffer, uint32_t count, uint32_t* written);
    // Moves the position; a position before the start is refused.
    HRESULT Seek(int64_t offset, ComSeekOrigin origin, uint64_t* position);
    HRESULT SetSize(uint64_t size);
    uint64_t Size() const;

private:
    friend class ComStorage;
    explicit ComStream(std::shared_ptr<std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    void* FindInterface(const ComIid& iid) override;
    std::shared_ptr<std::vector<uint8_t>> bytes_;  // shared with the storage's element
    uint64_t position_ = 0;
};

class ComStorage final : public ComObject {
public:
    // A new, empty storage (one reference).
    static ComStorage* Create();

    // Creates a stream (replacing one of that name when replace is set) and
    // opens it; comAlreadyExists when it exists and replace is not set.
    HRESULT CreateStream(const char16_t* name, bool replace, ComStream** out);
    // Opens an existing stream, positioned at its start.
    HRESULT OpenStream(const char16_t* name, ComStream** out);
    HRESULT CreateStorage(const char16_t* name, ComStorage** out);
    HRESULT OpenStorage(const char16_t* name, ComStorage** out);
    HRESULT DestroyElement(const char16_t* name);
    // The names of the elements in the order they were made.
    std::vector<std::u16string> ElementNames() const;

private:
    struct Element {
        std::u16string name;
        std::shared_ptr<std::vector<uint8_t>> stream;  // null for a sub-storage
        ComStorage* storage = nullptr;                  // one reference held
    };
    ComStorage() = default;
    ~ComStorage() override;
    void* FindInterface(const ComIid& iid) override;
    Element* Find(const char16_t* name);
    std::vector<Element> elements_;
};

// A new in-memory storage for the engine's temporary state (the name and
// mode are accepted for the callers' sake; the storage is never written to
// a file). comOk and *out, or comBadPointer for a null out.
HRESULT CreateTempStorage(const char16_t* name, uint32_t mode, uint32_t reserved, ComStorage** out);
