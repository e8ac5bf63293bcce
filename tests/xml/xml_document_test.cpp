// The XML document adapter: documents from outside are parsed without
// network, external entities or entity expansion; encodings accepted and
// refused; characters XML forbids never reach a document; rows spooled out
// of the tree are saved where they stood; the small name helpers.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>

#include <string>

#include "platform/shr/text16.h"
#include "xml/xml_document.h"
#include "xml/xml_items.h"
#include "xml_test_support.h"

namespace {

using xml_test::ReadFile;
using xml_test::TempFile;
using xml_test::WriteFile;
using xml_test::XPath;

long MaxResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(XmlDocument, EntityDeclarationsAreRefusedBeforeAnyExpansion) {
    std::u16string laughs = u"<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    laughs += u"<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int i = 2; i <= 9; ++i) {
        std::u16string n = text16::FromUtf8(std::to_string(i)), p = text16::FromUtf8(std::to_string(i - 1));
        laughs += u"<!ENTITY lol" + n + u" \"";
        for (int k = 0; k < 10; ++k) laughs += u"&lol" + p + u";";
        laughs += u"\">";
    }
    laughs += u"]><lolz>&lol9;</lolz>";
    long before = MaxResidentKb();
    LXXML doc;
    EXPECT_EQ(doc.LoadText(laughs), xmlFail);
    EXPECT_LT(MaxResidentKb() - before, 10 * 1024);
    // The parse stops at the first declaration: nothing else is reported (an
    // expansion would have met the parser's own entity limits).
    EXPECT_EQ(doc.GetErrorText(), u"entity declarations are not accepted") << text16::ToUtf8(doc.GetErrorText());
}

// Stands in for the library's loader of external resources while a test
// runs, counting what it is asked for and loading nothing.
struct CountingLoader {
    static inline int asked = 0;
    static inline std::string last;
    xmlExternalEntityLoader saved = xmlGetExternalEntityLoader();
    CountingLoader() {
        asked = 0;
        last.clear();
        xmlSetExternalEntityLoader(Load);
    }
    ~CountingLoader() { xmlSetExternalEntityLoader(saved); }
    static xmlParserInputPtr Load(const char* url, const char*, xmlParserCtxtPtr) {
        ++asked;
        last = url != nullptr ? url : "";
        return nullptr;
    }
};

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverRead) {
    CountingLoader loader;
    TempFile secret("secret.txt");
    WriteFile(secret.path, "LEAKED");
    std::string dtd = secret.folder + "/outside.dtd";
    WriteFile(dtd, "<!ENTITY x \"LEAKED\">");
    LXXML doc;
    // An external entity: refused at its declaration.
    std::u16string xxe = text16::FromUtf8("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret.path + "\">]><r>&x;</r>");
    EXPECT_EQ(doc.LoadText(xxe), xmlFail);
    // An external DTD: not loaded, so its entity is never defined.
    std::u16string external = text16::FromUtf8("<!DOCTYPE r SYSTEM \"file://" + dtd + "\"><r>a&x;b</r>");
    if (doc.LoadText(external) == xmlOk) {
        std::u16string text;
        ASSERT_EQ(doc.SaveToText(false, u"", &text), xmlOk);
        EXPECT_EQ(text.find(u"LEAKED"), std::u16string::npos) << text16::ToUtf8(text);
    }
    // A document over the network is never fetched either.
    std::u16string remote = u"<!DOCTYPE r SYSTEM \"http://203.0.113.1/x.dtd\"><r/>";
    doc.LoadText(remote);
    // No load of anything outside the text was even attempted.
    EXPECT_EQ(CountingLoader::asked, 0) << CountingLoader::last;
}

TEST(XmlDocument, ParseErrorsAreGivenWithTheirLines) {
    LXXML doc;
    EXPECT_EQ(doc.LoadText(u"<a>\n<b></a>"), xmlFail);
    EXPECT_NE(doc.GetErrorText().find(u"line 2"), std::u16string::npos) << text16::ToUtf8(doc.GetErrorText());
    EXPECT_EQ(doc.LoadText(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a/>"), xmlOk);
    std::u16string version, encoding, standalone;
    ASSERT_TRUE(doc.GetXmlDeclaration(&version, &encoding, &standalone));
    EXPECT_EQ(encoding, u"UTF-16LE");
    EXPECT_EQ(doc.GetErrorText(), u"");
}

TEST(XmlDocument, EncodingsAcceptedAndRefused) {
    struct Case {
        const char16_t* name;
        int flag;
    };
    const Case cases[] = {{u"UTF-8", 1}, {u"UTF-16LE", 1}, {u"ISO-8859-1", 1}, {u"windows-1252", 1},
                          {u"no-such-encoding", 0}};
    for (const Case& c : cases) {
        int flag = -1;
        EXPECT_EQ(LXXML::IsEncodingSupported(c.name, &flag), xmlOk);
        EXPECT_EQ(flag, c.flag) << text16::ToUtf8(c.name);
    }
    int flag = -1;
    EXPECT_EQ(LXXML::IsEncodingSupported(u"", &flag), xmlFail);
    // Under a double-byte ANSI code page only the Unicode forms pass.
    ASSERT_TRUE(text16::SetAnsiCodePage("936"));
    LXXML::IsEncodingSupported(u"GB2312", &flag);
    EXPECT_EQ(flag, 0);
    LXXML::IsEncodingSupported(u"UTF-8", &flag);
    EXPECT_EQ(flag, 1);
    ASSERT_TRUE(text16::SetAnsiCodePage("1252"));
}

TEST(XmlDocument, ForbiddenCharactersNeverReachTheDocument) {
    TempFile file("chars.xml");
    LXXML doc;
    xmlNode* root = nullptr;
    ASSERT_EQ(doc.CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
    const char16_t bad[] = {u'a', 0x01, u'b', 0xD800, u'c', 0xFFFF, u'\t', 0xD83D, 0xDE00, 0};
    doc.AppendText(root, bad);
    LXXML::SetAttribute(root, u"v", bad);
    xmlAddChild(root, doc.CreateComment(u"x--y-"));
    xmlAddChild(root, doc.CreateCDATASection(u"a]]>b\x0002"));
    ASSERT_EQ(doc.SaveToFile(text16::FromUtf8(file.path), u"UTF-16LE", false), xmlOk);
    ASSERT_TRUE(xml_test::WellFormed(file.path)) << ReadFile(file.path);
    const std::string clean = "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\t\xF0\x9F\x98\x80";
    EXPECT_EQ(XPath(file.path, "string(/r)"), clean + "a]]>b\xEF\xBF\xBD");
    EXPECT_EQ(XPath(file.path, "string(/r/@v)"), clean);
}

TEST(XmlDocument, SpooledNodesAreSavedWhereTheyStood) {
    LXXML kept, spooled;
    for (LXXML* doc : {&kept, &spooled}) {
        xmlNode* root = nullptr;
        ASSERT_EQ(doc->CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
        xmlAddChild(root, doc->CreateElement(u"head"));
        xmlNode* rows = doc->CreateElement(u"rows");
        xmlAddChild(root, rows);
        for (int i = 0; i < 5; ++i) {
            xmlNode* row = doc->CreateElement(u"row");
            doc->AppendText(row, text16::FromUtf8(std::to_string(i) + "<&>"));
            xmlAddChild(rows, row);
            if (doc == &spooled) {
                ASSERT_TRUE(doc->Spool(row));
            }
        }
        if (doc == &spooled) {
            ASSERT_TRUE(doc->Spool(rows));  // holds its own marker
        }
        xmlAddChild(root, doc->CreateElement(u"foot"));
        doc->SetXmlDeclaration(u"1.0", u"UTF-8", u"");
    }
    std::u16string a, b;
    ASSERT_EQ(kept.SaveToText(false, u"", &a), xmlOk);
    ASSERT_EQ(spooled.SaveToText(false, u"", &b), xmlOk);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find(u"<row>4&lt;&amp;&gt;</row></rows><foot/>"), std::u16string::npos) << text16::ToUtf8(a);
}

// Rows never put in the tree and spooled as text are saved as the same
// rows appended and spooled by libxml2's dump: values that need escaping in
// text and in attributes, empty and missing values, nested elements, and
// rows the text writer leaves to libxml2 (a comment, a CDATA section, an
// attribute beyond ASCII), between rows kept in the tree.
TEST(XmlDocument, RowsSpooledAsTextAreTheRowsDumped) {
    std::u16string every;  // every ASCII character (the controls become U+FFFD)
    for (char16_t c = 1; c < 0x80; ++c) every.push_back(c);
    const struct {
        const char16_t* text;  // null: no text node
        const char16_t* attribute;  // null: no attribute
        int extra;  // 0 none, 1 a nested element, 2 a comment, 3 a CDATA section
    } rows[] = {
        {u"plain", u"0", 0},
        {u"a & b <c> d \"q\" 'a' ]]> &amp;", u"a & b <c> \"q\" 'a'", 0},
        {u"tab\tand\r\nlines\r", u"tab\tand\r\nlines", 0},
        {every.c_str(), every.c_str(), 0},
        {u"C\u00E9line \U0001F600", u"1", 0},
        {u"", u"", 0},
        {nullptr, nullptr, 0},
        {u"  spaces  ", u"  ", 1},
        {u"x", u"C\u00E9line", 0},
        {u"x", u"2", 2},
        {u"x<", u"3", 3},
    };
    LXXML kept, spooled;
    for (LXXML* doc : {&kept, &spooled}) {
        xmlNode* root = nullptr;
        ASSERT_EQ(doc->CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
        int n = 0;
        for (const auto& r : rows) {
            if (n++ % 4 == 3) xmlAddChild(root, doc->CreateElement(u"between"));
            xmlNode* row = doc->CreateElement(u"row");
            if (r.attribute != nullptr) LXXML::SetAttribute(row, u"v", r.attribute);
            xmlNode* cell = doc->CreateElement(u"cell");
            xmlAddChild(row, cell);
            if (r.text != nullptr) doc->AppendText(cell, r.text);
            if (r.extra == 1) {
                xmlNode* inner = doc->CreateElement(u"inner");
                LXXML::SetAttribute(inner, u"w", u"<&>");
                doc->AppendText(inner, u"&");
                xmlAddChild(cell, inner);
                xmlAddChild(row, doc->CreateElement(u"empty"));
            }
            if (r.extra == 2) xmlAddChild(cell, doc->CreateComment(u"note"));
            if (r.extra == 3) xmlAddChild(cell, doc->CreateCDATASection(u"<raw>"));
            if (doc == &kept) {
                xmlAddChild(root, row);
            } else {
                ASSERT_TRUE(doc->SpoolDetached(row, root));
            }
        }
        xmlAddChild(root, doc->CreateElement(u"foot"));
        doc->SetXmlDeclaration(u"1.0", u"UTF-8", u"");
    }
    std::u16string a, b;
    ASSERT_EQ(kept.SaveToText(false, u"", &a), xmlOk);
    ASSERT_EQ(spooled.SaveToText(false, u"", &b), xmlOk);
    EXPECT_EQ(text16::ToUtf8(b), text16::ToUtf8(a));
    EXPECT_NE(a.find(u"<row v=\"a &amp; b &lt;c&gt; &quot;q&quot; 'a'\"><cell>a &amp; b &lt;c&gt; d \"q\""),
              std::u16string::npos)
        << text16::ToUtf8(a);
    // Only elements made for the document and not in it.
    xmlNode* root = spooled.Root();
    xmlNode* inTree = root->children;
    while (inTree != nullptr && inTree->type != XML_ELEMENT_NODE) inTree = inTree->next;
    ASSERT_NE(inTree, nullptr);
    EXPECT_FALSE(spooled.SpoolDetached(inTree, root));
    xmlNode* other = kept.CreateElement(u"other");
    EXPECT_FALSE(spooled.SpoolDetached(other, root));
    xmlFreeNode(other);
}

// An attribute's value as it stands on the element, and one the document
// type gives by default; none for an attribute that is nowhere.
TEST(XmlDocument, AttributesAreReadFromTheElementOrTheDocumentType) {
    LXXML doc;
    ASSERT_EQ(doc.LoadText(u"<!DOCTYPE r [<!ATTLIST r d CDATA \"given\">]>"
                           u"<r a=\"plain\" e=\"\" u=\"C\u00E9line \U0001F600\" q=\"&amp;&lt;\"/>"),
              xmlOk);
    const struct {
        const char16_t* name;
        bool found;
        const char16_t* value;
    } cases[] = {{u"a", true, u"plain"}, {u"e", true, u""}, {u"u", true, u"C\u00E9line \U0001F600"},
                 {u"q", true, u"&<"}, {u"d", true, u"given"}, {u"none", false, u""}};
    for (const auto& c : cases) {
        std::u16string value = u"old";
        EXPECT_EQ(LXXML::GetAttribute(doc.Root(), c.name, &value), c.found) << text16::ToUtf8(c.name);
        if (c.found) {
            EXPECT_EQ(value, c.value) << text16::ToUtf8(c.name);
        }
    }
    LXXML plain;
    xmlNode* root = nullptr;
    ASSERT_EQ(plain.CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
    std::u16string value;
    EXPECT_FALSE(LXXML::GetAttribute(root, u"d", &value));
}

TEST(XmlDocument, SavedInTheEncodingAskedFor) {
    TempFile file("latin.xml");
    LXXML doc;
    xmlNode* root = nullptr;
    ASSERT_EQ(doc.CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
    doc.AppendText(root, u"\u00E9\u4E00");
    ASSERT_EQ(doc.SaveToFile(text16::FromUtf8(file.path), u"ISO-8859-1", false), xmlOk);
    std::string bytes = ReadFile(file.path);
    EXPECT_NE(bytes.find("encoding=\"ISO-8859-1\""), std::string::npos);
    EXPECT_NE(bytes.find("\xE9&#19968;"), std::string::npos) << bytes;  // what Latin-1 lacks as a reference
    EXPECT_EQ(XPath(file.path, "string(/r)"), "\xC3\xA9\xE4\xB8\x80");
    EXPECT_EQ(doc.SaveToFile(text16::FromUtf8(file.path), u"no-such-encoding", false), xmlFail);
}

// Attribute values are kept as they stand: nothing in them is read as a
// reference, and every character comes back from the saved text.
TEST(XmlDocument, AttributeValuesAreNeverReadAsReferences) {
    const char16_t* values[] = {u"Cedar & Pine", u"&amp;", u"&#65;", u"<>&\"' ]]>", u"&", u"a\tb\nc"};
    LXXML doc;
    xmlNode* root = nullptr;
    ASSERT_EQ(doc.CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
    for (const char16_t* value : values) {
        xmlNode* row = doc.CreateElement(u"row");
        xmlAddChild(root, row);
        xmlNode* attribute = doc.CreateAttribute(u"v", value);
        ASSERT_NE(attribute, nullptr);
        xmlAttrPtr a = reinterpret_cast<xmlAttrPtr>(attribute);
        a->parent = row;
        row->properties = a;
    }
    TempFile file("attributes.xml");
    ASSERT_EQ(doc.SaveToFile(text16::FromUtf8(file.path), u"UTF-8", false), xmlOk);
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(XPath(file.path, "string(/r/row[" + std::to_string(i + 1) + "]/@v)"), text16::ToUtf8(values[i]));
    }
}

// What the XML library reports while it writes a document fails the save,
// and the file is not made.
TEST(XmlDocument, AnErrorOfTheWriterFailsTheSave) {
    LXXML doc;
    xmlNode* root = nullptr;
    ASSERT_EQ(doc.CreateDocument(u"", u"r", u"", u"", u"", &root), xmlOk);
    // Bytes that are no UTF-8, put in past the adapter (which never makes
    // them), in a document that does not say it holds UTF-8: the library
    // complains as it writes them and goes on.
    xmlSetProp(root, BAD_CAST "a", BAD_CAST "\xFF\xFE bad");
    xmlFree(const_cast<xmlChar*>(doc.Doc()->encoding));
    doc.Doc()->encoding = nullptr;
    TempFile file("refused.xml");
    XmlErrorTrap trap;
    EXPECT_EQ(doc.SaveToFile(text16::FromUtf8(file.path), u"UTF-8", false), xmlFail);
    EXPECT_TRUE(ReadFile(file.path).empty());
    EXPECT_TRUE(trap.Failed());  // and it was not left to standard error
}

TEST(XmlDocument, NameHelpers) {
    EXPECT_EQ(MakeSchemaFileName(u"/a/b/out.xml", 1), u"/a/b/out.xsd");
    EXPECT_EQ(MakeSchemaFileName(u"out", 2), u"out.dtd");
    EXPECT_EQ(MakeSchemaFileName(u"/a.b/out", 1), u"/a.xsd");  // a dot in a folder counts
    EXPECT_EQ(MakeSchemaFileName(u"out.xml", 3), u"out");
    EXPECT_TRUE(IsValidXmlName(u"data"));
    EXPECT_FALSE(IsValidXmlName(u"my data"));
    EXPECT_FALSE(IsValidXmlName(u"1data"));
    EXPECT_FALSE(IsValidXmlName(u""));
    EXPECT_TRUE(IsBandAttribute(u"__qvband", u"detail"));
    EXPECT_TRUE(IsBandAttribute(u"__qvband", u"group"));
    EXPECT_FALSE(IsBandAttribute(u"__qvband", u"header"));
    EXPECT_EQ(QualifiedName(u"p", u"t"), u"p:t");
    EXPECT_EQ(QualifiedName(u"", u"t"), u"t");
}

TEST(XmlValues, DateTimeAndTimeForms) {
    struct Case {
        shDateTime value;
        bool iso;
        const char16_t* dateTime;
        const char16_t* date;
        const char16_t* time;
    };
    const Case cases[] = {
        {{120, 106, 2, 5, 14, 7, 9, 0}, true, u"2006-03-05T14:07:09.000120", u"2006-03-05", u"14:07:09.000120"},
        {{120, 106, 2, 5, 14, 7, 9, 0}, false, u"2006-03-05 14:07:09.000120", u"2006-03-05", u"14:07:09.000120"},
        {{0, 106, 2, 5, 14, 7, 9, 0}, true, u"2006-03-05T14:07:09", u"2006-03-05", u"14:07:09"},
        {{0, 106, 2, 5, 255, 0, 0, 0}, true, u"2006-03-05", u"2006-03-05", u""},
        {{0, shDateNullYear, 0, 1, 10, 0, 0, 0}, true, u"", u"", u"10:00:00"},
        {{0, -1000, 0, 1, 0, 0, 0, 0}, true, u"0900-01-01T00:00:00", u"0900-01-01", u"00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlDateTimeText(c.value, c.iso), c.dateTime);
        EXPECT_EQ(XmlDateText(c.value), c.date);
        EXPECT_EQ(XmlTimeText(c.value), c.time);
    }
}

}  // namespace
