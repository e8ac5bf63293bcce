// The graph export entry of liblorvantine.so: the data of one graph object
// of a retrieved report written as a graph data file.
#include <cstring>
#include <iterator>
#include <string>

#include "core/instance.h"
#include "core/units.h"
#include "definition/lorvantine.h"
#include "files/save_as.h"
#include "graph/graph_data_files.h"
#include "graph/graph_engine.h"
#include "graph/graph_services.h"
#include "host/entry_failure.h"
#include "host/render_pages.h"
#include "host/shutdown.h"
#include "host/utf8_source.h"
#include "lorvantine.h"
#include "objects/graph.h"
#include "platform/shr/hash.h"
#include "platform/shr/text16.h"

namespace {

// Pairs a spelling that hosts pass with a save type. No entry may have type 0, which lvExportGraph
// takes to mean that no name matched.
struct GraphFormatName {
    const char* name;
    int type;
};
// Several spellings may share one type, as "tsv" and "text" do. The position of an entry is its
// index in lvExportGraphFormatName, so an insertion shifts the indexes after it.
constexpr GraphFormatName kGraphFormats[] = {
    {"excel", graphSaveExcel}, {"xls", graphSaveExcel},     {"excel8", graphSaveExcel8}, {"text", graphSaveText},
    {"tsv", graphSaveText},    {"csv", graphSaveCsv},       {"sylk", graphSaveSylk},     {"slk", graphSaveSylk},
    {"wks", graphSaveWks},     {"wk1", graphSaveWk1},       {"dif", graphSaveDif},       {"dbase2", graphSaveDbase2},
    {"dbase3", graphSaveDbase3}, {"dbf", graphSaveDbase3},  {"sql", graphSaveSql},       {"excel5", graphSaveExcel5},
    {"xml", graphSaveXml},       {"xlsx", graphSaveWorkbook},
};

// Carries the checked arguments through the untyped context pointer of RunRetrievedReport to
// ExportRetrievedGraph.
struct GraphExport {
    std::string name;
    std::string format;
    std::u16string path;
    int type;
    int headers;
    int encoding;
};

// The graph object of a name (without regard to case), or null.
LXGraphGob* GraphNamed(LXInstance* instance, const std::string& name) {
    if (instance->root == nullptr || instance->root->objectNames == nullptr) return nullptr;
    // The lookup ignores case only as long as objectNames is keyed by lower-case names.
    const std::u16string key = text16::ToLower(text16::FromUtf8(name));
    auto* gob = static_cast<LXGob*>(shHashFind(instance->root->objectNames, key));
    // The name table can yield an object of another kind; that counts as not found, just like an
    // unknown name.
    if (gob == nullptr || gob->definition == nullptr || gob->definition->kind != gobGraph) return nullptr;
    return dynamic_cast<LXGraphGob*>(gob);
}

// Runs as the callback of RunRetrievedReport, on the instance it hands over. Answers 0 when the
// file was written and 1 with a reason in message otherwise.
int ExportRetrievedGraph(LXInstance* instance, void* context, char* message, size_t capacity) {
    auto* request = static_cast<GraphExport*>(context);
    LXGraphGob* gob = GraphNamed(instance, request->name);
    if (gob == nullptr) {
        CopyOut("the report has no graph named '" + request->name + "'", message, capacity);
        return 1;
    }
    Graph* chart = gob->BuildGraphData(UnitsToPixelsY(instance, gob->GetHeight()), gob->GetPixelWidth(), nullptr);
    GraphServices* services = chart != nullptr ? chart->HostServices() : nullptr;
    // Stays 0 when there is no chart, so the save call is the one thing that can turn it into a
    // success.
    int written = 0;
    GraphSaveLoss loss;
    if (services != nullptr) {
        // The headers choice travels as a bit beside the type; "csv" with headers set gives
        // graphSaveCsv | graphSaveHeaders.
        const int flags = request->type | (request->headers != 0 ? graphSaveHeaders : 0);
        written = services->SaveAsCounting(request->path.c_str(), request->type, flags, request->encoding, &loss);
    }
    // The graph's data is let go on every path, the chart's built or not.
    FreeGraphData(instance, gob->record(), false);
    // Tested after the graph data is let go, so the pointer may be compared with null here but not
    // followed.
    if (services == nullptr) {
        CopyOut("the graph '" + request->name + "' has no chart to write", message, capacity);
        return 1;
    }
    if (written != 1) {
        CopyOut(WriteFailure(text16::ToUtf8(request->path), "the " + request->format + " file could not be written"),
                message, capacity);
        return 1;
    }
    // Written, with the warning of what the code page could not carry, as
    // the data exports give it.
    const std::u16string warning =
        CodePageLossWarning(loss.characters, loss.row, loss.column, text16::FromUtf8(request->format));
    // A warning still answers 0, so a host has to look at message after a success too.
    if (!warning.empty()) CopyOut(text16::ToUtf8(warning), message, capacity);
    return 0;
}

}  // namespace

extern "C" int lvExportGraph(const char* source, size_t length, const char* database, const char* const* argNames,
                             const char* const* argValues, size_t argCount, const char* graphName, const char* format,
                             const char* path, int headers, int encoding, char* message,
                             size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    // Emptied up front, so that text found after an answer of 0 is a warning and not something
    // left in the caller's buffer.
    if (message != nullptr && capacity > 0) message[0] = '\0';
    try {
        int type = 0;
        // The comparison is exact and minds case: "csv" is found, "CSV" is not. A null format
        // matches nothing and leaves type at 0.
        for (const GraphFormatName& f : kGraphFormats) {
            if (format != nullptr && std::strcmp(format, f.name) == 0) type = f.type;
        }
        if (type == 0) {
            CopyOut(std::string("unknown graph data format '") + (format != nullptr ? format : "") + "'", message,
                    capacity);
            return 1;
        }
        // Checked before the report is run, and before a std::string is built from graphName,
        // which must not be null. When both are missing, the path is the one reported.
        if (path == nullptr || *path == '\0' || graphName == nullptr || *graphName == '\0') {
            CopyOut(path == nullptr || *path == '\0' ? "no file to write" : "no graph named", message, capacity);
            return 1;
        }
        // Lives on this stack frame, so the callback must be done with it before
        // RunRetrievedReport returns.
        GraphExport request{graphName, format, text16::FromUtf8(path), type, headers, encoding};
        return RunRetrievedReport(source, length, database, argNames, argValues, argCount, ExportRetrievedGraph,
                                  &request, message, capacity, line, column);
    } catch (...) {
        // No exception may cross the C boundary to the host; the call has to stay inside the catch
        // block because EntryFailure rethrows.
        return EntryFailure(message, capacity);
    }
}

// Lets a host list the formats by counting up from 0 until null comes back: 0 gives "excel", 17
// "xlsx", 18 null. The names are string literals, so the caller must not free them.
extern "C" const char* lvExportGraphFormatName(size_t index) {
    return index < std::size(kGraphFormats) ? kGraphFormats[index].name : nullptr;
}
