// The dialect writers' factory, installed at start-up: the writer of the
// dialect a generation run chose, its browser version set.
#include "web/html_stylesheet_writer.h"
#include "web/page_writers.h"

namespace {

class BuiltInHtmlWriters final : public HtmlWriterFactory {
public:
    LXHTML32* Create(const HtmlWriterArgs& a) override {
        // Stays null for a dialect without a case here; the version call is then skipped and the
        // caller gets null.
        LXHTML32* writer = nullptr;
        switch (a.dialect) {
        case HtmlDialect::Html40:
            writer = new LXHTML40(a.instance, a.objectName, a.isMSIE, a.isNetscape, a.gridStyle);
            break;
        case HtmlDialect::Html32WithStyleSheet:
            writer = new LXHTML32WithStyleSheet(a.instance, a.objectName, a.isMSIE, a.isNetscape, a.gridStyle);
            break;
        case HtmlDialect::Html32:
            writer = new LXHTML32(a.isMSIE, a.isNetscape, a.gridStyle);
            break;
        }
        if (writer != nullptr) writer->SetBrowserVersion(a.browserVersion);
        return writer;
    }
    // Pairs with the new in Create, so it takes writers made there, each one once.
    void Destroy(LXHTML32* writer) override { delete writer; }
    void ScriptBegin(LXHTML32* writer, const char16_t* language, const char16_t* src) override {
        writer->ScriptBegin(language, src);
    }
    void ScriptEnd(LXHTML32* writer) override { writer->ScriptEnd(); }
};

}  // namespace

void InstallHtmlWriters() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // installed pointer stays valid. A second call installs the same object again.
    static BuiltInHtmlWriters factory;
    SetHtmlWriterFactory(&factory);
}
