// XML export of a report's rows, read back by xmllint: band export with no,
// one and two groups, templates with a header, a repeating detail and a
// footer, expressions after "~t", template encodings accepted and refused,
// values XML cannot carry, and the xsi:nil rule.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "definition/report_syntax.h"
#include "objects/blob_io.h"
#include "platform/shr/text16.h"
#include "xml/xml_document.h"
#include "xml/xml_export.h"
#include "xml/xml_save_as.h"
#include "xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::Report;
using xml_test::TempFile;
using xml_test::XPath;

// The tests build a report from source text, kColumns first, then optional groups or export
// settings, then the rows, and run a render pass over it. Most of them go through Export, which
// renders and saves to a temporary file, and then check that file with XPath queries. WithTemplate
// supplies the source for template exports, while a few tests set the template text on the
// renderer's context or build document items by hand to reach a single rule. Expected values
// depend on the shared rows, so a change to those constants affects many tests at once.
const char kColumns[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=name dbname=\"t.name\")\n"
    " column=(type=char(10) name=dept dbname=\"t.dept\")\n"
    " column=(type=char(10) name=team dbname=\"t.team\")\n"
    " column=(type=datetime name=seen dbname=\"t.seen\"))\n"
    "column(band=detail id=2 x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=name)\n"
    "column(band=detail id=3 x=\"50\" y=\"1\" height=\"10\" width=\"40\" name=dept)\n"
    "column(band=detail id=4 x=\"100\" y=\"1\" height=\"10\" width=\"40\" name=team)\n";

// Each row gives id, name, dept, team and seen in the order of the table's columns. Equal dept and
// team values stand next to each other (A/x, A/x, A/y, B/z), so the group tests get unbroken
// groups. The nulls matter too: name is null in row 4, seen in rows 2 and 4.
const char kRows[] =
    "data(1, \"Anna\", \"A\", \"x\", 2006-03-05 14:07:09:000120,"
    " 2, \"Bo\", \"A\", \"x\", null,"
    " 3, \"Cy\", \"A\", \"y\", 2006-03-05 14:07:09:000000,"
    " 4, null, \"B\", \"z\", null)\n";

// Renders the report and saves the document to the file; the status.
int32_t Export(LXInstance* instance, const std::string& path, std::u16string* errors = nullptr) {
    // The renderer takes ownership of the context, so error text and encoding are read back
    // through Context(). The error text is copied before the status is tested, because a failed
    // pass returns early and its reasons would otherwise be lost. Nothing is saved after a
    // negative status.
    LXXMLRenderer renderer(std::make_unique<XmlExportContext>(instance));
    int32_t status = RunXmlRenderPass(renderer, instance);
    if (errors != nullptr) *errors = renderer.Context().errorText;
    if (status < 0) return status;
    return renderer.SaveToFile(text16::FromUtf8(path), renderer.Context().encoding);
}

TEST(XmlExport, BandExportWithoutGroups) {
    Report report(std::string(kColumns) + kRows);
    TempFile file("rows.xml");
    ASSERT_EQ(Export(report.instance, file.path), xmlOk);
    std::string bytes = ReadFile(file.path);
    ASSERT_GE(bytes.size(), 4u);
    // The length is passed explicitly because the expected bytes end in a NUL, at which a plain C
    // string would stop. They are the byte order mark FF FE and then "<" as the two bytes 3C 00.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));  // UTF-16LE as declared
    EXPECT_EQ(XPath(file.path, "count(/data/data_row)"), "4");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[2]/name)"), "Bo");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[3]/id)"), "3");
    // Row 4 has a null name. The count of 1 together with the empty string below shows that the
    // element is still written, only without content.
    EXPECT_EQ(XPath(file.path, "count(/data/data_row[4]/name)"), "1");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[4]/name)"), "");
    // Date-times in the XML Schema form, as the schema written for the
    // export declares them.
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[1]/seen)"), "2006-03-05T14:07:09.000120");
    // The fraction is left out when the microseconds are zero: row 3 ends in 09:000000 and gives
    // 09, while row 1 ends in 09:000120 and keeps all six digits.
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[3]/seen)"), "2006-03-05T14:07:09");
    EXPECT_EQ(XPath(file.path, "count(//@__qvband)"), "0");
}

// With one group, data_row stands for a group and no longer for a single row, and the rows move
// down into data_group1. Dept A holds ids 1 to 3 and dept B holds id 4, hence two data_row
// elements with three and one children.
TEST(XmlExport, BandExportWithOneGroup) {
    Report report(std::string(kColumns) + "group(level=1 header.height=10 trailer.height=0 by=(\"dept\"))\n" + kRows);
    TempFile file("groups.xml");
    ASSERT_EQ(Export(report.instance, file.path), xmlOk);
    EXPECT_EQ(XPath(file.path, "count(/data/data_row)"), "2");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[1]/dept)"), "A");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[2]/dept)"), "B");
    EXPECT_EQ(XPath(file.path, "count(/data/data_row[1]/data_group1)"), "3");
    EXPECT_EQ(XPath(file.path, "count(/data/data_row[2]/data_group1)"), "1");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[1]/data_group1[2]/name)"), "Bo");
    EXPECT_EQ(XPath(file.path, "count(//data_group1/dept)"), "0");  // the by-column stands once per group
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[2]/data_group1/id)"), "4");
}

// Each further group adds one level: data_row per dept, data_group1 per team within it, and
// data_group2 per row. Dept A splits into team x (ids 1 and 2) and team y (id 3); dept B has only
// team z (id 4).
TEST(XmlExport, BandExportWithTwoGroups) {
    Report report(std::string(kColumns) + "group(level=1 header.height=10 trailer.height=0 by=(\"dept\"))\n" +
                  "group(level=2 header.height=10 trailer.height=0 by=(\"team\"))\n" + kRows);
    TempFile file("groups2.xml");
    ASSERT_EQ(Export(report.instance, file.path), xmlOk);
    EXPECT_EQ(XPath(file.path, "count(/data/data_row)"), "2");
    EXPECT_EQ(XPath(file.path, "count(/data/data_row[1]/data_group1)"), "2");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[1]/data_group1[1]/team)"), "x");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[1]/data_group1[2]/team)"), "y");
    EXPECT_EQ(XPath(file.path, "count(/data/data_row[1]/data_group1[1]/data_group2)"), "2");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[1]/data_group1[1]/data_group2[2]/name)"), "Bo");
    EXPECT_EQ(XPath(file.path, "string(/data/data_row[1]/data_group1[2]/data_group2/id)"), "3");
    EXPECT_EQ(XPath(file.path, "count(/data/data_row[2]/data_group1/data_group2)"), "1");
    EXPECT_EQ(XPath(file.path, "count(//data_group2/team | //data_group2/dept)"), "0");
}

// The template sits inside a quoted string of the report source, so callers write a quote as ~"
// and a tilde as ~~. An expression marker "~t" is therefore passed as "~~t". The extra settings go
// right before xml= and must end with a space.
std::string WithTemplate(const std::string& xml, const std::string& extra = "") {
    return std::string(kColumns) + "export.xml(useTemplate=\"t\" template=(name=\"t\" " + extra + "xml=\"" + xml +
           "\"))\n" + kRows;
}

TEST(XmlExport, TemplateWithHeaderDetailAndFooter) {
    const std::string xml =
        "<?xml version=~\"1.0~\" encoding=~\"UTF-8~\"?><!-- made by us --><staff title=~\"~~tstring(4*2)~\">"
        "<head>Staff list</head>"
        "<person __qvband=~\"detail~\" n=~\"dept~\" i=~\"id~\" twice=~\"x~~tid*2~\"><who>name</who><d> dept </d>"
        "<![CDATA[~~tname + ~\"!~\"]]><literal>no such thing +</literal></person>"
        "<foot>name</foot></staff>";
    Report report(WithTemplate(xml));
    TempFile file("template.xml");
    ASSERT_EQ(Export(report.instance, file.path), xmlOk);
    std::string bytes = ReadFile(file.path);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It also shows that the UTF-8 file begins directly with the declaration, without a byte
    // order mark.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << bytes;
    EXPECT_EQ(XPath(file.path, "string(/staff/@title)"), "8");
    EXPECT_EQ(XPath(file.path, "string(/staff/head)"), "Staff list");
    EXPECT_EQ(XPath(file.path, "count(/staff/person)"), "4");
    EXPECT_EQ(XPath(file.path, "string(/staff/person[4]/@n)"), "B");
    // Only name, dept and team have column objects in kColumns; id is just a table column. An
    // attribute without "~t" is replaced only when it names an object, so n becomes the dept value
    // while i stays as the text "id".
    EXPECT_EQ(XPath(file.path, "string(/staff/person[3]/@i)"), "id");  // names no object: copied
    // Text in front of "~t" does not reach the output: "x~tid*2" gives 6 for id 3, not "x6". The
    // expression can use id although no object has that name.
    EXPECT_EQ(XPath(file.path, "string(/staff/person[3]/@twice)"), "6");
    EXPECT_EQ(XPath(file.path, "string(/staff/person[2]/who)"), "Bo");
    EXPECT_EQ(XPath(file.path, "string(/staff/person[4]/d)"), "B");
    EXPECT_EQ(XPath(file.path, "string(/staff/person[1]/text())"), "Anna!");
    // Element text is tried as an expression even without "~t", and text that is not a valid one,
    // like this with its dangling plus sign, is copied as it stands.
    EXPECT_EQ(XPath(file.path, "string(/staff/person[2]/literal)"), "no such thing +");
    // The footer follows the detail element and repeats with it.
    EXPECT_EQ(XPath(file.path, "count(/staff/foot)"), "4");
    // Each repeated footer is evaluated for the row it follows, so the second one holds the name
    // from row 2.
    EXPECT_EQ(XPath(file.path, "string(/staff/foot[2])"), "Bo");
    EXPECT_EQ(XPath(file.path, "count(/comment())"), "1");
}

TEST(XmlExport, TemplateWithoutMarkedElementWritesTheFirstRowOnce) {
    Report report(WithTemplate("<one><who>name</who><n a=~\"dept~\">id</n></one>"));
    TempFile file("once.xml");
    ASSERT_EQ(Export(report.instance, file.path), xmlOk);
    EXPECT_EQ(XPath(file.path, "string(/one/who)"), "Anna");
    EXPECT_EQ(XPath(file.path, "string(/one/n/@a)"), "A");
    // Here "id" is element text, so it is evaluated as an expression and gives the column's value,
    // 1. The same word in an attribute would be copied, as the test above shows.
    EXPECT_EQ(XPath(file.path, "string(/one/n)"), "1");
}

// The template text is set on the context directly, so the declared encoding alone decides. An
// unknown encoding already fails the render pass, before any save. The accepted ones can all hold
// the accented letter, which is checked both as row data and as literal template text.
TEST(XmlExport, TemplateEncodingsAcceptedAndRefused) {
    struct Case {
        const char* encoding;
        int32_t status;
    };
    const Case cases[] = {{"UTF-16LE", xmlOk}, {"ISO-8859-1", xmlOk}, {"UTF-8", xmlOk}, {"no-such-code", xmlFail}};
    Report report(std::string(kColumns) + "data(1, \"Ren\u00e9e\", \"A\", \"x\", null)\n");
    for (const Case& c : cases) {
        TempFile file("enc.xml");
        // Each case gets a new renderer and context over the same report, so no encoding or status
        // from one case carries into the next.
        LXXMLRenderer renderer(std::make_unique<XmlExportContext>(report.instance));
        renderer.Context().templateText = u"<?xml version=\"1.0\" encoding=\"" + text16::FromUtf8(c.encoding) +
                                          u"\"?><r><p __qvband=\"detail\">name</p><q>\u00e9</q></r>";
        int32_t status = RunXmlRenderPass(renderer, report.instance);
        EXPECT_EQ(status, c.status) << c.encoding;
        if (status != xmlOk) continue;
        ASSERT_EQ(renderer.SaveToFile(text16::FromUtf8(file.path), renderer.Context().encoding), xmlOk);
        EXPECT_EQ(XPath(file.path, "string(/r/p)"), "Ren\u00e9e") << c.encoding;
        EXPECT_EQ(XPath(file.path, "string(/r/q)"), "\u00e9") << c.encoding;
    }
}

TEST(XmlExport, TemplateThatDoesNotParseGivesItsReasons) {
    Report report(WithTemplate("<r><p>name</r>"));
    TempFile file("bad.xml");
    std::u16string errors;
    EXPECT_LT(Export(report.instance, file.path, &errors), 0);
    EXPECT_NE(errors, u"");
    // The entity is tiny and would expand harmlessly to "aaaa"; the declaration itself is what
    // gets the template refused, whatever its size.
    Report laughs(WithTemplate("<!DOCTYPE r [<!ENTITY a ~\"aaaa~\">]><r>&a;</r>"));
    EXPECT_LT(Export(laughs.instance, file.path, &errors), 0);
    EXPECT_NE(errors.find(u"entity declarations are not accepted"), std::u16string::npos);
}

// XML 1.0 allows a tab but neither U+0001 nor a lone surrogate such as U+D800 (55296). The tab
// from "a~tb" must survive, while each of the other two becomes one U+FFFD, the bytes EF BF BD in
// UTF-8.
TEST(XmlExport, ValuesXmlCannotCarryAreReplaced) {
    Report report(std::string(kColumns) + "data(1, \"a~tb\", \"A\", \"x\", null)\n");
    ASSERT_NE(report.instance, nullptr);
    // A control character and a lone surrogate put into the item directly.
    TempFile file("chars.xml");
    LXXMLRenderer renderer(std::make_unique<XmlExportContext>(report.instance));
    renderer.Context().templateText = u"<r><p __qvband=\"detail\"><v>name + char(1) + char(55296)</v></p></r>";
    ASSERT_EQ(RunXmlRenderPass(renderer, report.instance), xmlOk);
    // This template declares no encoding, so the test names UTF-8 itself instead of using the
    // context's encoding; the expected bytes below rely on that.
    ASSERT_EQ(renderer.SaveToFile(text16::FromUtf8(file.path), u"UTF-8"), xmlOk);
    ASSERT_TRUE(xml_test::WellFormed(file.path)) << ReadFile(file.path);
    EXPECT_EQ(XPath(file.path, "string(/r/p/v)"), "a\tb\xEF\xBF\xBD\xEF\xBF\xBD") << ReadFile(file.path);
}

// With this metadata setting the data element is no longer the root but a child of table, so every
// path starts one level higher than in a plain band export.
TEST(XmlExport, XmlSchemaMetadataWrapsTheDataAndWritesIsoDateTimes) {
    Report report(std::string(kColumns) + "export.xml(metadatatype=1 savemetadata=0)\n" + kRows);
    TempFile file("schema.xml");
    ASSERT_EQ(Export(report.instance, file.path), xmlOk);
    EXPECT_EQ(XPath(file.path, "count(/table/data/data_row)"), "4");
    EXPECT_EQ(XPath(file.path, "string(/table/data/data_row[1]/seen)"), "2006-03-05T14:07:09.000120");
}

TEST(XmlExport, TemplateEncodingAttributeDecides) {
    struct Case {
        const char* attribute;
        int32_t status;
    };
    // The template's encoding attribute takes the declaration's place.
    const Case cases[] = {{"ISO-8859-1", xmlOk}, {"no-such-code", xmlFail}, {"", xmlOk}};
    for (const Case& c : cases) {
        // The declaration names an unknown encoding in every case, which alone would make the pass
        // fail. Success with ISO-8859-1 in the attribute therefore proves that the declaration was
        // not used.
        Report report(WithTemplate("<?xml version=~\"1.0~\" encoding=~\"no-such-code~\"?><r><p __qvband=~\"detail~\">name</p></r>",
                                   std::string("encoding=\"") + c.attribute + "\" "));
        TempFile file("attr.xml");
        EXPECT_EQ(Export(report.instance, file.path), c.status) << c.attribute;
    }
}

TEST(XmlExport, BlobObjectsWriteHexText) {
    // A table blob and an ink picture over the same blob column.
    const std::string source =
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=40)\n"
        "table(column=(type=long name=id dbname=\"pics.id\") column=(type=blob name=pic dbname=\"pics.pic\"))\n"
        "tableblob(band=detail name=tb id=2 x=\"0\" y=\"0\" height=\"30\" width=\"60\" table=\"pics\" "
        "keyclause=\"id = :id\" clientname=\"pic\" oleclass=\"Paint.Picture\")\n"
        "inkpic(band=detail name=ink id=2 x=\"0\" y=\"0\" height=\"30\" width=\"60\" table=\"pics\" "
        "keyclause=\"id = :#1\" backimage=\"\")\n"
        "export.xml(useTemplate=\"t\" template=(name=\"t\" xml=\"<r><p __qvband=~\"detail~\">"
        "<b>tb</b><i>ink</i></p></r>\"))\n"
        "data(1, 2, 3, 4, 5)\n";
    // The data block lists only the five ids, one per row; the blob column gets its content from
    // the SetRowBlob calls below.
    Report report(source);
    ASSERT_NE(report.instance, nullptr);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* hex;
    };
    // The length limit is tested from both sides: four bytes give an empty text, five give ten hex
    // digits. When anything is written, every byte is included, also the first four and zero
    // bytes, in upper case.
    const Case cases[] = {
        {{0x00, 0xFF, 0x0A, 0xB1, 0x7F, 0x80}, "00FF0AB17F80"},
        {{0x01, 0x02, 0x03, 0x04}, ""},  // four bytes or fewer: nothing
        {{}, ""},                        // an empty blob
        {{0xDE, 0xAD, 0xBE, 0xEF, 0x00}, "DEADBEEF00"},
    };
    for (int32_t row = 0; row < 4; ++row) {
        ASSERT_TRUE(SetRowBlob(report.instance, row, 2, cases[row].bytes.data(), cases[row].bytes.size(), false));
    }
    // Row 5 keeps a null blob.
    TempFile file("blobs.xml");
    ASSERT_EQ(Export(report.instance, file.path), xmlOk);
    ASSERT_TRUE(xml_test::WellFormed(file.path)) << ReadFile(file.path);
    EXPECT_EQ(XPath(file.path, "count(/r/p)"), "5");
    for (int row = 0; row < 4; ++row) {
        // Blob rows count from 0 but XPath positions from 1, so row 0 is checked at /r/p[1].
        std::string p = "/r/p[" + std::to_string(row + 1) + "]";
        EXPECT_EQ(XPath(file.path, "string(" + p + "/b)"), cases[row].hex) << row;
        EXPECT_EQ(XPath(file.path, "string(" + p + "/i)"), cases[row].hex) << row;
    }
    EXPECT_EQ(XPath(file.path, "string(/r/p[5]/b)"), "");
    EXPECT_EQ(XPath(file.path, "string(/r/p[5]/i)"), "");
}

TEST(XmlDescribe, DataXmlAnswersTheExportText) {
    Report report(WithTemplate("<?xml version=~\"1.0~\" encoding=~\"UTF-8~\"?><r><p __qvband=~\"detail~\">name</p></r>"));
    // The result starts at 1 so that the 0 asserted below must have been set by the call.
    int result = 1;
    std::u16string answer = DescribeReportAttribute(report.instance, u"data.xml", &result);
    ASSERT_EQ(result, 0);
    std::u16string text;
    ASSERT_TRUE(GenerateXMLText(report.instance, &text));
    EXPECT_EQ(answer, text);
    TempFile file("describe.xml");
    // The answer is UTF-16 in memory, while its declaration says UTF-8. It has to be converted
    // before writing, or xmllint would read bytes that contradict the declaration.
    xml_test::WriteFile(file.path, text16::ToUtf8(answer));
    EXPECT_EQ(XPath(file.path, "count(/r/p)"), "4") << text16::ToUtf8(answer);
    EXPECT_EQ(XPath(file.path, "string(/r/p[2])"), "Bo");
    // A template that does not parse answers nothing, and no failure.
    Report bad(WithTemplate("<r><p>name</r>"));
    // The attribute name is in upper case here and lower case above, so both spellings must reach
    // the same answer.
    EXPECT_EQ(DescribeReportAttribute(bad.instance, u"DATA.XML", &result), u"");
    EXPECT_EQ(result, 0);
}

TEST(XmlSaveAs, BandRootNamedAfterTheFile) {
    Report report(std::string(kColumns) + kRows);
    // The name is cut at its first dot and the space becomes an underscore: "my report.data.xml"
    // gives the root my_report, and the row element adds "_row" to it.
    TempFile file("my report.data.xml");
    ASSERT_EQ(SaveAsXML(report.instance, text16::FromUtf8(file.path)), 1);
    EXPECT_EQ(XPath(file.path, "count(/my_report/my_report_row)"), "4");
    TempFile digits("1st.xml");  // not an element name: "data"
    ASSERT_EQ(SaveAsXML(report.instance, text16::FromUtf8(digits.path)), 1);
    EXPECT_EQ(XPath(digits.path, "count(/data/data_row)"), "4");
    // A file that cannot be written keeps nothing half-done.
    EXPECT_EQ(SaveAsXML(report.instance, u"/nonexistent-folder/x.xml"), -1);
    std::u16string text;
    // Text generated without a file uses the default names again, so the root name taken from the
    // earlier saves does not stay with the report.
    ASSERT_TRUE(GenerateXMLText(report.instance, &text));
    EXPECT_NE(text.find(u"<data_row><id>1</id><name>Anna</name>"), std::u16string::npos) << text16::ToUtf8(text);
}

TEST(XmlItems, NilWhenTheOnlyValueIsEmpty) {
    Report report(std::string(kColumns) + kRows);
    LXXML doc;
    xmlNode* root = nullptr;
    ASSERT_EQ(doc.CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
    // The items are written without a renderer: the run ties together the report, the target
    // document and the number of rows, which must agree with the four rows in kRows.
    XmlWriteRun run{report.instance, &doc, 4};
    LXXMLElementItem item(u"name");
    item.nillable = true;
    item.children.push_back(std::make_unique<LXXMLLXExprItem>(report.instance, xmlItemExprText, u"name", true));
    for (int32_t row = 0; row < 4; ++row) {
        // The call gets its own copy of the row number, so the loop still visits rows 0 to 3 in
        // order whatever the call does with it.
        int32_t r = row;
        ASSERT_TRUE(WriteXmlItem(run, item, root, r));
    }
    std::u16string text;
    ASSERT_EQ(doc.SaveToText(false, u"", &text), xmlOk);
    // Row 4 has the null name, so its element directly follows Cy's and carries the nil mark in
    // place of a value.
    EXPECT_NE(text.find(u"<name>Cy</name><name xsi:nil=\"true\"></name>"), std::u16string::npos)
        << text16::ToUtf8(text);
    // Equal positions mean that Bo's element follows Anna's at once, both without a nil attribute,
    // since nillable items with a value are written plainly.
    EXPECT_EQ(text.find(u"<name>Anna</name><name>Bo</name>"), text.find(u"<name>Anna</name>"));
}

// A compute that is only an aggregate has no type of its own in its tree
// (the holder carries it): each kind of value still reaches the export, as
// does an aggregate after "~t" in a template.
TEST(XmlItems, BareAggregatesGiveTheirValues) {
    Report report(std::string(kColumns) +
                  "summary(height=20)\n"
                  "compute(band=summary name=s_sum expression=\"sum(id for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n"
                  "compute(band=summary name=s_dec expression=\"sum(dec(string(id)) / 4 for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n"
                  "compute(band=summary name=s_count expression=\"count(name for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n"
                  "compute(band=summary name=s_max expression=\"max(name for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n"
                  "compute(band=summary name=s_seen expression=\"max(seen for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"40\")\n" +
                  kRows);
    ASSERT_NE(report.instance, nullptr);
    const struct {
        const char16_t* name;
        const char* text;
    } cases[] = {
        {u"s_sum", "10"}, {u"s_dec", "2.5"}, {u"s_count", "3"}, {u"s_max", "Cy"}, {u"s_seen", "2006-03-05T14:07:09.000120"},
    };
    for (const auto& c : cases) {
        GobDefinition* compute = FindControlByName(report.instance, c.name);
        ASSERT_NE(compute, nullptr) << text16::ToUtf8(c.name);
        EXPECT_EQ(text16::ToUtf8(XmlControlValueText(report.instance, compute, 3, true)), c.text)
            << text16::ToUtf8(c.name);
    }
    // Evaluated at the first row, the sum is still 10: "for all" spans every row, so the result
    // does not depend on the row asked for.
    LXXMLLXExprItem item(report.instance, xmlItemExprText, u"sum(id for all)", true);
    EXPECT_EQ(text16::ToUtf8(item.Evaluate(0)), "10");
}

}  // namespace
