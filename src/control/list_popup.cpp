// The drop-down list popup ("qvlxlbnet105"): a self-drawn single-selection
// list of display texts. Items are drawn one line each in the report's list
// colours, the selection in the highlight colours; the list scrolls by its
// own scroll bar and the wheel, follows the pointer while the button is
// down (scrolling when the pointer leaves the lines, also on a 100 ms
// timer) and tells the report window of a pick when the button comes up.
#include "control/popup_windows.h"

#include <algorithm>
#include <cstring>

#include "control/control_services.h"
#include "control/wheel_helper.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// The property holds a number, not a pointer. ControlId adds kFirstColumnId to it, so 3 gives
// control id 13, and a window without the property reads as 0 and gives 10.
constexpr char16_t kSlotProperty[] = u"lxprop";
constexpr UINT_PTR kTrackTimer = 2;
constexpr UINT kTrackInterval = 100;
constexpr int kFirstColumnId = 10;
constexpr int kQueryListId = 7;
constexpr LRESULT kNoActivate = 3;

// A null text becomes an empty view, which the searches answer with -1. The view borrows the
// sender's buffer, so it must not be kept beyond the message.
std::u16string_view View(LPARAM text) {
    const auto* p = reinterpret_cast<const char16_t*>(text);
    return p != nullptr ? std::u16string_view(p) : std::u16string_view();
}

}  // namespace

bool BeginsFolded(std::u16string_view text, std::u16string_view prefix) {
    // The length test keeps text[i] in range below. An empty prefix matches everything, which is
    // why FindPrefix turns empty text away first.
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (text16::FoldCase(text[i]) != text16::FoldCase(prefix[i])) return false;
    }
    return true;
}

// With 10 items, 4 lines and first 5, SB_PAGEDOWN asks for 9 and is held to 6, the last position
// that still fills the window. SB_PAGEUP gives 1. Codes not listed keep the present first item.
int32_t ListScrollTarget(int code, int32_t position, int32_t first, int32_t count, int32_t lines) {
    int32_t target = first;
    switch (code) {
    case SB_LINEUP: target = first - 1; break;
    case SB_LINEDOWN: target = first + 1; break;
    case SB_PAGEUP: target = first - lines; break;
    case SB_PAGEDOWN: target = first + lines; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = position; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = count - lines; break;
    default: break;
    }
    // This must come before the min: when everything fits, count - lines is zero or negative and
    // would not be a usable position.
    if (target < 0 || lines >= count) return 0;
    return std::min(target, count - lines);
}

LRESULT ListPopupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PopupClassProc<LXListBoxCtrl>(window, message, wParam, lParam);
}

LRESULT LXListBoxCtrl::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    window = hwnd;
    // The instance is borrowed and may end before the popup does, so it is checked with
    // IsLiveInstance before each use.
    instance_ = create != nullptr ? static_cast<LXInstance*>(create->lpCreateParams) : nullptr;
    const DWORD style = create != nullptr ? DWORD(create->style) : 0;
    scrollBar_ = (style & WS_VSCROLL) != 0;
    sorted_ = (style & listPopupSorted) != 0;
    keepOpen_ = (style & listPopupKeepOpen) != 0;
    rightToLeft_ = (style & listPopupRightToLeft) != 0;
    // No font has been set yet, so this measures the device context's default font. WM_SETFONT
    // measures again.
    ItemHeightFromFont();
    return 0;
}

HWND LXListBoxCtrl::Report() const {
    return instance_ != nullptr && IsLiveInstance(instance_) ? instance_->window : nullptr;
}

int LXListBoxCtrl::ControlId() const {
    if (instance_ != nullptr && IsLiveInstance(instance_) && instance_->queryListWindow == window) return kQueryListId;
    return int(reinterpret_cast<intptr_t>(GetPropW(window, kSlotProperty))) + kFirstColumnId;
}

void LXListBoxCtrl::ItemHeightFromFont() {
    HDC dc = GetDC(window);
    HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(window, dc);
    itemHeight_ = tm.tmHeight + tm.tmExternalLeading + 1;
}

// Must run after a change of size, font or items, since lines_, allVisible_ and first_ depend on
// all three. Only whole lines count: a height of 100 with items of 17 gives 5 lines, and with 12
// items first_ is held to 0..7.
void LXListBoxCtrl::Recompute() {
    const auto count = int32_t(items_.size());
    lines_ = itemHeight_ > 0 ? height_ / itemHeight_ : 0;
    allVisible_ = lines_ >= count;
    if (scrollBar_ && count > lines_) {
        SetScrollRange(window, SB_VERT, 0, count - lines_, FALSE);
        first_ = std::clamp<int32_t>(first_, 0, count - lines_);
        SetScrollPos(window, SB_VERT, first_, TRUE);
    } else {
        // A range of 0 to 0 hides the scroll bar. A popup created without WS_VSCROLL also comes
        // here, so its list returns to the top at each recompute.
        SetScrollRange(window, SB_VERT, 0, 0, TRUE);
        first_ = 0;
    }
}

// The target is not checked here; callers pass one already within the list.
void LXListBoxCtrl::ScrollTo(int32_t target) {
    if (target == first_) return;
    const int32_t old = first_;
    first_ = target;
    SetScrollPos(window, SB_VERT, first_, TRUE);
    UpdateWindow(window);
    RECT area{0, 0, width_, lines_ * itemHeight_};
    // Going from first item 2 to 5 with 17-pixel items moves the picture by -51, that is upwards.
    // The uncovered strip is invalidated, and the UpdateWindow that follows paints it at once.
    ScrollWindow(window, 0, (old - first_) * itemHeight_, &area, &area);
    UpdateWindow(window);
}

// Scrolls no further than needed. With 5 lines and first 2, item 9 makes first 5, so it becomes
// the bottom line; an item already in view moves nothing.
void LXListBoxCtrl::ShowItem(int32_t index) {
    if (index < first_) {
        ScrollTo(index);
    } else if (lines_ > 0 && index >= first_ + lines_) {
        ScrollTo(index - lines_ + 1);
    }
}

void LXListBoxCtrl::RedrawItem(int32_t index) {
    // An index of -1 (no selection) also leaves here, because first_ is not negative. Select can
    // therefore pass the old and new selection unchecked.
    if (index < first_ || index >= first_ + lines_) return;
    RECT r{0, (index - first_) * itemHeight_, width_, (index - first_ + 1) * itemHeight_};
    InvalidateRect(window, &r, TRUE);
}

void LXListBoxCtrl::Select(int32_t index) {
    if (index == selected_) return;
    RedrawItem(selected_);
    selected_ = index;
    RedrawItem(selected_);
}

void LXListBoxCtrl::Track(int y) {
    // The flag turns away a nested call while the scrolling and painting below send messages. A
    // positive lines_ also means itemHeight_ is positive, so the division further down cannot be
    // by zero.
    if (inTrack_ || lines_ <= 0 || items_.empty()) return;
    inTrack_ = true;
    const auto count = int32_t(items_.size());
    // With the mouse captured, y can lie above or below the window. Each call scrolls by one line
    // at most, so a pointer resting outside scrolls on at the pace of the timer.
    if (y < 0) {
        if (first_ > 0) ScrollTo(first_ - 1);
        Select(first_);
    } else if (y >= lines_ * itemHeight_) {
        if (first_ + lines_ < count) ScrollTo(first_ + 1);
        // The min covers a list shorter than the window: 3 items in 5 lines select item 2, not 4.
        Select(std::min(first_ + lines_, count) - 1);
    } else {
        // With first 2 and 17-pixel items, y 40 gives 2 + 2 = 4. A y in the blank space under the
        // last item leaves the selection alone.
        int32_t index = first_ + y / itemHeight_;
        if (index < count) Select(index);
    }
    UpdateWindow(window);
    inTrack_ = false;
}

void LXListBoxCtrl::EndTracking() {
    if (timer_ != 0) KillTimer(window, timer_);
    timer_ = 0;
    // Cleared before the capture is released and the report is told, so messages arriving
    // meanwhile no longer track.
    tracking_ = false;
    ReleaseCapture();
    if (!keepOpen_) ShowWindow(window, SW_HIDE);
    if (HWND report = Report()) {
        // Keep this last: the send is synchronous, and a handler that destroyed the popup would
        // delete this object through Destroy.
        SendMessageW(report, WM_COMMAND, MAKEWPARAM(WORD(ControlId()), listPicked), reinterpret_cast<LPARAM>(window));
    }
}

void LXListBoxCtrl::Erase(HDC dc) {
    HWND report = Report();
    // The report window is asked for the brush as the parent of a standard list box would be. That
    // brush is not deleted here; only the one made below is.
    auto brush = report != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(report, WM_CTLCOLORLISTBOX,
                                                                            reinterpret_cast<WPARAM>(dc),
                                                                            reinterpret_cast<LPARAM>(window)))
                                   : nullptr;
    RECT client{0, 0, width_, height_};
    if (brush != nullptr) {
        FillRect(dc, &client, brush);
        return;
    }
    const COLORREF back = instance_ != nullptr && IsLiveInstance(instance_) ? COLORREF(instance_->backgroundColor & 0xFFFFFF)
                                                                          : GetSysColor(COLOR_WINDOW);
    HBRUSH own = CreateSolidBrush(back);
    FillRect(dc, &client, own);
    DeleteObject(own);
}

void LXListBoxCtrl::Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (dc == nullptr) return;
    HWND report = Report();
    HGDIOBJ oldFont = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HBRUSH listBrush = report != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(
                                               report, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                               reinterpret_cast<LPARAM>(window)))
                                         : nullptr;
    HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (rightToLeft_) format |= DT_RIGHT | DT_RTLREADING;
    for (int32_t i = 0; i < lines_ && first_ + i < int32_t(items_.size()); ++i) {
        const int32_t index = first_ + i;
        RECT line{1, i * itemHeight_, width_, (i + 1) * itemHeight_};
        RECT meet{};
        // Lines outside the update rectangle are skipped, so a change of selection repaints little
        // more than the two lines RedrawItem invalidated.
        if (IntersectRect(&meet, &line, &ps.rcPaint) == FALSE) continue;
        const bool selected = index == selected_;
        HBRUSH fill = selected ? highlight : listBrush != nullptr ? listBrush : GetSysColorBrush(COLOR_WINDOW);
        FillRect(dc, &line, fill);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::optional<std::u16string>& text = items_[size_t(index)];
        // A null item still gets its line filled, so it can be seen as selected, but no text is
        // drawn.
        if (text.has_value()) DrawTextW(dc, text->c_str(), int(text->size()), &line, format);
    }
    SetBkMode(dc, oldMode);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    EndPaint(window, &ps);
}

int32_t LXListBoxCtrl::FindPrefix(int32_t start, std::u16string_view text) const {
    if (text.empty()) return -1;
    for (auto i = std::max<int32_t>(start, 0); i < int32_t(items_.size()); ++i) {
        if (items_[size_t(i)].has_value() && BeginsFolded(*items_[size_t(i)], text)) return i;
    }
    return -1;
}

// Only returns an index; the selection stays as it is. The search begins after the selection, so
// typing the same single letter again can step on to the next match once the caller has selected
// the last one.
int32_t LXListBoxCtrl::TypeAhead(std::u16string_view text) const {
    if (text.empty()) return -1;
    int32_t found = FindPrefix(selected_ + 1, text);
    if (found >= 0 || text.size() != 1) return found;
    // One character wraps round to the items before the selection.
    found = FindPrefix(0, text);
    return found >= 0 && found <= selected_ ? found : -1;
}

LRESULT LXListBoxCtrl::Destroy() {
    if (timer_ != 0) KillTimer(window, timer_);
    timer_ = 0;
    if (tracking_) ReleaseCapture();
    RemovePropW(window, kSlotProperty);
    // Later messages to the window, such as WM_NCDESTROY, must not reach the deleted object. With
    // the window long at 0, PopupClassProc hands them to DefWindowProcW.
    SetWindowLongPtrW(window, 0, 0);
    delete this;
    return 0;
}

LRESULT LXListBoxCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto count = int32_t(items_.size());
    switch (message) {
    case WM_DESTROY: return Destroy();
    case WM_ACTIVATE:
        // The popup is never activated (WM_MOUSEACTIVATE); should it be, it
        // keeps its items: only its destruction frees them.
        return 0;
    case WM_SIZE:
        width_ = LOWORD(uintptr_t(lParam));
        height_ = HIWORD(uintptr_t(lParam));
        Recompute();
        return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: Erase(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_MOUSEACTIVATE: return kNoActivate;
    case WM_SETFONT:
        // The font is not owned and is never deleted here, so it must outlive its use by the
        // popup.
        font_ = reinterpret_cast<HFONT>(wParam);
        ItemHeightFromFont();
        Recompute();
        if (lParam != 0) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_TIMER:
        // A tick still queued when tracking ended is ignored. The cursor is read directly because
        // a resting pointer sends no WM_MOUSEMOVE.
        if (wParam == timer_ && tracking_) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(window, &p);
            Track(p.y);
        }
        return 0;
    case WM_VSCROLL:
        if (!allVisible_) {
            ScrollTo(ListScrollTarget(LOWORD(uintptr_t(wParam)), int16_t(HIWORD(uintptr_t(wParam))), first_, count,
                                      lines_));
        }
        return 0;
    case WM_MOUSEMOVE:
        if (tracking_) Track(GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        // The press itself selects the line under it, before any movement. The capture then keeps
        // moves and the button's release coming here when the pointer leaves the window.
        Track(GET_Y_LPARAM(lParam));
        tracking_ = true;
        SetCapture(window);
        timer_ = SetTimer(window, kTrackTimer, kTrackInterval, nullptr);
        return 0;
    case WM_LBUTTONUP:
        if (tracking_) EndTracking();
        return 0;
    case WM_MOUSEWHEEL: return WheelHelper(nullptr).OnMouseWheel(window, wParam, lines_, true);
    case lbmAddItem: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        items_.push_back(text != nullptr ? std::optional<std::u16string>(text) : std::nullopt);
        Recompute();
        // count was taken before the item was appended, so it equals the new item's index.
        return count;
    }
    case lbmFindExact: {
        std::u16string_view text = View(lParam);
        if (text.empty()) return -1;
        for (auto i = std::max<int32_t>(int32_t(wParam), 0); i < count; ++i) {
            // Compares case-sensitively, unlike the prefix and character searches.
            if (items_[size_t(i)].has_value() && *items_[size_t(i)] == text) return i;
        }
        return -1;
    }
    case lbmCount: return count;
    case lbmGetSelection: return selected_;
    case lbmGetSelectedText: {
        // wParam is the buffer's capacity in characters, terminator included.
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const auto capacity = int32_t(wParam);
        if (buffer == nullptr || capacity < 1) return -1;
        buffer[0] = 0;
        if (selected_ < 0 || selected_ >= count) return -1;
        const std::u16string text = items_[size_t(selected_)].value_or(u"");
        // One place is kept for the terminator: capacity 5 and "Monday" copy "Mond" and return 4.
        // A selected null item gives an empty text and 0, not -1.
        const size_t n = std::min(text.size(), size_t(capacity - 1));
        std::memcpy(buffer, text.data(), n * sizeof(char16_t));
        buffer[n] = 0;
        return LRESULT(n);
    }
    case lbmRemoveAll:
        items_.clear();
        selected_ = -1;
        first_ = 0;
        Recompute();
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case lbmSelect: {
        const auto index = int32_t(wParam);
        if (index >= count) return -1;
        Select(index < 0 ? -1 : index);
        if (index >= 0) ShowItem(index);
        return 0;
    }
    case lbmSort:
        if (sorted_ && count > 1) {
            // Items are appended unsorted, so the sorted style takes effect only when this message
            // is sent. Null items sort as empty texts, and equal texts keep their order.
            std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
                return text16::Compare(a.value_or(u""), b.value_or(u"")) < 0;
            });
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case lbmFindChar: {
        const auto c = char16_t(wParam);
        for (int32_t step = 1; step <= count; ++step) {
            // With item 1 of 5 selected the order is 2, 3, 4, 0, 1, so the selected item is tried
            // last. With no selection it starts at 0, and an empty list never reaches the modulo.
            const int32_t i = (selected_ + step + count) % count;
            const auto& item = items_[size_t(i)];
            if (item.has_value() && !item->empty() && text16::FoldCase((*item)[0]) == text16::FoldCase(c)) return i;
        }
        return -1;
    }
    case lbmFindPrefix: {
        std::u16string_view text = View(lParam);
        const int32_t found = FindPrefix(int32_t(wParam), text);
        // Selects only when the found text equals the searched text, case included, yet returns
        // the prefix match either way. "an" finding "Anna" at 3 clears the selection and returns
        // 3. FindPrefix skips null items, so the dereference holds.
        Select(found >= 0 && *items_[size_t(found)] == text ? found : -1);
        UpdateWindow(window);
        return found;
    }
    case lbmShowItem: {
        const auto index = int32_t(wParam);
        if (index >= count) return -1;
        if (index < 0) {
            Select(-1);
            ScrollTo(0);
        } else {
            ShowItem(index);
        }
        return 0;
    }
    case lbmTypeAhead: return TypeAhead(View(lParam));
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
