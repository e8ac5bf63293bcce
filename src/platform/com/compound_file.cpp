// Compound files on disk, read and written through libgsf: opening a file
// builds the tree of storages and streams (stream bytes stay in the file
// until a stream is opened); writing walks the tree into a new file that
// replaces the old one only once it is complete.
#include <gsf/gsf-infile-impl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/com/compound_internal.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Storages nest at most this deep in a file that is read.
constexpr int kMaxDepth = 256;
constexpr size_t kChunk = 64000;
// A directory entry's "no entry" link.
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

void IgnoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The path of a wide name as the system takes it; empty for a name that
// holds a NUL.
std::string SystemPath(const char16_t* name) {
    std::u16string_view view(name);
    return text16::ToUtf8(view);
}

// A name from the file; names the writer cannot have made are read as
// given.
std::u16string FileName(const char* utf8) {
    return utf8 != nullptr ? text16::FromUtf8(utf8) : std::u16string();
}

thread_local std::u16string gDamagedElement;

// Reads the elements of a storage node; at is the node's path ("" for the
// root, else ending in "/").
HRESULT ReadChildren(GsfInfile* infile, ComStorage* node, const std::shared_ptr<CompoundTree>& tree, int depth,
                     const std::u16string& at) {
    if (depth > kMaxDepth) return stgDocfileCorrupt;
    int count = gsf_infile_num_children(infile);
    auto& elements = CompoundAccess::Elements(node);
    for (int i = 0; i < count; ++i) {
        std::u16string name = FileName(gsf_infile_name_by_index(infile, i));
        // The class's own call: the library's wrapper prints a warning for
        // every child it cannot open.
        GError* error = nullptr;
        GsfInput* child = GSF_INFILE_CLASS(G_OBJECT_GET_CLASS(infile))->child_by_index(infile, i, &error);
        if (error != nullptr) g_error_free(error);
        if (child == nullptr) {
            gDamagedElement = at + name;
            return stgDocfileCorrupt;
        }
        for (const auto& e : elements) {
            if (text16::CompareNoCase(e.name, name) == 0) {
                g_object_unref(child);
                return stgDocfileCorrupt;  // two elements of one name
            }
        }
        bool isStorage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        try {
            if (isStorage) {
                ComStorage* sub = CompoundAccess::NewNode(tree, false, name);
                if (sub == nullptr) throw std::bad_alloc();
                elements.push_back(CompoundAccess::Element{name, nullptr, sub});
                if (GSF_IS_INFILE_MSOLE(child)) {
                    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), CompoundAccess::ClassId(sub).bytes);
                }
                HRESULT hr = ReadChildren(GSF_INFILE(child), sub, tree, depth + 1, at + name + u"/");
                g_object_unref(child);
                if (hr < 0) return hr;
            } else {
                gsf_off_t size = gsf_input_size(child);
                // A stream's bytes lie in the file: a larger size is damage.
                if (size < 0 || uint64_t(size) > tree->fileSize) {
                    g_object_unref(child);
                    return stgDocfileCorrupt;
                }
                auto data = std::make_shared<CompoundStreamData>();
                data->source = child;
                data->declared = uint64_t(size);
                elements.push_back(CompoundAccess::Element{name, data, nullptr});
            }
        } catch (...) {
            g_object_unref(child);
            return comOutOfMemory;
        }
    }
    return comOk;
}

uint32_t Le32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The root's directory entry stands alone: one that names a sibling is
// damage. (The library would read such siblings with no storage to hold
// them and never free them.) Headers this cannot follow are left to the
// library to judge.
bool RootEntryHasSiblings(GsfInput* input) {
    uint8_t header[0x34];
    if (gsf_input_seek(input, 0, G_SEEK_SET) || gsf_input_read(input, sizeof header, header) == nullptr) return false;
    unsigned shift = unsigned(header[0x1E]) | unsigned(header[0x1F]) << 8;
    uint32_t first = Le32(header + 0x30);
    bool found = false;
    if (shift >= 6 && shift <= 30 && first < 0xFFFFFFFAu) {
        uint64_t at = (uint64_t(first) + 1) << shift;
        uint8_t entry[0x50];
        if (!gsf_input_seek(input, gsf_off_t(at), G_SEEK_SET) && gsf_input_read(input, sizeof entry, entry) != nullptr) {
            found = Le32(entry + 0x44) != kNoEntry || Le32(entry + 0x48) != kNoEntry;
        }
    }
    gsf_input_seek(input, 0, G_SEEK_SET);
    return found;
}

// A 32-bit entry of the file at offset; false past its end.
bool EntryAt(GsfInput* input, uint64_t offset, uint32_t* out) {
    uint8_t bytes[4];
    if (gsf_input_seek(input, gsf_off_t(offset), G_SEEK_SET) || gsf_input_read(input, 4, bytes) == nullptr) return false;
    *out = Le32(bytes);
    return true;
}

// The directory's sector chain comes back to a sector it went through:
// damage. (The library would stop there and read the entries of the
// sectors before as the whole directory, the others lost without a word.)
// Chains this cannot follow are left to the library to judge.
bool DirectoryChainLoops(GsfInput* input, uint64_t size) {
    uint8_t header[0x4C];
    if (gsf_input_seek(input, 0, G_SEEK_SET) || gsf_input_read(input, sizeof header, header) == nullptr) return false;
    const unsigned shift = unsigned(header[0x1E]) | unsigned(header[0x1F]) << 8;
    if (shift < 7 || shift > 20) return false;
    const uint64_t sector = uint64_t(1) << shift, perSector = sector / 4;
    const uint64_t sectors = size / sector;  // the sectors after the header, at most
    // The sector of the FAT that holds a sector's entry: the header lists
    // the first 109, DIFAT sectors the others.
    auto fatSector = [&](uint64_t index, uint32_t* out) {
        if (index < 109) return EntryAt(input, 0x4C + 4 * index, out);
        index -= 109;
        uint32_t difat = Le32(header + 0x44);
        for (uint64_t hops = 0; hops <= sectors; ++hops) {
            if (difat >= 0xFFFFFFFAu) return false;
            if (index < perSector - 1) return EntryAt(input, (uint64_t(difat) + 1) * sector + 4 * index, out);
            index -= perSector - 1;
            if (!EntryAt(input, (uint64_t(difat) + 1) * sector + 4 * (perSector - 1), &difat)) return false;
        }
        return false;
    };
    std::vector<bool> seen;
    try {
        seen.assign(size_t(sectors + 1), false);
    } catch (...) {
        return false;
    }
    uint32_t block = Le32(header + 0x30);
    bool loops = false;
    while (block < 0xFFFFFFFAu && block <= sectors) {
        if (seen[block]) {
            loops = true;
            break;
        }
        seen[block] = true;
        uint32_t fat = 0;
        if (!fatSector(block / perSector, &fat) || fat >= 0xFFFFFFFAu ||
            !EntryAt(input, (uint64_t(fat) + 1) * sector + 4 * (block % perSector), &block)) {
            break;
        }
    }
    gsf_input_seek(input, 0, G_SEEK_SET);
    return loops;
}

// A tree over an opened input (whose reference it takes).
HRESULT OpenTree(GsfInput* input, uint64_t size, const std::string& path, uint32_t mode, IStorage** out) {
    gDamagedElement.clear();
    if (RootEntryHasSiblings(input) || DirectoryChainLoops(input, size)) {
        g_object_unref(input);
        return stgDocfileCorrupt;
    }
    GError* error = nullptr;
    GsfInfile* infile = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (error != nullptr) g_error_free(error);
    if (infile == nullptr) return stgDocfileCorrupt;
    std::shared_ptr<CompoundTree> tree;
    try {
        tree = std::make_shared<CompoundTree>();
        tree->path = path;
    } catch (...) {
        g_object_unref(infile);
        return comOutOfMemory;
    }
    tree->mode = mode;
    tree->fileSize = size;
    tree->source = infile;  // the tree owns the reference from here
    ComStorage* root = CompoundAccess::NewNode(tree, true);
    if (root == nullptr) return comOutOfMemory;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile), CompoundAccess::ClassId(root).bytes);
    HRESULT hr = ReadChildren(infile, root, tree, 0, u"");
    if (hr < 0) {
        // A tree refused while it is read writes nothing back.
        tree->mode = stgmRead;
        root->Release();
        return hr;
    }
    *out = root;
    return comOk;
}

bool WriteStream(GsfOutput* output, CompoundStreamData& data) {
    if (data.source != nullptr) {
        // Still in the old file: copied across without keeping it.
        if (!gsf_input_seek(data.source, 0, G_SEEK_SET) && data.declared != 0) {
            uint8_t buffer[kChunk];
            uint64_t left = data.declared;
            while (left != 0) {
                size_t n = size_t(std::min<uint64_t>(left, kChunk));
                if (gsf_input_read(data.source, n, buffer) == nullptr || !gsf_output_write(output, n, buffer)) {
                    return false;
                }
                left -= n;
            }
            return true;
        }
        return data.declared == 0;
    }
    for (size_t at = 0; at < data.bytes.size(); at += kChunk) {
        size_t n = std::min(kChunk, data.bytes.size() - at);
        if (!gsf_output_write(output, n, data.bytes.data() + at)) return false;
    }
    return true;
}

bool WriteChildren(GsfOutfile* outfile, ComStorage* node) {
    ComIid none{};
    if (CompoundAccess::ClassId(node) != none && GSF_IS_OUTFILE_MSOLE(outfile)) {
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(outfile), CompoundAccess::ClassId(node).bytes);
    }
    bool ok = true;
    for (auto& e : CompoundAccess::Elements(node)) {
        std::string name = text16::ToUtf8(e.name);
        GsfOutput* child = gsf_outfile_new_child(outfile, name.c_str(), e.storage != nullptr);
        if (child == nullptr) return false;
        if (e.storage != nullptr) {
            ok = WriteChildren(GSF_OUTFILE(child), e.storage);
        } else {
            ok = WriteStream(child, *e.stream);
        }
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
        if (!ok) return false;
    }
    return true;
}

struct StatResult {
    bool exists = false;
    bool regular = false;
    uint64_t size = 0;
};

StatResult StatPath(const std::string& path) {
    StatResult r;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return r;
    r.exists = true;
    r.regular = S_ISREG(st.st_mode);
    r.size = uint64_t(st.st_size);
    return r;
}

}  // namespace

void QuietCompoundLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK), IgnoreLog, nullptr);
    });
}

CompoundTree::~CompoundTree() {
    if (source != nullptr) g_object_unref(source);
    if (deleteOnRelease && !path.empty()) ::unlink(path.c_str());
}

CompoundStreamData::~CompoundStreamData() {
    if (source != nullptr) g_object_unref(source);
}

HRESULT CompoundStreamData::Load() {
    if (source == nullptr) return comOk;
    std::vector<uint8_t> read;
    try {
        read.resize(size_t(declared));
    } catch (...) {
        return comOutOfMemory;
    }
    if (declared != 0 && gsf_input_seek(source, 0, G_SEEK_SET)) return stgReadFault;
    for (uint64_t at = 0; at < declared; at += kChunk) {
        size_t n = size_t(std::min<uint64_t>(declared - at, kChunk));
        if (gsf_input_read(source, n, read.data() + at) == nullptr) return stgReadFault;
    }
    bytes.swap(read);
    g_object_unref(source);
    source = nullptr;
    return comOk;
}

HRESULT WriteCompoundTree(ComStorage* root, const std::string& path, std::vector<uint8_t>* out) {
    QuietCompoundLibrary();
    // A file is written as a new file that takes the path's place once
    // complete (through a stream of our own: the library's own way would
    // leave a temporary of its making on a kill).
    std::string temporary;
    GsfOutput* sink = nullptr;
    if (out != nullptr) {
        sink = gsf_output_memory_new();
    } else {
        temporary = shFileReplaceBegin(text16::FromUtf8(path));
        std::FILE* stream = temporary.empty() ? nullptr : std::fopen(temporary.c_str(), "wb");
        sink = stream != nullptr ? gsf_output_stdio_new_FILE(path.c_str(), stream, FALSE) : nullptr;
        if (sink == nullptr && stream != nullptr) std::fclose(stream);
    }
    if (sink == nullptr) {
        if (!temporary.empty()) shFileReplaceEnd(temporary, text16::FromUtf8(path), false);
        return stgWriteFault;
    }
    GsfOutfile* outfile = gsf_outfile_msole_new(sink);
    bool ok = outfile != nullptr && WriteChildren(outfile, root);
    if (outfile != nullptr) {
        ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
        g_object_unref(outfile);
    }
    // A file larger than a stored report may be could not be read back:
    // nothing takes the path's place.
    const bool tooLarge = ok && uint64_t(gsf_output_size(sink)) > shMaxStoredReportBytes;
    if (!gsf_output_is_closed(sink)) ok = gsf_output_close(sink) && ok;
    if (!ok) shFileNoteError(errno);  // a write that failed: its reason
    ok = ok && !tooLarge;
    if (ok && out != nullptr) {
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        gsf_off_t size = gsf_output_size(sink);
        try {
            out->assign(bytes, bytes + size);
        } catch (...) {
            ok = false;
        }
    }
    g_object_unref(sink);
    if (out == nullptr) ok = shFileReplaceEnd(temporary, text16::FromUtf8(path), ok) && ok;
    return ok ? comOk : tooLarge ? stgMediumFull : stgWriteFault;
}

bool IsCompoundFileSignature(const uint8_t* bytes, size_t size) {
    return bytes != nullptr && size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

HRESULT StgIsStorageFile(const char16_t* name) {
    if (name == nullptr) return stgInvalidPointer;
    std::string path = SystemPath(name);
    StatResult st = StatPath(path);
    if (!st.exists || !st.regular) return stgFileNotFound;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return stgFileNotFound;
    uint8_t head[sizeof kSignature] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n == ssize_t(sizeof head) && IsCompoundFileSignature(head, sizeof head) ? comOk : comFalse;
}

HRESULT StgCreateDocfile(const char16_t* name, uint32_t mode, uint32_t reserved, IStorage** out) {
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (reserved != 0) return stgInvalidParameter;
    QuietCompoundLibrary();
    std::string path;
    bool temporary = name == nullptr;
    if (temporary) {
        path = text16::ToUtf8(shTempFileName(u"stg"));
        if (path.empty()) return stgAccessDenied;
        mode |= stgmDeleteOnRelease | stgmReadWrite;
    } else {
        path = SystemPath(name);
        if (path.empty()) return stgInvalidName;
        StatResult st = StatPath(path);
        if (st.exists && !st.regular) return stgAccessDenied;
        if (st.exists && (mode & stgmCreate) == 0) return stgFileAlreadyExists;
    }
    if ((mode & (stgmWrite | stgmReadWrite)) == 0) mode |= stgmReadWrite;
    ComStorage* root = ComStorage::Create();
    if (root == nullptr) {
        if (temporary) ::unlink(path.c_str());
        return comOutOfMemory;
    }
    std::shared_ptr<CompoundTree> tree = CompoundAccess::Tree(root);
    tree->path = path;
    tree->mode = mode;
    tree->deleteOnRelease = (mode & stgmDeleteOnRelease) != 0;
    // Without transactions the file exists, as an empty compound file, from
    // now on; with them it is written at the first Commit, so that a file of
    // that name stays as it was until then.
    if ((mode & stgmTransacted) == 0) {
        HRESULT hr = WriteCompoundTree(root, path, nullptr);
        if (hr < 0) {
            root->Release();
            return hr;
        }
    }
    *out = root;
    return comOk;
}

HRESULT StgOpenStorage(const char16_t* name, IStorage* priority, uint32_t mode, char16_t** exclude,
                       uint32_t reserved, IStorage** out) {
    gDamagedElement.clear();
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (name == nullptr || reserved != 0) return stgInvalidParameter;
    if (priority != nullptr || exclude != nullptr) return comNotImplemented;
    QuietCompoundLibrary();
    std::string path = SystemPath(name);
    StatResult st = StatPath(path);
    if (!st.exists) return stgFileNotFound;
    if (!st.regular) return stgAccessDenied;
    HRESULT is = StgIsStorageFile(name);
    if (is < 0) return is;
    if (is != comOk) return stgFileAlreadyExists;
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    if (error != nullptr) g_error_free(error);
    if (input == nullptr) return stgAccessDenied;
    return OpenTree(input, uint64_t(std::max<gsf_off_t>(gsf_input_size(input), 0)), path, mode, out);
}

HRESULT StgOpenStorageOnBytes(const uint8_t* bytes, size_t size, IStorage** out) {
    gDamagedElement.clear();
    if (out == nullptr) return stgInvalidPointer;
    *out = nullptr;
    if (bytes == nullptr && size != 0) return stgInvalidPointer;
    if (!IsCompoundFileSignature(bytes, size)) return stgFileAlreadyExists;
    QuietCompoundLibrary();
    GsfInput* input = gsf_input_memory_new_clone(bytes, gsf_off_t(size));
    if (input == nullptr) return comOutOfMemory;
    return OpenTree(input, size, std::string(), stgmRead | stgmShareDenyWrite, out);
}

std::u16string StgDamagedElement() {
    return gDamagedElement;
}

HRESULT StgWriteBytes(IStorage* root, std::vector<uint8_t>* out) {
    if (root == nullptr || out == nullptr) return stgInvalidPointer;
    // Only a tree of this kind has a compound-file form.
    auto* node = dynamic_cast<ComStorage*>(root);
    if (node == nullptr) return comNoInterface;
    return WriteCompoundTree(node, std::string(), out);
}
