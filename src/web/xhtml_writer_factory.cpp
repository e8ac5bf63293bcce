// The XHTML writer's factory, installed at start-up: the writer and the page
// template parser of an XHTML run, and the script includes written through
// the writer (in the text section for XML-web pages, else in the page).
#include "web/page_writers.h"
#include "web/xhtml_writer.h"

class XhtmlFactory final : public XhtmlWriterFactory {
public:
    LXXHTML10* Create(const XhtmlWriterArgs& args) override { return new LXXHTML10(args); }
    void Destroy(LXXHTML10* writer) override { delete writer; }
    void ScriptBegin(LXXHTML10* writer, const char16_t* type, const char16_t* src, int32_t xmlWeb) override {
        if (xmlWeb != 0)
            writer->ScriptBeginText(type, src, nullptr);
        else
            writer->ScriptBegin(type, src, nullptr);
    }
    void ScriptEnd(LXXHTML10* writer) override {
        if (writer->scriptInText_)
            writer->ScriptEndText(nullptr, nullptr, false);
        else
            writer->ScriptEnd(nullptr, nullptr, false);
    }
    LXXHTMLTemplateParser* CreateParser(LXInstance*, LXXML* document,
                                        CLX_ExportDataXHTMLTemplate* pageTemplate) override {
        auto* parser = new LXXHTMLTemplateParser(document);
        if (parser->Load(pageTemplate) < 0) {
            delete parser;
            return nullptr;
        }
        return parser;
    }
    void DestroyParser(LXXHTMLTemplateParser* parser) override { delete parser; }
};

void InstallXhtmlWriters() {
    static XhtmlFactory factory;
    SetXhtmlWriterFactory(&factory);
}
