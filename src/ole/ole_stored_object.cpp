#include "ole/ole_stored_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/diagnostic_warning.h"
#include "platform/com/storage.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"
#include "platform/win/metafile_player.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

const char16_t oleControlPropertyStream[] = u"\u0003LXControlProperties";
const char16_t oleControlStorageName[] = u"\u0003LXControlStorage";
const char16_t oleUnknownTypeName[] = u"Unknown Type";

namespace {

// True when the storage's directory lists an element of that name.
bool HasElement(IStorage* root, const char16_t* name) {
    IEnumStatStg* elements = nullptr;
    if (root->EnumElements(0, nullptr, 0, &elements) < 0 || elements == nullptr) return false;
    bool found = false;
    ComStatStg stat{};
    uint32_t fetched = 0;
    while (!found && elements->Next(1, &stat, &fetched) == 0 && fetched == 1) {
        found = stat.name != nullptr && std::u16string_view(stat.name) == name;
        ComTaskFree(stat.name);
    }
    elements->Release();
    return found;
}

// A stream of the object's storage whole; false when it is missing or does
// not read (*damaged set then when it is there but its bytes do not read).
bool ReadStream(IStorage* root, const char16_t* name, std::vector<uint8_t>* out, bool* damaged = nullptr) {
    IStream* stream = nullptr;
    if (root->OpenStream(name, nullptr, stgmRead | stgmShareExclusive, 0, &stream) < 0) {
        // A stream the directory names but whose chain does not read.
        if (damaged != nullptr && HasElement(root, name)) *damaged = true;
        return false;
    }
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
    if (!ok && damaged != nullptr) *damaged = true;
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

bool DrawMetafilePicture(HDC dc, const RECT& rc, uint32_t format, const uint8_t* bytes, size_t size) {
    if (format == olePresEnhMetafile) return PlayEnhMetafileBits(dc, rc, bytes, size);
    if (format == olePresMetafilePict) return PlayWinMetafileBits(dc, rc, bytes, size);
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
    if (ReadStream(root, u"\u0001CompObj", &bytes, &damaged_))
        userType_ = ParseCompObjUserType(bytes.data(), bytes.size());
    isControl_ = HasStream(root, oleControlPropertyStream);
    // The cache's streams are numbered from 000 without gaps.
    for (int i = 0; i < 1000; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", i);
        std::u16string name = u"\u0002OlePres";
        for (int k = 0; k < 3; ++k) name.push_back(char16_t(digits[k]));
        if (!ReadStream(root, name.c_str(), &bytes, &damaged_)) break;
        // A presentation cut short (its picture longer than the stream)
        // shows nothing: what the object stored for others is partly lost.
        OlePresentation presentation;
        if (ParseOlePresentation(bytes.data(), bytes.size(), &presentation)) {
            presentations_.push_back(std::move(presentation));
        } else {
            damaged_ = true;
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
        bool drawn = p->format == olePresDib ? DrawPackedDibBits(dc, rc, data, p->data.size())
                                             : DrawMetafilePicture(dc, rc, p->format, data, p->data.size());
        if (drawn) return;
    }
    DrawOleFrame(dc, rc, userType_.empty() ? fallbackName : userType_);
}

namespace {

// The font of the kind's name: the device context's own, whose height is
// in the device's pixels, is as high on a printer's page as on the screen
// (its pixels are finer: the height grows by as much), so that print shows
// the name at the size the preview shows it.
class FrameFont {
public:
    explicit FrameFont(HDC dc) : dc_(dc) {
        const int device = GetDeviceCaps(dc, LOGPIXELSY), screen = lvGdiScreen().dpi;
        LOGFONTW lf{};
        HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
        if (device <= screen || screen <= 0 || current == nullptr || GetObjectW(current, sizeof lf, &lf) == 0)
            return;
        lf.lfHeight = MulDiv(lf.lfHeight, device, screen);
        lf.lfWidth = MulDiv(lf.lfWidth, device, screen);
        font_ = CreateFontIndirectW(&lf);
        if (font_ != nullptr) old_ = SelectObject(dc, font_);
    }
    ~FrameFont() {
        if (font_ == nullptr) return;
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    FrameFont(const FrameFont&) = delete;
    FrameFont& operator=(const FrameFont&) = delete;

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

void DrawOleFrame(HDC dc, const RECT& rc, const std::u16string& name) {
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    RECT inner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    const int width = inner.right - inner.left, height = inner.bottom - inner.top;
    if (name.empty() || width <= 0 || height <= 0) return;
    const FrameFont font(dc);
    // The name in lines broken between its words, as many as the frame
    // holds, centred across and down; a word wider than the frame, and the
    // last line when more would follow, end in an ellipsis where they reach
    // its edge. The name is never cut at both ends.
    auto wide = [&](const std::u16string& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        return int(size.cx);
    };
    std::vector<std::u16string> lines;
    size_t at = 0;
    while (at < name.size()) {
        while (at < name.size() && name[at] == u' ') ++at;
        size_t end = name.find(u' ', at);
        std::u16string word = name.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
        at = end == std::u16string::npos ? name.size() : end;
        if (word.empty()) continue;
        if (!lines.empty() && !lines.back().empty() && wide(lines.back() + u" " + word) <= width) {
            lines.back() += u" " + word;
        } else {
            lines.push_back(word);
        }
    }
    if (lines.empty()) return;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = std::max<int>(1, metrics.tmHeight);
    const size_t fit = std::max<size_t>(1, size_t(height / lineHeight));
    if (lines.size() > fit) {
        // What does not fit goes on the last line, which ends in "...".
        for (size_t i = fit; i < lines.size(); ++i) lines[fit - 1] += u" " + lines[i];
        lines.resize(fit);
    }
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF color = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const int total = int(lines.size()) * lineHeight;
    int top = inner.top + (height - total) / 2;
    for (const std::u16string& line : lines) {
        RECT box{inner.left, top, inner.right, top + lineHeight};
        DrawTextW(dc, line.c_str(), int(line.size()), &box,
                  DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        top += lineHeight;
    }
    SetTextColor(dc, color);
    SetBkMode(dc, mode);
}

void WarnUnloadableObject(const char16_t* objectName, int32_t row, bool frameOnly) {
    std::u16string text = u"the OLE object";
    if (objectName != nullptr && *objectName != 0) text += u" '" + std::u16string(objectName) + u"'";
    if (row >= 0) text += u" of row " + text16::FromUtf8(std::to_string(row + 1));
    text += u" cannot be loaded: its stored bytes are damaged or cut short";
    if (frameOnly) text += u"; it shows its frame";
    SendDiagnosticWarning(text);
}
