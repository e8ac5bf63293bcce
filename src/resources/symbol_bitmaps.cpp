/*
 * Turns small character drawings into monochrome GDI bitmaps, looked up by name. The drawings are
 * constant data, and each successful call packs one into a local bit array and has GDI make a new
 * bitmap from it. Nothing is cached, so two calls for one name give two handles.
 */
#include "resources/symbol_bitmaps.h"

#include <cstdint>
#include <string_view>

#include "platform/win/gdi.h"

namespace {

struct Picture {
    const char16_t* name;
    const char* rows[kSymbolPictureSide];  // '#' ink, '.' surroundings
};

// Each drawing needs seven rows of seven characters, because the packing loop reads them all
// without checking lengths.
const Picture kPictures[] = {
    {u"BGRHOLBX", {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}},
    {u"BGRSOLX", {"##...##", "###.###", ".#####.", "..###..", ".#####.", "###.###", "##...##"}},
    {u"BGRSOLST", {"...#...", "..###..", "#######", ".#####.", "..###..", ".##.##.", "##...##"}},
    {u"BGRHOLUP", {"...#...", "...#...", "..#.#..", "..#.#..", ".#...#.", ".#...#.", "#######"}},
    {u"BGRHOLDN", {"#######", ".#...#.", ".#...#.", "..#.#..", "..#.#..", "...#...", "...#..."}},
    {u"BGRHOLCR", {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}},
    {u"BGRHOLDM", {"...#...", "..#.#..", ".#...#.", "#.....#", ".#...#.", "..#.#..", "...#..."}},
    {u"BGRSOLBX", {"#######", "#######", "#######", "#######", "#######", "#######", "#######"}},
    {u"BGRSOLDN", {"#######", ".#####.", ".#####.", "..###..", "..###..", "...#...", "...#..."}},
    {u"BGRSOLUP", {"...#...", "...#...", "..###..", "..###..", ".#####.", ".#####.", "#######"}},
    {u"BGRSOLDM", {"...#...", "..###..", ".#####.", "#######", ".#####.", "..###..", "...#..."}},
    {u"BGRSOLCR", {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
    {u"BGRSOLPL", {"..###..", "..###..", "#######", "#######", "#######", "..###..", "..###.."}},
};

}  // namespace

HBITMAP LoadSymbolBitmap(const char16_t* name) {
    if (name == nullptr) return nullptr;
    for (const Picture& p : kPictures) {
        // The view makes this a comparison of characters; two bare pointers would compare
        // addresses.
        if (std::u16string_view(p.name) != name) continue;
        // Rows padded to 16 bits, as device-dependent bitmaps are.
        uint8_t bits[kSymbolPictureSide * 2] = {};
        for (int y = 0; y < kSymbolPictureSide; ++y) {
            uint8_t row = 0xFF;
            for (int x = 0; x < kSymbolPictureSide; ++x) {
                // The leftmost pixel is the highest bit: "#.....#" clears 0x80 and 0x02, turning
                // 0xFF into 0x7D.
                if (p.rows[y][x] == '#') row = uint8_t(row & ~(0x80 >> x));
            }
            bits[y * 2] = row;
            bits[y * 2 + 1] = 0xFF;
        }
        return CreateBitmap(kSymbolPictureSide, kSymbolPictureSide, 1, 1, bits);
    }
    return nullptr;
}
