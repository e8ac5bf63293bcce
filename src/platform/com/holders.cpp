/*
 * Moves counted references between holders, a string collection and its enumerators. Each pointer
 * stored in a holder or an item list carries one reference, taken when it is stored and dropped
 * when it is replaced or its container ends. A held object that is handed out carries one more,
 * which the caller must release. An enumerator works on its own copy of the collection's list, so
 * items added later do not appear in it.
 */
#include "platform/com/holders.h"

#include <new>
#include <utility>

namespace {

void HandOut(ComObject* object, ComObject** out) {
    if (out == nullptr) return;
    if (object != nullptr) object->AddRef();
    *out = object;
}

}  // namespace

void InterfaceRef::Assign(const InterfaceRef& other, ComObject** out) {
    Attach(other.object_, out);
}

void InterfaceRef::Attach(ComObject* object, ComObject** out) {
    if (object != object_) {
        // The new reference first: releasing the old one may end an object
        // that holds the new one.
        if (object != nullptr) object->AddRef();
        Release();
        object_ = object;
    }
    HandOut(object_, out);
}

void InterfaceRef::Release() {
    ComObject* object = object_;
    // Emptied before the call, because ending the object may run code that comes back to this
    // holder.
    object_ = nullptr;
    if (object != nullptr) object->Release();
}

shStringEnumerator::shStringEnumerator(std::vector<shComString*> items) : items_(std::move(items)) {
    for (shComString* item : items_) item->AddRef();
}

shStringEnumerator::~shStringEnumerator() {
    for (shComString* item : items_) item->Release();
}

HRESULT shStringEnumerator::Next(shComString** out) {
    if (out == nullptr) return comBadPointer;
    if (at_ >= items_.size()) {
        *out = nullptr;
        return comFalse;
    }
    *out = items_[at_++];
    (*out)->AddRef();
    return comOk;
}

shStringCollection* shStringCollection::Create() {
    return new (std::nothrow) shStringCollection();
}

shStringCollection::~shStringCollection() {
    for (shComString* item : items_) item->Release();
}

HRESULT shStringCollection::Add(shComString* item) {
    if (item == nullptr) return comBadPointer;
    try {
        items_.push_back(item);
    } catch (const std::bad_alloc&) {
        return comOutOfMemory;
    }
    // Taken only once the list has the item, so a failed push_back leaves the count as it was.
    item->AddRef();
    return comOk;
}

HRESULT shStringCollection::GetEnumerator(shStringEnumerator** out) {
    if (out == nullptr) return comBadPointer;
    try {
        *out = new shStringEnumerator(items_);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return comOutOfMemory;
    }
    return comOk;
}

HRESULT shStringCollection::Count(int32_t* out) {
    if (out == nullptr) return comBadPointer;
    *out = int32_t(items_.size());
    return comOk;
}
