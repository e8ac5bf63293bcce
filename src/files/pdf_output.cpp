/*
 * Exports a report to a PDF file and returns its row count, or -1 on failure, with a reason in the
 * message on many of the failure paths. ExportPDF picks the route from the export settings: XSL-FO
 * text run through an external formatter, or the report painted by the print manager, straight to
 * PDF or through PostScript and Ghostscript. Routes that run a program keep their intermediate
 * files in a private temporary folder, and the finished PDF is copied to the target only after the
 * program succeeds. The formatter route can then send the same XSL-FO to the print queue, so it
 * needs the folder until that is done.
 */
#include "files/pdf_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/export_settings.h"
#include "files/postscript_printer.h"
#include "definition/template_lists.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "paint/print_manager.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/spawn.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi_config.h"
#include "web/graph_image.h"
#include "xml/xslfo_renderer.h"

namespace {

// The installed fonts the made configuration maps the Unicode family to,
// the first one present winning (TrueType outlines: FOP reads no CFF
// collections).
const char* const kUnicodeFonts[] = {
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Null when the report has no PDF settings list. Callers look up the list the same way, so a
// non-null result here means their list pointer is usable too.
ILX_ExportDataPDFProperties* PdfProperties(LXInstance* instance) {
    auto* list = static_cast<CLX_ExportDataPDF*>(ExportSettingsList(instance, exPDF));
    return list != nullptr ? static_cast<ILX_ExportDataPDFProperties*>(list) : nullptr;
}

// A value of the settings: its expression for the current row, else its
// constant.
int32_t SettingValue(LXInstance* instance, AttrExpr* holder, int32_t constant) {
    // A holder without a parsed tree counts as no expression, so the constant applies.
    return holder != nullptr && holder->tree != nullptr ? EvalAttrLong(instance, holder) : constant;
}

// The figure a successful export returns: rows of the primary buffer only, and 0 for a report
// without table data.
int32_t RowCount(LXInstance* instance) {
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

// The fallback is returned by the profile lookup when the key is not set, so callers name their
// default program path here.
std::string Setting(const char16_t* key, const char* fallback) {
    const std::u16string value = shProfileString(u"Lorvantine", key, text16::FromUtf8(fallback).c_str());
    return text16::ToUtf8(value);
}

// Copies the finished file over the target, which keeps what it held when
// the copy fails; *message gets the reason.
bool PutInPlace(const std::string& made, const std::u16string& target, std::u16string* message) {
    std::string bytes;
    int error = 0;
    // The limit passed is 2^31 bytes. An empty file counts as unreadable, so a program that
    // reports success but writes nothing cannot blank the target.
    if (shFileReadWhole(made, size_t(1) << 31, &bytes) != shReadOk || bytes.empty()) {
        if (message != nullptr) *message = u"the made PDF file could not be read";
        return false;
    }
    shFile* file = shFileOpenWrite(target);
    if (file == nullptr) {
        // errno is taken at once, before another library call can change it.
        error = errno;
    } else if (shFileWrite(file, bytes.data(), bytes.size()) != bytes.size()) {
        // The error has to be read before the discard, which gives up the file object.
        error = shFileError(file);
        shFileDiscard(file);
    } else if (shFileClose(file, &error)) {
        // Only a successful close counts as success; a failed one leaves its code in error for the
        // message below.
        return true;
    }
    // EIO stands in when no code was recorded, so the message never describes error 0.
    if (message != nullptr) *message = text16::FromUtf8(std::strerror(error != 0 ? error : EIO));
    return false;
}

// Owns the temporary folder for the length of an export: the destructor removes it on every return
// path unless Keep was called. Copying is barred because two owners would both remove the same
// folder.
class TempFolder {
public:
    TempFolder() : path_(shPrivateTempFolder("lxe")) {}
    ~TempFolder() {
        if (!keep_) shRemoveTempFolder(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    // Keeps the folder (and the formatter's input in it) for a look after a
    // failure.
    void Keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

// Writes a formatter configuration into the folder and returns its path. Empty when none of the
// listed fonts is installed or the stream reports an error; the caller then passes no
// configuration at all.
std::string MadeFopConfig(const std::string& folder) {
    const char* font = nullptr;
    for (const char* f : kUnicodeFonts) {
        std::error_code ignored;
        // The error_code overload keeps a failed lookup from throwing; such a font is just passed
        // over.
        if (std::filesystem::is_regular_file(f, ignored)) {
            font = f;
            break;
        }
    }
    if (font == nullptr) return {};
    const std::string path = folder + "/fop.xconf";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<fop version=\"1.0\"><renderers><renderer mime=\"application/pdf\"><fonts>\n"
        << "<font embed-url=\"file://" << font << "\">\n";
    // Two styles by two weights give four triplets, all mapped to the one font file, so bold or
    // italic text in this family still finds a font.
    for (const char* style : {"normal", "italic"})
        for (const char* weight : {"normal", "bold"})
            out << "<font-triplet name=\"Cyberbit\" style=\"" << style << "\" weight=\"" << weight << "\"/>\n";
    out << "</font>\n</fonts></renderer></renderers></fop>\n";
    return out.good() ? path : std::string();
}

// Joins a fixed sentence with a short extract of the program's error output, or returns the
// sentence alone when there was none.
std::u16string Reason(const std::string& what, const std::string& errors) {
    std::string text = what;
    if (!errors.empty()) {
        // The program's first error line, else the last lines it wrote.
        const size_t error = errors.find("[ERROR]");
        std::string tail = errors.size() > 600 ? errors.substr(errors.size() - 600) : errors;
        // Takes one line: with the marker at 40 and the line end at 95, 55 characters are copied.
        // Without a line end the count comes out huge and substr stops at the end of the text.
        if (error != std::string::npos) tail = errors.substr(error, errors.find('\n', error) - error);
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
        text += ": " + tail;
    }
    return text16::FromUtf8(text);
}

// The XSL-FO of a run formatted as PostScript beside it and handed to the
// print queue; false with the reason.
bool PrintFormattedObjects(LXInstance* instance, const FopArguments& run, const std::string& fop,
                           std::u16string* message);

}  // namespace

// Only a value that parses to exactly 1 makes the formatter quiet; unset or other values leave its
// log on.
bool FopQuiet() {
    const char* suppress = std::getenv("QV_FOP_SUPPRESSLOG");
    return suppress != nullptr && std::atol(suppress) == 1;
}

// Builds the arguments for the PDF run. Each option is followed directly by its value, and the
// configuration pair is left out when there is no file, since an empty value would be taken as a
// file name.
std::vector<std::string> FopCommandLine(const FopArguments& a) {
    std::vector<std::string> args = {"-r"};
    if (a.quiet) args.push_back("-q");
    if (!a.configFile.empty()) {
        args.push_back("-c");
        args.push_back(a.configFile);
    }
    args.insert(args.end(), {"-fo", a.foFile, "-pdf", a.pdfFile});
    return args;
}

int32_t ExportPDF(LXInstance* instance, const std::u16string& fileName, std::u16string* message) {
    if (instance == nullptr) return -1;
    ILX_ExportDataPDFProperties* properties = PdfProperties(instance);
    const int32_t method = properties != nullptr ? properties->GetMethod() : 0;
    // Method 1 is the formatter; every other value, and a report without PDF settings, goes to the
    // print route.
    return method == 1 ? ExportPDFWithFop(instance, fileName, message)
                       : ExportPDFWithDistiller(instance, fileName, message);
}

// Generates the XSL-FO, formats it in the temporary folder, copies the PDF to the target, then
// prints if asked. Each step runs only if the one before it succeeded.
int32_t ExportPDFWithFop(LXInstance* instance, const std::u16string& fileName, std::u16string* message) {
    if (instance == nullptr) return -1;
    TempFolder folder;
    // Requiring an absolute path also means no file argument can begin with a dash and be read as
    // an option.
    if (folder.Path().empty() || folder.Path()[0] != '/') return -1;
    std::u16string text;
    try {
        // The graphs are images in the formatter's folder, named by their
        // full paths there.
        WebGraphImageScope graphs(GraphImageFiles(folder.Path(), folder.Path() + "/", "report"));
        // Generation has to run while the graph scope above is alive, since that scope directs the
        // images into the folder.
        if (!GenerateXSLFOText(instance, &text) || text.empty()) {
            if (message != nullptr) *message = u"the report gives no XSL-FO";
            return -1;
        }
    } catch (...) {
        return -1;
    }
    FopArguments arguments;
    arguments.foFile = folder.Path() + "/report.fo";
    arguments.pdfFile = folder.Path() + "/report.pdf";
    {
        // UTF-16 little endian as declared, without a byte-order mark.
        shFile* fo = shFileOpenWrite(text16::FromUtf8(arguments.foFile));
        if (fo == nullptr) return -1;
        // Two bytes per UTF-16 unit: 1,000 units must report 2,000 bytes written, and anything
        // else is a failed write.
        if (shFileWriteText(fo, text, shEncUtf16LE, false) != text.size() * 2) {
            shFileDiscard(fo);
            return -1;
        }
        // The file must be closed before the formatter starts, or it could read incomplete input.
        if (!shFileClose(fo)) return -1;
    }
    arguments.quiet = FopQuiet();
    if (NeedsUnicodeOutput(text)) {
        // A configured file wins; one is made only when the setting is empty. Text that needs no
        // Unicode output runs without a configuration.
        arguments.configFile = Setting(u"FopConfig", "");
        if (arguments.configFile.empty()) arguments.configFile = MadeFopConfig(folder.Path());
    }
    std::string errors;
    const std::string fop = Setting(u"FopProgram", "/usr/bin/fop");
    const int rc = shRunProgram(fop, FopCommandLine(arguments), &errors);
    if (rc != 0) {
        folder.Keep();
        if (message != nullptr) *message = Reason(rc < 0 ? "the XSL-FO formatter could not be started" : "the XSL-FO formatter failed", errors);
        return -1;
    }
    if (!PutInPlace(arguments.pdfFile, fileName, message)) return -1;
    // With xslfop.print the formatter also makes PostScript of the same
    // XSL-FO, which goes to the print queue as one job.
    ILX_ExportDataPDFProperties* properties = PdfProperties(instance);
    auto* list = static_cast<CLX_ExportDataPDF*>(ExportSettingsList(instance, exPDF));
    const bool print = properties != nullptr && list != nullptr &&
                       SettingValue(instance, list->XslFopPrint(), properties->GetXslFopPrintNumber()) != 0;
    // The PDF is already in place here, so a print failure returns -1 but leaves the new file at
    // the target.
    if (print && !PrintFormattedObjects(instance, arguments, fop, message)) return -1;
    return RowCount(instance);
}

// Prints the report directly to PDF, or, when the custom PostScript setting is non-zero, prints
// PostScript and has Ghostscript convert it. Without PDF settings the direct way is used.
int32_t ExportPDFWithDistiller(LXInstance* instance, const std::u16string& fileName, std::u16string* message) {
    if (instance == nullptr) return -1;
    ILX_ExportDataPDFProperties* properties = PdfProperties(instance);
    auto* list = static_cast<CLX_ExportDataPDF*>(ExportSettingsList(instance, exPDF));
    const bool postScript =
        properties != nullptr &&
        SettingValue(instance, list->CustomPostScript(), properties->GetCustomPostScriptNumber()) != 0;
    // Printed straight onto the PDF surface, the file is written beside the
    // named one and takes its place once complete.
    auto print = [&](const std::u16string& path, PrintOutput kind) {
        PrintManager manager(instance);
        manager.SetOutputFile(path, kind);
        // PrintReport gives 0 for success, and the output file has to be set before it is called.
        if (manager.PrintReport(false, nullptr, false) == 0) return true;
        if (message != nullptr) {
            // Margins that leave no room say so, as print does.
            const std::string why =
                !manager.MarginsRefusal().empty() ? manager.MarginsRefusal() : lvGdiDocumentError();
            *message = text16::FromUtf8(why.empty() ? "the report could not be printed" : why);
        }
        return false;
    };
    if (!postScript) return print(fileName, PrintOutput::Pdf) ? RowCount(instance) : -1;
    TempFolder folder;
    if (folder.Path().empty() || folder.Path()[0] != '/') return -1;
    const std::string pdf = folder.Path() + "/report.pdf";
    const std::string printed = folder.Path() + "/report.ps";
    if (!print(text16::FromUtf8(printed), PrintOutput::PostScript)) return -1;
    {
        std::string errors;
        const std::string gs = Setting(u"GhostscriptProgram", "/usr/bin/gs");
        // "%" in the output name would be a page-number format.
        std::string output;
        // For example, a%b is passed as a%%b and written by Ghostscript as a%b, so the undoubled
        // path is the one to read back afterwards.
        for (char c : pdf) output += c == '%' ? std::string("%%") : std::string(1, c);
        // Without the batch and no-pause switches Ghostscript would wait for input between pages
        // and at the end, and the export would hang.
        const std::vector<std::string> args = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                               "-sOutputFile=" + output, printed};
        const int rc = shRunProgram(gs, args, &errors);
        if (rc != 0) {
            if (message != nullptr) *message = Reason("the PostScript could not be distilled", errors);
            return -1;
        }
    }
    if (!PutInPlace(pdf, fileName, message)) return -1;
    return RowCount(instance);
}

namespace {

bool PrintFormattedObjects(LXInstance* instance, const FopArguments& run, const std::string& fop,
                           std::u16string* message) {
    // Uses the same quiet flag and configuration as the PDF run, so both outputs are formatted
    // with the same fonts.
    std::vector<std::string> args = {"-r"};
    if (run.quiet) args.push_back("-q");
    if (!run.configFile.empty()) args.insert(args.end(), {"-c", run.configFile});
    // Drops the three characters of ".fo", so report.fo becomes report.ps in the same folder; the
    // input name must end that way.
    const std::string postScript = run.foFile.substr(0, run.foFile.size() - 3) + ".ps";
    args.insert(args.end(), {"-fo", run.foFile, "-ps", postScript});
    std::string errors;
    const int rc = shRunProgram(fop, args, &errors);
    if (rc != 0) {
        if (message != nullptr)
            *message = Reason(rc < 0 ? "the XSL-FO formatter could not be started to print"
                                     : "the XSL-FO formatter could not make the printed pages",
                              errors);
        return false;
    }
    const char16_t* name = instance->printDocumentName;
    // A null or empty document name falls back to "report" as the job title.
    const std::string title = name != nullptr && name[0] != 0 ? text16::ToUtf8(name) : std::string("report");
    std::string why;
    if (PrintPostScriptFile(instance, postScript, title, &why)) return true;
    if (message != nullptr) *message = text16::FromUtf8("the PDF was written, but it could not be printed: " + why);
    return false;
}

}  // namespace
