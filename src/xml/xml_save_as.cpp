#include "xml/xml_save_as.h"

#include <algorithm>
#include <memory>

#include "xml/xml_document.h"
#include "definition/template_lists.h"
#include "xml/xml_export.h"
#include "xml/xml_schema.h"

int32_t SaveAsXML(LXInstance* instance, const std::u16string& fileName, std::u16string* errors) {
    if (instance == nullptr) return -5;
    auto context = std::make_unique<XmlExportContext>(instance);
    if (context->bandRootName.empty()) context->bandRootName = RootNameOfFile(fileName);
    // A DTD whose document type texts the template supplies is not written
    // beside the document.
    const int kind = context->metadataType;
    bool schemaFile = context->saveMetadata == 1 && (kind == 1 || kind == 2);
    if (schemaFile && kind == 2) {
        if (CLX_ExportDataXMLTemplate* t = FindXmlExportTemplate(instance)) {
            for (XMLTemplateText which : {xtPublicId, xtSystemId, xtInternalSubset})
                if (t->GetText(which) != nullptr) schemaFile = false;
        }
    }
    std::u16string schemaName;
    if (schemaFile) {
        schemaName = MakeSchemaFileName(fileName, kind);
        const size_t slash = schemaName.find_last_of(u"/\\");
        context->schemaLocation = slash == std::u16string::npos ? schemaName : schemaName.substr(slash + 1);
    }
    const std::u16string bandRoot = context->bandRootName;
    LXXMLRenderer renderer(std::move(context));
    // Whatever the XML library reports while the document is made fails it.
    XmlErrorTrap trap;
    int32_t status = RunXmlRenderPass(renderer, instance);
    if (errors != nullptr) *errors = renderer.Context().errorText;
    if (status >= 0 && trap.Failed()) status = xmlFail;
    if (status >= 0) status = renderer.SaveToFile(fileName, renderer.Context().encoding);
    if (status < 0) {
        if (errors != nullptr && errors->empty()) *errors = trap.Errors();
        return -1;
    }
    if (!schemaFile) return 1;
    auto schemaContext = std::make_unique<XmlExportContext>(instance);
    schemaContext->metadataType = kind;
    schemaContext->bandRootName = bandRoot;
    LXXMLSchemaRenderer schema(std::move(schemaContext));
    if (RunXmlSchemaPass(schema, instance) < 0) return -1;
    return schema.SaveToFile(schemaName, schema.Context().encoding) < 0 ? -1 : 1;
}

bool GenerateXMLText(LXInstance* instance, std::u16string* out) {
    if (instance == nullptr) return false;
    LXXMLRenderer renderer(std::make_unique<XmlExportContext>(instance));
    XmlErrorTrap trap;
    if (RunXmlRenderPass(renderer, instance) < 0 || trap.Failed()) return false;
    return renderer.SaveToText(out) >= 0;
}
