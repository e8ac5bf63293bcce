// Fuzz target: any bytes as a changes blob applied to an empty report, and
// once more to the rows that gave it. A refused blob must leave every row as
// it was; an accepted one must leave a report whose own changes blob a fresh
// report takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "driver/windowless_report.h"
#include "data/changes_blob.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "host/startup.h"

namespace {

const char16_t* const kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long key=yes name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\")\n"
    u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
    u" column=(type=time name=at dbname=\"t.at\")\n"
    u" column=(type=datetime name=stamp dbname=\"t.stamp\")\n"
    u" column=(type=real name=r dbname=\"t.r\")\n"
    u" column=(type=ulong name=u dbname=\"t.u\")\n"
    u" update=\"t\")\n";

LXInstance* NewReport() { return NewWindowlessReport(kSource); }

// Row pointers, ids, states and item slots of every buffer.
std::vector<uintptr_t> Fingerprint(LXInstance* report) {
    std::vector<uintptr_t> out;
    TableData* table = report->tableData;
    for (int code = 0; code < 3; ++code) {
        LXDataBuffer* buffer = GetBuffer(table, code);
        out.push_back(buffer != nullptr ? uintptr_t(buffer->rowCount) : ~uintptr_t(0));
        for (int32_t i = 0; buffer != nullptr && i < buffer->rowCount; ++i) {
            ItemSlot* row = buffer->rows[i];
            const RowHeader* h = RowHeaderOf(row);
            out.push_back(uintptr_t(row));
            out.push_back(h->status);
            out.push_back(uintptr_t(uint32_t(h->rowId)));
            out.push_back(uintptr_t(uint32_t(RowOriginalRowId(row))));
            out.push_back(uintptr_t(uint32_t(RowStateEntry(row))));
            out.push_back(uintptr_t(RowOriginalsOf(row)));
            for (int c = 1; c < table->slotCount; ++c) out.push_back(row[c]);
        }
    }
    out.push_back(uintptr_t(table->rowStates));
    return out;
}

// The report's own blob; empty when it has no changes.
std::vector<uint8_t> OwnChanges(LXInstance* report) {
    uint8_t* data = nullptr;
    int32_t rows = 0;
    int32_t length = GetChanges(report, &data, &rows);
    if (length <= 0) return {};
    std::vector<uint8_t> out(data, data + length);
    shPoolFree(report->pool, data);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    if (size > 1 << 20) return 0;
    LXInstance* report = NewReport();
    if (report == nullptr) return 0;
    std::vector<uintptr_t> before = Fingerprint(report);
    int32_t result = SetChanges(report, data, int32_t(size));
    if (result != changesOk) {
        if (Fingerprint(report) != before) std::abort();  // a refused blob changed rows
        lxDestroyInstance(report);
        return 0;
    }
    // The same blob again, now onto rows it may find.
    before = Fingerprint(report);
    if (SetChanges(report, data, int32_t(size)) != changesOk && Fingerprint(report) != before) std::abort();
    // What the report now holds travels again.
    std::vector<uint8_t> again = OwnChanges(report);
    if (!again.empty()) {
        LXInstance* fresh = NewReport();
        if (fresh != nullptr) {
            if (SetChanges(fresh, again.data(), int32_t(again.size())) != changesOk) std::abort();
            lxDestroyInstance(fresh);
        }
    }
    lxDestroyInstance(report);
    return 0;
}
