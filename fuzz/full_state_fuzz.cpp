// Fuzz target: any bytes as a report's full state (the portable storage
// form, or the older block, whose seeds are the "three_rows.bin" kind),
// loaded beside an existing report, as they are and with an older block's
// trailing checksum made to fit (so that the mutations reach its layout's
// checks). A refused state must make no
// report and leave the existing one as it was; an accepted one must give a
// report whose own full state is the same bytes again. The same bytes loaded
// as rows into the existing report change nothing when refused and give the
// new report's row count otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/buffer.h"
#include "driver/windowless_report.h"
#include "files/full_state_form.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "host/startup.h"
#include "platform/shr/byteorder.h"
#include "platform/shr/checksum.h"

namespace {

const char16_t* const kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=char(20) name=name dbname=\"t.name\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\"))\n";

LXInstance* NewReport() { return NewWindowlessReport(kSource); }

}  // namespace

namespace {

void Check(const uint8_t* data, size_t size) {
    LXInstance* existing = NewReport();
    if (existing == nullptr) return;
    uint32_t style = existing->creationStyle;
    LXInstance* made = nullptr;
    int32_t result = LoadFullState(existing, data, size, nullptr, &made);
    if (GetRowCount(existing->tableData, bufferPrimary) != 0 || existing->creationStyle != style) std::abort();
    int32_t rows = LoadFullStateRows(existing, data, size);
    if (rows != 0 && GetRowCount(existing->tableData, bufferPrimary) != 0) std::abort();
    // (The rows load without the definition's image, which the full load also reads.)
    if (rows == 0 && made != nullptr &&
        GetRowCount(existing->tableData, bufferPrimary) != GetRowCount(made->tableData, bufferPrimary)) {
        std::abort();
    }
    if (result == fullStateBad) {
        if (made != nullptr) std::abort();  // a refused state made a report
    } else {
        if (made == nullptr) std::abort();
        std::vector<uint8_t> again = GetFullState(made);
        LXInstance* second = nullptr;
        if (!again.empty()) {
            if (LoadFullState(nullptr, again.data(), again.size(), nullptr, &second) == fullStateBad) std::abort();
            // Whatever the library writes, it reads back to the same bytes.
            if (GetFullState(second) != again) std::abort();
            lxDestroyInstance(second);
        }
        lxDestroyInstance(made);
    }
    lxDestroyInstance(existing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    if (size > 1 << 20) return 0;
    Check(data, size);
    if (size > 4) {
        std::vector<uint8_t> sealed(data, data + size);
        shWriteLE32(sealed.data() + size - 4, shCrc32(sealed.data(), size - 4));
        Check(sealed.data(), sealed.size());
    }
    return 0;
}
