/*
 * Writes child report rows depth first: for a parent row, each report object of the detail band
 * has its child retrieved and activated, and every child row is written before the same walk
 * starts again from it. A line refused by the writer ends all levels at once, whereas an object
 * that yields no child is passed over. The entry that sets the report folders stands beside this.
 */
#include "host/run_nested.h"

#include <string_view>
#include <vector>

#include "core/instance.h"
#include "core/report_folders.h"
#include "data/buffer.h"
#include "data/row_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "host/host_api.h"
#include "host/shutdown.h"
#include "lorvantine.h"
#include "objects/report_gob.h"
#include "platform/shr/text16.h"
#include "styles/nested_child.h"

namespace {

// Objects come in the band's own order, without label copies. A report with no detail band gives
// an empty list, which is what ends the recursion.
std::vector<ReportGobDefinition*> DetailReportObjects(const LXInstance* instance) {
    std::vector<ReportGobDefinition*> objects;
    if (instance == nullptr || instance->detailBand == nullptr) return objects;
    for (GobDefinition* g = instance->detailBand->firstGob; g != nullptr; g = g->next)
        if (g->kind == gobReport && (g->flags & gobFlagLabelCopy) == 0)
            objects.push_back(static_cast<ReportGobDefinition*>(g));
    return objects;
}

}  // namespace

bool HasDetailReportObjects(const LXInstance* instance) {
    return !DetailReportObjects(instance).empty();
}

bool WriteNestedRows(LXInstance* parent, int32_t row, int depth, const std::function<bool(const std::string&)>& write) {
    for (ReportGobDefinition* object : DetailReportObjects(parent)) {
        if (RetrieveNestedChild(parent, object, row, true) == 0) continue;
        // Lives to the end of this pass, so the child stays activated while its rows, and those
        // nested under them, are written.
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
        if (child == nullptr || child->tableData == nullptr) continue;
        RowTextWriter rows(child);
        // Depth 1 indents by two blanks, depth 2 by four.
        std::string indent(size_t(depth) * 2, ' ');
        std::string line;
        for (int32_t r = 0; r < GetRowCount(child->tableData, bufferPrimary); ++r) {
            // AppendRow adds to the line, so each row starts again from the bare indent.
            line = indent;
            rows.AppendRow(r, &line);
            if (!write(line)) return false;
            // The child now acts as the parent, with r as its row.
            if (!WriteNestedRows(child, r, depth + 1, write)) return false;
        }
    }
    return true;
}

extern "C" int lvSetReportFolders(const char* const* folders, size_t count) {
    if (lxLibraryStopped()) return -1;
    if (folders == nullptr && count > 0) return -1;
    try {
        std::vector<std::u16string> list;
        for (size_t i = 0; i < count; ++i)
            if (folders[i] != nullptr && *folders[i] != 0) list.push_back(text16::FromUtf8(folders[i]));
        // Reached only once every text has converted, so an exception on the way leaves the
        // folders as they were. Null and empty entries are dropped, and a count of 0 sets an empty
        // list.
        SetReportFolders(list);
        return 0;
    } catch (...) {
        return -1;
    }
}
