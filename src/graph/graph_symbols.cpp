/*
 * Keeps symbol bitmaps in a doubly linked list shared by reference count, and draws them stretched
 * around a centre point. A holder asks SymbolBitmapGet for a name and owns one reference to the
 * entry it gets, which it gives back when destroyed or set to another name. Entries link
 * themselves in when constructed and out when destroyed. SymbolBitmapFreeAll can empty the list
 * while holders still point at entries; these then have no bitmap and draw nothing.
 */
#include "graph/graph_symbols.h"

#include <cstdlib>
#include <vector>

#include "paint/picture_draw.h"
#include "platform/win/gdiconst.h"
#include "resources/symbol_bitmaps.h"

// ---- the cache ----

SymbolBitmap::SymbolBitmap(SymbolBitmap** head, const char16_t* name) : head_(head) {
    name_.Assign(name);
    bitmap_ = LoadSymbolBitmap(name);
    if (bitmap_ != nullptr) GetObjectW(bitmap_, sizeof description_, &description_);
    else if (name != nullptr && *name != 0) picture_ = shImageLoad(name);
    // The entry goes in front even when nothing loaded; SymbolBitmapGet then deletes it, and the
    // destructor takes it out again.
    next_ = *head;
    if (next_ != nullptr) next_->previous_ = this;
    *head = this;
}

SymbolBitmap::~SymbolBitmap() {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    shImageRelease(picture_);
    picture_ = nullptr;
    if (next_ != nullptr) next_->previous_ = previous_;
    // Without a previous entry this is the front one. After SymbolBitmapFreeAll head_ is null, so
    // a late destruction does not write to a list head that may be gone.
    if (previous_ != nullptr) previous_->next_ = next_;
    else if (head_ != nullptr && *head_ == this) *head_ = next_;
}

void SymbolBitmap::Draw(HDC reference, HDC dc, int centreX, int centreY, int width, int height, COLORREF color) {
    if (picture_ != nullptr) {
        // A picture keeps its colours; its transparent pixels leave what
        // lies below.
        const int left = int16_t(centreX - width / 2), top = int16_t(centreY - height / 2);
        DrawPicture(dc, *picture_, RECT{left, top, left + width, top + height}, PictureLook{});
        return;
    }
    SymbolBitmapDraw(bitmap_, reference, dc, centreX, centreY, width, height, color);
}

SymbolBitmap* SymbolBitmapGet(SymbolBitmap** head, const char16_t* name, const HeapObject* owner) {
    if (head == nullptr || name == nullptr || owner == nullptr) return nullptr;
    for (SymbolBitmap* e = *head; e != nullptr; e = e->next_) {
        if (e->name_.view() == std::u16string_view(name)) {
            ++e->references_;
            return e;
        }
    }
    SymbolBitmap* entry = HeapNewLike<SymbolBitmap>(owner, head, name);
    if (entry == nullptr) return nullptr;
    // An entry whose stored name differs from the one asked for could not be found by the next
    // search, so it is refused like one without a picture.
    if ((entry->bitmap_ == nullptr && entry->picture_ == nullptr) || entry->name_.view() != std::u16string_view(name)) {
        HeapDelete(entry);
        return nullptr;
    }
    return entry;
}

void SymbolBitmapRelease(SymbolBitmap* entry) {
    if (entry != nullptr && --entry->references_ <= 0) HeapDelete(entry);
}

void SymbolBitmapFreeAll(SymbolBitmap** head) {
    if (head == nullptr) return;
    // The entries themselves stay, with their links, so that a holder can still release its own
    // later.
    for (SymbolBitmap* e = *head; e != nullptr; e = e->next_) {
        if (e->bitmap_ != nullptr) DeleteObject(e->bitmap_);
        e->bitmap_ = nullptr;
        shImageRelease(e->picture_);
        e->picture_ = nullptr;
        e->head_ = nullptr;
    }
    *head = nullptr;
}

// ---- drawing ----

int SymbolBitmapDraw(HBITMAP bitmap, HDC reference, HDC target, int centreX, int centreY, int width, int height,
                     COLORREF color) {
    BITMAP b{};
    if (bitmap == nullptr || target == nullptr || GetObjectW(bitmap, sizeof b, &b) == 0) return 0;
    if (reference == nullptr) reference = target;
    if (color == COLORREF(-1)) color = GetTextColor(reference);
    color &= 0x00FFFFFFu;
    const int left = int16_t(centreX - width / 2), top = int16_t(centreY - height / 2);
    HDC memory = CreateCompatibleDC(reference);
    if (memory == nullptr) return 0;
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (b.bmPlanes * b.bmBitsPixel == 1) {
        const COLORREF text = GetTextColor(target), back = GetBkColor(target);
        // A blit from a one-bit bitmap turns 0 bits into the target's text colour and 1 bits into
        // its background colour. Black and white under AND therefore blacken the 0 bits and leave
        // the target as it is under the 1 bits.
        SetTextColor(target, RGB(0, 0, 0));
        SetBkColor(target, RGB(255, 255, 255));
        StretchBlt(target, left, top, width, height, memory, 0, 0, b.bmWidth, b.bmHeight, SRCAND);
        const bool monoDevice = GetDeviceCaps(reference, PLANES) * GetDeviceCaps(reference, BITSPIXEL) == 1;
        if (!monoDevice) {
            // Now the 0 bits carry the ink and the 1 bits are black, so OR fills the blackened
            // shape and changes nothing elsewhere.
            SetTextColor(target, color);
            SetBkColor(target, RGB(0, 0, 0));
            StretchBlt(target, left, top, width, height, memory, 0, 0, b.bmWidth, b.bmHeight, SRCPAINT);
        }
        SetTextColor(target, text);
        SetBkColor(target, back);
    } else {
        // A colour bitmap: its colour 0 is the ink.
        const int bits = b.bmPlanes * b.bmBitsPixel;
        // Up to 8 bits a pixel there is a colour table, 16 entries for 4 bits; above that there is
        // none, and the pixels keep their own colours.
        const int entries = bits <= 8 ? 1 << bits : 0;
        std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + size_t(entries) * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = b.bmWidth;
        info->bmiHeader.biHeight = b.bmHeight;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = WORD(bits);
        info->bmiHeader.biCompression = BI_RGB;
        // Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, so 8 bytes.
        std::vector<unsigned char> pixels(size_t(((b.bmWidth * bits + 31) / 32) * 4) * size_t(std::abs(b.bmHeight)));
        // GetDIBits needs the bitmap to be selected in no context.
        SelectObject(memory, old);
        if (GetDIBits(memory, bitmap, 0, UINT(std::abs(b.bmHeight)), pixels.data(), info, DIB_RGB_COLORS) != 0) {
            if (entries > 0) {
                // GetDIBits fills the table, so the ink goes in afterwards.
                RGBQUAD* table = info->bmiColors;
                table[0] = RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
            }
            StretchDIBits(target, left, top, width, height, 0, 0, b.bmWidth, std::abs(b.bmHeight), pixels.data(), info,
                          DIB_RGB_COLORS, SRCCOPY);
        }
        DeleteDC(memory);
        return 0;
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    return 0;
}

// ---- holders ----

SymbolBitmapHolder::SymbolBitmapHolder(SymbolBitmap** head, const char16_t* name)
    : entry_(SymbolBitmapGet(head, name, this)) {}

SymbolBitmapHolder::~SymbolBitmapHolder() {
    SymbolBitmapRelease(entry_);
    entry_ = nullptr;
}

int SymbolBitmapHolderSet(SymbolBitmapHolder* holder, SymbolBitmap** head, const char16_t* name) {
    if (holder == nullptr) return -1;
    SymbolBitmap* entry = SymbolBitmapGet(head, name, holder);
    if (entry == nullptr) return -1;
    // Released after the new entry is held: with the same name a count of 1 goes to 2 and back,
    // where the other order would destroy the entry and load it again.
    SymbolBitmapRelease(holder->entry_);
    holder->entry_ = entry;
    return 0;
}

const char16_t* SymbolBitmapHolderName(const SymbolBitmapHolder* holder) {
    return holder != nullptr && holder->entry() != nullptr ? holder->entry()->name() : nullptr;
}
