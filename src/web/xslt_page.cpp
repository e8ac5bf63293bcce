// The XSLT step of an XHTML page.
#include "web/xslt_page.h"

#include "platform/shr/text16.h"
#include "web/web_names.h"
#include "web/xhtml_gen_args.h"

// With 3 rows per detail, 9 or 11 rows give true and 10 rows (remainder 1) give false. Testing
// rowsPerDetail > 1 first also keeps a zero out of the modulo.
bool XsltSeparatesPlaceholder(const XsltGeneratorSettings& s) {
    return s.pagingMethod == xsPagingXmlClient && s.rowsPerDetail > 1 && s.rowCount % s.rowsPerDetail != 1;
}

int32_t RunXsltStep(const XsltGeneratorSettings& settings, xmlNode* pageRoot, const XsltPageFiles& files,
                    std::u16string* dataText) {
    // Both documents go with this local generator, so only the files and *dataText outlive the
    // call.
    LXXSLTGenerator generator(settings);
    return RunXsltStep(generator, pageRoot, files, dataText);
}

int32_t RunXsltStep(LXXSLTGenerator& generator, xmlNode* pageRoot, const XsltPageFiles& files,
                    std::u16string* dataText) {
    const XsltGeneratorSettings& settings = generator.Settings();
    // Comes before the saves because it also finishes a walk WalkBefore began, when pageRoot is
    // the first element opened there.
    int32_t result = generator.Generate(pageRoot);
    if (result < 0) return result;
    if (XsltSeparatesPlaceholder(settings)) {
        // Changes the data document, so it runs ahead of both ways of saving the data.
        result = generator.SeparatePlaceholderRow();
        if (result < 0) return result;
    }
    if (!files.stylesheetPath.empty()) {
        result = generator.SaveStylesheet(files.stylesheetPath);
        if (result < 0) return result;
    }
    // Inline data wins over dataPath, which is then not written even when set.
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
