// Text output: ExtTextOutW with alignment, background and clipping, and
// DrawTextW's layout (word breaks, tabs, prefixes, ellipses, alignment and
// measuring with DT_CALCRECT).

#include <algorithm>
#include <cmath>

#include "platform/win/draw_library.h"
#include "platform/win/gdi_internal.h"

namespace lv::gdi {
// Places and draws text on a DC, and measures it. The public calls turn logical coordinates into
// device pixels, work out one advance per UTF-16 unit and pass both to outputText, which finds the
// baseline, paints backgrounds and draws the glyphs. The DrawText family first runs a layout:
// split into lines, take out prefix marks, wrap, shorten with ellipses, then either measure or
// draw line by line. Layout and tabbed output record themselves once and switch dc->recording off
// while they draw; clips narrowed on the way are put back afterwards.
int textLen(LPCWSTR text, int count);
LONG logicalLen(DcObj* dc, int v, bool vertical);
}  // namespace lv::gdi

using namespace lv::gdi;

namespace {

// Draws one run of text in device units with the DC's alignment and colours.
// origin is the reference point; advances are per UTF-16 unit.
void outputText(DcObj* dc, const ResolvedFont* f, POINT origin, const char16_t* s, int n,
                std::vector<int> adv, UINT options, const RECT* devRect, UINT align, int* endX) {
    const FontMetrics& m = metricsOf(f);
    // The advances, not the glyph shapes, define the run's width, so spacing given by a caller
    // also moves right-aligned and centred text.
    int total = 0;
    for (int a : adv) total += a;
    double angle = 0;
    {
        // The escapement of the selected font turns the baseline.
        FontObj* fo = fontOf(dc);
        // lfEscapement counts tenths of a degree: 900 is 90 degrees, or pi / 2.
        if (fo) angle = fo->lf.lfEscapement / 10.0 * M_PI / 180.0;
    }
    double ca = std::cos(angle), sa = std::sin(angle);
    double along = 0, across = 0;  // offset of the start of the baseline from the reference point
    // TA_CENTER shares a bit with TA_RIGHT, so the whole field is masked and compared instead of
    // testing single bits. For a total of 100 the start moves by -100, -50 or 0. The vertical
    // field below works the same way.
    switch (align & TA_CENTER) {
    case TA_RIGHT: along = -total; break;
    case TA_CENTER: along = -total / 2.0; break;
    default: break;
    }
    switch (align & TA_BASELINE) {
    case TA_BASELINE: across = 0; break;
    case TA_BOTTOM: across = -m.descent; break;
    default: across = m.ascent; break;
    }
    // Along runs with the baseline, across downwards from it (y grows down).
    double bx = origin.x + along * ca + across * sa;
    // At 90 degrees the cosine is 0 and the sine 1: top-aligned text with an ascent of 12 starts
    // its baseline 12 pixels right of the reference point and runs upwards from there.
    double by = origin.y - along * sa + across * ca;
    // With no escapement, a left-aligned run 100 wide ends at origin.x + 100, a right-aligned one
    // at origin.x.
    if (endX) *endX = int(std::lround(origin.x + (along + total) * ca));
    if (dc->recordTextRuns && n > 0) {
        // The run where it is drawn: its baseline start, width, the font's
        // size, weight, italic, underline and strike-out, its escapement,
        // the options, then the advance of each unit.
        FontObj* fo = fontOf(dc);
        const bool was = dc->recording;
        // Layout and tabbed output call in with recording off, yet the run has to be kept; the old
        // setting returns right after.
        dc->recording = true;
        record(dc, "TextRun",
               {int(std::lround(bx)), int(std::lround(by)), total, int(std::lround(m.emPixels)), m.weight,
                fo != nullptr && fo->lf.lfItalic ? 1 : 0, fo != nullptr && fo->lf.lfUnderline ? 1 : 0,
                fo != nullptr && fo->lf.lfStrikeOut ? 1 : 0, fo != nullptr ? int(fo->lf.lfEscapement) : 0,
                int(options)},
               std::u16string(s, size_t(n)));
        // ops.back() is the run just recorded, which holds only because recording was forced on.
        // The advances follow the ten fixed values.
        std::vector<int>& args = dc->ops.back().args;
        args.insert(args.end(), adv.begin(), adv.end());
        dc->recording = was;
    }
    cairo_t* cr = beginDraw(dc);
    if (!cr) return;
    // The clip comes before both fills, so that neither background spills out of the rectangle.
    if (devRect && (options & ETO_CLIPPED)) {
        cairo_rectangle(cr, devRect->left, devRect->top, devRect->right - devRect->left,
                        devRect->bottom - devRect->top);
        cairo_clip(cr);
    }
    // Independent of bkMode and of the text: a call with a count of 0 still fills the rectangle.
    if (devRect && (options & ETO_OPAQUE)) {
        setColor(cr, dc->st.bkColor);
        cairo_rectangle(cr, devRect->left, devRect->top, devRect->right - devRect->left,
                        devRect->bottom - devRect->top);
        cairo_fill(cr);
    }
    if (dc->st.bkMode == OPAQUE && n > 0) {
        // The text's cells take the background colour.
        setColor(cr, dc->st.bkColor);
        cairo_save(cr);
        cairo_translate(cr, bx, by);
        // The sign is turned because cairo's positive angles go clockwise on a y-down surface
        // while the escapement goes counter-clockwise.
        cairo_rotate(cr, -angle);
        cairo_rectangle(cr, 0, -m.ascent, total, m.height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (n > 0) {
        // drawGlyphs sets up the context again: keep the text clip by
        // narrowing the DC's clip for the call.
        bool clipped = devRect && (options & ETO_CLIPPED);
        DcState saved;
        if (clipped) {
            saved = dc->st;
            Region r = Region::fromRect(*devRect);
            selectClip(dc, &r, RGN_AND);
        }
        drawGlyphs(dc, f, bx, by, s, n, adv.data(), angle);
        if (clipped) {
            // Only the clip fields go back, not the whole saved state.
            dc->st.hasClip = saved.hasClip;
            dc->st.clip = saved.clip;
        }
    }
}

std::vector<int> advancesOf(DcObj* dc, const ResolvedFont* f, const char16_t* s, int n) {
    return textAdvances(dc, f, s, n);
}

}  // namespace

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count,
                 const int* dx) {
    DcObj* dc = lookupDc(hdc);
    // Null text is accepted with a count of 0, which serves calls that only fill a rectangle. The
    // upper limit keeps the count well inside the range of int.
    if (!dc || (count > 0 && !text) || count > 0x7FFFFFF) return FALSE;
    const ResolvedFont* f = resolveFont(dc);
    if (!f) return FALSE;
    int n = int(count);
    bool updateCp = (dc->st.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the arguments x and y are ignored and the current position is the
    // reference.
    POINT ref = updateCp ? toDevice(dc, dc->st.cur.x, dc->st.cur.y) : toDevice(dc, x, y);
    RECT devRect{};
    if (rc) {
        POINT a = toDevice(dc, rc->left, rc->top), b = toDevice(dc, rc->right, rc->bottom);
        // A mapping may flip an axis, so the corners are sorted to keep width and height from
        // going negative.
        devRect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    std::vector<int> adv;
    if (dx) {
        adv.resize(size_t(n));
        // dx needs one entry per UTF-16 unit, so a surrogate pair takes two.
        for (int i = 0; i < n; ++i) adv[size_t(i)] = deviceLen(dc, dx[i], false) * (dx[i] < 0 ? -1 : 1);
    } else {
        adv = advancesOf(dc, f, text, n);
    }
    record(dc, "ExtTextOutW", {int(ref.x), int(ref.y), int(options), int(devRect.left), int(devRect.top),
                               int(devRect.right), int(devRect.bottom)},
           n > 0 ? std::u16string(text, size_t(n)) : std::u16string());
    int endX = ref.x;
    outputText(dc, f, ref, text, n, adv, options, rc ? &devRect : nullptr, dc->st.textAlign, &endX);
    if (updateCp) {
        // The current position moves to the end of the text (left alignment).
        POINT p{endX, ref.y};
        // The current position is kept in logical units, while endX is in device pixels.
        DPtoLP(hdc, &p, 1);
        dc->st.cur.x = p.x;
    }
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    // Refused before the cast to UINT would turn it into a huge length.
    if (count < 0) return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

namespace {

struct Layout {
    DcObj* dc;
    const ResolvedFont* f;
    int tabWidth = 0;  // device pixels; 0 means tabs are not expanded
    // drawTextLayout leaves this at 0, so tab stops count from the start of the line.
    int tabOrigin = 0;

    // Width of a piece of text starting at pixel x0 of its line.
    int width(const std::u16string& s, int x0 = 0) const {
        std::vector<int> adv = textAdvances(dc, f, s.data(), int(s.size()));
        int w = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == u'\t' && tabWidth > 0) {
                // A tab runs to the next stop: with a tabWidth of 40 and pos 30 it adds 10, and at
                // pos 40, already on a stop, it adds a full 40.
                int pos = x0 + w - tabOrigin;
                w += tabWidth - (pos % tabWidth);
                continue;
            }
            w += adv[i];
        }
        return w;
    }
};

// prefixAt indexes the text after the marks are gone, so every step that cuts the text must shift
// or clear it.
struct Line {
    std::u16string text;
    int prefixAt = -1;  // index of the underlined character, or -1
    bool broken = false;  // a word break ended it (not the paragraph's end)
};

// Takes the prefix marks out of a line: "&x" underlines x, "&&" is "&".
Line stripPrefix(const std::u16string& s, bool noPrefix, bool hide) {
    Line l;
    if (noPrefix) {
        l.text = s;
        return l;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        // "Save && E&xit" becomes "Save & Exit" with prefixAt 8, the x. If there are several marks
        // the last one wins, and a lone & at the very end is dropped.
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&' && !hide) l.prefixAt = int(l.text.size());
            l.text += s[i];
        } else if (s[i] != u'&') {
            l.text += s[i];
        }
    }
    return l;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// Widths of the prefixes of s: out[n] is the width of s[0, n).
std::vector<int> prefixWidths(const Layout& L, const std::u16string& s) {
    // One entry more than s has units, so back() is valid, and 0, even for an empty string. The
    // tab arithmetic has to match Layout::width, since widths from both are added and compared.
    std::vector<int> out(s.size() + 1, 0);
    std::vector<int> adv = textAdvances(L.dc, L.f, s.data(), int(s.size()));
    for (size_t i = 0; i < s.size(); ++i) {
        int w = out[i];
        if (s[i] == u'\t' && L.tabWidth > 0) w += L.tabWidth - ((w - L.tabOrigin) % L.tabWidth);
        else w += adv[i];
        out[i + 1] = w;
    }
    return out;
}

// Shortens text to fit width, ending with "..." (at a character, or at a word).
std::u16string endEllipsis(const Layout& L, const std::u16string& s, int width, bool atWord) {
    std::vector<int> pw = prefixWidths(L, s);
    if (pw.back() <= width) return s;
    const std::u16string dots = u"...";
    int dotsW = L.width(dots);
    // Tries cuts from the longest down, dropping at least one unit; at n = 0 only the dots are
    // left.
    for (size_t n = s.size(); n-- > 0;) {
        // At word level only a blank is a place to cut: "open the file" tries "open the..." and
        // then "open...". Index 0 is let through so that a single long word can still become the
        // dots alone.
        if (atWord && n > 0 && !isSpace(s[n])) continue;
        size_t keep = n;
        while (atWord && keep > 0 && isSpace(s[keep - 1])) --keep;
        if (pw[keep] + dotsW <= width) return s.substr(0, keep) + dots;
    }
    // With no room even for the dots the line becomes empty.
    return dotsW <= width ? dots : std::u16string();
}

// Keeps the end of a path: "...\\last\\part", cutting from the front of the
// part before the last separator.
std::u16string pathEllipsis(const Layout& L, const std::u16string& s, int width) {
    if (L.width(s) <= width) return s;
    size_t sep = s.find_last_of(u"\\/");
    if (sep == std::u16string::npos) return endEllipsis(L, s, width, false);
    // The tail keeps its separator: for "C:\work\notes.txt" it is "...\notes.txt", and the loop
    // tries "C:\wor...\notes.txt", then "C:\wo...\notes.txt", down to the tail alone.
    std::u16string tail = u"..." + s.substr(sep);
    std::u16string head = s.substr(0, sep);
    std::vector<int> pw = prefixWidths(L, head);
    int tailW = L.width(tail);
    for (size_t n = head.size(); n-- > 0;)
        if (pw[n] + tailW <= width) return head.substr(0, n) + tail;
    return tailW <= width ? tail : endEllipsis(L, tail, width, false);
}

}  // namespace

namespace {

// Does the work for the whole DrawText family. Layout runs in device pixels and only the results
// turn back into logical units. Returns the height of the text, or 0 when an argument or the font
// is refused.
int drawTextLayout(HDC hdc, LPWSTR text, int count, RECT* rc, UINT format, DRAWTEXTPARAMS* params, bool justify) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !rc) return 0;
    int n = textLen(text, count);
    if (n < 0) return 0;
    const ResolvedFont* f = resolveFont(dc);
    if (!f) return 0;
    const FontMetrics& m = metricsOf(f);
    if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;

    // With DT_TABSTOP the tab length sits in bits 8-15 of the format.
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        tabChars = int((format >> 8) & 0xFF);
        // These bits double as flags and must go once the length is read: a tab length of 4 is
        // 0x0400, the bit of DT_CALCRECT, and would turn drawing into measuring.
        format &= ~0xFF00u;
        format |= DT_TABSTOP;
    }
    if (params && params->iTabLength > 0) tabChars = params->iTabLength;
    int leftMargin = params ? deviceLen(dc, params->iLeftMargin, false) : 0;
    int rightMargin = params ? deviceLen(dc, params->iRightMargin, false) : 0;

    POINT a = toDevice(dc, rc->left, rc->top), b = toDevice(dc, rc->right, rc->bottom);
    RECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // Noted here because the sorted box no longer shows which way the logical y axis runs;
    // DT_CALCRECT needs it.
    bool yUp = b.y < a.y;
    Layout L{dc, f};
    // Both factors are at least 1, since a tabWidth of 0 would mean that tabs are not expanded.
    // Eight characters of 7 pixels give stops every 56 pixels.
    if (format & DT_EXPANDTABS) L.tabWidth = std::max(1, tabChars) * std::max(1, m.aveCharWidth);
    int left = box.left + leftMargin, right = box.right - rightMargin;
    int avail = right - left;
    bool single = format & DT_SINGLELINE;
    bool wrap = (format & DT_WORDBREAK) && !single;
    int lineH = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);

    // Split into lines (CR, LF, CR LF), then wrap.
    std::u16string all(text ? text : u"", size_t(n));
    std::vector<std::u16string> paras;
    if (single) {
        std::u16string t;
        // Line breaks vanish without a blank in their place, so "ab", LF, "cd" is drawn as "abcd".
        for (char16_t c : all)
            if (c != u'\r' && c != u'\n') t += c;
        paras.push_back(t);
    } else {
        std::u16string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == u'\r' || all[i] == u'\n') {
                paras.push_back(cur);
                cur.clear();
                // Skips the LF of a CR LF pair, which would otherwise count as a second, empty
                // line.
                if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
            } else {
                cur += all[i];
            }
        }
        paras.push_back(cur);
    }
    bool noPrefix = format & DT_NOPREFIX;
    bool hidePrefix = format & DT_HIDEPREFIX;
    std::vector<Line> lines;
    for (const std::u16string& p : paras) {
        // Marks go before wrapping so that they take up no width.
        Line whole = stripPrefix(p, noPrefix, hidePrefix);
        if (!wrap) {
            lines.push_back(whole);
            continue;
        }
        // Greedy word wrap: break after spaces; trailing spaces are dropped.
        const std::u16string& s = whole.text;
        const std::vector<int> adv = textAdvances(dc, f, s.data(), int(s.size()));
        size_t start = 0;
        // The loop below does not run for an empty paragraph, which still has to take up a line.
        if (s.empty()) lines.push_back(whole);
        while (start < s.size()) {
            size_t end = start, lastBreak = std::u16string::npos;
            int w = 0;  // width of s[start, end)
            while (end < s.size()) {
                // Noted before the width test, so a blank that itself overflows can still end the
                // line. With 10 pixels per unit and 50 available, "hello world" overflows at the
                // blank after "hello", and that word stays whole on its line.
                if (isSpace(s[end])) lastBreak = end;
                if (s[end] == u'\t' && L.tabWidth > 0) w += L.tabWidth - ((w - L.tabOrigin) % L.tabWidth);
                else w += adv[end];
                // The second condition lets at least one unit onto each line, however small or
                // negative avail is, so start moves on and the loop ends.
                if (w > avail && end > start) break;
                ++end;
            }
            size_t next;
            if (end >= s.size()) {
                next = s.size();
            } else if (lastBreak != std::u16string::npos && lastBreak >= start) {
                end = lastBreak;
                next = lastBreak + 1;
            } else if (format & DT_EDITCONTROL) {
                next = end;  // a word wider than the line breaks inside
            } else {
                // A word wider than the line stays whole.
                while (end < s.size() && !isSpace(s[end])) ++end;
                next = end;
            }
            Line l;
            l.text = s.substr(start, end - start);
            while (!l.text.empty() && isSpace(l.text.back())) l.text.pop_back();
            // Moves the underline into the line that holds it: prefixAt 8 in a line starting at 6
            // becomes 2.
            if (whole.prefixAt >= int(start) && whole.prefixAt < int(end))
                l.prefixAt = whole.prefixAt - int(start);
            // Stays false on a paragraph's last line, which justification must leave at its
            // natural width.
            l.broken = next < s.size();
            lines.push_back(l);
            start = next;
            while (start < s.size() && s[start] == u' ') ++start;
        }
    }
    if (lines.empty()) lines.push_back({});

    // Ellipses: on a single line, or the lines that do not fit.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (Line& l : lines) {
            std::u16string t;
            if (format & DT_PATH_ELLIPSIS) t = pathEllipsis(L, l.text, avail);
            else t = endEllipsis(L, l.text, avail, (format & DT_WORD_ELLIPSIS) != 0);
            if (t != l.text) {
                l.text = t;
                // When the dots end the line, the last three units are not the original text.
                // "Save as" with prefixAt 5, cut to "Save...", has only 4 original units left, so
                // the underline goes.
                if (l.prefixAt >= int(t.size()) - 3) l.prefixAt = -1;
            }
        }
        if ((format & DT_MODIFYSTRING) && text && count != 0 && lines.size() == 1) {
            const std::u16string& t = lines[0].text;
            // Never writes past the n units that were passed in; the terminator is added only when
            // the result is shorter than that.
            for (size_t i = 0; i < t.size() && int(i) < n; ++i) text[i] = t[i];
            if (t.size() < size_t(n)) text[t.size()] = 0;
        }
    }
    // An edit control does not show a partial last line.
    if ((format & DT_EDITCONTROL) && !(format & DT_CALCRECT) && !single) {
        // A box 50 high with lines of 16 keeps 3 lines, and even a very low box keeps one. Cutting
        // here also keeps the dropped lines out of the returned height.
        int fit = std::max(1, (box.bottom - box.top) / std::max(1, lineH));
        if (int(lines.size()) > fit) lines.resize(size_t(fit));
    }

    int maxW = 0;
    for (const Line& l : lines) maxW = std::max(maxW, L.width(l.text));
    int textH = int(lines.size()) * lineH;
    int logicalH = int(logicalLen(dc, textH, true));

    // Measuring ends here, before anything is recorded or drawn. The left and top edges stay as
    // the caller set them.
    if (format & DT_CALCRECT) {
        if (n == 0) {
            rc->right = rc->left;
            rc->bottom = rc->top;
            return 0;
        }
        // The margins are included because drawing into the resulting rectangle takes them off
        // again.
        int wLog = int(logicalLen(dc, maxW + leftMargin + rightMargin, false));
        rc->right = rc->left + wLog;
        // With y growing upwards, a top of 100 and a height of 16 give a bottom of 84.
        rc->bottom = rc->top + (yUp ? -logicalH : logicalH);
        return logicalH;
    }

    int top = box.top;
    if (single) {
        // A box 30 high and a line of 16 leave 14, so the line starts 7 below the top. Text of
        // several lines always starts at the top.
        if (format & DT_VCENTER) top = box.top + ((box.bottom - box.top) - lineH) / 2;
        else if (format & DT_BOTTOM) top = box.bottom - lineH;
    }
    record(dc, "DrawTextW", {int(box.left), int(box.top), int(box.right), int(box.bottom), int(format)}, all);

    bool wasRecording = dc->recording;
    dc->recording = false;
    DcState saved = dc->st;
    if (!(format & DT_NOCLIP)) {
        Region r = Region::fromRect(box);
        selectClip(dc, &r, RGN_AND);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        int w = L.width(l.text);
        int x = left;
        // A line wider than the room gets a negative offset and sticks out equally on both sides.
        if (format & DT_CENTER) x = left + (avail - w) / 2;
        else if (format & DT_RIGHT) x = right - w;
        int y = top + int(i) * lineH;
        // Tabs become gaps: draw the pieces between them.
        std::vector<int> adv = advancesOf(dc, f, l.text.data(), int(l.text.size()));
        if (justify && l.broken && w < avail) {
            // The room left goes to the blanks between the words.
            int blanks = 0;
            for (char16_t c : l.text) blanks += c == u' ' ? 1 : 0;
            int extra = avail - w;
            for (size_t k = 0, seen = 0; blanks > 0 && k < l.text.size(); ++k) {
                if (l.text[k] != u' ') continue;
                // The remainder goes to the first blanks, one pixel each: 10 pixels over 3 blanks
                // are shared out as 4, 3 and 3.
                adv[k] += extra / blanks + (int(seen) < extra % blanks ? 1 : 0);
                ++seen;
            }
            // The stretched line fills the room, so the centred or right-aligned x worked out
            // above no longer applies.
            if (blanks > 0) x = left;
        }
        if (L.tabWidth > 0) {
            int pos = 0;
            for (size_t k = 0; k < l.text.size(); ++k) {
                // Comes after justification because a tab's gap depends on the final advances
                // before it.
                if (l.text[k] == u'\t') adv[k] = L.tabWidth - ((pos - L.tabOrigin) % L.tabWidth);
                pos += adv[k];
            }
        }
        outputText(dc, f, {x, y}, l.text.data(), int(l.text.size()), adv, 0, nullptr,
                   TA_LEFT | TA_TOP, nullptr);
        // The index was checked before trailing blanks were trimmed, so it may lie past the end of
        // the line.
        if (l.prefixAt >= 0 && l.prefixAt < int(l.text.size())) {
            int px = x;
            for (int k = 0; k < l.prefixAt; ++k) px += adv[size_t(k)];
            cairo_t* cr = beginDraw(dc);
            if (cr) {
                setColor(cr, dc->st.textColor);
                // A bar one pixel high, just under the baseline at y + ascent. The extra character
                // spacing is left out of its width.
                cairo_rectangle(cr, px, y + m.ascent + 1, adv[size_t(l.prefixAt)] - dc->st.charExtra, 1);
                cairo_fill(cr);
            }
        }
    }
    dc->st.hasClip = saved.hasClip;
    dc->st.clip = saved.clip;
    dc->recording = wasRecording;
    if (params) params->uiLengthDrawn = UINT(n);
    // The height here runs from the top of the box to the bottom of the line: an offset of 7 and a
    // line of 16 give 23.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return int(logicalLen(dc, top - box.top + lineH, true));
    return logicalH;
}

}  // namespace

// Passes DT_MODIFYSTRING on, so with that flag text must be a writable buffer.
int DrawTextExW(HDC hdc, LPWSTR text, int count, RECT* rc, UINT format, DRAWTEXTPARAMS* params) {
    return drawTextLayout(hdc, text, count, rc, format, params, false);
}

// Taking out DT_MODIFYSTRING is what allows the const_cast: the layout then only reads the text.
int lvDrawTextJustified(HDC hdc, LPCWSTR text, int count, RECT* rc, UINT format) {
    return drawTextLayout(hdc, const_cast<LPWSTR>(text), count, rc, format & ~DT_MODIFYSTRING, nullptr, true);
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rc, UINT format) {
    // Without DT_MODIFYSTRING the text is only read.
    return DrawTextExW(hdc, const_cast<LPWSTR>(text), count, rc, format & ~DT_MODIFYSTRING, nullptr);
}

LONG TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR text, int count, int tabCount, const int* tabs,
                    int tabOrigin) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || count < 0 || (count > 0 && !text) || tabCount < 0 || (tabCount > 0 && !tabs)) return 0;
    const ResolvedFont* f = resolveFont(dc);
    if (!f) return 0;
    std::vector<int> adv = advancesOf(dc, f, text, count);
    int dev0 = toDevice(dc, tabOrigin, 0).x;
    POINT ref = toDevice(dc, x, y);
    int pos = ref.x;
    // A single tab value repeats; without one, stops come every eight average characters. That
    // spacing also serves beyond the end of a longer list.
    int every = tabCount == 1 ? deviceLen(dc, tabs[0], false) : 8 * metricsOf(f).aveCharWidth;
    for (int i = 0; i < count; ++i) {
        if (text[i] == u'\t') {
            int next = -1;
            if (tabCount > 1) {
                // Takes the first stop right of pos, so the list has to be in ascending order.
                for (int k = 0; k < tabCount; ++k) {
                    int t = dev0 + deviceLen(dc, tabs[k], false);
                    if (t > pos) {
                        next = t;
                        break;
                    }
                }
            }
            // With dev0 at 0 and stops every 40, pos 95 goes to (95 / 40 + 1) * 40 = 120.
            if (next < 0 && every > 0) next = dev0 + ((pos - dev0) / every + 1) * every;
            adv[size_t(i)] = next > pos ? next - pos : 0;
        }
        pos += adv[size_t(i)];
    }
    record(dc, "TabbedTextOutW", {int(ref.x), int(ref.y)}, std::u16string(text, size_t(count)));
    bool wasRecording = dc->recording;
    dc->recording = false;
    outputText(dc, f, ref, text, count, adv, 0, nullptr, dc->st.textAlign, nullptr);
    dc->recording = wasRecording;
    int w = pos - ref.x;
    // Width goes in the low word and height in the high word, each cut to 16 bits.
    return MAKELONG(WORD(logicalLen(dc, w, false)), WORD(logicalLen(dc, metricsOf(f).height, true)));
}
