// The XSLT step of an XHTML page.
#include "web/xslt_page.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>

#include "platform/shr/text16.h"
#include "web/web_names.h"
#include "web/xhtml_gen_args.h"

bool XsltSeparatesPlaceholder(const XsltGeneratorSettings& s) {
    return s.pagingMethod == xsPagingXmlClient && s.rowsPerDetail > 1 && s.rowCount % s.rowsPerDetail != 1;
}

int32_t RunXsltStep(const XsltGeneratorSettings& settings, xmlNode* pageRoot, const XsltPageFiles& files,
                    std::u16string* dataText) {
    LXXSLTGenerator generator(settings);
    int32_t result = generator.Generate(pageRoot);
    if (result < 0) return result;
    if (XsltSeparatesPlaceholder(settings)) {
        result = generator.SeparatePlaceholderRow();
        if (result < 0) return result;
    }
    if (!files.stylesheetPath.empty()) {
        result = generator.SaveStylesheet(files.stylesheetPath);
        if (result < 0) return result;
    }
    if (files.inlineData) {
        if (dataText == nullptr) return xsFail;
        return generator.SaveDataToText(dataText);
    }
    if (!files.dataPath.empty()) return generator.SaveData(files.dataPath);
    return xsOk;
}

int32_t RunXsltStep(LXInstance* instance, const LXXHTMLGenArgs& args, xmlNode* pageRoot, std::u16string* dataText) {
    XsltPageFiles files;
    files.stylesheetPath = text16::FromUtf8(args.files[int(WebSideFile::Xslt)].path);
    files.dataPath = text16::FromUtf8(args.files[int(WebSideFile::XmlData)].path);
    files.inlineData = args.xmlInline != 0;
    return RunXsltStep(XsltSettingsOf(instance, args), pageRoot, files, dataText);
}

bool ApplyXsltFiles(const std::string& stylesheetPath, const std::string& dataPath, std::string* out) {
    out->clear();
    const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    xmlDocPtr styleDoc = xmlReadFile(stylesheetPath.c_str(), nullptr, options);
    if (styleDoc == nullptr) return false;
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(styleDoc);  // owns styleDoc from here
    if (sheet == nullptr) {
        xmlFreeDoc(styleDoc);
        return false;
    }
    xmlDocPtr data = xmlReadFile(dataPath.c_str(), nullptr, options);
    bool ok = false;
    if (data != nullptr) {
        // The sheet reads and writes nothing beside its input.
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltTransformContextPtr context = xsltNewTransformContext(sheet, data);
        if (prefs != nullptr && context != nullptr) {
            for (xsltSecurityOption o : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                         XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
                xsltSetSecurityPrefs(prefs, o, xsltSecurityForbid);
            xsltSetCtxtSecurityPrefs(prefs, context);
            xmlDocPtr result = xsltApplyStylesheetUser(sheet, data, nullptr, nullptr, nullptr, context);
            if (result != nullptr && context->state == XSLT_STATE_OK) {
                xmlBufferPtr buffer = xmlBufferCreate();
                xmlSaveCtxtPtr save =
                    buffer != nullptr ? xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_XHTML | XML_SAVE_NO_DECL) : nullptr;
                if (save != nullptr) {
                    ok = xmlSaveDoc(save, result) >= 0;
                    xmlSaveClose(save);
                    if (ok)
                        out->assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                    size_t(xmlBufferLength(buffer)));
                }
                if (buffer != nullptr) xmlBufferFree(buffer);
            }
            if (result != nullptr) xmlFreeDoc(result);
        }
        if (context != nullptr) xsltFreeTransformContext(context);
        if (prefs != nullptr) xsltFreeSecurityPrefs(prefs);
        xmlFreeDoc(data);
    }
    xsltFreeStylesheet(sheet);
    return ok;
}
