/*
 * Turns small pictures stored as text into bitmaps. Each picture is a set of strings in a constant
 * table, one letter per pixel, and a request by id finds the picture, translates its letters row
 * by row into colours, and hands the finished pixel list to the platform layer, which makes the
 * bitmap. Nothing is cached, so each successful lookup builds its pixels afresh, and the system
 * colours are read at that moment. A bitmap wanted in new system colours therefore has to be
 * loaded again.
 */
#include "resources/bitmaps.h"

#include <cstring>
#include <vector>

#include "platform/win/button_glyphs.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Sets the number of rows in a picture, the pixels taken from each row and the size given to the
// bitmap, so it must change together with the drawings. Raising it alone would leave the added row
// pointers null, and the strlen call in the loader would then read through a null pointer.
constexpr int kEdge = 16;

// One drawing: rows run from top to bottom and the letters in a row from left to right. The
// pointers refer to string literals, which live as long as the program, so there is nothing to
// free.
struct Picture {
    int id;
    const char* rows[kEdge];
};

// '.' button face (192 grey), 'g' shadow (128 grey), 'l' 3-D light
// (223 grey), 'k' black, 'w' white, 'r' red, 'R' dark red, 'b' blue,
// 'B' navy, 'y' yellow, 'G' green.
const Picture kPictures[] = {
    {200, {"................", ".....kkkkkk.....", "...kkyyyyyykk...", "..kyyyyyyyyyyk..",
           "..kkyyyyyyyykk..", "..kgkkkkkkkkgk..", "..kyggyyyyggyk..", "..kyyyggggyyyk..",
           "..kyyyyyyyyyyk..", "..kgyyyyyyyygk..", "..kyggyyyyggyk..", "..kyyyggggyyyk..",
           "...kkyyyyyykk...", ".....kkkkkk.....", "................", "................"}},
    {201, {"................", "................", "................", "...rr......rr...",
           "...rrr....rrr...", "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......",
           "......rrrr......", ".....rrrrrr.....", "....rrr..rrr....", "...rrr....rrr...",
           "...rr......rr...", "................", "................", "................"}},
    {202, {"................", "................", "................", "......k.........",
           "......kk........", "......kkk.......", "......kkkk......", "......kkkkk.....",
           "......kkkkk.....", "......kkkk......", "......kkk.......", "......kk........",
           "......k.........", "................", "................", "................"}},
    {203, {"................", "................", "................", ".........k......",
           "........kk......", ".......kkk......", "......kkkk......", ".....kkkkk......",
           ".....kkkkk......", "......kkkk......", ".......kkk......", "........kk......",
           ".........k......", "................", "................", "................"}},
    {204, {"................", "................", "................", "....kk....k.....",
           "....kk...kk.....", "....kk..kkk.....", "....kk.kkkk.....", "....kkkkkkk.....",
           "....kkkkkkk.....", "....kk.kkkk.....", "....kk..kkk.....", "....kk...kk.....",
           "....kk....k.....", "................", "................", "................"}},
    {205, {"................", "................", "................", ".....k....kk....",
           ".....kk...kk....", ".....kkk..kk....", ".....kkkk.kk....", ".....kkkkkkk....",
           ".....kkkkkkk....", ".....kkkk.kk....", ".....kkk..kk....", ".....kk...kk....",
           ".....k....kk....", "................", "................", "................"}},
    {206, {"................", "....k...........", "...kkk..........", "..kkkkk.........",
           "....k.......k...", "....k.......k...", "....k.......k...", "....k.......k...",
           "....k.......k...", "....k.......k...", "....k.......k...", "....k.....kkkkk.",
           "...........kkk..", "............k...", "................", "................"}},
    {207, {"................", "................", "..kkkkkkkkkkkk..", "..kwwwwwwwwwwk..",
           "...kwwwwwwwwk...", "....kwwwwwwk....", ".....kwwwwk.....", "......kwwk......",
           "......kwwk......", "......kwwk......", "......kwwk......", "......kwwk......",
           "......kkkk......", "................", "................", "................"}},
    {208, {"................", ".kkkkkkkkkkkk...", ".kwwwwwwwwwwk...", ".kkkkkkkkkkkk...",
           ".kyyyyyyyyyyk...", ".kkkkkkkkkkkk...", ".kwwwwwwwwwwk...", ".kkkkkkkkkkkk...",
           ".kwwwwwwwwwwk...", ".kkkkkkkkrr..rr.", "..........rrrr..", "...........rr...",
           "..........rrrr..", ".........rr..rr.", "................", "................"}},
    {209, {"................", ".kkkkkkkkkkkk...", ".kwwwwwwwwwwk...", ".kkkkkkkkkkkk...",
           ".kwwwwwwwwwwk...", ".kkkkkkkkkkkk...", ".kwwwwwwwwwwk...", ".kkkkkkkkkkkk...",
           ".kwwwwwwwwwwk...", ".kkkkkkkkkkGG...", "...........GG...", ".........GGGGGG.",
           ".........GGGGGG.", "...........GG...", "...........GG...", "................"}},
    {210, {"................", ".kkkkkkkkkkkk...", ".kwwwwwwwwwwk...", ".kkkkkkkkkkkk...",
           ".kwwwwwwwwwwk...", ".kkkkkkkkkkkk...", ".kyyyyyyyyyyk.GG", ".kkkkkkkkkkkkGGG",
           ".kwwwwwwwwwwGGGG", ".kkkkkkkkkkkkGGG", ".kwwwwwwwwwwk.GG", ".kkkkkkkkkkkk...",
           "................", "................", "................", "................"}},
    {211, {"................", ".kkkkkkkkkkkkk..", ".kBBwwwwwwwwBk..", ".kBBwwwwwwwwBk..",
           ".kBBwwwwwwwwBk..", ".kBBwwwwwwwwBk..", ".kBBBBBBBBBBBk..", ".kBBBBBBBBBBBk..",
           ".kBBggggggggBk..", ".kBBggkkggggBk..", ".kBBggkkggggBk..", ".kBBggkkggggBk..",
           ".kBBggggggggBk..", "..kkkkkkkkkkkk..", "................", "................"}},
    {212, {"................", ".kkkkkkkkkkkkk..", ".kBBwwwwwwwwBk..", ".kBBwwwwwwwwBk..",
           ".kBBwwwwwwwwBk..", ".kBBBBBBBBBBBk..", ".kBBggggggggBk..", ".kBBggkkggggBk..",
           ".kBBggkkgg.....k", ".kBBggggg.kkkkkk", "..kkkkkkk......k", "...........kkkk.",
           "...........k.k..", "...........k....", "................", "................"}},
    {213, {"................", ".....kkkkkk.....", ".....kwwwwk.....", ".....kwwwwk.....",
           "..kkkkkkkkkkkk..", ".kllllllllllllk.", ".kllllllllllGlk.", ".kggggggggggggk.",
           ".kkkkkkkkkkkkkk.", "...kwwwwwwwwk...", "...kwkkkkkkwk...", "...kwwwwwwwwk...",
           "...kwkkkkkwwk...", "...kkkkkkkkkk...", "................", "................"}},
    {214, {"................", ".kkkkkkkkk......", ".kwwwwwwwkk.....", ".kwkkkkkwwkk....",
           ".kwwwwwwwwwk....", ".kwkkkkkk..kk...", ".kwwwwww.bbb.k..", ".kwkkkk.bwwwb...",
           ".kwwwww.bwwwb...", ".kwkkkk.bwwwb...", ".kwwwwww.bbbk...", ".kkkkkkkkkkkkk..",
           "...........kk...", "............kk..", ".............kk.", "................"}},
    {215, {"................", "................", "................", "................",
           ".kkkkkkkkkkkkkk.", ".kyyyyyyyyyyyyk.", ".kykykykykykyky.", ".kykykykykykyky.",
           ".kykyyykyyykyyk.", ".kyyyyyyyyyyyyk.", ".kkkkkkkkkkkkkk.", "................",
           "................", "................", "................", "................"}},
    {216, {"................", ".....kkkkkk.....", "....kk....kk....", "...kk......kk...",
           "...kk......kk...", "...........kk...", "..........kk....", ".........kk.....",
           "........kk......", "........kk......", "........kk......", "................",
           "........kk......", "........kk......", "................", "................"}},
    {217, {"................", "..kkkkk.........", ".kk...kk....k...", ".kk...kk...kkk..",
           "......kk..kkkkk.", ".....kk.....k...", "....kk......k...", "....kk......k...",
           "....kk......k...", "............k...", "....kk......k...", "....kk....kkkkk.",
           "...........kkk..", "............k...", "................", "................"}},
    {218, {"................", "..kkkkk.........", ".kk...kk........", ".kk...kk........",
           "......kk........", ".....kk.........", "....kk..........", "....kk....rr..rr",
           "....kk.....rrrr.", "............rr..", "....kk.....rrrr.", "....kk....rr..rr",
           "................", "................", "................", "................"}},
};

// Translates one letter of a drawing into a colour. Only the three greys depend on map3D; black,
// white and the other colours stay the same under any system colour scheme. For 'g' the result is
// RGB(128, 128, 128) when map3D is false and the current button shadow colour when it is true.
COLORREF ColorOf(char c, bool map3D) {
    switch (c) {
    case 'g': return map3D ? GetSysColor(COLOR_BTNSHADOW) : RGB(128, 128, 128);
    case 'l': return map3D ? GetSysColor(COLOR_3DLIGHT) : RGB(223, 223, 223);
    case 'k': return RGB(0, 0, 0);
    case 'w': return RGB(255, 255, 255);
    // Case matters in these codes: 'r' gives full red at 255 and 'R' half of it at 128, 'b' and
    // 'B' do the same for blue, while 'g' is a grey and 'G' a green.
    case 'r': return RGB(255, 0, 0);
    case 'R': return RGB(128, 0, 0);
    case 'b': return RGB(0, 0, 255);
    case 'B': return RGB(0, 0, 128);
    case 'y': return RGB(255, 255, 0);
    case 'G': return RGB(0, 128, 0);
    // Takes '.' and also any letter without a case of its own, so a mistyped code in a drawing
    // shows up as background and raises no error.
    default: return map3D ? GetSysColor(COLOR_BTNFACE) : RGB(192, 192, 192);
    }
}

}  // namespace

// Searches the table from the start and builds the bitmap from the first entry with the id, so a
// second entry with the same id would never be reached. The pixels are listed row by row from the
// top, which puts the pixel at column x of row y at index y * 16 + x. In picture 200 the first 'g'
// stands in row 5 at column 3, so its colour lands at index 5 * 16 + 3 = 83.
HBITMAP LoadResourceBitmap(int id, bool map3DColors) {
    for (const Picture& p : kPictures) {
        if (p.id != id) continue;
        std::vector<COLORREF> pixels;
        // The final size is known beforehand, 16 * 16 = 256 colours, so one allocation is enough
        // for all the appends below.
        pixels.reserve(kEdge * kEdge);
        // Always appends 16 colours per row, whatever the length of the string: a shorter row is
        // filled up with '.', and letters past the 16th are ignored. The length test also keeps
        // the index from running past the end of a short string. The list thus always matches the
        // width and height passed on below.
        for (const char* row : p.rows)
            for (int x = 0; x < kEdge; ++x) pixels.push_back(ColorOf(x < int(std::strlen(row)) ? row[x] : '.', map3DColors));
        // The result is passed back unchanged, so if no bitmap could be made the caller gets
        // whatever this call reports.
        return shBitmapFromPixels(kEdge, kEdge, pixels);
    }
    // Reached only when no entry has the id, for example 199 or 219; no pixels have been built by
    // then.
    return nullptr;
}
