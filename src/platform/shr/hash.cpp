// Hash tables keyed by wide text: chained buckets kept in insertion order,
// plus one list of all entries in insertion order for walks.
#include "platform/shr/hash.h"

#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

#include <cstring>

// Maps wide-text keys to caller-supplied pointers, and offers a key set built on the same table.
// An entry is one block holding its links, hash and key copy, and it sits on two lists at once:
// its bucket's chain, which serves lookups, and the table-wide order list, which serves walks,
// rebuilding and teardown. Insertion appends to both lists and may then enlarge the bucket array;
// removal unlinks from both before the block is freed. Blocks come from the pool given at
// creation, or from shNew when there is none. Values are stored and handed back but not freed
// here.
struct shHashEntry {
    shHashEntry* chainNext;  // next entry of the same bucket, in insertion order
    shHashEntry* orderPrev;  // all entries in insertion order
    shHashEntry* orderNext;
    uint32_t hash;
    size_t keyLength;
    void* value;
    // the key's code units and a terminator follow
};

namespace {

// The tail lets an append keep insertion order without walking the chain. Both pointers are null
// in an empty bucket, so a zero-filled array is a valid empty table.
struct Bucket {
    shHashEntry* head;
    shHashEntry* tail;
};

constexpr uint32_t kMinBuckets = 7;
// Growth stops once the count reaches this, so doubling plus one stays below 2^29 and cannot
// overflow uint32_t.
constexpr uint32_t kMaxBuckets = 1u << 28;
// With 7 buckets the 15th entry makes the count exceed 14 and triggers growth to 15 buckets.
constexpr size_t kEntriesPerBucket = 2;  // grow past this load

}  // namespace

struct shHash {
    shPool* pool;
    shPoolOwner* owner;
    shHashKeys keys;
    Bucket* buckets;
    uint32_t bucketCount;
    size_t count;
    shHashEntry* first;
    shHashEntry* last;
};

// The table must stay the first member: CreateTable casts the set's address to shHash*, and
// DestroyTable frees the whole set through the table's address.
struct shHashSet {
    shHash table;
};

namespace {

void* Allocate(const shHash* h, size_t bytes) {
    return h->pool ? shPoolAlloc(h->pool, bytes, h->owner) : shNew(bytes);
}

void Release(const shHash* h, void* block) {
    if (h->pool) {
        shPoolFree(h->pool, block);
    } else {
        shDelete(block);
    }
}

const char16_t* KeyOf(const shHashEntry* e) {
    return reinterpret_cast<const char16_t*>(e + 1);
}

// FNV-1a over code points; without case, over simply folded code points, so
// that texts equal by text16::EqualNoCase hash alike.
uint32_t HashKey(shHashKeys keys, std::u16string_view key) {
    uint32_t h = 2166136261u;
    auto mix = [&h](char32_t c) {
        // Three bytes cover every code point, as the highest, 0x10FFFF, needs 21 bits.
        for (int i = 0; i < 3; ++i) {
            h ^= (c >> (8 * i)) & 0xFF;
            h *= 16777619u;
        }
    };
    // Exact keys are hashed by code unit, with no joining of surrogates, which matches the
    // unit-by-unit comparison in SameKey.
    if (keys == shHashExactKeys) {
        for (char16_t c : key) mix(c);
        return h;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        char32_t c = key[i];
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') c += 32;
        } else {
            // A valid surrogate pair is folded as one code point: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600. An unpaired surrogate goes through as its own value.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < key.size() && key[i + 1] >= 0xDC00 && key[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (key[i + 1] - 0xDC00);
                ++i;
            }
            c = text16::FoldCase(c);
        }
        mix(c);
    }
    return h;
}

bool SameKey(const shHash* h, const shHashEntry* e, uint32_t hash, std::u16string_view key) {
    // Unequal hashes settle most mismatches without touching the key text. This relies on equal
    // keys always hashing alike under the table's key mode.
    if (e->hash != hash) return false;
    std::u16string_view k(KeyOf(e), e->keyLength);
    if (h->keys == shHashExactKeys) return k == key;
    return text16::EqualNoCase(k, key);
}

Bucket& BucketOf(const shHash* h, uint32_t hash) {
    return h->buckets[hash % h->bucketCount];
}

void ChainAppend(Bucket& b, shHashEntry* e) {
    e->chainNext = nullptr;
    if (b.tail) {
        b.tail->chainNext = e;
    } else {
        b.head = e;
    }
    b.tail = e;
}

// Doubles the buckets; keeps the old ones when memory is short (the table
// stays correct, only slower).
void Grow(shHash* h) {
    if (h->bucketCount >= kMaxBuckets) return;
    uint32_t n = h->bucketCount * 2 + 1;
    auto* buckets = static_cast<Bucket*>(Allocate(h, sizeof(Bucket) * n));
    if (!buckets) return;
    std::memset(buckets, 0, sizeof(Bucket) * n);
    // Dropping the old array loses no entries, since the order list still reaches them all and
    // ChainAppend resets each chainNext.
    Release(h, h->buckets);
    h->buckets = buckets;
    h->bucketCount = n;
    // Re-chaining in insertion order keeps each chain in insertion order.
    for (shHashEntry* e = h->first; e; e = e->orderNext) ChainAppend(BucketOf(h, e->hash), e);
}

// Takes an entry off both lists without freeing it. The entry must belong to this table; its
// predecessor in the singly linked chain is found by walking from the head.
void Unlink(shHash* h, shHashEntry* e) {
    Bucket& b = BucketOf(h, e->hash);
    shHashEntry* prev = nullptr;
    for (shHashEntry* p = b.head; p && p != e; p = p->chainNext) prev = p;
    if (prev) {
        prev->chainNext = e->chainNext;
    } else {
        b.head = e->chainNext;
    }
    // When the only entry of a bucket goes, prev is null, so the bucket ends with both head and
    // tail null.
    if (b.tail == e) b.tail = prev;
    if (e->orderPrev) {
        e->orderPrev->orderNext = e->orderNext;
    } else {
        h->first = e->orderNext;
    }
    if (e->orderNext) {
        e->orderNext->orderPrev = e->orderPrev;
    } else {
        h->last = e->orderPrev;
    }
    h->count--;
}

bool Init(shHash* h, shPool* pool, uint32_t buckets, shPoolOwner* owner, shHashKeys keys) {
    // Pool and owner must be set before the first Allocate, which reads them from the table.
    h->pool = pool;
    h->owner = owner;
    h->keys = keys == shHashExactKeys ? shHashExactKeys : shHashNoCaseKeys;
    h->bucketCount = buckets < kMinBuckets ? kMinBuckets : (buckets > kMaxBuckets ? kMaxBuckets : buckets);
    h->count = 0;
    h->first = h->last = nullptr;
    h->buckets = static_cast<Bucket*>(Allocate(h, sizeof(Bucket) * h->bucketCount));
    if (!h->buckets) return false;
    std::memset(h->buckets, 0, sizeof(Bucket) * h->bucketCount);
    return true;
}

// Frees the entries and the bucket array but leaves the table's pointers stale, so it suits only a
// table about to be freed.
void Clear(shHash* h) {
    for (shHashEntry* e = h->first; e;) {
        shHashEntry* next = e->orderNext;
        Release(h, e);
        e = next;
    }
    Release(h, h->buckets);
}

// Allocates directly because Allocate needs a table that does not exist yet. If the bucket array
// cannot be had, the table's own block is returned to where it came from and the result is null.
template <typename T>
T* CreateTable(shPool* pool, uint32_t buckets, shPoolOwner* owner, shHashKeys keys) {
    void* mem = pool ? shPoolAlloc(pool, sizeof(T), owner) : shNew(sizeof(T));
    if (!mem) return nullptr;
    T* t = static_cast<T*>(mem);
    shHash* h = reinterpret_cast<shHash*>(t);
    if (!Init(h, pool, buckets, owner, keys)) {
        if (pool) {
            shPoolFree(pool, mem);
        } else {
            shDelete(mem);
        }
        return nullptr;
    }
    return t;
}

void DestroyTable(shHash* h) {
    if (!h) return;
    Clear(h);
    Release(h, h);
}

}  // namespace

shHash* shHashCreate(shPool* pool, uint32_t buckets, shPoolOwner* owner, shHashKeys keys) {
    return CreateTable<shHash>(pool, buckets, owner, keys);
}

void shHashDestroy(shHash* hash) { DestroyTable(hash); }

size_t shHashCount(const shHash* hash) { return hash ? hash->count : 0; }

uint32_t shHashBucketCount(const shHash* hash) { return hash ? hash->bucketCount : 0; }

// Does not look for an existing key: duplicates are kept side by side, and lookups meet the oldest
// first. False means a null table, an oversized key or no memory, with the table unchanged.
bool shHashInsert(shHash* hash, std::u16string_view key, void* value) {
    if (!hash) return false;
    // Keeps the byte count below from wrapping around, with room for the header and the
    // terminator.
    if (key.size() > (SIZE_MAX - sizeof(shHashEntry)) / sizeof(char16_t) - 1) return false;
    size_t bytes = sizeof(shHashEntry) + (key.size() + 1) * sizeof(char16_t);
    auto* e = static_cast<shHashEntry*>(Allocate(hash, bytes));
    if (!e) return false;
    e->hash = HashKey(hash->keys, key);
    e->keyLength = key.size();
    e->value = value;
    auto* k = reinterpret_cast<char16_t*>(e + 1);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!key.empty()) std::memcpy(k, key.data(), key.size() * sizeof(char16_t));
    k[key.size()] = 0;
    e->orderPrev = hash->last;
    e->orderNext = nullptr;
    if (hash->last) {
        hash->last->orderNext = e;
    } else {
        hash->first = e;
    }
    hash->last = e;
    ChainAppend(BucketOf(hash, e->hash), e);
    hash->count++;
    // The entry is already linked, so a failed Grow does not fail the insertion. Growth relinks
    // entries without moving them, so entry pointers held by callers stay valid.
    if (hash->count > size_t(hash->bucketCount) * kEntriesPerBucket) Grow(hash);
    return true;
}

shHashEntry* shHashFindEntry(const shHash* hash, std::u16string_view key) {
    if (!hash) return nullptr;
    uint32_t h = HashKey(hash->keys, key);
    for (shHashEntry* e = BucketOf(hash, h).head; e; e = e->chainNext) {
        if (SameKey(hash, e, h, key)) return e;
    }
    return nullptr;
}

// Continues along the chain from entry, so repeated calls visit equal keys in insertion order. The
// entry must still be linked; fetch the next one before removing it.
shHashEntry* shHashNextSameKey(const shHash* hash, const shHashEntry* entry) {
    if (!hash || !entry) return nullptr;
    std::u16string_view key(KeyOf(entry), entry->keyLength);
    for (shHashEntry* e = entry->chainNext; e; e = e->chainNext) {
        if (SameKey(hash, e, entry->hash, key)) return e;
    }
    return nullptr;
}

// Null can mean either a missing key or a stored null value; shHashFindEntry tells them apart.
void* shHashFind(const shHash* hash, std::u16string_view key) {
    shHashEntry* e = shHashFindEntry(hash, key);
    return e ? e->value : nullptr;
}

// Removes only the oldest entry with this key. When none is found, *value is left untouched.
bool shHashRemove(shHash* hash, std::u16string_view key, void** value) {
    shHashEntry* e = shHashFindEntry(hash, key);
    if (!e) return false;
    if (value) *value = e->value;
    shHashRemoveEntry(hash, e);
    return true;
}

// Values are compared as pointers, not by what they point to, and only the first match is removed.
bool shHashRemoveValue(shHash* hash, std::u16string_view key, const void* value) {
    for (shHashEntry* e = shHashFindEntry(hash, key); e; e = shHashNextSameKey(hash, e)) {
        if (e->value == value) {
            shHashRemoveEntry(hash, e);
            return true;
        }
    }
    return false;
}

shHashEntry* shHashFirst(const shHash* hash) { return hash ? hash->first : nullptr; }

shHashEntry* shHashNext(const shHash*, const shHashEntry* entry) { return entry ? entry->orderNext : nullptr; }

void shHashRemoveEntry(shHash* hash, shHashEntry* entry) {
    if (!hash || !entry) return;
    Unlink(hash, entry);
    Release(hash, entry);
}

// The view points into the entry's own block, so it is valid only until that entry is removed or
// the table destroyed.
std::u16string_view shHashEntryKey(const shHashEntry* entry) {
    return entry ? std::u16string_view(KeyOf(entry), entry->keyLength) : std::u16string_view();
}

void* shHashEntryValue(const shHashEntry* entry) { return entry ? entry->value : nullptr; }

void shHashEntrySetValue(shHashEntry* entry, void* value) {
    if (entry) entry->value = value;
}

shHashSet* shHashSetCreate(shPool* pool, uint32_t buckets, shPoolOwner* owner, shHashKeys keys) {
    return CreateTable<shHashSet>(pool, buckets, owner, keys);
}

void shHashSetDestroy(shHashSet* set) { DestroyTable(set ? &set->table : nullptr); }

// Answers 1 when the key was added, 0 when it was already there, and -1 for a null set or a failed
// insertion. The lookup beforehand is what keeps keys unique, as shHashInsert accepts duplicates.
int shHashSetAdd(shHashSet* set, std::u16string_view key) {
    if (!set) return -1;
    if (shHashFindEntry(&set->table, key)) return 0;
    return shHashInsert(&set->table, key, nullptr) ? 1 : -1;
}

bool shHashSetContains(const shHashSet* set, std::u16string_view key) {
    return set && shHashFindEntry(&set->table, key) != nullptr;
}

bool shHashSetRemove(shHashSet* set, std::u16string_view key) {
    return set && shHashRemove(&set->table, key);
}

size_t shHashSetCount(const shHashSet* set) { return set ? set->table.count : 0; }
