#include "xml/xml_save_as.h"

#include <algorithm>
#include <memory>

#include "core/instance.h"
#include "data/table_data.h"
#include "definition/template_lists.h"
#include "xml/plain_text_renderer.h"
#include "xml/xml_document.h"
#include "xml/xml_export.h"
#include "xml/xml_schema.h"

namespace {

// The export's context, with the schema file written beside the document
// named when there is one.
std::unique_ptr<XmlExportContext> ExportContext(LXInstance* instance, const std::u16string& fileName,
                                                bool* schemaFile, std::u16string* schemaName) {
    auto context = std::make_unique<XmlExportContext>(instance);
    if (context->bandRootName.empty()) context->bandRootName = RootNameOfFile(fileName);
    // A DTD whose document type texts the template supplies is not written
    // beside the document.
    const int kind = context->metadataType;
    *schemaFile = context->saveMetadata == 1 && (kind == 1 || kind == 2);
    if (*schemaFile && kind == 2) {
        if (CLX_ExportDataXMLTemplate* t = FindXmlExportTemplate(instance)) {
            for (XMLTemplateText which : {xtPublicId, xtSystemId, xtInternalSubset})
                if (t->GetText(which) != nullptr) *schemaFile = false;
        }
    }
    if (*schemaFile) {
        *schemaName = MakeSchemaFileName(fileName, kind);
        const size_t slash = schemaName->find_last_of(u"/\\");
        context->schemaLocation = slash == std::u16string::npos ? *schemaName : schemaName->substr(slash + 1);
    }
    return context;
}

// The document made (status of its making): the file written, then the
// schema beside it.
int32_t WriteXmlFiles(LXInstance* instance, LXXMLRenderer& renderer, const XmlErrorTrap& trap, int32_t status,
                      const std::u16string& fileName, bool schemaFile, int kind, const std::u16string& schemaName,
                      const std::u16string& bandRoot, std::u16string* errors) {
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

}  // namespace

int32_t SaveAsXML(LXInstance* instance, const std::u16string& fileName, std::u16string* errors) {
    if (instance == nullptr) return -5;
    bool schemaFile = false;
    std::u16string schemaName;
    auto context = ExportContext(instance, fileName, &schemaFile, &schemaName);
    const int kind = context->metadataType;
    const std::u16string bandRoot = context->bandRootName;
    LXXMLRenderer renderer(std::move(context));
    // Whatever the XML library reports while the document is made fails it.
    XmlErrorTrap trap;
    int32_t status = RunXmlRenderPass(renderer, instance);
    return WriteXmlFiles(instance, renderer, trap, status, fileName, schemaFile, kind, schemaName, bandRoot, errors);
}

bool XmlExportStream::Streams(LXInstance* instance) {
    if (!LayoutReadsRowAtHand(instance)) return false;
    XmlExportContext context(instance);
    return !context.nested && XmlTemplateReadsRowAtHand(context);
}

XmlExportStream::XmlExportStream(LXInstance* instance, const std::u16string& fileName)
    : instance_(instance), fileName_(fileName) {
    auto context = ExportContext(instance, fileName, &schemaFile_, &schemaName_);
    kind_ = context->metadataType;
    bandRoot_ = context->bandRootName;
    // The columns are described now: not while the rows are fetched.
    context->DescribedColumns();
    renderer_ = std::make_unique<LXXMLRenderer>(std::move(context));
}

XmlExportStream::~XmlExportStream() = default;

bool XmlExportStream::Row(int32_t row) {
    if (status_ < 0) return false;
    // Whatever the XML library reports while the document is made fails it.
    if (trap_ == nullptr) trap_ = std::make_unique<XmlErrorTrap>();
    TableData* table = instance_->tableData;
    const int32_t saved = table->currentRow;
    table->currentRow = row;
    if (!started_) {
        // The document up to the rows, and the first row, as the whole
        // export makes it with the rows kept.
        started_ = true;
        status_ = renderer_->BeginRows();
    } else {
        status_ = renderer_->WriteRow(row);
    }
    table->currentRow = saved;
    return status_ >= 0 && !trap_->Failed();
}

int32_t XmlExportStream::Close(std::u16string* errors) {
    if (trap_ == nullptr) trap_ = std::make_unique<XmlErrorTrap>();
    if (status_ >= 0) status_ = started_ ? renderer_->EndRows() : RunXmlRenderPass(*renderer_, instance_);
    const int32_t written = WriteXmlFiles(instance_, *renderer_, *trap_, status_, fileName_, schemaFile_, kind_,
                                          schemaName_, bandRoot_, errors);
    trap_.reset();
    return written;
}

bool GenerateXMLText(LXInstance* instance, std::u16string* out) {
    if (instance == nullptr) return false;
    LXXMLRenderer renderer(std::make_unique<XmlExportContext>(instance));
    XmlErrorTrap trap;
    if (RunXmlRenderPass(renderer, instance) < 0 || trap.Failed()) return false;
    return renderer.SaveToText(out) >= 0;
}
