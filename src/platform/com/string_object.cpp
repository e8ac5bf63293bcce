/*
 * Builds reference-counted strings and passes references to them through a one-pointer holder. No
 * method here edits a text in place: joining makes a new object, and the holder then swaps it in,
 * so others still holding the old object keep their text. Running out of memory while an object is
 * built is caught and becomes a null object.
 */
#include "platform/com/string_object.h"

#include <new>

#include "platform/com/comstring.h"

shComString* shComString::Create(std::u16string_view text) {
    try {
        return new shComString(text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int shComString::Compare(const shComString* other) const {
    if (other == nullptr) return 1;
    int c = text_.compare(other->text_);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

HRESULT shComString::Concat(const shComString* other, shComString** out) const {
    if (other == nullptr || out == nullptr) return comBadPointer;
    // The joined text is built before Create is entered, so Create's own handler would not catch a
    // bad_alloc from it.
    try {
        *out = Create(text_ + other->text_);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
    }
    return *out != nullptr ? comOk : comOutOfMemory;
}

HRESULT shComString::CopyTo(char16_t** out) const {
    if (out == nullptr) return comBadPointer;
    *out = ComStrAlloc(text_);
    return *out != nullptr ? comOk : comOutOfMemory;
}

namespace {

void HandOut(shComString* object, shComString** out) {
    if (out == nullptr) return;
    // This reference belongs to the receiver, on top of the holder's own; each releases its own.
    if (object != nullptr) object->AddRef();
    *out = object;
}

}  // namespace

void ComString::AssignCopy(const char16_t* text, shComString** out) {
    Release();
    Assign(text);
    HandOut(object_, out);
}

void ComString::Append(shComString* other, shComString** out) {
    if (object_ == nullptr) {
        if (other != nullptr) other->AddRef();
        // An empty holder shares other instead of copying it, hence the added reference.
        object_ = other;
    } else if (other != nullptr) {
        shComString* joined = nullptr;
        HRESULT hr = object_->Concat(other, &joined);
        // The old object must live until Concat has read its text; releasing it also leaves the
        // holder empty if the join failed.
        Release();
        if (ComSucceeded(hr)) object_ = joined;
    }
    HandOut(object_, out);
}

HRESULT ComString::CopyTo(char16_t** out) const {
    return object_ != nullptr ? object_->CopyTo(out) : comBadPointer;
}

ComString::ComString(shComString* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
}

void ComString::Assign(const char16_t* text) {
    object_ = text != nullptr ? shComString::Create(text) : nullptr;
}

shComString* ComString::Detach() {
    shComString* object = object_;
    object_ = nullptr;
    return object;
}

ComString& ComString::Release() {
    if (object_ != nullptr) object_->Release();
    object_ = nullptr;
    return *this;
}

shComString* WideToComString(const char16_t* text) {
    return text != nullptr ? shComString::Create(text) : nullptr;
}
