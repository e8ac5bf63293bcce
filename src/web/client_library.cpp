// The built-in client script library: the generated text with its line ends
// made CR LF once.
#include "web/client_library.h"

#include <string>

extern const char16_t kClientScriptLibrarySource[];

std::u16string_view ClientScriptLibrary() {
    static const std::u16string text = [] {
        std::u16string out;
        for (const char16_t* p = kClientScriptLibrarySource; *p != 0; ++p) {
            if (*p == u'\n' && (out.empty() || out.back() != u'\r')) out.push_back(u'\r');
            out.push_back(*p);
        }
        return out;
    }();
    return text;
}
