// Fuzz target: any bytes (UTF-8) as an XML export template over a report
// with a group, rows, column objects, a text and a compute. Rendering never
// crashes; a template that renders gives a document that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "host/startup.h"
#include "platform/shr/text16.h"
#include "xml/xml_document.h"
#include "xml/xml_export.h"

namespace {

const char16_t* const kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(12) name=name dbname=\"t.name\")\n"
    u" column=(type=date name=born dbname=\"t.born\"))\n"
    u"group(level=1 header.height=12 trailer.height=0 by=(\"name\"))\n"
    u"text(band=detail name=t_title text=\"Title\" x=\"0\" y=\"0\" height=\"16\" width=\"80\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" name=id)\n"
    u"column(band=detail id=2 x=\"40\" y=\"0\" height=\"16\" width=\"80\" name=name)\n"
    u"compute(band=detail name=c_twice expression=\"id * 2\" x=\"0\" y=\"0\" height=\"16\" width=\"80\")\n"
    u"data(1, \"a\", 2001-02-03, 2, \"a\", null, 3, \"b<&>\", 1999-12-31)\n";

void RenderOnce(LXInstance* report, const std::u16string& xml, int headGroups) {
    LXXMLRenderer renderer(std::make_unique<XmlExportContext>(report));
    renderer.Context().templateText = xml;
    renderer.Context().headGroups = headGroups;
    if (RunXmlRenderPass(renderer, report) < 0) return;
    std::u16string text;
    if (renderer.SaveToText(&text) < 0) return;
    if (text.empty()) return;
    LXXML back;
    if (back.LoadText(text) != xmlOk) std::abort();  // what was written does not read back
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    if (size > 8192) return 0;
    char16_t error[256];
    int32_t id = 0;
    LXInstance* report = CompileReport(kSource, error, nullptr, &id);
    if (report == nullptr || RunWindowlessSetup(report) != 1) std::abort();
    std::u16string xml = text16::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    RenderOnce(report, xml, 1);
    RenderOnce(report, xml, 0);
    lxDestroyInstance(report);
    return 0;
}
