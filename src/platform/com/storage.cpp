#include "platform/com/storage.h"

#include <algorithm>
#include <cstring>

#include "platform/com/live.h"
#include "platform/shr/text16.h"

namespace {

bool ValidName(const char16_t* name) {
    if (name == nullptr || *name == u'\0') return false;
    size_t n = std::char_traits<char16_t>::length(name);
    return n <= comMaxElementName;
}

}  // namespace

HRESULT ComStream::Read(void* buffer, uint32_t count, uint32_t* read) {
    if (read != nullptr) *read = 0;
    if (buffer == nullptr && count != 0) return comBadPointer;
    uint64_t size = bytes_->size();
    uint64_t n = position_ >= size ? 0 : std::min<uint64_t>(count, size - position_);
    if (n != 0) std::memcpy(buffer, bytes_->data() + position_, size_t(n));
    position_ += n;
    if (read != nullptr) *read = uint32_t(n);
    return comOk;
}

HRESULT ComStream::Write(const void* buffer, uint32_t count, uint32_t* written) {
    if (written != nullptr) *written = 0;
    if (buffer == nullptr && count != 0) return comBadPointer;
    uint64_t end = position_ + count;
    try {
        if (end > bytes_->size()) bytes_->resize(size_t(end));
    } catch (...) {
        return comOutOfMemory;
    }
    if (count != 0) std::memcpy(bytes_->data() + position_, buffer, count);
    position_ = end;
    if (written != nullptr) *written = count;
    return comOk;
}

HRESULT ComStream::Seek(int64_t offset, ComSeekOrigin origin, uint64_t* position) {
    int64_t base = origin == comSeekSet ? 0 : origin == comSeekCurrent ? int64_t(position_) : int64_t(bytes_->size());
    if (origin != comSeekSet && origin != comSeekCurrent && origin != comSeekEnd) return comInvalidArg;
    int64_t target = base + offset;
    if (target < 0) return comSeekError;
    position_ = uint64_t(target);
    if (position != nullptr) *position = position_;
    return comOk;
}

HRESULT ComStream::SetSize(uint64_t size) {
    try {
        bytes_->resize(size_t(size));
    } catch (...) {
        return comOutOfMemory;
    }
    return comOk;
}

uint64_t ComStream::Size() const {
    return bytes_->size();
}

void* ComStream::FindInterface(const ComIid& iid) {
    return iid == comIidStream || iid == comIidUnknown ? this : nullptr;
}

ComStorage* ComStorage::Create() {
    auto* storage = new (std::nothrow) ComStorage();
    if (storage != nullptr) ComRegisterLive(ComLiveKind::storage, storage);
    return storage;
}

ComStorage::~ComStorage() {
    ComUnregisterLive(ComLiveKind::storage, this);
    for (Element& e : elements_)
        if (e.storage != nullptr) e.storage->Release();
}

void* ComStorage::FindInterface(const ComIid& iid) {
    return iid == comIidStorage || iid == comIidUnknown ? this : nullptr;
}

ComStorage::Element* ComStorage::Find(const char16_t* name) {
    for (Element& e : elements_)
        if (text16::CompareNoCase(e.name, name) == 0) return &e;
    return nullptr;
}

HRESULT ComStorage::CreateStream(const char16_t* name, bool replace, ComStream** out) {
    if (out == nullptr) return comBadPointer;
    *out = nullptr;
    if (!ValidName(name)) return comInvalidArg;
    Element* e = Find(name);
    if (e != nullptr && !replace) return comAlreadyExists;
    if (e != nullptr) DestroyElement(name);
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    auto* stream = new (std::nothrow) ComStream(bytes);
    if (stream == nullptr) return comOutOfMemory;
    elements_.push_back(Element{name, bytes, nullptr});
    *out = stream;
    return comOk;
}

HRESULT ComStorage::OpenStream(const char16_t* name, ComStream** out) {
    if (out == nullptr) return comBadPointer;
    *out = nullptr;
    Element* e = ValidName(name) ? Find(name) : nullptr;
    if (e == nullptr || e->stream == nullptr) return comStreamNotFound;
    auto* stream = new (std::nothrow) ComStream(e->stream);
    if (stream == nullptr) return comOutOfMemory;
    *out = stream;
    return comOk;
}

HRESULT ComStorage::CreateStorage(const char16_t* name, ComStorage** out) {
    if (out == nullptr) return comBadPointer;
    *out = nullptr;
    if (!ValidName(name)) return comInvalidArg;
    if (Find(name) != nullptr) return comAlreadyExists;
    ComStorage* child = Create();
    if (child == nullptr) return comOutOfMemory;
    elements_.push_back(Element{name, nullptr, child});
    child->AddRef();
    *out = child;
    return comOk;
}

HRESULT ComStorage::OpenStorage(const char16_t* name, ComStorage** out) {
    if (out == nullptr) return comBadPointer;
    *out = nullptr;
    Element* e = ValidName(name) ? Find(name) : nullptr;
    if (e == nullptr || e->storage == nullptr) return comStreamNotFound;
    e->storage->AddRef();
    *out = e->storage;
    return comOk;
}

HRESULT ComStorage::DestroyElement(const char16_t* name) {
    if (!ValidName(name)) return comInvalidArg;
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
        if (text16::CompareNoCase(it->name, name) != 0) continue;
        ComStorage* child = it->storage;
        elements_.erase(it);
        if (child != nullptr) child->Release();
        return comOk;
    }
    return comStreamNotFound;
}

std::vector<std::u16string> ComStorage::ElementNames() const {
    std::vector<std::u16string> names;
    for (const Element& e : elements_) names.push_back(e.name);
    return names;
}

HRESULT CreateTempStorage(const char16_t*, uint32_t, uint32_t, ComStorage** out) {
    if (out == nullptr) return comBadPointer;
    *out = ComStorage::Create();
    return *out == nullptr ? comOutOfMemory : comOk;
}
