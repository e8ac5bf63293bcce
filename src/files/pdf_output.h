// PDF output (save-as type 19) by the method the report's PDF export
// settings choose: through XSL-FO formatted by Apache FOP, or by printing
// the report through the print layer (straight onto its PDF surface, or,
// for a report set up to print through PostScript, onto its PostScript
// surface and distilled by Ghostscript). Helper programs are started with
// their arguments as a vector, never through a shell; their files live in a
// private temporary folder; the PDF replaces the named file only once it is
// complete. With the settings' xslfop.print the XSL-FO is also formatted as
// PostScript and printed on the print queue (the report's printer when the
// print server knows it, else the default queue); a print that fails makes
// the save fail with the reason, the PDF written.
//
// Settings ([Lorvantine]): FopProgram (default /usr/bin/fop),
// GhostscriptProgram (default /usr/bin/gs), FopConfig (a FOP configuration
// used for text outside code page 1252; default: one made for the run that
// maps the Unicode family to an installed font).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LXInstance;

// The method: 1 XSL-FO, anything else printing. The result is the number of
// rows, or -1; *message (may be null) gets the reason of a failure.
int32_t ExportPDF(LXInstance* instance, const std::u16string& fileName, std::u16string* message = nullptr);
int32_t ExportPDFWithFop(LXInstance* instance, const std::u16string& fileName, std::u16string* message = nullptr);
int32_t ExportPDFWithDistiller(LXInstance* instance, const std::u16string& fileName,
                               std::u16string* message = nullptr);

// Whether FOP runs quietly: QV_FOP_SUPPRESSLOG is set to the integer 1.
bool FopQuiet();
// The FOP arguments of one run (the formatter's program not included).
struct FopArguments {
    std::string foFile, pdfFile, configFile;
    bool quiet = false;
};
std::vector<std::string> FopCommandLine(const FopArguments& arguments);
