// Fuzz target: any bytes (UTF-8) as the text of a Modify request on a report
// with groups, objects of several kinds and settings elements. A refused
// request names a place inside the request; an accepted one leaves a report
// whose written source compiles again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control/control_window.h"
#include "core/instance.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "definition/report_syntax.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

const char16_t* const kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0 print.documentname=\"Fuzz\")\n"
    u"header(height=20)\n"
    u"detail(height=20)\n"
    u"summary(height=10)\n"
    u"footer(height=10)\n"
    u"table(column=(type=long key=yes name=id dbname=\"t.id\")\n"
    u" column=(type=char(12) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" retrieve=\"SELECT id, name, amount FROM t\" update=\"t\")\n"
    u"group(level=1 header.height=12 trailer.height=12 by=(\"name\"))\n"
    u"text(band=header name=t_title text=\"Title\" x=\"0\" y=\"0\" height=\"16\" width=\"80\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"column(band=detail id=2 x=\"40\" y=\"0\" height=\"16\" width=\"80\" format=\"@@@\")\n"
    u"compute(band=summary name=c_total expression=\"sum(amount for all)\" x=\"0\" y=\"0\" height=\"16\" width=\"80\")\n"
    u"line(band=footer x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\")\n"
    u"htmlgen(clientEvents=\"no\")\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    char16_t error[256];
    LXInstance* report = lxCompile(kSource, error, nullptr, 0);
    if (report == nullptr) std::abort();
    std::u16string request = text16::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    if (request.find(u'\0') != std::u16string::npos) request.resize(request.find(u'\0'));
    char16_t* refused = ModifyInstance(report, request.c_str());
    if (refused != nullptr) {
        int line = 0, column = 0;
        std::string why = text16::ToUtf8(refused);
        shPoolFree(report->pool, refused);
        if (std::sscanf(why.c_str(), "Line %d Column %d", &line, &column) == 2 && (line < 0 || column < 0))
            std::abort();  // a place before the request's start
    } else {
        std::u16string written = WriteReportSyntax(report);
        LXInstance* again = lxCompile(written.c_str(), error, nullptr, 0);
        if (again == nullptr) std::abort();  // an accepted Modify left source that does not compile
        lxDestroyInstance(again);
    }
    lxDestroyInstance(report);
    return 0;
}
