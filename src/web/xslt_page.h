// The XSLT step of one XHTML page: the generator run over the page tree the
// XHTML writer built, the placeholder row moved out where the client pages
// several rows per detail, the style sheet written to its file and the data
// to its file or into a text the page carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "web/xslt_generator.h"

typedef struct _xmlNode xmlNode;

class LXXHTMLGenArgs;
struct LXInstance;

// Where the step writes; an empty path writes nothing there.
struct XsltPageFiles {
    std::u16string stylesheetPath;
    std::u16string dataPath;
    bool inlineData = false;  // the data into *dataText instead of its file
};

// True when the placeholder row is separated: client-side XML paging,
// several rows per detail and a row count whose remainder modulo the rows
// per detail is not 1.
bool XsltSeparatesPlaceholder(const XsltGeneratorSettings& settings);

// Runs the generator over the page from pageRoot and saves as asked. The
// first failure is returned (the generator reported it); xsOk otherwise.
int32_t RunXsltStep(const XsltGeneratorSettings& settings, xmlNode* pageRoot, const XsltPageFiles& files,
                    std::u16string* dataText);

// The step of an XHTML run: settings from the report and the run's
// settings, the style sheet and data files of the run (inline data when
// the run asks for it).
int32_t RunXsltStep(LXInstance* instance, const LXXHTMLGenArgs& args, xmlNode* pageRoot, std::u16string* dataText);

// The same with a generator that may have walked the page's finished parts
// while it was written (LXXSLTGenerator::WalkBefore).
int32_t RunXsltStep(LXXSLTGenerator& generator, xmlNode* pageRoot, const XsltPageFiles& files,
                    std::u16string* dataText);

// Applies the style sheet file to the data file with libxslt (no network;
// the sheet may read and write no other file) and serialises the result as
// XHTML (empty elements that are not void written with their end tag).
// False when either file cannot be read or the transformation fails.
bool ApplyXsltFiles(const std::string& stylesheetPath, const std::string& dataPath, std::string* out);

// The same result handed to sink a piece at a time (false from the sink
// ends it). Where the style sheet is one a page makes (its root template
// applies the band rows, then the details sorted by row; nothing looks at
// other rows) and the data's details come in row order, the details are
// transformed detailsPerPiece at a time, so that neither the data nor the
// result is ever whole in memory; the text is the same. Otherwise, or with
// detailsPerPiece 0, the whole data at once.
bool ApplyXsltFilesTo(const std::string& stylesheetPath, const std::string& dataPath,
                      const std::function<bool(std::string_view)>& sink, size_t detailsPerPiece = 1024);
