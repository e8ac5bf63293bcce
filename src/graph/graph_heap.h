// The foundation every object of the graph engine is built on: HeapObject,
// whose instances live in a memory pool under a pool owner (so that a whole
// chart can be released with its owner in one step), HeapString, a growable
// wide string kept in the same pool, and HeapPtrList, a growable list of
// pointers addressed from 1.
//
// Objects are made with HeapNew (never with new): the block is taken from
// the pool under the owner, zero-filled and constructed in place; HeapDelete
// runs the destructor chain and gives the block back. An object allocates
// what it makes for itself (strings, lists, children) from its own pool and
// owner. Releasing the owner frees every block without running destructors,
// so an owner of GDI objects releases those first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "platform/shr/pool.h"

// Where a heap object's block comes from.
struct HeapPlace {
    shPool* pool = nullptr;
    shPoolOwner* owner = nullptr;
};

class HeapObject {
public:
    // Takes the pool and owner that HeapNew is placing the object with.
    HeapObject();
    // For an object embedded in another: the embedding object's place.
    explicit HeapObject(HeapPlace place) : pool_(place.pool), owner_(place.owner) {}
    // A copy lives where it is placed, not where its source lives.
    HeapObject(const HeapObject&);
    HeapObject& operator=(const HeapObject&) = delete;
    virtual ~HeapObject() = default;

    shPool* pool() const { return pool_; }
    shPoolOwner* owner() const { return owner_; }
    HeapPlace place() const { return {pool_, owner_}; }
    void SetPool(shPool* pool) { pool_ = pool; }
    void SetOwner(shPoolOwner* owner) { owner_ = owner; }

    // A zeroed block of the object's pool and owner (null when exhausted),
    // and its return.
    void* AllocZeroed(size_t bytes) const;
    void FreeBlock(void* block) const;

private:
    shPool* pool_;
    shPoolOwner* owner_;
};

namespace heap_detail {
// The place of the object HeapNew is constructing (read once by its base).
void SetPendingPlace(HeapPlace place);
}  // namespace heap_detail

// A zero-filled block of the pool under the owner; null when exhausted.
void* AllocHeapObjectIn(size_t size, shPool* pool, shPoolOwner* owner);

// A new object of class T in the place; null when the pool is exhausted.
template <class T, class... Args>
T* HeapNew(HeapPlace place, Args&&... args) {
    if (place.pool == nullptr) return nullptr;
    void* block = AllocHeapObjectIn(sizeof(T), place.pool, place.owner);
    if (block == nullptr) return nullptr;
    heap_detail::SetPendingPlace(place);
    return new (block) T(std::forward<Args>(args)...);
}
// A new object in the pool and owner of an existing one.
template <class T, class... Args>
T* HeapNewLike(const HeapObject* existing, Args&&... args) {
    return existing != nullptr ? HeapNew<T>(existing->place(), std::forward<Args>(args)...) : nullptr;
}
// Runs the destructor chain and frees the block; null is ignored.
void HeapDelete(HeapObject* object);

// A wide string in a pool: text is null (the empty string, no block yet) or
// a NUL-terminated block of length + 1 characters.
class HeapString : public HeapObject {
public:
    HeapString() = default;
    explicit HeapString(HeapPlace place) : HeapObject(place) {}
    HeapString(HeapPlace place, const char16_t* text) : HeapObject(place) { Append(text); }
    explicit HeapString(const char16_t* text) { Append(text); }
    HeapString(const HeapString& other);
    // A copy embedded in another object, in that object's place.
    HeapString(HeapPlace place, const HeapString& other) : HeapObject(place) { AppendString(other); }
    ~HeapString() override;

    const char16_t* text() const { return text_; }
    int32_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    std::u16string_view view() const { return text_ != nullptr ? std::u16string_view(text_, size_t(length_)) : u""; }

    // The text, given an empty block first when it has none.
    char16_t* GetBuffer();
    // Appends the text (null changes nothing); unchanged when memory is short.
    void Append(const char16_t* text);
    void Append(std::u16string_view text);
    void AppendString(const HeapString& other);
    // Replaces the content; the string's own text or second buffer leaves it
    // unchanged.
    void Assign(const char16_t* text);
    void AssignAppend(const char16_t* text);
    void AssignString(const HeapString& other);
    // A new string in the pool holding this one followed by the other.
    HeapString* Concat(const HeapString& other) const;
    // String table entry id (at most 1023 characters): assigned or appended;
    // the number of characters loaded.
    int LoadResource(unsigned id);
    int AppendResource(unsigned id);

private:
    void Release();
    // Makes a new block of the given characters; false when memory is short.
    bool Rebuild(std::u16string_view first, std::u16string_view second);

    char16_t* text_ = nullptr;
    int32_t length_ = 0;
    char16_t* second_ = nullptr;
};

// Ordering of string values, by UTF-16 code units with case; null sorts
// before every text (the empty one included) and equals only null.
bool HeapTextEqual(const char16_t* a, const char16_t* b);
bool HeapTextLess(const char16_t* a, const char16_t* b);
bool HeapTextGreater(const char16_t* a, const char16_t* b);
inline bool operator==(const HeapString& a, const HeapString& b) { return HeapTextEqual(a.text(), b.text()); }
inline bool operator==(const char16_t* a, const HeapString& b) { return HeapTextEqual(a, b.text()); }
inline bool operator==(const HeapString& a, const char16_t* b) { return HeapTextEqual(a.text(), b); }
inline bool operator<(const HeapString& a, const HeapString& b) { return HeapTextLess(a.text(), b.text()); }
inline bool operator<(const char16_t* a, const HeapString& b) { return HeapTextLess(a, b.text()); }
inline bool operator<(const HeapString& a, const char16_t* b) { return HeapTextLess(a.text(), b); }
inline bool operator>(const HeapString& a, const HeapString& b) { return HeapTextGreater(a.text(), b.text()); }
inline bool operator>(const char16_t* a, const HeapString& b) { return HeapTextGreater(a, b.text()); }
inline bool operator>(const HeapString& a, const char16_t* b) { return HeapTextGreater(a.text(), b); }

// Copies source into target (capacity characters with the terminator),
// writing "~" before every double quote: 0 (a text that does not fit is
// cut, never split between a tilde and its quote), -1 for a null pointer,
// -2 for a capacity below 1.
int QuoteForSyntax(const char16_t* source, char16_t* target, int capacity);

// A list of pointers addressed from 1 to count; slots may hold null. The
// list does not own what its items point to.
class HeapPtrList : public HeapObject {
public:
    explicit HeapPtrList(int32_t step = 25) : step_(step > 0 ? step : 1) {}
    HeapPtrList(HeapPlace place, int32_t step) : HeapObject(place), step_(step > 0 ? step : 1) {}
    HeapPtrList(const HeapPtrList& other);
    HeapPtrList(HeapPlace place, const HeapPtrList& other);
    ~HeapPtrList() override;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t step() const { return step_; }

    // The item at 1..count, else null.
    void* GetAt(int32_t position) const {
        return position >= 1 && position <= count_ ? items_[position - 1] : nullptr;
    }
    template <class T>
    T* At(int32_t position) const {
        return static_cast<T*>(GetAt(position));
    }
    // Makes capacity at least position (a whole multiple of the step); false
    // when memory is short.
    bool Grow(int32_t position);
    // Stores at a position (below 1: 0); the position, or -1 when memory is
    // short.
    int32_t SetAt(int32_t position, void* item);
    // Position 0 appends; beyond count stores there; else shifts the items
    // from position up. The position, 0 when the list is full, -1 when
    // memory is short.
    int32_t Insert(void* item, int32_t position);
    // Removes one slot, moving the later ones down: 0, or -1 when out of range.
    int32_t RemoveAt(int32_t position);
    // Exchanges two slots, growing to the larger: 0, or -1 for a position
    // below 1 (or when memory is short).
    int32_t Swap(int32_t first, int32_t second);
    void Clear();
    // Sorts positions 1..count.
    void Sort(int (*compare)(const void* a, const void* b));
    void SortWithContext(void* context, int (*compare)(const void* a, const void* b, void* context));

private:
    void CopyItems(const HeapPtrList& other);

    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t step_;
    void** items_ = nullptr;
};
