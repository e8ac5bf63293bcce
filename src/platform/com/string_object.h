// shComString: the reference-counted string object of the shared run-time
// library. It holds a copy of a wide text; objects compare equal when their
// texts are equal (case counts). ComString is the one-pointer holder that
// the template lists and writers keep such objects in.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/unknown.h"

class shComString final : public ComObject {
public:
    // A new object holding a copy of text (one reference); null when memory
    // is short.
    static shComString* Create(std::u16string_view text);
    // 0 when the texts are equal, else the sign of the first difference.
    int Compare(const shComString* other) const;
    // The text, terminated.
    const char16_t* Text() const { return text_.c_str(); }
    // A new object of this text followed by other's (one reference) in
    // *out: comOk, comBadPointer for a null other or out, comOutOfMemory.
    HRESULT Concat(const shComString* other, shComString** out) const;
    // A length-prefixed copy of the text (ComStrFree frees it) in *out.
    HRESULT CopyTo(char16_t** out) const;

private:
    explicit shComString(std::u16string_view text) : text_(text) {}
    std::u16string text_;
};

class ComString {
public:
    ComString() = default;
    // Holds the object and adds a reference.
    explicit ComString(shComString* object);
    ~ComString() { Release(); }
    ComString(const ComString&) = delete;
    ComString& operator=(const ComString&) = delete;

    // Makes an object from text into an empty holder (empty on failure or
    // for a null text). Does not release what the holder had.
    void Assign(const char16_t* text);
    // Replaces the held object by a new one made from a copy of text (no
    // text: an empty holder). *out (when given) gets the held object with
    // one more reference, as with Append.
    void AssignCopy(const char16_t* text, shComString** out = nullptr);
    // Appends other's text through the held object's concatenation: an
    // empty holder takes other itself; a failed concatenation leaves the
    // holder empty.
    void Append(shComString* other, shComString** out = nullptr);
    // The held object's CopyTo; comBadPointer for an empty holder.
    HRESULT CopyTo(char16_t** out) const;
    shComString* Get() const { return object_; }
    // The object's text; null for an empty holder.
    const char16_t* GetText() const { return object_ != nullptr ? object_->Text() : nullptr; }
    // Hands the object over without releasing it; the holder is empty.
    shComString* Detach();
    // Releases the held object and empties the holder.
    ComString& Release();

private:
    shComString* object_ = nullptr;
};

// A holder with a new string object of the text (empty for a null text).
shComString* WideToComString(const char16_t* text);
