// The two variants of the saved-report file and the record a report keeps
// of the file it came from. The Unicode variant is written and read; the
// ANSI variant, of older files, is read only: its source is 8-bit text and
// its child-report lookup entries are 44 bytes instead of 86.
//
// The child-report lookup table ("lxlookup" in the storage "lxstg"): a
// 32-bit entry count, then per entry the child report's name zero-padded to
// 84 bytes (UTF-16, at most 41 characters and the terminator; ANSI: 42
// bytes) and its 16-bit child number. The reader checks the count against
// the bytes present.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/com/istorage.h"

struct LXInstance;
struct LXHostContext;
class LXStorage;

// Child report names longer than this do not fit a lookup entry.
constexpr size_t lookupNameMax = 41;

// Child numbers by name.
using ChildLookup = std::map<std::u16string, uint16_t>;

class LXQMRFile {
public:
    virtual ~LXQMRFile() = default;
    void Release() { delete this; }
    virtual bool Unicode() const = 0;
    // Reads "lxlookup": 1 when entries were read, 0 for an empty or
    // unreadable table (which leaves *out empty).
    virtual int ReadLookupTable(LXStorage* lxstg, ChildLookup* out) = 0;
    // Compiles "source" (or "source_N" for child number N > 0) of the
    // storage with the host context; null when it is missing or does not
    // compile.
    virtual LXInstance* ReadSource(LXStorage* storage, LXHostContext* hostContext, int child) = 0;
    // The data slots (rows of the three buffers, original values, drop-down
    // data) join these with the saved-report data streams.
};

class LXUnicodeQMRFile final : public LXQMRFile {
public:
    bool Unicode() const override { return true; }
    int ReadLookupTable(LXStorage* lxstg, ChildLookup* out) override;
    LXInstance* ReadSource(LXStorage* storage, LXHostContext* hostContext, int child) override;
};

class LXAnsiQMRFile final : public LXQMRFile {
public:
    bool Unicode() const override { return false; }
    int ReadLookupTable(LXStorage* lxstg, ChildLookup* out) override;
    LXInstance* ReadSource(LXStorage* storage, LXHostContext* hostContext, int child) override;
};

// The variant of a file: "FSInfo" with a version of 100 or more, or else an
// "object" stream with version digits of 1000 or more, is Unicode; anything
// else ANSI. comFail (no file object) when the file has neither stream.
HRESULT ChooseQMRFileVariant(LXStorage* root, LXQMRFile** out);
// The variant by a data stream's header: version digits 1 to 99 are ANSI,
// anything else (an unreadable header too) Unicode; comFail when the stream
// is missing.
HRESULT ChooseQMRFileVariantByStream(LXStorage* root, const char16_t* stream, LXQMRFile** out);
HRESULT NewUnicodeQMRFile(LXQMRFile** out);

// What a report loaded from a saved-report file keeps of it (the
// instance's saved-file record).
struct SavedReportHolder {
    SavedReportHolder() = default;
    SavedReportHolder(const SavedReportHolder&) = delete;
    SavedReportHolder& operator=(const SavedReportHolder&) = delete;
    ~SavedReportHolder();
    bool hasLookup = false;
    ChildLookup lookup;
    IStorage* root = nullptr;  // a storage without a file name (one reference)
    std::u16string fileName;
    LXQMRFile* file = nullptr;
    // The rows were read with their states (and ids), which name the
    // streams of their nested children.
    bool rowStatesLoaded = false;
};
// The instance's record, made when it has none; null when memory is short.
SavedReportHolder* SavedFileRecordOf(LXInstance* instance, bool make);

// The name of a numbered element: "source_3", "object_3", "ole_2_3".
std::u16string NumberedName(const char16_t* base, int number);
