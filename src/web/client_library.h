// The client script library built into the engine: the template whose
// sections generated pages and the library writer expand.
#pragma once

#include <string_view>

// The library as stored: UTF-16 little-endian text that begins with the
// byte-order mark FF FE and ends with CR LF (every line does), with no
// terminating zero.
std::string_view ClientScriptLibraryData();
// The template text of the stored library (after its byte-order mark).
std::u16string_view ClientScriptLibrary();
