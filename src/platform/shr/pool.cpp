// Memory pools with block owners, and the global allocator.
//
// Every pool block is a separate heap allocation preceded by a header that
// names its pool and owner and links it into its owner's doubly linked list
// (blocks without an owner sit in the pool's own list). Freeing one block,
// resizing it and dropping a whole owner therefore cost O(1) per block.
//
// A block that grows to a megabyte or more moves into a mapping of its own
// and grows from then on by remapping it: the pages it holds are moved, not
// copied, and the pages it gains come zeroed from the system, so growing an
// array that is mostly appended to costs neither a copy nor a clearing (a
// mapping of a few megabytes and more is asked for large pages as a whole).
#include "platform/shr/pool.h"
#include "platform/shr/pool_grow.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uint64_t kPoolMagic = 0x4C56504F4F4C3031ull;   // live pool
constexpr uint64_t kOwnerMagic = 0x4C564F574E523031ull;  // live owner
constexpr uint64_t kBlockMagic = 0x4C56424C4F434B31ull;  // live block
constexpr uint64_t kMappedBlockMagic = 0x4C56424C4F434B32ull;  // live block in a mapping of its own
// A block grown to this many bytes (header included) or more is mapped.
constexpr size_t kMapBytes = 1024 * 1024;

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

bool IsLiveBlock(const BlockHeader* h) { return h->magic == kBlockMagic || h->magic == kMappedBlockMagic; }

size_t PageBytes() {
    static const size_t page = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? size_t(n) : size_t(4096);
    }();
    return page;
}

// The length of the mapping of a mapped block of size bytes.
size_t MappedLength(size_t size) {
    const size_t page = PageBytes();
    return (sizeof(BlockHeader) + size + page - 1) / page * page;
}

// A mapping of two large pages and more is asked for large pages as a
// whole (advice only), so that its first use costs fewer page faults and
// advice given to a part of it later changes nothing.
void AdviseLargePages(void* mapping, size_t length) {
#if defined(MADV_HUGEPAGE)
    constexpr size_t kLargePages = 4 * 1024 * 1024;
    if (length >= kLargePages) madvise(mapping, length, MADV_HUGEPAGE);
#else
    (void)mapping;
    (void)length;
#endif
}

// Gives a block's memory back (its header still tells how it was made).
void ReleaseBlock(BlockHeader* h) {
    const bool mapped = h->magic == kMappedBlockMagic;
    h->magic = 0;
    if (mapped) {
        munmap(h, MappedLength(h->size));
    } else {
        std::free(h);
    }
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
    return IsLiveBlock(h) && h->pool == pool;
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
        ReleaseBlock(h);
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

namespace {

// The block resized to bytes (header and contents kept; null when memory ran
// out, the block then unchanged). With zero, the bytes past the old size read
// as zero.
BlockHeader* Resize(BlockHeader* h, size_t bytes, bool zero) {
    const size_t oldSize = h->size;
    const size_t total = sizeof(BlockHeader) + bytes;
    if (h->magic == kMappedBlockMagic) {
        if (InjectedFailure()) return nullptr;
        const size_t oldLength = MappedLength(oldSize);
        const size_t newLength = MappedLength(bytes);
        // One advice over the whole mapping: advice given to a part of it
        // splits it, and a mapping in parts cannot be remapped.
        AdviseLargePages(h, oldLength);
        void* moved = mremap(h, oldLength, newLength, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) {
            // Remapping refused: a fresh mapping and a copy.
            moved = mmap(nullptr, newLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (moved == MAP_FAILED) return nullptr;
            std::memcpy(moved, h, sizeof(BlockHeader) + (bytes < oldSize ? bytes : oldSize));
            munmap(h, oldLength);
        }
        auto* m = static_cast<BlockHeader*>(moved);
        AdviseLargePages(m, newLength);
        // Pages gained are fresh; only the old last page may hold old bytes.
        if (zero && bytes > oldSize) {
            const size_t kept = oldLength - sizeof(BlockHeader);
            std::memset(reinterpret_cast<char*>(m + 1) + oldSize, 0, (bytes < kept ? bytes : kept) - oldSize);
        }
        return m;
    }
    if (total >= kMapBytes && bytes > oldSize) {
        if (InjectedFailure()) return nullptr;
        void* mapped = mmap(nullptr, MappedLength(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return nullptr;
        auto* m = static_cast<BlockHeader*>(mapped);
        AdviseLargePages(m, MappedLength(bytes));
        std::memcpy(m, h, sizeof(BlockHeader) + oldSize);
        m->magic = kMappedBlockMagic;
        std::free(h);
        return m;
    }
    auto* m = static_cast<BlockHeader*>(RawRealloc(h, total));
    if (m != nullptr && zero && bytes > oldSize) std::memset(reinterpret_cast<char*>(m + 1) + oldSize, 0, bytes - oldSize);
    return m;
}

void* PoolRealloc(shPool* pool, void* block, size_t bytes, bool zero) {
    if (!block) return zero ? shPoolAllocZero(pool, bytes) : shPoolAlloc(pool, bytes);
    if (!IsBlockOf(pool, block)) return nullptr;
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    BlockHeader* h = HeaderOf(block);
    size_t oldSize = h->size;
    // Unlink first: the block may move, and its neighbours point at it.
    Unlink(pool, h);
    BlockHeader* moved = Resize(h, bytes, zero);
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

}  // namespace

void* shPoolRealloc(shPool* pool, void* block, size_t bytes) { return PoolRealloc(pool, block, bytes, false); }

void* shPoolReallocZero(shPool* pool, void* block, size_t bytes) { return PoolRealloc(pool, block, bytes, true); }

void shPoolFree(shPool* pool, void* block) {
    if (!IsBlockOf(pool, block)) return;
    Forget(pool, block);
    BlockHeader* h = HeaderOf(block);
    Unlink(pool, h);
    pool->stats.blocks--;
    pool->stats.frees++;
    RemoveBytes(pool, h->size);
    pool->stats.totalBytes -= sizeof(BlockHeader);
    ReleaseBlock(h);
}

size_t shPoolBlockSize(const void* block) {
    if (!block) return 0;
    const BlockHeader* h = HeaderOf(block);
    return IsLiveBlock(h) ? h->size : 0;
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
