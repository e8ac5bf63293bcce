// Shared ground of the XHTML writer tests: a writer with its page and style
// documents, their text, and xmllint's answers for XPaths over them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/shr/text16.h"
#include "web/page_writers.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_writer.h"
#include "xml/xml_document.h"
#include "xml/xml_test_support.h"

namespace xhtml_test {

inline std::string Save(LXXML* doc) {
    std::u16string text;
    EXPECT_EQ(doc->SaveToText(false, u"", &text), xmlOk);
    return text16::ToUtf8(text);
}

// xmllint's answer for an XPath over a text written to a file (which must
// be well-formed).
inline std::string Query(const std::string& text, const std::string& expression) {
    xml_test::TempFile file("doc.xml");
    xml_test::WriteFile(file.path, text);
    EXPECT_TRUE(xml_test::WellFormed(file.path)) << text;
    return xml_test::XPath(file.path, expression);
}

// The same for a page's text, which may hold several roots (its text
// section and its document): wrapped in one root "page" first.
inline std::string QueryPage(const std::string& text, const std::string& expression) {
    return Query("<page>" + text + "</page>", expression);
}

// A writer named htmllx with its documents made.
struct Writer {
    explicit Writer(int32_t omit = 0, int32_t grid = 0, LXXHTMLTemplateParser* parser = nullptr) {
        XhtmlWriterArgs a;
        a.document = &engine;
        a.objectName = u"htmllx";
        a.shortName = u"htmllx";
        a.omitItemScript = omit;
        a.gridStyle = grid;
        a.parser = parser;
        w = std::make_unique<LXXHTML10>(a);
        EXPECT_EQ(w->CreatePageDocument(false, false, nullptr), xhOk);
        EXPECT_EQ(w->CreateStyleDocument(), xhOk);
    }
    std::string Page() { return Save(w->PageDocument()); }
    std::string Styles() { return w->StyleDocument() != nullptr ? Save(w->StyleDocument()) : ""; }
    std::string Query(const std::string& expression) { return xhtml_test::Query(Page(), expression); }
    std::string QueryStyles(const std::string& expression) { return xhtml_test::Query(Styles(), expression); }
    LXXML engine;
    std::unique_ptr<LXXHTML10> w;
};

}  // namespace xhtml_test
