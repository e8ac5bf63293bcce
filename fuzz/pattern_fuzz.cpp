// Match patterns: the first line of the input is the pattern, the rest the
// text. Compiles through both entries and matches; every call must end
// within its step budget and agree between the two entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shr/pattern.h"
#include "platform/shr/text16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t nl = bytes.find('\n');
    std::u16string pattern = text16::FromUtf8(bytes.substr(0, nl));
    std::u16string text = nl == std::string_view::npos ? std::u16string() : text16::FromUtf8(bytes.substr(nl + 1));
    if (pattern.find(u'\0') != std::u16string::npos) pattern.resize(pattern.find(u'\0'));
    const int direct = shPatternMatchText(pattern.data(), pattern.size(), text.data(), text.size());
    const size_t need = shPatternCompiledSize(pattern.c_str());
    if (need == 0) {
        if (direct != -1) std::abort();
        return 0;
    }
    std::vector<char16_t> compiled(need);
    if (shPatternCompile(compiled.data(), need, pattern.c_str()) != shPatternOk) std::abort();
    if (text.find(u'\0') == std::u16string::npos) {
        const int viaCompiled = shPatternMatch(compiled.data(), text.c_str());
        if (viaCompiled != direct) std::abort();
    }
    return 0;
}
