// Shared ground of the XSLT generator tests: the generator run over a
// hand-written XHTML page, XPath over its documents (libxml2 in process),
// and the style sheet applied to its data by xsltproc, whose output is
// read back by xmllint.
#pragma once

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <string>

#include "platform/shr/text16.h"
#include "web/xslt_generator.h"
#include "xml/xml_document.h"
#include "xml/xml_test_support.h"

namespace xslt_test {


inline std::string Save(LXXML* doc) {
    std::u16string text;
    EXPECT_EQ(doc->SaveToText(false, u"", &text), xmlOk);
    return text16::ToUtf8(text);
}

// An XPath over a document text, evaluated by libxml2 with "xsl" bound to
// the XSLT namespace; "<error>" when the text does not parse.
inline std::string Query(const std::string& text, const std::string& expression) {
    xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "doc.xml", nullptr, XML_PARSE_NONET);
    if (doc == nullptr) {
        ADD_FAILURE() << "not well-formed: " << text;
        return "<error>";
    }
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(context, BAD_CAST "xsl", BAD_CAST kXsltNamespace);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), context);
    std::string answer = "<error>";
    if (result != nullptr) {
        xmlChar* value = xmlXPathCastToString(result);
        answer = reinterpret_cast<const char*>(value);
        xmlFree(value);
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
    return answer;
}

// A page of the XHTML writer's shape, and the generator run over it.
struct PageRun {
    PageRun(const std::string& page, const XsltGeneratorSettings& settings) : gen(settings) {
        EXPECT_EQ(doc.LoadText(text16::FromUtf8(page)), xmlOk) << page;
        result = gen.Generate(xmlDocGetRootElement(doc.Doc()));
    }
    std::string Style() { return Save(gen.Stylesheet()); }
    std::string Data() { return Save(gen.Data()); }
    std::string S(const std::string& expression) { return Query(Style(), expression); }
    std::string D(const std::string& expression) { return Query(Data(), expression); }
    LXXML doc;
    LXXSLTGenerator gen;
    int32_t result = 0;
};

inline XsltGeneratorSettings Settings(int32_t paging = xsPagingPostBack, int32_t rowsPerDetail = 1, int32_t rows = 3) {
    XsltGeneratorSettings s;
    s.pagingMethod = paging;
    s.rowsPerDetail = rowsPerDetail;
    s.rowCount = rows;
    s.dataRoot = u"htmllx";
    s.controlName = u"htmllx";
    s.stylesheetUrl = u"pages/htmllx.xsl";
    return s;
}

// Applies the style sheet to the data with xsltproc; the output (empty
// when xsltproc refused) must be well-formed.
inline std::string Transform(LXXSLTGenerator& gen) {
    xml_test::TempFile folder("page.xsl");
    const std::string xsl = folder.path, xml = folder.folder + "/page.xml", out = folder.folder + "/page.xhtml";
    EXPECT_EQ(gen.SaveStylesheet(text16::FromUtf8(xsl)), xmlOk);
    EXPECT_EQ(gen.SaveData(text16::FromUtf8(xml)), xmlOk);
    const std::string command = "xsltproc --nonet -o '" + out + "' '" + xsl + "' '" + xml + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << xml_test::ReadFile(xsl) << "\n" << xml_test::ReadFile(xml);
    EXPECT_TRUE(xml_test::WellFormed(out)) << xml_test::ReadFile(out);
    return xml_test::ReadFile(out);
}

// xsltproc's output kept as a file, read by xmllint.
struct Transformed {
    explicit Transformed(LXXSLTGenerator& gen) : folder("page.xsl") {
        const std::string xsl = folder.path, xml = folder.folder + "/page.xml";
        out = folder.folder + "/page.xhtml";
        EXPECT_EQ(gen.SaveStylesheet(text16::FromUtf8(xsl)), xmlOk);
        EXPECT_EQ(gen.SaveData(text16::FromUtf8(xml)), xmlOk);
        const std::string command = "xsltproc --nonet -o '" + out + "' '" + xsl + "' '" + xml + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << xml_test::ReadFile(xsl) << "\n" << xml_test::ReadFile(xml);
        EXPECT_TRUE(xml_test::WellFormed(out)) << xml_test::ReadFile(out);
    }
    // xmllint's answer for an XPath over the output.
    std::string X(const std::string& expression) const { return xml_test::XPath(out, expression); }
    xml_test::TempFile folder;
    std::string out;
};

}  // namespace xslt_test
