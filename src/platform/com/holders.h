// The one-pointer holders of reference-counted objects besides ComString:
// InterfaceRef (any object) and StringList (an ordered collection of string
// objects, with its enumerator). A holder owns one reference to what it
// holds and releases it when it goes; an operation forwarded to an empty
// holder answers comBadPointer and calls nothing, otherwise the object's own
// status comes back unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/string_object.h"
#include "platform/com/unknown.h"

class InterfaceRef {
public:
    InterfaceRef() = default;
    ~InterfaceRef() { Release(); }
    InterfaceRef(const InterfaceRef&) = delete;
    InterfaceRef& operator=(const InterfaceRef&) = delete;

    // Holder from holder: the old object released, the other's held with a
    // reference of its own; a holder assigned to itself is unchanged. *out
    // (when given) gets the held object with one more reference.
    void Assign(const InterfaceRef& other, ComObject** out = nullptr);
    // The same from a raw object pointer (null empties the holder).
    void Attach(ComObject* object, ComObject** out = nullptr);
    ComObject* Get() const { return object_; }
    void Release();

private:
    ComObject* object_ = nullptr;
};

// The enumerator of a string collection: hands out one string object at a
// time (with a reference for the caller).
class shStringEnumerator final : public ComObject {
public:
    explicit shStringEnumerator(std::vector<shComString*> items);
    // comOk with the next object in *out, comFalse and null at the end;
    // comBadPointer for a null out.
    HRESULT Next(shComString** out);

private:
    ~shStringEnumerator() override;
    std::vector<shComString*> items_;
    size_t at_ = 0;
};

// An ordered collection of string objects (each held with a reference).
class shStringCollection final : public ComObject {
public:
    // A new empty collection; null when memory is short.
    static shStringCollection* Create();
    HRESULT Add(shComString* item);
    HRESULT GetEnumerator(shStringEnumerator** out);
    HRESULT Count(int32_t* out);

private:
    shStringCollection() = default;
    ~shStringCollection() override;
    std::vector<shComString*> items_;
};

class StringList {
public:
    // An empty collection; the holder stays empty when none can be made.
    StringList() : list_(shStringCollection::Create()) {}
    ~StringList() {
        if (list_ != nullptr) list_->Release();
    }
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    HRESULT Add(shComString* item) { return list_ != nullptr ? list_->Add(item) : comBadPointer; }
    HRESULT GetEnumerator(shStringEnumerator** out) {
        return list_ != nullptr ? list_->GetEnumerator(out) : comBadPointer;
    }
    HRESULT Count(int32_t* out) { return list_ != nullptr ? list_->Count(out) : comBadPointer; }
    shStringCollection* Get() const { return list_; }

private:
    shStringCollection* list_;
};
