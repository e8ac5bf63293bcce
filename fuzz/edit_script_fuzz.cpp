// Fuzz target: any bytes as an edit script of the command-line host, run
// against a report of inline rows. Every line is split and checked as the
// host does; lines that pass run in order (only the verbs that work on the
// rows in memory: none that reaches a database or names a file to read or
// write). The rows stay consistent: each buffer's rows are distinct and every
// row reads back as a line of text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/instance.h"
#include "data/buffer.h"
#include "driver/windowless_report.h"
#include "data/row_text.h"
#include "data/table_data.h"
#include "host/edit_script.h"

namespace {

const char16_t* const kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long key=yes name=id dbname=\"t.id\" validation=\"id > 0\")\n"
    u" column=(type=char(12) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\"))\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"column(band=detail id=2 x=\"40\" y=\"0\" height=\"16\" width=\"80\")\n"
    u"data(1, \"Anna\", 12.5, 2024-01-05, 1.25,\n"
    u"     2, \"Bo\", -3, null, null,\n"
    u"     3, null, 0.25, 2023-12-31, 99.99)\n";

void Discard(void*, const std::string&) {}

// Verbs that neither reach a database nor read or write a file named in the
// script: a fuzzed line must never write over a file of the machine.
bool InMemoryVerb(std::string_view name) {
    return name == "set" || name == "insert" || name == "delete" || name == "sort" || name == "filter" ||
           name == "rows";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    LXInstance* report = NewWindowlessReport(kSource);
    if (report == nullptr) std::abort();
    EditSession session;
    session.instance = report;
    session.print = Discard;
    std::string_view script(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    while (!script.empty() && lines < 64) {
        size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        ++lines;
        std::string_view verbText, args;
        if (!SplitScriptLine(line, &verbText, &args)) continue;
        const EditVerb* verb = FindEditVerb(verbText);
        if (verb == nullptr || !InMemoryVerb(verb->name) || !verb->check(args).empty())
            continue;
        verb->run(session, args);
    }
    TableData* table = report->tableData;
    std::set<const void*> seen;
    for (int code = 0; code < 3; ++code) {
        LXDataBuffer* buffer = GetBuffer(table, code);
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i)
            if (buffer->rows[i] == nullptr || !seen.insert(buffer->rows[i]).second) std::abort();
    }
    RowTextWriter writer(report);
    std::string text;
    for (int32_t r = 0; r < GetRowCount(table, bufferPrimary); ++r) writer.AppendRow(r, &text);
    lxDestroyInstance(report);
    return 0;
}
