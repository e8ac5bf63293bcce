// The XHTML page template parser: loading, the data form's name prefix,
// finding the template element of a control, the template's style, the
// prepared copy, and the merge of a template element into the generated
// one in each kind-change mode, with input groups.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <string>

#include "platform/shr/text16.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_template_parser.h"
#include "xml/xml_document.h"

namespace {

std::string Xml(xmlNode* node) {
    if (node == nullptr) return "<none>";
    LXXML doc;
    xmlNode* copy = xmlDocCopyNode(node, doc.Doc(), 1);
    xmlDocSetRootElement(doc.Doc(), copy);
    std::u16string text;
    doc.SaveToText(false, u"", &text);
    std::string s = text16::ToUtf8(text);
    // Takes off one closing line break, so expected strings can be written without it.
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// The engine must stay declared before the parser: members are built in declaration order and the
// parser is given the engine's address. The result of loading is kept in status for the tests to
// check first.
struct Parser {
    explicit Parser(const char16_t* xhtml) : p(&engine) { status = p.LoadText(xhtml); }
    LXXML engine;
    LXXHTMLTemplateParser p;
    int32_t status;
};

// A generated page: the root element holds what the writer wrote.
struct Page {
    // Uses EXPECT because the fatal ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit Page(const char16_t* xhtml) { EXPECT_EQ(doc.LoadText(xhtml), xmlOk); }
    // Gives the root's first child node. The page literals have no white space after the root tag,
    // which would otherwise be a text node in this place.
    xmlNode* First() { return doc.Root()->children; }
    std::string Text() { return Xml(doc.Root()); }
    LXXML doc;
};

// The prefix is what stands before "_dataForm" in the form's name: "a_b_dataForm_x" gives "a_b".
// An empty prefix is reported as null, and so is the prefix after a failed load, even when the
// text held a fitting name as in the entity case.
TEST(XhtmlTemplate, LoadsAndFindsTheNamePrefix) {
    const struct {
        const char16_t* xhtml;
        int32_t status;
        const char* prefix;
    } cases[] = {
        {u"<form name=\"orders_dataForm\"/>", xhOk, "orders"},
        {u"<form name=\"a_b_dataForm_x\"><p/></form>", xhOk, "a_b"},
        {u"<form name=\"_dataForm\"/>", xhOk, nullptr},
        {u"<form name=\"orders\"/>", xhOk, nullptr},
        {u"<div/>", xhOk, nullptr},
        {u"<form name=\"x_dataForm\">", xhFail, nullptr},
        {u"<!DOCTYPE f [<!ENTITY e \"x\">]><f name=\"p_dataForm\">&e;</f>", xhFail, nullptr},
        {u"", xhFail, nullptr},
    };
    for (const auto& c : cases) {
        Parser t(c.xhtml);
        // Compares only whether both codes are negative, so a load may fail with another code than
        // the one in the table.
        EXPECT_EQ(t.status < 0, c.status < 0) << text16::ToUtf8(c.xhtml);
        const char16_t* prefix = t.p.GetNamePrefix();
        EXPECT_EQ(prefix != nullptr, c.prefix != nullptr) << text16::ToUtf8(c.xhtml);
        // EXPECT does not end the test on a mismatch, so both pointers are checked before they are
        // read.
        if (prefix != nullptr && c.prefix != nullptr) {
            EXPECT_EQ(text16::ToUtf8(prefix), c.prefix);
        }
    }
    LXXHTMLTemplateParser none(nullptr);
    EXPECT_EQ(none.Load(nullptr), xhInvalidArg);
    EXPECT_EQ(none.LoadText(u"<a/>"), xhFail);
}

// The copy loses the attribute that named the element (name, src, id or class) and keeps the rest.
// If nothing is left, as for c2, there is no copy, but the call still returns xhOk.
TEST(XhtmlTemplate, FindsElementsAndPreparesCopies) {
    Parser t(u"<form name=\"f_dataForm\">"
             u"<p><input name=\"n1\" class=\"k\" title=\"T\"/></p>"
             u"<img src=\"pic.png\" alt=\"A\"/>"
             u"<span id=\"i1\" class=\"keep\" title=\"x\"/>"
             u"<span class=\"c1\" title=\"y\"/>"
             u"<span class=\"c2\"/>"
             u"<span id=\"other\" class=\"i2\"/>"
             u"</form>");
    ASSERT_EQ(t.status, xhOk);
    struct Case {
        const char16_t* name;
        int32_t kind;
        const char* copy;
        // True when the element is found by name or id, false for a match by src or class. It does
        // not depend on the kind asked for: n1 with kMatchSrc gives no copy and still counts as
        // placed.
        bool places;
    } cases[] = {
        {u"n1", kMatchAny, "<input class=\"k\" title=\"T\"/>", true},
        {u"n1", kMatchSrc, "<none>", true},
        {u"pic.png", kMatchSrc, "<img alt=\"A\"/>", false},
        {u"i1", kMatchIdOrClass, "<span class=\"keep\" title=\"x\"/>", true},
        {u"c1", kMatchIdOrClass, "<span title=\"y\"/>", false},
        {u"c2", kMatchAny, "<none>", false},
        {u"i2", kMatchAny, "<none>", false},  // an element with an id is known by its id only
        {u"", kMatchAny, "<none>", false},
    };
    for (const Case& c : cases) {
        t.p.SetCurrentControl(c.name, false, 0);
        xmlNode* copy = nullptr;
        EXPECT_EQ(t.p.PrepareTemplateElement(&copy, c.kind), xhOk);
        EXPECT_EQ(Xml(copy), c.copy) << text16::ToUtf8(c.name);
        // The prepared copy belongs to the caller, who has to free it.
        if (copy != nullptr) xmlFreeNode(copy);
        EXPECT_EQ(t.p.PlacesControl(), c.places) << text16::ToUtf8(c.name);
    }
}

TEST(XhtmlTemplate, StyleOfTheFirstDetailRowOnly) {
    // "junk" has no colon and is dropped, "width:" is kept with an empty value, and the blank
    // after "font:" stays part of the value.
    Parser t(u"<form><input name=\"c\" style=\"color:red;width:;junk;font: bold 8pt x\"/></form>");
    t.p.SetCurrentControl(u"c", true, 0);
    EXPECT_EQ(t.p.ParseTemplateStyle(), xhOk);
    ASSERT_NE(t.p.StyleDeclarations(), nullptr);
    const XhtmlDeclarations expected = {{u"color", u"red"}, {u"width", u""}, {u"font", u" bold 8pt x"}};
    EXPECT_EQ(*t.p.StyleDeclarations(), expected);
    t.p.SetCurrentControl(u"c", true, 1);
    t.p.ParseTemplateStyle();
    // Parsing for a later detail row must also clear the declarations left from the row before.
    EXPECT_EQ(t.p.StyleDeclarations(), nullptr);
    // Outside detail rows the row number does not matter, so row 3 gets the style again.
    t.p.SetCurrentControl(u"c", false, 3);
    t.p.ParseTemplateStyle();
    EXPECT_NE(t.p.StyleDeclarations(), nullptr);
}

// Follows one control through each kind change. Plain merging keeps the generated value "gv" over
// the template's "tv". A radio made from a check box is checked when the two values are equal,
// whatever the check box said: Y and Y gives checked, N and Y removes the mark. A select made into
// a text input takes the value of its selected option, "2", and loses its options.
TEST(XhtmlTemplate, MergeModes) {
    struct Case {
        const char* what;
        const char16_t* templ;     // the template element for control "c"
        const char16_t* generated;  // the page with the generated element first
        // xhOk stands for a merge of attributes within one kind, kXhtmlMerged for the cases where
        // the kind of control changes.
        int32_t status;
        const char* page;
    } cases[] = {
        {"mode 0: extra attributes, an empty one removes",
         u"<input name=\"c\" size=\"9\" title=\"\" type=\"text\" value=\"tv\"/>",
         u"<r><input name=\"c\" type=\"text\" title=\"gen\" value=\"gv\"/></r>", xhOk,
         "<r><input name=\"c\" type=\"text\" value=\"gv\" size=\"9\"/></r>"},
        {"mode 1: another kind of input", u"<input name=\"c\" type=\"password\"/>",
         u"<r><input name=\"c\" type=\"text\" value=\"v\"/></r>", kXhtmlMerged,
         "<r><input name=\"c\" type=\"password\" value=\"v\"/></r>"},
        {"mode 2: radio for a checkbox, equal values", u"<input name=\"c\" type=\"radio\" value=\"Y\"/>",
         u"<r><input name=\"c\" type=\"checkbox\" value=\"Y\"/></r>", kXhtmlMerged,
         "<r><input name=\"c\" type=\"radio\" value=\"Y\" checked=\"checked\"/></r>"},
        {"mode 2: radio for a checkbox, other values", u"<input name=\"c\" type=\"radio\" value=\"N\"/>",
         u"<r><input name=\"c\" type=\"checkbox\" value=\"Y\" checked=\"checked\"/></r>", kXhtmlMerged,
         "<r><input name=\"c\" type=\"radio\" value=\"N\"/></r>"},
        {"mode 3: checkbox for a radio, other labels toggle", u"<input name=\"c\" type=\"checkbox\"/>",
         u"<r><input name=\"c\" type=\"radio\" value=\"1\"/>Yes</r>", kXhtmlMerged,
         "<r><input name=\"c\" type=\"checkbox\" value=\"1\" checked=\"checked\"/>Yes</r>"},
        {"mode 4: a select made a text input", u"<input name=\"c\" type=\"text\" size=\"5\"/>",
         u"<r><select name=\"c\" class=\"k\"><option value=\"1\">one</option>"
         u"<option value=\"2\" selected=\"selected\">two</option></select></r>",
         kXhtmlMerged, "<r><input type=\"text\" size=\"5\" name=\"c\" class=\"k\" value=\"2\"/></r>"},
        {"mode 1: a select for another input", u"<input name=\"c\" type=\"hidden\"/>",
         u"<r><select name=\"c\"/></r>", kXhtmlMerged, "<r><select name=\"c\" type=\"hidden\"/></r>"},
    };
    for (const Case& c : cases) {
        // The text after the control serves as its label in the template. "Label" differs from the
        // generated "Yes", and so the unchecked radio of mode 3 turns into a checked box.
        const std::u16string templ = u"<form name=\"p_dataForm\">" + std::u16string(c.templ) + u"Label</form>";
        Parser t(templ.c_str());
        ASSERT_EQ(t.status, xhOk) << c.what;
        Page page(c.generated);
        t.p.SetCurrentControl(u"c", false, 0);
        EXPECT_EQ(t.p.MergeGenerated(page.First()), c.status) << c.what;
        EXPECT_EQ(page.Text(), c.page) << c.what;
    }
}

TEST(XhtmlTemplate, GroupsOfInputs) {
    // A generated radio group in a container named after the control, a
    // template check box: the nodes around the merged input leave, and it
    // keeps the value of the last checked one among those after it.
    Parser t(u"<form name=\"p_dataForm\"><input name=\"c\" type=\"checkbox\"/>Label</form>");
    Page page(u"<r><span class=\"c\">before<input name=\"c\" type=\"radio\" value=\"A\"/>A"
              u"<input name=\"c\" type=\"radio\" value=\"B\" checked=\"checked\"/>B"
              u"<input name=\"c\" type=\"radio\" value=\"C\" checked=\"checked\"/>C"
              u"<input name=\"c\" type=\"radio\" value=\"D\"/>D</span></r>");
    // The container's first child is the text "before", so the first radio is the node after it.
    xmlNode* generated = page.First()->children->next;
    t.p.SetCurrentControl(u"c", false, 0);
    // B and C are both checked and the later one wins, so the check box ends with the value C. D
    // comes after them but is not checked.
    EXPECT_EQ(t.p.MergeGenerated(generated), kXhtmlMerged);
    EXPECT_EQ(page.Text(),
              "<r><span class=\"c\"><input name=\"c\" type=\"checkbox\" value=\"C\" checked=\"checked\"/></span></r>");

    // A template group of radios for a generated check box group: the
    // template's options follow, renamed, the equal value checked.
    Parser r(u"<form><div class=\"g\"><input name=\"g\" type=\"radio\" value=\"Y\"/>"
             u"<input name=\"x\" value=\"Y\"/><input name=\"x\" value=\"N\"/></div></form>");
    Page boxes(u"<r><div class=\"g\"><input name=\"g\" type=\"checkbox\" value=\"Y\"/>Yes</div></r>");
    r.p.SetCurrentControl(u"g", false, 0);
    // Here the container is passed, not an input. The template's inputs named x are renamed to g,
    // the one with the value Y is checked like the generated box, and the generated label "Yes"
    // goes.
    EXPECT_EQ(r.p.MergeGenerated(boxes.First()), xhOk);
    EXPECT_EQ(boxes.Text(),
              "<r><div class=\"g\"><input name=\"g\" type=\"radio\" value=\"Y\" checked=\"checked\"/>"
              "<input name=\"g\" value=\"Y\" checked=\"checked\"/><input name=\"g\" value=\"N\"/></div></r>");
}

// The template and the page both hold an element with an empty name, so a plain comparison of
// names would match them. An empty current name has to stop the search before that.
TEST(XhtmlTemplate, EmptyCurrentNameDoesNothing) {
    Parser t(u"<form><input name=\"\" type=\"radio\" style=\"color:red\"/></form>");
    Page page(u"<r><input name=\"\" type=\"checkbox\"/></r>");
    t.p.SetCurrentControl(u"", false, 0);
    // Passes the document node instead of an element, so the call must return before it treats its
    // argument as one.
    EXPECT_EQ(t.p.MergeGenerated(reinterpret_cast<xmlNode*>(page.doc.Doc())), xhOk);
    EXPECT_FALSE(t.p.PlacesControl());
    EXPECT_EQ(t.p.ParseTemplateStyle(), xhOk);
    EXPECT_EQ(t.p.StyleDeclarations(), nullptr);
    EXPECT_EQ(page.Text(), "<r><input name=\"\" type=\"checkbox\"/></r>");
    // Anchors are known by the name with "_a".
    Parser a(u"<form><a name=\"lnk_a\" target=\"_blank\"/></form>");
    Page link(u"<r><a name=\"lnk_a\" href=\"#\"/></r>");
    // The control is set without the suffix, and the link "lnk_a" is still found in the template.
    // Its target is added after the generated href.
    a.p.SetCurrentControl(u"lnk", false, 0);
    EXPECT_EQ(a.p.MergeGenerated(link.First()), xhOk);
    EXPECT_EQ(link.Text(), "<r><a name=\"lnk_a\" href=\"#\" target=\"_blank\"/></r>");
}

}  // namespace
