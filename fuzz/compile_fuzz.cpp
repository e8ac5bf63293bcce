// Fuzz target: any byte sequence as report source, read as UTF-16 code units,
// as stored source bytes (UTF-8, or UTF-16 after its byte-order mark) and as
// UTF-8, compiles or is refused; never a crash. A source that compiles is
// written back, and the written text must compile again, write itself back
// unchanged (compile -> write -> compile -> write is a fixed point) and
// answer every Describe request as the first compile did.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "definition/describe_every.h"
#include "definition/report_syntax.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/library.h"
#include "host/startup.h"
#include "host/source_text.h"
#include "platform/shr/text16.h"

namespace {

void DescribeSome(LXInstance* instance) {
    static const char16_t* const kAttributes[] = {
        u"units", u"header.height", u"detail.color", u"table.columns", u"table.sort",
        u"table.arguments", u"header.1.height", u"trailer.2.color", u"syntax", u"header[2].height",
        u"header", u"trailer", u"header.", u"trailer.x",
    };
    for (const char16_t* attribute : kAttributes) {
        int result = 0;
        (void)DescribeReportAttribute(instance, attribute, &result);
    }
}

void CompileOnce(const std::u16string& source) {
    char16_t error[lxErrorTextCapacity];
    LXInstance* instance = lxCompile(source.c_str(), error, nullptr, 0);
    if (instance == nullptr) {
        return;
    }
    DescribeSome(instance);
    auto before = DescribeEveryAttribute(instance);
    std::u16string once = WriteReportSyntax(instance);
    lxDestroyInstance(instance);
    LXInstance* again = lxCompile(once.c_str(), error, nullptr, 0);
    if (again == nullptr) {
        std::abort();  // the written syntax does not compile
    }
    auto after = DescribeEveryAttribute(again);
    std::u16string twice = WriteReportSyntax(again);
    lxDestroyInstance(again);
    if (twice != once) {
        std::abort();  // not a fixed point
    }
    if (!FirstDifferentAnswer(before, after).empty()) {
        std::abort();  // the written report answers otherwise
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    }
    CompileOnce(units);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SourceText decoded = DecodeSourceBytes(bytes);
    if (decoded.nulLine == 0) {
        CompileOnce(decoded.text);
    }
    CompileOnce(text16::FromUtf8(bytes));
    return 0;
}
