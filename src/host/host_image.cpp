// The entries of liblorvantine.so that write a report's compiled form and
// read it back as source text (the host's "image" and "syntax" commands).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "definition/definition_image.h"
#include "definition/report_syntax.h"
#include "control/control_window.h"
#include "host/entry_failure.h"
#include "host/host_api.h"
#include "core/instance.h"
#include "host/shutdown.h"
#include "host/utf8_source.h"
#include "platform/shr/text16.h"

// Turns report source into a byte image and such an image back into source text, each time through
// an LXInstance that lives only inside the call. Both entries refuse once the library is stopped,
// then clear their outputs, so a later failure leaves the caller null and a size of 0. A result is
// a malloc block that the caller owns and returns through the matching free entry. Exceptions end
// at catch (...), because these functions have C linkage.
extern "C" int lvCompileImage(const char* source, size_t length, int bigEndian, unsigned char** image, size_t* size,
                              char* message, size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (image != nullptr) *image = nullptr;
    if (size != nullptr) *size = 0;
    try {
        int id = 0;
        LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
        // CompileUtf8 has already filled message, line and column, so only its id is left to pass
        // on.
        if (instance == nullptr) return id;
        std::string why;
        std::vector<uint8_t> bytes = WriteDefinitionImage(instance, bigEndian != 0, &why);
        lxDestroyInstance(instance);
        // An empty vector is the writer's sign of failure; the instance is no longer needed, since
        // why holds the reason.
        if (bytes.empty()) {
            CopyOut(why, message, capacity);
            return -1;
        }
        if (image != nullptr) {
            *image = static_cast<unsigned char*>(std::malloc(bytes.size()));
            if (*image == nullptr) {
                CopyOut("out of memory", message, capacity);
                return -1;
            }
            std::memcpy(*image, bytes.data(), bytes.size());
        }
        // Set last, so a nonzero size means the work succeeded, even when the caller passed no
        // image pointer and wants only the size.
        if (size != nullptr) *size = bytes.size();
        return 0;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" void lvFreeImage(unsigned char* image) { std::free(image); }

extern "C" int lvSyntaxImage(const unsigned char* image, size_t size, char** text, char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (text != nullptr) *text = nullptr;
    CopyOut(std::string(), message, capacity);
    try {
        std::string why;
        LXInstance* instance = ReadDefinitionImage(image, size, nullptr, &why);
        // An unreadable image answers 1, which callers can tell from the -1 of a failed
        // allocation.
        if (instance == nullptr) {
            CopyOut("not a usable compiled report: " + why, message, capacity);
            return 1;
        }
        std::string written = text16::ToUtf8(WriteReportSyntax(instance));
        lxDestroyInstance(instance);
        if (text != nullptr) {
            *text = static_cast<char*>(std::malloc(written.size() + 1));
            if (*text == nullptr) {
                CopyOut("out of memory", message, capacity);
                return -1;
            }
            std::memcpy(*text, written.c_str(), written.size() + 1);
        }
        return 0;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}
