// The entries of the drawing libraries (cairo, Pango, fontconfig, FreeType)
// the engine calls, loaded when something is first drawn or measured rather
// than when the engine starts: a command that draws nothing (run, the data
// exports, an import) then loads none of them, nor what they bring (the X11
// and shaping libraries). The drawing files call the entries by their own
// names, which this header maps onto the loaded ones; it is included
// instead of the libraries' headers, after which they may be included again
// for their types.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <pango/pangocairo.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace lvwin {

// One list drives two expansions: the members of DrawEntries below, and the binding of each name
// in LoadDrawEntries. A new entry needs its X(...) here and its #define at the end of the header.
// With only the X, callers still refer to the library's own symbol, and so need it at link time;
// with only the #define, the first use does not compile, as the member is missing. Each name must
// be a function the headers above declare, spelled as the library exports it. A single name that
// does not bind makes the whole load fail, even for work that never calls it.
#define LV_DRAW_ENTRIES(X) \
    X(FT_Done_Face) X(FT_Done_FreeType) X(FT_Get_Char_Index) X(FT_Get_Sfnt_Table) X(FT_Init_FreeType) X(FT_Load_Glyph)                   \
    X(FT_New_Face) X(FcCharSetAddChar) X(FcCharSetCreate) X(FcCharSetDestroy) X(FcConfigAppFontAddFile)              \
    X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontList) X(FcFontMatch) X(FcFini) X(FcFontSetDestroy)                    \
    X(FcObjectSetBuild) X(FcObjectSetDestroy) X(FcPatternAddBool) X(FcPatternAddCharSet) X(FcPatternAddInteger)      \
    X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetInteger) X(FcPatternGetString)        \
    X(FcWeightFromOpenType) X(cairo_arc) X(cairo_arc_negative) X(cairo_clip) X(cairo_close_path) X(cairo_create)     \
    X(cairo_curve_to) X(cairo_debug_reset_static_data) X(cairo_destroy) X(cairo_fill) X(cairo_font_face_destroy) X(cairo_font_face_set_user_data)                                \
    X(cairo_font_options_create) X(cairo_font_options_destroy) X(cairo_font_options_set_antialias)                   \
    X(cairo_font_options_set_hint_metrics) X(cairo_font_options_set_hint_style)                                      \
    X(cairo_ft_font_face_create_for_ft_face) X(cairo_get_matrix) X(cairo_get_source) X(cairo_get_target) X(cairo_identity_matrix)        \
    X(cairo_image_surface_create) X(cairo_image_surface_create_for_data) X(cairo_image_surface_get_data)             \
    X(cairo_image_surface_get_format) X(cairo_image_surface_get_height) X(cairo_image_surface_get_stride)            \
    X(cairo_image_surface_get_width) X(cairo_line_to) X(cairo_matrix_init_rotate) X(cairo_matrix_init_scale)         \
    X(cairo_matrix_init_translate) X(cairo_matrix_multiply) X(cairo_move_to) X(cairo_new_path)                       \
    X(cairo_new_sub_path) X(cairo_paint) X(cairo_pattern_create_for_surface) X(cairo_pattern_create_rgb)             \
    X(cairo_pattern_destroy) X(cairo_pattern_set_extend) X(cairo_pattern_set_filter) X(cairo_pattern_set_matrix)     \
    X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata)                                         \
    X(cairo_ps_surface_create_for_stream) X(cairo_recording_surface_create) X(cairo_rectangle)                       \
    X(cairo_region_copy) X(cairo_region_create) X(cairo_region_create_rectangle) X(cairo_region_destroy)             \
    X(cairo_region_get_extents) X(cairo_region_get_rectangle) X(cairo_region_intersect_rectangle)                    \
    X(cairo_region_is_empty) X(cairo_region_num_rectangles) X(cairo_region_subtract)                                 \
    X(cairo_region_subtract_rectangle) X(cairo_region_translate) X(cairo_region_union)                               \
    X(cairo_region_union_rectangle) X(cairo_reset_clip) X(cairo_restore) X(cairo_rotate) X(cairo_save)               \
    X(cairo_scale) X(cairo_set_antialias) X(cairo_set_dash) X(cairo_set_fill_rule) X(cairo_set_font_face)            \
    X(cairo_set_font_matrix) X(cairo_set_font_options) X(cairo_set_line_cap) X(cairo_set_line_join)                  \
    X(cairo_set_line_width) X(cairo_set_matrix) X(cairo_set_operator) X(cairo_set_source)                            \
    X(cairo_set_source_rgb) X(cairo_set_source_rgba) X(cairo_set_source_surface) X(cairo_show_glyphs)                \
    X(cairo_show_page) X(cairo_show_text_glyphs) X(cairo_status) X(cairo_status_to_string) X(cairo_stroke)           \
    X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_get_type)                \
    X(cairo_surface_mark_dirty) X(cairo_surface_reference) X(cairo_surface_show_page) X(cairo_surface_status)        \
    X(cairo_surface_write_to_png) X(cairo_surface_write_to_png_stream) X(cairo_translate)                            \
    X(pango_cairo_context_set_font_options) X(pango_cairo_create_context) X(pango_cairo_font_map_get_default) X(pango_cairo_font_map_set_default)        \
    X(pango_cairo_show_layout) X(pango_context_set_round_glyph_positions) X(pango_font_describe)                     \
    X(pango_font_description_free) X(pango_font_description_get_family) X(pango_font_description_new)                \
    X(pango_font_description_set_absolute_size) X(pango_font_description_set_family)                                 \
    X(pango_font_description_set_style) X(pango_font_description_set_weight) X(pango_font_map_create_context)        \
    X(pango_layout_get_baseline) X(pango_layout_get_extents) X(pango_layout_get_iter)                                \
    X(pango_layout_get_unknown_glyphs_count) X(pango_layout_iter_free) X(pango_layout_iter_get_cluster_extents)      \
    X(pango_layout_iter_get_index) X(pango_layout_iter_get_run_readonly) X(pango_layout_iter_next_cluster)           \
    X(pango_layout_iter_next_run) X(pango_layout_new) X(pango_layout_set_font_description)                           \
    X(pango_layout_set_single_paragraph_mode) X(pango_layout_set_text)

// The loaded function pointers, one for each name in the list. LoadDrawEntries keeps a single
// static table, fills it under its lock and publishes it only when every name is bound. A failed
// load can leave some members set, but nobody is handed that table, and the next attempt binds all
// of them again from the first.
struct DrawEntries {
// decltype takes the pointer type from the library's own declaration, so calls through the table
// are checked like direct ones. The operand is not evaluated, so it makes no reference to the
// symbol and needs no library at link time. For cairo_status this gives a member cairo_status_ of
// type cairo_status_t (*)(cairo_t*).
#define LV_DRAW_MEMBER(name) decltype(&::name) name##_ = nullptr;
    // This expansion has to stay above the #defines at the end of the header. LV_DRAW_MEMBER uses
    // the bare name after ::, where a macro of that name would be expanded and break the
    // declaration. LV_DRAW_BIND can run below them because it uses its argument only with # and
    // ##, which take the name unexpanded.
    LV_DRAW_ENTRIES(LV_DRAW_MEMBER)
#undef LV_DRAW_MEMBER
};
// Null until a load has succeeded completely, then the address of the filled table. The release
// store comes after the last binding and pairs with the acquire loads here, so a thread that sees
// a non-null pointer also sees every member set. It is constant-initialised, so static
// initialisers in other files can already read it.
extern std::atomic<const DrawEntries*> gDrawEntries;

// The drawing libraries could not be loaded (or lack an entry): what()
// says which, and that memory ran out when the system could not map one
// (a memory limit reached). Thrown by the first drawing or measuring call;
// the host's entry answers the failure with it, and the process goes on.
class DrawLibrariesMissing : public std::runtime_error {
public:
    // Takes the bare reason and puts the general sentence in front of it: "no library has the
    // entry cairo_arc" becomes "the drawing libraries cannot be loaded: no library has the entry
    // cairo_arc".
    explicit DrawLibrariesMissing(const std::string& why);
};

// Loads the libraries once per process and answers their entries; throws
// DrawLibrariesMissing when they cannot be loaded (a later call tries
// again).
const DrawEntries& LoadDrawEntries();
// Every mapped name below goes through here, so what looks like a plain C call can throw
// DrawLibrariesMissing until a load has succeeded. Code that may make the first call must not do
// so where an exception cannot pass, such as a destructor or a callback run by a C library. Once
// the table is published, a call costs one atomic load and a branch.
inline const DrawEntries& Draw() {
    const DrawEntries* entries = gDrawEntries.load(std::memory_order_acquire);
    // Several threads may find null at once and all enter LoadDrawEntries. Its lock lets one bind
    // while the others wait; they then see the pointer set on its second check and return the same
    // table.
    return entries != nullptr ? *entries : LoadDrawEntries();
}

// Lets go of what the drawing libraries keep for the whole process (the
// engine's font files, Pango's font map, cairo's caches, fontconfig's
// configuration) when they were loaded; nothing is drawn afterwards. False
// (nothing let go) while another thread that drew still runs: its Pango
// font map holds fonts of those caches.
bool ReleaseDrawLibraryCaches();
// Whether a thread other than the calling one drew and still runs.
bool DrawingHeldByOtherThreads();

// True once the libraries are loaded (for the start-up test).
inline bool DrawLibrariesLoaded() { return gDrawEntries.load(std::memory_order_acquire) != nullptr; }

}  // namespace lvwin

// These are object-like macros, so only the name is replaced and the arguments stay as written:
// FT_Done_Face(face) becomes (lvwin::Draw().FT_Done_Face_)(face). A name without arguments yields
// the loaded pointer, so it can be passed as a callback. Macros ignore scope: ::FT_Done_Face no
// longer compiles, and a local variable of that name would be replaced too. The headers included
// above are protected by their include guards, but another header that declares one of these
// functions must come before this one.
#define FT_Done_Face (lvwin::Draw().FT_Done_Face_)
#define FT_Done_FreeType (lvwin::Draw().FT_Done_FreeType_)
// Answers glyph 0 when the face has no glyph for the character, so 0 means missing and not an
// error.
#define FT_Get_Char_Index (lvwin::Draw().FT_Get_Char_Index_)
#define FT_Get_Sfnt_Table (lvwin::Draw().FT_Get_Sfnt_Table_)
#define FT_Init_FreeType (lvwin::Draw().FT_Init_FreeType_)
#define FT_Load_Glyph (lvwin::Draw().FT_Load_Glyph_)
#define FT_New_Face (lvwin::Draw().FT_New_Face_)
#define FcCharSetAddChar (lvwin::Draw().FcCharSetAddChar_)
#define FcCharSetCreate (lvwin::Draw().FcCharSetCreate_)
#define FcCharSetDestroy (lvwin::Draw().FcCharSetDestroy_)
#define FcConfigAppFontAddFile (lvwin::Draw().FcConfigAppFontAddFile_)
#define FcConfigSubstitute (lvwin::Draw().FcConfigSubstitute_)
#define FcDefaultSubstitute (lvwin::Draw().FcDefaultSubstitute_)
#define FcFontList (lvwin::Draw().FcFontList_)
// The pattern must first have gone through FcConfigSubstitute and FcDefaultSubstitute; without
// them the match ignores the configured aliases and defaults.
#define FcFontMatch (lvwin::Draw().FcFontMatch_)
#define FcFontSetDestroy (lvwin::Draw().FcFontSetDestroy_)
// A clean-up call also goes through Draw(), so calling this in a process that drew nothing would
// load the libraries just to shut them down; ask DrawLibrariesLoaded first. The order of these
// lines need not follow the list, as each macro names its member.
#define FcFini (lvwin::Draw().FcFini_)
// Variadic: the member's type keeps the "..." and the macro leaves the arguments alone, so the
// caller's closing null still arrives as the end of the list.
#define FcObjectSetBuild (lvwin::Draw().FcObjectSetBuild_)
#define FcObjectSetDestroy (lvwin::Draw().FcObjectSetDestroy_)
#define FcPatternAddBool (lvwin::Draw().FcPatternAddBool_)
#define FcPatternAddCharSet (lvwin::Draw().FcPatternAddCharSet_)
#define FcPatternAddInteger (lvwin::Draw().FcPatternAddInteger_)
#define FcPatternAddString (lvwin::Draw().FcPatternAddString_)
#define FcPatternCreate (lvwin::Draw().FcPatternCreate_)
#define FcPatternDestroy (lvwin::Draw().FcPatternDestroy_)
#define FcPatternGetInteger (lvwin::Draw().FcPatternGetInteger_)
// The string handed out belongs to the pattern: it must not be freed, and must be copied if it is
// needed after FcPatternDestroy.
#define FcPatternGetString (lvwin::Draw().FcPatternGetString_)
#define FcWeightFromOpenType (lvwin::Draw().FcWeightFromOpenType_)
#define cairo_arc (lvwin::Draw().cairo_arc_)
#define cairo_arc_negative (lvwin::Draw().cairo_arc_negative_)
#define cairo_clip (lvwin::Draw().cairo_clip_)
#define cairo_close_path (lvwin::Draw().cairo_close_path_)
#define cairo_create (lvwin::Draw().cairo_create_)
#define cairo_curve_to (lvwin::Draw().cairo_curve_to_)
#define cairo_destroy (lvwin::Draw().cairo_destroy_)
#define cairo_debug_reset_static_data (lvwin::Draw().cairo_debug_reset_static_data_)
#define cairo_fill (lvwin::Draw().cairo_fill_)
#define cairo_font_face_set_user_data (lvwin::Draw().cairo_font_face_set_user_data_)
#define cairo_font_face_destroy (lvwin::Draw().cairo_font_face_destroy_)
#define cairo_font_options_create (lvwin::Draw().cairo_font_options_create_)
#define cairo_font_options_destroy (lvwin::Draw().cairo_font_options_destroy_)
#define cairo_font_options_set_antialias (lvwin::Draw().cairo_font_options_set_antialias_)
#define cairo_font_options_set_hint_metrics (lvwin::Draw().cairo_font_options_set_hint_metrics_)
#define cairo_font_options_set_hint_style (lvwin::Draw().cairo_font_options_set_hint_style_)
// cairo does not take over the FT_Face and may use it for as long as the font face lives, also
// from its own caches. The face may be freed only after that, which a destroy function attached
// with cairo_font_face_set_user_data can tell.
#define cairo_ft_font_face_create_for_ft_face (lvwin::Draw().cairo_ft_font_face_create_for_ft_face_)
#define cairo_get_matrix (lvwin::Draw().cairo_get_matrix_)
// This and cairo_get_target lend their result without a new reference, so the caller must not
// destroy it unless it took a reference of its own.
#define cairo_get_source (lvwin::Draw().cairo_get_source_)
#define cairo_get_target (lvwin::Draw().cairo_get_target_)
#define cairo_identity_matrix (lvwin::Draw().cairo_identity_matrix_)
#define cairo_image_surface_create (lvwin::Draw().cairo_image_surface_create_)
#define cairo_image_surface_create_for_data (lvwin::Draw().cairo_image_surface_create_for_data_)
#define cairo_image_surface_get_data (lvwin::Draw().cairo_image_surface_get_data_)
#define cairo_image_surface_get_format (lvwin::Draw().cairo_image_surface_get_format_)
#define cairo_image_surface_get_height (lvwin::Draw().cairo_image_surface_get_height_)
// Rows lie this many bytes apart, which can be more than the pixels need: an 8-bit alpha image 5
// pixels wide that cairo allocates has rows of 8 bytes.
#define cairo_image_surface_get_stride (lvwin::Draw().cairo_image_surface_get_stride_)
#define cairo_image_surface_get_width (lvwin::Draw().cairo_image_surface_get_width_)
#define cairo_line_to (lvwin::Draw().cairo_line_to_)
#define cairo_matrix_init_rotate (lvwin::Draw().cairo_matrix_init_rotate_)
#define cairo_matrix_init_scale (lvwin::Draw().cairo_matrix_init_scale_)
#define cairo_matrix_init_translate (lvwin::Draw().cairo_matrix_init_translate_)
// The first operand is applied first. With a scale by 2 and then a move by 10, x = 3 becomes 6 and
// then 16; with the operands swapped it becomes 13 and then 26.
#define cairo_matrix_multiply (lvwin::Draw().cairo_matrix_multiply_)
#define cairo_move_to (lvwin::Draw().cairo_move_to_)
#define cairo_new_path (lvwin::Draw().cairo_new_path_)
#define cairo_new_sub_path (lvwin::Draw().cairo_new_sub_path_)
#define cairo_paint (lvwin::Draw().cairo_paint_)
#define cairo_pattern_create_for_surface (lvwin::Draw().cairo_pattern_create_for_surface_)
#define cairo_pattern_create_rgb (lvwin::Draw().cairo_pattern_create_rgb_)
#define cairo_pattern_destroy (lvwin::Draw().cairo_pattern_destroy_)
#define cairo_pattern_set_extend (lvwin::Draw().cairo_pattern_set_extend_)
#define cairo_pattern_set_filter (lvwin::Draw().cairo_pattern_set_filter_)
// The matrix leads from user space to the pattern, the reverse of how the image appears to change:
// a scale of 0.5 shows it twice as large.
#define cairo_pattern_set_matrix (lvwin::Draw().cairo_pattern_set_matrix_)
// The write function is called later too, up to cairo_surface_finish, so its closure must live
// until then. Sizes are in points, 72 to the inch.
#define cairo_pdf_surface_create_for_stream (lvwin::Draw().cairo_pdf_surface_create_for_stream_)
#define cairo_pdf_surface_set_metadata (lvwin::Draw().cairo_pdf_surface_set_metadata_)
#define cairo_ps_surface_create_for_stream (lvwin::Draw().cairo_ps_surface_create_for_stream_)
#define cairo_recording_surface_create (lvwin::Draw().cairo_recording_surface_create_)
#define cairo_rectangle (lvwin::Draw().cairo_rectangle_)
#define cairo_region_copy (lvwin::Draw().cairo_region_copy_)
#define cairo_region_create (lvwin::Draw().cairo_region_create_)
#define cairo_region_create_rectangle (lvwin::Draw().cairo_region_create_rectangle_)
#define cairo_region_destroy (lvwin::Draw().cairo_region_destroy_)
#define cairo_region_get_extents (lvwin::Draw().cairo_region_get_extents_)
#define cairo_region_get_rectangle (lvwin::Draw().cairo_region_get_rectangle_)
// The region operations change their first argument in place; use cairo_region_copy beforehand
// where the old region is still needed.
#define cairo_region_intersect_rectangle (lvwin::Draw().cairo_region_intersect_rectangle_)
#define cairo_region_is_empty (lvwin::Draw().cairo_region_is_empty_)
#define cairo_region_num_rectangles (lvwin::Draw().cairo_region_num_rectangles_)
#define cairo_region_subtract (lvwin::Draw().cairo_region_subtract_)
#define cairo_region_subtract_rectangle (lvwin::Draw().cairo_region_subtract_rectangle_)
#define cairo_region_translate (lvwin::Draw().cairo_region_translate_)
#define cairo_region_union (lvwin::Draw().cairo_region_union_)
#define cairo_region_union_rectangle (lvwin::Draw().cairo_region_union_rectangle_)
#define cairo_reset_clip (lvwin::Draw().cairo_reset_clip_)
#define cairo_restore (lvwin::Draw().cairo_restore_)
#define cairo_rotate (lvwin::Draw().cairo_rotate_)
#define cairo_save (lvwin::Draw().cairo_save_)
#define cairo_scale (lvwin::Draw().cairo_scale_)
#define cairo_set_antialias (lvwin::Draw().cairo_set_antialias_)
#define cairo_set_dash (lvwin::Draw().cairo_set_dash_)
#define cairo_set_fill_rule (lvwin::Draw().cairo_set_fill_rule_)
#define cairo_set_font_face (lvwin::Draw().cairo_set_font_face_)
#define cairo_set_font_matrix (lvwin::Draw().cairo_set_font_matrix_)
#define cairo_set_font_options (lvwin::Draw().cairo_set_font_options_)
#define cairo_set_line_cap (lvwin::Draw().cairo_set_line_cap_)
#define cairo_set_line_join (lvwin::Draw().cairo_set_line_join_)
#define cairo_set_line_width (lvwin::Draw().cairo_set_line_width_)
#define cairo_set_matrix (lvwin::Draw().cairo_set_matrix_)
#define cairo_set_operator (lvwin::Draw().cairo_set_operator_)
#define cairo_set_source (lvwin::Draw().cairo_set_source_)
#define cairo_set_source_rgb (lvwin::Draw().cairo_set_source_rgb_)
#define cairo_set_source_rgba (lvwin::Draw().cairo_set_source_rgba_)
#define cairo_set_source_surface (lvwin::Draw().cairo_set_source_surface_)
#define cairo_show_glyphs (lvwin::Draw().cairo_show_glyphs_)
#define cairo_show_page (lvwin::Draw().cairo_show_page_)
#define cairo_show_text_glyphs (lvwin::Draw().cairo_show_text_glyphs_)
// Drawing calls return nothing: the first error sticks to the context and later calls on it do
// nothing, so one check after a run of calls is enough to find it.
#define cairo_status (lvwin::Draw().cairo_status_)
#define cairo_status_to_string (lvwin::Draw().cairo_status_to_string_)
#define cairo_stroke (lvwin::Draw().cairo_stroke_)
#define cairo_surface_destroy (lvwin::Draw().cairo_surface_destroy_)
#define cairo_surface_finish (lvwin::Draw().cairo_surface_finish_)
#define cairo_surface_flush (lvwin::Draw().cairo_surface_flush_)
#define cairo_surface_get_type (lvwin::Draw().cairo_surface_get_type_)
// Needed after pixels were written directly, as cairo_surface_flush is before touching them;
// otherwise cairo may go on using what it had cached.
#define cairo_surface_mark_dirty (lvwin::Draw().cairo_surface_mark_dirty_)
#define cairo_surface_reference (lvwin::Draw().cairo_surface_reference_)
#define cairo_surface_show_page (lvwin::Draw().cairo_surface_show_page_)
#define cairo_surface_status (lvwin::Draw().cairo_surface_status_)
#define cairo_surface_write_to_png (lvwin::Draw().cairo_surface_write_to_png_)
#define cairo_surface_write_to_png_stream (lvwin::Draw().cairo_surface_write_to_png_stream_)
#define cairo_translate (lvwin::Draw().cairo_translate_)
#define pango_cairo_context_set_font_options (lvwin::Draw().pango_cairo_context_set_font_options_)
#define pango_cairo_create_context (lvwin::Draw().pango_cairo_create_context_)
// The font map is the calling thread's own and stays owned by Pango, so the caller does not
// release it.
#define pango_cairo_font_map_get_default (lvwin::Draw().pango_cairo_font_map_get_default_)
#define pango_cairo_font_map_set_default (lvwin::Draw().pango_cairo_font_map_set_default_)
#define pango_cairo_show_layout (lvwin::Draw().pango_cairo_show_layout_)
#define pango_context_set_round_glyph_positions (lvwin::Draw().pango_context_set_round_glyph_positions_)
#define pango_font_describe (lvwin::Draw().pango_font_describe_)
#define pango_font_description_free (lvwin::Draw().pango_font_description_free_)
#define pango_font_description_get_family (lvwin::Draw().pango_font_description_get_family_)
#define pango_font_description_new (lvwin::Draw().pango_font_description_new_)
// The size is in Pango units, 1024 to a device unit: 16 pixels are passed as 16384.
#define pango_font_description_set_absolute_size (lvwin::Draw().pango_font_description_set_absolute_size_)
#define pango_font_description_set_family (lvwin::Draw().pango_font_description_set_family_)
#define pango_font_description_set_style (lvwin::Draw().pango_font_description_set_style_)
#define pango_font_description_set_weight (lvwin::Draw().pango_font_description_set_weight_)
#define pango_font_map_create_context (lvwin::Draw().pango_font_map_create_context_)
#define pango_layout_get_baseline (lvwin::Draw().pango_layout_get_baseline_)
#define pango_layout_get_extents (lvwin::Draw().pango_layout_get_extents_)
#define pango_layout_get_iter (lvwin::Draw().pango_layout_get_iter_)
#define pango_layout_get_unknown_glyphs_count (lvwin::Draw().pango_layout_get_unknown_glyphs_count_)
#define pango_layout_iter_free (lvwin::Draw().pango_layout_iter_free_)
#define pango_layout_iter_get_cluster_extents (lvwin::Draw().pango_layout_iter_get_cluster_extents_)
#define pango_layout_iter_get_index (lvwin::Draw().pango_layout_iter_get_index_)
// Answers null at the end of each line, where there is no run, so the result has to be checked
// before it is used.
#define pango_layout_iter_get_run_readonly (lvwin::Draw().pango_layout_iter_get_run_readonly_)
// False means there was no further cluster. A new iterator already stands on the first one, so a
// loop handles the current cluster before it advances.
#define pango_layout_iter_next_cluster (lvwin::Draw().pango_layout_iter_next_cluster_)
#define pango_layout_iter_next_run (lvwin::Draw().pango_layout_iter_next_run_)
#define pango_layout_new (lvwin::Draw().pango_layout_new_)
#define pango_layout_set_font_description (lvwin::Draw().pango_layout_set_font_description_)
#define pango_layout_set_single_paragraph_mode (lvwin::Draw().pango_layout_set_single_paragraph_mode_)
// The text is UTF-8 and its length counts bytes, with -1 for text that ends in NUL. The indexes
// from pango_layout_iter_get_index count the same bytes: after "é", which takes two, the next
// cluster is at 2.
#define pango_layout_set_text (lvwin::Draw().pango_layout_set_text_)
