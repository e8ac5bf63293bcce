// The built-in client script library, generated at build time in its stored
// form.
#include "web/client_library.h"

#include <bit>
#include <cstddef>

extern const char16_t kClientScriptLibrarySource[];
extern const std::size_t kClientScriptLibrarySourceLength;

// The stored bytes are the array's own: little-endian code units.
static_assert(std::endian::native == std::endian::little, "the stored library is UTF-16 little-endian");

std::string_view ClientScriptLibraryData() {
    return {reinterpret_cast<const char*>(kClientScriptLibrarySource),
            kClientScriptLibrarySourceLength * sizeof(char16_t)};
}

std::u16string_view ClientScriptLibrary() {
    std::u16string_view text(kClientScriptLibrarySource, kClientScriptLibrarySourceLength);
    if (text.starts_with(u'\uFEFF')) text.remove_prefix(1);
    return text;
}
