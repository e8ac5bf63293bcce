// The export entry of liblorvantine.so: a retrieved report's rows written
// in a save-as format through the save-as dispatcher.
#include <climits>
#include "core/save_as_types.h"
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/template_lists.h"
#include "files/pdf_output.h"
#include "files/save_as.h"
#include "files/save_as_rows.h"
#include "data/retrieve.h"
#include "host/entry_failure.h"
#include "host/shutdown.h"
#include "platform/out/data_writer.h"
#include "host/utf8_source.h"
#include "host/web_page_text.h"
#include "lorvantine.h"
#include "host/render_pages.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "web/graph_image.h"
#include "web/html_generate.h"
#include "web/page_head.h"
#include "web/web_names.h"
#include "web/xhtml_gen_args.h"
#include "web/xslt_page.h"
#include "xml/xml_export.h"
#include "xml/plain_text_renderer.h"
#include "xml/xml_save_as.h"
#include "xml/xml_schema.h"

namespace {

// The plain-text layout of the report (no save-as type of its own).
constexpr int32_t kPlainText = 1000;
// The schema formats: no save-as type, the XML export's schema or DTD.
constexpr int32_t kSchemaFormat = 1001;
constexpr int32_t kDtdFormat = 1002;
// The XHTML page with its side files: the path names a folder.
constexpr int32_t kXhtmlFolder = 1003;

struct FormatName {
    const char* name;
    int32_t type;
};

// Format names and their save-as types (the written ones first).
constexpr FormatName kFormats[] = {
    {"text", kPlainText},          {"tsv", saveAsText},          {"csv", saveAsCsv},
    {"excel", saveAsExcel},        {"xls", saveAsExcel},         {"excel5", saveAsExcel5},
    {"xlsx", saveAsWorkbook},      {"sylk", saveAsSylk},         {"slk", saveAsSylk},
    {"wks", saveAsWks},            {"wk1", saveAsWk1},           {"dif", saveAsDif},
    {"dbase2", saveAsDbase2},      {"dbase3", saveAsDbase3},     {"dbf", saveAsDbase3},
    {"sql", saveAsSqlInserts},     {"report", saveAsReportFile}, {"qmr", saveAsReportFile},
    {"html", saveAsHtmlTable},     {"htmlpage", saveAsHtmlPage}, {"xml", saveAsXml},
    {"xslfo", saveAsXslFo},        {"pdf", saveAsPdf},           {"wmf", saveAsMetafile},
    {"emf", saveAsEnhancedMetafile}, {"xsd", kSchemaFormat}, {"dtd", kDtdFormat},
    {"xhtml", kXhtmlFolder},
};

int32_t TypeOfFormat(const char* format) {
    for (const FormatName& f : kFormats) {
        if (format != nullptr && std::strcmp(format, f.name) == 0) return f.type;
    }
    return 0;
}

// The texts of a plain-text layout (null where the layout gives none).
struct PlainTextLayout {
    std::u16string separator, quote, lineEnd;
    const char16_t* separatorText = nullptr;
    const char16_t* quoteText = nullptr;
    const char16_t* lineEndText = nullptr;
    int32_t keepLineBreaks = 0;

    explicit PlainTextLayout(const lvTextLayout* layout) {
        static const lvTextLayout kDefault = {"\t", nullptr, "\r\n", 0};
        const lvTextLayout& l = layout != nullptr ? *layout : kDefault;
        auto text = [](const char* utf8) { return utf8 != nullptr ? text16::FromUtf8(utf8) : std::u16string(); };
        separator = text(l.separator);
        quote = text(l.quote);
        lineEnd = text(l.lineEnd);
        if (l.separator != nullptr) separatorText = separator.c_str();
        if (l.quote != nullptr) quoteText = quote.c_str();
        if (l.lineEnd != nullptr) lineEndText = lineEnd.c_str();
        keepLineBreaks = l.keepLineBreaks;
    }
};

struct ExportRequest {
    std::string format;
    std::u16string path;
    int32_t type;
    bool headers;
    int32_t encoding;
    const char* xmlTemplate;
    int32_t* rows;
    const lvTextLayout* layout = nullptr;
    const char* name = nullptr;  // the report's
    // The rows written as they are fetched (a format that streams, a
    // report that lets its rows go in fetch order); null: after the
    // retrieve, from the rows kept.
    std::unique_ptr<SaveAsOptions> streamOptions;
    std::unique_ptr<SaveAsRowWriter> stream;
    bool streamFailed = false;
    std::string tooMany;  // the reason the stream stopped at the format's row limit
    // The plain text written as the rows are fetched (null: not streamed).
    std::unique_ptr<PlainTextLayout> textLayout;
    std::unique_ptr<PlainTextStream> textStream;
    // The XML written as the rows are fetched (null: not streamed).
    std::unique_ptr<XmlExportStream> xmlStream;
    int32_t streamedRows = 0;

    std::string Path() const { return text16::ToUtf8(path); }
};

// The save-as options of a data-format export.
void FillSaveAsOptions(SaveAsOptions& options, LXInstance* instance, const ExportRequest& request) {
    options.instance = instance;
    options.type = request.type;
    options.flags = request.headers ? saveWithHeaders : 0;
    options.fileName = request.path;
    options.encoding = request.encoding;
    if (request.name != nullptr) options.reportName = text16::FromUtf8(request.name);
}

// The failure of a data-format export that wrote nothing in place.
void DataFormatFailure(const ExportRequest& request, const SaveAsOptions& options, char* message, size_t capacity) {
    if (!options.failure.empty())
        CopyOut("the " + request.format + " file could not be written: " + text16::ToUtf8(options.failure), message,
                capacity);
    else
        CopyOut(WriteFailure(request.Path(), "the " + request.format + " file could not be written"), message,
                capacity);
}

// The data-format export that streams: the writer opens before the
// retrieve and each fetched row is written and let go, so the memory does
// not grow with the rows; the file is put in place once complete.
bool BeginStream(LXInstance* instance, void* context) {
    auto* request = static_cast<ExportRequest*>(context);
    shFileClearLastError();
    request->streamOptions = std::make_unique<SaveAsOptions>();
    FillSaveAsOptions(*request->streamOptions, instance, *request);
    request->stream = std::make_unique<SaveAsRowWriter>(*request->streamOptions);
    request->streamFailed = !request->stream->Open(dataRowsUnknown);
    return true;
}

int StreamRow(void* context, LXInstance*, int32_t row) {
    auto* request = static_cast<ExportRequest*>(context);
    if (request->streamFailed) return rowHookStop;
    const int32_t limit = SaveAsRowLimit(request->type);
    const int32_t held = request->headers ? limit - 1 : limit;
    if (request->stream->Written() >= held) {
        request->tooMany = "the report has more than " + std::to_string(held) + " rows; the " + request->format +
                           " format holds at most " + std::to_string(held) + " rows" +
                           (request->headers ? " besides the header row" : "");
        request->streamFailed = true;
        return rowHookStop;
    }
    if (!request->stream->Row(row)) {
        request->streamFailed = true;
        return rowHookStop;
    }
    return rowHookRelease;
}

int StreamFailure(void* context, char* message, size_t capacity) {
    auto* request = static_cast<ExportRequest*>(context);
    if (!request->streamFailed) return 0;
    request->stream.reset();  // leaves no file
    if (!request->tooMany.empty())
        CopyOut(request->tooMany, message, capacity);
    else
        DataFormatFailure(*request, *request->streamOptions, message, capacity);
    return 1;
}

// The rows streamed are all written: the file goes in place.
int FinishStream(ExportRequest* request, char* message, size_t capacity) {
    const int32_t written = request->stream->Close();
    request->stream.reset();
    if (written < 0) {
        DataFormatFailure(*request, *request->streamOptions, message, capacity);
        return 1;
    }
    const std::u16string warning = request->streamOptions->LossWarning(text16::FromUtf8(request->format));
    if (!warning.empty()) CopyOut(text16::ToUtf8(warning), message, capacity);
    if (request->rows != nullptr) *request->rows = written;
    return 0;
}

// Plain text: the report's layout as lines of fields.
int ExportPlainText(LXInstance* instance, ExportRequest* request, int32_t rows, char* message, size_t capacity) {
    const PlainTextLayout l(request->layout);
    std::u16string warning;
    if (SaveAsPlainText(instance, request->path, l.separatorText, l.quoteText, l.lineEndText, l.keepLineBreaks,
                        request->encoding, &warning) != 1) {
        CopyOut(WriteFailure(request->Path(), "the text file could not be written"), message, capacity);
        return 1;
    }
    if (!warning.empty()) CopyOut(text16::ToUtf8(warning), message, capacity);
    if (request->rows != nullptr) *request->rows = rows;
    return 0;
}

// Plain text written as the rows are fetched, when the report's layout
// lets it (LayoutReadsRowAtHand): each row is written and the ones before it
// let go; the latest stays for the closing bands.
bool BeginTextStream(LXInstance* instance, void* context) {
    auto* request = static_cast<ExportRequest*>(context);
    if (!LayoutReadsRowAtHand(instance)) return false;
    shFileClearLastError();
    request->textLayout = std::make_unique<PlainTextLayout>(request->layout);
    const PlainTextLayout& l = *request->textLayout;
    request->textStream = std::make_unique<PlainTextStream>(instance, request->path, l.separatorText, l.quoteText,
                                                            l.lineEndText, l.keepLineBreaks, request->encoding);
    request->streamFailed = !request->textStream->Open();
    return true;
}

int TextStreamRow(void* context, LXInstance*, int32_t row) {
    auto* request = static_cast<ExportRequest*>(context);
    if (request->streamFailed || !request->textStream->Row(row)) {
        request->streamFailed = true;
        return rowHookStop;
    }
    ++request->streamedRows;
    return rowHookReleaseEarlier;
}

int TextStreamFailure(void* context, char* message, size_t capacity) {
    auto* request = static_cast<ExportRequest*>(context);
    if (!request->streamFailed) return 0;
    request->textStream.reset();  // leaves no file
    CopyOut(WriteFailure(request->Path(), "the text file could not be written"), message, capacity);
    return 1;
}

// Every row is written: the closing bands at the latest row, and the file
// goes in place.
int FinishTextStream(LXInstance* instance, ExportRequest* request, char* message, size_t capacity) {
    const int32_t kept = instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
    std::u16string warning;
    const int32_t written = request->textStream->Close(kept > 0 ? kept - 1 : -1, &warning);
    request->textStream.reset();
    if (written != 1) {
        CopyOut(WriteFailure(request->Path(), "the text file could not be written"), message, capacity);
        return 1;
    }
    if (!warning.empty()) CopyOut(text16::ToUtf8(warning), message, capacity);
    if (request->rows != nullptr) *request->rows = request->streamedRows;
    return 0;
}

// The XML export template named by the request becomes the one in use (of
// the XML export and of its schema and DTD); false when there is none of
// that name.
bool UseXmlTemplate(LXInstance* instance, ExportRequest* request, char* message, size_t capacity) {
    if (request->xmlTemplate != nullptr && *request->xmlTemplate != 0) {
        CLX_ExportDataXMLTemplateList* list = FindXmlExportSettings(instance);
        shComString* name = shComString::Create(text16::FromUtf8(request->xmlTemplate));
        bool found = name != nullptr && list != nullptr && list->FirstTemplate() != nullptr &&
                     list->FirstTemplate()->FindTemplate(name) != nullptr;
        if (found) list->SetUseTemplateName(name);
        if (name != nullptr) name->Release();
        if (!found) {
            CopyOut(std::string("the report has no XML export template named '") + request->xmlTemplate + "'", message,
                    capacity);
            return false;
        }
    }
    return true;
}

// XML written as the rows are fetched, when the report's layout and its
// template let it (XmlExportStream::Streams): each row is written and let go.
bool BeginXmlStream(LXInstance* instance, void* context) {
    auto* request = static_cast<ExportRequest*>(context);
    char message[512];
    if (!UseXmlTemplate(instance, request, message, sizeof message)) return false;  // refused after the retrieve
    if (!XmlExportStream::Streams(instance)) return false;
    shFileClearLastError();
    request->xmlStream = std::make_unique<XmlExportStream>(instance, request->path);
    return true;
}

int XmlStreamRow(void* context, LXInstance*, int32_t row) {
    auto* request = static_cast<ExportRequest*>(context);
    if (request->streamFailed || !request->xmlStream->Row(row)) {
        request->streamFailed = true;
        return rowHookStop;
    }
    ++request->streamedRows;
    return rowHookRelease;
}

// The failure of an XML export that wrote nothing in place.
void XmlFailure(const ExportRequest& request, const std::u16string& errors, char* message, size_t capacity) {
    std::string why = errors.empty() ? std::string() : ": " + text16::ToUtf8(errors);
    CopyOut(WriteFailure(request.Path(), "the xml file could not be written" + why), message, capacity);
}

int XmlStreamFailure(void* context, char* message, size_t capacity) {
    auto* request = static_cast<ExportRequest*>(context);
    if (!request->streamFailed) return 0;
    std::u16string errors;
    request->xmlStream->Close(&errors);  // writes nothing: the document failed
    request->xmlStream.reset();
    XmlFailure(*request, errors, message, capacity);
    return 1;
}

int FinishXmlStream(ExportRequest* request, char* message, size_t capacity) {
    std::u16string errors;
    const int32_t written = request->xmlStream->Close(&errors);
    request->xmlStream.reset();
    if (written != 1) {
        XmlFailure(*request, errors, message, capacity);
        return 1;
    }
    if (request->rows != nullptr) *request->rows = request->streamedRows;
    return 0;
}

// XML: the reasons of a template that does not parse, or of an error of
// the XML writer, go into the message.
int ExportXml(LXInstance* instance, ExportRequest* request, int32_t rows, char* message, size_t capacity) {
    if (!UseXmlTemplate(instance, request, message, capacity)) return 1;
    std::u16string errors;
    if (SaveAsXML(instance, request->path, &errors) != 1) {
        XmlFailure(*request, errors, message, capacity);
        return 1;
    }
    if (request->rows != nullptr) *request->rows = rows;
    return 0;
}

// XHTML: the page (NAME.html) and its side files in the folder (made when
// missing): style sheets, scripts, the XSLT style sheet and the XML data,
// all rows on one page, values shown as text. The page carries the transformation libxslt makes
// of the same files, which it shows where the browser cannot transform
// them itself (a page opened from a file may not load its side files).
int ExportXhtml(LXInstance* instance, ExportRequest* request, int32_t rows, char* message, size_t capacity) {
    const std::string folder = text16::ToUtf8(request->path);
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        CopyOut("the folder " + folder + " cannot be made", message, capacity);
        return 1;
    }
    const std::u16string given = text16::FromUtf8(request->name != nullptr ? request->name : "");
    const std::string name = IsPlainPublishName(given) && given.find(u':') == std::u16string::npos
                                 ? text16::ToUtf8(given)
                                 : std::string("report");
    XhtmlRunRequest run;
    run.xmlWeb = 1;
    run.callerPlacesFiles = 1;  // in the folder, below
    std::string stylesheet, data;
    std::function<void(LXXHTMLGenArgs&)> prepare = [&](LXXHTMLGenArgs& settings) {
        // A document, not a form: nothing posts it back.
        settings.inputForm = 0;
        settings.documentPage = 1;
        settings.pageSize = 0;
        settings.firstRowOnPage = 0;
        settings.xmlInline = 0;
        settings.hostTransforms = 1;
        settings.PlaceFilesIn(folder, u"", text16::FromUtf8(name));
        stylesheet = text16::ToUtf8(settings.files[int(WebSideFile::Xslt)].url);
        data = text16::ToUtf8(settings.files[int(WebSideFile::XmlData)].url);
    };
    std::u16string page;
    // The graphs are images in the folder, named after the page.
    WebGraphImageScope graphs(GraphImageFiles(folder, "", name));
    if (!GenerateXHTML(instance, run, &page, &prepare, nullptr) || stylesheet.empty()) {
        CopyOut("the xhtml page could not be made", message, capacity);
        return 1;
    }
    // XHTML: well-formed XML that a browser also reads as HTML. The
    // transformation goes into the file as it is made.
    const std::string pagePath = folder + "/" + name + ".html";
    // The folder's page is replaced by name: a link standing there is not
    // written through.
    shFile* file = shFileOpenWriteNoFollow(text16::FromUtf8(pagePath));
    bool written = file != nullptr;
    auto write = [&](std::string_view piece) {
        written = written && shFileWrite(file, piece.data(), piece.size()) == piece.size();
        return written;
    };
    const std::string language = text16::ToUtf8(WebPageLanguage());
    const std::string title = text16::ToUtf8(WebReportTitle(instance->printDocumentName, text16::FromUtf8(name)));
    write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
          "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"" + language + "\" xml:lang=\"" + language +
          "\">\n<head>\n<meta charset=\"utf-8\" />\n<title>" + MarkupText(title) + "</title>\n</head>\n<body>\n");
    write(text16::ToUtf8(page) + "\n");
    page.clear();
    page.shrink_to_fit();
    write(kXhtmlServerResultBegin);
    const bool transformed = written && ApplyXsltFilesTo(folder + "/" + stylesheet, folder + "/" + data, write);
    if (transformed) {
        write(kXhtmlServerResultEnd);
        write(XhtmlReportMarkup(stylesheet, data, std::string(), nullptr) + "</body>\n</html>\n");
    }
    if (file != nullptr && (!written || !transformed))
        shFileDiscard(file);
    else if (file != nullptr)
        written = shFileClose(file);
    if (written && !transformed) {
        CopyOut("the xhtml page's style sheet could not be applied to its data", message, capacity);
        return 1;
    }
    if (!written) {
        CopyOut(WriteFailure(pagePath, "the xhtml page could not be written"), message, capacity);
        return 1;
    }
    if (request->rows != nullptr) *request->rows = rows;
    return 0;
}

int ExportRetrieved(LXInstance* instance, void* context, char* message, size_t capacity) {
    auto* request = static_cast<ExportRequest*>(context);
    if (request->stream != nullptr) return FinishStream(request, message, capacity);
    if (request->textStream != nullptr) return FinishTextStream(instance, request, message, capacity);
    if (request->xmlStream != nullptr) return FinishXmlStream(request, message, capacity);
    shFileClearLastError();
    int32_t rows = instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
    int32_t limit = SaveAsRowLimit(request->type);
    if (int64_t(rows) + (request->headers ? 1 : 0) > limit) {
        CopyOut("the report has " + std::to_string(rows) + " rows; the " + request->format + " format holds at most " +
                    std::to_string(request->headers ? limit - 1 : limit) + " rows" +
                    (request->headers ? " besides the header row" : ""),
                message, capacity);
        return 1;
    }
    // Pages show the report's graphs as images.
    if (request->type == saveAsHtmlTable || request->type == saveAsHtmlPage || request->type == kXhtmlFolder)
        WebShowGraphs(instance);
    if (request->type == saveAsXml) return ExportXml(instance, request, rows, message, capacity);
    if (request->type == kXhtmlFolder) return ExportXhtml(instance, request, rows, message, capacity);
    if (request->type == kPlainText) return ExportPlainText(instance, request, rows, message, capacity);
    if (request->type == saveAsPdf) {
        std::u16string why;
        const int32_t written = ExportPDF(instance, request->path, &why);
        if (written < 0) {
            CopyOut(why.empty() ? WriteFailure(request->Path(), "the pdf file could not be written")
                                : "cannot write '" + request->Path() + "': " + text16::ToUtf8(why),
                    message, capacity);
            return 1;
        }
        if (request->rows != nullptr) *request->rows = written;
        return 0;
    }
    if (request->type == kSchemaFormat || request->type == kDtdFormat) {
        if (!UseXmlTemplate(instance, request, message, capacity)) return 1;
        if (SaveXmlSchemaFile(instance, request->type == kSchemaFormat ? 1 : 2, request->path) != 1) {
            CopyOut(WriteFailure(request->Path(), "the " + request->format + " file could not be written"), message,
                    capacity);
            return 1;
        }
        if (request->rows != nullptr) *request->rows = rows;
        return 0;
    }
    SaveAsOptions options;
    FillSaveAsOptions(options, instance, *request);
    int32_t written = SaveAsDispatch(options);
    if (written < 0 || (written == 0 && rows > 0)) {
        DataFormatFailure(*request, options, message, capacity);
        return 1;
    }
    const std::u16string warning = options.LossWarning(text16::FromUtf8(request->format));
    if (!warning.empty()) CopyOut(text16::ToUtf8(warning), message, capacity);
    if (request->rows != nullptr) *request->rows = written;
    return 0;
}

}  // namespace

namespace {

int Export(const char* source, size_t length, const char* name, const char* database, const char* const* argNames,
           const char* const* argValues, size_t argCount, const char* format, const char* path, int headers,
           int encoding, const char* xmlTemplate, const lvTextLayout* layout, int32_t* rows, char* message,
           size_t capacity, int* line, int* column) {
    if (rows != nullptr) *rows = 0;
    if (message != nullptr && capacity > 0) message[0] = '\0';
    try {
        int32_t type = TypeOfFormat(format);
        if (type == saveAsNoType) {
            CopyOut(std::string("unknown format '") + (format != nullptr ? format : "") + "'", message, capacity);
            return 1;
        }
        if (type < 1000 && !SaveAsTypeWritten(type)) {
            CopyOut(std::string("the ") + format + " output is not available in this build", message, capacity);
            return 1;
        }
        if (path == nullptr || *path == '\0') {
            CopyOut("no file to write", message, capacity);
            return 1;
        }
        ExportRequest request{format, text16::FromUtf8(path), type, headers != 0, encoding, xmlTemplate, rows, layout,
                              name, nullptr, nullptr, false, {}, nullptr, nullptr, nullptr, 0};
        if (SaveAsTypeStreams(type) || type == kPlainText || type == saveAsXml) {
            RunRowStream stream;
            stream.begin = BeginStream;
            stream.row = StreamRow;
            stream.failure = StreamFailure;
            if (type == kPlainText) {
                stream.begin = BeginTextStream;
                stream.row = TextStreamRow;
                stream.failure = TextStreamFailure;
            } else if (type == saveAsXml) {
                stream.begin = BeginXmlStream;
                stream.row = XmlStreamRow;
                stream.failure = XmlStreamFailure;
            }
            return RunStreamedReport(source, length, database, argNames, argValues, argCount, stream,
                                     ExportRetrieved, &request, message, capacity, line, column);
        }
        return RunRetrievedReport(source, length, database, argNames, argValues, argCount, ExportRetrieved, &request,
                                  message, capacity, line, column);
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

}  // namespace

extern "C" int lvExportReport(const char* source, size_t length, const char* database, const char* const* argNames,
                              const char* const* argValues, size_t argCount, const char* format, const char* path,
                              int headers, int encoding, const char* xmlTemplate, int32_t* rows, char* message,
                              size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return Export(source, length, nullptr, database, argNames, argValues, argCount, format, path, headers, encoding,
                  xmlTemplate, nullptr, rows, message, capacity, line, column);
}

extern "C" int lvExportReportNamed(const char* source, size_t length, const char* name, const char* database,
                                   const char* const* argNames, const char* const* argValues, size_t argCount,
                                   const char* format, const char* path, int headers, int encoding,
                                   const char* xmlTemplate, int32_t* rows, char* message, size_t capacity, int* line,
                                   int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return Export(source, length, name, database, argNames, argValues, argCount, format, path, headers, encoding,
                  xmlTemplate, nullptr, rows, message, capacity, line, column);
}

extern "C" int lvExportPlainText(const char* source, size_t length, const char* database,
                                 const char* const* argNames, const char* const* argValues, size_t argCount,
                                 const char* path, const lvTextLayout* layout, int encoding, int32_t* rows,
                                 char* message, size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return Export(source, length, nullptr, database, argNames, argValues, argCount, "text", path, 0, encoding, nullptr,
                  layout, rows, message, capacity, line, column);
}

extern "C" const char* lvExportFormatName(size_t index) {
    return index < std::size(kFormats) ? kFormats[index].name : nullptr;
}
