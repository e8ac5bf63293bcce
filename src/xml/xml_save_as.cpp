#include "xml/xml_save_as.h"

#include <algorithm>
#include <memory>

#include "xml/xml_document.h"
#include "xml/xml_export.h"

int32_t SaveAsXML(LXInstance* instance, const std::u16string& fileName, std::u16string* errors) {
    if (instance == nullptr) return -5;
    auto context = std::make_unique<XmlExportContext>(instance);
    if (context->bandRootName.empty()) {
        size_t slash = fileName.find_last_of(u"/\\");
        std::u16string name = fileName.substr(slash == std::u16string::npos ? 0 : slash + 1);
        name = name.substr(0, name.find(u'.'));
        std::replace(name.begin(), name.end(), u' ', u'_');
        if (IsValidXmlName(name)) context->bandRootName = name;
    }
    LXXMLRenderer renderer(std::move(context));
    int32_t status = RunXmlRenderPass(renderer, instance);
    if (errors != nullptr) *errors = renderer.Context().errorText;
    if (status < 0) return -1;
    return renderer.SaveToFile(fileName, renderer.Context().encoding) < 0 ? -1 : 1;
}

bool GenerateXMLText(LXInstance* instance, std::u16string* out) {
    if (instance == nullptr) return false;
    LXXMLRenderer renderer(std::make_unique<XmlExportContext>(instance));
    if (RunXmlRenderPass(renderer, instance) < 0) return false;
    return renderer.SaveToText(out) >= 0;
}
