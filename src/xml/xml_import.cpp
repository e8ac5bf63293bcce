/*
 * Turns the rows of an XML source into import records while the source is being parsed.
 * ReadRecords first settles the columns: a template, if one is named, becomes a list of entries,
 * and those without a usable report column are dropped. The stream parser then calls back as each
 * element ends, and the row elements among them become records for the sink. XmlImportRun carries
 * trace and error report through this work, and both are handed out afterwards on success and
 * failure alike. The in-memory variant drives the same path from a byte view.
 */
#include "xml/xml_import.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/instance.h"
#include "core/msgtext.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "definition/lorvantine.h"
#include "definition/template_lists.h"
#include "platform/com/string_object.h"
#include "platform/shr/files.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/text16.h"
#include "xml/xml_document.h"
#include "xml/xml_stream.h"

namespace {

// FirstMarked spells the same name in UTF-8 for libxml2; the two must stay equal.
constexpr std::u16string_view kBandMarker = u"__qvband";

std::u16string Name(const xmlNode* node) {
    return node->name != nullptr ? XmlWide(node->name) : std::u16string();
}

// xmlNodeGetContent returns a new string, for an element the joined text of everything below it,
// and the caller has to release it with xmlFree.
std::u16string Content(const xmlNode* node) {
    xmlChar* text = xmlNodeGetContent(node);
    std::u16string out = text != nullptr ? XmlWide(text) : std::u16string();
    if (text != nullptr) xmlFree(text);
    return out;
}

std::u16string Trim(std::u16string_view s) {
    while (!s.empty() && text16::IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && text16::IsSpace(s.back())) s.remove_suffix(1);
    return std::u16string(s);
}

// Text, comments and other node types do not count, so an element holding only text is a leaf
// whose text names a column.
bool HasElementChild(const xmlNode* node) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) return true;
    }
    return false;
}

// Searches in document order: a node is tested before its children, and those before its next
// sibling. An outer marked element therefore wins over a marked one inside it.
const xmlNode* FirstMarked(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlHasProp(node, reinterpret_cast<const xmlChar*>("__qvband")) != nullptr) return node;
        if (const xmlNode* inner = FirstMarked(node->children)) return inner;
    }
    return nullptr;
}

const xmlNode* FirstElement(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) return node;
    }
    return nullptr;
}

void AddAttributes(const xmlNode* element, const std::vector<std::u16string>& path, std::vector<XmlImportEntry>* list) {
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        std::u16string name = a->name != nullptr ? XmlWide(a->name) : std::u16string();
        // xmlAttr begins with the same fields as xmlNode, among them the type by which
        // xmlNodeGetContent recognises an attribute.
        std::u16string value = Content(reinterpret_cast<const xmlNode*>(a));
        XmlImportEntry entry;
        // The marker is listed without "@" and even when its value is empty, so that
        // CheckXmlImportMapping recognises it by name and gives it column -1 instead of a report
        // column.
        if (name == kBandMarker) {
            entry.elementName = std::u16string(kBandMarker);
        } else {
            if (Trim(value).empty()) continue;
            entry.elementName = u"@" + name;
            entry.kind = 1;
        }
        entry.text = value;
        entry.columnName = Trim(value);
        entry.path = path;
        entry.path.push_back(u"@" + name);
        list->push_back(std::move(entry));
    }
}

// Path holds the names below the row element, not the row's own; each child is pushed before and
// popped after its visit, so the caller gets the path back unchanged. With the row "order" holding
// <customer id="c_id"><name>c_name</name></customer>, the entries are customer/@id for column c_id
// and customer/name for column c_name.
void WalkTemplate(const xmlNode* element, std::vector<std::u16string>& path, std::vector<XmlImportEntry>* list) {
    AddAttributes(element, path, list);
    for (const xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        path.push_back(Name(c));
        if (HasElementChild(c)) {
            WalkTemplate(c, path, list);
        } else {
            AddAttributes(c, path, list);
            std::u16string text = Content(c);
            // A band marker is listed even without text, so that the trace can mention it.
            if (!Trim(text).empty() || Name(c) == kBandMarker) {
                XmlImportEntry entry;
                entry.elementName = Name(c);
                entry.text = text;
                entry.columnName = Trim(text);
                entry.path = path;
                list->push_back(std::move(entry));
            }
        }
        path.pop_back();
    }
}

bool IsNamed(const xmlNode* node, const std::string& name) {
    return node->name != nullptr && name == reinterpret_cast<const char*>(node->name);
}

// The node at a path below a row (names in UTF-8): the first element of
// each name, an attribute last.
bool ValueAt(const xmlNode* row, const std::vector<std::string>& path, std::u16string* value) {
    const xmlNode* node = row;
    for (const std::string& step : path) {
        if (!step.empty() && step[0] == '@') {
            // An attribute that is present but empty yields an empty value and true; only a
            // missing one yields false. The string is a copy that xmlFree must release.
            xmlChar* v = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(step.c_str() + 1));
            if (v == nullptr) return false;
            *value = XmlWide(v);
            xmlFree(v);
            return true;
        }
        const xmlNode* next = nullptr;
        // The first match is final. If the later steps are missing below it, following siblings of
        // the same name are not tried.
        for (const xmlNode* c = node->children; c != nullptr && next == nullptr; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && IsNamed(c, step)) next = c;
        }
        if (next == nullptr) return false;
        node = next;
    }
    *value = Content(node);
    return true;
}

int ImportableCount(const LXInstance* instance) {
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // Without table data the count is taken as 3, so ReadRecords accepts a first column up to 3
    // and refuses a higher one.
    if (table == nullptr) return 3;
    int count = 0;
    // Columns are numbered from 1, so slot 0 is skipped and slotCount is one more than the highest
    // column.
    for (int c = 1; c < table->slotCount; ++c) {
        if (TakesImport(table->columns[c])) ++count;
    }
    return count;
}

void TraceLine(std::u16string* trace, std::u16string_view line) {
    if (trace == nullptr) return;
    trace->append(line);
    trace->append(u"\r\n");
}

// One import run: the trace and the error report.
struct XmlImportRun {
    LXInstance* instance = nullptr;
    bool tracing = false;
    std::u16string trace;
    std::u16string report;

    // Null when tracing is off; TraceLine ignores a null target, so callers need no test of their
    // own.
    std::u16string* Trace() { return tracing ? &trace : nullptr; }

    // The error report: the message, then the reasons of the error object.
    int Fail(uint16_t id, int code, std::u16string_view reasons = {}) {
        std::u16string text = MessageString(id) + u"\r\n\r\n";
        if (!reasons.empty()) {
            text += reasons;
            text += u"\r\n";
        }
        report = text;
        if (tracing) {
            TraceLine(&trace, MessageString(1101));
            TraceLine(&trace, text);
        }
        // Handing the code back lets a caller record the fault and leave in one statement.
        return code;
    }
};

// The trace file the report names, mapped by the host, and only inside a
// trace folder the settings allow; empty when there is none.
std::string TracePath(LXInstance* instance) {
    if (instance->xmlImportTraceFile == nullptr || instance->xmlImportTraceFile[0] == 0) return {};
    std::u16string name = instance->xmlImportTraceFile;
    if (instance->root != nullptr) {
        char16_t mapped[1024] = {};
        // The host's name replaces the report's only when the call returns nonzero and the buffer
        // is not empty; otherwise the name stays as given.
        if (instance->root->ResolveFileName(name.c_str(), mapped, 1024, 0, 0) != 0 && mapped[0] != 0) name = mapped;
    }
    // Checked after the mapping, so that the policy judges the name that will really be opened.
    return shAllowedOutputPath(shPathUse::TraceFile, name);
}

void WriteTrace(const std::string& path, const std::u16string& trace) {
    if (path.empty()) return;
    shFile* file = shFileOpenWrite(text16::FromUtf8(path));
    if (file == nullptr) return;
    std::string bytes = text16::ToUtf8(trace);
    // A short write discards the file instead of closing it. Trouble with the trace is not
    // reported and leaves the import's result as it is.
    if (shFileWrite(file, bytes.data(), bytes.size()) != bytes.size()) {
        shFileDiscard(file);
        return;
    }
    shFileClose(file);
}

int ReadRecords(XmlImportRun& run, const ImportByteSource& read, ImportRequest* request, ImportRecordSink* sink) {
    LXInstance* instance = run.instance;
    // An end of 0 or less skips the test; only a range running backwards, such as rows 5 to 3, is
    // refused.
    if (request->endRow > 0 && request->endRow < request->startRow) return run.Fail(1119, importUnknownKind);
    const int importable = ImportableCount(instance);
    const int firstColumn = request->firstColumn > 1 ? request->firstColumn : 1;

    // Template set-up.
    std::vector<XmlImportEntry> mapping;
    std::u16string rowName;
    bool templateMode = false;
    CLX_ImportDataXMLTemplateList* list = instance != nullptr ? instance->importTemplates : nullptr;
    shComString* useName = list != nullptr ? list->GetUseTemplateName() : nullptr;
    // An empty name counts as no template and leads to import by position.
    if (useName != nullptr && useName->Text()[0] != 0) {
        TraceLine(run.Trace(), MessageString(1109, {useName->Text()}));
        ILX_ImportDataXMLTemplate* first = list->FirstTemplate();
        ILX_ImportDataXMLTemplate* found = first != nullptr ? first->FindTemplate(useName) : nullptr;
        if (found == nullptr) return run.Fail(1107, importTemplateFailed);
        shComString* text = found->GetText(xtXml);
        if (text == nullptr || text->Text()[0] == 0) return run.Fail(1107, importTemplateFailed);
        templateMode = true;
        std::u16string why;
        if (ReadXmlImportTemplate(text->Text(), &mapping, &rowName, &why) != 0) {
            return run.Fail(1108, importTemplateFailed, why);
        }
        if (importable < firstColumn) return run.Fail(1119, importUnknownKind);
        // With no entry left no row could deliver a field, so the import is refused before
        // anything reaches the sink.
        if (CheckXmlImportMapping(instance, &mapping, firstColumn, run.Trace()) == 0) {
            return run.Fail(1129, importTemplateFailed);
        }
        // The mapping chooses the columns.
        request->startColumn = 1;
        request->endColumn = 0;
    } else {
        TraceLine(run.Trace(), MessageString(1120));
        if ((request->endColumn > 0 && request->endColumn < request->startColumn) || importable < firstColumn) {
            return run.Fail(1119, importUnknownKind);
        }
        TraceLine(run.Trace(), MessageString(1121, {importable}));
    }

    // Begin has to wait until here, because the template branch rewrites the request's column
    // range.
    sink->Begin(*request);
    // The rows are read as they end and let go: without a template the
    // root's child elements, with one the elements named like its row
    // element that are not inside another.
    const std::string rowName8 = XmlUtf8(rowName);
    // libxml2 keeps names in UTF-8, so the paths are converted once instead of for every row. The
    // list runs parallel to mapping: paths[e] belongs to mapping[e].
    std::vector<std::vector<std::string>> paths;
    for (const XmlImportEntry& entry : mapping) {
        std::vector<std::string> path;
        for (const std::u16string& step : entry.path) path.push_back(XmlUtf8(step));
        paths.push_back(std::move(path));
    }
    // One record serves all rows; take clears its fields first, so that nothing is left over from
    // the row before.
    ImportRecord record;
    auto take = [&](const xmlNode* row, int32_t line) {
        if (!sink->Wanted()) return;
        record.line = line;
        record.fields.clear();
        if (templateMode) {
            for (size_t e = 0; e < mapping.size(); ++e) {
                ImportField field;
                field.column = mapping[e].column;
                // A path not found in this row adds no field at all, rather than an empty one. The
                // column number, not the position, therefore tells where a mapped field belongs.
                if (ValueAt(row, paths[e], &field.text)) record.fields.push_back(std::move(field));
            }
        } else {
            for (const xmlNode* c = row->children; c != nullptr; c = c->next) {
                // Column 0 leaves the destination to the field's position. An empty element still
                // takes its place: <r><a/><b>5</b></r> gives an empty text and "5", so the 5 stays
                // second.
                if (c->type == XML_ELEMENT_NODE) record.fields.push_back({Content(c), 0});
            }
        }
        sink->Take(record);
    };
    // An element ends before the one around it. Those within a row are answered with false, as
    // their content is still needed when the row itself ends and take reads it.
    auto onEnd = [&](const xmlNode* element, int depth, int32_t line) {
        if (!templateMode) {
            if (depth != 1) return false;  // inside a row, or the root
            take(element, line);
            return true;
        }
        // Only the outermost row element counts: with the row name "item", an item inside another
        // item is refused here and the outer one is taken. Elements outside any row are answered
        // with true although nothing is read from them, since no row will need them.
        for (const xmlNode* p = element->parent; p != nullptr && p->type == XML_ELEMENT_NODE; p = p->parent) {
            if (IsNamed(p, rowName8)) return false;  // inside a row
        }
        if (IsNamed(element, rowName8)) take(element, line);
        return true;
    };
    std::u16string why;
    // Rows may already have reached the sink when a fault turns up, so a caller that keeps them
    // must drop them on a nonzero result, as ImportXmlRecords does.
    if (XmlParseStreamed(read, onEnd, &why) != xmlOk) return run.Fail(1104, importXmlFailed, why);
    return 0;
}

}  // namespace

int ReadXmlImportTemplate(std::u16string_view text, std::vector<XmlImportEntry>* list, std::u16string* rowElement,
                          std::u16string* why) {
    list->clear();
    rowElement->clear();
    // The tree goes away when this function returns, so the list and the row name receive copies
    // and no node pointers.
    LXXML document;
    if (document.LoadText(text) != xmlOk) {
        *why = document.GetErrorText();
        return importTemplateFailed;
    }
    const xmlNode* root = document.Root();
    if (root == nullptr) return importTemplateFailed;
    const xmlNode* row = FirstMarked(root);
    if (row == nullptr) row = FirstElement(root->children);
    if (row == nullptr) row = root;
    *rowElement = Name(row);
    std::vector<std::u16string> path;
    // Walking from the row element makes the paths relative to it. Whatever the template holds
    // outside that element adds no entries.
    WalkTemplate(row, path, list);
    return 0;
}

// Entries are resolved in list order, and the first one naming a column gets it. If two entries
// name "qty" and "QTY", the comparison without case finds the same column for both; the second is
// marked -2 and dropped. The kept entries stay in their order and replace the list; a result of 0
// makes ReadRecords refuse the template.
int CheckXmlImportMapping(LXInstance* instance, std::vector<XmlImportEntry>* list, int firstColumn,
                          std::u16string* trace) {
    TraceLine(trace, MessageString(1114));
    const TableData* table = instance != nullptr ? instance->tableData : nullptr;
    std::vector<XmlImportEntry> kept;
    std::vector<int> taken;
    for (XmlImportEntry& entry : *list) {
        int column = 0;
        if (entry.elementName == kBandMarker) {
            column = -1;
        } else if (table != nullptr) {
            for (int c = 1; c < table->slotCount && column == 0; ++c) {
                const ColumnDesc& desc = table->columns[c];
                if (TakesImport(desc) && desc.name != nullptr && text16::EqualNoCase(desc.name, entry.columnName)) {
                    column = c;
                }
            }
            bool already = false;
            for (int t : taken) already = already || (column != 0 && t == column);
            // Noted even when the column lies before firstColumn, so a second entry with that name
            // is still traced as a duplicate.
            if (column != 0) taken.push_back(column);
            if (already) column = -2;
        }
        entry.column = int16_t(column);
        if (entry.kind == 1) {
            TraceLine(trace, MessageString(1118, {std::u16string_view(entry.text).substr(0, 256)}));
        } else {
            TraceLine(trace, MessageString(1117, {std::u16string_view(entry.text).substr(0, 256),
                                                  std::u16string_view(entry.elementName).substr(0, 128)}));
        }
        // A column before firstColumn is dropped too; it falls through to the last branch and is
        // traced like a name without a match.
        if (column >= 1 && column >= firstColumn) {
            TraceLine(trace, MessageString(1115, {column, table->columns[column].name}));
            kept.push_back(std::move(entry));
        } else if (column == -2) {
            // The -2 has replaced the column number, so it is looked up again for the trace. The
            // test is the same as above and the table is present whenever -2 was given, so the
            // search finds it.
            int mapped = 0;
            for (int c = 1; c < table->slotCount && mapped == 0; ++c) {
                if (TakesImport(table->columns[c]) && table->columns[c].name != nullptr &&
                    text16::EqualNoCase(table->columns[c].name, entry.columnName)) {
                    mapped = c;
                }
            }
            TraceLine(trace, MessageString(1123, {mapped, table->columns[mapped].name}));
        } else if (column == -1) {
            TraceLine(trace, MessageString(1122));
        } else {
            TraceLine(trace, MessageString(1116, {entry.columnName}));
        }
    }
    *list = std::move(kept);
    return int(list->size());
}

int StreamXmlImportRecords(LXInstance* instance, const ImportByteSource& read, ImportRequest* request,
                           ImportRecordSink* sink, std::u16string* report) {
    XmlImportRun run;
    run.instance = instance;
    std::string tracePath;
    if (instance != nullptr && instance->Flag4(lxFlag4XmlImportTrace)) {
        run.tracing = true;
        tracePath = TracePath(instance);
        TraceLine(&run.trace, MessageString(1110));
    }
    int rc = ReadRecords(run, read, request, sink);
    // After a success this empties the caller's report, so no text of an earlier run remains.
    if (report != nullptr) *report = run.report;
    // Written for failed imports as well, since Fail has put its error into the trace.
    if (run.tracing) WriteTrace(tracePath, run.trace);
    return rc;
}

int ImportXmlRecords(LXInstance* instance, std::string_view bytes, ImportRequest* request,
                     std::vector<ImportRecord>* records, std::u16string* report) {
    records->clear();
    ImportRecordCollector collect(records);
    int rc = StreamXmlImportRecords(
        instance,
        [&bytes](char* buffer, size_t size) {
            // The view is captured by reference and shortened by each call, so reading continues
            // where the last call stopped. Ten bytes read through a buffer of 4 come as 4, 4 and
            // 2, then 0 for the end.
            const size_t n = std::min(size, bytes.size());
            std::memcpy(buffer, bytes.data(), n);
            bytes.remove_prefix(n);
            return long(n);
        },
        request, &collect, report);
    // A fault late in the source refuses the import as a whole, so rows collected before it are
    // dropped.
    if (rc != 0) records->clear();
    return rc;
}
