// Hash tables keyed by wide text, and hash sets of texts.
//
// Keys compare without regard to case (simple case folding, as
// text16::CompareNoCase) unless the table is created with shHashExactKeys.
// A table may hold several entries with the same key; a find answers the one
// inserted first. Keys are copied into the table; values are the caller's.
//
// The caller's bucket count is where the table starts; the table doubles its
// buckets when it holds more than two entries per bucket, so that finds stay
// fast at any size. Walks visit entries in insertion order, whatever the
// bucket count.
//
// Memory comes from the given pool and owner (the global allocator when the
// pool is null). Operations that allocate report exhaustion (false or null)
// and leave the table unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct shPool;
struct shPoolOwner;
struct shHash;
struct shHashEntry;
struct shHashSet;

enum shHashKeys : uint32_t {
    shHashNoCaseKeys = 0,  // "Name" and "NAME" are the same key
    shHashExactKeys = 1,   // keys compare code unit by code unit
};

shHash* shHashCreate(shPool* pool, uint32_t buckets, shPoolOwner* owner = nullptr,
                     shHashKeys keys = shHashNoCaseKeys);
void shHashDestroy(shHash* hash);  // frees the entries, not the values
size_t shHashCount(const shHash* hash);
uint32_t shHashBucketCount(const shHash* hash);

// Adds an entry (after any with the same key); false when exhausted.
bool shHashInsert(shHash* hash, std::u16string_view key, void* value);
// The value of the first entry with the key, or null.
void* shHashFind(const shHash* hash, std::u16string_view key);
// Removes the first entry with the key; its value goes to *value. False when
// there is none.
bool shHashRemove(shHash* hash, std::u16string_view key, void** value = nullptr);
// Removes the first entry with the key and this value. False when there is none.
bool shHashRemoveValue(shHash* hash, std::u16string_view key, const void* value);

// Entries: find all entries of a key, or walk the whole table in insertion
// order. An entry stays valid until it is removed or the table destroyed; to
// remove while walking, take the next entry first.
shHashEntry* shHashFindEntry(const shHash* hash, std::u16string_view key);
shHashEntry* shHashNextSameKey(const shHash* hash, const shHashEntry* entry);
shHashEntry* shHashFirst(const shHash* hash);
shHashEntry* shHashNext(const shHash* hash, const shHashEntry* entry);
void shHashRemoveEntry(shHash* hash, shHashEntry* entry);
std::u16string_view shHashEntryKey(const shHashEntry* entry);  // zero-terminated
void* shHashEntryValue(const shHashEntry* entry);
void shHashEntrySetValue(shHashEntry* entry, void* value);

// A set of texts: each key at most once.
shHashSet* shHashSetCreate(shPool* pool, uint32_t buckets, shPoolOwner* owner = nullptr,
                           shHashKeys keys = shHashNoCaseKeys);
void shHashSetDestroy(shHashSet* set);
// 1 when the key was added, 0 when it was already there, -1 when exhausted.
int shHashSetAdd(shHashSet* set, std::u16string_view key);
bool shHashSetContains(const shHashSet* set, std::u16string_view key);
bool shHashSetRemove(shHashSet* set, std::u16string_view key);
size_t shHashSetCount(const shHashSet* set);
