#include "paint/text_services.h"

#include <algorithm>
#include <string>

#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"

namespace {

SIZE Extent(HDC dc, const char16_t* text, int32_t length) {
    SIZE size{0, 0};
    if (!GetTextExtentPointW(dc, text, length, &size)) {
        return SIZE{0, 0};
    }
    return size;
}

}  // namespace

SIZE MeasureText(HDC dc, const char16_t* text, int32_t length, bool stripAccelerators) {
    if (text == nullptr) {
        return SIZE{0, 0};
    }
    if (length < 0) {
        length = int32_t(std::char_traits<char16_t>::length(text));
    }
    std::u16string_view all(text, size_t(length));
    if (all.find(u'\r') != std::u16string_view::npos) {
        SIZE out{0, 0};
        int32_t lines = 0;
        int32_t tallest = 0;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(u'\r', start);
            std::u16string_view line = all.substr(start, end == std::u16string_view::npos ? all.npos : end - start);
            SIZE s = Extent(dc, line.data(), int32_t(line.size()));
            out.cx = std::max(out.cx, s.cx);
            tallest = std::max<int32_t>(tallest, s.cy);
            ++lines;
            if (end == std::u16string_view::npos) {
                break;
            }
            start = end + 1;
            if (start < all.size() && all[start] == u'\n') {
                ++start;
            }
        }
        out.cy = tallest * lines;
        return out;
    }
    if (stripAccelerators && length < 256 && all.find(u'&') != std::u16string_view::npos) {
        std::u16string shown;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == u'&') {
                if (i + 1 < all.size() && all[i + 1] == u'&') {
                    shown += u'&';
                    ++i;
                }
                continue;
            }
            shown += all[i];
        }
        return Extent(dc, shown.data(), int32_t(shown.size()));
    }
    return Extent(dc, text, length);
}

int32_t LineHeight(HDC dc) {
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc, &tm)) {
        return 0;
    }
    return tm.tmHeight + tm.tmExternalLeading;
}

void SetTextMapMode(HDC dc) {
    SetMapMode(dc, MM_TEXT);
}

UINT ObjectTextFormat(int32_t alignment, bool wrap, bool ellipsis) {
    UINT format = DT_NOPREFIX;
    if (alignment == 1) {
        format |= DT_RIGHT;
    } else if (alignment == 2) {
        format |= DT_CENTER;
    }
    if (wrap) {
        format |= DT_WORDBREAK;
    } else {
        format |= DT_SINGLELINE | DT_VCENTER;
    }
    if (ellipsis) {
        format |= DT_END_ELLIPSIS;
    }
    return format;
}

UINT ButtonTextFormat(int32_t horizontal, int32_t vertical) {
    UINT format = horizontal == 1 ? DT_LEFT : horizontal == 2 ? DT_RIGHT : DT_CENTER;
    switch (vertical) {
    case 1: return format | DT_SINGLELINE | DT_TOP;
    case 2: return format | DT_SINGLELINE | DT_BOTTOM;
    case 3: return format | DT_WORDBREAK;
    default: return format | DT_SINGLELINE | DT_VCENTER;
    }
}
