// XML import: a document's rows read into import records, by position or
// through an import template that maps its elements to report columns, with
// an optional trace of the mapping and of every error.
//
// Import templates are the report's XML templates (export.xml), read the
// other way round. The row element is the first element of the template
// that carries the attribute "__qvband", else the root's first child
// element, else the root itself. Inside it, every element without child
// elements whose text is not empty names the column its value goes to, and
// every attribute (of the row element or inside it) whose value is not
// empty names the column its value goes to. An element named "__qvband" is
// a band marker and receives nothing. The source's rows are the elements
// named like the row element (not those inside another row); each entry's
// value is found at the same path below the row. Without a template the
// rows are the root's child elements and their child elements' texts the
// fields, in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/text_import.h"

struct LXInstance;

// One entry of the mapping list.
struct XmlImportEntry {
    std::u16string elementName;  // the element's name; "@name" for an attribute
    std::u16string text;         // the element's text or the attribute's value
    std::u16string columnName;   // the text, blanks trimmed
    std::vector<std::u16string> path;  // element names below the row element; "@name" last for an attribute
    int16_t column = 0;  // report column; -1 band marker; -2 a column mapped already; 0 none
    int16_t kind = 0;    // 1: an entry described by its text alone (an attribute)
};

// Reads a template's text into the mapping list (in document order) and the
// row element's name: 0, or -12 when the text does not parse (*why the
// reasons).
int ReadXmlImportTemplate(std::u16string_view text, std::vector<XmlImportEntry>* list, std::u16string* rowElement,
                          std::u16string* why);

// Gives each entry its destination column and keeps the entries that map
// to an importable column at or after firstColumn; the trace (may be null)
// gets a line for each entry. The number kept.
int CheckXmlImportMapping(LXInstance* instance, std::vector<XmlImportEntry>* list, int firstColumn,
                          std::u16string* trace);

// The records of an XML import source by the report's import settings,
// handed to the sink as each row element ends (the instance service the
// data layer's import dispatch calls): the source's bytes are pulled from
// read and only the row at hand is kept as a tree, so memory does not grow
// with the document. The whole source is read (a fault after the rows the
// sink wanted still refuses the import).
int StreamXmlImportRecords(LXInstance* instance, const ImportByteSource& read, ImportRequest* request,
                           ImportRecordSink* sink, std::u16string* report);

// The same over bytes in memory, every record collected (none when the
// import is refused).
int ImportXmlRecords(LXInstance* instance, std::string_view bytes, ImportRequest* request,
                     std::vector<ImportRecord>* records, std::u16string* report);
