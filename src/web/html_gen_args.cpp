/*
 * Gathers the settings of one HTML run and creates the writer the run writes through. The
 * constructor reads the report's settings first, lets the browser adjust the switches, and only
 * then creates the writer, whose dialect depends on the adjusted values. The factory that creates
 * the writer is kept, because script includes and the writer's destruction go through it as well.
 */
#include "web/html_gen_args.h"

#include <string>

#include "core/instance.h"
#include "definition/web_settings.h"
#include "web/html_control_choice.h"
#include "web/page_writers.h"
#include "web/web_eval.h"
#include "web/web_names.h"

LXHTMLGenArgs::LXHTMLGenArgs(LXInstance* in) {
    Build(in);
    htmlLX = in->htmlLx != 0;
    HTMLGenDefinition* gen = in->htmlGen;
    if (gen != nullptr) netscapeLayers = EvalWebLong(in, gen->netscapeLayers, 0);

    if (HTMLTableDefinition* table = in->htmlTable) {
        noWrap = EvalWebLong(in, table->noWrap, 0);
        // With htmlLX set, only grid style 1 reads the border setting; otherwise border keeps its
        // initial -1.
        if (htmlLX == 0 || gridStyle == 1) border = EvalWebLong(in, table->border, -1);
        cellSpacing = EvalWebLong(in, table->cellSpacing, -1);
        cellPadding = EvalWebLong(in, table->cellPadding, -1);
        tableWidth = EvalWebLong(in, table->width, 0);
        useStyleSheet = EvalWebLong(in, table->generateCSS, 0);
    }

    if (objectName == nullptr) objectName = u"htmllx";
    html40 = 0;
    javaScript40 = 0;

    const char16_t* htmlVersion = nullptr;
    if (gen != nullptr) {
        userAgent = Keep(EvalWebText(in, gen->browser));
        htmlVersion = Keep(EvalWebText(in, gen->htmlVersion));
    }
    browser = SniffBrowser(userAgent != nullptr ? userAgent : u"");
    HtmlBrowserSwitches s{javaScript40, html40, useStyleSheet, generateJavaScript};
    ApplyHtmlBrowser(browser, netscapeLayers, htmlVersion != nullptr ? htmlVersion : u"", &s);
    javaScript40 = s.javaScript40;
    html40 = s.html40;
    useStyleSheet = s.useStyleSheet;
    generateJavaScript = s.generateJavaScript;
    // Tested after the browser switches are copied back, since they may have changed
    // generateJavaScript.
    if (htmlLX != 0 && generateJavaScript == 0) inputForm = 0;
    if (state != nullptr) state->currentBrowserControls = IsCurrentBrowser(browser, javaScript40) ? 1 : 0;

    factory_ = GetHtmlWriterFactory();
    if (factory_ != nullptr) {
        HtmlWriterArgs w;
        w.dialect = ChooseHtmlDialect(html40, useStyleSheet);
        w.instance = in;
        w.objectName = objectName;
        w.isMSIE = browser.isMSIE;
        w.isNetscape = browser.isNetscape;
        w.gridStyle = gridStyle;
        w.browserVersion = browser.version;
        writer = factory_->Create(w);
    }
}

LXHTMLGenArgs::~LXHTMLGenArgs() {
    // A writer set by the constructor implies a factory, so factory_ needs no test of its own.
    if (writer != nullptr) factory_->Destroy(writer);
}

int32_t LXHTMLGenArgs::WriteJSInclude(WebScriptFile file, int32_t scriptBlockOpen) {
    std::u16string url;
    int32_t r = includedScripts.Add(resourceBase, scriptFiles[int(file)], &url);
    if (r == kNoScriptName) return r;
    if (r != 0 || writer == nullptr) return 0;
    // Script elements cannot nest, so the open inline block is closed around the include and
    // reopened without a URL.
    if (scriptBlockOpen == 1) factory_->ScriptEnd(writer);
    factory_->ScriptBegin(writer, u"JavaScript", url.c_str());
    factory_->ScriptEnd(writer);
    if (scriptBlockOpen == 1) factory_->ScriptBegin(writer, u"JavaScript", nullptr);
    return 0;
}
