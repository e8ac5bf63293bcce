/*
 * Implements pool-backed objects, strings and pointer lists. Placement travels through a
 * thread-local: HeapNew sets it just before construction, and the base constructor reads and
 * clears it, after which the object allocates its own blocks from that pool and owner. Strings
 * build a replacement block before dropping the old one when appending, while lists grow in whole
 * steps and keep unused slots null. Running out of memory is reported by null, false or a negative
 * result, or shows as unchanged or empty content.
 */
#include "graph/graph_heap.h"

#include <climits>
#include <cstring>

#include "platform/shr/sort.h"
#include "resources/graph_strings.h"

namespace {

// One per thread, so objects constructed at the same time on different threads do not take each
// other's place.
thread_local HeapPlace tPending;

size_t TextLength(const char16_t* text) {
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) ++n;
    }
    return n;
}

}  // namespace

void heap_detail::SetPendingPlace(HeapPlace place) {
    tPending = place;
}

HeapObject::HeapObject() : pool_(tPending.pool), owner_(tPending.owner) {
    // Cleared after one use: a later object that is default-constructed without HeapNew gets a
    // null pool, and its allocations return null instead of landing in a stranger's pool.
    tPending = {};
}

// Delegates to the default constructor, so the copy takes the pending place and ignores the
// source's.
HeapObject::HeapObject(const HeapObject&) : HeapObject() {}

void* HeapObject::AllocZeroed(size_t bytes) const {
    return AllocHeapObjectIn(bytes, pool_, owner_);
}

void HeapObject::FreeBlock(void* block) const {
    if (block != nullptr && pool_ != nullptr) shPoolFree(pool_, block);
}

void* AllocHeapObjectIn(size_t size, shPool* pool, shPoolOwner* owner) {
    if (pool == nullptr) return nullptr;
    return shPoolAllocZero(pool, size, owner);
}

void HeapDelete(HeapObject* object) {
    if (object == nullptr) return;
    // The pool is read first because the object's fields may not be used once its destructor has
    // run.
    shPool* pool = object->pool();
    object->~HeapObject();
    // The object's address is passed as the block's address, so HeapObject must lie at the very
    // start of a class made with HeapNew.
    if (pool != nullptr) shPoolFree(pool, object);
}

// ---- HeapString ----

HeapString::HeapString(const HeapString& other) : HeapObject(other) {
    if (&other != this) AppendString(other);
}

HeapString::~HeapString() {
    Release();
}

void HeapString::Release() {
    FreeBlock(text_);
    FreeBlock(second_);
    text_ = nullptr;
    second_ = nullptr;
    length_ = 0;
}

bool HeapString::Rebuild(std::u16string_view first, std::u16string_view second) {
    const size_t n = first.size() + second.size();
    // Keeps length + 1 within int32_t, which GetBuffer and the length field rely on.
    if (n >= size_t(INT32_MAX)) return false;
    auto* block = static_cast<char16_t*>(AllocZeroed((n + 1) * sizeof(char16_t)));
    if (block == nullptr) return false;
    if (!first.empty()) std::memcpy(block, first.data(), first.size() * sizeof(char16_t));
    if (!second.empty()) std::memcpy(block + first.size(), second.data(), second.size() * sizeof(char16_t));
    // The old block goes only after both parts are copied, since either may be a view of it: "ab"
    // appended to itself gives "abab". A failure above leaves the string as it was.
    FreeBlock(text_);
    text_ = block;
    length_ = int32_t(n);
    return true;
}

char16_t* HeapString::GetBuffer() {
    if (text_ == nullptr) {
        text_ = static_cast<char16_t*>(AllocZeroed(size_t(length_ + 1) * sizeof(char16_t)));
    }
    return text_;
}

void HeapString::Append(const char16_t* text) {
    if (text == nullptr) return;
    Append(std::u16string_view(text, TextLength(text)));
}

void HeapString::Append(std::u16string_view text) {
    Rebuild(view(), text);
}

void HeapString::AppendString(const HeapString& other) {
    // An empty other makes no block, so a string without text stays null; Append with an empty
    // text does make one.
    if (other.text_ == nullptr || other.length_ == 0) return;
    // The other may be this string: its view stays valid until Rebuild frees.
    Rebuild(view(), other.view());
}

void HeapString::Assign(const char16_t* text) {
    // Freeing the blocks below would destroy the source when it is one of this string's own
    // buffers.
    if (text != nullptr && (text == text_ || text == second_)) return;
    // Unlike Append, this lets the old content go before allocating, so when memory is short the
    // string ends up empty.
    FreeBlock(text_);
    FreeBlock(second_);
    text_ = nullptr;
    second_ = nullptr;
    length_ = 0;
    const size_t n = TextLength(text);
    if (n >= size_t(INT32_MAX)) return;
    auto* block = static_cast<char16_t*>(AllocZeroed((n + 1) * sizeof(char16_t)));
    if (block == nullptr) return;
    if (n > 0) std::memcpy(block, text, n * sizeof(char16_t));
    text_ = block;
    length_ = int32_t(n);
}

void HeapString::AssignAppend(const char16_t* text) {
    if (text != nullptr && text == text_) return;
    FreeBlock(text_);
    text_ = nullptr;
    length_ = 0;
    Append(text);
}

void HeapString::AssignString(const HeapString& other) {
    if (&other == this) return;
    FreeBlock(text_);
    text_ = nullptr;
    length_ = 0;
    AppendString(other);
}

HeapString* HeapString::Concat(const HeapString& other) const {
    HeapString* result = HeapNewLike<HeapString>(this);
    if (result == nullptr) return nullptr;
    result->AppendString(*this);
    result->AppendString(other);
    return result;
}

int HeapString::LoadResource(unsigned id) {
    char16_t buffer[1024] = {};
    const size_t n = GraphLoadString(id, buffer, 1024);
    Assign(buffer);
    // This is the loader's count, returned even if the string could not be allocated.
    return int(n);
}

int HeapString::AppendResource(unsigned id) {
    char16_t buffer[1024] = {};
    const size_t n = GraphLoadString(id, buffer, 1024);
    Append(buffer);
    return int(n);
}

// ---- ordering ----

namespace {

// -1, 0 or 1 by code units; both texts non-null.
int CompareUnits(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        // The terminator is below every other unit, so a prefix sorts first: "a" comes before
        // "ab".
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

}  // namespace

bool HeapTextEqual(const char16_t* a, const char16_t* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return CompareUnits(a, b) == 0;
}

bool HeapTextLess(const char16_t* a, const char16_t* b) {
    if (a == nullptr) return b != nullptr;
    if (b == nullptr) return false;
    return CompareUnits(a, b) < 0;
}

bool HeapTextGreater(const char16_t* a, const char16_t* b) {
    if (b == nullptr) return a != nullptr;
    if (a == nullptr) return false;
    return CompareUnits(a, b) > 0;
}

int QuoteForSyntax(const char16_t* source, char16_t* target, int capacity) {
    if (source == nullptr || target == nullptr) return -1;
    if (capacity < 1) return -2;
    int written = 0;
    for (const char16_t* p = source; *p != 0; ++p) {
        // With capacity 4, the source a"b gives a~" and stops before b; with capacity 3 the quote
        // and its tilde no longer fit, and only a is kept.
        const int need = *p == u'"' ? 2 : 1;
        // The terminator takes one slot; a quote goes only with its tilde.
        if (written + need > capacity - 1) break;
        if (*p == u'"') target[written++] = u'~';
        target[written++] = *p;
    }
    target[written] = 0;
    return 0;
}

// ---- HeapPtrList ----

HeapPtrList::HeapPtrList(const HeapPtrList& other) : HeapObject(other), step_(other.step_) {
    CopyItems(other);
}

HeapPtrList::HeapPtrList(HeapPlace place, const HeapPtrList& other) : HeapObject(place), step_(other.step_) {
    CopyItems(other);
}

void HeapPtrList::CopyItems(const HeapPtrList& other) {
    // If the block cannot be had, the copy is an empty list with the source's step.
    if (other.count_ > 0 && Grow(other.count_)) {
        std::memcpy(items_, other.items_, size_t(other.count_) * sizeof(void*));
        count_ = other.count_;
    }
}

HeapPtrList::~HeapPtrList() {
    FreeBlock(items_);
}

bool HeapPtrList::Grow(int32_t position) {
    if (position <= capacity_) return true;
    // Rounds up to a multiple of the step: with step 25, position 25 gives 25 slots and position
    // 26 gives 50. The 64-bit arithmetic keeps the rounding from overflowing before the range
    // check.
    const int64_t wanted = int64_t(step_) * ((int64_t(position) - 1) / step_ + 1);
    if (wanted > INT32_MAX) return false;
    const size_t bytes = size_t(wanted) * sizeof(void*);
    void** grown = items_ == nullptr ? static_cast<void**>(shPoolAlloc(pool(), bytes, owner()))
                                     : static_cast<void**>(shPoolRealloc(pool(), items_, bytes));
    if (grown == nullptr) return false;
    // Slots above count are kept null, so storing at position 6 of a 3-item list leaves 4 and 5
    // reading as null.
    for (int64_t i = capacity_; i < wanted; ++i) grown[i] = nullptr;
    items_ = grown;
    capacity_ = int32_t(wanted);
    return true;
}

int32_t HeapPtrList::SetAt(int32_t position, void* item) {
    if (position < 1) return 0;
    if (position > capacity_ && !Grow(position)) return -1;
    if (count_ < position) count_ = position;
    items_[position - 1] = item;
    return position;
}

int32_t HeapPtrList::Insert(void* item, int32_t position) {
    if (position == 0) {
        if (count_ == INT32_MAX) return 0;
        return SetAt(count_ + 1, item);
    }
    if (position > count_ || position < 0) return SetAt(position, item);
    if (count_ == INT32_MAX || !Grow(count_ + 1)) return -1;
    // Runs from the top down so that no item is overwritten before it moves: inserting X at 2 in
    // A, B, C gives A, X, B, C.
    for (int32_t i = count_; i >= position; --i) items_[i] = items_[i - 1];
    items_[position - 1] = item;
    ++count_;
    return position;
}

int32_t HeapPtrList::RemoveAt(int32_t position) {
    if (position < 1 || position > count_) return -1;
    for (int32_t i = position; i < count_; ++i) items_[i - 1] = items_[i];
    // The vacated slot is nulled to keep the rule that slots above count are null.
    items_[count_ - 1] = nullptr;
    --count_;
    return 0;
}

int32_t HeapPtrList::Swap(int32_t first, int32_t second) {
    if (first < 1 || second < 1) return -1;
    const int32_t top = first > second ? first : second;
    if (!Grow(top)) return -1;
    // A swap past the end lengthens the list, and the slot given up receives null.
    if (count_ < top) count_ = top;
    void* t = items_[first - 1];
    items_[first - 1] = items_[second - 1];
    items_[second - 1] = t;
    return 0;
}

void HeapPtrList::Clear() {
    FreeBlock(items_);
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

void HeapPtrList::Sort(int (*compare)(const void* a, const void* b)) {
    // A list of fewer than two items needs no sorting, and its item block may be null.
    if (count_ > 1) shSortPointers(items_, size_t(count_), compare);
}

void HeapPtrList::SortWithContext(void* context, int (*compare)(const void* a, const void* b, void* context)) {
    if (count_ > 1) shSortRows(items_, size_t(count_), compare, context);
}
