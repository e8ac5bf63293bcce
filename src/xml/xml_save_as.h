// The XML entries of save-as and of the data properties: a report's rows
// written as XML into a file, or as text.
#pragma once

#include <cstdint>
#include <memory>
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

class LXXMLRenderer;
class XmlErrorTrap;

// The XML export written as the rows are fetched, the same document
// SaveAsXML writes of the rows kept, for a report whose layout and XML
// template read only the row at hand (Streams): each row is written when it
// comes and may then be let go.
class XmlExportStream {
public:
    // False when the report's rows cannot be written so (then SaveAsXML
    // writes them once all are in).
    static bool Streams(LXInstance* instance);
    XmlExportStream(LXInstance* instance, const std::u16string& fileName);
    ~XmlExportStream();
    XmlExportStream(const XmlExportStream&) = delete;
    XmlExportStream& operator=(const XmlExportStream&) = delete;
    // Writes a fetched row (its place in the buffer); false when the
    // document could not take it.
    bool Row(int32_t row);
    // Every row came: writes the file (and the schema beside it) as
    // SaveAsXML does, with its statuses and errors.
    int32_t Close(std::u16string* errors);

private:
    LXInstance* instance_;
    std::u16string fileName_;
    std::u16string schemaName_;
    std::u16string bandRoot_;
    int kind_ = 0;
    bool schemaFile_ = false;
    bool started_ = false;
    int32_t status_ = 0;
    std::unique_ptr<LXXMLRenderer> renderer_;
    std::unique_ptr<XmlErrorTrap> trap_;
};
