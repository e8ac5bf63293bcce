#include "platform/com/string_object.h"

#include <new>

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
