// Fuzz target: any bytes as a dBASE table (the first byte picks the date
// order), read into records and imported into a report with a column of
// every kind. A table that reads gives records of equal length; an import
// adds every record or none, and every added row reads back as text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/dbase_import.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "driver/windowless_report.h"

namespace {

const char16_t* const kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(8) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\"))\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 16) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<ImportRecord> records;
    int32_t bad = 0;
    int rc = ReadDbaseRecords(bytes, data[0] % 3, &records, &bad);
    if (rc != 0) {
        if (!records.empty() || bad < 0) std::abort();
        return 0;
    }
    for (const ImportRecord& r : records) {
        if (r.fields.size() != records[0].fields.size() || r.line < 1) std::abort();
    }
    LXInstance* report = NewWindowlessReport(kSource);
    if (report == nullptr) std::abort();
    TableData* table = report->tableData;
    const size_t count = records.size();
    const int added = ImportRecords(report, records, ImportRequest(), importDropExtra, &bad);
    const int32_t after = GetRowCount(table, bufferPrimary);
    if (added < 0 ? after != 0 : (after != added || size_t(added) != count)) std::abort();
    for (int32_t r = 0; r < after; ++r)
        for (int c = 1; c < table->slotCount; ++c) (void)GetItemDisplayText(report, bufferPrimary, r, c);
    lxDestroyInstance(report);
    return 0;
}
