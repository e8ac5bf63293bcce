/*
 * Lays out the description of an object for the clipboard as one flat block, and turns a class id
 * into its registry text and readable kind name. The block is filled in a local byte vector and
 * handed to global memory only when complete. The kind lookup builds its registry key from the
 * text form; the functions share no state.
 */
#include "ole/ole_descriptor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ole/ole_stored_object.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/settings.h"

std::u16string ComIidRegistryText(const ComIid& id) {
    // The first three fields are little-endian numbers, the last eight bytes stand in stored
    // order: 00 04 02 00, four zeros, C0, six zeros, 46 gives
    // {00020400-0000-0000-C000-000000000046}. That is 38 characters and a terminator, which fits
    // the 40 bytes.
    const uint8_t* b = id.bytes;
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(shReadLE32(b)),
                  unsigned(shReadLE16(b + 4)), unsigned(shReadLE16(b + 6)), b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return std::u16string(text, text + std::strlen(text));
}

HGLOBAL OleBuildObjectDescriptor(const OleDescriptorFields& f) {
    std::u16string_view type = f.typeName != nullptr ? std::u16string_view(f.typeName) : std::u16string_view();
    const bool hasType = f.typeName != nullptr;
    const char16_t* sourceText = f.source != nullptr ? f.source : f.typeName;
    std::u16string_view source = sourceText != nullptr ? std::u16string_view(sourceText) : std::u16string_view();
    const bool hasSource = sourceText != nullptr;
    const size_t typeBytes = hasType ? 2 * (type.size() + 1) : 0;
    const size_t sourceBytes = hasSource ? 2 * (source.size() + 1) : 0;
    // With type "Ab" and a null source both texts take 6 bytes: the size is 64, the type lies at
    // 52, the source at 58.
    const size_t size = 52 + typeBytes + sourceBytes;
    if (size > 0x7FFFFFFF) return nullptr;
    std::vector<uint8_t> block(size, 0);
    uint8_t* p = block.data();
    shWriteLE32(p, uint32_t(size));
    std::memcpy(p + 4, f.classId.bytes, 16);
    shWriteLE32(p + 20, f.aspect);
    shWriteLE32(p + 24, uint32_t(f.cx));
    shWriteLE32(p + 28, uint32_t(f.cy));
    shWriteLE32(p + 32, uint32_t(f.x));
    shWriteLE32(p + 36, uint32_t(f.y));
    shWriteLE32(p + 40, f.status);
    shWriteLE32(p + 44, hasType ? 52u : 0u);
    shWriteLE32(p + 48, hasSource ? uint32_t(52 + typeBytes) : 0u);
    // Writes the low byte first and no terminator, since the zero-filled block already holds it.
    auto put = [&](size_t at, std::u16string_view text) {
        for (size_t i = 0; i < text.size(); ++i) {
            p[at + 2 * i] = uint8_t(text[i] & 0xFF);
            p[at + 2 * i + 1] = uint8_t(text[i] >> 8);
        }
    };
    if (hasType) put(52, type);
    if (hasSource) put(52 + typeBytes, source);
    return GlobalFromBytes(block.data(), block.size());
}

int32_t OleUserTypeOfClass(const ComIid& classId, char16_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    std::u16string name;
    if (!shRegistryRead(u"HKEY_CLASSES_ROOT\\CLSID\\" + ComIidRegistryText(classId), u"@", &name) || name.empty()) {
        name = oleUnknownTypeName;
    }
    // One place is kept for the terminator: capacity 5 and "Unknown Type" copy 4 characters and
    // return 4.
    const size_t n = std::min(name.size(), size_t(capacity - 1));
    std::memcpy(buffer, name.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return int32_t(n);
}
