// A nested report object in an XML export: the object's child report for
// the row writes its own XML (its template, or its band template named
// after its dataobject) under the object's element of the parent's
// document.
#include <libxml/tree.h>

#include <memory>

#include "core/instance.h"
#include "objects/report_gob.h"
#include "styles/nested_child.h"
#include "xml/xml_document.h"
#include "xml/xml_export.h"
#include "xml/xml_items.h"

xmlNode* NestedReportXml(XmlWriteRun& run, GobDefinition* control, int32_t row) {
    auto* object = static_cast<ReportGobDefinition*>(control);
    LXInstance* parent = run.instance;
    if (parent == nullptr || row < 0 || RetrieveNestedChild(parent, object, row, true) == 0)
        return run.document->CreateTextNode(u"");
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
    if (child == nullptr) return run.document->CreateTextNode(u"");
    auto context = std::make_unique<XmlExportContext>(child);
    context->nested = true;
    context->schemaValues = run.isoValues;
    if (context->bandRootName.empty() && object->dataobject != nullptr) context->bandRootName = object->dataobject;
    LXXMLRenderer renderer(std::move(context));
    xmlNode* copy = nullptr;
    if (RunXmlRenderPass(renderer, child) >= 0 && renderer.Context().document != nullptr) {
        if (xmlNode* root = renderer.Context().document->Root()) copy = xmlDocCopyNode(root, run.document->Doc(), 1);
    }
    return copy != nullptr ? copy : run.document->CreateTextNode(u"");
}
