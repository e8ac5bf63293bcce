// The crosstab root's keeping of its source rows: the rows it is made from
// written into a named data stream of a file. Declared with the root
// (definition/lorvantine.h), defined here beside the data writer.
#include "definition/lorvantine.h"

#include "core/instance.h"
#include "data/crosstab_retrieve.h"
#include "files/data_stream.h"

// (file name, stream name): the source rows of the crosstab's last
// retrieve (its own rows when it keeps none) into the stream of the
// compound file, made or replaced; the crosstab's own table stays current.
void LXCrosstabLX::SaveAsData(intptr_t a, intptr_t b) {
    const auto* file = reinterpret_cast<const char16_t*>(a);
    const auto* stream = reinterpret_cast<const char16_t*>(b);
    if (instance == nullptr || file == nullptr || stream == nullptr) return;
    TableData* own = instance->tableData;
    TableData* source = CrosstabSnapshot(instance);
    struct Restore {
        LXInstance* in;
        TableData* table;
        ~Restore() { in->tableData = table; }
    } restore{instance, own};
    if (source != nullptr) instance->tableData = source;
    WriteDataToFileStream(file, instance, stream);
}
