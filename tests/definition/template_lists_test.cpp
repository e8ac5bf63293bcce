// Template lists: reference counts over a chain, deletion order and
// unlinking, list and template search, template insertion and deletion, the
// value setters and the usable-value rule.
#include "definition/template_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expression/attr_expr.h"
#include "platform/shr/text16.h"

namespace {

// A value record carrying only its source text, as the setters read it.
struct Value {
    explicit Value(const char16_t* text) : text(text) { record.text = this->text.data(); }
    std::u16string text;
    AttrExpr record{};
};

std::u16string TextOf(const shComString* s) {
    return s != nullptr ? s->Text() : u"<null>";
}

// The export chain XML, PDF, XHTML as the instance holds it.
struct Chain {
    Chain() {
        xml = new CLX_ExportDataXMLTemplateList();
        pdf = new CLX_ExportDataPDF();
        xhtml = new CLX_ExportDataXHTMLTemplateList();
        xml->AppendList(pdf);
        xml->AppendList(xhtml);
    }
    CLX_ExportDataXMLTemplateList* xml;
    CLX_ExportDataPDF* pdf;
    CLX_ExportDataXHTMLTemplateList* xhtml;
};

CLX_ExportDataXMLTemplate* NamedTemplate(const char16_t* name) {
    auto* t = new CLX_ExportDataXMLTemplate();
    if (name != nullptr) {
        shComString* s = WideToComString(name);
        t->SetText(xtName, s);
        s->Release();
    }
    return t;
}

TEST(TemplateLists, ReferenceCountsFollowTheChain) {
    struct Step {
        const char* action;  // "addref" or "release" on a list
        int list;            // 0 XML, 1 PDF, 2 XHTML
        uint32_t answer;
        uint32_t counts[3];
    } steps[] = {
        {"addref", 1, 2, {1, 2, 2}},   // a later list keeps itself and those after it
        {"addref", 0, 2, {2, 3, 3}},
        {"release", 1, 2, {2, 2, 2}},
        {"release", 0, 1, {1, 1, 1}},
    };
    Chain c;
    CLX_DataTemplateList* lists[] = {c.xml, c.pdf, c.xhtml};
    for (const Step& s : steps) {
        uint32_t answer = std::string(s.action) == "addref" ? lists[s.list]->AddRef() : lists[s.list]->Release();
        EXPECT_EQ(answer, s.answer) << s.action << " " << s.list;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lists[i]->RefCount(), s.counts[i]) << s.action << " " << i;
    }
    // Every count at 1: releasing the first list deletes all three.
    EXPECT_EQ(c.xml->Release(), 0u);
}

TEST(TemplateLists, DeletedListsUnlinkFromTheirNeighbours) {
    Chain c;
    // A reference on the XML list alone outlives the lists after it.
    c.xml->AddRef();  // counts 2, 2, 2
    c.pdf->Release();  // PDF 1, XHTML 1
    c.pdf->Release();  // XHTML deleted first, then PDF
    EXPECT_EQ(c.xml->GetNextList(), nullptr);  // no link to a deleted list
    EXPECT_EQ(c.xml->FindList(tlKindPDF), nullptr);
    EXPECT_EQ(c.xml->FindList(tlKindXHTML), nullptr);
    EXPECT_EQ(c.xml->Release(), 1u);
    EXPECT_EQ(c.xml->Release(), 0u);
}

TEST(TemplateLists, FindListAndProperties) {
    Chain c;
    EXPECT_EQ(c.xml->FindList(tlKindPDF), c.pdf);
    EXPECT_EQ(c.xml->FindList(tlKindXHTML), c.xhtml);
    EXPECT_EQ(c.xhtml->FindList(tlKindPDF), nullptr);  // only onwards
    EXPECT_EQ(c.pdf->GetPreviousList(), c.xml);
    EXPECT_NE(c.xml->GetProperties(), nullptr);
    EXPECT_NE(c.pdf->GetProperties(), nullptr);
    EXPECT_EQ(c.xhtml->GetProperties(), nullptr);
    auto* import = new CLX_ImportDataXMLTemplateList();
    EXPECT_EQ(import->GetProperties(), nullptr);
    import->Release();
    c.xml->Release();
}

TEST(TemplateLists, TemplatesInsertFindDeleteAndTheImportView) {
    Chain c;
    CLX_ExportDataXMLTemplate* b = NamedTemplate(u"b");
    CLX_ExportDataXMLTemplate* a = NamedTemplate(u"a");
    CLX_ExportDataXMLTemplate* unnamed = NamedTemplate(nullptr);
    b->InsertTemplateBefore(a);
    b->InsertTemplateAfter(unnamed);
    c.xml->SetFirstTemplate(a);
    EXPECT_EQ(CountTemplates(a), 3);
    EXPECT_EQ(CountTemplates<CLX_ExportDataXMLTemplate>(nullptr), 0);
    shComString* name = WideToComString(u"b");
    EXPECT_EQ(a->FindTemplate(name), b);
    EXPECT_EQ(unnamed->FindTemplate(name), nullptr);  // only onwards; no name never matches
    // The import list walks the same templates, read-only.
    auto* import = new CLX_ImportDataXMLTemplateList();
    import->SetFirstTemplate(CLX_ExportDataXMLTemplate::GetImportTemplate(a));
    ILX_ImportDataXMLTemplate* view = import->FirstTemplate();
    EXPECT_EQ(TextOf(view->GetNextTemplate()->GetText(xtName)), u"b");
    EXPECT_EQ(view->GetNextTemplate()->GetNextTemplate()->GetNextTemplate(), nullptr);
    EXPECT_EQ(view->FindTemplate(name)->Owner(), b);
    EXPECT_EQ(CLX_ExportDataXMLTemplate::GetImportTemplate(nullptr), nullptr);
    Value usable(u"b");
    EXPECT_EQ(import->IsUsableTemplateValue(&usable.record), 1);
    // Deleting the middle template links its neighbours.
    b->DeleteTemplate();
    EXPECT_EQ(a->GetNextTemplate(), unnamed);
    EXPECT_EQ(unnamed->GetPreviousTemplate(), a);
    EXPECT_EQ(import->IsUsableTemplateValue(&usable.record), 0);
    name->Release();
    import->Release();
    c.xml->Release();  // deletes a and the unnamed template
}

TEST(TemplateLists, ValueSettersSplitAtTheFirstTab) {
    struct Case {
        const char16_t* text;  // null: no value record
        const char16_t* name;
        const char16_t* expression;
        int32_t headGroups;
        int32_t includeWhitespace;
    } cases[] = {
        {u"tpl\tif(a, 'x', 'y')\tz", u"tpl", u"if(a, 'x', 'y')\tz", 0, 0},
        {u"tpl", u"tpl", u"<null>", 0, 0},
        {u"0", u"0", u"<null>", 0, 0},
        {u"  -12abc\tmore", u"  -12abc", u"more", -12, -12},
        {u"", u"", u"<null>", 0, 0},
        {nullptr, u"<null>", u"<null>", 1, 0},
    };
    for (const Case& c : cases) {
        Chain chain;
        Value value(c.text != nullptr ? c.text : u"");
        AttrExpr* record = c.text != nullptr ? &value.record : nullptr;
        chain.xml->SetEntry(record);
        chain.xml->SetHeadGroups(record);
        chain.xml->SetIncludeWhitespace(record);
        chain.pdf->SetCustomPostScript(record);
        std::u16string label = c.text != nullptr ? c.text : u"(none)";
        EXPECT_EQ(TextOf(chain.xml->GetUseTemplateName()), c.name) << text16::ToUtf8(label);
        EXPECT_EQ(TextOf(chain.xml->GetUseTemplateExpression()), c.expression) << text16::ToUtf8(label);
        EXPECT_EQ(chain.xml->GetHeadGroupsNumber(), c.headGroups) << text16::ToUtf8(label);
        EXPECT_EQ(chain.xml->GetIncludeWhitespaceNumber(), c.includeWhitespace) << text16::ToUtf8(label);
        EXPECT_EQ(chain.pdf->GetCustomPostScriptNumber(), c.includeWhitespace) << text16::ToUtf8(label);
        EXPECT_EQ(TextOf(chain.xml->GetHeadGroupsText()), c.expression) << text16::ToUtf8(label);
        chain.xml->Release();
    }
}

TEST(TemplateLists, UsableTemplateValues) {
    Chain c;
    Value plain(u"name");
    Value empty(u"");
    Value tab(u"other\texpr");
    // Without templates only an empty value, a value with a TAB or no value.
    EXPECT_EQ(c.xml->IsUsableTemplateValue(&plain.record), 0);
    EXPECT_EQ(c.xml->IsUsableTemplateValue(&empty.record), 1);
    EXPECT_EQ(c.xml->IsUsableTemplateValue(&tab.record), 1);
    EXPECT_EQ(c.xml->IsUsableTemplateValue(nullptr), 1);
    EXPECT_EQ(c.pdf->IsUsableTemplateValue(&plain.record), 1);  // the PDF list takes anything
    EXPECT_EQ(c.xhtml->IsUsableTemplateValue(&plain.record), 0);
    c.xml->SetFirstTemplate(NamedTemplate(u"name"));
    EXPECT_EQ(c.xml->IsUsableTemplateValue(&plain.record), 1);
    c.xml->Release();
}

}  // namespace
