/*
 * Paints a report into a window or a device context supplied by the caller, and fills backgrounds.
 * The window painter settles the region first, draws background and panes into an off-screen
 * bitmap, copies that to the screen and then places the editor. Each pane goes through the same
 * routine, which hands a paint record either to the print preview or to a painter that visits the
 * report's root. The clip region is shared by all these steps and is freed once, when painting
 * finishes.
 */
#include "control/report_paint.h"

#include <algorithm>

#include "control/edit_windows.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/units.h"
#include "definition/lorvantine.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/print_manager.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// A background colour with this bit set is not filled at all.
constexpr uint32_t kTransparent = 0x20000000u;

// The region to paint: the rectangle given, else the window's update
// region (the whole client when it has none).
HRGN PaintRegion(HWND window, const RECT* rect, const LXInstance* in) {
    if (rect != nullptr) return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
    // GetUpdateRgn needs an existing region to write into, hence the empty one. The caller owns
    // the result and must delete it.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (window == nullptr || GetUpdateRgn(window, region, FALSE) == NULLREGION) {
        SetRectRgn(region, 0, 0, in->clientWidth, in->clientHeight);
    }
    return region;
}

// Paints one pane into target within clip and the pane's rectangle.
void PaintPane(LXInstance* in, HDC target, HRGN clip, const RECT& pane, int16_t which) {
    HRGN area = CreateRectRgn(pane.left, pane.top, pane.right, pane.bottom);
    CombineRgn(area, area, clip, RGN_AND);
    // SelectClipRgn keeps a copy, so area can be deleted below while target stays clipped to this
    // pane until the next selection.
    SelectClipRgn(target, area);
    PaintRecord paint;
    paint.dc = target;
    paint.updateRegion = area;
    paint.pane = which;
    PaintReportToDC(in, &paint);
    // Painting can leave a reference DC in the record; it is released here, once per pane.
    if (paint.referenceDC != nullptr) DeleteDC(paint.referenceDC);
    DeleteObject(area);
}

}  // namespace

void FillWithBackground(LXInstance* instance, HDC dc, const RECT& rc) {
    if (IsRectEmpty(&rc) || (instance->backgroundColor & kTransparent) != 0) {
        return;
    }
    // Print preview shows the system's button face colour around its sheet instead of the report's
    // own background.
    COLORREF colour = instance->Flag2(lxFlag2PrintPreview) ? GetSysColor(COLOR_BTNFACE)
                                                            : COLORREF(ResolveColor(instance->backgroundColor));
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
}

void PaintReportToDC(LXInstance* instance, PaintRecord* paint) {
    if (instance == nullptr || instance->root == nullptr || paint == nullptr || paint->dc == nullptr) return;
    // The print preview paints its sheet (newspaper columns side by side).
    if (PrintManager* preview = PreviewManagerOf(instance)) {
        preview->PaintPreview(paint);
        return;
    }
    LXPainter painter(instance, paint);
    instance->root->Accept(&painter);
}

LRESULT PaintReportWindow(LXInstance* in, HWND window, HDC given, const RECT* rect) {
    if (in == nullptr) return 0;
    const int width = in->clientWidth;
    const int height = in->clientHeight;
    // The region to paint, taken before BeginPaint validates the window.
    HRGN clip = PaintRegion(window, rect, in);
    PAINTSTRUCT ps{};
    HDC dc = given;
    RECT rc{};
    if (given != nullptr) {
        if (rect != nullptr) {
            rc = *rect;
        } else {
            GetRgnBox(clip, &rc);
        }
        // Without BeginPaint nothing else validates the window, and the later update region query
        // would return the old area again.
        if (window != nullptr) ValidateRect(window, nullptr);
    } else {
        dc = BeginPaint(window, &ps);
        rc = ps.rcPaint;
    }
    // Every exit after this point goes through here, so that BeginPaint gets its EndPaint and clip
    // is deleted exactly once.
    auto finish = [&] {
        if (given == nullptr) {
            EndPaint(window, &ps);
        } else if (window != nullptr) {
            ValidateRect(window, nullptr);
        }
        DeleteObject(clip);
        return LRESULT(0);
    };
    if (dc == nullptr) return finish();
    if (in->Flag2(lxFlag2Printing) || width <= 0 || height <= 0 || in->root == nullptr) {
        FillWithBackground(in, dc, rc);
        return finish();
    }
    // Drawn into a bitmap of the client size, then copied in one transfer;
    // straight into dc when the bitmap cannot be made.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    HDC target = bitmap != nullptr ? memory : dc;
    HGDIOBJ oldBitmap = bitmap != nullptr ? SelectObject(memory, bitmap) : nullptr;
    SetMapMode(target, MM_TEXT);
    // What was invalidated meanwhile is painted too.
    if (window != nullptr) {
        HRGN grown = CreateRectRgn(0, 0, 0, 0);
        if (GetUpdateRgn(window, grown, FALSE) != NULLREGION) {
            CombineRgn(clip, clip, grown, RGN_OR);
            RECT more{};
            GetRgnBox(grown, &more);
            // The fill must cover both areas: {10,10,50,50} joined with {40,0,90,30} gives
            // {10,0,90,50}.
            UnionRect(&rc, &rc, &more);
            rc.left = std::max<LONG>(rc.left, 0);
            rc.top = std::max<LONG>(rc.top, 0);
            ValidateRgn(window, grown);
        }
        DeleteObject(grown);
    }
    SelectClipRgn(target, clip);
    FillWithBackground(in, target, rc);
    const int split = in->hSplitPosition;
    if (split > 0) {
        // Right edges are exclusive: with a split at 200 and a width of 640, pane 0 covers x 0 to
        // 199 and pane 1 covers 200 to 639.
        PaintPane(in, target, clip, RECT{0, 0, split, height}, 0);
        PaintPane(in, target, clip, RECT{split, 0, width, height}, 1);
    } else {
        PaintPane(in, target, clip, RECT{0, 0, width, height}, 0);
    }
    SelectClipRgn(target, nullptr);
    if (target == memory) {
        // The whole bitmap is copied, but only the part inside clip was drawn, so the clip keeps
        // the rest off the screen.
        SelectClipRgn(dc, clip);
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC.
        SelectObject(memory, oldBitmap);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    finish();
    // The editor goes over the current item once the report is painted.
    if (window != nullptr && IsLiveInstance(in)) {
        if (EditManager* editors = EditManagerOf(in)) editors->Position(false);
    }
    return 0;
}
