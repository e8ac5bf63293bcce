// Fuzz target: any bytes as a delimited-text import (the first byte picks tab
// or comma separation) into a report with a column of every kind. An import
// adds every row of the text or none: a refused import leaves the rows as
// they were, an accepted one adds exactly the rows the splitter finds (but
// a first record that names the columns), and every added row reads back as
// display text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "driver/windowless_report.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "platform/shr/text16.h"

namespace {

const char16_t* const kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(8) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
    u" column=(type=time name=at dbname=\"t.at\")\n"
    u" column=(type=datetime name=stamp dbname=\"t.stamp\")\n"
    u" column=(type=real name=r dbname=\"t.r\")\n"
    u" column=(type=ulong name=u dbname=\"t.u\"))\n"
    u"data(1, \"kept\", 2.5, 2024-01-05, 1.25, 10:30:00, 2024-01-05 10:30:00, 0.5, 7)\n";

// A first record whose every field names its column (by name or database
// name, without case) is the file's header: it is not imported.
bool NamesItsColumns(const std::vector<std::u16string>& record) {
    static const char16_t* const kNames[] = {u"id", u"name", u"amount", u"day", u"price",
                                             u"at", u"stamp", u"r",      u"u"};
    if (record.empty() || record.size() > std::size(kNames)) return false;
    for (size_t f = 0; f < record.size(); ++f) {
        const std::u16string name = kNames[f];
        if (record[f].empty() || !(text16::EqualNoCase(record[f], name) || text16::EqualNoCase(record[f], u"t." + name)))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 16) return 0;
    LXInstance* report = NewWindowlessReport(kSource);
    if (report == nullptr) std::abort();
    TableData* table = report->tableData;
    const int32_t before = GetRowCount(table, bufferPrimary);
    const char separator = (data[0] & 1) != 0 ? ',' : '\t';
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    int32_t badRow = 0;
    const int added = ImportDelimitedText(report, text, separator, &badRow);
    const int32_t after = GetRowCount(table, bufferPrimary);
    if (added < 0) {
        if (after != before || badRow < 0) std::abort();  // a refused import added rows
    } else {
        std::vector<std::vector<std::u16string>> rows;
        int32_t ignored = 0;
        if (!SplitDelimitedText(text, separator, &rows, &ignored)) std::abort();
        const size_t header = !rows.empty() && NamesItsColumns(rows[0]) ? 1 : 0;
        if (after != before + added || size_t(added) != rows.size() - header) std::abort();
        for (int32_t r = before; r < after; ++r)
            for (int c = 1; c < table->slotCount; ++c) (void)GetItemDisplayText(report, bufferPrimary, r, c);
    }
    lxDestroyInstance(report);
    return 0;
}
