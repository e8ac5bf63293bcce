#include "ole/ole_stored_object.h"

#include <cstdio>
#include <cstring>

#include "platform/com/storage.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

const char16_t oleControlPropertyStream[] = u"\u0003LXControlProperties";
const char16_t oleControlStorageName[] = u"\u0003LXControlStorage";

namespace {

// A stream of the object's storage whole; false when it is missing or does
// not read.
bool ReadStream(IStorage* root, const char16_t* name, std::vector<uint8_t>* out) {
    IStream* stream = nullptr;
    if (root->OpenStream(name, nullptr, stgmRead | stgmShareExclusive, 0, &stream) < 0) return false;
    ComStatStg stat{};
    bool ok = stream->Stat(&stat, statflagNoName) >= 0 && stat.size <= 0x7FFFFFFF;
    if (ok) {
        try {
            out->resize(size_t(stat.size));
        } catch (...) {
            ok = false;
        }
    }
    uint32_t read = 0;
    ok = ok && (out->empty() || stream->Read(out->data(), uint32_t(out->size()), &read) >= 0) &&
         read == out->size();
    stream->Release();
    return ok;
}

bool HasStream(IStorage* root, const char16_t* name) {
    IStream* stream = nullptr;
    if (root->OpenStream(name, nullptr, stgmRead | stgmShareExclusive, 0, &stream) < 0) return false;
    stream->Release();
    return true;
}

// A reader over bytes that stops at their end.
struct Cursor {
    const uint8_t* at;
    size_t left;
    bool Take(size_t n, const uint8_t** out = nullptr) {
        if (n > left) return false;
        if (out != nullptr) *out = at;
        at += n;
        left -= n;
        return true;
    }
    bool U32(uint32_t* out) {
        const uint8_t* p = nullptr;
        if (!Take(4, &p)) return false;
        *out = shReadLE32(p);
        return true;
    }
};

}  // namespace

bool ParseOlePresentation(const uint8_t* bytes, size_t size, OlePresentation* out) {
    Cursor c{bytes, size};
    uint32_t marker = 0;
    if (!c.U32(&marker)) return false;
    out->format = 0;
    if (marker == 0xFFFFFFFFu || marker == 0xFFFFFFFEu) {
        if (!c.U32(&out->format)) return false;
    } else if (marker != 0) {
        // A format known by its registered name: no picture this side draws.
        if (!c.Take(marker)) return false;
    }
    uint32_t device = 0;
    if (!c.U32(&device) || device < 4 || !c.Take(device - 4)) return false;
    uint32_t lindex = 0, advf = 0, reserved = 0, width = 0, height = 0, length = 0;
    if (!c.U32(&out->aspect) || !c.U32(&lindex) || !c.U32(&advf) || !c.U32(&reserved) || !c.U32(&width) ||
        !c.U32(&height) || !c.U32(&length)) {
        return false;
    }
    out->width = int32_t(width);
    out->height = int32_t(height);
    const uint8_t* data = nullptr;
    if (!c.Take(length, &data)) return false;
    try {
        out->data.assign(data, data + length);
    } catch (...) {
        return false;
    }
    return true;
}

std::u16string ParseCompObjUserType(const uint8_t* bytes, size_t size) {
    // A 28-byte header, then the user type as a counted ANSI text (the
    // count takes in its terminator).
    Cursor c{bytes, size};
    uint32_t length = 0;
    const uint8_t* text = nullptr;
    if (!c.Take(28) || !c.U32(&length) || !c.Take(length, &text)) return {};
    size_t n = 0;
    while (n < length && text[n] != 0) ++n;
    std::u16string ansi = text16::FromAnsi(std::string_view(reinterpret_cast<const char*>(text), n));
    // The clipboard format and the programmatic name follow; after them the
    // wide user type when the object wrote one.
    uint32_t marker = 0;
    if (!c.U32(&marker)) return ansi;
    if (marker == 0xFFFFFFFFu || marker == 0xFFFFFFFEu) {
        if (!c.Take(4)) return ansi;
    } else if (!c.Take(marker)) {
        return ansi;
    }
    if (!c.U32(&length) || !c.Take(length)) return ansi;
    uint32_t unicodeMarker = 0;
    if (!c.U32(&unicodeMarker) || unicodeMarker != 0x71B239F4u || !c.U32(&length) || length > c.left / 2 ||
        !c.Take(size_t(length) * 2, &text)) {
        return ansi;
    }
    std::u16string wide;
    for (uint32_t i = 0; i < length; ++i) {
        char16_t ch = char16_t(text[2 * i] | (text[2 * i + 1] << 8));
        if (ch == 0) break;
        wide.push_back(ch);
    }
    return wide.empty() ? ansi : wide;
}

bool DrawPackedDib(HDC dc, const RECT& rc, const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h{};
    h.biSize = shReadLE32(bytes);
    h.biWidth = int32_t(shReadLE32(bytes + 4));
    h.biHeight = int32_t(shReadLE32(bytes + 8));
    h.biPlanes = shReadLE16(bytes + 12);
    h.biBitCount = shReadLE16(bytes + 14);
    h.biCompression = shReadLE32(bytes + 16);
    h.biClrUsed = shReadLE32(bytes + 32);
    if (h.biSize < 40 || h.biSize > size || h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 ||
        h.biHeight < -32767 || h.biHeight > 32767) {
        return false;
    }
    const uint32_t bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (h.biCompression != 0 && !(h.biCompression == 3 && (bits == 16 || bits == 32))) return false;
    size_t colors = 0;
    if (bits <= 8) {
        size_t most = size_t(1) << bits;
        colors = h.biClrUsed != 0 && h.biClrUsed < most ? h.biClrUsed : most;
    }
    size_t infoSize = size_t(h.biSize) + colors * 4 + (h.biCompression == 3 && h.biSize == 40 ? 12 : 0);
    const size_t rows = size_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
    const size_t stride = (size_t(h.biWidth) * bits + 31) / 32 * 4;
    if (infoSize > size || stride * rows > size - infoSize) return false;
    // The header and colours as the drawing call takes them, aligned.
    std::vector<uint8_t> info(std::max(infoSize, sizeof(BITMAPINFO)), 0);
    std::memcpy(info.data(), bytes, infoSize);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader = h;
    bmi->bmiHeader.biSize = 40;
    if (h.biSize > 40) {
        // A longer header: the colours and masks follow it; the call reads
        // them right after the 40 bytes.
        std::memmove(info.data() + 40, bytes + h.biSize, infoSize - h.biSize);
    }
    int old = SetStretchBltMode(dc, HALFTONE);
    int drawn = StretchDIBits(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0, 0, h.biWidth,
                              int(rows), bytes + infoSize, bmi, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, old);
    return drawn != 0;
}

bool DrawMetafileBitmap(HDC dc, const RECT& rc, uint32_t format, const uint8_t* bytes, size_t size) {
    if (bytes == nullptr) return false;
    if (format == olePresEnhMetafile) {
        // Records: type and size, then the record's own fields.
        for (size_t at = 0; size >= 8 && at <= size - 8;) {
            uint32_t type = shReadLE32(bytes + at);
            uint32_t length = shReadLE32(bytes + at + 4);
            if (length < 8 || length > size - at || length % 4 != 0) return false;
            if (type == 81 && length >= 80) {  // a stretched bitmap
                const uint8_t* r = bytes + at;
                uint32_t infoAt = shReadLE32(r + 48), infoSize = shReadLE32(r + 52);
                uint32_t bitsAt = shReadLE32(r + 56), bitsSize = shReadLE32(r + 60);
                if (infoAt < 80 || infoSize < 40 || infoAt > length || infoSize > length - infoAt ||
                    bitsAt != infoAt + infoSize || bitsSize > length - bitsAt) {
                    return false;
                }
                return DrawPackedDib(dc, rc, r + infoAt, infoSize + bitsSize);
            }
            if (type == 14) return false;  // the end
            at += length;
        }
        return false;
    }
    if (format != olePresMetafilePict) return false;
    size_t at = 0;
    if (size >= 22 && shReadLE32(bytes) == 0x9AC6CDD7u) at = 22;  // the placeable header
    if (size - at < 18) return false;
    at += size_t(shReadLE16(bytes + at + 2)) * 2;
    while (at < size && size - at >= 6) {
        size_t length = size_t(shReadLE32(bytes + at)) * 2;
        uint16_t function = shReadLE16(bytes + at + 4);
        if (length < 6 || length > size - at) return false;
        if (function == 0) return false;  // the end
        size_t dib = function == 0x0F43 ? 28 : function == 0x0B41 ? 26 : 0;
        if (dib != 0 && length > dib) return DrawPackedDib(dc, rc, bytes + at + dib, length - dib);
        at += length;
    }
    return false;
}

std::unique_ptr<OleStoredObject> OleStoredObject::FromBytes(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || !IsCompoundFileSignature(bytes, size)) return nullptr;
    IStorage* root = nullptr;
    if (StgOpenStorageOnBytes(bytes, size, &root) < 0 || root == nullptr) return nullptr;
    std::unique_ptr<OleStoredObject> object;
    try {
        object.reset(new OleStoredObject);
        object->bytes_.assign(bytes, bytes + size);
        object->ReadDescription(root);
    } catch (...) {
        object.reset();
    }
    root->Release();
    return object;
}

void OleStoredObject::ReadDescription(IStorage* root) {
    ComStatStg stat{};
    if (root->Stat(&stat, statflagNoName) >= 0) classId_ = stat.clsid;
    std::vector<uint8_t> bytes;
    if (ReadStream(root, u"\u0001CompObj", &bytes)) userType_ = ParseCompObjUserType(bytes.data(), bytes.size());
    isControl_ = HasStream(root, oleControlPropertyStream);
    // The cache's streams are numbered from 000 without gaps.
    for (int i = 0; i < 1000; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", i);
        std::u16string name = u"\u0002OlePres";
        for (int k = 0; k < 3; ++k) name.push_back(char16_t(digits[k]));
        if (!ReadStream(root, name.c_str(), &bytes)) break;
        OlePresentation presentation;
        if (ParseOlePresentation(bytes.data(), bytes.size(), &presentation)) {
            presentations_.push_back(std::move(presentation));
        }
    }
}

const OlePresentation* OleStoredObject::PresentationFor(uint32_t aspect) const {
    auto draws = [](const OlePresentation& p) {
        return p.format == olePresDib || p.format == olePresMetafilePict || p.format == olePresEnhMetafile;
    };
    for (const OlePresentation& p : presentations_)
        if (p.aspect == aspect && draws(p)) return &p;
    for (const OlePresentation& p : presentations_)
        if (draws(p)) return &p;
    return nullptr;
}

void OleStoredObject::Draw(HDC dc, const RECT& rc, uint32_t aspect, const std::u16string& fallbackName) const {
    if (const OlePresentation* p = PresentationFor(aspect)) {
        const uint8_t* data = p->data.data();
        bool drawn = p->format == olePresDib ? DrawPackedDib(dc, rc, data, p->data.size())
                                             : DrawMetafileBitmap(dc, rc, p->format, data, p->data.size());
        if (drawn) return;
    }
    // The frame with the name of the object's kind.
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    const std::u16string& name = userType_.empty() ? fallbackName : userType_;
    if (name.empty()) return;
    RECT inner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF color = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, name.c_str(), int(name.size()), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, color);
    SetBkMode(dc, mode);
}
