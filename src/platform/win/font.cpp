// Fonts: LOGFONTW records matched through fontconfig (with a substitution
// table for the faces callers ask for by name), metrics computed the way the
// classic text metrics are (cell height from the font's Windows ascent and
// descent), integer advance widths, and glyph drawing with cairo.

#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/shr/text16.h"
#include "platform/win/draw_library.h"
#include "platform/win/draw_warm_up.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/text_shape.h"

namespace lv::gdi {

namespace {

// Faces asked for by name, and what stands in for them here: free faces
// with the same advance widths, so that text sized for the named face fits.
struct Substitute {
    // Compared through sameFace, so the case of ASCII letters does not matter; the whole name has
    // to match, which is why "MS Shell Dlg" and "MS Shell Dlg 2" each need an entry.
    const char16_t* face;
    const char* family;
};
const Substitute kSubstitutes[] = {
    {u"Arial", "Liberation Sans"},
    {u"Helvetica", "Liberation Sans"},
    {u"Times New Roman", "Liberation Serif"},
    {u"Times", "Liberation Serif"},
    {u"Courier New", "Liberation Mono"},
    {u"Courier", "Liberation Mono"},
    {u"MS Sans Serif", "Tahoma"},
    {u"Microsoft Sans Serif", "Tahoma"},
    {u"MS Shell Dlg", "Tahoma"},
    {u"MS Shell Dlg 2", "Tahoma"},
    {u"System", "Tahoma"},
    {u"Wingdings", "DejaVu Sans"},  // no symbol font here: symbols fall back to DejaVu
};

// The free Tahoma (same widths as the face it stands in for) ships outside
// the folders fontconfig searches; the process's font set gets its files.
const char* const kExtraFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

// Runs its body once per process, before the first listing or match. The configuration has to be
// read first, because the files are added to the current configuration (the null argument). The
// result of each add is ignored: where a file is absent, matching goes on with the fonts that are
// there.
void addExtraFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        lvwin::ReadFontConfiguration();
        for (const char* file : kExtraFontFiles)
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
    });
}

// True when fontconfig has a face of that family name (any case).
bool familyInstalled(const std::string& family) {
    // This lock belongs to the table of answers here and is separate from FontCache::mu.
    // resolveFont gets here through familyFor before it takes the cache lock, so the two are not
    // held together on that path.
    static std::mutex mu;
    static std::map<std::string, bool> known;
    std::lock_guard<std::mutex> lock(mu);
    auto it = known.find(family);
    if (it != known.end()) return it->second;
    addExtraFonts();
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    // A listing returns just the faces that really carry the family name, whereas FcFontMatch
    // would answer with the nearest face and could not show that a family is missing.
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    bool found = fs != nullptr && fs->nfont > 0;
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // Both answers are remembered, so a font installed while the process runs is not noticed for a
    // family already asked about.
    known[family] = found;
    return found;
}

// Compares without regard to case for A to Z alone; other letters must be identical. "ARIAL"
// equals "Arial".
bool sameFace(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
        char16_t x = *a, y = *b;
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    // The loop ends when either name runs out. Both must be at their terminator to be equal, so
    // "Times" does not match the start of "Times New Roman".
    return *a == *b;
}

std::string familyFor(const LOGFONTW& lf) {
    // One element longer than the record's array and zeroed, so a name that fills all 32 units
    // without a terminator still ends.
    char16_t face[LF_FACESIZE + 1] = {};
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face[i] = lf.lfFaceName[i];
    if (face[0]) {
        for (const Substitute& s : kSubstitutes)
            if (sameFace(face, s.face)) return s.family;
        // A face that is not here is drawn with the stand-in of its kind
        // (by its pitch and family), not with whatever fontconfig's default is.
        std::string named = text16::ToUtf8(face);
        if (familyInstalled(named)) return named;
    }
    // The high four bits hold the family and the low two the pitch. For FF_ROMAN with variable
    // pitch, 0x12, the family is 0x10 and the result is the serif face. Fixed pitch is tested
    // first, so it wins over a roman family.
    int family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) return "Liberation Mono";
    if (family == FF_ROMAN) return "Liberation Serif";
    return "Liberation Sans";
}

// A font file loaded once: one FreeType face for cairo and one for metrics.
struct FaceFile {
    FT_Face ft = nullptr;       // metrics (font units, no size set)
    FT_Face ftCairo = nullptr;  // owned by the cairo face
    cairo_font_face_t* cairoFace = nullptr;
    int weight = 400;
    bool italic = false;
    bool fixed = false;
    std::string family;
    // Both descents are stored as positive distances below the baseline. loadFile fills these in
    // font units, and resolveFont multiplies them by its scale.
    int upem = 2048, winAscent = 0, winDescent = 0, hheaAscent = 0, hheaDescent = 0, lineGap = 0;
    int avgWidth = 0, maxAdvance = 0;
    int underlinePos = 0, underlineThickness = 0, strikePos = 0, strikeSize = 0;
    // Filled by glyphInfo under FontCache::mu. Since the advances are in font units, every size
    // resolved from this file shares the entries.
    std::unordered_map<char32_t, std::pair<unsigned, int>> glyphs;  // glyph index, advance units
};

// Started on first use and shared by all faces. ReleaseDrawLibraryCaches closes it, after the
// faces opened from it are gone.
FT_Library ftLibrary() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// Cairo identifies user data by the address of the key, so the contents do not matter.
const cairo_user_data_key_t kFtFaceKey{};

void doneFace(void* p) { FT_Done_Face(static_cast<FT_Face>(p)); }

// A face FreeType could not open for want of memory is memory that ran
// out for the work that asked for it (thrown as std::bad_alloc); one it
// cannot read is no face (null).
FaceFile* loadFile(const std::string& path, int index) {
    auto* f = new FaceFile;
    // Releases the metrics face and the record, then either throws or returns null. It does not
    // touch ftCairo, so a failure after that face was opened has to close it first, as the user
    // data branch does.
    auto fail = [&](FT_Error error) -> FaceFile* {
        if (f->ft != nullptr) FT_Done_Face(f->ft);
        delete f;
        if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
        return nullptr;
    };
    if (FT_Error error = FT_New_Face(ftLibrary(), path.c_str(), index, &f->ft); error != 0) return fail(error);
    if (FT_Error error = FT_New_Face(ftLibrary(), path.c_str(), index, &f->ftCairo); error != 0) return fail(error);
    // The cairo face gets a FreeType face of its own because cairo sets sizes on the face it draws
    // with, while the metrics face has to stay free for unscaled reads.
    f->cairoFace = cairo_ft_font_face_create_for_ft_face(f->ftCairo, 0);
    // The cairo face owns its FreeType face from here (cairo's error face
    // when memory ran out takes nothing).
    if (cairo_font_face_set_user_data(f->cairoFace, &kFtFaceKey, f->ftCairo, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(f->cairoFace);
        FT_Done_Face(f->ftCairo);
        return fail(FT_Err_Out_Of_Memory);
    }
    FT_Face ft = f->ft;
    // Zero stands in faces that are not scalable; the default keeps later divisions by upem valid.
    f->upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    f->family = ft->family_name ? ft->family_name : "";
    f->fixed = FT_IS_FIXED_WIDTH(ft);
    f->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    f->weight = (ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    // These tables are null for formats that are not SFNT based, so each value taken from them has
    // a fallback in the general face record or in the estimates below.
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
    f->hheaAscent = hhea ? hhea->Ascender : ft->ascender;
    // The font stores the descender as a negative number; the sign is turned so that it can be
    // added to the ascent like usWinDescent.
    f->hheaDescent = hhea ? -hhea->Descender : -ft->descender;
    f->lineGap = hhea ? hhea->Line_Gap : 0;
    f->maxAdvance = hhea ? hhea->advance_Width_Max : ft->max_advance_width;
    // FreeType marks a font without an OS/2 table with version 0xFFFF, and the other fields then
    // mean nothing.
    if (os2 && os2->version != 0xFFFF) {
        f->winAscent = os2->usWinAscent;
        f->winDescent = os2->usWinDescent;
        f->avgWidth = os2->xAvgCharWidth;
        f->weight = os2->usWeightClass ? os2->usWeightClass : f->weight;
        f->strikePos = os2->yStrikeoutPosition;
        f->strikeSize = os2->yStrikeoutSize;
    }
    // The sum is the divisor when resolveFont turns a cell height into an em size, so fonts
    // without Windows values take the hhea ones.
    if (f->winAscent + f->winDescent <= 0) {
        f->winAscent = f->hheaAscent;
        f->winDescent = f->hheaDescent;
    }
    if (f->avgWidth <= 0) f->avgWidth = f->maxAdvance / 2;
    if (post) {
        f->underlinePos = post->underlinePosition;
        f->underlineThickness = post->underlineThickness;
    }
    // Runs before the underline default is filled in, and so tests the font's own thickness. With
    // upem 2048 and no thickness, the strike-out becomes 2048 / 20 = 102 units thick, placed a
    // third of the way up the ascent.
    if (f->strikeSize <= 0) {
        f->strikeSize = f->underlineThickness > 0 ? f->underlineThickness : f->upem / 20;
        f->strikePos = f->winAscent / 3;
    }
    if (f->underlineThickness <= 0) f->underlineThickness = f->upem / 20;
    return f;
}

// Three levels of lookup behind one lock. files owns the FaceFile records and resolved owns the
// ResolvedFont records, while byRequest merely points into files, so several requests may share
// one face. Both byRequest and resolved also keep null for a request that failed, which stops it
// from being tried again.
struct FontCache {
    std::mutex mu;
    std::map<std::string, FaceFile*> files;        // path#index
    std::map<std::string, FaceFile*> byRequest;    // family|weight|italic
    std::map<std::string, ResolvedFont*> resolved;
};

FontCache& cache() {
    // Held by pointer so that no destructor runs at process exit, when the libraries it refers to
    // may already be shut down. ReleaseDrawLibraryCaches empties it explicitly.
    static auto* c = new FontCache;
    return *c;
}

// The caller must hold FontCache::mu, as resolveFont does; taking it here would lock it twice. A
// request is looked up by its own key first, then by the file fontconfig picks, so two requests
// that lead to one file load it once.
FaceFile* matchFace(const std::string& family, int weight, bool italic) {
    addExtraFonts();
    FontCache& c = cache();
    std::string key = family + "|" + std::to_string(weight) + "|" + (italic ? "i" : "r");
    auto it = c.byRequest.find(key);
    if (it != c.byRequest.end()) return it->second;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale, so the 100 to 900 value is converted: 400 becomes 80
    // and 700 becomes 200.
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight ? weight : 400));
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitution steps to have been done: the first applies the
    // configuration's aliases, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FaceFile* face = nullptr;
    if (m) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            // The string returned by FcPatternGetString belongs to the pattern, so it is copied
            // before the pattern is destroyed.
            std::string path = reinterpret_cast<const char*>(file);
            // A collection file holds several faces under one path, so the index is part of the
            // key.
            std::string fk = path + "#" + std::to_string(index);
            auto fit = c.files.find(fk);
            if (fit != c.files.end()) face = fit->second;
            else if ((face = loadFile(path, index))) c.files[fk] = face;
        }
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    c.byRequest[key] = face;
    return face;
}

}  // namespace

// The one shared test setting. lvGdiSetTestFont writes it and resolveFont reads it on each call.
TestFontConfig& testFont() {
    static TestFontConfig c;
    return c;
}

// One font at one device size and style, cached by resolveFont and handed out as a borrowed
// pointer. It stays valid until ReleaseDrawLibraryCaches deletes it, and its file and cairo face
// belong to the FaceFile it points to.
struct ResolvedFont {
    FaceFile* file = nullptr;
    FontMetrics m;
    double scale = 1;   // pixels per font unit (vertical)
    double xscale = 1;  // horizontal stretch from lfWidth
    double angle = 0;   // escapement in radians, counter-clockwise
    bool underline = false, strike = false;
    bool synthBold = false, synthItalic = false;
    int fixedAdvance = 0;  // the test font's advance, when it is on
    cairo_font_face_t* face = nullptr;  // with synthesis applied
    std::u16string family;
};

// Turns the font selected into the DC into a cached record of device metrics. It builds a key from
// everything that affects the result, looks that up, and otherwise matches a file and computes the
// metrics. Returns null when no face could be loaded, so callers must check. It takes
// FontCache::mu itself and must not be called with that lock held.
const ResolvedFont* resolveFont(DcObj* dc) {
    FontObj* fo = fontOf(dc);
    LOGFONTW lf = fo ? fo->lf : LOGFONTW{};
    // The height in device pixels: negative is the character (em) height,
    // positive the cell height, zero a default of 12 points.
    int h = lf.lfHeight;
    // At 96 dpi the default is 12 * 96 / 72 = 16 pixels.
    int dh = h == 0 ? int(std::lround(12.0 * dc->dpiY / 72.0)) : deviceLen(dc, h, true);
    // A small logical height can scale down to nothing; one pixel keeps the scale above zero.
    if (dh == 0) dh = 1;
    bool em = h < 0;
    int dw = lf.lfWidth ? deviceLen(dc, lf.lfWidth, false) : 0;
    std::string family = familyFor(lf);
    int weight = lf.lfWeight ? int(lf.lfWeight) : 400;
    bool italic = lf.lfItalic != 0;
    // The sign keeps the two kinds of height apart: 16 pixels of em are keyed as -16 and 16 pixels
    // of cell as 16. Any new field that changes the metrics or the drawing has to be added here,
    // or fonts that differ in it would share one record.
    std::string key = family + "|" + std::to_string(weight) + "|" + std::to_string(italic) + "|" +
                      std::to_string(em ? -dh : dh) + "|" + std::to_string(dw) + "|" +
                      std::to_string(lf.lfEscapement) + "|" + std::to_string(lf.lfUnderline != 0) +
                      std::to_string(lf.lfStrikeOut != 0);
    const TestFontConfig& tf = testFont();
    // The test values are part of the key, so switching them on, off or to other numbers selects
    // another record instead of returning metrics computed under the old setting.
    if (tf.enabled)
        key += "|test" + std::to_string(tf.charWidth) + "," + std::to_string(tf.height) + "," +
               std::to_string(tf.ascent) + "," + std::to_string(tf.externalLeading);
    FontCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mu);
    auto it = c.resolved.find(key);
    if (it != c.resolved.end()) return it->second;
    // Tries the wanted family, then DejaVu Sans, then the generic sans-serif at normal weight. The
    // next one is tried when the matched file could not be opened.
    FaceFile* file = matchFace(family, weight, italic);
    if (!file) file = matchFace("DejaVu Sans", weight, italic);
    if (!file) file = matchFace("sans-serif", 400, false);
    if (!file) {
        // Remembers the failure; the lookup above then returns null at once for this key.
        c.resolved[key] = nullptr;
        return nullptr;
    }
    auto* r = new ResolvedFont;
    r->file = file;
    // A cell height covers ascent plus descent, so it is scaled down to the em. With ascent 1854,
    // descent 434 and upem 2048, a cell of 16 pixels gives 16 * 2048 / 2288 = 14.32 pixels of em;
    // the ascent rounds to 13 and the descent to 3, which makes up the 16 again.
    double emPx = em ? dh : double(dh) * file->upem / double(file->winAscent + file->winDescent);
    r->scale = emPx / file->upem;
    FontMetrics& m = r->m;
    m.emPixels = emPx;
    m.ascent = int(std::lround(file->winAscent * r->scale));
    m.descent = int(std::lround(file->winDescent * r->scale));
    m.height = m.ascent + m.descent;
    // The part of the cell beyond the em: in the example above, 16 - 14 = 2.
    m.internalLeading = m.height - int(std::lround(emPx));
    if (m.internalLeading < 0) m.internalLeading = 0;
    // Line gap left over once the Windows cell has used up its excess over the hhea height. With a
    // gap of 67 units and equal heights, all 67 remain; a Windows cell 100 units taller makes it
    // negative, and the leading is 0.
    int ext = file->lineGap - ((file->winAscent + file->winDescent) - (file->hheaAscent + file->hheaDescent));
    m.externalLeading = ext > 0 ? int(std::lround(ext * r->scale)) : 0;
    m.aveCharWidth = int(std::lround(file->avgWidth * r->scale));
    if (dw > 0 && m.aveCharWidth > 0) {
        // Divides by the unrounded average width so that the stretch is exact. An average of 8
        // pixels with 12 asked for gives 1.5, which advanceOf and setFontMatrix both apply.
        r->xscale = double(dw) / (file->avgWidth * r->scale);
        m.aveCharWidth = dw;
    }
    m.maxCharWidth = int(std::lround(file->maxAdvance * r->scale * r->xscale));
    m.weight = weight;
    m.fixedPitch = file->fixed;
    // Font units grow upward and device rows downward, so the sign is turned here. The strike-out
    // position keeps its upward sign and is turned when drawGlyphs uses it.
    m.underlinePos = int(std::lround(-file->underlinePos * r->scale));
    m.underlineThickness = std::max(1, int(std::lround(file->underlineThickness * r->scale)));
    m.strikePos = int(std::lround(file->strikePos * r->scale));
    // The escapement is in tenths of a degree: 900 is 90 degrees, about 1.571 radians.
    r->angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
    r->underline = lf.lfUnderline != 0;
    r->strike = lf.lfStrikeOut != 0;
    // Bold is imitated when 600 or more was asked for and the file found is lighter than that.
    r->synthBold = weight >= 600 && file->weight < 600;
    r->synthItalic = italic && !file->italic;
    // The file's own cairo face, borrowed without a new reference. The imitated slant goes into
    // the matrix in setFontMatrix, and the imitated bold is a second pass in drawGlyphs.
    r->face = file->cairoFace;
    // Replaces the computed metrics with the configured ones while the real file still supplies
    // the glyphs. The ascent is limited to the height so that the descent cannot go negative:
    // height 16 with ascent 20 gives 16 and 0.
    if (tf.enabled) {
        m.height = tf.height;
        m.ascent = std::min(tf.ascent, tf.height);
        m.descent = m.height - m.ascent;
        m.internalLeading = 0;
        m.externalLeading = tf.externalLeading;
        m.aveCharWidth = m.maxCharWidth = tf.charWidth;
        m.emPixels = m.ascent;
        r->scale = m.emPixels / file->upem;
        r->xscale = 1;
        r->fixedAdvance = tf.charWidth;
        // The extra pixel of imitated bold is left out, so drawing agrees with the fixed advance.
        r->synthBold = false;
    }
    r->family = text16::FromUtf8(file->family);
    c.resolved[key] = r;
    return r;
}

// These accessors need a font that is not null, and what metricsOf and cairoFaceOf return lives no
// longer than the font record.
const FontMetrics& metricsOf(const ResolvedFont* f) { return f->m; }
cairo_font_face_t* cairoFaceOf(const ResolvedFont* f) { return f->face; }
std::u16string familyOf(const ResolvedFont* f) { return f->family; }

namespace {

// The caller must hold FontCache::mu, because this reads and fills the file's glyph table and
// loads into the shared FreeType face. glyphOf and advanceOf take the lock for it. The result is
// the glyph index, 0 when the font lacks the character, and the advance in font units.
std::pair<unsigned, int> glyphInfo(const ResolvedFont* f, char32_t ch) {
    FaceFile* file = f->file;
    auto it = file->glyphs.find(ch);
    if (it != file->glyphs.end()) return it->second;
    unsigned g = FT_Get_Char_Index(file->ft, ch);
    // Symbol fonts map their characters into the private area.
    if (!g && ch < 0x100) g = FT_Get_Char_Index(file->ft, 0xF000 + ch);
    int adv = 0;
    // Without scaling, horiAdvance comes back in font units, so no size has to be set on the face.
    // A glyph that fails to load keeps the advance 0.
    if (FT_Load_Glyph(file->ft, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        adv = int(file->ft->glyph->metrics.horiAdvance);
    // A character the font lacks is drawn from another font: measure it
    // there (the missing-glyph box is only kept when no font has it).
    if (!g && ch >= 0x20) {
        // The font is described with an em of upem pixels, so a pixel measured in the fallback
        // font equals one unit of this file.
        ShapeFont sf{file->family, file->weight, file->italic, double(file->upem), 1};
        if (int units = fallbackAdvanceUnits(sf, file->upem, ch)) adv = units;
    }
    auto info = std::make_pair(g, adv);
    file->glyphs[ch] = info;
    return info;
}

}  // namespace

unsigned glyphOf(const ResolvedFont* f, char32_t ch) {
    std::lock_guard<std::mutex> lock(cache().mu);
    return glyphInfo(f, ch).first;
}

int advanceOf(const ResolvedFont* f, char32_t ch) {
    // The test advance applies to every character alike and needs no glyph, so it returns before
    // the lock.
    if (f->fixedAdvance) return f->fixedAdvance;
    std::lock_guard<std::mutex> lock(cache().mu);
    int units = glyphInfo(f, ch).second;
    int adv = int(std::lround(units * f->scale * f->xscale));
    // Synthesised bold is one pixel wider, as the classic renderer makes it.
    if (f->synthBold && adv > 0) ++adv;
    return adv;
}

// Reads one character and leaves i on its last unit, so the caller's own ++i steps past it. For
// the pair D83D DE00 the result is 0x10000 + 0xF400 + 0x200 = 0x1F600, with i moved on by one. A
// surrogate without its partner is returned as it is.
static char32_t decodeAt(const char16_t* s, int n, int& i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
        ++i;
        return cp;
    }
    return c;
}

namespace {

// True when the run needs shaping: a character the font lacks, a combining
// mark, or a right-to-left or complex-script character.
bool runNeedsShaping(const ResolvedFont* f, const char16_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        char32_t cp = decodeAt(s, n, i);
        // Control characters usually have no glyph; without this skip, a single tab would send a
        // plain run down the shaping path.
        if (cp < 0x20) continue;
        if (needsShaping(cp) || glyphOf(f, cp) == 0) return true;
    }
    return false;
}

void setFontMatrix(cairo_t* cr, const ResolvedFont* f, double angle) {
    cairo_set_font_face(cr, f->face);
    cairo_matrix_t fm;
    // The horizontal stretch goes in before the rotation, so it runs along the baseline even for
    // turned text.
    cairo_matrix_init_scale(&fm, f->m.emPixels * f->xscale, f->m.emPixels);
    if (angle != 0) {
        cairo_matrix_t rot;
        // The font's angle is counter-clockwise, while a positive cairo rotation turns clockwise
        // with y pointing down.
        cairo_matrix_init_rotate(&rot, -angle);
        cairo_matrix_multiply(&fm, &fm, &rot);
    }
    if (f->synthItalic) {
        cairo_matrix_t shear = {1, 0, -0.2, 1, 0, 0};
        // The first matrix in the product is applied first, so the slant acts on the upright glyph
        // before scaling and turning. Above the baseline y is negative, and -0.2 * y moves the
        // tops to the right.
        cairo_matrix_multiply(&fm, &shear, &fm);
    }
    cairo_set_font_matrix(cr, &fm);
    cairo_font_options_t* fo = cairo_font_options_create();
    // Cairo's own metrics rounding and outline hinting are switched off; the rounding to whole
    // pixels is done by advanceOf and textAdvances.
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

}  // namespace

// Returns one device advance per UTF-16 unit, so the result has n entries. In the unshaped path a
// surrogate pair puts its whole width in the first entry and leaves the second 0. An n of zero or
// less gives an empty vector.
std::vector<int> textAdvances(DcObj* dc, const ResolvedFont* f, const char16_t* s, int n) {
    std::vector<int> adv(size_t(n > 0 ? n : 0), 0);
    if (n <= 0) return adv;
    if (!f->fixedAdvance && runNeedsShaping(f, s, n)) {
        // Measured as drawShapedText draws it: the clusters of the shaped
        // line, with positions rounded where they fall.
        std::u16string text(s, size_t(n));
        for (char16_t& c : text)
            if (c < 0x20) c = u' ';
        ShapeFont sf{f->file->family, f->m.weight, f->synthItalic || f->file->italic, f->m.emPixels, f->xscale};
        std::vector<double> widths = shapedUnitWidths(sf, text.data(), n);
        double at = 0;
        for (int i = 0; i < n; ++i) {
            const double next = at + widths[size_t(i)];
            // Rounding the running position instead of each width keeps the error from building
            // up. Three widths of 4.4 end at 4.4, 8.8 and 13.2, giving 4, 5 and 4, in total 13;
            // rounded one by one they would give 12.
            adv[size_t(i)] = int(std::lround(next) - std::lround(at)) + dc->st.charExtra;
            at = next;
        }
        return adv;
    }
    for (int i = 0; i < n; ++i) {
        const int start = i;
        char32_t cp = decodeAt(s, n, i);
        adv[size_t(start)] = advanceOf(f, cp) + dc->st.charExtra;
    }
    return adv;
}

int textWidth(DcObj* dc, const ResolvedFont* f, const char16_t* s, int n) {
    int w = 0;
    for (int a : textAdvances(dc, f, s, n)) w += a;
    return w;
}

// Draws n units with the origin (x, y) on the baseline, in device pixels. advances must hold n
// entries, as textAdvances returns them. They place each glyph in the plain path; in the shaped
// path drawShapedText places the glyphs, and they just set the length of the underline and
// strike-out.
void drawGlyphs(DcObj* dc, const ResolvedFont* f, double x, double y, const char16_t* s, int n,
                const int* advances, double angle) {
    cairo_t* cr = beginDraw(dc);
    if (!cr || n <= 0) return;
    std::unique_lock<std::mutex> fonts;
    // For a printer the document lock is held until the function returns, and glyphOf takes
    // FontCache::mu inside it. Code that needs both has to lock in this same order.
    if (dc->kind == DcKind::Printer) fonts = std::unique_lock<std::mutex>(documentFontLock());
    double pos = 0;
    for (int i = 0; i < n; ++i) pos += advances[i];
    setColor(cr, dc->st.textColor);
    if (runNeedsShaping(f, s, n)) {
        // Control characters (tabs, breaks) show nothing: blanks in their place.
        std::u16string text(s, size_t(n));
        for (char16_t& c : text)
            if (c < 0x20) c = u' ';
        ShapeFont sf{f->file->family, f->m.weight, f->synthItalic || f->file->italic, f->m.emPixels, f->xscale};
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -angle);
        std::vector<ShapedRun> runs = drawShapedText(cr, sf, text.data(), n);
        cairo_restore(cr);
        if (dc->recordRuns) {
            // The font of each run, for tests: fallback shows here.
            const bool was = dc->recording;
            // Switched on for the loop and put back after it, because the line after record writes
            // to the last entry of ops and counts on that entry being the one just added.
            dc->recording = true;
            for (const ShapedRun& r : runs) {
                record(dc, "ShapedRun", {int(std::lround(x)), int(std::lround(y))}, r.text);
                dc->ops.back().fontFace = text16::FromUtf8(r.family);
            }
            dc->recording = was;
        }
    } else {
        // One glyph per character, each its own cluster, so the text can be
        // taken back out of a PDF.
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        std::string utf8;
        double at = 0;
        double ca = std::cos(angle), sa = std::sin(angle);
        for (int i = 0; i < n; ++i) {
            int start = i;
            char32_t cp = decodeAt(s, n, i);
            if (cp >= 0x20) {
                cairo_glyph_t g;
                g.index = glyphOf(f, cp);
                // Walks along the turned baseline; y is reduced because rows grow downward while
                // the angle is counter-clockwise.
                g.x = x + at * ca;
                g.y = y - at * sa;
                glyphs.push_back(g);
                const size_t before = utf8.size();
                appendUtf8(utf8, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);  // valid UTF-8 only
                // Cairo requires the byte and glyph counts of the clusters to add up to the
                // lengths passed in. Control characters add no glyph, no bytes and no cluster, but
                // their advance still moves the position.
                clusters.push_back(cairo_text_cluster_t{int(utf8.size() - before), 1});
            }
            at += advances[start];
            if (i > start) at += advances[i];  // a surrogate pair has two advance slots
        }
        setFontMatrix(cr, f, angle);
        // Carries the text along with the glyphs, which is what lets a PDF reader recover it. The
        // zero flag means that clusters run in the same order as the glyphs.
        cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                               clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
        if (f->synthBold) {
            // The second pass one pixel to the right thickens the stems and fills the extra pixel
            // that advanceOf adds. It is drawn without text, so the characters do not appear twice
            // in a PDF.
            for (cairo_glyph_t& g : glyphs) g.x += 1;
            cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        }
    }
    // Underline and strike-out lines along the baseline.
    auto line = [&](int offset) {
        // Draws in a frame moved to the origin and turned with the text, so offset is measured
        // down from the baseline and the bar spans the summed advances.
        double t = f->m.underlineThickness;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -angle);
        cairo_rectangle(cr, 0, offset, pos, t);
        cairo_fill(cr);
        cairo_restore(cr);
    };
    // At least one pixel down, so that the underline does not sit on the baseline at small sizes.
    if (f->underline) line(std::max(1, f->m.underlinePos));
    if (f->strike) line(-f->m.strikePos);
}

}  // namespace lv::gdi

using namespace lv::gdi;

void lvGdiSetTestFont(const TestFontConfig& cfg) {
    // Values that cannot form a font are ignored and the current setting stays. A configuration
    // that switches the test font off is accepted whatever its numbers are.
    if (cfg.enabled && (cfg.charWidth <= 0 || cfg.height <= 0 || cfg.ascent < 0 || cfg.externalLeading < 0))
        return;
    std::lock_guard<std::mutex> lock(cache().mu);
    testFont() = cfg;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) return nullptr;
    auto* f = new FontObj;
    f->lf = *lf;
    // Forces a terminator, since GetTextFaceW reads the name as a terminated string. Names are
    // thereby cut to 31 units.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(addObject(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // Copies at most 31 units into the zeroed record, so the name stays terminated. A null face
    // leaves it empty, and familyFor then chooses by pitch and family.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

// Logical length of a device length.
static LONG toLogical(DcObj* dc, int v, bool vertical) {
    // The scale is negative when an axis is flipped, but a length has no direction. A device
    // length of 30 at scale 2 becomes 15.
    double s = std::fabs(vertical ? scaleY(dc) : scaleX(dc));
    return s == 1 ? v : LONG(std::lround(v / s));
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !tm) return FALSE;
    const ResolvedFont* f = resolveFont(dc);
    if (!f) return FALSE;
    const FontMetrics& m = f->m;
    FontObj* fo = fontOf(dc);
    *tm = TEXTMETRICW{};
    tm->tmHeight = toLogical(dc, m.height, true);
    tm->tmAscent = toLogical(dc, m.ascent, true);
    tm->tmDescent = toLogical(dc, m.descent, true);
    tm->tmInternalLeading = toLogical(dc, m.internalLeading, true);
    tm->tmExternalLeading = toLogical(dc, m.externalLeading, true);
    tm->tmAveCharWidth = toLogical(dc, m.aveCharWidth, false);
    tm->tmMaxCharWidth = toLogical(dc, m.maxCharWidth, false);
    tm->tmWeight = m.weight;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = dc->dpiX;
    tm->tmDigitizedAspectY = dc->dpiY;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // The style flags and the character set report what was asked for in the selected font, not
    // what the matched file has.
    tm->tmItalic = fo && fo->lf.lfItalic ? 255 : 0;
    tm->tmUnderlined = fo && fo->lf.lfUnderline ? 255 : 0;
    tm->tmStruckOut = fo && fo->lf.lfStrikeOut ? 255 : 0;
    // The low bit set means a variable-pitch font.
    BYTE family = fo ? BYTE(fo->lf.lfPitchAndFamily & 0xF0) : FF_SWISS;
    // When the record names no family, one is chosen from the pitch of the file that was found.
    if (!family) family = m.fixedPitch ? FF_MODERN : FF_SWISS;
    tm->tmPitchAndFamily = BYTE(family | TMPF_TRUETYPE | TMPF_VECTOR | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = fo ? fo->lf.lfCharSet : ANSI_CHARSET;
    return TRUE;
}

// Reports the face name as it was asked for, so text set in "Arial" says "Arial" although a
// substitute draws it. The family really found is returned just for an empty name.
int GetTextFaceW(HDC hdc, int count, LPWSTR out) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return 0;
    FontObj* fo = fontOf(dc);
    std::u16string face = fo ? std::u16string(fo->lf.lfFaceName) : u"System";
    if (face.empty()) {
        const ResolvedFont* f = resolveFont(dc);
        if (f) face = f->family;
    }
    // The two results count differently: without a buffer the size includes the terminator, with
    // one the return value leaves it out. For "Arial", no buffer gives 6, and a count of 4 writes
    // "Ari" and returns 3.
    if (!out) return int(face.size() + 1);
    if (count <= 0) return 0;
    int n = std::min(count - 1, int(face.size()));
    for (int i = 0; i < n; ++i) out[i] = face[size_t(i)];
    out[n] = 0;
    return n;
}

// A negative count means that the text is terminated. Null text gives -1 whatever the count, so
// callers can tell it from an empty string.
static int textLength(LPCWSTR text, int count) {
    if (!text) return -1;
    if (count >= 0) return count;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* out) {
    DcObj* dc = lookupDc(hdc);
    // A negative count is refused here rather than taken as terminated text. An empty text is
    // valid and gets width 0 and the font's height.
    if (!dc || !out || count < 0 || (count > 0 && !text)) return FALSE;
    const ResolvedFont* f = resolveFont(dc);
    if (!f) return FALSE;
    out->cx = toLogical(dc, textWidth(dc, f, text, count), false);
    out->cy = toLogical(dc, f->m.height, true);
    return TRUE;
}

BOOL GetTextExtentPointW(HDC hdc, LPCWSTR text, int count, SIZE* out) {
    return GetTextExtentPoint32W(hdc, text, count, out);
}

// Measures the whole text and reports how many units fit in maxExtent. With advances 5, 5, 5 and a
// limit of 12 at scale 1, dx becomes 5, 10, 15, fit is 2 and the width is 15: neither dx nor the
// size stops at the limit. A negative limit means none.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* out) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !out || count < 0 || (count > 0 && !text)) return FALSE;
    const ResolvedFont* f = resolveFont(dc);
    if (!f) return FALSE;
    int w = 0, fitted = 0;
    bool stillFits = true;
    const std::vector<int> adv = textAdvances(dc, f, text, count);
    for (int i = 0; i < count; ++i) {
        int start = i;
        decodeAt(text, count, i);
        // Both halves of a surrogate pair are added before anything is stored, so they get the
        // same dx and the fit cannot end between them.
        for (int k = start; k <= i; ++k) w += adv[size_t(k)];
        // Converts the running total rather than each advance, so rounding to logical units does
        // not add up along the line.
        LONG lw = toLogical(dc, w, false);
        for (int k = start; k <= i; ++k)
            if (dx) dx[k] = lw;
        if (stillFits && (maxExtent < 0 || lw <= maxExtent)) fitted = i + 1;
        else stillFits = false;
    }
    if (fit) *fit = fitted;
    out->cx = toLogical(dc, w, false);
    out->cy = toLogical(dc, f->m.height, true);
    return TRUE;
}

BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, int* widths) {
    DcObj* dc = lookupDc(hdc);
    // widths needs last - first + 1 entries. The order test comes first, because the unsigned
    // difference would wrap if last were below first.
    if (!dc || !widths || last < first || last - first > 0x10FFFF) return FALSE;
    const ResolvedFont* f = resolveFont(dc);
    if (!f) return FALSE;
    for (UINT c = first; c <= last; ++c) widths[c - first] = toLogical(dc, advanceOf(f, c), false);
    return TRUE;
}

BOOL GetCharWidthW(HDC hdc, UINT first, UINT last, int* widths) {
    return GetCharWidth32W(hdc, first, last, widths);
}

namespace lv::gdi {
// These two lend the file's static helpers to the other drawing sources.
int textLen(LPCWSTR text, int count) { return textLength(text, count); }
LONG logicalLen(DcObj* dc, int v, bool vertical) { return toLogical(dc, v, vertical); }
}  // namespace lv::gdi

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
// Clang announces the sanitizer through __has_feature and GCC through this macro; setting it here
// leaves one test for both.
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a block of its configuration parsing unreachable for the
// life of the process; it is not ours to free. Sanitizer builds only.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace lvwin {

// Asks about font maps just when the drawing libraries are loaded; without them the answer is
// false.
bool DrawingHeldByOtherThreads() { return DrawLibrariesLoaded() && lv::gdi::otherThreadsHoldFontMaps(); }

// Frees the font caches and shuts the drawing libraries down in order of dependence. Returns
// false, with nothing freed, while another thread still holds font maps, and true when done or
// when there was nothing loaded. Every ResolvedFont pointer handed out is invalid afterwards.
// ftLibrary and addExtraFonts set themselves up once per process, so no font may be resolved after
// this.
bool ReleaseDrawLibraryCaches() {
    if (!DrawLibrariesLoaded()) return true;
    if (DrawingHeldByOtherThreads()) return false;
    {
        lv::gdi::FontCache& c = lv::gdi::cache();
        std::lock_guard<std::mutex> lock(c.mu);
        // Entries for failed requests are null, and deleting null does nothing.
        for (auto& [key, font] : c.resolved) delete font;
        c.resolved.clear();
        // Its pointers belong to files, so they are dropped here and freed once in the loop below.
        c.byRequest.clear();
        for (auto& [key, file] : c.files) {
            if (file == nullptr) continue;
            // The cairo face owns its FreeType face and lets it go with itself.
            if (file->cairoFace != nullptr) cairo_font_face_destroy(file->cairoFace);
            if (file->ft != nullptr) FT_Done_Face(file->ft);
            delete file;
        }
        c.files.clear();
    }
    lv::gdi::forgetThreadFontMap();
    // Cairo's static caches can still refer to font faces, so they are emptied before FreeType
    // goes. Fontconfig is closed last.
    cairo_debug_reset_static_data();
    FT_Done_FreeType(lv::gdi::ftLibrary());
    FcFini();
    return true;
}

}  // namespace lvwin
