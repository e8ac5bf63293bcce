// The XML entries of save-as and of the data properties: a report's rows
// written as XML into a file, or as text.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;

// Writes the report's XML (its template in use, else its bands) into the
// file, which is replaced only once the whole document is written. Without
// a template name the band root element is named after the file: its name
// without folder, cut at the first ".", blanks made "_", when that is a
// valid element name. 1 written, -1 when rendering or writing failed, -5
// without a report. *errors (may be null) gets the reasons a template did
// not parse.
int32_t SaveAsXML(LXInstance* instance, const std::u16string& fileName, std::u16string* errors = nullptr);
// The same document as text; false when it could not be made.
bool GenerateXMLText(LXInstance* instance, std::u16string* out);
