// Web template callbacks (conditions and variables from the settings) and
// the expander of client script sections.
#include <gtest/gtest.h>

#include <string>

#include "platform/shr/text16.h"
#include "web/template_args.h"
#include "web/template_expander.h"
#include "web/web_gen_args.h"

namespace {

std::string Var(LXHTMLTemplateArgs& a, char16_t c) {
    const char16_t* v = a.GetVariable(c);
    return v != nullptr ? text16::ToUtf8(v) : "<null>";
}

TEST(TemplateArgs, FreshValuesAndVariables) {
    LXWebGenArgs settings;
    settings.objectName = u"htmllx";
    settings.masterObjectName = u"master";
    LXHTMLTemplateArgs a(&settings);
    for (char16_t c = u'0'; c <= u'4'; ++c) EXPECT_EQ(Var(a, c), "-1");
    for (char16_t c = u'5'; c <= u'9'; ++c) EXPECT_EQ(Var(a, c), "false");
    EXPECT_EQ(Var(a, u'G'), "no_name");
    EXPECT_EQ(Var(a, u'R'), "-1");
    EXPECT_EQ(Var(a, u'C'), "-1");
    EXPECT_EQ(Var(a, u'I'), "0");
    EXPECT_EQ(Var(a, u'A'), "<null>");
    EXPECT_EQ(Var(a, u'Z'), "<null>");
    EXPECT_EQ(Var(a, u'N'), "htmllx");
    EXPECT_EQ(Var(a, u'M'), "master");

    a.Init(4, 2, u"emp_name", 7);
    a.numbers[3] = 12;
    a.flags[1] = 1;
    a.action = u"act";
    a.body = u"b";
    a.displayFormat = u"d";
    a.editFormat = u"e";
    a.text = u"s";
    EXPECT_EQ(Var(a, u'R') + Var(a, u'C') + Var(a, u'G') + Var(a, u'I'), "42emp_name7");
    EXPECT_EQ(Var(a, u'3') + Var(a, u'6') + Var(a, u'5'), "12truefalse");
    EXPECT_EQ(Var(a, u'A') + Var(a, u'B') + Var(a, u'D') + Var(a, u'E') + Var(a, u'S'), "actbdes");
    a.Init(0, 1, nullptr, 0);
    EXPECT_EQ(Var(a, u'G') + Var(a, u'A') + Var(a, u'3'), "no_name<null>-1");
}

TEST(TemplateArgs, ConditionDefaultsAndSettings) {
    LXWebGenArgs settings;
    LXHTMLTemplateArgs a(&settings);
    struct Case {
        const char16_t* name;
        int expected;
    };
    // The defaults of a report without settings.
    const Case defaults[] = {
        {u"INPUTFORM", 1}, {u"CLIENTVALIDATION", 1}, {u"CLIENTEVENTS", 1}, {u"CLIENTSCRIPTABLE", 0},
        {u"CLIENTFORMATTING", 1}, {u"CLIENTCOMPUTEDFIELDS", 1}, {u"AUTOSELECT", 0}, {u"JAVASCRIPT40", 0},
        {u"NOTJAVASCRIPT40", 1}, {u"4GLWEB", 0}, {u"NOT4GLWEB", 1}, {u"XMLWEB", 0}, {u"NOTXMLWEB", 1},
        {u"XMLEVENTS", 0}, {u"NOTXMLEVENTS", 1}, {u"SHAREDATARENDERING", 0}, {u"QUERYMODERENDERING", 0},
        {u"ROWFOCUSINDICATOR", 0}, {u"CLIENTCALLBACK", 0}, {u"UNKNOWN", 0},
        // Any case, and trailing characters after a keyword.
        {u"clientEvents", 1}, {u"NOTXMLWEBX", 1}, {u"INPUT", 0},
    };
    for (const Case& c : defaults) EXPECT_EQ(a.IsConditionTrue(c.name), c.expected) << text16::ToUtf8(c.name);

    settings.xmlWeb = 1;
    EXPECT_EQ(a.IsConditionTrue(u"CLIENTCALLBACK"), 1);  // an XML page calls back
    EXPECT_EQ(a.IsConditionTrue(u"XMLEVENTS"), 1);
    EXPECT_EQ(a.IsConditionTrue(u"NOTXMLEVENTS"), 0);
    settings.clientEvents = 0;
    EXPECT_EQ(a.IsConditionTrue(u"XMLEVENTS"), 0);
    settings.xmlWeb = 0;
    EXPECT_EQ(a.IsConditionTrue(u"NOTXMLEVENTS"), 0);
    a.autoSelect = 1;
    EXPECT_EQ(a.IsConditionTrue(u"AUTOSELECT"), 1);
}

const char16_t kTemplate[] =
    u"header text that is never expanded $N\r\n"
    u"#s ShareData $N.share($M) #es // ShareData\r\n"
    u"#s CellControlId ID=\"$N_$R_$C\"#es\r\n"
    u"#s TextEvents onclick=\"#if CLIENTEVENTS ret= $N.itemClicked($R,$1);#eif\" #es\r\n"
    u"#s Module\r\n"
    u"var re = /^\\d$$/; var c = \"$#cc0033\";\r\n"
    u"#ifdef XMLWEB\r\n"
    u"xml line #if CLIENTEVENTS with events#eif\r\n"
    u"#endif XMLWEB\r\n"
    u"#ifdef NOTXMLWEB\r\n"
    u"html line $Z.\r\n"
    u"#endif\r\n"
    u"#es // Module\r\n";

TEST(TemplateExpander, SectionsConditionsAndVariables) {
    LXWebGenArgs settings;
    settings.objectName = u"lx";
    settings.masterObjectName = u"m";
    LXHTMLTemplateArgs a(&settings);
    a.Init(3, 2, nullptr, 0);
    a.numbers[1] = 5;
    SH_TEMPLATE_EXPANDER expander;
    auto expand = [&](const char16_t* section) {
        std::u16string out = u"<";
        int32_t rc = expander.ExpandSection(kTemplate, section, &out, &a);
        return rc == 0 ? text16::ToUtf8(out) : "missing";
    };
    EXPECT_EQ(expand(u"ShareData"), "<lx.share(m) ");
    EXPECT_EQ(expand(u"CellControlId"), "<ID=\"lx_3_2\"");
    EXPECT_EQ(expand(u"TextEvents"), "<onclick=\"ret= lx.itemClicked(3,5);\" ");
    EXPECT_EQ(expand(u"Module"), "<var re = /^\\d$/; var c = \"#cc0033\";\r\nhtml line .\r\n");
    EXPECT_EQ(expand(u"Nothing"), "missing");
    EXPECT_EQ(expand(u"Share"), "missing");

    settings.clientEvents = 0;
    settings.xmlWeb = 1;
    EXPECT_EQ(expand(u"TextEvents"), "<onclick=\"\" ");
    EXPECT_EQ(expand(u"Module"), "<var re = /^\\d$/; var c = \"#cc0033\";\r\nxml line \r\n");

    // The whole template: every section in order, the header left out.
    std::u16string all;
    EXPECT_EQ(expander.ExpandTemplate(kTemplate, &all, &a), 0);
    EXPECT_EQ(text16::ToUtf8(all).find("header"), std::string::npos);
    EXPECT_EQ(text16::ToUtf8(all).substr(0, 12), "lx.share(m) ");
}


// One section holding the body, expanded under the settings.
std::string ExpandBody(const std::string& body, LXWebGenArgs& settings, int autoSelect = 0) {
    settings.objectName = u"lx";
    LXHTMLTemplateArgs a(&settings);
    a.autoSelect = autoSelect;
    const std::u16string templ = text16::FromUtf8("#s T\n" + body + "#es // T\n");
    std::u16string out;
    EXPECT_EQ(SH_TEMPLATE_EXPANDER().ExpandSection(templ, u"T", &out, &a), 0) << body;
    return text16::ToUtf8(out);
}

TEST(TemplateExpander, DirectivesAndEscapesInTheirMatchingOrder) {
    // Default settings: CLIENTEVENTS true, XMLWEB false.
    struct Case {
        const char* body;
        const char* expected;
    } const cases[] = {
        {"#ifdef CLIENTEVENTS\na\n#endif\nb\n", "a\nb\n"},
        // Text after "#endif" on its line is a comment.
        {"#ifdef XMLWEB\na\n#endif XMLWEB\nb\n", "b\n"},
        // "#ifdef" is matched before "#if", "#endif" before "#eif".
        {"#ifdef CLIENTEVENTS\n#if XMLWEB x#eif#if NOTXMLWEB y#eif\n#endif\n", "y\n"},
        // A true "#if" inside a false "#ifdef" block stays out.
        {"#ifdef XMLWEB\n#if CLIENTEVENTS x#eif\n$N\n#endif\nz\n", "z\n"},
        // "#if" inside a line and across lines; one blank after the name
        // belongs to the directive.
        {"a#if XMLWEB b#eif c\n", "a c\n"},
        {"a#if CLIENTEVENTS  b#eif c\n", "a b c\n"},
        {"#if CLIENTEVENTS\nmulti\n#eif\n", "\nmulti\n\n"},
        // The name is the run of upper-case letters and digits.
        {"#if CLIENTEVENTS(x);#eif#if NOT4GLWEB;#eif\n", "(x);;\n"},
        {"#if clientevents x#eif.\n", ".\n"},
        {"#if UNKNOWN x#eif.\n", ".\n"},
        // Variables of a left-out part are not asked for.
        {"#if XMLWEB $N#eif$N\n", "lx\n"},
        {"a#eif b\n", "a b\n"},
        // "$$" and "$#" give the characters; an escaped directive is text.
        {"$$x $#y $$$# ^\\d$$\n", "$x #y $# ^\\d$\n"},
        {"$#if XMLWEB a$#eif\n", "#if XMLWEB a#eif\n"},
        {"$#ifdef XMLWEB\n$#endif\n", "#ifdef XMLWEB\n#endif\n"},
        {"$$#if XMLWEB a#eif\n", "$\n"},
        // "$#es" is text of the section, not its end.
        {"a $#es b\n", "a #es b\n"},
        // Unknown variables give no text.
        {"[$Z$z$?]\n", "[]\n"},
    };
    for (const Case& c : cases) {
        LXWebGenArgs settings;
        EXPECT_EQ(ExpandBody(c.body, settings), c.expected) << c.body;
    }
}

TEST(TemplateExpander, EachConditionFollowsItsSetting) {
    // Each condition's setting, from the defaults of a report without web
    // settings to the other value.
    struct Case {
        const char* name;
        bool byDefault;
        void (*change)(LXWebGenArgs&);
        bool changed;
    } const cases[] = {
        {"INPUTFORM", true, [](LXWebGenArgs& s) { s.inputForm = 0; }, false},
        {"CLIENTVALIDATION", true, [](LXWebGenArgs& s) { s.clientValidation = 0; }, false},
        {"CLIENTEVENTS", true, [](LXWebGenArgs& s) { s.clientEvents = 0; }, false},
        {"CLIENTSCRIPTABLE", false, [](LXWebGenArgs& s) { s.clientScriptable = 1; }, true},
        {"CLIENTFORMATTING", true, [](LXWebGenArgs& s) { s.clientFormatting = 0; }, false},
        {"CLIENTCOMPUTEDFIELDS", true, [](LXWebGenArgs& s) { s.clientComputedFields = 0; }, false},
        {"AUTOSELECT", false, nullptr, true},
        {"JAVASCRIPT40", false, [](LXWebGenArgs& s) { s.javaScript40 = 1; }, true},
        {"NOTJAVASCRIPT40", true, [](LXWebGenArgs& s) { s.javaScript40 = 1; }, false},
        {"4GLWEB", false, [](LXWebGenArgs& s) { s.fourGLWeb = 1; }, true},
        {"NOT4GLWEB", true, [](LXWebGenArgs& s) { s.fourGLWeb = 1; }, false},
        {"XMLWEB", false, [](LXWebGenArgs& s) { s.xmlWeb = 1; }, true},
        {"NOTXMLWEB", true, [](LXWebGenArgs& s) { s.xmlWeb = 1; }, false},
        {"XMLEVENTS", false, [](LXWebGenArgs& s) { s.xmlWeb = 1; }, true},
        {"NOTXMLEVENTS", true, [](LXWebGenArgs& s) { s.clientEvents = 0; }, false},
        {"SHAREDATARENDERING", false, [](LXWebGenArgs& s) { s.shareDataRendering = 1; }, true},
        {"QUERYMODERENDERING", false, [](LXWebGenArgs& s) { s.queryModeRendering = 1; }, true},
        {"ROWFOCUSINDICATOR", false, [](LXWebGenArgs& s) { s.rowFocusIndicator = 1; }, true},
        {"CLIENTCALLBACK", false, [](LXWebGenArgs& s) { s.clientCallbackable = 1; }, true},
    };
    for (const Case& c : cases) {
        const std::string body = std::string("#if ") + c.name + " yes#eif\n";
        LXWebGenArgs settings;
        EXPECT_EQ(ExpandBody(body, settings), c.byDefault ? "yes\n" : "\n") << c.name;
        if (c.change != nullptr) c.change(settings);
        EXPECT_EQ(ExpandBody(body, settings, c.change == nullptr), c.changed ? "yes\n" : "\n") << c.name;
    }
    // The callbacks compare over the length of each name in turn, so a
    // longer name answers as the known name it begins with.
    LXWebGenArgs settings;
    settings.xmlWeb = 1;
    EXPECT_EQ(ExpandBody("#if XMLWEB2 a#eif#if NOTXMLWEBX b#eif#if XMLEVENTSX c#eif\n", settings), "ac\n");
}

}  // namespace
