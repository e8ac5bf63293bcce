// Fuzz target: any bytes as an XML import. With the first byte odd the rest
// is the source document, imported through a fixed template; with it even,
// the rest is the template and a fixed document is imported through it, and
// then the rest is imported again by position. Nothing crashes; an import
// adds the rows it answers, a refused one adds none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "definition/compile_report.h"
#include "host/startup.h"
#include "platform/shr/text16.h"
#include "xml/xml_import.h"

namespace {

const char kTable[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(8) name=name dbname=\"t.name\")\n"
    " column=(type=number name=amount dbname=\"t.amount\")\n"
    " column=(type=date name=day dbname=\"t.day\"))\n";

const char kTemplate[] =
    "<people><person __qvband=~\"detail~\" id=~\"id~\"><name>name</name><amount>amount</amount>"
    "<when><day>day</day></when></person></people>";

const char kDocument[] =
    "<people><person id=\"7\"><name>Zo</name><amount>2.5</amount><when><day>2006-12-31</day></when></person>"
    "<person id=\"8\"><name/><amount>x</amount></person><a><b>1</b></a></people>";

void ImportOnce(const std::string& templateXml, std::string_view document, bool useTemplate) {
    std::string escaped;
    for (char c : templateXml) escaped += c == '"' ? std::string("~\"") : c == '~' ? std::string("~~") : std::string(1, c);
    std::string source = std::string(kTable) + "export.xml(template=(name=\"t\" xml=\"" + escaped + "\"))\n" +
                         (useTemplate ? "import.xml(useTemplate=\"t\")\n" : "");
    char16_t error[256];
    int32_t id = 0;
    LXInstance* report = CompileReport(text16::FromUtf8(source).c_str(), error, nullptr, &id);
    if (report == nullptr) return;  // a template text the report source cannot carry
    if (RunWindowlessSetup(report) != 1) std::abort();
    ImportRequest request;
    std::vector<ImportRecord> records;
    std::u16string why;
    int rc = ImportXmlRecords(report, document, &request, &records, &why);
    int32_t bad = 0;
    int added = rc == 0 ? ImportRecords(report, records, request, importDropExtra, &bad) : rc;
    int32_t rows = GetRowCount(report->tableData, bufferPrimary);
    if (added < 0 ? rows != 0 : rows != added) std::abort();
    for (int32_t r = 0; r < rows; ++r)
        for (int c = 1; c < report->tableData->slotCount; ++c) (void)GetItemDisplayText(report, bufferPrimary, r, c);
    lxDestroyInstance(report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    if (size == 0 || size > 8192) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        std::string plain = kTemplate;
        std::string unescaped;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (plain[i] == '~') ++i;
            unescaped += plain[i];
        }
        ImportOnce(unescaped, rest, true);
    } else {
        ImportOnce(std::string(rest), kDocument, true);
        ImportOnce("<a/>", rest, false);
    }
    return 0;
}
