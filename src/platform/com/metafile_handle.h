// Windows metafiles held in memory behind a handle, the form in which the
// metafile picture of clipboard and drag data (METAFILEPICT) carries its
// picture. A handle owns a copy of the metafile's bytes (its header and
// records, without the placeable header of a metafile file). Handles are
// looked up among the live ones before use, so a freed or made-up handle is
// refused without reading it.
#pragma once

#include <cstddef>
#include <cstdint>

struct WinMetafileHandle;
using HMETAFILE = WinMetafileHandle*;

// A metafile picture: the mapping mode the picture is drawn in, its extent
// (in MM_ANISOTROPIC and MM_ISOTROPIC the suggested size in 0.01 mm) and the
// metafile.
struct METAFILEPICT {
    int32_t mm;
    int32_t xExt;
    int32_t yExt;
    HMETAFILE hMF;
};

// A metafile of a copy of the bytes; null for no bytes or when memory is
// short.
HMETAFILE SetMetaFileBitsEx(uint32_t size, const uint8_t* bits);
// Copies up to size bytes of the metafile into the buffer: the number of
// bytes the metafile has when the buffer is null, the number copied
// otherwise, 0 for a handle that is not live.
uint32_t GetMetaFileBitsEx(HMETAFILE metafile, uint32_t size, void* buffer);
// Frees the metafile: false for a handle that is not live.
bool DeleteMetaFile(HMETAFILE metafile);
// Test support: the number of live metafiles of the process (leak checks).
size_t lvLiveMetafileCount();
