// XML import: the mapping of a template's elements to report columns (the
// band marker, a second element for a mapped column, names that match no
// column, columns before the first destination), rows read by the mapping
// and by position, a trace written only inside a trace folder, and sources
// that are refused (entities, broken documents).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "data/text_import.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "xml/xml_import.h"
#include "xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::Report;
using xml_test::TempFile;
using xml_test::WriteFile;

const char kTable[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=name dbname=\"t.name\")\n"
    " column=(type=number name=amount dbname=\"t.amount\")\n"
    " column=(type=date name=day dbname=\"t.day\"))\n";

const char kPeople[] =
    "<people><person __qvband=\"detail\" id=\"id\"><name>name</name><alias>name</alias>"
    "<nick>nosuch</nick><__qvband/><amount> amount </amount><when><day>day</day></when></person></people>";

std::string Rows(LXInstance* instance) {
    std::string out;
    TableData* t = instance->tableData;
    for (int32_t r = 0; r < GetRowCount(t, bufferPrimary); ++r) {
        for (int c = 1; c < t->slotCount; ++c) {
            out += (c > 1 ? "|" : "") + text16::ToUtf8(GetItemDisplayText(instance, bufferPrimary, r, c));
        }
        out += "\n";
    }
    return out;
}

std::string Source(const std::string& importSettings, const std::string& templateXml) {
    std::string escaped;
    for (char c : templateXml) escaped += c == '"' ? std::string("~\"") : std::string(1, c);
    return std::string(kTable) + "export.xml(template=(name=\"people\" xml=\"" + escaped + "\"))\n" + importSettings +
           "\n";
}

TEST(XmlImport, MappingTable) {
    Report report(Source("", kPeople));
    ASSERT_NE(report.instance, nullptr);
    struct Case {
        int firstColumn;
        const char* kept;   // element:column ...
        const char* fates;  // per entry: M mapped, = a column mapped already, B band marker, - no column
    } cases[] = {
        // The band marker (attribute and element) is never mapped; "alias"
        // names a column mapped already; "nick" no column.
        {1, "@id:1 name:2 amount:3 day:4", "BMM=-BMM"},
        {3, "amount:3 day:4", "B--=-BMM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstColumn);
        std::vector<XmlImportEntry> list;
        std::u16string row, why;
        ASSERT_EQ(ReadXmlImportTemplate(text16::FromUtf8(kPeople), &list, &row, &why), 0);
        EXPECT_EQ(row, u"person");
        ASSERT_EQ(list.size(), 8u);
        std::u16string trace;
        int kept = CheckXmlImportMapping(report.instance, &list, c.firstColumn, &trace);
        std::string got;
        for (const XmlImportEntry& e : list) {
            got += (got.empty() ? "" : " ") + text16::ToUtf8(e.elementName) + ":" + std::to_string(e.column);
        }
        EXPECT_EQ(got, c.kept);
        EXPECT_EQ(kept, int(list.size()));
        // Every entry is described, then its fate: mapped (1115), a
        // column mapped already (1123), a band marker (1122) or none (1116).
        std::string text = text16::ToUtf8(trace);
        EXPECT_EQ(text.find("Mapping of template elements to columns:"), 0u);
        std::string fates;
        for (size_t at = 0; (at = text.find("\r\n  ", at)) != std::string::npos; at += 4) {
            std::string line = text.substr(at + 4, text.find("\r\n", at + 4) - at - 4);
            fates += line.starts_with("mapped")                  ? "M"
                     : line.starts_with("band")                  ? "B"
                     : line.find("already") != std::string::npos ? "="
                                                                 : "-";
        }
        EXPECT_EQ(fates, c.fates) << text;
        if (c.firstColumn == 1) {
            EXPECT_NE(text.find("mapped to column 2 (name)"), std::string::npos);
        }
        EXPECT_NE(text.find("Element 'nosuch' <nick>"), std::string::npos);
        EXPECT_NE(text.find("Value 'id'"), std::string::npos);
    }
}

int Import(LXInstance* instance, const std::string& document, std::u16string* report = nullptr, int16_t firstColumn = 1) {
    TempFile file("rows.xml");
    WriteFile(file.path, document);
    ImportRequest request{text16::FromUtf8(file.path), importXml | importSourceFile};
    request.firstColumn = firstColumn;
    int32_t bad = 0;
    return ImportFileDispatch(instance, request, &bad, report);
}

TEST(XmlImport, RowsByTheMapping) {
    Report report(Source("import.xml(useTemplate=\"people\")", kPeople));
    ASSERT_NE(report.instance, nullptr);
    // Rows anywhere in the document, values found by their path; an
    // encoding the document declares; an empty value keeps the initial one;
    // values the mapping does not name are left alone.
    std::string document =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<people><person id=\"7\"><name>Zo\xEB</name><amount>2.5</amount><when><day>2006-12-31</day></when>"
        "<nick>x</nick></person>\n"
        "<team><person id=\"8\"><name/><amount>-1</amount><__qvband>9</__qvband></person></team></people>";
    ASSERT_EQ(Import(report.instance, document), 2);
    EXPECT_EQ(Rows(report.instance), "7|Zo\xC3\xAB|2.5|12/31/2006\n8||-1|\n");
}

TEST(XmlImport, RowsByPosition) {
    Report report(Source("", kPeople));
    ASSERT_NE(report.instance, nullptr);
    std::string document = "<rows><r><a>1</a><b>one</b><c>1.5</c></r><r><a>2</a></r><x><y>3</y><z>three</z></x></rows>";
    ASSERT_EQ(Import(report.instance, document), 3);
    EXPECT_EQ(Rows(report.instance), "1|one|1.5|\n2|||\n3|three||\n");
    // From the second column on.
    ASSERT_EQ(Import(report.instance, "<rows><r><a>x</a><b>4</b></r></rows>", nullptr, 2), 1);
    EXPECT_EQ(Rows(report.instance).substr(Rows(report.instance).rfind("\n", Rows(report.instance).size() - 2) + 1), "|x|4|\n");
}

TEST(XmlImport, RefusedTemplatesAndSources) {
    struct Case {
        const char* settings;
        const char* templateXml;
        const char* document;
        int16_t firstColumn;
        int result;
        const char* report;
    } cases[] = {
        // The only bound element names a column before the first destination.
        {"import.xml(useTemplate=\"people\")", "<p><r __qvband=\"detail\"><id>id</id></r></p>", "<p><r><id>1</id></r></p>", 2,
         importTemplateFailed, "No element of the import template maps"},
        {"import.xml(useTemplate=\"other\")", kPeople, "<p/>", 1, importTemplateFailed, "cannot be found"},
        {"import.xml(useTemplate=\"people\")", "<p><r>", "<p/>", 1, importTemplateFailed, "cannot be parsed"},
        // Without a template, a first column past the importable ones.
        {"", kPeople, "<p><r><a>1</a></r></p>", 5, importUnknownKind, "not valid"},
        {"", kPeople, "<p><r><a>1</a></r>", 1, importXmlFailed, "cannot be loaded"},
        // Entities are refused before anything is read or expanded.
        {"", kPeople, "<!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><p><r><a>&x;</a></r></p>", 1,
         importXmlFailed, "entity declarations are not accepted"},
        {"", kPeople,
         "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><p><r><a>&b;</a></r></p>", 1,
         importXmlFailed, "entity declarations are not accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Report report(Source(c.settings, c.templateXml));
        ASSERT_NE(report.instance, nullptr);
        std::u16string why;
        EXPECT_EQ(Import(report.instance, c.document, &why, c.firstColumn), c.result);
        EXPECT_NE(text16::ToUtf8(why).find(c.report), std::string::npos) << text16::ToUtf8(why);
        EXPECT_EQ(GetRowCount(report.instance->tableData, bufferPrimary), 0);
    }
}

// Rows are read as their elements end and let go while the document is
// still being read: many rows (more than one piece of the file), rows
// among wrappers, comments and text, an element named like the row inside
// a row, the root as the row, and a row that spans lines.
TEST(XmlImport, RowsReadAsTheDocumentIsRead) {
    std::string many = "<?xml version=\"1.0\"?>\n<people>\n";
    std::string manyRows;
    for (int i = 1; i <= 3000; ++i) {
        many += (i % 7 == 0 ? "<!-- a note -->" : "") + std::string(i % 5 == 0 ? "<team>" : "") +
                "<person id=\"" + std::to_string(i) + "\"><name>n" + std::to_string(i) + "</name><amount>" +
                std::to_string(i) + ".5</amount></person>" + (i % 5 == 0 ? "</team>text" : "") + "\n";
        manyRows += std::to_string(i) + "|n" + std::to_string(i) + "|" + std::to_string(i) + ".5|\n";
    }
    many += "</people>\n";
    struct Case {
        const char* settings;
        std::string document;
        std::string rows;
    } cases[] = {
        {"import.xml(useTemplate=\"people\")", many, manyRows},
        // A person inside a person belongs to the outer row's subtree.
        {"import.xml(useTemplate=\"people\")",
         "<people><person id=\"1\"><person id=\"9\"><name>inner</name></person><name>a</name></person>"
         "<x><y><person id=\"2\"><amount>2</amount></person></y></x></people>",
         "1|a||\n2||2|\n"},
        {"import.xml(useTemplate=\"people\")", "<person id=\"4\"><name>root</name></person>", "4|root||\n"},
        // By position: the root's children, whatever their names.
        {"", "<rows>\n<r>\n<a>1</a>\n<b>one</b></r><?pi x?>\n<s><a>2</a><b><i>t</i>wo</b></s>text<t/></rows>",
         "1|one||\n2|two||\n|||\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.substr(0, 120));
        Report report(Source(c.settings, kPeople));
        ASSERT_NE(report.instance, nullptr);
        std::u16string why;
        const int expected = int(std::count(c.rows.begin(), c.rows.end(), '\n'));
        EXPECT_EQ(Import(report.instance, c.document, &why), expected) << text16::ToUtf8(why);
        EXPECT_EQ(Rows(report.instance), c.rows);
    }
}

// The whole document is read before anything is added: a fault after the
// rows, also after a bad value, refuses the import as the document's
// fault; a bad value in a good document names its row's line.
TEST(XmlImport, AFaultAnywhereImportsNothing) {
    std::string rows = "<rows>\n";
    for (int i = 1; i <= 2000; ++i) rows += "<r><a>" + std::to_string(i) + "</a></r>\n";
    // Lines past 65,535 are told as they are.
    std::string longer = "<rows>\n";
    for (int i = 1; i <= 70000; ++i) longer += "<r><a>1</a></r>\n";
    struct Case {
        std::string document;
        int result;
        const char* report;
        int32_t badLine;
    } cases[] = {
        {rows, importXmlFailed, "Premature end of data in tag rows", 0},
        {rows + "<r><a>x</a></r>\n<r></q></rows>", importXmlFailed, "mismatch", 0},
        {rows + "<r><a>x</a></r>\n</rows>", importBadValue, "", 2002},
        {rows + "<r>\n<a>\nx</a></r></rows>", importBadValue, "", 2002},
        {longer + "<r><a>x</a></r>\n</rows>", importBadValue, "", 70002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.substr(c.document.size() - 40));
        Report report(Source("", kPeople));
        ASSERT_NE(report.instance, nullptr);
        TempFile file("rows.xml");
        WriteFile(file.path, c.document);
        ImportRequest request{text16::FromUtf8(file.path), importXml | importSourceFile};
        int32_t bad = 0;
        std::u16string why;
        EXPECT_EQ(ImportFileDispatch(report.instance, request, &bad, &why), c.result);
        EXPECT_NE(text16::ToUtf8(why).find(c.report), std::string::npos) << text16::ToUtf8(why);
        EXPECT_EQ(bad, c.badLine);
        EXPECT_EQ(GetRowCount(report.instance->tableData, bufferPrimary), 0);
    }
}

// The trace file is written only inside a folder the settings list as a
// trace folder; elsewhere the import runs without one.
TEST(XmlImport, TraceOnlyInsideATraceFolder) {
    TempFile place("lorvantine.ini");
    const std::string traces = place.folder + "/traces", other = place.folder + "/other";
    ASSERT_EQ(std::system(("mkdir -p " + traces + " " + other).c_str()), 0);
    WriteFile(place.path, "[Lorvantine]\nTraceFolders=" + traces + "\n");
    const char* old = std::getenv("LORVANTINE_INI");
    std::string oldValue = old != nullptr ? old : "";
    setenv("LORVANTINE_INI", place.path.c_str(), 1);
    shSettingsReload();
    for (const std::string& folder : {traces, other}) {
        std::string settings = "import.xml(useTemplate=\"people\" trace=yes tracefile=\"" + folder + "/import.log\")";
        Report report(Source(settings, kPeople));
        ASSERT_NE(report.instance, nullptr);
        ASSERT_EQ(Import(report.instance, "<people><person id=\"1\"><name>a</name></person></people>"), 1);
    }
    std::string trace = ReadFile(traces + "/import.log");
    EXPECT_EQ(trace.find("XML import trace\r\nImport template: people\r\nMapping of template elements"), 0u) << trace;
    EXPECT_NE(trace.find("not mapped: column 2 (name) is mapped already"), std::string::npos) << trace;
    EXPECT_FALSE(std::filesystem::exists(other + "/import.log"));
    if (old != nullptr) setenv("LORVANTINE_INI", oldValue.c_str(), 1);
    else unsetenv("LORVANTINE_INI");
    shSettingsReload();
}

}  // namespace
