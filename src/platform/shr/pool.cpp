// Memory pools with block owners, and the global allocator.
//
// Every pool block is a separate heap allocation preceded by a header that
// names its pool and owner and links it into its owner's doubly linked list
// (blocks without an owner sit in the pool's own list). Freeing one block,
// resizing it and dropping a whole owner therefore cost O(1) per block.
#include "platform/shr/pool.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

constexpr uint64_t kPoolMagic = 0x4C56504F4F4C3031ull;   // live pool
constexpr uint64_t kOwnerMagic = 0x4C564F574E523031ull;  // live owner
constexpr uint64_t kBlockMagic = 0x4C56424C4F434B31ull;  // live block

struct alignas(alignof(std::max_align_t)) BlockHeader {
    uint64_t magic;
    shPool* pool;
    shPoolOwner* owner;  // null: the pool's unowned list
    BlockHeader* prev;
    BlockHeader* next;
    size_t size;  // bytes as requested
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0);

thread_local unsigned long tFailCountdown = 0;

// True when the test hook says this allocation must fail.
bool InjectedFailure() {
    if (tFailCountdown == 0) return false;
    return --tFailCountdown == 0;
}

void* RawAlloc(size_t bytes) {
    if (InjectedFailure()) return nullptr;
    return std::malloc(bytes ? bytes : 1);
}

// Zeroed memory; the C library skips the clearing where the memory is fresh
// from the system (large blocks), which a separate memset would not.
void* RawAllocZero(size_t bytes) {
    if (InjectedFailure()) return nullptr;
    return std::calloc(1, bytes ? bytes : 1);
}

void* RawRealloc(void* p, size_t bytes) {
    if (InjectedFailure()) return nullptr;
    return std::realloc(p, bytes ? bytes : 1);
}

char* CopyName(const char* name) {
    if (!name) name = "";
    size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, name, n);
    return copy;
}

BlockHeader* HeaderOf(const void* block) {
    return const_cast<BlockHeader*>(static_cast<const BlockHeader*>(block) - 1);
}

void* PayloadOf(BlockHeader* h) { return h + 1; }

}  // namespace

struct shPoolOwner {
    uint64_t magic;
    shPool* pool;
    char* name;
    BlockHeader* blocks;
    shPoolOwner* prev;
    shPoolOwner* next;
};

struct shPool {
    uint64_t magic;
    char* name;
    BlockHeader* unowned;
    shPoolOwner* owners;
    shPoolStats stats;
    uint32_t pageSize;
    // The blocks handed to a host (null until the first); a block leaves
    // the set whenever it is freed or moved.
    std::unordered_set<const void*>* handedOut;
};

namespace {

BlockHeader*& ListOf(shPool* pool, shPoolOwner* owner) {
    return owner ? owner->blocks : pool->unowned;
}

void Link(shPool* pool, BlockHeader* h) {
    BlockHeader*& head = ListOf(pool, h->owner);
    h->prev = nullptr;
    h->next = head;
    if (head) head->prev = h;
    head = h;
}

void Unlink(shPool* pool, BlockHeader* h) {
    if (h->prev) {
        h->prev->next = h->next;
    } else {
        ListOf(pool, h->owner) = h->next;
    }
    if (h->next) h->next->prev = h->prev;
    h->prev = h->next = nullptr;
}

bool IsLivePool(const shPool* pool) { return pool && pool->magic == kPoolMagic; }

// A block handed out by this pool and not yet freed. Pointers of another pool
// are recognised and refused; arbitrary pointers cannot be checked.
bool IsBlockOf(const shPool* pool, const void* block) {
    if (!block || !IsLivePool(pool)) return false;
    const BlockHeader* h = HeaderOf(block);
    return h->magic == kBlockMagic && h->pool == pool;
}

void AddBytes(shPool* pool, size_t bytes) {
    pool->stats.bytes += bytes;
    pool->stats.totalBytes += bytes;
    if (pool->stats.bytes > pool->stats.peakBytes) pool->stats.peakBytes = pool->stats.bytes;
}

void RemoveBytes(shPool* pool, size_t bytes) {
    pool->stats.bytes -= bytes;
    pool->stats.totalBytes -= bytes;
}

void Forget(shPool* pool, const void* block) {
    if (pool->handedOut != nullptr) pool->handedOut->erase(block);
}

void FreeList(shPool* pool, BlockHeader* h) {
    while (h) {
        BlockHeader* next = h->next;
        Forget(pool, PayloadOf(h));
        pool->stats.blocks--;
        pool->stats.frees++;
        RemoveBytes(pool, h->size);
        pool->stats.totalBytes -= sizeof(BlockHeader);
        h->magic = 0;
        std::free(h);
        h = next;
    }
}

}  // namespace

shPool* shPoolCreateSized(const char* name, size_t /*initialBytes: a hint; blocks come from the heap*/) {
    shPool* pool = static_cast<shPool*>(RawAlloc(sizeof(shPool)));
    if (!pool) return nullptr;
    pool->name = CopyName(name);
    if (!pool->name) {
        std::free(pool);
        return nullptr;
    }
    pool->magic = kPoolMagic;
    pool->unowned = nullptr;
    pool->owners = nullptr;
    pool->stats = shPoolStats{0, 0, 0, 0, sizeof(shPool), 0, 0};
    pool->pageSize = shPoolDefaultPageSize;
    pool->handedOut = nullptr;
    return pool;
}

void shPoolDestroy(shPool* pool) {
    if (!IsLivePool(pool)) return;
    FreeList(pool, pool->unowned);
    for (shPoolOwner* o = pool->owners; o;) {
        shPoolOwner* next = o->next;
        FreeList(pool, o->blocks);
        o->magic = 0;
        std::free(o->name);
        std::free(o);
        o = next;
    }
    pool->magic = 0;
    delete pool->handedOut;
    std::free(pool->name);
    std::free(pool);
}

const char* shPoolName(const shPool* pool) {
    return IsLivePool(pool) ? pool->name : "";
}

void shPoolSetPageSize(shPool* pool, uint32_t bytes) {
    if (IsLivePool(pool) && bytes) pool->pageSize = bytes;
}

uint32_t shPoolGetPageSize(const shPool* pool) {
    return IsLivePool(pool) ? pool->pageSize : shPoolDefaultPageSize;
}

shPoolOwner* shPoolOwnerCreate(shPool* pool, const char* name) {
    if (!IsLivePool(pool)) return nullptr;
    shPoolOwner* o = static_cast<shPoolOwner*>(RawAlloc(sizeof(shPoolOwner)));
    if (!o) return nullptr;
    o->name = CopyName(name);
    if (!o->name) {
        std::free(o);
        return nullptr;
    }
    o->magic = kOwnerMagic;
    o->pool = pool;
    o->blocks = nullptr;
    o->prev = nullptr;
    o->next = pool->owners;
    if (pool->owners) pool->owners->prev = o;
    pool->owners = o;
    pool->stats.owners++;
    pool->stats.totalBytes += sizeof(shPoolOwner);
    return o;
}

void shPoolOwnerSetName(shPoolOwner* owner, const char* name) {
    if (!owner || owner->magic != kOwnerMagic) return;
    char* copy = CopyName(name);
    if (!copy) return;  // keeps the old name
    std::free(owner->name);
    owner->name = copy;
}

void shPoolOwnerDestroy(shPool* pool, shPoolOwner* owner) {
    if (!IsLivePool(pool) || !owner || owner->magic != kOwnerMagic || owner->pool != pool) return;
    FreeList(pool, owner->blocks);
    if (owner->prev) {
        owner->prev->next = owner->next;
    } else {
        pool->owners = owner->next;
    }
    if (owner->next) owner->next->prev = owner->prev;
    pool->stats.owners--;
    pool->stats.totalBytes -= sizeof(shPoolOwner);
    owner->magic = 0;
    std::free(owner->name);
    std::free(owner);
}

namespace {

void* PoolAlloc(shPool* pool, size_t bytes, shPoolOwner* owner, bool zero) {
    if (!IsLivePool(pool)) return nullptr;
    if (owner && (owner->magic != kOwnerMagic || owner->pool != pool)) return nullptr;
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    size_t total = sizeof(BlockHeader) + bytes;
    BlockHeader* h = static_cast<BlockHeader*>(zero ? RawAllocZero(total) : RawAlloc(total));
    if (!h) return nullptr;
    h->magic = kBlockMagic;
    h->pool = pool;
    h->owner = owner;
    h->size = bytes;
    Link(pool, h);
    pool->stats.blocks++;
    pool->stats.allocations++;
    AddBytes(pool, bytes);
    pool->stats.totalBytes += sizeof(BlockHeader);
    return PayloadOf(h);
}

}  // namespace

void* shPoolAlloc(shPool* pool, size_t bytes, shPoolOwner* owner) {
    return PoolAlloc(pool, bytes, owner, false);
}

void* shPoolAllocZero(shPool* pool, size_t bytes, shPoolOwner* owner) {
    return PoolAlloc(pool, bytes, owner, true);
}

void* shPoolRealloc(shPool* pool, void* block, size_t bytes) {
    if (!block) return shPoolAlloc(pool, bytes);
    if (!IsBlockOf(pool, block)) return nullptr;
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    BlockHeader* h = HeaderOf(block);
    size_t oldSize = h->size;
    // Unlink first: the block may move, and its neighbours point at it.
    Unlink(pool, h);
    BlockHeader* moved = static_cast<BlockHeader*>(RawRealloc(h, sizeof(BlockHeader) + bytes));
    if (!moved) {
        Link(pool, h);
        return nullptr;
    }
    moved->size = bytes;
    Link(pool, moved);
    if (pool->handedOut != nullptr && moved != h && pool->handedOut->erase(block) != 0) {
        pool->handedOut->insert(PayloadOf(moved));
    }
    RemoveBytes(pool, oldSize);
    AddBytes(pool, bytes);
    return PayloadOf(moved);
}

void shPoolFree(shPool* pool, void* block) {
    if (!IsBlockOf(pool, block)) return;
    Forget(pool, block);
    BlockHeader* h = HeaderOf(block);
    Unlink(pool, h);
    pool->stats.blocks--;
    pool->stats.frees++;
    RemoveBytes(pool, h->size);
    pool->stats.totalBytes -= sizeof(BlockHeader);
    h->magic = 0;
    std::free(h);
}

size_t shPoolBlockSize(const void* block) {
    if (!block) return 0;
    const BlockHeader* h = HeaderOf(block);
    return h->magic == kBlockMagic ? h->size : 0;
}

shPoolStats shPoolGetStats(const shPool* pool) {
    return IsLivePool(pool) ? pool->stats : shPoolStats{0, 0, 0, 0, 0, 0, 0};
}

char16_t* shPoolStrDup(shPool* pool, std::u16string_view text, shPoolOwner* owner) {
    if (text.size() >= SIZE_MAX / sizeof(char16_t)) return nullptr;
    size_t bytes = (text.size() + 1) * sizeof(char16_t);
    char16_t* copy = static_cast<char16_t*>(shPoolAlloc(pool, bytes, owner));
    if (!copy) return nullptr;
    if (!text.empty()) std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    copy[text.size()] = 0;
    return copy;
}

void* shNew(size_t bytes) { return RawAlloc(bytes); }

void shDelete(void* p) { std::free(p); }

void* shRealloc(void* p, size_t bytes) { return RawRealloc(p, bytes); }

void shAllocFailAfter(unsigned long n) { tFailCountdown = n; }

void* shPoolHandOut(shPool* pool, void* block) {
    if (block == nullptr || !IsBlockOf(pool, block)) return block;
    try {
        if (pool->handedOut == nullptr) pool->handedOut = new std::unordered_set<const void*>;
        pool->handedOut->insert(block);
    } catch (const std::bad_alloc&) {
        // Unmarked, the block is freed with its pool instead.
    }
    return block;
}

bool shPoolTakeBack(shPool* pool, void* block) {
    if (block == nullptr || !IsLivePool(pool) || pool->handedOut == nullptr || pool->handedOut->count(block) == 0) {
        return false;
    }
    shPoolFree(pool, block);
    return true;
}
