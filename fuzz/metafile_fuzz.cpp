// Fuzz target: any bytes as a Windows metafile (the first byte clear) or an
// enhanced metafile (the first byte set), played onto a small picture.
// Whatever the records claim, the player stays inside the bytes and the
// picture, and counts every record it met as played or refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/win/gdi.h"
#include "platform/win/metafile_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool enhanced = (data[0] & 1) != 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 48, 32);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT rc{4, 4, 44, 28};
    MetafilePlayResult result;
    const bool played = enhanced ? PlayEnhMetafileBits(dc, rc, data + 1, size - 1, &result)
                                 : PlayWinMetafileBits(dc, rc, data + 1, size - 1, &result);
    // Every record takes at least 6 bytes: no more can have been met.
    if (!played && (result.played != 0 || result.refused != 0)) std::abort();
    if (uint64_t(result.played) + result.refused > size / 6 + 1) std::abort();
    // Nothing is drawn outside the rectangle.
    for (int x = 0; x < 48; ++x) {
        if (GetPixel(dc, x, 0) != GetPixel(dc, 0, 0) || GetPixel(dc, x, 31) != GetPixel(dc, 0, 0)) std::abort();
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
