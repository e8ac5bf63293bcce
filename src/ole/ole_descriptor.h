// The object descriptor that describes an object or a link on the clipboard
// and in a drag (its published layout, on movable global memory), and the
// name of a class's kind as the registry store gives it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/global_memory.h"
#include "platform/com/unknown.h"

// What a descriptor holds. A null source repeats the type name.
struct OleDescriptorFields {
    ComIid classId{};
    uint32_t aspect = 1;
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t status = 0;             // the object's OLEMISC bits
    const char16_t* typeName = nullptr;
    const char16_t* source = nullptr;
};

// The descriptor block: its size (32 bits), the class (16 bytes), aspect,
// extent, point, status, the offsets of the type name and of the source
// (0 for an absent one), then the two texts with their terminators from
// offset 52. Size = 52 + 2 x (type characters + 1) + 2 x (source characters
// + 1). Null when memory is short.
HGLOBAL OleBuildObjectDescriptor(const OleDescriptorFields& fields);

// The name of a class's kind: the default value of "CLSID\{...}" under
// HKEY_CLASSES_ROOT, else "Unknown Type"; cut to the capacity (terminator
// included). The characters written, without the terminator.
int32_t OleUserTypeOfClass(const ComIid& classId, char16_t* buffer, int32_t capacity);
// The registry text form of a class: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::u16string ComIidRegistryText(const ComIid& id);
