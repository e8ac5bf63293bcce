#include "host/startup.h"
#include "host/print_queue.h"
#include "control/selection_gestures.h"
#include "definition/selection_list.h"
#include "files/data_stream.h"
#include "files/postscript_printer.h"
#include "styles/grid_header_select.h"

#include "paint/painter.h"
#include "host/wep.h"

#include "core/instance_services.h"
#include "core/library.h"
#include "core/stream_request.h"
#include "control/control_window.h"
#include "files/compiled_object.h"
#include "files/file_services.h"
#include "files/nested_data.h"
#include "paint/paint_services.h"
#include "styles/crosstab_base.h"
#include "control/control_services.h"
#include "data/eval_source.h"
#include "graph/graph_services.h"
#include "ole/ole_blob_cells.h"
#include "ole/ole_ink_draw.h"
#include "ole/ole_gob_sites.h"
#include "ole/ole_thread.h"
#include "platform/shr/format.h"
#include "platform/shr/format_compile.h"
#include "platform/shr/numtext.h"
#include "platform/shr/settings.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/window.h"
#include "resources/strings.h"
#include "styles/style_services.h"
#include "web/html_writer.h"
#include "web/xhtml_writer.h"
#include "xml/xml_import.h"
#include "xml/xml_save_as.h"
#include "xml/xml_schema.h"

namespace {

// Reads one switch through the settings service into a 64-character buffer.
bool ReadSwitch(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    char16_t buffer[64];
    size_t n = shProfileRead(section, key, defaultText, buffer, 64);
    return shIsOnWord(std::u16string_view(buffer, n));
}

void RegisterOne(HINSTANCE module, const char16_t* name, UINT style, WNDPROC proc, int extra,
                 HBRUSH background) {
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = extra;
    wc.hInstance = module;
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

}  // namespace

int RegisterControlClasses(HINSTANCE module) {
    lxModuleState().propAtom = AddAtomW(u"lxprop");
    auto* windowColour = reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1));
    RegisterOne(module, lxReportClass, 0x400b, ReportWindowClassProc, 4, windowColour);
    RegisterOne(module, lxListPopupClass, 0x480b, ListPopupWindowProc, 4, windowColour);
    RegisterOne(module, lxStaticChildClass, 0x400b, StaticChildWindowProc, 4, windowColour);
    RegisterOne(module, lxRichTextClass, 0x4008, RichTextWindowProc, 8,
                static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    return 1;
}

void ReadWebSettings() {
    ModuleState& s = lxModuleState();
    s.htmlGenOnKeyPress = ReadSwitch(u"DoreZazid Behavior", u"HTMLGenOnKeyPress", u"YES");
    s.htmlThinBorder = ReadSwitch(u"DoreZazid Behavior", u"HTMLThinBorder", u"FALSE");
    s.htmlEnhancedGrid = ReadSwitch(u"DoreZazid Behavior", u"HTMLEnhancedGrid", u"FALSE");
    s.htmlClipText = ReadSwitch(u"DoreZazid Behavior", u"HTMLClipText", u"FALSE");
}

void ReadLayoutSettings() {
    lxModuleState().rtlNoAlignment = ReadSwitch(u"Lorvantine", u"RTL_NoAlignment", u"NO");
}

// The user's locale settings for the shared library's number texts and
// display formats: the decimal separator, the short and long date patterns
// and the time pattern when the settings name them (a pattern that does not
// compile is left at its default), and the AM/PM designators. The host's
// own C locale is not touched.
static void ApplyLocaleSettings(char16_t decimalSeparator) {
    shSetDecimalSeparator(decimalSeparator);
    std::u16string shortDate = shProfileString(u"intl", u"sShortDate", u"");
    std::u16string longDate = shProfileString(u"intl", u"sLongDate", u"");
    if (!shortDate.empty()) shFormatSetDatePatterns(shortDate.c_str(), nullptr, nullptr);
    if (!longDate.empty()) shFormatSetDatePatterns(nullptr, longDate.c_str(), nullptr);
    std::u16string time;
    if (shFormatFromLocaleTime(shProfileString(u"intl", u"sTimeFormat", u"").c_str(), &time))
        shFormatSetDatePatterns(nullptr, nullptr, time.c_str());
    std::u16string am = shProfileString(u"intl", u"s1159", u"");
    std::u16string pm = shProfileString(u"intl", u"s2359", u"");
    shFormatSetTimeDesignators(am.c_str(), pm.c_str());
}

int OnProcessAttach(HINSTANCE module) {
    ModuleState& s = lxModuleState();
    RegisterControlClasses(module);
    s.module = module;
    s.resources = module;

    char16_t decimal[10];
    size_t n = shProfileRead(u"intl", u"sDecimal", u".", decimal, 10);
    s.decimalSeparator = n > 0 ? decimal[0] : u'.';
    ApplyLocaleSettings(s.decimalSeparator);

    s.windowedCreation.store(1);
    ReadWebSettings();
    ReadLayoutSettings();
    OleThreadTableInit(module);
    RegisterGraphWindowClass(module);
    // Web output always uses thin borders, the enhanced grid and clipped
    // text, whatever the settings say.
    s.htmlThinBorder = true;
    s.htmlEnhancedGrid = true;
    s.htmlClipText = true;
    // The shared library finds the engine's message texts through the
    // module's string table.
    lxRegisterStringTable();
    // The layers below paint reach the report's renderer, window, files and
    // end through the instance services.
    InstanceServices services{};
    services.createScreenRenderer = CreateScreenRenderer;
    services.destroyScreenRenderer = DestroyScreenRenderer;
    services.releaseSavedReport = ReleaseSavedReportHolder;
    services.loadLibraryReport = lxLoadLibrary;
    services.releaseCrosstabBase = ReleaseCrosstabBase;
    services.createControlWindow = lxCreateControlWindow;
    services.destroyInstance = lxDestroyInstance;
    services.createControlRuntimeObjects = CreateControlRuntimeObjects;
    services.destroyControlRuntimeObjects = DestroyControlRuntimeObjects;
    services.saveAs = SaveAsService;
    services.buttonHeldDown = ReportButtonHeldDown;
    services.generateXmlText = GenerateXMLText;
    services.generateExportText = GenerateExportText;
    services.importXmlRecords = StreamXmlImportRecords;
    services.editorText = ReportEditorText;
    services.putEditorText = PutReportEditorText;
    services.invalidateReport = InvalidateThroughRenderer;
    services.updateReport = UpdateThroughRenderer;
    InstallInstanceServices(services);
    // PDF made through XSL-FO prints on the print queue; a press on a grid
    // header selects its column in the selection list.
    SetPostScriptPrinter(PrintPostScriptToQueue);
    SetGridHeaderSelect(SelectGridColumnByHeader);
    // The load-stream-data message reads its rows through the saved-report
    // data reader.
    SetStreamDataLoader(LoadStorageDataStream);
    // Expressions read the reports' rows, arguments and computed fields
    // through the data layer.
    InstallDataEvalSource();
    // The report functions read trees, crosstabs and the current item's
    // text through the presentation styles.
    InstallStyleStateSource();
    // Report objects reach their child reports through the nested-report
    // style and its painter.
    InstallNestedReportServices();
    InstallNestedFileServices();
    // OLE objects reach their sites, and the painter draws them, through
    // the OLE layer.
    InstallOleGobSites();
    InstallBlobCellSites();
    InstallInkCellPainter();
    // Web generation runs make their HTML writers through the built-in ones.
    InstallHtmlWriters();
    InstallXhtmlWriters();
    // The host's locale is left alone: the engine keeps its own settings.
    return 1;
}

void OnProcessDetach() {
    ModuleState& s = lxModuleState();
    UnregisterClassW(lxReportClass, s.module);
    UnregisterClassW(lxListPopupClass, s.module);
    UnregisterClassW(lxStaticChildClass, s.module);
    UnregisterClassW(lxRichTextClass, s.module);
    if (s.scrollBarBrush != nullptr) {
        DeleteObject(s.scrollBarBrush);
        s.scrollBarBrush = nullptr;
    }
    OleThreadTableTerm();
    UninstallDataEvalSource();
    UninstallStyleStateSource();
}

extern "C" int32_t WEP(int32_t) {
    return 1;
}
