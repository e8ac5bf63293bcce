// The save-as dispatcher and the data-format writer path.
#include "files/save_as.h"
#include "core/save_as_types.h"

#include <climits>

#include "control/report_window.h"
#include "core/instance.h"
#include "core/wait_cursor.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/item_edit.h"
#include "data/query_mode.h"
#include "data/table_data.h"
#include "files/metafile_output.h"
#include "files/pdf_output.h"
#include "files/save_as_dialog.h"
#include "files/save_as_rows.h"
#include "files/saved_report.h"
#include "platform/out/data_writer.h"
#include "platform/shr/datetime.h"
#include "platform/shr/text16.h"
#include "web/graph_image.h"
#include "web/html_generate.h"
#include "xml/xml_save_as.h"
#include "xml/xslfo_renderer.h"

namespace {

// Builds the options from the request: 999 asks with the short list, -n is
// n with the header row.
SaveAsOptions OptionsOf(LXInstance* instance, const SaveAsRequest& request) {
    SaveAsOptions options;
    options.instance = instance;
    options.type = request.type;
    if (options.type == saveAsShortList) {
        options.restrictedList = true;
        // Without a type, EnsureFileName goes to the dialog even when the request names a file.
        options.type = saveAsNoType;
    } else if (options.type < 0) {
        // A type of -8, for instance, becomes 8 with the header flag set, so the code after this
        // deals with positive types only.
        options.type = -options.type;
        options.flags |= saveWithHeaders;
    }
    if (request.fileName[0] != 0) {
        size_t n = 0;
        while (n < 256 && request.fileName[n] != 0) ++n;
        // At most 256 characters are taken, so a name that fills that length needs no terminator.
        options.fileName.assign(request.fileName, n);
    }
    options.encoding = request.encoding;
    return options;
}

// A file name is needed unless the type needs none (the clipboard). Without
// one, or without a type, the user is asked in the save-as dialog; a report
// that allows no dialogs answers -2 as for a cancelled one.
bool EnsureFileName(SaveAsOptions& options) {
    // The clipboard passes without a name; any other type needs both a type and a name to skip the
    // dialog.
    if (options.type == saveAsClipboard || (options.type != saveAsNoType && !options.fileName.empty())) return true;
    LXInstance* in = options.instance;
    // Either the report or its host can forbid prompts, and without an instance nobody is asked.
    bool prompts = in != nullptr && !in->NoUserPrompts() &&
                   !(in->hostContext != nullptr && in->hostContext->noUserPrompts != 0);
    if (prompts && SaveAsDialog(options) != 0) return true;
    // The options belong to the caller, who finds text with headers in them even though the save
    // is not carried out.
    if (options.type == saveAsNoType) {
        options.type = saveAsText;
        options.flags |= saveWithHeaders;
    }
    return false;
}

}  // namespace

int SaveAsWriterFormat(int32_t type) {
    switch (type) {
    case saveAsClipboard: return dataFormatClipboard;
    case saveAsExcel5: return dataFormatExcel5;
    case saveAsXml: return 12;
    case saveAsWorkbook: return dataFormatWorkbook;
    // These types have the same number in the data writer, so they pass through unchanged.
    case saveAsCsv: case saveAsSylk: case saveAsWks: case saveAsWk1: case saveAsDif: case saveAsDbase2:
    case saveAsDbase3: case saveAsSqlInserts: return type;
    default: return 2;
    }
}

int32_t SaveAsDataFormat(SaveAsOptions& options) {
    LXInstance* instance = options.instance;
    TableData* table = instance->tableData;
    if (table == nullptr) return -1;
    // The criteria rows are never written: query mode is left for the
    // writing and entered again afterwards. The pending edit is accepted
    // whatever it answers.
    bool queryMode = instance->Flag2(lxFlag2QueryMode);
    // Nothing is written unless query mode could really be left.
    if (queryMode && ToggleQueryMode(instance, 0) != 1) return -1;
    AcceptTextCore(instance, nullptr);
    // Counted only now, because leaving query mode and accepting the edit come first and the count
    // has to match the rows being written.
    int32_t rows = GetRowCount(table, bufferPrimary);
    int32_t written = -1;
    {
        // The block ends the writer's life before query mode is entered again.
        SaveAsRowWriter writer(options);
        bool ok = writer.Open(rows);
        for (int32_t r = 0; ok && r < rows; ++r) ok = writer.Row(r);
        // Close runs after a failed open or row too; the count it returns is then replaced by -1.
        written = writer.Close();
        if (!ok) written = -1;
    }
    // Reached after a failed write as well, so the report returns to the mode it was in.
    if (queryMode) ToggleQueryMode(instance, 0);
    return written;
}

int32_t SaveAs(LXInstance* instance, const SaveAsRequest& request) {
    if (instance == nullptr) return -1;
    // These options are local: a type or name picked in the dialog and a failure reason are lost
    // on return. Callers that need them use SaveAsDispatch with options of their own.
    SaveAsOptions options = OptionsOf(instance, request);
    return SaveAsDispatch(options);
}

int32_t SaveAsDispatch(SaveAsOptions& options) {
    if (!EnsureFileName(options)) return -2;
    // Made after the dialog has closed and kept until the chosen writer returns.
    LXCursor wait;
    switch (options.type) {
    case saveAsExcel:
        return RenderExcelData(options);
    case saveAsCsv: case saveAsDif: case saveAsSqlInserts:
        // Marks the output as text for the writer; the data formats in the next group go the same
        // way without this flag.
        options.flags |= saveText;
        return SaveAsDataFormat(options);
    case saveAsSylk: case saveAsWks: case saveAsWk1: case saveAsDbase2: case saveAsDbase3: case saveAsClipboard:
    case saveAsExcel5: case saveAsWorkbook:
        return SaveAsDataFormat(options);
    case saveAsReportFile:
        return SaveAsReportFile(options.instance, options.fileName, &options.failure);
    case saveAsXml:
        return SaveAsXML(options.instance, options.fileName);
    case saveAsMetafile: case saveAsEnhancedMetafile:
        return SaveAsMetafile(options);
    case saveAsHtmlTable: case saveAsHtmlPage: case saveAsXslFo: {
        // The page's graphs are drawn as images beside it, unless the host
        // names them.
        std::string folder, stem;
        SplitOutputPath(options.fileName, &folder, &stem);
        // The scope object has to outlive the generator calls below, which is why both return from
        // inside this block.
        WebGraphImageScope graphs(GraphImageFiles(folder, "", stem));
        if (options.type == saveAsXslFo) return SaveAsXSLFO(options.instance, options.fileName);
        return SaveAsHTML(options.instance, options.fileName, options.type == saveAsHtmlPage, options.encoding,
                          options.reportName);
    }
    case saveAsPdf:
        return ExportPDF(options.instance, options.fileName);
    default:
        // Types not listed above are written as text too.
        options.flags |= saveText;
        return RenderTextData(options);
    }
}

bool SaveAsTypeWritten(int32_t) { return true; }

int32_t SaveAsRowLimit(int32_t type) {
    if (type == saveAsExcel) return 65535;
    int format = SaveAsWriterFormat(type);
    // The range test relies on the type numbers from CSV to the clipboard being contiguous. The
    // limit is looked up by the writer's format number, not by the save-as type; types outside
    // these groups report no practical limit.
    return (type >= saveAsCsv && type <= saveAsClipboard) || type == saveAsExcel5 || type == saveAsWorkbook
               ? shDataFormatRowLimit(format)
               : INT32_MAX;
}

int32_t SaveAsReportFile(LXInstance* instance, const std::u16string& fileName, std::u16string* failure) {
    // The name is cut to the same 256 characters that OptionsOf accepts, which matters for names
    // that did not come through a request.
    int32_t rows = SaveReportToFile(instance, fileName.substr(0, 256).c_str(), true, failure);
    // Only saveFileNotMade is turned into 0; any other result, a negative one included, reaches
    // the caller unchanged.
    return rows == saveFileNotMade ? 0 : rows;
}
