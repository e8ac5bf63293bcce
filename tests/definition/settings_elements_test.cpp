// The web, export and import settings elements: every attribute set away
// from its default survives compile -> write -> compile as a fixed point,
// Describe and Modify answer by table, source errors are refused.
#include <gtest/gtest.h>

#include <string>

#include "definition/web_settings.h"
#include "definition/describe_entry.h"
#include "core/instance.h"
#include "definition/template_lists.h"
#include "platform/shr/pool.h"
#include "syntax_fixture.h"

namespace {

// Feeds settings elements through the report compiler and looks at the result from outside: in the
// syntax the instance writes, in Describe answers and through Modify requests. Each test compiles
// its own report from kHead plus a settings text, and three of them share kEverySetting. Modify
// and Ask send whole request texts through the instance entry points, while Compiled::Describe
// asks for one attribute by name. Rows of the Modify table act on one report in turn, so their
// order counts; rows of the source table each compile a fresh one.
const std::u16string kHead = u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n" + kOneColumnTable;

// Every settable attribute of every settings element, away from its default,
// with texts that need escaping.
const char* const kEverySetting =
    "htmltable(border=\"2\" cellPadding=\"3\" cellSpacing=\"4\" generateCSS=\"yes\" noWrap=\"yes\" width=\"500\" "
    "styleSheet=\"td ~{ color: ~\"red~\" ~}\")\n"
    "htmlgen(browser=\"Firefox\" clientComputedFields=\"no\" clientEvents=\"no\" clientFormatting=\"no\" "
    "clientScriptable=\"yes\" clientValidation=\"no\" commonJSFile=\"js/common.js\" dateJSFile=\"js/date.js\" "
    "encodeSelfLinkArgs=\"no\" firstOnPage=\"no\" generateDDLXFrames=\"no\" generateJavaScript=\"no\" "
    "htmlVersion=\"4.0\" netscapeLayers=\"yes\" numberJSFile=\"js/n.js\" objectName=\"grid~~1\" pageSize=\"25\" "
    "pagingMethod=2 resourceBase=\"/res\" selfLink=\"page.html\" selfLinkArgs=\"k='a' | j='b'\" "
    "stringJSFile=\"js/s.js\" tabIndexBase=\"10\" userJSFile=\"js/u.js\")\n"
    "xhtmlgen(browser=\"IE\") cssgen(publishPath=\"/pub/css\" resourceBase=\"/r/css\" sessionSpecific=\"yes\")\n"
    "xmlgen(publishPath=\"/pub/xml\" resourceBase=\"/r/xml\" inline=\"yes\")\n"
    "xsltgen(publishPath=\"/pub/xsl\" resourceBase=\"/r/xsl\")\n"
    "jsgen(publishPath=\"/pub/js\" resourceBase=\"/r/js\")\n"
    "export.xml(useTemplate=\"second\" headGroups=\"0\" includewhitespace=\"1\" metadatatype=2 savemetadata=1 "
    "template=(name=\"first\" comment=\"c ~\"1~\"\" encoding=\"UTF-8\" internalsubset=\"<!ENTITY a 'b'>\" "
    "publicid=\"-//P\" systemid=\"s.dtd\" xml=\"<r/>\" options=\"o\") template=(name=\"second\" xml=\"<s/>\"))\n"
    "import.xml(useTemplate=\"first\" trace=yes tracefile=\"/tmp/trace ~~ log.txt\")\n"
    "export.pdf(method=1 distill.customPostScript=\"1\" xslfop.print=\"1\")\n"
    "export.xhtml(useTemplate=\"x1\" template=(name=\"x1\" comment=\"xc\" xhtml=\"<p/>\") template=(name=\"x2\"))\n";

// The error text, or "" when the request succeeded.
std::string Modify(LXInstance* instance, const std::u16string& request) {
    // Null means success. Any other result is an error text from the instance's pool that the
    // caller has to give back, so it is copied to a std::string before it is freed.
    char16_t* error = ModifyInstance(instance, request.c_str());
    if (error == nullptr) return "";
    std::string text = text16::ToUtf8(error);
    shPoolFree(instance->pool, error);
    return text;
}

// Answers of a Describe request text through the report's Describe entry
// ("!" appended on failure).
std::string Ask(LXInstance* instance, const std::u16string& request) {
    // A null answer becomes "<null>", which keeps it apart from an empty answer, the normal result
    // for a template property that is not set.
    char16_t* answer = DescribeInstance(instance, request.c_str());
    if (answer == nullptr) return "<null>";
    std::string text = text16::ToUtf8(answer);
    shPoolFree(instance->pool, answer);
    return text;
}

// The attributes compared between the first and the second compile. An attribute is covered only
// when it stands here and is also set in kEverySetting; if it were only here, both reports would
// answer the same default and the comparison would show nothing. Single template properties are
// missing because they need an index, which the test asks for separately.
const char16_t* const kAskEverything[] = {
    u"htmltable.border", u"htmltable.cellpadding", u"htmltable.cellspacing", u"htmltable.generatecss",
    u"htmltable.nowrap", u"htmltable.width", u"htmltable.stylesheet", u"htmlgen.browser",
    u"htmlgen.clientcomputedfields", u"htmlgen.clientevents", u"htmlgen.clientformatting",
    u"htmlgen.clientscriptable", u"htmlgen.clientvalidation", u"htmlgen.commonjsfile", u"htmlgen.datejsfile",
    u"htmlgen.encodeselflinkargs", u"htmlgen.firstonpage", u"htmlgen.generateddlxframes",
    u"htmlgen.generatejavascript", u"htmlgen.htmlversion", u"htmlgen.netscapelayers", u"htmlgen.numberjsfile",
    u"htmlgen.objectname", u"htmlgen.pagesize", u"htmlgen.pagingmethod", u"htmlgen.resourcebase",
    u"htmlgen.selflink", u"htmlgen.selflinkargs", u"htmlgen.stringjsfile", u"htmlgen.tabindexbase",
    u"htmlgen.userjsfile", u"xhtmlgen.browser", u"cssgen.publishpath", u"cssgen.resourcebase",
    u"cssgen.sessionspecific", u"xmlgen.publishpath", u"xmlgen.resourcebase", u"xmlgen.inline",
    u"xsltgen.publishpath", u"xsltgen.resourcebase", u"jsgen.publishpath", u"jsgen.resourcebase",
    u"export.xml.usetemplate", u"export.xml.headgroups", u"export.xml.includewhitespace",
    u"export.xml.metadatatype", u"export.xml.savemetadata", u"export.xml.templatecount",
    u"import.xml.usetemplate", u"import.xml.trace", u"import.xml.tracefile", u"export.pdf.method",
    u"export.pdf.distill.custompostscript", u"export.pdf.xslfop.print", u"export.xhtml.usetemplate",
    u"export.xhtml.templatecount",
};

TEST(SettingsElements, EveryAttributeWrittenAndCompiledBackAsAFixedPoint) {
    Compiled first(kHead + Source(kEverySetting));
    ASSERT_TRUE(first.ok()) << first.Error();
    std::u16string written = first.Syntax();
    // The written text is a complete report, so it is compiled without kHead in front.
    Compiled second(written);
    ASSERT_TRUE(second.ok()) << second.Error() << "\n" << text16::ToUtf8(written);
    // The comparison is between two written texts, not with kEverySetting, because the writer uses
    // its own spacing and line ends.
    EXPECT_EQ(text16::ToUtf8(second.Syntax()), text16::ToUtf8(written));
    for (const char16_t* attribute : kAskEverything) {
        std::string answer = first.Describe(attribute);
        // "!" is the failed request and "?" is the answer for a value that is not there, so
        // neither may come back for an attribute the source sets.
        EXPECT_NE(answer, "!") << text16::ToUtf8(attribute);
        EXPECT_NE(answer, "?") << text16::ToUtf8(attribute);
        // Equal syntax alone would not notice an attribute the writer leaves out: it would be
        // missing from both texts and they would still match. Comparing the answers catches this,
        // because the second report would then fall back to the default.
        EXPECT_EQ(second.Describe(attribute), answer) << text16::ToUtf8(attribute);
    }
    // Template properties come through the request's own tokens.
    for (const char* request : {"lorvantine.export.xml.template[1].comment", "lorvantine.export.xml.template[1].xml",
                                "lorvantine.export.xml.template[1].internalsubset",
                                "lorvantine.export.xml.template[2].name", "lorvantine.export.xhtml.template[1].xhtml"}) {
        // Template indexes start at 1, so template[1] of export.xml is the one named "first". Its
        // comment and internal subset hold quotes, which have to survive the escaping in the
        // written source.
        std::string answer = Ask(first.instance, Source(request));
        EXPECT_EQ(Ask(second.instance, Source(request)), answer) << request;
        // A failed request ends in "!", so looking at the last character is enough here. The check
        // suits these text properties only: an enumerated value such as "XMLDTD!" ends the same
        // way without having failed.
        EXPECT_TRUE(!answer.empty() && answer.back() != '!') << request << " " << answer;
    }
}

TEST(SettingsElements, DescribeAnswers) {
    Compiled report(kHead + Source(kEverySetting));
    ASSERT_TRUE(report.ok()) << report.Error();
    // Answers are unescaped: "grid~~1" in the source comes back as "grid~1", and ~{ and ~" lose
    // their tilde. Numeric codes come back as names with a closing "!": pagingMethod=2 is
    // "XMLClientSide!" and savemetadata=1 is "MetaDataExternal!". Only a lone "!" means that the
    // request failed.
    struct Case {
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"htmltable.border", "2"},
        {u"htmltable.stylesheet", "td { color: \"red\" }"},
        {u"htmlgen.pagingmethod", "XMLClientSide!"},
        {u"htmlgen.selflinkargs", "k='a' | j='b'"},
        {u"htmlgen.objectname", "grid~1"},
        {u"htmlgen.displayonly", "no"},  // run-time flags start off
        {u"htmlgen.fourglweb", "no"},
        {u"htmlgen.masterobjectname", ""},
        {u"htmlgen.rendergobsinzeroheightband", "!"},  // never answered
        {u"htmlgen.nosuch", "!"},
        {u"export.xml.metadatatype", "XMLDTD!"},
        {u"export.xml.savemetadata", "MetaDataExternal!"},
        {u"export.xml.templatecount", "2"},
        {u"export.xhtml.templatecount", "2"},
        {u"export.pdf.method", "XSLFOP!"},
        {u"import.xml.trace", "yes"},
        {u"import.xml.tracefile", "/tmp/trace ~ log.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report.Describe(c.attribute), c.answer) << text16::ToUtf8(c.attribute);
    }
    // Index 0 answers like index 1, while 3 fails with two templates present. A known property
    // without a value answers empty, but an unknown property name fails.
    struct Request {
        const char* text;
        const char* answer;
    } requests[] = {
        {"lorvantine.export.xml.template[1].name", "first"},
        {"lorvantine.export.xml.template[0].name", "first"},
        {"lorvantine.export.xml.template[2].name", "second"},
        {"lorvantine.export.xml.template[2].comment", ""},  // not set: empty
        {"lorvantine.export.xml.template[3].name", "!"},    // past the last
        {"lorvantine.export.xml.template[1].nosuch", "!"},
        {"lorvantine.export.xhtml.template[2].name", "x2"},
    };
    for (const Request& r : requests) {
        EXPECT_EQ(Ask(report.instance, Source(r.text)), r.answer) << r.text;
    }
    // "attributes" lists the settings elements with their prefixes.
    std::string names = report.Describe(u"attributes");
    // The tab in front ties the match to the start of a listed name, prefix included, so a longer
    // name with the same ending cannot satisfy it.
    for (const char* name : {"\thtmlgen.fourglweb", "\tjsgen.publishpath", "\texport.xml.templatecount",
                             "\timport.xml.tracefile", "\texport.pdf.xslfop.print", "\txsltgen.resourcebase"}) {
        EXPECT_NE(names.find(name), std::string::npos) << name;
    }
    // This flag answers "no" when asked by name, yet it is left out of the list, whereas
    // htmlgen.fourglweb is in it. The search has no tab, so the name may not appear in any
    // position.
    EXPECT_EQ(names.find("htmlgen.displayonly"), std::string::npos);
}

TEST(SettingsElements, ModifyTable) {
    Compiled report(kHead + Source(kEverySetting));
    ASSERT_TRUE(report.ok()) << report.Error();
    // The rows run from top to bottom on one report, and an answer may rest on an earlier row:
    // displayonly=maybe expects "yes" because the row before stored it, and export.pdf.method=2
    // expects the "Distill!" set just above. Keep the order when adding rows. The attribute asked
    // need not be the one modified: the htmlgen.nosuch row looks at objectname to see that it is
    // still "o2". Enumerated values are taken as a number or as a name in any case, so callback!
    // is stored and answered as "Callback!".
    struct Case {
        const char16_t* request;
        bool accepted;
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"lorvantine.htmltable.border='7'", true, u"htmltable.border", "7"},
        {u"lorvantine.htmltable.stylesheet=\"x\"", false, u"htmltable.stylesheet", "td { color: \"red\" }"},
        {u"lorvantine.htmlgen.displayonly=yes", true, u"htmlgen.displayonly", "yes"},
        {u"lorvantine.htmlgen.displayonly=maybe", false, u"htmlgen.displayonly", "yes"},
        {u"lorvantine.htmlgen.pagingmethod=3", false, u"htmlgen.pagingmethod", "XMLClientSide!"},
        {u"lorvantine.htmlgen.pagingmethod=callback!", true, u"htmlgen.pagingmethod", "Callback!"},
        {u"lorvantine.htmlgen.pagingmethod=0", true, u"htmlgen.pagingmethod", "PostBack!"},
        {u"lorvantine.htmlgen.masterobjectname='master'", true, u"htmlgen.masterobjectname", "master"},
        {u"lorvantine.htmlgen.selflinkargs=\"a='1'\"", true, u"htmlgen.selflinkargs", "a='1'"},
        {u"lorvantine.htmlgen.objectname='o2'", true, u"htmlgen.objectname", "o2"},
        {u"lorvantine.htmlgen.nosuch=1", false, u"htmlgen.objectname", "o2"},
        {u"lorvantine.xmlgen.inline='no'", true, u"xmlgen.inline", "no"},
        {u"lorvantine.export.xml.metadatatype=3", false, u"export.xml.metadatatype", "XMLDTD!"},
        {u"lorvantine.export.xml.metadatatype=xmlschema!", true, u"export.xml.metadatatype", "XMLSchema!"},
        {u"lorvantine.export.xml.savemetadata=0", true, u"export.xml.savemetadata", "MetaDataInternal!"},
        {u"lorvantine.export.xml.headgroups='3'", true, u"export.xml.headgroups", "3"},
        // A name of no template is not stored, and the request succeeds.
        {u"lorvantine.export.xml.usetemplate='nosuch'", true, u"export.xml.usetemplate", "second"},
        {u"lorvantine.export.xml.usetemplate='first'", true, u"export.xml.usetemplate", "first"},
        {u"lorvantine.export.xml.templatecount=1", false, u"export.xml.templatecount", "2"},
        {u"lorvantine.export.pdf.method=distill!", true, u"export.pdf.method", "Distill!"},
        {u"lorvantine.export.pdf.method=2", false, u"export.pdf.method", "Distill!"},
        {u"lorvantine.import.xml.trace=no", true, u"import.xml.trace", "no"},
        {u"lorvantine.import.xml.tracefile=7", false, u"import.xml.tracefile", ""},  // cleared on failure
        {u"lorvantine.export.xhtml.usetemplate='x2'", true, u"export.xhtml.usetemplate", "x2"},
    };
    for (const Case& c : cases) {
        std::string error = Modify(report.instance, c.request);
        EXPECT_EQ(error.empty(), c.accepted) << text16::ToUtf8(c.request) << " " << error;
        // Asked for refused rows as well, which shows that a refusal leaves the old value in
        // place, import.xml.tracefile being the exception.
        EXPECT_EQ(report.Describe(c.attribute), c.answer) << text16::ToUtf8(c.request);
    }
    // The changed report still writes a source that compiles to itself.
    std::u16string written = report.Syntax();
    Compiled again(written);
    ASSERT_TRUE(again.ok()) << again.Error() << "\n" << text16::ToUtf8(written);
    EXPECT_EQ(text16::ToUtf8(again.Syntax()), text16::ToUtf8(written));
    // Run-time flags are never written.
    EXPECT_EQ(text16::ToUtf8(written).find("displayOnly"), std::string::npos);
}

TEST(SettingsElements, PageSizeModifyResetsThePageRows) {
    Compiled report(kHead + u"htmlgen(pageSize=\"10\")\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    // The run-time state hangs on the htmlgen element and is there as soon as the report is
    // compiled; no Modify is needed first.
    HTMLGenRuntime* runtime = report.instance->htmlGen->runtime;
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->firstRow, -1);
    // A value other than -1 is planted so that the reset can be seen.
    runtime->pageRows = 40;
    // The size is the same 10 the source gave, so the reset follows from the request itself and
    // not from a changed value.
    EXPECT_EQ(Modify(report.instance, u"lorvantine.htmlgen.pagesize='10'"), "");
    EXPECT_EQ(runtime->pageRows, -1);
    // The attribute is stored inverted: "no" to rendering sets the skip field to 1. Describe does
    // not answer this attribute, so the field is read directly.
    EXPECT_EQ(Modify(report.instance, u"lorvantine.htmlgen.rendergobsinzeroheightband=no"), "");
    EXPECT_EQ(runtime->skipZeroHeightBandObjects, 1);
}

TEST(SettingsElements, SourceAcceptedAndRefused) {
    // Source is more lenient than Modify in places: pagingMethod=7 compiles and is written back as
    // 7, while a Modify to 3 is refused. The written fragments fix exact spacing and line ends.
    // They also show what the writer drops or keeps: trace=no leaves import.xml() empty, paging in
    // xmlgen is read and not written, and pagingMethod appears even when it is 0.
    struct Case {
        const char* element;
        bool compiles;
        const char* written;  // part of the written source; null: not checked
    } cases[] = {
        {"htmlgen(displayOnly=\"yes\")", false, nullptr},  // run-time only
        {"htmlgen(fourGLWeb=\"yes\")", false, nullptr},
        {"htmlgen(pagingMethod=7)", true, "pagingMethod=7 "},
        {"htmlgen(pagingMethod=)", false, nullptr},
        {"htmlgen()", true, "htmlgen(pagingMethod=0 )\r\n"},
        {"jsgen()", true, "jsgen()\r\n"},
        {"xhtmlgen(browser=\"b\") jsgen()", true, "xhtmlgen(browser=\"b\" ) jsgen()"},
        {"xmlgen(paging=5 inline=\"yes\")", true, "xmlgen(inline=\"yes\" )"},
        {"xmlgen(paging= inline=\"yes\")", true, "xmlgen(inline=\"yes\" )"},
        {"htmltable(styleSheet=1)", false, nullptr},
        {"htmltable(border)", false, nullptr},
        {"cssgen(nosuch=\"1\")", false, nullptr},
        // export.xml ends quietly at a word it does not know...
        {"export.xml(metadatatype=1 nosuch)", true, "metadatatype=0 "},
        // ...but the word with a value is an error at the closing parenthesis.
        {"export.xml(nosuch=\"1\")", false, nullptr},
        {"export.xml(template=(comment=\"only\"))", true, "template=(comment=\"only\" )"},
        {"export.pdf(method=7)", true, "export.pdf(method=7 )"},
        {"export.pdf(nosuch=1)", false, nullptr},
        {"export.xhtml(templatecount=1)", false, nullptr},
        {"import.xml(trace=no)", true, "import.xml()"},
        {"import.xml(tracefile=1)", false, nullptr},
        {"export.xml(template=(name=\"a\" xml=\"<a/>\" options=\"o\"))", true, "xml=\"<a/>\"options=\"o\" )"},
    };
    for (const Case& c : cases) {
        // A fresh report for each row keeps the rows independent of one another.
        Compiled report(kHead + Source(c.element) + u"\n");
        EXPECT_EQ(report.ok(), c.compiles) << c.element << " " << report.Error();
        // A refused source has no instance for Syntax to write from, so this test has to come
        // before the call.
        if (!report.ok() || c.written == nullptr) continue;
        std::string written = text16::ToUtf8(report.Syntax());
        EXPECT_NE(written.find(c.written), std::string::npos) << c.element << "\n" << written;
    }
}

TEST(SettingsElements, ExportChainKeepsKindOrderWhateverTheSourceOrder) {
    // The source names xhtml before pdf and has no export.xml at all, yet the chain below starts
    // with an XML list, followed by PDF and XHTML.
    Compiled report(kHead + u"export.xhtml(template=(name=\"h\")) export.pdf(method=1)\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    CLX_DataTemplateList* chain = report.instance->exportTemplates;
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->Kind(), tlKindXML);
    // Each link is asserted before it is followed, so a short chain ends the test instead of
    // dereferencing null.
    ASSERT_NE(chain->GetNextList(), nullptr);
    EXPECT_EQ(chain->GetNextList()->Kind(), tlKindPDF);
    ASSERT_NE(chain->GetNextList()->GetNextList(), nullptr);
    EXPECT_EQ(chain->GetNextList()->GetNextList()->Kind(), tlKindXHTML);
    EXPECT_EQ(report.Describe(u"export.pdf.method"), "XSLFOP!");
    // The import list reads the export templates through their views.
    Compiled both(kHead + u"export.xml(template=(name=\"t\")) import.xml(useTemplate=\"t\")\n");
    ASSERT_TRUE(both.ok()) << both.Error();
    auto* import = both.instance->importTemplates;
    ASSERT_NE(import->FirstTemplate(), nullptr);
    // The import source defines no template of its own, so "t" can only come from the export.xml
    // element. With a single export template the view has no successor.
    EXPECT_EQ(std::u16string(import->FirstTemplate()->GetText(xtName)->Text()), u"t");
    EXPECT_EQ(import->FirstTemplate()->GetNextTemplate(), nullptr);
    EXPECT_EQ(import->GetProperties(), nullptr);
}

}  // namespace
