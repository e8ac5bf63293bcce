// Object libraries over compound files (see object_library.h). The catalog
// stream: a 32-bit version (1) and entry count, then per entry its name
// (32-bit character count, UTF-16LE), its modification time (64-bit) and its
// comment (32-bit character count, UTF-16LE), all little-endian. A catalog
// that does not read is ignored: the entries are still there, without
// times and comments.
#include "platform/com/object_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/com/compound_internal.h"
#include "platform/com/storage.h"
#include "platform/shr/byte_reader.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/clock.h"
#include "platform/shr/folder_lock.h"
#include "platform/shr/text16.h"

namespace {

// The leading \x01 keeps the catalog apart from entries, whose names may not start below 0x20. The
// literal is in two pieces because the E would otherwise be read as another hex digit of the
// escape.
constexpr char16_t kCatalog[] = u"\x01" u"Entries";
constexpr uint32_t kCatalogVersion = 1;

// What the catalog adds to an entry's stream. The time is in whole seconds.
struct CatalogEntry {
    std::u16string name;
    int64_t modified = 0;
    std::u16string comment;
};

}  // namespace

// An open library. It owns one reference to root, which has no automatic release: whoever deletes
// the library must release root first. The catalog is worked on in memory and goes back to the
// storage in shLibClose, and only when changed is set.
struct shLibrary {
    // A library open for writing holds its folder's lock until it is closed:
    // a second writer of it in another process waits, then reads what this
    // one wrote.
    std::unique_ptr<shFolderLock> lock;
    IStorage* root = nullptr;
    int mode = shLibRead;
    bool changed = false;
    std::vector<CatalogEntry> catalog;

    // The pointer leads into the catalog vector, so it holds only until an entry is added or
    // removed.
    CatalogEntry* Find(std::u16string_view name) {
        for (CatalogEntry& e : catalog)
            if (text16::CompareNoCase(e.name, name) == 0) return &e;
        return nullptr;
    }
};

// An open entry. It owns its stream but not the library, so it must be closed before the library
// is: closing a written entry updates the library's catalog.
struct shLibEntry {
    shLibrary* library = nullptr;
    IStream* stream = nullptr;
    std::u16string name;
    int mode = shLibRead;
    uint64_t size = 0;
};

namespace {

// A name the caller may give an entry: no reserved mark in front (the
// compound-file rules are checked by the storage).
bool EntryName(std::u16string_view name) {
    // This also keeps callers from opening, replacing or deleting the catalog stream by its name.
    return !name.empty() && name[0] >= 0x20;
}

// Whether a compound file's root is a library's: it holds the catalog, or
// nothing but streams named as entries are (a name and an extension). A
// file that holds anything else is some other compound file.
bool IsLibraryRoot(IStorage* root) {
    IEnumStatStg* list = nullptr;
    if (root->EnumElements(0, nullptr, 0, &list) < 0) return false;
    bool catalog = false;
    bool other = false;
    ComStatStg stat{};
    uint32_t got = 0;
    while (list->Next(1, &stat, &got) == comOk && got == 1) {
        std::u16string_view name = stat.name != nullptr ? stat.name : u"";
        if (stat.type == stgtyStream && name == kCatalog)
            catalog = true;
        else if (stat.type != stgtyStream || !EntryName(name) || name.find(u'.') == name.npos)
            other = true;
        // Freed only after the tests above, since name is a view of this memory.
        ComTaskFree(stat.name);
    }
    list->Release();
    // An empty root passes, as nothing foreign was found. Without a catalog, a stream "a.x" passes
    // too, but one child storage or a stream "Contents" is enough to refuse the file.
    return catalog || !other;
}

// All or nothing: a failed or short read gives an empty vector, which ReadCatalog then refuses for
// want of a version.
std::vector<uint8_t> ReadAll(IStream* stream) {
    std::vector<uint8_t> bytes;
    ComStatStg stat{};
    if (stream->Stat(&stat, statflagNoName) < 0) return bytes;
    bytes.resize(size_t(stat.size));
    uint32_t n = 0;
    if (stream->Read(bytes.data(), uint32_t(bytes.size()), &n) < 0 || n != bytes.size()) bytes.clear();
    return bytes;
}

// A text of the catalog: its character count and its UTF-16 characters.
bool ReadText(shByteReader& in, std::u16string* text) {
    uint32_t count = 0;
    const uint8_t* p = nullptr;
    // The count is held against the bytes left before the text is resized, so a damaged count
    // cannot ask for a huge allocation: with 10 bytes left, 5 characters pass and 6 are refused.
    if (!in.U32(&count) || count > in.left / 2 || !in.Bytes(size_t(count) * 2, &p)) return false;
    text->resize(count);
    for (uint32_t i = 0; i < count; ++i) (*text)[i] = char16_t(shReadLE16(p + 2 * i));
    return true;
}

std::vector<CatalogEntry> ReadCatalog(IStorage* root) {
    IStream* stream = nullptr;
    if (root->OpenStream(kCatalog, nullptr, stgmRead | stgmShareExclusive, 0, &stream) < 0) return {};
    std::vector<uint8_t> bytes = ReadAll(stream);
    stream->Release();
    shByteReader in{bytes.data(), bytes.size()};
    uint32_t version = 0;
    uint32_t count = 0;
    std::vector<CatalogEntry> entries;
    // An entry takes at least 16 bytes: 4 for the name's count, 8 for the time and 4 for the
    // comment's count. With 47 bytes left, a count of 2 passes and 3 is refused.
    if (!in.U32(&version) || version != kCatalogVersion || !in.U32(&count) || count > in.left / 16) return {};
    for (uint32_t i = 0; i < count; ++i) {
        CatalogEntry e;
        uint64_t modified = 0;
        // One unreadable entry drops those before it too, so a damaged catalog is never used in
        // part.
        if (!ReadText(in, &e.name) || !in.U64(&modified) || !ReadText(in, &e.comment)) return {};
        e.modified = int64_t(modified);
        entries.push_back(std::move(e));
    }
    return entries;
}

// Builds the whole stream in memory and then stores it. The fields must keep the order and widths
// ReadCatalog expects; an entry "a.x" without a comment takes 4 + 6 + 8 + 4 = 22 bytes. Nothing is
// committed here: shLibClose does that.
bool WriteCatalog(shLibrary* library) {
    std::vector<uint8_t> bytes;
    auto put32 = [&](uint32_t v) {
        uint8_t b[4];
        shWriteLE32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
    };
    auto text = [&](const std::u16string& t) {
        put32(uint32_t(t.size()));
        for (char16_t c : t) {
            bytes.push_back(uint8_t(c & 0xff));
            bytes.push_back(uint8_t(c >> 8));
        }
    };
    put32(kCatalogVersion);
    put32(uint32_t(library->catalog.size()));
    for (const CatalogEntry& e : library->catalog) {
        text(e.name);
        uint8_t b[8];
        shWriteLE64(b, uint64_t(e.modified));
        bytes.insert(bytes.end(), b, b + 8);
        text(e.comment);
    }
    IStream* stream = nullptr;
    if (library->root->CreateStream(kCatalog, stgmCreate | stgmReadWrite | stgmShareExclusive, 0, 0, &stream) < 0) {
        return false;
    }
    uint32_t n = 0;
    bool ok = stream->Write(bytes.data(), uint32_t(bytes.size()), &n) >= 0 && n == bytes.size();
    stream->Release();
    return ok;
}

}  // namespace

shLibrary* shLibOpen(std::u16string_view file, int mode) {
    // The storage calls take a terminated name, so a null inside it would cut it short and lead to
    // another file.
    if (file.empty() || file.find(u'\0') != file.npos || (mode != shLibRead && mode != shLibWrite)) return nullptr;
    std::u16string name(file);
    auto* library = new (std::nothrow) shLibrary;
    if (library == nullptr) return nullptr;
    library->mode = mode;
    if (mode == shLibWrite) {
        // Taken before the file is looked at, so that the tests and the open below see what the
        // previous writer left.
        library->lock = std::make_unique<shFolderLock>(name);
        if (!library->lock->Held()) {
            delete library;
            return nullptr;
        }
    }
    HRESULT hr = comFail;
    if (mode == shLibRead) {
        hr = StgOpenStorage(name.c_str(), nullptr, stgmRead | stgmShareDenyWrite, nullptr, 0, &library->root);
    } else if (StgIsStorageFile(name.c_str()) == comOk) {
        // Transacted, so that changes to entries stay out of the file until shLibClose commits the
        // root.
        hr = StgOpenStorage(name.c_str(), nullptr, stgmReadWrite | stgmShareExclusive | stgmTransacted, nullptr, 0,
                            &library->root);
    } else {
        // A new library exists once it is written; a file that is there but
        // is no compound file is never replaced.
        struct stat st {};
        std::string path = text16::ToUtf8(name);
        // If stat succeeds here, something that is no compound file has the name: hr stays comFail
        // and the open is refused below.
        if (::stat(path.c_str(), &st) != 0) {
            ComStorage* root = ComStorage::Create();
            if (root != nullptr) {
                auto tree = CompoundAccess::Tree(root);
                tree->path = path;
                tree->mode = stgmReadWrite | stgmShareExclusive | stgmTransacted;
                library->root = root;
                hr = comOk;
            }
        }
    }
    // Checked for writing as well as reading, so a compound file of another kind is refused before
    // an entry can be put into it.
    if (hr < 0 || library->root == nullptr || !IsLibraryRoot(library->root)) {
        if (library->root != nullptr) library->root->Release();
        delete library;
        return nullptr;
    }
    try {
        library->catalog = ReadCatalog(library->root);
    } catch (...) {
        library->catalog.clear();
    }
    return library;
}

// Each test clears the way for the next: only a regular file is given to the storage calls, and
// only one they recognise is opened and its root examined.
int shLibExamine(std::u16string_view file) {
    std::string path = text16::ToUtf8(file);
    struct stat st {};
    if (file.empty() || file.find(u'\0') != file.npos || ::stat(path.c_str(), &st) != 0) return shLibFileAbsent;
    if (S_ISDIR(st.st_mode)) return shLibFileDirectory;
    if (!S_ISREG(st.st_mode)) return shLibFileNotRegular;
    std::u16string name(file);
    if (StgIsStorageFile(name.c_str()) != comOk) return shLibFileNotCompound;
    IStorage* root = nullptr;
    if (StgOpenStorage(name.c_str(), nullptr, stgmRead | stgmShareDenyWrite, nullptr, 0, &root) < 0)
        return shLibFileNotCompound;
    bool library = IsLibraryRoot(root);
    root->Release();
    return library ? shLibFileLibrary : shLibFileOtherCompound;
}

// The mode stays at its default, shLibRead, so writing, deleting and commenting are refused and
// shLibClose stores nothing. Unlike shLibOpen, this does not ask IsLibraryRoot.
shLibrary* shLibOpenBytes(const uint8_t* bytes, size_t size) {
    auto* library = new (std::nothrow) shLibrary;
    if (library == nullptr) return nullptr;
    if (StgOpenStorageOnBytes(bytes, size, &library->root) < 0) {
        delete library;
        return nullptr;
    }
    try {
        library->catalog = ReadCatalog(library->root);
    } catch (...) {
        library->catalog.clear();
    }
    return library;
}

int shLibEntryOpen(shLibrary* library, std::u16string_view name, int mode, shLibEntry** entry) {
    if (entry != nullptr) *entry = nullptr;
    // The entry's mode must be the library's own: a library open for writing does not open entries
    // for reading.
    if (library == nullptr || entry == nullptr || mode != library->mode) return shLibFailed;
    if (!EntryName(name) || name.size() > comMaxElementName || name.find(u'\0') != name.npos) return shLibBadName;
    std::u16string key(name);
    IStream* stream = nullptr;
    HRESULT hr;
    if (mode == shLibRead) {
        hr = library->root->OpenStream(key.c_str(), nullptr, stgmRead | stgmShareExclusive, 0, &stream);
        // When reading, a name the storage finds invalid just means there is no such entry; when
        // writing, the same answer is reported below as a bad name.
        if (hr == stgFileNotFound || hr == stgInvalidName) return shLibNoEntry;
    } else {
        hr = library->root->CreateStream(key.c_str(), stgmCreate | stgmReadWrite | stgmShareExclusive, 0, 0, &stream);
        if (hr == stgInvalidName) return shLibBadName;
    }
    if (hr < 0) return shLibFailed;
    auto* e = new (std::nothrow) shLibEntry;
    if (e == nullptr) {
        stream->Release();
        return shLibFailed;
    }
    e->library = library;
    e->stream = stream;
    e->name = key;
    e->mode = mode;
    ComStatStg stat{};
    if (stream->Stat(&stat, statflagNoName) >= 0) e->size = stat.size;
    // Set on opening, so an entry that is opened and closed without a write is still saved.
    if (mode == shLibWrite) library->changed = true;
    *entry = e;
    return shLibOk;
}

int64_t shLibEntrySize(const shLibEntry* entry) {
    return entry != nullptr ? int64_t(entry->size) : -1;
}

size_t shLibEntryRead(shLibEntry* entry, void* buffer, size_t bytes) {
    if (entry == nullptr || buffer == nullptr || entry->mode != shLibRead) return 0;
    size_t done = 0;
    while (done < bytes) {
        // Read takes a 32-bit count, so a large request goes in pieces of at most 1 GiB: 2.5 GiB
        // is read as 1, 1 and 0.5.
        uint32_t chunk = uint32_t(std::min<size_t>(bytes - done, 1u << 30));
        uint32_t n = 0;
        // An error and the end of the stream both stop the loop; the caller sees either as a count
        // smaller than it asked for.
        if (entry->stream->Read(static_cast<uint8_t*>(buffer) + done, chunk, &n) < 0 || n == 0) break;
        done += n;
    }
    return done;
}

size_t shLibEntryWrite(shLibEntry* entry, const void* data, size_t bytes) {
    if (entry == nullptr || (data == nullptr && bytes != 0) || entry->mode != shLibWrite) return 0;
    size_t done = 0;
    while (done < bytes) {
        uint32_t chunk = uint32_t(std::min<size_t>(bytes - done, 1u << 30));
        uint32_t n = 0;
        if (entry->stream->Write(static_cast<const uint8_t*>(data) + done, chunk, &n) < 0 || n == 0) break;
        done += n;
    }
    // Counts what was really written, even after a failure part way, so shLibEntrySize is current
    // before the entry is closed.
    entry->size += done;
    return done;
}

void shLibEntryClose(shLibEntry* entry) {
    if (entry == nullptr) return;
    if (entry->mode == shLibWrite) {
        shLibrary* library = entry->library;
        try {
            // A written entry enters the catalog here, not when it is opened, so its time is that
            // of closing. One already listed keeps its place and its comment; its name takes the
            // spelling used this time.
            CatalogEntry* e = library->Find(entry->name);
            if (e == nullptr) {
                library->catalog.push_back(CatalogEntry{entry->name, 0, {}});
                e = &library->catalog.back();
            }
            e->name = entry->name;
            e->modified = shLocalNowMicros() / 1000000;
        } catch (...) {
        }
    }
    entry->stream->Release();
    delete entry;
}

bool shLibEntryDelete(shLibrary* library, std::u16string_view name) {
    if (library == nullptr || library->mode != shLibWrite || !EntryName(name)) return false;
    std::u16string key(name);
    // The stream goes first: if that fails, the catalog still describes the entry.
    if (library->root->DestroyElement(key.c_str()) < 0) return false;
    auto& catalog = library->catalog;
    // Removes each match, so a name the catalog holds twice does not leave a record behind.
    catalog.erase(std::remove_if(catalog.begin(), catalog.end(),
                                 [&](const CatalogEntry& e) { return text16::CompareNoCase(e.name, key) == 0; }),
                  catalog.end());
    library->changed = true;
    return true;
}

bool shLibSetComment(shLibrary* library, std::u16string_view name, std::u16string_view comment) {
    if (library == nullptr || library->mode != shLibWrite) return false;
    // Only entries in the catalog can take a comment: a new one must be closed first, and a stream
    // the catalog does not list answers false.
    CatalogEntry* e = library->Find(name);
    if (e == nullptr) return false;
    e->comment = comment;
    library->changed = true;
    return true;
}

// Lists the streams that exist, not the catalog's records: a record without a stream is left out.
// With streams b, a, c and a catalog of a, b the result is a, b, c, where c has time 0 and no
// comment.
std::vector<shLibEntryInfo> shLibEntries(shLibrary* library) {
    std::vector<shLibEntryInfo> listed;
    if (library == nullptr) return listed;
    std::vector<shLibEntryInfo> streams;
    IEnumStatStg* list = nullptr;
    if (library->root->EnumElements(0, nullptr, 0, &list) < 0) return listed;
    ComStatStg stat{};
    uint32_t got = 0;
    while (list->Next(1, &stat, &got) == comOk && got == 1) {
        std::u16string name = stat.name != nullptr ? stat.name : u"";
        ComTaskFree(stat.name);
        if (stat.type == stgtyStream && EntryName(name)) streams.push_back(shLibEntryInfo{name, stat.size, 0, {}});
    }
    list->Release();
    // Catalog order first, then whatever the catalog does not know.
    for (const CatalogEntry& e : library->catalog) {
        for (shLibEntryInfo& s : streams) {
            if (!s.name.empty() && text16::CompareNoCase(s.name, e.name) == 0) {
                listed.push_back(shLibEntryInfo{s.name, s.size, e.modified, e.comment});
                // An empty name marks the stream as listed, so neither a repeated catalog record
                // nor the last loop adds it again.
                s.name.clear();
                break;
            }
        }
    }
    for (shLibEntryInfo& s : streams)
        if (!s.name.empty()) listed.push_back(std::move(s));
    return listed;
}

bool shLibClose(shLibrary* library) {
    if (library == nullptr) return true;
    bool ok = true;
    if (library->mode == shLibWrite && library->changed) {
        // The catalog is written before the commit so that both reach the file together. If it
        // cannot be written, the commit is skipped and the entry changes are not saved either.
        ok = WriteCatalog(library) && library->root->Commit(0) >= 0;
    }
    // The root is released before the delete, which also drops the folder lock, so a waiting
    // writer gets in only after this one has let go of the file.
    library->root->Release();
    delete library;
    return ok;
}
