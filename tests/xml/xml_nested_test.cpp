// XML export of reports with nested reports, read back by xmllint: a
// template element naming a report object holds that row's child report
// (its band export named after its dataobject); a composite report's band
// template writes one element per report object, each holding its child.
#include "styles/nested_fixture.h"

#include <cstdlib>
#include <memory>

#include "xml/xml_document.h"
#include "xml/xml_export.h"
#include "xml/xml_schema.h"
#include "xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::TempFile;
using xml_test::XPath;

bool Valid(const std::string& arguments) {
    return std::system(("xmllint --nonet --noout " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class XmlNestedTest : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        Fill(7);  // department d has d % 4 employees
    }
    // Exports the parent (with the template text when given) to the file.
    int32_t Export(LXInstance* parent, const std::string& path, const std::u16string& templateText = {},
                   int metadataType = 0) {
        auto context = std::make_unique<XmlExportContext>(parent);
        if (!templateText.empty()) context->templateText = templateText;
        // A DTD inside the document, an XML Schema in a file of its own.
        context->metadataType = metadataType;
        context->saveMetadata = metadataType == 1 ? 1 : 0;
        LXXMLRenderer renderer(std::move(context));
        int32_t status = RunXmlRenderPass(renderer, parent);
        if (status < 0) return status;
        return renderer.SaveToFile(text16::FromUtf8(path), renderer.Context().encoding);
    }
};

TEST_F(XmlNestedTest, ATemplateElementNamingAReportObjectHoldsTheRowsChild) {
    LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    TempFile file("nested.xml");
    ASSERT_EQ(Export(parent, file.path,
                     u"<?xml version=\"1.0\"?><depts><dept __qvband=\"detail\"><name>name</name>"
                     u"<people>staff</people></dept></depts>"),
              xmlOk);
    EXPECT_EQ(XPath(file.path, "count(/depts/dept)"), "7");
    struct Case {
        int department;
        const char* rows;
        const char* firstName;
    } cases[] = {{1, "1", "e1_0"}, {2, "2", "e2_0"}, {3, "3", "e3_0"}, {4, "0", ""}, {7, "3", "e7_0"}};
    for (const Case& c : cases) {
        std::string dept = "/depts/dept[" + std::to_string(c.department) + "]";
        EXPECT_EQ(XPath(file.path, "string(" + dept + "/name)"), "d" + std::to_string(c.department));
        // The child's band export, rooted at its dataobject's name.
        EXPECT_EQ(XPath(file.path, "count(" + dept + "/people/staff)"), "1") << c.department;
        EXPECT_EQ(XPath(file.path, "count(" + dept + "/people/staff/staff_row)"), c.rows) << c.department;
        EXPECT_EQ(XPath(file.path, "string(" + dept + "/people/staff/staff_row[1]/name)"), c.firstName);
    }
    // No band marker and no declaration of the child's reach the document.
    EXPECT_EQ(XPath(file.path, "count(//@__qvband)"), "0");
    EXPECT_EQ(XPath(file.path, "count(//staff_row)"), std::to_string(1 + 2 + 3 + 0 + 1 + 2 + 3));
}

TEST_F(XmlNestedTest, ACompositeReportWritesOneElementPerReportObjectWithItsChild) {
    // Composite (processing 5) over department 3, with two report objects.
    std::string source = kDepartmentsParent;
    source.replace(source.find("processing=0"), 12, "processing=5");
    source.replace(source.find("ORDER BY dept_id"), 16, "WHERE dept_id = 3");
    source += "report(band=detail name=again dataobject=\"staff\" x=\"320\" y=\"20\" height=\"20\" width=\"300\" "
              "nest_arguments=((\"dept_id - 1\")))\n";
    LXInstance* parent = RetrievedParent(source, db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    TempFile file("composite.xml");
    ASSERT_EQ(Export(parent, file.path), xmlOk);
    // The band template: <data><staff>staff</staff><staff>again</staff></data>.
    EXPECT_EQ(XPath(file.path, "count(/data/*)"), "2");
    EXPECT_EQ(XPath(file.path, "count(/data/staff[1]/staff/staff_row)"), "3");
    EXPECT_EQ(XPath(file.path, "string(/data/staff[1]/staff/staff_row[3]/name)"), "e3_2");
    EXPECT_EQ(XPath(file.path, "count(/data/staff[2]/staff/staff_row)"), "2");
    EXPECT_EQ(XPath(file.path, "string(/data/staff[2]/staff/staff_row[1]/name)"), "e2_0");
    EXPECT_EQ(XPath(file.path, "count(/data/data_row)"), "0");
}

// The XML Schema and the DTD of exports whose template names report
// objects: the child report's declarations join them, and the documents
// (a template's, and a composite report's whose elements are named like
// the child's root) are valid against them.
TEST_F(XmlNestedTest, SchemaAndDtdDeclareTheChildReports) {
    std::string composite = kDepartmentsParent;
    composite.replace(composite.find("processing=0"), 12, "processing=5");
    composite.replace(composite.find("ORDER BY dept_id"), 16, "WHERE dept_id = 3");
    composite += "report(band=detail name=again dataobject=\"staff\" x=\"320\" y=\"20\" height=\"20\" width=\"300\" "
                 "nest_arguments=((\"dept_id - 1\")))\n";
    const struct {
        std::string source;
        std::u16string templateText;
        const char* childRows;  // an XPath counting the child rows
    } cases[] = {
        {kDepartmentsParent,
         u"<?xml version=\"1.0\"?><depts><dept __qvband=\"detail\"><name>name</name><people>staff</people></dept>"
         u"</depts>",
         "count(/depts/dept/people/staff/staff_row)"},
        {composite, u"", "count(/data/staff/staff/staff_row)"},
    };
    for (const auto& c : cases) {
        for (int kind = 1; kind <= 2; ++kind) {
            SCOPED_TRACE(c.childRows + std::string(" kind ") + std::to_string(kind));
            LXInstance* parent = RetrievedParent(c.source, db);
            ASSERT_NE(parent, nullptr);
            Destroy destroy{parent};
            TempFile file("nested.xml");
            ASSERT_EQ(Export(parent, file.path, c.templateText, kind), xmlOk);
            EXPECT_NE(XPath(file.path, c.childRows), "0");
            if (kind == 2) {
                EXPECT_TRUE(Valid("--valid '" + file.path + "'")) << ReadFile(file.path);
                continue;
            }
            auto context = std::make_unique<XmlExportContext>(parent);
            context->metadataType = 1;
            if (!c.templateText.empty()) context->templateText = c.templateText;
            LXXMLSchemaRenderer schema(std::move(context));
            ASSERT_EQ(RunXmlSchemaPass(schema, parent), xmlOk);
            const std::string xsd = file.folder + "/nested.xsd";
            ASSERT_EQ(schema.SaveToFile(text16::FromUtf8(xsd), u"UTF-8"), xmlOk);
            EXPECT_EQ(XPath(xsd, "count(/*/*[@name=\"staff_row\"])"), "1");
            EXPECT_TRUE(Valid("--schema '" + xsd + "' '" + file.path + "'")) << ReadFile(xsd) << ReadFile(file.path);
        }
    }
}

}  // namespace
