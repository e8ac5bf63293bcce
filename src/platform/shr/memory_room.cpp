#include "platform/shr/memory_room.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace {

bool Limited(int resource) {
    rlimit limit{};
    return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

}  // namespace

bool shMemoryRoom(size_t bytes) {
    if (!Limited(RLIMIT_AS) && !Limited(RLIMIT_DATA)) return true;
    // Writable and private, so that both limits count it; never touched,
    // so no memory is taken.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return false;
    munmap(block, bytes);
    return true;
}

size_t shThreadStackBytes() {
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size != 0 ? size : size_t(8) << 20;
}
