// The rows of drop-down report children in a saved-report file (see
// dropdown_data.h).
#include "files/dropdown_data.h"

#include <string>
#include <vector>

#include "control/dropdown_helper.h"
#include "core/instance.h"
#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/row_delete.h"
#include "data/table_data.h"
#include "files/data_stream.h"
#include "files/storage_wrappers.h"
#include "objects/column.h"
#include "platform/shr/text16.h"
#include "styles/nested_child.h"

namespace {

constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;
// Without stgmReadWrite, as loading only reads the nested storage.
constexpr uint32_t kOpen = stgmShareExclusive;

}  // namespace

// Writer and reader both find a child's stream by this name, so it must come out the same at save
// and at load. Column 3 in detail row 0 of a report that is not nested gives "dataddlx_0_3_0".
std::u16string DropDownDataStreamName(LXInstance* instance, const ColumnDefinition* column) {
    int depth = GetNestingDepth(instance, 0);
    std::u16string name = u"dataddlx_" + text16::FromUtf8(std::to_string(depth)) + u"_" +
                          text16::FromUtf8(std::to_string(int(column->column))) + u"_" +
                          text16::FromUtf8(std::to_string(long(column->rowInDetail)));
    if (depth > 0) {
        std::u16string path = BuildNestedInstancePath(instance);
        // An empty path adds nothing, not even the underscore.
        if (!path.empty()) name += u"_" + path;
    }
    return name;
}

int16_t WriteDropDownData(LXStorage* nest, LXInstance* instance, const DataStreamOptions& options) {
    // Having no nested storage counts as nothing to write, not as a failure.
    if (nest == nullptr || instance == nullptr) return 0;
    for (const DropDownColumn& entry : DropDownColumnsOf(instance)) {
        LXInstance* child = entry.child;
        // Such a child gets no stream, and on loading a missing stream is skipped.
        if (child->tableData == nullptr) continue;
        LXStream* stream = nullptr;
        if (nest->CreateStream(DropDownDataStreamName(instance, entry.column).c_str(), kCreate, 0, 0, &stream) < 0) return -8;
        LXDataBuffer* primary = child->tableData->primaryBuffer;
        // Only the row-state choice is handed down; the saved definition describes the parent's
        // columns, not the child's.
        DataStreamOptions own{options.rowStates, false, nullptr};
        int16_t result = WriteData(stream, child, primary != nullptr ? primary->rows : nullptr,
                                   primary != nullptr ? primary->rowCount : 0, bufferPrimary, own);
        // Released before the result is tested, so the early return leaks nothing.
        stream->Release();
        if (result != 0) return -8;
    }
    return 0;
}

int16_t ReadDropDownData(LXStorage* root, LXInstance* instance, const DataStreamOptions& options) {
    if (root == nullptr || instance == nullptr || DropDownColumnsOf(instance).empty()) return 0;
    LXStorage* nest = nullptr;
    // A file without this storage is no error: the children keep their rows.
    if (root->OpenStorage(u"neststg", nullptr, kOpen, nullptr, 0, &nest) < 0) return 0;
    int16_t result = ReadDropDownDataFrom(nest, instance, options);
    nest->Release();
    return result;
}

int16_t ReadDropDownDataFrom(LXStorage* nest, LXInstance* instance, const DataStreamOptions& options) {
    if (nest == nullptr || instance == nullptr) return 0;
    int16_t result = 0;
    for (const DropDownColumn& entry : DropDownColumnsOf(instance)) {
        LXInstance* child = entry.child;
        LXStream* stream = OpenDataStream(nest, DropDownDataStreamName(instance, entry.column).c_str());
        if (stream == nullptr || child->tableData == nullptr) {
            // The stream may have been opened although the child has no table, so it still has to
            // be released before moving on.
            if (stream != nullptr) stream->Release();
            continue;
        }
        // The stored rows take the place of the child's.
        ResetRows(child);
        DataStreamOptions own{options.rowStates, options.ansi, nullptr};
        result = ReadData(stream, child, bufferPrimary, own);
        stream->Release();
        // The failing child has already lost its former rows; the children after it are left
        // untouched.
        if (result != 0) break;
        // Groups and aggregates still reflect the replaced rows, so both are worked out again once
        // the new ones are in.
        ComputeGroups(child, false);
        RecalcAggregates(child);
    }
    // Any read error is reported as -8, whatever code ReadData gave.
    return result != 0 ? int16_t(-8) : int16_t(0);
}
