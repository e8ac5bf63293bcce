/*
 * Decides whether a saved-report file holds 8-bit or 16-bit text and reads its child lookup table
 * and source text accordingly. The choosing functions look only at the first bytes of a stream and
 * hand back a new reader object, which the caller owns. Both readers share the same stream and
 * table helpers and differ in entry size and in how text is decoded; a source then goes on to the
 * compiler. A missing or short stream gives an empty table or a null instance, not partial
 * content.
 */
#include "files/qmr_file.h"

#include <cstring>
#include <vector>

#include "core/instance.h"
#include "definition/compile_report.h"
#include "files/compiled_object.h"
#include "files/storage_wrappers.h"
#include "files/stream_io.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/text16.h"

namespace {

// The name field plus the 16-bit child number: 84 + 2 here, 42 + 2 for the ANSI entry.
constexpr size_t kUnicodeEntry = 86;
constexpr size_t kAnsiEntry = 44;

// A stream's bytes whole, or false when it is missing or reads short.
bool ReadStream(LXStorage* storage, const std::u16string& name, std::vector<uint8_t>* out) {
    LXStream* stream = nullptr;
    if (storage == nullptr || storage->OpenStream(name.c_str(), nullptr, stgmShareExclusive, 0, &stream) < 0) {
        return false;
    }
    StreamReader reader(stream->Inner());
    bool ok = false;
    // The size comes from the file, so a failed allocation is treated like a short read and the
    // stream is still released.
    try {
        out->resize(size_t(reader.Left()));
        ok = reader.Read(out->data(), out->size());
    } catch (...) {
        ok = false;
    }
    stream->Release();
    return ok;
}

// Up to size bytes of a stream's start; false when it is missing.
bool ReadHead(LXStorage* storage, const char16_t* name, size_t size, std::vector<uint8_t>* out) {
    LXStream* stream = nullptr;
    if (storage->OpenStream(name, nullptr, stgmShareExclusive, 0, &stream) < 0) return false;
    out->assign(size, 0);
    uint32_t n = 0;
    if (stream->Read(out->data(), uint32_t(size), &n) < 0) n = 0;
    // The vector shrinks to what was really read. A short stream therefore still answers true, and
    // callers must check the size before they index.
    out->resize(n);
    stream->Release();
    return true;
}

// Reads the entries of a lookup table of entries of the given size with a
// name of nameBytes; decode turns a name field into text.
template <class Decode>
int ReadLookup(LXStorage* lxstg, size_t entrySize, size_t nameBytes, Decode decode, ChildLookup* out) {
    out->clear();
    LXStream* stream = nullptr;
    if (lxstg == nullptr || lxstg->OpenStream(u"lxlookup", nullptr, stgmShareExclusive, 0, &stream) < 0) return 0;
    StreamReader reader(stream->Inner());
    uint32_t count = 0;
    std::vector<uint8_t> entries;
    // Dividing the bytes left avoids an overflow that count * entrySize could have. With 200 bytes
    // left and entries of 86, a count of 2 passes and 3 is refused before anything is allocated.
    bool ok = reader.Get32(&count) && count != 0 && count <= reader.Left() / entrySize;
    if (ok) {
        entries.resize(size_t(count) * entrySize);
        ok = reader.Read(entries.data(), entries.size());
    }
    stream->Release();
    if (!ok) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries.data() + size_t(i) * entrySize;
        // The child number directly follows the name field. When a name occurs twice, emplace
        // keeps the first entry.
        out->emplace(decode(e, nameBytes), shReadLE16(e + nameBytes));
    }
    return 1;
}

std::u16string WideName(const uint8_t* p, size_t bytes) {
    std::u16string name;
    // Stops at the first zero or at the end of the field, so a name that fills the field without a
    // terminator is taken whole.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        char16_t c = char16_t(shReadLE16(p + i));
        if (c == 0) break;
        name += c;
    }
    return name;
}

std::u16string AnsiName(const uint8_t* p, size_t bytes) {
    const auto* text = reinterpret_cast<const char*>(p);
    // strnlen keeps the search inside the field when no terminator is present.
    return text16::FromAnsi(std::string_view(text, strnlen(text, bytes)));
}

LXInstance* CompileSource(const std::u16string& text, LXHostContext* hostContext) {
    if (text.empty()) return nullptr;
    return lxCompile(text.c_str(), nullptr, hostContext, 0);
}

}  // namespace

std::u16string NumberedName(const char16_t* base, int number) {
    std::u16string name(base);
    std::string digits = std::to_string(number);
    name += u'_';
    name.append(digits.begin(), digits.end());
    return name;
}

int LXUnicodeQMRFile::ReadLookupTable(LXStorage* lxstg, ChildLookup* out) {
    return ReadLookup(lxstg, kUnicodeEntry, 84, WideName, out);
}

int LXAnsiQMRFile::ReadLookupTable(LXStorage* lxstg, ChildLookup* out) {
    return ReadLookup(lxstg, kAnsiEntry, 42, AnsiName, out);
}

LXInstance* LXUnicodeQMRFile::ReadSource(LXStorage* storage, LXHostContext* hostContext, int child) {
    std::vector<uint8_t> bytes;
    // Child 0 stands for the report itself, whose stream has no number.
    if (!ReadStream(storage, child > 0 ? NumberedName(u"source", child) : u"source", &bytes)) return nullptr;
    // The text ends after the last whole character.
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(shReadLE16(bytes.data() + 2 * i));
    return CompileSource(text, hostContext);
}

LXInstance* LXAnsiQMRFile::ReadSource(LXStorage* storage, LXHostContext* hostContext, int child) {
    std::vector<uint8_t> bytes;
    if (!ReadStream(storage, child > 0 ? NumberedName(u"source", child) : u"source", &bytes)) return nullptr;
    return CompileSource(text16::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
                         hostContext);
}

HRESULT NewUnicodeQMRFile(LXQMRFile** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = new (std::nothrow) LXUnicodeQMRFile;
    return *out == nullptr ? comOutOfMemory : comOk;
}

HRESULT ChooseQMRFileVariant(LXStorage* root, LXQMRFile** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (root == nullptr) return comFail;
    std::vector<uint8_t> head;
    bool unicode = false;
    if (ReadHead(root, u"FSInfo", 132, &head) && head.size() >= 4) {
        // The version is the 16-bit word at offset 2, hence the four bytes required above: 99
        // means ANSI, 100 Unicode. An FSInfo that is missing or shorter than that leads to the
        // "object" stream instead.
        unicode = shReadLE16(head.data() + 2) >= 100;
    } else if (ReadHead(root, u"object", 12, &head)) {
        // The digits start at offset 3. A stream too short to hold them leaves the file ANSI
        // rather than failing.
        unicode = head.size() >= 7 && ParseVersionDigits(head.data() + 3) >= 1000;
    } else {
        return comFail;
    }
    *out = unicode ? static_cast<LXQMRFile*>(new (std::nothrow) LXUnicodeQMRFile)
                   : static_cast<LXQMRFile*>(new (std::nothrow) LXAnsiQMRFile);
    return *out == nullptr ? comOutOfMemory : comOk;
}

HRESULT ChooseQMRFileVariantByStream(LXStorage* root, const char16_t* stream, LXQMRFile** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    std::vector<uint8_t> head;
    if (root == nullptr || stream == nullptr || !ReadHead(root, stream, 12, &head)) return comFail;
    int version = 0;
    if (head.size() == 12) {
        // Reads up to three digits at offsets 3 to 5 and stops at the first other byte. "099"
        // gives 99 and so ANSI; "100" gives Unicode, as does a header without digits, whose
        // version stays 0.
        for (int i = 3; i < 6 && head[size_t(i)] >= '0' && head[size_t(i)] <= '9'; ++i) version = version * 10 + (head[size_t(i)] - '0');
    }
    bool ansi = version >= 1 && version <= 99;
    *out = ansi ? static_cast<LXQMRFile*>(new (std::nothrow) LXAnsiQMRFile)
                : static_cast<LXQMRFile*>(new (std::nothrow) LXUnicodeQMRFile);
    return *out == nullptr ? comOutOfMemory : comOk;
}

SavedReportHolder::~SavedReportHolder() {
    ComRelease(root);
    if (file != nullptr) file->Release();
}

// The record stays attached to the instance, so later calls return the same one. With make false,
// null just means that there is none yet.
SavedReportHolder* SavedFileRecordOf(LXInstance* instance, bool make) {
    if (instance == nullptr) return nullptr;
    if (instance->savedFile == nullptr && make) instance->savedFile = new (std::nothrow) SavedReportHolder;
    return instance->savedFile;
}
