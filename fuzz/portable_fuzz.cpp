// Fuzz target: any bytes as the portable storage form. A form that loads
// writes itself out again; that form must load, and write the same bytes
// once more (load -> write is a fixed point after one round).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/portable_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IStorage* root = nullptr;
    if (LoadPortableStorage(data, size, &root) < 0) return 0;
    std::vector<uint8_t> once;
    if (!WritePortableBytes(root, &once)) std::abort();
    root->Release();
    if (LoadPortableStorage(once.data(), once.size(), &root) < 0) std::abort();
    std::vector<uint8_t> twice;
    if (!WritePortableBytes(root, &twice) || twice != once) std::abort();
    root->Release();
    return 0;
}
