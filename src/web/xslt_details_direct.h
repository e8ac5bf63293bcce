// The server's transformation of one detail without libxslt: the details
// sheet of a page (see xslt_apply.cpp) read once into a small program of
// the few instructions a page's detail templates use (literal elements
// with attribute value templates, value-of, apply-templates and
// call-template with parameters, the page-row variable, attribute, if and
// copy-of of a node's children),
// run over each detail as the data's reader gives it (xslt_data_read.h) and
// written as libxml2 serialises the XHTML result.
// A sheet with anything else is not read; a detail that needs anything
// else fails, and the caller hands it to libxslt.
#pragma once

#include <memory>
#include <string>

typedef struct _xmlDoc xmlDoc;

class DirectDetails;
struct PageDataNode;

struct DirectDetailsFree {
    void operator()(DirectDetails* d) const;
};
using DirectDetailsPtr = std::unique_ptr<DirectDetails, DirectDetailsFree>;

// The program of a details sheet (its root template applies the details
// with the first detail's parameter), or null when the sheet holds what the
// program cannot run the way libxslt does.
DirectDetailsPtr ReadDirectDetails(xmlDoc* detailsSheet);

// Appends the transformation of detail (the index-th detail of the data,
// 0-based) to *out. False, with *out as it was, when the detail needs what
// the program does not do.
bool ApplyDirectDetail(const DirectDetails& program, const PageDataNode* detail, long long index, std::string* out);
