// The template-driven output settings elements: export.xml, import.xml,
// export.pdf and export.xhtml. Their values live in the instance's template
// lists (host/template_lists.h); the element objects find their list through
// the instance each time, so a chain released and made again by the run
// time is never reached through a stale pointer.
//
// The import.xml trace file is kept as text; whoever writes the trace goes
// through shAllowedOutputPath (platform/shr/path_policy.h).
#pragma once

#include <cstdint>

#include "definition/object.h"

struct LXInstance;
struct KeywordEntry;
class CLX_DataTemplateList;

enum ExportSettingsKind : uint8_t { exXML, exImportXML, exPDF, exXHTML, exKindCount };

class LXExportSettings : public LXObject {
public:
    LXExportSettings(ExportSettingsKind kind, LXInstance* instance) : kind_(kind), instance_(instance) {}
    // 1 answered, 0 not answered, -1 not an attribute of the element.
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    // 1 done, 0 failed, -1 not an attribute of the element.
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    // The element's list, or null.
    CLX_DataTemplateList* List() const;

private:
    ExportSettingsKind kind_;
    LXInstance* instance_;
};

class LXXMLExport final : public LXExportSettings {
public:
    explicit LXXMLExport(LXInstance* in) : LXExportSettings(exXML, in) {}
};
class LXXMLImport final : public LXExportSettings {
public:
    explicit LXXMLImport(LXInstance* in) : LXExportSettings(exImportXML, in) {}
};
class LXPDFExport final : public LXExportSettings {
public:
    explicit LXPDFExport(LXInstance* in) : LXExportSettings(exPDF, in) {}
};
class LXXHTMLExport final : public LXExportSettings {
public:
    explicit LXXHTMLExport(LXInstance* in) : LXExportSettings(exXHTML, in) {}
};

// "export.xml" and so on.
const char16_t* ExportSettingsKeyword(ExportSettingsKind kind);
const KeywordEntry* ExportSettingsTable(ExportSettingsKind kind, uint16_t* count);
// The list of the kind in the instance's chains, or null.
CLX_DataTemplateList* ExportSettingsList(const LXInstance* instance, ExportSettingsKind kind);
// Makes the export chain (XML, PDF, XHTML in this order, each list empty)
// and the import list where the instance lacks them. False when memory is
// short.
bool EnsureTemplateLists(LXInstance* instance);
// Parses one element after its "(": 0, or an error code.
int ParseExportSettingsElement(SyntaxContext* ctx, ExportSettingsKind kind);
