/*
 * Gathers what one XHTML generation run needs, in one constructor whose order matters. The shared
 * settings come first, then the browser, the folders of the side files, the page decision with its
 * numbers, the file names, and last the XML document with the parser and writer that work on it.
 * The publish folders are needed to remove the previous run's files, and the decision's numbers to
 * name the new ones. The style stamp and page counter are read from the state and written back to
 * it. Later the caller may move the files to its own folder or include script files through the
 * writer.
 */
#include "web/xhtml_gen_args.h"

#include "core/diagnostic_warning.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "data/buffer.h"
#include "definition/band_definition.h"
#include "definition/export_settings.h"
#include "definition/template_lists.h"
#include "definition/web_settings.h"
#include "objects/gob.h"
#include "paint/report_geometry.h"
#include "platform/shr/clock.h"
#include "platform/shr/text16.h"
#include "web/html_control_choice.h"
#include "web/page_writers.h"
#include "web/web_eval.h"
#include "web/xhtml_run.h"
#include "xml/xml_document.h"

namespace {

// The browser text of a report: its xhtmlgen browser when it has one, else
// its htmlgen browser.
const char16_t* XhtmlUserAgent(LXInstance* in) {
    // A browser set in xhtmlgen wins even when its text comes out null or empty; htmlgen is asked
    // when xhtmlgen or its browser setting is missing.
    if (in->xhtmlGen != nullptr && in->xhtmlGen->browser != nullptr) return EvalWebText(in, in->xhtmlGen->browser);
    return in->htmlGen != nullptr ? EvalWebText(in, in->htmlGen->browser) : nullptr;
}

bool Empty(const char16_t* text) { return text == nullptr || text[0] == 0; }

}  // namespace

// Null means a page without a template, and the constructor then makes no parser. That is the
// answer for a null instance, a report without templates and one whose list names no template to
// use.
CLX_ExportDataXHTMLTemplate* FindXhtmlPageTemplate(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    LXInstance* owner = instance;
    if (instance->presentationStyle == lxStyleCrosstab && instance->crosstabSource != nullptr)
        owner = instance->crosstabSource;
    auto* list = static_cast<CLX_ExportDataXHTMLTemplateList*>(ExportSettingsList(owner, exXHTML));
    if (list == nullptr || list->FirstTemplate() == nullptr) return nullptr;
    shComString* name = list->GetUseTemplateName();
    if (name == nullptr || name->Text()[0] == 0) return nullptr;
    return list->FirstTemplate()->FindTemplate(name);
}

LXXHTMLGenArgs::LXXHTMLGenArgs(LXInstance* in, const XhtmlRunRequest& request)
    : nestedRun(request.nestedRun), quiet(request.quiet), callerPlacesFiles(request.callerPlacesFiles),
      callerValue1(request.callerValue1),
      callerValue2(request.callerValue2), nameSuffix(request.nameSuffix), reuseStamp(request.reuseStamp),
      outerStyles_(request.outerStyles), outerStyleKeys_(request.outerStyleKeys) {
    Build(in);
    xmlWeb = request.xmlWeb;
    javaScript40 = 1;
    filePrefix = !Empty(in->reportName) ? in->reportName : u"webLX";

    userAgent = Keep(XhtmlUserAgent(in));
    // A nested report without a browser text takes its parent's. The test is for null, so an empty
    // text counts as an answer, and the search goes one level up and no further.
    if (userAgent == nullptr && in->HasNestedParent() && in->parentInstance != nullptr)
        userAgent = Keep(XhtmlUserAgent(in->parentInstance));
    browser = SniffBrowser(userAgent != nullptr ? userAgent : u"");
    transforms = XhtmlBrowserTransforms(browser);
    if (state != nullptr) state->currentBrowserControls = IsCurrentBrowser(browser, javaScript40) ? 1 : 0;

    // The publish folders read here are used by RemovePreviousRunFiles and NameFiles below, so
    // this has to come before both.
    ReadBases(in, request);

    // The decision works on this copy of the state's values. The new style stamp, page counter and
    // regenerate request are then put back into the state, and the first two are copied from there
    // into the members.
    XhtmlRunState kept{state->styleStamp, state->pageCounter, state->regenerateRequest,
                       state->callbackRefreshRequest};
    XhtmlPageInput page;
    page.xmlWeb = xmlWeb;
    page.pagingMethod = pagingMethod;
    page.hasControlWindow = in->ctrl != nullptr;
    page.pageSize = pageSize;
    page.rowsPerDetail = in->rowsPerDetail;
    page.rows = in->tableData != nullptr ? GetRowCount(in->tableData, bufferPrimary) : 0;
    page.firstRowOnPage = firstRowOnPage;
    page.hasNestedReports = CountGobsOfKind(in, gobReport) > 0;
    page.isNestedStyle = in->presentationStyle == lxStyleNested;
    page.hasGroups = in->groups != nullptr;
    page.summaryHasHeight = in->summaryBand != nullptr && in->summaryBand->height > 0;
    page.reuseStamp = reuseStamp;
    XhtmlPageDecision d = DecideXhtmlPage(page, &kept, shUniqueNumber);
    state->styleStamp = kept.styleStamp;
    state->pageCounter = kept.pageCounter;
    state->regenerateRequest = kept.regenerateRequest;
    // Stands between the decision and NameFiles: it needs the decision, the file prefix and the
    // publish folders, and has to be done before this run writes files of its own.
    RemovePreviousRunFiles(filePrefix, d, xmlWeb, transforms.oldXslDialect,
                           XhtmlPublishPaths{cssPublishPath, xmlPublishPath, xsltPublishPath, jsPublishPath});
    xmlPagingMethod = d.xmlPagingMethod;
    firstRowOnPage = d.firstRowOnPage;
    regenerateStyles = d.regenerateStyles;
    callbackStyleRefresh = d.callbackStyleRefresh;
    perPageStyles = d.perPageStyles;
    omitItemScript = d.omitItemScript;
    omitControlScript = d.omitControlScript;
    firstGeneration = d.firstGeneration;
    number = d.number;
    styleStamp = state->styleStamp;
    pageCounter = state->pageCounter;

    NameFiles();

    // Without JavaScript there is no input form: the row and column statements the renderer writes
    // for it are script.
    if (generateJavaScript == 0) inputForm = 0;
    document = std::make_unique<LXXML>();
    factory_ = GetXhtmlWriterFactory();
    // A nested run gets neither page template nor parser. The parser is made on the document,
    // which therefore has to exist first.
    if (nestedRun == 0) {
        pageTemplate = FindXhtmlPageTemplate(in);
        if (pageTemplate != nullptr && factory_ != nullptr)
            parser = factory_->CreateParser(in, document.get(), pageTemplate);
    }
    // A name already in the settings stays; otherwise one is made from the report name, the nested
    // flag and the message title. Keep has to hold the characters, as the string made here ends
    // with the statement.
    if (objectName == nullptr)
        objectName = Keep(XhtmlObjectName(in->reportName != nullptr ? in->reportName : u"", nestedRun,
                                          in->messageTitle != nullptr ? in->messageTitle : u"")
                              .c_str());
    // The suffix has to be added before the short name is made, so that the short name is derived
    // from the full one. The object name dw_1 with the suffix _3 gives dw_1_3.
    if (quiet != 0 && !nameSuffix.empty()) objectName = Keep((std::u16string(objectName) + nameSuffix).c_str());
    shortName = XhtmlShortName(objectName);

    // Without a writer factory the writer stays null; WriteJSInclude and the renderer test for
    // that.
    if (factory_ != nullptr) {
        XhtmlWriterArgs w;
        w.instance = in;
        w.document = document.get();
        w.parser = parser;
        w.objectName = objectName;
        w.omitItemScript = omitItemScript;
        w.shortName = shortName.c_str();
        w.isMSIE = browser.isMSIE;
        w.isNetscape = browser.isNetscape;
        w.gridStyle = gridStyle;
        w.outerStyles = outerStyles_;
        w.outerStyleKeys = outerStyleKeys_;
        w.browserVersion = browser.version;
        writer = factory_->Create(w);
    }
}

LXXHTMLGenArgs::~LXXHTMLGenArgs() {
    // The writer was given the parser, so it goes first. Both are made only where a factory was
    // found, so factory_ needs no test here.
    if (writer != nullptr) factory_->Destroy(writer);
    if (parser != nullptr) factory_->DestroyParser(parser);
}

// The bases and publish folders of the side files. A crosstab whose own
// style sheet has no publish folder takes the four settings of the report
// its data comes from, read in that report.
void LXXHTMLGenArgs::ReadBases(LXInstance* in, const XhtmlRunRequest& request) {
    LXInstance* from = in;
    // The switch to the source report is decided once, by the style sheet's folder, and then holds
    // for the css, xml, xslt and js settings together, even where the crosstab has its own.
    if ((in->cssGen == nullptr || Empty(EvalWebText(in, in->cssGen->publishPath))) &&
        in->presentationStyle == lxStyleCrosstab && in->crosstabSource != nullptr)
        from = in->crosstabSource;
    if (CSSGenDefinition* css = from->cssGen) {
        cssResourceBase = Keep(EvalWebText(from, css->resourceBase));
        cssPublishPath = Keep(EvalWebText(from, css->publishPath));
        sessionSpecific = EvalWebLong(from, css->sessionSpecific, 0);
    }
    if (XMLGenDefinition* xml = from->xmlGen) {
        xmlResourceBase = Keep(EvalWebText(from, xml->resourceBase));
        xmlPublishPath = Keep(EvalWebText(from, xml->publishPath));
        xmlInline = EvalWebLong(from, xml->inlineData, 0);
    }
    // Outside XML mode, page callbacks force inline data over the xmlgen setting.
    if (xmlWeb == 0 && pageCallbackRendering != 0) xmlInline = 1;
    if (XSLTGenDefinition* xslt = from->xsltGen) {
        xsltResourceBase = Keep(EvalWebText(from, xslt->resourceBase));
        xsltPublishPath = Keep(EvalWebText(from, xslt->publishPath));
    }
    JSGenDefinition* js = from->jsGen;
    // A path in the request wins, even an empty one, as the test is for null. Without it the jsgen
    // setting is used, and with neither the path stays null.
    jsPublishPath = request.jsPublishPath != nullptr ? Keep(request.jsPublishPath)
                    : js != nullptr                  ? Keep(EvalWebText(from, js->publishPath))
                                                     : nullptr;
    jsResourceBase = request.jsResourceBase != nullptr ? Keep(request.jsResourceBase)
                     : js != nullptr                   ? Keep(EvalWebText(from, js->resourceBase))
                                                       : nullptr;
}

// The URL and local path of each side file of this run.
WebFileNaming LXXHTMLGenArgs::Naming() const {
    // These values are set by the page decision, so the names are right only after that part of
    // the constructor has run.
    WebFileNaming naming;
    naming.perPageStyles = perPageStyles;
    naming.sessionSpecific = sessionSpecific;
    naming.oldXslDialect = transforms.oldXslDialect;
    naming.number = number;
    naming.styleStamp = styleStamp;
    return naming;
}

void LXXHTMLGenArgs::PlaceFilesIn(const std::string& folder, std::u16string_view urlBase,
                                  std::u16string_view pageName) {
    const WebFileNaming naming = Naming();
    std::u16string prefix = WebSideFilePrefix(pageName);
    // The prefix becomes part of a file path, so the report's own one is used when
    // IsPlainPublishName accepts it, and webLX otherwise.
    if (prefix.empty()) prefix = IsPlainPublishName(filePrefix) ? filePrefix : std::u16string(u"webLX");
    for (int f = 0; f < 6; ++f) {
        const auto file = WebSideFile(f);
        // Cleared first, so that an HTML run ends with empty data and XSLT entries whatever they
        // held before.
        files[f] = WebOutputNames{};
        if (xmlWeb == 0 && (file == WebSideFile::XmlData || file == WebSideFile::Xslt)) continue;
        const std::u16string name = prefix + WebSideFileName(file, naming);
        files[f].url = std::u16string(urlBase) + name;
        files[f].path = folder + "/" + text16::ToUtf8(name);
    }
}

void LXXHTMLGenArgs::NameFiles() {
    const WebFileNaming naming = Naming();
    struct Place {
        WebSideFile file;
        const char16_t* base;
        const char16_t* publish;
    };
    // Both style sheets share the css settings and both scripts the js ones. Results are stored by
    // the WebSideFile value, so the order of these rows decides the order of warnings but not
    // where a name lands.
    const Place places[6] = {{WebSideFile::StyleSheet, cssResourceBase, cssPublishPath},
                             {WebSideFile::SecondStyleSheet, cssResourceBase, cssPublishPath},
                             {WebSideFile::XmlData, xmlResourceBase, xmlPublishPath},
                             {WebSideFile::Xslt, xsltResourceBase, xsltPublishPath},
                             {WebSideFile::ControlScript, jsResourceBase, jsPublishPath},
                             {WebSideFile::RowsScript, jsResourceBase, jsPublishPath}};
    for (const Place& p : places) {
        if (xmlWeb == 0 && (p.file == WebSideFile::XmlData || p.file == WebSideFile::Xslt)) continue;
        const std::u16string name = WebSideFileName(p.file, naming);
        // A missing base or folder is worth a warning to the host, unless
        // the caller asked for a quiet run or places the files itself.
        if (quiet == 0 && callerPlacesFiles == 0 && (Empty(p.base) || Empty(p.publish)))
            SendDiagnosticWarning(MessageString(135, {name}));
        BuildOutputNames(p.base, p.publish, filePrefix, name, &files[int(p.file)]);
    }
}

int32_t LXXHTMLGenArgs::WriteJSInclude(WebScriptFile file, int32_t scriptOpen) {
    std::u16string url;
    // Three answers are told apart: kNoScriptName is passed on to the caller, another non-zero
    // answer writes nothing and returns 0, and zero goes on to write the element.
    int32_t r = includedScripts.Add(resourceBase, scriptFiles[int(file)], &url);
    if (r == kNoScriptName) return r;
    if (r != 0 || writer == nullptr) return 0;
    // Script elements cannot be nested, so the caller's open one is ended first. The new one then
    // stays open in its place, for the caller to end.
    if (scriptOpen != 0) factory_->ScriptEnd(writer);
    factory_->ScriptBegin(writer, u"text/javascript", url.c_str(), xmlWeb);
    if (scriptOpen == 0) factory_->ScriptEnd(writer);
    return 0;
}
