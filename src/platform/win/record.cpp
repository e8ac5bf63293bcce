// Recording of drawing calls with the state they were drawn with, so tests
// can compare drawing without comparing pixels of text.

#include <cstdio>

#include "platform/shr/text16.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/metafile_records.h"

namespace lv::gdi {

// Ops are built only while recording is on. Each one copies the pen, brush, font, colours and clip
// of the moment, so a later state change on the DC leaves earlier ops as they were.
// lvDcRecordedOps hands the list out and lvDcClearRecording empties it.
void record(DcObj* dc, const char* name, std::initializer_list<int> args,
            const std::u16string& text) {
    if (!dc->recording) return;
    RecordedOp op;
    op.name = name;
    op.args = args;
    op.text = text;
    if (PenObj* p = penOf(dc)) {
        op.penStyle = p->style;
        // Width 0 is stored as 1 and other widths are converted to device units, whereas
        // fontHeight below keeps the raw lfHeight.
        op.penWidth = p->width == 0 ? 1 : deviceLen(dc, p->width, false);
        op.penColor = penColorOf(dc, p);
    }
    if (BrushObj* b = brushOf(dc)) {
        op.brushStyle = b->style;
        op.brushColor = brushColorOf(dc, b);
        op.brushHatch = b->hatch;
    }
    if (FontObj* f = fontOf(dc)) {
        op.fontFace = f->lf.lfFaceName;
        op.fontHeight = f->lf.lfHeight;
        op.fontWeight = f->lf.lfWeight;
    }
    op.textColor = dc->st.textColor;
    op.bkColor = dc->st.bkColor;
    op.bkMode = dc->st.bkMode;
    op.rop2 = dc->st.rop2;
    // Only the bounding box of the clip is kept, so two clips of different shape but equal box
    // record the same.
    op.clip = effectiveClip(dc).box();
    dc->ops.push_back(std::move(op));
}

}  // namespace lv::gdi

using namespace lv::gdi;

// An op named LineTo with args 10 and 20 and no text starts "LineTo(10,20) pen=". The quoted text
// appears only when it is not empty.
std::string LvDrawOp::toString() const {
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ",";
        s += std::to_string(args[i]);
    }
    s += ")";
    if (!text.empty()) s += " \"" + text16::ToUtf8(text) + "\"";
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  " pen=%d/%d/%06X brush=%u/%06X/%d font=%s/%d/%d text=%06X bk=%06X/%d rop2=%d "
                  "clip=%d,%d,%d,%d",
                  penStyle, penWidth, unsigned(penColor), brushStyle, unsigned(brushColor),
                  brushHatch, text16::ToUtf8(fontFace).c_str(), fontHeight, fontWeight,
                  unsigned(textColor), unsigned(bkColor), bkMode, rop2, int(clip.left),
                  int(clip.top), int(clip.right), int(clip.bottom));
    return s + buf;
}

HDC lvCreateRecordingDC(int width, int height, bool withPixels) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    // 1 << 26 is 67,108,864 pixels, so 8192 x 8192 just passes. At four bytes per RGB24 pixel that
    // is 256 MB.
    if (withPixels && (long long)width * height > (1LL << 26)) return nullptr;
    HDC h;
    if (withPixels) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        // Cairo reports failure through the status of the returned surface, not through a null
        // pointer, and the error surface is released like any other.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
        // Start white, as a fresh window would be.
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        h = lvDcCreateForSurfaceRecording(s);
        // Gives up the reference from cairo_image_surface_create; from here the surface lives only
        // through references held elsewhere.
        cairo_surface_destroy(s);
    } else {
        h = lvDcCreateForSurfaceRecording(nullptr);
        // With no surface to supply a size, it is written into the DC directly.
        if (DcObj* dc = lookupDc(h)) {
            dc->width = width;
            dc->height = height;
        }
    }
    lvDcSetRecording(h, true);
    return h;
}

// Switching off leaves the ops already gathered in place, and recordTextRuns is not touched.
BOOL lvDcSetRecording(HDC hdc, bool on) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    dc->recording = on;
    dc->recordRuns = on;
    return TRUE;
}

BOOL lvDcSetRecordTextRuns(HDC hdc, bool on) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return FALSE;
    dc->recordTextRuns = on;
    return TRUE;
}

// Returns copies, so the result stays valid after the DC records more or is cleared. An unknown DC
// gives an empty list, just like a DC without ops.
std::vector<LvDrawOp> lvDcRecordedOps(HDC hdc) {
    std::vector<LvDrawOp> out;
    DcObj* dc = lookupDc(hdc);
    if (!dc) return out;
    for (const RecordedOp& r : dc->ops) {
        // The initialiser is positional and must follow the member order of LvDrawOp. Several
        // neighbours are plain integers, so a swap could compile unnoticed.
        LvDrawOp o{r.name, r.args, r.text, r.penStyle, r.penWidth, r.penColor, r.brushStyle,
                   r.brushColor, r.brushHatch, r.fontFace, r.fontHeight, r.fontWeight,
                   r.textColor, r.bkColor, r.bkMode, r.rop2, r.clip};
        out.push_back(std::move(o));
    }
    return out;
}

void lvDcClearRecording(HDC hdc) {
    if (DcObj* dc = lookupDc(hdc)) dc->ops.clear();
}

BOOL lvBitmapPngBytes(HBITMAP bitmap, std::string* bytes) {
    auto* bm = lookupAs<BitmapObj>(bitmap, OBJ_BITMAP);
    if (bm == nullptr || bytes == nullptr || bm->surface == nullptr) return FALSE;
    if (bm->dib) dibSyncIn(bm);
    cairo_surface_flush(bm->surface);
    // Cleared only after the checks above, so an early FALSE leaves the caller's string alone. A
    // failure during encoding can leave a partial PNG in it.
    bytes->clear();
    // The lambda captures nothing, which lets it convert to cairo's C callback type; the string
    // travels through closure. Cairo may call it many times, hence append.
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    return cairo_surface_write_to_png_stream(bm->surface, append, bytes) == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}

BOOL lvDcWritePng(HDC hdc, const char* path) {
    DcObj* dc = lookupDc(hdc);
    // Only image surfaces are written; a DC without a surface, or with another kind, gives FALSE.
    if (!dc || !path || !dc->surface ||
        cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return FALSE;
    cairo_surface_flush(dc->surface);
    return cairo_surface_write_to_png(dc->surface, path) == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}
