// The entries of liblorvantine.so behind the host's library command: list
// a library's entries, add a report, take an entry out, delete one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "files/compiled_object.h"
#include "files/qmr_file.h"
#include "files/storage_wrappers.h"
#include "host/entry_failure.h"
#include "host/host_api.h"
#include "host/library_listing.h"
#include "host/shutdown.h"
#include "host/stored_report.h"
#include "host/utf8_source.h"
#include "platform/com/object_library.h"
#include "platform/shr/services.h"
#include "platform/shr/text16.h"

namespace {

// What a file that is no library is, said with its name; empty for a
// library or a name with no file (where adding makes a library).
std::string NotALibrary(const char* library) {
    // The name must not be null here, since a std::string is built from it; both callers test that
    // first.
    const std::string quoted = "'" + std::string(library) + "'";
    const std::u16string path = text16::FromUtf8(library);
    switch (shLibExamine(path)) {
    case shLibFileDirectory:
        return quoted + " is a folder, not a library";
    case shLibFileNotRegular:
        return quoted + " is not a regular file, so not a library";
    case shLibFileOtherCompound: {
        LXStorage* root = nullptr;
        LXQMRFile* variant = nullptr;
        // A compound file counts as a saved report when its storage opens and a file variant can
        // be chosen from it. If the open fails, the second call is skipped and variant stays null,
        // hence the separate tests before the releases.
        const bool saved = OpenStorageFile(path.c_str(), nullptr, stgmRead | stgmShareDenyWrite, nullptr, 0, &root) >= 0 &&
                           ChooseQMRFileVariant(root, &variant) >= 0;
        if (variant != nullptr) variant->Release();
        if (root != nullptr) root->Release();
        return quoted + (saved ? " is a saved-report file, not a library" : " is a compound file but not a library");
    }
    case shLibFileNotCompound: {
        char head[8] = {};
        std::FILE* file = std::fopen(library, "rb");
        // A file that cannot be opened, or is empty, gives n = 0; the "QLX" comparison is then
        // skipped.
        const size_t n = file != nullptr ? std::fread(head, 1, sizeof head, file) : 0;
        if (file != nullptr) std::fclose(file);
        if (n >= 3 && std::memcmp(head, "QLX", 3) == 0) return quoted + " is a compiled report, not a library";
        if (IsStoredReport(head, n)) return quoted + " is a saved-report file in the portable form, not a library";
        return quoted + " is not a library: it is no compound file";
    }
    // Covers a library as well as a name with no file; the empty answer tells the caller to go on.
    default:
        return std::string();
    }
}

// The library opened as the entries need it, or a message.
shLibrary* OpenLibrary(const char* library, int mode, char* message, size_t capacity) {
    // The file is examined before it is opened, so that the message can say what it really is. A
    // null name skips this and ends in the general message below, like a failed open.
    if (library != nullptr) {
        std::string what = NotALibrary(library);
        if (!what.empty()) {
            CopyOut(what, message, capacity);
            return nullptr;
        }
    }
    shLibrary* lib = library != nullptr ? shLibOpen(text16::FromUtf8(library), mode) : nullptr;
    if (lib == nullptr) {
        CopyOut(mode == shLibRead ? "the library cannot be read (missing, or not a library)"
                                  : "the library cannot be written (not a library, or no such folder)",
                message, capacity);
    }
    return lib;
}

// A null name is treated as an empty one, so the conversion never sees a null pointer.
std::u16string EntryOf(const char* name) {
    return LibraryEntryName(text16::FromUtf8(name != nullptr ? name : ""));
}

}  // namespace

// Sends one row per entry to the writer: name, size, time and comment, separated by tabs and ended
// by a line feed. Answers 0 when done, and 1 when the library cannot be opened or the writer
// refuses a row.
extern "C" int lvLibraryList(const char* library, lvRowWriter writer, void* context, char* message,
                             size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    CopyOut(std::string(), message, capacity);
    try {
        shLibrary* lib = OpenLibrary(library, shLibRead, message, capacity);
        if (lib == nullptr) return 1;
        // The entries are collected and the library closed before the first row goes out, so the
        // host's writer runs while this call no longer has the library open.
        std::vector<shLibEntryInfo> entries = shLibEntries(lib);
        shLibClose(lib);
        for (const shLibEntryInfo& e : entries) {
            std::u16string comment = e.comment;
            // Tabs and line ends inside a comment would break the row format, so they become
            // blanks: "a", tab, "b" is written as "a b".
            for (char16_t& c : comment)
                if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
            // A modification time of 0 gives an empty field, but its tabs stay, so the comment
            // remains the fourth field.
            std::string line = text16::ToUtf8(e.name) + "\t" + std::to_string(e.size) + "\t" +
                               (e.modified != 0 ? FormatEntryTime(e.modified) : std::string()) + "\t" +
                               text16::ToUtf8(comment) + "\n";
            shHostCallScope host;
            // A nonzero answer stops the listing; rows already passed on are not taken back.
            // Without a writer the rows are built and dropped.
            if (writer != nullptr && writer(context, line.data(), line.size()) != 0) {
                CopyOut("the output could not be written", message, capacity);
                return 1;
            }
        }
        return 0;
    } catch (...) {
        // No exception may leave through the C interface, so whatever is thrown becomes a message
        // and a return code, here and in the other entries.
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvLibraryAdd(const char* library, const char* source, size_t length, const char* name,
                            char* message, size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    try {
        if (library == nullptr || name == nullptr || *name == '\0') {
            CopyOut("no library or no name", message, capacity);
            return 1;
        }
        std::string what = NotALibrary(library);
        if (!what.empty()) {
            CopyOut(what, message, capacity);
            return 1;
        }
        int id = 0;
        // The source is compiled before the library is written, so a report that does not compile
        // leaves the library as it was. The id set by the compiler is then the answer.
        LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
        if (instance == nullptr) return id;
        std::u16string lib = text16::FromUtf8(library);
        std::u16string entry = EntryOf(name);
        int16_t saved = lxSaveLibrary(instance, lib.c_str(), entry.c_str());
        // Destroyed before the result is looked at, so that the success and failure paths both
        // free the report. Only an answer of exactly 1 counts as saved.
        lxDestroyInstance(instance);
        if (saved != 1) {
            CopyOut("the report could not be written into the library (an entry name has 1 to 31 characters, "
                    "none of \"/\\:!\")",
                    message, capacity);
            return 1;
        }
        return 0;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvLibraryExtract(const char* library, const char* name, unsigned char** bytes, size_t* size,
                                char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    // The outputs are cleared before anything can fail, so after a later failure the caller finds
    // null and 0.
    if (bytes != nullptr) *bytes = nullptr;
    if (size != nullptr) *size = 0;
    CopyOut(std::string(), message, capacity);
    try {
        shLibrary* lib = OpenLibrary(library, shLibRead, message, capacity);
        if (lib == nullptr) return 1;
        shLibEntry* entry = nullptr;
        if (shLibEntryOpen(lib, EntryOf(name), shLibRead, &entry) != shLibOk) {
            shLibClose(lib);
            CopyOut("the library has no entry of that name", message, capacity);
            return 1;
        }
        int64_t n = shLibEntrySize(entry);
        // At least one byte is requested, because malloc(0) may return null and an empty entry
        // would then look like a failed allocation.
        auto* data = static_cast<unsigned char*>(std::malloc(n > 0 ? size_t(n) : 1));
        // The order matters: a negative size is rejected before it is converted to size_t for the
        // read. A short read counts as a failure too.
        bool ok = data != nullptr && n >= 0 && shLibEntryRead(entry, data, size_t(n)) == size_t(n);
        shLibEntryClose(entry);
        shLibClose(lib);
        if (!ok) {
            std::free(data);
            CopyOut("the entry cannot be read", message, capacity);
            return 1;
        }
        // The buffer passes to the caller, who must release it with free. A caller that gives no
        // bytes pointer learns just the size, and the buffer is freed here.
        if (bytes != nullptr) {
            *bytes = data;
        } else {
            std::free(data);
        }
        if (size != nullptr) *size = size_t(n);
        return 0;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvLibraryDelete(const char* library, const char* name, char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    CopyOut(std::string(), message, capacity);
    try {
        shLibrary* lib = OpenLibrary(library, shLibWrite, message, capacity);
        if (lib == nullptr) return 1;
        bool deleted = shLibEntryDelete(lib, EntryOf(name));
        // The library is closed whether or not the entry was found, and the result of closing
        // decides if the deletion was written. When both fail, the message names the absent entry.
        bool written = shLibClose(lib);
        if (!deleted || !written) {
            CopyOut(deleted ? "the library could not be written" : "the library has no entry of that name", message,
                    capacity);
            return 1;
        }
        return 0;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}
