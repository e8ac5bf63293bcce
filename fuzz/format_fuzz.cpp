// Display formats: the first byte picks the kind (number, date-time,
// string), the rest is the format text. Compiles with the grow protocol and
// formats a spread of values, null included, into small and large buffers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format.h"
#include "platform/shr/text16.h"

namespace {

// Compiles the fuzzed text with the compiler that the first byte picks, then formats fixed values
// with the result. Compile starts with a 4-unit buffer and adds shFormatGrowBy units for as long
// as the compiler answers shFormatTooSmall. Another failure gives an empty string, and the
// formatters still run with it, so refused text exercises them too.
std::u16string Compile(int (*compiler)(char16_t*, size_t, const char16_t*), const std::u16string& text) {
    std::vector<char16_t> buf(4);
    int rc;
    while ((rc = compiler(buf.data(), buf.size(), text.c_str())) == shFormatTooSmall) {
        // The limit follows the text: for 10 units it aborts if a buffer of more than 4736 is
        // still too small.
        if (buf.size() > text.size() * 64 + 4096) std::abort();  // never grows without end
        buf.resize(buf.size() + shFormatGrowBy);
    }
    return rc == shFormatOk ? std::u16string(buf.data()) : std::u16string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % 3;
    std::u16string text = text16::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    // The compilers read up to a zero, so cutting here keeps text.size(), and with it the growth
    // limit, equal to what they see.
    if (text.find(u'\0') != std::u16string::npos) text.resize(text.find(u'\0'));
    char16_t small[4];
    char16_t out[512];
    if (kind == 0) {
        const std::u16string f = Compile(shFormatCompileNumber, text);
        const double values[] = {0, -0.0, 1.25, -1234.5, 1e300, -1e-300, 123456789012345678.0, 0.5, 2.0 / 3};
        for (double v : values) {
            // In this loop an empty format goes in as null; the calls after it pass the empty
            // string itself.
            shFormatNumber(out, 512, f.empty() ? nullptr : f.c_str(), v, 0);
            shFormatNumber(small, 4, f.empty() ? nullptr : f.c_str(), v, 0);
        }
        shFormatNumber(out, 512, f.c_str(), 0, 1);
        shDecimal d;
        // This is -(2^96 - 1), so all 96 bits of the magnitude are set.
        shDecimalFromText(&d, u"-79228162514264337593543950335");
        shFormatDecimal(out, 512, f.c_str(), &d, 0);
        shFormatReal(out, 512, f.c_str(), 3.5f, 0);
    } else if (kind == 1) {
        const std::u16string f = Compile(shFormatCompileDateTime, text);
        shDateTime v;
        shParseDateTime(&v, u"2024-02-29 13:07:09.123456", shDateKindDateTime);
        shFormatDateTime(out, 512, f.c_str(), &v, 0);
        shFormatDateTime(small, 4, f.c_str(), &v, 0);
        shDateTimeSetNull(&v);
        shFormatDateTime(out, 512, f.c_str(), &v, 1);
    } else {
        const std::u16string f = Compile(shFormatCompileString, text);
        shFormatString(out, 512, f.c_str(), u"ab1 C-\U0001F600x", 0);
        // The two characters are surrogate pairs, four units in all, which leaves no room in small
        // for a terminator if they are copied unchanged.
        shFormatString(small, 4, f.c_str(), u"\U0001F600\U0001F600", 0);
        shFormatString(out, 512, f.c_str(), nullptr, 1);
    }
    return 0;
}
