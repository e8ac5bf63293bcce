// The XML Schema and DTD of an XML export: band exports with and without
// groups saved beside their schema or DTD and validated by xmllint against
// it, metadata inside the document, the declarations of templates with
// repeating rows, attributes and simple content, and the types of columns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "data/retrieve.h"
#include "definition/report_syntax.h"
#include "host/run_database.h"
#include "platform/db/transaction.h"
#include "platform/shr/text16.h"
#include "xml/xml_document.h"
#include "xml/xml_export.h"
#include "xml/xml_save_as.h"
#include "xml/xml_schema.h"
#include "xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::Report;
using xml_test::TempFile;
using xml_test::WriteFile;
using xml_test::XPath;

// Report syntax without rows, kept open-ended so that a test can append groups, export settings
// and data behind it. The table lists six columns, while the detail band shows only two of them:
// ids 2 and 3 are the table positions of name and dept. The plain exports are still expected to
// declare all six.
const char kColumns[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=name dbname=\"t.name\")\n"
    " column=(type=char(10) name=dept dbname=\"t.dept\")\n"
    " column=(type=number name=amount dbname=\"t.amount\")\n"
    " column=(type=date name=born dbname=\"t.born\")\n"
    " column=(type=datetime name=seen dbname=\"t.seen\"))\n"
    "column(band=detail id=2 x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=name)\n"
    "column(band=detail id=3 x=\"50\" y=\"1\" height=\"10\" width=\"40\" name=dept)\n";

// Three rows of six values each, in the table's column order. They cover markup characters that
// need escaping, an empty string, a negative and a zero number, and a date-time with microseconds.
// The dept values run A, A, B, so rows of one group stand next to each other, as a group by dept
// needs.
const char kRows[] =
    "data(1, \"Anna & <Co>\", \"A\", 12.5, 1970-01-02, 2006-03-05 14:07:09:000120,"
    " 2, \"Bo\", \"A\", -3, 1980-12-31, 2006-03-05 14:07:09:000000,"
    " 3, \"\", \"B\", 0, 1999-06-30, 2001-01-01 00:00:00:000000)\n";

// The result is the raw status of std::system, so only a comparison with 0 is meaningful. When
// xmllint can't be run, the shell returns a non-zero status as well, and the validity checks fail
// instead of passing silently.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Both paths go into the shell command inside single quotes, so neither may contain a single quote
// itself. --nonet keeps xmllint from fetching anything over the network.
bool ValidAgainstSchema(const std::string& xsd, const std::string& xml) {
    return Shell("xmllint --nonet --noout --schema '" + xsd + "' '" + xml + "'") == 0;
}

// No DTD path is passed: xmllint finds the DTD through the document's own DOCTYPE. For a DTD saved
// beside the export, this therefore checks the reference to that file as well as its declarations.
bool ValidAgainstDtd(const std::string& xml) { return Shell("xmllint --nonet --noout --valid '" + xml + "'") == 0; }

// The band exports, saved beside their XML Schema or DTD, valid against it;
// with no group, one group and two groups.
TEST(XmlSchema, BandExportsValidateAgainstTheirOwnSchemaAndDtd) {
    // Three entries, as the last two literals join into one string holding both groups. With the
    // rows of kRows, grouping by dept gives two groups (A with two rows, B with one), and the
    // second level by id splits them into three.
    const char* groups[] = {"", "group(level=1 header.height=10 trailer.height=0 by=(\"dept\"))\n",
                            "group(level=1 header.height=10 trailer.height=0 by=(\"dept\"))\n"
                            "group(level=2 header.height=10 trailer.height=0 by=(\"id\"))\n"};
    for (const char* g : groups) {
        // The number is the metadatatype setting itself: 1 writes an XML Schema, 2 a DTD.
        for (int kind = 1; kind <= 2; ++kind) {
            SCOPED_TRACE(std::string(g) + " kind " + std::to_string(kind));
            const std::string settings = "export.xml(metadatatype=" + std::to_string(kind) + " savemetadata=1)\n";
            Report report(std::string(kColumns) + g + settings + kRows);
            TempFile file("orders.xml");
            ASSERT_EQ(SaveAsXML(report.instance, text16::FromUtf8(file.path)), 1);
            // The metadata file takes the base name of the export and stands in the same folder:
            // orders.xml gets orders.xsd or orders.dtd. The root element is expected to carry that
            // base name too, hence /orders below.
            const std::string beside = file.folder + (kind == 1 ? "/orders.xsd" : "/orders.dtd");
            ASSERT_FALSE(ReadFile(beside).empty());
            if (kind == 1) {
                // Matching on local-name() avoids having to bind the xsi prefix in the XPath call.
                // The expected location is the bare file name, without a folder, so it resolves
                // relative to the document.
                EXPECT_EQ(XPath(file.path, "string(/orders/@*[local-name()=\"noNamespaceSchemaLocation\"])"),
                          "orders.xsd");
                EXPECT_TRUE(ValidAgainstSchema(beside, file.path)) << ReadFile(beside);
            } else {
                EXPECT_TRUE(ValidAgainstDtd(file.path)) << ReadFile(beside);
            }
            // The parentheses take the first name element of the whole document; //name[1] would
            // take the first one under each parent. The search at any depth fits all three group
            // layouts, and the value compared is the text after entities are resolved.
            EXPECT_EQ(XPath(file.path, "string((//name)[1])"), "Anna & <Co>");
        }
    }
}

// A DTD inside the document: its internal subset makes it valid by itself.
TEST(XmlSchema, InternalDtdMakesTheDocumentValid) {
    Report report(std::string(kColumns) + "export.xml(metadatatype=2 savemetadata=0)\n" + kRows);
    TempFile file("rows.xml");
    ASSERT_EQ(SaveAsXML(report.instance, text16::FromUtf8(file.path)), 1);
    EXPECT_TRUE(ValidAgainstDtd(file.path)) << ReadFile(file.path);
    // With rows.xml as the target, the root is rows and each data row is a rows_row, so the three
    // rows of kRows give 3.
    EXPECT_EQ(XPath(file.path, "count(/rows/rows_row)"), "3");
}

// An XML Schema inside the document: the wrapper root holds the schema
// first, then the data; the schema taken out validates the data.
TEST(XmlSchema, InternalSchemaStandsBeforeTheData) {
    Report report(std::string(kColumns) + "export.xml(metadatatype=1 savemetadata=0)\n" + kRows);
    TempFile file("rows.xml");
    ASSERT_EQ(SaveAsXML(report.instance, text16::FromUtf8(file.path)), 1);
    // name() keeps the prefix, so this also pins the schema's prefix to xs.
    EXPECT_EQ(XPath(file.path, "name(/table/*[1])"), "xs:schema");
    EXPECT_EQ(XPath(file.path, "name(/table/*[2])"), "rows");
    const std::string xsd = file.folder + "/inner.xsd", data = file.folder + "/inner.xml";
    // These paths select elements rather than string values, so what is written out is the markup
    // of each half. xmllint takes schema and data as separate files, which is why the wrapper is
    // split before validating.
    WriteFile(xsd, XPath(file.path, "/table/*[1]"));
    WriteFile(data, XPath(file.path, "/table/*[2]"));
    EXPECT_TRUE(ValidAgainstSchema(xsd, data)) << ReadFile(xsd);
}

// The generated texts of the data properties: the column types, a schema
// without a location, a DTD behind its declaration.
TEST(XmlSchema, GeneratedTextsCarryTheColumnTypes) {
    Report report(std::string(kColumns) + kRows);
    std::u16string xsd, dtd;
    // No file name is involved here, so the row and root names asserted below are data and
    // data_row, not names derived from a target path.
    ASSERT_TRUE(GenerateXMLSchemaText(report.instance, 1, &xsd));
    ASSERT_TRUE(GenerateXMLSchemaText(report.instance, 2, &dtd));
    TempFile file("schema.xsd");
    WriteFile(file.path, text16::ToUtf8(xsd));
    const struct {
        const char* element;
        const char* type;
    } types[] = {{"id", "xs:int"},     {"name", "xs:string"}, {"amount", "xs:double"},
                 {"born", "xs:date"}, {"seen", "xs:dateTime"}};
    for (const auto& t : types) {
        EXPECT_EQ(XPath(file.path, std::string("string(/*/*[@name=\"") + t.element + "\"]/@type)"), t.type)
            << t.element;
    }
    const std::string text = text16::ToUtf8(dtd);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The declaration names UTF-16LE because the generated text is UTF-16; converting it to
    // UTF-8 for the comparison leaves that wording as it was.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<!ELEMENT data (data_row*)>\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<!ELEMENT data_row (id, name, dept, amount, born, seen)>\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<!ELEMENT seen (#PCDATA)>\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("__qvband"), std::string::npos);
}

// Describe's data properties answer the same texts as the generators.
TEST(XmlSchema, DescribeAnswersTheSchemaDtdAndXslFo) {
    Report report(std::string(kColumns) + kRows);
    for (int kind = 1; kind <= 3; ++kind) {
        // The mixed case of the property names is part of the check: upper and lower case must
        // both be recognised.
        const char16_t* property = kind == 1 ? u"DATA.XMLSCHEMA" : kind == 2 ? u"data.xmldtd" : u"DATA.XSLFO";
        // Starts at 1 so that the 0 expected below has to be written by the call.
        int result = 1;
        const std::u16string answer = DescribeReportAttribute(report.instance, property, &result);
        EXPECT_EQ(result, 0) << kind;
        std::u16string text;
        ASSERT_TRUE(GenerateExportText(report.instance, kind, &text));
        EXPECT_EQ(answer, text) << kind;
        // Equality alone would also hold if both texts were empty.
        EXPECT_FALSE(text.empty()) << kind;
    }
}

// Declarations of a template: a marked row after two plain children, an
// element name met twice, simple content with attributes, attributes only.
TEST(XmlSchema, TemplateDeclarations) {
    Report report(std::string(kColumns) + kRows);
    XmlExportContext context(report.instance);
    const std::u16string tmpl =
        u"<?xml version=\"1.0\"?><doc><title>name</title><when>seen</when>"
        u"<row __qvband=\"detail\"><name>name</name><amount unit=\"eur\" kind=\"net\">amount</amount>"
        u"<flag on=\"id\"/></row><when>seen</when></doc>";
    LXXML templateDocument;
    ASSERT_EQ(templateDocument.LoadText(tmpl), xmlOk);

    // For a schema, the context needs a document with an xs:schema root before the metadata is
    // written, since the declarations are read back from that document. The DTD pass further down
    // needs none and leaves its result in dtdText.
    context.document = std::make_unique<LXXML>();
    xmlNode* root = nullptr;
    ASSERT_EQ(context.document->CreateDocument(u"xs", u"xs:schema", {}, {}, {}, &root), xmlOk);
    context.metadataType = 1;
    ASSERT_EQ(WriteXmlMetadata(context, templateDocument, 1), xmlOk);
    std::u16string text;
    ASSERT_GE(context.document->SaveToText(false, {}, &text), 0);
    TempFile file("t.xsd");
    WriteFile(file.path, text16::ToUtf8(text));
    // The path leads to the content model of doc. Its third child is a nested, repeating sequence:
    // the marked row starts it, and the when that follows the row falls inside it, so the model
    // reads title, when, (row, when)*.
    const std::string seq = "/*/*[@name=\"doc\"]/*[local-name()=\"complexType\"]/*[local-name()=\"sequence\"]";
    EXPECT_EQ(XPath(file.path, "string(" + seq + "/*[1]/@ref)"), "title");
    EXPECT_EQ(XPath(file.path, "string(" + seq + "/*[2]/@ref)"), "when");
    EXPECT_EQ(XPath(file.path, "string(" + seq + "/*[3]/@minOccurs)"), "0");
    EXPECT_EQ(XPath(file.path, "string(" + seq + "/*[3]/@maxOccurs)"), "unbounded");
    EXPECT_EQ(XPath(file.path, "string(" + seq + "/*[3]/*[1]/@ref)"), "row");
    EXPECT_EQ(XPath(file.path, "string(" + seq + "/*[3]/*[2]/@ref)"), "when");
    // The template uses when twice, before and after the row. Both places refer to one global
    // declaration, as a schema may not declare the same global element twice.
    EXPECT_EQ(XPath(file.path, "count(/*/*[@name=\"when\"])"), "1");  // declared once
    // Simple content with attributes: a local type name and a top-level type.
    const std::string row = "/*/*[@name=\"row\"]//*[local-name()=\"sequence\"]";
    // Inside row, amount is declared in place with a name, unlike title and when, which are
    // references. Its text comes from the amount column, so the extended base type is xs:double,
    // and unit and kind make up the two attributes.
    EXPECT_EQ(XPath(file.path, "string(" + row + "/*[@name=\"amount\"]/@type)"), "amount_type");
    EXPECT_EQ(XPath(file.path, "string(/*/*[@name=\"amount_type\"]//*[local-name()=\"extension\"]/@base)"),
              "xs:double");
    EXPECT_EQ(XPath(file.path, "count(/*/*[@name=\"amount_type\"]//*[local-name()=\"attribute\"])"), "2");
    // Attributes only: a local complex type of attributes.
    EXPECT_EQ(XPath(file.path, "string(" + row + "/*[@name=\"flag\"]/*/*/@name)"), "on");
    // The band marker steers the repetition only and must not be declared as an attribute of row.
    EXPECT_EQ(XPath(file.path, "count(//@*[.=\"__qvband\"])"), "0");

    // The DTD of the same template.
    XmlExportContext dtdContext(report.instance);
    // A fresh context keeps the DTD pass apart from the schema document built above; the template
    // and the report are reused.
    dtdContext.metadataType = 2;
    ASSERT_EQ(WriteXmlMetadata(dtdContext, templateDocument, 1), xmlOk);
    const std::string dtd = text16::ToUtf8(dtdContext.dtdText);
    EXPECT_NE(dtd.find("<!ELEMENT doc (title, when, (row, when)*)>\r\n"), std::string::npos) << dtd;
    EXPECT_NE(dtd.find("<!ATTLIST amount\r\n\tunit CDATA #REQUIRED\r\n\tkind CDATA #REQUIRED>\r\n"), std::string::npos)
        << dtd;
    EXPECT_EQ(dtd.find("__qvband"), std::string::npos);
}

// A database file made for a test: one statement after another.
void MakeDatabase(const std::string& path, std::initializer_list<const char16_t*> statements) {
    shTransaction* t = nullptr;
    // A fatal assertion leaves only this function, so the calling test carries on after a failure
    // here.
    ASSERT_EQ(shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"Create=yes", 0, &t), 1);
    shDbConnect(t, text16::FromUtf8(path).c_str(), u"", u"", nullptr);
    for (const char16_t* sql : statements) {
        // Each step runs only while the status is still good, so the first failure skips the
        // remaining statements.
        if (t->status == shDbOk) shDbPrepare(t, sql, 1);
        if (t->status == shDbOk) shDbExecute(t, 0, sql);
    }
    shDbCommit(t);
    // A non-fatal check, so that the transaction is released even when a statement failed.
    EXPECT_EQ(t->status, shDbOk) << text16::ToUtf8(t->errorText);
    shDbRelease(t);
}

// Nulls from the database: the columns that accept nulls are declared
// nillable, the NOT NULL ones are not, and the export with its null number,
// date, date-time and text (xsi:nil) is valid against its schema, beside it
// or inside it, with and without groups.
TEST(XmlSchema, NullsOfNullableColumnsValidate) {
    TempFile db("staff.db");
    // Row 2 is null in all four nullable columns and row 3 only in seen, while its name is an
    // empty string, which is not a null. The nil counts at the end of the test follow from this.
    MakeDatabase(db.path, {u"CREATE TABLE t (id INTEGER NOT NULL, name TEXT NOT NULL, dept TEXT, amount REAL, "
                           u"born TEXT, seen TEXT)",
                           u"INSERT INTO t VALUES (1, 'Anna', 'A', 12.5, '1970-01-02', '2006-03-05 14:07:09')",
                           u"INSERT INTO t VALUES (2, 'Bo', NULL, NULL, NULL, NULL)",
                           u"INSERT INTO t VALUES (3, '', 'B', -3, '1999-06-30', NULL)"});
    // Unlike kColumns, the table carries a retrieve statement, so no data clause is appended and
    // the rows come from the database. The select list has the same order as the columns, and
    // ORDER BY id keeps the rows sorted for the group by id.
    const std::string columns =
        "release 10;\n"
        "lorvantine(units=1 processing=0)\n"
        "detail(height=20)\n"
        "table(column=(type=long name=id dbname=\"t.id\")\n"
        " column=(type=char(20) name=name dbname=\"t.name\")\n"
        " column=(type=char(10) name=dept dbname=\"t.dept\")\n"
        " column=(type=number name=amount dbname=\"t.amount\")\n"
        " column=(type=date name=born dbname=\"t.born\")\n"
        " column=(type=datetime name=seen dbname=\"t.seen\")\n"
        " retrieve=\"SELECT id, name, dept, amount, born, seen FROM t ORDER BY id\")\n"
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=name)\n"
        "column(band=detail id=3 x=\"50\" y=\"1\" height=\"10\" width=\"40\" name=dept)\n";
    const char* groups[] = {"", "group(level=1 header.height=10 trailer.height=0 by=(\"id\"))\n"};
    for (const char* g : groups) {
        for (int inside = 0; inside <= 1; ++inside) {
            SCOPED_TRACE(std::string(g) + (inside ? " inside" : " beside"));
            const std::string settings =
                std::string("export.xml(metadatatype=1 savemetadata=") + (inside ? "0" : "1") + ")\n";
            Report report(columns + g + settings);
            std::string why;
            // The database has to be set before retrieving; the retrieve then answers the number
            // of rows, 3.
            ASSERT_TRUE(SetRunDatabase(report.instance, ("sqlite:" + db.path).c_str(), true, &why)) << why;
            ASSERT_EQ(RetrieveEntry(report.instance, 0, nullptr), 3);
            TempFile file("staff.xml");
            ASSERT_EQ(SaveAsXML(report.instance, text16::FromUtf8(file.path)), 1);
            // Starts with the pair of files saved side by side. When the schema is inside, both
            // names are redirected to the extracted halves, so the checks below serve both cases.
            std::string xsd = file.folder + "/staff.xsd", xml = file.path;
            if (inside) {
                xsd = file.folder + "/inner.xsd";
                xml = file.folder + "/inner.xml";
                WriteFile(xsd, XPath(file.path, "/table/*[1]"));
                WriteFile(xml, XPath(file.path, "/table/*[2]"));
            }
            const struct {
                const char* element;
                const char* nillable;
            } declared[] = {{"id", ""},         {"name", ""},      {"dept", "true"},
                            {"amount", "true"}, {"born", "true"}, {"seen", "true"}};
            // string() of an absent attribute is empty, so "" stands for a column without
            // nillable.
            for (const auto& d : declared) {
                EXPECT_EQ(XPath(xsd, std::string("string(/*/*[@name=\"") + d.element + "\"]/@nillable)"), d.nillable)
                    << d.element;
            }
            const std::string nil = "[@*[local-name()=\"nil\"]=\"true\"]";
            // One null amount and one null born come from row 2; seen is null in rows 2 and 3,
            // which gives 2. The empty name of row 3 must stay an ordinary empty element, so name
            // has none.
            EXPECT_EQ(XPath(xml, "count(//amount" + nil + ")"), "1");
            EXPECT_EQ(XPath(xml, "count(//born" + nil + ")"), "1");
            EXPECT_EQ(XPath(xml, "count(//seen" + nil + ")"), "2");
            EXPECT_EQ(XPath(xml, "count(//name" + nil + ")"), "0");
            // An empty amount or born is no valid xs:double or xs:date, so the null rows pass only
            // when xsi:nil in the data meets nillable in the schema.
            EXPECT_TRUE(ValidAgainstSchema(xsd, xml)) << ReadFile(xsd) << ReadFile(xml);
        }
    }
}

}  // namespace
